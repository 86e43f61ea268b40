/*
 * Writes and reads the store's history table and the schema that holds it. appendEventEntry adds
 * an entry that names no order or bin. historySchema and migrateStoreSchema create the table and
 * its indexes, bringing an older file up to kStoreVersion in one transaction. recordSummary and
 * recordDifferences turn order records into an entry's details text. HistoryModel shows the
 * entries a filter lets through, reading them by keyset a page at a time as the view asks for
 * more.
 */
#include "binview/map/orderhistory.h"

#include "binview/map/orderrecord.h"
#include "platform/dates.h"
#include "platform/recordfile.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <cstring>

namespace binview {

namespace {

QString timeText(double time)
{
    // To the nearest second, as the date conversion gives it; a time outside the years of a date
    // (a restored or foreign store may hold any REAL) shows no time.
    const QDateTime t = platform::dateTimeFromDate(time);
    if (!t.isValid() || t.date().year() < 100 || t.date().year() > 9999)
        return {};
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// The order number and both bins are bound as empty literals. A null user or details text is bound
// as an empty string, because every text column is NOT NULL.
bool appendEventEntry(QSqlDatabase db, double time, const QString &user, HistoryAction action, const QString &details,
                      QString *why)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"%1\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"原库位\", "
                             "\"内容\") VALUES (?, ?, ?, '', '', '', ?)")
                  .arg(kHistoryTable));
    q.addBindValue(time);
    q.addBindValue(user.isNull() ? QStringLiteral("") : user);
    q.addBindValue(historyActionText(action));
    q.addBindValue(details.isNull() ? QStringLiteral("") : details);
    if (q.exec())
        return true;
    if (why)
        *why = q.lastError().text();
    return false;
}

// Each action has one fixed text, which is what the history's action column stores. A value
// outside the enum gives an empty text.
QString historyActionText(HistoryAction action)
{
    switch (action) {
    case HistoryAction::Stored:
        return QStringLiteral("入库");
    case HistoryAction::Edited:
        return QStringLiteral("修改");
    case HistoryAction::Moved:
        return QStringLiteral("移库");
    case HistoryAction::Deleted:
        return QStringLiteral("删除");
    case HistoryAction::BinCleared:
        return QStringLiteral("清空库位");
    case HistoryAction::ShippedCleared:
        return QStringLiteral("清除走货");
    case HistoryAction::Initialised:
        return QStringLiteral("初始化");
    case HistoryAction::Restored:
        return QStringLiteral("恢复备份");
    }
    return {};
}

// Every statement uses IF NOT EXISTS, so running the list again on a store that already has the
// table and its indexes changes nothing.
QStringList historySchema()
{
    const QStringList table = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"操作记录\" (id INTEGER PRIMARY KEY, \"时间\" REAL NOT NULL, "
                       "\"用户\" TEXT NOT NULL DEFAULT '', \"操作\" TEXT NOT NULL DEFAULT '', "
                       "\"订单号\" TEXT NOT NULL DEFAULT '', \"库位\" TEXT NOT NULL DEFAULT '', "
                       "\"原库位\" TEXT NOT NULL DEFAULT '', \"内容\" TEXT NOT NULL DEFAULT '')"),
        // Newest first by time; an order number's entries by their own index.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"操作记录_时间\" ON \"操作记录\" (\"时间\")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"操作记录_订单号\" ON \"操作记录\" (\"订单号\", \"时间\")"),
    };
    return table + historyIndexes();
}

// A server keeps its version in a table; a file, in its header.
static QString versionQuery(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL")
               ? QStringLiteral("SELECT version FROM \"%1\"").arg(platform::kServerVersionTable)
               : QStringLiteral("PRAGMA user_version");
}

int storeSchemaVersion(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(versionQuery(db)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Outcomes are: already current (true), newer than this program (false, with *newer set), an
// unknown server version (false), or an older file upgraded (true). *newer is cleared first so
// that it is only set in the newer case.
bool migrateStoreSchema(const QSqlDatabase &db, QString *error, bool *newer)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (newer)
        *newer = false;
    QSqlDatabase conn = db;
    QSqlQuery q(conn);
    if (!q.exec(versionQuery(db)) || !q.next())
        return fail(q.lastError().text());
    const int version = q.value(0).toInt();
    // Releases the version read so that q can run the statements below.
    q.finish();
    if (version == kStoreVersion) {
        // A file made before the filters had their indexes gains them here, once. One that cannot
        // take them (read only) is read without: slower, but right.
        if (db.driverName() != QLatin1String("QPSQL"))
            ensureHistoryIndexes(db);
        return true;
    }
    if (version > kStoreVersion) {
        if (newer)
            *newer = true;
        return fail(QStringLiteral("文件的版本（%1）比本程序新，请用新版程序打开").arg(version));
    }
    if (db.driverName() == QLatin1String("QPSQL")) // a server store is made at the current version
        return fail(QStringLiteral("数据库的版本（%1）无法识别").arg(version));
    // Versions 0 and 1 hold the orders only: the history is added beside them, all or nothing.
    if (!conn.transaction())
        return fail(conn.lastError().text());
    QStringList statements = historySchema();
    // The version is written inside the same transaction, so a file is marked current only if
    // every history statement succeeded.
    statements.append(QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion));
    for (const QString &sql : statements) {
        if (!q.exec(sql)) {
            const QString why = q.lastError().text();
            conn.rollback();
            return fail(why);
        }
    }
    // A failed commit is rolled back as well, so the file keeps its old version and shows no
    // partial schema.
    if (!conn.commit()) {
        const QString why = conn.lastError().text();
        conn.rollback();
        return fail(why);
    }
    return true;
}

QString recordSummary(const OrderRecord &record)
{
    // Clearing writes one summary per order it drops, and dates repeat from order to order:
    // the last few date texts are kept.
    struct DateText {
        quint64 bits = 0;
        bool set = false;
        QString text;
    };
    // Thread-local, so each thread keeps its own 64 slots and needs no lock.
    thread_local std::array<DateText, 64> dates;
    const auto dateText = [](double date) -> const QString & {
        quint64 bits = 0;
        // Takes the double's bit pattern, so that equal dates always land in the same slot.
        std::memcpy(&bits, &date, sizeof bits);
        // Multiplying and shifting right by 58 keeps the top six bits of the product, which gives
        // a slot from 0 to 63. Because a slot stores the full bits, two dates that share a slot
        // simply replace each other's text.
        DateText &slot = dates[(bits * 0x9E3779B97F4A7C15u) >> 58];
        if (!slot.set || slot.bits != bits)
            slot = {bits, true, platform::dateToText(date)};
        return slot.text;
    };
    // The parts that are not empty, as displayText() gives them, joined.
    QString out;
    out.reserve(96);
    // Positions are 1-based, which is why fieldNames() is indexed at position - 1. Parts are
    // joined with a full-width semicolon and read "name：text".
    const auto part = [&out](int position, const QString &text) {
        if (text.isEmpty())
            return;
        if (!out.isEmpty())
            out += u'；';
        out += fieldNames().at(position - 1);
        out += u'：';
        out += text;
    };
    part(Model, record.model);
    part(Quantity, QString::number(record.quantity));
    part(DateIn, dateText(record.dateIn));
    const QString &ship = dateText(record.shipDate);
    // An empty ship date shows the pending text instead of the empty-date text.
    part(ShipDate, ship == kEmptyDateText ? kPendingText : ship);
    part(Remarks, record.remarks);
    return out;
}

// Walks every field position and lists only the changed ones, as "name：old → new" joined by
// full-width semicolons. Identical records give an empty text.
QString recordDifferences(const OrderRecord &before, const OrderRecord &after)
{
    QStringList parts;
    for (int position = 1; position <= kFieldCount; ++position) {
        if (before.value(position) == after.value(position))
            continue;
        parts.append(fieldNames().at(position - 1) + u'：' + before.displayText(position) + QStringLiteral(" → ") +
                     after.displayText(position));
    }
    return parts.join(u'；');
}

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reset brackets the whole change, so the view sees the new filter's first page at once. If
// that read fails, the model stays empty with atEnd_ set and the reason in error_.
void HistoryModel::setFilter(const HistoryFilter &filter)
{
    beginResetModel();
    filter_ = filter;
    rows_.clear();
    read_ = 0;
    error_.clear();
    atEnd_ = false;
    readPage(&rows_);
    endResetModel();
}

bool HistoryModel::readPage(std::vector<HistoryEntry> *out)
{
    // Keyset paging: the next page starts after the last entry shown, so a page costs the same
    // however far down it is.
    const size_t before = out->size();
    // The key is always the last row already shown, even when out is a separate buffer as in
    // fetchMore. When rows_ is the target, it is empty here, so no key is used.
    const HistoryEntry *last = rows_.empty() ? nullptr : &rows_.back();
    if (!readHistoryPage(db_ ? db_() : QSqlDatabase(), filter_, last, pageSize_, out, &error_)) {
        atEnd_ = true;
        return false;
    }
    const auto n = static_cast<qint64>(out->size() - before);
    read_ += n;
    // A short page ends paging. With a page size of 200, a read of 57 rows sets atEnd_, while
    // exactly 200 leaves one more read, which may return nothing.
    atEnd_ = n < pageSize_;
    return true;
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(historyHeaders().size());
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end and any role other than display or tooltip give nothing. The tooltip
    // repeats the display text.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const HistoryEntry &e = entry(index.row());
    switch (index.column()) {
    case 0:
        return timeText(e.time);
    case 1:
        return e.user;
    case 2:
        return e.action;
    case 3:
        return e.orderNo;
    case 4:
        return historyBinText(e);
    case 5:
        return e.details;
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return historyHeaders().value(section);
}

bool HistoryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !atEnd_;
}

void HistoryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || atEnd_)
        return;
    // Reads into its own buffer, so the view is told only of rows actually added. An empty or
    // failed read inserts nothing, and readPage has already set atEnd_.
    std::vector<HistoryEntry> more;
    readPage(&more);
    if (more.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    endInsertRows();
}

} // namespace binview
