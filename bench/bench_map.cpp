// Map refresh, order list fill and adding one order at 100, 10 000 and 100 000 records, each
// beside a baseline that reads the same rows through the same SQL driver.

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/testing/fakeseams.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// A temporary folder holding a "dat" subfolder and a store of `records` orders, plus an
// Application started on that folder with its main window open. Every benchmark measures through
// this Application.
struct Fixture {
    explicit Fixture(int records)
    {
        platform::makeFolder(dir.filePath(QStringLiteral("dat")));
        const QString store = dir.filePath(QStringLiteral("库位数据.edb"));
        binview::OrderStore::createEmpty(store);
        {
            // The store is filled over a connection of its own, which the block closes before the
            // Application is made. All the rows go in one transaction, committed once.
            binview::OrderStore s;
            s.open(store);
            s.beginTransaction();
            const double today = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));
            static const char *const zones = "ABCDE";
            // Bins per zone, A to E: record i goes to zone i % 5 and bin i / 5 % size + 1. So
            // record 7 lands in C2: zone C, and 1 % 10 + 1.
            static const int sizes[] = {16, 17, 10, 8, 12};
            for (int i = 0; i < records; ++i) {
                const int z = i % 5;
                binview::OrderRecord r;
                r.orderNo = QStringLiteral("SO-%1").arg(i);
                r.bin = QString(QLatin1Char(zones[z])) + QString::number(i / 5 % sizes[z] + 1);
                r.model = QStringLiteral("M%1").arg(i % 40);
                r.quantity = 10 + i % 90;
                r.dateIn = today - i % 30;
                // Every seventh record has no ship date (0). The rest ship from two days before to
                // six days after the fixed day, so record 1 ships the day before.
                r.shipDate = i % 7 == 0 ? 0.0 : today + i % 9 - 2;
                r.remarks = QStringLiteral("备注%1").arg(i);
                s.add(r);
            }
            s.commitTransaction();
        }
        app = std::make_unique<binview::Application>(fakes.seams(), dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
        if (!app->mainWindow())
            qFatal("the main window did not open");
    }
    // Destruction runs in the reverse of this order: the Application goes first, then the fakes,
    // then the folder with its store.
    QTemporaryDir dir;
    platform::testing::FakeSeams fakes;
    std::unique_ptr<binview::Application> app;
};

// One fixture per size, kept across benchmarks: building 100 000 records takes a while. They
// hold windows, so main() drops them while the QApplication still exists.
std::map<int, std::unique_ptr<Fixture>> &fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> all;
    return all;
}

Fixture &fixture(int records)
{
    // operator[] adds an empty pointer for a new size. So the first benchmark that asks for a size
    // builds its fixture, outside its timed loop, and the later benchmarks reuse it.
    auto &f = fixtures()[records];
    if (!f)
        f = std::make_unique<Fixture>(records);
    return *f;
}

void BM_BaselineScan(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    // A connection named "baseline", opened once per size outside the timed loop, on the same
    // store file the Application uses.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
    db.setDatabaseName(f.app->storePath());
    db.open();
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM \"库位数据\" ORDER BY id"));
        qint64 n = 0;
        while (q.next()) {
            // Reads the first nine columns of every row. DoNotOptimize keeps the reads and the
            // count from being optimised away.
            for (int c = 0; c < 9; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    db.close();
    // The handle is released before the name is removed, as removeDatabase expects. Removing the
    // name lets the next size add "baseline" again.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("baseline"));
}

// The refresh after another process changed the store: the rows are read again.
void BM_MapRefreshAfterForeignChange(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    binview::OrderStore other;
    other.open(f.app->storePath());
    int change = 0;
    for (auto _ : state) {
        // The edit through the second connection is left out of the timing. Each round writes a
        // new remark ("改1", "改2", …) to the first row, so every setRemarks is a real change.
        state.PauseTiming();
        if (!other.setRemarks(other.rows().front().id, QStringLiteral("改%1").arg(++change)))
            state.SkipWithError(qPrintable(other.errorText()));
        state.ResumeTiming();
        f.app->mapRefresh();
    }
}

void BM_MapRefresh(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        f.app->mapRefresh();
}

// The three steps of the refresh, to see where its time goes.
void BM_ColourPass(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        f.app->colourPass();
}

void BM_PaintZones(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // One iteration paints each zone in kZoneLetters once.
        for (QChar zone : binview::kZoneLetters)
            f.app->paintZone(zone);
    }
}

void BM_OverviewStatistics(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        f.app->overviewStatistics();
}

void BM_OrderListFill(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Cleared first, so each fill starts from an empty list rather than the one the last run
        // left.
        f.app->mainWindow()->orderList()->clear();
        benchmark::DoNotOptimize(f.app->orderListFill());
    }
}

// One order written in one transaction, then the map refresh every command ends with.
void BM_AddOneOrder(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    binview::OrderStore &s = f.app->store();
    for (auto _ : state) {
        binview::OrderRecord r;
        // Each iteration adds another order numbered "NEW" in B8 and keeps it. So the store grows
        // by one per iteration, and later runs work on slightly more rows than the size given.
        r.orderNo = QStringLiteral("NEW");
        r.bin = QStringLiteral("B8");
        r.model = QStringLiteral("M");
        r.quantity = 1;
        r.dateIn = 39625.0;
        r.shipDate = 39627.0;
        s.add(r);
        f.app->mapRefresh();
    }
}

} // namespace

BENCHMARK(BM_BaselineScan)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapRefreshAfterForeignChange)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapRefresh)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// These three are measured at 10 000 records only.
BENCHMARK(BM_ColourPass)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintZones)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewStatistics)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderListFill)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddOneOrder)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Offscreen, so the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}
