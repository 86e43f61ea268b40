// A one-order or one-bin command costs what the order or bin costs, not what the store holds:
// counted as SQLite's steps (its virtual machine's instructions), the same on every machine,
// in a store of a few orders and in one of many thousands.

#include "binview/map/orderstore.h"
#include "binview/orders/orderops.h"
#include "support/testenv.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <limits>

using namespace binview;

namespace {

// Orders spread over 63 bins and 40 models, as the benchmark's stores: made by SQL, fast.
bool fill(OrderStore &store, int orders)
{
    QSqlQuery q(store.database());
    return q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO \"库位数据\" (\"订单号\", \"区域\", \"型号\", \"订单数量\", "
                                 "\"入库日期\", \"出货日期\") SELECT printf('SO-%07d', i), "
                                 "char(65 + i % 5) || (1 + i % 13), printf('M%02d', i % 40), i % 50, 39600, "
                                 "39600 + i % 30 FROM n")
                      .arg(orders));
}

// The steps SQLite takes while work runs on the store's connection.
qint64 stepsOf(OrderStore &store, const std::function<void()> &work)
{
    const QVariant handle = store.database().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
    qint64 steps = 0;
    sqlite3_progress_handler(
        db, 1,
        [](void *counter) {
            ++*static_cast<qint64 *>(counter);
            return 0;
        },
        &steps);
    work();
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return steps;
}

struct Work {
    const char *name;
    std::function<void(OrderStore &)> run;
};

const std::vector<Work> &works()
{
    static const std::vector<Work> list = {
        {"add an order",
         [](OrderStore &s) {
             OrderRecord r;
             r.orderNo = QStringLiteral("NEW");
             r.bin = QStringLiteral("B8");
             r.model = QStringLiteral("M01");
             QVERIFY(s.add(r));
         }},
        {"edit an order", [](OrderStore &s) { QVERIFY(s.setRemarks(7, QStringLiteral("改"))); }},
        {"delete an order (clearing its bin)",
         [](OrderStore &s) { QVERIFY(removeRecord(s, 9, HistoryAction::BinCleared)); }},
        {"a query of one order: count, bins, first page",
         [](OrderStore &s) {
             const OrderStore::Filter filter = queryFilter(QueryKind::OrderNo, QStringLiteral("SO-0000011"));
             int found = 0;
             QCOMPARE(s.binsHeld(filter, &found).size(), 1);
             QCOMPARE(found, 1);
             QCOMPARE(s.idsAfter(std::numeric_limits<qint64>::min(), 256, filter).size(), size_t(1));
         }},
    };
    return list;
}

} // namespace

class TestStoreWork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneOrderCostsTheSameInAnyStore()
    {
        testenv::RunFolder run;
        std::vector<qint64> small;
        std::vector<qint64> large;
        for (const int orders : {64, 20000}) {
            const QString path = run.path(QStringLiteral("s%1.edb").arg(orders));
            QVERIFY(OrderStore::createEmpty(path));
            OrderStore store;
            QCOMPARE(store.open(path), OrderStore::Status::Open);
            QVERIFY(fill(store, orders));
            for (const Work &w : works())
                (orders == 64 ? small : large).push_back(stepsOf(store, [&] { w.run(store); }));
        }
        for (size_t i = 0; i < works().size(); ++i) {
            // A tree a level deeper takes a few steps more; a pass over the orders takes 300 times more.
            QVERIFY2(large[i] <= 2 * small[i] + 200,
                     qPrintable(QStringLiteral("%1: %2 steps at 64 orders, %3 at 20 000")
                                    .arg(QLatin1String(works()[i].name))
                                    .arg(small[i])
                                    .arg(large[i])));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreWork)
#include "test_storework.moc"
