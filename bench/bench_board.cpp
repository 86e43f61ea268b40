// The web board under load, the server in this process and the browsers' side in a child
// process (so that each side's CPU time is its own):
//   - page loads: a page load is the four requests a browser makes (page, script, style, board),
//     8 at a time on kept-alive connections; against a floor, a bare TCP server answering the
//     same bytes without parsing anything;
//   - a change reaching 20 open pages: an order stored, timed until the last of 20 WebSocket
//     pages has received the new board; against a floor, a bare WebSocket server sending the
//     same bytes to 20 pages;
//   - idle pages: this process's CPU time while 20 pages stay open and nothing changes.
//
//   bench_board                                  the whole run, one table
//   bench_board load PORT LOADS KEY              (the child) page loads
//   bench_board live PORT PAGES CHANGES KEY      (the child) open pages, report arrivals

#include "benchsupport.h"

#include "binview/map/mapmodel.h"
#include "binview/map/orderrecord.h"
#include "binview/map/orderstore.h"
#include "binview/web/boardserver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace binview;

namespace {

// Each page load is four requests, so a run sends 4 × 1000 = 4000 requests spread over the
// connections below.
constexpr int kLoads = 1000;
// Each connection keeps one request outstanding, so at most 8 requests are in flight at once.
constexpr int kConnections = 8;
constexpr int kPages = 20;
constexpr int kChanges = 20;
// The idle CPU time is divided by these seconds and by kPages to give a per-page, per-second
// figure.
constexpr double kIdleSeconds = 5;
// Both the client and BareHttp pick a path or answer by counter % 4, so this order must match the
// order in which the parent fetched the floor's answers.
const char *const kPaths[] = {"/", "/board.js", "/board.css", "/board"};

// Runs the event loop until done() (asked every few milliseconds), without spinning.
void wait(const std::function<bool()> &done)
{
    // A condition that already holds returns at once, with no loop or timer started.
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // Polling every 2 ms keeps the loop mostly asleep while still dispatching the server's and
    // sockets' events between checks.
    poll.start(2);
    loop.exec();
}

void idleFor(double seconds)
{
    QEventLoop loop;
    // The loop keeps dispatching events until it quits, e.g. 5 s becomes a 5000 ms single shot, so
    // the server keeps running its timers and sockets throughout.
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- the child: browsers --------------------------------------------------------------------

// One kept-alive connection asking for page loads one request after another until none is left.
struct Client {
    QTcpSocket socket;
    // Bytes received but not yet consumed as a whole response.
    QByteArray got;
    // Counts requests sent on this connection; modulo 4 it chooses the next path.
    int request = 0;
};

int childLoad(quint16 port, int loads, const QByteArray &key)
{
    // left counts requests still to send and answered counts whole responses; with 1000 loads both
    // work against 4000.
    int left = loads * 4;
    int answered = 0;
    std::vector<std::unique_ptr<Client>> clients;
    const auto send = [&](Client &c) {
        if (left == 0)
            return;
        --left;
        // The floor run passes an empty key, so the bare server gets plain paths; the board gets
        // ?key= appended to every one.
        const QByteArray path = QByteArray(kPaths[c.request++ % 4]) + (key.isEmpty() ? "" : "?key=" + key);
        c.socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    };
    // CPU and wall clocks start before any connection, so connecting is part of the measured time.
    const double cpu = bench::cpuMs();
    const qint64 start = bench::monotonicNs();
    for (int i = 0; i < kConnections; ++i) {
        clients.push_back(std::make_unique<Client>());
        Client &c = *clients.back();
        QObject::connect(&c.socket, &QTcpSocket::readyRead, [&] {
            c.got += c.socket.readAll();
            // Loops because one read can end one response and begin the next; each whole response
            // is cut off the front of got.
            for (;;) {
                const qsizetype end = c.got.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const qsizetype at = c.got.indexOf("Content-Length: ");
                // 16 is the length of "Content-Length: "; for "Content-Length: 123\r" the slice
                // between it and the '\r' is "123".
                const qsizetype length = c.got.mid(at + 16, c.got.indexOf('\r', at) - at - 16).toLongLong();
                // With the header ending at 80 and a length of 123, the response is whole once got
                // holds 80 + 4 + 123 = 207 bytes.
                if (c.got.size() < end + 4 + length)
                    return;
                c.got.remove(0, end + 4 + length);
                ++answered;
                send(c);
            }
        });
        c.socket.connectToHost(QHostAddress::LocalHost, port);
        // The first request goes out with the connection; later ones only after an answer, so
        // requests on a socket never overlap.
        send(c);
    }
    wait([&] { return answered == loads * 4; });
    // Wall and CPU ms go out under "load"; the parent takes the second tab-separated field as the
    // wall time.
    bench::report("load", {double(bench::monotonicNs() - start) / 1e6, bench::cpuMs() - cpu});
    return 0;
}

int childLive(quint16 port, int pages, int changes, const QByteArray &key)
{
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    std::vector<std::vector<qint64>> arrivals(static_cast<size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        sockets.push_back(std::make_unique<QWebSocket>());
        auto &times = arrivals[static_cast<size_t>(i)];
        QObject::connect(sockets.back().get(), &QWebSocket::textMessageReceived,
                         [&times](const QString &) { times.push_back(bench::monotonicNs()); });
        sockets.back()->open(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/live?key=%2").arg(port).arg(QString::fromUtf8(key))));
    }
    // received(n) holds once every page has at least n messages.
    const auto received = [&](size_t n) {
        return std::all_of(arrivals.begin(), arrivals.end(), [n](const auto &t) { return t.size() >= n; });
    };
    // The first message on each page is the board sent on opening; only when all pages have it
    // does the parent start changing anything.
    wait([&] { return received(1); });
    std::printf("ready\n");
    std::fflush(stdout);
    for (int c = 1; c <= changes; ++c) {
        // Index 0 holds the opening board, so change c is the message at index c.
        wait([&] { return received(size_t(c) + 1); });
        qint64 last = 0;
        // The time the slowest page got change c; the parent subtracts its own start time from it,
        // so the two processes must share this clock.
        for (const auto &t : arrivals)
            last = std::max(last, t[size_t(c)]);
        std::printf("arrived\t%d\t%lld\n", c, static_cast<long long>(last));
        std::fflush(stdout);
    }
    // Stays open until told, for the idle measure.
    QTextStream in(stdin);
    // Blocks until the parent writes "done", keeping all pages open during the idle measure.
    in.readLine();
    return 0;
}

// ---- the parent: the server ------------------------------------------------------------------

struct Store {
    Store()
    {
        // dir is declared before store and so constructed first, which makes this path usable
        // here.
        const QString path = dir.filePath(QStringLiteral("库位数据.edb"));
        OrderStore::createEmpty(path);
        store.open(path);
        // 200 orders spread over bins A1 to E8: i = 13 gives 'A' + 3 = D and 13 % 8 + 1 = 6, so
        // D6, with model VC-13.
        for (int i = 0; i < 200; ++i) {
            OrderRecord r;
            r.orderNo = QStringLiteral("SO-%1").arg(i);
            r.bin = QStringLiteral("%1%2").arg(QChar(u'A' + i % 5)).arg(i % 8 + 1);
            r.model = QStringLiteral("VC-%1").arg(i % 30);
            r.quantity = 10;
            r.dateIn = 39625;
            r.shipDate = 39625 + i % 9;
            store.add(r);
        }
    }
    QTemporaryDir dir;
    OrderStore store;
};

QProcess *startChild(const QStringList &args)
{
    auto *child = new QProcess;
    // stderr passes straight through; stdout stays captured for lines() and the live protocol.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), args);
    if (!child->waitForStarted()) {
        std::fprintf(stderr, "child did not start\n");
        std::exit(1);
    }
    // The caller owns the returned process.
    return child;
}

QList<QByteArray> lines(QProcess &child, const QByteArray &key)
{
    QList<QByteArray> out;
    // readAllStandardOutput consumes what it reads, so this is called once, after the child has
    // ended.
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(key + '\t'))
            out.append(line);
    }
    return out;
}

struct Loads {
    double wallMs = 0;
    double serverCpuMs = 0;
};

Loads pageLoads(quint16 port, const QByteArray &key)
{
    // The server's CPU is this process's CPU over the whole child run, including waiting and
    // launching the child.
    const double cpu = bench::cpuMs();
    std::unique_ptr<QProcess> child(
        startChild({QStringLiteral("load"), QString::number(port), QString::number(kLoads), QString::fromUtf8(key)}));
    // Waiting in the event loop lets this process's server answer the child's requests.
    wait([&] { return child->state() == QProcess::NotRunning; });
    const QList<QByteArray> got = lines(*child, "load");
    if (child->exitCode() != 0 || got.isEmpty()) {
        std::fprintf(stderr, "page loads failed\n");
        std::exit(1);
    }
    // The wall time comes from the child's own report; the CPU time is the server's.
    return {got.first().split('\t').value(1).toDouble(), bench::cpuMs() - cpu};
}

struct Push {
    double medianMs = 0;
    double maxMs = 0;
    double idleCpuMsPerPageSecond = 0;
};

// change(i) makes the i-th change; the child reports when the last page had it.
Push pushes(quint16 port, const QByteArray &key, const std::function<void(int)> &change, bool idle)
{
    std::unique_ptr<QProcess> child(startChild({QStringLiteral("live"), QString::number(port), QString::number(kPages),
                                                QString::number(kChanges), QString::fromUtf8(key)}));
    QByteArray out;
    // Output may arrive in pieces, so it accumulates until "ready" appears.
    wait([&] {
        out += child->readAllStandardOutput();
        return out.contains("ready\n");
    });
    std::vector<qint64> starts;
    for (int c = 1; c <= kChanges; ++c) {
        // The start is taken before the change, so storing the order and pushing it both count.
        starts.push_back(bench::monotonicNs());
        change(c);
        // The next change once this one has been everywhere, and a little later.
        const qint64 until = bench::monotonicNs() + 100'000'000;
        wait([&] {
            out += child->readAllStandardOutput();
            return out.count("arrived\t") >= c && bench::monotonicNs() > until;
        });
    }
    Push push;
    // Only the board's run measures idle CPU; the floor run passes false.
    if (idle) {
        const double cpu = bench::cpuMs();
        idleFor(kIdleSeconds);
        // E.g. 50 ms of CPU over 5 s and 20 pages is 0.5 ms per page per second.
        push.idleCpuMsPerPageSecond = (bench::cpuMs() - cpu) / kIdleSeconds / kPages;
    }
    // Answers the child's readLine so it can exit.
    child->write("done\n");
    child->waitForFinished();
    std::vector<double> lags;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.value(0) == "arrived")
            lags.push_back(double(f.value(2).toLongLong() - starts[size_t(f.value(1).toInt() - 1)]) / 1e6);
    }
    push.medianMs = bench::median(lags);
    push.maxMs = lags.empty() ? 0 : *std::max_element(lags.begin(), lags.end());
    return push;
}

// The floor of page loads: answers each request with the same bytes, parsing nothing but the
// request's end.
class BareHttp : public QTcpServer {
public:
    explicit BareHttp(std::vector<QByteArray> answers) : answers_(std::move(answers))
    {
        // Port 0 style listen on any free local port; the parent reads it with serverPort().
        listen(QHostAddress::LocalHost);
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(handle);
        auto buffer = std::make_shared<QByteArray>();
        auto served = std::make_shared<int>(0);
        // The buffer and counter are shared pointers held by the lambda, so each connection keeps
        // its own state for as long as its socket lives.
        connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, served] {
            *buffer += s->readAll();
            qsizetype end;
            while ((end = buffer->indexOf("\r\n\r\n")) >= 0) {
                // Only the blank line ending a request is looked for; nothing in it is parsed.
                buffer->remove(0, end + 4);
                s->write(answers_[size_t((*served)++ % 4)]);
            }
        });
    }

private:
    std::vector<QByteArray> answers_;
};

QByteArray fetch(quint16 port, const QByteArray &path)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    s.waitForConnected();
    // Connection: close with a full Content-Length read yields the whole response, headers
    // included, so BareHttp replays exactly the bytes the board sent.
    s.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray got;
    wait([&] {
        got += s.readAll();
        const qsizetype end = got.indexOf("\r\n\r\n");
        const qsizetype at = got.indexOf("Content-Length: ");
        return end > 0 && at > 0 &&
               got.size() >= end + 4 + got.mid(at + 16, got.indexOf('\r', at) - at - 16).toLongLong();
    });
    return got;
}

int parent()
{
    Store s;
    MapModel map(s.store);
    BoardServer server(map, s.store, [] { return QDateTime::currentDateTime(); });
    const QByteArray key = "bench";
    // Port 0 leaves the choice of port to the system; server.port() reports it.
    if (!server.start({QHostAddress(QHostAddress::LocalHost), 0, QString::fromUtf8(key)})) {
        std::fprintf(stderr, "board did not start\n");
        return 1;
    }
    std::vector<QByteArray> answers;
    // Each answer is fetched once from the real board, with the key, to become the floor's reply.
    for (const char *path : kPaths)
        answers.push_back(fetch(server.port(), QByteArray(path) + "?key=" + key));
    BareHttp bare(answers);

    const Loads board = pageLoads(server.port(), key);
    const Loads floor = pageLoads(bare.serverPort(), {});
    // Loads per second: 1000 / (2000 ms / 1000) = 500 when the run took 2 s.
    const auto perSecond = [](const Loads &l) { return kLoads / (l.wallMs / 1000); };

    const Push live = pushes(
        server.port(), key,
        [&](int c) {
            OrderRecord r;
            r.orderNo = QStringLiteral("NEW-%1").arg(c);
            // Change c lands in bin E(c % 12 + 1): c = 1 gives E2, c = 12 gives E1.
            r.bin = QStringLiteral("E%1").arg(c % 12 + 1);
            r.quantity = 1;
            r.dateIn = 39625;
            r.shipDate = 39626 + c;
            s.store.add(r);
        },
        true);
    QWebSocketServer bareLive(QStringLiteral("floor"), QWebSocketServer::NonSecureMode);
    bareLive.listen(QHostAddress::LocalHost);
    QList<QWebSocket *> open;
    QObject::connect(&bareLive, &QWebSocketServer::newConnection, [&] {
        while (QWebSocket *p = bareLive.nextPendingConnection()) {
            open.append(p);
            // The floor also sends a board on connect, so the child's "ready" works the same
            // against it.
            p->sendTextMessage(QString::fromUtf8(server.boardData()));
        }
    });
    // Taken once; every floor change re-sends this same text.
    const QString text = QString::fromUtf8(server.boardData());
    const Push floorLive = pushes(
        bareLive.serverPort(), {},
        [&](int) {
            for (QWebSocket *p : std::as_const(open))
                p->sendTextMessage(text);
        },
        false);

    std::printf("web board, loopback, this machine\n\n");
    std::printf("%-40s %10s %10s %8s   %s\n", "", "board", "floor", "ratio", "target");
    // Ratios are of times: board over floor.
    std::printf("%-40s %10.0f %10.0f %8.2f   >= 100 /s %s\n", "page loads per second (4 requests each)",
                perSecond(board), perSecond(floor), perSecond(floor) / perSecond(board),
                perSecond(board) >= 100 ? "met" : "MISSED");
    std::printf("%-40s %10.3f %10.3f %8.2f\n", "server CPU ms per page load", board.serverCpuMs / kLoads,
                floor.serverCpuMs / kLoads, board.serverCpuMs / std::max(floor.serverCpuMs, 1e-9));
    std::printf("%-40s %10.1f %10.1f %8.2f   < 1000 ms %s\n", "change to 20 pages, median ms", live.medianMs,
                floorLive.medianMs, live.medianMs / std::max(floorLive.medianMs, 1e-9),
                live.maxMs < 1000 ? "met" : "MISSED");
    std::printf("%-40s %10.1f %10.1f %8.2f   < 1000 ms %s\n", "change to 20 pages, slowest ms", live.maxMs,
                floorLive.maxMs, live.maxMs / std::max(floorLive.maxMs, 1e-9), live.maxMs < 1000 ? "met" : "MISSED");
    std::printf("%-40s %10.4f %10s %8s   ~0\n", "server CPU ms per idle page per second", live.idleCpuMsPerPageSecond,
                "", "");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The children run this same executable, chosen by the first argument; anything else runs the
    // parent.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("load"))
        return childLoad(quint16(args.value(2).toUInt()), args.value(3).toInt(), args.value(4).toUtf8());
    if (args.value(1) == QLatin1String("live"))
        return childLive(quint16(args.value(2).toUInt()), args.value(3).toInt(), args.value(4).toInt(),
                         args.value(5).toUtf8());
    return parent();
}
