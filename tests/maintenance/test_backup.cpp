// Backup and the history window: folder and file names, the map page picture, the consistent
// store copy and the failures the clerk is told about.

#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "support/testenv.h"

#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace binview;

namespace {

// Midnight of the given day as a stored date number, the form the date arguments of addOrder take
// below.
double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Adds two orders at different places; the second also has a second date and a remark. Backup
// tests compare copies against the order numbers SO-1 and SO-2.
void addTwo(OrderStore &store)
{
    testenv::addOrder(store, QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("X1"), 100, day(2009, 3, 1),
                      0);
    testenv::addOrder(store, QStringLiteral("SO-2"), QStringLiteral("A1"), QStringLiteral("X2"), 200, day(2009, 3, 1),
                      day(2009, 3, 3), QStringLiteral("备注"));
}

// Order numbers of a store file in row order. A file that does not open as a store gives a single
// marker entry, so it never compares equal to an empty store's list.
QStringList orderNumbers(const QString &path)
{
    OrderStore copy;
    if (copy.open(path) != OrderStore::Status::Open)
        return {QStringLiteral("<not a store>")};
    QStringList out;
    for (const OrderRecord &r : copy.rows())
        out.append(r.orderNo);
    return out;
}

// Names directly inside folder, sorted by name, without the dot entries. A missing folder gives an
// empty list.
QStringList listing(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        out.append(info.fileName());
    return out;
}

// The result of readFile is discarded; callers compare only the bytes.
QByteArray fileBytes(const QString &path)
{
    QByteArray data;
    platform::readFile(path, &data);
    return data;
}

} // namespace

// Each slot builds its own BinviewFixture, so the fakes' queues and records start empty in every
// test.
class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows check that months and days are written without zero padding, whether they have one
    // digit or two.
    void folderNames_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("single digits") << QDate(2009, 3, 1) << "2009年3月1日";
        QTest::newRow("two digits") << QDate(2008, 12, 26) << "2008年12月26日";
        QTest::newRow("sixth of june") << QDate(2008, 6, 6) << "2008年6月6日";
    }
    void folderNames()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(backupFolderName(date), name);
    }

    void backupWritesPictureAndCopy()
    {
        testenv::BinviewFixture f;
        // The clock is set before start(). Its day, at a time just before midnight, names the
        // folder and the store copy here.
        f.fakes.clock.time = QDateTime(QDate(2009, 3, 1), QTime(23, 59));
        Application &app = f.start();
        addTwo(app.store());
        app.mapRefresh();
        // The backup root is created when it is missing.
        QVERIFY(!QFileInfo::exists(f.run.path(QStringLiteral("备份"))));
        backupCommand(app);

        QCOMPARE(f.fakes.dialogs.messages.size(), 1); // the question only: no box for success
        QCOMPARE(app.mainWindow()->statusLine()->text(), QStringLiteral("数据备份完成：2009年3月1日"));
        const auto &ask = f.fakes.dialogs.messages.first();
        QCOMPARE(ask.text, QStringLiteral("确定备份实时仓库情况?"));
        QCOMPARE(ask.title, QStringLiteral("提示"));
        QCOMPARE(ask.icon, platform::Icon::None);
        QCOMPARE(ask.buttons, platform::Buttons::YesNo);
        // After the backup the window is on its first tab, the page the picture is taken from.
        QCOMPARE(app.mainWindow()->tabs()->currentIndex(), 0);

        const QString folder = f.run.path(QStringLiteral("备份/2009年3月1日"));
        QCOMPARE(listing(folder), (QStringList{"2009年3月1日.edb", "库位图.jpg"}));
        // The picture is loaded with the BMP format forced and its bytes start with "BM", so the
        // file is a bitmap despite its .jpg name, at a fixed 767 by 509.
        const QImage picture(folder + QStringLiteral("/库位图.jpg"), "BMP");
        QCOMPARE(picture.size(), QSize(767, 509));
        QVERIFY(fileBytes(folder + QStringLiteral("/库位图.jpg")).startsWith("BM"));
        QCOMPARE(orderNumbers(folder + QStringLiteral("/2009年3月1日.edb")), (QStringList{"SO-1", "SO-2"}));
        // The live store stays open and usable.
        QVERIFY(app.store().isOpen());
        QCOMPARE(app.store().count(), 2);
    }

    // The backup runs off the window's thread with its progress; a cancel leaves the backups as
    // they were: no new folder, and an earlier backup of the day untouched.
    void progressAndCancel()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addTwo(app.store());
        backupCommand(app);
        QCOMPARE(f.fakes.dialogs.progress.size(), 1);
        const platform::testing::ProgressRecord done = f.fakes.dialogs.progress.first();
        QCOMPARE(done.title, QStringLiteral("数据备份"));
        QCOMPARE(done.label, QStringLiteral("正在备份订单数据……"));
        QVERIFY(done.cancellable && !done.cancelled);
        // The backup work reports 0, 80 and 100. A cancelAt of 80, as queued below, therefore
        // cancels on the report of 80, before the one of 100.
        QCOMPARE(done.percents, (QList<int>{0, 80, 100}));
        // A longest pause under 250 ms shows that the calling thread kept taking events while the
        // copy ran off it.
        QVERIFY(done.longestPauseMs < 250);

        const QString root = f.run.path(QStringLiteral("备份"));
        // No clock is set in this test, so the day's folder takes the fixture clock's own day.
        const QString folder = root + QStringLiteral("/2008年6月26日");
        const QByteArray first = fileBytes(folder + QStringLiteral("/2008年6月26日.edb"));
        // A third order makes the live store differ from the first copy, so an overwritten copy
        // would show in the byte comparison below.
        testenv::addOrder(app.store(), QStringLiteral("SO-3"), QStringLiteral("C1"), QStringLiteral("X"), 1, 0, 0);
        const qsizetype messages = f.fakes.dialogs.messages.size();
        f.fakes.dialogs.cancelAt.push_back(80);
        backupCommand(app);
        QVERIFY(f.fakes.dialogs.progress.last().cancelled);
        QCOMPARE(f.fakes.dialogs.messages.size(), messages + 1); // the question, nothing after it
        QCOMPARE(listing(folder), (QStringList{"2008年6月26日.edb", "库位图.jpg"}));
        QCOMPARE(fileBytes(folder + QStringLiteral("/2008年6月26日.edb")), first);

        // A day without a folder gets none.
        QVERIFY(QDir(folder).removeRecursively());
        // With the day's folder gone, a cancelled backup must leave the root empty. Hidden entries
        // are listed too, so no temporary file escapes the check.
        f.fakes.dialogs.cancelAt.push_back(80);
        backupCommand(app);
        QVERIFY(f.fakes.dialogs.progress.last().cancelled);
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void pictureShowsTheOverviewPage()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        testenv::addOrder(app.store(), QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("X"), 1,
                          day(2008, 6, 20), day(2008, 6, 27)); // red: leaves tomorrow
        app.mapRefresh();
        app.mainWindow()->showPage(Page::Welcome);
        app.mainWindow()->showPage(Page::Overview);
        const QImage picture = mapPagePicture(app);
        QCOMPARE(picture.size(), QSize(767, 509));
        // The mini-map tile of B8, relative to the canvas area at (2, 8).
        QWidget *tile = app.mainWindow()->findChild<QWidget *>(QStringLiteral("画板B8Z"));
        QVERIFY(tile);
        // A point three pixels inside the tile's bottom-left corner, mapped into the first tab's
        // widget and shifted by the canvas offset into picture coordinates, must be pure red.
        const QPoint centre =
            tile->mapTo(app.mainWindow()->tabs()->widget(0), tile->rect().bottomLeft() + QPoint(3, -3)) - QPoint(2, 8);
        QCOMPARE(QColor(picture.pixel(centre)), QColor(255, 0, 0));
    }

    void noLeavesFilesUntouched()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        app.mainWindow()->showPage(Page::List);
        // Answering No to the question must leave no backup root behind, and the question stays
        // the only box.
        f.fakes.dialogs.answers.push_back(platform::Answer::No);
        backupCommand(app);
        QCOMPARE(app.mainWindow()->tabs()->currentIndex(), 0); // the page was switched before asking
        QVERIFY(!QFileInfo::exists(f.run.path(QStringLiteral("备份"))));
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    }

    // A second backup of the day never replaces the first: the earlier files are kept beside
    // it under their own time, and the status line says so.
    void secondBackupKeepsTheFirst()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // The first backup of the day, taken with an empty store, gives a copy without orders. Its
        // files are then dated earlier in the day, so the second backup has a time to name them
        // by.
        backupCommand(app);
        const QString folder = f.run.path(QStringLiteral("备份/2008年6月26日"));
        QCOMPARE(orderNumbers(folder + QStringLiteral("/2008年6月26日.edb")), QStringList{});
        const QDateTime earlier(QDate(2008, 6, 26), QTime(9, 30, 5));
        for (const char *name : {"/2008年6月26日.edb", "/库位图.jpg"}) {
            QFile file(folder + QString::fromUtf8(name));
            // ReadWrite opens the file without truncating it, and setFileTime needs an open file.
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(earlier, QFileDevice::FileModificationTime));
        }
        addTwo(app.store());
        backupCommand(app);
        // The earlier files get their modification time appended to the name (hours, minutes,
        // seconds, unpadded), while the new backup takes the plain names.
        QCOMPARE(listing(folder), (QStringList{"2008年6月26日 9时30分5秒.edb", "2008年6月26日.edb",
                                               "库位图 9时30分5秒.jpg", "库位图.jpg"}));
        QCOMPARE(orderNumbers(folder + QStringLiteral("/2008年6月26日.edb")), (QStringList{"SO-1", "SO-2"}));
        QCOMPARE(orderNumbers(folder + QStringLiteral("/2008年6月26日 9时30分5秒.edb")), QStringList{});
        QCOMPARE(app.mainWindow()->statusLine()->text(),
                 QStringLiteral("数据备份完成：2008年6月26日（当天较早的备份另存为“2008年6月26日 9时30分5秒.edb”）"));
    }

    // With the date box ahead of today, the backup goes under the box's day, the clerk is told
    // which folder it went to, and "备份查看" opens on the same day (so the restore offered is
    // that backup, not an older one).
    void lookAheadBackupIsNamedAndViewedOnItsDay()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // A date box set ahead of the clock's day sends the backup to the box's day. The second
        // box tells the clerk the folder, in native separators.
        app.mainWindow()->todayBox()->setDate(QDate(2010, 1, 2));
        backupCommand(app);
        const QString folder = f.run.path(QStringLiteral("备份/2010年1月2日"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/2010年1月2日.edb")));
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        const QString said = f.fakes.dialogs.messages.last().text;
        QVERIFY2(said.contains(QStringLiteral("日期框不是今天")) && said.contains(QDir::toNativeSeparators(folder)),
                 qPrintable(said));
        QDate shown;
        // The driver only reads the history window's date box. Without a button press, the fake
        // exec then returns whatever result the dialog has.
        f.fakes.dialogs.modalDrivers.push_back(
            [&](QDialog *d) { shown = d->findChild<QDateEdit *>(QStringLiteral("日期框备份"))->date(); });
        backupHistoryCommand(app);
        QCOMPARE(shown, QDate(2010, 1, 2));
    }

    // A link planted among the backups (the day's store copy or picture, or the day's folder
    // itself) is never written through: the backup says so and the file it points to stays.
    void plantedLinkIsRefused_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("store copy") << "备份/2008年6月26日/2008年6月26日.edb";
        QTest::newRow("picture") << "备份/2008年6月26日/库位图.jpg";
        QTest::newRow("day folder") << "备份/2008年6月26日";
    }
    void plantedLinkIsRefused()
    {
        QFETCH(QString, link);
        testenv::BinviewFixture f;
        Application &app = f.start();
        QTemporaryDir elsewhere;
        // A row ending in neither .edb nor .jpg plants the day's folder itself as a link. The
        // victim then carries the store copy's name, so a backup writing through the link would
        // replace it.
        const bool folderLink = !link.endsWith(QStringLiteral(".edb")) && !link.endsWith(QStringLiteral(".jpg"));
        const QString victim =
            elsewhere.filePath(folderLink ? QStringLiteral("2008年6月26日.edb") : QStringLiteral("victim"));
        QVERIFY(platform::writeFileAtomic(victim, "someone else's file"));
        // Only the link's parent is made: the backup root for a folder link, the day's folder for
        // a file link.
        QVERIFY(platform::makeFolder(
            f.run.path(folderLink ? QStringLiteral("备份") : QStringLiteral("备份/2008年6月26日"))));
        QVERIFY(QFile::link(folderLink ? elsewhere.path() : victim, f.run.path(link)));
        backupCommand(app);
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        const QString said = f.fakes.dialogs.messages.last().text;
        QVERIFY2(said.startsWith(QStringLiteral("备份未完成！")) && said.contains(QStringLiteral("符号链接")),
                 qPrintable(said));
        // The victim keeps its bytes, nothing appears beside it, and the planted link is not
        // replaced by a real file or folder.
        QCOMPARE(fileBytes(victim), QByteArray("someone else's file"));
        QCOMPARE(listing(elsewhere.path()), QStringList{QFileInfo(victim).fileName()});
        QVERIFY(QFileInfo(f.run.path(link)).isSymLink());
    }

    // The copy and the picture of an owner-only store are owner-only.
    void backupIsAsPrivateAsTheStore()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addTwo(app.store());
        // The live store is made owner-only (0600) before the backup, so the copies must follow
        // its mode.
        QVERIFY(::chmod(QFile::encodeName(app.storePath()).constData(), 0600) == 0);
        backupCommand(app);
        const QString folder = f.run.path(QStringLiteral("备份/2008年6月26日"));
        for (const char *name : {"/2008年6月26日.edb", "/库位图.jpg"}) {
            struct stat st {};
            QVERIFY(::stat(QFile::encodeName(folder + QString::fromUtf8(name)).constData(), &st) == 0);
            // Only the permission bits are compared; each backup file must be 0600 like the store.
            QCOMPARE(int(st.st_mode & 0777), 0600);
        }
        QCOMPARE(orderNumbers(folder + QStringLiteral("/2008年6月26日.edb")), (QStringList{"SO-1", "SO-2"}));
    }

    void failedStepIsNamed_data()
    {
        QTest::addColumn<QString>("blocker");     // made a folder (or a file, for the root) first
        QTest::addColumn<QString>("named");       // the part of the message naming the failed step
        QTest::addColumn<QStringList>("written"); // what is in the day's folder afterwards
        // A file where the root should be makes the folder step fail, so the day's folder never
        // appears. In the other rows the blocker is a non-empty folder under the file's own name,
        // so the listing shows that name beside the file that was written.
        QTest::newRow("root is a file") << "备份"
                                        << "无法创建备份文件夹" << QStringList{};
        QTest::newRow("picture cannot be written")
            << "备份/2008年6月26日/库位图.jpg/x"
            << "无法写入库位图" << QStringList{"2008年6月26日.edb", "库位图.jpg"};
        QTest::newRow("store cannot be copied") << "备份/2008年6月26日/2008年6月26日.edb/x"
                                                << "无法复制订单数据" << QStringList{"2008年6月26日.edb", "库位图.jpg"};
    }
    void failedStepIsNamed()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, named);
        QFETCH(QStringList, written);
        testenv::BinviewFixture f;
        Application &app = f.start();
        if (blocker == QStringLiteral("备份"))
            QVERIFY(platform::writeFileAtomic(f.run.path(blocker), "not a folder"));
        else
            QVERIFY(platform::makeFolder(f.run.path(blocker)));
        backupCommand(app);

        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        const auto &m = f.fakes.dialogs.messages.last();
        QVERIFY2(m.text.startsWith(QStringLiteral("备份未完成！")), qPrintable(m.text));
        QVERIFY2(m.text.contains(named), qPrintable(m.text));
        QCOMPARE(m.text.count(u'\n'), 1); // only the failed step is named
        QCOMPARE(m.icon, platform::Icon::Warning);
        QCOMPARE(listing(f.run.path(QStringLiteral("备份/2008年6月26日"))), written);
        // No entry whose name contains ".part" may remain in the day's folder after the failed
        // step.
        QVERIFY(listing(f.run.path(QStringLiteral("备份/2008年6月26日"))).filter(QStringLiteral(".part")).isEmpty());
    }

    void missingStoreIsNamed()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // The store is closed before its file is removed. The backup then fails at the copy step
        // and must not create the file again.
        app.store().close();
        QVERIFY(QFile::remove(app.storePath()));
        backupCommand(app);
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        QVERIFY(f.fakes.dialogs.messages.last().text.contains(QStringLiteral("无法复制订单数据")));
        QVERIFY(!QFileInfo::exists(app.storePath())); // the copy never creates the store
    }

    void fullDiskLeavesTheOldCopyAndNothingElse()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // Fifty passes of addTwo (100 orders) make the store large enough that its copy passes the
        // 4096-byte file size limit set in the child below.
        for (int i = 0; i < 50; ++i)
            addTwo(app.store());
        const QString folder = f.run.path(QStringLiteral("备份/2008年6月26日"));
        const QString copy = folder + QStringLiteral("/2008年6月26日.edb");
        QVERIFY(platform::makeFolder(folder));
        QVERIFY(platform::writeFileAtomic(copy, "an earlier backup"));
        // A child whose file size limit stands in for a full disk: writes past 4 KiB fail.
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
            ::_exit(copyStoreSnapshot(app.storePath(), copy) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        // The failed copy leaves the earlier backup's bytes in place and no partial file beside
        // them.
        QCOMPARE(fileBytes(copy), QByteArray("an earlier backup"));
        QCOMPARE(listing(folder), QStringList{QStringLiteral("2008年6月26日.edb")});
    }

    void copyIsConsistentWhileAWriteIsPending()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addTwo(app.store());
        // A transaction in progress: its journal exists and its rows are not committed.
        QVERIFY(app.store().beginTransaction());
        testenv::addOrder(app.store(), QStringLiteral("SO-3"), QStringLiteral("C1"), QStringLiteral("X3"), 1,
                          day(2009, 3, 1), 0);
        // The journal beside the store shows that the transaction is still open while the copy is
        // taken.
        QVERIFY(QFileInfo::exists(app.storePath() + QStringLiteral("-journal")));
        const QString copy = f.run.path(QStringLiteral("snapshot.edb"));
        QString why;
        QVERIFY2(copyStoreSnapshot(app.storePath(), copy, &why), qPrintable(why));
        QVERIFY(app.store().commitTransaction());
        // The copy, taken before the commit, holds only the committed orders and has no journal of
        // its own.
        QCOMPARE(orderNumbers(copy), (QStringList{"SO-1", "SO-2"}));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral("-journal")));
    }

    void historyOpensTheChosenDay()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        QRect geometry;
        QString title;
        // The driver checks the history window's layout and starting day, picks another day and
        // presses the query button. A failing QVERIFY or QCOMPARE inside it returns from the
        // lambda only, so backupHistoryCommand still finishes before the failure is reported.
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            title = d->windowTitle();
            geometry = QRect(QPoint(), d->size());
            auto *date = d->findChild<QDateEdit *>(QStringLiteral("日期框备份"));
            QVERIFY(date);
            QCOMPARE(date->date(), QDate(2008, 6, 26)); // starts at today
            QCOMPARE(date->geometry(), QRect(41, 12, 144, 24));
            date->setDate(QDate(2009, 3, 1));
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("按钮查询备份"));
            QCOMPARE(ok->text(), QStringLiteral("确定"));
            QCOMPARE(ok->geometry(), QRect(200, 12, 48, 24));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        backupHistoryCommand(app);
        QCOMPARE(title, QStringLiteral("请选择已经备份的日期"));
        QCOMPARE(geometry.size(), QSize(273, 77));
        // A day without a backup is named, not handed to the desktop.
        const QString folder = f.run.path(QStringLiteral("备份/2009年3月1日"));
        // The chosen day has no folder yet, so the window names the folder in a box and the shell
        // is never asked.
        QVERIFY(f.fakes.shell.opened.isEmpty());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(f.fakes.dialogs.messages[0].text,
                 QStringLiteral("无法打开“%1”：这一天没有备份。").arg(QDir::toNativeSeparators(folder)));

        // A day with one is opened; a desktop that cannot show it is named too.
        QVERIFY(platform::makeFolder(folder));
        // With result false the fake shell reports at once that the open failed, and the command
        // must say so in a second box.
        f.fakes.shell.result = false;
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            d->findChild<QDateEdit *>(QStringLiteral("日期框备份"))->setDate(QDate(2009, 3, 1));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("按钮查询备份")), Qt::LeftButton);
        });
        backupHistoryCommand(app);
        QCOMPARE(f.fakes.shell.opened, (QList<QUrl>{QUrl::fromLocalFile(folder)}));
        QCOMPARE(f.fakes.dialogs.messages.last().text,
                 QStringLiteral("无法打开“%1”。").arg(QDir::toNativeSeparators(folder)));
    }

    // The day is typed as in every date box; a text that is no date is named and nothing opens;
    // a file manager that gives up after the window closed is named too.
    void historyTakesTypedDaysAndLateOpenerFailures()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        const QString folder = f.run.path(QStringLiteral("备份/2009年3月1日"));
        QVERIFY(platform::makeFolder(folder));
        // Queues a driver that types raw text into the date box's line edit, presses the named
        // button and rejects the window if the press left it open, then runs the history command
        // with it.
        const auto typeAndPress = [&](const QString &text, const char *button) {
            f.fakes.dialogs.modalDrivers.push_back([text, button](QDialog *d) {
                d->findChild<QDateEdit *>(QStringLiteral("日期框备份"))->findChild<QLineEdit *>()->setText(text);
                QTest::mouseClick(d->findChild<QPushButton *>(QString::fromUtf8(button)), Qt::LeftButton);
                if (d->isVisible())
                    d->reject();
            });
            backupHistoryCommand(app);
        };
        // An impossible day is refused by both buttons, in dashed and in slashed form, with a box
        // each and nothing opened.
        typeAndPress(QStringLiteral("2009-02-30"), "按钮查询备份");
        typeAndPress(QStringLiteral("2009/2/30"), "按钮恢复备份");
        QVERIFY(f.fakes.shell.opened.isEmpty());
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        QCOMPARE(f.fakes.dialogs.messages[0].text,
                 QStringLiteral("备份日期“2009-02-30”不是有效的日期！\r\n请输入如 2026-12-14 的日期。"));
        QCOMPARE(f.fakes.dialogs.messages[1].text,
                 QStringLiteral("备份日期“2009/2/30”不是有效的日期！\r\n请输入如 2026-12-14 的日期。"));

        // With result true and openFailure set, the fake shell accepts the address and then calls
        // the failure callback. The command must name that reason after opening the folder typed
        // in digits-only form.
        f.fakes.shell.openFailure = QStringLiteral("这台电脑上没有可以打开它的程序");
        typeAndPress(QStringLiteral("20090301"), "按钮查询备份");
        QCOMPARE(f.fakes.shell.opened, (QList<QUrl>{QUrl::fromLocalFile(folder)}));
        QCOMPARE(f.fakes.dialogs.messages.size(), 3);
        QCOMPARE(
            f.fakes.dialogs.messages[2].text,
            QStringLiteral("无法打开“%1”：这台电脑上没有可以打开它的程序。").arg(QDir::toNativeSeparators(folder)));
    }

    void historyClosedWithoutChoosing()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        backupHistoryCommand(app); // no driver: the window is closed at once
        // The window's title is recorded even though no driver ran and the window was rejected at
        // once.
        QCOMPARE(f.fakes.dialogs.modalTitles, QStringList{QStringLiteral("请选择已经备份的日期")});
        QVERIFY(f.fakes.shell.opened.isEmpty());
    }
};

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
