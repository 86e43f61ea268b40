#pragma once
// What the web board's page reads, as JSON: the board (each bin, the legend, the usage figures)
// and the answer of "订单在哪里" (the orders whose number or model starts with a text, and
// their bins).

#include "binview/map/boardstate.h"

#include <QByteArray>
#include <QString>

namespace binview {

class OrderStore;

// notice: a line the page shows above the map (that it is not current), or empty.
QByteArray boardJson(const BoardState &state, const QString &notice = {});
// At most limit orders, in store order; removed ones are not shown.
QByteArray searchJson(OrderStore &store, const QString &text, int limit = 50);

} // namespace binview
