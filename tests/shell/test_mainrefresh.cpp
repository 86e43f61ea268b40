// The start, refresh and colour sequences of the application: the map painted from the store,
// changes made elsewhere, the today box, the live files and the leftovers of interrupted writes.

#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/overview.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/orderops.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/zonetextbox.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/translations.h"

#include "shell/mainwindowsupport.h"
#include "support/testenv.h"

#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

using namespace binview;
using namespace mainwindowtest;

namespace {

// Changes of every kind, chosen at random, to the store, the colour table and the today box, as
// clerks and other copies of the program make them between two refreshes of the main window.
class RandomChanges {
public:
    // Keeps the fixture, the application, its main window and its store for every later call; the
    // generator below is seeded with 13, so each run draws the same sequence of changes and a
    // failure can be repeated.
    RandomChanges(testenv::BinviewFixture &fixture, Application &application)
        : f(fixture), app(application), w(application.mainWindow()), store(application.store())
    {
    }

    // Orders in the bins, then the many other rows.
    void fillStore()
    {
        // Sixty orders spread over binTexts, so several spellings of B8 and codes outside the five
        // zones are in the store from the start.
        for (int i = 0; i < 60; ++i)
            addOne(store);
        // Many sections, as a long-used table has.
        QVERIFY(store.beginTransaction());
        // Three hundred rows in bins Z0 to Z299, added in one transaction; anyRow redraws rows
        // whose bin starts with Z, so later changes mostly fall on zone rows.
        for (int i = 0; i < 300; ++i)
            testenv::addOrder(store, QStringLiteral("X-%1").arg(i), QStringLiteral("Z%1").arg(i), QStringLiteral("M"),
                              1, day(kToday), anyShip());
        QVERIFY(store.commitTransaction());
        // Refreshing here makes the bulk rows part of the shown state before the first step, so
        // each step's check covers only that step's changes.
        app.mapRefresh();
    }

    // One step: a few changes, their kinds in kinds; then rows enough for the next changes.
    void makeChanges(int step, QStringList &kinds)
    {
        // Half the steps only take rows away, as the clearing commands do.
        const std::array<int, 5> removals = {5, 9, 10, 11, 12};
        // bounded(2) gives 0 or 1, so about half the steps draw their kinds from the removal list
        // only.
        const bool removalsOnly = random.bounded(2) == 0;
        // One to three changes, as bounded(1, 4) excludes 4; the loop stops on an empty store
        // because anyId and anyRow pick by index into rows().
        for (int k = 0, n = random.bounded(1, 4); k < n && !store.rows().empty(); ++k) {
            // bounded(14) gives 0 to 13; 13 has no case of its own and lands in the default
            // branch, which moves the today box.
            const int kind = removalsOnly ? removals[size_t(random.bounded(int(removals.size())))] : random.bounded(14);
            // The kinds go into the failure text, e.g. "step 7, changes 2,11", so a failing step
            // can be read back.
            kinds.append(QString::number(kind));
            change(kind, step);
            // A QVERIFY inside change returns only from change; this check stops the remaining
            // changes of the step too.
            if (QTest::currentTestFailed())
                return;
        }
        // Rows enough for the next changes.
        if (store.rows().size() < 20) {
            // Below 20 rows, 30 more are added, so the next step's removals always have rows to
            // pick from.
            for (int i = 0; i < 30; ++i)
                addOne(store);
        }
    }

    // The refresh shows what a full pass over the store and the table gives.
    void checkRefresh(int step, const QStringList &kinds)
    {
        const QString where = QStringLiteral("step %1, changes %2").arg(step).arg(kinds.join(u','));
        QByteArray before;
        platform::readFile(app.colourTablePath(), &before);
        // The table as it stood before the refresh is copied to expected.ini; colourPass later
        // works on this copy, never on the live table.
        const QString copy = f.run.path(QStringLiteral("expected.ini"));
        QVERIFY(platform::writeFileAtomic(copy, before));
        // The list too, now and then: it shows the store's rows, as a fill would.
        const bool withList = random.bounded(2) == 0;
        // Half the checks also refill the list, so both refresh paths are compared against the
        // same full pass.
        if (withList)
            app.fullRefresh();
        else
            app.mapRefresh();
        // colourPass runs over the same view at the same time stamp on the copy, giving what a
        // full pass makes from the pre-refresh table; the live table written by the refresh must
        // equal it byte for byte.
        colourPass(app.queryView(), app.nowStamp(), copy);
        QByteArray expected;
        QByteArray got;
        platform::readFile(copy, &expected);
        platform::readFile(app.colourTablePath(), &got);
        QVERIFY2(got == expected, qPrintable(where));
        // Zone texts are rebuilt from the view for all five zones and each must match the shown
        // text of its zone.
        const std::array<QString, 5> texts = zoneOrderTexts(app.queryView());
        for (int z = 0; z < 5; ++z)
            QVERIFY2(w->zoneText(z) == texts[size_t(z)], qPrintable(where + QStringLiteral(" zone %1").arg(z)));
        // The figures are recomputed from the view and the today box text, and both the double-row
        // count and the overview label must agree with what is shown.
        const OverviewStats stats = overviewStats(app.queryView(), app.todayDateText());
        QVERIFY2(app.shownStats().doubleRowCount == stats.doubleRowCount, qPrintable(where));
        QVERIFY2(w->findChild<QLabel *>(QStringLiteral("透明标签库位总览信息"))->text() == stats.label,
                 qPrintable(where));
        if (withList) {
            listShowsTheStore(where);
            // listShowsTheStore fails through QVERIFY2, which returns only from that call, so the
            // failure is checked here before the tiles are compared.
            if (QTest::currentTestFailed())
                return;
        }
        for (const Bin &bin : bins()) {
            // 1,2,3 serves as a sentinel: a bin whose entry lookupColour leaves it unchanged keeps
            // the sentinel and is not compared with its tile.
            PackedColour colour = packColour(1, 2, 3);
            platform::IniDocument table;
            table.load(app.colourTablePath());
            lookupColour(table, bin.code, colour);
            if (colour != packColour(1, 2, 3))
                QCOMPARE(w->zoneTile(bin.code)->colour(), colour);
        }
    }

private:
    // Picks one of binTexts uniformly, so the same bin may arrive as "B8", "b8" or " B8".
    QString anyBin() { return binTexts[random.bounded(int(binTexts.size()))]; }
    // One draw in four gives 0.0, an empty ship date; otherwise a day from four before today to
    // five after, since bounded(-4, 6) excludes 6.
    double anyShip() { return random.bounded(4) == 0 ? 0.0 : day(kToday.addDays(random.bounded(-4, 6))); }
    // Needs a non-empty store: bounded(0) has no value to give, which is why makeChanges stops on
    // an empty store.
    qint64 anyId() { return store.rows().at(size_t(random.bounded(int(store.rows().size())))).id; }
    // Mostly a row of a zone: the many rows of other bins show in no zone text.
    OrderRecord anyRow()
    {
        OrderRecord r;
        // The first pass always draws; up to three redraws follow while the bin starts with Z, and
        // after that a Z row is returned as it is.
        for (int tries = 0; tries < 4 && (tries == 0 || r.bin.startsWith(u'Z')); ++tries)
            r = store.rows().at(size_t(random.bounded(int(store.rows().size()))));
        return r;
    }

    // Takes the store as a parameter so case 6 can write through a second connection; serial
    // numbers orders SO-1, SO-2 and so on.
    void addOne(OrderStore &s)
    {
        testenv::addOrder(s, QStringLiteral("SO-%1").arg(++serial), anyBin(), QStringLiteral("M"), 1, day(kToday),
                          anyShip());
    }

    void anyMark()
    {
        // A row marked removed (an older file holds some) goes with the next purge.
        OrderStore other;
        // A second store on the same file, so the mark is made as another program would and the
        // application learns of it only from the file.
        other.open(app.storePath());
        other.remove(anyRow().id); // one marked already is refused
    }

    void change(int kind, int step)
    {
        switch (kind) {
        // Two kinds add a row, so adding is drawn twice as often as any single other change.
        case 0:
        case 1:
            addOne(store);
            break;
        case 2:
            store.setBin(anyId(), anyBin());
            break;
        case 3:
            store.setShipDate(anyId(), anyShip());
            break;
        case 4:
            // The new order number carries the step, e.g. N42, so every rename gives a text no
            // earlier step used.
            store.setOrderNo(anyId(), QStringLiteral("N%1").arg(step));
            break;
        case 5:
            // Removes by id through removeRecord, the same call the clearing kinds 9 and 10 use
            // with their history action.
            removeRecord(store, anyRow().id);
            break;
        case 6: {
            OrderStore other;
            // The row is added through another connection and shows in the main window only after
            // a refresh rereads the file.
            other.open(app.storePath());
            addOne(other);
            break;
        }
        case 7:
            // Writes the colour table behind the application's back, as an outside edit would.
            platform::writeProfileString(app.colourTablePath(), anyBin(), kColourKey, kGreen);
            break;
        case 8:
            app.setColourWord(anyBin(), kGreen);
            break; // as "清空该库位" does
        case 9:
        case 10: { // "清空该库位"
            const OrderRecord r = anyRow();
            // The row goes with the BinCleared history action and its bin is then set green in the
            // table.
            QVERIFY(removeRecord(store, r.id, HistoryAction::BinCleared));
            app.setColourWord(r.bin, kGreen);
            break;
        }
        case 11: { // "清除走货", now and then with many rows due
            // One time in three, 300 rows shipped yesterday are added first, so the next removal
            // takes many rows in one go.
            if (random.bounded(3) == 0) {
                QVERIFY(store.beginTransaction());
                for (int i = 0; i < 300; ++i)
                    testenv::addOrder(store, QStringLiteral("Y-%1").arg(i), anyBin(), QStringLiteral("M"), 1,
                                      day(kToday), day(kToday.addDays(-1)));
                QVERIFY(store.commitTransaction());
            }
            QStringList bins;
            // Rows shipped before today are removed and their bins returned in bins, which are
            // then set green together.
            QVERIFY(store.removeShippedBefore(day(kToday), &bins));
            app.setColourWords(bins, kGreen);
            break;
        }
        case 12:
            anyMark();
            break;
        default:
            // Moves the today box from two days back to two days ahead, since bounded(-2, 3)
            // excludes 3.
            w->todayBox()->setDate(kToday.addDays(random.bounded(-2, 3)));
            break;
        }
    }

    void listShowsTheStore(const QString &where)
    {
        OrderListModel &list = *w->orderList();
        // The model hands out rows in batches as the view scrolls; fetching until canFetchMore is
        // false brings in every row before counting.
        while (list.canFetchMore()) // as the view scrolls down
            list.fetchMore();
        const std::vector<OrderRecord> &rows = store.rows();
        QVERIFY2(list.rowCount() == int(rows.size()), qPrintable(where));
        for (int row = 0; row < list.rowCount(); ++row) {
            // The list must hold the store's rows in the store's order, checked by id row by row.
            QVERIFY2(list.idAt(row) == rows[size_t(row)].id, qPrintable(where));
            for (int column = 0; column < 7; ++column)
                QVERIFY2(list.cell(row, column) == rows[size_t(row)].displayText(column + 1), qPrintable(where));
        }
    }

    testenv::BinviewFixture &f;
    Application &app;
    MainWindow *w;
    OrderStore &store;
    // A fixed seed keeps the random changes the same from run to run.
    QRandomGenerator random{13};
    // Several spellings of B8 (lower case, leading space) next to other codes, so refreshes meet
    // one bin under different texts.
    const QStringList binTexts = {QStringLiteral("A1"),  QStringLiteral("B8"),  QStringLiteral("b8"),
                                  QStringLiteral(" B8"), QStringLiteral("C5"),  QStringLiteral("D2"),
                                  QStringLiteral("E12"), QStringLiteral("AD3"), QStringLiteral("X9")};
    int serial = 0;
};

} // namespace

// Each slot starts from its own BinviewFixture, so no state carries from one test to the next.
class TestMainRefresh : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startFillsListAndPaints()
    {
        testenv::BinviewFixture f;
        {
            // Live files from an earlier run: they must be used, not replaced.
            OrderStore store;
            // The store file is made and filled before start, so the application has to open the
            // existing file rather than make a new one.
            OrderStore::createEmpty(f.run.path(QStringLiteral("库位数据.edb")));
            store.open(f.run.path(QStringLiteral("库位数据.edb")));
            testenv::addOrder(store, QStringLiteral("SO-1"), QStringLiteral("A1"), QStringLiteral("M1"), 5,
                              day(kToday.addDays(-3)), day(kToday.addDays(2)));
            // Quantity 0, no ship date and a remark: its row shows 待定 for the ship date and 杂物 in
            // the last column.
            testenv::addOrder(store, QStringLiteral("其他货物"), QStringLiteral("C5"), QStringLiteral("多种"), 0,
                              day(kToday), platform::kEmptyDate, QStringLiteral("杂物"));
            testenv::addOrder(store, QStringLiteral("SO-3"), QStringLiteral("D2"), QStringLiteral("M3"), 7, day(kToday),
                              day(kToday));
        }
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        OrderListModel *list = w->orderList();
        QCOMPARE(list->rowCount(), 3);
        // Dates show in long form: day(kToday.addDays(-3)) appears as 2008年6月23日 and two days
        // ahead as 2008年6月28日.
        QCOMPARE(list->row(0), (OrderListModel::Row{"SO-1", "A1", "M1", "5", "2008年6月23日", "2008年6月28日", ""}));
        QCOMPARE(list->row(1), (OrderListModel::Row{"其他货物", "C5", "多种", "0", "2008年6月26日", "待定", "杂物"}));
        QCOMPARE(OrderListModel::headers(),
                 (QStringList{"订单号", "区域", "型号", "数量", "入库日期", "出库日期", "备注"}));

        // The clock says 10:00 on the 26th: red, blue, black; the rest keep the template's green.
        const QString table = app.colourTablePath();
        // Worked colours at 10:00 on the 26th: A1 ships in two days and is 红色, C5 has no ship date
        // and is 蓝色, D2 ships today and is 黑色.
        QCOMPARE(platform::readProfileString(table, QStringLiteral("A1"), QStringLiteral("颜色")),
                 QStringLiteral("红色"));
        QCOMPARE(platform::readProfileString(table, QStringLiteral("C5"), QStringLiteral("颜色")),
                 QStringLiteral("蓝色"));
        QCOMPARE(platform::readProfileString(table, QStringLiteral("D2"), QStringLiteral("颜色")),
                 QStringLiteral("黑色"));
        // Every mini tile carries the same colour as its zone tile.
        for (const Bin &bin : bins())
            QCOMPARE(w->miniTile(bin.code)->colour(), w->zoneTile(bin.code)->colour());
        QCOMPARE(w->zoneTile(QStringLiteral("A1"))->colour(), packColour(255, 0, 0));
        QCOMPARE(w->zoneTile(QStringLiteral("C5"))->colour(), packColour(0, 0, 255));
        QCOMPARE(w->zoneTile(QStringLiteral("D2"))->colour(), packColour(0, 0, 0));
        // B1 holds no order and keeps the template's green.
        QCOMPARE(w->zoneTile(QStringLiteral("B1"))->colour(), packColour(0, 255, 0));

        // Statistics: three records, two in double bins.
        QCOMPARE(app.shownStats().doubleRowCount, 2);
        // Used 5 is the three records plus the two in double bins, out of 87.
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("透明标签库位总览信息"))->text(),
                 QStringLiteral("今日日期：2008年6月26日\r\n总库位：87库位\r\n已经用库位：5库位\r\n使用率：5%"));
        QCOMPARE(w->pieSeries()->slices().at(0)->value(), 5.0);
        // The pie's two slices are the used bins, 5, and the rest, 87 − 5 = 82.
        QCOMPARE(w->pieSeries()->slices().at(1)->value(), 82.0);
        // A zone text entry is three spaces, the bin, a full-width colon, two spaces and the order
        // number; index 0 is zone A and 2 is zone C.
        QCOMPARE(w->zoneText(0), QStringLiteral("   A1：  SO-1"));
        QCOMPARE(w->zoneText(2), QStringLiteral("   C5：  其他货物"));
        // The box takes its text once its page is on screen.
        w->show();
        // The zone C edit box gets its text only once its page is shown, so the window and page
        // are shown before reading it.
        w->showPage(Page::ZoneC);
        QCOMPARE(w->findChild<QPlainTextEdit *>(QStringLiteral("编辑框CQ"))->toPlainText(),
                 QStringLiteral("   C5：  其他货物"));

        // "显示全部" twice lists each record once.
        QAction *all = testenv::findAction(w->listMenu(), QStringLiteral("显示全部"));
        all->trigger();
        all->trigger();
        // Triggering "显示全部" twice still gives three rows, one per record.
        QCOMPARE(list->rowCount(), 3);
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
    }

    void paintColourCarriesOver()
    {
        testenv::BinviewFixture f;
        // The colour table lacks A1 and C5, and holds a word the lookup does not know for C1.
        platform::IniDocument table;
        // Every bin except A1 and C5 gets green; the next lines overwrite C4, B17 and C1.
        for (const Bin &bin : bins()) {
            if (bin.code != QStringLiteral("A1") && bin.code != QStringLiteral("C5"))
                table.setValue(bin.code, QStringLiteral("颜色"), QStringLiteral("绿色"));
        }
        table.setValue(QStringLiteral("C4"), QStringLiteral("颜色"), QStringLiteral("红色"));
        table.setValue(QStringLiteral("B17"), QStringLiteral("颜色"), QStringLiteral("蓝色"));
        table.setValue(QStringLiteral("C1"), QStringLiteral("颜色"), QStringLiteral("粉色"));
        QVERIFY(table.save(f.run.path(QStringLiteral("clor.ini"))));
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        // A tile with no known word takes the colour painted before it: A1 comes first, C5 follows
        // C4's red, and C1 follows zone B's last bin, B17's blue.
        QCOMPARE(w->zoneTile(QStringLiteral("A1"))->colour(), packColour(0, 0, 0));   // nothing before it: black
        QCOMPARE(w->zoneTile(QStringLiteral("C5"))->colour(), packColour(255, 0, 0)); // C4's colour
        QCOMPARE(w->zoneTile(QStringLiteral("C1"))->colour(), packColour(0, 0, 255)); // the last of zone B

        // The running colour is not reset between refreshes: A1 now takes E12's green.
        QCOMPARE(app.paintColour(), packColour(0, 255, 0));
        // The running colour left by the first refresh is E12's green, and A1 starts the second
        // refresh from it.
        app.mapRefresh();
        QCOMPARE(w->zoneTile(QStringLiteral("A1"))->colour(), packColour(0, 255, 0));

        // Painting one zone touches no other zone.
        platform::writeProfileString(app.colourTablePath(), QStringLiteral("C2"), QStringLiteral("颜色"),
                                     QStringLiteral("黑色"));
        platform::writeProfileString(app.colourTablePath(), QStringLiteral("B2"), QStringLiteral("颜色"),
                                     QStringLiteral("黑色"));
        // Both C2 and B2 were set black in the table, but only zone C is painted, so B2 keeps
        // green.
        app.paintZone(u'C');
        QCOMPARE(w->zoneTile(QStringLiteral("C2"))->colour(), packColour(0, 0, 0));
        QCOMPARE(w->miniTile(QStringLiteral("C2"))->colour(), packColour(0, 0, 0));
        QCOMPARE(w->zoneTile(QStringLiteral("B2"))->colour(), packColour(0, 255, 0));
    }

    void todayBoxMovesTheColours()
    {
        testenv::BinviewFixture f;
        {
            OrderStore::createEmpty(f.run.path(QStringLiteral("库位数据.edb")));
            OrderStore store;
            store.open(f.run.path(QStringLiteral("库位数据.edb")));
            testenv::addOrder(store, QStringLiteral("SO"), QStringLiteral("B3"), {}, 1, day(kToday),
                              day(kToday.addDays(2)));
        }
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        QCOMPARE(w->zoneTile(QStringLiteral("B3"))->colour(), packColour(255, 0, 0));
        // With today moved three days on, B3's ship date two days after the old today is past, so
        // the refresh turns it from red to black.
        w->todayBox()->setDate(kToday.addDays(3));
        w->findChild<QPushButton *>(QStringLiteral("按钮刷新"))->click();
        QCOMPARE(w->zoneTile(QStringLiteral("B3"))->colour(), packColour(0, 0, 0));
        // The time stamp takes the box's date with the clock's time of day, 10:00.
        QCOMPARE(app.nowStamp(), platform::dateFromDateTime(QDateTime(kToday.addDays(3), QTime(10, 0))));
    }

    // A refresh sees what others changed: the colour table edited outside, a record written by
    // another process.
    void refreshSeesChangesMadeElsewhere()
    {
        testenv::BinviewFixture f;
        {
            OrderStore::createEmpty(f.run.path(QStringLiteral("库位数据.edb")));
            OrderStore store;
            store.open(f.run.path(QStringLiteral("库位数据.edb")));
            testenv::addOrder(store, QStringLiteral("SO"), QStringLiteral("B3"), {}, 1, day(kToday),
                              day(kToday.addDays(2)));
        }
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B3")), kRed);
        // An outside edit sets B3 green, but the refresh works B3's colour out again from its
        // order and writes red back.
        QVERIFY(platform::writeProfileString(app.colourTablePath(), QStringLiteral("B3"), kColourKey, kGreen));
        app.mapRefresh();
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B3")), kRed);
        QCOMPARE(w->zoneTile(QStringLiteral("B3"))->colour(), packColour(255, 0, 0));

        {
            OrderStore other;
            other.open(app.storePath());
            // Written by another connection with yesterday's ship date, so at the next refresh B4
            // shows black.
            testenv::addOrder(other, QStringLiteral("SO-2"), QStringLiteral("B4"), {}, 1, day(kToday),
                              day(kToday.addDays(-1)));
        }
        app.mapRefresh();
        QCOMPARE(w->zoneText(1), QStringLiteral("   B3：  SO   B4：  SO-2"));
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B4")), kBlack);
        // Neither B3 nor B4 counts as a double bin, so used is 2 of 87, shown as 2%.
        QCOMPARE(app.shownStats().doubleRowCount, 0);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("透明标签库位总览信息"))->text(),
                 QStringLiteral("今日日期：2008年6月26日\r\n总库位：87库位\r\n已经用库位：2库位\r\n使用率：2%"));
        // A new day with the same rows: the label follows the date.
        w->todayBox()->setDate(kToday.addDays(1));
        // Same rows on a new day: only the date line of the label changes.
        app.mapRefresh();
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("透明标签库位总览信息"))
                    ->text()
                    .startsWith(QStringLiteral("今日日期：2008年6月27日\r\n")));
        // Another program's write shows at the next refresh; reading the store meanwhile
        // changes nothing shown.
        {
            OrderStore other;
            other.open(app.storePath());
            testenv::addOrder(other, QStringLiteral("SO-0"), QStringLiteral("B2"), {}, 1, day(kToday),
                              day(kToday.addDays(2)));
        }
        // The store already reads three rows, yet zone B keeps its old text until the next
        // refresh.
        QCOMPARE(int(app.store().rows().size()), 3);
        QCOMPARE(w->zoneText(1), QStringLiteral("   B3：  SO   B4：  SO-2"));
        app.mapRefresh();
        // Lets queued events run before the zone text is read after the refresh.
        QCoreApplication::processEvents();
        QCOMPARE(w->zoneText(1), QStringLiteral("   B3：  SO   B4：  SO-2   B2：  SO-0"));
    }

    // The refresh works out only what the changes since the last one touched; whatever the
    // changes, the colour table, the zone texts and the figures must be what working them all
    // out again gives.
    void refreshAfterChangesMatchesAFullOne()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // RandomChanges holds references to f and app, which live until the end of this slot.
        RandomChanges changes(f, app);
        changes.fillStore();
        if (QTest::currentTestFailed())
            return;
        // Each change is of its own kind: rows come and go between refreshes along with writes.
        for (int step = 0; step < 150; ++step) {
            QStringList kinds;
            changes.makeChanges(step, kinds);
            if (QTest::currentTestFailed())
                return;
            // Every step ends with a refresh and a check against a full pass, so each failure
            // names the step and kinds that caused it.
            changes.checkRefresh(step, kinds);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void shortTermFill()
    {
        testenv::BinviewFixture f;
        {
            OrderStore::createEmpty(f.run.path(QStringLiteral("库位数据.edb")));
            OrderStore store;
            store.open(f.run.path(QStringLiteral("库位数据.edb")));
            for (int i = 0; i < 12; ++i)
                testenv::addOrder(store, QStringLiteral("SO"),
                                  i < 2 ? QStringLiteral("D%1").arg(i + 1) : QStringLiteral("B%1").arg(i), {}, 1, 0, 0);
        }
        Application &app = f.start();
        auto *overview = app.mainWindow()->findChild<QLabel *>(QStringLiteral("透明标签库位总览信息"));
        const QString before = overview->text();
        app.shortTermFill();
        // 14 used is the twelve rows plus two in double bins; the rate 13.79310344828 equals 12 /
        // 87 × 100.
        QCOMPARE(app.mainWindow()->findChild<QLabel *>(QStringLiteral("透明标签今日信息"))->text(),
                 QStringLiteral(
                     "今日日期：2008年6月26日\r\n总库位：87库位\r\n已经用库位：14库位\r\n使用率：13.79310344828%"));
        // The short-term fill writes only the today label; the overview label stays as it was.
        QCOMPARE(overview->text(), before);
    }

    void liveFilesComeFromTemplatesOnlyWhenAbsent()
    {
        testenv::BinviewFixture f;
        // A colour table already present must survive start byte for byte; the absent store is
        // made new.
        QVERIFY(platform::writeFileAtomic(f.run.path(QStringLiteral("clor.ini")), "[A1]\r\nk=v\r\n"));
        Application &app = f.start();
        QVERIFY(QFileInfo::exists(app.storePath()));
        QCOMPARE(app.store().status(), OrderStore::Status::Open);
        QByteArray colours;
        platform::readFile(app.colourTablePath(), &colours);
        QCOMPARE(colours, QByteArray("[A1]\r\nk=v\r\n"));
    }

    void damagedStoreIsNeverOverwritten()
    {
        testenv::BinviewFixture f;
        // 2048 bytes that are no valid store file: start warns once, naming the file, and runs
        // with an empty list.
        const QByteArray junk(2048, '\x5a');
        QVERIFY(platform::writeFileAtomic(f.run.path(QStringLiteral("库位数据.edb")), junk));
        Application &app = f.start();
        QVERIFY(app.mainWindow());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QVERIFY(f.fakes.dialogs.messages.first().text.contains(QStringLiteral("库位数据.edb")));
        QCOMPARE(f.fakes.dialogs.messages.first().icon, platform::Icon::Warning);
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 0);
        QVERIFY(app.mainWindow()
                    ->findChild<QLabel *>(QStringLiteral("透明标签库位总览信息"))
                    ->text()
                    .contains(QStringLiteral("使用率：0%")));
        // Writes to the damaged store are refused, and a full refresh afterwards leaves the file's
        // bytes as they were.
        QVERIFY(!app.store().add(OrderRecord{}));
        app.fullRefresh();
        QByteArray after;
        platform::readFile(app.storePath(), &after);
        QCOMPARE(after, junk);
    }

    // A failure that repeats at every refresh is said once; said again once the table could be
    // written in between, and for a failure of another kind.
    void unwritableColourTableIsReportedOncePerFailure()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
        const QString table = app.colourTablePath();
        const QByteArray path = QFile::encodeName(table);
        int orders = 0;
        auto addAndRefresh = [&](const QString &bin) {
            testenv::addOrder(app.store(), QStringLiteral("SO-%1").arg(++orders), bin, QStringLiteral("M1"), 5,
                              day(kToday), day(kToday.addDays(2)));
            app.mapRefresh();
        };
        auto failures = [&f] { return f.fakes.dialogs.messages.size(); };

        // The table is made read-only, so the refresh's write fails and one warning naming the
        // table's native path follows.
        QVERIFY(::chmod(path.constData(), 0444) == 0);
        addAndRefresh(QStringLiteral("A1"));
        QCOMPARE(failures(), 1);
        // Taken by value, since later messages grow the list and the text is compared against the
        // last one at the end.
        const auto m = f.fakes.dialogs.messages.first(); // a copy: the list grows below
        QVERIFY2(m.text.contains(QDir::toNativeSeparators(table)), qPrintable(m.text));
        QCOMPARE(m.icon, platform::Icon::Warning);
        addAndRefresh(QStringLiteral("B1"));
        app.setColourWord(QStringLiteral("A1"), kGreen);
        // The same failure at a second refresh and at a colour change adds no message.
        QCOMPARE(failures(), 1);

        QVERIFY(::chmod(path.constData(), 0644) == 0);
        // A successful write in between clears the reported state without a message of its own.
        addAndRefresh(QStringLiteral("B2"));
        QCOMPARE(failures(), 1);
        QVERIFY(::chmod(path.constData(), 0444) == 0);
        app.setColourWord(QStringLiteral("A1"), kGreen);
        // Read-only again, the next failed write is reported afresh: two messages.
        QCOMPARE(failures(), 2);
        addAndRefresh(QStringLiteral("B3"));
        QCOMPARE(failures(), 2);

        QVERIFY(QFile::remove(table));
        // The table's path becomes a folder, a failure of another kind, so a third message with a
        // different text follows.
        QVERIFY(platform::makeFolder(table + QStringLiteral("/x")));
        addAndRefresh(QStringLiteral("B4"));
        QCOMPARE(failures(), 3);
        QVERIFY(f.fakes.dialogs.messages.last().text.contains(QDir::toNativeSeparators(table)));
        QVERIFY(f.fakes.dialogs.messages.last().text != m.text);
    }

    void startRemovesLeftoversOfInterruptedWrites()
    {
        testenv::BinviewFixture f;
        const QString day = QStringLiteral("备份/2008年6月26日/");
        // Leftovers: a live file's name with ~ and a six-character suffix ending .tmp, and the day
        // backup's .part and .part-journal files.
        const QStringList leftovers{QStringLiteral("clor.ini~Ab12Cd.tmp"),
                                    QStringLiteral("ups.dat~xY34zW.tmp"),
                                    QStringLiteral("set.ini~Qq11Ww.tmp"),
                                    QStringLiteral("库位数据.edb~Zz99Yy.tmp"),
                                    QStringLiteral("pic/pic.jpeg~k2k2k2.tmp"),
                                    day + QStringLiteral("2008年6月26日.edb.part"),
                                    day + QStringLiteral("2008年6月26日.edb.part-journal"),
                                    day + QStringLiteral("2008年6月26日.edb~AAAAAA.tmp"),
                                    day + QStringLiteral("库位图.jpg~b0b0b0.tmp")};
        // The user's own files, however close their names come.
        const QStringList kept{QStringLiteral("clor.ini.backup"),         QStringLiteral("ups.dat.AbCdEf"),
                               QStringLiteral("ups.dat~old.tmp"),         QStringLiteral("other.ini~Ab12Cd.tmp"),
                               day + QStringLiteral("2008年6月26日.edb"), day + QStringLiteral("说明.part"),
                               QStringLiteral("备份/说明.edb.part")};
        QVERIFY(platform::makeFolder(f.run.path(QStringLiteral("pic"))));
        QVERIFY(platform::makeFolder(f.run.path(day)));
        for (const QString &name : leftovers + kept)
            QVERIFY(platform::writeFileAtomic(f.run.path(name), "x"));
        // Start alone must clear the leftovers; nothing else runs before the checks.
        f.start();
        for (const QString &name : leftovers)
            QVERIFY2(!QFileInfo::exists(f.run.path(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(f.run.path(name)), qPrintable(name));
    }
};

// QTEST_MAIN makes the main function that runs each private slot of TestMainRefresh in turn.
QTEST_MAIN(TestMainRefresh)
#include "test_mainrefresh.moc"
