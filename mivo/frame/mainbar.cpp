/*
 * Builds the always-on-top tool bar whose buttons drive the rest of the program, turning their
 * clicks into signals for whoever owns the bar. The constructor places a toggle box, an exit box
 * and four command buttons at fixed pixel rects, connects them to signals or to toggle(), and
 * makes the bar draggable. toggle() switches only the fixed height, so the command buttons below
 * row 20 are clipped rather than hidden, and the toggle's caption follows the height. closeEvent
 * refuses the window manager's close and reports it through closeRequested instead.
 */
#include "mivo/frame/mainbar.h"

#include "mivo/frame/dragmove.h"
#include "mivo/frame/layout.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPainter>
#include <QPushButton>

namespace mivo {

namespace {

const QString kTitle = QStringLiteral("Mivo");
const QString kCollapse = QStringLiteral("-");
const QString kExpand = QStringLiteral("+");
const QString kExit = QStringLiteral("X");
const QString kHandbook = QStringLiteral("查 手");
const QString kTools = QStringLiteral("工 具");
const QString kSettings = QStringLiteral("设 置");
const QString kHelp = QStringLiteral("帮 助");

} // namespace

MainBar::MainBar() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/mivo/mivo.png")));
    // The bar opens expanded, which is why the toggle box starts with kCollapse as its caption.
    setGeometry(QRect(kHome, QSize(kWidth, kExpanded)));
    setFixedSize(kWidth, kExpanded);

    toggleBox_ = place<QPushButton>(this, u"位置选择框", QRect(2, 2, 16, 16), kCollapse);
    toggleBox_->setCheckable(true);
    auto *exitBox = place<QPushButton>(this, u"销毁框", QRect(42, 2, 16, 16), kExit);
    // Checkable so the box shows pressed while the click runs; the handler below unchecks it
    // before emitting, so it never stays down.
    exitBox->setCheckable(true);
    auto *handbook = place<QPushButton>(this, u"查手按钮", QRect(0, 20, 60, 30), kHandbook);
    auto *tools = place<QPushButton>(this, u"工具按钮", QRect(0, 49, 60, 30), kTools);
    auto *settings = place<QPushButton>(this, u"设置按钮", QRect(0, 78, 60, 30), kSettings);
    settings->setEnabled(false); // nothing enables it: the settings window is never opened
    place<QPushButton>(this, u"帮助按钮", QRect(0, 107, 60, 30), kHelp); // offers no help

    connect(toggleBox_, &QPushButton::clicked, this, &MainBar::toggle);
    connect(exitBox, &QPushButton::clicked, this, [this, exitBox] {
        exitBox->setChecked(false);
        emit exitClicked();
    });
    connect(handbook, &QPushButton::clicked, this, &MainBar::handbookClicked);
    connect(tools, &QPushButton::clicked, this, &MainBar::toolsClicked);
    connect(settings, &QPushButton::clicked, this, &MainBar::settingsClicked);

    DragMove::install(this);
}

void MainBar::toggle()
{
    // Any height other than kCollapsed counts as expanded: 138 goes to 20 and shows kExpand, and
    // 20 goes back to 138 with kCollapse.
    if (height() != kCollapsed) {
        setFixedSize(kWidth, kCollapsed);
        toggleBox_->setText(kExpand);
    } else {
        setFixedSize(kWidth, kExpanded);
        toggleBox_->setText(kCollapse);
    }
}

void MainBar::closeEvent(QCloseEvent *event)
{
    // A bar closed by the window manager would be hidden for good, leaving a process nobody can
    // reach: the close goes the way of the exit command instead.
    event->ignore();
    // The bar stays open; whoever handles closeRequested decides whether the program ends.
    emit closeRequested();
}

void MainBar::paintEvent(QPaintEvent *)
{
    // The whole client area is painted black on every repaint.
    QPainter(this).fillRect(rect(), Qt::black);
}

} // namespace mivo
