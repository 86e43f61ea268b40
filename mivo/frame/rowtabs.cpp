/*
 * Draws a QTabWidget's tab captions as a grid of equal-width cells and handles clicks on them,
 * while the tab widget keeps its pages and current index. install() creates the bar under the tab
 * widget's parent, sizes it to whole rows, hides the widget's own tab bar and shifts the widget's
 * pane below the bar. tabRect() gives each index's cell; paintEvent draws each cell with the
 * style's tab shape and a caption font shrunk to fit, and mousePressEvent maps a click back to an
 * index. Repaints follow currentChanged.
 */
#include "mivo/frame/rowtabs.h"

#include "mivo/frame/layout.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>

namespace mivo {

namespace {

constexpr int kCaptionPadding = 3; // each side, inside the tab's frame

} // namespace

RowTabBar *RowTabBar::install(QTabWidget *tabs, const QRect &area, int perRow)
{
    auto *bar = new RowTabBar(tabs, perRow, tabs->parentWidget());
    bar->setObjectName(tabs->objectName() + QStringLiteral("_tabs"));
    // The height is fixed from the tab count at this moment: four tabs at two per row give 2 rows
    // and 40 pixels, and the pane starts 40 pixels lower.
    const int height = bar->rows() * kRowHeight;
    bar->setGeometry(area.x(), area.y(), area.width(), height);
    tabs->tabBar()->hide();
    tabs->setGeometry(area.adjusted(0, height, 0, 0));
    // Keeps the bar above the tab widget and other siblings that share the parent.
    bar->raise();
    return bar;
}

RowTabBar::RowTabBar(QTabWidget *tabs, int perRow, QWidget *parent) : QWidget(parent), tabs_(tabs), perRow_(perRow)
{
    // A change of current tab from any source repaints the selected cell.
    connect(tabs_, &QTabWidget::currentChanged, this, qOverload<>(&QWidget::update));
}

int RowTabBar::rows() const
{
    // Ceiling division, so perRow_ must be positive: 5 tabs at 2 per row give (5 + 1) / 2 = 3
    // rows.
    return (tabs_->count() + perRow_ - 1) / perRow_;
}

QRect RowTabBar::tabRect(int index) const
{
    const int row = index / perRow_;
    const int column = index % perRow_;
    // Edges come from column boundaries so rounding is spread out: width 148 at 3 per row gives
    // edges 0, 49, 98, 148, and the last cell always reaches the right edge.
    const int left = width() * column / perRow_;
    const int right = width() * (column + 1) / perRow_;
    return {left, row * kRowHeight, right - left, kRowHeight};
}

int RowTabBar::captionRoom(int index) const
{
    // For example, a 74-pixel cell leaves 68 pixels for the caption.
    return tabRect(index).width() - 2 * kCaptionPadding;
}

QFont RowTabBar::captionFont(int index) const
{
    return fittingFont(font(), tabs_->tabText(index), captionRoom(index));
}

void RowTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    for (int i = 0; i < tabs_->count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.rect = tabRect(i);
        option.shape = QTabBar::RoundedNorth;
        option.position = QStyleOptionTab::Middle;
        // Without the focus state the style draws no focus frame on any cell.
        option.state &= ~QStyle::State_HasFocus;
        if (i == tabs_->currentIndex())
            option.state |= QStyle::State_Selected;
        p.drawControl(QStyle::CE_TabBarTabShape, option);
        p.setFont(captionFont(i));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(option.rect.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0), Qt::AlignCenter, tabs_->tabText(i));
    }
}

void RowTabBar::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < tabs_->count(); ++i) {
        // The first cell that holds the point wins; a click on an empty spot in the last row falls
        // through to QWidget.
        if (tabRect(i).contains(event->position().toPoint())) {
            tabs_->setCurrentIndex(i);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace mivo
