#include "tcpproxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace testenv {

namespace {

// How much of a connection's data the proxy takes in while stalled: the rest waits in the kernel.
constexpr qint64 kHeld = 65536;

} // namespace

class Relay : public QObject {
public:
    Relay(TcpProxy &proxy, const QString &host, int port) : proxy_(proxy), host_(host), port_(port) {}

    int listen()
    {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = server_->nextPendingConnection())
                accept(client);
        });
        return server_->serverPort();
    }

    // Takes up the proxy's mode: reads or stops reading, accepts or leaves the listen queue be,
    // and passes on what waits once forwarding.
    void apply()
    {
        const bool blackHole = proxy_.mode_ == TcpProxy::Mode::BlackHole;
        if (blackHole)
            server_->pauseAccepting();
        else
            server_->resumeAccepting();
        for (const auto &[a, b] : pairs_) {
            for (QTcpSocket *s : {a.data(), b.data()}) {
                if (s)
                    s->setReadBufferSize(blackHole ? 1 : kHeld);
            }
            pass(a, b);
            pass(b, a);
        }
    }

private:
    void accept(QTcpSocket *client)
    {
        ++proxy_.connections_;
        client->setParent(this);
        if (proxy_.mode_ == TcpProxy::Mode::Silent) {
            // Never answered: kept open, read no further than a byte, until the client gives up.
            client->setReadBufferSize(1);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            return;
        }
        auto *upstream = new QTcpSocket(this);
        // While stalled nothing is passed on, so the sender's data piles up in the kernel's buffers.
        client->setReadBufferSize(kHeld);
        upstream->setReadBufferSize(kHeld);
        pairs_.push_back({client, upstream});
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream] { pass(client, upstream); });
        connect(upstream, &QTcpSocket::readyRead, this, [this, client, upstream] { pass(upstream, client); });
        connect(upstream, &QTcpSocket::connected, this, [this, client, upstream] { pass(client, upstream); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        upstream->connectToHost(host_, static_cast<quint16>(port_));
    }

    void pass(QTcpSocket *from, QTcpSocket *to)
    {
        if (proxy_.mode_ != TcpProxy::Mode::Forwarding || !from || !to ||
            to->state() != QAbstractSocket::ConnectedState)
            return;
        while (from->bytesAvailable() > 0)
            to->write(from->readAll());
    }

    TcpProxy &proxy_;
    QString host_;
    int port_;
    QTcpServer *server_ = nullptr;
    std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> pairs_;
};

TcpProxy::TcpProxy(const QString &host, int port)
{
    auto *relay = new Relay(*this, host, port);
    relay->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, relay, &QObject::deleteLater);
    relay_ = relay;
    thread_.start();
    QMetaObject::invokeMethod(
        relay, [this, relay] { port_ = relay->listen(); }, Qt::BlockingQueuedConnection);
}

TcpProxy::~TcpProxy()
{
    thread_.quit();
    thread_.wait();
}

void TcpProxy::setMode(Mode mode)
{
    mode_ = mode;
    QMetaObject::invokeMethod(
        relay_, [relay = static_cast<Relay *>(relay_)] { relay->apply(); }, Qt::BlockingQueuedConnection);
}

} // namespace testenv
