// The order store: records by id, the query view, and files that must never be altered. The
// cases run twice: on a store file and on a PostgreSQL server.

#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "support/pgtest.h"
#include "support/testenv.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>

using namespace binview;

namespace {

bool onServer = false;
// The databases of the running test, one per store made.
std::vector<std::unique_ptr<testenv::ServerDatabase>> databases;

const testenv::ServerDatabase *databaseOf(const QString &locator)
{
    for (const auto &db : databases) {
        if (db->locator() == locator)
            return db.get();
    }
    return nullptr;
}

double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

QString storeIn(const QTemporaryDir &dir)
{
    if (onServer) {
        databases.push_back(std::make_unique<testenv::ServerDatabase>());
        return databases.back()->locator(); // the store makes its tables on first open
    }
    const QString path = dir.filePath(QStringLiteral("库位数据.edb"));
    OrderStore::createEmpty(path);
    return path;
}

// Runs statements on a store file through a connection of its own; false when one fails.
bool runOnFile(const QString &path, const QStringList &statements)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("statements"));
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &statement : statements) {
            QSqlQuery q(db);
            if (ok && !q.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("statements"));
    return ok;
}

// Makes every write to a record whose remarks read "locked" fail, as a full disk would.
bool lockRecords(const QString &path)
{
    if (const testenv::ServerDatabase *db = databaseOf(path)) {
        const QString error = db->exec(QStringLiteral(
            "CREATE FUNCTION lock() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
            "IF (TG_OP = 'UPDATE' AND OLD.\"备注\" = 'locked') OR (TG_OP = 'INSERT' AND NEW.\"备注\" = 'locked') "
            "THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END$$; "
            "CREATE TRIGGER lock BEFORE INSERT OR UPDATE ON \"库位数据\" FOR EACH ROW EXECUTE FUNCTION lock()"));
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return error.isEmpty();
    }
    return runOnFile(path, {QStringLiteral("CREATE TRIGGER lock_update BEFORE UPDATE ON \"库位数据\" WHEN "
                                           "OLD.\"备注\" = 'locked' BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
                            QStringLiteral("CREATE TRIGGER lock_insert BEFORE INSERT ON \"库位数据\" WHEN "
                                           "NEW.\"备注\" = 'locked' BEGIN SELECT RAISE(ABORT, 'disk full'); END")});
}

OrderRecord order(const QString &orderNo, const QString &bin, const QString &remarks = {})
{
    OrderRecord r;
    r.orderNo = orderNo;
    r.bin = bin;
    r.model = QStringLiteral("M");
    r.quantity = 5;
    r.dateIn = day(2008, 6, 1);
    r.remarks = remarks;
    return r;
}

// What the file holds, read by another connection.
std::vector<OrderRecord> inFile(const QString &path)
{
    OrderStore other;
    other.open(path);
    return other.rows();
}

QStringList column(OrderStore &store, int col)
{
    QStringList out;
    for (int i = 1; i <= store.count(); ++i)
        out.append(store.rows().at(i - 1).cellText(col));
    return out;
}

} // namespace

class TestOrderStore : public QObject {
    Q_OBJECT
public:
    explicit TestOrderStore(bool server) : server_(server) {}

private:
    bool server_;

private Q_SLOTS:
    void initTestCase()
    {
        onServer = server_;
        if (onServer) {
            const testenv::ServerDatabase probe;
            SKIP_WITHOUT_SERVER(probe);
        }
    }
    void cleanup() { databases.clear(); }

    void addAndReadById()
    {
        QTemporaryDir dir;
        OrderStore store;
        QCOMPARE(store.open(storeIn(dir)), OrderStore::Status::Open);
        QCOMPARE(store.count(), 0);

        // A blank record: the file's defaults.
        const std::optional<qint64> blank = store.add(OrderRecord{});
        QVERIFY(blank);
        const std::optional<OrderRecord> r = store.record(*blank);
        QVERIFY(r);
        QCOMPARE(r->orderNo, QString());
        QCOMPARE(r->quantity, 0);
        QCOMPARE(r->displayText(ShipDate), QStringLiteral("待定"));
        QCOMPARE(r->text(ShipDate), QStringLiteral("1899年12月30日"));
        // The query view gives empty text for both dates of a blank record.
        QCOMPARE(store.rows().at(0).cellText(DateIn), QString());
        QCOMPARE(store.rows().at(0).cellText(ShipDate), QString());

        OrderRecord full = order(QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("备注"));
        full.shipDate = day(2008, 6, 26);
        const std::optional<qint64> id = store.add(full);
        QVERIFY(id);
        QVERIFY(*id > *blank); // store order
        full.id = *id;
        QCOMPARE(*store.record(*id), full);
        QCOMPARE(store.rows().at(1).cellText(Quantity), QStringLiteral("5"));
        QCOMPARE(store.rows().at(1).cellText(ShipDate), QStringLiteral("2008年6月26日"));
        QVERIFY(!store.record(*id + 1));

        // Everything is durable at once: a second store on the same file sees it.
        QCOMPARE(inFile(store.path()), store.rows());
    }

    // Each write by id against a live record, an unknown id, a record marked removed and a
    // write the file refuses: a refused write leaves the rows and the file as they were.
    void writesById_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error"); // empty: the write succeeds
        const QString unknown = QStringLiteral("没有这条记录");
        const QString removed = QStringLiteral("这条记录已删除");
        const QString full = QStringLiteral("disk full");
        for (const char *op : {"update", "setRemarks", "setQuantity", "remove"}) {
            const QString o = QLatin1String(op);
            QTest::addRow("%s live", op) << o << "live" << QString();
            QTest::addRow("%s unknown id", op) << o << "unknown" << unknown;
            QTest::addRow("%s removed record", op) << o << "removed" << removed;
            QTest::addRow("%s refused", op) << o << "locked" << full;
        }
        QTest::newRow("add") << "add"
                             << "live" << QString();
        QTest::newRow("add refused") << "add"
                                     << "locked" << full;
    }
    void writesById()
    {
        QFETCH(QString, op);
        QFETCH(QString, target);
        QFETCH(QString, error);
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        const qint64 live = store.add(order(QStringLiteral("O1"), QStringLiteral("A1"))).value_or(0);
        const qint64 gone = store.add(order(QStringLiteral("O2"), QStringLiteral("B2"))).value_or(0);
        const qint64 locked =
            store.add(order(QStringLiteral("O3"), QStringLiteral("C3"), QStringLiteral("locked"))).value_or(0);
        QVERIFY(store.remove(gone));
        QVERIFY(store.record(gone)->removed); // readable until purged
        QVERIFY(lockRecords(store.path()));
        const qint64 id = target == QLatin1String("live")      ? live
                          : target == QLatin1String("removed") ? gone
                          : target == QLatin1String("locked")  ? locked
                                                               : locked + 100;
        const std::vector<OrderRecord> before = store.rows();

        OrderRecord fields = order(QStringLiteral("N"), QStringLiteral("Z9"), QStringLiteral("new"));
        fields.quantity = 9;
        fields.shipDate = day(2008, 7, 1);
        std::optional<qint64> added;
        bool ok = false;
        if (op == QLatin1String("update")) {
            ok = store.update(id, fields);
        } else if (op == QLatin1String("setRemarks")) {
            ok = store.setRemarks(id, QStringLiteral("new"));
        } else if (op == QLatin1String("setQuantity")) {
            ok = store.setQuantity(id, 9);
        } else if (op == QLatin1String("remove")) {
            ok = store.remove(id);
        } else {
            added = store.add(target == QLatin1String("locked")
                                  ? order(QStringLiteral("N"), QStringLiteral("Z9"), QStringLiteral("locked"))
                                  : fields);
            ok = added.has_value();
        }

        QCOMPARE(ok, error.isEmpty());
        QCOMPARE(inFile(store.path()), store.rows()); // memory and file agree
        if (!ok) {
            QVERIFY2(store.errorText().contains(error), qPrintable(store.errorText()));
            QCOMPARE(store.rows(), before);
            return;
        }
        std::vector<OrderRecord> expected = before;
        OrderRecord &changed = expected[0];
        if (op == QLatin1String("update")) {
            fields.id = live;
            changed = fields;
        } else if (op == QLatin1String("setRemarks")) {
            changed.remarks = QStringLiteral("new");
        } else if (op == QLatin1String("setQuantity")) {
            changed.quantity = 9;
        } else if (op == QLatin1String("remove")) {
            changed.removed = true;
        } else {
            fields.id = *added;
            expected.push_back(fields);
        }
        QCOMPARE(store.rows(), expected);
    }

    // Two clerks on one store: an edit of a record the other changed since it was read is
    // refused and shows the record as it is; of two orders for one free bin, the second is
    // refused by the store, whatever its own rows said.
    void clerksDoNotWriteOverEachOther()
    {
        QTemporaryDir dir;
        OrderStore first;
        first.open(storeIn(dir));
        OrderStore second;
        second.open(first.path());
        const qint64 id = first.add(order(QStringLiteral("O1"), QStringLiteral("A1"))).value_or(0);
        QTRY_COMPARE(second.count(), 1);
        const OrderRecord read = *second.record(id);

        QVERIFY(first.setRemarks(id, QStringLiteral("first's")));
        OrderRecord edit = read;
        edit.quantity = 99;
        QVERIFY(!second.updateIfUnchanged(id, read, edit));
        QVERIFY(second.conflict());
        QVERIFY2(second.errorText().contains(QStringLiteral("first's")), qPrintable(second.errorText()));
        QCOMPARE(inFile(first.path()).at(0).remarks, QStringLiteral("first's"));
        QCOMPARE(inFile(first.path()).at(0).quantity, 5);
        // Read again, the edit goes through.
        QVERIFY(second.updateIfUnchanged(id, *second.record(id), edit));
        QVERIFY(!second.conflict());
        QCOMPARE(inFile(first.path()).at(0).quantity, 99);

        const OrderRecord late = order(QStringLiteral("O2"), QStringLiteral("B2"));
        QVERIFY(first.addToFreeBin(late));
        QVERIFY(!second.addToFreeBin(late)); // before any news of the first one's record
        QVERIFY(second.occupied());
        QCOMPARE(second.errorText(), QStringLiteral("已有成品,不能放置!"));
        QCOMPARE(inFile(first.path()).size(), size_t(2));
        QVERIFY(second.addToFreeBin(order(QStringLiteral("O3"), QStringLiteral("C3"))));
        QVERIFY(!second.occupied());
        QCOMPARE(inFile(first.path()).size(), size_t(3));
    }

    void purgeDropsTheMarkedRecords()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        for (const char *bin : {"A1", "B2", "C3", "B2"})
            testenv::addOrder(store, QStringLiteral("O") + QLatin1String(bin), QLatin1String(bin), {}, 1, 0, 0);
        const qint64 c3 = store.rows().at(2).id;
        QVERIFY(store.remove(c3));
        QCOMPARE(store.count(), 4); // marked, not yet gone
        QVERIFY(store.purge());
        QVERIFY(!store.record(c3));
        QCOMPARE(column(store, BinCode), (QStringList{"A1", "B2", "B2"}));

        OrderStore reopened;
        reopened.open(store.path());
        QCOMPARE(column(reopened, BinCode), (QStringList{"A1", "B2", "B2"}));
    }

    // Every write reports the records it changed and their bins; the removals of one command
    // (one by one, as a set, with a record marked earlier) report exactly the records gone.
    void writesReportTheRecordsAndBins()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        for (int i = 0; i < 10; ++i)
            store.add(order(QStringLiteral("O%1").arg(i), QStringLiteral("B%1").arg(i)));
        const std::vector<OrderRecord> before = store.rows();
        const auto idOf = [&](int i) { return before[size_t(i)].id; };
        std::vector<StoreChange> seen;
        QObject::connect(&store, &OrderStore::changed, [&seen](const StoreChange &c) { seen.push_back(c); });
        const auto last = [&] {
            StoreChange c = seen.back();
            c.bins.sort();
            std::sort(c.ids.begin(), c.ids.end());
            return c;
        };
        QVERIFY(store.remove(idOf(5)) && store.purge());
        QCOMPARE(last().ids, std::vector<qint64>{idOf(5)});
        QCOMPARE(last().bins, QStringList{"B5"});
        QVERIFY(store.setBin(idOf(1), QStringLiteral("C1")));
        QCOMPARE(last().bins, (QStringList{"B1", "C1"}));
        QVERIFY(last().touched(BinCode) && !last().touched(Remarks) && !last().everything);
        QVERIFY(store.remove(idOf(8)));
        QVERIFY(store.beginTransaction());
        QVERIFY(store.removeAndPurge({idOf(9), idOf(3)}, HistoryAction::ShippedCleared));
        QVERIFY(store.commitTransaction());
        QCOMPARE(last().ids, (std::vector<qint64>{idOf(3), idOf(8), idOf(9)}));
        QCOMPARE(last().bins, (QStringList{"B3", "B8", "B9"}));
        const qint64 added = store.add(order(QStringLiteral("N"), QStringLiteral("C2"))).value_or(0);
        QCOMPARE(last().ids, std::vector<qint64>{added});
        QCOMPARE(last().fields, kAllFields);

        // Many at once, in one transaction: one report of them all.
        QVERIFY(store.beginTransaction());
        std::vector<qint64> many;
        for (int i = 0; i < 300; ++i)
            many.push_back(
                store.add(order(QStringLiteral("M%1").arg(i), QStringLiteral("D%1").arg(i % 3))).value_or(0));
        QVERIFY(store.commitTransaction());
        seen.clear();
        QVERIFY(store.beginTransaction());
        QVERIFY(store.removeAndPurge(many, HistoryAction::ShippedCleared));
        QVERIFY(store.commitTransaction());
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(last().ids, many);
        QCOMPARE(last().bins, (QStringList{"D0", "D1", "D2"}));
        QCOMPARE(store.count(), 7); // 0, 1, 2, 4, 6, 7 and N
    }

    // Dropping a set of records at once leaves the rows, the file and the history exactly as
    // marking them one by one and purging does; an unknown record, or an entry the file
    // refuses (after others were written), leaves all as it was.
    void removeAndPurgeIsRemovingEachAndPurging_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QList<int>>("picks"); // indexes into the rows; -1 an unknown id
        QTest::addColumn<QString>("refused");  // the order number whose entry cannot be written
        QTest::addColumn<bool>("ok");
        QTest::newRow("some, in a transaction") << true << QList<int>{0, 3, 4, 7} << QString() << true;
        QTest::newRow("none but the marked one") << true << QList<int>{} << QString() << true;
        QTest::newRow("every unmarked one") << true << QList<int>{0, 1, 3, 4, 5, 6, 7} << QString() << true;
        QTest::newRow("outside a transaction") << false << QList<int>{1, 6} << QString() << true;
        QTest::newRow("an unknown record") << true << QList<int>{1, -1} << QString() << false;
        QTest::newRow("the marked one again") << true << QList<int>{2} << QString() << false;
        QTest::newRow("one named twice") << true << QList<int>{4, 4} << QString() << false;
        QTest::newRow("an entry refused") << true << QList<int>{0, 3, 4, 7} << QStringLiteral("O4") << false;
    }
    void removeAndPurgeIsRemovingEachAndPurging()
    {
        QFETCH(bool, transaction);
        QFETCH(QList<int>, picks);
        QFETCH(QString, refused);
        QFETCH(bool, ok);
        if (onServer && !refused.isEmpty())
            QSKIP("the refusal is made with a trigger of the store file");
        // Each text as the bytes the file holds.
        const auto history = [](OrderStore &store) {
            QStringList out;
            QSqlQuery q(store.database());
            q.exec(onServer ? QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(kHistoryTable)
                            : QStringLiteral("SELECT id, \"时间\", hex(\"用户\"), hex(\"操作\"), hex(\"订单号\"), "
                                             "hex(\"库位\"), hex(\"原库位\"), hex(\"内容\") FROM \"%1\" ORDER BY id")
                                  .arg(kHistoryTable));
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < q.record().count(); ++c)
                    row.append(q.value(c).toString());
                out.append(row.join(u'|'));
            }
            return out;
        };
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        std::vector<qint64> ids;
        {
            OrderStore store;
            store.open(path);
            for (int i = 0; i < 8; ++i) {
                OrderRecord r = order(QStringLiteral("O%1").arg(i), QStringLiteral("B%1").arg(i % 3),
                                      i % 2 ? QStringLiteral("备注") : QString());
                r.shipDate = i % 3 ? day(2008, 6, 20 + i) : 0;
                ids.push_back(store.add(r).value_or(0));
            }
            QVERIFY(store.remove(ids[2])); // an older file may hold a marked record
        }
        if (!refused.isEmpty()) {
            QVERIFY(runOnFile(path, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" WHEN "
                                                    "NEW.\"订单号\" = '%2' BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                         .arg(kHistoryTable, refused)}));
        }
        std::vector<qint64> chosen;
        for (int pick : picks)
            chosen.push_back(pick < 0 ? 999 : ids[size_t(pick)]);
        const QDateTime moment(QDate(2008, 6, 26), QTime(10, 30));
        const auto drop = [&](OrderStore &store, bool asSet) {
            store.setClock([&] { return moment; });
            store.setActor([] { return QStringLiteral("Velqa"); });
            if (transaction && !store.beginTransaction())
                return false;
            bool done = true;
            if (asSet) {
                done = store.removeAndPurge(chosen, HistoryAction::ShippedCleared);
            } else {
                for (qint64 id : chosen)
                    done = done && store.remove(id);
                done = done && store.purge(HistoryAction::ShippedCleared);
            }
            if (transaction) {
                if (done)
                    return store.commitTransaction();
                store.rollbackTransaction();
            }
            return done;
        };
        OrderStore bySet;
        bySet.open(path);
        const std::vector<OrderRecord> before = bySet.rows();
        const QStringList historyBefore = history(bySet);
        const int remaining = 8 - int(std::set<int>(picks.begin(), picks.end()).size()) - 1;
        if (onServer) {
            // A server has no file to copy: the outcome and the history entries, one per order gone.
            QCOMPARE(drop(bySet, true), ok);
            QCOMPARE(int(bySet.rows().size()), ok ? remaining : int(before.size()));
            QCOMPARE(history(bySet).size(), historyBefore.size() + (ok ? int(before.size()) - remaining : 0));
            return;
        }
        const QString copy = dir.filePath(QStringLiteral("copy.edb"));
        QVERIFY(QFile::copy(path, copy));
        OrderStore oneByOne;
        oneByOne.open(copy);
        QCOMPARE(drop(bySet, true), ok);
        QCOMPARE(drop(oneByOne, false), ok);
        QCOMPARE(bySet.rows(), oneByOne.rows());
        QCOMPARE(inFile(path), inFile(copy));
        QCOMPARE(history(bySet), history(oneByOne));
        if (!ok) {
            QCOMPARE(bySet.rows(), before);
            QCOMPARE(history(bySet), historyBefore);
        } else {
            QCOMPARE(int(bySet.rows().size()), remaining);
        }
    }

    // The entries of a set dropped at once hold the bytes the single removals write, for texts
    // SQLite alters on the way in (a leading byte order mark, a lone surrogate) as for others.
    void removeAndPurgeWritesTextsAsEachWrite()
    {
        if (onServer)
            QSKIP("a matter of store files");
        QTemporaryDir dir;
        const QString surrogate(QChar(0xD800));
        const QStringList numbers = {QStringLiteral("\uFEFFO1"), QStringLiteral("\uFFFEO2"),
                                     QStringLiteral("O3") + surrogate, QStringLiteral("订单4")};
        const auto fill = [&](OrderStore &store) {
            std::vector<qint64> ids;
            for (const QString &number : numbers) {
                OrderRecord r =
                    order(number, QStringLiteral("库位") + number.right(1), QStringLiteral("备注") + number);
                r.model = number.size() > 2 ? surrogate + u'M' : QStringLiteral("型号");
                ids.push_back(store.add(r).value_or(0));
            }
            return ids;
        };
        const auto entries = [&](OrderStore &store) {
            QStringList out;
            QSqlQuery q(store.database());
            q.exec(
                QStringLiteral("SELECT hex(\"订单号\"), hex(\"库位\"), hex(\"内容\") FROM \"%1\" WHERE \"操作\" = '%2' "
                               "ORDER BY id")
                    .arg(kHistoryTable, historyActionText(HistoryAction::ShippedCleared)));
            while (q.next())
                out.append(q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString());
            return out;
        };
        OrderStore bySet;
        bySet.open(storeIn(dir));
        const std::vector<qint64> ids = fill(bySet);
        QVERIFY(bySet.beginTransaction());
        QVERIFY(bySet.removeAndPurge(ids, HistoryAction::ShippedCleared));
        QVERIFY(bySet.commitTransaction());
        const QString other = dir.filePath(QStringLiteral("other.edb"));
        QVERIFY(OrderStore::createEmpty(other));
        OrderStore oneByOne;
        oneByOne.open(other);
        for (const qint64 id : fill(oneByOne))
            QVERIFY(oneByOne.remove(id) && oneByOne.purge(HistoryAction::ShippedCleared));
        QCOMPARE(entries(bySet).size(), numbers.size());
        QCOMPARE(entries(bySet), entries(oneByOne));
    }

    void seesOtherProcessWrites()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        QCOMPARE(store.count(), 0);
        {
            OrderStore writer; // another connection stands for another process
            writer.open(store.path());
            testenv::addOrder(writer, QStringLiteral("X"), QStringLiteral("D1"), {}, 1, 0, 0);
        }
        QTRY_COMPARE(store.count(), 1);
        QCOMPARE(store.rows().at(0).cellText(BinCode), QStringLiteral("D1"));
    }

    void transactionRollsBack()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        const qint64 kept = store.add(order(QStringLiteral("K"), QStringLiteral("A1"))).value_or(0);
        const std::vector<OrderRecord> before = store.rows();
        // Writes by id join the open transaction and go with it.
        QVERIFY(store.beginTransaction());
        QVERIFY(store.add(order(QStringLiteral("X"), QStringLiteral("D1"))));
        QVERIFY(store.setBin(kept, QStringLiteral("E5")));
        QVERIFY(store.remove(kept));
        QCOMPARE(store.count(), 2);
        store.rollbackTransaction();
        QCOMPARE(store.rows(), before);
        QCOMPARE(inFile(store.path()), before);
    }

    void refusedFilesAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::newRow("garbage") << QByteArray(4096, 'x') << int(OrderStore::Status::Damaged);
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16) << int(OrderStore::Status::Damaged);
    }
    void refusedFilesAreLeftAlone()
    {
        if (onServer)
            QSKIP("a matter of store files");
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("库位数据.edb"));
        QVERIFY(platform::writeFileAtomic(path, content));
        OrderStore store;
        QCOMPARE(int(store.open(path)), status);
        QVERIFY(!store.isOpen());
        QCOMPARE(store.count(), 0);
        QVERIFY(!store.add(OrderRecord{}));
        QVERIFY(!store.errorText().isEmpty());
        QByteArray after;
        platform::readFile(path, &after);
        QCOMPARE(after, content);
    }

    void foreignDatabaseIsRefused()
    {
        if (onServer) {
            // A database with tables of somebody else's is neither used nor given ours.
            testenv::ServerDatabase db;
            QCOMPARE(db.exec(QStringLiteral("CREATE TABLE t (x int)")), QString());
            OrderStore store;
            QCOMPARE(store.open(db.locator()), OrderStore::Status::NotOurs);
            QCOMPARE(db.exec(QStringLiteral("SELECT 1 FROM \"库位数据\"")).isEmpty(), false);
            return;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.db"));
        QVERIFY(runOnFile(path, {QStringLiteral("CREATE TABLE t (x)")}));
        QByteArray before;
        platform::readFile(path, &before);
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::NotOurs);
        QByteArray after;
        platform::readFile(path, &after);
        QCOMPARE(after, before);
    }

    void missingFileIsNotCreated()
    {
        if (onServer)
            QSKIP("a matter of store files");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.edb"));
        OrderStore store;
        int meanwhile = 0; // the caller's work runs whether the store opens or not
        QCOMPARE(store.open(path, [&meanwhile] { ++meanwhile; }), OrderStore::Status::Missing);
        QCOMPARE(meanwhile, 1);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(store.count(), 0);
        QVERIFY(!store.record(1));
        QVERIFY(!store.update(1, OrderRecord{}));
        QVERIFY(!store.add(OrderRecord{}));
        QVERIFY(!QFileInfo::exists(path));
    }

    void queryViewFollowsProvider()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        testenv::addOrder(store, QStringLiteral("X"), QStringLiteral("D1"), {}, 1, day(2008, 6, 1), 0);
        QueryView view(&store);
        QCOMPARE(view.rowCount(), 0); // no provider path yet
        view.setProviderPath(store.path());
        QCOMPARE(view.rowCount(), 1);
        QCOMPARE(view.store()->rows().at(0).cellText(DateIn), QStringLiteral("2008年6月1日"));
        QCOMPARE(view.store()->rows().at(0).cellText(ShipDate), QString());
        QCOMPARE(view.store()->rows().at(0).cellDate(ShipDate), platform::kMinDate);
    }

    // The store reads its rows past Qt's driver: every cell must come out as the driver gives
    // it, whatever kind of value the file holds, and texts shared between rows stay each row's own.
    // The odd rows read the same in a long table, at its start and at its end.
    void rowsReadAsTheDriverGivesThem_data()
    {
        QTest::addColumn<int>("padding");
        QTest::newRow("a few rows") << 0;
        QTest::newRow("a long table") << 30000;
    }
    void rowsReadAsTheDriverGivesThem()
    {
        if (onServer)
            QSKIP("a matter of store files");
        QFETCH(int, padding);
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            const QString insert = QStringLiteral("INSERT INTO \"库位数据\" (id, \"订单号\", \"区域\", \"型号\", "
                                                  "\"订单数量\", \"入库日期\", \"出货日期\", \"备注\") ");
            for (int offset : padding ? QList<int>{0, padding + 100} : QList<int>{0}) {
                const std::pair<int, const char *> rows[] = {
                    {1, "(%1, 'SO-1', 'B8', 'M1', 5, 39625.0, 39627.5, '')"},
                    {2, "(%1, 'SO-2', 'B8', 'M1', 7, 39625.0, 0, '备注 ✓ 𠀀')"},
                    {5, "(%1, 12345, 'b8', 12.5, 12.7, '39626.25', 39627, 'x')"}, // kinds the columns were not made for
                    {6, "(%1, '', '', '', '33', 'abc', -1.5, X'4142')"},
                    {9, "(%1, 'SO-9', 'B8', 'M1', 4294967301, 39625.0, 39627.5, '')"}};
                for (const auto &[id, values] : rows) {
                    QVERIFY2(q.exec(insert + QStringLiteral("VALUES ") + QString::fromUtf8(values).arg(offset + id)),
                             qPrintable(q.lastError().text()));
                }
                QVERIFY(q.exec(QStringLiteral("UPDATE \"库位数据\" SET \"已删除\" = 1 WHERE id = %1").arg(offset + 6)));
            }
            if (padding) {
                QVERIFY2(q.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 10 UNION ALL SELECT x + 1 FROM c "
                                               "WHERE x < %1) ")
                                    .arg(padding + 50) +
                                insert.mid(insert.indexOf(QStringLiteral("INSERT"))) +
                                QStringLiteral("SELECT x, 'P' || x, 'C' || (x % 10), 'M', x % 50, 39625.0, 0, '' "
                                               "FROM c")),
                         qPrintable(q.lastError().text()));
            }
            std::vector<OrderRecord> expected;
            QVERIFY(q.exec(QStringLiteral("SELECT * FROM \"库位数据\" ORDER BY id")));
            while (q.next()) {
                OrderRecord r;
                r.id = q.value(0).toLongLong();
                r.orderNo = q.value(1).toString();
                r.bin = q.value(2).toString();
                r.model = q.value(3).toString();
                r.quantity = q.value(4).toInt();
                r.dateIn = q.value(5).toDouble();
                r.shipDate = q.value(6).toDouble();
                r.remarks = q.value(7).toString();
                r.removed = q.value(8).toInt() != 0;
                expected.push_back(r);
            }
            QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size")) && q.next());
            const qint64 defaultCacheSize = q.value(0).toLongLong();
            q.finish();
            db.close();
            OrderStore store;
            // The caller's work runs once.
            int meanwhile = 0;
            QCOMPARE(store.open(path, [&meanwhile] { ++meanwhile; }), OrderStore::Status::Open);
            QCOMPARE(meanwhile, 1);
            QCOMPARE(int(store.rows().size()), int(expected.size()));
            QCOMPARE(store.rows(), expected);
            QCOMPARE(store.rows().at(3).orderNo.isNull(), false);
            // The store's connection keeps the page cache it had.
            QSqlQuery cache(store.database());
            QVERIFY(cache.exec(QStringLiteral("PRAGMA cache_size")) && cache.next());
            QCOMPARE(cache.value(0).toLongLong(), defaultCacheSize);
            cache.finish();
            if (!padding) {
                // A shared text changed in one row is not changed in the others.
                const qint64 first = store.rows().front().id;
                QVERIFY(store.setBin(first, QStringLiteral("C1")));
                QCOMPARE(column(store, BinCode), (QStringList{"C1", "B8", "b8", "", "B8"}));
            }
            // A purge takes exactly the rows marked removed.
            const auto marked =
                std::count_if(expected.begin(), expected.end(), [](const OrderRecord &r) { return r.removed; });
            QCOMPARE(int(marked), padding ? 2 : 1);
            QVERIFY(store.purge());
            const std::vector<OrderRecord> left = store.rows();
            QCOMPARE(int(left.size()), int(expected.size() - size_t(marked)));
            QVERIFY(std::none_of(left.begin(), left.end(), [](const OrderRecord &r) { return r.removed; }));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }

    // Ids at the ends of their range, an empty table and a single row all come out whole and in
    // order.
    void rowsReadAtTheEdges_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("no rows") << QList<qint64>{};
        QTest::newRow("one row") << QList<qint64>{42};
        QTest::newRow("the whole range") << QList<qint64>{std::numeric_limits<qint64>::min(), -5, 0, 7,
                                                          std::numeric_limits<qint64>::max()};
        QTest::newRow("far apart") << QList<qint64>{1, 2, 1000000, 1000000000000};
    }
    void rowsReadAtTheEdges()
    {
        if (onServer)
            QSKIP("a matter of store files");
        QFETCH(QList<qint64>, ids);
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        QStringList inserts;
        for (const qint64 id : ids)
            inserts.append(
                QStringLiteral("INSERT INTO \"库位数据\" (id, \"订单号\", \"区域\") VALUES (%1, 'SO%1', 'B8')")
                    .arg(id));
        QVERIFY(runOnFile(path, inserts));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        QList<qint64> read;
        for (const OrderRecord &r : store.rows()) {
            read.append(r.id);
            QCOMPARE(r.orderNo, QStringLiteral("SO%1").arg(r.id));
        }
        QCOMPARE(read, ids);
    }

    // What is worked out from the records (the map) is kept until the store reports a change:
    // every change, made here or by another process, must be reported, and reading must not.
    void everyChangeIsReported()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        QueryView view(&store);
        QCOMPARE(view.rowCount(), 0); // nothing shown
        view.setProviderPath(store.path());
        const qint64 id = store.add(order(QStringLiteral("A"), QStringLiteral("A1"))).value_or(0);
        store.add(order(QStringLiteral("B"), QStringLiteral("B2")));
        int reports = 0;
        QObject::connect(&store, &OrderStore::changed, [&reports] { ++reports; });
        const std::vector<std::pair<const char *, std::function<bool()>>> changes = {
            {"add", [&] { return store.add(order(QStringLiteral("C"), QStringLiteral("C3"))).has_value(); }},
            {"field", [&] { return store.setRemarks(id, QStringLiteral("r")); }},
            {"update", [&] { return store.update(id, order(QStringLiteral("A2"), QStringLiteral("A2"))); }},
            {"remove", [&] { return store.remove(id); }},
            {"purge", [&] { return store.purge(); }},
            {"other process",
             [&] {
                 OrderStore other;
                 other.open(store.path());
                 return other.add(order(QStringLiteral("D"), QStringLiteral("D4"))).has_value();
             }},
            {"rollback",
             [&] {
                 store.beginTransaction();
                 store.add(order(QStringLiteral("E"), QStringLiteral("E5")));
                 store.rollbackTransaction();
                 return true;
             }},
        };
        for (const auto &[name, change] : changes) {
            const int before = reports;
            view.rowCount();
            store.rows();
            store.record(id);
            store.takeInOtherWrites();
            QVERIFY2(reports == before, name);
            QVERIFY2(change(), name);
            // As the map looks before it is drawn (a server's news comes through the event loop).
            QTRY_VERIFY2((store.takeInOtherWrites(), reports > before), name);
        }
        QCOMPARE(view.rowCount(), 3); // B, C, D
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestOrderStore onFile(false);
    TestOrderStore onServerStore(true);
    const int fileFailures = QTest::qExec(&onFile, argc, argv);
    return fileFailures + QTest::qExec(&onServerStore, argc, argv);
}
#include "test_orderstore.moc"
