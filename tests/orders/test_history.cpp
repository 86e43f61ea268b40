// The history of the order store: one entry for every kind of change, written with the change;
// older stores gain it on open; the window's filters and exports; paging at scale.

#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/orders/historywindow.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderops.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "support/testenv.h"
#include "support/xlsxreader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace binview;

namespace {

// Midnight of the given day as the platform's numeric date, the form in which the store keeps its
// dates and history times; the fractional part carries the time of day, so 39625.5 in the time
// cases below reads as noon on 2008-06-26.
double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Every entry of the store at path, newest first.
std::vector<HistoryEntry> entriesOf(OrderStore &store)
{
    // The model fetches through a callback that hands back the store's database, so it queries
    // only when asked; an empty filter restricts nothing.
    HistoryModel model;
    model.setDatabase([&store] { return store.database(); });
    model.setFilter({});
    // The model reads one page at a time (see pagesAtScale), so fetchMore is repeated until
    // nothing is left and the whole history is returned.
    while (model.canFetchMore())
        model.fetchMore();
    std::vector<HistoryEntry> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(model.entry(row));
    return out;
}

int userVersion(const QString &path)
{
    OrderStore store;
    if (store.open(path) != OrderStore::Status::Open)
        return -1;
    QSqlQuery q(store.database());
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}

// One kind of change for each data row of entryForEveryKindOfChange.
enum class Change { Store, Edit, Move, Delete, ClearBin, ClearShipped, Initialise, Restore };

// SO-1 in B8 ships tomorrow, SO-2 in C2 shipped yesterday (the clock says 2008-06-26 10:00).
void prepare(Application &app)
{
    // The logged-in user is the one recorded in every entry, and the tests expect "Velqa" on the
    // newest one.
    app.userAccounts().logIn(QStringLiteral("Velqa"));
    // SO-1 is stored on the 26th and ships on the 27th, after the clock's day, so it is not
    // shipped yet.
    testenv::addOrder(app.store(), QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("X"), 1,
                      day(2008, 6, 26), day(2008, 6, 27));
    // SO-2 ships on the 25th, before the clock's day, which makes it the only order that
    // clearShippedGoods removes.
    testenv::addOrder(app.store(), QStringLiteral("SO-2"), QStringLiteral("C2"), QStringLiteral("Y"), 2,
                      day(2008, 6, 20), day(2008, 6, 25));
    // Refreshes the application so the main window's order view holds both rows before any command
    // selects from it.
    app.fullRefresh();
}

// The window's filters: by bin, by order number, by user and by dates.
void filtersFindTheirEntries(testenv::BinviewFixture &f, HistoryWindow *window)
{
    // The same model the window shows, read back after each query.
    HistoryModel *model = window->model();
    // The user box offers the users of the user file and those found in the history.
    auto *users = testenv::child<QComboBox>(window, "组合框记录用户");
    QVERIFY(users);
    QVERIFY(users->isEditable());
    QStringList offered;
    for (int i = 0; i < users->count(); ++i)
        offered.append(users->itemText(i));
    // The empty first item means no user criterion; search resets to it before each query.
    QCOMPARE(offered, (QStringList{QString(), QStringLiteral("Lin"), QStringLiteral("Velqa")}));

    // Each search clears both text filters and resets the user box, so only one criterion applies
    // at a time; nullptr applies none and leaves only the date range. It presses the query button
    // and joins columns 2 (action) and 3 (order number) of each row, newest first, into strings
    // such as "移库SO-1".
    auto search = [&](const char *box, const QString &text) {
        for (const char *name : {"编辑框记录库位", "编辑框记录订单号"})
            testenv::child<QLineEdit>(window, name)->clear();
        users->setCurrentIndex(0);
        if (box && QByteArray(box) == "组合框记录用户")
            users->setEditText(text);
        else if (box)
            testenv::child<QLineEdit>(window, box)->setText(text);
        QTest::mouseClick(testenv::child<QPushButton>(window, "按钮记录查询"), Qt::LeftButton);
        QStringList actions;
        for (int row = 0; row < model->rowCount(); ++row)
            actions.append(model->index(row, 2).data().toString() + model->index(row, 3).data().toString());
        return actions;
    };
    // The bin moved from and the bin moved to both find the move.
    QCOMPARE(search("编辑框记录库位", QStringLiteral("B8")), QStringList({"移库SO-1", "入库SO-1"}));
    QCOMPARE(search("编辑框记录库位", QStringLiteral("B9")), QStringList({"移库SO-1"}));
    // A bin typed in another case (or full width, with blanks) is the same bin.
    QCOMPARE(search("编辑框记录库位", QStringLiteral("b8")), QStringList({"移库SO-1", "入库SO-1"}));
    // A full-width lowercase "ｃ２" with a leading blank still matches SO-2's bin C2.
    QCOMPARE(search("编辑框记录库位", QStringLiteral(" ｃ２")), QStringList({"入库SO-2"}));
    QCOMPARE(search("编辑框记录订单号", QStringLiteral("SO-2")), QStringList({"入库SO-2"}));
    // "SO" is the start of every order number, so all three entries match.
    QCOMPARE(search("编辑框记录订单号", QStringLiteral("SO")).size(), 3);
    // Lin made only the move. Velqa made both stores.
    QCOMPARE(search("组合框记录用户", QStringLiteral("Lin")), QStringList({"移库SO-1"}));
    // A name typed into the editable box that appears in no entry yields an empty list, not an
    // error.
    QCOMPARE(search("组合框记录用户", QStringLiteral("Nobody")), QStringList());
    // indexOf returns qsizetype, hence the cast. This picks Velqa from the list rather than typing
    // the name.
    users->setCurrentIndex(static_cast<int>(offered.indexOf(QStringLiteral("Velqa"))));
    QTest::mouseClick(testenv::child<QPushButton>(window, "按钮记录查询"), Qt::LeftButton);
    // Velqa's two store entries.
    QCOMPARE(model->rowCount(), 2); // picked from the list

    // Dates typed with digits, as in the entry windows; a text that is not a date is named and
    // the list keeps what it showed.
    testenv::child<QCheckBox>(window, "复选框记录日期")->setChecked(true);
    // Focuses the date edit and selects all of its inner line edit, so the typed keys replace the
    // whole date instead of editing one section.
    auto typeDate = [&](const char *box, const QString &text) {
        auto *edit = testenv::child<QDateEdit>(window, box);
        edit->setFocus();
        edit->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(edit, text);
    };
    // Digits alone are accepted as a date.
    typeDate("日期框记录起", QStringLiteral("20080626"));
    typeDate("日期框记录止", QStringLiteral("2008/6/26"));
    // From the 26th to the 26th keeps both stores made at 10:00 that day, so the end day counts
    // whole. The move at 09:00 on the 27th drops out. Both stores share a time, and SO-2, added
    // later, comes first.
    QCOMPARE(search(nullptr, {}), QStringList({"入库SO-2", "入库SO-1"}));
    // The number of messages before the bad date, so the next step can count exactly one new
    // message.
    const qsizetype messages = f.fakes.dialogs.messages.size();
    typeDate("日期框记录止", QStringLiteral("2008/6/x"));
    // An unparsable end date leaves the list as it was and raises exactly one message naming the
    // text.
    QCOMPARE(search(nullptr, {}), QStringList({"入库SO-2", "入库SO-1"}));
    QCOMPARE(f.fakes.dialogs.messages.size(), messages + 1);
    QCOMPARE(f.fakes.dialogs.messages.last().text,
             QStringLiteral("截止日期“2008/6/x”不是有效的日期！\r\n请输入如 2026-12-14 的日期。"));
    // The dashed form is accepted as well.
    typeDate("日期框记录止", QStringLiteral("2008-06-26"));
    QCOMPARE(search(nullptr, {}), QStringList({"入库SO-2", "入库SO-1"}));
}

void exportsWriteWhatTheFilterShows(testenv::BinviewFixture &f, HistoryWindow *window)
{
    // The export writes what the filter lets through, newest first.
    const QString csv = f.run.path(QStringLiteral("记录.csv"));
    // The queued name answers the fake save dialog of the next export.
    f.fakes.dialogs.fileNames.push_back(csv);
    QTest::mouseClick(testenv::child<QPushButton>(window, "按钮记录导出CSV"), Qt::LeftButton);
    // Drops a three-byte prefix the export writes ahead of the header before decoding the rest as
    // UTF-8.
    const QString text = QString::fromUtf8(testenv::fileBytes(csv).mid(3));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The filter left by filtersFindTheirEntries has no text or user criterion and a date range of
    // the 26th only. It passes the two stores, so the file holds the header and two rows, not the
    // move.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("时间,用户,操作,订单号,库位,内容"));
    // SO-2 comes first because it was written after SO-1 at the same time. The row is matched only
    // up to the bin, and its details are left open.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("2008-06-26 10:00:00,Velqa,入库,SO-2,C2,")),
             qPrintable(lines.at(1)));
    // A success message follows the export.
    QCOMPARE(f.fakes.dialogs.messages.last().text.left(5), QStringLiteral("导出成功！"));

    // The workbook: the same rows, the time as a date with its time of day.
    const QString xlsx = f.run.path(QStringLiteral("记录.xlsx"));
    f.fakes.dialogs.fileNames.push_back(xlsx);
    QTest::mouseClick(testenv::child<QPushButton>(window, "按钮记录导出Excel"), Qt::LeftButton);
    const testenv::XlsxSheet sheet = testenv::readXlsx(xlsx);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.cells.value(QStringLiteral("A1")).value, QStringLiteral("时间"));
    QCOMPARE(sheet.cells.value(QStringLiteral("F1")).value, QStringLiteral("内容"));
    const testenv::XlsxCell time = sheet.cells.value(QStringLiteral("A2"));
    // The time is stored as a number, not text, so a spreadsheet can sort and compute with it.
    QVERIFY(!time.text);
    QCOMPARE(time.value.toDouble(), platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(10, 0))));
    // Shown with its time of day, not as the day alone.
    QCOMPARE(time.numberFormat, QStringLiteral("yyyy\"年\"m\"月\"d\"日\" hh:mm:ss"));
    QCOMPARE(sheet.cells.value(QStringLiteral("D3")).value, QStringLiteral("SO-1"));
    // D3 is SO-1, the older row, and nothing follows row 3: the workbook holds the same two rows
    // as the CSV.
    QVERIFY(!sheet.cells.contains(QStringLiteral("A4")));
}

} // namespace

// Tests of the order history. Each slot builds its own store, in a fixture's run folder or a
// RunFolder, so no state passes between slots.
class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns: the change to make, the number of entries expected afterwards, and the fields of
    // the newest entry. A total of 3 is prepare's two stores plus the one change.
    void entryForEveryKindOfChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("orderNo");
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("fromBin");
        QTest::addColumn<QString>("details");
        // SO-1's full record as the removing changes (delete and clear bin) write it. It has no 备注
        // part because the order has no remarks.
        const QString so1 = QStringLiteral("型号：X；订单数量：1；入库日期：2008年6月26日；出货日期：2008年6月27日");
        // The missing ship date shows as 待定, and the remark appears because it is not empty.
        QTest::newRow("store") << Change::Store << 3 << "入库"
                               << "SO-3"
                               << "A1"
                               << ""
                               << "型号：M；订单数量：5；入库日期：2008年6月26日；出货日期：待定；备注：加急";
        // An edit records only the fields that changed, each as old → new. A ship date of 0 is
        // written as 待定.
        QTest::newRow("edit") << Change::Edit << 3 << "修改"
                              << "SO-1"
                              << "B8"
                              << ""
                              << "型号：X → Z；订单数量：1 → 7；出货日期：2008年6月27日 → 待定";
        // A move puts the destination in the bin field and the source in fromBin.
        QTest::newRow("move") << Change::Move << 3 << "移库"
                              << "SO-1"
                              << "B9"
                              << "B8"
                              << "区域：B8 → B9";
        QTest::newRow("delete") << Change::Delete << 3 << "删除"
                                << "SO-1"
                                << "B8"
                                << "" << so1;
        // Clearing B8 removes only SO-1, so it writes one entry and the total is 3.
        QTest::newRow("clear bin") << Change::ClearBin << 3 << "清空库位"
                                   << "SO-1"
                                   << "B8"
                                   << "" << so1;
        // Only SO-2 has shipped by the clock's day.
        QTest::newRow("clear shipped") << Change::ClearShipped << 3 << "清除走货"
                                       << "SO-2"
                                       << "C2"
                                       << ""
                                       << "型号：Y；订单数量：2；入库日期：2008年6月20日；出货日期：2008年6月25日";
        // The template's store starts with its initialisation only.
        QTest::newRow("initialise") << Change::Initialise << 1 << "初始化"
                                    << ""
                                    << ""
                                    << ""
                                    << "";
        // The whole history (two entries before the backup, SO-3 after it) and the restore.
        QTest::newRow("restore") << Change::Restore << 4 << "恢复备份"
                                 << ""
                                 << ""
                                 << ""
                                 << "2008年6月25日的备份";
    }

    // Applies one change to a prepared application, then reads the whole history and checks its
    // newest entry and its total.
    void entryForEveryKindOfChange()
    {
        QFETCH(Change, change);
        QFETCH(int, total);
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(app);
        OrderStore &store = app.store();
        // Taken as SO-1, the first order prepare added. The edit, move and delete cases act on
        // this id.
        const qint64 so1 = store.rows().at(0).id;
        MainWindow *window = app.mainWindow();
        switch (change) {
        case Change::Store: {
            // std::nullopt leaves the ship date unset, which the expected details show as 待定.
            NewOrder order{QStringLiteral("SO-3"), QStringLiteral("A1"), QStringLiteral("M"),   5,
                           day(2008, 6, 26),       std::nullopt,         QStringLiteral("加急")};
            QVERIFY(appendOrder(store, order));
            break;
        }
        case Change::Edit: {
            // Copies the stored record so the update sends every field, with only the model,
            // quantity and ship date changed.
            OrderRecord fields = *store.record(so1);
            fields.model = QStringLiteral("Z");
            fields.quantity = 7;
            fields.shipDate = 0;
            QVERIFY(store.update(so1, fields));
            break;
        }
        case Change::Move:
            QVERIFY(store.setBin(so1, QStringLiteral("B9")));
            break;
        case Change::Delete:
            QVERIFY(removeRecord(store, so1));
            break;
        case Change::ClearBin:
            // The clear-bin command acts on the main window's selected row, SO-1 in B8.
            window->orderView()->selectRow(0);
            // Each queued answer confirms the command's dialog. Without it the fake dialog would
            // have no answer ready.
            f.fakes.dialogs.answers.push_back(platform::Answer::Ok);
            clearSelectedBin(app);
            break;
        case Change::ClearShipped:
            f.fakes.dialogs.answers.push_back(platform::Answer::Ok);
            clearShippedGoods(app);
            break;
        case Change::Initialise:
            f.fakes.dialogs.answers.push_back(platform::Answer::Ok);
            // Initialising leaves the store closed, as the next check asserts. Reopening the same
            // path reads the fresh store, whose history holds only its own initialisation, so the
            // total is 1.
            initialiseCommand(app);
            QVERIFY(!store.isOpen());
            QCOMPARE(store.open(app.storePath()), OrderStore::Status::Open);
            break;
        case Change::Restore: {
            // The snapshot goes into a folder and file named for 25 June, the date later passed to
            // restoreBackup.
            const QString folder = f.run.path(QStringLiteral("备份/2008年6月25日"));
            QVERIFY(platform::makeFolder(folder));
            QVERIFY(copyStoreSnapshot(app.storePath(), folder + QStringLiteral("/2008年6月25日.edb")));
            // SO-3 is added after the snapshot, so its entry is newer than the backup.
            testenv::addOrder(store, QStringLiteral("SO-3"), QStringLiteral("A1"), QStringLiteral("M"), 5, 0, 0);
            QString error;
            QVERIFY2(restoreBackup(app, QDate(2008, 6, 25), nullptr, &error), qPrintable(error));
            break;
        }
        }
        // Newest first, so front() is the entry of the change just made.
        const std::vector<HistoryEntry> entries = entriesOf(store);
        QCOMPARE(static_cast<int>(entries.size()), total);
        const HistoryEntry &e = entries.front();
        QTEST(e.action, "action");
        QTEST(e.orderNo, "orderNo");
        QTEST(e.bin, "bin");
        QTEST(e.fromBin, "fromBin");
        QTEST(e.details, "details");
        QCOMPARE(e.user, QStringLiteral("Velqa"));
        // Both times are turned from days into seconds and rounded, so a difference below half a
        // second in the stored double does not fail the match with the fake clock.
        QCOMPARE(qRound64(e.time * 86400), qRound64(platform::dateFromDateTime(f.fakes.clock.time) * 86400));
    }

    void failedEntryUndoesTheChange()
    {
        // The entry and the change are one: without the history table the write fails whole.
        testenv::RunFolder run;
        // A bare store with no application, so only OrderStore's own writes are involved.
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        testenv::addOrder(store, QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("X"), 1, 0, 0);
        const qint64 id = store.rows().at(0).id;
        {
            QSqlQuery q(store.database());
            // With the history table gone, every write that records an entry has nowhere to put
            // it. The query's scope closes before the writes below.
            QVERIFY(q.exec(QStringLiteral("DROP TABLE \"操作记录\"")));
        }
        OrderRecord r;
        r.orderNo = QStringLiteral("SO-2");
        // Adding, changing the model and removing all report failure.
        QVERIFY(!store.add(r));
        QVERIFY(!store.setModel(id, QStringLiteral("Z")));
        QVERIFY(!removeRecord(store, id));
        // A second store on the same file shows what reached the disk: still one record with model
        // X. The checks on the first store show that its rows in memory were not changed either.
        OrderStore again;
        QCOMPARE(again.open(path), OrderStore::Status::Open);
        QCOMPARE(again.count(), 1);
        QCOMPARE(again.rows().at(0).model, QStringLiteral("X"));
        QCOMPARE(store.count(), 1);
        QCOMPARE(store.rows().at(0).model, QStringLiteral("X"));
    }

    void olderStoreGainsTheHistory()
    {
        // A store written before the history existed: opening adds the table and keeps every record.
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("库位数据.edb"));
        // TEST_FIXTURES is the fixtures folder. The copy is made writable by its owner so that
        // open can add the history table.
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/store-v1.edb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        const std::vector<OrderRecord> &rows = store.rows();
        QCOMPARE(rows.size(), size_t(4));
        QStringList seen;
        for (const OrderRecord &r : rows)
            seen.append(r.orderNo + u'/' + r.bin + u'/' + r.model + u'/' + QString::number(r.quantity) + u'/' +
                        r.displayText(ShipDate) + u'/' + r.remarks);
        // Every record keeps its fields. displayText shows a missing ship date as 待定 and a set one
        // as a Chinese date.
        QCOMPARE(seen, QStringList({QStringLiteral("SO-1001/A1/VC-200/120/2024年5月20日/加急"),
                                    QStringLiteral("SO-1002/B8/VC-310/40/待定/"),
                                    QStringLiteral("其他货物/B8/多种/0/待定/纸箱，托盘"),
                                    QStringLiteral("SO-1004/D8/VC-500/300/2024年6月1日/分两批")}));
        // The fourth record keeps id 5: ids are not renumbered, and the gap stays.
        QCOMPARE(rows.at(3).id, qint64(5));
        // The added table starts empty. Nothing is written for the records that already existed.
        QVERIFY(entriesOf(store).empty());
        testenv::addOrder(store, QStringLiteral("SO-1005"), QStringLiteral("E1"), QStringLiteral("M"), 1, 0, 0);
        // The first write after the upgrade is recorded.
        QCOMPARE(entriesOf(store).size(), size_t(1));
        store.close();
        // The file's user_version now equals kStoreVersion.
        QCOMPARE(userVersion(path), kStoreVersion);
        // The template carries the history from the start.
        QCOMPARE(userVersion(run.path(QStringLiteral("dat/库位数据.edb"))), kStoreVersion);
    }

    // A restored or foreign store may hold any REAL as a time: one outside the years of a date
    // shows no time (and is no undefined behaviour on the way); the export leaves the cell empty.
    void timeOutsideTheDatesShowsNone()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        // Each raw REAL paired with the text the list should show. 39625.999999 lies 1e-6 days,
        // about 0.09 s, before midnight, so rounding to whole seconds gives the next day at
        // 00:00:00. 2958465.5 is noon on the last day of year 9999. The literal 9e999 overflows to
        // infinity when parsed. An empty string means no time is shown.
        const QList<std::pair<QString, QString>> cases = {
            {QStringLiteral("39625.5"), QStringLiteral("2008-06-26 12:00:00")},
            {QStringLiteral("39625.999999"), QStringLiteral("2008-06-27 00:00:00")},
            {QStringLiteral("2958465.5"), QStringLiteral("9999-12-31 12:00:00")},
            {QStringLiteral("1e300"), QString()},
            {QStringLiteral("-1e300"), QString()},
            {QStringLiteral("9e999"), QString()}, // infinity
            {QStringLiteral("3e7"), QString()},
            {QStringLiteral("-7e5"), QString()},
        };
        QSqlQuery q(store.database());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            // Ids in the order of the cases: the list shows them newest first.
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO \"操作记录\" (id, \"时间\", \"订单号\") VALUES (%1, %2, 'T%1')")
                                .arg(i + 1)
                                .arg(cases[i].first)),
                     qPrintable(q.lastError().text()));
        }
        HistoryModel model;
        model.setDatabase([&store] { return store.database(); });
        model.setFilter({});
        QCOMPARE(model.rowCount(), int(cases.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            // The entry's id minus one is the index of its case, whatever the display order.
            const qsizetype i = model.entry(row).id - 1;
            QCOMPARE(model.index(row, 0).data().toString(), cases[i].second);
        }
        QString error;
        // The export table with no filter. Column 3 holds "T<n>" and is read back to find the
        // case.
        const ExportTable table = historyExportTable(store.database(), {}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(table.rows.size(), size_t(cases.size()));
        for (const std::vector<ExportCell> &cells : table.rows) {
            const qsizetype i = cells.at(3).text.mid(1).toInt() - 1;
            // Cell 0 is empty exactly when the list showed no time.
            QCOMPARE(exportCellText(cells.at(0)).isEmpty(), cases[i].second.isEmpty());
        }
    }

    void newerStoreRefusedUntouched()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        {
            OrderStore store;
            QCOMPARE(store.open(path), OrderStore::Status::Open);
            QSqlQuery q(store.database());
            // Marks the file as one version newer than this program. The inner scope closes the
            // store before the file is read back.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion + 1)));
        }
        // The bytes captured here prove that the refused open changes nothing in the file.
        const QByteArray before = testenv::fileBytes(path);
        OrderStore store;
        // NotOurs leaves the store closed, and the error text says the file is newer than the
        // program.
        QCOMPARE(store.open(path), OrderStore::Status::NotOurs);
        QVERIFY(!store.isOpen());
        QVERIFY2(store.errorText().contains(QStringLiteral("比本程序新")), qPrintable(store.errorText()));
        QCOMPARE(testenv::fileBytes(path), before);
    }

    void windowFiltersAndExports()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(app);
        OrderStore &store = app.store();
        // A move of SO-1 to B9 by another user, a day later.
        f.fakes.clock.time = QDateTime(QDate(2008, 6, 27), QTime(9, 0));
        app.userAccounts().logIn(QStringLiteral("Lin"));
        // rows().at(0) is SO-1 in B8.
        QVERIFY(store.setBin(store.rows().at(0).id, QStringLiteral("B9")));

        QAction *action = app.mainWindow()->navigation()->historyAction();
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("操作记录"));
        action->trigger();
        HistoryWindow *window = app.orderCommands()->historyWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("操作记录"));
        HistoryModel *model = window->model();
        // The move, the newest entry, comes first, ahead of the two stores.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("移库"));
        // Column 4 shows a move as from → to.
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("B8 → B9"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("2008-06-27 09:00:00"));
        filtersFindTheirEntries(f, window);
        // QVERIFY in a helper returns only from that helper, so the slot checks for a failure
        // itself before going on.
        if (QTest::currentTestFailed())
            return;
        exportsWriteWhatTheFilterShows(f, window);
        if (QTest::currentTestFailed())
            return;
        window->close();
    }

    // The export shows its progress, modal to the program, and stops when the clerk cancels it:
    // nothing written, nothing said. A workbook of more rows than a sheet holds goes on to the
    // next sheets, and the message says so.
    void exportShowsProgressAndContinuesSheets()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(app);
        app.mainWindow()->navigation()->historyAction()->trigger();
        HistoryWindow *window = app.orderCommands()->historyWindow();
        QVERIFY(window);
        const qsizetype messages = f.fakes.dialogs.messages.size();
        const QString csv = f.run.path(QStringLiteral("记录.csv"));
        f.fakes.dialogs.fileNames.push_back(csv);
        // The queued 0 makes the fake progress dialog report a cancel, as the record checked below
        // shows.
        f.fakes.dialogs.cancelAt.push_back(0);
        QTest::mouseClick(testenv::child<QPushButton>(window, "按钮记录导出CSV"), Qt::LeftButton);
        QCOMPARE(f.fakes.dialogs.fileCaptions.last(), QStringLiteral("导出CSV"));
        // The folder passed to the save dialog ends in the suggested name 操作记录.csv.
        QCOMPARE(QFileInfo(f.fakes.dialogs.fileFolders.last()).fileName(), QStringLiteral("操作记录.csv"));
        QCOMPARE(f.fakes.dialogs.progress.size(), 1);
        const platform::testing::ProgressRecord cancelled = f.fakes.dialogs.progress.first();
        QCOMPARE(cancelled.title, QStringLiteral("操作记录"));
        QCOMPARE(cancelled.label, QStringLiteral("正在导出操作记录……"));
        QVERIFY(cancelled.cancellable);
        QVERIFY(cancelled.cancelled);
        // A cancelled export leaves no file and adds no message.
        QVERIFY(!QFile::exists(csv));
        QCOMPARE(f.fakes.dialogs.messages.size(), messages);

        // With room for a header and one entry per sheet, prepare's two entries need two sheets.
        window->setSheetRows(2); // the header and one entry
        const QString xlsx = f.run.path(QStringLiteral("记录.xlsx"));
        f.fakes.dialogs.fileNames.push_back(xlsx);
        QTest::mouseClick(testenv::child<QPushButton>(window, "按钮记录导出Excel"), Qt::LeftButton);
        QCOMPARE(f.fakes.dialogs.messages.last().text,
                 QStringLiteral("导出成功！共2条记录。\r\n") + xlsx +
                     QStringLiteral("\r\n一个工作表放不下全部记录，已依次分在2个工作表中。"));
        QCOMPARE(testenv::xlsxSheetNames(xlsx),
                 (QStringList{QStringLiteral("操作记录"), QStringLiteral("操作记录 (2)")}));
        // Sheet 2 repeats the header in row 1, so D2 is its first entry: SO-1, the older one,
        // after SO-2 on sheet 1.
        QCOMPARE(testenv::readXlsx(xlsx, 2).cells.value(QStringLiteral("D2")).value, QStringLiteral("SO-1"));
        // The finished export reaches 100 percent and is not marked as cancelled.
        QCOMPARE(f.fakes.dialogs.progress.last().percents.last(), 100);
        QVERIFY(!f.fakes.dialogs.progress.last().cancelled);
        window->close();
    }

    // An entry of a restored store with over-long content: both exports go through, the cell cut
    // with its mark, and the message says so as after a list export.
    void overlongContentIsCutAndSaid_data()
    {
        // The same case run through each export button, named by the button's object name, with
        // the file to write.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::newRow("Excel") << QStringLiteral("按钮记录导出Excel") << QStringLiteral("记录.xlsx");
        QTest::newRow("CSV") << QStringLiteral("按钮记录导出CSV") << QStringLiteral("记录.csv");
    }
    void overlongContentIsCutAndSaid()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(app);
        QSqlQuery q(app.store().database());
        // Writes an entry straight into the table, as a restored store might hold it, bypassing
        // the store's own checks on length.
        q.prepare(QStringLiteral(
            "INSERT INTO \"操作记录\" (\"时间\", \"操作\", \"订单号\", \"内容\") VALUES (?, '修改', 'SO-9', ?)"));
        // Dated 1 June, older than prepare's entries, so it is the last row, after the header and
        // two others: F4 in the sheet, the last CSV line.
        q.addBindValue(day(2008, 6, 1));
        // 40000 characters, more than the limit named in the message, so the cell must be cut.
        q.addBindValue(QString(40000, u'注'));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        app.mainWindow()->navigation()->historyAction()->trigger();
        HistoryWindow *window = app.orderCommands()->historyWindow();
        QVERIFY(window);
        // An owner-only store gives an owner-only export.
        QVERIFY(QFile::setPermissions(app.storePath(), QFile::ReadOwner | QFile::WriteOwner));
        const QString path = f.run.path(file);
        f.fakes.dialogs.fileNames.push_back(path);
        // Object names are const char*, hence the conversion of the button name.
        QTest::mouseClick(testenv::child<QPushButton>(window, button.toUtf8().constData()), Qt::LeftButton);
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
        const QString text = f.fakes.dialogs.messages.last().text;
        // Three records: prepare's two plus the inserted entry.
        QVERIFY2(text.startsWith(QStringLiteral("导出成功！共3条记录。\r\n") + path), qPrintable(text.left(200)));
        QVERIFY2(text.endsWith(QStringLiteral("\r\n其中 1 个单元格超过 Excel 的上限（32767 字），已截断，截断处以“") +
                               kCutMark + QStringLiteral("”标出。")),
                 qPrintable(text));
        // The cut cell keeps kMaxCellLength minus the mark's length characters of content, then
        // the mark, so it is exactly kMaxCellLength characters long.
        const QString cut = QString(kMaxCellLength - kCutMark.size(), u'注') + kCutMark;
        if (file.endsWith(QStringLiteral(".xlsx"))) {
            const testenv::XlsxSheet sheet = testenv::readXlsx(path);
            QVERIFY2(sheet.ok, qPrintable(sheet.error));
            QCOMPARE(sheet.cells.value(QStringLiteral("F4")).value, cut); // the oldest entry, last
        } else {
            // Details is the last CSV column and this entry the last row, so the file ends with a
            // comma, the cut text and CRLF.
            QVERIFY(testenv::fileBytes(path).endsWith((u',' + cut + QStringLiteral("\r\n")).toUtf8()));
        }
        window->close();
    }

    void pagesAtScale()
    {
        // 200 000 entries: the window reads a page, not the history.
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        {
            QSqlQuery q(store.database());
            // Pairs of entries share a time, so a page boundary falls between equal times.
            QVERIFY(q.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                "INSERT INTO \"操作记录\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\") "
                "SELECT 39000 + (i / 2) / 1000.0, 'u' || (i % 3), '入库', 'SO-' || i, 'A' || (i % 16 + 1) FROM n")));
        }
        HistoryModel model;
        model.setDatabase([&store] { return store.database(); });
        model.setFilter({});
        // Setting the filter reads one page only.
        QCOMPARE(model.rowCount(), HistoryModel::kPageSize);
        QCOMPARE(model.entriesRead(), qint64(HistoryModel::kPageSize));
        QVERIFY(model.canFetchMore());
        QTableView view;
        view.resize(600, 400);
        view.setModel(&model);
        view.show();
        // Showing the view lets it fetch as it needs, yet no more than two pages are read: the
        // view does not pull the history.
        QCoreApplication::processEvents();
        QVERIFY(model.entriesRead() <= 2 * HistoryModel::kPageSize);
        model.fetchMore();
        const int rows = model.rowCount();
        // Newest first, every entry once across the pages.
        QSet<qint64> ids;
        for (int row = 0; row < rows; ++row) {
            ids.insert(model.entry(row).id);
            if (row > 0) {
                const HistoryEntry &a = model.entry(row - 1);
                const HistoryEntry &b = model.entry(row);
                // Order is by time descending, with the larger id first on equal times. Together
                // with the set count, this shows that no entry is lost or repeated where a page
                // boundary splits a pair.
                QVERIFY(a.time > b.time || (a.time == b.time && a.id > b.id));
            }
        }
        QCOMPARE(ids.size(), rows);
        QCOMPARE(model.entry(0).id, qint64(200000));
        // The first id is 200000, the newest time, and the last is 200000 - rows + 1, so the pages
        // cover a contiguous run of ids.
        QCOMPARE(model.entry(rows - 1).id, qint64(200000 - rows + 1));
        // A filtered first page reads only what it shows; order numbers match by their start.
        HistoryFilter filter;
        filter.orderNo = QStringLiteral("SO-12345");
        model.setFilter(filter);
        // A prefix match: SO-12345 and SO-123450 to SO-123459 exist, while SO-1234500 would pass
        // 200000. That gives 11 rows, exactly the rows read, with nothing more to fetch.
        QCOMPARE(model.rowCount(), 11); // SO-12345 and SO-123450 … SO-123459
        QCOMPARE(model.entriesRead(), qint64(11));
        QVERIFY(!model.canFetchMore());
        filter = {};
        // Both criteria hold when i % 16 == 2 and i % 3 == 1, one id in 48 (34, 82, …). The assert
        // that follows shows there are enough to fill a page.
        filter.bin = QStringLiteral("A3");
        filter.user = QStringLiteral("u1");
        model.setFilter(filter);
        QCOMPARE(model.rowCount(), HistoryModel::kPageSize);
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(model.entry(row).bin == QStringLiteral("A3") && model.entry(row).user == QStringLiteral("u1"));
    }
};

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
