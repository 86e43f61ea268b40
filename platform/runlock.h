#pragma once
// Taking a program's one-copy lock at start-up, and never running without it: a lock that cannot
// be made (a folder in its place, no right to open it) stops the start with a message naming the
// lock file, since nothing would then keep a second copy from overwriting the first one's work.

#include <QString>

namespace platform {

class Dialogs;
class SingleInstance;

enum class RunLock {
    Run,    // this copy holds the lock
    Leave,  // another copy runs and was brought to the front
    Refused // no lock can be made: the user was told which file, and the program must not run
};

// guards: what the lock keeps to one copy, worded to follow "这个文件保证" (for example
// "同一个数据文件夹只由一个程序使用").
RunLock takeRunLock(SingleInstance &instance, Dialogs &dialogs, const QString &guards);

} // namespace platform
