#include "binview/web/boardserver.h"

#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "binview/web/boardjson.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

// The page's files are built into the library; a static library needs them named once.
static void initBoardResources()
{
    Q_INIT_RESOURCE(board);
}

namespace binview {

namespace {

using Status = QHttpServerResponder::StatusCode;

constexpr qsizetype kMaxHeaderBytes = 16 * 1024;

struct Resource {
    const char *path;
    const char *file;
    const char *type;
};

// Everything the board serves from its own files; nothing else is ever read for a request.
constexpr Resource kResources[] = {
    {"/", ":/board/index.html", "text/html; charset=utf-8"},
    {"/board.js", ":/board/board.js", "text/javascript; charset=utf-8"},
    {"/board.css", ":/board/board.css", "text/css; charset=utf-8"},
};

const Resource *resource(const QString &path)
{
    for (const Resource &r : kResources) {
        if (path == QLatin1String(r.path))
            return &r;
    }
    return nullptr;
}

QByteArray resourceData(const Resource &r)
{
    QFile file(QString::fromLatin1(r.file));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Same time whatever the key offered, so that guessing learns nothing from the answer's speed.
bool sameKey(const QString &offered, const QString &key)
{
    const QByteArray a = QCryptographicHash::hash(offered.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    char differ = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ = static_cast<char>(differ | (a[i] ^ b[i]));
    return differ == 0;
}

void answer(QHttpServerResponder &&responder, const QByteArray &body, const QByteArray &type, Status status)
{
    // The page reads only from where it came; nothing is kept, since the board is live.
    responder.write(
        body,
        {{"Content-Type", type},
         {"Cache-Control", "no-store"},
         {"X-Content-Type-Options", "nosniff"},
         {"Referrer-Policy", "no-referrer"},
         {"Content-Security-Policy", "default-src 'self'; connect-src 'self' ws: wss:; img-src 'self' data:"}},
        status);
}

bool isUpgrade(const QHttpServerRequest &request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

void refuse(QHttpServerResponder &&responder, Status status, const char *why)
{
    answer(std::move(responder), QByteArray(why), "text/plain; charset=utf-8", status);
}

} // namespace

BoardServer::BoardServer(MapModel &map, OrderStore &store, std::function<QDateTime()> clock, QObject *parent)
    : QAbstractHttpServer(parent), map_(map), store_(store), clock_(std::move(clock)), feed_(map, store)
{
    initBoardResources();
    connect(&feed_, &BoardFeed::updated, this, &BoardServer::update);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &BoardServer::takeLivePages);
    tick_.setInterval(30 * 1000);
    connect(&tick_, &QTimer::timeout, this, &BoardServer::update);
    // Another program writing the same store file (binview beside binview-board) is seen by
    // its file's version; a server store tells of other clerks' writes by itself.
    otherWrites_.setInterval(500);
    connect(&otherWrites_, &QTimer::timeout, this, [this] { store_.takeInOtherWrites(); });
}

BoardServer::~BoardServer()
{
    qDeleteAll(live_);
}

bool BoardServer::start(const BoardAddress &address, QString *error)
{
    key_ = address.key;
    port_ = listen(address.host, address.port);
    if (port_ == 0) {
        if (error)
            *error = QStringLiteral("看板无法在“%1:%2”上提供服务（地址不属于本机或端口已被占用）。")
                         .arg(address.host.toString())
                         .arg(address.port);
        return false;
    }
    feed_.refresh();
    tick_.start();
    otherWrites_.start();
    return true;
}

bool BoardServer::keyAccepted(const QUrlQuery &query) const
{
    return key_.isEmpty() || sameKey(query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded), key_);
}

bool BoardServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path(QUrl::FullyDecoded);
    // A page sends a few hundred bytes of headers; much more is no browser of ours.
    qsizetype headerBytes = 0;
    for (const auto &[name, value] : request.headers())
        headerBytes += name.size() + value.size();
    if (headerBytes > kMaxHeaderBytes) {
        refuse(makeResponder(request, socket), Status::RequestHeaderFieldsTooLarge, "headers too large\n");
        return true;
    }
    // Every browser names the host; a request without one is malformed (the parser also drops
    // the headers of a request whose headers overflow it).
    if (request.value("host").isEmpty()) {
        refuse(makeResponder(request, socket), Status::BadRequest, "no host\n");
        return true;
    }
    // The live channel: the library makes the upgrade once it is accepted here (and takes the
    // connection to newWebSocketConnection); refused, missingHandler answers.
    if (path == QLatin1String("/live"))
        return request.method() == QHttpServerRequest::Method::Get && isUpgrade(request) &&
               keyAccepted(request.query()) && live_.size() < kMaxLivePages;
    if (path.contains(QLatin1String("..")) || !path.startsWith(u'/')) {
        refuse(makeResponder(request, socket), Status::BadRequest, "bad path\n");
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        refuse(makeResponder(request, socket), Status::MethodNotAllowed, "read-only\n");
        return true;
    }
    const Resource *r = resource(path);
    const bool data = path == QLatin1String("/board") || path == QLatin1String("/search");
    if (!r && !data)
        return false; // not found
    // The script and the style tell nothing of the store; the page and the readings need the key.
    if ((data || path == QLatin1String("/")) && !keyAccepted(request.query())) {
        refuse(makeResponder(request, socket), Status::Forbidden, "key required\n");
        return true;
    }
    if (r) {
        answer(makeResponder(request, socket), resourceData(*r), r->type, Status::Ok);
    } else if (path == QLatin1String("/board")) {
        answer(makeResponder(request, socket), board_, "application/json", Status::Ok);
    } else {
        const QString text = request.query().queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).left(64);
        answer(makeResponder(request, socket), searchJson(store_, text), "application/json", Status::Ok);
    }
    return true;
}

void BoardServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (request.url().path() == QLatin1String("/live")) {
        if (request.method() != QHttpServerRequest::Method::Get || !isUpgrade(request))
            refuse(makeResponder(request, socket), Status::BadRequest, "websocket only\n");
        else if (!keyAccepted(request.query()))
            refuse(makeResponder(request, socket), Status::Forbidden, "key required\n");
        else
            refuse(makeResponder(request, socket), Status::ServiceUnavailable, "too many pages\n");
        return;
    }
    refuse(makeResponder(request, socket), Status::NotFound, "not found\n");
}

void BoardServer::takeLivePages()
{
    while (hasPendingWebSocketConnections()) {
        QWebSocket *page = nextPendingWebSocketConnection().release();
        const QUrl url = page->requestUrl();
        if (url.path() != QLatin1String("/live") || !keyAccepted(QUrlQuery(url)) || live_.size() >= kMaxLivePages) {
            page->close(QWebSocketProtocol::CloseCodePolicyViolated);
            page->deleteLater();
            continue;
        }
        live_.append(page);
        connect(page, &QWebSocket::disconnected, this, [this, page] { dropLivePage(page); });
        // A page says nothing on the channel; whatever it sends is ignored.
        page->sendTextMessage(QString::fromUtf8(board_));
        emit livePagesChanged(live_.size());
    }
}

void BoardServer::dropLivePage(QWebSocket *page)
{
    if (live_.removeOne(page)) {
        page->deleteLater();
        emit livePagesChanged(live_.size());
    }
}

void BoardServer::update()
{
    QString notice;
    if (store_.isOpen()) {
        map_.refresh();
        shown_ = boardState(map_, clock_());
        read_ = true;
    } else if (read_) {
        // A store that cannot be read (a server that does not answer) is no empty warehouse:
        // the map stays as it was last read, and says so.
        notice = QStringLiteral("订单数据暂时无法读取，显示的是%1的库位图。")
                     .arg(shown_.at.toString(QStringLiteral("M月d日 HH:mm")));
    } else {
        shown_ = boardState(map_, clock_());
        notice = QStringLiteral("订单数据暂时无法读取。");
    }
    QByteArray board = boardJson(shown_, notice);
    if (board == board_)
        return;
    board_ = std::move(board);
    const QString text = QString::fromUtf8(board_);
    for (QWebSocket *page : std::as_const(live_))
        page->sendTextMessage(text);
    emit pushed();
}

} // namespace binview
