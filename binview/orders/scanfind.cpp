/*
 * Sorts a scanned code into a catalogued bin, an order number found in the query view, or neither,
 * and counts the records that match it. The bin catalogue is checked first, so an order number
 * spelled like a bin code is taken as a bin. listScannedOrder fills the order list from a store
 * search for one order number and passes its bins on to be shown as a query result.
 */
#include "binview/orders/scanfind.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/orderops.h"

namespace binview {

namespace {
const QString kScanQuery = QStringLiteral("扫描订单号：%1");
const QString kScanNote = QStringLiteral("扫描订单号 %1：%2 个订单。列表只显示扫描结果，右键“显示全部”恢复。");
} // namespace

ScanMatch matchScan(const QueryView &view, const QString &scanned)
{
    ScanMatch match;
    match.code = scanned.trimmed();
    if (match.code.isEmpty())
        return match;
    const QString upper = match.code.toUpper();
    // For example, "a3" becomes "A3" and is a Bin when the catalogue has it, even if no record is
    // stored there.
    const bool isBin = findBin(upper) != nullptr;
    if (isBin) {
        match.kind = ScanMatch::Bin;
        match.code = upper;
        match.bins = QStringList{upper};
    }
    view.forEachRecord([&](int, const OrderRecord *record) {
        if (!record)
            return;
        if (isBin) {
            match.records += record->bin == match.code ? 1 : 0;
        } else if (record->orderNo.trimmed() == match.code) {
            ++match.records;
            if (!match.bins.contains(record->bin))
                match.bins << record->bin;
        }
    });
    // A text that is neither a bin nor an order number stays Unknown, with its trimmed code and no
    // records.
    if (!isBin && match.records > 0)
        match.kind = ScanMatch::Order;
    return match;
}

void listScannedOrder(OrderHost &host, const QString &orderNo)
{
    OrderCommands *commands = host.orderCommands();
    if (!commands)
        return;
    commands->clearHighlights();
    std::vector<OrderRow> rows =
        searchRows(host.store(), [orderNo](const OrderRecord &r) { return r.orderNo.trimmed() == orderNo; });
    QStringList bins;
    for (const OrderRow &row : rows)
        bins << row.cells[BinCode - 1];
    // The count is taken here because the rows are moved into the list below.
    const int found = static_cast<int>(rows.size());
    commands->clearList();
    commands->controls().list->appendRows(std::move(rows));
    commands->setListNote(kScanNote.arg(orderNo).arg(found));
    commands->showQueryResult(kScanQuery.arg(orderNo), bins);
}

} // namespace binview
