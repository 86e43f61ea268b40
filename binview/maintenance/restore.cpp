// "恢复此备份" and the safety copies kept before the live store is replaced.

#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/maintenancehost.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/map/serversetup.h"
#include "binview/map/storecopy.h"
#include "binview/map/storesnapshot.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/longtask.h"
#include "platform/recordfile.h"
#include "platform/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace binview {

namespace {

const QString kAskRestore = QStringLiteral("是否用%1的备份恢复订单数据？\n恢复前的订单数据将先另存为“恢复前”备份。");
const QString kRestoreTitle = QStringLiteral("警告");
const QString kNoticeTitle = QStringLiteral("提示");
const QString kNoStoreInBackup = QStringLiteral("%1没有订单数据的备份。");
const QString kKeepFailed = QStringLiteral("无法保存恢复前的备份：%1");
const QString kFolderFailed = QStringLiteral("无法创建备份文件夹“%1”。");
const QString kBackupUnusable = QStringLiteral("备份不能使用：%1");
const QString kReplaceFailed = QStringLiteral("无法替换订单数据文件：%1");
const QString kRestoreFailed = QStringLiteral("恢复失败！%1\n当前的订单数据没有改变。");
const QString kRestored = QStringLiteral("已恢复%1的备份。\n恢复前的订单数据保存在“%2”。");
const QString kRestoredWhat = QStringLiteral("%1的备份");
const QString kRestoring = QStringLiteral("正在恢复订单数据……");
const QString kRestoreCancelled = QStringLiteral("已取消恢复，当前的订单数据没有改变。");

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

void removeStoreFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

// Claims a new folder under root named base, or base(2), base(3), ... when that is taken: two
// copies made within one second never share a folder.
bool claimFolder(const QString &root, const QString &base, QString *name)
{
    const QDir dir(root);
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? base : QStringLiteral("%1(%2)").arg(base).arg(n);
        if (dir.mkdir(candidate)) {
            *name = candidate;
            return true;
        }
        if (!QFileInfo(dir.filePath(candidate)).exists() && !QFileInfo(dir.filePath(candidate)).isSymLink())
            return false;
    }
    return false;
}

// Gives the store at path (a file this program made) the entry of the restore of dayName.
bool recordRestore(MaintenanceHost &host, const QString &path, const QString &dayName, QString *why)
{
    OrderStore store;
    const platform::Seams &seams = host.seams();
    store.setActor([&host] { return host.loggedInUser(); });
    store.setClock([&seams] { return seams.clock->now(); });
    const bool ok = store.open(path) == OrderStore::Status::Open &&
                    store.recordEvent(HistoryAction::Restored, kRestoredWhat.arg(dayName));
    if (!ok)
        *why = store.errorText();
    store.close();
    return ok;
}

} // namespace

QString beforeRestoreName(const QDateTime &now)
{
    return safetyCopyName(kBeforeRestore, now);
}

QString safetyCopyName(const QString &prefix, const QDateTime &now)
{
    const QTime t = now.time();
    const QDateTime whole(now.date(), QTime(t.hour(), t.minute(), t.second()));
    return prefix + platform::dateToText(platform::dateFromDateTime(whole));
}

bool keepStoreCopy(MaintenanceHost &host, const QString &prefix, QString *name, QString *error)
{
    const QString live = host.storePath();
    const bool onServer = platform::isServerLocator(live);
    name->clear();
    if (!onServer && !QFileInfo(live).isFile())
        return true; // nothing to keep
    const QString root = host.path(kBackupRoot);
    const QString base = safetyCopyName(prefix, host.seams().clock->now());
    QString folder;
    if (!platform::makeFolder(root) || !claimFolder(root, base, &folder))
        return failWith(error, kFolderFailed.arg(QDir::toNativeSeparators(root + u'/' + base)));
    // A store SQLite cannot read is kept byte for byte.
    const QString copy = root + u'/' + folder + u'/' + folder + QStringLiteral(".edb");
    QString why;
    if (!copyStoreSnapshot(live, copy, &why) && (onServer || !platform::copyFileAtomic(live, copy, &why))) {
        QDir(root).rmdir(folder);
        return failWith(error, why);
    }
    *name = folder;
    return true;
}

void dropStoreCopy(MaintenanceHost &host, const QString &name)
{
    if (!name.isEmpty())
        QDir(host.path(kBackupRoot + u'/' + name)).removeRecursively();
}

namespace {

// Every bin's colour comes from the restored orders: green, then the full colour pass.
void recolourAll(MaintenanceHost &host)
{
    QStringList all;
    for (const Bin &bin : bins())
        all.append(bin.code);
    host.setColourWords(all, kGreen);
    host.fullRefresh();
}

// Runs a restore's work on a thread of its own while the progress window follows it; the
// clerk may cancel: the work undoes itself and *error then says so.
bool runRestoreWork(MaintenanceHost &host, QString *error, const std::function<bool(platform::LongWork &)> &work)
{
    const platform::LongTaskEnd end =
        platform::runLongTask(*host.seams().dialogs, maintenanceWindow(host), {kRestoreTitle, kRestoring, true}, work);
    if (end == platform::LongTaskEnd::Cancelled)
        return failWith(error, kRestoreCancelled);
    return end == platform::LongTaskEnd::Done;
}

// A server store: the backup's orders replace the live ones in one transaction that holds the
// other clerks' writes off; within it, before anything changes, the live orders are kept as a
// backup of their own, and after them the restore's entry is written. A clerk's write lands
// before (and is in the kept copy) or after (and stays). The load runs on a connection of its
// own without the window's time limits; a cancel cuts it and the server undoes the transaction.
bool restoreOntoServer(MaintenanceHost &host, const QString &backup, const QString &dayName, QString *kept,
                       QString *error)
{
    const QString live = host.storePath();
    const double time = platform::dateFromDateTime(host.seams().clock->now());
    const QString user = host.loggedInUser();
    QString name;
    QString why;
    const bool loaded = runRestoreWork(host, error, [&](platform::LongWork &work) {
        work.setPercent(0);
        const QString prepared = unusedTempName(host.path(QStringLiteral("库位数据.edb")));
        if (!makeStoreFromRows({backup, {}}, prepared, QString(), &why))
            return failWith(error, kBackupUnusable.arg(why));
        work.setPercent(10);
        bool keptWell = true;
        SnapshotLoadSteps steps;
        steps.whileLocked = [&](QString *reason) {
            keptWell = keepStoreCopy(host, kBeforeRestore, &name, reason);
            work.setPercent(20);
            return keptWell && !work.cancelled();
        };
        steps.beforeCommit = [&](QSqlDatabase db, QString *reason) {
            return !work.cancelled() &&
                   appendEventEntry(db, time, user, HistoryAction::Restored, kRestoredWhat.arg(dayName), reason);
        };
        const bool ok = loadSnapshotIntoServer(prepared, live, &why, SnapshotPart::OrdersOnly, steps);
        removeStoreFiles(prepared);
        if (!ok && work.cancelled()) {
            dropStoreCopy(host, name);
            return false;
        }
        if (!ok) {
            const QString refused = refusedRightText(why);
            return failWith(error, !refused.isEmpty() ? refused
                                   : keptWell         ? kReplaceFailed.arg(why)
                                                      : kKeepFailed.arg(why));
        }
        work.setPercent(100);
        return true;
    });
    if (!loaded)
        return false;
    host.store().close();
    host.store().open(live);
    if (kept)
        *kept = name;
    recolourAll(host);
    return true;
}

// A store file: the work that may take long (the copy kept, the new store made) happens on a
// thread of its own, beside the live store, which stays as it is until the quick rename.
bool prepareFileRestore(MaintenanceHost &host, const QString &backup, const QString &dayName, QString *name,
                        const QString &prepared, QString *error)
{
    const QString live = host.storePath();
    const bool withHistory = host.store().isOpen();
    return runRestoreWork(host, error, [&](platform::LongWork &work) {
        // 1. The live store, as it is, becomes a backup of its own beside the dated ones.
        QString why;
        work.setPercent(0);
        if (!keepStoreCopy(host, kBeforeRestore, name, &why))
            return failWith(error, kKeepFailed.arg(why));
        work.setPercent(40);
        // 2. A new store of this program's own making, beside the live one, takes the backup's
        // orders (checked value by value; the backup itself is only read) and the live store's
        // whole history: the history is the record of what was done, a restore included.
        StoreCopySources from{backup, {}};
        if (withHistory)
            from.history = live;
        bool ok = !work.cancelled() && makeStoreFromRows(from, prepared, live, &why);
        work.setPercent(80);
        if (ok && !work.cancelled() && !recordRestore(host, prepared, dayName, &why))
            ok = false;
        if (!ok || work.cancelled()) {
            removeStoreFiles(prepared);
            if (work.cancelled()) {
                dropStoreCopy(host, *name);
                return false;
            }
            return failWith(error, kBackupUnusable.arg(why));
        }
        work.setPercent(100);
        return true;
    });
}

} // namespace

bool restoreBackup(MaintenanceHost &host, const QDate &day, QString *kept, QString *error)
{
    const QString dayName = backupFolderName(day);
    const QString backup = host.path(kBackupRoot + u'/' + dayName + u'/' + dayName + QStringLiteral(".edb"));
    if (!QFileInfo(backup).isFile())
        return failWith(error, kNoStoreInBackup.arg(dayName));
    const QString live = host.storePath();
    if (platform::isServerLocator(live))
        return restoreOntoServer(host, backup, dayName, kept, error);

    QString name;
    const QString prepared = unusedTempName(live);
    if (!prepareFileRestore(host, backup, dayName, &name, prepared, error))
        return false;
    if (kept)
        *kept = name;

    // 3. The store is closed, so no connection of ours writes the old records back, and the
    // new one replaces it in one rename.
    QString why;
    host.store().close();
    const bool replaced = platform::copyFileAtomic(prepared, live, &why);
    removeStoreFiles(prepared);
    if (!replaced) {
        host.store().open(live);
        return failWith(error, kReplaceFailed.arg(why));
    }
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(live + QString::fromLatin1(suffix));
    host.store().open(live);
    recolourAll(host);
    return true;
}

bool restoreBackupCommand(MaintenanceHost &host, QWidget *parent, const QDate &day)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    const QString dayName = backupFolderName(day);
    if (dialogs.ask(parent, kAskRestore.arg(dayName), kRestoreTitle, platform::Answer::Ok, platform::Icon::Warning) !=
        platform::Answer::Ok)
        return false;
    QString kept;
    QString why;
    if (!restoreBackup(host, day, &kept, &why)) {
        if (why == kRestoreCancelled)
            dialogs.inform(parent, why, kNoticeTitle);
        else
            dialogs.alarm(parent, kRestoreFailed.arg(why), kRestoreTitle);
        return false;
    }
    dialogs.inform(parent, kRestored.arg(dayName, kept), kNoticeTitle);
    return true;
}

} // namespace binview
