#pragma once
// The history of the order store ("操作记录"): one entry per change, kept in the store file
// itself and written in the same transaction as the change. Entries are read newest first,
// filtered, a page at a time.

#include "binview/map/historyquery.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace binview {

struct OrderRecord;

inline const QString kHistoryTable = QStringLiteral("操作记录");

// The schema version of a store file (PRAGMA user_version): 1 holds the orders only, 2 also
// the history. A file of a later version is refused, never changed.
inline constexpr int kStoreVersion = 2;

enum class HistoryAction { Stored, Edited, Moved, Deleted, BinCleared, ShippedCleared, Initialised, Restored };

// The word the history shows for an action.
QString historyActionText(HistoryAction action);

// Appends an entry that concerns no single order (initialisation, restore) through db, within
// whatever transaction it has open; false, with the reason, when it cannot.
bool appendEventEntry(QSqlDatabase db, double time, const QString &user, HistoryAction action, const QString &details,
                      QString *why);

// The statements that add the history to a store (table and indexes, historyIndexes() among them).
QStringList historySchema();

// The schema version of an open store, or -1 when it cannot be read.
int storeSchemaVersion(const QSqlDatabase &db);
// Brings an open store to kStoreVersion, in one transaction. False, with the reason, when the
// file is of a later version (*newer set) or cannot be changed. A file of the current version
// gains the history's indexes it lacks (see ensureHistoryIndexes); a server store is left as it is.
bool migrateStoreSchema(const QSqlDatabase &db, QString *error, bool *newer = nullptr);

// "型号：X；订单数量：5；…": a stored or removed record's fields, order number and bin left out.
QString recordSummary(const OrderRecord &record);
// "型号：X → Y；…" for the fields that differ; empty when none does.
QString recordDifferences(const OrderRecord &before, const OrderRecord &after);

// The entries of a store, newest first, read a page at a time as the view scrolls: the first
// page on setFilter, the next one on fetchMore, never all of them at once.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A page fills a tall window (about 40 rows show on a 1024-pixel screen) with some to spare;
    // the view asks for the next one as it scrolls, or at once when a larger window shows more.
    // Rows scattered over the file cost a disk read each while the page cache is cold, so a page
    // is not read far beyond what is drawn.
    static constexpr int kPageSize = 64;

    explicit HistoryModel(QObject *parent = nullptr);

    // The store's connection, asked for at each read: the store may be opened again meanwhile,
    // and a connection kept here would hold the old one.
    void setDatabase(std::function<QSqlDatabase()> db) { db_ = std::move(db); }
    void setFilter(const HistoryFilter &filter); // reads the first page again
    const HistoryFilter &filter() const { return filter_; }
    void setPageSize(int rows) { pageSize_ = rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    const HistoryEntry &entry(int row) const { return rows_[static_cast<size_t>(row)]; }
    // How many entries were read from the file since the filter was set.
    qint64 entriesRead() const { return read_; }
    QString errorText() const { return error_; }

private:
    bool readPage(std::vector<HistoryEntry> *out);

    std::function<QSqlDatabase()> db_;
    HistoryFilter filter_;
    std::vector<HistoryEntry> rows_;
    int pageSize_ = kPageSize;
    bool atEnd_ = true;
    qint64 read_ = 0;
    QString error_;
};

} // namespace binview
