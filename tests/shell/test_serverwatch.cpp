// The window and a server that goes silent: the window's thread keeps turning, the map stays with
// a mark saying since when, writes are refused at once or within their limit with nothing half
// written, and the program connects again by itself. Faults that waiting does not mend are named
// and not retried.

#include "binview/map/storesettings.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/offlinemark.h"
#include "platform/dates.h"

#include "support/pgtest.h"
#include "support/stallclock.h"
#include "support/tcpproxy.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <functional>

using namespace binview;

namespace {

OfflineMark *mark(Application &app)
{
    return app.mainWindow()->findChild<OfflineMark *>(QStringLiteral("离线标记"));
}

bool markShown(Application &app)
{
    OfflineMark *m = mark(app);
    return m && m->isVisible();
}

// Times one write; the store's answer, refused or not.
std::optional<qint64> timedAdd(Application &app, const OrderRecord &r, qint64 *ms)
{
    QElapsedTimer clock;
    clock.start();
    const std::optional<qint64> id = app.store().add(r);
    *ms = clock.elapsed();
    return id;
}

} // namespace

class TestServerWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void proxyGoesSilent()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        testenv::TcpProxy proxy(db.host(), db.port());
        testenv::BinviewFixture f;
        QVERIFY(testenv::nameServer(f, db, proxy.port()));
        Application &app = f.start();
        QVERIFY(app.store().isOpen());
        QVERIFY(app.store().add(testenv::plainOrder(QStringLiteral("O1"), QStringLiteral("A1"))));
        app.mapRefresh();
        const QString since = f.fakes.clock.now().toString(QStringLiteral("HH:mm"));

        proxy.setForwarding(false);
        const qint64 stall = testenv::longestStall(15000, [&] { return markShown(app); });
        qInfo("proxy silent: the window went %lld ms at most without turning", stall);
        QVERIFY2(stall < 250, qPrintable(QString::number(stall)));
        QVERIFY(markShown(app));
        QCOMPARE(mark(app)->text(), QStringLiteral("离线：库位图停在 ") + since);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("A1")), QStringLiteral("蓝色")); // the map stays

        // Offline: a write is refused at once, saying so.
        qint64 ms = 0;
        QVERIFY(!timedAdd(app, testenv::plainOrder(QStringLiteral("O2"), QStringLiteral("B2")), &ms));
        QVERIFY2(ms < 250, qPrintable(QString::number(ms)));
        QVERIFY2(app.store().errorText().startsWith(QStringLiteral("离线：库位图停在 ") + since + u'\n'),
                 qPrintable(app.store().errorText()));
        QVERIFY2(app.store().errorText().contains(QStringLiteral("无法连接订单数据库服务器")),
                 qPrintable(app.store().errorText()));

        // Back by itself, without a box, and the map is current again.
        proxy.setForwarding(true);
        QVERIFY(testenv::longestStall(15000, [&] { return app.store().isOpen() && !markShown(app); }) < 250);
        QVERIFY(app.store().isOpen());
        QVERIFY(!markShown(app));
        QCOMPARE(app.store().count(), 1);
        QCOMPARE(f.fakes.dialogs.messages.size(), 0);
    }

    void backendStopped()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        testenv::BinviewFixture f;
        QVERIFY(testenv::nameServer(f, db));
        Application &app = f.start();
        QVERIFY(app.store().isOpen());
        QVERIFY(app.store().add(testenv::plainOrder(QStringLiteral("O1"), QStringLiteral("A1"))));
        QSqlQuery q(app.store().database());
        QVERIFY(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
        const pid_t backend = q.value(0).toInt();
        q.finish();

        // The window's own server process stops; the window does not wait for it while idle.
        QCOMPARE(kill(backend, SIGSTOP), 0);
        struct Resume {
            pid_t pid;
            ~Resume() { kill(pid, SIGCONT); }
        } resume{backend};
        const qint64 stall = testenv::longestStall(2500);
        qInfo("backend stopped: the window went %lld ms at most without turning", stall);
        QVERIFY2(stall < 250, qPrintable(QString::number(stall)));

        // A write waits no longer than its limit and says why in Chinese.
        qint64 ms = 0;
        QVERIFY(!timedAdd(app, testenv::plainOrder(QStringLiteral("O2"), QStringLiteral("B2")), &ms));
        qInfo("backend stopped: a write failed after %lld ms", ms);
        QVERIFY2(ms < 7000, qPrintable(QString::number(ms)));
        QVERIFY2(app.store().errorText().startsWith(QStringLiteral("无法连接订单数据库服务器")),
                 qPrintable(app.store().errorText()));

        // A new connection is made at once; nothing of the failed write is there.
        QTRY_VERIFY_WITH_TIMEOUT(app.store().checkConnection(), 3000);
        kill(backend, SIGCONT);
        QCOMPARE(app.store().count(), 1);
        QVERIFY(app.store().add(testenv::plainOrder(QStringLiteral("O3"), QStringLiteral("C3"))));
    }

    void laterProgramsStore()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        QVERIFY(OrderStore::createEmpty(db.locator()));
        QCOMPARE(db.exec(QStringLiteral("UPDATE \"数据库版本\" SET version = version + 1")), QString());
        testenv::TcpProxy proxy(db.host(), db.port());
        testenv::BinviewFixture f;
        QVERIFY(testenv::nameServer(f, db, proxy.port()));

        Application &app = f.start();
        QVERIFY(!app.store().isOpen());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QVERIFY2(f.fakes.dialogs.messages[0].text.contains(QStringLiteral("订单数据库的版本比本程序新")),
                 qPrintable(f.fakes.dialogs.messages[0].text));
        QTest::qWait(500);
        const int asked = proxy.connections();
        QVERIFY(testenv::longestStall(2500) < 250);
        QCOMPARE(proxy.connections(), asked);
        QVERIFY(!app.store().isOpen());
    }

    void loginWithoutRights()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        QVERIFY(OrderStore::createEmpty(db.locator()));
        const QString role = db.name() + QStringLiteral("_clerk");
        QCOMPARE(db.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)), QString());
        struct DropRole {
            const testenv::ServerDatabase &db;
            QString role;
            ~DropRole() { db.exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role)); }
        } drop{db, role};
        testenv::TcpProxy proxy(db.host(), db.port());
        testenv::BinviewFixture f;
        QVERIFY(testenv::nameServer(f, db, proxy.port(), role));

        Application &app = f.start();
        QVERIFY(!app.store().isOpen());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const QString said = f.fakes.dialogs.messages[0].text;
        QVERIFY2(said.contains(QStringLiteral("这个登录没有使用订单数据库的权限")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("服务器：")), qPrintable(said));
        QVERIFY(markShown(app));

        // Not asked again and again: the window's open and the watch's first question, no more.
        QTest::qWait(500);
        const int asked = proxy.connections();
        QVERIFY(testenv::longestStall(2500) < 250);
        QCOMPARE(proxy.connections(), asked);

        // Rights given and the settings saved again: connected without a restart.
        QCOMPARE(db.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1; "
                                        "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1")
                             .arg(role)),
                 QString());
        QTest::qWait(20); // a later modification time
        QVERIFY(testenv::nameServer(f, db, proxy.port(), role));
        QTRY_VERIFY_WITH_TIMEOUT(app.store().isOpen(), 5000);
        QVERIFY(!markShown(app));
    }
};

QTEST_MAIN(TestServerWatch)
#include "test_serverwatch.moc"
