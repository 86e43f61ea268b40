#pragma once
// A server store and store files: the backup of a server store is a store file like that of a
// file store (the same tables, ids and history), and a restore reads one back onto the server.

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace binview {

// Writes the orders and the history of the server store at locator, as one consistent read,
// into a new store file at path; the file appears whole or not at all.
bool writeServerSnapshot(const QString &locator, const QString &path, QString *error = nullptr);
enum class SnapshotPart { OrdersAndHistory, OrdersOnly };
// What else a load does within its transaction: whileLocked once the other clerks' writes are
// held off and before anything changes (a copy of what is replaced), beforeCommit after the rows
// are in, on the load's connection (the entry that says so). False from either, with the reason,
// changes nothing.
struct SnapshotLoadSteps {
    std::function<bool(QString *why)> whileLocked;
    std::function<bool(QSqlDatabase db, QString *why)> beforeCommit;
};
// Replaces the orders and the history (or the orders only, the history kept) of the server store
// at locator by those of the store file at path, in one transaction that holds the other clerks'
// writes off the tables: they see the one or the other, never a mixture, and a write of theirs
// lands before the load (and is replaced) or after it.
bool loadSnapshotIntoServer(const QString &path, const QString &locator, QString *error = nullptr,
                            SnapshotPart part = SnapshotPart::OrdersAndHistory, const SnapshotLoadSteps &steps = {});
// Within a transaction of db: holds the orders and the history against other connections'
// writes (not their reads) until its end. False, with the reason (a login without the right).
bool lockServerTables(QSqlDatabase db, QString *why);

} // namespace binview
