#pragma once
// What the order commands keep from one command to the next while the main window is open: the
// bin the bin menu is about, the batch being entered, the bin of the list row last acted on and
// the texts of the last query. The order commands own it; the windows they open work on it.

#include <QString>

#include <array>

namespace binview {

// The batch order "订单设置" sets up and "批量加入(&J)" stores bin after bin.
struct BatchOrder {
    QString orderNo; // empty when no batch is in progress
    QString model;
    int quantity = 0;
    double dateIn = 0;
    double shipDate = 0; // the empty date while the ship date is pending
    QString remarks;
};

struct OrderSession {
    // The tile last right-clicked or the free bin last chosen; emptied by a single entry.
    QString currentBin;
    BatchOrder batch;
    QString selectedBin; // bin of the order list's row last acted on
    // The last query's text and field (the shared-bin query keeps its text to itself).
    QString queryText;
    QString queryField;
    std::array<QString, 4> queryInputs; // each query's last input: zone, quantity, order number, model
};

} // namespace binview
