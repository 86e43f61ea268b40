// The history ("操作记录") at any size: a store of BENCH_HISTORY_ENTRIES entries (10 million unless
// set), made in a throwaway folder with one SQL statement; the window's reads timed (the users it
// offers and the first page, then the first page of each filter), each from a cold page cache
// and warm; and the exports' peak memory, each in a process of its own with a bare window,
// against a process that only shows the bare window.
//
//   bench_history                         the whole run, one table
//   bench_history bare                    a bare window, shown, then gone
//   bench_history export csv|xlsx STORE FILE

#include "binview/map/historyquery.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace binview;

namespace {

constexpr double kTargetMs = 20;
constexpr double kMemoryAllowanceMb = 50;

// Entries over ten years, a few to each order, 40 bins, 8 users, every fifth a move.
const char *const kFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
    "INSERT INTO \"操作记录\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"原库位\", \"内容\") "
    "SELECT 39000 + i * 3650.0 / %1, 'u' || (i % 8), CASE WHEN i % 5 = 0 THEN '移库' ELSE '入库' END, "
    "'SO-' || (i / 3), char(65 + i % 5) || (i / 5 % 8 + 1), "
    "CASE WHEN i % 5 = 0 THEN char(65 + (i + 1) % 5) || (i / 7 % 8 + 1) ELSE '' END, "
    "'型号：VC-' || (i % 900) || '；订单数量：' || (i % 50) || '；入库日期：2008年6月26日' FROM n";

double msSince(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Drops the store's pages from the page cache, so that the next read comes from the disk.
void evict(const QString &path)
{
    for (const QString &file : {path, path + QStringLiteral("-wal")}) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

bool makeStore(const QString &path, qint64 entries)
{
    QString error;
    if (!OrderStore::createEmpty(path, &error)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(error));
        return false;
    }
    OrderStore store;
    if (store.open(path) != OrderStore::Status::Open)
        return false;
    QSqlQuery q(store.database());
    // Filled first, indexed after: the indexes are built once, not kept up row by row.
    const QStringList indexes = historySchema().mid(1);
    for (const char *name : {"操作记录_时间", "操作记录_订单号", "操作记录_库位", "操作记录_原库位", "操作记录_用户"})
        q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString::fromUtf8(name)));
    const bool ok = q.exec(QStringLiteral("PRAGMA synchronous=OFF")) && q.exec(QString::fromUtf8(kFill).arg(entries)) &&
                    q.exec(indexes.at(0)) && q.exec(indexes.at(1)) && ensureHistoryIndexes(store.database(), &error);
    if (!ok)
        std::fprintf(stderr, "fill: %s %s\n", qPrintable(q.lastError().text()), qPrintable(error));
    return ok;
}

struct Timing {
    double cold = 0;
    double warm = 0; // the median of five
};

Timing timeRead(const QString &path, const std::function<void(const QSqlDatabase &)> &read)
{
    Timing timing;
    evict(path);
    OrderStore store; // a connection of its own: nothing of the file read yet
    store.open(path);
    QElapsedTimer t;
    t.start();
    read(store.database());
    timing.cold = msSince(t);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        read(store.database());
        runs.push_back(msSince(t));
    }
    std::sort(runs.begin(), runs.end());
    timing.warm = runs[2];
    return timing;
}

// The first page of the filter, as the window reads it (the users it offers too, when opened).
std::function<void(const QSqlDatabase &)> firstPage(const HistoryFilter &filter, bool withUsers = false)
{
    return [filter, withUsers](const QSqlDatabase &db) {
        if (withUsers)
            historyUsers(db);
        HistoryModel model;
        model.setDatabase([db] { return db; });
        model.setFilter(filter);
        if (model.rowCount() == 0 || !model.errorText().isEmpty())
            std::fprintf(stderr, "no page: %s\n", qPrintable(model.errorText()));
    };
}

// The peak resident memory of `self args`, in MB, and its wall time; -1 when it failed.
std::pair<double, double> peakOf(const char *self, const std::vector<const char *> &args)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char *> argv{const_cast<char *>(self)};
        for (const char *a : args)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, msSince(t) / 1000};
    return {static_cast<double>(usage.ru_maxrss) / 1024, msSince(t) / 1000};
}

int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1040, 520);
    window.show();
    QApplication::processEvents();
    return 0;
}

int exportStore(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window; // the program's own window, as in the bare process
    window.resize(1040, 520);
    window.show();
    QApplication::processEvents();
    OrderStore store;
    if (store.open(QString::fromLocal8Bit(argv[3])) != OrderStore::Status::Open)
        return 1;
    const ExportSource source = historyExportSource([&store] { return store.database(); }, {});
    const QString out = QString::fromLocal8Bit(argv[4]);
    const ExportOutcome outcome = qstrcmp(argv[2], "xlsx") == 0 ? exportXlsx(source, out) : exportCsv(source, out);
    if (!outcome.ok)
        std::fprintf(stderr, "export: %s\n", qPrintable(outcome.error));
    std::printf("  %s: %lld rows, %d sheets\n", argv[2], static_cast<long long>(outcome.rows), outcome.sheets);
    QFile::remove(out);
    return outcome.ok ? 0 : 1;
}

void row(const char *what, const Timing &t, bool judged = true)
{
    const char *verdict = !judged ? "(no target)" : std::max(t.cold, t.warm) < kTargetMs ? "met" : "MISSED";
    std::printf("%-34s %9.2f %9.2f   %s\n", what, t.cold, t.warm, verdict);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "bare") == 0)
        return bareWindow(argc, argv);
    if (argc >= 5 && qstrcmp(argv[1], "export") == 0)
        return exportStore(argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const qint64 entries = qEnvironmentVariableIsSet("BENCH_HISTORY_ENTRIES")
                               ? qEnvironmentVariable("BENCH_HISTORY_ENTRIES").toLongLong()
                               : 10'000'000;
    QTemporaryDir dir(QStringLiteral("/tmp/bench_history-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("库位数据.edb"));
    QElapsedTimer made;
    made.start();
    if (!makeStore(path, entries))
        return 1;
    std::printf("history of %lld entries made in %.0f s\n\n", static_cast<long long>(entries), msSince(made) / 1000);
    std::printf("%-34s %9s %9s   target < %.0f ms\n", "\"操作记录\" (first page)", "cold ms", "warm ms", kTargetMs);
    row("opened (users offered, all)", timeRead(path, firstPage({}, true)));
    row("by bin A3", timeRead(path, firstPage({{}, {}, QStringLiteral("A3"), {}, {}})));
    row("by order number SO-1234567", timeRead(path, firstPage({{}, {}, {}, QStringLiteral("SO-1234567"), {}})));
    row("by user u3", timeRead(path, firstPage({{}, {}, {}, {}, QStringLiteral("u3")})));
    const QDate last = QDate(1899, 12, 30).addDays(39000 + 3650);
    row("by dates (the last 30 days)", timeRead(path, firstPage({last.addDays(-30), last, {}, {}, {}})));
    row("by bin A3 and user u3", timeRead(path, firstPage({{}, {}, QStringLiteral("A3"), {}, QStringLiteral("u3")})));
    row("by order number start SO-123456", timeRead(path, firstPage({{}, {}, {}, QStringLiteral("SO-123456"), {}})));
    // A start that a third of a million entries share, from the middle of the history: its page
    // costs one pass over their index entries (the newest of them is not known otherwise).
    row("by order number start SO-12", timeRead(path, firstPage({{}, {}, {}, QStringLiteral("SO-12"), {}})), false);

    const QByteArray store = QFile::encodeName(path);
    const QByteArray csv = QFile::encodeName(dir.filePath(QStringLiteral("记录.csv")));
    const QByteArray xlsx = QFile::encodeName(dir.filePath(QStringLiteral("记录.xlsx")));
    const auto [bare, bareTime] = peakOf(argv[0], {"bare"});
    std::printf("\nexport of every entry          peak MB   over bare   wall s   target: bare + %.0f MB\n",
                kMemoryAllowanceMb);
    std::printf("%-30s %8.1f %11s %8.1f\n", "bare window", bare, "", bareTime);
    for (const auto &[name, file] : {std::pair{"csv", csv}, std::pair{"xlsx", xlsx}}) {
        const auto [peak, wall] = peakOf(argv[0], {"export", name, store.constData(), file.constData()});
        std::printf("%-30s %8.1f %11.1f %8.1f   %s\n", name, peak, peak - bare, wall,
                    peak >= 0 && peak - bare < kMemoryAllowanceMb ? "met" : "MISSED");
    }
    return 0;
}
