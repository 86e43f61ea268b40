#include "binview/orders/orderops.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "binview/orders/ordersession.h"
#include "platform/dates.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>

namespace binview {

bool appendOrder(OrderStore &store, const NewOrder &order, qint64 *id, bool freeBinOnly)
{
    OrderRecord record; // a blank record's values where the order leaves a field unset
    record.orderNo = order.orderNo;
    record.bin = order.bin;
    record.model = order.model;
    if (order.quantity)
        record.quantity = *order.quantity;
    record.dateIn = order.dateIn;
    if (order.shipDate)
        record.shipDate = *order.shipDate;
    record.remarks = order.remarks;
    const std::optional<qint64> added = freeBinOnly ? store.addToFreeBin(record) : store.add(record);
    if (added && id)
        *id = *added;
    return added.has_value();
}

bool isBlank(const QString &text)
{
    return platform::trimBlanks(text).isEmpty();
}

std::optional<int> typedQuantity(const QString &text)
{
    const QString folded = platform::foldFullWidth(text).trimmed();
    if (folded.isEmpty() || folded.size() > 9)
        return std::nullopt;
    for (QChar c : folded) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int value = folded.toInt();
    if (value <= 0)
        return std::nullopt;
    return value;
}

NewOrder batchOrder(const BatchOrder &batch, const QString &bin)
{
    NewOrder order;
    order.orderNo = batch.orderNo;
    order.bin = bin;
    order.model = batch.model;
    order.quantity = batch.quantity;
    order.dateIn = batch.dateIn;
    order.shipDate = batch.shipDate;
    order.remarks = batch.remarks;
    return order;
}

QString batchSummary(const BatchOrder &batch, const QString &bin)
{
    return QStringLiteral("当前库位") + bin + QStringLiteral("\r\n订单号:") + batch.orderNo +
           QStringLiteral("\r\n型号:") + batch.model + QStringLiteral("\r\n数量:") + QString::number(batch.quantity) +
           QStringLiteral("\r\n\r\n入库日期:") + platform::dateToText(batch.dateIn);
}

bool binOccupied(const QueryView &view, const QString &bin)
{
    OrderStore *store = view.active();
    return store && store->holdsBin(bin);
}

QString binBalloonText(const QueryView &view, const QString &bin)
{
    OrderStore *store = view.active();
    if (!store)
        return {};
    QString orders;
    for (const OrderRecord &r : store->recordsInBin(bin)) {
        const QString ship = r.cellText(ShipDate);
        orders += QStringLiteral("订单号：") + r.cellText(OrderNo) + QStringLiteral("  型号：") + r.cellText(Model) +
                  QStringLiteral("  数量：") + r.cellText(Quantity) + QStringLiteral("  出货日期：") +
                  (ship.isEmpty() ? kPendingText : ship) + QStringLiteral("\r\n");
    }
    return orders.isEmpty() ? QString() : QStringLiteral("区域号：") + bin + QStringLiteral("\r\n") + orders;
}

std::vector<OrderRow> searchRows(OrderStore &store, const RecordCondition &condition)
{
    std::vector<OrderRow> rows;
    store.forEachRecord([&](const OrderRecord &r) {
        if (condition(r))
            rows.push_back(orderRowOf(r));
    });
    return rows;
}

RecordCondition queryCondition(QueryKind kind, const QString &text)
{
    switch (kind) {
    case QueryKind::OrderNo:
        return [text](const OrderRecord &r) { return r.orderNo.startsWith(text); };
    case QueryKind::Zone: {
        // Bins are found as the bin box finds them: "b5" as B5, "a" as zone A.
        const QString prefix = platform::foldFullWidth(text).trimmed();
        return [prefix](const OrderRecord &r) { return r.bin.startsWith(prefix, Qt::CaseInsensitive); };
    }
    case QueryKind::Model:
        return [text](const OrderRecord &r) { return r.model.startsWith(text); };
    case QueryKind::Quantity: {
        const double q = platform::textToInt(text);
        return [q](const OrderRecord &r) { return std::abs(static_cast<double>(r.quantity) - q) <= 0.0000001; };
    }
    case QueryKind::SharedBin:
        return [text](const OrderRecord &r) { return r.orderNo == kOtherGoodsOrderNo && r.remarks.contains(text); };
    }
    return [](const OrderRecord &) { return false; };
}

namespace {

// The least text above every text that starts with prefix, in code point order (the order of a
// UTF-8 file's bytes and of the server's "C" collation); null when there is none.
QString textAfterPrefix(const QString &prefix)
{
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint next = points.takeLast() + 1;
        if (next >= 0xD800 && next <= 0xDFFF)
            next = 0xE000; // surrogates are no characters of their own
        if (next <= 0x10FFFF) {
            points.append(next);
            QString after;
            for (const uint point : std::as_const(points))
                after += QChar::fromUcs4(point);
            return after;
        }
    }
    return {};
}

} // namespace

OrderStore::Filter queryFilter(QueryKind kind, const QString &text, bool server)
{
    // A text starts with the one entered: its first as many characters are that text. The range
    // of texts it lies in lets the store find them by the column's index; the test of the
    // characters themselves keeps the match exact.
    const auto bound = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; }; // never NULL
    const auto startsWith = [&](const QString &column, const QString &prefix) {
        const QString code =
            server ? QStringLiteral("\"%1\" COLLATE \"C\"").arg(column) : QStringLiteral("\"%1\"").arg(column);
        OrderStore::Filter filter{QStringLiteral("%1 >= ?").arg(code), {bound(prefix)}, true};
        if (const QString after = textAfterPrefix(prefix); !after.isNull()) {
            filter.where += QStringLiteral(" AND %1 < ?").arg(code);
            filter.values.append(after);
        }
        filter.where += QStringLiteral(" AND substr(\"%1\", 1, length(?)) = ?").arg(column);
        filter.values << bound(prefix) << bound(prefix);
        return filter;
    };
    switch (kind) {
    case QueryKind::OrderNo:
        return startsWith(QStringLiteral("订单号"), text);
    case QueryKind::Zone: {
        // Bins are found as the bin box finds them: "b5" as B5, "a" as zone A.
        const QString prefix = bound(platform::foldFullWidth(text).trimmed());
        return {QStringLiteral("upper(substr(\"区域\", 1, length(?))) = upper(?)"), {prefix, prefix}};
    }
    case QueryKind::Model:
        return startsWith(QStringLiteral("型号"), text);
    case QueryKind::Quantity:
        return {QStringLiteral("abs(\"订单数量\" - ?) <= 0.0000001"), {static_cast<double>(platform::textToInt(text))}};
    case QueryKind::SharedBin:
        return {QStringLiteral("\"订单号\" = ? AND instr(\"备注\", ?) > 0"), {kOtherGoodsOrderNo, bound(text)}};
    }
    return {QStringLiteral("0"), {}};
}

std::optional<OrderRecord> recordOfRow(OrderStore &store, const OrderRow &row)
{
    std::optional<OrderRecord> record = store.record(row.id);
    if (!record || orderRowOf(*record).cells != row.cells)
        return std::nullopt;
    return record;
}

bool removeRecord(OrderStore &store, qint64 id, HistoryAction why)
{
    if (!store.beginTransaction())
        return false;
    // A record marked earlier (an older file may hold some) only needs the purge.
    const std::optional<OrderRecord> record = store.record(id);
    const bool marked = record && record->removed;
    if ((!marked && !store.remove(id)) || !store.purge(why)) {
        store.rollbackTransaction();
        return false;
    }
    return store.commitTransaction();
}

int shippedCount(OrderStore &store, double today)
{
    // The orders "清除走货" takes on that day (see OrderStore::removeShippedBefore), counted by the
    // store.
    int count = 0;
    store.binsHeld({QStringLiteral("\"出货日期\" <> 0 AND \"出货日期\" < ?"), {platform::datePart(today)}}, &count);
    return count;
}

} // namespace binview
