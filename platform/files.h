#pragma once
// File-system operations. Every write replaces its target atomically: the data goes to a
// temporary file beside it, is written out and synced to disk (every step checked) and only then
// renamed over the target, so a crash or a full disk leaves either the old or the new content,
// never a mixture and never an empty file.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace platform {

enum class FileAccess {
    Shared, // a new file gets the usual permissions (0666 less the umask); a rewrite keeps the old ones
    Private // owner-only (0600), the temporary copy included, whatever the old file had
};

// False, with the system's reason in *error and the target exactly as it was, when any step
// fails. A target that is marked read-only is not replaced.
bool writeFileAtomic(const QString &path, const QByteArray &data, QString *error = nullptr,
                     FileAccess access = FileAccess::Shared);
// The same, the contents written by write to the device it is given, a part at a time: a large
// file is never held in memory whole. False from write, or a part not written, fails it all.
bool writeFileAtomicWith(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error = nullptr,
                         FileAccess access = FileAccess::Shared);
// Reads the whole file; false when it is missing or unreadable.
bool readFile(const QString &path, QByteArray *data, QString *error = nullptr);
// Copies src over dst atomically (dst is replaced only once the copy is complete), with the
// guarantees and file modes of writeFileAtomic (FileAccess::Shared), except that the copy is
// never more open than src: the group and other permissions src lacks, the copy lacks too. The
// copy goes through a small buffer, so its memory does not grow with the file.
bool copyFileAtomic(const QString &src, const QString &dst, QString *error = nullptr);
// Copies src to dst only when dst does not exist yet; true when dst exists afterwards.
bool copyIfAbsent(const QString &src, const QString &dst, QString *error = nullptr);
// Every write above and every temporary file of the program has one form of name, beside its
// target: "<name>~XXXXXX.tmp" (X: six ASCII letters or digits), and an SQLite database made
// under such a name has its side files "-journal", "-wal" and "-shm" after it. A target that is
// a symbolic link is never written through: the write fails, saying so.
//
// True when name is such a temporary name, or one that an earlier version of the program used
// ("….tmp.part", "…~snapshot.tmp", "….edb.part", with side files).
bool isTempName(const QString &name);
// The name of the file a temporary name was made for ("库位数据.edb" for
// "库位数据.edb~123456.tmp~AbCdEf.tmp"); empty when name is no temporary name.
QString tempNameTarget(const QString &name);
// Removes, in folder, the regular files with temporary names (symbolic links and folders are
// left), those only accepts when it is given, and only those unchanged for minAgeSeconds when
// that is not 0 (another program may be writing a younger one). Returns how many went.
int removeTempFiles(const QString &folder, const std::function<bool(const QString &name)> &only = {},
                    int minAgeSeconds = 0);
// Removes the temporary files that writes of path left behind when the process was killed
// mid-write: only "<name>~XXXXXX.tmp" beside path. Returns how many were removed.
int removeStaleTempFiles(const QString &path);
// True when name is one of the temporary names a write of target would use.
bool isTempNameOf(const QString &name, const QString &target);
// Creates a new empty file with a temporary name beside target, its path in *temp: for work that
// another library writes (a database, a workbook) before it is put in place. With permissionsOf,
// it is never more open than that file.
bool createTempBeside(const QString &target, QString *temp, QString *error = nullptr,
                      const QString &permissionsOf = {});
// Private when source is owner-only, else Shared: for a file made from source's contents.
FileAccess accessLike(const QString &source);
// Takes from path the group and other permissions that source lacks.
bool restrictLike(const QString &path, const QString &source);
// Creates the folder and its missing parents; true when it exists afterwards.
bool makeFolder(const QString &path);
bool folderExists(const QString &path);
bool fileExists(const QString &path);

} // namespace platform
