/*
 * Turns the one-copy lock attempt into a start decision: run, leave to the running copy, or refuse
 * after naming the lock file that could not be made.
 */
#include "platform/runlock.h"

#include "platform/seams.h"
#include "platform/singleinstance.h"

#include <QDir>

namespace platform {

namespace {

// %1 takes the lock path, %2 the system's reason and %3 the caller's guards text.
const QString kNoLock = QStringLiteral("无法建立锁文件“%1”（%2）。\n"
                                       "这个文件保证%3；没有它，两个程序会互相覆盖对方的修改，"
                                       "所以程序现在不会启动。\n"
                                       "请确认这个位置没有同名的文件夹、当前用户可以写入它，然后重新运行本程序。");

} // namespace

RunLock takeRunLock(SingleInstance &instance, Dialogs &dialogs, const QString &guards)
{
    switch (instance.tryAcquire()) {
    case SingleInstance::Role::Primary:
        return RunLock::Run;
    case SingleInstance::Role::Secondary:
        return RunLock::Leave;
    case SingleInstance::Role::NoLock:
        break;
    }
    // Reached only for NoLock; the path is shown with the platform's separators.
    dialogs.alarm(nullptr, kNoLock.arg(QDir::toNativeSeparators(instance.lockPath()), instance.lockError(), guards));
    return RunLock::Refused;
}

} // namespace platform
