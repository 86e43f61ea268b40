// The connection to the order server encrypted as the settings say: "加密方式" (libpq's sslmode)
// and "根证书" (the authority that signs the server's certificate). Against a server of this test
// alone with TLS on and a certificate made for it.

#include "binview/map/serverfault.h"
#include "binview/map/storesettings.h"
#include "map/storecases.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/pgcontrol.h"

#include <QTest>

namespace {

// The script and TLS folder come from the build; run() returns an error text that is empty on
// success, which is how initTestCase chains its steps, and listening() gives the port for every
// connection.
const testenv::ClusterControl kCluster{QStringLiteral(PG_CLUSTER_SCRIPT), QStringLiteral(PG_TLS_DIR), PG_TLS_PORT, 5};

} // namespace

class TestServerTls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Any failure is left in why, and connects then skips every row with that text.
    void initTestCase()
    {
        why = kCluster.run("start");
        if (why.isEmpty())
            why = kCluster.run("tls");
        if (why.isEmpty()) {
            platform::ServerAddress a;
            a.host = QStringLiteral("127.0.0.1");
            a.port = kCluster.listening();
            a.user = QStringLiteral("postgres");
            a.database = QStringLiteral("postgres");
            // A failed creation that gives no reason still gets a text here, so why cannot stay
            // empty.
            if (!OrderStore::createEmpty(a.locator(), &why) && why.isEmpty())
                why = QStringLiteral("the store was not made");
        }
    }
    // The cluster is stopped even when starting it failed.
    void cleanupTestCase() { kCluster.run("stop"); }

    // The settings file's keys reach the locator and back, a relative authority's file taken
    // from the settings' folder; without them the locator is what it always was.
    void settingsNameTheTls()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("set.ini"));
        platform::ServerAddress plain;
        plain.host = QStringLiteral("db");
        plain.user = QStringLiteral("clerk");
        plain.database = QStringLiteral("binview");
        QVERIFY(writeServerSettings(file, plain));
        // Without TLS keys the locator has the default port 5432 and no TLS parameters.
        QCOMPARE(readServerSettings(file)->locator(), QStringLiteral("postgresql://clerk@db:5432/binview"));

        // The file is written in the code page with CRLF line ends, and the relative path with a
        // space and an ampersand shows that it is resolved against the settings folder and
        // survives the locator intact.
        QVERIFY(platform::writeFileAtomic(
            file, platform::toCodePage(QStringLiteral("[订单数据库]\r\n主机=db\r\n用户=clerk\r\n数据库=binview\r\n"
                                                      "加密方式=verify-full\r\n根证书=证书 目录/ca&1.crt\r\n"))));
        const std::optional<platform::ServerAddress> read = readServerSettings(file);
        QVERIFY(read);
        QCOMPARE(read->tlsMode, QStringLiteral("verify-full"));
        const QString ca = dir.filePath(QStringLiteral("证书 目录/ca&1.crt"));
        QCOMPARE(read->caFile, ca);
        const std::optional<platform::ServerAddress> back = platform::ServerAddress::fromLocator(read->locator());
        QVERIFY(back);
        QCOMPARE(back->tlsMode, QStringLiteral("verify-full"));
        QCOMPARE(back->caFile, ca);
        QCOMPARE(back->host, QStringLiteral("db"));
        QCOMPARE(back->database, QStringLiteral("binview"));

        // Writing the read address and reading it again gives the same locator, so the TLS keys
        // survive a write.
        QVERIFY(writeServerSettings(file, *read));
        QCOMPARE(readServerSettings(file)->locator(), read->locator());
    }

    // An empty faults list means the store must open; with more than one entry, the error text may
    // begin with any of the listed faults.
    void connects_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ca");
        // The fault the clerk is told of, or none when the store opens.
        QTest::addColumn<QList<int>>("faults");
        const QString authority = QStringLiteral(PG_TLS_DIR "/ca.crt");
        const QString other = QStringLiteral(PG_TLS_DIR "/other-ca.crt");
        const QString localhost = QStringLiteral("localhost");
        // With no mode and no authority the connection opens, and the check in connects still
        // requires it to be encrypted.
        QTest::newRow("as before: any certificate")
            << QStringLiteral("127.0.0.1") << QString() << QString() << QList<int>{};
        QTest::newRow("verify-full with the authority") << localhost << "verify-full" << authority << QList<int>{};
        QTest::newRow("verify-full, another authority")
            << localhost << "verify-full" << other << QList<int>{int(ServerFault::Untrusted)};
        QTest::newRow("verify-full, no authority's file")
            << localhost << "verify-full" << QStringLiteral(PG_TLS_DIR "/none.crt")
            << QList<int>{int(ServerFault::NoCaFile)};
        QTest::newRow("verify-full, the default authority (none here)")
            << localhost << "verify-full" << QString()
            << QList<int>{int(ServerFault::NoCaFile), int(ServerFault::Untrusted)};
        QTest::newRow("verify-full, another host name")
            << QStringLiteral("127.0.0.1") << "verify-full" << authority << QList<int>{int(ServerFault::WrongHost)};
        QTest::newRow("verify-ca, another host name")
            << QStringLiteral("127.0.0.1") << "verify-ca" << authority << QList<int>{};
        QTest::newRow("no such mode") << localhost << "sure" << authority << QList<int>{int(ServerFault::BadTlsMode)};
    }
    void connects()
    {
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server with TLS: ") + why));
        QFETCH(QString, host);
        QFETCH(QString, mode);
        QFETCH(QString, ca);
        QFETCH(QList<int>, faults);
        platform::ServerAddress a;
        a.host = host;
        a.port = kCluster.listening();
        a.user = QStringLiteral("postgres");
        a.database = QStringLiteral("postgres");
        a.tlsMode = mode;
        a.caFile = ca;
        OrderStore store;
        const OrderStore::Status status = store.open(a.locator());
        if (faults.isEmpty()) {
            QVERIFY2(status == OrderStore::Status::Open, qPrintable(store.errorText()));
            QSqlQuery q(store.database());
            // pg_stat_ssl for this session's own backend shows whether this connection itself is
            // encrypted.
            QVERIFY(q.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")) && q.next());
            QVERIFY(q.value(0).toBool());
            return;
        }
        QVERIFY(status != OrderStore::Status::Open);
        const QString said = store.errorText();
        bool named = false;
        for (const int fault : faults)
            named = named || said.startsWith(serverFaultText(ServerFault(fault), {}));
        QVERIFY2(named, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("\n服务器：")), qPrintable(said));
    }

private:
    // Empty while the TLS cluster and its store are ready; initTestCase sets it and connects reads
    // it.
    QString why;
};

QTEST_MAIN(TestServerTls)
#include "test_servertls.moc"
