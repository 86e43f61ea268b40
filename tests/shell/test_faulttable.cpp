// The window against a server that accepts and never answers and a network that swallows what it
// carries: the window's thread never goes 250 ms without turning, at the start, while the fault
// lasts and on the way back; the offline mark shows, writes are refused with its text at once, and
// the program connects again by itself once the fault ends.

#include "binview/map/storesettings.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/offlinemark.h"

#include "support/pgtest.h"
#include "support/stallclock.h"
#include "support/tcpproxy.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTest>

using namespace binview;
using testenv::longestStall;
using Mode = testenv::TcpProxy::Mode;

Q_DECLARE_METATYPE(testenv::TcpProxy::Mode)

namespace {

constexpr qint64 kLongestStall = 250;

bool markShown(Application &app)
{
    auto *m = app.mainWindow()->findChild<OfflineMark *>(QStringLiteral("离线标记"));
    return m && m->isVisible();
}

bool connected(Application &app)
{
    return app.store().isOpen() && !markShown(app);
}

// Turns the window for ms, checking it never stalls; stops early once done() holds.
#define EXPECT_TURNING(ms, done)                                                                                       \
    do {                                                                                                               \
        const qint64 stall = longestStall(ms, done);                                                                   \
        QVERIFY2(stall < kLongestStall, qPrintable(QStringLiteral("stalled %1 ms").arg(stall)));                       \
    } while (false)

} // namespace

class TestFaultTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverSilentAtStart()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        testenv::TcpProxy proxy(db.host(), db.port());
        proxy.setMode(Mode::Silent);
        testenv::BinviewFixture f;
        QVERIFY(testenv::nameServer(f, db, proxy.port()));

        // Opening gives up after the connection's limit, before the window shows, and says so.
        QElapsedTimer opening;
        opening.start();
        Application &app = f.start();
        qInfo("silent server: the window opened in %lld ms", opening.elapsed());
        QVERIFY2(opening.elapsed() < 3000, qPrintable(QString::number(opening.elapsed())));
        QVERIFY(!app.store().isOpen());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QVERIFY2(f.fakes.dialogs.messages[0].text.contains(QStringLiteral("无法连接订单数据库服务器")),
                 qPrintable(f.fakes.dialogs.messages[0].text));
        EXPECT_TURNING(6000, [&] { return markShown(app); });
        QVERIFY(markShown(app));
        // Asked again and again, each time in vain, and never waited for.
        EXPECT_TURNING(6000, {});
        QVERIFY(proxy.connections() >= 2);

        proxy.setMode(Mode::Forwarding);
        EXPECT_TURNING(15000, [&] { return connected(app); });
        QVERIFY(connected(app));
        QVERIFY(app.store().add(testenv::plainOrder(QStringLiteral("O1"), QStringLiteral("A1"))));
        QCOMPARE(f.fakes.dialogs.messages.size(), 1); // no box on the way back
    }

    void faultWhileConnected_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("server turns silent") << Mode::Silent;
        QTest::newRow("black hole") << Mode::BlackHole;
    }

    void faultWhileConnected()
    {
        QFETCH(Mode, mode);
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        testenv::TcpProxy proxy(db.host(), db.port());
        testenv::BinviewFixture f;
        QVERIFY(testenv::nameServer(f, db, proxy.port()));
        Application &app = f.start();
        QVERIFY(app.store().isOpen());
        QVERIFY(app.store().add(testenv::plainOrder(QStringLiteral("O1"), QStringLiteral("A1"))));

        proxy.setMode(mode);
        QElapsedTimer fault;
        fault.start();
        EXPECT_TURNING(15000, [&] { return markShown(app); });
        QVERIFY(markShown(app));
        qInfo("offline mark after %lld ms", fault.elapsed());
        EXPECT_TURNING(4000, {}); // the fault goes on for a while

        // Offline: a write is refused at once, with the mark's words.
        QElapsedTimer writing;
        writing.start();
        QVERIFY(!app.store().add(testenv::plainOrder(QStringLiteral("O2"), QStringLiteral("B2"))));
        QVERIFY2(writing.elapsed() < kLongestStall, qPrintable(QString::number(writing.elapsed())));
        QVERIFY2(app.store().errorText().startsWith(QStringLiteral("离线：库位图停在 ")),
                 qPrintable(app.store().errorText()));

        proxy.setMode(Mode::Forwarding);
        QElapsedTimer back;
        back.start();
        EXPECT_TURNING(20000, [&] { return connected(app); });
        QVERIFY(connected(app));
        qInfo("connected again %lld ms after the fault ended", back.elapsed());
        QCOMPARE(app.store().count(), 1);
        QVERIFY(app.store().add(testenv::plainOrder(QStringLiteral("O3"), QStringLiteral("C3"))));
        QCOMPARE(f.fakes.dialogs.messages.size(), 0);
    }
};

QTEST_MAIN(TestFaultTable)
#include "test_faulttable.moc"
