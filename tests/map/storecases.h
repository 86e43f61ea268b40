#pragma once
// What the order store's tests share: stores on a file or on a PostgreSQL server, records to
// write, and looks at a store from outside.

#include "binview/map/orderstore.h"
#include "platform/dates.h"

#include "support/pgtest.h"
#include "support/testenv.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace binview;

namespace storecases {

// Whether the running cases make their stores on the server.
inline bool onServer = false;
// The databases of the running test, one per store made.
inline std::vector<std::unique_ptr<testenv::ServerDatabase>> databases;

inline const testenv::ServerDatabase *databaseOf(const QString &locator)
{
    for (const auto &db : databases) {
        if (db->locator() == locator)
            return db.get();
    }
    return nullptr;
}

inline double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

inline QString storeIn(const QTemporaryDir &dir)
{
    if (onServer) {
        databases.push_back(std::make_unique<testenv::ServerDatabase>());
        return databases.back()->locator();
    }
    const QString path = dir.filePath(QStringLiteral("库位数据.edb"));
    OrderStore::createEmpty(path);
    return path;
}

// Runs statements on a store file through a connection of its own; false when one fails.
inline bool runOnFile(const QString &path, const QStringList &statements)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("statements"));
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &statement : statements) {
            QSqlQuery q(db);
            if (ok && !q.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("statements"));
    return ok;
}

// Makes every write to a record whose remarks read "locked" fail, as a full disk would.
inline bool lockRecords(const QString &path)
{
    if (const testenv::ServerDatabase *db = databaseOf(path)) {
        const QString error = db->exec(QStringLiteral(
            "CREATE FUNCTION lock() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
            "IF (TG_OP = 'UPDATE' AND OLD.\"备注\" = 'locked') OR (TG_OP = 'INSERT' AND NEW.\"备注\" = 'locked') "
            "THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END$$; "
            "CREATE TRIGGER lock BEFORE INSERT OR UPDATE ON \"库位数据\" FOR EACH ROW EXECUTE FUNCTION lock()"));
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return error.isEmpty();
    }
    return runOnFile(path, {QStringLiteral("CREATE TRIGGER lock_update BEFORE UPDATE ON \"库位数据\" WHEN "
                                           "OLD.\"备注\" = 'locked' BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
                            QStringLiteral("CREATE TRIGGER lock_insert BEFORE INSERT ON \"库位数据\" WHEN "
                                           "NEW.\"备注\" = 'locked' BEGIN SELECT RAISE(ABORT, 'disk full'); END")});
}

inline OrderRecord order(const QString &orderNo, const QString &bin, const QString &remarks = {})
{
    OrderRecord r;
    r.orderNo = orderNo;
    r.bin = bin;
    r.model = QStringLiteral("M");
    r.quantity = 5;
    r.dateIn = day(2008, 6, 1);
    r.remarks = remarks;
    return r;
}

// What the file holds, read by another connection.
inline std::vector<OrderRecord> inFile(const QString &path)
{
    OrderStore other;
    other.open(path);
    return other.rows();
}

inline QStringList column(OrderStore &store, int col)
{
    QStringList out;
    for (const OrderRecord &r : store.rows())
        out.append(r.cellText(col));
    return out;
}

} // namespace storecases

using namespace storecases;
