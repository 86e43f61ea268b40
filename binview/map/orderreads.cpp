// The order store's reads: every one asks the file (or the server) as it is now.

#include "binview/map/orderstore.h"
#include "binview/map/storesql.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace binview {

using namespace storesql;

namespace {
// Ids bound at once in an "id IN (...)" list: well below every engine's limit on bound values.
constexpr size_t kIdsPerStatement = 256;
} // namespace

// Probes whether the order table can be read at all: only the statement's success counts, so an
// empty table still passes.
bool OrderStore::tableReadable()
{
    QSqlQuery q(file_.database());
    return q.exec(selectRowsSql(QStringLiteral("LIMIT 1")));
}

// Prepares sql, binds values by position in the order given, and hands each row to f as it comes.
// Any failure at prepare, exec or while stepping stores the reason in error_ and returns false,
// though f may already have seen some rows. A closed store returns false without setting a reason.
bool OrderStore::readRecords(const QString &sql, const QVariantList &values,
                             const std::function<void(const OrderRecord &)> &f)
{
    if (!isOpen())
        return false;
    // A statement of its own: f may read the store meanwhile.
    QSqlQuery q(file_.database());
    // Rows are read once, in order, so the query need not keep them for stepping back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        error_ = q.lastError().text();
        return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(static_cast<int>(i), values[i]);
    if (!q.exec()) {
        error_ = q.lastError().text();
        return false;
    }
    while (q.next())
        f(recordOf(q));
    // An error met while stepping ends the loop just as the last row would; it is checked here so
    // that a cut-short read is not reported as complete.
    if (q.lastError().isValid()) {
        error_ = q.lastError().text();
        return false;
    }
    return true;
}

// With a summary, the total is the sum of its per-bin counts instead of a count of table rows.
// ifnull turns the sum over an empty summary into 0 rather than NULL. A failed query also gives 0,
// the same as an empty store.
int OrderStore::count()
{
    if (!isOpen())
        return 0;
    QSqlQuery &q =
        statement(summarised_ ? QStringLiteral("SELECT ifnull(sum(\"订单数\"), 0) FROM \"%1\"").arg(kSummaryTable)
                              : QStringLiteral("SELECT count(*) FROM \"%1\"").arg(kTableName));
    const int n = q.exec() && q.next() ? q.value(0).toInt() : 0;
    // Ends the kept statement's read, so the next caller of the same statement starts from a fresh
    // run.
    q.finish();
    return n;
}

// Finds the record with this id, whether or not it is marked removed. It returns nullopt both when
// there is no such id and when the query fails.
std::optional<OrderRecord> OrderStore::record(qint64 id)
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery &q = statement(selectRowsSql(QStringLiteral("WHERE id = ?")));
    q.bindValue(0, id);
    std::optional<OrderRecord> found;
    if (q.exec() && q.next())
        found = recordOf(q);
    q.finish();
    return found;
}

// Wraps record() and sets a reason through fail() for each refusal: store not open, no such
// record, and, for a write, a record already marked removed.
std::optional<OrderRecord> OrderStore::recordFor(qint64 id, bool forWrite)
{
    if (!isOpen()) {
        fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
        return std::nullopt;
    }
    std::optional<OrderRecord> r = record(id);
    if (!r) {
        fail(QStringLiteral("没有这条记录"));
        return std::nullopt;
    }
    if (forWrite && r->removed) {
        fail(QStringLiteral("这条记录已删除"));
        return std::nullopt;
    }
    return r;
}

std::vector<OrderRecord> OrderStore::rows()
{
    std::vector<OrderRecord> all;
    forEachRecord([&all](const OrderRecord &r) { all.push_back(r); });
    return all;
}

bool OrderStore::forEachRecord(const std::function<void(const OrderRecord &)> &f)
{
    return readRecords(selectRowsSql(QStringLiteral("ORDER BY id")), {}, f);
}

// Reads the ids in batches of at most kIdsPerStatement; for example, 600 ids give statements of
// 256, 256 and 88 markers. If any batch fails, nothing is returned. Ids that are not found are
// simply absent, and the sort and unique steps leave one record per id, even when an id is
// repeated in the input.
std::vector<OrderRecord> OrderStore::records(const std::vector<qint64> &ids)
{
    std::vector<OrderRecord> found;
    for (size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
        const size_t n = std::min(kIdsPerStatement, ids.size() - from);
        QVariantList values;
        values.reserve(static_cast<qsizetype>(n));
        for (size_t i = 0; i < n; ++i)
            values.append(ids[from + i]);
        // from is always below ids.size(), so n is at least 1. With n = 3 this builds "?" plus
        // ",?,?", giving "?,?,?".
        QString marks = QStringLiteral("?");
        marks += QStringLiteral(",?").repeated(static_cast<qsizetype>(n) - 1);
        if (!readRecords(selectRowsSql(QStringLiteral("WHERE id IN (%1)").arg(marks)), values,
                         [&found](const OrderRecord &r) { found.push_back(r); }))
            return {};
    }
    std::sort(found.begin(), found.end(), [](const OrderRecord &a, const OrderRecord &b) { return a.id < b.id; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const OrderRecord &a, const OrderRecord &b) { return a.id == b.id; }),
                found.end());
    return found;
}

// A failed read gives an empty list, the same as a bin with no records.
std::vector<OrderRecord> OrderStore::recordsInBin(const QString &bin)
{
    std::vector<OrderRecord> found;
    readRecords(selectRowsSql(QStringLiteral("WHERE \"区域\" = ? ORDER BY id")), {bindable(bin)},
                [&found](const OrderRecord &r) { found.push_back(r); });
    return found;
}

bool OrderStore::holdsBin(const QString &bin)
{
    if (!isOpen())
        return false;
    QSqlQuery &q = statement(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"区域\" = ? LIMIT 1").arg(kTableName));
    q.bindValue(0, bindable(bin));
    const bool held = q.exec() && q.next();
    q.finish();
    return held;
}

// With no filter, the other overload reads from the summary when the store keeps one.
QStringList OrderStore::binsHeld()
{
    return binsHeld(Filter{});
}

// Returns at most limit ids above after, in ascending order. Passing the last id of one page as
// after gives the next page.
std::vector<qint64> OrderStore::idsAfter(qint64 after, int limit, const Filter &filter)
{
    std::vector<qint64> ids;
    if (!isOpen() || limit <= 0)
        return ids;
    const QString where = filter.where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(filter.where);
    // A filter by an index: the records found by it, then put in order (the plain id would lead
    // SQLite to walk the table in id order, testing each record).
    const QString from = filter.indexed ? QStringLiteral("+id > ?") : QStringLiteral("id > ?");
    QSqlQuery &q =
        statement(QStringLiteral("SELECT id FROM \"%1\" WHERE %2%3 ORDER BY id LIMIT ?").arg(kTableName, from, where));
    // The binding order follows the placeholders in the SQL: after first, then filter.values in
    // the order their markers appear in filter.where, then limit last.
    int at = 0;
    q.bindValue(at++, after);
    for (const QVariant &value : filter.values)
        q.bindValue(at++, value);
    q.bindValue(at, limit);
    if (q.exec()) {
        ids.reserve(static_cast<size_t>(limit));
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
    }
    q.finish();
    return ids;
}

// Lists each bin that holds records. When count is given, it also adds up their record counts. A
// closed store or a failed query leaves an empty list and a count of 0.
QStringList OrderStore::binsHeld(const Filter &filter, int *count)
{
    QStringList bins;
    if (count)
        *count = 0;
    if (!isOpen())
        return bins;
    // A filtered pass reads the table in its order: SQLite would otherwise walk the bins' index
    // and fetch every row from it to test the filter.
    const QString from = filter.where.isEmpty()         ? QString()
                         : isServer() || filter.indexed ? QStringLiteral(" WHERE ") + filter.where
                                                        : QStringLiteral(" NOT INDEXED WHERE ") + filter.where;
    // Every bin held: from the summary where the store keeps one.
    const QString table = filter.where.isEmpty() && summarised_ ? kSummaryTable : kTableName;
    // A summary row already carries a bin's total, so it is summed; table rows are counted one by
    // one.
    const QString counted = table == kSummaryTable ? QStringLiteral("sum(\"订单数\")") : QStringLiteral("count(*)");
    QSqlQuery &q =
        statement(QStringLiteral("SELECT \"区域\", %1 FROM \"%2\"%3 GROUP BY \"区域\"").arg(counted, table, from));
    // Only filter.where has placeholders here, so its values bind from 0.
    for (qsizetype i = 0; i < filter.values.size(); ++i)
        q.bindValue(static_cast<int>(i), filter.values[i]);
    if (q.exec()) {
        while (q.next()) {
            bins.append(q.value(0).toString());
            if (count)
                *count += q.value(1).toInt();
        }
    }
    q.finish();
    return bins;
}

// Finds the nearest id below id when direction is negative, and above it otherwise, including when
// direction is 0. max or min over no rows yields one NULL row, so at either end of the table the
// result is nullopt.
std::optional<qint64> OrderStore::neighbour(qint64 id, int direction)
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery &q = statement(direction < 0 ? QStringLiteral("SELECT max(id) FROM \"%1\" WHERE id < ?").arg(kTableName)
                                           : QStringLiteral("SELECT min(id) FROM \"%1\" WHERE id > ?").arg(kTableName));
    q.bindValue(0, id);
    std::optional<qint64> found;
    if (q.exec() && q.next() && !q.value(0).isNull())
        found = q.value(0).toLongLong();
    q.finish();
    return found;
}

// Returns the store only while it is open on the same path as providerPath_. After the store is
// reopened on another file, or when no path is set, the view reads nothing.
OrderStore *QueryView::active() const
{
    if (!store_ || !store_->isOpen() || providerPath_.isEmpty() || providerPath_ != store_->path())
        return nullptr;
    return store_;
}

int QueryView::rowCount() const
{
    OrderStore *store = active();
    return store ? store->count() : 0;
}

} // namespace binview
