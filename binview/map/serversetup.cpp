/*
 * Sets up the shared order store on a PostgreSQL server in two ways: serverSetupScript writes the
 * schema and rights statements as a psql script wrapped in one transaction, and setUpServer does
 * the same work over a live connection. setUpServer keeps a fixed order of steps: create the
 * tables, open the store, build the read and history indexes outside any transaction, then apply
 * the rights in one transaction that is rolled back if any statement fails. Every failure returns
 * false through one lambda that fills the optional error text.
 */
#include "binview/map/serversetup.h"

#include "binview/map/historyquery.h"
#include "binview/map/orderstore.h"
#include "binview/map/storesql.h"
#include "platform/longwork.h"
#include "platform/recordfile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace binview {

QString serverSetupScript()
{
    // The script's leading comment lines name the clerk and administrator roles through %1 and %2,
    // so a reader of the file sees which roles to grant. SET and BEGIN come before the statements,
    // so all of them run in one transaction with notices quieted.
    QString script =
        QStringLiteral("-- The shared order store on a PostgreSQL server: its tables, the clerks' and the\n"
                       "-- administrators' roles and rights. Run once, as the database's owner, on an empty\n"
                       "-- database: psql -v ON_ERROR_STOP=1 -d <database> -f <this file>\n"
                       "-- (binview --setup-server <locator> does the same, and also on a store that has its\n"
                       "-- tables already). A clerk's login: CREATE ROLE wang LOGIN PASSWORD '...';\n"
                       "-- GRANT %1 TO wang; an administrator's: GRANT %2 TO ...;\n"
                       "SET client_min_messages TO warning;\n"
                       "BEGIN;\n")
            .arg(kClerkRole, kAdministratorRole);
    // Schema statements come before the rights statements because the grants name tables that must
    // already exist; each statement gets its own terminator.
    for (const QString &statement : OrderStore::serverSchemaStatements() + serverRightsStatements())
        script += statement + QStringLiteral(";\n");
    return script + QStringLiteral("COMMIT;\n");
}

bool setUpServer(const QString &locator, QString *error)
{
    // Leaves *error untouched when no pointer is given and always yields false, so each failure
    // path is a single return.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!platform::isServerLocator(locator))
        return fail(
            QStringLiteral("“%1”不是订单数据库服务器的地址（postgresql://用户@主机:端口/数据库）").arg(locator));
    // Building the indexes of a large store takes minutes: the connections have no time limit.
    platform::LongWork work;
    const platform::LongWorkScope unlimited(work);
    QString why;
    if (!OrderStore::createEmpty(locator, &why)) // a store that has its tables keeps them
        return fail(QStringLiteral("无法建立订单数据库（%1）").arg(why.trimmed()));
    OrderStore store;
    if (store.open(locator) != OrderStore::Status::Open)
        return fail(store.errorText());
    QSqlDatabase db = store.database();
    QSqlQuery q(db);
    // The reads' indexes that a store made by an older program lacks; the history's without
    // holding up the clerks' writes (that cannot be done inside a transaction).
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // Each index statement runs on its own outside a transaction, so under PostgreSQL's autocommit
    // an index already built is kept even if a later one fails.
    for (const QString &statement : storesql::indexSql(true)) {
        if (!q.exec(statement))
            return fail(QStringLiteral("无法建立索引（%1）").arg(q.lastError().text().trimmed()));
    }
    if (!ensureHistoryIndexes(db, &why))
        return fail(QStringLiteral("无法建立索引（%1）").arg(why.trimmed()));
    // The rights go in one transaction, so a failing grant leaves none of them applied; they are
    // the same statements the script uses, which keeps both paths alike.
    if (!db.transaction())
        return fail(db.lastError().text());
    for (const QString &statement : serverRightsStatements()) {
        if (!q.exec(statement)) {
            why = q.lastError().text().trimmed();
            // The reason is copied first, then the query is finished so that the rollback is not
            // issued while the statement is still active.
            q.finish();
            db.rollback();
            return fail(QStringLiteral("无法设置权限（%1）").arg(why));
        }
    }
    // A failed commit still gets a rollback, so the connection does not stay in an aborted
    // transaction.
    if (!db.commit()) {
        why = db.lastError().text();
        db.rollback();
        return fail(QStringLiteral("无法设置权限（%1）").arg(why));
    }
    return true;
}

} // namespace binview
