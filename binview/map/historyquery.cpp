#include "binview/map/historyquery.h"

#include "binview/map/bins.h"
#include "platform/dates.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace binview {

namespace {

const QString kColumns = QStringLiteral("id, \"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"原库位\", \"内容\"");
const QString kNewestFirst = QStringLiteral(" ORDER BY \"时间\" DESC, id DESC");

struct HistoryIndex {
    const char *name;
    const char *columns;
};
// The time follows the bin or the user, so that their entries are read newest first straight from
// the index, a page at a time. A bin and a user together have indexes of their own: read by the
// bin's alone, a user who never touched the bin would cost a walk through all the bin's entries.
constexpr HistoryIndex kIndexes[] = {
    {"操作记录_库位", "\"库位\", \"时间\", \"用户\""},
    {"操作记录_原库位", "\"原库位\", \"时间\", \"用户\""},
    {"操作记录_用户", "\"用户\", \"时间\""},
    {"操作记录_库位用户", "\"库位\", \"用户\", \"时间\""},
    {"操作记录_原库位用户", "\"原库位\", \"用户\", \"时间\""},
};

QString indexSql(const HistoryIndex &index)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"操作记录\" (%2)")
        .arg(QString::fromUtf8(index.name), QString::fromUtf8(index.columns));
}

bool isServer(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

// Texts from prefix on sort after it and before prefix + the last code point.
QString prefixEnd(const QString &prefix)
{
    return prefix + QString::fromUcs4(U"\U0010FFFF");
}

// The bin as the history holds it: the catalogue's code, whatever case it was typed in.
QString binOf(const HistoryFilter &f)
{
    return catalogueBin(f.bin).value_or(f.bin);
}

// The conditions of the filter other than the bin, and of the keyset, and their values in order.
QStringList conditionsOf(const HistoryFilter &f, const HistoryEntry *after, QVariantList *values)
{
    QStringList conditions;
    if (f.from.isValid()) {
        conditions.append(QStringLiteral("\"时间\" >= ?"));
        values->append(platform::dateFromDateTime(f.from.startOfDay()));
    }
    if (f.to.isValid()) {
        conditions.append(QStringLiteral("\"时间\" < ?"));
        values->append(platform::dateFromDateTime(f.to.addDays(1).startOfDay()));
    }
    if (!f.orderNo.isEmpty()) {
        conditions.append(QStringLiteral("\"订单号\" >= ? AND \"订单号\" < ?"));
        values->append(f.orderNo);
        values->append(prefixEnd(f.orderNo));
    }
    if (!f.user.isEmpty()) {
        conditions.append(QStringLiteral("\"用户\" = ?"));
        values->append(f.user);
    }
    if (after) {
        conditions.append(QStringLiteral("(\"时间\", id) < (?, ?)"));
        values->append(after->time);
        values->append(after->id);
    }
    return conditions;
}

QString whereOf(const QStringList &conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

HistoryEntry entryOf(const QSqlQuery &q)
{
    HistoryEntry e;
    e.id = q.value(0).toLongLong();
    e.time = q.value(1).toDouble();
    e.user = q.value(2).toString();
    e.action = q.value(3).toString();
    e.orderNo = q.value(4).toString();
    e.bin = q.value(5).toString();
    e.fromBin = q.value(6).toString();
    e.details = q.value(7).toString();
    return e;
}

bool run(QSqlQuery &q, const HistoryQuery &query, QString *error)
{
    q.setForwardOnly(true);
    bool ok = q.prepare(query.sql);
    for (const QVariant &v : query.values)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

// A broad start of an order number ("SO-1") matches a large part of the history, and sorting all
// its entries by time costs what they are. When they are many, the page is first looked for by
// walking the time index down from the newest of them: entries numbered in sequence lie close
// together in time, and the page is found within a few thousand entries. A walk that finds less
// than a page leaves page short, and the sorted read does the rest. False on a read's failure.
bool readByTimeWalk(QSqlQuery &q, const HistoryFilter &f, const HistoryEntry *after, int limit, const PrefixWalk &walk,
                    std::vector<HistoryEntry> *page, QString *error)
{
    QVariantList values;
    const QString where = whereOf(conditionsOf(f, after, &values));
    const QString many = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"操作记录\"") + where +
                         QStringLiteral(" LIMIT %1) AS matched").arg(walk.many + 1);
    if (!run(q, {many, values}, error) || !q.next())
        return false;
    if (q.value(0).toLongLong() <= walk.many)
        return true;
    if (!run(q, {QStringLiteral("SELECT max(\"时间\") FROM \"操作记录\"") + where, values}, error) || !q.next())
        return false;
    HistoryFilter byTime = f;
    byTime.orderNo.clear();
    QVariantList walkValues;
    QStringList conditions = conditionsOf(byTime, after, &walkValues);
    conditions.append(QStringLiteral("\"时间\" <= ?"));
    walkValues.append(q.value(0));
    walkValues.append(f.orderNo);
    walkValues.append(prefixEnd(f.orderNo));
    const QString walked = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM \"操作记录\"") +
                           whereOf(conditions) + kNewestFirst + QStringLiteral(" LIMIT %1").arg(walk.rows);
    const QString sql = QStringLiteral("SELECT * FROM (") + walked +
                        QStringLiteral(") AS walked WHERE \"订单号\" >= ? AND \"订单号\" < ?") + kNewestFirst +
                        QStringLiteral(" LIMIT %1").arg(limit);
    if (!run(q, {sql, walkValues}, error))
        return false;
    while (q.next())
        page->push_back(entryOf(q));
    return true;
}

} // namespace

QStringList historyIndexes()
{
    QStringList statements;
    for (const HistoryIndex &index : kIndexes)
        statements.append(indexSql(index));
    return statements;
}

bool ensureHistoryIndexes(const QSqlDatabase &db, QString *error)
{
    // Asked first, so that a store that has them all is not written to. On a server an index is
    // built CONCURRENTLY: the other clerks go on writing meanwhile, however long the history. A
    // build cut short leaves its index invalid: it is dropped and built again.
    const bool server = isServer(db);
    const QString valid =
        server ? QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                "WHERE i.indrelid = to_regclass('\"操作记录\"') AND i.indisvalid")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '操作记录'");
    QSqlQuery q(db);
    auto fail = [&] {
        if (error)
            *error = q.lastError().text();
        return false;
    };
    if (!q.exec(valid))
        return fail();
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    q.finish();
    for (const HistoryIndex &index : kIndexes) {
        const QString name = QString::fromUtf8(index.name);
        if (present.contains(name))
            continue;
        if (server && !q.exec(QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS \"%1\"").arg(name)))
            return fail();
        QString sql = indexSql(index);
        if (server)
            sql.replace(QStringLiteral("CREATE INDEX"), QStringLiteral("CREATE INDEX CONCURRENTLY"));
        if (!q.exec(sql))
            return fail();
    }
    return true;
}

const QStringList &historyHeaders()
{
    static const QStringList headers = {QStringLiteral("时间"),   QStringLiteral("用户"), QStringLiteral("操作"),
                                        QStringLiteral("订单号"), QStringLiteral("库位"), QStringLiteral("内容")};
    return headers;
}

HistoryQuery historyPageQuery(const HistoryFilter &filter, const HistoryEntry *after, int limit)
{
    const QString select = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM \"操作记录\"");
    const QString page = kNewestFirst + QStringLiteral(" LIMIT %1").arg(limit);
    HistoryQuery query;
    if (filter.bin.isEmpty()) {
        const QString where = whereOf(conditionsOf(filter, after, &query.values));
        if (filter.orderNo.isEmpty()) {
            query.sql = select + where + page;
            return query;
        }
        // By the start of an order number the entries come from its index, in order of their
        // numbers: they are sorted by time there (the index holds the time and the id), and only
        // the page's own rows are read from the table.
        query.sql = select + QStringLiteral(" WHERE id IN (SELECT id FROM \"操作记录\"") + where + page +
                    QStringLiteral(")") + kNewestFirst;
        return query;
    }
    // The bin is that of the change or the one moved from: one branch by each index, each its
    // newest page, merged. An entry with both the same is found once, by the first.
    const QString bin = binOf(filter);
    QVariantList rest;
    const QStringList others = conditionsOf(filter, after, &rest);
    const QString toBin = whereOf(QStringList{QStringLiteral("\"库位\" = ?")} + others);
    const QString fromBin =
        whereOf(QStringList{QStringLiteral("\"原库位\" = ?"), QStringLiteral("\"库位\" <> ?")} + others);
    query.sql = QStringLiteral("SELECT * FROM (") + select + toBin + page + QStringLiteral(") AS to_bin UNION ALL ") +
                QStringLiteral("SELECT * FROM (") + select + fromBin + page + QStringLiteral(") AS from_bin") + page;
    query.values = QVariantList{bin} + rest + QVariantList{bin, bin} + rest;
    return query;
}

bool readHistoryPage(const QSqlDatabase &db, const HistoryFilter &filter, const HistoryEntry *after, int limit,
                     std::vector<HistoryEntry> *out, QString *error, const PrefixWalk &walk)
{
    QSqlQuery q(db);
    if (!filter.orderNo.isEmpty() && filter.bin.isEmpty() && filter.user.isEmpty()) {
        std::vector<HistoryEntry> page;
        if (!readByTimeWalk(q, filter, after, limit, walk, &page, error))
            return false;
        if (page.size() == static_cast<size_t>(limit)) {
            out->insert(out->end(), page.begin(), page.end());
            return true;
        }
    }
    if (!run(q, historyPageQuery(filter, after, limit), error))
        return false;
    while (q.next())
        out->push_back(entryOf(q));
    return true;
}

qint64 historyCount(const QSqlDatabase &db, const HistoryFilter &filter, QString *error)
{
    HistoryQuery query;
    QStringList conditions = conditionsOf(filter, nullptr, &query.values);
    if (!filter.bin.isEmpty()) {
        conditions.prepend(QStringLiteral("(\"库位\" = ? OR \"原库位\" = ?)"));
        query.values = QVariantList{binOf(filter), binOf(filter)} + query.values;
    }
    query.sql = QStringLiteral("SELECT count(*) FROM \"操作记录\"") + whereOf(conditions);
    QSqlQuery q(db);
    if (!run(q, query, error))
        return -1;
    return q.next() ? q.value(0).toLongLong() : 0;
}

QStringList historyUsers(const QSqlDatabase &db, int most)
{
    // A name at a time through the user index, each the least after the one before: as many
    // index lookups as there are users, however long the history.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("WITH RECURSIVE users(name, n) AS ("
                               "SELECT min(\"用户\"), 1 FROM \"操作记录\" UNION ALL "
                               "SELECT (SELECT min(\"用户\") FROM \"操作记录\" WHERE \"用户\" > users.name), n + 1 "
                               "FROM users WHERE users.name IS NOT NULL AND n < %1) "
                               "SELECT name FROM users WHERE name IS NOT NULL")
                    .arg(most)))
        return {};
    QStringList users;
    while (q.next())
        users.append(q.value(0).toString());
    users.sort();
    return users;
}

QString historyBinText(const HistoryEntry &e)
{
    return e.fromBin.isEmpty() ? e.bin : e.fromBin + QStringLiteral(" → ") + e.bin;
}

std::vector<ExportCell> historyExportCells(const HistoryEntry &e)
{
    return {ExportCell::ofDateTime(e.time),        ExportCell::ofText(e.user),
            ExportCell::ofText(e.action),          ExportCell::ofText(e.orderNo),
            ExportCell::ofText(historyBinText(e)), ExportCell::ofText(e.details)};
}

ExportSource historyExportSource(std::function<QSqlDatabase()> db, const HistoryFilter &filter, int chunk)
{
    struct Reader {
        std::function<QSqlDatabase()> db;
        HistoryFilter filter;
        int chunk = 0;
        std::vector<HistoryEntry> entries;
        size_t next = 0;
        bool atEnd = false;
    };
    auto reader = std::make_shared<Reader>(Reader{std::move(db), filter, std::max(chunk, 1), {}, 0, false});
    ExportSource source;
    source.sheetName = QStringLiteral("操作记录");
    source.headers = historyHeaders();
    source.next = [reader](std::vector<ExportCell> *cells, QString *error) {
        Reader &r = *reader;
        if (r.next == r.entries.size()) {
            if (r.atEnd)
                return false;
            // The next chunk starts after the last entry of this one.
            std::vector<HistoryEntry> more;
            const HistoryEntry *last = r.entries.empty() ? nullptr : &r.entries.back();
            if (!readHistoryPage(r.db(), r.filter, last, r.chunk, &more, error))
                return false;
            r.atEnd = more.size() < static_cast<size_t>(r.chunk);
            r.entries.swap(more);
            r.next = 0;
            if (r.entries.empty())
                return false;
        }
        *cells = historyExportCells(r.entries[r.next++]);
        return true;
    };
    return source;
}

ExportTable historyExportTable(const QSqlDatabase &db, const HistoryFilter &filter, QString *error)
{
    const ExportSource source = historyExportSource([db] { return db; }, filter);
    ExportTable table;
    table.sheetName = source.sheetName;
    table.headers = source.headers;
    std::vector<ExportCell> cells;
    QString why;
    while (source.next(&cells, &why))
        table.rows.push_back(cells);
    if (!why.isEmpty() && error)
        *error = why;
    return table;
}

} // namespace binview
