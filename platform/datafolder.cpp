#include "platform/datafolder.h"

#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString ownFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
    makePrivateFolder(folder);
    return folder;
}

} // namespace

bool isPortable(const QString &programFolder)
{
    return QFileInfo(programFolder + u'/' + kPortableMarker).isFile();
}

QString dataFolder(const QString &programFolder, bool portable)
{
    return portable ? QDir::cleanPath(programFolder) : ownFolder(QStandardPaths::AppDataLocation);
}

QString settingsFolder(const QString &programFolder, bool portable)
{
    return portable ? QDir::cleanPath(programFolder) : ownFolder(QStandardPaths::AppConfigLocation);
}

QString siteSettingsFolder(const QString &programFolder)
{
    return isPortable(programFolder) ? QDir::cleanPath(programFolder + QStringLiteral("/dat")) : kSystemSettingsFolder;
}

bool makePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (!makeFolder(parent))
        return false;
    // mkdir itself sets the mode, so the folder is never open to others, not even for a moment.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(folder).isDir();
}

bool moveOnce(const QString &from, const QString &to, QString *error)
{
    const QFileInfo target(to);
    if (target.exists() || target.isSymLink())
        return target.isFile();
    if (!QFileInfo(from).isFile())
        return false;
    const QByteArray oldName = QFile::encodeName(from);
    const QByteArray newName = QFile::encodeName(to);
    // A hard link never replaces what may have appeared at the new place meanwhile; across file
    // systems the file is copied.
    if (::link(oldName.constData(), newName.constData()) != 0) {
        if (errno == EEXIST)
            return QFileInfo(to).isFile();
        if (!copyFileAtomic(from, to, error))
            return false;
        QFile::setPermissions(to, QFile::permissions(from));
    }
    if (::unlink(oldName.constData()) != 0) {
        // Both names stay: the file is at its new place and nothing is lost.
        if (error)
            *error = qt_error_string(errno);
    }
    return true;
}

} // namespace platform
