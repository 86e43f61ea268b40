// What a clerk waits for, measured as a clerk meets it: the program started in a fresh process
// and logged in (the first login of the process, the only one a clerk has), offscreen and on an
// X server with a window manager, and each one-bin or one-order command, at 100, 100 000 and
// 1 000 000 orders (BENCH_QUICK=1: 100 and 100 000). Wall time and CPU time side by side, the
// instructions as well under BENCH_CALLGRIND=1, and the peak memory. Prints one table; a missed
// target is reported, not a failure, but a child that crashes fails the run.
//
// Floors: the start against a bare Qt window shown from a fresh process; every size against the
// same thing at 100 orders; the peak memory against a bare window's plus twice the orders table
// (its pages in the file, not the file) and against a bare window's plus 30 MB.

#include "bench/benchops.h"
#include "bench/benchstore.h"
#include "bench/benchsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

using namespace bench;

namespace {

constexpr int kColdRuns = 5;
constexpr double kRatioTarget = 1.2;
constexpr int kCommandRounds = 2; // each size's commands run in 2 x kCommandRounds processes
// The commands of one order or one bin, which have the target; those after them find more
// orders at every size and are reported only.
constexpr qsizetype kTargetedCommands = 6;
constexpr double kMemoryAllowanceMb = 30;

using Env = std::map<QByteArray, QByteArray>;

// A figure: medians of wall and CPU, the instructions when counted (0: not counted).
struct Figure {
    double wallMs = 0;
    double cpuMs = 0;
    double ir = 0;
};

Figure medianOf(const std::vector<Figure> &runs)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (const Figure &f : runs) {
        walls.push_back(f.wallMs);
        cpus.push_back(f.cpuMs);
    }
    return {median(walls), median(cpus), 0};
}

QString self()
{
    return QCoreApplication::applicationFilePath();
}

// One cold process: from its start to its window shown (and painted), its login alone, its peak.
struct Cold {
    Figure start;
    Figure login;
    qint64 peakKb = 0;
};

Cold coldRun(const QStringList &args, const Env &env)
{
    const ChildRun run = runChild({}, self(), args, env);
    Cold c;
    c.start = {double(qint64(run.lines.at("T").at(0)) - run.startNs) / 1e6, run.lines.at("C").at(0), 0};
    if (run.lines.count("L"))
        c.login = {run.lines.at("L").at(0), run.lines.at("L").at(1), 0};
    c.peakKb = run.maxRssKb;
    return c;
}

// The cold figures of one platform: the bare window and every size, the kinds of process
// taking turns so that all meet the machine in the same state.
struct ColdTable {
    Figure bare;
    qint64 barePeakKb = 0;
    std::map<int, Figure> start;
    std::map<int, Figure> login;
    std::map<int, qint64> peakKb;
};

ColdTable coldTable(const std::vector<int> &sizes, const std::map<int, QString> &folders, const Env &env)
{
    std::vector<Figure> bare;
    std::map<int, std::vector<Figure>> starts;
    std::map<int, std::vector<Figure>> logins;
    ColdTable t;
    for (int i = 0; i < kColdRuns; ++i) {
        const Cold b = coldRun({QStringLiteral("--bare")}, env);
        bare.push_back(b.start);
        t.barePeakKb = std::max(t.barePeakKb, b.peakKb);
        for (int n : sizes) {
            const Cold c = coldRun({QStringLiteral("--cold"), folders.at(n)}, env);
            starts[n].push_back(c.start);
            logins[n].push_back(c.login);
            t.peakKb[n] = std::max(t.peakKb[n], c.peakKb);
        }
    }
    t.bare = medianOf(bare);
    for (int n : sizes) {
        t.start[n] = medianOf(starts[n]);
        t.login[n] = medianOf(logins[n]);
    }
    return t;
}

// The instructions of one cold process under callgrind, to its end (right after its window).
double instructions(const QStringList &args, const QString &outDir)
{
    const QString out = outDir + QStringLiteral("/callgrind.out");
    QFile::remove(out);
    runChild({QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"), QStringLiteral("-q"),
              QStringLiteral("--callgrind-out-file=") + out},
             self(), args, {{"QT_QPA_PLATFORM", "offscreen"}});
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("bench: callgrind wrote nothing");
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("summary:") || line.startsWith("totals:"))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
    }
    qFatal("bench: no instruction count in %s", qPrintable(out));
}

// The X run's display: a private Xvfb with openbox started first; nothing when either is
// missing (why: set).
struct XDisplay {
    std::unique_ptr<Background> server;
    std::unique_ptr<Background> windowManager;
    QByteArray display;
};

std::optional<XDisplay> startX(QString *why)
{
    for (const char *tool : {"Xvfb", "xvfb-run", "openbox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return std::nullopt;
        }
    }
    XDisplay x;
    x.server = std::make_unique<Background>(
        QStringLiteral("Xvfb"),
        QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
        Env{}, true);
    if (!x.server->running()) {
        *why = QStringLiteral("Xvfb did not start");
        return std::nullopt;
    }
    x.display = ':' + x.server->line().trimmed();
    x.windowManager =
        std::make_unique<Background>(QStringLiteral("openbox"), QStringList{}, Env{{"DISPLAY", x.display}}, false);
    QThread::sleep(2); // the window manager takes the screen
    return x;
}

// ---- the table

QString pad(const QString &s, int width)
{
    int w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return s + QString(std::max(0, width - w), u' ');
}

QString ms(double v)
{
    return QString::number(v, 'f', v >= 100 ? 0 : v >= 10 ? 1 : 2);
}

void line(const QStringList &cells)
{
    static const int widths[] = {38, 9, 9, 9, 9, 32, 24, 8};
    QString text;
    for (int i = 0; i < cells.size(); ++i)
        text += i + 1 < cells.size() ? pad(cells[i], widths[i]) : cells[i];
    while (text.endsWith(u' '))
        text.chop(1);
    std::printf("%s\n", qPrintable(text));
}

// A row against a floor: the ratio of each figure measured, judged against target when one is
// set (every ratio within it: "ok").
void figureRow(const QString &op, int n, const Figure &f, const QString &floorName, const Figure &floor,
               std::optional<double> target)
{
    QString ratio = QStringLiteral("-");
    bool met = true;
    if (floor.wallMs > 0) {
        const double w = f.wallMs / floor.wallMs;
        const double c = floor.cpuMs > 0 ? f.cpuMs / floor.cpuMs : 0;
        ratio = QStringLiteral("w %1 c %2").arg(w, 0, 'f', 2).arg(c, 0, 'f', 2);
        met = w <= target.value_or(1e9) && c <= target.value_or(1e9);
        if (f.ir > 0 && floor.ir > 0) {
            ratio += QStringLiteral(" i %1").arg(f.ir / floor.ir, 0, 'f', 2);
            met = met && f.ir / floor.ir <= target.value_or(1e9);
        }
    }
    line({op, n > 0 ? QString::number(n) : QStringLiteral("-"), ms(f.wallMs), ms(f.cpuMs),
          f.ir > 0 ? QString::number(f.ir / 1e6, 'f', 0) : QStringLiteral("-"),
          floor.wallMs > 0 ? floorName + u' ' + ms(floor.wallMs) : QStringLiteral("-"), ratio,
          target ? QStringLiteral("<= %1x").arg(*target) : QStringLiteral("-"),
          target ? (met ? QStringLiteral("ok") : QStringLiteral("MISSED")) : QString()});
}

void coldRows(const QString &platform, const std::vector<int> &sizes, const ColdTable &t,
              const std::map<int, double> &ir, double bareIr)
{
    Figure bare = t.bare;
    bare.ir = bareIr;
    figureRow(QStringLiteral("bare Qt window, ") + platform, 0, bare, QStringLiteral("-"), {}, std::nullopt);
    for (int n : sizes) {
        Figure f = t.start.at(n);
        f.ir = ir.count(n) ? ir.at(n) : 0;
        Figure floor = t.start.at(sizes.front());
        floor.ir = ir.count(sizes.front()) ? ir.at(sizes.front()) : 0;
        if (n == sizes.front())
            figureRow(QStringLiteral("start + login (cold), ") + platform, n, f, QStringLiteral("bare window"), bare,
                      std::nullopt);
        else
            figureRow(QString(), n, f, QStringLiteral("itself at %1").arg(sizes.front()), floor, kRatioTarget);
    }
    for (int n : sizes) {
        figureRow(n == sizes.front() ? QStringLiteral("login alone (cold), ") + platform : QString(), n, t.login.at(n),
                  n == sizes.front() ? QStringLiteral("-") : QStringLiteral("itself at %1").arg(sizes.front()),
                  n == sizes.front() ? Figure{} : t.login.at(sizes.front()),
                  n == sizes.front() ? std::nullopt : std::optional<double>(kRatioTarget));
    }
}

void memoryRows(const QString &what, const std::vector<int> &sizes, const std::map<int, qint64> &peakKb,
                qint64 barePeakKb, const std::map<int, qint64> &tableBytes)
{
    const double bare = barePeakKb / 1024.0;
    for (int n : sizes) {
        const double peak = peakKb.at(n) / 1024.0;
        const double table = tableBytes.at(n) / 1048576.0;
        const bool judged = n == sizes.back();
        const auto row = [&](const QString &op, const QString &floorName, double limit) {
            line({op, QString::number(n), QString::number(peak, 'f', 0) + QStringLiteral(" MB"), QString(), QString(),
                  floorName, QStringLiteral("%1x").arg(peak / limit, 0, 'f', 2),
                  judged ? QStringLiteral("<= 1x") : QStringLiteral("-"),
                  judged ? (peak <= limit ? QStringLiteral("ok") : QStringLiteral("MISSED")) : QString()});
        };
        row(n == sizes.front() ? what : QString(),
            QStringLiteral("bare %1 + 2x %2 MB table").arg(bare, 0, 'f', 0).arg(table, 0, 'f', 1), bare + 2 * table);
        row(QString(), QStringLiteral("bare %1 + %2 MB").arg(bare, 0, 'f', 0).arg(kMemoryAllowanceMb),
            bare + kMemoryAllowanceMb);
    }
}

// The commands, each size in a process of its own, the sizes in turn and then back, twice: each
// figure the mean of its four processes' medians, so a machine that slows down over the run
// favours no size, and one process's luck (where its heap and the file's pages fell) weighs a
// quarter.
std::map<int, std::vector<Figure>> commandFigures(const std::vector<int> &sizes, const std::map<int, QString> &folders,
                                                  std::map<int, qint64> *peakKb)
{
    std::vector<int> order;
    for (int round = 0; round < kCommandRounds; ++round) {
        order.insert(order.end(), sizes.begin(), sizes.end());
        order.insert(order.end(), sizes.rbegin(), sizes.rend());
    }
    std::map<int, std::vector<Figure>> sum;
    for (int n : order) {
        std::fprintf(stderr, "bench: %d orders: the commands...\n", n);
        const ChildRun run =
            runChild({}, self(), {QStringLiteral("--commands"), folders.at(n)}, {{"QT_QPA_PLATFORM", "offscreen"}});
        (*peakKb)[n] = std::max((*peakKb)[n], run.maxRssKb);
        std::vector<Figure> &figures = sum[n];
        figures.resize(size_t(commandNames().size()));
        const std::vector<double> &values = run.lines.at("R");
        for (size_t i = 0; i + 2 < values.size(); i += 3) {
            Figure &f = figures.at(size_t(values[i]));
            f.wallMs += values[i + 1] / (2 * kCommandRounds);
            f.cpuMs += values[i + 2] / (2 * kCommandRounds);
        }
    }
    return sum;
}

void commandRows(const std::vector<int> &sizes, const std::map<int, std::vector<Figure>> &figures)
{
    for (qsizetype c = 0; c < commandNames().size(); ++c) {
        for (int n : sizes) {
            const bool first = n == sizes.front();
            figureRow(first ? commandNames()[c] : QString(), n, figures.at(n).at(size_t(c)),
                      first ? QStringLiteral("-") : QStringLiteral("itself at %1").arg(sizes.front()),
                      first ? Figure{} : figures.at(sizes.front()).at(size_t(c)),
                      first || c >= kTargetedCommands ? std::nullopt : std::optional<double>(kRatioTarget));
        }
    }
}

int parent()
{
    const bool quick = qgetenv("BENCH_QUICK") == "1";
    const bool callgrind = qgetenv("BENCH_CALLGRIND") == "1";
    const std::vector<int> sizes = quick ? std::vector<int>{100, 100000} : std::vector<int>{100, 100000, 1000000};
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/bench_binview-XXXXXX"));
    std::map<int, QString> folders;
    std::map<int, qint64> tableBytes;
    for (int n : sizes) {
        folders[n] = root.path() + QStringLiteral("/%1").arg(n);
        QDir().mkpath(folders[n]);
        std::fprintf(stderr, "bench: %d orders: making the store...\n", n);
        makeFolder(folders[n], n);
        tableBytes[n] = ordersTableBytes(folders[n] + u'/' + kStoreName);
    }
    ::sync();

    std::fprintf(stderr, "bench: cold starts, offscreen...\n");
    const ColdTable offscreen = coldTable(sizes, folders, {{"QT_QPA_PLATFORM", "offscreen"}});
    QString whyNoX;
    std::optional<ColdTable> onX;
    if (std::optional<XDisplay> x = startX(&whyNoX)) {
        std::fprintf(stderr, "bench: cold starts, Xvfb %s with openbox...\n", x->display.constData());
        onX = coldTable(sizes, folders, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x->display}});
    }
    std::map<int, double> ir;
    double bareIr = 0;
    if (callgrind) {
        std::fprintf(stderr, "bench: instructions under callgrind...\n");
        bareIr = instructions({QStringLiteral("--bare")}, root.path());
        for (int n : sizes)
            ir[n] = instructions({QStringLiteral("--cold"), folders[n]}, root.path());
    }
    std::map<int, qint64> sessionPeakKb;
    const std::map<int, std::vector<Figure>> commands = commandFigures(sizes, folders, &sessionPeakKb);

    std::printf("\nbinview: what a clerk waits for (%s, %d cores; medians of %d fresh processes for the cold rows)\n\n",
                qPrintable(QSysInfo::prettyProductName()), QThread::idealThreadCount(), kColdRuns);
    line({QStringLiteral("operation"), QStringLiteral("orders"), QStringLiteral("wall ms"), QStringLiteral("CPU ms"),
          QStringLiteral("Ir (M)"), QStringLiteral("floor (wall ms)"), QStringLiteral("ratio"),
          QStringLiteral("target"), QStringLiteral("verdict")});
    coldRows(QStringLiteral("offscreen"), sizes, offscreen, ir, bareIr);
    if (onX)
        coldRows(QStringLiteral("Xvfb+openbox"), sizes, *onX, {}, 0);
    commandRows(sizes, commands);
    memoryRows(QStringLiteral("peak memory, cold login"), sizes, offscreen.peakKb, offscreen.barePeakKb, tableBytes);
    memoryRows(QStringLiteral("peak memory, every command"), sizes, sessionPeakKb, offscreen.barePeakKb, tableBytes);
    if (!onX)
        std::printf("\nThe run on an X server was skipped: %s.\n", qPrintable(whyNoX));
    if (!callgrind)
        std::printf("\nInstructions (Ir) not counted: BENCH_CALLGRIND=1 counts them under valgrind.\n");
    std::printf("\nratio: w wall, c CPU, i instructions, each against the floor's; \"ok\" when every one is within\n"
                "the target. Cold: a process of its own from its start to the main window shown and painted\n"
                "(the page cache warm). Commands: medians of 9 in one process per size, four processes a size.\n"
                "Peak memory: the largest ru_maxrss of the processes; the table: the orders table's pages in\n"
                "the file (dbstat), without its indexes.\n\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == u"--bare")
        return bareWindowChild();
    if (mode == u"--cold")
        return coldLoginChild(dir);
    if (mode == u"--commands")
        return commandsChild(dir);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (mode == u"--make") { // a data folder of n orders, to look at one size with a profiler
        QDir().mkpath(dir);
        makeFolder(dir, argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0);
        return 0;
    }
    return parent();
}
