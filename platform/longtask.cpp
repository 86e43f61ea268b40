/*
 * Runs work on a new thread, which the start callback launches once follow has the window up. The
 * outcome comes from ok first; when ok is false, the cancel flag picks Cancelled or Failed.
 */
#include "platform/longtask.h"

#include "platform/seams.h"

#include <QThread>

#include <memory>

namespace platform {

LongTaskEnd runLongTask(Dialogs &dialogs, QWidget *parent, const LongTask &task,
                        const std::function<bool(LongWork &work)> &work)
{
    LongWork state;
    bool ok = false;
    std::unique_ptr<QThread> thread(QThread::create([&state, &ok, &work] {
        {
            LongWorkScope scope(state);
            ok = work(state);
        }
        // This is set only after ok is written and the scope has ended, so the window closes only
        // once the result is ready to read.
        state.setFinished();
    }));
    dialogs.follow(parent, task.title, task.label, task.cancellable, state, [&thread] { thread->start(); });
    thread->wait();
    if (ok)
        return LongTaskEnd::Done;
    return state.cancelled() ? LongTaskEnd::Cancelled : LongTaskEnd::Failed;
}

} // namespace platform
