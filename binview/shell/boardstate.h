#pragma once
// What the floor board shows, without windows: each bin's colour, number of orders and earliest
// ship date, and the usage figures, as the map model holds them at a given moment. A board in a
// window and one served to browsers show the same.

#include "binview/map/colours.h"
#include "binview/map/overview.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace binview {

class MapModel;

struct BoardBin {
    QString code; // "B8"
    QString word; // its colour word; 绿色 for a bin without orders
    PackedColour colour = 0;
    int orders = 0;
    QString earliestShip; // "6月28日", "待定" when every ship date is pending, empty without orders
};

struct BoardState {
    QDateTime at;
    std::vector<BoardBin> bins; // in the catalogue's order
    OverviewStats stats;
};

// The drawing colour of a colour word (black for any other word).
PackedColour wordColour(const QString &word);
BoardState boardState(const MapModel &map, const QDateTime &now);

} // namespace binview
