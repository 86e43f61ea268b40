// Initialisation: both templates over the live files, the messages, the end of the program, and
// nothing of the old store coming back.

#include "binview/maintenance/maintenance.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/orderhistory.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace binview;

namespace {

// Opens the file at path with a separate OrderStore rather than the application's own, and returns
// -1 when it does not open, so a caller can tell a file that cannot be opened (-1) from an empty
// store (0).
int storedRows(const QString &path)
{
    OrderStore store;
    if (store.open(path) != OrderStore::Status::Open)
        return -1;
    return store.count();
}

// Two orders, the colour table coloured from them, and the files initialisation must not touch.
void prepare(testenv::BinviewFixture &f, Application &app)
{
    // A day serial at midnight, built the same way the orders' dates are. SO-1 gets this day plus
    // one as its ship date, and SO-2 gets ship date 0.
    const double today = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));
    testenv::addOrder(app.store(), QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("X"), 1, today,
                      today + 1);
    testenv::addOrder(app.store(), QStringLiteral("SO-2"), QStringLiteral("C2"), QStringLiteral("X"), 1, today, 0);
    // Recolours the bins from the two orders just stored. The check below pins B8 as red in the
    // live colour table, so that later comparisons against the template's bytes show that the
    // table really was replaced.
    app.mapRefresh();
    QCOMPARE(platform::readProfileString(app.colourTablePath(), QStringLiteral("B8"), kColourKey), kRed);
    // The settings entry, the dated backup folder and ups.dat are all made here so that
    // successResetsAndEnds can confirm initialisation leaves each of them exactly as written.
    platform::writeProfileString(f.run.path(QStringLiteral("set.ini")), QStringLiteral("提醒"),
                                 QStringLiteral("提醒开启"), QStringLiteral("假"));
    platform::makeFolder(f.run.path(QStringLiteral("备份/2008年6月25日")));
    platform::writeFileAtomic(f.run.path(QStringLiteral("ups.dat")), "users");
}

} // namespace

// Each slot builds its own fixture and Application, so queued answers, recorded messages, progress
// records and the quit count start empty in every test.
class TestInitialise : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelLeavesBothFiles()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QByteArray colours = testenv::fileBytes(app.colourTablePath());
        // The single queued Cancel is taken by the confirmation question. The checks that follow
        // show that nothing after it ran: no kept copy, no colour change, no quit.
        f.fakes.dialogs.answers.push_back(platform::Answer::Cancel);
        initialiseCommand(app);

        // Exactly one message. A second one would mean the command went on to report success or
        // failure after the question.
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const auto &ask = f.fakes.dialogs.messages.first();
        QCOMPARE(ask.text, QStringLiteral("是否决定初始化系统?\n初始化前的订单数据将先另存为“初始化前”备份。"));
        QCOMPARE(ask.title, QStringLiteral("警告"));
        QCOMPARE(ask.icon, platform::Icon::None);
        QCOMPARE(ask.buttons, platform::Buttons::OkCancel);
        QCOMPARE(ask.defaultAnswer, platform::Answer::Cancel); // Enter initialises nothing
        QCOMPARE(testenv::fileBytes(app.colourTablePath()), colours);
        QVERIFY(app.store().isOpen());
        QCOMPARE(app.store().count(), 2);
        QCOMPARE(f.fakes.quitter.quits, 0);
        // Only the folder made by prepare is present, so no kept-before-initialise copy was
        // created on cancel.
        QCOMPARE(QDir(f.run.path(QStringLiteral("备份"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("2008年6月25日")});
    }

    // The copy kept first runs off the window's thread; a cancel leaves the store, the colours
    // and the backups as they were, says so, and the program goes on.
    void progressAndCancel()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QByteArray colours = testenv::fileBytes(app.colourTablePath());
        const QByteArray store = testenv::fileBytes(app.storePath());
        // No answer is queued, yet the command still reaches its progress dialog. The cancel is
        // scheduled at percent 0, the dialog's first step.
        f.fakes.dialogs.cancelAt.push_back(0);
        initialiseCommand(app);
        // progress.last() is the record of the dialog shown by the call just made. Its cancelled
        // flag confirms the scheduled cancel hit it.
        const platform::testing::ProgressRecord cancelled = f.fakes.dialogs.progress.last();
        QCOMPARE(cancelled.title, QStringLiteral("警告"));
        QCOMPARE(cancelled.label, QStringLiteral("正在初始化……"));
        QVERIFY(cancelled.cancellable && cancelled.cancelled);
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("已取消初始化，订单数据没有改变。"));
        QCOMPARE(testenv::fileBytes(app.colourTablePath()), colours);
        QCOMPARE(testenv::fileBytes(app.storePath()), store);
        QCOMPARE(QDir(f.run.path(QStringLiteral("备份"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("2008年6月25日")});
        QVERIFY(app.store().isOpen());
        QCOMPARE(f.fakes.quitter.quits, 0);

        // Second run with nothing queued to cancel: the progress reports only 0 and then 100, and
        // the quitter is asked to end the program exactly once.
        initialiseCommand(app);
        QCOMPARE(f.fakes.dialogs.progress.last().percents, (QList<int>{0, 100}));
        QCOMPARE(f.fakes.quitter.quits, 1);
    }

    void successResetsAndEnds()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QByteArray settings = testenv::fileBytes(f.run.path(QStringLiteral("set.ini")));
        initialiseCommand(app);

        // Two messages: the confirmation question, then the completion notice checked below.
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        const auto &done = f.fakes.dialogs.messages.last();
        QCOMPARE(done.text, QStringLiteral("初始化完毕！请重新进入！"));
        QCOMPARE(done.title, platform::kDefaultMessageTitle);
        QCOMPARE(done.icon, platform::Icon::None);
        QCOMPARE(done.buttons, platform::Buttons::Ok);
        QCOMPARE(f.fakes.quitter.quits, 1);
        QCOMPARE(f.fakes.quitter.quitCode, 0);
        // Delivers pending deleteLater deletions before the check, so a main window that was
        // queued for deletion is gone by the time mainWindow() is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!app.mainWindow());

        // The live colour table now holds the template dat/clor.ini byte for byte.
        QCOMPARE(testenv::fileBytes(app.colourTablePath()),
                 testenv::fileBytes(f.run.path(QStringLiteral("dat/clor.ini"))));
        // The template's store, whose history starts with the initialisation.
        {
            OrderStore store;
            QCOMPARE(store.open(app.storePath()), OrderStore::Status::Open);
            QCOMPARE(store.count(), 0);
            // HistoryModel reads through the lambda's database. An empty filter shows every entry,
            // so a row count of one means the initialisation entry is the whole history.
            HistoryModel history;
            history.setDatabase([&store] { return store.database(); });
            history.setFilter({});
            QCOMPARE(history.rowCount(), 1);
            QCOMPARE(history.entry(0).action, QStringLiteral("初始化"));
        }
        // No SQLite rollback journal is left beside the new store.
        QVERIFY(!QFileInfo::exists(app.storePath() + QStringLiteral("-journal")));

        // Whatever still runs before the process ends writes nothing of the old store back.
        app.colourPass();
        // Refreshes that may still run after initialisation, followed by destroying the
        // Application. The checks after them read the run folder's files directly, so they catch
        // any old orders or colours written back by these steps.
        app.mapRefresh();
        f.app.reset();
        // 0, not 2 and not -1: the file opens as a store and holds no orders.
        QCOMPARE(storedRows(f.run.path(QStringLiteral("库位数据.edb"))), 0);
        QCOMPARE(testenv::fileBytes(f.run.path(QStringLiteral("clor.ini"))),
                 testenv::fileBytes(f.run.path(QStringLiteral("dat/clor.ini"))));

        // The orders and their history as they were are kept, as before a restore.
        {
            // The kept copy's folder and its file share one name.
            const QString kept =
                f.run.path(QStringLiteral("备份/初始化前2008年6月26日10时/初始化前2008年6月26日10时.edb"));
            OrderStore store;
            QCOMPARE(store.open(kept), OrderStore::Status::Open);
            QCOMPARE(store.count(), 2);
            HistoryModel history;
            history.setDatabase([&store] { return store.database(); });
            history.setFilter({});
            // Two entries, the two orders stored in prepare. The kept copy has no initialisation
            // entry.
            QCOMPARE(history.rowCount(), 2);
        }

        // Users, settings and backups are as they were.
        QCOMPARE(testenv::fileBytes(f.run.path(QStringLiteral("ups.dat"))), QByteArray("users"));
        QCOMPARE(testenv::fileBytes(f.run.path(QStringLiteral("set.ini"))), settings);
        QVERIFY(QFileInfo(f.run.path(QStringLiteral("备份/2008年6月25日"))).isDir());

        // The next start shows an empty warehouse.
        f.fakes.dialogs.messages.clear();
        // A new Application over the same run folder, as on the next launch.
        Application &again = f.start();
        QCOMPARE(again.mainWindow()->orderList()->rowCount(), 0);
        // Every zone tile shows pure green, the colour used for a bin with no orders.
        for (const Bin &bin : bins())
            QCOMPARE(again.mainWindow()->zoneTile(bin.code)->colour(), packColour(0, 255, 0));
    }

    // Each row removes one template. coloursReset says whether the live colour table already
    // equals the template when the failure is reported.
    void failurePoints_data()
    {
        QTest::addColumn<QString>("missingTemplate");
        QTest::addColumn<bool>("coloursReset");
        QTest::newRow("colour table template missing") << "dat/clor.ini" << false;
        // With the store template gone, the colour table has already been reset when the command
        // fails. So the colour table is replaced before the store, and the colour template's
        // absence stops the command before either is touched.
        QTest::newRow("store template missing") << "dat/库位数据.edb" << true;
    }
    void failurePoints()
    {
        QFETCH(QString, missingTemplate);
        QFETCH(bool, coloursReset);
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QByteArray colours = testenv::fileBytes(app.colourTablePath());
        const QByteArray templateColours = testenv::fileBytes(f.run.path(QStringLiteral("dat/clor.ini")));
        // The removal must succeed, otherwise the row would run with the template still present.
        QVERIFY(QFile::remove(f.run.path(missingTemplate)));
        initialiseCommand(app);

        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        const auto &failed = f.fakes.dialogs.messages.last();
        QCOMPARE(failed.text, QStringLiteral("初始化失败！"));
        QCOMPARE(failed.title, platform::kDefaultMessageTitle);
        QCOMPARE(failed.icon, platform::Icon::None);
        QCOMPARE(f.fakes.quitter.quits, 0);
        QVERIFY(app.mainWindow());
        QCOMPARE(testenv::fileBytes(app.colourTablePath()), coloursReset ? templateColours : colours);
        // The program goes on with its orders: the store is open and holds them.
        QVERIFY(app.store().isOpen());
        QCOMPARE(app.store().count(), 2);
        // After a failure, a refresh recolours from the orders still held, so B8 reads red again
        // even in the row where the table was reset to the template.
        app.mapRefresh();
        QCOMPARE(platform::readProfileString(app.colourTablePath(), QStringLiteral("B8"), kColourKey), kRed);
    }

    // Without its safety copy, nothing is initialised.
    void safetyCopyFailureChangesNothing()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        QVERIFY(QDir(f.run.path(QStringLiteral("备份"))).removeRecursively());
        // A plain file now sits where the backup folder belongs, so no folder for the safety copy
        // can be made beneath it.
        QVERIFY(platform::writeFileAtomic(f.run.path(QStringLiteral("备份")), "not a folder"));
        const QByteArray colours = testenv::fileBytes(app.colourTablePath());
        initialiseCommand(app);
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        const QString said = f.fakes.dialogs.messages.last().text;
        // Only the start of the text is matched because the message goes on with detail. QVERIFY2
        // prints the whole text if the check fails.
        QVERIFY2(said.startsWith(QStringLiteral("初始化失败！无法保存初始化前的备份")), qPrintable(said));
        QCOMPARE(f.fakes.quitter.quits, 0);
        QCOMPARE(testenv::fileBytes(app.colourTablePath()), colours);
        QVERIFY(app.store().isOpen());
        QCOMPARE(app.store().count(), 2);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because a Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestInitialise)
#include "test_initialise.moc"
