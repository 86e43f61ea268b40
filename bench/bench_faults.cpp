// The window while the server is out of reach: for each fault, how long the window's thread went
// at most without turning (a 10 ms timer on it notes the longest gap), while the fault lasts and
// until the program is connected again by itself. The faults: the clerk's own server process
// stopped, a proxy that stops passing anything on, a black hole (nothing read, nothing passed), a
// server that accepts connections and never answers, and that same server when the program starts.
// Target: no gap of 250 ms or more. Each fault lasts 10 s, or the seconds given as the argument.
// Starts a throwaway server of its own (tests/support/pgcluster.sh) and prints one table; without
// a server it says so and ends.

#include "binview/map/orderstore.h"
#include "binview/map/storesettings.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/offlinemark.h"
#include "platform/files.h"
#include "platform/recordfile.h"
#include "platform/testing/fakeseams.h"

#include "support/pgcontrol.h"
#include "support/stallclock.h"
#include "support/tcpproxy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace binview;
using testenv::longestStall;
using Mode = testenv::TcpProxy::Mode;

namespace {

const QString kDir = QStringLiteral(BENCH_FAULTS_DIR);
const int kPort = 29441;
const QString kDatabase = QStringLiteral("bench_faults");
constexpr qint64 kTarget = 250;
constexpr int kRecoveryMs = 60000;

const testenv::ClusterControl kCluster{QStringLiteral(PG_CLUSTER_SCRIPT), kDir, kPort};

bool createDatabase()
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(kPort);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        ok = db.open() && QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE ") + kDatabase);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    platform::ServerAddress store; // set up as a store, as binview --setup-server makes its tables
    store.host = QStringLiteral("127.0.0.1");
    store.port = kPort;
    store.user = QStringLiteral("postgres");
    store.database = kDatabase;
    return ok && OrderStore::createEmpty(store.locator());
}

// One clerk's program, reaching the server through a proxy of its own.
struct Program {
    Program() : proxy(QStringLiteral("127.0.0.1"), kPort)
    {
        platform::makeFolder(dir.path() + QStringLiteral("/dat"));
        platform::ServerAddress a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = proxy.port();
        a.user = QStringLiteral("postgres");
        a.database = kDatabase;
        writeServerSettings(dir.path() + QStringLiteral("/set.ini"), a);
    }
    void start()
    {
        app = std::make_unique<Application>(fakes.seams(), dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
    }
    bool offline() const
    {
        auto *mark = app->mainWindow()->findChild<OfflineMark *>(QStringLiteral("离线标记"));
        return mark && mark->isVisible();
    }
    bool connected() const { return app->store().isOpen() && !offline(); }
    pid_t backend() const
    {
        QSqlQuery q(app->store().database());
        return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toInt() : 0;
    }
    QTemporaryDir dir;
    testenv::TcpProxy proxy;
    platform::testing::FakeSeams fakes;
    std::unique_ptr<Application> app;
};

struct Row {
    const char *fault = "";
    int seconds = 0;
    qint64 startMs = -1;     // opening the window, for the fault at the start
    qint64 during = 0;       // the longest gap while the fault lasted
    qint64 after = 0;        // the longest gap from its end until connected again
    qint64 recoveredMs = -1; // from the end of the fault until connected again; -1: not within a minute
    bool marked = false;     // the offline mark was shown during the fault
};

// The fault lasts the seconds given; then the program is watched until it is connected again.
Row measure(const char *fault, int seconds, const std::function<void(Program &)> &begin,
            const std::function<void(Program &)> &end, bool atStart = false)
{
    Row row;
    row.fault = fault;
    row.seconds = seconds;
    Program p;
    if (atStart) {
        begin(p);
        QElapsedTimer opening;
        opening.start();
        p.start();
        row.startMs = opening.elapsed();
    } else {
        p.start();
        longestStall(5000, [&] { return p.connected(); });
        if (!p.connected())
            std::fprintf(stderr, "%s: not connected before the fault\n", fault);
        longestStall(500);
        begin(p);
    }
    row.during = longestStall(seconds * 1000, [&] {
        row.marked = row.marked || p.offline();
        return false;
    });
    end(p);
    QElapsedTimer back;
    back.start();
    row.after = longestStall(kRecoveryMs, [&] { return p.connected(); });
    if (p.connected())
        row.recoveredMs = back.elapsed();
    return row;
}

void print(const std::vector<Row> &rows)
{
    std::printf("\nthe window's thread: longest gap without turning (10 ms timer), target < %lld ms\n", kTarget);
    std::printf("%-34s %8s %12s %12s %12s %14s %8s %8s\n", "fault", "seconds", "open (ms)", "gap during", "gap after",
                "reconnected", "offline", "target");
    for (const Row &r : rows) {
        const qint64 worst = std::max(r.during, r.after); // the opening comes before the window shows
        const QString open = r.startMs < 0 ? QStringLiteral("-") : QString::number(r.startMs);
        const QString recovered =
            r.recoveredMs < 0 ? QStringLiteral("not in 60 s") : QStringLiteral("%1 ms").arg(r.recoveredMs);
        std::printf("%-34s %8d %12s %9lld ms %9lld ms %14s %8s %8s\n", r.fault, r.seconds, qPrintable(open), r.during,
                    r.after, qPrintable(recovered), r.marked ? "shown" : "-",
                    worst < kTarget && r.recoveredMs >= 0 ? "met" : "MISSED");
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString why = kCluster.run("start");
    if (!why.isEmpty()) {
        std::printf("bench_faults: no PostgreSQL server (%s): nothing measured\n", qPrintable(why));
        return 0;
    }
    if (!createDatabase()) {
        kCluster.run("stop");
        std::printf("bench_faults: the store could not be made: nothing measured\n");
        return 1;
    }
    auto mode = [](Mode m) { return [m](Program &p) { p.proxy.setMode(m); }; };
    pid_t stopped = 0;
    std::vector<Row> rows;
    rows.push_back(measure(
        "server process stopped (SIGSTOP)", seconds,
        [&](Program &p) {
            stopped = p.backend();
            if (stopped > 0)
                kill(stopped, SIGSTOP);
        },
        [&](Program &) {
            if (stopped > 0)
                kill(stopped, SIGCONT);
        }));
    rows.push_back(measure("proxy stops forwarding", seconds, mode(Mode::Stalled), mode(Mode::Forwarding)));
    rows.push_back(
        measure("black hole (nothing read or passed)", seconds, mode(Mode::BlackHole), mode(Mode::Forwarding)));
    rows.push_back(measure("server accepts, never answers", seconds, mode(Mode::Silent), mode(Mode::Forwarding)));
    rows.push_back(measure("the same, from the start", seconds, mode(Mode::Silent), mode(Mode::Forwarding), true));
    kCluster.run("stop");
    print(rows);
    return 0;
}
