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
    void *(*getCancel)(const void *) = nullptr;
    int (*cancel)(void *, char *, int) = nullptr;
    void (*freeCancel)(void *) = nullptr;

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
            p.getCancel = reinterpret_cast<void *(*)(const void *)>(dlsym(lib, "PQgetCancel"));
            p.cancel = reinterpret_cast<int (*)(void *, char *, int)>(dlsym(lib, "PQcancel"));
            p.freeCancel = reinterpret_cast<void (*)(void *)>(dlsym(lib, "PQfreeCancel"));
            if (!p.socket || !p.status || !p.transactionStatus || !p.getCancel || !p.cancel || !p.freeCancel)
                return std::nullopt;
            return p;
        }();
        return pq ? &*pq : nullptr;
    }
};
constexpr int kConnectionBad = 1;     // CONNECTION_BAD
constexpr int kTransactionActive = 1; // PQTRANS_ACTIVE: a request sent, its answer not all in

struct Watched {
    const QSqlDriver *driver = nullptr;
    int limitMs = 0;
    const void *connection = nullptr; // known once the driver has it
    int fd = -1;
    const void *seen = nullptr; // the driver's connection at the last look
    std::optional<Clock::time_point> busySince;
    bool cut = false;
};

// libpq's connection of a QPSQL driver, or null.
const void *pqConnection(const QSqlDriver *driver)
{
    const QVariant handle = driver->handle();
    // The handle is libpq's PGconn*, whose type Qt names after its struct.
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<void *const *>(handle.data());
}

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

    int add(const QSqlDriver *driver, int limitMs)
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        Watched w;
        w.driver = driver;
        w.limitMs = limitMs;
        watched_.emplace(next_, w);
        return next_++;
    }
    void remove(int ticket)
    {
        std::lock_guard lock(mutex_);
        watched_.erase(ticket);
    }
    void cut(int ticket, bool cancelStatement = false)
    {
        std::lock_guard lock(mutex_);
        const auto it = watched_.find(ticket);
        if (it != watched_.end() && !it->second.cut && it->second.fd >= 0) {
            if (cancelStatement)
                sendCancel(it->second.connection);
            shutdown(it->second.fd, SHUT_RDWR);
            it->second.cut = true;
        }
    }

private:
    // Asks the server to stop the statement under way, so that it does not run on to its end
    // after the connection is gone. The request is a connection of its own that may wait on the
    // network: it is sent from a thread of its own.
    static void sendCancel(const void *connection)
    {
        const LibPq *pq = LibPq::get();
        void *request = pq && connection ? pq->getCancel(connection) : nullptr;
        if (!request)
            return;
        std::thread([pq, request] {
            char why[256];
            pq->cancel(request, why, sizeof why);
            pq->freeCancel(request);
        }).detach();
    }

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
        const LibPq *pq = LibPq::get();
        if (w.cut || !pq)
            return;
        if (!w.connection) {
            // The driver makes its connection within open() and then runs statements of its own
            // on it, so it is watched from the moment it is there: seen twice alike, for a
            // connection that failed is dropped by the driver at once.
            const void *now = pqConnection(w.driver);
            if (now && now == w.seen) {
                w.connection = now;
                w.fd = pq->socket(now);
            }
            w.seen = now;
            if (!w.connection || w.fd < 0)
                return;
        }
        // No limit: only cut() ends a request.
        if (w.limitMs <= 0 || pq->transactionStatus(w.connection) != kTransactionActive) {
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
    if (!db.driver() || db.driverName() != QLatin1String("QPSQL"))
        return;
    driver_ = db.driver();
    ticket_ = Watcher::instance().add(driver_, limitMs);
}

void ConnectionGuard::release()
{
    const int ticket = ticket_.exchange(-1);
    if (ticket >= 0)
        Watcher::instance().remove(ticket);
    driver_ = nullptr;
}

void ConnectionGuard::cut()
{
    const int ticket = ticket_;
    if (ticket >= 0)
        Watcher::instance().cut(ticket);
}

void ConnectionGuard::cancel()
{
    const int ticket = ticket_;
    if (ticket >= 0)
        Watcher::instance().cut(ticket, true);
}

bool ConnectionGuard::broken() const
{
    const LibPq *pq = LibPq::get();
    const void *connection = driver_ ? pqConnection(driver_) : nullptr;
    return connection && pq && pq->status(connection) == kConnectionBad;
}

} // namespace platform
