#pragma once
// The consistent copy of a record file that the backup keeps.

#include <QString>

namespace binview {

// The backups' folder in the run folder: one folder per day.
inline const QString kBackupRoot = QStringLiteral("备份");

// Writes a consistent snapshot of the SQLite file src to dst (replacing dst atomically), even
// while another connection holds it open or a journal is pending. src is only read.
// A failed copy leaves nothing beside dst.
bool copyStoreSnapshot(const QString &src, const QString &dst, QString *error = nullptr);

// Removes, in every day's folder under root, what a backup killed mid-way left: the snapshot in
// progress with SQLite's side files and the temporary files of its atomic writes.
void removeBackupLeftovers(const QString &root);

} // namespace binview
