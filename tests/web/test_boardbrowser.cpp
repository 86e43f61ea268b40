// The web board in a real browser: headless Chromium loads the page from the loopback port; the
// test reads what the browser drew (computed colours, texts, screenshot pixels) through
// Chromium's DevTools protocol, stores an order and sees the page show it within a second.
// Chromium is only ever pointed at the board's own address.

#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "binview/web/boardserver.h"
#include "platform/dates.h"

#include "support/mapstore.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace binview;

namespace {

const QDateTime kNow(QDate(2008, 6, 26), QTime(10, 0));
const double kDay = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));

// Polls done every 10 ms and spins the event loop through qWait between checks, so socket, process
// and reply signals are still delivered while it waits. It returns false only once more than ms
// milliseconds have passed with done still false. A condition that is already true returns true at
// once, even with ms at 0.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// A headless Chromium on one page, driven over its DevTools connection.
class Chromium {
public:
    // Closes the DevTools socket, then asks Chromium to end and kills it if it has not ended after
    // five seconds. The second wait keeps the QProcess from being destroyed while the child still
    // runs. profile_ is declared first, so it is destroyed last, after the process is gone.
    ~Chromium()
    {
        devtools_.close();
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Returns true only when the DevTools socket is connected. Port 0 lets Chromium pick a free
    // debugging port, which is found through the port file and then the /json/list target list. A
    // temporary profile keeps each run apart from any other Chromium.
    bool open(const QString &program, const QString &url)
    {
        // Chromium's error output reaches the test log, and its standard output is thrown away.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        // Nothing of its own reaches the network: no updates, sync or first-run pages.
        process_.start(program, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                                 QStringLiteral("--user-data-dir=") + profile_.path(),
                                 QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--window-size=1280,1000"),
                                 QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                                 QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-sync"),
                                 QStringLiteral("--disable-component-update"), QStringLiteral("--disable-extensions"),
                                 QStringLiteral("--disable-gpu"), url});
        // Chromium writes the port it took into the profile.
        QFile active(profile_.filePath(QStringLiteral("DevToolsActivePort")));
        // The size check keeps the file from being read before Chromium has written the port into
        // it. Its first line holds the port number.
        if (!waitFor([&] { return active.exists() && active.size() > 0; }, 30000) || !active.open(QIODevice::ReadOnly))
            return false;
        // An unreadable first line gives port 0, so every target-list request below fails until
        // the 30-second loop ends.
        const int port = active.readLine().trimmed().toInt();
        QString socketUrl;
        QNetworkAccessManager net;
        QElapsedTimer timer;
        timer.start();
        // The target list may fail or hold no page while Chromium is still starting, so it is
        // asked for again every 100 ms for up to 30 seconds. If no page appears, socketUrl stays
        // empty and the connection wait at the end returns false.
        while (socketUrl.isEmpty() && timer.elapsed() < 30000) {
            QNetworkReply *reply =
                net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port))));
            // If the reply is not finished within 10 s, readAll gives little or nothing, the JSON
            // parse yields an empty array, and this pass finds no page.
            waitFor([&] { return reply->isFinished(); }, 10000);
            for (const QJsonValue v : QJsonDocument::fromJson(reply->readAll()).array()) {
                const QJsonObject page = v.toObject();
                // Only targets of type "page" are taken; if several are listed, the last one wins.
                if (page.value(QStringLiteral("type")).toString() == QLatin1String("page"))
                    socketUrl = page.value(QStringLiteral("webSocketDebuggerUrl")).toString();
            }
            // Each retry makes a new reply, so each one is freed here rather than left to pile up
            // under the local manager.
            delete reply;
            QTest::qWait(100);
        }
        // Every protocol message that carries an id is kept under that id until call takes it.
        // Event messages have no id and are dropped.
        QObject::connect(&devtools_, &QWebSocket::textMessageReceived, [this](const QString &m) {
            const QJsonObject message = QJsonDocument::fromJson(m.toUtf8()).object();
            if (message.contains(QStringLiteral("id")))
                answers_.insert(message.value(QStringLiteral("id")).toInt(), message);
        });
        devtools_.open(QUrl(socketUrl));
        return waitFor([&] { return devtools_.state() == QAbstractSocket::ConnectedState; }, 10000);
    }

    // Ids count up from 1, so each answer can be matched to its request. If no answer arrives
    // within 10 s, or the answer carries an error instead of a result, take gives an empty object
    // and the caller sees an empty result.
    QJsonObject call(const QString &method, const QJsonObject &params = {})
    {
        const int id = next_++;
        devtools_.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                                              {QStringLiteral("method"), method},
                                                                              {QStringLiteral("params"), params}})
                                                        .toJson(QJsonDocument::Compact)));
        waitFor([&] { return answers_.contains(id); }, 10000);
        return answers_.take(id).value(QStringLiteral("result")).toObject();
    }

    // The value of a script expression in the page (objects as JSON values).
    QJsonValue evaluate(const QString &expression)
    {
        // returnByValue asks for the result as a JSON value instead of a remote object handle.
        // When the result has no value, an undefined QJsonValue comes back, which reads as an
        // empty string or array.
        return call(QStringLiteral("Runtime.evaluate"),
                    {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}})
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"));
    }

    QImage screenshot()
    {
        // The capture is a PNG sent as base64 in "data". A failed call gives empty data and
        // therefore a null image.
        const QJsonObject shot = call(QStringLiteral("Page.captureScreenshot"));
        return QImage::fromData(QByteArray::fromBase64(shot.value(QStringLiteral("data")).toString().toLatin1()),
                                "PNG");
    }

private:
    // The temporary Chromium profile, which is also where the port file appears. It is removed
    // last, because it is the first member.
    QTemporaryDir profile_;
    QProcess process_;
    QWebSocket devtools_;
    // Answers waiting for call, keyed by request id.
    QHash<int, QJsonObject> answers_;
    int next_ = 1;
};

// Each tile as the browser drew it: its computed background colour and its text, by bin.
QHash<QString, QStringList> tiles(Chromium &browser)
{
    // Tile element ids are "tile-<bin>", so slice(5) drops the five-character prefix, for example
    // "tile-A3" becomes "A3". innerText's line breaks are folded to single spaces, so a tile's
    // lines read as one string such as "A3 1单 6月28日".
    const QJsonValue all = browser.evaluate(QStringLiteral(
        "[...document.querySelectorAll('.tile')].map(t => [t.id.slice(5), getComputedStyle(t).backgroundColor, "
        "t.innerText.replace(/\\s+/g, ' ').trim()])"));
    QHash<QString, QStringList> out;
    for (const QJsonValue v : all.toArray()) {
        const QJsonArray t = v.toArray();
        // Each bin maps to [computed background colour, text]. A bin the page did not draw is
        // absent, so value() gives an empty list.
        out.insert(t.at(0).toString(), {t.at(1).toString(), t.at(2).toString()});
    }
    return out;
}

// The tiles, the usage line and the pixels of the page as it first shows.
void firstPageAsDrawn(Chromium &browser)
{
    const QHash<QString, QStringList> drawn = tiles(browser);
    struct Expected {
        const char *bin;
        const char *colour;
        QString text;
    };
    // The expectations follow from the orders pageInChromium stores. A3 ships two days after kDay,
    // B8 has ship 0 and shows 待定, C4's ship day is the day before kDay, and E12 has no order.
    const Expected expected[] = {
        {"A3", "rgb(255, 0, 0)", QStringLiteral("A3 1单 6月28日")},
        {"B8", "rgb(0, 0, 255)", QStringLiteral("B8 1单 待定")},
        {"C4", "rgb(0, 0, 0)", QStringLiteral("C4 1单 6月25日")},
        {"E12", "rgb(0, 255, 0)", QStringLiteral("E12 0单")},
    };
    for (const Expected &e : expected) {
        const QStringList tile = drawn.value(QString::fromLatin1(e.bin));
        // A missing tile gives empty strings here, so the comparison fails with both values
        // printed instead of crashing.
        QCOMPARE(tile.value(0), QString::fromLatin1(e.colour));
        QCOMPARE(tile.value(1), e.text);
    }
    const QString usage = browser.evaluate(QStringLiteral("document.getElementById('usage').textContent")).toString();
    // QVERIFY2 prints the whole usage text when the expected wording is not in it.
    QVERIFY2(usage.contains(QStringLiteral("已经用库位：4库位")), qPrintable(usage));

    // The pixels on the screen: beside the bin's text, its tile's colour.
    const QJsonArray rect = browser
                                .evaluate(QStringLiteral("(r => [r.left, r.top, r.height, devicePixelRatio])("
                                                         "document.getElementById('tile-A3').getBoundingClientRect())"))
                                .toArray();
    const QImage shot = browser.screenshot();
    QVERIFY(!shot.isNull());
    // getBoundingClientRect is in CSS pixels, while the screenshot is in device pixels, so both
    // coordinates are scaled by devicePixelRatio. The point is 6 CSS pixels in from the tile's
    // left edge, at half its height. For example, left 100, top 40, height 60 and ratio 2 give
    // (212, 140).
    const double ratio = rect.at(3).toDouble();
    const QPoint inside(int((rect.at(0).toDouble() + 6) * ratio),
                        int((rect.at(1).toDouble() + rect.at(2).toDouble() / 2) * ratio));
    // name() gives lowercase #rrggbb, so red reads "#ff0000".
    QCOMPARE(shot.pixelColor(inside).name(), QStringLiteral("#ff0000"));
}

// The timer starts before the store write, so it measures the whole path from the store through
// the server's live channel to the drawn tile.
void storedOrderShowsWithinASecond(testenv::MapStore &s, Chromium &browser)
{
    // A stored order is on the page within a second.
    QElapsedTimer timer;
    timer.start();
    testenv::addOrder(s.store, QStringLiteral("SO-4"), QStringLiteral("E5"), QStringLiteral("M"), 2, kDay, kDay + 1);
    // The wait allows up to 3 s, so a slow update fails on the one-second check with its measured
    // time rather than on a bare timeout.
    QTRY_VERIFY_WITH_TIMEOUT(tiles(browser).value(QStringLiteral("E5")).value(1) == QStringLiteral("E5 1单 6月27日"),
                             3000);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QCOMPARE(tiles(browser).value(QStringLiteral("E5")).value(0), QStringLiteral("rgb(255, 0, 0)"));
}

// Setting the field and calling requestSubmit runs the page's own submit handling. The trailing 0
// makes the evaluated expression a plain number, so nothing from the DOM has to be returned by
// value.
void searchShowsWhereTheOrderIs(Chromium &browser, quint16 port)
{
    // 订单在哪里: the model's bin is highlighted and the order listed.
    browser.evaluate(QStringLiteral("document.getElementById('q').value = 'XK';"
                                    "document.getElementById('search').requestSubmit(); 0"));
    // Only tile-A3 may be highlighted: "XK" is the start of SO-1's model XK-7, and SO-1 lies in
    // A3.
    QTRY_COMPARE_WITH_TIMEOUT(
        browser.evaluate(QStringLiteral("[...document.querySelectorAll('.tile.hit')].map(t => t.id).join()"))
            .toString(),
        QStringLiteral("tile-A3"), 5000);
    const QString found = browser.evaluate(QStringLiteral("document.getElementById('found').innerText")).toString();
    QVERIFY2(found.contains(QStringLiteral("SO-1")) && found.contains(QStringLiteral("A3")), qPrintable(found));

    // A link that carries the search shows where the order is as the page opens.
    browser.call(QStringLiteral("Page.navigate"),
                 {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/?key=k1&q=SO-2").arg(port)}});
    // The page is loaded anew with q=SO-2 in its address, so the highlight must come from the
    // address alone. SO-2 lies in B8.
    QTRY_COMPARE_WITH_TIMEOUT(
        browser.evaluate(QStringLiteral("[...document.querySelectorAll('.tile.hit')].map(t => t.id).join()"))
            .toString(),
        QStringLiteral("tile-B8"), 5000);
}

} // namespace

class TestBoardBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageInChromium()
    {
        // Looked up on PATH only. Without it, the test is skipped rather than failed.
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (make test-deps installs it)");
        testenv::MapStore s;
        MapModel map(s.store);
        // The clock is fixed at kNow, so the colours and dates the test expects do not depend on
        // when it runs.
        BoardServer server(map, s.store, [] { return kNow; });
        QVERIFY(server.start({QHostAddress(QHostAddress::LocalHost), 0, QStringLiteral("k1")}));
        // The orders are stored after the server has started, and the page must still show them.
        testenv::addOrder(s.store, QStringLiteral("SO-1"), QStringLiteral("A3"), QStringLiteral("XK-7"), 5, kDay,
                          kDay + 2);
        testenv::addOrder(s.store, QStringLiteral("SO-2"), QStringLiteral("B8"), QStringLiteral("M"), 1, kDay, 0);
        testenv::addOrder(s.store, QStringLiteral("SO-3"), QStringLiteral("C4"), QStringLiteral("M"), 1, kDay,
                          kDay - 1);

        Chromium browser;
        QVERIFY(browser.open(chromium, QStringLiteral("http://127.0.0.1:%1/?key=k1").arg(server.port())));
        // The page counts as live once it has opened the server's live channel. The tiles are read
        // only after that, and only once the full set is drawn.
        QTRY_COMPARE_WITH_TIMEOUT(server.livePages(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(tiles(browser).size(), 63, 10000);
        firstPageAsDrawn(browser);
        // QCOMPARE and QVERIFY inside a helper return only from that helper, so each step is
        // followed by a check that stops the slot after a failure.
        if (QTest::currentTestFailed())
            return;
        storedOrderShowsWithinASecond(s, browser);
        if (QTest::currentTestFailed())
            return;
        searchShowsWhereTheOrderIs(browser, server.port());
    }
};

QTEST_MAIN(TestBoardBrowser)
#include "test_boardbrowser.moc"
