// The details window (opened from the order list, driven while it is modal) and the bin
// balloon of "查看详情".

#include "binview/map/bins.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderdetails.h"
#include "binview/orders/orderentry.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include "support/testenv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

using namespace binview;
using platform::testing::MessageRecord;

namespace {

// Midnight of the day in the platform's double date form, the same form the store keeps, so date
// checks can compare exactly.
double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Finds the named push button in the window and clicks it with the left mouse button.
void click(QWidget *w, const char *name)
{
    QTest::mouseClick(testenv::child<QPushButton>(w, name), Qt::LeftButton);
}

// Four records: A1; B2 with a ship date; C3 pending; B2 again as other goods (a shared bin).
void addFour(Application &app)
{
    // The records are added in this order, so store rows and list rows 0 to 3 are A1, B2, C3 and
    // B2's other goods; the tests index rows by this. C3's ship date of 0 makes it the pending
    // record.
    OrderStore &s = app.store();
    testenv::addOrder(s, QStringLiteral("2008-01"), QStringLiteral("A1"), QStringLiteral("VC1"), 10, day(2008, 6, 1),
                      day(2008, 7, 20), QStringLiteral("一"));
    testenv::addOrder(s, QStringLiteral("2008-02"), QStringLiteral("B2"), QStringLiteral("VC2"), 20, day(2008, 6, 2),
                      day(2008, 6, 28), QStringLiteral("二"));
    testenv::addOrder(s, QStringLiteral("2008-03"), QStringLiteral("C3"), QStringLiteral("VC3"), 30, day(2008, 6, 3), 0,
                      QStringLiteral("三"));
    // Quantity and ship date keep their defaults, which later checks read as 0 and pending.
    OrderRecord other;
    other.orderNo = kOtherGoodsOrderNo;
    other.bin = QStringLiteral("B2");
    other.model = kOtherGoodsModel;
    other.dateIn = day(2008, 6, 4);
    other.remarks = QStringLiteral("合库 2008-02");
    s.add(other);
    // The records were written straight to the store, so the list and the map are rebuilt to show
    // them.
    app.fullRefresh();
}

// Opens "订单明细" on list row `row` and runs `driver` while the window is open.
int openOnRow(testenv::BinviewFixture &f, Application &app, int row, std::function<void(QDialog *)> driver)
{
    // The selected row decides which record the details window opens on.
    app.mainWindow()->orderView()->selectRow(row);
    // Stays -1 unless the lambda below runs.
    int result = -1;
    // The fake dialogs hand the modal window to this lambda while it is open. result is read after
    // the driver's clicks, so it reports how the window was closed.
    f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
        driver(d);
        result = d->result();
    });
    // Opening runs the driver, so result is already set when this returns.
    testenv::findAction(app.mainWindow()->listMenu(), QStringLiteral("订单明细"))->trigger();
    return result;
}

QString shownOrderNo(QDialog *d)
{
    return testenv::child<QLineEdit>(d, "编辑框订单号")->text();
}

// A second SQLite connection on the store file adds a trigger that aborts any update setting
// remarks to 'boom', so one save can be made to fail. The inner scope ends the QSqlDatabase handle
// before removeDatabase drops the connection. Returns true only if the open and the CREATE TRIGGER
// both succeeded.
bool failRemarksWrites(const QString &storePath)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inject"));
        db.setDatabaseName(storePath);
        ok = db.open() && QSqlQuery(db).exec(
                              QStringLiteral("CREATE TRIGGER fail_remarks BEFORE UPDATE OF \"备注\" ON \"库位数据\" "
                                             "WHEN NEW.\"备注\" = 'boom' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inject"));
    return ok;
}

} // namespace

// Each slot builds its own fixture and the same four records, so no test sees another test's store
// or messages.
class TestDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With no row selected, the command only shows a prompt and opens no window.
    void noSelectedRow()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        app.mainWindow()->orderView()->clearSelection();
        openOrderDetails(app);
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(f.fakes.dialogs.messages[0].text, QStringLiteral("请选择要相关项目"));
        QCOMPARE(f.fakes.dialogs.messages[0].title, QStringLiteral("提示"));
        QVERIFY(f.fakes.dialogs.modalTitles.isEmpty());
    }

    // Row 1 is B2's order 2008-02, with both a date in and a ship date.
    void opensOnTheRecordOfTheRowWithItsDates()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        openOnRow(f, app, 1, [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("订单明细—更新订单"));
            // The window opens at a fixed size.
            QCOMPARE(d->size(), QSize(615, 445));
            QVERIFY(d->isModal());
            QCOMPARE(shownOrderNo(d), QStringLiteral("2008-02"));
            QCOMPARE(testenv::child<QLineEdit>(d, "编辑框区域")->text(), QStringLiteral("B2"));
            QCOMPARE(testenv::child<QLineEdit>(d, "编辑框型号")->text(), QStringLiteral("VC2"));
            QCOMPARE(testenv::child<QLineEdit>(d, "编辑框订单数量")->text(), QStringLiteral("20"));
            QCOMPARE(testenv::child<QPlainTextEdit>(d, "编辑框备注")->toPlainText(), QStringLiteral("二"));
            QCOMPARE(testenv::child<QGroupBox>(d, "分组框入库日期")->title(), QStringLiteral("入库日期2008年6月2日"));
            QCOMPARE(testenv::child<QGroupBox>(d, "分组框出货日期")->title(), QStringLiteral("出货日期2008年6月28日"));
            // The date group is loaded from the record, not left on "待定".
            QCOMPARE(testenv::child<QDateEdit>(d, "日期框1")->date(), QDate(2008, 6, 2));
            QCOMPARE(testenv::child<QDateEdit>(d, "日期框2")->date(), QDate(2008, 6, 28));
            // A stored ship date selects the dated choice rather than "待定".
            QVERIFY(testenv::child<QRadioButton>(d, "选择框出货日期")->isChecked());
            // In view mode every field is locked and only the navigation, delete, edit and cancel
            // buttons work.
            for (const char *name : {"编辑框订单号", "编辑框型号", "编辑框订单数量", "选择框区域", "编辑框区域",
                                     "分组框入库日期", "分组框出货日期", "编辑框备注"})
                QVERIFY2(!testenv::child<QWidget>(d, name)->isEnabled(), name);
            for (const char *name : {"按钮上一条", "按钮下一条", "按钮删除", "按钮修改", "按钮取消"})
                QVERIFY2(testenv::child<QWidget>(d, name)->isEnabled(), name);
            QCOMPARE(testenv::child<QPushButton>(d, "按钮上一条")->text(), QStringLiteral("<<="));
            QCOMPARE(testenv::child<QPushButton>(d, "按钮下一条")->text(), QStringLiteral("=>>"));
            QCOMPARE(testenv::child<QPushButton>(d, "按钮修改")->text(), QStringLiteral("修改"));
            // A pending record opens on "待定".
            click(d, "按钮下一条");
            QCOMPARE(shownOrderNo(d), QStringLiteral("2008-03"));
            QCOMPARE(testenv::child<QGroupBox>(d, "分组框出货日期")->title(), QStringLiteral("出货日期待定"));
            QVERIFY(testenv::child<QRadioButton>(d, "单选框出货日期待定")->isChecked());
            click(d, "按钮取消");
        });
        // The selected bin stays that of the row opened, B2, even though the window stepped to C3.
        QCOMPARE(app.orderCommands()->session().selectedBin, QStringLiteral("B2"));
        // Exactly one modal window was opened.
        QCOMPARE(f.fakes.dialogs.modalTitles, QStringList{QStringLiteral("订单明细—更新订单")});
    }

    // The list is out of date: no record of the bin is left. Nothing can be overwritten or
    // deleted; stepping forward starts at the first record.
    void outOfDateRowOpensEmpty()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        OrderStore &s = app.store();
        // Removes A1's record and purges it without refreshing, so list row 0 still names A1.
        QVERIFY(s.remove(s.rows().front().id));
        QVERIFY(s.purge()); // A1 gone, the list still shows it
        openOnRow(f, app, 0, [&](QDialog *d) {
            QVERIFY(shownOrderNo(d).isEmpty());
            QVERIFY(testenv::child<QLineEdit>(d, "编辑框区域")->text().isEmpty());
            QVERIFY(testenv::child<QGroupBox>(d, "分组框入库日期")->title().isEmpty());
            QVERIFY(testenv::child<QGroupBox>(d, "分组框出货日期")->title().isEmpty());
            QVERIFY(!testenv::child<QWidget>(d, "按钮修改")->isEnabled());
            QVERIFY(!testenv::child<QWidget>(d, "按钮删除")->isEnabled());
            // The first record left is 2008-02.
            click(d, "按钮下一条");
            QCOMPARE(shownOrderNo(d), QStringLiteral("2008-02"));
            click(d, "按钮取消");
        });
        // Three records remain: the empty window changed nothing.
        QCOMPARE(s.count(), 3);
    }

    void steppingPastBothEnds()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        QStringList seen;
        // Trace from row 1 (2008-02): back to 2008-01, back again stays there, forward to 2008-02,
        // 2008-03 and other goods, forward again stays, back to 2008-03.
        openOnRow(f, app, 1, [&](QDialog *d) {
            click(d, "按钮上一条");
            seen << shownOrderNo(d);
            click(d, "按钮上一条"); // first record: stays
            seen << shownOrderNo(d);
            for (int i = 0; i < 4; ++i) { // three steps to the last record, one past it
                click(d, "按钮下一条");
                seen << shownOrderNo(d);
            }
            // The last record is B2's other goods, so the bin box shows B2.
            QCOMPARE(testenv::child<QLineEdit>(d, "编辑框区域")->text(), QStringLiteral("B2"));
            click(d, "按钮上一条");
            seen << shownOrderNo(d);
        });
        QCOMPARE(seen, (QStringList{QStringLiteral("2008-01"), QStringLiteral("2008-01"), QStringLiteral("2008-02"),
                                    QStringLiteral("2008-03"), kOtherGoodsOrderNo, kOtherGoodsOrderNo,
                                    QStringLiteral("2008-03")}));
        // One message for each end that was hit.
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        QCOMPARE(f.fakes.dialogs.messages[0].text, QStringLiteral("前面已无记录"));
        QCOMPARE(f.fakes.dialogs.messages[0].title, QStringLiteral("信息："));
        QCOMPARE(f.fakes.dialogs.messages[1].text, QStringLiteral("后面已无记录"));
        QCOMPARE(f.fakes.dialogs.messages[1].title, QStringLiteral("信息："));
    }

    void saveKeepsTheStoredDatesUnlessChanged()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        // Only the quantity and the remarks change.
        const int result = openOnRow(f, app, 1, [&](QDialog *d) {
            // The first press enters edit mode and relabels the button "确定".
            click(d, "按钮修改");
            QCOMPARE(testenv::child<QPushButton>(d, "按钮修改")->text(), QStringLiteral("确定"));
            for (const char *name : {"按钮删除", "按钮上一条", "按钮下一条"})
                QVERIFY2(!testenv::child<QWidget>(d, name)->isEnabled(), name);
            for (const char *name : {"编辑框订单号", "编辑框型号", "编辑框订单数量", "编辑框区域", "选择框区域",
                                     "选择框入库日期", "选择框出货日期", "日期框1", "日期框2", "编辑框备注"})
                QVERIFY2(testenv::child<QWidget>(d, name)->isEnabled(), name);
            // A full-width "２" followed by "5" is read as 25.
            testenv::child<QLineEdit>(d, "编辑框订单数量")->setText(QStringLiteral("２5"));
            testenv::child<QPlainTextEdit>(d, "编辑框备注")->setPlainText(QStringLiteral("改"));
            // The second press saves and closes the window as accepted.
            click(d, "按钮修改");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("更新成功！"));
        QCOMPARE(f.fakes.dialogs.messages.last().title, QStringLiteral("提示"));
        // Neither date box was ticked, so both stored dates are kept.
        const OrderRecord r = app.store().rows().at(1);
        QCOMPARE(r.quantity, 25);
        QCOMPARE(r.remarks, QStringLiteral("改"));
        QCOMPARE(r.shipDate, day(2008, 6, 28));
        QCOMPARE(r.dateIn, day(2008, 6, 2));
        OrderListModel *list = app.mainWindow()->orderList();
        // List columns used here: 3 quantity, 4 date in, 5 ship date, 6 remarks.
        QCOMPARE(list->cell(1, 3), QStringLiteral("25"));
        QCOMPARE(list->cell(1, 5), QStringLiteral("2008年6月28日"));
        QCOMPARE(list->cell(1, 6), QStringLiteral("改"));
        // The list selection stays on the row that was opened.
        QCOMPARE(app.mainWindow()->selectedRow(), 1);

        // Choosing "待定" makes it pending; a new date in is written when ticked.
        openOnRow(f, app, 1, [&](QDialog *d) {
            click(d, "按钮修改");
            testenv::child<QRadioButton>(d, "单选框出货日期待定")->setChecked(true);
            // Without this tick the typed date in would not be written.
            testenv::child<QCheckBox>(d, "选择框入库日期")->setChecked(true);
            testenv::child<QDateEdit>(d, "日期框1")->setDate(QDate(2008, 6, 10));
            click(d, "按钮修改");
        });
        // Pending is stored as platform::kEmptyDate.
        QCOMPARE(app.store().rows().at(1).shipDate, platform::kEmptyDate);
        QCOMPARE(app.store().rows().at(1).dateIn, day(2008, 6, 10));
        QCOMPARE(list->cell(1, 5), QStringLiteral("待定"));
        QCOMPARE(list->cell(1, 4), QStringLiteral("2008年6月10日"));

        // "取消" in edit mode saves nothing.
        openOnRow(f, app, 1, [&](QDialog *d) {
            click(d, "按钮修改");
            testenv::child<QPlainTextEdit>(d, "编辑框备注")->setPlainText(QStringLiteral("不存"));
            // Cancel closes the window without writing the changed remarks.
            click(d, "按钮取消");
        });
        QCOMPARE(app.store().rows().at(1).remarks, QStringLiteral("改"));
    }

    // The remarks box takes at most kRemarksMaxLength characters; an older order's longer remarks
    // open whole and can be shortened, not lengthened.
    void remarksLimit()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        // Longer than the limit by 3000 characters, as an older record may be.
        const QString older(kRemarksMaxLength + 3000, u'旧');
        OrderRecord r = app.store().rows().at(0);
        r.remarks = older;
        QVERIFY(app.store().update(r.id, r));
        app.fullRefresh();
        openOnRow(f, app, 0, [&](QDialog *d) {
            auto *box = testenv::child<QPlainTextEdit>(d, "编辑框备注");
            QCOMPARE(box->toPlainText(), older);
            click(d, "按钮修改");
            box->moveCursor(QTextCursor::End);
            // While over the limit, text added at the end is refused and the box is unchanged.
            box->insertPlainText(QStringLiteral("新"));
            QCOMPARE(box->toPlainText(), older);
            // Deleting is allowed, so the saved text is the old one less its last character.
            box->textCursor().deletePreviousChar();
            click(d, "按钮修改");
        });
        QCOMPARE(app.store().rows().at(0).remarks, older.chopped(1));

        openOnRow(f, app, 1, [&](QDialog *d) {
            click(d, "按钮修改");
            auto *box = testenv::child<QPlainTextEdit>(d, "编辑框备注");
            box->moveCursor(QTextCursor::End);
            // "二" takes one place, so only kRemarksMaxLength - 1 of the pasted characters are kept
            // and the cursor ends at the limit.
            box->insertPlainText(QString(kRemarksMaxLength + 500, u'长')); // pasted after "二"
            QCOMPARE(box->toPlainText(), u'二' + QString(kRemarksMaxLength - 1, u'长'));
            QCOMPARE(box->textCursor().position(), kRemarksMaxLength);
            click(d, "按钮修改");
        });
        QCOMPARE(app.store().rows().at(1).remarks.size(), kRemarksMaxLength);
    }

    // Dates typed with digits are saved as typed; a text that is not a date is named and nothing
    // is saved.
    void typedDatesAndQuantityOnSave_data()
    {
        // The ship date as typed key by key, the quantity text, and the expected warning.
        QTest::addColumn<QString>("shipTyped");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::newRow("digits") << QStringLiteral("20261214") << QStringLiteral("7") << QString();
        // Slashes and a full-width "７" save the same date and quantity as plain digits.
        QTest::newRow("slashes") << QStringLiteral("2026/12/14") << QStringLiteral("７") << QString();
        QTest::newRow("not a date") << QStringLiteral("2026-14-12") << QStringLiteral("7")
                                    << QStringLiteral(
                                           "出货日期“2026-14-12”不是有效的日期！\r\n请输入如 2026-12-14 的日期。");
        // A valid date does not save the order when the quantity is 0.
        QTest::newRow("quantity 0") << QStringLiteral("20261214") << QStringLiteral("0")
                                    << QStringLiteral("数量请输入正整数！");
    }
    void typedDatesAndQuantityOnSave()
    {
        QFETCH(QString, shipTyped);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        openOnRow(f, app, 0, [&](QDialog *d) {
            click(d, "按钮修改");
            testenv::child<QLineEdit>(d, "编辑框订单数量")->setText(quantity);
            // Choosing the dated option makes the second date box the one that is saved.
            testenv::child<QRadioButton>(d, "选择框出货日期")->setChecked(true);
            auto *box = testenv::child<QDateEdit>(d, "日期框2");
            // The date box's own line edit; selecting all makes the typed keys replace the whole
            // date.
            QLineEdit *text = box->findChild<QLineEdit *>();
            box->setFocus();
            text->selectAll();
            for (QChar c : shipTyped) {
                // Each key carries only its text, so the character alone drives the typing.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(box, &press);
            }
            click(d, "按钮修改");
            // A refused save leaves the window open, so cancel is needed to end the modal run.
            if (d->result() != QDialog::Accepted)
                click(d, "按钮取消");
        });
        const OrderRecord r = app.store().rows().at(0);
        if (message.isEmpty()) {
            QCOMPARE(r.shipDate, day(2026, 12, 14));
            QCOMPARE(r.quantity, 7);
        } else {
            QCOMPARE(f.fakes.dialogs.messages.size(), 1);
            QCOMPARE(f.fakes.dialogs.messages[0].text, message);
            // Row 0 (A1) keeps its stored ship date and quantity.
            QCOMPARE(r.shipDate, day(2008, 7, 20));
            QCOMPARE(r.quantity, 10);
        }
    }

    void otherGoodsMovedToAnotherBin()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        // Make the other-goods record B2's only one, so B2 empties when it moves.
        QVERIFY(app.store().setBin(app.store().rows().at(1).id, QStringLiteral("B9")));
        app.fullRefresh();
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B2")), QStringLiteral("蓝色"));
        // Row 3 is the other-goods record.
        openOnRow(f, app, 3, [&](QDialog *d) {
            QCOMPARE(shownOrderNo(d), kOtherGoodsOrderNo);
            click(d, "按钮修改");
            // For other goods, edit mode keeps the order number, model and quantity locked; only
            // the bin, remarks and ship date open.
            for (const char *name : {"编辑框订单号", "编辑框型号", "编辑框订单数量"})
                QVERIFY2(!testenv::child<QWidget>(d, name)->isEnabled(), name);
            QVERIFY(testenv::child<QWidget>(d, "编辑框区域")->isEnabled());
            QVERIFY(testenv::child<QWidget>(d, "编辑框备注")->isEnabled());
            QVERIFY(testenv::child<QWidget>(d, "分组框出货日期")->isEnabled());
            // The typed bin is used only while this box is ticked.
            testenv::child<QCheckBox>(d, "选择框区域")->setChecked(true);
            testenv::child<QLineEdit>(d, "编辑框区域")->setText(QStringLiteral("D5"));
            click(d, "按钮修改");
        });
        const OrderRecord r = app.store().rows().at(3);
        QCOMPARE(r.bin, QStringLiteral("D5"));
        QCOMPARE(r.orderNo, kOtherGoodsOrderNo);
        QCOMPARE(r.model, kOtherGoodsModel);
        // Only the bin changes; quantity, date in and the pending ship date stay as stored.
        QCOMPARE(r.quantity, 0);
        QCOMPARE(r.dateIn, day(2008, 6, 4));
        QCOMPARE(r.shipDate, platform::kEmptyDate);
        // B2 is now empty and shows 绿色; D5 holds the record and shows 蓝色.
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B2")), QStringLiteral("绿色"));
        QCOMPARE(testenv::colourOf(app, QStringLiteral("D5")), QStringLiteral("蓝色"));
        QCOMPARE(app.mainWindow()->orderList()->cell(3, 1), QStringLiteral("D5"));
    }

    // The bin typed is checked when "确定" is pressed, not on leaving the box (a message box
    // then would swallow the click): only a bin of the catalogue, in any case, that is free or
    // the record's own; it is stored in the catalogue's form.
    void binCheckOnSave_data()
    {
        // The bin typed, the expected warning's start, and the bin 2008-02 must hold afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("stored");
        const QString taken = QStringLiteral("该区域已有库位请重新填写！");
        // A1 holds another record, so it is taken.
        QTest::newRow("occupied bin") << QStringLiteral("A1") << taken << QStringLiteral("B2");
        QTest::newRow("its own bin") << QStringLiteral("B2") << QString() << QStringLiteral("B2");
        QTest::newRow("free bin") << QStringLiteral("E9") << QString() << QStringLiteral("E9");
        // Case is ignored and the stored form is the catalogue's "B9".
        QTest::newRow("lower case") << QStringLiteral("b9") << QString() << QStringLiteral("B9");
        // Blanks are trimmed and full-width characters are read as "C1".
        QTest::newRow("blanks and full width") << QStringLiteral(" ｃ１ ") << QString() << QStringLiteral("C1");
        // C3 holds 2008-03, so "c3" is taken even though the window was opened on C3's row.
        QTest::newRow("lower case of a taken bin") << QStringLiteral("c3") << taken << QStringLiteral("B2");
        QTest::newRow("no such bin") << QStringLiteral("B18") << QStringLiteral("“B18”不是库位号！")
                                     << QStringLiteral("B2");
        QTest::newRow("empty text") << QString() << QStringLiteral("“”不是库位号！") << QStringLiteral("B2");
    }
    void binCheckOnSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        bool stillOpen = false;
        openOnRow(f, app, 2, [&](QDialog *d) {
            // Opened on row 2 (C3) and stepped back to 2008-02, so the taken check compares
            // against B2, not the row's C3.
            click(d, "按钮上一条"); // the window's bin follows the record shown: B2
            click(d, "按钮修改");
            testenv::child<QCheckBox>(d, "选择框区域")->setChecked(true);
            QLineEdit *box = testenv::child<QLineEdit>(d, "编辑框区域");
            box->setFocus();
            box->setText(typed);
            // Leaving the box asks nothing.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(box, &out);
            QVERIFY(f.fakes.dialogs.messages.isEmpty());
            click(d, "按钮修改");
            // True when the save was refused and the window is still waiting.
            stillOpen = d->result() != QDialog::Accepted;
            if (stillOpen)
                click(d, "按钮取消");
        });
        QCOMPARE(app.store().rows().at(1).orderNo, QStringLiteral("2008-02"));
        QCOMPARE(app.store().rows().at(1).bin, stored);
        if (message.isEmpty()) {
            QVERIFY(!stillOpen);
            QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("更新成功！"));
        } else {
            QVERIFY(stillOpen);
            QCOMPARE(f.fakes.dialogs.messages.size(), 1);
            // Only the start is compared, so text after the named bin is not checked.
            QVERIFY2(f.fakes.dialogs.messages[0].text.startsWith(message),
                     qPrintable(f.fakes.dialogs.messages[0].text));
            QCOMPARE(f.fakes.dialogs.messages[0].title, QStringLiteral("警告"));
        }
        // Nothing moved off the map: every record names a bin of the catalogue.
        for (const OrderRecord &r : app.store().rows())
            QVERIFY2(findBin(r.bin), qPrintable(r.bin));
    }

    void deleteTheRecordShownAfterStepping()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        // With no current bin, the delete must take its bin from the record shown.
        app.orderCommands()->session().currentBin.clear();
        QCOMPARE(testenv::colourOf(app, QStringLiteral("C3")), QStringLiteral("蓝色"));
        // Queued answers: the first delete is cancelled, the second confirmed.
        f.fakes.dialogs.answers = {platform::Answer::Cancel, platform::Answer::Ok};
        const int result = openOnRow(f, app, 0, [&](QDialog *d) {
            click(d, "按钮下一条");
            // From row 0: A1, then 2008-02, then C3's 2008-03.
            click(d, "按钮下一条"); // C3
            click(d, "按钮删除");   // cancelled
            QVERIFY(d->isVisible());
            click(d, "按钮删除");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Two prompts, one for each delete press; the second is the confirmed one.
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        QCOMPARE(f.fakes.dialogs.messages[1].text, QStringLiteral("是否决定删除C3中的订单？"));
        QCOMPARE(f.fakes.dialogs.messages[1].title, QStringLiteral("警告!"));
        QCOMPARE(f.fakes.dialogs.messages[1].buttons, platform::Buttons::OkCancel);
        QStringList orderNos;
        for (const OrderRecord &r : app.store().rows())
            orderNos << r.orderNo;
        // Only C3's record is gone; store order is kept.
        QCOMPARE(orderNos, (QStringList{QStringLiteral("2008-01"), QStringLiteral("2008-02"), kOtherGoodsOrderNo}));
        QCOMPARE(testenv::colourOf(app, QStringLiteral("C3")), QStringLiteral("绿色"));
        // The list is rebuilt to the three remaining rows.
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 3); // rebuilt
    }

    // After stepping, a save changes the row of the record saved, not the selected row; the
    // selection stays where it was.
    void aSaveAfterSteppingUpdatesTheRowOfTheRecordSaved()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        openOnRow(f, app, 0, [&](QDialog *d) {
            click(d, "按钮下一条");
            // Stepped from row 0 to 2008-03, which sits on list row 2.
            click(d, "按钮下一条"); // 2008-03, row 2
            click(d, "按钮修改");
            testenv::child<QPlainTextEdit>(d, "编辑框备注")->setPlainText(QStringLiteral("改"));
            click(d, "按钮修改");
        });
        OrderListModel *list = app.mainWindow()->orderList();
        QCOMPARE(app.mainWindow()->selectedRow(), 0);
        QStringList shown;
        for (int i = 0; i < list->rowCount(); ++i) {
            // Each list row still holds the store row with the same index and the cells orderRowOf
            // builds for it, so the edit landed on row 2 and no row moved.
            QCOMPARE(list->at(i).id, app.store().rows().at(static_cast<size_t>(i)).id);
            QCOMPARE(list->at(i).cells, orderRowOf(app.store().rows().at(static_cast<size_t>(i))).cells);
            shown << list->cell(i, 0);
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("2008-01"), QStringLiteral("2008-02"), QStringLiteral("2008-03"),
                                     kOtherGoodsOrderNo}));
        QCOMPARE(list->cell(2, 6), QStringLiteral("改"));
    }

    // "删除" in the window opened on a row and "清空该库位" on the same row remove the same
    // record: the one the row shows, also in a shared bin.
    void deleteAndClearRemoveTheRecordOfTheRow_data()
    {
        QTest::addColumn<bool>("viaWindow");
        QTest::newRow("删除") << true;
        QTest::newRow("清空该库位") << false;
    }
    void deleteAndClearRemoveTheRecordOfTheRow()
    {
        QFETCH(bool, viaWindow);
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        if (viaWindow) {
            // Row 3 is B2's other goods, which shares B2 with 2008-02.
            openOnRow(f, app, 3, [&](QDialog *d) {
                QCOMPARE(shownOrderNo(d), kOtherGoodsOrderNo);
                click(d, "按钮删除");
            });
        } else {
            app.mainWindow()->orderView()->selectRow(3);
            // Clears the record of the selected row 3 through the main window command.
            clearSelectedBin(app);
        }
        // value(0) gives an empty record when no prompt was shown, so a missing prompt fails the
        // comparison instead of indexing out of range.
        QCOMPARE(f.fakes.dialogs.messages.value(0).text, QStringLiteral("是否决定删除B2中的订单？"));
        // The confirmation defaults to Cancel.
        QCOMPARE(f.fakes.dialogs.messages.value(0).defaultAnswer, platform::Answer::Cancel);
        QStringList orderNos;
        for (const OrderRecord &r : app.store().rows())
            orderNos << r.orderNo;
        // 2008-02 stays although it shares B2; only the other-goods record is removed.
        QCOMPARE(orderNos,
                 (QStringList{QStringLiteral("2008-01"), QStringLiteral("2008-02"), QStringLiteral("2008-03")}));
    }

    void failedSaveIsNotReportedAsSuccess()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        // The trigger is in place before the window opens.
        QVERIFY(failRemarksWrites(app.storePath()));
        bool stillOpen = false;
        openOnRow(f, app, 0, [&](QDialog *d) {
            click(d, "按钮修改");
            // The quantity is written too, so the check below shows whether it is undone with the
            // failing remarks write.
            testenv::child<QLineEdit>(d, "编辑框订单数量")->setText(QStringLiteral("99"));
            testenv::child<QPlainTextEdit>(d, "编辑框备注")->setPlainText(QStringLiteral("boom"));
            click(d, "按钮修改");
            // Requires both that the window is still shown and that it was not accepted.
            stillOpen = d->isVisible() && d->result() != QDialog::Accepted;
            click(d, "按钮取消");
        });
        QVERIFY(stillOpen);
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QVERIFY(f.fakes.dialogs.messages[0].text.startsWith(QStringLiteral("更新失败！")));
        QCOMPARE(f.fakes.dialogs.messages[0].title, QStringLiteral("警告"));
        QCOMPARE(app.store().rows().at(0).quantity, 10); // the earlier writes were undone too
        // A separate store opened on the same file shows that nothing reached the disk either.
        OrderStore other;
        other.open(app.storePath());
        QCOMPARE(other.rows().at(0).quantity, 10);
    }

    void balloon()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addFour(app);
        QLabel *tip = binBalloon(app);
        QVERIFY(tip);
        // The balloon lives on the second tab's widget.
        QCOMPARE(tip->parentWidget(), app.mainWindow()->tabs()->widget(1));
        app.orderCommands()->session().currentBin = QStringLiteral("B2");
        // The menu item shows the balloon for the session's current bin.
        testenv::findAction(app.mainWindow()->binMenu(), QStringLiteral("查看详情"))->trigger();
        // Every order of the shared bin, in store order, a pending one as "待定".
        QCOMPARE(tip->text(), QStringLiteral("区域号：B2\r\n"
                                             "订单号：2008-02  型号：VC2  数量：20  出货日期：2008年6月28日\r\n"
                                             "订单号：其他货物  型号：多种  数量：0  出货日期：待定\r\n"));
        QVERIFY(tip->isVisible());
        app.orderCommands()->session().currentBin = QStringLiteral("A1");
        // Calling showBinDetails directly fills the balloon the same way as the menu item.
        showBinDetails(app);
        QCOMPARE(tip->text(), QStringLiteral("区域号：A1\r\n"
                                             "订单号：2008-01  型号：VC1  数量：10  出货日期：2008年7月20日\r\n"));
        app.orderCommands()->session().currentBin = QStringLiteral("E12");
        // A bin with no record leaves the balloon text empty.
        showBinDetails(app);
        QVERIFY(tip->text().isEmpty());
    }
};

// Runs each slot in turn, with every _data slot feeding rows to the slot of the same name.
QTEST_MAIN(TestDetails)
#include "test_details.moc"
