#include "binview/maintenance/backup.h"

#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/maintenancehost.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/map/runstate.h"
#include "binview/map/storesnapshot.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/recordfile.h"
#include "platform/seams.h"

#include <QAtomicInt>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QUrl>

namespace binview {

namespace {

const QString kPictureName = QStringLiteral("库位图.jpg");
const QString kAsk = QStringLiteral("确定备份实时仓库情况?");
const QString kAskTitle = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("备份未完成！");
const QString kBackedUp = QStringLiteral("数据备份完成：%1");
const QString kNoBackup = QStringLiteral("无法打开“%1”：这一天没有备份。");
const QString kCannotOpen = QStringLiteral("无法打开“%1”。");
const QString kFolderFailed = QStringLiteral("无法创建备份文件夹“%1”。");
const QString kPictureFailed = QStringLiteral("无法写入库位图“%1”。");
const QString kCopyFailed = QStringLiteral("无法复制订单数据到“%1”：%2");
const QString kHistoryTitle = QStringLiteral("请选择已经备份的日期");
const QString kHistoryOk = QStringLiteral("确定");
const QString kRestore = QStringLiteral("恢复此备份");
const QString kBeforeRestore = QStringLiteral("恢复前");
const QString kAskRestore = QStringLiteral("是否用%1的备份恢复订单数据？\n恢复前的订单数据将先另存为“恢复前”备份。");
const QString kRestoreTitle = QStringLiteral("警告");
const QString kNoStoreInBackup = QStringLiteral("%1没有订单数据的备份。");
const QString kKeepFailed = QStringLiteral("无法保存恢复前的备份：%1");
const QString kBackupUnusable = QStringLiteral("备份不能使用：%1");
const QString kReplaceFailed = QStringLiteral("无法替换订单数据文件：%1");
const QString kRestoreFailed = QStringLiteral("恢复失败！%1\n当前的订单数据没有改变。");
const QString kRestored = QStringLiteral("已恢复%1的备份。\n恢复前的订单数据保存在“%2”。");
const QString kRestoredWhat = QStringLiteral("%1的备份");

QAtomicInt snapshotCounter;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The snapshot being written beside dst, and the side files SQLite may create for it.
QStringList snapshotWorkFiles(const QString &dst)
{
    const QString part = dst + QStringLiteral(".part");
    return {part, part + QStringLiteral("-journal"), part + QStringLiteral("-wal"), part + QStringLiteral("-shm")};
}

void removeSnapshotWorkFiles(const QString &dst)
{
    for (const QString &file : snapshotWorkFiles(dst)) {
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
}

} // namespace

void removeBackupLeftovers(const QString &root)
{
    const QStringList days = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &day : days) {
        const QString copy = root + u'/' + day + u'/' + day + QStringLiteral(".edb");
        removeSnapshotWorkFiles(copy);
        platform::removeStaleTempFiles(copy);
        platform::removeStaleTempFiles(root + u'/' + day + u'/' + kPictureName);
    }
}

bool copyStoreSnapshot(const QString &src, const QString &dst, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A server store's snapshot is a store file of the same kind.
    if (platform::isServerLocator(src))
        return writeServerSnapshot(src, dst, error);
    if (!QFileInfo(src).isFile())
        return fail(QStringLiteral("文件“%1”不存在").arg(shown(src)));
    // VACUUM INTO writes a fresh, complete database from one read transaction; it is written
    // beside the target and then moved over it, so a failed backup never leaves half a copy.
    const QString part = snapshotWorkFiles(dst).first();
    removeSnapshotWorkFiles(dst);
    const QString connection = QStringLiteral("backup-snapshot-%1").arg(snapshotCounter.fetchAndAddRelaxed(1));
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(src);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The copy reads every page once and writes it once: a small page cache (the copy
            // takes this one too) does it as fast as the default 2 MB, which it would fill twice.
            q.exec(QStringLiteral("PRAGMA cache_size=-256"));
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(part);
            if (!q.exec())
                why = q.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (why.isEmpty() && !platform::copyFileAtomic(part, dst, &why) && why.isEmpty())
        why = QStringLiteral("写入失败");
    removeSnapshotWorkFiles(dst);
    return why.isEmpty() ? true : fail(why);
}

QString beforeRestoreName(const QDateTime &now)
{
    const QTime t = now.time();
    const QDateTime whole(now.date(), QTime(t.hour(), t.minute(), t.second()));
    return kBeforeRestore + platform::dateToText(platform::dateFromDateTime(whole));
}

bool restoreBackup(MaintenanceHost &host, const QDate &day, QString *kept, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString dayName = backupFolderName(day);
    const QString backup = host.path(kBackupRoot + u'/' + dayName + u'/' + dayName + QStringLiteral(".edb"));
    if (!QFileInfo(backup).isFile())
        return fail(kNoStoreInBackup.arg(dayName));
    const QString live = host.storePath();
    const bool onServer = platform::isServerLocator(live);

    // 1. The live store, as it is, becomes a backup of its own beside the dated ones. A store
    // SQLite cannot read is kept byte for byte.
    const QString name = beforeRestoreName(host.seams().clock->now());
    const QString folder = host.path(kBackupRoot + u'/' + name);
    if (onServer || QFileInfo(live).isFile()) {
        const QString copy = folder + u'/' + name + QStringLiteral(".edb");
        QString why;
        if (!platform::makeFolder(folder))
            return fail(kKeepFailed.arg(kFolderFailed.arg(shown(folder))));
        if (!copyStoreSnapshot(live, copy, &why) && (onServer || !platform::copyFileAtomic(live, copy, &why)))
            return fail(kKeepFailed.arg(why));
    }
    if (kept)
        *kept = name;

    // 2. The backup is read into a copy beside the live store (the backup itself is never
    // changed), checked by opening it as a store, which brings an older one up to date, and
    // given the entry of its restore. The copy's name is one the next start clears away.
    QString prepared;
    do {
        prepared = (onServer ? host.path(QStringLiteral("库位数据.edb")) : live) + u'~' + QString::number(QRandomGenerator::global()->generate() % 900000 + 100000) +
                   QStringLiteral(".tmp");
    } while (QFileInfo::exists(prepared));
    auto discard = [&prepared] {
        for (const char *suffix : {"", "-journal"})
            QFile::remove(prepared + QString::fromLatin1(suffix));
    };
    QString why;
    if (!copyStoreSnapshot(backup, prepared, &why)) {
        discard();
        return fail(kBackupUnusable.arg(why));
    }
    {
        OrderStore check;
        RunState &state = host.state();
        const platform::Seams &seams = host.seams();
        check.setActor([&state] { return state.loggedInUser; });
        check.setClock([&seams] { return seams.clock->now(); });
        if (check.open(prepared) != OrderStore::Status::Open) {
            const QString reason = check.errorText();
            check.close();
            discard();
            return fail(kBackupUnusable.arg(reason));
        }
        const bool recorded = check.recordEvent(HistoryAction::Restored, kRestoredWhat.arg(dayName));
        const QString reason = check.errorText();
        check.close();
        if (!recorded) {
            discard();
            return fail(kBackupUnusable.arg(reason));
        }
    }

    // 3. The store is closed, so no connection of ours writes the old records back, and the
    // checked copy replaces it in one rename.
    host.store().close();
    if (onServer) {
        // Onto the server in one transaction; the other clerks' programs refresh on its news.
        const bool loaded = loadSnapshotIntoServer(prepared, live, &why);
        discard();
        host.store().open(live);
        if (!loaded)
            return fail(kReplaceFailed.arg(why));
    } else if (!platform::copyFileAtomic(prepared, live, &why)) {
        discard();
        host.store().open(live);
        return fail(kReplaceFailed.arg(why));
    }
    discard();
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(live + QString::fromLatin1(suffix));
    host.store().open(live);

    // 4. Every bin's colour comes from the restored orders: green, then the full colour pass.
    QStringList all;
    for (const Bin &bin : bins())
        all.append(bin.code);
    host.setColourWords(all, kGreen);
    host.fullRefresh();
    return true;
}

bool restoreBackupCommand(MaintenanceHost &host, QWidget *parent, const QDate &day)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    const QString dayName = backupFolderName(day);
    if (dialogs.message(parent, kAskRestore.arg(dayName), kRestoreTitle, platform::Icon::Warning,
                        platform::Buttons::OkCancel) != platform::Answer::Ok)
        return false;
    QString kept;
    QString why;
    if (!restoreBackup(host, day, &kept, &why)) {
        dialogs.message(parent, kRestoreFailed.arg(why), kRestoreTitle, platform::Icon::Critical,
                        platform::Buttons::Ok);
        return false;
    }
    dialogs.message(parent, kRestored.arg(dayName, kept), kAskTitle, platform::Icon::Information,
                    platform::Buttons::Ok);
    return true;
}

void backupCommand(MaintenanceHost &host)
{
    const MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return;
    QWidget *window = panel->controls.window;
    platform::Dialogs &dialogs = *host.seams().dialogs;
    panel->controls.tabs->setCurrentIndex(0);
    if (dialogs.message(window, kAsk, kAskTitle, platform::Icon::None, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return;

    const QString day = backupFolderName(panel->controls.today().date());
    const QString folder = host.path(kBackupRoot + u'/' + day);
    QStringList failures;
    // A missing backup root is created along with the day's folder.
    if (!platform::makeFolder(folder)) {
        failures.append(kFolderFailed.arg(shown(folder)));
    } else {
        const QString picture = folder + u'/' + kPictureName;
        if (!saveMapPicture(host, picture))
            failures.append(kPictureFailed.arg(shown(picture)));
        const QString copy = folder + u'/' + day + QStringLiteral(".edb");
        QString why;
        if (!copyStoreSnapshot(host.storePath(), copy, &why))
            failures.append(kCopyFailed.arg(shown(copy), why));
    }
    // A step that failed is named so the day is not taken as saved; success is confirmed on the
    // status line, without a box to close.
    if (!failures.isEmpty())
        dialogs.message(window, kIncomplete + u'\n' + failures.join(u'\n'), kAskTitle, platform::Icon::Warning,
                        platform::Buttons::Ok);
    else
        host.showStatus(kBackedUp.arg(day));
}

void backupHistoryCommand(MaintenanceHost &host)
{
    QDialog dialog(maintenanceWindow(host));
    dialog.setObjectName(QStringLiteral("备份查看窗口"));
    dialog.setWindowTitle(kHistoryTitle);
    dialog.setFixedSize(273, 77);
    auto *date = new QDateEdit(host.seams().clock->now().date(), &dialog);
    date->setObjectName(QStringLiteral("日期框备份"));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    date->setGeometry(41, 12, 144, 24);
    auto *ok = new QPushButton(kHistoryOk, &dialog);
    ok->setObjectName(QStringLiteral("按钮查询备份"));
    ok->setGeometry(200, 12, 48, 24);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&host, &dialog, date] {
        const QString folder = host.path(kBackupRoot + u'/' + backupFolderName(date->date()));
        // A day without a backup, or a desktop that cannot show the folder, is named.
        if (!QFileInfo(folder).isDir())
            host.seams().dialogs->warn(&dialog, kNoBackup.arg(QDir::toNativeSeparators(folder)));
        else if (!host.seams().shell->open(QUrl::fromLocalFile(folder)))
            host.seams().dialogs->warn(&dialog, kCannotOpen.arg(QDir::toNativeSeparators(folder)));
        dialog.accept();
    });
    auto *restore = new QPushButton(kRestore, &dialog);
    restore->setObjectName(QStringLiteral("按钮恢复备份"));
    restore->setAutoDefault(false);
    restore->setGeometry(41, 46, 207, 24);
    QObject::connect(restore, &QPushButton::clicked, &dialog, [&host, &dialog, date] {
        if (restoreBackupCommand(host, &dialog, date->date()))
            dialog.accept();
    });
    host.seams().dialogs->exec(&dialog);
}

} // namespace binview
