#pragma once
// Who may do what on a shared order store on a PostgreSQL server, decided by the server: two
// group roles, the clerks' and the administrators'. A login gets a clerk's rights by becoming a
// member of the clerks' role (GRANT binview_clerks TO wang), an administrator's by the
// administrators' role. The history can only be added to: its user and its time are set by the
// server (the login and the server's clock), whatever a program sends. Only administrators may
// empty the store (initialisation) or replace its orders (restore).

#include <QString>
#include <QStringList>

namespace binview {

inline const QString kClerkRole = QStringLiteral("binview_clerks");
inline const QString kAdministratorRole = QStringLiteral("binview_admins");

// Where a store keeps its identity: a column of the version table, a random text made when the
// store is set up, so that a program tells a database dropped and made again from the one it knew.
inline const QString kStoreIdentity = QStringLiteral("标识");
// The column's definition, for the table's creation and for a store set up before it had one.
QString storeIdentityColumn();

// The statements that give a store's database its roles, rights, the history's server-set
// user and time, and the administrators' functions. Each may run again on a set-up store.
QStringList serverRightsStatements();

// The clerk's message when reason (a server's error) is a right the server refused; empty when
// it is something else.
QString refusedRightText(const QString &reason);

// The function that holds the orders and the history against other clerks' writes (an
// administrator's right), and the one that empties the store with the initialisation's entry.
inline const QString kLockFunction = QStringLiteral("binview_lock");
inline const QString kInitialiseFunction = QStringLiteral("binview_initialise");

} // namespace binview
