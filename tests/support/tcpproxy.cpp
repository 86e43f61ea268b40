#include "tcpproxy.h"

#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

namespace testenv {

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
                pair(client);
        });
        return server_->serverPort();
    }

    // Passes on what waits in both directions of every pair.
    void flush()
    {
        for (const auto &[a, b] : pairs_) {
            pass(a, b);
            pass(b, a);
        }
    }

private:
    void pair(QTcpSocket *client)
    {
        ++proxy_.connections_;
        auto *upstream = new QTcpSocket(this);
        client->setParent(this);
        // While stalled nothing is read, so the sender's data piles up in the kernel's buffers.
        client->setReadBufferSize(65536);
        upstream->setReadBufferSize(65536);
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
        if (!proxy_.forwarding_ || !from || !to || to->state() != QAbstractSocket::ConnectedState)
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

void TcpProxy::setForwarding(bool on)
{
    forwarding_ = on;
    if (on)
        QMetaObject::invokeMethod(relay_, [relay = static_cast<Relay *>(relay_)] { relay->flush(); });
}

} // namespace testenv
