// The order store's writes: each a statement of its own (or a few under one savepoint) with its
// history entries, reported as it happened.

#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/map/storesql.h"
#include "platform/dates.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace binview {

using namespace storesql;

namespace {

// Records marked or entries written by one statement: well below every engine's limit on
// bound values (seven per entry).
constexpr size_t kPerStatement = 128;

// Joins n copies of one with commas: marks(3, "?") gives "?,?,?", and marks(0, ...) gives an empty
// string, so callers pass n of at least 1.
QString marks(size_t n, const QString &one)
{
    QStringList all;
    all.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i)
        all.append(one);
    return all.join(u',');
}

// Copies value into the field at position, converted to that field's type, so the record reflects
// a one-field write; a position that names no field leaves the record as it was.
void setFieldOf(OrderRecord &r, int position, const QVariant &value)
{
    switch (position) {
    case OrderNo:
        r.orderNo = value.toString();
        break;
    case BinCode:
        r.bin = value.toString();
        break;
    case Model:
        r.model = value.toString();
        break;
    case Quantity:
        r.quantity = value.toInt();
        break;
    case DateIn:
        r.dateIn = value.toDouble();
        break;
    case ShipDate:
        r.shipDate = value.toDouble();
        break;
    case Remarks:
        r.remarks = value.toString();
        break;
    default:
        break;
    }
}

// The fields whose values differ, as StoreChange::fields has them.
int fieldsWritten(const OrderRecord &before, const OrderRecord &after)
{
    int written = 0;
    // Positions run from 1 to kFieldCount and each sets bit 1 << position, so bit 0 is never set:
    // when only the field at position 3 differs the result is 8, and two differing fields at 1 and
    // 2 give 6.
    for (int position = 1; position <= kFieldCount; ++position) {
        if (before.value(position) != after.value(position))
            written |= 1 << position;
    }
    return written;
}

} // namespace

bool OrderStore::update(qint64 id, const OrderRecord &fields)
{
    return updateRecord(id, fields, nullptr);
}

// Shared by update() and updateIfUnchanged(): with expected null the record is written whatever it
// holds now; with expected, the statement itself also demands the old seven values, so a change
// made after the look is still caught.
bool OrderStore::updateRecord(qint64 id, const OrderRecord &fields, const OrderRecord *expected)
{
    conflict_ = false;
    // Reads the record first: its old bin, removed mark and fields feed the history entry and the
    // report, and an unknown or removed record is refused here.
    const std::optional<OrderRecord> before = recordFor(id, true);
    if (!before)
        return false;
    if (expected && !sameFields(*before, *expected))
        return changedByOther(id);
    // Built once per process: the seven columns with ? each, then the id, giving placeholders 0 to
    // kFieldCount.
    static const QString sql = [] {
        QStringList columns;
        for (int position = 1; position <= kFieldCount; ++position)
            columns.append(columnName(position) + QStringLiteral(" = ?"));
        return QStringLiteral("UPDATE \"%1\" SET %2 WHERE id = ?").arg(kTableName, columns.join(u','));
    }();
    OrderRecord after = fields;
    after.id = id;
    // The id and removed mark come from the file, not from fields, so they neither show as
    // differences nor get written.
    after.removed = before->removed;
    const QString differences = recordDifferences(*before, after);
    if (!beginWrite())
        return false;
    // The placeholders after the id belong to unchangedCondition(), bound from kFieldCount + 1
    // onwards with expected's values in field order.
    QSqlQuery &q = statement(expected ? sql + unchangedCondition() : sql);
    for (int position = 1; position <= kFieldCount; ++position)
        q.bindValue(position - 1, bindable(fields.value(position)));
    q.bindValue(kFieldCount, id);
    if (expected) {
        for (int position = 1; position <= kFieldCount; ++position)
            q.bindValue(kFieldCount + position, bindable(expected->value(position)));
    }
    if (!q.exec()) {
        const QString why = q.lastError().text();
        endWrite(false);
        return fail(why);
    }
    // No row changed: the savepoint is undone before looking again, then a record still present
    // and not removed is reported as a conflict when expected was given, and anything else as no
    // such record.
    if (q.numRowsAffected() != 1) {
        endWrite(false);
        // Another clerk changed or dropped it between the look and the write.
        const std::optional<OrderRecord> now = record(id);
        if (expected && now && !now->removed)
            return changedByOther(id);
        return fail(QStringLiteral("没有这条记录"));
    }
    // A changed bin makes the entry a move, naming the old bin; an update that changes nothing
    // writes no entry but still reports.
    const bool moved = before->bin != after.bin;
    if (!differences.isEmpty() && !writeEntry(moved ? HistoryAction::Moved : HistoryAction::Edited, after.orderNo,
                                              after.bin, moved ? before->bin : QString(), differences)) {
        endWrite(false);
        return false;
    }
    if (!endWrite(true))
        return false;
    // Both bins are reported, old and new, so views of either refresh; they are the same text when
    // the bin did not change.
    report({id}, {before->bin, after.bin}, fieldsWritten(*before, after));
    return true;
}

bool OrderStore::changeOneRecord(QSqlQuery &q)
{
    if (!q.exec())
        return fail(q.lastError().text());
    // Exactly one row must change, as the WHERE names a single id.
    if (q.numRowsAffected() != 1)
        return fail(QStringLiteral("没有这条记录")); // another process removed it meanwhile
    return true;
}

// One column written for setOrderNo() to setRemarks(); position picks both the column and the bit
// reported.
bool OrderStore::setField(qint64 id, int position, const QVariant &value)
{
    const std::optional<OrderRecord> before = recordFor(id, true);
    if (!before)
        return false;
    QSqlQuery &q =
        statement(QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE id = ?").arg(kTableName, columnName(position)));
    q.bindValue(0, bindable(value));
    q.bindValue(1, id);
    // The statement is bound before the savepoint opens; the values stay on the cached query until
    // it runs.
    if (!beginWrite())
        return false;
    if (!changeOneRecord(q)) {
        endWrite(false);
        return false;
    }
    // The record after the write is built in memory from the earlier read plus the one field, not
    // read again.
    OrderRecord after = *before;
    setFieldOf(after, position, value);
    const QString differences = recordDifferences(*before, after);
    const bool moved = before->bin != after.bin;
    // A failed entry or a failed end of the savepoint both undo the write, so the row and its
    // history go together.
    if ((!differences.isEmpty() && !writeEntry(moved ? HistoryAction::Moved : HistoryAction::Edited, after.orderNo,
                                               after.bin, moved ? before->bin : QString(), differences)) ||
        !endWrite(true)) {
        endWrite(false);
        return false;
    }
    report({id}, {before->bin, after.bin}, 1 << position);
    return true;
}

bool OrderStore::setOrderNo(qint64 id, const QString &value)
{
    return setField(id, OrderNo, value);
}

bool OrderStore::setBin(qint64 id, const QString &value)
{
    return setField(id, BinCode, value);
}

bool OrderStore::setModel(qint64 id, const QString &value)
{
    return setField(id, Model, value);
}

bool OrderStore::setQuantity(qint64 id, int value)
{
    return setField(id, Quantity, value);
}

bool OrderStore::setDateIn(qint64 id, double value)
{
    return setField(id, DateIn, value);
}

bool OrderStore::setShipDate(qint64 id, double value)
{
    return setField(id, ShipDate, value);
}

bool OrderStore::setRemarks(qint64 id, const QString &value)
{
    return setField(id, Remarks, value);
}

// Only sets the removed mark: no history entry is written here, the entry comes when purge() drops
// the record.
bool OrderStore::remove(qint64 id)
{
    const std::optional<OrderRecord> r = recordFor(id, true);
    if (!r)
        return false;
    QSqlQuery &q =
        statement(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 1 WHERE id = ?").arg(kTableName, kRemovedColumn));
    q.bindValue(0, id);
    if (!changeOneRecord(q))
        return false;
    report({id}, {r->bin}, 0); // a marked record still shows
    return true;
}

bool OrderStore::markRemoved(const std::vector<qint64> &ids)
{
    // Ids go in chunks of kPerStatement; 300 ids run as 128, 128 and 44. A failing chunk leaves
    // earlier chunks marked, and the caller's WriteScope undoes them.
    for (size_t from = 0; from < ids.size(); from += kPerStatement) {
        const size_t n = std::min(kPerStatement, ids.size() - from);
        // Only unmarked records count as changed, so a record already marked or an id named twice
        // shortens the count.
        QSqlQuery &q = statement(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 1 WHERE \"%2\" = 0 AND id IN (%3)")
                                     .arg(kTableName, kRemovedColumn, marks(n, QStringLiteral("?"))));
        for (size_t i = 0; i < n; ++i)
            q.bindValue(static_cast<int>(i), ids[from + i]);
        if (!q.exec())
            return fail(q.lastError().text());
        if (q.numRowsAffected() == static_cast<int>(n))
            continue;
        // One of them is unknown, or marked already (or named twice): say which.
        for (size_t i = 0; i < n; ++i) {
            if (!record(ids[from + i]))
                return fail(QStringLiteral("没有这条记录"));
        }
        return fail(QStringLiteral("这条记录已删除"));
    }
    return true;
}

std::optional<qint64> OrderStore::add(const OrderRecord &record)
{
    if (!isOpen()) {
        fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
        return std::nullopt;
    }
    // The column list is built once; the seven placeholders follow the field order used for
    // binding below.
    static const QString sql = [] {
        QStringList columns;
        for (int position = 1; position <= kFieldCount; ++position)
            columns.append(columnName(position));
        return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (?,?,?,?,?,?,?)").arg(kTableName, columns.join(u','));
    }();
    if (!beginWrite())
        return std::nullopt;
    QSqlQuery &q = statement(sql);
    for (int position = 1; position <= kFieldCount; ++position)
        q.bindValue(position - 1, bindable(record.value(position)));
    if (!q.exec()) {
        const QString why = q.lastError().text();
        endWrite(false);
        fail(why);
        return std::nullopt;
    }
    // The new id is taken from the insert before the history entry is written on the same
    // connection.
    const qint64 newId = q.lastInsertId().toLongLong();
    if (!writeEntry(HistoryAction::Stored, record.orderNo, record.bin, QString(), recordSummary(record)) ||
        !endWrite(true)) {
        endWrite(false);
        return std::nullopt;
    }
    report({newId}, {record.bin}, kAllFields);
    return newId;
}

bool OrderStore::purge()
{
    return purge(HistoryAction::Deleted);
}

// WriteScope undoes the savepoint when any step returns false, as the destructor sees it still
// open.
bool OrderStore::purge(HistoryAction why)
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    WriteScope scope(*this);
    return scope.begin() && purgeMarked(why) && scope.commit();
}

bool OrderStore::removeAndPurge(const std::vector<qint64> &ids, HistoryAction why)
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    WriteScope scope(*this);
    // Marking and dropping share one savepoint: an id that cannot be marked drops nothing at all.
    return scope.begin() && markRemoved(ids) && purgeMarked(why) && scope.commit();
}

// The record is not read first: the DELETE carries id and the seven expected values, so it removes
// only a row still equal to what the clerk saw.
bool OrderStore::removeIfUnchanged(qint64 id, const OrderRecord &expected, HistoryAction why)
{
    conflict_ = false;
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    // The condition is part of the statement: what another clerk wrote in between is seen here,
    // not in a look taken before.
    QSqlQuery &q = statement(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(kTableName) + unchangedCondition());
    q.bindValue(0, id);
    for (int position = 1; position <= kFieldCount; ++position)
        q.bindValue(position, bindable(expected.value(position)));
    if (!beginWrite())
        return false;
    if (!q.exec()) {
        const QString why = q.lastError().text();
        endWrite(false);
        return fail(why);
    }
    // No row deleted means the record changed or went; changedByOther with deleting set builds the
    // clerk's message.
    if (q.numRowsAffected() != 1) {
        endWrite(false);
        return changedByOther(id, true);
    }
    // The entry is made from expected, which the DELETE just proved equal to the row that went.
    if (!writeEntry(why, expected.orderNo, expected.bin, QString(), recordSummary(expected)) || !endWrite(true)) {
        endWrite(false);
        return false;
    }
    report({id}, {expected.bin}, kAllFields);
    return true;
}

// Ship date 0 means unset and is never due; datePart cuts day to its whole day, so a ship date
// earlier that same day still stays.
bool OrderStore::removeShippedBefore(double day, QStringList *bins)
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    std::vector<OrderRecord> gone;
    {
        WriteScope scope(*this);
        if (!scope.begin())
            return false;
        // Which records are due is the table's answer at the moment of the write: a ship date
        // moved on by another clerk just before keeps its record.
        QSqlQuery &q =
            statement(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 1 WHERE \"出货日期\" <> 0 AND \"出货日期\" < ?")
                          .arg(kTableName, kRemovedColumn));
        q.bindValue(0, platform::datePart(day));
        // Returning here leaves the scope open, and its destructor undoes the savepoint.
        if (!q.exec())
            return fail(q.lastError().text());
        // purgeMarked drops every marked record, so any record marked earlier by remove() also
        // goes here, entered as ShippedCleared.
        if (!purgeMarked(HistoryAction::ShippedCleared, &gone) || !scope.commit())
            return false;
    }
    // bins follows gone, which purgeMarked sorted by id.
    if (bins) {
        bins->clear();
        for (const OrderRecord &r : gone)
            bins->append(r.bin);
    }
    return true;
}

// Runs inside the caller's savepoint and opens none of its own; on failure nothing is reported and
// the caller undoes the entries already written.
bool OrderStore::purgeMarked(HistoryAction why, std::vector<OrderRecord> *goneOut)
{
    // The marked records, by their index: their entries first, then the records go. (Asked for
    // in id order, SQLite would walk the whole table rather than the few records marked.)
    std::vector<OrderRecord> gone;
    if (!readRecords(selectRowsSql(QStringLiteral("WHERE \"%1\" <> 0").arg(kRemovedColumn)), {},
                     [&gone](const OrderRecord &r) { gone.push_back(r); }))
        return fail(error_);
    if (gone.empty())
        return true;
    // The read came by the removed index in no set order, so sorting by id gives the entries and
    // the report store order.
    std::sort(gone.begin(), gone.end(), [](const OrderRecord &a, const OrderRecord &b) { return a.id < b.id; });
    // One moment and one user for the whole set, as it is one command.
    const double time = platform::dateFromDateTime(clock_ ? clock_() : QDateTime::currentDateTime());
    if (!writeEntries(time, actor_ ? actor_() : QString(), why, gone))
        return false;
    QSqlQuery &q = statement(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" <> 0").arg(kTableName, kRemovedColumn));
    if (!q.exec())
        return fail(q.lastError().text());
    // The DELETE must remove exactly the records read: another count means the file changed
    // between read and delete, and the failure makes the caller undo all of it.
    if (q.numRowsAffected() != static_cast<int>(gone.size()))
        return fail(QStringLiteral("没有这条记录")); // the file is not what was read: nothing stays
    std::vector<qint64> ids;
    QStringList bins;
    ids.reserve(gone.size());
    for (const OrderRecord &r : gone) {
        ids.push_back(r.id);
        bins.append(r.bin);
    }
    // Reported before the caller's savepoint ends, as changed() promises within a transaction.
    report(std::move(ids), std::move(bins), kAllFields);
    if (goneOut)
        *goneOut = std::move(gone);
    return true;
}

bool OrderStore::writeEntries(double time, const QString &user, HistoryAction action,
                              const std::vector<OrderRecord> &records)
{
    const QString actionText = historyActionText(action);
    // Entries go kPerStatement at a time, 128 rows of seven values, 896 bound values per statement
    // at most; the statement for a full chunk is prepared once and reused.
    for (size_t from = 0; from < records.size(); from += kPerStatement) {
        const size_t n = std::min(kPerStatement, records.size() - from);
        QSqlQuery &q =
            statement(QStringLiteral("INSERT INTO \"%1\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", "
                                     "\"原库位\", \"内容\") VALUES %2")
                          .arg(kHistoryTable, marks(n, QStringLiteral("(?,?,?,?,?,?,?)"))));
        // at runs across all the rows of the statement: row i fills values 7i to 7i + 6.
        int at = 0;
        for (size_t i = 0; i < n; ++i) {
            const OrderRecord &r = records[from + i];
            q.bindValue(at++, time);
            // After the time: user, action, order number, bin, an empty original bin (a dropped
            // record moves nowhere) and the record's summary.
            for (const QString &text : {user, actionText, r.orderNo, r.bin, QString(), recordSummary(r)})
                q.bindValue(at++, bindable(text));
        }
        if (!q.exec())
            return fail(q.lastError().text());
    }
    return true;
}

} // namespace binview
