// The order store on a PostgreSQL server beside the store file, at 10 000 and 100 000 orders:
// adding one order (stored and the map refreshed), the map of a second program after a change
// by another (on the server: from the commit to the other window refreshed, its news included;
// on the file: the next refresh), and "订单汇总". Starts a throwaway server of its own
// (tests/support/pgcluster.sh) and prints one table; without a server it says so and ends.

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "binview/map/storesettings.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/recordfile.h"
#include "platform/testing/fakeseams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace binview;

namespace {

const QString kDir = QStringLiteral(BENCH_PG_DIR);
const int kPort = 29431;

QString cluster(const char *command)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral(PG_CLUSTER_SCRIPT), QString::fromLatin1(command), kDir,
                                   QString::number(kPort)});
    p.waitForFinished(60000);
    QFile reason(kDir + QStringLiteral("/unavailable"));
    return reason.open(QIODevice::ReadOnly) ? QString::fromUtf8(reason.readAll()).trimmed() : QString();
}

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

OrderRecord orderFor(int i)
{
    const auto &all = bins();
    OrderRecord r;
    r.orderNo = QStringLiteral("SO-%1").arg(i);
    r.bin = all[i % all.size()].code;
    r.model = QStringLiteral("M%1").arg(i % 37);
    r.quantity = 1 + i % 500;
    r.dateIn = platform::dateFromDateTime(QDateTime(QDate(2008, 5, 1).addDays(i % 50), QTime(0, 0)));
    r.shipDate = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 20).addDays(i % 30), QTime(0, 0)));
    return r;
}

// Fills a new store (file or server) with n orders.
bool fill(const QString &path, int n)
{
    OrderStore store;
    if (store.open(path) != OrderStore::Status::Open)
        return false;
    if (!store.isServer()) {
        store.beginTransaction();
        for (int i = 0; i < n; ++i)
            store.add(orderFor(i));
        return store.commitTransaction();
    }
    // On the server in statements of a thousand rows: one round trip per order would take minutes.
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
        if (!q.exec(QStringLiteral("INSERT INTO \"库位数据\" (\"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", "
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
        if (!serverDatabase.isEmpty()) {
            platform::ServerAddress a;
            a.host = QStringLiteral("127.0.0.1");
            a.port = kPort;
            a.user = QStringLiteral("postgres");
            a.database = serverDatabase;
            writeServerSettings(dir.path() + QStringLiteral("/set.ini"), a);
        }
    }
    Application &start()
    {
        app = std::make_unique<Application>(fakes.seams(), dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
        return *app;
    }
    QAction *tool(const QString &text) const
    {
        for (QAction *a : app->mainWindow()->navigation()->toolBar()->actions()) {
            if (a->text() == text)
                return a;
        }
        qFatal("no tool %s", qPrintable(text));
    }
    QTemporaryDir dir;
    platform::testing::FakeSeams fakes;
    std::unique_ptr<Application> app;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timed(int reps, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

struct Row {
    QString engine;
    int size;
    double add, foreign, summary;
};

Row measure(const QString &engine, int n, const QString &serverDatabase)
{
    Program a(serverDatabase);
    Program b(serverDatabase);
    if (serverDatabase.isEmpty()) {
        OrderStore::createEmpty(a.dir.path() + QStringLiteral("/库位数据.edb"));
        fill(a.dir.path() + QStringLiteral("/库位数据.edb"), n);
    }
    Application &first = a.start();
    if (!serverDatabase.isEmpty())
        fill(first.storePath(), n); // the tables exist once the first program has connected
    first.fullRefresh();
    // The second program on the same orders: on the file, the same run folder's store.
    if (serverDatabase.isEmpty())
        QFile::copy(a.dir.path() + QStringLiteral("/库位数据.edb"), b.dir.path() + QStringLiteral("/库位数据.edb"));
    Application &second = serverDatabase.isEmpty() ? first : b.start();
    QApplication::processEvents();
    int next = n;
    Row row{engine, n, 0, 0, 0};
    row.add = timed(9, [&] {
        first.store().add(orderFor(next++));
        first.mapRefresh();
    });
    QApplication::processEvents();
    row.foreign = timed(9, [&] {
        if (serverDatabase.isEmpty()) {
            OrderStore other; // another program's write, taken in at the next refresh
            other.open(first.storePath());
            other.add(orderFor(next++));
            other.close();
            second.mapRefresh();
            return;
        }
        int reports = 0;
        const auto counting = QObject::connect(&second.store(), &OrderStore::changed, [&reports] { ++reports; });
        first.store().add(orderFor(next++));
        while (reports == 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(counting);
    });
    QAction *summary = a.tool(QStringLiteral("订单汇总"));
    row.summary = timed(5, [&] { summary->trigger(); });
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString why = cluster("start");
    if (!why.isEmpty()) {
        std::printf("bench_server: no PostgreSQL server (%s): nothing measured\n", qPrintable(why));
        return 0;
    }
    std::vector<Row> rows;
    int k = 0;
    for (const int n : {10000, 100000}) {
        rows.push_back(measure(QStringLiteral("file"), n, {}));
        const QString name = QStringLiteral("bench_%1").arg(k++);
        run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name);
        rows.push_back(measure(QStringLiteral("server"), n, name));
    }
    cluster("stop");
    std::printf("\n%-8s %8s %14s %22s %14s\n", "store", "orders", "add one (ms)", "foreign change (ms)",
                "订单汇总 (ms)");
    for (const Row &r : rows)
        std::printf("%-8s %8d %14.1f %22.1f %14.1f\n", qPrintable(r.engine), r.size, r.add, r.foreign, r.summary);
    return 0;
}
