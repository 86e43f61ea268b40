#pragma once
// Long work (a backup, a restore, an initialisation, an export, clearing shipped goods) on a
// thread of its own while a modal window follows it: the program's windows go on painting and
// answering, and no second command starts meanwhile.

#include "platform/longwork.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform {

class Dialogs;

struct LongTask {
    QString title;
    QString label;            // what is being done, in the clerk's words
    bool cancellable = false; // only where a cancel leaves everything as it was
};

enum class LongTaskEnd { Done, Failed, Cancelled };

// Runs work on a thread of its own, with the LongWork it is given current there (so the server
// connections it opens have no time limit and a cancel stops them), while dialogs.follow shows
// it. work must open its own connections: a connection cannot be used on another thread than
// the one that opened it. Failed: work returned false; Cancelled: it returned false after the
// clerk asked it to stop.
LongTaskEnd runLongTask(Dialogs &dialogs, QWidget *parent, const LongTask &task,
                        const std::function<bool(LongWork &work)> &work);

} // namespace platform
