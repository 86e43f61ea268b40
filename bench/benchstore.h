#pragma once
// The data folders the benchmark runs on: a store of n orders spread over every bin (a fifth of
// them due for clearing) and as many history entries, made with set-based SQL in one
// transaction, the colour table and the user file.

#include <QDate>
#include <QString>

namespace bench {

inline const QDate kToday(2008, 6, 26); // the fake clock's day
inline const QString kStoreName = QStringLiteral("库位数据.edb");

double day(const QDate &d); // as the store keeps dates

// Makes the data folder dir with a store of n orders.
void makeFolder(const QString &dir, int n);
// The bytes of the orders table's pages in the store (not its indexes, not the file, which
// holds the history as well).
qint64 ordersTableBytes(const QString &store);
// How many live orders bin holds.
int ordersInBin(const QString &store, const QString &bin);

} // namespace bench
