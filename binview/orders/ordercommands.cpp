/*
 * Connects the bin-menu and list-menu actions to free functions that take an OrderHost; each of
 * them finds the one OrderCommands through host.orderCommands() and does nothing, or returns null,
 * when there is none. OrderCommands keeps what the commands share: the session (current bin,
 * batch, query inputs), the entry, free-bin and history windows as QPointers, and what the list
 * shows, held both in shownQuery_ and in the note under the list. A query or free-bin search
 * outlines bins, and those outlines last until the command after it, through markShownNow and
 * commandDone. Each store write asks first, then tells a concurrent change by another clerk apart
 * from a plain failure and refreshes the map.
 */
#include "binview/orders/ordercommands.h"

#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/orderstore.h"
#include "binview/orders/balloontip.h"
#include "binview/orders/freebinswindow.h"
#include "binview/orders/historywindow.h"
#include "binview/orders/listtexts.h"
#include "binview/orders/orderdetails.h"
#include "binview/orders/orderentry.h"
#include "binview/orders/orderexport.h"
#include "binview/orders/orderlabels.h"
#include "binview/orders/orderprint.h"
#include "binview/orders/ordertexts.h"
#include "binview/orders/shippedclearing.h"
#include "platform/dates.h"
#include "platform/ini.h"
#include "platform/seams.h"

#include <QAction>
#include <QCursor>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <array>

namespace binview {

namespace {

// One entry per query kind: its input prompt, the message for an empty entry, the field name kept
// in the session, and the slot of OrderSession::queryInputs that holds its last entry.
struct QuerySpec {
    QueryKind kind;
    QString prompt;
    QString emptyMessage;
    QString field;  // empty for the shared-bin query, which keeps its text to itself
    int inputIndex; // into OrderSession::queryInputs; -1 for the shared-bin query
};

// Built once, on the first call. runQuery looks an entry up by kind, so the order of the table
// does not matter there. The slots do not follow the table: Zone goes to slot 0, Quantity to 1,
// OrderNo to 2 and Model to 3.
const std::array<QuerySpec, 5> &querySpecs()
{
    static const std::array<QuerySpec, 5> specs = {{
        {QueryKind::OrderNo, QStringLiteral("请输入要查询的订单号"), QStringLiteral("请正确输入查询订单号！"),
         QStringLiteral("订单号"), 2},
        {QueryKind::Zone, QStringLiteral("请输入要查询的区域"), QStringLiteral("请正确输入查询区域！"),
         QStringLiteral("区域"), 0},
        {QueryKind::Model, QStringLiteral("请输入要查询的型号"), QStringLiteral("请正确输入查询型号！"),
         QStringLiteral("型号"), 3},
        {QueryKind::Quantity, QStringLiteral("请输入要查询的订单数量"), QStringLiteral("请正确输入查询订单数量！"),
         QStringLiteral("订单数量"), 1},
        {QueryKind::SharedBin, QStringLiteral("请输入要查询的合库位订单号"),
         QStringLiteral("请正确输入要查询的合库位订单号！"), QString(), -1},
    }};
    return specs;
}

// The main window, or null while none is open.
QWidget *messageParent(OrderHost &host)
{
    // Messages from free functions use this as parent, so they still work when no OrderCommands
    // exists.
    const OrderCommands *commands = host.orderCommands();
    return commands ? commands->controls().window : nullptr;
}

void greenBin(OrderHost &host, const QString &bin)
{
    host.setColourWord(bin, kGreen);
}

// Points both the query view's provider and the store at host.storePath(). It runs before each
// query and before the shipped-goods clearing.
void openLiveStoreForQueries(OrderHost &host)
{
    host.queryView().setProviderPath(host.storePath());
    host.store().open(host.storePath());
}

// A null action is skipped, so a menu may leave out any item. Using context as the receiver drops
// the connection when that object is destroyed.
void connectCommand(QAction *action, QObject *context, std::function<void()> command)
{
    if (action)
        QObject::connect(action, &QAction::triggered, context, std::move(command));
}

} // namespace

OrderCommands::OrderCommands(OrderHost &host, OrderControls controls, const BinMenuActions &binMenu,
                             const ListMenuActions &listMenu, QObject *parent)
    : QObject(parent), host_(host), controls_(std::move(controls))
{
    // The balloon is a child of balloonPage and lives as long as that page.
    balloon_ = new BalloonTip(controls_.balloonPage);

    // These lambdas capture the host and session by pointer rather than this. The free functions
    // reach the commands again through host.orderCommands().
    OrderHost *h = &host_;
    connectCommand(binMenu.details, this, [h] { showBinDetails(*h); });
    connectCommand(binMenu.single, this, [h] { openOrderEntry(*h, OrderEntryWindow::SinglePage); });
    OrderSession *s = &session_;
    connectCommand(binMenu.batchSetUp, this, [h, s] { setUpBatch(*h, *s); });
    connectCommand(binMenu.other, this, [h] { openOrderEntry(*h, OrderEntryWindow::OtherPage); });
    connectCommand(binMenu.batchAdd, this, [h, s] { addBatchToBin(*h, *s); });
    connectCommand(binMenu.batchEnd, this, [h, s] { endBatch(*h, *s); });

    connectCommand(listMenu.details, this, [h] { openOrderDetails(*h); });
    for (const QuerySpec &spec : querySpecs()) {
        const QueryKind kind = spec.kind;
        // The action is chosen by the kind's value, so ListMenuActions::queries must be in
        // QueryKind order for each action to run its own query.
        connectCommand(listMenu.queries[static_cast<size_t>(kind)], this, [h, kind] { runQuery(*h, kind); });
    }
    connectCommand(listMenu.clearBin, this, [h] { clearSelectedBin(*h); });
    // A double-click on a row opens its details, as "订单明细" on it does.
    QTableView *view = controls_.listView;
    connect(view, &QAbstractItemView::doubleClicked, this, [h, view](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // openOrderDetails reads the selection, so the clicked row is selected first.
        view->selectRow(index.row());
        openOrderDetails(*h);
    });

    for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
        connectCommand(format == ExportFormat::Xlsx ? listMenu.exportXlsx : listMenu.exportCsv, this,
                       [this, format] { exportOrderList(host_, controls_.window, *controls_.listView, format); });
    }
    connectCommand(listMenu.print, this,
                   [this] { printOrderList(host_, controls_.window, *controls_.listView, shownQuery_); });
    connectCommand(listMenu.label, this,
                   [this] { printSelectedOrderLabel(host_, controls_.window, *controls_.list, selectedRow()); });
    // Outlines and any earlier free-bin window are cleared before the search, so they are gone
    // even when the search returns nothing or is cancelled.
    connectCommand(binMenu.findFree, this, [this] {
        clearHighlights();
        if (const std::optional<FreeBinsFound> found = searchFreeBins(host_, controls_.window))
            showFreeBins(found->free, found->units);
    });

    // Any other change of the rows ends what a query result is called; rows read further as the
    // view scrolls (or as an export or print takes them all) are still the query's.
    auto allOrders = [this] {
        // Rows appended by fetchMore while the list is fetching keep the query's name; any other
        // reset, insert or removal clears it.
        if (!controls_.list->fetching())
            shownQuery_.clear();
    };
    connect(controls_.list, &QAbstractItemModel::modelReset, this, allOrders);
    connect(controls_.list, &QAbstractItemModel::rowsInserted, this, allOrders);
    connect(controls_.list, &QAbstractItemModel::rowsRemoved, this, allOrders);
}

HistoryWindow *OrderCommands::historyWindow() const
{
    return history_;
}

HistoryWindow *OrderCommands::openHistoryWindow()
{
    // The first call creates and shows the window. Later calls reuse the one the QPointer still
    // holds and only run its search again.
    if (!history_) {
        history_ = new HistoryWindow(host_, controls_.window);
        history_->show();
    } else {
        history_->search();
    }
    history_->raise();
    history_->activateWindow();
    return history_;
}

FreeBinsWindow *OrderCommands::freeBinsWindow() const
{
    return freeBins_;
}

void OrderCommands::showQueryResult(const QString &query, const QStringList &bins)
{
    // This name is what printOrderList receives as the title of the printed result.
    shownQuery_ = query;
    if (controls_.outlineBins)
        controls_.outlineBins(bins);
    markShownNow();
}

void OrderCommands::showFreeBins(const FreeBins &free, int unitsNeeded)
{
    clearHighlights();
    // clearHighlights has just closed the previous window, so at most one free-bin window is
    // tracked at a time. A new one is built on each call.
    freeBins_ = new FreeBinsWindow(free, unitsNeeded, controls_.window);
    // Closing the list ends its outlines too.
    connect(freeBins_, &QDialog::finished, this, [this] {
        if (controls_.outlineBins)
            controls_.outlineBins({});
    });
    connect(freeBins_, &FreeBinsWindow::binChosen, this, [this](const QString &bin) {
        // This closes this very free-bin window before the entry window opens on the chosen bin.
        clearHighlights();
        session_.currentBin = bin;
        // When the bin is unknown the tab stays as it is, and the entry window still opens.
        if (const Bin *b = findBin(bin))
            controls_.tabs->setCurrentIndex(int(zonePage(b->zone)));
        openEntryWindow(OrderEntryWindow::SinglePage);
    });
    QStringList outlined;
    for (const FreeZone &zone : free.zones)
        outlined += zone.bins;
    if (controls_.outlineBins)
        controls_.outlineBins(outlined);
    // Positioned beside the main window before it is shown.
    freeBins_->placeBeside(controls_.window);
    freeBins_->show();
    freeBins_->raise();
    // Keeps the commandDone that follows this command from clearing the outlines just set.
    markShownNow();
}

// Example: a query calls showQueryResult, which sets the flag. The menu's commandDone in the same
// turn resets it without clearing anything. The zero-delay timer also resets it if no commandDone
// came. The next command's commandDone then finds the flag false and clears the outlines.
void OrderCommands::markShownNow()
{
    // The command that showed it ends in this turn of the event loop; the next one clears it.
    shownNow_ = true;
    QTimer::singleShot(0, this, [this] { shownNow_ = false; });
}

void OrderCommands::commandDone()
{
    if (shownNow_)
        shownNow_ = false;
    else
        clearHighlights();
}

void OrderCommands::clearHighlights()
{
    // closing emits finished, whose handler also removes the outlines.
    if (freeBins_)
        freeBins_->close();
    freeBins_ = nullptr;
    if (controls_.outlineBins)
        controls_.outlineBins({});
}

QLabel *OrderCommands::balloon() const
{
    return balloon_;
}

void OrderCommands::showBalloon(const QPoint &globalPos, const QString &text)
{
    balloon_->showAt(globalPos, text);
}

OrderEntryWindow *OrderCommands::entryWindow() const
{
    // A window that is already closing counts as absent, so the next open builds a fresh one
    // instead of reusing it.
    return entry_ && !entry_->isClosing() ? entry_.data() : nullptr;
}

OrderEntryWindow *OrderCommands::openEntryWindow(int page)
{
    // The window exists at most once; opening it again brings it forward with its contents.
    if (!entryWindow()) {
        entry_ = new OrderEntryWindow(host_, session_, controls_.window);
        // Each order stored from the entry window goes into the list through listNewOrder.
        connect(entry_, &OrderEntryWindow::orderStored, this, qOverload<qint64>(&OrderCommands::listNewOrder));
    }
    entry_->open(static_cast<OrderEntryWindow::Page>(page));
    return entry_;
}

int OrderCommands::selectedRow() const
{
    // With several rows selected, only the first one in the selection model's order is used.
    const QModelIndexList rows = controls_.listView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void OrderCommands::rewriteRowsOf(const OrderRow &row)
{
    OrderListModel *list = controls_.list;
    // Scans only the rows the list has loaded so far. A record listed twice, as in a shared bin,
    // has every one of its rows replaced.
    for (int i = 0; i < list->rowCount(); ++i) {
        if (list->idAt(i) == row.id)
            list->setRow(i, row);
    }
}

void OrderCommands::listNewOrder(qint64 id)
{
    // A query's result lists only what it found; the next "显示全部" lists the new order too.
    if (listFiltered())
        return;
    // A list backed by the store reads new records itself. Otherwise the record is looked up and
    // appended, and nothing is added when the store does not have it.
    if (controls_.list->showsStore()) {
        controls_.list->takeInNewRecords();
        return;
    }
    if (const std::optional<OrderRecord> record = host_.store().record(id))
        controls_.list->appendRows({orderRowOf(*record)});
}

void OrderCommands::clearList()
{
    controls_.list->clear();
    setListNote({});
}

void OrderCommands::setListNote(const QString &text)
{
    if (controls_.listNote)
        controls_.listNote->setText(text);
}

bool OrderCommands::listFiltered() const
{
    // Filtering is judged only by the note's text, so clearList, which empties the note, also
    // marks the list as unfiltered.
    return controls_.listNote && !controls_.listNote->text().isEmpty();
}

void listNewOrder(OrderHost &host, qint64 id)
{
    if (OrderCommands *commands = host.orderCommands())
        commands->listNewOrder(id);
}

QLabel *binBalloon(OrderHost &host)
{
    const OrderCommands *commands = host.orderCommands();
    return commands ? commands->balloon() : nullptr;
}

void showBinDetails(OrderHost &host)
{
    if (OrderCommands *commands = host.orderCommands())
        commands->showBalloon(QCursor::pos(), binBalloonText(host.queryView(), commands->session().currentBin));
}

OrderEntryWindow *orderEntryWindow(OrderHost &host)
{
    const OrderCommands *commands = host.orderCommands();
    return commands ? commands->entryWindow() : nullptr;
}

OrderEntryWindow *openOrderEntry(OrderHost &host, int page)
{
    OrderCommands *commands = host.orderCommands();
    return commands ? commands->openEntryWindow(page) : nullptr;
}

void setUpBatch(OrderHost &host, const OrderSession &session)
{
    // A non-empty batch order number means a batch is running. endBatch is what clears it.
    if (!session.batch.orderNo.isEmpty()) {
        host.seams().dialogs->warn(messageParent(host), ordertext::kBatchRunning, ordertext::kWarning);
        return;
    }
    if (binOccupied(host.queryView(), session.currentBin)) {
        host.seams().dialogs->warn(messageParent(host), ordertext::kOccupied);
        return;
    }
    openOrderEntry(host, OrderEntryWindow::BatchPage);
}

void addBatchToBin(OrderHost &host, const OrderSession &session)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    if (session.batch.orderNo.isEmpty()) {
        dialogs.inform(messageParent(host), ordertext::kNoBatch, ordertext::kNotice);
        return;
    }
    // The bin whose menu was used, whatever is right-clicked while the question is open.
    const QString bin = session.currentBin;
    if (binOccupied(host.queryView(), bin)) {
        dialogs.warn(messageParent(host), ordertext::kOccupied);
        return;
    }
    if (dialogs.ask(messageParent(host), ordertext::kAskAddPrefix + batchSummary(session.batch, bin),
                    ordertext::kAskAdd) != platform::Answer::Ok)
        return;
    qint64 id = 0;
    // On failure, store.occupied() tells a bin taken by someone else apart from other errors. Only
    // the taken-bin case redraws the map, so the map shows the new occupant.
    if (!appendOrder(host.store(), batchOrder(session.batch, bin), &id, true)) {
        if (host.store().occupied()) { // another clerk took the bin meanwhile
            dialogs.warn(messageParent(host), ordertext::kOccupied);
            host.mapRefresh();
            return;
        }
        dialogs.alarm(messageParent(host), ordertext::kAddFailed.arg(host.store().errorText()), ordertext::kWarning);
        return;
    }
    listNewOrder(host, id);
    dialogs.inform(messageParent(host), ordertext::kAddedContinue, ordertext::kNotice);
    host.mapRefresh();
}

void endBatch(OrderHost &host, OrderSession &session)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    if (dialogs.ask(messageParent(host), ordertext::kAskEndBatch + batchSummary(session.batch, session.currentBin),
                    ordertext::kNotice) != platform::Answer::Ok)
        return;
    // Clearing only the order number is enough to end the batch: setUpBatch and addBatchToBin
    // check that field alone.
    session.batch.orderNo.clear();
    dialogs.inform(messageParent(host), ordertext::kBatchEnded);
}

void openOrderDetails(OrderHost &host)
{
    OrderCommands *commands = host.orderCommands();
    if (!commands)
        return;
    const OrderControls &controls = commands->controls();
    QWidget *window = controls.window;
    const int row = commands->selectedRow();
    if (row < 0) {
        host.seams().dialogs->inform(window, ordertext::kSelectRow, ordertext::kNotice);
        return;
    }
    const OrderRow &shown = controls.list->at(row);
    // The bin is read from the row's cells, so selectedBin follows the list and not the
    // right-clicked map bin.
    commands->session().selectedBin = shown.cells[BinCode - 1];
    OrderDetailsDialog dialog(host, window, commands->session().selectedBin, shown.id);
    // Any save in the modal dialog rewrites every loaded row of that record, and the selection
    // stays.
    QObject::connect(&dialog, &OrderDetailsDialog::recordChanged, commands,
                     [commands](const OrderRecord &record) { commands->rewriteRowsOf(orderRowOf(record)); });
    host.seams().dialogs->exec(&dialog);
}

void runQuery(OrderHost &host, QueryKind kind)
{
    OrderCommands *commands = host.orderCommands();
    if (!commands)
        return;
    commands->clearHighlights();
    const OrderControls &controls = commands->controls();
    QWidget *window = controls.window;
    const QuerySpec *spec = nullptr;
    for (const QuerySpec &s : querySpecs()) {
        if (s.kind == kind)
            spec = &s;
    }
    if (!spec)
        return;
    platform::Dialogs &dialogs = *host.seams().dialogs;
    const std::optional<QString> entered = dialogs.input(window, spec->prompt, ordertext::kQueryTitle, QString());
    // Cancelling leaves the session untouched.
    if (!entered)
        return;
    OrderSession &session = commands->session();
    // The entry is kept in its slot even when it is empty, before the empty check below.
    if (spec->inputIndex >= 0)
        session.queryInputs[static_cast<size_t>(spec->inputIndex)] = *entered;
    if (entered->isEmpty()) {
        dialogs.inform(window, spec->emptyMessage);
        return;
    }
    // The shared-bin query has an empty field, so it leaves queryText and queryField as the last
    // field query set them.
    if (!spec->field.isEmpty()) {
        session.queryText = *entered;
        session.queryField = spec->field;
    }

    openLiveStoreForQueries(host);
    OrderStore &store = host.store();
    // Found by the store; the list reads the result's rows as the view scrolls, as it reads all.
    const OrderStore::Filter filter = queryFilter(kind, *entered, store.isServer());
    int found = 0;
    // binsHeld gives the bins to outline and sets found to the number of matching records.
    const QStringList hitBins = store.binsHeld(filter, &found);
    const int records = store.count();
    OrderListModel *list = controls.list;
    commands->clearList();
    // With no match the list stays empty after clearList.
    if (found > 0)
        list->showStore(store, filter);
    // With every record found, the last row (below) is to be read too.
    while (found == records && list->rowCount() < records && list->canFetchMore())
        list->fetchMore();
    // The list shows only the result until "显示全部" (or another rebuild): say so.
    commands->setListNote(found > 0 ? ordertext::kQueryFound.arg(found) : ordertext::kQueryNoneNote);
    // The header name comes from kQueryNames by kind, then a full-width colon, then the entered
    // text.
    commands->showQueryResult(listtext::kQueryNames[static_cast<size_t>(kind)] + u'：' + *entered, hitBins);
    // The row at the store's last index is selected: with every record matching, the last row.
    const int pick = records - 1;
    if (pick >= 0 && pick < list->rowCount())
        controls.listView->selectRow(pick);
    else
        controls.listView->clearSelection();
    // The "none found" notice comes only after the list, the note and the outlines have been
    // updated.
    if (found == 0)
        dialogs.inform(window, ordertext::kQueryNone, ordertext::kQueryTitle);
}

namespace {
const QString kRowChanged =
    QStringLiteral("这条订单已被另一位操作员修改，没有删除。\n列表中已显示现在的内容，请查看后再决定是否删除。");
} // namespace

void clearSelectedBin(OrderHost &host)
{
    OrderCommands *commands = host.orderCommands();
    if (!commands)
        return;
    const OrderControls &controls = commands->controls();
    QWidget *window = controls.window;
    platform::Dialogs &dialogs = *host.seams().dialogs;
    const int row = commands->selectedRow();
    if (row < 0) {
        dialogs.inform(window, ordertext::kSelectRow, ordertext::kNotice);
        return;
    }
    // The row is copied because the refreshes below may replace the list's rows.
    const OrderRow shown = controls.list->at(row);
    commands->session().selectedBin = shown.cells[BinCode - 1];
    // The record the selected row shows, not merely the bin's first record: a shared bin has
    // several rows.
    OrderStore &store = host.store();
    // recordOfRow gives nothing when the stored record no longer matches what the row shows.
    const std::optional<OrderRecord> seen = recordOfRow(store, shown);
    if (!seen) {
        // The list is out of date: nothing goes. An order changed since is shown as it is now; a
        // row whose order is gone does nothing, as before.
        const std::optional<OrderRecord> now = store.record(shown.id);
        // A record marked removed, or missing, gets no warning and no rewrite.
        if (now && !now->removed) {
            dialogs.warn(window, kRowChanged, ordertext::kWarning);
            commands->rewriteRowsOf(orderRowOf(*now));
        }
        return;
    }
    const QString bin = commands->session().selectedBin;
    if (dialogs.ask(window, ordertext::kAskDelete.arg(bin), ordertext::kWarningBang, platform::Answer::Cancel,
                    platform::Icon::Warning) != platform::Answer::Ok)
        return;
    // Only as the row showed it: a change by another clerk while the question was open keeps it.
    if (!store.removeIfUnchanged(shown.id, *seen, HistoryAction::BinCleared)) {
        const bool changed = store.conflict();
        if (changed) {
            dialogs.warn(window, store.errorText(), ordertext::kWarning);
            host.fullRefresh();
        } else {
            dialogs.alarm(window, ordertext::kDeleteFailed.arg(store.errorText()), ordertext::kWarning);
        }
        return;
    }
    // The bin is coloured green before the refresh redraws the map.
    greenBin(host, bin);
    host.fullRefresh();
}

void clearShippedGoods(OrderHost &host)
{
    const OrderCommands *commands = host.orderCommands();
    QWidget *window = messageParent(host);
    platform::Dialogs &dialogs = *host.seams().dialogs;
    openLiveStoreForQueries(host);
    const QDateTime now = host.seams().clock->now();
    // Without an OrderCommands there is no today box, so the clock's current time is used.
    const double today = platform::dateFromDateTime(commands ? commands->controls().today() : now);
    // The day compared with is the today box's, which a clerk may have set ahead to look at the
    // map as it will be: the question names it, and says so plainly when it is not today.
    const double realDay = platform::dateFromDateTime(now.date().startOfDay());
    const QString day = platform::dateToText(platform::datePart(today));
    const int due = shippedCount(host.store(), today);
    QString question = ordertext::kAskClearShipped;
    // Example: the box is set to a later day. Its date then differs from the real day's start, so
    // the question opens with kBoxNotToday naming both dates and ends with the other-day text.
    if (platform::datePart(today) == realDay) {
        question += ordertext::kClearShippedToday.arg(day).arg(due);
    } else {
        question = ordertext::kBoxNotToday.arg(platform::dateToText(realDay), day) + question +
                   ordertext::kClearShippedOtherDay.arg(day).arg(due);
    }
    if (dialogs.ask(window, question, ordertext::kWarningBang, platform::Answer::Cancel, platform::Icon::Warning) !=
        platform::Answer::Ok)
        return;
    // However many orders go, the window goes on answering meanwhile. A store that is offline
    // refuses at once, as every write does.
    QStringList bins;
    // When the store is not open the removal is skipped, and this earlier error text is what the
    // alarm shows.
    QString why = host.store().errorText();
    const bool cleared =
        host.store().isOpen() && removeShippedWithProgress(dialogs, window, host.storePath(), host.loggedInUser(),
                                                           *host.seams().clock, today, &bins, &why);
    // The removal runs on the store's path and not on host.store(). The open store takes in those
    // writes, whether or not they succeeded, before the refresh.
    host.store().takeInOtherWrites();
    if (cleared) {
        host.setColourWords(bins, kGreen); // one write of the table for all of them
    } else {
        dialogs.alarm(window, ordertext::kDeleteFailed.arg(why), ordertext::kWarning);
    }
    host.fullRefresh();
    // One bin per removed order: their number is how many went.
    if (cleared)
        host.showStatus(ordertext::kShippedCleared.arg(bins.size()));
}

HistoryWindow *openHistoryWindow(OrderHost &host)
{
    OrderCommands *commands = host.orderCommands();
    return commands ? commands->openHistoryWindow() : nullptr;
}

void refreshOrderList(OrderHost &host)
{
    OrderCommands *commands = host.orderCommands();
    if (!commands)
        return;
    // Shows the list page, then empties the list, which also drops the note, before the host fills
    // it again with all orders.
    commands->controls().tabs->setCurrentIndex(int(Page::List));
    commands->clearList();
    host.orderListFill();
}

} // namespace binview
