#pragma once
// A store made by this program from the rows of a store file it did not make itself (a backup
// being restored): only the rows of the tables it knows come across, each value checked for
// its column's kind, so nothing else of that file (a trigger, a view, an index, another table,
// a column of another kind) reaches the live store.

#include <QString>

namespace binview {

// A name beside target that no file has: "<name>~XXXXXX.tmp", for a store to be made there.
QString unusedTempName(const QString &target);

struct StoreCopySources {
    QString orders;  // the store file whose orders are taken; only read, its side files ignored
    QString history; // the store file whose history is taken, or empty for none
};

// Creates a new store at path (this program's schema, never more open than permissionsOf) and
// copies into it, ids kept, the orders of from.orders and the history entries of from.history.
// False, with the reason, when from.orders is no store of this program, is of a later version,
// has no order table, or holds a value of another kind than its column (the reason names the
// order and the field); path is then removed.
bool makeStoreFromRows(const StoreCopySources &from, const QString &path, const QString &permissionsOf, QString *error);

} // namespace binview
