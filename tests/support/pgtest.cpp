#include "pgtest.h"

#include "binview/map/orderstore.h"
#include "binview/map/serversetup.h"
#include "platform/recordfile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace testenv {

namespace {
QAtomicInt counter;

// Runs sql on database name of the server, through a connection of its own.
QString run(const QString &host, int port, const QString &name, const QString &sql)
{
    const QString connection = QStringLiteral("pgtest-%1").arg(counter.fetchAndAddRelaxed(1));
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        if (!db.isValid()) {
            error = QStringLiteral("the Qt driver QPSQL is missing (libqt6sql6-psql)");
        } else {
            db.setHostName(host);
            db.setPort(port);
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(name);
            db.setConnectOptions(QStringLiteral("connect_timeout=5"));
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (!q.exec(sql))
                    error = q.lastError().text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}
} // namespace

ServerDatabase::ServerDatabase(Kind kind)
{
    const QString dir = qEnvironmentVariable("BINVIEW_TEST_PG_DIR");
    QFile reason(dir + QStringLiteral("/unavailable"));
    if (!dir.isEmpty() && reason.open(QIODevice::ReadOnly)) {
        unavailable_ = QString::fromUtf8(reason.readAll()).trimmed();
        return;
    }
    // host:port/database of a server where the user postgres may create databases: as the
    // server's start wrote it (it may have taken a later port), or as CTest gives it.
    QString address = qEnvironmentVariable("BINVIEW_TEST_PG");
    QFile started(dir + QStringLiteral("/address"));
    if (!dir.isEmpty() && started.open(QIODevice::ReadOnly))
        address = QString::fromUtf8(started.readAll()).trimmed();
    const qsizetype colon = address.indexOf(u':');
    const qsizetype slash = address.indexOf(u'/');
    if (address.isEmpty() || colon < 0 || slash < colon) {
        unavailable_ = QStringLiteral("BINVIEW_TEST_PG is not set (ctest sets it and starts the server)");
        return;
    }
    host_ = address.left(colon);
    port_ = address.mid(colon + 1, slash - colon - 1).toInt();
    maintenance_ = address.mid(slash + 1);
    name_ = QStringLiteral("binview_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    platform::ServerAddress a;
    a.host = host_;
    a.port = port_;
    a.user = QStringLiteral("postgres");
    a.database = name_;
    locator_ = a.locator();
    const QString error = make(kind);
    if (!error.isEmpty())
        unavailable_ = QStringLiteral("cannot create a database on %1: %2").arg(address, error);
}

QString ServerDatabase::make(Kind kind)
{
    const QString error = run(host_, port_, maintenance_, QStringLiteral("CREATE DATABASE %1").arg(name_));
    if (!error.isEmpty() || kind == Kind::Empty)
        return error;
    QString why;
    if (kind == Kind::Store)
        return binview::OrderStore::createEmpty(locator_, &why) ? QString() : why;
    // The roles are the server's, shared by the databases of tests that run at once: one that
    // lost the race to make them tries again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (binview::setUpServer(locator_, &why))
            return {};
    }
    return why;
}

QString ServerDatabase::recreate(Kind kind)
{
    const QString error = run(host_, port_, maintenance_, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name_));
    return error.isEmpty() ? make(kind) : error;
}

ServerDatabase::~ServerDatabase()
{
    if (!name_.isEmpty()) // made, or made in part
        run(host_, port_, QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name_));
}

QString ServerDatabase::exec(const QString &sql) const
{
    return run(host_, port_, name_, sql);
}

} // namespace testenv
