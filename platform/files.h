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
bool writeFileAtomicWith(const QString &path, const std::function<bool(QIODevice &)> &write,
                         QString *error = nullptr, FileAccess access = FileAccess::Shared);
// Reads the whole file; false when it is missing or unreadable.
bool readFile(const QString &path, QByteArray *data, QString *error = nullptr);
// Copies src over dst atomically (dst is replaced only once the copy is complete), with the
// guarantees and file modes of writeFileAtomic (FileAccess::Shared). The copy goes through a
// small buffer, so its memory does not grow with the file.
bool copyFileAtomic(const QString &src, const QString &dst, QString *error = nullptr);
// Copies src to dst only when dst does not exist yet; true when dst exists afterwards.
bool copyIfAbsent(const QString &src, const QString &dst, QString *error = nullptr);
// Removes the temporary files that writes of path left behind when the process was killed
// mid-write. Only the writer's own names ("<name>~XXXXXX.tmp" beside path) are touched, and
// only regular files. Returns how many were removed.
int removeStaleTempFiles(const QString &path);
// True when name is one of the temporary names a write of target would use.
bool isTempNameOf(const QString &name, const QString &target);
// Creates the folder and its missing parents; true when it exists afterwards.
bool makeFolder(const QString &path);
bool folderExists(const QString &path);
bool fileExists(const QString &path);

} // namespace platform
