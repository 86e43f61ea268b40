#pragma once
// The order operations without windows: writing a new order, walking and searching the store,
// the query matches and shipped-goods clearing. The windows and menu commands wire controls to
// these.

#include "binview/map/bins.h"
#include "binview/map/orderhistory.h"
#include "binview/orders/orderrow.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace binview {

class QueryView;
struct BatchOrder;

// A new record as the entry paths write it; unset fields are not written and keep the values
// of a blank record (quantity 0, the empty date).
struct NewOrder {
    QString orderNo;
    QString bin;
    QString model;
    std::optional<int> quantity;
    double dateIn = 0;
    std::optional<double> shipDate;
    QString remarks;
};

// Appends the order as one transaction, fields in store order: either the whole record is
// stored or none of it. On false the store's errorText() says why; id receives the new record's.
// With freeBinOnly, the store refuses the order when its bin holds a record already (another
// clerk may have taken it since it was looked at): store.occupied() then tells.
bool appendOrder(OrderStore &store, const NewOrder &order, qint64 *id = nullptr, bool freeBinOnly = false);

// True for a text of blanks only (ASCII and full-width spaces), which counts as empty.
bool isBlank(const QString &text);

// A quantity as the clerk typed it: a positive whole number, full-width digits folded and
// blanks around allowed; nothing for anything else.
std::optional<int> typedQuantity(const QString &text);

// The batch order as a new record for bin.
NewOrder batchOrder(const BatchOrder &batch, const QString &bin);

// "当前库位…" text shown by the batch questions, naming bin.
QString batchSummary(const BatchOrder &batch, const QString &bin);

// A bin is occupied when some row of the view has exactly its code in column 2.
bool binOccupied(const QueryView &view, const QString &bin);

// The balloon text of "查看详情": the bin, then one line for every order in it (order number,
// model, quantity, ship date or "待定"); empty for a free bin.
QString binBalloonText(const QueryView &view, const QString &bin);

using RecordCondition = std::function<bool(const OrderRecord &)>;

// Every record that satisfies the condition, once each, in store order, as list rows.
std::vector<OrderRow> searchRows(OrderStore &store, const RecordCondition &condition);

enum class QueryKind { OrderNo, Zone, Model, Quantity, SharedBin };

// The match rule of each query kind for the entered text.
RecordCondition queryCondition(QueryKind kind, const QString &text);
// The same condition as SQL over the order table, for the store to find the records by (of a
// server's store when server).
OrderStore::Filter queryFilter(QueryKind kind, const QString &text, bool server = false);

// The record a list row shows, while the row still shows it as stored (all seven cells, list
// formats); nothing when the list is out of date.
std::optional<OrderRecord> recordOfRow(OrderStore &store, const OrderRow &row);

// Marks and purges the record id in one transaction; the history gives why it went.
bool removeRecord(OrderStore &store, qint64 id, HistoryAction why = HistoryAction::Deleted);

// How many records "清除走货" would remove on that day (OrderStore::removeShippedBefore).
int shippedCount(OrderStore &store, double today);

} // namespace binview
