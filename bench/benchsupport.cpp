/*
 * Measuring tools shared by the benchmark parent and its children. Wall time uses a monotonic
 * clock and CPU time the process CPU clock; peak memory comes from /proc. Measured operations are
 * timed with the Qt event loop settled before and inside the timing, and results are medians.
 * Children report on their standard output through report(). runChild forks and execs a child,
 * collects those lines from a pipe, and takes the child's whole CPU time and peak RSS from wait4.
 * Background keeps a helper process alive until its destructor.
 */
#include "bench/benchsupport.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

// CLOCK_MONOTONIC is system-wide, so a child's stamp compares with the parent's startNs; 2 s and 5
// ns gives 2000000005.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// 1 s and 2500 µs gives 1002.5.
static double toMs(const timeval &t)
{
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}

double cpuMs()
{
    // The scheduler's own count, to the nanosecond: getrusage's may advance a clock tick at a time,
    // which for a command of a few milliseconds is most of it.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// For a line "VmHWM:   12345 kB" it returns 12345. It gives 0 when the file cannot be read or has
// no such line.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Takes v by value so sorting leaves the caller's intact. An even count gives the upper middle
// ({1,2,3,4} gives 3), and an empty one gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void settle()
{
    // Several rounds, since handling events may post more, such as a repaint after a change.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

Sample measure(int reps, const std::function<void()> &op, const std::function<void()> &setup)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < reps; ++i) {
        if (setup)
            setup();
        settle();
        // The settle before this keeps work left over by setup out of the timing.
        const double cpu = cpuMs();
        const qint64 start = monotonicNs();
        op();
        settle();
        walls.push_back(double(monotonicNs() - start) / 1e6);
        cpus.push_back(cpuMs() - cpu);
    }
    return {median(walls), median(cpus)};
}

void report(const char *key, std::initializer_list<double> values)
{
    std::printf("%s", key);
    for (double v : values)
        std::printf("\t%.4f", v);
    std::printf("\n");
    // Flushed at once, so a line reaches the parent's pipe even if the child dies later.
    std::fflush(stdout);
}

ChildRun runChild(const QStringList &prefix, const QString &program, const QStringList &args,
                  const std::map<QByteArray, QByteArray> &env)
{
    // argv points into argv8's buffers, which must outlive execvp.
    std::vector<QByteArray> argv8;
    for (const QString &a : prefix + QStringList{program} + args)
        argv8.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        qFatal("bench: no pipe");
    // Flushed before fork, so buffered text is not written twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    ChildRun run;
    run.startNs = monotonicNs();
    const pid_t pid = fork();
    if (pid < 0)
        qFatal("bench: cannot fork");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto &[name, value] : env)
            setenv(name.constData(), value.constData(), 1);
        // execvp searches PATH; 127 is the exit status when the program cannot run.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    // Reads to end of file before waiting, so a child with much output never blocks on a full
    // pipe; reads interrupted by signals are retried.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(out[0]);
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR)
            qFatal("bench: lost the child");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: the child %s %s failed (%s %d)\n", qPrintable(program),
                     qPrintable(args.join(u' ')), WIFSIGNALED(status) ? "signal" : "status",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::exit(1);
    }
    run.cpuMs = toMs(ru.ru_utime) + toMs(ru.ru_stime);
    run.maxRssKb = ru.ru_maxrss;
    // Lines with fewer than two fields are skipped. A repeated key appends to the same vector, so
    // two "R" lines of three numbers give six values.
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 2)
            continue;
        std::vector<double> &values = run.lines[fields.first()];
        for (qsizetype i = 1; i < fields.size(); ++i)
            values.push_back(fields[i].toDouble());
    }
    return run;
}

// Unlike runChild, a failed pipe or fork leaves pid_ at -1 instead of ending the benchmark.
Background::Background(const QString &program, const QStringList &args, const std::map<QByteArray, QByteArray> &env,
                       bool firstLine)
{
    std::vector<QByteArray> argv8;
    for (const QString &a : QStringList{program} + args)
        argv8.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Its messages are not the benchmark's.
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(firstLine ? out[1] : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto &[name, value] : env)
            setenv(name.constData(), value.constData(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return;
    }
    pid_ = pid;
    if (firstLine) {
        char c = 0;
        // Reads one byte at a time, so nothing past the first newline is consumed.
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line_.append(c);
        // If output ends before any byte arrives, the process is ended and reaped, and running()
        // is false.
        if (line_.isEmpty()) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ::close(out[0]);
}

// Ends the process with SIGTERM and reaps it; there is nothing to end when it never started.
Background::~Background()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

} // namespace bench
