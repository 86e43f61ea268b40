#pragma once
// The consistent copy of a record file that the backup keeps.

#include <QDate>
#include <QDateTime>
#include <QString>

class QWidget;

namespace binview {

// The backups' folder in the run folder: one folder per day.
inline const QString kBackupRoot = QStringLiteral("备份");

// Writes a consistent snapshot of the SQLite file src to dst (replacing dst atomically), even
// while another connection holds it open or a journal is pending. src is only read.
// A failed copy leaves nothing beside dst.
bool copyStoreSnapshot(const QString &src, const QString &dst, QString *error = nullptr);

// Removes, in every folder under root, what a backup, restore or initialisation killed mid-way
// left: the files with the program's temporary names.
void removeBackupLeftovers(const QString &root);

class MaintenanceHost;

inline const QString kBeforeRestore = QStringLiteral("恢复前");
inline const QString kBeforeInitialise = QStringLiteral("初始化前");

// The name of a safety copy: prefix and the moment to the second ("恢复前2008年6月26日10时").
QString safetyCopyName(const QString &prefix, const QDateTime &now);
// The name of the backup "恢复此备份" keeps of the store it replaces: "恢复前" and the moment.
QString beforeRestoreName(const QDateTime &now);
// Keeps the live store as it is now in a new folder of the backups, named by safetyCopyName
// (with "(2)", "(3)", ... when a copy of the same second has the name already), the copy
// inside named after the folder; *name receives the folder's name, empty when there is no
// store file to keep. False, with the reason, when the copy cannot be made.
bool keepStoreCopy(MaintenanceHost &host, const QString &prefix, QString *name, QString *error);

// Removes the safety copy named name that keepStoreCopy made (for work that was cancelled).
void dropStoreCopy(MaintenanceHost &host, const QString &name);

// Puts the orders of day's backup in place of the live ones: first the live store is kept as a
// backup of its own (*kept receives its folder's name), then a new store is made with the
// backup's orders (each value checked; nothing else of the backup file is taken), the live
// store's whole history and the entry of this restore, and moved over the live store
// atomically; the store is opened again and the colours rebuilt from it. False, with the reason
// in *error, when any step fails: the live store is then as it was.
bool restoreBackup(MaintenanceHost &host, const QDate &day, QString *kept, QString *error);
// "恢复此备份": asks, restores and says how it went.
bool restoreBackupCommand(MaintenanceHost &host, QWidget *parent, const QDate &day);

} // namespace binview
