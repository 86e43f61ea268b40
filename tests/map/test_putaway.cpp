// The put-away suggestion: which free bins hold a lot and in what order, with the reason each
// row gives.

#include "binview/map/orderstore.h"
#include "binview/map/putaway.h"

#include "support/testenv.h"

#include <QTest>

using namespace binview;

namespace {
constexpr double kDay = 45000; // a ship day; kDay + 0.5 is the same day at noon
// Expected reason on a top row that is a single bin; when a neighbour applies, the neighbour's
// sentence and a full-width semicolon come before it.
const QString kSingle = QStringLiteral("单排库位，双排库位留给大批量");
// Expected reason when the top row is a double bin and no neighbour applies; the D8 row appends it
// after the neighbour's sentence instead.
const QString kDouble = QStringLiteral("双排库位，适合大批量");
} // namespace

class TestPutaway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The fitting count is the size of the whole result: bins that can take the units, less those
    // occupied. With an empty store a lot of 1 or 5 units has 63 bins and a lot of 2 units has 24,
    // so two stored records leave 63 − 2 = 61.
    void ranking_data()
    {
        // stored: "order:bin:shipDate" records; then the lot; then the first bins suggested, the
        // first row's reason and how many bins fit at all.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("orderNo");
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("shipDate");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("fitting");

        const auto bins = [](const char *list) { return QString::fromUtf8(list).split(u' '); };
        QTest::newRow("one unit: single bins first")
            << QStringList{} << QString() << 1 << 0.0 << bins("B1 B2") << kSingle << 63;
        QTest::newRow("two units: double bins only")
            << QStringList{} << QString() << 2 << 0.0 << bins("A1 A2") << kDouble << 24;
        QTest::newRow("larger than any bin: all fit, doubles first")
            << QStringList{} << QString() << 5 << 0.0 << bins("A1") << kDouble << 63;
        // C4 is occupied and is skipped, so C3 at distance 2 comes before C7 at the same distance,
        // the lower bin first.
        QTest::newRow("same order nearest first, occupied skipped")
            << QStringList{"7:C5:0", "8:C4:0"} << "7" << 1 << 0.0 << bins("C6 C3 C7 C2")
            << QStringLiteral("同订单的货在C5，相距1个库位；") + kSingle << 61;
        // Only B16 to B14 rank as near B17; the fourth suggestion falls back to B1.
        QTest::newRow("far in the zone is not near")
            << QStringList{"7:B17:0"} << "7" << 1 << 0.0 << bins("B16 B15 B14 B1")
            << QStringLiteral("同订单的货在B17，相距1个库位；") + kSingle << 62;
        // Joining the same order in a double zone puts the A bins first, and its reason carries no
        // single-bin sentence.
        QTest::newRow("same order in a double zone beats single bins")
            << QStringList{"7:A5:0"} << "7" << 1 << 0.0 << bins("A4 A6 A3 A7")
            << QStringLiteral("同订单的货在A5，相距1个库位") << 62;
        QTest::newRow("same order before same day")
            << QStringList{"7:B3:0", "9:E2:45000"} << "7" << 1 << kDay << bins("B2 B4")
            << QStringLiteral("同订单的货在B3，相距1个库位；") + kSingle << 61;
        // The stored 45000.25 and the lot's 45000.5 share the whole day 45000, so the time within
        // the day is ignored.
        QTest::newRow("same day, any time of it")
            << QStringList{"9:E6:45000.25"} << "7" << 1 << kDay + 0.5 << bins("E5 E7 E4")
            << QStringLiteral("同日出货的货在E6，相距1个库位；") + kSingle << 62;
        QTest::newRow("another day is no neighbour")
            << QStringList{"9:E6:45001"} << "7" << 1 << kDay << bins("B1 B2") << kSingle << 62;
        // Both dates are 0, and a zero date makes no neighbour, so the plain order holds.
        QTest::newRow("pending ship dates share no day")
            << QStringList{"9:E6:0"} << "7" << 1 << 0.0 << bins("B1 B2") << kSingle << 62;
        QTest::newRow("other goods are no order to join")
            << QStringList{"其他货物:C5:0"} << "其他货物" << 1 << 0.0 << bins("B1") << kSingle << 62;
        // B5 is a single bin and cannot take two units, so it attracts nothing; only the 24 double
        // bins count, and B5 is not among them.
        QTest::newRow("same order in single bins does not hold two units")
            << QStringList{"7:B5:0"} << "7" << 2 << 0.0 << bins("A1 A2") << kDouble << 24;
        // The order number " 7 " with spaces still matches the stored "7", and D8 being occupied
        // leaves 24 − 1 = 23.
        QTest::newRow("same order, two units, in a double zone")
            << QStringList{"7:D8:0"} << " 7 " << 2 << 0.0 << bins("D7 D6")
            << QStringLiteral("同订单的货在D8，相距1个库位；") + kDouble << 23;
    }
    // Each row builds a new store in its own run folder, so no rows share records.
    void ranking()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, orderNo);
        QFETCH(int, units);
        QFETCH(double, shipDate);
        QFETCH(QStringList, first);
        QFETCH(QString, reason);
        QFETCH(int, fitting);

        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("库位数据.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        QueryView view(&store);
        view.setProviderPath(path);
        for (const QString &record : stored) {
            const QStringList f = record.split(u':');
            // Only the order, bin and ship date vary per record; the remaining arguments are the
            // same fixed values for every record.
            testenv::addOrder(store, f[0], f[1], QStringLiteral("M"), 1, kDay - 3, f[2].toDouble());
        }

        // The lot is given as order number, units and ship date, and it is read through the view
        // rather than the store directly.
        const std::vector<PutawaySuggestion> got = suggestPutaway(view, {orderNo, units, shipDate});
        QCOMPARE(int(got.size()), fitting);
        QStringList top;
        // The loop is bounded by both sizes, so a short result gives a shorter list that fails the
        // comparison instead of indexing past the end.
        for (size_t i = 0; i < got.size() && i < size_t(first.size()); ++i)
            top << got[i].bin;
        QCOMPARE(top, first);
        // Every row expects at least 23 fitting bins, so front() has an element.
        QCOMPARE(got.front().reason, reason);
        for (const PutawaySuggestion &s : got)
            QVERIFY2(!s.reason.isEmpty() && (units > 2 || s.units >= units), qPrintable(s.bin));
    }
};

QTEST_GUILESS_MAIN(TestPutaway)
#include "test_putaway.moc"
