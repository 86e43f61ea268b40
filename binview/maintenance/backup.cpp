#include "binview/maintenance/backup.h"

#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/maintenancehost.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "binview/map/storecopy.h"
#include "binview/map/storesnapshot.h"
#include "platform/datebox.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/longtask.h"
#include "platform/recordfile.h"
#include "platform/seams.h"

#include <QAtomicInt>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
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
const QString kOpenFailed = QStringLiteral("无法打开“%1”：%2。");
const QString kDayCaption = QStringLiteral("备份日期");
const QString kFolderFailed = QStringLiteral("无法创建备份文件夹“%1”。");
const QString kPictureFailed = QStringLiteral("无法写入库位图“%1”。");
const QString kCopyFailed = QStringLiteral("无法复制订单数据到“%1”：%2");
const QString kLinkRefused = QStringLiteral("“%1”是一个符号链接，不会通过它写入。");
const QString kKeepEarlierFailed = QStringLiteral("无法保留当天较早的备份“%1”。");
const QString kEarlierKept = QStringLiteral("（当天较早的备份另存为“%1”）");
const QString kOtherDay = QStringLiteral("日期框不是今天：备份存入了%1的文件夹“%2”。");
const QString kHistoryTitle = QStringLiteral("请选择已经备份的日期");
const QString kHistoryOk = QStringLiteral("确定");
const QString kRestore = QStringLiteral("恢复此备份");
const QString kBackupTitle = QStringLiteral("数据备份");
const QString kBackingUp = QStringLiteral("正在备份订单数据……");

QAtomicInt snapshotCounter;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

void removeBackupLeftovers(const QString &root)
{
    // The dated folders and the safety copies alike; a link is not followed.
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &folder : folders) {
        const QStringList own{folder + QStringLiteral(".edb"), kPictureName};
        platform::removeTempFiles(root + u'/' + folder,
                                  [&own](const QString &name) { return own.contains(platform::tempNameTarget(name)); });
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
    // The snapshot's file is made first, empty, so that it is never more open than the store.
    QString part;
    QString why;
    if (!platform::createTempBeside(dst, &part, &why, src))
        return fail(why);
    auto discard = [&part] {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(part + QString::fromLatin1(suffix));
    };
    const QString connection = QStringLiteral("backup-snapshot-%1").arg(snapshotCounter.fetchAndAddRelaxed(1));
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
    discard();
    return why.isEmpty() ? true : fail(why);
}

namespace {

bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

// The name an earlier backup of the day keeps beside the new one: its own time after the name
// ("2008年6月25日 9时30分5秒.edb"), never one that is taken.
QString keptName(const QString &folder, const QString &file)
{
    const QFileInfo info(folder + u'/' + file);
    const QTime t = info.lastModified().time();
    const QString stem =
        info.completeBaseName() + u' ' + QStringLiteral("%1时%2分%3秒").arg(t.hour()).arg(t.minute()).arg(t.second());
    const QString suffix = u'.' + info.suffix();
    QString name = stem + suffix;
    for (int n = 2; QFileInfo::exists(folder + u'/' + name) || isLink(folder + u'/' + name); ++n)
        name = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(suffix);
    return name;
}

// Sets an earlier backup of the day aside under its time: a second backup never replaces the
// first. The name it was given, or empty when there was none.
QString keepEarlierBackup(const QString &folder, const QString &copyName, QStringList *failures)
{
    const QString copy = folder + u'/' + copyName;
    if (!QFileInfo(copy).isFile())
        return {};
    const QString kept = keptName(folder, copyName);
    if (!QFile::rename(copy, folder + u'/' + kept)) {
        failures->append(kKeepEarlierFailed.arg(shown(copy)));
        return {};
    }
    const QString picture = folder + u'/' + kPictureName;
    if (QFileInfo(picture).isFile())
        QFile::rename(picture, folder + u'/' + keptName(folder, kPictureName));
    return kept;
}

} // namespace

namespace {

// What one backup writes, gathered on the window's thread before the work starts.
struct BackupPlan {
    QString store;   // the live store (file or server)
    QString folder;  // the day's folder
    QString copy;    // the store's copy in it
    QString picture; // the map's picture in it
    QImage image;    // the map page, taken before the work starts
    platform::FileAccess access = platform::FileAccess::Shared;
};

// Writes the backup of plan, the store's snapshot first into a file of its own beside the copy:
// until that is done (the long part) nothing of the backup is in place, and a cancel then
// leaves the folders as they were. *earlier receives the name an earlier backup of the day was
// set aside under.
bool writeBackup(const BackupPlan &plan, platform::LongWork &work, QStringList *failures, QString *earlier)
{
    work.setPercent(0);
    const bool folderExisted = QFileInfo(plan.folder).isDir();
    // A missing backup root is created along with the day's folder.
    if (!platform::makeFolder(plan.folder)) {
        failures->append(kFolderFailed.arg(shown(plan.folder)));
        return false;
    }
    const QString part = unusedTempName(plan.copy);
    QString why;
    const bool copied = copyStoreSnapshot(plan.store, part, &why);
    work.setPercent(80);
    if (work.cancelled()) {
        QFile::remove(part);
        if (!folderExisted)
            QDir().rmdir(plan.folder);
        return false;
    }
    // The earlier backup must be safe before anything of the new one is written.
    *earlier = keepEarlierBackup(plan.folder, QFileInfo(plan.copy).fileName(), failures);
    if (failures->isEmpty()) {
        if (!saveBitmap(plan.image, plan.picture, plan.access))
            failures->append(kPictureFailed.arg(shown(plan.picture)));
        if (!copied || !QFile::rename(part, plan.copy))
            failures->append(kCopyFailed.arg(shown(plan.copy), why.isEmpty() ? QStringLiteral("写入失败") : why));
    }
    QFile::remove(part);
    work.setPercent(100);
    return failures->isEmpty();
}

} // namespace

void backupCommand(MaintenanceHost &host)
{
    const MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return;
    QWidget *window = panel->controls.window;
    platform::Dialogs &dialogs = *host.seams().dialogs;
    panel->controls.tabs->setCurrentIndex(int(Page::Overview));
    if (dialogs.ask(window, kAsk, kAskTitle, platform::Answer::Ok, platform::Icon::None, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return;

    const QDate date = panel->controls.today().date();
    const QString day = backupFolderName(date);
    BackupPlan plan;
    plan.store = host.storePath();
    plan.folder = host.path(kBackupRoot + u'/' + day);
    plan.copy = plan.folder + u'/' + day + QStringLiteral(".edb");
    plan.picture = plan.folder + u'/' + kPictureName;
    plan.access = platform::accessLike(plan.store);
    QStringList failures;
    QString earlier;
    // Nothing is written through a symbolic link planted among the backups.
    for (const QString &path : {plan.folder, plan.copy, plan.picture}) {
        if (isLink(path))
            failures.append(kLinkRefused.arg(shown(path)));
    }
    if (failures.isEmpty()) {
        plan.image = mapPagePicture(host); // the window's own drawing: on its thread
        const platform::LongTaskEnd end =
            platform::runLongTask(dialogs, window, {kBackupTitle, kBackingUp, true}, [&](platform::LongWork &work) {
                return writeBackup(plan, work, &failures, &earlier);
            });
        if (end == platform::LongTaskEnd::Cancelled)
            return; // the clerk's own choice: nothing was written, nothing to say
    }
    // A step that failed is named so the day is not taken as saved; success is confirmed on the
    // status line, without a box to close, unless the backup went under another day than today:
    // that the clerk must see, with the folder it went to.
    QString done = kBackedUp.arg(day);
    if (!earlier.isEmpty())
        done += kEarlierKept.arg(earlier);
    if (!failures.isEmpty())
        dialogs.warn(window, kIncomplete + u'\n' + failures.join(u'\n'), kAskTitle);
    else if (date != host.seams().clock->now().date())
        dialogs.inform(window, done + u'\n' + kOtherDay.arg(day, shown(plan.folder)), kAskTitle);
    else
        host.showStatus(done);
}

void backupHistoryCommand(MaintenanceHost &host)
{
    QDialog dialog(maintenanceWindow(host));
    dialog.setObjectName(QStringLiteral("备份查看窗口"));
    dialog.setWindowTitle(kHistoryTitle);
    dialog.setFixedSize(273, 77);
    // The day the backups are filed under: the date box's, as "数据备份" takes it.
    const MaintenancePanel *panel = host.maintenancePanel();
    auto *date = new platform::DateBox(panel ? panel->controls.today().date() : host.seams().clock->now().date(),
                                       &dialog, QStringLiteral("yyyy-MM-dd"));
    date->setObjectName(QStringLiteral("日期框备份"));
    date->setCalendarPopup(true);
    date->setGeometry(41, 12, 144, 24);
    auto *ok = new QPushButton(kHistoryOk, &dialog);
    ok->setObjectName(QStringLiteral("按钮查询备份"));
    ok->setGeometry(200, 12, 48, 24);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&host, &dialog, date] {
        if (!date->commitOrSay(*host.seams().dialogs, kDayCaption))
            return;
        const QString folder = host.path(kBackupRoot + u'/' + backupFolderName(date->date()));
        const QString shownFolder = QDir::toNativeSeparators(folder);
        // The desktop's file manager may give up after the window has closed: said then.
        const auto failedLater = [window = QPointer<QWidget>(maintenanceWindow(host)), &host,
                                  shownFolder](const QString &why) {
            host.seams().dialogs->warn(window, kOpenFailed.arg(shownFolder, why));
        };
        // A day without a backup, or a desktop that cannot show the folder, is named.
        if (!QFileInfo(folder).isDir())
            host.seams().dialogs->warn(&dialog, kNoBackup.arg(shownFolder));
        else if (!host.seams().shell->open(QUrl::fromLocalFile(folder), failedLater))
            host.seams().dialogs->warn(&dialog, kCannotOpen.arg(shownFolder));
        dialog.accept();
    });
    auto *restore = new QPushButton(kRestore, &dialog);
    restore->setObjectName(QStringLiteral("按钮恢复备份"));
    restore->setAutoDefault(false);
    restore->setGeometry(41, 46, 207, 24);
    QObject::connect(restore, &QPushButton::clicked, &dialog, [&host, &dialog, date] {
        if (date->commitOrSay(*host.seams().dialogs, kDayCaption) && restoreBackupCommand(host, &dialog, date->date()))
            dialog.accept();
    });
    host.seams().dialogs->exec(&dialog);
}

} // namespace binview
