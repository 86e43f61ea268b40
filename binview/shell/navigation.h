#pragma once
// How the main window reaches every page and command: the menu bar, the toolbar, the two
// window buttons and the notification-area icon with its menu.

#include "binview/map/bins.h"
#include "platform/desktools.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

class QAction;
class QMenu;
class QUrl;
class QToolBar;

namespace binview {

class FloorBoard;
class MainWindow;
class ShellHost;

// The maker's message board on the intranet server (the site's setting in intranet.ini, the
// same server the companion bar's handbook reads its documents from).
QString messageBoardAddress();

// The pictures of the toolbar and the menus, by their icon-theme names.
const QStringList &commandIconNames();
// One look for all of them: the desktop's icon theme when it has every picture, else the set
// that comes with the program (scalable, so sharp at any screen scale).
QIcon commandIcon(const QString &themeName);
QIcon bundledCommandIcon(const QString &themeName);

class Navigation : public QObject {
    Q_OBJECT
public:
    Navigation(ShellHost &app, MainWindow &window);

    QToolBar *toolBar() const { return toolBar_; }
    QMenu *trayMenu() const { return trayMenu_; }
    QSystemTrayIcon *trayIcon() const { return trayIcon_; }
    // "操作记录" in the menu "订单操作".
    QAction *historyAction() const { return historyAction_; }
    // Without a notification area a hidden window could not be shown again; "隐藏" then
    // minimises it instead. The desktop is asked at each "隐藏" (a panel may come or go while
    // the program runs); tests put their own answer here.
    void setTrayProbe(std::function<bool()> probe) { trayProbe_ = std::move(probe); }
    void setTrayAvailable(bool available)
    {
        setTrayProbe([available] { return available; });
    }

    // Commands that are only navigation.
    void overview();      // page 0, colour pass, statistics (no painting)
    void zone(Page page); // a zone's page: paint that zone, its order texts
    void shortTerm();     // page 8, clear the forecast chart, statistics
    void listAll();       // page 7, empty the list, fill it
    void refreshPage();   // F5: the refresh that belongs to the page in front
    void findOrder();     // Ctrl+Shift+F: page 7, the order number query (Ctrl+F: the scan field)
    void hideToTray();    // "隐藏"
    void showFromTray();  // "显示窗口"
    void trayActivated(QSystemTrayIcon::ActivationReason reason);
    void trayOverview();  // "库位总图"
    void trayOrders();    // "订单数据"
    void trayShortTerm(); // "短期查看"
    void about();         // "关于Mivo"
    // "看板" (F11): the floor board, full screen on the window's screen.
    void floorBoard();
    FloorBoard *board() const { return board_; }

    // Launchers. What cannot be started or opened is named in a message.
    // A desk tool, name being its menu item; one not installed names the programs looked for.
    void startTool(platform::DeskTool tool, const QString &name);
    void startCompanion();   // "查手"
    void openHelp();         // "帮助文件", "使用说明"
    void openTutorials();    // "视频教程"
    void openMessageBoard(); // the credits button
    void open(const QUrl &address);

private:
    void buildMenuBar();
    void buildToolBar();
    void buildWindowButtons();
    void buildTrayMenu();

    ShellHost &app_;
    MainWindow &window_;
    QToolBar *toolBar_ = nullptr;
    QAction *historyAction_ = nullptr;
    QMenu *trayMenu_ = nullptr;
    QSystemTrayIcon *trayIcon_ = nullptr;
    FloorBoard *board_ = nullptr;
    std::function<bool()> trayProbe_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
};

} // namespace binview
