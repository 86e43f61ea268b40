#pragma once
// What the benchmark measures with: wall and CPU time, peak memory, the event loop run to rest,
// and child processes whose own CPU time and peak memory the kernel reports.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace bench {

qint64 monotonicNs(); // the same clock in every process
double cpuMs();       // this process's user + system time so far
qint64 peakKb();      // this process's peak resident memory (VmHWM)
double median(std::vector<double> v);
// Runs what the event loop has queued: the painting that follows a change, deferred deletes.
void settle();

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

// The medians of reps runs of op (wall and CPU apart), each after an untimed setup; the event
// loop settled inside the timing.
Sample measure(int reps, const std::function<void()> &op, const std::function<void()> &setup = {});

// A line a child writes for the parent: key, then numbers, tab-separated.
void report(const char *key, std::initializer_list<double> values);

struct ChildRun {
    std::map<QByteArray, std::vector<double>> lines; // the child's report() lines by key
    qint64 startNs = 0;                              // when the parent started it
    double cpuMs = 0;                                // the whole child's, from the kernel
    qint64 maxRssKb = 0;                             // the whole child's, from the kernel
};

// Runs program with args (prefix: a wrapper such as valgrind before it; env: set in the child
// only) and waits for it. A child that crashes or fails ends the benchmark: exit status 1.
ChildRun runChild(const QStringList &prefix, const QString &program, const QStringList &args,
                  const std::map<QByteArray, QByteArray> &env = {});

// A program running beside the benchmark (an X server, a window manager), ended with it.
class Background {
public:
    // Starts program with args and env; firstLine: wait for and keep the first line it writes on
    // its standard output (Xvfb's display number). running() is false if it did not start.
    Background(const QString &program, const QStringList &args, const std::map<QByteArray, QByteArray> &env,
               bool firstLine);
    ~Background();
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;
    bool running() const { return pid_ > 0; }
    QByteArray line() const { return line_; }

private:
    int pid_ = -1;
    QByteArray line_;
};

} // namespace bench
