// The free bins of the catalogue, zone by zone, and the location units they hold.

#include "binview/map/bins.h"
#include "binview/map/freebins.h"
#include "binview/map/orderstore.h"

#include "support/testenv.h"

#include <QTest>

using namespace binview;

class TestFreeBins : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freeBinsAndUnits()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("库位数据.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        QueryView view(&store);
        view.setProviderPath(path);

        // An empty warehouse: all 63 bins, 87 units, in catalogue order.
        FreeBins all = findFreeBins(view);
        QCOMPARE(all.bins, 63);
        QCOMPARE(all.units, kCapacity);
        QCOMPARE(all.zones.size(), size_t(5));
        QCOMPARE(all.zones[0].bins.first(), QStringLiteral("A1"));
        QCOMPARE(all.zones[4].bins.last(), QStringLiteral("E12"));
        QCOMPARE(all.zones[0].units, 32);
        QVERIFY(all.holds(87) && !all.holds(88));

        // Occupy everything but A3, B5, C10 and E9; a shared bin counts once, a bin that is not
        // in the catalogue and a lower-case code occupy nothing.
        for (const QString &code : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                    QStringLiteral("E")}) {
            for (int i = 1; i <= 17; ++i) {
                const QString bin = code + QString::number(i);
                if (bin == u"A3" || bin == u"B5" || bin == u"C10" || bin == u"E9")
                    continue;
                testenv::addOrder(store, QStringLiteral("1"), bin, QStringLiteral("M"), 1, 39000, 0);
            }
        }
        testenv::addOrder(store, QStringLiteral("2"), QStringLiteral("B1"), QStringLiteral("M"), 1, 39000, 0);
        testenv::addOrder(store, QStringLiteral("3"), QStringLiteral("a3"), QStringLiteral("M"), 1, 39000, 0);
        const FreeBins some = findFreeBins(view);
        QCOMPARE(some.bins, 4);
        QCOMPARE(some.units, 5); // A3 is a double bin
        QCOMPARE(some.zones.size(), size_t(4));
        QCOMPARE(some.zones[0].zone, QChar(u'A'));
        QCOMPARE(some.zones[0].bins, QStringList{QStringLiteral("A3")});
        QCOMPARE(some.zones[0].units, 2);
        QCOMPARE(some.zones[2].zone, QChar(u'C'));
        QCOMPARE(some.zones[3].bins, QStringList{QStringLiteral("E9")});
        QVERIFY(some.holds(5) && !some.holds(6));

        // Once the order is removed, its bin is free again.
        const qint64 first = store.rows().front().id; // A1
        QVERIFY(store.remove(first) && store.purge());
        QCOMPARE(findFreeBins(view).zones[0].bins, (QStringList{QStringLiteral("A1"), QStringLiteral("A3")}));
    }
};

QTEST_GUILESS_MAIN(TestFreeBins)
#include "test_freebins.moc"
