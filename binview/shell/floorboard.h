#pragma once
// The floor board: a full-screen, read-only view of all five zones at once for the hall's
// screen, with large tiles (bin, colour, number of orders, earliest ship date), the legend, the
// date and time and the usage figures. It follows the store's changes by itself; Esc leaves.

#include "binview/map/boardstate.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace platform {
class Clock;
}

namespace binview {

class MapModel;
class OrderStore;

// One bin on the board.
class BoardTile : public QWidget {
    Q_OBJECT
public:
    explicit BoardTile(QWidget *parent) : QWidget(parent) {}
    void setBin(const BoardBin &bin);
    const BoardBin &bin() const { return bin_; }
    // The pixel size of the bin code; the lines under it are smaller.
    void setTextSize(int pixels);
    int textSize() const { return textSize_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BoardBin bin_;
    int textSize_ = 24;
};

class FloorBoard : public QWidget {
    Q_OBJECT
public:
    FloorBoard(MapModel &map, OrderStore &store, const platform::Clock &clock, QWidget *parent = nullptr);

    BoardTile *tile(const QString &code) const { return tiles_.value(code); }
    const BoardState &state() const { return state_; }
    QLabel *timeLine() const { return time_; }
    QLabel *usageLine() const { return usage_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader();
    // Shows the model as it is at the clock's time.
    void showState();
    void place();

    MapModel &map_;
    const platform::Clock &clock_;
    BoardFeed feed_;
    BoardState state_;
    QHash<QString, BoardTile *> tiles_;
    QWidget *header_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *time_ = nullptr;
    QLabel *usage_ = nullptr;
    QList<QLabel *> legend_;
    QTimer tick_;
};

} // namespace binview
