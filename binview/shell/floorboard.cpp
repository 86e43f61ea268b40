/*
 * Shows the bin map as a full window for the floor, on a dark background: a header with title,
 * clock and usage, a row of colour legends, and one BoardTile per catalogue bin laid out as on the
 * overview page. showState takes a fresh BoardState from the map at the clock's time and passes
 * each bin to its tile. It runs on each update from the feed and on a one-second tick, so colours
 * follow ship dates as they draw near. The feed and the tick run only while the window is shown.
 * Every resize calls place, which derives all text sizes and tile rectangles from the window's
 * height and width.
 */
#include "binview/shell/floorboard.h"

#include "binview/map/bins.h"
#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "platform/seams.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace binview {

namespace {

const QString kTitle = QStringLiteral("库位看板");
const QColor kBackground(0x20, 0x20, 0x24);
const QColor kText(0xf0, 0xf0, 0xf0);
// The floor plan's extent on the overview page, where the tiles are placed as on the mini-map.
const QRect kPlan(16, 17, 737, 467);

// Uses the same weighted luminance as the map tiles. For pure red (255,0,0) it is 255*299/1000 =
// 76, which is at most 140, so the tile is dark and its text is white.
bool darkColour(PackedColour c)
{
    return (redOf(c) * 299 + greenOf(c) * 587 + blueOf(c) * 114) / 1000 <= 140;
}

// Each bin's rectangle on the overview page.
QHash<QString, QRect> planRects()
{
    // Each group starts at its overview position, moved down by its offset, and each bin follows
    // the previous one. For example, bins 30x20 in a row group at (100,50) sit at (100,50) and
    // then (130,50); in a column group the second would sit at (100,70).
    QHash<QString, QRect> rects;
    for (const TileGroup &group : tileGroups()) {
        QPoint at = group.overviewPos + QPoint(0, group.overviewOffsetY);
        for (const QString &code : group.bins) {
            const QSize size = findBin(code)->size;
            rects.insert(code, QRect(at, size));
            at += group.column ? QPoint(0, size.height()) : QPoint(size.width(), 0);
        }
    }
    return rects;
}

} // namespace

void BoardTile::setBin(const BoardBin &bin)
{
    // A tile is repainted only when its code, word, order count or earliest ship date differs, so
    // the one-second tick redraws only tiles that changed.
    if (bin.word == bin_.word && bin.orders == bin_.orders && bin.earliestShip == bin_.earliestShip &&
        bin.code == bin_.code)
        return;
    bin_ = bin;
    update();
}

void BoardTile::setTextSize(int pixels)
{
    textSize_ = pixels;
    update();
}

void BoardTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const PackedColour c = bin_.colour;
    painter.fillRect(rect(), QColor(redOf(c), greenOf(c), blueOf(c)));
    painter.setPen(QPen(kBackground, 2));
    // A 2-pixel line in the board's background colour, inset by one pixel, stays inside the tile
    // and parts neighbouring tiles of the same colour.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(darkColour(c) ? Qt::white : Qt::black);
    QFont code = font();
    code.setPixelSize(textSize_);
    code.setBold(true);
    painter.setFont(code);
    const QFontMetrics codeMetrics(code);
    painter.drawText(QRect(0, 2, width(), codeMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, bin_.code);
    // A bin without orders shows only its code.
    if (bin_.orders == 0)
        return;
    QFont small = font();
    // The count and date lines use 70% of the code size, but never less than 10 px. A code size of
    // 30 gives 21; a code size of 12 gives 8, which is raised to 10.
    small.setPixelSize(std::max(10, textSize_ * 7 / 10));
    painter.setFont(small);
    const int line = QFontMetrics(small).height();
    const QRect below(0, 2 + codeMetrics.height(), width(), line);
    painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("%1单").arg(bin_.orders));
    painter.drawText(below.translated(0, line), Qt::AlignHCenter | Qt::AlignTop, bin_.earliestShip);
}

FloorBoard::FloorBoard(MapModel &map, OrderStore &store, const platform::Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window), map_(map), clock_(clock), feed_(map, store)
{
    setObjectName(QStringLiteral("看板"));
    setWindowTitle(kTitle);
    // Escape or F11 only hides the board, so the same window and its tiles can be shown again, and
    // hideEvent stops its reading.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    p.setColor(QPalette::WindowText, kText);
    setPalette(p);
    setAutoFillBackground(true);
    buildHeader();
    for (const Bin &bin : bins()) {
        auto *tile = new BoardTile(this);
        tile->setObjectName(QStringLiteral("看板") + bin.code);
        tiles_.insert(bin.code, tile);
    }
    feed_.setActive(false); // until shown
    connect(&feed_, &BoardFeed::updated, this, &FloorBoard::showState);
    // The clock runs on, and with it the colours turn as ship dates come near.
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &FloorBoard::showState);
    feed_.refresh();
}

void FloorBoard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    feed_.setActive(true);
    feed_.refresh();
    tick_.start();
}

void FloorBoard::hideEvent(QHideEvent *event)
{
    // Put away, the board reads nothing until it is shown again.
    QWidget::hideEvent(event);
    tick_.stop();
    feed_.setActive(false);
}

void FloorBoard::buildHeader()
{
    header_ = new QWidget(this);
    auto *row = new QHBoxLayout(header_);
    title_ = new QLabel(kTitle, header_);
    time_ = new QLabel(header_);
    time_->setObjectName(QStringLiteral("看板时间"));
    usage_ = new QLabel(header_);
    usage_->setObjectName(QStringLiteral("看板使用率"));
    row->addWidget(title_);
    row->addSpacing(24);
    row->addWidget(time_);
    row->addStretch(1);
    row->addWidget(usage_);
    for (const LegendEntry &e : boardLegend()) {
        // A swatch of the colour before its word; black gets a light edge on the dark board.
        const PackedColour c = wordColour(e.word);
        // Two full-block characters drawn in the same colour as their background make a solid
        // swatch; %4 is the word and %5 its meaning.
        auto *label = new QLabel(QStringLiteral("<span style=\"background-color: rgb(%1,%2,%3); color: rgb(%1,%2,%3); "
                                                "border: 1px solid #f0f0f0;\">&#x2588;&#x2588;</span>&nbsp;%4：%5")
                                     .arg(redOf(c))
                                     .arg(greenOf(c))
                                     .arg(blueOf(c))
                                     .arg(e.word, e.meaning),
                                 this);
        label->setTextFormat(Qt::RichText);
        label->setStyleSheet(QStringLiteral("QLabel { color: #f0f0f0; }"));
        legend_.append(label);
    }
}

void FloorBoard::showState()
{
    // Tiles are found by bin code; a code without a tile is passed over.
    state_ = boardState(map_, clock_.now());
    for (const BoardBin &bin : state_.bins) {
        if (BoardTile *t = tiles_.value(bin.code))
            t->setBin(bin);
    }
    time_->setText(state_.at.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
    usage_->setText(QStringLiteral("总库位：%1库位   已经用库位：%2库位   使用率：%3%")
                        .arg(kCapacity)
                        .arg(state_.stats.used)
                        .arg(state_.stats.rate));
}

void FloorBoard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloorBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void FloorBoard::place()
{
    // Readable across the hall: the bin codes are at least a fortieth of the screen's height.
    const int codePixels = static_cast<int>(std::ceil(height() / 40.0));
    QFont big = font();
    big.setPixelSize(codePixels);
    for (QLabel *label : {title_, time_, usage_})
        label->setFont(big);
    title_->setStyleSheet(QStringLiteral("QLabel { color: #f0f0f0; font-weight: bold; }"));
    time_->setStyleSheet(QStringLiteral("QLabel { color: #f0f0f0; }"));
    usage_->setStyleSheet(QStringLiteral("QLabel { color: #f0f0f0; }"));
    // With 27-pixel codes, the margin is 13 and the header is 54 high.
    const int margin = codePixels / 2;
    header_->setGeometry(margin, margin / 2, width() - 2 * margin, codePixels * 2);
    QFont legendFont = font();
    legendFont.setPixelSize(std::max(12, codePixels * 8 / 10));
    int x = margin * 2;
    const int legendTop = header_->geometry().bottom() + margin / 2;
    for (QLabel *label : std::as_const(legend_)) {
        label->setFont(legendFont);
        label->adjustSize();
        label->move(x, legendTop);
        x += label->width() + codePixels * 2;
    }
    const int planTop = legendTop + QFontMetrics(legendFont).height() + margin;
    const QRect area(margin, planTop, width() - 2 * margin, height() - planTop - margin);
    // The plan is scaled by the tighter of the two ratios, so it keeps its shape, and it is
    // centred across the width but kept at the top. An area of 1850x900 gives min(2.51, 1.93) =
    // 1.93, a plan about 1422 wide, and a shift of about 214.
    const double s = std::min(double(area.width()) / kPlan.width(), double(area.height()) / kPlan.height());
    const QPoint origin = area.topLeft() + QPoint(static_cast<int>((area.width() - kPlan.width() * s) / 2), 0);
    const QHash<QString, QRect> rects = planRects();
    // Both edges of each tile are rounded, not its size, so tiles side by side stay side by side.
    // The corner form of QRect includes its bottom-right point, hence the -1.
    const auto edge = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it) {
        const QRect r = rects.value(it.key()).translated(-kPlan.topLeft());
        it.value()->setGeometry(QRect(origin + QPoint(edge(r.left()), edge(r.top())),
                                      origin + QPoint(edge(r.left() + r.width()) - 1, edge(r.top() + r.height()) - 1)));
        it.value()->setTextSize(codePixels);
    }
}

} // namespace binview
