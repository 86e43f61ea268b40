#pragma once
// The web board: the floor board served over HTTP to any browser on the site's network. It
// serves its own page, script and style (built into the program), the board as JSON, the answer
// of "订单在哪里", and a live channel (WebSocket, /live) on which every open page receives the
// board again whenever it changes. Nothing it answers changes anything. With a key, every
// request but the page's script and style must carry it (?key=...), or it is refused (403).

#include "binview/map/boardstate.h"
#include "binview/web/boardaddress.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimer>

#include <functional>

class QWebSocket;
class QUrlQuery;

namespace binview {

class MapModel;
class OrderStore;

class BoardServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // At most this many pages are kept live; more are turned away.
    static constexpr int kMaxLivePages = 500;

    BoardServer(MapModel &map, OrderStore &store, std::function<QDateTime()> clock, QObject *parent = nullptr);
    ~BoardServer() override;

    // Listens at the address (port 0: any free one); false, with why in the clerk's words, when
    // it cannot.
    bool start(const BoardAddress &address, QString *error = nullptr);
    quint16 port() const { return port_; }
    qsizetype livePages() const { return live_.size(); }
    // The board as the pages last received it.
    const QByteArray &boardData() const { return board_; }

Q_SIGNALS:
    void livePagesChanged(qsizetype pages);
    // The board changed and went out to every live page.
    void pushed();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void takeLivePages();
    void dropLivePage(QWebSocket *page);
    // Builds the board again and sends it to the live pages when it differs.
    void update();
    bool keyAccepted(const QUrlQuery &query) const;

    MapModel &map_;
    OrderStore &store_;
    std::function<QDateTime()> clock_;
    BoardFeed feed_;
    QTimer tick_; // colours turn as ship dates come near, and the page's time goes on
    QTimer otherWrites_;
    QString key_;
    quint16 port_ = 0;
    BoardState shown_;  // what the pages show
    bool read_ = false; // shown_ was read from the store
    QByteArray board_;
    QList<QWebSocket *> live_;
};

} // namespace binview
