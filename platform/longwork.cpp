/*
 * Holds the state that a worker thread and the window share. Percents only rise, cancel runs the
 * registered cancellers once, and a thread-local pointer set by LongWorkScope tells code on the
 * worker's thread which work it serves. Scopes nest, and each one restores the pointer it found.
 */
#include "platform/longwork.h"

#include <algorithm>

namespace platform {

namespace {
thread_local LongWork *currentWork = nullptr;
} // namespace

void LongWork::setPercent(int percent)
{
    percent = std::clamp(percent, 0, 100);
    {
        std::lock_guard lock(mutex_);
        // Equal or lower values are dropped, so reports of 40, 35 and 40 record only 40.
        if (!percents_.isEmpty() && percents_.last() >= percent)
            return;
        percents_.append(percent);
        percent_ = percent;
    }
    // The hook runs outside the lock, so a hook that calls cancel() can take the mutex again.
    if (hook_)
        hook_(percent);
}

QList<int> LongWork::percents() const
{
    std::lock_guard lock(mutex_);
    return percents_;
}

void LongWork::cancel()
{
    std::lock_guard lock(mutex_);
    // The exchange makes a second cancel a no-op, so each canceller runs at most once from here.
    if (cancelled_.exchange(true))
        return;
    for (auto &[id, stop] : cancellers_)
        stop();
}

int LongWork::addCanceller(std::function<void()> stop)
{
    std::lock_guard lock(mutex_);
    // A canceller added after the cancel runs at once and is still stored until it is removed.
    if (cancelled_)
        stop();
    cancellers_.emplace(nextCanceller_, std::move(stop));
    return nextCanceller_++;
}

void LongWork::removeCanceller(int id)
{
    std::lock_guard lock(mutex_);
    cancellers_.erase(id);
}

LongWork *LongWork::current()
{
    return currentWork;
}

LongWorkScope::LongWorkScope(LongWork &work) : previous_(currentWork)
{
    currentWork = &work;
}

LongWorkScope::~LongWorkScope()
{
    currentWork = previous_;
}

} // namespace platform
