// The main window at any size: its pages and strip keep their proportions.

#include "binview/orders/orderlist.h"
#include "binview/shell/mainwindow.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include <cmath>

namespace binview {

QSize MainWindow::startSize(const QSize &free, double fontFactor)
{
    double s = std::max(1.0, fontFactor);
    s = std::min({s, double(free.width()) / kDesignSize.width(), double(free.height()) / kDesignSize.height()});
    return QSize(static_cast<int>(kDesignSize.width() * s), static_cast<int>(kDesignSize.height() * s));
}

void MainWindow::setUpScaling()
{
    // Text grows and shrinks with the places drawn for it; a desktop font larger than the one
    // they were drawn for opens the window larger instead.
    designFont_ = font();
    const double desktopPoints = QFontInfo(designFont_).pointSizeF();
    const double fontFactor = desktopPoints / kDesignPointSize;
    if (fontFactor > 1)
        designFont_.setPointSizeF(kDesignPointSize);
    for (QWidget *page : std::as_const(pages_))
        fixedScale_.capture(page, kDesignSize.width(), FixedScale::Extra::Centre, std::min(1.0, 1 / fontFactor));
    fixedScale_.capture(toolStrip_, kDesignSize.width(), FixedScale::Extra::RightHalf);
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Before the first show the frame is not known yet: allow for a title bar.
    const QSize free = screen ? screen->availableGeometry().size().shrunkBy(QMargins(1, 30, 1, 1)) : kDesignSize;
    const QSize start = startSize(free, fontFactor);
    setMinimumSize((kDesignSize * 3 / 4).boundedTo(start));
    resize(start);
    applyScale();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyScale();
}

void MainWindow::applyScale()
{
    const double s = std::min(double(width()) / kDesignSize.width(), double(height()) / kDesignSize.height());
    const int extra = std::max(0, width() - static_cast<int>(std::lround(kDesignSize.width() * s)));
    if (scaledOnce_ && s == scale_ && extra == appliedExtra_)
        return;
    scale_ = s;
    appliedExtra_ = extra;
    scaledOnce_ = true;
    setFont(FixedScale::scaled(designFont_, FixedScale::textScale(s)));
    toolStrip_->setFixedHeight(static_cast<int>(std::lround(kStripHeight * s)));
    fixedScale_.apply(s, extra);
    QToolBar *bar = toolBar_;
    bar->setIconSize(QSize(20, 20) * s);
    // The toolbar's buttons have padding that does not shrink with their text: at small scales
    // the scan field beside them gives way.
    const QRect field = scanField_->geometry();
    if (field.left() < bar->sizeHint().width())
        scanField_->setGeometry(QRect(QPoint(bar->sizeHint().width(), field.top()), field.bottomRight()));
    for (int c = 0; c < 7; ++c)
        orderView_->setColumnWidth(c, static_cast<int>(OrderListModel::columnWidths()[static_cast<size_t>(c)] * s));
    orderView_->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(22 * s)));
}

} // namespace binview
