#include "platform/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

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

// Creates a new, empty temporary file beside target ("<name>~XXXXXX.tmp"), open for writing;
// its name in *temp. -1 with errno on failure.
int openTempBeside(const QString &target, mode_t mode, QByteArray *temp)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + u'/' + info.fileName() + u'~';
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = QFile::encodeName(stem + randomChars() + kTempSuffix);
        const int fd = ::open(temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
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

// A name this program's writes leave beside a target while they work (see isTempName), and
// the names that earlier versions used for the same purpose.
const QRegularExpression &tempNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^.+(~[A-Za-z0-9]{6}\\.tmp(\\.part)?|~snapshot\\.tmp|\\.edb\\.part)(-journal|-wal|-shm)?$"));
    return pattern;
}

bool isSymLink(const QByteArray &native)
{
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString symLinkRefusal(const QString &path)
{
    return QStringLiteral("“%1”是一个符号链接，不会通过它写入").arg(QDir::toNativeSeparators(path));
}

// Replaces path with what fill writes into the temporary file beside it. fill returns 0, or the
// errno of the step that failed; the target then stays as it was and the temporary file goes.
// The permission bits in withhold are taken from the new file (a copy keeps its source private).
bool replaceFile(const QString &path, QString *error, FileAccess access, const std::function<int(int fd)> &fill,
                 mode_t withhold = 0)
{
    // A symbolic link is never written through: in a shared folder it may have been planted to
    // make this program overwrite a file elsewhere.
    const QByteArray nativeTarget = QFile::encodeName(path);
    if (isSymLink(nativeTarget)) {
        if (error)
            *error = symLinkRefusal(path);
        return false;
    }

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

    const QString folder = QFileInfo(path).absolutePath();
    const mode_t createMode = access == FileAccess::Private || exists ? 0600 : 0666;
    QByteArray temp;
    const int fd = openTempBeside(path, createMode, &temp);
    if (fd < 0)
        return fail(error, errno);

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
    } else {
        struct stat made {};
        if (::fstat(fd, &made) != 0)
            return abandon(errno);
        const mode_t mode = (exists ? old.st_mode : made.st_mode) & 07777 & ~withhold;
        if (::fchmod(fd, mode) != 0)
            return abandon(errno);
        // Root keeps the owner; others cannot, and the file is written all the same.
        if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::geteuid() == 0) {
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
    // The copy is never more open than its source: an owner-only store gives owner-only copies.
    const mode_t withhold = 0066 & ~st.st_mode;
    const bool ok = replaceFile(
        dst, error, FileAccess::Shared,
        [&](int out) {
            for (;;) {
                const ssize_t n = readSome(in, buffer.get(), kCopyChunk);
                if (n < 0)
                    return errno;
                if (n == 0)
                    return 0;
                if (!writeAll(out, buffer.get(), n))
                    return errno;
            }
        },
        withhold);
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
    const QString base = QFileInfo(path).fileName();
    return removeTempFiles(QFileInfo(path).absolutePath(),
                           [&base](const QString &name) { return isTempNameOf(name, base); });
}

bool isTempName(const QString &name)
{
    return tempNamePattern().match(name).hasMatch();
}

QString tempNameTarget(const QString &name)
{
    static const QRegularExpression suffix(
        QStringLiteral("(~[A-Za-z0-9]{6}\\.tmp(\\.part)?|~snapshot\\.tmp|(?<=\\.edb)\\.part)(-journal|-wal|-shm)?$"));
    if (!isTempName(name))
        return {};
    QString target = name;
    for (QRegularExpressionMatch m = suffix.match(target); m.hasMatch() && m.capturedStart() > 0;
         m = suffix.match(target))
        target.truncate(m.capturedStart());
    return target;
}

int removeTempFiles(const QString &folder, const std::function<bool(const QString &)> &only, int minAgeSeconds)
{
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    int removed = 0;
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isTempName(name) || (only && !only(name)))
            continue;
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (minAgeSeconds > 0 && QDateTime::fromSecsSinceEpoch(st.st_mtime, Qt::UTC) > before)
            continue;
        if (::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

bool createTempBeside(const QString &target, QString *temp, QString *error, const QString &permissionsOf)
{
    struct stat like {};
    mode_t mode = 0666;
    if (!permissionsOf.isEmpty() && ::stat(QFile::encodeName(permissionsOf).constData(), &like) == 0)
        mode = (like.st_mode & 0066) | 0600;
    QByteArray name;
    const int fd = openTempBeside(target, mode, &name);
    if (fd < 0)
        return fail(error, errno);
    ::close(fd);
    *temp = QFile::decodeName(name);
    return true;
}

FileAccess accessLike(const QString &source)
{
    struct stat st {};
    if (::stat(QFile::encodeName(source).constData(), &st) == 0 && (st.st_mode & 0066) == 0)
        return FileAccess::Private;
    return FileAccess::Shared;
}

bool restrictLike(const QString &path, const QString &source)
{
    struct stat like {};
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(QFile::encodeName(source).constData(), &like) != 0 || ::lstat(native.constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    const mode_t mode = st.st_mode & 07777 & ~(0066 & ~like.st_mode);
    return mode == (st.st_mode & 07777) || ::chmod(native.constData(), mode) == 0;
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
