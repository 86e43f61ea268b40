// The server's faults as the clerk reads them: a Chinese sentence naming the fault, the server's
// own words only on the line after it.

#include "binview/map/serverfault.h"

#include <QRegularExpression>
#include <QTest>

using namespace binview;

// Registers ServerFault so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(binview::ServerFault)

class TestServerFault : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a server message with the fault kind it must name and whether that fault
    // sends the clerk to the settings.
    void named_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<ServerFault>("fault");
        QTest::addColumn<bool>("needsSettings");
        const auto row = [](const char *name, const char *said, ServerFault fault, bool settings) {
            QTest::newRow(name) << QString::fromUtf8(said) << fault << settings;
        };
        row("wrong password",
            "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password "
            "authentication failed for user \"clerk\"\nQPSQL: Unable to connect",
            ServerFault::Login, true);
        row("no password", "fe_sendauth: no password supplied", ServerFault::Login, true);
        row("unknown user", "FATAL:  role \"clerk2\" does not exist", ServerFault::Login, true);
        row("unknown database", "FATAL:  database \"lager\" does not exist", ServerFault::Login, true);
        row("no rights on a table",
            "ERROR:  permission denied for table 数据库版本\n(42501) QPSQL: Unable to create "
            "query",
            ServerFault::Rights, true);
        row("no rights on the database", "FATAL:  permission denied for database \"lager\"", ServerFault::Rights, true);
        row("disk full", "ERROR:  could not extend file \"base/16384/16385\": No space left on device",
            ServerFault::DiskFull, false);
        row("server gone",
            "server closed the connection unexpectedly\n\tThis probably means the server terminated "
            "abnormally",
            ServerFault::Gone, false);
        row("refused", "connection to server at \"127.0.0.1\", port 5 failed: Connection refused", ServerFault::Gone,
            false);
        row("silent", "timeout expired", ServerFault::Gone, false);
        // A statement timeout counts as Gone, like a lost connection, not as Other.
        row("slow", "ERROR:  canceling statement due to statement timeout", ServerFault::Gone, false);
        // Whitespace alone is Gone, and named() then expects a single line, since there are no
        // server words to quote.
        row("no words", "  ", ServerFault::Gone, false);
        row("untrusted certificate",
            "connection to server at \"localhost\" (127.0.0.1), port 5432 failed: SSL error: certificate verify failed",
            ServerFault::Untrusted, false);
        row("certificate of another host",
            "connection to server at \"10.0.0.5\", port 5432 failed: server certificate for \"db\" does not match "
            "host name \"10.0.0.5\"",
            ServerFault::WrongHost, false);
        // The message spans two lines; only its first line is quoted back to the clerk.
        row("no authority's file",
            "connection to server at \"db\" (10.0.0.5), port 5432 failed: root certificate file \"/x/ca.crt\" does "
            "not exist\nEither provide the file or change sslmode to disable server certificate verification.",
            ServerFault::NoCaFile, true);
        row("no TLS on the server",
            "connection to server at \"db\" (10.0.0.5), port 5432 failed: server does not support SSL, but SSL was "
            "required",
            ServerFault::NoTls, false);
        row("no such TLS mode", "invalid sslmode value: \"sure\"", ServerFault::BadTlsMode, true);
        row("unknown", "ERROR:  something unforeseen", ServerFault::Other, false);
    }
    void named()
    {
        QFETCH(QString, said);
        QFETCH(ServerFault, fault);
        QFETCH(bool, needsSettings);
        QCOMPARE(serverFaultKind(said), fault);
        QCOMPARE(faultNeedsSettings(fault), needsSettings);

        // The first line is the clerk's, in Chinese; the server's words follow on one line.
        const QStringList lines = serverFaultText(said).split(u'\n');
        QVERIFY(!lines[0].isEmpty());
        // No Latin letter may appear on the first line, so none of the server's English leaks into
        // the clerk's sentence.
        QVERIFY2(!lines[0].contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(lines[0]));
        // This is the server's first non-empty line, trimmed; for the wrong-password row it ends
        // at the user name and drops the QPSQL line.
        const QString first = said.trimmed().section(u'\n', 0, 0).trimmed();
        if (first.isEmpty()) {
            QCOMPARE(lines.size(), 1);
        } else {
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[1], QStringLiteral("服务器：") + first);
        }
    }
};

QTEST_MAIN(TestServerFault)
#include "test_serverfault.moc"
