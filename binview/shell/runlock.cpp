/*
 * Builds the lock-file path inside the data folder and takes the run lock through the platform,
 * with this program's refusal message.
 */
#include "binview/shell/runlock.h"

namespace binview {

QString runLockPath(const QString &dataDir)
{
    return dataDir + QStringLiteral("/.binview.lock");
}

RunLock takeRunLock(platform::SingleInstance &instance, platform::Dialogs &dialogs)
{
    return platform::takeRunLock(instance, dialogs, QStringLiteral("同一个数据文件夹只由一个程序使用"));
}

} // namespace binview
