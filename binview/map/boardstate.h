#pragma once
// What the floor board shows, without windows: each bin's colour, number of orders and earliest
// ship date, and the usage figures, as the map model holds them at a given moment. A board in a
// window and one served to browsers show the same.

#include "binview/map/colours.h"
#include "binview/map/overview.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace binview {

class MapModel;
class OrderStore;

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

struct LegendEntry {
    QString word;
    QString meaning;
};

// The drawing colour of a colour word (black for any other word).
PackedColour wordColour(const QString &word);
// The four colour words with what each tells, in the order the board shows them.
const std::vector<LegendEntry> &boardLegend();
BoardState boardState(const MapModel &map, const QDateTime &now);

// Keeps a board live: the store reports every write, its own and (on a server) other clerks';
// once a write is complete the map reads what it changed and updated() follows. Several writes
// in a moment are one reading. While inactive it reads nothing; while the store is closed it keeps
// the map as it was.
class BoardFeed : public QObject {
    Q_OBJECT
public:
    BoardFeed(MapModel &map, OrderStore &store, QObject *parent = nullptr);
    void setActive(bool active);
    bool active() const { return active_; }
    // Reads what changed in the store now, then reports it.
    void refresh();

Q_SIGNALS:
    void updated();

private:
    MapModel &map_;
    OrderStore &store_;
    QTimer changes_;
    bool active_ = true;
};

} // namespace binview
