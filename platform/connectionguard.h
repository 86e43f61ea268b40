#pragma once
// Keeps a request on a server connection from holding its thread for ever. The server's own
// limits (statement timeout, TCP keepalives and user timeout) end most waits, but not those where
// the peer's kernel still acknowledges every packet: a server process that was stopped, or a
// network path that accepts and then swallows the traffic. A thread of the guard's own looks at
// each watched connection a few times a second; once a request on it has had no answer for its
// limit, the guard shuts the connection's socket down and the request fails at once.

#include <QSqlDatabase>

#include <atomic>

namespace platform {

class ConnectionGuard {
public:
    ConnectionGuard() = default;
    ~ConnectionGuard() { release(); }
    ConnectionGuard(const ConnectionGuard &) = delete;
    ConnectionGuard &operator=(const ConnectionGuard &) = delete;

    // Watches the PostgreSQL connection of db until release(), from before db.open(): the
    // statements the driver runs while opening are watched too. A connection of another kind
    // is not watched. A limit of 0 or less: the guard never cuts by itself (long work, which
    // only the clerk's cancel ends).
    void watch(const QSqlDatabase &db, int limitMs);
    // Stops watching; must come before the connection is closed.
    void release();
    // Shuts the connection's socket down now: closing it afterwards sends nothing, and nothing
    // waits on a server that is not there. May be called from another thread than the
    // connection's.
    void cut();
    // As cut(), and the server is asked to stop the statement under way as well (it would
    // otherwise run on to its end before it saw that nobody waits for it). Any thread.
    void cancel();
    // Whether the connection is known to be broken, told without asking the server.
    bool broken() const;

private:
    std::atomic<int> ticket_{-1};
    const class QSqlDriver *driver_ = nullptr;
};

} // namespace platform
