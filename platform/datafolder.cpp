#include "platform/datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

bool folderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QByteArray native = QFile::encodeName(QDir::toNativeSeparators(folder));
#ifdef Q_OS_WIN
    return _access(native.constData(), 2) == 0;
#else
    // Creating or removing an entry needs both write and search permission on the folder.
    return access(native.constData(), W_OK | X_OK) == 0;
#endif
}

QString dataFolder(const QString &programFolder, bool programFolderWritable)
{
    if (programFolderWritable)
        return QDir::cleanPath(programFolder);
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QDir().mkpath(folder);
    return folder;
}

} // namespace platform
