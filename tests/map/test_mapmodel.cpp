// The map model without a window: the bins' summaries and the zone texts follow every write the
// store reports, and equal what reading the whole store again gives.

#include "binview/map/bins.h"
#include "binview/map/mapmodel.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/orders/orderops.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "support/mapstore.h"
#include "support/testenv.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace binview;

namespace {

const double kDay = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));

using Store = testenv::MapStore;

// What a model shows: every bin's word at now, the figures and the five zone texts.
QStringList shown(MapModel &model, double now)
{
    QStringList out;
    for (int bin = 0; bin < bins().size(); ++bin)
        out.append(QStringLiteral("%1:%2:%3").arg(bin).arg(model.summary(bin).orders).arg(model.urgency(bin, now)));
    out.append(model.stats(QStringLiteral("d")).label);
    for (int z = 0; z < 5; ++z)
        out.append(model.zoneTexts().text(z));
    return out;
}

} // namespace

class TestMapModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each write names the records it changed and their bins, before and after.
    void writesReportWhatTheyChanged()
    {
        Store s;
        QSignalSpy spy(&s.store, &OrderStore::changed);
        testenv::addOrder(s.store, QStringLiteral("SO-1"), QStringLiteral("A1"), {}, 1, kDay, kDay);
        const qint64 id = s.store.rows().back().id;
        QVERIFY(s.store.setBin(id, QStringLiteral("B2")));
        QVERIFY(s.store.setQuantity(id, 5));
        QVERIFY(removeRecord(s.store, id));
        QCOMPARE(spy.size(), 5); // add, move, quantity, mark, drop
        const auto change = [&](int i) { return spy.at(i).at(0).value<StoreChange>(); };
        QCOMPARE(change(0).ids, std::vector<qint64>{id});
        QCOMPARE(change(0).bins, QStringList{QStringLiteral("A1")});
        QCOMPARE(change(1).bins, (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
        QVERIFY(change(1).touched(BinCode) && !change(1).touched(ShipDate));
        QVERIFY(change(2).touched(Quantity) && !change(2).touched(BinCode));
        QCOMPARE(change(4).ids, std::vector<qint64>{id});
        QVERIFY(!change(4).everything);

        // Another process's write cannot be described: the next look says everything changed.
        {
            OrderStore other;
            other.open(s.path);
            testenv::addOrder(other, QStringLiteral("SO-2"), QStringLiteral("C1"), {}, 1, kDay, kDay);
        }
        spy.clear();
        s.store.takeInOtherWrites();
        QCOMPARE(spy.size(), 1);
        QVERIFY(change(0).everything);
    }

    // Whatever the writes, the summaries kept up by the changes equal those read afresh and the
    // figures and texts worked out from all rows; only a change that could not be described
    // reads them whole.
    void keptSummariesMatchFreshOnes()
    {
        Store s;
        MapModel model(s.store);
        model.refresh();
        QCOMPARE(model.wholeReads(), 1);
        QRandomGenerator random(7);
        const QStringList texts = {QStringLiteral("A1"),  QStringLiteral("b8"),  QStringLiteral(" B8"),
                                   QStringLiteral("C5"),  QStringLiteral("D2"),  QStringLiteral("E12"),
                                   QStringLiteral("AD3"), QStringLiteral("Z99"), QStringLiteral("[../../x]")};
        const auto anyBin = [&] { return texts[random.bounded(int(texts.size()))]; };
        const auto anyShip = [&] { return random.bounded(4) == 0 ? 0.0 : kDay + random.bounded(-4, 6); };
        const auto anyId = [&] { return s.store.rows().at(size_t(random.bounded(int(s.store.rows().size())))).id; };
        int foreign = 0;
        for (int step = 0; step < 120; ++step) {
            const int kind = s.store.rows().size() < 5 ? 0 : random.bounded(8);
            switch (kind) {
            case 0:
            case 1:
                testenv::addOrder(s.store, QStringLiteral("SO-%1").arg(step), anyBin(), {}, 1, kDay, anyShip());
                break;
            case 2:
                QVERIFY(s.store.setBin(anyId(), anyBin()));
                break;
            case 3:
                QVERIFY(s.store.setShipDate(anyId(), anyShip()));
                break;
            case 4:
                QVERIFY(s.store.setOrderNo(anyId(), QStringLiteral("N%1").arg(step)));
                break;
            case 5:
                QVERIFY(removeRecord(s.store, anyId()));
                break;
            case 6: {
                QStringList gone;
                QVERIFY(s.store.removeShippedBefore(kDay, &gone));
                break;
            }
            default: {
                ++foreign;
                OrderStore other;
                other.open(s.path);
                testenv::addOrder(other, QStringLiteral("F-%1").arg(step), anyBin(), {}, 1, kDay, anyShip());
                break;
            }
            }
            model.refresh();
            MapModel fresh(s.store);
            fresh.refresh();
            const double now = kDay + 0.5 + random.bounded(-2, 3);
            const QString where = QStringLiteral("step %1, kind %2").arg(step).arg(kind);
            QVERIFY2(shown(model, now) == shown(fresh, now), qPrintable(where));
            QVERIFY2(model.stats(QStringLiteral("d")).label == overviewStats(s.view, QStringLiteral("d")).label,
                     qPrintable(where));
            const std::array<QString, 5> expected = zoneOrderTexts(s.view);
            for (int z = 0; z < 5; ++z)
                QVERIFY2(model.zoneTexts().text(z) == expected[size_t(z)], qPrintable(where));
        }
        QCOMPARE(model.wholeReads(), 1 + foreign);
    }

    // Bins holding several orders count once, by their units: the rate never passes 100 and the
    // pie's free part never goes below nothing.
    void figuresCountBinsNotOrders()
    {
        Store s;
        QVERIFY(s.store.beginTransaction());
        for (const Bin &bin : bins()) {
            for (int i = 0; i < 3; ++i)
                testenv::addOrder(s.store, QStringLiteral("SO"), bin.code, {}, 1, kDay, kDay);
        }
        QVERIFY(s.store.commitTransaction());
        MapModel model(s.store);
        model.refresh();
        const OverviewStats full = model.stats(QStringLiteral("2008年6月26日"));
        QCOMPARE(full.used, 87);
        QCOMPARE(full.rate, 100);
        QCOMPARE(full.rows, 63);
        QCOMPARE(full.doubleRowCount, 24);
        QCOMPARE(model.summary(0).orders, 3);
    }

    // A zone's text is read a part at a time from its rows; rows changed behind its back give no
    // part until the entries are made again.
    void zoneTextPartsComeFromTheRows()
    {
        Store s;
        for (int i = 0; i < 40; ++i)
            testenv::addOrder(s.store, QStringLiteral("SO-%1").arg(i),
                              i % 2 ? QStringLiteral("C%1").arg(i % 10 + 1) : QStringLiteral("X"), {}, 1, kDay, kDay);
        MapModel model(s.store);
        model.refresh();
        ZoneTexts &texts = model.zoneTexts();
        const QString whole = zoneOrderTexts(s.view)[2];
        QCOMPARE(texts.length(2), whole.size());
        for (qsizetype from = 0; from < whole.size(); from += 7)
            QCOMPARE(texts.part(2, from, 11).value_or(QStringLiteral("?")), whole.mid(from, 11));
        {
            OrderStore other;
            other.open(s.path);
            QVERIFY(other.setOrderNo(other.rows().at(1).id, QStringLiteral("改")));
        }
        QVERIFY(!texts.part(2, 0, whole.size()));
        model.refresh();
        QCOMPARE(texts.text(2), zoneOrderTexts(s.view)[2]);
    }
};

QTEST_GUILESS_MAIN(TestMapModel)
#include "test_mapmodel.moc"
