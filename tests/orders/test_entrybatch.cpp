// The bin menu's batch and other goods entries, the window keeping its bin, and failed writes
// of the order entry window.

#include "binview/orders/ordercommands.h"
#include "binview/orders/orderentry.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include "orders/entrysupport.h"
#include "support/testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

using namespace binview;
using namespace entrytest;

namespace {

// Makes every write of the remarks "boom" fail inside the store file itself.
bool failRemarksWrites(const QString &storePath)
{
    // Adds two SQLite triggers on "库位数据" through a separate connection named "inject". Any insert
    // or update of "备注" whose new value is 'boom' aborts with 'disk full'.
    bool ok = false;
    {
        // The connection handle lives in an inner block, so it is destroyed before removeDatabase
        // at the end. Removing a connection whose handle is still held leaves it in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inject"));
        db.setDatabaseName(storePath);
        // A new record arrives as one insert: that write fails too.
        ok = db.open();
        // ok is chained, so after a failed open or create the remaining statements are skipped.
        for (const char *trigger : {"fail_insert BEFORE INSERT", "fail_update BEFORE UPDATE OF \"备注\""}) {
            // %1 receives the trigger's name and timing. The first expands to "CREATE TRIGGER
            // fail_insert BEFORE INSERT ON ...".
            ok = ok && QSqlQuery(db).exec(QStringLiteral("CREATE TRIGGER %1 ON \"库位数据\" WHEN NEW.\"备注\" = 'boom' "
                                                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                              .arg(QString::fromUtf8(trigger)));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inject"));
    // This is true only when the open and both creates succeeded, which the caller checks with
    // QVERIFY.
    return ok;
}

// "订单设置" on a free bin: the batch page refuses an incomplete order, then takes one and
// closes, writing nothing.
void setUpTheBatch(testenv::BinviewFixture &f, Application &app)
{
    trigger(app, QStringLiteral("C1"), "订单设置");
    OrderEntryWindow *w = orderEntryWindow(app);
    QVERIFY(w);
    // "订单设置" opens the window on the batch page, index 1.
    QCOMPARE(w->pages()->currentIndex(), 1);
    fillOrderPage(w, QString(), QStringLiteral("B-77"), QStringLiteral("VX"), QString());
    // The quantity is still empty, so the batch is refused and no batch starts.
    w->confirmBatch();
    QVERIFY(
        sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("请将各项信息输入完整！"), QStringLiteral("警告")));
    QVERIFY(app.orderCommands()->session().batch.orderNo.isEmpty());
    testenv::child<QLineEdit>(w, "编辑框输入数量")->setText(QStringLiteral("500"));
    testenv::child<QDateEdit>(w, "日期框入库时间")->setDate(QDate(2008, 6, 25));
    testenv::child<QPlainTextEdit>(w, "编辑框输入备注")->setPlainText(QStringLiteral("分三库"));
    // With quantity, date in and remarks filled, confirm closes the window and only sets up the
    // session's batch.
    QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新"), Qt::LeftButton);
    QVERIFY(!orderEntryWindow(app));
    QVERIFY(sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("请右键点击相关空白库位进行加入！"),
                        QStringLiteral("提示")));
    QCOMPARE(app.store().count(), 0); // setting up writes nothing
    QCOMPARE(app.orderCommands()->session().batch.orderNo, QStringLiteral("B-77"));
    // "待定" was left checked, so the batch carries an empty ship date.
    QCOMPARE(app.orderCommands()->session().batch.shipDate, platform::kEmptyDate);
}

// "批量加入(&J)" on three free bins: the full order in each of them.
void addToThreeFreeBins(testenv::BinviewFixture &f, Application &app)
{
    // Messages are cleared so the indices below count from this step.
    f.fakes.dialogs.messages.clear();
    // Each trigger asks the question and then adds on the default answer.
    for (const QString &bin : {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("E5")})
        trigger(app, bin, "批量加入(&J)");
    // Six messages means one question and one success for each of the three bins.
    QCOMPARE(f.fakes.dialogs.messages.size(), 6);
    // The question lists the bin, order number, model, quantity and date in, each on its own line.
    QVERIFY(sameMessage(
        f.fakes.dialogs.messages[0],
        QStringLiteral("是否加入？\r\n当前库位C1\r\n订单号:B-77\r\n型号:VX\r\n数量:500\r\n\r\n入库日期:2008年6月25日"),
        QStringLiteral("是否加入以下单？")));
    QCOMPARE(f.fakes.dialogs.messages[0].buttons, platform::Buttons::OkCancel);
    QVERIFY(sameMessage(f.fakes.dialogs.messages[1], QStringLiteral("加入成功！请继续加入！"), QStringLiteral("提示")));
    const QList<Rec> rs = records(app);
    QCOMPARE(rs.size(), 3);
    QStringList bins;
    for (const Rec &r : rs) {
        bins << r.bin;
        QCOMPARE(r.no, QStringLiteral("B-77"));
        QCOMPARE(r.model, QStringLiteral("VX"));
        QCOMPARE(r.qty, 500); // the full quantity in every bin
        QCOMPARE(r.in, day(QDate(2008, 6, 25)));
        QCOMPARE(r.ship, platform::kEmptyDate);
        QCOMPARE(r.remarks, QStringLiteral("分三库"));
    }
    QCOMPARE(bins, (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("E5")}));
    // The pending batch order gives E5 "蓝色", as a pending single entry does.
    QCOMPARE(testenv::colourOf(app, QStringLiteral("E5")), QStringLiteral("蓝色"));
}

void refusedWhileTheBatchRuns(testenv::BinviewFixture &f, Application &app)
{
    // Twice on the same bin: occupied now. "订单设置" is refused while the batch runs.
    f.fakes.dialogs.messages.clear();
    // C2 already holds the batch's order, so a second add there is refused.
    trigger(app, QStringLiteral("C2"), "批量加入(&J)");
    // "订单设置" is refused while the session's batch has an order number, and no window opens.
    trigger(app, QStringLiteral("D1"), "订单设置");
    QCOMPARE(f.fakes.dialogs.messages.size(), 2);
    QVERIFY(sameMessage(f.fakes.dialogs.messages[0], QStringLiteral("已有成品,不能放置!"), QStringLiteral("信息：")));
    QVERIFY(
        sameMessage(f.fakes.dialogs.messages[1], QStringLiteral("目前未结束加入库位操作！"), QStringLiteral("警告")));
    QVERIFY(!orderEntryWindow(app));
    QCOMPARE(app.store().count(), 3);
}

void endTheBatch(testenv::BinviewFixture &f, Application &app)
{
    // Ending: cancel first, then OK.
    f.fakes.dialogs.messages.clear();
    // Only the first question gets Cancel, and the batch stays.
    f.fakes.dialogs.answers = {platform::Answer::Cancel};
    trigger(app, QStringLiteral("D1"), "结束批量加");
    QCOMPARE(app.orderCommands()->session().batch.orderNo, QStringLiteral("B-77"));
    trigger(app, QStringLiteral("D1"), "结束批量加");
    QVERIFY(app.orderCommands()->session().batch.orderNo.isEmpty());
    // There are three messages: the cancelled question, the accepted one and the notice that the
    // batch has ended.
    QCOMPARE(f.fakes.dialogs.messages.size(), 3);
    QVERIFY(sameMessage(
        f.fakes.dialogs.messages[1],
        QStringLiteral(
            "是否结束加入以下？\r\n当前库位D1\r\n订单号:B-77\r\n型号:VX\r\n数量:500\r\n\r\n入库日期:2008年6月25日"),
        QStringLiteral("提示")));
    QVERIFY(sameMessage(f.fakes.dialogs.messages[2], QStringLiteral("已经结束加入库位"), QStringLiteral("信息：")));

    // Without a batch, and "订单设置" accepted again after the end.
    trigger(app, QStringLiteral("D1"), "批量加入(&J)");
    QVERIFY(sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("无数据！请先进入加入订单选项！"),
                        QStringLiteral("提示")));
    // Once the batch has ended, "订单设置" opens the window again.
    trigger(app, QStringLiteral("D1"), "订单设置");
    QVERIFY(orderEntryWindow(app));
    QCOMPARE(app.store().count(), 3);
}

} // namespace

class TestEntryBatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The four steps share one fixture and app. A failed QVERIFY in a helper returns only from
    // that helper, so currentTestFailed is checked after each step to stop the sequence.
    void batchOverThreeFreeBins()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        setUpTheBatch(f, app);
        if (QTest::currentTestFailed())
            return;
        addToThreeFreeBins(f, app);
        if (QTest::currentTestFailed())
            return;
        refusedWhileTheBatchRuns(f, app);
        if (QTest::currentTestFailed())
            return;
        endTheBatch(f, app);
    }

    void batchRefusals()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // Puts one order into A1 so that the bin is occupied.
        testenv::addOrder(app.store(), QStringLiteral("X"), QStringLiteral("A1"), QStringLiteral("M"), 1, day(kToday),
                          0);
        trigger(app, QStringLiteral("A1"), "订单设置"); // occupied
        QVERIFY(sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("已有成品,不能放置!"),
                            QStringLiteral("信息：")));
        QVERIFY(!orderEntryWindow(app));

        // Cancel on the batch question writes nothing.
        app.orderCommands()->session().batch.orderNo = QStringLiteral("Q");
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        // The batch order number is set by hand, the question gets Cancel, and the store keeps its
        // single record.
        trigger(app, QStringLiteral("A2"), "批量加入(&J)");
        QCOMPARE(app.store().count(), 1);

        // The batch page reached by hand replaces a running batch without the two tests.
        trigger(app, QStringLiteral("A1"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        w->pages()->setCurrentIndex(1);
        fillOrderPage(w, QString(), QStringLiteral("NEW"), QStringLiteral("M2"), QStringLiteral("7"));
        testenv::child<QRadioButton>(w, "单选框已定")->setChecked(true);
        testenv::child<QDateEdit>(w, "日期框出货时间")->setDate(QDate(2008, 7, 1));
        // Confirming on the batch page reached by hand replaces batch "Q", even though A1 is
        // occupied and a batch is running.
        w->confirmBatch();
        QCOMPARE(app.orderCommands()->session().batch.orderNo, QStringLiteral("NEW"));
        QCOMPARE(app.orderCommands()->session().batch.quantity, 7);
        // Because "已定" was checked, the batch takes the box's ship date.
        QCOMPARE(app.orderCommands()->session().batch.shipDate, day(QDate(2008, 7, 1)));
    }

    void otherGoodsIntoOccupiedBinAndCancel()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        testenv::addOrder(app.store(), QStringLiteral("2008-5"), QStringLiteral("E2"), QStringLiteral("M"), 3,
                          day(kToday), day(QDate(2008, 6, 27)));
        // The map is refreshed so E2's tile reflects the order just added.
        app.mapRefresh();
        // "其他库位" opens on page 2 even though the bin is occupied.
        trigger(app, QStringLiteral("E2"), "其他库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        QCOMPARE(w->pages()->currentIndex(), 2);

        // With empty details the entry is refused as incomplete.
        w->confirmOther();
        QVERIFY(sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("请将各项信息输入完整！"),
                            QStringLiteral("警告")));

        testenv::child<QPlainTextEdit>(w, "编辑框输入详情")->setPlainText(QStringLiteral("合库 2008-1234 纸箱"));
        testenv::child<QDateEdit>(w, "日期框入库时间其他")->setDate(QDate(2008, 6, 24));
        testenv::child<QDateEdit>(w, "日期框出货时间其他")->setDate(QDate(2008, 7, 9)); // ignored while pending
        // Cancel: nothing stored, the map is refreshed all the same, the window stays.
        platform::writeProfileString(app.colourTablePath(), QStringLiteral("E2"), QStringLiteral("颜色"),
                                     QStringLiteral("绿色"));
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        w->confirmOther();
        // The question for other goods lists only the details and the date in.
        QVERIFY(sameMessage(f.fakes.dialogs.messages.last(),
                            QStringLiteral("是否加入？\r\n备注:合库 2008-1234 纸箱\r\n入库日期:2008年6月24日"),
                            QStringLiteral("是否加入以下单？")));
        QCOMPARE(app.store().count(), 1);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("E2")), QStringLiteral("红色"));
        QCOMPARE(orderEntryWindow(app), w);
        QCOMPARE(testenv::child<QPlainTextEdit>(w, "编辑框输入详情")->toPlainText(),
                 QStringLiteral("合库 2008-1234 纸箱"));

        // The default answer stores the entry. The success text here has no "请继续加入".
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新其他"), Qt::LeftButton);
        QVERIFY(sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("加入成功！"), QStringLiteral("提示")));
        QVERIFY(!orderEntryWindow(app));
        const QList<Rec> rs = records(app);
        QCOMPARE(rs.size(), 2);
        // Other goods are stored with the fixed number "其他货物", model "多种" and quantity 0, and the
        // details go into the remarks.
        QCOMPARE(rs[1].no, QStringLiteral("其他货物"));
        QCOMPARE(rs[1].bin, QStringLiteral("E2"));
        QCOMPARE(rs[1].model, QStringLiteral("多种"));
        QCOMPARE(rs[1].qty, 0);
        QCOMPARE(rs[1].in, day(QDate(2008, 6, 24)));
        QCOMPARE(rs[1].ship, platform::kEmptyDate);
        QCOMPARE(rs[1].remarks, QStringLiteral("合库 2008-1234 纸箱"));
        refreshOrderList(app);
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 2);
        QCOMPARE(app.mainWindow()->tabs()->currentIndex(), 7);

        // With "出货日期已定" the box's date is stored.
        trigger(app, QStringLiteral("E3"), "其他库位");
        w = orderEntryWindow(app);
        testenv::child<QPlainTextEdit>(w, "编辑框输入详情")->setPlainText(QStringLiteral("杂物"));
        testenv::child<QRadioButton>(w, "单选框已定其他")->setChecked(true);
        testenv::child<QDateEdit>(w, "日期框出货时间其他")->setDate(QDate(2008, 7, 9));
        w->confirmOther();
        // The third record, in E3, takes the box's date because "已定" is checked.
        QCOMPARE(records(app).value(2).ship, day(QDate(2008, 7, 9)));
    }

    // The window stores into the bin it was opened for: a right-click on another bin (its menu
    // dismissed) while the window is open changes nothing for it. The batch likewise adds to the
    // bin whose menu was used, whatever happens while its question is open.
    void theWindowKeepsItsBin_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("single") << int(OrderEntryWindow::SinglePage);
        QTest::newRow("other goods") << int(OrderEntryWindow::OtherPage);
    }
    void theWindowKeepsItsBin()
    {
        QFETCH(int, page);
        testenv::BinviewFixture f;
        Application &app = f.start();
        trigger(app, QStringLiteral("B5"), page == OrderEntryWindow::SinglePage ? "单一库位" : "其他库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        // The right-click moves the session's bin to B7 while the window is open.
        QTest::mouseClick(app.mainWindow()->zoneTile(QStringLiteral("B7")), Qt::RightButton);
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("B7"));
        QTest::keyClick(app.mainWindow()->binMenu(), Qt::Key_Escape);
        app.mainWindow()->binMenu()->hide();
        // The title still names B5, the bin the window was opened for.
        QCOMPARE(w->windowTitle(), QStringLiteral("请输入新入订单情况! 当前加入区域为:B5"));
        if (page == OrderEntryWindow::SinglePage) {
            fillOrderPage(w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("1"));
            w->confirmSingle();
        } else {
            testenv::child<QPlainTextEdit>(w, "编辑框输入详情")->setPlainText(QStringLiteral("杂物"));
            w->confirmOther();
        }
        QCOMPARE(records(app).size(), 1);
        // The record lands in B5, not in the session's current bin, B7.
        QCOMPARE(records(app).value(0).bin, QStringLiteral("B5"));

        // Batch: set up on B6, add to B8; a right-click during the question does not move it.
        trigger(app, QStringLiteral("B6"), "订单设置");
        w = orderEntryWindow(app);
        QVERIFY(w);
        fillOrderPage(w, QString(), QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("3"));
        w->confirmBatch();
        // The session's bin is set to B8 by hand, as a right-click on B8 would set it.
        app.orderCommands()->session().currentBin = QStringLiteral("B8");
        // While the batch question is up, the hook moves the session's bin to C1.
        f.fakes.dialogs.onMessage = [&](const MessageRecord &m) {
            if (m.title == QStringLiteral("是否加入以下单？"))
                app.orderCommands()->session().currentBin = QStringLiteral("C1");
        };
        testenv::findAction(app.mainWindow()->binMenu(), QStringLiteral("批量加入(&J)"))->trigger();
        // The hook is cleared so later messages no longer move the bin.
        f.fakes.dialogs.onMessage = nullptr;
        QCOMPARE(records(app).size(), 2);
        // The record lands in B8, so the bin is taken before the question is asked.
        QCOMPARE(records(app).value(1).bin, QStringLiteral("B8"));
    }

    // A store that refuses the write never yields a success message, and nothing else changes.
    void failedWriteIsReported_data()
    {
        QTest::addColumn<int>("path"); // 0 single, 1 batch add, 2 other goods
        QTest::newRow("single") << 0;
        QTest::newRow("batch add") << 1;
        QTest::newRow("other goods") << 2;
    }
    void failedWriteIsReported()
    {
        QFETCH(int, path);
        testenv::BinviewFixture f;
        Application &app = f.start();
        // The store file vanishes while the program runs.
        app.store().close();
        QVERIFY(QFile::remove(app.storePath()));
        // A batch is set so that the batch-add path has something to add.
        app.orderCommands()->session().batch.orderNo = QStringLiteral("B");
        app.orderCommands()->session().batch.model = QStringLiteral("M");
        OrderEntryWindow *w = nullptr;
        if (path == 0) {
            trigger(app, QStringLiteral("B8"), "单一库位");
            w = orderEntryWindow(app);
            fillOrderPage(w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("1"));
            w->confirmSingle();
        } else if (path == 1) {
            trigger(app, QStringLiteral("B8"), "批量加入(&J)");
        } else {
            trigger(app, QStringLiteral("B8"), "其他库位");
            w = orderEntryWindow(app);
            testenv::child<QPlainTextEdit>(w, "编辑框输入详情")->setPlainText(QStringLiteral("杂物"));
            w->confirmOther();
        }
        const MessageRecord last = f.fakes.dialogs.messages.last();
        // The failure message starts with "加入失败！", is titled "警告", and is printed if the check
        // fails.
        QVERIFY2(last.text.startsWith(QStringLiteral("加入失败！")), qPrintable(last.text));
        QCOMPARE(last.title, QStringLiteral("警告"));
        for (const MessageRecord &m : f.fakes.dialogs.messages)
            QVERIFY(!m.text.startsWith(QStringLiteral("加入成功")));
        // A failed write leaves the bin and the batch as they were, unlike a success, which clears
        // them.
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("B8"));
        QCOMPARE(app.orderCommands()->session().batch.orderNo, QStringLiteral("B"));
        if (w)
            QCOMPARE(orderEntryWindow(app), w); // kept open for another try
        // B8 keeps "绿色", so the map shows no order for it.
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B8")), QStringLiteral("绿色"));
        QVERIFY(!QFile::exists(app.storePath())); // nothing created behind the clerk's back
    }

    // One transaction per new order: a write that fails half-way leaves no half-written record.
    void aFailedNewOrderLeavesNoPartialRecord()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // The last field's write fails, as a full disk would make it.
        QVERIFY(failRemarksWrites(app.storePath()));
        trigger(app, QStringLiteral("B8"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("5"));
        // The text "boom" matches the triggers' condition.
        testenv::child<QPlainTextEdit>(w, "编辑框输入备注1")->setPlainText(QStringLiteral("boom"));
        w->confirmSingle();
        QVERIFY(f.fakes.dialogs.messages.last().text.startsWith(QStringLiteral("加入失败！")));
        // The message carries SQLite's abort text, "disk full".
        QVERIFY(f.fakes.dialogs.messages.last().text.contains(QStringLiteral("disk full")));
        QCOMPARE(app.store().count(), 0);
        // A second connection to the same file also finds no record, so nothing was committed.
        OrderStore other; // and so does the file
        QCOMPARE(other.open(app.storePath()), OrderStore::Status::Open);
        QCOMPARE(other.count(), 0);
        // The clerk fixes the text and stores the order.
        testenv::child<QPlainTextEdit>(w, "编辑框输入备注1")->setPlainText(QStringLiteral("ok"));
        // With "ok" the triggers no longer fire, and the entry succeeds.
        w->confirmSingle();
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("加入成功！请继续加入！"));
        // The other connection now sees the committed record.
        QCOMPARE(other.count(), 1);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot, feeding each test the rows from
// its _data slot.
QTEST_MAIN(TestEntryBatch)
#include "test_entrybatch.moc"
