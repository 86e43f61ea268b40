// Eight clerks' programs on one order store on a PostgreSQL server, at 1 000 and 100 000 orders:
// one clerk changes an order every so often (stores one into a free bin, or takes it out again),
// and the bench times, from the commit, until each of the seven other programs' maps shows that
// bin's new colour; the programs' CPU time per change (the writer's included) and receiving
// clerk; the bytes the server sent per change and receiving clerk (every connection's TCP count: the notices and
// whatever the programs read again). Target: within 150 ms on every map, CPU per change independent of the store's
// size, a few KB per change. Starts a throwaway server of its own (tests/support/pgcluster.sh) and prints one table;
// without a server it says so and ends.

#include "bench/benchsupport.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/orderstore.h"
#include "binview/map/storesettings.h"
#include "binview/shell/application.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/recordfile.h"
#include "platform/testing/fakeseams.h"
#include "support/pgcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace binview;

namespace {

const QString kDir = QStringLiteral(BENCH_PG_DIR);
const int kPort = 29431;

const testenv::ClusterControl kCluster{QStringLiteral(PG_CLUSTER_SCRIPT), kDir, kPort};

bool run(const QString &database, const QString &sql)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(kPort);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(database);
        ok = db.open() && QSqlQuery(db).exec(sql);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    return ok;
}

// Every eighth bin of the map stays free: the changes store into them and take out again.
bool isFree(int bin)
{
    return bin % 8 == 0;
}

OrderRecord orderFor(int i)
{
    const auto &all = bins();
    OrderRecord r;
    r.orderNo = QStringLiteral("SO-%1").arg(i);
    int bin = i % all.size();
    if (isFree(bin))
        ++bin;
    r.bin = all[bin].code;
    r.model = QStringLiteral("M%1").arg(i % 37);
    r.quantity = 1 + i % 500;
    r.dateIn = platform::dateFromDateTime(QDateTime(QDate(2008, 5, 1).addDays(i % 50), QTime(0, 0)));
    r.shipDate = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 20).addDays(i % 30), QTime(0, 0)));
    return r;
}

// Fills the server store with n orders, in statements of a thousand rows: one round trip per
// order would take minutes.
bool fill(OrderStore &store, int n)
{
    QSqlQuery q(store.database());
    for (int from = 0; from < n; from += 1000) {
        QStringList rows;
        for (int i = from; i < std::min(n, from + 1000); ++i) {
            const OrderRecord r = orderFor(i);
            rows.append(QStringLiteral("('%1','%2','%3',%4,%5,%6,'')")
                            .arg(r.orderNo, r.bin, r.model)
                            .arg(r.quantity)
                            .arg(r.dateIn, 0, 'g', 17)
                            .arg(r.shipDate, 0, 'g', 17));
        }
        if (!q.exec(
                QStringLiteral("INSERT INTO \"库位数据\" (\"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", "
                               "\"出货日期\", \"备注\") VALUES ") +
                rows.join(u','))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

struct Program {
    explicit Program(const QString &serverDatabase)
    {
        platform::makeFolder(dir.path() + QStringLiteral("/dat"));
        platform::ServerAddress a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = kPort;
        a.user = QStringLiteral("postgres");
        a.database = serverDatabase;
        writeServerSettings(dir.path() + QStringLiteral("/set.ini"), a);
    }
    Application &start()
    {
        app = std::make_unique<Application>(fakes.seams(), dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
        return *app;
    }
    PackedColour tile(const QString &bin) const { return app->mainWindow()->zoneTile(bin)->colour(); }
    QTemporaryDir dir;
    platform::testing::FakeSeams fakes;
    std::unique_ptr<Application> app;
};

// The bytes this process has received from the server, over all its connections to it.
quint64 bytesFromServer()
{
    quint64 total = 0;
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return 0;
    while (const dirent *e = readdir(fds)) {
        const int fd = std::atoi(e->d_name);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (e->d_name[0] == '.' || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != kPort)
            continue;
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
            total += info.tcpi_bytes_received;
    }
    closedir(fds);
    return total;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// Lets every program take in what it has been told, until nothing happens for a while.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Row {
    int size = 0;
    int changes = 0;
    double write = 0;              // median ms of the writing clerk's store call
    std::vector<double> latencies; // ms from the commit to each other map showing it
    std::vector<double> firsts;    // the same, for the first map of each change to show it
    double cpu = 0;                // ms per change and receiving clerk
    double bytes = 0;              // per change and receiving clerk
    int missed = 0;                // maps that did not show a change within 15 s
};

constexpr int kClerks = 8;
constexpr int kChanges = 24;
constexpr int kEveryMs = 300;

Row measure(int n, const QString &database)
{
    std::vector<std::unique_ptr<Program>> programs;
    for (int i = 0; i < kClerks; ++i)
        programs.push_back(std::make_unique<Program>(database));
    Application &first = programs[0]->start();
    fill(first.store(), n);
    for (int i = 1; i < kClerks; ++i)
        programs[static_cast<size_t>(i)]->start();
    first.fullRefresh();
    settle(1000);
    const QString probe = bins()[0].code;
    const PackedColour green = programs[1]->tile(probe);
    Row row;
    row.size = n;
    row.changes = kChanges;
    std::vector<double> writes;
    double cpu = 0;
    quint64 bytes = 0;
    qint64 stored = 0;
    for (int c = 0; c < kChanges; ++c) {
        const size_t writer = static_cast<size_t>(c % kClerks);
        OrderStore &store = programs[writer]->app->store();
        const bool storing = c % 2 == 0;
        const QString bin = bins()[(c / 2) % (bins().size() / 8) * 8].code;
        OrderRecord r = orderFor(n + c);
        r.bin = bin;
        const quint64 bytesBefore = bytesFromServer();
        const double cpuBefore = bench::cpuMs();
        QElapsedTimer t;
        t.start();
        if (storing)
            stored = store.add(r).value_or(0);
        else if (!store.remove(stored) || !store.purge())
            std::fprintf(stderr, "not taken out: %s\n", qPrintable(store.errorText()));
        writes.push_back(double(t.nsecsElapsed()) / 1e6);
        const qint64 committed = t.nsecsElapsed();
        const size_t before = row.latencies.size();
        std::vector<bool> shown(kClerks, false);
        shown[writer] = true;
        int left = kClerks - 1;
        while (left > 0 && t.elapsed() < 15000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            for (size_t i = 0; i < programs.size(); ++i) {
                if (!shown[i] && (programs[i]->tile(bin) == green) != storing) {
                    shown[i] = true;
                    --left;
                    row.latencies.push_back(double(t.nsecsElapsed() - committed) / 1e6);
                }
            }
        }
        row.missed += left;
        if (row.latencies.size() > before)
            row.firsts.push_back(row.latencies[before]);
        settle(50); // the last refreshes' tails
        cpu += bench::cpuMs() - cpuBefore;
        bytes += bytesFromServer() - bytesBefore;
        while (t.elapsed() < kEveryMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    row.write = percentile(writes, 0.5);
    row.cpu = cpu / kChanges / (kClerks - 1);
    row.bytes = double(bytes) / kChanges / (kClerks - 1);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString why = kCluster.run("start");
    if (!why.isEmpty()) {
        std::printf("bench_server: no PostgreSQL server (%s): nothing measured\n", qPrintable(why));
        return 0;
    }
    std::vector<Row> rows;
    int k = 0;
    for (const int n : {1000, 100000}) {
        const QString name = QStringLiteral("bench_%1").arg(k++);
        run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name);
        platform::ServerAddress store; // set up as a store, as binview --setup-server makes its tables
        store.host = QStringLiteral("127.0.0.1");
        store.port = kPort;
        store.user = QStringLiteral("postgres");
        store.database = name;
        OrderStore::createEmpty(store.locator());
        rows.push_back(measure(n, name));
    }
    kCluster.run("stop");
    // The programs share one thread here: the last map of a change waits for the others' refreshes.
    std::printf("\n%d clerks in one process, %d changes each size, one every %d ms; latency: commit to another "
                "clerk's map\n",
                kClerks, kChanges, kEveryMs);
    std::printf("%8s %10s %14s %14s %14s %14s %18s %16s %7s\n", "orders", "write (ms)", "first map p50", "latency p50",
                "latency p95", "latency max", "CPU/change/clerk", "bytes/chg/clerk", "missed");
    for (const Row &r : rows) {
        std::printf("%8d %10.1f %11.1f ms %11.1f ms %11.1f ms %11.1f ms %15.2f ms %16.0f %7d\n", r.size, r.write,
                    percentile(r.firsts, 0.5), percentile(r.latencies, 0.5), percentile(r.latencies, 0.95),
                    percentile(r.latencies, 1.0), r.cpu, r.bytes, r.missed);
    }
    if (rows.size() == 2 && rows[0].cpu > 0)
        std::printf("CPU per change at %d orders / at %d: %.2fx\n", rows[1].size, rows[0].size,
                    rows[1].cpu / rows[0].cpu);
    return 0;
}
