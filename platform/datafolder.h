#pragma once
// Where a program keeps its live data. A program folder the user may write to (the build's run
// folder, a portable copy) holds the live data beside the program, as it always has; an installed
// program's folder is read-only for the clerk, whose data then lives in a folder of their own.

#include <QString>

namespace platform {

// True when the current user may create and delete files in the folder. Asks the system for
// the real permission (root may write everywhere), so a missing folder or a file gives false.
bool folderWritable(const QString &folder);

// The program folder itself when it is writable, else the per-user application data folder
// (named after the application name, e.g. ~/.local/share/binview), created when missing.
QString dataFolder(const QString &programFolder, bool programFolderWritable);
inline QString dataFolder(const QString &programFolder)
{
    return dataFolder(programFolder, folderWritable(programFolder));
}

} // namespace platform
