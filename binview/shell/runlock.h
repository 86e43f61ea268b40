#pragma once
// One binview per data folder: two copies would overwrite each other's changes to the shared
// files. The lock file lives in the data folder, so it guards every clerk who works there.

#include "platform/runlock.h"

#include <QString>

namespace binview {

QString runLockPath(const QString &dataDir);

using RunLock = platform::RunLock;
// The data folder's lock taken, or the start refused with a message naming the lock file.
RunLock takeRunLock(platform::SingleInstance &instance, platform::Dialogs &dialogs);

} // namespace binview
