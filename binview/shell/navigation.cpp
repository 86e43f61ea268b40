/*
 * Builds every way into the main window: the menu bar, the toolbar, two buttons on the tool strip
 * and the menu of the notification-area icon. Each item is wired to a Navigation method or to a
 * command function that takes the ShellHost. Navigation is a child of the window and keeps
 * references to the host and the window. The tray icon and the floor board are made on first use
 * and reused after that. Page commands switch the window's tab first and then ask the host to
 * repaint or recount. Launchers start and open things through the host's seams, and any failure is
 * shown as a warning dialog.
 */
#include "binview/shell/navigation.h"

#include "binview/maintenance/maintenance.h"
#include "binview/map/bins.h"
#include "binview/orders/historywindow.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/floorboard.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/shellhost.h"
#include "binview/shell/vectoricon.h"
#include "binview/users/accounts.h"
#include "binview/users/usercommands.h"
#include "platform/datafolder.h"
#include "platform/desktools.h"
#include "platform/intranet.h"
#include "platform/seams.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace binview {

namespace {

// Message texts: %1 is the program or file as it is shown to the user, and %2 is either the search
// text of the desk tool or the desktop's reason for failing.
const QString kCannotStart = QStringLiteral("无法启动“%1”。");
const QString kToolNotInstalled = QStringLiteral("无法启动“%1”：这台电脑上没有找到这样的程序（查找过 %2）。");
const QString kCannotOpen = QStringLiteral("无法打开“%1”。");
const QString kMissing = QStringLiteral("无法打开“%1”：文件不存在。");
const QString kOpenFailed = QStringLiteral("无法打开“%1”：%2。");

// Adds the Windows program suffix, so one relative name finds the companion on each platform.
// Elsewhere the name is used as it is.
QString executable(const QString &name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".exe");
#else
    return name;
#endif
}

// The menu titles carry their access keys (Alt+letter); F10 opens the first menu, as on other
// desktops, and the arrow keys go on from there.
void addMenuKey(QWidget &window, QMenuBar *bar)
{
    // The action belongs to the window and is added to it, so F10 works from anywhere inside the
    // window. value(0) gives a null action when the bar has no menus, so there is no read out of
    // range.
    auto *key = new QAction(&window);
    key->setShortcut(QKeySequence(Qt::Key_F10));
    window.addAction(key);
    QObject::connect(key, &QAction::triggered, bar, [bar] { bar->setActiveAction(bar->actions().value(0)); });
}

} // namespace

// Joins the server taken from the settings folder, which is found from the program's own folder,
// with the board's page path and its fixed query.
QString messageBoardAddress()
{
    return platform::intranetServer(platform::siteSettingsFolder(QCoreApplication::applicationDirPath())) +
           QStringLiteral("/web/gbook/index.asp?user=binview");
}

// A function-local static, built on the first call and the same list after that. It holds every
// name that this file passes to commandIcon, so the theme check covers each picture on the toolbar
// and in the menus.
const QStringList &commandIconNames()
{
    static const QStringList names = {
        QStringLiteral("x-office-spreadsheet"), QStringLiteral("go-home"),        QStringLiteral("dialog-warning"),
        QStringLiteral("preferences-system"),   QStringLiteral("help-contents"),  QStringLiteral("application-exit"),
        QStringLiteral("view-refresh"),         QStringLiteral("document-print"), QStringLiteral("edit-find"),
        QStringLiteral("document-save"),        QStringLiteral("system-users"),
    };
    return names;
}

// The path is built from the theme name, so each name in commandIconNames needs an SVG of the same
// name among the bundled action icons.
QIcon bundledCommandIcon(const QString &themeName)
{
    return vectorIcon(QStringLiteral(":/binview/icons/actions/%1.svg").arg(themeName));
}

QIcon commandIcon(const QString &themeName)
{
    // A theme that lacks some of the pictures would mix two looks on one toolbar.
    const QStringList &names = commandIconNames();
    // Checked on every call. If the theme lacks even one name, every command gets the bundled
    // picture. With a complete theme, fromTheme still falls back to the bundled picture for that
    // name.
    const bool themeHasAll =
        std::all_of(names.begin(), names.end(), [](const QString &name) { return QIcon::hasThemeIcon(name); });
    return themeHasAll ? QIcon::fromTheme(themeName, bundledCommandIcon(themeName)) : bundledCommandIcon(themeName);
}

// The window is the parent, so Qt deletes Navigation with it. buildTrayMenu runs here, so
// trayMenu_ exists before hideToTray hands it to the icon.
Navigation::Navigation(ShellHost &app, MainWindow &window) : QObject(&window), app_(app), window_(window)
{
    buildMenuBar();
    addMenuKey(window_, window_.menuBar());
    buildToolBar();
    buildWindowButtons();
    buildTrayMenu();
    connect(window_.creditsButton(), &QPushButton::clicked, this, &Navigation::openMessageBoard);
}

void Navigation::buildMenuBar()
{
    QMenuBar *bar = window_.menuBar();
    // The lambda connects with this as context, so the connection ends when Navigation is
    // destroyed. It returns the action so that decorate or setShortcut can be chained onto it.
    auto add = [this](QMenu *menu, const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto decorate = [](QAction *a, const QString &icon, const QKeySequence &keys = {}) {
        a->setIcon(commandIcon(icon));
        a->setShortcut(keys); // the menu shows the keys beside the item
    };

    // The &S, &V, &O, &P, &T and &H in the titles are the Alt access keys that addMenuKey relies
    // on.
    QMenu *login = bar->addMenu(QStringLiteral("系统登陆(&S)"));
    decorate(add(login, QStringLiteral("重登录"), [this] { reLogin(app_); }), QStringLiteral("system-users"));
    login->addSeparator();
    add(login, QStringLiteral("添加用户"), [this] { addUserCommand(app_); });
    add(login, QStringLiteral("删除用户"), [this] { deleteUserCommand(app_); });
    login->addSeparator();
    add(login, QStringLiteral("修改口令"), [this] { changePasswordCommand(app_); });
    login->addSeparator();
    decorate(add(login, QStringLiteral("关闭系统"), [this] { app_.confirmAndExit(); }),
             QStringLiteral("application-exit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *view = bar->addMenu(QStringLiteral("库位查看(&V)"));
    decorate(add(view, QStringLiteral("库位总览"), [this] { overview(); }), QStringLiteral("go-home"));
    view->addSeparator();
    // Five items, one for each of the first five entries of kZoneLetters. z is captured by value,
    // so each item keeps its own zone, and zonePage turns the letter back into its Page.
    for (int z = 0; z < 5; ++z)
        add(view, kZoneLetters[z] + QStringLiteral("区 库位"), [this, z] { zone(zonePage(kZoneLetters[z])); });
    view->addSeparator();
    decorate(add(view, QStringLiteral("短期预警"), [this] { shortTerm(); }), QStringLiteral("dialog-warning"));
    view->addSeparator();
    decorate(add(view, QStringLiteral("刷新"), [this] { refreshPage(); }), QStringLiteral("view-refresh"),
             QKeySequence(Qt::Key_F5));
    decorate(add(view, QStringLiteral("打印库位图"), [this] { printMapCommand(app_); }),
             QStringLiteral("document-print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    view->addSeparator();
    add(view, QStringLiteral("看板"), [this] { floorBoard(); })->setShortcut(QKeySequence(Qt::Key_F11));

    QMenu *orders = bar->addMenu(QStringLiteral("订单操作(&O)"));
    QMenu *entry = orders->addMenu(QStringLiteral("录入新单"));
    // The submenu repeats the same five zone jumps as the view menu. Entering a new order starts
    // from the zone's page.
    for (int z = 0; z < 5; ++z)
        add(entry, kZoneLetters[z] + QStringLiteral(" 区"), [this, z] { zone(zonePage(kZoneLetters[z])); });
    decorate(add(orders, QStringLiteral("查询更新"), [this] { listAll(); }), QStringLiteral("x-office-spreadsheet"));
    decorate(add(orders, QStringLiteral("按订单查询"), [this] { findOrder(); }), QStringLiteral("edit-find"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    orders->addSeparator();
    add(orders, QStringLiteral("清除走货"), [this] { clearShippedGoods(app_); });
    orders->addSeparator();
    // The window's own QAction is added here, not a copy, so its enabled state and shortcut are
    // the same in both places.
    orders->addAction(window_.findFreeBinsAction()); // "查找空库位", the bin menu's action
    // Kept so that historyAction() can hand the item out.
    historyAction_ = add(orders, QStringLiteral("操作记录"), [this] { openHistoryWindow(app_); });

    QMenu *settings = bar->addMenu(QStringLiteral("系统设置(&P)"));
    decorate(add(settings, QStringLiteral("设置"), [this] { window_.showPage(Page::Settings); }),
             QStringLiteral("preferences-system"));
    settings->addSeparator();
    decorate(add(settings, QStringLiteral("数据备份"), [this] { backupCommand(app_); }),
             QStringLiteral("document-save"));
    add(settings, QStringLiteral("备份查看"), [this] { backupHistoryCommand(app_); });
    settings->addSeparator();
    // On a local store initialiseCommand runs at once. On a server store it runs only when
    // administrationCheck returns true.
    add(settings, QStringLiteral("程序初始"), [this] {
        // On a shared server store it empties every clerk's orders: only for administrators.
        if (!app_.storeOnServer() || accounts::administrationCheck(app_, app_.mainWindowWidget()))
            initialiseCommand(app_);
    });

    QMenu *tools = bar->addMenu(QStringLiteral("工具箱(&T)"));
    add(tools, QStringLiteral("计算器"),
        [this] { startTool(platform::DeskTool::Calculator, QStringLiteral("计算器")); });
    add(tools, QStringLiteral("画图板"), [this] { startTool(platform::DeskTool::Paint, QStringLiteral("画图板")); });
    add(tools, QStringLiteral("记事本"), [this] { startTool(platform::DeskTool::Notepad, QStringLiteral("记事本")); });
    add(tools, QStringLiteral("查手"), [this] { startCompanion(); });

    QMenu *help = bar->addMenu(QStringLiteral("说明文件(&H)"));
    add(help, QStringLiteral("视频教程"), [this] { openTutorials(); });
    decorate(add(help, QStringLiteral("帮助文件"), [this] { openHelp(); }), QStringLiteral("help-contents"),
             QKeySequence(Qt::Key_F1));
    help->addSeparator();
    add(help, QStringLiteral("关于"), [this] { window_.showPage(Page::Welcome); });
}

void Navigation::buildToolBar()
{
    toolBar_ = window_.toolBar();
    toolBar_->setObjectName(QStringLiteral("工具条"));
    // Design-size geometry: 660 wide, which leaves room for the two window buttons that
    // buildWindowButtons places from x 666 on the tool strip.
    toolBar_->setGeometry(0, 0, 660, 43);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar_->setMovable(false);
    // Spacing, margins and a 20-pixel icon size keep the text-beside-icon buttons packed into the
    // 43-pixel height.
    toolBar_->layout()->setSpacing(0);
    toolBar_->setContentsMargins(0, 0, 0, 0);
    toolBar_->setIconSize(QSize(20, 20));
    auto add = [this](const QString &icon, const QString &text, auto slot) {
        QAction *a = toolBar_->addAction(commandIcon(icon), text);
        connect(a, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("x-office-spreadsheet"), QStringLiteral("订单汇总"), [this] { listAll(); });
    toolBar_->addSeparator();
    // Unlike the menu's overview(), this button asks for a full refresh, not only a colour pass
    // and statistics.
    add(QStringLiteral("go-home"), QStringLiteral("库位总览"), [this] {
        window_.showPage(Page::Overview);
        app_.fullRefresh();
    });
    // This only recounts. Unlike shortTerm() it leaves the forecast chart as it is.
    add(QStringLiteral("dialog-warning"), QStringLiteral("短期预警"), [this] {
        window_.showPage(Page::ShortTerm);
        app_.overviewStatistics();
    });
    toolBar_->addSeparator();
    add(QStringLiteral("preferences-system"), QStringLiteral("系统设置"), [this] { window_.showPage(Page::Settings); });
    toolBar_->addSeparator();
    add(QStringLiteral("help-contents"), QStringLiteral("使用说明"), [this] { openHelp(); });
    toolBar_->addSeparator();
    add(QStringLiteral("application-exit"), QStringLiteral("退出系统"), [this] { app_.confirmAndExit(); });
    toolBar_->addSeparator();
}

void Navigation::buildWindowButtons()
{
    QWidget *strip = window_.toolStrip();
    // Both buttons are children of the tool strip at fixed design positions. The first spans 666
    // to 714 and the second starts at 717, leaving a 3-pixel gap.
    auto *minimise = new QPushButton(QStringLiteral("最小化"), strip);
    minimise->setObjectName(QStringLiteral("按钮最小化"));
    minimise->setGeometry(666, 8, 48, 35);
    connect(minimise, &QPushButton::clicked, &window_, &QWidget::showMinimized);
    auto *hide = new QPushButton(QStringLiteral("隐藏"), strip);
    hide->setObjectName(QStringLiteral("按钮托盘"));
    hide->setGeometry(717, 8, 48, 35);
    // Goes to hideToTray rather than hide, so the window is hidden only when an icon can bring it
    // back.
    connect(hide, &QPushButton::clicked, this, &Navigation::hideToTray);
}

void Navigation::buildTrayMenu()
{
    // Parented to the window, so the menu lives on independently of the tray icon, which only uses
    // it as its context menu.
    trayMenu_ = new QMenu(QStringLiteral("托盘事件"), &window_);
    trayMenu_->setObjectName(QStringLiteral("托盘事件"));
    auto add = [this](const QString &text, auto slot) {
        connect(trayMenu_->addAction(text), &QAction::triggered, this, slot);
    };
    add(QStringLiteral("显示窗口"), [this] { showFromTray(); });
    add(QStringLiteral("隐藏窗口"), [this] { window_.hide(); });
    trayMenu_->addSeparator();
    add(QStringLiteral("库位总图"), [this] { trayOverview(); });
    add(QStringLiteral("订单数据"), [this] { trayOrders(); });
    add(QStringLiteral("短期查看"), [this] { trayShortTerm(); });
    trayMenu_->addSeparator();
    add(QStringLiteral("退出系统"), [this] { app_.confirmAndExit(); });
    trayMenu_->addSeparator();
    add(QStringLiteral("关于Mivo"), [this] { about(); });
}

void Navigation::overview()
{
    // A lighter path than the toolbar's button: a colour pass and statistics, with no full
    // refresh.
    window_.showPage(Page::Overview);
    app_.colourPass();
    app_.overviewStatistics();
}

void Navigation::zone(Page page)
{
    window_.showPage(page);
    // Relies on ZoneA to ZoneE being consecutive Page values, so the offset from ZoneA picks the
    // letter. For example, ZoneA plus 2 gives kZoneLetters[2]. page must be one of the five zone
    // pages.
    app_.paintZone(kZoneLetters[static_cast<int>(page) - static_cast<int>(Page::ZoneA)]);
    app_.zoneOrderTexts();
}

void Navigation::shortTerm()
{
    window_.showPage(Page::ShortTerm);
    clearForecastChart(app_);
    app_.overviewStatistics();
}

void Navigation::listAll()
{
    refreshOrderList(app_);
}

void Navigation::refreshPage()
{
    // The tab index is taken as a Page, so the order of the tabs must follow the Page enumeration.
    const auto page = static_cast<Page>(window_.tabs()->currentIndex());
    if (page == Page::Overview) {
        app_.fullRefresh(); // as the toolbar's "库位总览"
    } else if (page >= Page::ZoneA && page <= Page::ZoneE) {
        app_.colourPass(); // a ship date that has come due since shows in its new colour
        // The colour pass runs before zone(), so the zone is painted with the recomputed colours.
        zone(page);
    } else if (page == Page::List) {
        listAll();
    } else if (page == Page::ShortTerm) {
        app_.overviewStatistics(); // as the toolbar's "短期预警"; a drawn forecast stays
    }
    // The query, settings and welcome pages show nothing that a refresh would change.
}

void Navigation::findOrder()
{
    window_.showPage(Page::List); // the list the result is shown in
    runQuery(app_, QueryKind::OrderNo);
}

void Navigation::hideToTray()
{
    // The probe is asked at each hide. It defaults to Qt's system-tray check, and with no tray the
    // window is minimised so it can still be reached.
    if (!trayProbe_()) {
        window_.showMinimized();
        return;
    }
    // One icon for the whole run: a later "隐藏" reuses it. The icon carries its menu, so that
    // every kind of notification area shows it on a right-click.
    if (!trayIcon_) {
        // Created once, as a child of Navigation. Double clicks reach trayActivated.
        trayIcon_ = new QSystemTrayIcon(window_.windowIcon(), this);
        trayIcon_->setContextMenu(trayMenu_);
        connect(trayIcon_, &QSystemTrayIcon::activated, this, &Navigation::trayActivated);
    }
    // Set again on every hide, so a window icon changed since the first hide still shows.
    trayIcon_->setIcon(window_.windowIcon());
    trayIcon_->setToolTip(QStringLiteral("仓库可视化管理!"));
    trayIcon_->show();
    // The icon is shown before the window is hidden, so there is always a way back.
    window_.hide();
}

void Navigation::showFromTray()
{
    // showNormal also restores a minimised window. raise and activateWindow bring it to the front
    // with focus.
    window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

void Navigation::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        showFromTray();
        break;
    default:
        break; // a single left click does nothing
    }
}

void Navigation::trayOverview()
{
    showFromTray();
    window_.showPage(Page::Overview);
    app_.colourPass();
    app_.overviewStatistics();
    // The map picture is written after the colour pass and statistics, to pic/pic.jpeg in the data
    // folder.
    saveMapPicture(app_, app_.dataPath(QStringLiteral("pic/pic.jpeg")));
}

void Navigation::trayOrders()
{
    showFromTray();
    listAll();
}

void Navigation::trayShortTerm()
{
    showFromTray();
    window_.showPage(Page::ShortTerm);
    // Unlike shortTerm(), this neither clears the chart nor recounts: it calls shortTermFill.
    app_.shortTermFill();
}

void Navigation::floorBoard()
{
    // Made on the first F11 from the host's map model, store and clock, as a child of the window.
    // Later calls show the same board again.
    if (!board_)
        board_ = new FloorBoard(app_.mapModel(), app_.store(), *app_.seams().clock, &window_);
    // The board takes the geometry of the window's screen before going full screen, so it opens on
    // that screen. With no screen known, it keeps its own geometry.
    if (QScreen *screen = window_.screen())
        board_->setGeometry(screen->geometry());
    board_->showFullScreen();
    board_->raise();
    board_->activateWindow();
}

void Navigation::about()
{
    // The dialog lives on the stack and ends when about() returns. The layout and the labels are
    // its children and go with it.
    QDialog dialog(&window_);
    dialog.setObjectName(QStringLiteral("关于窗口"));
    dialog.setWindowTitle(QStringLiteral("关于Mivo"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *picture = new QLabel(&dialog);
    picture->setPixmap(window_.style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto *text = new QLabel(QStringLiteral("成品仓库库位管理系统 (binview) 与工具条 Mivo\n\n"
                                           "Brenmark 成品仓库项目组 出品\n"
                                           "问题与建议请在内网留言板留言"),
                            &dialog);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    app_.seams().dialogs->exec(&dialog);
}

void Navigation::startTool(platform::DeskTool tool, const QString &name)
{
    const QString program = platform::deskToolProgram(tool);
    // An empty program means the tool was not found, so the message names what was searched.
    // Otherwise only a failed start is reported, with the path in native separators.
    if (program.isEmpty())
        app_.seams().dialogs->warn(&window_, kToolNotInstalled.arg(name, platform::deskToolSearchText(tool)));
    else if (!app_.seams().shell->start(program))
        app_.seams().dialogs->warn(&window_, kCannotStart.arg(QDir::toNativeSeparators(program)));
}

void Navigation::startCompanion()
{
    // A path relative to the program: dat/mivo, or dat/mivo.exe on Windows.
    const QString program = app_.programPath(executable(QStringLiteral("dat/mivo")));
    if (!app_.seams().shell->start(program))
        app_.seams().dialogs->warn(&window_, kCannotStart.arg(QDir::toNativeSeparators(program)));
}

void Navigation::open(const QUrl &address)
{
    // A missing file or folder is named as missing; anything the desktop cannot open, as such.
    const QString shown = address.isLocalFile() ? QDir::toNativeSeparators(address.toLocalFile()) : address.toString();
    // Only local addresses are checked for existence. QFileInfo::exists also holds for folders, so
    // a missing tutorial folder is named as missing too.
    if (address.isLocalFile() && !QFileInfo::exists(address.toLocalFile())) {
        app_.seams().dialogs->warn(&window_, kMissing.arg(shown));
        return;
    }
    // The desktop's opener may give up later (no viewer for the help file): said then.
    const auto failedLater = [self = QPointer<Navigation>(this), shown](const QString &why) {
        if (self)
            self->app_.seams().dialogs->warn(&self->window_, kOpenFailed.arg(shown, why));
    };
    // Two ways to fail: an immediate false gives kCannotOpen, and a later report gives kOpenFailed
    // with its reason.
    if (!app_.seams().shell->open(address, failedLater))
        app_.seams().dialogs->warn(&window_, kCannotOpen.arg(shown));
}

void Navigation::openHelp()
{
    open(QUrl::fromLocalFile(app_.programPath(QStringLiteral("帮助文件.pdf"))));
}

void Navigation::openTutorials()
{
    open(QUrl::fromLocalFile(app_.programPath(QStringLiteral("视频教程"))));
}

void Navigation::openMessageBoard()
{
    // A web address, so there is no existence check. Only the shell's failure messages apply.
    open(QUrl(messageBoardAddress()));
}

} // namespace binview
