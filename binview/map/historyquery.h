#pragma once
// Reading the history ("操作记录") of a store: its entries newest first, filtered by dates, bin,
// order number and user, a page at a time by keyset, each filter through an index of its own, so
// that a page costs the same however long the history has grown. The same pages feed the exports.

#include "binview/map/tableexport.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

namespace binview {

struct HistoryEntry {
    qint64 id = 0;
    double time = 0; // days since 1899-12-30, with the time of day
    QString user;
    QString action;
    QString orderNo;
    QString bin;     // the bin the change concerns; for a move, the bin moved to
    QString fromBin; // for a move, the bin moved from
    QString details; // what was stored, or each changed field's old and new value
};

struct HistoryFilter {
    QDate from;      // null: no lower bound
    QDate to;        // null: no upper bound; the day itself is included
    QString bin;     // matches the bin and the bin moved from; a bin of the catalogue in any case
    QString orderNo; // order numbers starting with it
    QString user;    // exact
};

// The indexes the filters read by (bin, bin moved from, user; time and order number come with the
// table), as CREATE INDEX IF NOT EXISTS statements for a file and a server alike.
QStringList historyIndexes();
// Creates those of historyIndexes() the store lacks; false, with the reason, when one cannot be
// made (a read-only file: its history is then read without them, only slower). On a server the
// indexes are built without blocking the other clerks' writes, which cannot be done inside a
// transaction: call it outside one.
bool ensureHistoryIndexes(const QSqlDatabase &db, QString *error = nullptr);

// The headers of the history's columns, as the window and the exports show them.
const QStringList &historyHeaders();

// A statement and the values of its placeholders, in order.
struct HistoryQuery {
    QString sql;
    QVariantList values;
};
// The entries the filter lets through, newest first (by time, then id), at most limit of them,
// starting after the entry `after` when there is one (keyset paging: no offset to skip).
HistoryQuery historyPageQuery(const HistoryFilter &filter, const HistoryEntry *after, int limit);
// When the start of an order number matches more than `many` entries, its page is looked for
// first among the `rows` entries down the time index from the newest of them.
struct PrefixWalk {
    int many = 4096;
    int rows = 4096;
};
// Appends that page to out; false, with the reason, when the history cannot be read.
bool readHistoryPage(const QSqlDatabase &db, const HistoryFilter &filter, const HistoryEntry *after, int limit,
                     std::vector<HistoryEntry> *out, QString *error, const PrefixWalk &walk = {});
// How many entries the filter lets through; -1, with the reason, when unreadable.
qint64 historyCount(const QSqlDatabase &db, const HistoryFilter &filter, QString *error = nullptr);

// The users the history names (at most `most` of them), sorted by code point; empty when
// unreadable.
QStringList historyUsers(const QSqlDatabase &db, int most = 1000);

// The bin as the history shows it: "B8 → B9" for a move from B8.
QString historyBinText(const HistoryEntry &entry);
// The entries as the exports write them: a time, then the texts the window shows.
std::vector<ExportCell> historyExportCells(const HistoryEntry &entry);
// Every entry the filter lets through, newest first, read a chunk of `chunk` entries at a time:
// an export of any length holds one chunk. The connection is asked for at each chunk.
ExportSource historyExportSource(std::function<QSqlDatabase()> db, const HistoryFilter &filter, int chunk = 2000);
// The same, gathered into a table (for a history known to be short).
ExportTable historyExportTable(const QSqlDatabase &db, const HistoryFilter &filter, QString *error = nullptr);

} // namespace binview
