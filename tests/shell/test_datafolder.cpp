// Where the program reads what is installed and where it keeps live data and settings: a portable
// run folder (the marker file) holds both; an installed program sends them to per-user folders.

#include "binview/maintenance/maintenance.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "binview/shell/runlock.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/singleinstance.h"
#include "platform/testing/fakeseams.h"

#include "support/testenv.h"

#include <QDateTime>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace binview;

namespace {

// Every entry below the folder with its size, time and permissions: any write shows.
QStringList snapshot(const QString &folder)
{
    // Each line is one entry's path relative to the folder, its size (-1 for folders, so a
    // folder's own size never shows), its modification time in milliseconds and its permission
    // flags; Hidden and System make dot-files such as a lock file count too.
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        out.append(QStringLiteral("%1 %2 %3 %4")
                       .arg(QDir(folder).relativeFilePath(info.filePath()))
                       .arg(info.isDir() ? -1 : info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch())
                       .arg(int(info.permissions())));
    }
    // Sorting makes the list independent of the walk order, so two snapshots of an unchanged tree
    // compare equal.
    out.sort();
    return out;
}

// Gives every folder below and including the given one the mode dirs and every other entry the
// mode files; the result of chmod is not checked.
void setTreeMode(const QString &folder, mode_t dirs, mode_t files)
{
    // Entries are all listed before any mode changes, so the walk never meets a folder whose mode
    // it has just changed.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext())
        entries.append(it.next());
    // The iterator yields only what lies below the folder, so the folder itself is added by hand
    // and changed last.
    entries.append(folder);
    for (const QString &e : entries)
        chmod(QFile::encodeName(e).constData(), QFileInfo(e).isDir() ? dirs : files);
}

// A program folder as the package installs it, read-only like /usr/lib/binview for a clerk.
struct InstalledProgram {
    // Files the tests read later, such as dat/clor.ini, are not written here; they come with the
    // RunFolder, and these writes add the guide, the legend picture and an empty tutorial folder.
    InstalledProgram()
    {
        QVERIFY(platform::writeFileAtomic(run.path(QStringLiteral("帮助文件.pdf")), "%PDF-1.4 guide"));
        QVERIFY(platform::makeFolder(run.path(QStringLiteral("pic"))));
        QVERIFY(platform::writeFileAtomic(run.path(QStringLiteral("pic/exl.jpg")), "legend"));
        QVERIFY(platform::makeFolder(run.path(QStringLiteral("视频教程"))));
        // Made read-only only after every write, since the writes above would fail once folders
        // are 0555 and files 0444.
        setTreeMode(folder(), 0555, 0444);
    }
    ~InstalledProgram() { setTreeMode(folder(), 0755, 0644); } // so the temporary folder can go
    QString folder() const { return run.dir.path(); }
    testenv::RunFolder run;
};

// Returns the permission bits including setuid, setgid and sticky (mask 07777), or mode_t(-1) when
// stat fails, which never equals a mode a test expects.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Looks up the top-level menu by its title and then the item inside it; returns nullptr when no
// top-level menu has that title.
QAction *menuBarAction(MainWindow *w, const QString &top, const QString &item)
{
    for (QAction *a : w->menuBar()->actions()) {
        if (testenv::menuTitle(a) == top)
            return testenv::findAction(a->menu(), item);
    }
    return nullptr;
}

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every test, so each per-user folder the platform picks lies under this
    // temporary directory.
    void initTestCase()
    {
        // The per-user folders go into a temporary home, never the real one.
        QVERIFY(xdg_.isValid());
        // decision() expects the data folder here plus /binview, for example <tmp>/share/binview.
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg_.path() + QStringLiteral("/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg_.path() + QStringLiteral("/config")));
        // The application name gives the binview folder below each of the two XDG roots and is
        // also the name the expected paths use.
        QCoreApplication::setApplicationName(QStringLiteral("binview"));
    }

    // Portable only by the marker: neither a writable program folder (root may write into
    // /usr/lib/binview) nor a read-only one decides it.
    void decision_data()
    {
        // Four rows cover both values of each column, so the folder's mode is shown to have no
        // effect either way.
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable, no marker: installed") << false << false;
        QTest::newRow("read-only, no marker: installed") << false << true;
        QTest::newRow("writable, marker: portable") << true << false;
        QTest::newRow("read-only, marker: portable") << true << true;
    }
    // The three lookups run while the folder may be 0555; the mode is set back before comparing so
    // the snapshot can read the folder and QTemporaryDir can remove it.
    void decision()
    {
        QFETCH(bool, marker);
        QFETCH(bool, readOnly);
        QTemporaryDir program;
        if (marker)
            QVERIFY(platform::writeFileAtomic(program.filePath(platform::kPortableMarker), {}));
        // For root 0555 does not stop writes, so the snapshot comparison, not the mode, is what
        // shows that nothing was written.
        if (readOnly)
            chmod(QFile::encodeName(program.path()).constData(), 0555);
        const QStringList before = snapshot(program.path());
        const QString data = platform::dataFolder(program.path());
        const QString settings = platform::settingsFolder(program.path(), platform::isPortable(program.path()));
        const QString site = platform::siteSettingsFolder(program.path());
        chmod(QFile::encodeName(program.path()).constData(), 0755);
        // Equal snapshots mean the lookups left nothing behind in the program folder, so the
        // decision cannot rest on writing there.
        QCOMPARE(snapshot(program.path()), before);
        QCOMPARE(platform::isPortable(program.path()), marker);
        QCOMPARE(data, marker ? program.path() : xdg_.path() + QStringLiteral("/share/binview"));
        QCOMPARE(settings, marker ? program.path() : xdg_.path() + QStringLiteral("/config/binview"));
        // The site settings folder is fixed at /etc/binview for an installed program, not under
        // either XDG root, while a portable one keeps it in its own dat folder.
        QCOMPARE(site, marker ? program.path() + QStringLiteral("/dat") : QStringLiteral("/etc/binview"));
    }

    // The folders binview makes for a clerk are the clerk's alone; a folder already there keeps
    // what its owner chose.
    void ownFoldersArePrivate()
    {
        // With false as second argument both lookups create their folder, which must come out as
        // 0700: owner only.
        QTemporaryDir program;
        for (const QString &folder :
             {platform::dataFolder(program.path(), false), platform::settingsFolder(program.path(), false)}) {
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
            QCOMPARE(modeOf(folder), mode_t(0700));
        }
        // The second half shows makePrivateFolder on a folder that is already there returns true
        // and leaves its 0755 alone.
        QTemporaryDir shared;
        const QString existing = shared.filePath(QStringLiteral("a/b"));
        QVERIFY(platform::makeFolder(existing));
        chmod(QFile::encodeName(existing).constData(), 0755);
        QVERIFY(platform::makePrivateFolder(existing));
        QCOMPARE(modeOf(existing), mode_t(0755));
        QVERIFY(platform::writeFileAtomic(shared.filePath(QStringLiteral("file")), "x"));
        // file is a regular file, so nothing can be made below it and the call reports false.
        QVERIFY(!platform::makePrivateFolder(shared.filePath(QStringLiteral("file/sub"))));
    }

    // Settings kept with the data by the first package move to the settings folder once; the
    // move never replaces a file already there and loses nothing when it cannot be done.
    void moveOnce_data()
    {
        // result is true exactly in the rows where a settings file is at the new place afterwards:
        // moved now, already there, or both.
        QTest::addColumn<bool>("oldThere");
        QTest::addColumn<bool>("newThere");
        QTest::addColumn<bool>("newFolderThere");
        QTest::addColumn<bool>("result");
        QTest::newRow("old only: moved") << true << false << true << true;
        QTest::newRow("both: the new one stays, the old one too") << true << true << true << true;
        QTest::newRow("moved before") << false << true << true << true;
        QTest::newRow("neither") << false << false << true << false;
        QTest::newRow("no folder for the new one") << true << false << false << false;
    }
    // Each case is built in one temporary directory, data/set.ini as the old place and
    // config/set.ini as the new.
    void moveOnce()
    {
        QFETCH(bool, oldThere);
        QFETCH(bool, newThere);
        QFETCH(bool, newFolderThere);
        QFETCH(bool, result);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("data/set.ini"));
        const QString to = dir.filePath(QStringLiteral("config/set.ini"));
        QVERIFY(platform::makeFolder(dir.filePath(QStringLiteral("data"))));
        if (newFolderThere)
            QVERIFY(platform::makeFolder(dir.filePath(QStringLiteral("config"))));
        if (oldThere)
            QVERIFY(platform::writeFileAtomic(from, "[订单数据库]\r\n密码=old\r\n", nullptr,
                                              platform::FileAccess::Private));
        if (newThere)
            QVERIFY(platform::writeFileAtomic(to, "new"));
        QCOMPARE(platform::moveOnce(from, to), result);
        // A second call sees the state the first left behind; after a move that is the
        // moved-before row, so it returns true again and changes nothing.
        QCOMPARE(platform::moveOnce(from, to), result); // once is all it does
        // Only the old-only row with a config folder moves; the mask 0x0077 selects the group and
        // other permission flags, which must all be clear.
        if (oldThere && !newThere && newFolderThere) {
            QCOMPARE(testenv::fileBytes(to), QByteArray("[订单数据库]\r\n密码=old\r\n"));
            QCOMPARE(QFile::permissions(to) & 0x0077, QFileDevice::Permissions());
            QVERIFY(!QFileInfo::exists(from));
            return;
        }
        // In every other row an existing new file keeps its bytes and the old file stays exactly
        // when it was there, so the no-folder row loses nothing.
        if (newThere)
            QCOMPARE(testenv::fileBytes(to), QByteArray("new"));
        QCOMPARE(QFileInfo::exists(from), oldThere);
    }

    // Across file systems the file is copied: same content, same permissions, old one gone.
    void moveOnceAcrossFileSystems()
    {
        // /dev/shm is used as a likely second file system; equal st_dev values or a failed stat
        // mean there is none, and the test is skipped.
        QTemporaryDir here;
        QTemporaryDir there(QStringLiteral("/dev/shm/binview-test-XXXXXX"));
        struct stat a = {};
        struct stat b = {};
        if (!there.isValid() || stat(QFile::encodeName(here.path()).constData(), &a) != 0 ||
            stat(QFile::encodeName(there.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system at hand");
        const QString from = here.filePath(QStringLiteral("档案项目.ini"));
        const QString to = there.filePath(QStringLiteral("档案项目.ini"));
        // Written owner-only so the check after the copy shows the permissions were carried over,
        // not set by the copy's defaults.
        QVERIFY(platform::writeFileAtomic(from, "list", nullptr, platform::FileAccess::Private));
        QVERIFY(platform::moveOnce(from, to));
        QCOMPARE(testenv::fileBytes(to), QByteArray("list"));
        QCOMPARE(QFile::permissions(to) & 0x0077, QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(from));
    }

    // Says which relative paths resolve to the program folder for an installed Application: the
    // dat templates and companion, the guide, the legend and the tutorials.
    void entries_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("installed");
        QTest::newRow("colour template") << "dat/clor.ini" << true;
        QTest::newRow("store template") << "dat/库位数据.edb" << true;
        QTest::newRow("companion") << "dat/mivo" << true;
        QTest::newRow("guide") << "帮助文件.pdf" << true;
        QTest::newRow("legend") << "pic/exl.jpg" << true;
        QTest::newRow("tutorials") << "视频教程" << true;
        QTest::newRow("a tutorial") << "视频教程/第一课.mp4" << true;
        QTest::newRow("leading separator") << "/dat/clor.ini" << true;
        QTest::newRow("store") << "库位数据.edb" << false;
        QTest::newRow("colour table") << "clor.ini" << false;
        QTest::newRow("user file") << "ups.dat" << false;
        QTest::newRow("user file, leading separator") << "/ups.dat" << false;
        QTest::newRow("settings") << "set.ini" << false;
        // pic/pic.jpeg lies in a folder that also holds an installed file, yet it is written at
        // run time and so resolves to the data folder.
        QTest::newRow("map picture") << "pic/pic.jpeg" << false;
        QTest::newRow("backup") << "备份/2009年3月1日/2009年3月1日.edb" << false;
        // data.ini starts with the letters dat but is not inside dat/, so it counts as live data.
        QTest::newRow("name starting like dat") << "data.ini" << false;
    }
    // Three Applications are checked for each path: installed with a separate data folder,
    // portable with one folder, and installed with settings apart from the data.
    void entries()
    {
        QFETCH(QString, relative);
        QFETCH(bool, installed);
        platform::testing::FakeSeams fakes;
        const Application installedApp(fakes.seams(), QStringLiteral("/usr/lib/binview"),
                                       QStringLiteral("/home/clerk/d"));
        // Only the prefix is checked, so a leading separator on the relative path may stay in the
        // result.
        QVERIFY(installedApp.path(relative).startsWith(installed ? QStringLiteral("/usr/lib/binview/")
                                                                 : QStringLiteral("/home/clerk/d/")));
        // A one-folder Application is portable: every path, installed or live, is that folder plus
        // the relative path.
        const Application portable(fakes.seams(), QStringLiteral("/srv/run"));
        QCOMPARE(portable.path(relative), QStringLiteral("/srv/run/") + relative);
        QCOMPARE(portable.dataDir(), QStringLiteral("/srv/run"));
        // The settings apart from the data: only set.ini goes there.
        Application apart(fakes.seams(), QStringLiteral("/usr/lib/binview"), QStringLiteral("/home/clerk/d"));
        // Set after construction; only set.ini moves to the settings folder, every other path
        // keeps the place it had.
        apart.setSettingsDir(QStringLiteral("/home/clerk/c"));
        QCOMPARE(apart.path(relative).startsWith(QStringLiteral("/home/clerk/c/")),
                 relative == QStringLiteral("set.ini"));
    }

    // The whole round of an installed program: everything it writes lands in the data folder,
    // what it opens and copies comes from the program folder, and the program folder is untouched.
    void installedProgramWritesOnlyItsDataFolder()
    {
        // The program folder is read-only from the start, so any write into it would fail and the
        // final snapshot shows that none was made.
        InstalledProgram program;
        const QStringList before = snapshot(program.folder());
        QTemporaryDir home;
        // The data folder does not exist yet, so layOutLiveFiles must create it and its
        // subfolders.
        const QString data = home.path() + QStringLiteral("/share/binview"); // not there yet
        testenv::BinviewFixture f;
        f.app = std::make_unique<Application>(f.fakes.seams(), program.folder(), data);
        Application &app = *f.app;
        // Lays out the live files in the data folder, including the 备份 and pic folders and a copy
        // of the shipped colour table.
        app.layOutLiveFiles();
        for (const char *folder : {"备份", "pic"})
            QVERIFY2(QFileInfo(data + u'/' + QString::fromUtf8(folder)).isDir(), folder);
        QCOMPARE(app.storePath(), data + QStringLiteral("/库位数据.edb"));
        QByteArray live, shipped;
        QVERIFY(platform::readFile(app.colourTablePath(), &live));
        QVERIFY(platform::readFile(program.run.path(QStringLiteral("dat/clor.ini")), &shipped));
        // The live colour table starts as a byte-for-byte copy of the installed template
        // dat/clor.ini.
        QCOMPARE(live, shipped);

        app.openMainWindow();
        QVERIFY(app.store().isOpen());
        MainWindow *w = app.mainWindow();
        // No message from the dialogs means the start raised no complaint.
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
        // Triggering 库位总图 from the tray menu writes pic/pic.jpeg, which must land in the data
        // folder.
        QAction *overview = testenv::findAction(w->navigation()->trayMenu(), QStringLiteral("库位总图"));
        overview->trigger();
        QVERIFY(QFileInfo(data + QStringLiteral("/pic/pic.jpeg")).isFile());
        // The backup goes under 备份 in the data folder, in a folder and file named for the day,
        // here 2008年6月26日.
        backupCommand(app);
        QVERIFY(QFileInfo(data + QStringLiteral("/备份/2008年6月26日/2008年6月26日.edb")).isFile());

        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("帮助文件"))->trigger();
        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("视频教程"))->trigger();
        menuBarAction(w, QStringLiteral("工具箱"), QStringLiteral("查手"))->trigger();
        // Help and tutorials are opened through the shell from the program folder, in the order
        // triggered, and 查手 starts dat/mivo from there as well.
        QCOMPARE(f.fakes.shell.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(program.run.path(QStringLiteral("帮助文件.pdf"))),
                              QUrl::fromLocalFile(program.run.path(QStringLiteral("视频教程")))}));
        QCOMPARE(f.fakes.shell.started, QList<QStringList>{{program.run.path(QStringLiteral("dat/mivo"))}});

        // "程序初始" puts the installed templates back in place of the live files.
        platform::writeProfileString(app.colourTablePath(), QStringLiteral("C2"), QStringLiteral("颜色"),
                                     QStringLiteral("黑色"));
        // After an edit to the live colour table, 程序初始 makes it equal the shipped template again.
        initialiseCommand(app);
        QVERIFY(platform::readFile(app.colourTablePath(), &live));
        QCOMPARE(live, shipped);

        // Because permissions and times are in the snapshot, this also shows the program folder's
        // modes and timestamps were not changed.
        QCOMPARE(snapshot(program.folder()), before);
    }

    // No copy runs without the data folder's lock: one that cannot be made stops the start with
    // a message naming the lock file; a free one is taken, a held one sends the start away.
    void runLockNeverRunsUnguarded()
    {
        // The lock file lies in the data folder itself under the name .binview.lock.
        QTemporaryDir data;
        const QString lock = runLockPath(data.path());
        QCOMPARE(lock, data.filePath(QStringLiteral(".binview.lock")));
        platform::testing::FakeDialogs dialogs;
        // A folder at the lock's path means the lock file cannot be created.
        QVERIFY(QDir().mkpath(lock)); // a folder in its place
        {
            // The inner scope ends this instance before the lock is taken again below.
            platform::SingleInstance instance(QStringLiteral("bvtest"), lock);
            QCOMPARE(takeRunLock(instance, dialogs), RunLock::Refused);
        }
        QCOMPARE(dialogs.messages.size(), 1);
        const auto &m = dialogs.messages.first();
        // The message starts with the lock path in native separators, followed by the reason in
        // brackets, and says the program will not start.
        QVERIFY2(m.text.startsWith(QStringLiteral("无法建立锁文件“%1”（").arg(QDir::toNativeSeparators(lock))),
                 qPrintable(m.text));
        QVERIFY(m.text.contains(QStringLiteral("程序现在不会启动")));
        QCOMPARE(m.icon, platform::Icon::Critical);
        // A refused start leaves the folder in place; it removes nothing it did not make.
        QVERIFY(QFileInfo(lock).isDir());

        // With the folder gone the lock can be made: the start runs, the lock is a regular file
        // and no second message appears.
        QVERIFY(QDir(lock).removeRecursively());
        platform::SingleInstance first(QStringLiteral("bvtest"), lock);
        QCOMPARE(takeRunLock(first, dialogs), RunLock::Run);
        QVERIFY(QFileInfo(lock).isFile());
        QCOMPARE(dialogs.messages.size(), 1);
    }

    // The first start lays out the live files and records a change to the colour table; the second
    // must leave the whole data folder unchanged, the change included.
    void liveFilesOnlyWhenAbsent()
    {
        InstalledProgram program;
        QTemporaryDir data;
        platform::testing::FakeSeams fakes;
        {
            // The first Application ends with its scope before the second is built on the same
            // folders.
            Application first(fakes.seams(), program.folder(), data.path());
            first.layOutLiveFiles();
            QVERIFY(platform::writeProfileString(first.colourTablePath(), QStringLiteral("A1"), QStringLiteral("颜色"),
                                                 QStringLiteral("红色")));
        }
        const QStringList live = snapshot(data.path());
        Application again(fakes.seams(), program.folder(), data.path());
        again.layOutLiveFiles();
        // Equal snapshots, modification times included, mean no live file was written again.
        QCOMPARE(snapshot(data.path()), live);
        QCOMPARE(platform::readProfileString(again.colourTablePath(), QStringLiteral("A1"), QStringLiteral("颜色")),
                 QStringLiteral("红色"));
    }

    // What writes, snapshots, restores and exports killed mid-way leave in the data folder goes
    // at the next start: only the program's temporary names, never a link or a file of the user.
    void leftoversOfKilledWritesGoAtStart()
    {
        // The two lists differ as follows: a leftover pairs a file the program writes with a
        // six-character ~XXXXXX.tmp suffix, a .part or a -journal ending; notes~abc.tmp has three
        // characters, other.ini and 说明.txt are not program files.
        testenv::BinviewFixture f;
        QTemporaryDir elsewhere;
        // A file outside the run folder with a leftover-shaped name; the link made to it below
        // must survive and its bytes must not change.
        const QString outside = elsewhere.filePath(QStringLiteral("x.edb~Ab12Cd.tmp"));
        QVERIFY(platform::writeFileAtomic(outside, "not ours"));
        const QStringList leftovers{
            QStringLiteral("库位数据.edb~123456.tmp.part"),
            QStringLiteral("库位数据.edb~123456.tmp.part-journal"),
            QStringLiteral("库位数据.edb~123456.tmp~AbCdEf.tmp"),
            QStringLiteral("库位数据.edb~Ab12Cd.tmp"),
            QStringLiteral("库位数据.edb~Ab12Cd.tmp-journal"),
            QStringLiteral("clor.ini~zzzzzz.tmp"),
            QStringLiteral("订单汇总.xlsx~Ab12Cd.tmp"),
            QStringLiteral("pic/pic.jpeg~Ab12Cd.tmp"),
            QStringLiteral("备份/2008年6月25日/2008年6月25日.edb.part-journal"),
            QStringLiteral("备份/2008年6月25日/2008年6月25日.edb~Ab12Cd.tmp"),
            QStringLiteral("备份/2008年6月25日/库位图.jpg~Ab12Cd.tmp"),
            QStringLiteral("备份/恢复前2008年6月26日10时/恢复前2008年6月26日10时.edb~Ab12Cd.tmp-journal"),
            QStringLiteral("备份/初始化前2008年6月26日10时/初始化前2008年6月26日10时.edb~Ab12Cd.tmp"),
        };
        const QStringList kept{
            QStringLiteral("备份/2008年6月25日/2008年6月25日.edb"),
            QStringLiteral("库位数据.edb.bak"),
            QStringLiteral("notes~abc.tmp"),
            QStringLiteral("other.ini~Ab12Cd.tmp"),
            QStringLiteral("备份/2008年6月25日/说明.txt~Ab12Cd.tmp"),
        };
        // Each name's folder is made first, since several lie in backup folders not yet there.
        for (const QString &name : leftovers + kept) {
            QVERIFY(platform::makeFolder(QFileInfo(f.run.path(name)).path()));
            QVERIFY(platform::writeFileAtomic(f.run.path(name), "x"));
        }
        QVERIFY(QFile::link(outside, f.run.path(QStringLiteral("link.edb~Ab12Cd.tmp"))));
        // Starting the fixture runs the cleanup before the checks below.
        f.start();
        for (const QString &name : leftovers)
            QVERIFY2(!QFileInfo::exists(f.run.path(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(f.run.path(name)), qPrintable(name));
        // The link itself stays and its target keeps its bytes: the cleanup neither deletes nor
        // follows it.
        QVERIFY(QFileInfo(f.run.path(QStringLiteral("link.edb~Ab12Cd.tmp"))).isSymLink());
        QCOMPARE(testenv::fileBytes(outside), QByteArray("not ours"));
    }

private:
    QTemporaryDir xdg_;
};

QTEST_MAIN(TestDataFolder)
#include "test_datafolder.moc"
