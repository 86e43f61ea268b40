#pragma once
// One piece of long work (a backup, a restore, an export) as its worker thread and the window's
// thread share it: the worker reports how far it is and looks whether the clerk asked it to stop;
// the window shows the one and sets the other. Server connections that the worker opens while
// it runs (see LongWorkScope) have no time limit, and a cancel cuts them.

#include <QList>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

class LongWork {
public:
    // The worker: how far it is, in percent; a value below one reported before is ignored, so
    // the bar never goes back.
    void setPercent(int percent);
    int percent() const { return percent_; }
    // Every percent reported, in order (rising).
    QList<int> percents() const;
    // Called on the worker's thread at every new percent (a test cancels at a given point).
    void setPercentHook(std::function<void(int percent)> hook) { hook_ = std::move(hook); }

    // The window: asks the work to stop. The server statements under way are cancelled at once;
    // the worker sees cancelled() and undoes what it did.
    void cancel();
    bool cancelled() const { return cancelled_; }

    // The worker is done (whichever way): the window may take its result.
    void setFinished() { finished_ = true; }
    bool finished() const { return finished_; }

    // What cancel() also runs: each server connection opened for this work registers how to stop
    // itself, until it closes. A connection registered after the cancel is stopped at once.
    int addCanceller(std::function<void()> stop);
    void removeCanceller(int id);

    // The work the calling thread does, or null.
    static LongWork *current();

private:
    friend class LongWorkScope;
    std::atomic<int> percent_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::function<void(int)> hook_;
    mutable std::mutex mutex_;
    QList<int> percents_;
    std::map<int, std::function<void()>> cancellers_;
    int nextCanceller_ = 0;
};

// While it lives, the calling thread does work: LongWork::current() gives it.
class LongWorkScope {
public:
    explicit LongWorkScope(LongWork &work);
    ~LongWorkScope();
    LongWorkScope(const LongWorkScope &) = delete;
    LongWorkScope &operator=(const LongWorkScope &) = delete;

private:
    LongWork *previous_;
};

} // namespace platform
