#include "binview/shell/runlock.h"

#include "platform/seams.h"
#include "platform/singleinstance.h"

#include <QDir>

namespace binview {

namespace {

const QString kNoLock =
    QStringLiteral("无法建立锁文件“%1”（%2）。\n"
                   "这个文件保证同一个数据文件夹只由一个程序使用；没有它，两个程序会互相覆盖对方的修改，"
                   "所以程序现在不会启动。\n"
                   "请确认这个位置没有同名的文件夹、当前用户可以写入它，然后重新运行本程序。");

} // namespace

QString runLockPath(const QString &dataDir)
{
    return dataDir + QStringLiteral("/.binview.lock");
}

RunLock takeRunLock(platform::SingleInstance &instance, platform::Dialogs &dialogs)
{
    switch (instance.tryAcquire()) {
    case platform::SingleInstance::Role::Primary:
        return RunLock::Run;
    case platform::SingleInstance::Role::Secondary:
        return RunLock::Leave;
    case platform::SingleInstance::Role::NoLock:
        break;
    }
    dialogs.message(nullptr, kNoLock.arg(QDir::toNativeSeparators(instance.lockPath()), instance.lockError()), {},
                    platform::Icon::Critical, platform::Buttons::Ok);
    return RunLock::Refused;
}

} // namespace binview
