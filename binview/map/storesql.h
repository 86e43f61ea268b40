#pragma once
// The order table's SQL, shared by the order store's reads and writes.

#include "binview/map/orderrecord.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace binview::storesql {

inline const QString kRemovedColumn = QStringLiteral("已删除");

inline QString columnName(int position)
{
    return u'"' + fieldNames().at(position - 1) + u'"';
}

// A null QString would bind as NULL, which the text columns refuse: it stands for no text.
inline QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

// The records' columns in record order; tail: what follows the table (a condition, the order).
inline QString selectRowsSql(const QString &tail)
{
    return QStringLiteral("SELECT id, \"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", "
                          "\"出货日期\", \"备注\", \"%1\" FROM \"%2\" %3")
        .arg(kRemovedColumn, kTableName, tail);
}

// The record of the row a query stands on (selectRowsSql's columns). A value of another kind
// than its column's (an older file may hold some) is read as the column's kind.
inline OrderRecord recordOf(const QSqlQuery &q)
{
    OrderRecord r;
    r.id = q.value(0).toLongLong();
    r.orderNo = q.value(1).toString();
    r.bin = q.value(2).toString();
    r.model = q.value(3).toString();
    r.quantity = q.value(4).toInt();
    r.dateIn = q.value(5).toDouble();
    r.shipDate = q.value(6).toDouble();
    r.remarks = q.value(7).toString();
    r.removed = q.value(8).toInt() != 0;
    return r;
}

// The indexes the reads use: the map's bin summaries (by bin and ship date), the queries by
// order number and by model (with the bin: a query's count and bins come from the index alone)
// and the records marked removed, which a purge looks for (a partial index: it holds those
// records only).
inline QStringList indexSql(bool server = false)
{
    // A query compares the texts by their characters' codes: the server's index in that order too.
    const QString code = server ? QStringLiteral(" COLLATE \"C\"") : QString();
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_区域_出货日期\" ON \"%1\" (\"区域\", \"出货日期\")")
            .arg(kTableName),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_订单号\" ON \"%1\" (\"订单号\"%2, \"区域\")")
            .arg(kTableName, code),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_型号\" ON \"%1\" (\"型号\"%2, \"区域\")").arg(kTableName, code),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (\"%2\") WHERE \"%2\" <> 0")
            .arg(kTableName, kRemovedColumn)};
}

// Runs the statements in one transaction of the connection: all of them, or none when one fails.
inline bool runAllOrNone(QSqlDatabase db, const QStringList &statements)
{
    if (!db.transaction())
        return false;
    {
        QSqlQuery q(db);
        for (const QString &sql : statements) {
            if (!q.exec(sql)) {
                q.finish();
                db.rollback();
                return false;
            }
        }
    }
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

// A store file keeps, beside the orders, their count and the length of their order numbers by
// bin text and ship date ("库位汇总"), kept by triggers in the file itself, so that whatever
// writes the orders (this program, an older one, a restore) keeps it too. The map's summaries,
// the zone texts' sizes and the count read it: a few rows per bin, however many orders.
inline const QString kSummaryTable = QStringLiteral("库位汇总");

inline QStringList summarySchema()
{
    const QString add =
        QStringLiteral("INSERT INTO \"库位汇总\" VALUES (NEW.\"区域\", NEW.\"出货日期\", 1, length(NEW.\"订单号\")) "
                       "ON CONFLICT (\"区域\", \"出货日期\") DO UPDATE SET \"订单数\" = \"订单数\" + 1, "
                       "\"单号长度\" = \"单号长度\" + excluded.\"单号长度\";");
    const QString take = QStringLiteral(
        "UPDATE \"库位汇总\" SET \"订单数\" = \"订单数\" - 1, \"单号长度\" = \"单号长度\" - length(OLD.\"订单号\") "
        "WHERE \"区域\" = OLD.\"区域\" AND \"出货日期\" = OLD.\"出货日期\"; "
        "DELETE FROM \"库位汇总\" WHERE \"区域\" = OLD.\"区域\" AND \"出货日期\" = OLD.\"出货日期\" AND \"订单数\" <= "
        "0;");
    return {
        QStringLiteral(
            "CREATE TABLE \"库位汇总\" (\"区域\" NOT NULL, \"出货日期\" NOT NULL, \"订单数\" INTEGER NOT NULL, "
            "\"单号长度\" INTEGER NOT NULL, PRIMARY KEY (\"区域\", \"出货日期\")) WITHOUT ROWID"),
        QStringLiteral("CREATE TRIGGER \"库位汇总_新增\" AFTER INSERT ON \"库位数据\" BEGIN %1 END").arg(add),
        QStringLiteral("CREATE TRIGGER \"库位汇总_删除\" AFTER DELETE ON \"库位数据\" BEGIN %1 END").arg(take),
        QStringLiteral(
            "CREATE TRIGGER \"库位汇总_修改\" AFTER UPDATE OF \"区域\", \"出货日期\", \"订单号\" ON \"库位数据\" "
            "BEGIN %1 %2 END")
            .arg(take, add),
        QStringLiteral("INSERT INTO \"库位汇总\" SELECT \"区域\", \"出货日期\", count(*), sum(length(\"订单号\")) "
                       "FROM \"库位数据\" GROUP BY \"区域\", \"出货日期\""),
    };
}

} // namespace binview::storesql
