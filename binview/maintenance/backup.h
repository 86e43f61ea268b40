#pragma once
// The consistent copy of a record file that the backup keeps.

#include <QDate>
#include <QString>

class QWidget;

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

class MaintenanceHost;

// The name of the backup "恢复此备份" keeps of the store it replaces: "恢复前" and the moment.
QString beforeRestoreName(const QDateTime &now);

// Puts the store of day's backup in place of the live one: first the live store is kept as a
// backup of its own (*kept receives its folder's name), then the copy is checked (ours, of a
// version this program reads or can bring up to date), given its history entry, and moved over
// the live store atomically; the store is opened again and the colours rebuilt from it. False,
// with the reason in *error, when any step fails: the live store is then as it was.
bool restoreBackup(MaintenanceHost &host, const QDate &day, QString *kept, QString *error);
// "恢复此备份": asks, restores and says how it went.
bool restoreBackupCommand(MaintenanceHost &host, QWidget *parent, const QDate &day);

} // namespace binview
