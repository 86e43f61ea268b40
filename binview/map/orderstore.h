#pragma once
// The order store: one table of order records in store order (the INTEGER PRIMARY KEY), reached
// by record id. Nothing of the table is held in memory: every read asks the file (or the
// server), by indexes where it matters, and every write reports what it changed (changed()).

#include "binview/map/orderrecord.h"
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

namespace binview {

enum class HistoryAction; // binview/map/orderhistory.h

// A condition on the records: SQL over the table's columns, with the values of its
// placeholders in order. Empty: every record.
struct RecordFilter {
    QString where;
    QVariantList values;
    // The condition narrows a column that has an index: the records are found by it rather than
    // by a pass over the table.
    bool indexed = false;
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
    // The statements createEmpty runs on an empty server database.
    static QStringList serverSchemaStatements() { return serverSchema(kApplicationId); }

    // Opens the store at path. Opening the store that is already open is harmless.
    Status open(const QString &path);
    // As open(path), running meanwhile once as it opens (or failed to open): meanwhile must not
    // use the store.
    Status open(const QString &path, std::function<void()> meanwhile);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    Status status() const { return file_.status(); }
    QString path() const { return file_.path(); }
    // Why the last open or write failed, for the clerk's message.
    QString errorText() const { return error_; }

    int count(); // the number of records, removed ones included
    // Whether the store keeps its orders' count and order-number lengths by bin text and ship
    // date ("库位汇总", a store file does), for reads that would otherwise visit every order.
    bool summarised() const { return summarised_; }
    // Reports another process's writes since the last look (as changed(), everything).
    void takeInOtherWrites();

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
    // Drops the record id as the clerk saw it (expected): when its seven fields are no longer
    // those (another clerk changed or dropped it since), nothing goes, conflict() is true and the
    // error text shows the record as it is now. One entry, giving why it went.
    bool removeIfUnchanged(qint64 id, const OrderRecord &expected, HistoryAction why);
    // Drops every record whose ship date is set and lies before the day (whole days): the store
    // chooses them in the statement that marks them, so a record another clerk has just
    // postponed stays. One entry each; bins receives the bin of each record gone, in store order.
    bool removeShippedBefore(double day, QStringList *bins = nullptr);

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
    // or everything) and then calls the listener; checkConnection() tells, without asking the
    // server, whether the connection still holds, and closes the store when it broke.
    bool isServer() const { return platform::isServerLocator(file_.path()); }
    // A server store's identity, made when --setup-server set it up (empty for a store set up
    // before stores had one). Every open of a server store asks check whether this is the store
    // the program worked with: when not (a database dropped and made again), the store does not
    // open, identityRefused() is true and errorText() says why; identity() is the one refused.
    QString identity() const { return identity_; }
    void setIdentityCheck(std::function<bool(const QString &identity)> check) { identityCheck_ = std::move(check); }
    bool identityRefused() const { return identityRefused_; }
    void setChangeListener(std::function<void()> listener) { foreignListener_ = std::move(listener); }
    bool checkConnection();
    // Closes the store without a word to the server (one that does not answer); every read and
    // write then fails at once with why.
    void closeFor(const QString &why);
    // A server store: drops every order and the history and writes the initialisation's entry,
    // in one transaction that holds the other clerks' writes off the tables from before the
    // first drop to the end (they wait, then write into the empty store). whileLocked, when
    // given, runs once no other clerk can write and before anything changes (a copy of what
    // goes); false from it changes nothing.
    bool clearServerStore(const std::function<bool()> &whileLocked = {});

    // Several writes as one: a crash never leaves half of them.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();

    // Reads, each from the file as it is now, in store order, removed records included. A read
    // that fails gives nothing and leaves its reason in errorText().
    // Every record: for work over the whole store (exports, the rarely run whole-store commands).
    std::vector<OrderRecord> rows();
    // Calls f with each record, read one at a time; false when the read failed.
    bool forEachRecord(const std::function<void(const OrderRecord &)> &f);
    // The records of these ids that the store holds, in store order.
    std::vector<OrderRecord> records(const std::vector<qint64> &ids);
    // The records of a bin (its text exactly as stored), by the bin's index.
    std::vector<OrderRecord> recordsInBin(const QString &bin);
    // Whether any record names the bin, by the same index.
    bool holdsBin(const QString &bin);
    // Every bin text the records name, once each.
    QStringList binsHeld();
    using Filter = RecordFilter;
    // Up to limit ids of the records the filter lets through after the id after, ascending: the
    // store's ids a page at a time.
    std::vector<qint64> idsAfter(qint64 after, int limit, const Filter &filter = {});
    // The bin texts the records a filter lets through name (each once), and how many records
    // those are, found in one pass.
    QStringList binsHeld(const Filter &filter, int *count = nullptr);
    // The id of the record before (direction < 0) or after the record id, in store order.
    std::optional<qint64> neighbour(qint64 id, int direction);

Q_SIGNALS:
    // After every write through this object, as it happened (within a transaction, before its
    // end), and as everything whenever the store was opened or closed, a transaction undone, or
    // another process found to have written (takeInOtherWrites()).
    void changed(const binview::StoreChange &change);

private:
    void report(std::vector<qint64> ids, QStringList bins, int fields);
    void reportEverything();
    // Whether the table reads (its columns are there), as an open checks it.
    bool tableReadable();
    // A server store: whether the login may read the orders (false only when the server says no).
    bool serverTablesGranted();
    // A server store just opened: reads its identity and closes it when the check refuses it.
    bool identityAccepted();
    // A store file without the summary gains it, all or nothing; false when it cannot.
    bool ensureSummary();
    // The records a statement gives, run with its values bound in order.
    bool readRecords(const QString &sql, const QVariantList &values, const std::function<void(const OrderRecord &)> &f);
    // The statement for sql, prepared once per open file and kept.
    QSqlQuery &statement(const QString &sql);
    bool fail(const QString &what);
    // The record id as the file holds it, for a write: nothing, with the reason, when it is
    // unknown or (forWrite) marked removed.
    std::optional<OrderRecord> recordFor(qint64 id, bool forWrite);
    // Runs an UPDATE of one record; false when it changed none.
    bool changeOneRecord(QSqlQuery &q);
    bool setField(qint64 id, int position, const QVariant &value);
    bool updateRecord(qint64 id, const OrderRecord &fields, const OrderRecord *expected);
    bool serverWrite() const { return file_.isServer(); }
    // Within a transaction: the orders and the history, held against the other clerks' writes
    // (not their reads) until its end.
    bool lockServerTables();
    // The server half (orderstore_server.cpp).
    static QStringList serverSchema(qint32 applicationId);
    static QString serverProblem(Status status, const QString &why);
    static bool sameFields(const OrderRecord &a, const OrderRecord &b);
    static QString unchangedCondition();
    // Tells the clerk the record changed (or went) under them; deleting: what they meant to do.
    bool changedByOther(qint64 id, bool deleting = false);
    bool beginServerWrite();
    bool endServerWrite(bool ok);
    // Marks the records ids removed, all or none of them (within the caller's savepoint).
    bool markRemoved(const std::vector<qint64> &ids);
    // Drops the marked records with an entry each (within the caller's savepoint); gone, when
    // given, receives them.
    bool purgeMarked(HistoryAction why, std::vector<OrderRecord> *gone = nullptr);
    // The entries of records dropped, all at one moment by one user, a batch per statement.
    bool writeEntries(double time, const QString &user, HistoryAction action, const std::vector<OrderRecord> &records);
    // The trigger and its function that tell the other clerks what each statement changed.
    static QStringList serverNoticeStatements();
    // A store made by an older program gains them (when the account may change the tables).
    void updateServerNotices();
    // Reports another connection's change as changed(), from its notice.
    void listenToServer();
    std::function<void()> foreignListener_;
    std::function<bool(const QString &)> identityCheck_;
    QString identity_;
    bool identityRefused_ = false;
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
    bool writeEntry(double time, const QString &user, HistoryAction action, const QString &orderNo, const QString &bin,
                    const QString &fromBin, const QString &details);

    platform::RecordFile file_;
    qint64 seenVersion_ = -1; // the file's data version at the last look for other writes
    bool summarised_ = false;
    bool inTransaction_ = false;
    bool writeTransaction_ = false; // a server write outside a transaction runs in one of its own
    bool conflict_ = false;
    bool occupied_ = false;
    QString error_;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    std::unique_ptr<QSqlQuery> unprepared_;
    std::function<QString()> actor_;
    std::function<QDateTime()> clock_;
};

// The query view: the records of the store that a provider path points at (none while the
// store open is another one).
class QueryView {
public:
    explicit QueryView(OrderStore *store) : store_(store) {}
    void setProviderPath(const QString &path) { providerPath_ = path; }
    QString providerPath() const { return providerPath_; }
    OrderStore *store() const { return store_; }
    // The open store, when it is the one the provider path points at; else null.
    OrderStore *active() const;
    int rowCount() const;
    // Calls f(row, record) for every row in order (rows from 1), read one at a time.
    template <typename F> void forEachRecord(F &&f) const
    {
        if (OrderStore *store = active()) {
            int row = 0;
            store->forEachRecord([&](const OrderRecord &r) { f(++row, &r); });
        }
    }

private:
    OrderStore *store_;
    QString providerPath_;
};

} // namespace binview
