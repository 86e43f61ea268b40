#pragma once
// The order store: one table of order records in store order (the INTEGER PRIMARY KEY), reached
// by record id, and a read-only rows-and-columns view of the same rows (QueryView).
//
// The rows are held in memory and read from the file once per change: writes through this
// object update the copy in place, and a change by another process (SQLite's data_version) makes
// the next walk reload it.

#include "platform/recordfile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
struct sqlite3_stmt;

namespace binview {

enum class HistoryAction; // binview/map/orderhistory.h

enum Field { OrderNo = 1, BinCode, Model, Quantity, DateIn, ShipDate, Remarks };
inline constexpr int kFieldCount = 7;

inline const QString kTableName = QStringLiteral("库位数据");
inline const QString kOtherGoodsOrderNo = QStringLiteral("其他货物");
inline const QString kOtherGoodsModel = QStringLiteral("多种");
inline const QString kPendingText = QStringLiteral("待定");
inline const QString kEmptyDateText = QStringLiteral("1899年12月30日");

// The field names in store order; position 1 is index 0.
const QStringList &fieldNames();
// 1-based position of a field name, or 0.
int fieldPosition(const QString &name);

struct OrderRecord {
    qint64 id = 0;
    QString orderNo;
    QString bin;
    QString model;
    int quantity = 0;
    bool removed = false; // beside the quantity: a record is 128 bytes, not 136
    double dateIn = 0;
    double shipDate = 0;
    QString remarks;

    QVariant value(int position) const;
    // The text form of a field: texts unchanged, the quantity in decimal, dates as date text.
    QString text(int position) const;
    // The text shown in lists and windows: as text(), with "待定" for a pending ship date.
    QString displayText(int position) const;

    bool operator==(const OrderRecord &) const = default;
};

// What one write changed, as the store reports it: the records' ids, and their bins before and
// after. A change the store cannot describe (the store opened, closed or read again, as after
// another process's write) says everything.
struct StoreChange {
    bool everything = false;
    std::vector<qint64> ids;
    QStringList bins;
    int fields = 0; // bit 1 << position of each field written; a record come or gone sets all
    bool touched(int position) const { return everything || (fields & (1 << position)); }
};

class OrderStore : public QObject {
    Q_OBJECT
public:
    // Marks our files; a database with another id is refused, never altered.
    static constexpr qint32 kApplicationId = 0x42564431; // "BVD1"
    using Status = platform::RecordFile::Status;

    OrderStore();
    ~OrderStore() override;
    OrderStore(const OrderStore &) = delete;
    OrderStore &operator=(const OrderStore &) = delete;

    // Creates an empty store (the template) at path; fails if the path exists.
    static bool createEmpty(const QString &path, QString *error = nullptr);

    // Opens the store at path. Opening the store that is already open is harmless.
    Status open(const QString &path);
    // As open(path), running meanwhile once before the rows are read (or the store failed to
    // open): meanwhile must not use the store.
    Status open(const QString &path, std::function<void()> meanwhile);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    Status status() const { return file_.status(); }
    QString path() const { return file_.path(); }
    // Why the last open or write failed, for the clerk's message.
    QString errorText() const { return error_; }

    int count(); // the number of records, removed ones included
    // Takes in another process's writes since the last look (reported as changed()).
    void takeInOtherWrites() { ensureLoaded(); }

    // Records by id. Each write is one statement, so it is one transaction of its own or joins
    // the open one; a write that fails changes nothing, neither the file nor the rows in memory.
    // A record marked removed stays readable until purge() but can no longer change.
    std::optional<OrderRecord> record(qint64 id);
    // Writes the seven fields of fields to the record id (fields.id and fields.removed are not used).
    bool update(qint64 id, const OrderRecord &fields);
    // The same, unless the record's seven fields are no longer those of expected (another clerk
    // changed it since it was read): then nothing is written, conflict() is true and the error
    // text shows the record as it is now.
    bool updateIfUnchanged(qint64 id, const OrderRecord &expected, const OrderRecord &fields);
    bool conflict() const { return conflict_; }
    bool setOrderNo(qint64 id, const QString &value);
    bool setBin(qint64 id, const QString &value);
    bool setModel(qint64 id, const QString &value);
    bool setQuantity(qint64 id, int value);
    bool setDateIn(qint64 id, double value);
    bool setShipDate(qint64 id, double value);
    bool setRemarks(qint64 id, const QString &value);
    // Marks the record removed; purge() drops it.
    bool remove(qint64 id);
    // Appends a record with the seven fields of record; the new record's id, or nothing.
    std::optional<qint64> add(const OrderRecord &record);
    // The same, unless the store holds a record of its bin already: decided in the write itself
    // (on a server, under a lock of the bin), so of two clerks storing into one free bin at once
    // one is refused. occupied() tells that refusal from a failure.
    std::optional<qint64> addToFreeBin(const OrderRecord &record);
    bool occupied() const { return occupied_; }
    bool purge(); // drops the marked records
    // The same, with the reason the history gives for each record dropped (purge() gives
    // "删除").
    bool purge(HistoryAction why);
    // Marks the records ids and purges, as remove() of each and purge(why) would, but as a set:
    // within a transaction the rows go by one statement and their entries by another, all
    // stamped with the same moment.
    bool removeAndPurge(const std::vector<qint64> &ids, HistoryAction why);

    // Every write above leaves one history entry per record it changes, in its own transaction
    // (or the open one): who (the actor), when (the clock), what. A store opened from an older
    // file gains the history on open.
    void setActor(std::function<QString()> actor) { actor_ = std::move(actor); }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // An entry of its own for what is no write of records (initialisation, restore).
    bool recordEvent(HistoryAction action, const QString &details);
    // The open file's connection, for reading the history.
    QSqlDatabase database() const { return file_.database(); }
    // A store on a PostgreSQL server (the path is a server locator): another clerk's change
    // arrives through the event loop, is reported as changed() (the records and bins it names,
    // or everything) and then calls the listener; checkConnection() asks the server whether the
    // connection still holds, and closes the store when it does not.
    bool isServer() const { return platform::isServerLocator(file_.path()); }
    void setChangeListener(std::function<void()> listener) { foreignListener_ = std::move(listener); }
    bool checkConnection();
    // A server store: drops every order and the history, in one transaction (initialisation).
    bool clearServerStore();

    // Several writes as one: a crash never leaves half of them.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();

    // The query view's rows (1-based), always current.
    int rowCount();
    QString cellText(int row, int column) const;
    // The cell read back as a date: kMinDate for an empty date cell.
    double cellDate(int row, int column) const;
    // The record of a row (1-based) as cellText() reads it, or null.
    const OrderRecord *recordAt(int row) const
    {
        return row >= 1 && row <= static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(row - 1)] : nullptr;
    }
    const std::vector<OrderRecord> &rows();
    // Changes whenever the rows in memory change (a write through this object or a reload), so
    // that what is worked out from them can be kept until then.
    quint64 generation() const { return generation_; }

    // What changed in the rows after generation since: the bin of every row that came, went or
    // was written (its old and its new bin), the fields written, and whether every change was
    // a row added after all others, or a row removed (then the rows gone, as they were). Nothing
    // when the rows were read again since, or too much changed to keep track: then any row may
    // have changed.
    struct GoneRow {
        int position = 0; // 0-based, among the rows as they were at generation since
        OrderRecord record;
    };
    struct RowChanges {
        QStringList bins;
        bool addedOnly = true;
        int added = 0;  // rows added, the last rows of the store
        // Every change was a row removed, and gone lists them all (in store order). Many rows
        // gone at once are not listed: then this is false.
        bool goneOnly = true;
        std::vector<GoneRow> gone;
        // Rows now stand at other places: a row went, or came before others.
        bool rowsMoved = false;
        int fields = 0; // bit 1 << position of each field written; a row come or gone sets all
        bool touched(int position) const { return fields & (1 << position); }
    };
    std::optional<RowChanges> changesSince(quint64 since) const;

Q_SIGNALS:
    // After every write through this object, as it happened (within a transaction, before its
    // end), and whenever the store was opened, closed or read again.
    void changed(const binview::StoreChange &change);

private:
    void report(std::vector<qint64> ids, QStringList bins, int fields);
    void reportEverything();
    bool ensureLoaded();
    bool reload();
    bool readRows();
    bool readRowsThroughDriver();
    // Takes the rows at these indexes (ascending) out of rows_, as they went from the file, and
    // notes what went from which bins.
    void dropRows(const std::vector<size_t> &at, QStringList bins);
    // The statement for sql, prepared once per open file and kept.
    QSqlQuery &statement(const QString &sql);
    bool fail(const QString &what);
    // The index of the record id in rows_, or -1; fails with the reason when it is unknown, or
    // marked removed and forWrite.
    qsizetype indexOf(qint64 id, bool forWrite);
    // Runs an UPDATE of one record; false (and a reload) when it changed none.
    bool changeOneRecord(QSqlQuery &q);
    bool setField(qint64 id, int position, const QVariant &value);
    bool updateRecord(qint64 id, const OrderRecord &fields, const OrderRecord *expected);
    bool serverWrite() const { return file_.isServer(); }
    // The server half (orderstore_server.cpp).
    static QStringList serverSchema(qint32 applicationId);
    static QString serverProblem(Status status, const QString &why);
    static bool sameFields(const OrderRecord &a, const OrderRecord &b);
    static QString unchangedCondition();
    bool changedByOther(qint64 id);
    bool beginServerWrite();
    bool endServerWrite(bool ok);
    // The trigger and its function that tell the other clerks what each statement changed.
    static QStringList serverNoticeStatements();
    // A store made by an older program gains them (when the account may change the tables).
    void updateServerNotices();
    // Reports another connection's change as changed(), from its notice.
    void listenToServer();
    std::function<void()> foreignListener_;
    // Notes a change of one row for changesSince(); the generation has been advanced.
    void noteChange(const QString &oldBin, const QString &newBin, int fields, bool added = false, bool moved = false);
    // Notes the rows one write removed: rows ascending by their positions just before it. A few
    // are listed; many are noted by their bins only.
    void noteGone(std::vector<GoneRow> rows, QStringList bins);
    void forgetChanges();
    // The indexes in rows_, ascending, of the rows marked removed (marked_: noted as they are
    // read and marked, so that a purge finds them without a walk over all rows).
    std::vector<size_t> markedIndexes();
    // A savepoint around a write and its history entry: both or neither.
    bool beginWrite();
    bool endWrite(bool ok);
    struct WriteScope {
        explicit WriteScope(OrderStore &s) : store(s) {}
        ~WriteScope()
        {
            if (open)
                store.endWrite(false);
        }
        WriteScope(const WriteScope &) = delete;
        WriteScope &operator=(const WriteScope &) = delete;
        bool begin() { return open = store.beginWrite(); }
        bool commit()
        {
            if (!open)
                return true;
            open = false;
            return store.endWrite(true);
        }
        OrderStore &store;
        bool open = false;
    };
    bool writeEntry(HistoryAction action, const QString &orderNo, const QString &bin, const QString &fromBin,
                    const QString &details);
    // The same at a given moment, by a given user.
    bool writeEntry(double time, const QString &user, HistoryAction action, const QString &orderNo,
                    const QString &bin, const QString &fromBin, const QString &details);
    // The entries of the rows marked in going (one flag per row), their ids listed in ids as
    // json_each reads them, in one statement with the texts writeEntry() would write. Nothing
    // when this connection cannot (then nothing was written); false, with the reason, when the
    // statement failed.
    std::optional<bool> writeEntries(double time, const QString &user, HistoryAction action, const QByteArray &ids,
                                     const std::vector<char> &going);

    platform::RecordFile file_;
    std::vector<OrderRecord> rows_;
    qint64 loadedVersion_ = -1;
    bool loaded_ = false;
    bool inTransaction_ = false;
    bool writeTransaction_ = false; // a server write outside a transaction runs in one of its own
    bool conflict_ = false;
    bool occupied_ = false;
    quint64 generation_ = 0;
    QString error_;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    std::unique_ptr<QSqlQuery> unprepared_;
    sqlite3_stmt *removeStatement_ = nullptr;
    sqlite3_stmt *historyStatement_ = nullptr;
    // writeEntries(): its SQL function is registered on the connection, and reads these rows.
    bool entryFunction_ = false;
    std::vector<const OrderRecord *> entryRows_;
    std::function<QString()> actor_;
    std::function<QDateTime()> clock_;
    std::function<void()> meanwhile_; // see open(path, meanwhile)
    struct Change {
        quint64 generation;
        QString oldBin;
        QString newBin;
        int fields;
        bool added;
        std::vector<GoneRow> gone; // a removal of these rows (then the bins above are null)
        bool moved = false;        // rows after it changed places
    };
    std::vector<Change> changes_;
    size_t notedRows_ = 0;       // the rows changes_ notes
    std::vector<qint64> marked_; // ids of the rows marked removed, while markedKnown_
    bool markedKnown_ = true;
    quint64 changesFrom_ = 0; // changes_ holds every change after this generation
};

// The query view: the rows and columns of the store that a provider path points at.
class QueryView {
public:
    explicit QueryView(OrderStore *store) : store_(store) {}
    void setProviderPath(const QString &path)
    {
        providerPath_ = path;
        activeGeneration_ = ~quint64(0);
    }
    QString providerPath() const { return providerPath_; }
    int rowCount() const;
    QString cellText(int row, int column) const;
    double cellDate(int row, int column) const;
    // The record a row shows, for walks over many rows; null for a row the view does not have.
    // Valid until the store changes.
    const OrderRecord *record(int row) const;
    // Calls f(row, record) for every row in order, record as record() gives it.
    template <typename F> void forEachRecord(F &&f) const
    {
        const int n = rowCount();
        for (int row = 1; row <= n; ++row)
            f(row, store_->recordAt(rows_ ? (*rows_)[static_cast<size_t>(row - 1)] : row));
    }
    // Changes whenever what the view shows may have changed (see OrderStore::generation); it
    // notices another process's writes.
    quint64 revision() const;
    OrderStore *store() const { return store_; }

    // The same view over only some of its rows: rows are 1-based rows of this view, in order.
    // It reads the store as it is when read, so it is to be used before the store changes.
    QueryView subset(std::vector<int> rows) const;

private:
    bool active() const;
    int storeRow(int row) const;
    OrderStore *store_;
    QString providerPath_;
    std::shared_ptr<const std::vector<int>> rows_; // null: all rows
    // active() asks for the store's path; the answer holds until the store or the path changes.
    mutable quint64 activeGeneration_ = ~quint64(0);
    mutable bool active_ = false;
};

} // namespace binview

Q_DECLARE_METATYPE(binview::StoreChange)
