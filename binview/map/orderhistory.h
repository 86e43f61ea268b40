#pragma once
// The history of the order store ("操作记录"): one entry per change, kept in the store file
// itself and written in the same transaction as the change. Entries are read newest first,
// filtered, a page at a time.

#include "binview/map/tableexport.h"

#include <QAbstractTableModel>
#include <QDate>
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

struct HistoryEntry {
    qint64 id = 0;
    double time = 0; // days since 1899-12-30, with the time of day
    QString user;
    QString action;
    QString orderNo;
    QString bin;     // the bin the change concerns; for a move, the bin moved to
    QString fromBin; // for a move, the bin moved from
    QString details; // what was stored, or each changed field's old and new value
};

// The statements that add the history to a store (table and indexes).
QStringList historySchema();

// The schema version of an open store, or -1 when it cannot be read.
int storeSchemaVersion(const QSqlDatabase &db);
// Brings an open store to kStoreVersion, in one transaction. False, with the reason, when the
// file is of a later version (*newer set) or cannot be changed.
bool migrateStoreSchema(const QSqlDatabase &db, QString *error, bool *newer = nullptr);

// "型号：X；订单数量：5；…": a stored or removed record's fields, order number and bin left out.
QString recordSummary(const OrderRecord &record);
// "型号：X → Y；…" for the fields that differ; empty when none does.
QString recordDifferences(const OrderRecord &before, const OrderRecord &after);

struct HistoryFilter {
    QDate from;      // null: no lower bound
    QDate to;        // null: no upper bound; the day itself is included
    QString bin;     // matches the bin and the bin moved from; a bin of the catalogue in any case
    QString orderNo; // order numbers starting with it
    QString user;    // exact
};

// The headers of the history's columns, as the window and the exports show them.
const QStringList &historyHeaders();

// The users of the latest entries (at most recent of them), sorted; empty when unreadable.
QStringList historyUsers(const QSqlDatabase &db, int recent = 10000);

// Every entry the filter lets through, newest first, as a table to export.
ExportTable historyExportTable(const QSqlDatabase &db, const HistoryFilter &filter, QString *error = nullptr);

// The entries of a store, newest first, read a page at a time as the view scrolls: the first
// page on setFilter, the next one on fetchMore, never all of them at once.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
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
    int pageSize_ = 200;
    bool atEnd_ = true;
    qint64 read_ = 0;
    QString error_;
};

} // namespace binview
