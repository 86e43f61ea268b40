#pragma once
// One row of the order list as plain data: the seven cells as the list shows them and the id of
// the record they show.

#include "binview/map/orderstore.h"

#include <QString>

#include <array>

namespace binview {

struct OrderRow {
    using Cells = std::array<QString, 7>;
    qint64 id = 0; // the record shown; never displayed
    Cells cells;
};

// The row of a record, in list formats ("待定" for a pending ship date).
inline OrderRow orderRowOf(const OrderRecord &record)
{
    OrderRow row;
    row.id = record.id;
    for (int c = 0; c < kFieldCount; ++c)
        row.cells[static_cast<size_t>(c)] = record.displayText(c + 1);
    return row;
}

} // namespace binview
