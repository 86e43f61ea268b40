// The web board without a browser: what each address answers, the key, the search, and a stored
// order reaching an open page's live channel.

#include "binview/map/bins.h"
#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "binview/web/boardaddress.h"
#include "binview/web/boardserver.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include "support/mapstore.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

using namespace binview;

namespace {

const QDateTime kNow(QDate(2008, 6, 26), QTime(10, 0));
const double kDay = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));

// Members are built in declaration order: the store, then the map over it, then the server over
// both, because map and server take s.store. The constructor body then starts on a loopback port
// chosen by the system. ok holds the start result, and an empty key builds a board without a key.
struct Board {
    explicit Board(const QString &key = QStringLiteral("k1"))
    {
        BoardAddress address{QHostAddress(QHostAddress::LocalHost), 0, key};
        ok = server.start(address);
    }
    testenv::MapStore s;
    MapModel map{s.store};
    BoardServer server{map, s.store, [] { return kNow; }};
    bool ok = false;
};

// status stays 0 when no header block arrived before the connection closed or the five-second
// limit passed.
struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One request as bytes on the wire; the answer, or status 0 when the connection closed without one.
Reply exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(request);
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    Reply reply;
    while (timer.elapsed() < 5000) {
        // The socket's own waits would starve the server, which runs on this thread's loop.
        QTest::qWait(5);
        got += socket.readAll();
        // The header block ends at the first blank line. The body length comes from
        // Content-Length, and a missing header counts as 0, so a reply without a body is complete
        // as soon as its headers are.
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end >= 0) {
            reply.head = got.left(end);
            const QList<QByteArray> lines = reply.head.split('\n');
            // The status is the second word of the first line, for example "HTTP/1.1 403
            // Forbidden" gives 403.
            reply.status = lines.value(0).split(' ').value(1).toInt();
            qsizetype length = 0;
            for (const QByteArray &line : lines) {
                // The match ignores case; mid(15) skips the 15 characters of "content-length:"
                // before the number.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The body is complete once enough bytes follow the blank line. For example, end 100
            // and length 20 need at least 124 bytes received.
            if (got.size() - end - 4 >= length) {
                reply.body = got.mid(end + 4, length);
                return reply;
            }
        }
        // If the server closes early, the loop stops, and the head and status already parsed are
        // still returned, without the body.
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    return reply;
}

Reply get(quint16 port, const QByteArray &target)
{
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

// Searches the "bins" array for the code by linear scan. An absent bin or a body that is not JSON
// gives an empty object, whose "orders" reads as 0.
QJsonObject binOf(const QByteArray &board, const QString &code)
{
    for (const QJsonValue v : QJsonDocument::fromJson(board).object().value(QStringLiteral("bins")).toArray()) {
        if (v.toObject().value(QStringLiteral("code")).toString() == code)
            return v.toObject();
    }
    return {};
}

} // namespace

class TestBoardServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        // This local lambda only builds the request bytes, and inside this function it hides the
        // get helper.
        const auto get = [](const char *target) {
            return QByteArray("GET ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        };
        QTest::newRow("page") << get("/?key=k1") << 200 << QByteArray("text/html");
        QTest::newRow("script without key") << get("/board.js") << 200 << QByteArray("text/javascript");
        QTest::newRow("style without key") << get("/board.css") << 200 << QByteArray("text/css");
        QTest::newRow("board") << get("/board?key=k1") << 200 << QByteArray("application/json");
        QTest::newRow("search") << get("/search?q=SO&key=k1") << 200 << QByteArray("application/json");
        QTest::newRow("page without key") << get("/") << 403 << QByteArray();
        QTest::newRow("board without key") << get("/board") << 403 << QByteArray();
        QTest::newRow("wrong key") << get("/board?key=k2") << 403 << QByteArray();
        QTest::newRow("search without key") << get("/search?q=SO") << 403 << QByteArray();
        QTest::newRow("unknown path") << get("/set.ini?key=k1") << 404 << QByteArray();
        QTest::newRow("resource folder") << get("/page/index.html?key=k1") << 404 << QByteArray();
        // Paths that climb out with "..", written plainly or percent-encoded, must be refused with
        // 400 before any file lookup.
        QTest::newRow("dot dot") << get("/../set.ini?key=k1") << 400 << QByteArray();
        QTest::newRow("encoded dot dot") << get("/%2e%2e/%2e%2e/etc/passwd?key=k1") << 400 << QByteArray();
        QTest::newRow("post") << QByteArray("POST /board?key=k1 HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}")
                              << 405 << QByteArray();
        QTest::newRow("no host") << QByteArray("GET /board?key=k1 HTTP/1.1\r\n\r\n") << 400 << QByteArray();
        // A header block of about 20 KiB must be refused with status 431.
        QTest::newRow("headers too large")
            << QByteArray("GET /board?key=k1 HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(20 * 1024, 'a') + "\r\n\r\n")
            << 431 << QByteArray();
        // /live answers only a GET carrying the WebSocket upgrade headers. A plain GET or a POST
        // gets 400, and an upgrade without the key gets 403.
        QTest::newRow("live without upgrade") << get("/live?key=k1") << 400 << QByteArray();
        QTest::newRow("live by post")
            << QByteArray("POST /live?key=k1 HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                          "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n")
            << 400 << QByteArray();
        QTest::newRow("live without key")
            << QByteArray("GET /live HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                          "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n")
            << 403 << QByteArray();
        QTest::newRow("head") << QByteArray("HEAD /board?key=k1 HTTP/1.1\r\nHost: x\r\n\r\n") << 405 << QByteArray();
        QTest::newRow("delete") << QByteArray("DELETE /board?key=k1 HTTP/1.1\r\nHost: x\r\n\r\n") << 405
                                << QByteArray();
    }
    // Only its own few resources, each refused without the key where it tells of the store,
    // and nothing that would change anything.
    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        // Each row gets a fresh board and store, so no row depends on the requests of another.
        Board b;
        QVERIFY(b.ok);
        testenv::addOrder(b.s.store, QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("M1"), 1, kDay,
                          kDay + 1);
        // The record count is compared after the request, to prove that no request, including POST
        // and DELETE, changed the store.
        const int records = b.s.store.count();
        const Reply reply = exchange(b.server.port(), request);
        QCOMPARE(reply.status, status);
        // The header must contain exactly "Content-Type: " followed by the type, so a different
        // spelling or case of the header name fails.
        if (!type.isEmpty())
            QVERIFY2(reply.head.contains("Content-Type: " + type), reply.head.constData());
        if (status == 200)
            QVERIFY(!reply.body.isEmpty());
        QCOMPARE(b.s.store.count(), records);
    }

    // Huge headers are refused, and the board serves on.
    void hugeHeaders()
    {
        Board b;
        QVERIFY(b.ok);
        // With 4 MiB of header the server may close without answering, so status 0 is accepted as
        // well as any 4xx. A normal request right after must still get 200.
        for (const int size : {20 * 1024, 4 * 1024 * 1024}) {
            const Reply reply =
                exchange(b.server.port(),
                         "GET /board?key=k1 HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(size, 'a') + "\r\n\r\n");
            QVERIFY2(reply.status == 0 || (reply.status >= 400 && reply.status < 500), reply.head.constData());
            QCOMPARE(get(b.server.port(), "/board?key=k1").status, 200);
        }
    }

    // Without a key set, everything is open.
    void noKey()
    {
        // An empty key turns the key check off, so requests without a key get 200.
        Board b(QString{});
        QVERIFY(b.ok);
        QCOMPARE(get(b.server.port(), "/").status, 200);
        QCOMPARE(get(b.server.port(), "/board").status, 200);
    }

    // The board gives each bin its colour, orders and earliest ship date as the floor board does.
    void boardContent()
    {
        Board b;
        QVERIFY(b.ok);
        testenv::addOrder(b.s.store, QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("M1"), 1, kDay,
                          kDay + 1);
        testenv::addOrder(b.s.store, QStringLiteral("SO-2"), QStringLiteral("B8"), QStringLiteral("M1"), 1, kDay, 0);
        testenv::addOrder(b.s.store, QStringLiteral("SO-3"), QStringLiteral("C2"), QStringLiteral("M1"), 1, kDay, 0);
        // Board updates can lag the store write, so the test first waits until C2, the last order
        // written, shows up, and only then reads the board once.
        QTRY_COMPARE(binOf(get(b.server.port(), "/board?key=k1").body, QStringLiteral("C2"))
                         .value(QStringLiteral("orders"))
                         .toInt(),
                     1);
        // B8 holds two orders, and its earliest ship day, kDay+1, is shown as 6月27日 even though
        // the other order has ship 0. C2's only order has ship 0 and shows 待定. E12 has no order,
        // and two bins are in use.
        const QByteArray board = get(b.server.port(), "/board?key=k1").body;
        const QJsonObject b8 = binOf(board, QStringLiteral("B8"));
        QCOMPARE(b8.value(QStringLiteral("colour")).toString(), QStringLiteral("rgb(255, 0, 0)"));
        QCOMPARE(b8.value(QStringLiteral("orders")).toInt(), 2);
        QCOMPARE(b8.value(QStringLiteral("ship")).toString(), QStringLiteral("6月27日"));
        const QJsonObject c2 = binOf(board, QStringLiteral("C2"));
        QCOMPARE(c2.value(QStringLiteral("colour")).toString(), QStringLiteral("rgb(0, 0, 255)"));
        QCOMPARE(c2.value(QStringLiteral("ship")).toString(), QStringLiteral("待定"));
        QCOMPARE(binOf(board, QStringLiteral("E12")).value(QStringLiteral("colour")).toString(),
                 QStringLiteral("rgb(0, 255, 0)"));
        const QJsonObject usage = QJsonDocument::fromJson(board).object().value(QStringLiteral("usage")).toObject();
        QCOMPARE(usage.value(QStringLiteral("used")).toInt(), 2);
    }

    // A store that closes (a server that stops answering) leaves the map as it was, said to be
    // so, rather than an empty warehouse; once open again the board is current.
    void storeClosed()
    {
        Board b;
        QVERIFY(b.ok);
        testenv::addOrder(b.s.store, QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("M1"), 1, kDay, 0);
        const auto b8 = [&] {
            return binOf(b.server.boardData(), QStringLiteral("B8")).value(QStringLiteral("orders")).toInt();
        };
        const auto notice = [&] {
            return QJsonDocument::fromJson(b.server.boardData()).object().value(QStringLiteral("notice")).toString();
        };
        QTRY_COMPARE(b8(), 1);
        QVERIFY(notice().isEmpty());
        // Closing the store must produce a notice instead of emptying the board. The notice names
        // kNow as formatted, and B8 still counts its order on both the web board and the map.
        b.s.store.close();
        QTRY_VERIFY(!notice().isEmpty());
        QVERIFY2(notice().contains(QStringLiteral("6月26日 10:00")), qPrintable(notice()));
        QCOMPARE(b8(), 1);
        QCOMPARE(b.map.summary(catalogueIndex(QStringLiteral("B8"))).orders, 1); // the floor board's too
        // After the store reopens, the notice must clear and the counts must stay current.
        QCOMPARE(b.s.store.open(b.s.path), OrderStore::Status::Open);
        QTRY_VERIFY(notice().isEmpty());
        QCOMPARE(b8(), 1);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QStringList>("bins");
        // Matching is by prefix, so "SO-2" finds SO-20. Row "S" takes both SO orders and SX-30,
        // each listed once. The bin stored as "b3" comes back as "B3", the way the map names it.
        QTest::newRow("order number") << QStringLiteral("SO-2") << QStringList{QStringLiteral("SO-20")}
                                      << QStringList{QStringLiteral("B3")};
        QTest::newRow("model, bin text as the map names it")
            << QStringLiteral("XK") << QStringList{QStringLiteral("SO-10"), QStringLiteral("SO-20")}
            << QStringList{QStringLiteral("A1"), QStringLiteral("B3")};
        QTest::newRow("both, once each") << QStringLiteral("S")
                                         << QStringList{QStringLiteral("SO-10"), QStringLiteral("SO-20"),
                                                        QStringLiteral("SX-30")}
                                         << QStringList{QStringLiteral("A1"), QStringLiteral("B3"),
                                                        QStringLiteral("E1")};
        // Each of these must find nothing: the removed order, text that matches no order, blank
        // text, and text shaped like SQL.
        QTest::newRow("removed order not shown") << QStringLiteral("GONE") << QStringList{} << QStringList{};
        QTest::newRow("nothing") << QStringLiteral("none") << QStringList{} << QStringList{};
        QTest::newRow("blank") << QStringLiteral("  ") << QStringList{} << QStringList{};
        QTest::newRow("sql text") << QStringLiteral("' OR 1=1 --") << QStringList{} << QStringList{};
    }
    // "订单在哪里": orders whose number or model starts with the text, and their bins.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, orders);
        QFETCH(QStringList, bins);
        Board b;
        QVERIFY(b.ok);
        testenv::addOrder(b.s.store, QStringLiteral("SO-10"), QStringLiteral("A1"), QStringLiteral("XK-1"), 1, kDay, 0);
        testenv::addOrder(b.s.store, QStringLiteral("SO-20"), QStringLiteral("b3"), QStringLiteral("XK-2"), 1, kDay, 0);
        testenv::addOrder(b.s.store, QStringLiteral("SX-30"), QStringLiteral("E1"), QStringLiteral("SL"), 1, kDay, 0);
        testenv::addOrder(b.s.store, QStringLiteral("GONE-1"), QStringLiteral("E2"), QStringLiteral("Q"), 1, kDay, 0);
        // Removes the row that rows() lists last, which is expected to be GONE-1, the order added
        // last, so the "GONE" search must find nothing.
        QVERIFY(b.s.store.remove(b.s.store.rows().back().id));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("q"), text);
        query.addQueryItem(QStringLiteral("key"), QStringLiteral("k1"));
        // FullyEncoded percent-encodes the spaces and quotes in rows such as "' OR 1=1 --", so the
        // raw request stays valid.
        const Reply reply = get(b.server.port(), "/search?" + query.toString(QUrl::FullyEncoded).toUtf8());
        QCOMPARE(reply.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        QStringList found;
        for (const QJsonValue v : answer.value(QStringLiteral("orders")).toArray())
            found.append(v.toObject().value(QStringLiteral("order")).toString());
        QCOMPARE(found, orders);
        // Bins are compared as an ordered list, so their order in the answer must match the
        // expected order.
        QCOMPARE(answer.value(QStringLiteral("bins")).toVariant().toStringList(), bins);
    }

    // An open page hears of a stored order within a second; a page without the key hears nothing.
    void liveChannel()
    {
        Board b;
        QVERIFY(b.ok);
        const QString base = QStringLiteral("ws://127.0.0.1:%1/live").arg(b.server.port());
        QWebSocket page;
        QWebSocket stranger;
        QList<QByteArray> received;
        // Each message the page receives is kept. The first arrives right after connecting and
        // carries the whole board.
        connect(&page, &QWebSocket::textMessageReceived, this, [&](const QString &m) { received.append(m.toUtf8()); });
        QSignalSpy strangerHeard(&stranger, &QWebSocket::textMessageReceived);
        QSignalSpy strangerClosed(&stranger, &QWebSocket::disconnected);
        page.open(QUrl(base + QStringLiteral("?key=k1")));
        stranger.open(QUrl(base));
        QTRY_COMPARE(received.size(), 1); // the board as it is, at once
        // The connection without the key must be closed, and only the keyed page may count as
        // live.
        QTRY_COMPARE(strangerClosed.size(), 1);
        QCOMPARE(b.server.livePages(), 1);

        QElapsedTimer timer;
        timer.start();
        testenv::addOrder(b.s.store, QStringLiteral("SO-9"), QStringLiteral("C5"), QStringLiteral("M"), 3, kDay,
                          kDay + 1);
        // Only the latest message is checked. The wait allows 2 s, so a late update fails on the
        // one-second check with its measured time.
        QTRY_VERIFY_WITH_TIMEOUT(
            binOf(received.back(), QStringLiteral("C5")).value(QStringLiteral("orders")).toInt() == 1, 2000);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(strangerHeard.size(), 0);

        page.close();
        // Closing the page must bring the live count back to zero.
        QTRY_COMPARE(b.server.livePages(), 0);
    }

    // Another program writing the same store file reaches the pages too.
    void otherProgramsWrites()
    {
        Board b;
        QVERIFY(b.ok);
        {
            // A second OrderStore on the same file stands in for another program. It is closed at
            // the end of this block, and the board must notice the change through the file.
            OrderStore other;
            other.open(b.s.path);
            testenv::addOrder(other, QStringLiteral("SO-7"), QStringLiteral("D2"), QStringLiteral("M"), 1, kDay, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            binOf(b.server.boardData(), QStringLiteral("D2")).value(QStringLiteral("orders")).toInt() == 1, 2000);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // An address must be an IP literal with a port from 1 to 65535, and surrounding spaces are
        // trimmed. An IPv6 host needs brackets, and a host name is refused.
        QTest::newRow("any") << QStringLiteral("0.0.0.0:8080") << true << QStringLiteral("0.0.0.0") << 8080;
        QTest::newRow("ipv6") << QStringLiteral("[::1]:80") << true << QStringLiteral("::1") << 80;
        QTest::newRow("spaces") << QStringLiteral(" 127.0.0.1:9000 ") << true << QStringLiteral("127.0.0.1") << 9000;
        QTest::newRow("no port") << QStringLiteral("0.0.0.0") << false << QString() << 0;
        QTest::newRow("port only") << QStringLiteral("8080") << false << QString() << 0;
        QTest::newRow("port 0") << QStringLiteral("0.0.0.0:0") << false << QString() << 0;
        QTest::newRow("port too large") << QStringLiteral("0.0.0.0:70000") << false << QString() << 0;
        QTest::newRow("ipv6 without brackets") << QStringLiteral("::1:80") << false << QString() << 0;
        QTest::newRow("host name") << QStringLiteral("board.local:80") << false << QString() << 0;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString error;
        const std::optional<BoardAddress> address = parseBoardAddress(text, &error);
        QCOMPARE(address.has_value(), valid);
        // error is filled exactly when parsing fails, so its emptiness must match valid.
        QCOMPARE(error.isEmpty(), valid);
        if (valid) {
            QCOMPARE(address->host, QHostAddress(host));
            QCOMPARE(address->port, port);
        }
    }

    // Off without the section; the key comes from the settings; a taken port is told, not fatal.
    void settingsAndStart()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("set.ini"));
        QString error;
        // A file without the board section means the board is off: the result is empty and no
        // error is reported.
        QVERIFY(!readBoardSettings(ini, &error) && error.isEmpty());
        QVERIFY(
            platform::writeProfileString(ini, kBoardSection, QStringLiteral("地址"), QStringLiteral("127.0.0.1:8")));
        QVERIFY(platform::writeProfileString(ini, kBoardSection, QStringLiteral("密钥"), QStringLiteral("s3")));
        const std::optional<BoardAddress> address = readBoardSettings(ini, &error);
        QVERIFY(address);
        QCOMPARE(address->key, QStringLiteral("s3"));
        // The same typed in a UTF-8 editor.
        QFile utf8(dir.filePath(QStringLiteral("board.ini")));
        QVERIFY(utf8.open(QIODevice::WriteOnly));
        // The same settings written as plain UTF-8 text must be read, including the keys and
        // values in Chinese.
        utf8.write(QStringLiteral("[看板]\n地址=[::1]:8081\n密钥=钥匙\n").toUtf8());
        utf8.close();
        const std::optional<BoardAddress> typed = readBoardSettings(utf8.fileName(), &error);
        QVERIFY(typed);
        QCOMPARE(typed->port, 8081);
        QCOMPARE(typed->key, QStringLiteral("钥匙"));

        // taken keeps the port busy while a second server tries it. start must fail, and the error
        // must name the port, while the first board keeps running.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        Board b;
        BoardServer second(b.map, b.s.store, [] { return kNow; });
        QVERIFY(!second.start({QHostAddress(QHostAddress::LocalHost), taken.serverPort(), {}}, &error));
        QVERIFY(error.contains(QString::number(taken.serverPort())));
    }
};

QTEST_MAIN(TestBoardServer)
#include "test_boardserver.moc"
