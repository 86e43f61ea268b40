#pragma once
// The order table's SQL, shared by the order store's reads and writes.

#include "binview/map/orderrecord.h"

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

// The indexes the reads use: the map's bin summaries (by bin and ship date) and the records
// marked removed, which a purge looks for (a partial index: it holds those records only).
inline QStringList indexSql()
{
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_区域_出货日期\" ON \"%1\" (\"区域\", \"出货日期\")")
                .arg(kTableName),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (\"%2\") WHERE \"%2\" <> 0")
                .arg(kTableName, kRemovedColumn)};
}

} // namespace binview::storesql
