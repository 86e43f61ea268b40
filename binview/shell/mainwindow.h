#pragma once
// The main window: the tab control with the map pages, the order list and the other pages.

#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/orders/ordercommands.h"
#include "binview/shell/fixedscale.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolBar;

class QPieSeries;

class QPropertyAnimation;
class QPushButton;
class QTimer;

namespace binview {

class BinTile;
class MaintenancePanel;
class Navigation;
class OrderListModel;
struct OverviewStats;
class ShellHost;
class ZoneTextBox;
class MainWindow;

// The parts of the window that work on the whole program, built by the program that opens the
// window, each at its place in the window's construction: the navigation (menu bar, tool bar,
// window buttons, tray menu) and the scan field on the tool strip.
struct MainWindowParts {
    std::function<Navigation *(MainWindow &)> navigation;
    std::function<QWidget *(MainWindow &)> scanField;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(ShellHost &app, const MainWindowParts &parts, QWidget *parent = nullptr);
    ~MainWindow() override;

    QTabWidget *tabs() const { return tabs_; }
    // The strip above the tabs that carries the toolbar and the window buttons.
    QWidget *toolStrip() const { return toolStrip_; }
    // The tool bar at the strip's left end, which the navigation fills.
    QToolBar *toolBar() const { return toolBar_; }
    // The welcome page's button to the maker's message board.
    QPushButton *creditsButton() const { return creditsButton_; }
    void showPage(Page page);
    // The size every page and control is drawn for; at any other size they keep their
    // proportions, scaled by the smaller of the width's and the height's ratio to it.
    static constexpr QSize kDesignSize{772, 609};
    static constexpr int kStripHeight = 43; // the toolbar's strip above the tabs
    // The point size the fixed places were drawn for: a larger desktop font opens the window
    // larger instead of crowding its controls.
    static constexpr double kDesignPointSize = 9.0;
    // The size to open at on a screen whose free area (less the window frame) is free: the design
    // size, grown by fontFactor (desktop font against the design's) and no larger than free.
    static QSize startSize(const QSize &free, double fontFactor);
    double scale() const { return scale_; }
    // Puts the window in the middle of the screen's free area, its top edge on the screen.
    void centreOnScreen();
    // Shows text on the status line at the foot of the window; it fades after a few seconds.
    void showStatus(const QString &text);
    QLabel *statusLine() const { return statusLine_; }

    BinTile *zoneTile(const QString &code) const { return zoneTiles_.value(code); }
    BinTile *miniTile(const QString &code) const { return miniTiles_.value(code); }
    void setBinColour(const QString &code, PackedColour colour);

    QDateTime todayValue() const;
    QDateEdit *todayBox() const { return todayBox_; }
    // The coloured line beside the tab headers while the today box shows another day than today.
    QLabel *lookAheadLine() const { return lookAheadLine_; }
    void updateLookAheadLine();

    void showUsage(const OverviewStats &stats);
    void setTodayInfo(const QString &text);
    // A new text for the box of zone 0 (A) to 4 (E), made a part at a time by part.
    void setZoneText(int zone, qsizetype length, std::function<QString(qsizetype from, qsizetype count)> part);
    QPieSeries *pieSeries() const { return pie_; }
    // Zone order text of zone 0 (A) to 4 (E), as its box shows it once on screen.
    QString zoneText(int zone) const;

    OrderListModel *orderList() const { return orderList_; }
    QTableView *orderView() const { return orderView_; }
    // The order list's selected row, from 0; -1 when none is selected.
    int selectedRow() const;
    // The line under the order list: what a query found while the list shows only its result;
    // empty while the list shows every order.
    void setListNote(const QString &text);
    QLabel *listNote() const { return listNote_; }
    bool listFiltered() const;
    // Empties the order list; it no longer shows a query's result.
    void clearOrderList();

    Navigation *navigation() const { return navigation_; }
    QMenu *binMenu() const { return binMenu_; }
    QMenu *listMenu() const { return listMenu_; }
    // "查找空库位": one action in the bin menu and the menu "订单操作".
    QAction *findFreeBinsAction() const { return binActions_.findFree; }
    // Outlines these bins' zone and mini-map tiles and no others.
    void setOutlinedBins(const QStringList &codes);
    // The commands of the features, built with the window on its menus, pages and controls.
    OrderCommands *orderCommands() const { return orderCommands_; }
    MaintenancePanel *maintenancePanel() const { return maintenancePanel_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpScaling();
    void applyScale();
    void buildOverviewPage(QWidget *page);
    void buildLookAheadLine();
    void buildZonePages();
    void buildQueryPage(QWidget *page);
    void buildOrderListPage(QWidget *page);
    void buildForecastPage(QWidget *page);
    void buildWelcomePage(QWidget *page);
    void buildMenus();
    void onTileRightClicked(const QString &tag);
    void showListMenu(const QPoint &pos);
    void showAll();
    void endHighlightsOnEveryCommand();

    ShellHost &app_;
    QTabWidget *tabs_ = nullptr;
    QWidget *toolStrip_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    QPushButton *creditsButton_ = nullptr;
    QList<QWidget *> pages_;
    QHash<QString, BinTile *> zoneTiles_;
    QHash<QString, BinTile *> miniTiles_;
    QDateEdit *todayBox_ = nullptr;
    QLabel *lookAheadLine_ = nullptr;
    QTime todayTime_; // the box shows a date; the reference moment keeps the time of opening
    QLabel *usageLabel_ = nullptr;
    QGroupBox *todayGroup_ = nullptr;
    QLabel *todayInfo_ = nullptr;
    QPieSeries *pie_ = nullptr;
    QWidget *scanField_ = nullptr;
    std::array<ZoneTextBox *, 5> zoneTexts_{};
    OrderListModel *orderList_ = nullptr;
    QTableView *orderView_ = nullptr;
    QLabel *listNote_ = nullptr;
    QLabel *statusLine_ = nullptr;
    QTimer *statusTimer_ = nullptr;
    QPropertyAnimation *statusFade_ = nullptr;
    QMenu *binMenu_ = nullptr;
    QAction *binMenuTitle_ = nullptr;
    QMenu *listMenu_ = nullptr;
    BinMenuActions binActions_;
    ListMenuActions listActions_;
    Navigation *navigation_ = nullptr;
    OrderCommands *orderCommands_ = nullptr;
    MaintenancePanel *maintenancePanel_ = nullptr;
    FixedScale fixedScale_;
    double scale_ = 1.0;
    int appliedExtra_ = 0;
    bool scaledOnce_ = false;
    QFont designFont_; // the window's font at scale 1
};

} // namespace binview
