// Where the program reads what is installed and where it keeps live data: a writable (portable)
// run folder holds both; a read-only program folder sends the live data to a per-user folder.

#include "binview/maintenance/maintenance.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/ini.h"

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
    out.sort();
    return out;
}

void setTreeMode(const QString &folder, mode_t dirs, mode_t files)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext())
        entries.append(it.next());
    entries.append(folder);
    for (const QString &e : entries)
        chmod(QFile::encodeName(e).constData(), QFileInfo(e).isDir() ? dirs : files);
}

// A program folder as the package installs it, made read-only like /opt/binview for a clerk.
struct InstalledProgram {
    InstalledProgram()
    {
        QVERIFY(platform::writeFileAtomic(run.path(QStringLiteral("帮助文件.pdf")), "%PDF-1.4 guide"));
        QVERIFY(platform::makeFolder(run.path(QStringLiteral("pic"))));
        QVERIFY(platform::writeFileAtomic(run.path(QStringLiteral("pic/exl.jpg")), "legend"));
        QVERIFY(platform::makeFolder(run.path(QStringLiteral("视频教程"))));
        setTreeMode(folder(), 0555, 0444);
    }
    ~InstalledProgram() { setTreeMode(folder(), 0755, 0644); } // so the temporary folder can go
    QString folder() const { return run.dir.path(); }
    testenv::RunFolder run;
};

QAction *menuBarAction(MainWindow *w, const QString &top, const QString &item)
{
    for (QAction *a : w->menuBar()->actions()) {
        if (a->text() == top)
            return testenv::findAction(a->menu(), item);
    }
    return nullptr;
}

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The per-user folder goes into a temporary home, never the real one.
        QVERIFY(xdg_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg_.path()));
        QCoreApplication::setApplicationName(QStringLiteral("binview"));
    }

    void decision()
    {
        QTemporaryDir program;
        QCOMPARE(platform::dataFolder(program.path(), true), program.path());
        const QString own = xdg_.path() + QStringLiteral("/binview");
        QCOMPARE(platform::dataFolder(program.path(), false), own);
        QVERIFY(QFileInfo(own).isDir());

        QVERIFY(platform::folderWritable(program.path()));
        QCOMPARE(platform::dataFolder(program.path()), program.path());
        QVERIFY(!platform::folderWritable(program.path() + QStringLiteral("/missing")));
        QVERIFY(platform::writeFileAtomic(program.path() + QStringLiteral("/file"), "x"));
        QVERIFY(!platform::folderWritable(program.path() + QStringLiteral("/file")));
        // The system's own answer: root may write into a read-only folder, a clerk may not.
        chmod(QFile::encodeName(program.path()).constData(), 0555);
        QCOMPARE(platform::folderWritable(program.path()), geteuid() == 0);
        chmod(QFile::encodeName(program.path()).constData(), 0755);
    }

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
        QTest::newRow("map picture") << "pic/pic.jpeg" << false;
        QTest::newRow("backup") << "备份/2009年3月1日/2009年3月1日.edb" << false;
        QTest::newRow("name starting like dat") << "data.ini" << false;
    }
    void entries()
    {
        QFETCH(QString, relative);
        QFETCH(bool, installed);
        platform::testing::FakeSeams fakes;
        const Application installedApp(fakes.seams(), QStringLiteral("/opt/binview"), QStringLiteral("/home/clerk/d"));
        QVERIFY(installedApp.path(relative).startsWith(installed ? QStringLiteral("/opt/binview/")
                                                                 : QStringLiteral("/home/clerk/d/")));
        const Application portable(fakes.seams(), QStringLiteral("/srv/run"));
        QCOMPARE(portable.path(relative), QStringLiteral("/srv/run/") + relative);
        QCOMPARE(portable.dataDir(), QStringLiteral("/srv/run"));
    }

    // The whole round of an installed program: everything it writes lands in the data folder,
    // what it opens and copies comes from the program folder, and the program folder is untouched.
    void installedProgramWritesOnlyItsDataFolder()
    {
        InstalledProgram program;
        const QStringList before = snapshot(program.folder());
        QTemporaryDir home;
        const QString data = home.path() + QStringLiteral("/share/binview"); // not there yet
        testenv::BinviewFixture f;
        f.app = std::make_unique<Application>(f.fakes.seams(), program.folder(), data);
        Application &app = *f.app;
        app.layOutLiveFiles();
        for (const char *folder : {"备份", "pic"})
            QVERIFY2(QFileInfo(data + u'/' + QString::fromUtf8(folder)).isDir(), folder);
        QCOMPARE(app.storePath(), data + QStringLiteral("/库位数据.edb"));
        QByteArray live, shipped;
        QVERIFY(platform::readFile(app.colourTablePath(), &live));
        QVERIFY(platform::readFile(program.run.path(QStringLiteral("dat/clor.ini")), &shipped));
        QCOMPARE(live, shipped);

        app.openMainWindow();
        QVERIFY(app.store().isOpen());
        MainWindow *w = app.mainWindow();
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
        QAction *overview = testenv::findAction(w->navigation()->trayMenu(), QStringLiteral("库位总图"));
        overview->trigger();
        QVERIFY(QFileInfo(data + QStringLiteral("/pic/pic.jpeg")).isFile());
        backupCommand(app);
        QVERIFY(QFileInfo(data + QStringLiteral("/备份/2008年6月26日/2008年6月26日.edb")).isFile());

        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("帮助文件"))->trigger();
        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("视频教程"))->trigger();
        menuBarAction(w, QStringLiteral("工具箱"), QStringLiteral("查手"))->trigger();
        QCOMPARE(f.fakes.shell.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(program.run.path(QStringLiteral("帮助文件.pdf"))),
                              QUrl::fromLocalFile(program.run.path(QStringLiteral("视频教程")))}));
        QCOMPARE(f.fakes.shell.started, QList<QStringList>{{program.run.path(QStringLiteral("dat/mivo"))}});

        // "程序初始" puts the installed templates back in place of the live files.
        platform::writeProfileString(app.colourTablePath(), QStringLiteral("C2"), QStringLiteral("颜色"),
                                     QStringLiteral("黑色"));
        initialiseCommand(app);
        QVERIFY(platform::readFile(app.colourTablePath(), &live));
        QCOMPARE(live, shipped);

        QCOMPARE(snapshot(program.folder()), before);
    }

    void liveFilesOnlyWhenAbsent()
    {
        InstalledProgram program;
        QTemporaryDir data;
        platform::testing::FakeSeams fakes;
        {
            Application first(fakes.seams(), program.folder(), data.path());
            first.layOutLiveFiles();
            QVERIFY(platform::writeProfileString(first.colourTablePath(), QStringLiteral("A1"), QStringLiteral("颜色"),
                                                 QStringLiteral("红色")));
        }
        const QStringList live = snapshot(data.path());
        Application again(fakes.seams(), program.folder(), data.path());
        again.layOutLiveFiles();
        QCOMPARE(snapshot(data.path()), live);
        QCOMPARE(platform::readProfileString(again.colourTablePath(), QStringLiteral("A1"), QStringLiteral("颜色")),
                 QStringLiteral("红色"));
    }

    // What writes, snapshots, restores and exports killed mid-way leave in the data folder goes
    // at the next start: only the program's temporary names, never a link or a file of the user.
    void leftoversOfKilledWritesGoAtStart()
    {
        testenv::BinviewFixture f;
        QTemporaryDir elsewhere;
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
        for (const QString &name : leftovers + kept) {
            QVERIFY(platform::makeFolder(QFileInfo(f.run.path(name)).path()));
            QVERIFY(platform::writeFileAtomic(f.run.path(name), "x"));
        }
        QVERIFY(QFile::link(outside, f.run.path(QStringLiteral("link.edb~Ab12Cd.tmp"))));
        f.start();
        for (const QString &name : leftovers)
            QVERIFY2(!QFileInfo::exists(f.run.path(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(f.run.path(name)), qPrintable(name));
        QVERIFY(QFileInfo(f.run.path(QStringLiteral("link.edb~Ab12Cd.tmp"))).isSymLink());
        QCOMPARE(testenv::fileBytes(outside), QByteArray("not ours"));
    }

private:
    QTemporaryDir xdg_;
};

QTEST_MAIN(TestDataFolder)
#include "test_datafolder.moc"
