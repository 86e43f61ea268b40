#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kTempRandomChars = 6;
const QString kTempSuffix = QStringLiteral(".tmp");

QString reason(int error)
{
    return qt_error_string(error);
}

bool fail(QString *error, int code)
{
    if (error)
        *error = reason(code);
    return false;
}

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

QString randomChars()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < kTempRandomChars; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

// write() may take only part of the data, or be interrupted; anything short of all of it
// (ENOSPC, EFBIG, EIO, ...) is an error.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // makes the rename durable; the data itself is already on disk
    ::close(fd);
}

// The copy's chunk: large enough that the system calls cost nothing beside the disk, small
// enough that a copy of a large store does not hold it in memory.
constexpr qsizetype kCopyChunk = 256 * 1024;

// read() may return less than asked, or be interrupted; 0 is the end of the file.
ssize_t readSome(int fd, char *buffer, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Replaces path with what fill writes into the temporary file beside it. fill returns 0, or the
// errno of the step that failed; the target then stays as it was and the temporary file goes.
bool replaceFile(const QString &path, QString *error, FileAccess access, const std::function<int(int fd)> &fill)
{
    // A link is followed: the file it points to is replaced, the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    if (target.isEmpty())
        return fail(error, ENOENT);
    const QByteArray nativeTarget = QFile::encodeName(target);

    struct stat old {};
    const bool exists = ::stat(nativeTarget.constData(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode))
            return fail(error, EISDIR);
        if (!S_ISREG(old.st_mode))
            return fail(error, EINVAL);
        // Also for root, who may write anything: a file marked read-only stays as it is.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(nativeTarget.constData(), W_OK) != 0)
            return fail(error, EACCES);
    }

    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const mode_t createMode = access == FileAccess::Private || exists ? 0600 : 0666;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = QFile::encodeName(folder + u'/' + targetInfo.fileName() + u'~' + randomChars() + kTempSuffix);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            return fail(error, errno);
    }
    if (fd < 0)
        return fail(error, EEXIST);

    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(error, code);
    };
    if (const int code = fill(fd); code != 0)
        return abandon(code);
    if (access == FileAccess::Private) {
        if (::fchmod(fd, 0600) != 0)
            return abandon(errno);
    } else if (exists) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return abandon(errno);
        // Root keeps the owner; others cannot, and the file is written all the same.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::geteuid() == 0) {
            [[maybe_unused]] const int kept = ::fchown(fd, old.st_uid, old.st_gid);
        }
    }
    // The data must be on disk before the name points at it; a failed sync or close is a
    // failed write (delayed allocation reports a full disk here).
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, code);
    }
    if (::rename(temp.constData(), nativeTarget.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, code);
    }
    syncFolder(QFile::encodeName(folder));
    return true;
}

} // namespace

bool writeFileAtomic(const QString &path, const QByteArray &data, QString *error, FileAccess access)
{
    return replaceFile(path, error, access,
                       [&data](int fd) { return writeAll(fd, data.constData(), data.size()) ? 0 : errno; });
}

bool writeFileAtomicWith(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error,
                         FileAccess access)
{
    return replaceFile(path, error, access, [&write](int fd) {
        QFile out;
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return EIO;
        errno = 0;
        // The device's last part goes out with the flush: a failed one is a failed write.
        if (write(out) && out.flush() && out.error() == QFileDevice::NoError)
            return 0;
        return errno != 0 ? errno : EIO;
    });
}

bool readFile(const QString &path, QByteArray *data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool copyFileAtomic(const QString &src, const QString &dst, QString *error)
{
    // The source is opened first, so a missing one leaves no trace beside the target; it is read
    // in chunks, so a large store is never held in memory whole.
    const int in = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(error, errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        return fail(error, code);
    }
    const std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    const bool ok = replaceFile(dst, error, FileAccess::Shared, [&](int out) {
        for (;;) {
            const ssize_t n = readSome(in, buffer.get(), kCopyChunk);
            if (n < 0)
                return errno;
            if (n == 0)
                return 0;
            if (!writeAll(out, buffer.get(), n))
                return errno;
        }
    });
    ::close(in);
    return ok;
}

bool copyIfAbsent(const QString &src, const QString &dst, QString *error)
{
    if (QFileInfo::exists(dst))
        return true;
    return copyFileAtomic(src, dst, error);
}

bool isTempNameOf(const QString &name, const QString &target)
{
    const QString base = QFileInfo(target).fileName();
    if (base.isEmpty() || name.size() != base.size() + 1 + kTempRandomChars + kTempSuffix.size() ||
        !name.startsWith(base) || name[base.size()] != u'~' || !name.endsWith(kTempSuffix))
        return false;
    for (qsizetype i = base.size() + 1; i < base.size() + 1 + kTempRandomChars; ++i) {
        if (!isAsciiAlnum(name[i]))
            return false;
    }
    return true;
}

int removeStaleTempFiles(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    int removed = 0;
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isTempNameOf(name, path))
            continue;
        const QByteArray native = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

bool makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

bool folderExists(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace platform
