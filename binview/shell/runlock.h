#pragma once
// One binview per data folder: two copies would overwrite each other's changes to the shared
// files. The lock file lives in the data folder, so it guards every clerk who works there.

#include <QString>

namespace platform {
class Dialogs;
class SingleInstance;
} // namespace platform

namespace binview {

QString runLockPath(const QString &dataDir);

enum class RunLock {
    Run,    // this copy holds the lock
    Leave,  // another copy runs on the folder and was brought to the front
    Refused // no lock can be made: the clerk was told which file, and the program must not run
};
RunLock takeRunLock(platform::SingleInstance &instance, platform::Dialogs &dialogs);

} // namespace binview
