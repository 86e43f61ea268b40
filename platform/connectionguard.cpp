#include "platform/connectionguard.h"

#include <QSqlDriver>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// The few libpq calls the guard needs, taken from the library the Qt driver loaded: the program
// does not link libpq itself, and without a PostgreSQL connection there is nothing to guard.
struct LibPq {
    int (*socket)(const void *) = nullptr;
    int (*status)(const void *) = nullptr;
    int (*transactionStatus)(const void *) = nullptr;

    static const LibPq *get()
    {
        static const std::optional<LibPq> pq = []() -> std::optional<LibPq> {
            void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
            if (!lib)
                return std::nullopt;
            LibPq p;
            p.socket = reinterpret_cast<int (*)(const void *)>(dlsym(lib, "PQsocket"));
            p.status = reinterpret_cast<int (*)(const void *)>(dlsym(lib, "PQstatus"));
            p.transactionStatus = reinterpret_cast<int (*)(const void *)>(dlsym(lib, "PQtransactionStatus"));
            if (!p.socket || !p.status || !p.transactionStatus)
                return std::nullopt;
            return p;
        }();
        return pq ? &*pq : nullptr;
    }
};
constexpr int kConnectionBad = 1;     // CONNECTION_BAD
constexpr int kTransactionActive = 1; // PQTRANS_ACTIVE: a request sent, its answer not all in

struct Watched {
    const void *connection;
    int fd;
    int limitMs;
    std::optional<Clock::time_point> busySince;
    bool cut = false;
};

// Milliseconds since data last went out and last came in on a TCP socket, when it is one.
std::optional<std::pair<unsigned, unsigned>> tcpIdle(int fd)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return std::nullopt;
    return std::make_pair(info.tcpi_last_data_sent, info.tcpi_last_data_recv);
}

class Watcher {
public:
    static Watcher &instance()
    {
        static Watcher w;
        return w;
    }
    ~Watcher()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    int add(const void *connection, int fd, int limitMs)
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        watched_.emplace(next_, Watched{connection, fd, limitMs, std::nullopt});
        return next_++;
    }
    void remove(int ticket)
    {
        std::lock_guard lock(mutex_);
        watched_.erase(ticket);
    }
    void cut(int ticket)
    {
        std::lock_guard lock(mutex_);
        const auto it = watched_.find(ticket);
        if (it != watched_.end() && !it->second.cut) {
            shutdown(it->second.fd, SHUT_RDWR);
            it->second.cut = true;
        }
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            for (auto &[ticket, w] : watched_)
                look(w);
            wake_.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    // The connection's state is read while its own thread may be using it: the guard only reads
    // two words of it, and acts on nothing but the socket.
    static void look(Watched &w)
    {
        if (w.cut)
            return;
        const LibPq *pq = LibPq::get();
        if (pq->transactionStatus(w.connection) != kTransactionActive) {
            w.busySince.reset();
            return;
        }
        const Clock::time_point now = Clock::now();
        if (!w.busySince)
            w.busySince = now;
        const auto limit = static_cast<unsigned>(w.limitMs);
        bool silent = now - *w.busySince >= std::chrono::milliseconds(w.limitMs);
        // On TCP the kernel knows better: silent only while nothing came in since the request
        // went out, for the whole limit (an answer that streams in slowly keeps it).
        if (const auto idle = tcpIdle(w.fd))
            silent = silent && idle->first >= limit && idle->second >= limit;
        if (silent) {
            shutdown(w.fd, SHUT_RDWR);
            w.cut = true;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<int, Watched> watched_;
    std::thread thread_;
    int next_ = 0;
    bool stopping_ = false;
};
} // namespace

void ConnectionGuard::watch(const QSqlDatabase &db, int limitMs)
{
    release();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const LibPq *pq = LibPq::get();
    // The driver's handle is libpq's PGconn*, whose type Qt names after its struct.
    if (!pq || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return;
    connection_ = *static_cast<void *const *>(handle.data());
    const int fd = connection_ ? pq->socket(connection_) : -1;
    if (fd < 0) {
        connection_ = nullptr;
        return;
    }
    ticket_ = Watcher::instance().add(connection_, fd, limitMs);
}

void ConnectionGuard::release()
{
    const int ticket = ticket_.exchange(-1);
    if (ticket >= 0)
        Watcher::instance().remove(ticket);
    connection_ = nullptr;
}

void ConnectionGuard::cut()
{
    const int ticket = ticket_;
    if (ticket >= 0)
        Watcher::instance().cut(ticket);
}

bool ConnectionGuard::broken() const
{
    const LibPq *pq = LibPq::get();
    return connection_ && pq && pq->status(connection_) == kConnectionBad;
}

} // namespace platform
