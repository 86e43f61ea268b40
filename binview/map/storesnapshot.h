#pragma once
// A server store and store files: the backup of a server store is a store file like that of a
// file store (the same tables, ids and history), and a restore reads one back onto the server.

#include <QString>

namespace binview {

// Writes the orders and the history of the server store at locator, as one consistent read,
// into a new store file at path; the file appears whole or not at all.
bool writeServerSnapshot(const QString &locator, const QString &path, QString *error = nullptr);
enum class SnapshotPart { OrdersAndHistory, OrdersOnly };
// Replaces the orders and the history (or the orders only, the history kept) of the server store
// at locator by those of the store file at path, in one transaction: the other clerks see the one
// or the other, never a mixture.
bool loadSnapshotIntoServer(const QString &path, const QString &locator, QString *error = nullptr,
                            SnapshotPart part = SnapshotPart::OrdersAndHistory);

} // namespace binview
