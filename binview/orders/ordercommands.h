#pragma once
// The order commands of the bin menu, the list menu and the menu "订单操作". The main window
// builds the menu actions and one OrderCommands with the controls the commands work on.

#include "binview/orders/orderhost.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/orderops.h"
#include "binview/orders/ordersession.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QTabWidget;
class QTableView;

namespace binview {

class BalloonTip;
class FreeBinsWindow;
class HistoryWindow;
class OrderEntryWindow;
struct FreeBins;

// The main window's controls the order commands work on.
struct OrderControls {
    QWidget *window = nullptr;      // parent of the order windows and the messages
    QTabWidget *tabs = nullptr;     // the pages; the order list is page 7
    QWidget *balloonPage = nullptr; // page "A", which carries the balloon
    OrderListModel *list = nullptr;
    QTableView *listView = nullptr;
    QLabel *listNote = nullptr;       // the line under the list: what a query found
    std::function<QDateTime()> today; // the today date box's value
    // Outlines these bins' tiles on the zone pages and the mini-map, and no others.
    std::function<void(const QStringList &)> outlineBins;
};

// The items of the bin menu ("库位右键").
struct BinMenuActions {
    QAction *details = nullptr;    // "查看详情"
    QAction *single = nullptr;     // "单一库位"
    QAction *batchSetUp = nullptr; // "订单设置"
    QAction *other = nullptr;      // "其他库位"
    QAction *batchAdd = nullptr;   // "批量加入(&J)"
    QAction *batchEnd = nullptr;   // "结束批量加"
    QAction *findFree = nullptr;   // "查找空库位" (also in the menu "订单操作")
};

// The order items of the list menu ("数据右键").
struct ListMenuActions {
    QAction *details = nullptr; // "订单明细"
    // The five queries of "查询", in QueryKind order.
    std::array<QAction *, 5> queries{};
    QAction *clearBin = nullptr;   // "清空该库位"
    QAction *exportXlsx = nullptr; // "导出Excel"
    QAction *exportCsv = nullptr;  // "导出CSV"
    QAction *print = nullptr;      // "打印订单"
    QAction *label = nullptr;      // "打印订单标签"
};

class OrderCommands : public QObject {
    Q_OBJECT
public:
    // Connects the actions to their commands and puts the balloon "气球提示框A" on its page.
    OrderCommands(OrderHost &host, OrderControls controls, const BinMenuActions &binMenu,
                  const ListMenuActions &listMenu, QObject *parent);

    const OrderControls &controls() const { return controls_; }
    // What the commands keep between them; the main window's right click sets its current bin.
    OrderSession &session() { return session_; }
    QLabel *balloon() const;
    // Shows text in the balloon beside the pointer; an empty text hides it.
    void showBalloon(const QPoint &globalPos, const QString &text);
    // The open order entry window, or null.
    OrderEntryWindow *entryWindow() const;
    OrderEntryWindow *openEntryWindow(int page);
    // The order list's selected row, from 0; -1 when none is selected.
    int selectedRow() const;
    // Puts row in place of every list row that shows the same record (row.id); other rows and
    // the selection stay.
    void rewriteRowsOf(const OrderRow &row);
    // Appends the new record id to the order list, unless the list shows a query's result; the
    // selection stays.
    void listNewOrder(qint64 id);
    // Empties the order list; it no longer shows a query's result.
    void clearList();
    // While the list shows only a query's result, the line under it says so; empty otherwise.
    void setListNote(const QString &text);
    bool listFiltered() const;

    // What the order list shows: empty for all orders, else the query and its text.
    QString shownQuery() const { return shownQuery_; }
    // After a query: names it and outlines the bins of its rows.
    void showQueryResult(const QString &query, const QStringList &bins);
    // Lists the free bins in their window and outlines them.
    void showFreeBins(const FreeBins &free, int unitsNeeded);
    FreeBinsWindow *freeBinsWindow() const;
    // The open "操作记录" window, or null.
    HistoryWindow *historyWindow() const;
    // Opens it (or brings the open one to the front, searching again) with the whole history.
    HistoryWindow *openHistoryWindow();
    // Ends what a search showed: the outlines and the free-bin window.
    void clearHighlights();
    // Runs after every menu command: what a search showed lasts until the command after it.
    void commandDone();

private:
    void markShownNow();

    OrderHost &host_;
    OrderControls controls_;
    OrderSession session_;
    BalloonTip *balloon_ = nullptr;
    QPointer<OrderEntryWindow> entry_;
    QPointer<FreeBinsWindow> freeBins_;
    QPointer<HistoryWindow> history_;
    QString shownQuery_;
    bool shownNow_ = false; // a search of the command that is running showed its result
};

// Bin menu, on the session's current bin.
void showBinDetails(OrderHost &host);                             // "查看详情"
OrderEntryWindow *openOrderEntry(OrderHost &host, int page);      // "单一库位", "其他库位"
void setUpBatch(OrderHost &host, const OrderSession &session);    // "订单设置"
void addBatchToBin(OrderHost &host, const OrderSession &session); // "批量加入(&J)"
void endBatch(OrderHost &host, OrderSession &session);            // "结束批量加"

// List menu, on the order list's selected row.
void openOrderDetails(OrderHost &host);         // "订单明细"
void runQuery(OrderHost &host, QueryKind kind); // the five queries of "查询"
void clearSelectedBin(OrderHost &host);         // "清空该库位"

// Menu "订单操作".
void clearShippedGoods(OrderHost &host);           // "清除走货"
void refreshOrderList(OrderHost &host);            // "查询更新"
HistoryWindow *openHistoryWindow(OrderHost &host); // "操作记录"

// The open order entry window, or null.
OrderEntryWindow *orderEntryWindow(OrderHost &host);
// The balloon of "查看详情".
QLabel *binBalloon(OrderHost &host);
// Lists a new record in the open main window's order list.
void listNewOrder(OrderHost &host, qint64 id);

} // namespace binview
