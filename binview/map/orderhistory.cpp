#include "binview/map/orderhistory.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "platform/dates.h"
#include "platform/recordfile.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <cstring>

namespace binview {

namespace {

const QString kSelect =
    QStringLiteral("SELECT id, \"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"原库位\", \"内容\" "
                   "FROM \"操作记录\"");

// Texts from prefix on sort after it and before prefix + the last code point.
QString prefixEnd(const QString &prefix)
{
    return prefix + QString::fromUcs4(U"\U0010FFFF");
}

// The WHERE conditions of a filter, and their values in order.
QString whereOf(const HistoryFilter &f, QVariantList *values)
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
    if (!f.bin.isEmpty()) {
        // The history holds the catalogue's codes: a bin typed in another case is that bin.
        const QString bin = catalogueBin(f.bin).value_or(f.bin);
        conditions.append(QStringLiteral("(\"库位\" = ? OR \"原库位\" = ?)"));
        values->append(bin);
        values->append(bin);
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
    return conditions.join(QStringLiteral(" AND "));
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

QString binText(const HistoryEntry &e)
{
    return e.fromBin.isEmpty() ? e.bin : e.fromBin + QStringLiteral(" → ") + e.bin;
}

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

QStringList historySchema()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"操作记录\" (id INTEGER PRIMARY KEY, \"时间\" REAL NOT NULL, "
                       "\"用户\" TEXT NOT NULL DEFAULT '', \"操作\" TEXT NOT NULL DEFAULT '', "
                       "\"订单号\" TEXT NOT NULL DEFAULT '', \"库位\" TEXT NOT NULL DEFAULT '', "
                       "\"原库位\" TEXT NOT NULL DEFAULT '', \"内容\" TEXT NOT NULL DEFAULT '')"),
        // Newest first by time; an order number's entries by their own index.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"操作记录_时间\" ON \"操作记录\" (\"时间\")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"操作记录_订单号\" ON \"操作记录\" (\"订单号\", \"时间\")"),
    };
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
    q.finish();
    if (version == kStoreVersion)
        return true;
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
    statements.append(QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion));
    for (const QString &sql : statements) {
        if (!q.exec(sql)) {
            const QString why = q.lastError().text();
            conn.rollback();
            return fail(why);
        }
    }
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
    thread_local std::array<DateText, 64> dates;
    const auto dateText = [](double date) -> const QString & {
        quint64 bits = 0;
        std::memcpy(&bits, &date, sizeof bits);
        DateText &slot = dates[(bits * 0x9E3779B97F4A7C15u) >> 58];
        if (!slot.set || slot.bits != bits)
            slot = {bits, true, platform::dateToText(date)};
        return slot.text;
    };
    // The parts that are not empty, as displayText() gives them, joined.
    QString out;
    out.reserve(96);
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
    part(ShipDate, ship == kEmptyDateText ? kPendingText : ship);
    part(Remarks, record.remarks);
    return out;
}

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

const QStringList &historyHeaders()
{
    static const QStringList headers = {QStringLiteral("时间"),   QStringLiteral("用户"), QStringLiteral("操作"),
                                        QStringLiteral("订单号"), QStringLiteral("库位"), QStringLiteral("内容")};
    return headers;
}

QStringList historyUsers(const QSqlDatabase &db, int recent)
{
    // The latest entries through the time index: the same cost however long the history is.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT DISTINCT \"用户\" FROM (SELECT \"用户\" FROM \"操作记录\" ORDER BY \"时间\" DESC "
                           "LIMIT %1) AS recent")
                .arg(recent)))
        return {};
    QStringList users;
    while (q.next())
        users.append(q.value(0).toString());
    users.sort();
    return users;
}

ExportTable historyExportTable(const QSqlDatabase &db, const HistoryFilter &filter, QString *error)
{
    ExportTable table;
    table.sheetName = kHistoryTable;
    table.headers = historyHeaders();
    QVariantList values;
    const QString where = whereOf(filter, &values);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(kSelect + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
              QStringLiteral(" ORDER BY \"时间\" DESC, id DESC"));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return table;
    }
    while (q.next()) {
        const HistoryEntry e = entryOf(q);
        table.rows.push_back({ExportCell::ofDateTime(e.time), ExportCell::ofText(e.user), ExportCell::ofText(e.action),
                              ExportCell::ofText(e.orderNo), ExportCell::ofText(binText(e)),
                              ExportCell::ofText(e.details)});
    }
    return table;
}

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent) {}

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
    QVariantList values;
    QString where = whereOf(filter_, &values);
    if (!rows_.empty()) {
        if (!where.isEmpty())
            where += QStringLiteral(" AND ");
        where += QStringLiteral("(\"时间\", id) < (?, ?)");
        values.append(rows_.back().time);
        values.append(rows_.back().id);
    }
    QSqlQuery q(db_ ? db_() : QSqlDatabase());
    q.setForwardOnly(true);
    q.prepare(kSelect + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
              QStringLiteral(" ORDER BY \"时间\" DESC, id DESC LIMIT %1").arg(pageSize_));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec()) {
        error_ = q.lastError().text();
        atEnd_ = true;
        return false;
    }
    int n = 0;
    while (q.next()) {
        out->push_back(entryOf(q));
        ++n;
    }
    read_ += n;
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
        return binText(e);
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
