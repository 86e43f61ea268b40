#pragma once
// A TCP proxy in a thread of its own, for a server that goes silent: while forwarding is off it
// still accepts connections and its kernel acknowledges what is sent, but nothing passes either
// way (what came meanwhile passes once forwarding is on again).

#include <QString>
#include <QThread>

#include <atomic>

namespace testenv {

class TcpProxy {
public:
    // Listens on 127.0.0.1 on a free port, forwarding to host:port.
    TcpProxy(const QString &host, int port);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    int port() const { return port_; }
    void setForwarding(bool on);
    // The connections accepted so far.
    int connections() const { return connections_; }

private:
    QThread thread_;
    class QObject *relay_ = nullptr;
    int port_ = 0;
    std::atomic<bool> forwarding_{true};
    std::atomic<int> connections_{0};
    friend class Relay;
};

} // namespace testenv
