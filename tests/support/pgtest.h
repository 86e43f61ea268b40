#pragma once
// A database of its own on the tests' PostgreSQL server (tests/support/pgcluster.sh, started by
// CTest), dropped at the end. Without a server the tests that need one skip and say why.

#include <QString>

namespace testenv {

class ServerDatabase {
public:
    enum class Kind {
        Empty,     // a database as createdb leaves it
        Store,     // made a store with the tables --setup-server makes, its owner's login the only one
        WithRights // set up by --setup-server as a whole: the tables, the roles and their rights
    };
    explicit ServerDatabase(Kind kind = Kind::Store);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    bool ok() const { return unavailable_.isEmpty(); }
    // Why there is no database to test against.
    QString unavailable() const { return unavailable_; }
    // The store's locator: what OrderStore::open and the settings name.
    QString locator() const { return locator_; }
    QString host() const { return host_; }
    int port() const { return port_; }
    QString name() const { return name_; }
    // Runs a statement on the database as its owner; the error text, or empty.
    QString exec(const QString &sql) const;
    // Drops the database and makes it again under the same name, of the kind given: the same
    // locator then names another store. The error text, or empty.
    QString recreate(Kind kind);

private:
    QString make(Kind kind);
    QString maintenance_;
    QString host_;
    int port_ = 0;
    QString name_;
    QString locator_;
    QString unavailable_;
};

} // namespace testenv

// Skips the test when the database could not be made, naming the reason.
#define SKIP_WITHOUT_SERVER(db)                                                                                        \
    do {                                                                                                               \
        if (!(db).ok())                                                                                                \
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + (db).unavailable()));                          \
    } while (false)
