// A server store whose server is not there at start, or goes away mid-session: the clerk is told,
// nothing is half written, and the program connects again by itself.

#include "binview/map/storesettings.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"

#include "support/testenv.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace binview;

namespace {

// The server of this test alone (tests/support/pgcluster.sh), so that stopping it disturbs no
// other test. The reason it could not start, or empty.
QString cluster(const char *command)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral(PG_CLUSTER_SCRIPT), QString::fromLatin1(command),
                                   QStringLiteral(PG_FAULT_DIR), QString::number(PG_FAULT_PORT)});
    p.waitForFinished(60000);
    QFile reason(QStringLiteral(PG_FAULT_DIR "/unavailable"));
    if (reason.open(QIODevice::ReadOnly))
        return QString::fromUtf8(reason.readAll()).trimmed();
    return {};
}

OrderRecord order(const QString &orderNo, const QString &bin)
{
    OrderRecord r;
    r.orderNo = orderNo;
    r.bin = bin;
    r.quantity = 1;
    return r;
}

} // namespace

class TestServerFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { cluster("stop"); }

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
        QVERIFY(!app.store().add(order(QStringLiteral("X"), QStringLiteral("A1"))));
        QVERIFY(!QFile::exists(f.run.path(QStringLiteral("库位数据.edb"))));

        const QString why = cluster("start");
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + why));
        // Set up as a store, it is connected to by itself within a few seconds.
        QVERIFY(OrderStore::createEmpty(server.locator()));
        QTRY_VERIFY_WITH_TIMEOUT(app.store().isOpen(), 5000);
        QVERIFY(app.store().add(order(QStringLiteral("O1"), QStringLiteral("A1"))));

        // The server goes away mid-session: a write fails and says so, and nothing of it stays.
        cluster("pause");
        QVERIFY(!app.store().add(order(QStringLiteral("O2"), QStringLiteral("B2"))));
        QVERIFY2(app.store().errorText().contains(QStringLiteral("订单数据库服务器")),
                 qPrintable(app.store().errorText()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.store().isOpen(), 5000);

        QVERIFY(cluster("start").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(app.store().isOpen(), 5000);
        QCOMPARE(app.store().count(), 1);
        QCOMPARE(app.store().rows().front().orderNo, QStringLiteral("O1"));
    }
};

QTEST_MAIN(TestServerFaults)
#include "test_serverfaults.moc"
