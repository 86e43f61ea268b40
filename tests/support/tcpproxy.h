#pragma once
// A TCP proxy in a thread of its own, for a server that goes silent or a network that drops what
// it carries. The modes:
//  - Forwarding: everything passes both ways.
//  - Stalled: connections are still accepted and what is sent is read and kept (the sender's
//    kernel sees it acknowledged), but nothing passes either way; what came meanwhile passes once
//    forwarding is on again.
//  - Silent: a server that accepts connections and never answers: a connection accepted now gets
//    no server behind it for as long as it lasts; the connections made before are stalled.
//  - BlackHole: as near to dropped packets as a test can come without the firewall: nothing is
//    read from any connection (at most a byte each), so once the kernels' buffers are full the
//    sender's data goes unacknowledged; nothing passes, and new connections wait in the listen
//    queue unaccepted. When forwarding again, what waited passes.

#include <QString>
#include <QThread>

#include <atomic>

namespace testenv {

class TcpProxy {
public:
    enum class Mode { Forwarding, Stalled, Silent, BlackHole };

    // Listens on 127.0.0.1 on a free port, forwarding to host:port.
    TcpProxy(const QString &host, int port);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    int port() const { return port_; }
    void setMode(Mode mode);
    // Forwarding, or stalled.
    void setForwarding(bool on) { setMode(on ? Mode::Forwarding : Mode::Stalled); }
    // The connections accepted so far.
    int connections() const { return connections_; }

private:
    QThread thread_;
    class QObject *relay_ = nullptr;
    int port_ = 0;
    std::atomic<Mode> mode_{Mode::Forwarding};
    std::atomic<int> connections_{0};
    friend class Relay;
};

} // namespace testenv
