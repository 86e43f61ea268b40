#include "binview/map/serverrights.h"

#include "binview/map/orderhistory.h"
#include "binview/map/orderrecord.h"
#include "platform/recordfile.h"

namespace binview {

namespace {

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

// The history's user and time, whatever the program sent: the login and the server's clock, as
// days since 1899-12-30 in the server's time zone (taken when the function is made, so a
// session's own setting changes nothing).
QStringList serverStampStatements()
{
    const QString history = quoted(kHistoryTable);
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION \"操作记录_服务器填写\"() RETURNS trigger LANGUAGE plpgsql "
                       "SET timezone FROM CURRENT AS $$BEGIN NEW.\"用户\" := session_user; "
                       "NEW.\"时间\" := extract(epoch FROM localtimestamp - timestamp '1899-12-30') / 86400; "
                       "RETURN NEW; END$$"),
        QStringLiteral("DROP TRIGGER IF EXISTS \"操作记录_服务器填写\" ON %1").arg(history),
        QStringLiteral("CREATE TRIGGER \"操作记录_服务器填写\" BEFORE INSERT ON %1 FOR EACH ROW "
                       "EXECUTE FUNCTION \"操作记录_服务器填写\"()")
            .arg(history),
    };
}

// What only administrators may run, as the store's owner: holding the tables against the
// clerks' writes, and emptying the store with the initialisation's entry.
QStringList administratorStatements()
{
    const QString lock =
        QStringLiteral("LOCK TABLE %1, %2 IN EXCLUSIVE MODE;").arg(quoted(kTableName), quoted(kHistoryTable));
    const QString header =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
                       "SET search_path FROM CURRENT AS $$BEGIN %2 END$$");
    const QString empty =
        QStringLiteral("DELETE FROM %1; DELETE FROM %2; INSERT INTO %1 (\"时间\", \"操作\") VALUES (0, '%3');")
            .arg(quoted(kHistoryTable), quoted(kTableName), historyActionText(HistoryAction::Initialised));
    QStringList out = {header.arg(kLockFunction, lock), header.arg(kInitialiseFunction, lock + u' ' + empty)};
    for (const QString &function : {kLockFunction, kInitialiseFunction}) {
        out.append(QStringLiteral("REVOKE ALL ON FUNCTION %1() FROM PUBLIC").arg(function));
        out.append(QStringLiteral("GRANT EXECUTE ON FUNCTION %1() TO %2").arg(function, kAdministratorRole));
    }
    return out;
}

} // namespace

QString storeIdentityColumn()
{
    return QStringLiteral("%1 TEXT NOT NULL DEFAULT gen_random_uuid()::text").arg(quoted(kStoreIdentity));
}

QStringList serverRightsStatements()
{
    const QString orders = quoted(kTableName);
    const QString history = quoted(kHistoryTable);
    const QString version = quoted(platform::kServerVersionTable);
    QStringList out = {
        // A store set up before stores had an identity gains one.
        QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(version, storeIdentityColumn()),
        QStringLiteral("DO $$BEGIN "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN CREATE ROLE %1 NOLOGIN; END IF; "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%2') THEN CREATE ROLE %2 NOLOGIN; END IF; "
                       "END$$")
            .arg(kClerkRole, kAdministratorRole),
        QStringLiteral("GRANT %1 TO %2").arg(kClerkRole, kAdministratorRole),
        QStringLiteral("REVOKE ALL ON %1, %2, %3 FROM PUBLIC").arg(orders, history, version),
        // Clerks store, edit, move and delete orders; the history they may read and add to only.
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(orders, kClerkRole),
        QStringLiteral("GRANT SELECT, INSERT ON %1 TO %2").arg(history, kClerkRole),
        // Any login may see that the database is a store, so that one without a role is told so.
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(version),
        // A new order's id is read back from its sequence; a restore sets where the ids go on,
        // an administrator's right.
        QStringLiteral(
            "DO $$BEGIN "
            "EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO %1', pg_get_serial_sequence('%3', 'id')); "
            "EXECUTE format('GRANT UPDATE ON SEQUENCE %s TO %2', pg_get_serial_sequence('%3', 'id')); END$$")
            .arg(kClerkRole, kAdministratorRole, orders),
    };
    return out + serverStampStatements() + administratorStatements();
}

QString refusedRightText(const QString &reason)
{
    // The server's words, in English or in Chinese as its messages are set.
    static const QStringList refusals = {QStringLiteral("permission denied"), QStringLiteral("权限不够"),
                                         QStringLiteral("must be owner")};
    for (const QString &refusal : refusals) {
        if (reason.contains(refusal, Qt::CaseInsensitive))
            return QStringLiteral("服务器拒绝了这项操作：您的数据库账号没有这项权限，请找管理员。\n（%1）")
                .arg(reason.trimmed());
    }
    return {};
}

} // namespace binview
