#include "platform/recordfile.h"

#include "platform/longwork.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <map>

namespace platform {

namespace {
// Numbers each RecordFile's connection name, so two instances never share a Qt connection.
QAtomicInt connectionCounter;
const QString kScheme = QStringLiteral("postgresql");

QMutex passwordsLock;
// This is filled by setServerPassword and read by fromLocator, always under passwordsLock, so any
// thread may use it.
std::map<QString, QString> &passwords()
{
    static std::map<QString, QString> known;
    return known;
}

// A value for libpq's connection string: quoted, so that a file name with spaces stays whole.
// (The driver turns every ';' into a space, so a ';' in a name cannot end the value either.)
QString connectionValue(const QString &value)
{
    // Backslashes and quotes are escaped before quoting, so ca's.pem becomes 'ca\'s.pem'.
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

QString tlsOptions(const ServerAddress &a)
{
    QString options;
    if (!a.tlsMode.isEmpty())
        options += QStringLiteral(";sslmode=") + connectionValue(a.tlsMode);
    if (!a.caFile.isEmpty())
        options += QStringLiteral(";sslrootcert=") + connectionValue(a.caFile);
    return options;
}

QString passwordFor(const QString &locator)
{
    QMutexLocker lock(&passwordsLock);
    const auto it = passwords().find(locator);
    return it == passwords().end() ? QString() : it->second;
}
} // namespace

QString ServerAddress::locator() const
{
    QUrl url;
    url.setScheme(kScheme);
    QUrlQuery query;
    // Without a service, the locator carries the user, the host (localhost when empty) and the
    // port. With one, the host is left empty and only the service name is written.
    if (service.isEmpty()) {
        url.setUserName(user);
        url.setHost(host.isEmpty() ? QStringLiteral("localhost") : host);
        url.setPort(port);
    } else {
        url.setHost(QString());
        query.addQueryItem(QStringLiteral("service"), service);
    }
    if (!tlsMode.isEmpty())
        query.addQueryItem(QStringLiteral("sslmode"), tlsMode);
    if (!caFile.isEmpty())
        query.addQueryItem(QStringLiteral("sslrootcert"), QString::fromUtf8(QUrl::toPercentEncoding(caFile, "/")));
    if (!query.isEmpty())
        url.setQuery(query);
    url.setPath(u'/' + database);
    // An empty authority still needs its two slashes: postgresql:///database?service=...
    QString text = url.toString(QUrl::FullyEncoded);
    if (!service.isEmpty() && !text.startsWith(kScheme + QStringLiteral("://")))
        text.replace(0, kScheme.size() + 1, kScheme + QStringLiteral("://"));
    return text;
}

std::optional<ServerAddress> ServerAddress::fromLocator(const QString &locator)
{
    if (!isServerLocator(locator))
        return std::nullopt;
    const QUrl url(locator, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    ServerAddress a;
    a.host = url.host();
    // Uses 5432 when the locator names no port.
    a.port = url.port(5432);
    a.user = url.userName();
    // Drops the path's leading slash to get the database name.
    a.database = url.path().mid(1);
    const QUrlQuery query(url);
    a.service = query.queryItemValue(QStringLiteral("service"));
    a.tlsMode = query.queryItemValue(QStringLiteral("sslmode"));
    a.caFile = query.queryItemValue(QStringLiteral("sslrootcert"), QUrl::FullyDecoded);
    // The password never travels in the locator text. It comes from the map, and is empty when
    // none was set.
    a.password = passwordFor(locator);
    return a;
}

bool isServerLocator(const QString &path)
{
    return path.startsWith(kScheme + QStringLiteral("://"));
}

void setServerPassword(const QString &locator, const QString &password)
{
    QMutexLocker lock(&passwordsLock);
    passwords()[locator] = password;
}

RecordFile::RecordFile(qint32 applicationId)
    : applicationId_(applicationId),
      connection_(QStringLiteral("recordfile-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

RecordFile::~RecordFile()
{
    close();
}

QSqlDatabase RecordFile::database() const
{
    // The false only looks the connection up and never opens it.
    return QSqlDatabase::database(connection_, false);
}

bool RecordFile::connect(const QString &path, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    // Waits up to 3 s for another process's lock before a statement fails with a locked error.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000");
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        error_ = db.lastError().text();
        return false;
    }
    return true;
}

bool RecordFile::configure()
{
    QSqlQuery q(database());
    // Uses the rollback journal and full sync. A failed create() removes that journal file too.
    return q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

bool RecordFile::connectServer(const QString &locator)
{
    const std::optional<ServerAddress> a = ServerAddress::fromLocator(locator);
    if (!a) {
        error_ = QStringLiteral("invalid server address");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    // A connection added with a driver plugin that cannot be loaded is not valid.
    if (!db.isValid()) {
        error_ = QStringLiteral("QPSQL driver not available");
        return false;
    }
    // With a service, these settings are left to the service definition.
    if (a->service.isEmpty()) {
        db.setHostName(a->host);
        db.setPort(a->port);
        db.setUserName(a->user);
        db.setPassword(a->password);
    }
    db.setDatabaseName(a->database);
    // A server that stops answering is noticed within seconds, not at the system's TCP timeout:
    // keepalives while idle, the TCP user timeout while data waits to be acknowledged.
    // Connecting waits the shortest time libpq keeps. Long work (a restore, an initialisation)
    // has statements that rightly take minutes: its connection has no limit but the keepalives,
    // and the clerk's cancel ends it.
    LongWork *work = LongWork::current();
    // A limit of 0 means none: under a LongWork no tcp_user_timeout is set, statement_timeout is 0
    // and the guard gets 0. With a limit of 30000, they get 30000, 30000 and 31000 ms.
    const int limit = work ? 0 : limitMs_;
    QString options = QStringLiteral("connect_timeout=2;application_name=%1;keepalives=1;keepalives_idle=5;"
                                     "keepalives_interval=2;keepalives_count=3")
                          .arg(applicationName_);
    if (limit > 0)
        options += QStringLiteral(";tcp_user_timeout=%1").arg(limit);
    if (!a->service.isEmpty())
        options += QStringLiteral(";service=") + a->service;
    options += tlsOptions(*a);
    db.setConnectOptions(options);
    // Guarded from its first statement on, the driver's own while it opens included: a server
    // that goes silent now is not waited for.
    guard_.watch(db, limit > 0 ? limit + 1000 : 0);
    // This lets LongWork::cancel() reach this connection's guard. releaseGuard, which close() and
    // so the destructor call, unregisters it.
    if (work)
        canceller_ = {work, work->addCanceller([this] { guard_.cancel(); })};
    if (!db.open()) {
        releaseGuard();
        error_ = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // An integer statement_timeout is in milliseconds, and 0 turns it off. A failure here leaves
    // the connection open; both callers close it.
    if (!q.exec(QStringLiteral("SET statement_timeout = %1").arg(limit))) {
        error_ = q.lastError().text();
        return false;
    }
    return true;
}

void RecordFile::abandon()
{
    guard_.cut();
    close();
}

RecordFile::Status RecordFile::openServer(const QString &locator)
{
    server_ = true;
    if (!connectServer(locator)) {
        close();
        status_ = Status::Unreadable;
        return status_;
    }
    QSqlQuery q(database());
    // to_regclass gives null rather than an error for a missing table, so a stranger's database
    // yields false here.
    if (!q.exec(QStringLiteral("SELECT to_regclass('\"%1\"') IS NOT NULL").arg(kServerVersionTable)) || !q.next()) {
        error_ = q.lastError().text();
        close();
        status_ = Status::Unreadable;
        return status_;
    }
    if (!q.value(0).toBool()) {
        // Nothing of ours: an empty database is made a store by create(); one with tables of
        // its own is somebody else's.
        const bool empty =
            q.exec(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")) && q.next() &&
            q.value(0).toLongLong() == 0;
        close();
        status_ = empty ? Status::Missing : Status::NotOurs;
        return status_;
    }
    if (!q.exec(QStringLiteral("SELECT application FROM \"%1\"").arg(kServerVersionTable))) {
        // Our table that this login may not read: no rights, not a stranger's database.
        error_ = q.lastError().text();
        close();
        status_ = Status::Unreadable;
        return status_;
    }
    // No row, or another application's id, means the database belongs to something else.
    if (!q.next() || q.value(0).toInt() != applicationId_) {
        close();
        status_ = Status::NotOurs;
        return status_;
    }
    q.finish();
    QSqlDriver *driver = database().driver();
    // receiver_ owns the link to the driver's notification signal. close() resets it first, so no
    // notification reaches a closed RecordFile.
    receiver_ = std::make_unique<QObject>();
    QObject::connect(driver, &QSqlDriver::notification, receiver_.get(),
                     [this](const QString &, QSqlDriver::NotificationSource source, const QVariant &payload) {
                         // Only other sessions' notifications raise serverVersion_, much as
                         // SQLite's data_version ignores this connection's own commits. The
                         // listener hears both kinds, with own telling which.
                         const bool own = source == QSqlDriver::SelfSource;
                         if (!own)
                             ++serverVersion_;
                         if (listener_)
                             listener_(payload.toString(), own);
                     });
    if (!driver->subscribeToNotification(QString::fromLatin1(kChangeChannel))) {
        error_ = driver->lastError().text();
        close();
        status_ = Status::Unreadable;
        return status_;
    }
    status_ = Status::Open;
    return status_;
}

bool RecordFile::ping()
{
    // For a local file, or a store that is not open, this only reports whether the status is Open.
    if (!server_ || status_ != Status::Open)
        return status_ == Status::Open;
    QSqlQuery q(database());
    if (q.exec(QStringLiteral("SELECT 1")) && q.next())
        return true;
    error_ = q.lastError().text();
    return false;
}

bool RecordFile::createOnServer(const QString &locator, const QStringList &schema, QString *error)
{
    server_ = true;
    if (!connectServer(locator)) {
        if (error)
            *error = error_;
        close();
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase db = database();
        QSqlQuery q(db);
        // Two programs starting on one empty database at once: the second waits for the lock
        // and finds the tables made.
        ok = db.transaction() && q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(applicationId_)) &&
             q.exec(QStringLiteral("SELECT to_regclass('\"%1\"') IS NOT NULL").arg(kServerVersionTable)) && q.next();
        const bool exists = ok && q.value(0).toBool();
        for (const QString &statement : schema) {
            // When the version table already exists, no statement runs and the empty transaction
            // commits, so creating an existing store succeeds.
            if (!ok || exists)
                break;
            ok = q.exec(statement);
        }
        if (ok)
            ok = db.commit();
        if (!ok) {
            if (error)
                *error = q.lastError().text().isEmpty() ? db.lastError().text() : q.lastError().text();
            db.rollback();
        }
    }
    close();
    return ok;
}

RecordFile::Status RecordFile::open(const QString &path)
{
    // Resets the state left by any earlier store before the new one is looked at.
    close();
    path_ = path;
    error_.clear();
    server_ = false;
    if (isServerLocator(path))
        return openServer(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        status_ = Status::Missing;
        return status_;
    }
    if (!info.isFile() || !info.isReadable()) {
        status_ = Status::Unreadable;
        return status_;
    }
    // The SQLite driver would create a missing file; the check above keeps that from happening.
    if (!connect(path, false)) {
        status_ = Status::Unreadable;
        close();
        status_ = Status::Unreadable;
        return status_;
    }
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
        error_ = q.lastError().text();
        // A locked error means another process held the file past the busy timeout. That makes it
        // Unreadable for now rather than Damaged.
        const bool locked = error_.contains(QStringLiteral("locked"), Qt::CaseInsensitive);
        close();
        status_ = locked ? Status::Unreadable : Status::Damaged;
        return status_;
    }
    // The file's application_id stamp, written by create(), must match this program's id.
    if (q.value(0).toInt() != applicationId_) {
        close();
        status_ = Status::NotOurs;
        return status_;
    }
    q.finish();
    // A configure failure does not stop the open.
    if (!configure()) {
        // A read-only file still opens; writes then fail and say so.
        error_ = q.lastError().text();
    }
    status_ = Status::Open;
    return status_;
}

bool RecordFile::create(const QString &path, const QStringList &schema, QString *error)
{
    close();
    if (isServerLocator(path))
        return createOnServer(path, schema, error);
    // Refuses an existing file, so the cleanup below only ever deletes a file this call made.
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("file exists");
        return false;
    }
    if (!connect(path, false)) {
        if (error)
            *error = error_;
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase db = database();
        QSqlQuery q(db);
        // configure() runs before the transaction begins, because SQLite cannot change its journal
        // mode inside one.
        ok = configure() && db.transaction();
        // Stamps the file so that open() later knows it as ours.
        ok = ok && q.exec(QStringLiteral("PRAGMA application_id=%1").arg(applicationId_));
        for (const QString &statement : schema) {
            if (!ok)
                break;
            ok = q.exec(statement);
        }
        if (ok)
            ok = db.commit();
        if (!ok && error)
            *error = q.lastError().text().isEmpty() ? db.lastError().text() : q.lastError().text();
    }
    close();
    if (!ok) { // the file did not exist before: nothing of a failed creation is kept
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    }
    return ok;
}

void RecordFile::releaseGuard()
{
    // A null work pointer means no canceller was registered.
    if (canceller_.first)
        canceller_.first->removeCanceller(canceller_.second);
    canceller_ = {};
    guard_.release();
}

void RecordFile::close()
{
    receiver_.reset();
    releaseGuard();
    if (QSqlDatabase::contains(connection_)) {
        {
            // The handle goes out of scope before removeDatabase, which would otherwise find the
            // connection still in use.
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    status_ = Status::Closed;
}

qint64 RecordFile::dataVersion() const
{
    // Returns -1 when the store is not open or the query fails. Otherwise the number changes when
    // another connection commits (SQLite) or another session notifies (server).
    if (status_ != Status::Open)
        return -1;
    if (server_)
        return serverVersion_;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace platform
