// The five list-menu queries, "清空该库位" and shipped-goods clearing.

#include "binview/orders/ordercommands.h"
#include "binview/orders/orderentry.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/orderops.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include "support/testenv.h"

#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <limits>

using namespace binview;

namespace {

// Turns a calendar day at midnight into the store's numeric date through
// platform::dateFromDateTime, so every date in these tests is on the scale the records use.
double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Reads column c of every row of the main window's order list, in row order; the tests use column
// 0 for order numbers and column 1 for bins.
QStringList column(Application &app, int c)
{
    QStringList out;
    OrderListModel *list = app.mainWindow()->orderList();
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->cell(r, c);
    return out;
}

// Stores an other-goods record with the fixed order number and model, its details in remarks,
// arrival on 2008-06-01 and ship date 0 unless one is given; these are the records the shared-bin
// query looks in.
void addOther(OrderStore &s, const QString &bin, const QString &details, double ship = 0)
{
    OrderRecord r;
    r.orderNo = kOtherGoodsOrderNo;
    r.bin = bin;
    r.model = kOtherGoodsModel;
    r.dateIn = day(2008, 6, 1);
    r.shipDate = ship;
    r.remarks = details;
    s.add(r);
}

// Six records that tell the match rules apart; column 1 names each.
void addQueryStore(Application &app)
{
    OrderStore &s = app.store();
    // The prefix "2008" finds this record, A16 and B1, but not 12008 in A10, which holds 2008 only
    // inside its number.
    testenv::addOrder(s, QStringLiteral("2008-100"), QStringLiteral("A1"), QStringLiteral("VC-7"), 5, day(2008, 6, 1),
                      0);
    // Quantity 12 makes it the only hit for " +12箱", and its whole number is what the 12008 order
    // query finds.
    testenv::addOrder(s, QStringLiteral("12008"), QStringLiteral("A10"), QStringLiteral("VC-8"), 12, day(2008, 6, 1),
                      day(2008, 7, 1));
    // Quantity 0, so a quantity text of letters, read as 0, finds it along with the other-goods
    // record in B3.
    testenv::addOrder(s, QStringLiteral("2008-200"), QStringLiteral("A16"), QStringLiteral("XC-7"), 0, day(2008, 6, 1),
                      0);
    // The details name 2008-100, and a shared-bin query for that number finds this record alone.
    addOther(s, QStringLiteral("B3"), QStringLiteral("合库 2008-100 纸箱"));
    // Lower-case vc-7 keeps the case-sensitive model prefix VC from matching B1; its remarks also
    // name 2008-100, yet it is an ordinary order and no shared-bin hit.
    testenv::addOrder(s, QStringLiteral("2008-300"), QStringLiteral("B1"), QStringLiteral("vc-7"), 5, day(2008, 6, 1),
                      0, QStringLiteral("见 2008-100"));
    // A model of exactly "VC" is found by the prefix VC, while VC-77 matches no model here.
    testenv::addOrder(s, QStringLiteral("3000"), QStringLiteral("D2"), QStringLiteral("VC"), 7, day(2008, 6, 1), 0);
}

// Indices 0 to 4 are the query kinds the tests pass as numbers: order number, zone, model,
// quantity and shared bin; the "(&D)" style markers are part of the text findAction matches.
const char *kActions[] = {"按订单查询(&D)", "按区域查询(&Q)", "按型号查询(&X)", "按数量查询(&S)", "查询合库信息(&H)"};

// Only triggers the action; the text the query reads must already be queued in the fake dialogs'
// inputs.
void runMenuQuery(Application &app, int kind)
{
    testenv::findAction(app.mainWindow()->listMenu(), QString::fromUtf8(kActions[kind]))->trigger();
}

} // namespace

class TestQueries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The store finds by SQL exactly the records the query's rule lets through, for every kind of
    // query, texts of several cases and widths among them.
    void storeFindsWhatTheRuleFinds()
    {
        // The store is opened on its own, without an Application, so only the query rules and the
        // SQL filter are compared.
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        // Bins differ by case, leading blank, full-width letter and two-letter zone, the spellings
        // the zone rule has to fold together or keep apart.
        const QStringList bins = {"A1", "a12", "B5", " B5", "b5", "C1", "E12", "Ｂ5", "AD3"};
        // The last code point there is, at the end of a number and of a prefix: the range the
        // store looks in must still hold the numbers that start with it.
        const QString last = QString::fromUcs4(U"2009\U0010FFFF");
        // Numbers share the 2008 prefix at different lengths, one carries a trailing blank, and
        // the other-goods order number is among them.
        const QStringList numbers = {"2008-1", "2008-12", "2009", "其他货物", "订单7", "2008-1 ", last + u'x'};
        // Fields cycle with i: 7 numbers, 9 bins, model 型号X when i is a multiple of 3 and VC-(i
        // mod 4) otherwise, quantity i mod 5, remarks on odd i; i = 1 gives 2008-12 in a12, VC-1,
        // quantity 1, "纸箱 1 层".
        for (int i = 0; i < 40; ++i)
            testenv::addOrder(store, numbers[i % numbers.size()], bins[i % bins.size()],
                              i % 3 ? QStringLiteral("VC-%1").arg(i % 4) : QStringLiteral("型号X"), i % 5, 0, 0,
                              i % 2 ? QStringLiteral("纸箱 %1 层").arg(i % 3) : QString());
        // Each kind gets texts that should hit and ones such as "x", "Z" and "无" that should not,
        // so empty results are compared too.
        const std::vector<std::pair<QueryKind, QStringList>> cases = {
            {QueryKind::OrderNo, {"2008", "2008-1", "订单", "x", "2008-1 ", last, "200"}},
            {QueryKind::Zone, {"b5", "B", "a1", "ｂ5", " c", "AD", "Z"}},
            {QueryKind::Model, {"VC", "vc", "型号", "VC-3"}},
            {QueryKind::Quantity, {"3", "0", "03", "x", "4.0"}},
            {QueryKind::SharedBin, {"纸箱", "2 层", "无"}},
        };
        for (const auto &[kind, texts] : cases) {
            for (const QString &text : texts) {
                std::vector<qint64> expected;
                // queryCondition is the rule tested record by record in memory; expected keeps the
                // store's row order.
                const RecordCondition rule = queryCondition(kind, text);
                for (const OrderRecord &r : store.rows())
                    if (rule(r))
                        expected.push_back(r.id);
                // queryFilter is the same query in the store's filter form; where labels a failure
                // with the kind number and the text.
                const OrderStore::Filter filter = queryFilter(kind, text);
                const QString where = QStringLiteral("%1 %2").arg(int(kind)).arg(text);
                // Starting after the smallest qint64 with a limit of 1000, far above the 40
                // records, fetches every match in one call; the vectors are compared whole, so ids
                // and their order must both agree.
                QVERIFY2(store.idsAfter(std::numeric_limits<qint64>::min(), 1000, filter) == expected,
                         qPrintable(where));
                // found starts at -1, so a binsHeld that does not write it fails even when nothing
                // is expected.
                int found = -1;
                store.binsHeld(filter, &found);
                QVERIFY2(found == int(expected.size()), qPrintable(where));
            }
        }
    }

    // Each row gives the query kind as an index into kActions, the typed text, and the bins column
    // 1 must show afterwards, in list order.
    void matchRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bins");
        QTest::newRow("order number is a prefix") << 0 << QStringLiteral("2008") << QStringList{"A1", "A16", "B1"};
        QTest::newRow("whole order number") << 0 << QStringLiteral("12008") << QStringList{"A10"};
        QTest::newRow("zone letter") << 1 << QStringLiteral("A") << QStringList{"A1", "A10", "A16"};
        // A zone text is a prefix of the bin, so A1 also takes A10 and A16.
        QTest::newRow("A1 takes A10 to A16") << 1 << QStringLiteral("A1") << QStringList{"A1", "A10", "A16"};
        // A bin is found in any case and with blanks around, as the bin box takes it.
        QTest::newRow("lower case zone") << 1 << QStringLiteral("a") << QStringList{"A1", "A10", "A16"};
        QTest::newRow("lower case bin") << 1 << QStringLiteral("b1") << QStringList{"B1"};
        QTest::newRow("full-width bin, blanks") << 1 << QStringLiteral(" ｄ２ ") << QStringList{"D2"};
        QTest::newRow("model prefix, case-sensitive") << 2 << QStringLiteral("VC") << QStringList{"A1", "A10", "D2"};
        QTest::newRow("model longer than field") << 2 << QStringLiteral("VC-77") << QStringList{};
        // The quantity text is read as a number: full-width digits, a leading blank, a plus sign
        // and a trailing unit come down to 5 or 12 here.
        QTest::newRow("full-width 05") << 3 << QStringLiteral("０５") << QStringList{"A1", "B1"};
        QTest::newRow("blank and sign") << 3 << QStringLiteral(" +12箱") << QStringList{"A10"};
        // Text that yields no number counts as 0, matching the XC-7 record and the other-goods
        // record in B3, which addOther gives no quantity.
        QTest::newRow("letters give 0: other goods too") << 3 << QStringLiteral("abc") << QStringList{"A16", "B3"};
        // B1's remarks also hold 2008-100, but it is not found.
        QTest::newRow("shared bin: other goods only") << 4 << QStringLiteral("2008-100") << QStringList{"B3"};
        QTest::newRow("shared bin: anywhere in details") << 4 << QStringLiteral("纸箱") << QStringList{"B3"};
    }
    void matchRules()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, bins);
        testenv::BinviewFixture f;
        // Each data row gets a fresh Application, so the queued input and the messages belong to
        // this row alone.
        Application &app = f.start();
        addQueryStore(app);
        refreshOrderList(app);
        f.fakes.dialogs.inputs = {text};
        runMenuQuery(app, kind);
        QCOMPARE(column(app, 1), bins);
        // Fewer matches than records: no row is selected.
        QCOMPARE(app.mainWindow()->selectedRow(), -1);
        // The line under the list says what was found and that the list is filtered; a query
        // without a hit also says so in a message.
        QVERIFY(app.mainWindow()->listFiltered());
        if (bins.isEmpty()) {
            QCOMPARE(app.mainWindow()->listNote()->text(),
                     QStringLiteral("查询结果：没有找到符合条件的订单。右键“显示全部”恢复。"));
            QCOMPARE(f.fakes.dialogs.messages.size(), 1);
            QCOMPARE(f.fakes.dialogs.messages[0].text, QStringLiteral("没有找到符合条件的订单。"));
        } else {
            QCOMPARE(
                app.mainWindow()->listNote()->text(),
                QStringLiteral("查询结果：找到 %1 个订单。列表只显示查询结果，右键“显示全部”恢复。").arg(bins.size()));
            QVERIFY(f.fakes.dialogs.messages.isEmpty());
        }
    }

    void promptsCancelAndEmptyEntries()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addQueryStore(app);
        refreshOrderList(app);
        // The list before any query, to show that neither a cancel nor an empty entry filters it.
        const QStringList all = column(app, 0);
        const QStringList prompts = {QStringLiteral("请输入要查询的订单号"), QStringLiteral("请输入要查询的区域"),
                                     QStringLiteral("请输入要查询的型号"), QStringLiteral("请输入要查询的订单数量"),
                                     QStringLiteral("请输入要查询的合库位订单号")};
        const QStringList empties = {QStringLiteral("请正确输入查询订单号！"), QStringLiteral("请正确输入查询区域！"),
                                     QStringLiteral("请正确输入查询型号！"), QStringLiteral("请正确输入查询订单数量！"),
                                     QStringLiteral("请正确输入要查询的合库位订单号！")};
        for (int kind = 0; kind < 5; ++kind) {
            // std::nullopt answers the prompt as a cancel and the empty string as an empty entry;
            // one of each is used per kind.
            f.fakes.dialogs.inputs = {std::nullopt, QString()};
            runMenuQuery(app, kind); // cancelled
            // A cancel adds no message, so after kind passes the count is still kind; the empty
            // entry then adds exactly one.
            QCOMPARE(f.fakes.dialogs.messages.size(), kind);
            runMenuQuery(app, kind); // empty
            // Each pass records two prompts, so this kind's pair starts at 2 * kind; for the
            // quantity query, kind 3, that is entries 6 and 7.
            QCOMPARE(f.fakes.dialogs.inputPrompts.mid(2 * kind), (QStringList{prompts[kind], prompts[kind]}));
            QCOMPARE(f.fakes.dialogs.messages.size(), kind + 1);
            QCOMPARE(f.fakes.dialogs.messages.last().text, empties[kind]);
            QCOMPARE(f.fakes.dialogs.messages.last().title, QStringLiteral("信息："));
            QCOMPARE(column(app, 0), all); // the list keeps its rows
        }
    }

    void queryStateAndSelectedRowRule()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        OrderStore &s = app.store();
        testenv::addOrder(s, QStringLiteral("X1"), QStringLiteral("B1"), QStringLiteral("M"), 1, day(2008, 6, 1), 0);
        testenv::addOrder(s, QStringLiteral("X2"), QStringLiteral("B2"), QStringLiteral("M"), 2, day(2008, 6, 1), 0);
        f.fakes.dialogs.inputs = {QStringLiteral("B")};
        runMenuQuery(app, 1);
        // The session keeps the last query's text, the name of the field it searched and the input
        // typed.
        QCOMPARE(app.orderCommands()->session().queryText, QStringLiteral("B"));
        QCOMPARE(app.orderCommands()->session().queryField, QStringLiteral("区域"));
        QCOMPARE(app.orderCommands()->session().queryInputs[0], QStringLiteral("B"));
        // Every record matched: the last row is selected and "订单明细" opens on it without a click.
        QCOMPARE(app.mainWindow()->selectedRow(), 1);
        QString shown;
        // The field is read through its text property, so the check does not depend on which
        // widget type the details dialog uses.
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            shown = d->findChild<QWidget *>(QStringLiteral("编辑框区域"))->property("text").toString();
        });
        testenv::findAction(app.mainWindow()->listMenu(), QStringLiteral("订单明细"))->trigger();
        QCOMPARE(shown, QStringLiteral("B2"));

        // The shared-bin query keeps its text to itself.
        f.fakes.dialogs.inputs = {QStringLiteral("X")};
        runMenuQuery(app, 4);
        QCOMPARE(app.orderCommands()->session().queryText, QStringLiteral("B"));
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 0); // no match: empty list
        // "显示全部" brings every record back, and the note goes.
        testenv::findAction(app.mainWindow()->listMenu(), QStringLiteral("显示全部"))->trigger();
        QCOMPARE(column(app, 0), (QStringList{QStringLiteral("X1"), QStringLiteral("X2")}));
        QVERIFY(!app.mainWindow()->listFiltered());
        QVERIFY(app.mainWindow()->listNote()->text().isEmpty());
    }

    // A new order is listed at once, the selection kept; a list that shows a query's result
    // takes it only at "显示全部". A double-click on a row opens its details.
    void newOrdersAndDoubleClick()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addQueryStore(app);
        refreshOrderList(app);
        QTableView *view = app.mainWindow()->orderView();
        // Selected before the new order is stored, to see that adding a row leaves the selection
        // where it was.
        view->selectRow(2);
        OrderStore &s = app.store();
        app.orderCommands()->session().currentBin = QStringLiteral("C5");
        // "其他库位" on current bin C5 opens the entry window for other goods, and confirmOther stores
        // the typed details there.
        testenv::findAction(app.mainWindow()->binMenu(), QStringLiteral("其他库位"))->trigger();
        OrderEntryWindow *w = orderEntryWindow(app);
        w->findChild<QPlainTextEdit *>(QStringLiteral("编辑框输入详情"))->setPlainText(QStringLiteral("杂物"));
        w->confirmOther();
        QCOMPARE(s.count(), 7);
        QCOMPARE(column(app, 1).size(), 7);
        QCOMPARE(column(app, 1).last(), QStringLiteral("C5"));
        // The new row sits last, and its id is that of the store's last record.
        QCOMPARE(app.mainWindow()->orderList()->at(6).id, s.rows().back().id);
        QCOMPARE(app.mainWindow()->selectedRow(), 2);

        // A zone query for A filters the list to A1, A10 and A16; the C6 record stored next stays
        // out of it.
        f.fakes.dialogs.inputs = {QStringLiteral("A")};
        runMenuQuery(app, 1);
        app.orderCommands()->session().currentBin = QStringLiteral("C6");
        testenv::findAction(app.mainWindow()->binMenu(), QStringLiteral("其他库位"))->trigger();
        w = orderEntryWindow(app);
        w->findChild<QPlainTextEdit *>(QStringLiteral("编辑框输入详情"))->setPlainText(QStringLiteral("杂物"));
        w->confirmOther();
        QCOMPARE(column(app, 1), (QStringList{"A1", "A10", "A16"}));

        QString shown;
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            shown = d->findChild<QWidget *>(QStringLiteral("编辑框订单号"))->property("text").toString();
        });
        // The list page has to be shown so the view is visible and visualRect gives real geometry
        // for the mouse events.
        app.mainWindow()->showPage(Page::List);
        QVERIFY(view->isVisible());
        // Row 1 of the filtered list is 12008 in A10, so the details dialog shows that number and
        // the session's selected bin becomes A10.
        const QRect cell = view->visualRect(app.mainWindow()->orderList()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(shown, QStringLiteral("12008"));
        QCOMPARE(app.orderCommands()->session().selectedBin, QStringLiteral("A10"));
    }

    void shippedGoodsClearing()
    {
        testenv::BinviewFixture f;
        Application &app = f.start(); // today is 2008-06-26
        OrderStore &s = app.store();
        // Ship dates around the fixture's today: 25 and 24 June and 26 May are earlier, 26 June
        // equals today, and pending has 0.
        testenv::addOrder(s, QStringLiteral("yesterday"), QStringLiteral("A1"), QStringLiteral("M"), 1, day(2008, 6, 1),
                          day(2008, 6, 25));
        testenv::addOrder(s, QStringLiteral("today"), QStringLiteral("A2"), QStringLiteral("M"), 1, day(2008, 6, 1),
                          day(2008, 6, 26));
        testenv::addOrder(s, QStringLiteral("pending"), QStringLiteral("A3"), QStringLiteral("M"), 1, day(2008, 6, 1),
                          0);
        testenv::addOrder(s, QStringLiteral("before"), QStringLiteral("A4"), QStringLiteral("M"), 1, day(2008, 6, 1),
                          day(2008, 6, 24));
        testenv::addOrder(s, QStringLiteral("lastmonth"), QStringLiteral("A5"), QStringLiteral("M"), 1, day(2008, 5, 1),
                          day(2008, 5, 26));
        // A shared bin: a shipped order and an undecided other-goods record.
        testenv::addOrder(s, QStringLiteral("shared"), QStringLiteral("C4"), QStringLiteral("M"), 1, day(2008, 6, 1),
                          day(2008, 6, 20));
        addOther(s, QStringLiteral("C4"), QStringLiteral("杂物"));
        app.fullRefresh();
        QCOMPARE(testenv::colourOf(app, QStringLiteral("A1")), QStringLiteral("黑色"));

        // Answered Cancel, nothing goes; the question counts 4 orders, yesterday, before,
        // lastmonth and shared, while today's order and the two records with ship date 0 are left
        // out.
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        binview::clearShippedGoods(app);
        QCOMPARE(s.count(), 7);
        QCOMPARE(
            f.fakes.dialogs.messages.last().text,
            QStringLiteral("是否决定清除已经走货货物?\r\n将删除出货日期早于今天（2008年6月26日）的订单，共 4 个。"));
        QCOMPARE(f.fakes.dialogs.messages.last().title, QStringLiteral("警告!"));
        QCOMPARE(f.fakes.dialogs.messages.last().buttons, platform::Buttons::OkCancel);
        QCOMPARE(f.fakes.dialogs.messages.last().defaultAnswer, platform::Answer::Cancel);

        const qsizetype asked = f.fakes.dialogs.messages.size();
        // With no Cancel queued this run goes ahead and leaves today, pending and the other-goods
        // record in C4.
        binview::clearShippedGoods(app);
        QCOMPARE(column(app, 0), (QStringList{QStringLiteral("today"), QStringLiteral("pending"), kOtherGoodsOrderNo}));
        QCOMPARE(s.count(), 3);
        // Only the question: the result is on the status line.
        QCOMPARE(f.fakes.dialogs.messages.size(), asked + 1);
        QCOMPARE(app.mainWindow()->statusLine()->text(), QStringLiteral("已清除走货订单 4 个"));
        // Off the window's thread, followed to its end; a store file's one statement has no cancel.
        const platform::testing::ProgressRecord cleared = f.fakes.dialogs.progress.last();
        QCOMPARE(cleared.title, QStringLiteral("清除走货"));
        QCOMPARE(cleared.label, QStringLiteral("正在清除已经走货的订单……"));
        QVERIFY(!cleared.cancellable);
        // Progress is reported at 0, 10 and 100 percent, and the recorded longest pause stays
        // under 250 ms.
        QCOMPARE(cleared.percents, (QList<int>{0, 10, 100}));
        QVERIFY(cleared.longestPauseMs < 250);
        // A1, A4 and A5 lost their only record and show 绿色; A2 keeps today's order and stays 黑色.
        for (const char *bin : {"A1", "A4", "A5"})
            QCOMPARE(testenv::colourOf(app, QString::fromUtf8(bin)), QStringLiteral("绿色"));
        QCOMPARE(testenv::colourOf(app, QStringLiteral("A2")), QStringLiteral("黑色"));
        QCOMPARE(testenv::colourOf(app, QStringLiteral("C4")), QStringLiteral("蓝色")); // from the record that stays

        // A second run removes nothing but still rebuilds the list.
        app.mainWindow()->orderList()->clear();
        binview::clearShippedGoods(app);
        QCOMPARE(s.count(), 3);
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 3);
        QCOMPARE(app.mainWindow()->statusLine()->text(), QStringLiteral("已清除走货订单 0 个"));
    }

    // The box set ahead to look at the map as it will be: clearing still compares with the box,
    // but the question says that the box is not today, which day it compares with and how many
    // orders go, and Enter cancels.
    void shippedGoodsClearingWithTheBoxAhead()
    {
        testenv::BinviewFixture f;
        Application &app = f.start(); // today is 2008-06-26
        OrderStore &s = app.store();
        // Ship dates around the box date of 3 July: 25 and 30 June are earlier, 3 July equals it
        // and pending has 0; bins run B1 to B4 through bin++.
        const std::pair<const char *, double> orders[] = {{"shipped", day(2008, 6, 25)},
                                                          {"next week", day(2008, 6, 30)},
                                                          {"box day", day(2008, 7, 3)},
                                                          {"pending", 0}};
        int bin = 1;
        for (const auto &[name, ship] : orders)
            testenv::addOrder(s, QString::fromUtf8(name), QStringLiteral("B%1").arg(bin++), QStringLiteral("M"), 1,
                              day(2008, 6, 1), ship);
        // The box is a week past the fixture's today, and clearing compares with the box, so the
        // order due on 30 June is counted although that day has not come.
        app.mainWindow()->todayBox()->setDate(QDate(2008, 7, 3));

        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        binview::clearShippedGoods(app);
        const platform::testing::MessageRecord asked = f.fakes.dialogs.messages.last();
        QCOMPARE(asked.text,
                 QStringLiteral("注意：日期框不是今天！\r\n今天是 2008年6月26日，日期框是 2008年7月3日。\r\n\r\n"
                                "是否决定清除已经走货货物?\r\n将删除出货日期早于 2008年7月3日 的订单，共 2 个。"));
        QCOMPARE(asked.buttons, platform::Buttons::OkCancel);
        QCOMPARE(asked.defaultAnswer, platform::Answer::Cancel);
        QCOMPARE(s.count(), 4);

        // With no Cancel queued, shipped and next week are removed.
        binview::clearShippedGoods(app);
        QCOMPARE(column(app, 0), (QStringList{QStringLiteral("box day"), QStringLiteral("pending")}));
        QCOMPARE(app.mainWindow()->statusLine()->text(), QStringLiteral("已清除走货订单 2 个"));
    }

    void clearTheSelectedRowOfASharedBin()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        OrderStore &s = app.store();
        // first ships after today, so B2 keeps a live order; the other-goods record in B2 becomes
        // row 1, between first and alone.
        testenv::addOrder(s, QStringLiteral("first"), QStringLiteral("B2"), QStringLiteral("M"), 1, day(2008, 6, 1),
                          day(2008, 6, 27));
        addOther(s, QStringLiteral("B2"), QStringLiteral("合库 first"));
        testenv::addOrder(s, QStringLiteral("alone"), QStringLiteral("C1"), QStringLiteral("M"), 1, day(2008, 6, 1), 0);
        app.fullRefresh();

        // Right after the refresh no row is selected, which gives the 提示 message and no question.
        clearSelectedBin(app); // nothing selected
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("请选择要相关项目"));
        QCOMPARE(f.fakes.dialogs.messages.last().title, QStringLiteral("提示"));

        // The second row of B2 goes, not the bin's first record.
        app.mainWindow()->orderView()->selectRow(1);
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        testenv::findAction(app.mainWindow()->listMenu(), QStringLiteral("清空该库位"))->trigger();
        QCOMPARE(s.count(), 3);
        app.mainWindow()->orderView()->selectRow(1);
        clearSelectedBin(app);
        // The question names the selected row's bin, and the session's selected bin follows it.
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("是否决定删除B2中的订单？"));
        QCOMPARE(f.fakes.dialogs.messages.last().title, QStringLiteral("警告!"));
        QCOMPARE(app.orderCommands()->session().selectedBin, QStringLiteral("B2"));
        QCOMPARE(column(app, 0), (QStringList{QStringLiteral("first"), QStringLiteral("alone")}));
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B2")), QStringLiteral("红色")); // recoloured from "first"

        // Row 1 is now alone in C1; clearing it leaves C1 empty and coloured 绿色.
        app.mainWindow()->orderView()->selectRow(1);
        clearSelectedBin(app);
        QCOMPARE(column(app, 0), QStringList{QStringLiteral("first")});
        QCOMPARE(testenv::colourOf(app, QStringLiteral("C1")), QStringLiteral("绿色"));

        // An out-of-date list: the row's record is gone, nothing happens and nothing is asked.
        const qsizetype asked = f.fakes.dialogs.messages.size();
        // The record behind row 0 is removed and purged in the store only, so the list still shows
        // a row whose id no longer exists.
        QVERIFY(s.remove(s.rows().front().id));
        QVERIFY(s.purge());
        app.mainWindow()->orderView()->selectRow(0);
        clearSelectedBin(app);
        QCOMPARE(f.fakes.dialogs.messages.size(), asked);
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 1);
    }

    // A record an older file holds marked removed is still listed; clearing its row drops it.
    void clearARecordMarkedEarlier()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        OrderStore &s = app.store();
        testenv::addOrder(s, QStringLiteral("kept"), QStringLiteral("A1"), QStringLiteral("M"), 1, day(2008, 6, 1), 0);
        testenv::addOrder(s, QStringLiteral("marked"), QStringLiteral("B2"), QStringLiteral("M"), 1, day(2008, 6, 1),
                          0);
        // remove without purge leaves marked in the file as a marked record; the full refresh
        // still lists it, and clearing its row takes the count to 1.
        QVERIFY(s.remove(s.rows().at(1).id));
        app.fullRefresh();
        QCOMPARE(column(app, 0), (QStringList{QStringLiteral("kept"), QStringLiteral("marked")}));
        app.mainWindow()->orderView()->selectRow(1);
        clearSelectedBin(app);
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("是否决定删除B2中的订单？"));
        QCOMPARE(column(app, 0), QStringList{QStringLiteral("kept")});
        QCOMPARE(s.count(), 1);
    }
};

QTEST_MAIN(TestQueries)
#include "test_queries.moc"
