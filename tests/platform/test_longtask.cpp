// Long work on a thread of its own: the window's thread goes on taking its events, the percent
// rises, a cancel reaches the work (and the server statement it runs), and the progress window
// follows the work to its end.

#include "platform/longtask.h"
#include "platform/progresswindow.h"
#include "platform/qtseams.h"
#include "platform/recordfile.h"
#include "platform/testing/fakeseams.h"

#include "support/pgtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace platform;

namespace {

// Steps of 10 percent, each a little while long; stops (false) when cancelled.
bool steps(LongWork &work, int stepMs = 0)
{
    for (int p = 0; p <= 100; p += 10) {
        work.setPercent(p);
        if (work.cancelled())
            return false;
        QThread::msleep(static_cast<unsigned long>(stepMs));
    }
    return true;
}

} // namespace

class TestLongTask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // How a work ends, with and without a cancel at a given point; the percent never goes back.
    void endsAndPercents_data()
    {
        QTest::addColumn<bool>("cancellable");
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("lastPercent");
        QTest::newRow("done") << true << -1 << false << int(LongTaskEnd::Done) << 100;
        QTest::newRow("cancelled at 50") << true << 50 << false << int(LongTaskEnd::Cancelled) << 50;
        QTest::newRow("no cancel button: runs on") << false << 50 << false << int(LongTaskEnd::Done) << 100;
        QTest::newRow("failed") << true << -1 << true << int(LongTaskEnd::Failed) << 100;
    }
    void endsAndPercents()
    {
        QFETCH(bool, cancellable);
        QFETCH(int, cancelAt);
        QFETCH(bool, fails);
        QFETCH(int, end);
        QFETCH(int, lastPercent);
        testing::FakeDialogs dialogs;
        dialogs.cancelAt.push_back(cancelAt < 0 ? std::nullopt : std::optional<int>(cancelAt));
        QThread *worker = nullptr;
        const LongTaskEnd result = runLongTask(
            dialogs, nullptr, {QStringLiteral("标题"), QStringLiteral("正在做"), cancellable}, [&](LongWork &work) {
                worker = QThread::currentThread();
                return steps(work, 1) && !fails;
            });
        QCOMPARE(int(result), end);
        QVERIFY(worker && worker != QThread::currentThread());
        QCOMPARE(dialogs.progress.size(), 1);
        const testing::ProgressRecord &shown = dialogs.progress.first();
        QCOMPARE(shown.title, QStringLiteral("标题"));
        QCOMPARE(shown.label, QStringLiteral("正在做"));
        QCOMPARE(shown.cancellable, cancellable);
        QCOMPARE(shown.percents.first(), 0);
        QCOMPARE(shown.percents.last(), lastPercent);
        QVERIFY(std::is_sorted(shown.percents.begin(), shown.percents.end()));
        QCOMPARE(shown.cancelled, end == int(LongTaskEnd::Cancelled));
    }

    // While the work takes its time, the window's timers keep firing.
    void windowAnswersMeanwhile()
    {
        testing::FakeDialogs dialogs;
        QElapsedTimer since;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
        tick.start(10);
        since.start();
        runLongTask(dialogs, nullptr, {}, [](LongWork &work) { return steps(work, 60); });
        tick.stop();
        QVERIFY2(longest < 250, qPrintable(QString::number(longest)));
        QVERIFY(dialogs.progress.first().longestPauseMs < 250);
    }

    // The real window: the bar follows the work, the cancel button asks it to stop and says so,
    // Esc does the same, and the window closes only once the work is finished.
    void progressWindowFollowsTheWork()
    {
        QtDialogs dialogs;
        QString labelAfterCancel;
        int barSeen = -1;
        bool buttonDisabled = false;
        bool stillOpenAfterEsc = false;
        QTimer::singleShot(150, [&] {
            auto *window = qobject_cast<ProgressWindow *>(QApplication::activeModalWidget());
            QVERIFY(window);
            barSeen = window->findChild<QProgressBar *>(QStringLiteral("进度条"))->value();
            auto *cancel = window->findChild<QPushButton *>(QStringLiteral("按钮取消进度"));
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            cancel->click();
            labelAfterCancel = window->findChild<QLabel *>(QStringLiteral("进度说明"))->text();
            buttonDisabled = !cancel->isEnabled();
            QTest::keyClick(window, Qt::Key_Escape);
            stillOpenAfterEsc = window->isVisible();
        });
        const LongTaskEnd end = runLongTask(
            dialogs, nullptr, {QStringLiteral("导出"), QStringLiteral("正在导出"), true}, [](LongWork &work) {
                work.setPercent(30);
                while (!work.cancelled())
                    QThread::msleep(5);
                QThread::msleep(200); // undoing takes a while
                return false;
            });
        QCOMPARE(int(end), int(LongTaskEnd::Cancelled));
        QCOMPARE(barSeen, 30);
        QCOMPARE(labelAfterCancel, QStringLiteral("正在取消……"));
        QVERIFY(buttonDisabled);
        QVERIFY(stillOpenAfterEsc);
        QVERIFY(!QApplication::activeModalWidget());

        // Without a cancel button, Esc does nothing.
        bool hasButton = true;
        QTimer::singleShot(100, [&] {
            QWidget *window = QApplication::activeModalWidget();
            QVERIFY(window);
            hasButton = window->findChild<QPushButton *>() != nullptr;
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QCOMPARE(int(runLongTask(dialogs, nullptr, {}, [](LongWork &work) { return steps(work, 30); })),
                 int(LongTaskEnd::Done));
        QVERIFY(!hasButton);
    }

    // A server connection opened for long work has no statement limit (the window's own have
    // theirs), and the clerk's cancel stops its statement at once, its transaction undone.
    void serverStatementUnlimitedAndCancelled()
    {
        testenv::ServerDatabase server(testenv::ServerDatabase::Kind::Empty);
        SKIP_WITHOUT_SERVER(server);
        constexpr qint32 id = 7;
        QVERIFY(server
                    .exec(QStringLiteral("CREATE TABLE \"%1\" (application integer, version integer); "
                                         "INSERT INTO \"%1\" VALUES (%2, 1); CREATE TABLE t (n integer)")
                              .arg(kServerVersionTable)
                              .arg(id))
                    .isEmpty());
        auto timeoutOf = [](RecordFile &file) {
            QSqlQuery q(file.database());
            return q.exec(QStringLiteral("SHOW statement_timeout")) && q.next() ? q.value(0).toString() : QString();
        };
        RecordFile window(id);
        QCOMPARE(window.open(server.locator()), RecordFile::Status::Open);
        QCOMPARE(timeoutOf(window), QStringLiteral("4s"));

        testing::FakeDialogs dialogs;
        QElapsedTimer sinceHalf;
        dialogs.whileFollowing = [&sinceHalf](LongWork &work) {
            if (work.percent() >= 50 && !sinceHalf.isValid())
                sinceHalf.start();
            if (sinceHalf.isValid() && sinceHalf.elapsed() > 300)
                work.cancel();
        };
        QString timeout;
        qint64 statementMs = -1;
        const LongTaskEnd end = runLongTask(dialogs, nullptr, {{}, {}, true}, [&](LongWork &work) {
            RecordFile file(id);
            if (file.open(server.locator()) != RecordFile::Status::Open)
                return false;
            timeout = timeoutOf(file);
            QSqlDatabase db = file.database();
            QSqlQuery q(db);
            if (!db.transaction() || !q.exec(QStringLiteral("INSERT INTO t VALUES (1)")))
                return false;
            work.setPercent(50);
            QElapsedTimer took;
            took.start();
            const bool slept = q.exec(QStringLiteral("SELECT pg_sleep(30)"));
            statementMs = took.elapsed();
            db.rollback();
            return slept;
        });
        QCOMPARE(int(end), int(LongTaskEnd::Cancelled));
        QCOMPARE(timeout, QStringLiteral("0"));
        QVERIFY2(statementMs >= 250 && statementMs < 3000, qPrintable(QString::number(statementMs)));
        QSqlQuery q(window.database());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The server stopped the statement too: no backend of the database still sleeps.
        QTRY_VERIFY_WITH_TIMEOUT(q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE query LIKE "
                                                       "'SELECT pg_sleep%'")) &&
                                     q.next() && q.value(0).toInt() == 0,
                                 3000);
    }
};

QTEST_MAIN(TestLongTask)
#include "test_longtask.moc"
