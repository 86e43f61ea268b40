/*
 * Builds the fixed-size tool window with three tab pages and handles the clicks on its system
 * page. The system page starts a desk tool that platform::deskToolProgram finds, or warns when
 * none is found, and passes the chosen power item's number to seams_.power. The capture page is a
 * CapturePage; on the transfer page only the browse button is connected. Every outside effect goes
 * through seams_ (dialogs, shell, power), and the window deletes itself when closed.
 */
#include "mivo/tools/toolswindow.h"

#include "mivo/capture/capturepage.h"
#include "mivo/frame/dragmove.h"
#include "mivo/frame/layout.h"
#include "mivo/frame/rowtabs.h"
#include "platform/desktools.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace mivo {

namespace {

const QString kTitle = QStringLiteral(" 工具集合");
const QString kSystemPage = QStringLiteral("]系统工具[");
const QString kCapturePage = QStringLiteral("]屏幕抓手[");
const QString kTransferPage = QStringLiteral("]文件传输[");
const QString kToolsGroup = QStringLiteral("系统自带工具");
const QString kCalculator = QStringLiteral("计算器");
const QString kNotepad = QStringLiteral("记事本");
const QString kPaint = QStringLiteral("画图板");
const QString kPowerGroup = QStringLiteral("关机方式");
const QStringList kPowerItems = {QStringLiteral("系统关闭"), QStringLiteral("系统重启"), QStringLiteral("系统注销"),
                                 QStringLiteral("系统休眠")};
const QString kConfirm = QStringLiteral("√");
const QString kTargetGroup = QStringLiteral("传输对象");
const QString kLock = QStringLiteral("锁");
const QString kFileGroup = QStringLiteral("文件信息");
const QString kBrowse = QStringLiteral("浏览");
const QString kSend = QStringLiteral("确定");
const QString kPowerFailed = QStringLiteral("系统未能执行“%1”。");
// %1 takes the tool's name from the three button labels above; %2 takes the places that
// platform::deskToolSearchText lists for that tool.
const QString kToolNotInstalled = QStringLiteral("无法启动“%1”：这台电脑上没有找到这样的程序（查找过 %2）。");

} // namespace

// A top-level window of its own (Qt::Window) that still has owner as its parent; with
// CustomizeWindowHint, only the title bar and the minimize and close buttons listed here are
// shown, so there is no maximize button.
ToolsWindow::ToolsWindow(const platform::Seams &seams, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      seams_(seams)
{
    setWindowTitle(kTitle);
    setFixedSize(kSideWindowWidth, kSideWindowHeight);
    // Closing destroys the window together with its pages, capturePage_ included.
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        setWindowIcon(owner->windowIcon());

    // The same rectangle is handed to RowTabBar::install below, so both places must change
    // together.
    const QRect tabArea(-1, -2, kSideWindowWidth - 2, 180);
    tabs_ = place<QTabWidget>(this, u"工具选择夹", tabArea);

    auto *systemPage = new QWidget;
    tabs_->addTab(systemPage, kSystemPage);
    place<QGroupBox>(systemPage, u"分组工具框", onPage(9, 26, 130, 80), kToolsGroup);
    auto *calc = flatButton(systemPage, u"计算器按钮", onPage(18, 44, 54, 25), kCalculator);
    auto *notepad = flatButton(systemPage, u"记事本按钮", onPage(77, 44, 54, 25), kNotepad);
    auto *paint = flatButton(systemPage, u"画图按钮", onPage(18, 73, 54, 25), kPaint);
    place<QGroupBox>(systemPage, u"分组关机框", onPage(10, 111, 130, 50), kPowerGroup);
    powerList_ = place<QComboBox>(systemPage, u"关机组合框", onPage(18, 130, 79, 20));
    // Each item carries its position plus one as data (1 to 4 in list order); powerAction hands
    // that number to seams_.power, so reordering kPowerItems changes which action each label
    // triggers.
    for (int i = 0; i < kPowerItems.size(); ++i)
        powerList_->addItem(kPowerItems[i], i + 1);
    // Nothing is chosen at start: currentData is then invalid and the confirm button stays
    // disabled until the clerk picks an item.
    powerList_->setCurrentIndex(-1);
    powerButton_ = flatButton(systemPage, u"确定关机按钮", onPage(111, 130, 20, 20), kConfirm);
    powerButton_->setEnabled(false);
    // Group boxes are drawn first; the controls lie on top of them.
    for (QWidget *w : {static_cast<QWidget *>(calc), static_cast<QWidget *>(notepad), static_cast<QWidget *>(paint),
                       static_cast<QWidget *>(powerList_), static_cast<QWidget *>(powerButton_)})
        w->raise();

    capturePage_ = new CapturePage(seams_, owner);
    tabs_->addTab(capturePage_, kCapturePage);

    auto *transferPage = new QWidget;
    tabs_->addTab(transferPage, kTransferPage);
    auto *target = place<QGroupBox>(transferPage, u"分组框1", onPage(10, 26, 128, 40), kTargetGroup);
    place<QLineEdit>(target, u"编辑传输对象框", QRect(7, 14, 88, 20));
    auto *lock = place<QPushButton>(target, u"选择传对象锁定框", QRect(98, 14, 24, 20), kLock);
    lock->setCheckable(true);
    auto *info = place<QGroupBox>(transferPage, u"分组框2", onPage(10, 69, 128, 88), kFileGroup);
    place<QLabel>(info, u"标签1", QRect(15, 16, 104, 16));
    place<QLabel>(info, u"标签2", QRect(15, 40, 104, 16));
    auto *browse = place<QPushButton>(info, u"按钮浏览文件", QRect(56, 64, 32, 20), kBrowse);
    place<QPushButton>(info, u"按钮文件确定", QRect(90, 64, 32, 20), kSend)->setEnabled(false);
    auto *progress = place<QProgressBar>(transferPage, u"进度条1", onPage(10, 159, 128, 16));
    progress->setRange(0, 100);
    progress->setValue(50);
    progress->setTextVisible(false);

    // Installed after all three pages are added, over the same tabArea that the QTabWidget was
    // placed in.
    RowTabBar::install(tabs_, tabArea, 3);

    // The tool travels as an int and is turned back into platform::DeskTool in startDeskTool.
    connect(calc, &QPushButton::clicked, this, [this] { startDeskTool(int(platform::DeskTool::Calculator)); });
    connect(notepad, &QPushButton::clicked, this, [this] { startDeskTool(int(platform::DeskTool::Notepad)); });
    connect(paint, &QPushButton::clicked, this, [this] { startDeskTool(int(platform::DeskTool::Paint)); });
    // This only ever enables the button: once an item is chosen it stays enabled, and index -1
    // leaves it as it was.
    connect(powerList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            powerButton_->setEnabled(true);
    });
    connect(powerButton_, &QPushButton::clicked, this, &ToolsWindow::powerAction);
    connect(browse, &QPushButton::clicked, this, &ToolsWindow::browse);

    DragMove::install(this);
}

void ToolsWindow::startDeskTool(int tool)
{
    const auto deskTool = platform::DeskTool(tool);
    const QString program = platform::deskToolProgram(deskTool);
    if (program.isEmpty()) {
        // Any tool other than Calculator or Notepad is named with kPaint in the warning.
        const QString name = deskTool == platform::DeskTool::Calculator ? kCalculator
                             : deskTool == platform::DeskTool::Notepad  ? kNotepad
                                                                        : kPaint;
        seams_.dialogs->warn(this, kToolNotInstalled.arg(name, platform::deskToolSearchText(deskTool)));
        return;
    }
    // Reached only when a program was found: the window gets out of the way before the tool opens.
    showMinimized();
    seams_.shell->start(program, {});
}

void ToolsWindow::powerAction()
{
    // Invalid while no item is selected (index -1), so a click then does nothing.
    const QVariant value = powerList_->currentData();
    if (!value.isValid())
        return;
    // Not forced, and without a question: the clerk chose it on purpose.
    if (!seams_.power->act(value.toInt()))
        seams_.dialogs->warn(this, kPowerFailed.arg(powerList_->currentText()));
}

void ToolsWindow::browse()
{
    // The transfer itself does not exist yet: the chosen file is not used.
    seams_.dialogs->openFileName(this, {}, {}, {});
}

} // namespace mivo
