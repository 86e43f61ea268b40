// The order store's reports of its changes, its writes of many records at once, and its reads
// of what a file holds. The cases run twice: on a store file and on a PostgreSQL server.

#include "binview/map/orderhistory.h"
#include "binview/orders/orderops.h"
#include "map/storecases.h"

#include <QFile>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

namespace {

// Each history entry's texts as the bytes the store holds.
QStringList history(OrderStore &store)
{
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
}

// Eight orders in three bins, the third marked removed (an older file may hold such a record).
std::vector<qint64> eightOrdersOneMarked(const QString &path)
{
    std::vector<qint64> ids;
    OrderStore store;
    store.open(path);
    for (int i = 0; i < 8; ++i) {
        OrderRecord r = order(QStringLiteral("O%1").arg(i), QStringLiteral("B%1").arg(i % 3),
                              i % 2 ? QStringLiteral("备注") : QString());
        r.shipDate = i % 3 ? day(2008, 6, 20 + i) : 0;
        ids.push_back(store.add(r).value_or(0));
    }
    if (!store.remove(ids[2]))
        return {};
    return ids;
}

// Every row of the orders as Qt's driver gives its columns, read as the record's kinds.
std::vector<OrderRecord> asTheDriverReads(const QSqlDatabase &db)
{
    std::vector<OrderRecord> rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT * FROM \"库位数据\" ORDER BY id"));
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
        rows.push_back(r);
    }
    return rows;
}

} // namespace

class TestOrderStoreSets : public QObject {
    Q_OBJECT
public:
    explicit TestOrderStoreSets(bool server) : server_(server) {}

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

    // A query by the start of a number or model finds on either engine exactly the records
    // whose texts start so, whatever characters they hold (the server's collation aside).
    void prefixQueriesFindExactly()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        const QString last = QString::fromUcs4(U"订\U0010FFFF");
        const QStringList numbers = {"a-1", "A-1", "a-10", "a1", "订单", "订", last, last + u'x', "b"};
        for (const QString &n : numbers)
            store.add(order(n, QStringLiteral("B1")));
        for (const QString &prefix : {QStringLiteral("a-1"), QStringLiteral("a"), QStringLiteral("订"), last}) {
            const OrderStore::Filter filter = queryFilter(QueryKind::OrderNo, prefix, store.isServer());
            QStringList found;
            for (const qint64 id : store.idsAfter(std::numeric_limits<qint64>::min(), 100, filter))
                found.append(store.record(id)->orderNo);
            QStringList expected;
            for (const QString &n : numbers)
                if (n.startsWith(prefix))
                    expected.append(n);
            QCOMPARE(found, expected);
        }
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
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        const std::vector<qint64> ids = eightOrdersOneMarked(path);
        QCOMPARE(ids.size(), size_t(8));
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
            const std::vector<OrderRecord> expected = asTheDriverReads(db);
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

    // A store file keeps its orders' count and order-number lengths by bin text and ship date
    // beside them: after every kind of write (this program's, another program's plain SQL, a
    // transaction undone) it is what a count over the orders gives; an older file gains it.
    void summaryFollowsEveryWrite()
    {
        if (onServer)
            QSKIP("a matter of store files");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("older.edb"));
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/store-v1.edb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        QVERIFY(store.summarised());
        const auto summary = [&] {
            QStringList out;
            QSqlQuery q(store.database());
            q.exec(QStringLiteral("SELECT \"区域\", \"出货日期\", \"订单数\", \"单号长度\" FROM \"库位汇总\" "
                                  "ORDER BY 1, 2"));
            while (q.next())
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString());
            return out;
        };
        const auto counted = [&] {
            QStringList out;
            QSqlQuery q(store.database());
            q.exec(QStringLiteral("SELECT \"区域\", \"出货日期\", count(*), sum(length(\"订单号\")) FROM \"库位数据\" "
                                  "GROUP BY 1, 2 ORDER BY 1, 2"));
            while (q.next())
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString());
            return out;
        };
        QCOMPARE(summary(), counted());
        QVERIFY(!counted().isEmpty());
        const qint64 a = store.add(order(QStringLiteral("S-1"), QStringLiteral("B2"))).value_or(0);
        const qint64 b = store.add(order(QStringLiteral("S-22"), QStringLiteral("B2"))).value_or(0);
        store.add(order(QStringLiteral("S-333"), QStringLiteral("b2")));
        const std::vector<std::pair<const char *, std::function<bool()>>> writes = {
            {"bin", [&] { return store.setBin(a, QStringLiteral("C3")); }},
            {"ship date", [&] { return store.setShipDate(b, day(2008, 7, 1)); }},
            {"order number", [&] { return store.setOrderNo(b, QStringLiteral("长一点的单号")); }},
            {"remarks only", [&] { return store.setRemarks(b, QStringLiteral("r")); }},
            {"whole record", [&] { return store.update(a, order(QStringLiteral("S-4444"), QStringLiteral("B2"))); }},
            {"removed, purged", [&] { return store.remove(a) && store.purge(); }},
            {"a set",
             [&] {
                 std::vector<qint64> ids;
                 for (const OrderRecord &r : store.rows())
                     if (r.bin.startsWith(u'b') || r.bin.startsWith(u'B'))
                         ids.push_back(r.id);
                 return store.removeAndPurge(ids, HistoryAction::BinCleared);
             }},
            {"undone",
             [&] {
                 store.beginTransaction();
                 store.add(order(QStringLiteral("gone"), QStringLiteral("D4")));
                 store.rollbackTransaction();
                 return true;
             }},
            {"another program",
             [&] {
                 return runOnFile(path,
                                  {QStringLiteral("INSERT INTO \"库位数据\" (\"订单号\", \"区域\") VALUES ('X', 'E1')"),
                                   QStringLiteral("UPDATE \"库位数据\" SET \"区域\" = 'E2' WHERE \"订单号\" = 'X'"),
                                   QStringLiteral("DELETE FROM \"库位数据\" WHERE rowid IN "
                                                  "(SELECT rowid FROM \"库位数据\" LIMIT 2)")});
             }},
        };
        for (const auto &[name, write] : writes) {
            QVERIFY2(write(), name);
            QVERIFY2(summary() == counted(), name);
            QVERIFY2(store.count() == int(store.rows().size()), name);
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestOrderStoreSets onFile(false);
    TestOrderStoreSets onServerStore(true);
    const int fileFailures = QTest::qExec(&onFile, argc, argv);
    return fileFailures + QTest::qExec(&onServerStore, argc, argv);
}
#include "test_orderstore_sets.moc"
