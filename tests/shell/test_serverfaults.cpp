// A server store whose server is not there at start, or goes away mid-session: the clerk is told,
// nothing is half written, and the program connects again by itself.

#include "binview/map/storesettings.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"

#include "support/pgcontrol.h"
#include "support/testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace binview;

namespace {

// The server of this test alone, so that stopping it disturbs no other test.
const testenv::ClusterControl kCluster{QStringLiteral(PG_CLUSTER_SCRIPT), QStringLiteral(PG_FAULT_DIR), PG_FAULT_PORT};

} // namespace

class TestServerFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { kCluster.run("stop"); }

    void unreachableAtStartThenLostMidSession()
    {
        testenv::BinviewFixture f;
        platform::ServerAddress server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = PG_FAULT_PORT;
        server.user = QStringLiteral("postgres");
        server.database = QStringLiteral("postgres");
        QVERIFY(writeServerSettings(f.run.path(QStringLiteral("set.ini")), server));

        // No server yet: a message naming it, an empty map, no store file as a stand-in.
        Application &app = f.start();
        QVERIFY(!app.store().isOpen());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QVERIFY2(f.fakes.dialogs.messages[0].text.contains(server.locator()),
                 qPrintable(f.fakes.dialogs.messages[0].text));
        QCOMPARE(app.store().count(), 0);
        QVERIFY(!app.store().add(testenv::plainOrder(QStringLiteral("X"), QStringLiteral("A1"))));
        QVERIFY(!QFile::exists(f.run.path(QStringLiteral("库位数据.edb"))));

        const QString why = kCluster.run("start");
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + why));
        // Set up as a store, it is connected to by itself within a few seconds.
        QVERIFY(OrderStore::createEmpty(server.locator()));
        QTRY_VERIFY_WITH_TIMEOUT(app.store().isOpen(), 5000);
        QVERIFY(app.store().add(testenv::plainOrder(QStringLiteral("O1"), QStringLiteral("A1"))));

        // The server goes away mid-session: a write fails and says so, and nothing of it stays.
        kCluster.run("pause");
        QVERIFY(!app.store().add(testenv::plainOrder(QStringLiteral("O2"), QStringLiteral("B2"))));
        QVERIFY2(app.store().errorText().contains(QStringLiteral("订单数据库服务器")),
                 qPrintable(app.store().errorText()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.store().isOpen(), 5000);

        QVERIFY(kCluster.run("start").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(app.store().isOpen(), 5000);
        QCOMPARE(app.store().count(), 1);
        QCOMPARE(app.store().rows().front().orderNo, QStringLiteral("O1"));
    }
};

QTEST_MAIN(TestServerFaults)
#include "test_serverfaults.moc"
