#pragma once
// A record file: an SQLite database reached through Qt Sql, marked with an application id so
// that a foreign file is refused rather than altered. Rollback journal, synchronous=FULL.
//
// The same records may live on a PostgreSQL server instead (driver QPSQL): the "path" is then a
// server locator (see ServerAddress), the application id is kept in a table of the database,
// and a change committed by another connection arrives as a notification.

#include "platform/connectionguard.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;

namespace platform {

// Where a server store is. Its locator names it without the password:
// postgresql://user@host:port/database, or postgresql:///database?service=name for a service of
// pg_service.conf (host, port, user and password then come from there or from ~/.pgpass).
// The TLS settings, when given, follow as libpq names them: ...?sslmode=verify-full&sslrootcert=...
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString service;
    // libpq's sslmode (empty: libpq's default, prefer) and the file of the certificate
    // authority that signs the server's certificate (sslrootcert; empty: libpq's default).
    QString tlsMode;
    QString caFile;

    QString locator() const;
    static std::optional<ServerAddress> fromLocator(const QString &locator);
};

bool isServerLocator(const QString &path);
// The password for a server locator, for every record file of this process that opens it.
void setServerPassword(const QString &locator, const QString &password);
// The channel the server's change notifications come on.
inline constexpr char kChangeChannel[] = "binview_orders";

class LongWork;

class RecordFile {
public:
    enum class Status { Closed, Open, Missing, NotOurs, Damaged, Unreadable };

    explicit RecordFile(qint32 applicationId);
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    // Opens an existing file (never creates one). On failure the file is left as it was.
    Status open(const QString &path);
    // Creates a new file with the given schema statements; fails if the path exists. On a
    // server, the statements run once, under a lock, in a database without the version table
    // (kServerVersionTable); a database that has it already is left as it is.
    bool create(const QString &path, const QStringList &schema, QString *error = nullptr);
    bool isServer() const { return server_; }
    // A server store: true while its connection answers.
    bool ping();
    // A server connection's limits: a statement the server has not finished within limitMs is
    // cancelled by the server, one that gets no answer at all for a second longer loses its
    // connection; connecting gives up after two seconds. Set before open(). A connection opened
    // for long work (on a thread within a LongWorkScope) has none of these limits.
    void setServerTimeLimit(int limitMs) { limitMs_ = limitMs; }
    // The name the server lists the connection under.
    void setApplicationName(const QString &name) { applicationName_ = name; }
    // A server store whose connection broke (seen without asking the server).
    bool connectionBroken() const { return server_ && status_ == Status::Open && guard_.broken(); }
    // Shuts a server connection's socket down, so that nothing on it waits for a server that
    // may not answer (statements freed before close() then fail at once).
    void cut() { guard_.cut(); }
    // Closes the store without a word to the server.
    void abandon();
    // Called with the text of each change notification of the server (server stores only; a
    // file store's changes show in dataVersion()), and whether it came from this very
    // connection's own commit.
    using ChangeListener = std::function<void(const QString &notice, bool own)>;
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }
    void close();

    bool isOpen() const { return status_ == Status::Open; }
    Status status() const { return status_; }
    QString path() const { return path_; }
    QString errorText() const { return error_; }
    QSqlDatabase database() const;
    // Changes whenever another connection commits a change to the file.
    qint64 dataVersion() const;

private:
    bool connect(const QString &path, bool readOnly);
    bool configure();
    bool connectServer(const QString &locator);
    Status openServer(const QString &locator);
    bool createOnServer(const QString &locator, const QStringList &schema, QString *error);
    void releaseGuard();

    qint32 applicationId_;
    QString connection_;
    QString path_;
    QString error_;
    Status status_ = Status::Closed;
    bool server_ = false;
    qint64 serverVersion_ = 0; // changes by other connections seen
    ChangeListener listener_;
    std::unique_ptr<QObject> receiver_; // holds the notification connection
    int limitMs_ = 4000;
    QString applicationName_ = QStringLiteral("binview");
    ConnectionGuard guard_;
    std::pair<LongWork *, int> canceller_{nullptr, 0}; // how long work's cancel reaches guard_
};

// The table a server database of records is known by, and where its application id and
// schema version are kept: (application INTEGER, version INTEGER), one row.
inline const QString kServerVersionTable = QStringLiteral("数据库版本");

} // namespace platform
