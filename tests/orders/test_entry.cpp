// The bin menu's single entry: the order entry window's layout, its fields, typed dates and
// quantities, and its messages.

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

// Types each character as a key press carrying it, as a keyboard or input method would.
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as a press and a release carrying it as event text, so the widget's
    // key handling sees the same text an input method would deliver, not just a key code.
    for (QChar c : text) {
        // ASCII characters map to their upper-case code, which is Qt's key code for that key: 'x'
        // gives Qt::Key_X and '1' gives Qt::Key_1. Anything else, such as '箱' or the full-width
        // '１', gets Qt::Key_unknown, so only the event text carries it.
        const int key = c.unicode() < 128 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so the widget's text already holds this character when the
        // next one is sent.
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
}

} // namespace

// Every slot builds its own BinviewFixture and Application, so no store contents, session or
// windows carry over from one slot to the next.
class TestEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Opens the window the way a clerk does and checks its size, title, tab order, field names and
    // positions on both order pages, and what "取消" leaves behind.
    void windowLayoutAndTitle()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // The real way in: right-click on the tile, then the menu item.
        QTest::mouseClick(app.mainWindow()->zoneTile(QStringLiteral("B8")), Qt::RightButton);
        // The right-click alone records the bin in the session, before any menu item is chosen.
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("B8"));
        // The menu the right-click brought up is hidden, and its action is triggered directly, as
        // a click on it would do.
        app.mainWindow()->binMenu()->hide();
        testenv::findAction(app.mainWindow()->binMenu(), QStringLiteral("单一库位"))->trigger();

        OrderEntryWindow *w = orderEntryWindow(app);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        // Fixed pixel sizes and positions are part of the checked layout, so moving a widget in
        // the window breaks these comparisons.
        QCOMPARE(w->size(), QSize(374, 438));
        QCOMPARE(w->windowTitle(), QStringLiteral("请输入新入订单情况! 当前加入区域为:B8"));
        // Index 0 is the page whose tab reads "单一库位", the same text as the menu item used.
        QCOMPARE(w->pages()->currentIndex(), 0);
        QStringList tabs;
        for (int i = 0; i < w->pages()->count(); ++i)
            tabs << w->pages()->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("单一库位"), QStringLiteral("批量库位"),
                                    QStringLiteral("其他(杂物或合库情况)")}));
        // Both warning labels name the bin the window was opened for, not a fixed text.
        QCOMPARE(testenv::child<QLabel>(w, "标签加入警告1")->text(), QStringLiteral("加入区域B8"));
        QCOMPARE(testenv::child<QLabel>(w, "标签加入警告")->text(), QStringLiteral("加入区域B8"));
        // The single page (index 0) uses the suffix "1" and the batch page (index 1) uses none.
        // For example, "编辑框输入订单号1" is the order number on page 0 and "编辑框输入订单号" is the one on page
        // 1.
        for (const char *suffix : {"1", ""}) {
            const QString s = QString::fromUtf8(suffix);
            QWidget *page = w->pages()->widget(s.isEmpty() ? 1 : 0);
            for (const QString &name :
                 {QStringLiteral("编辑框输入订单号"), QStringLiteral("编辑框输入型号"),
                  QStringLiteral("编辑框输入数量"), QStringLiteral("编辑框输入备注"), QStringLiteral("日期框入库时间"),
                  QStringLiteral("日期框出货时间"), QStringLiteral("按钮确认输入新"), QStringLiteral("按钮取消输入新")})
                QVERIFY2(page->findChild<QWidget *>(name + s), qPrintable(name + s));
            // Both pages share one layout: the same position for the order number, the same
            // confirm row and the same remarks height.
            QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("编辑框输入订单号") + s)->pos(), QPoint(140, 41));
            QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("按钮确认输入新") + s)->y(), 315);
            QCOMPARE(page->findChild<QPlainTextEdit *>(QStringLiteral("编辑框输入备注") + s)->height(), 48);
            auto *pending = page->findChild<QRadioButton *>(QStringLiteral("单选框待定") + s);
            QCOMPARE(pending->text(), QStringLiteral("出货日期待定"));
            // "出货日期待定" starts checked on each page, so a ship date is only taken once "已定" is
            // chosen.
            QVERIFY(pending->isChecked());
            QCOMPARE(page->findChild<QRadioButton *>(QStringLiteral("单选框已定") + s)->text(),
                     QStringLiteral("出货日期已定"));
        }
        // The third page has no suffix pair: its details box and its own pending radio ("单选框待定其他")
        // are looked up once for the whole window.
        QCOMPARE(testenv::child<QPlainTextEdit>(w, "编辑框输入详情")->height(), 111);
        QVERIFY(testenv::child<QRadioButton>(w, "单选框待定其他")->isChecked());

        // "取消" closes without storing or changing state.
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮取消输入新1"), Qt::LeftButton);
        // After "取消" the window can no longer be found, so it is closed rather than hidden.
        QVERIFY(!orderEntryWindow(app));
        // Cancelling keeps the session's bin. A confirmed single entry clears it, as the next test
        // shows.
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("B8"));
        QCOMPARE(app.store().count(), 0);
    }

    // A dialog of the main window for the window manager (WM_TRANSIENT_FOR: it stays above the
    // map), yet not modal: the map still takes right-clicks while it is open.
    void belongsToTheMainWindowWithoutBlockingIt()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *main = app.mainWindow();
        // The main window must be shown and exposed so that both windows have native handles to
        // compare.
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTest::mouseClick(main->zoneTile(QStringLiteral("B8")), Qt::RightButton);
        main->binMenu()->hide();
        testenv::findAction(main->binMenu(), QStringLiteral("单一库位"))->trigger();
        OrderEntryWindow *w = orderEntryWindow(app);
        QVERIFY(w && w->isVisible());
        // Qt::Dialog together with the transient parent below is what keeps the window above the
        // map.
        QCOMPARE(w->windowType(), Qt::Dialog);
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), main->windowHandle());
        QCOMPARE(w->windowModality(), Qt::NonModal);
        // No modal widget is active, so input to the main window is not blocked.
        QVERIFY(!QApplication::activeModalWidget());
        // The map still takes a right-click while the window is open, and it moves the session's
        // bin to C2.
        QTest::mouseClick(main->zoneTile(QStringLiteral("C2")), Qt::RightButton);
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("C2"));
        main->binMenu()->hide();
        // The same window survives the new right-click; it is neither replaced nor closed.
        QCOMPARE(orderEntryWindow(app), w);
    }

    // Remarks (and other goods' details) take at most kRemarksMaxLength characters: what is
    // pasted beyond is not taken, so every export holds them.
    void remarksLimit()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // trigger is given the bin and the menu text to use.
        trigger(app, QStringLiteral("B5"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        // The three boxes are the single page's remarks, the batch page's remarks and the other
        // goods details. One limit holds for all of them.
        for (const char *name : {"编辑框输入备注1", "编辑框输入备注", "编辑框输入详情"}) {
            auto *box = testenv::child<QPlainTextEdit>(w, name);
            // This fills each box to one character below the limit.
            box->insertPlainText(QString(kRemarksMaxLength - 1, u'备'));
            // Only '注' fits, so '超' is dropped. The pasted text is cut to the room left rather
            // than refused whole.
            box->insertPlainText(QStringLiteral("注超"));
            QCOMPARE(box->toPlainText(), QString(kRemarksMaxLength - 1, u'备') + u'注');
            // A typed key at full length is refused, and the length stays at the limit.
            typeText(box, QStringLiteral("x"));
            QCOMPARE(box->toPlainText().size(), kRemarksMaxLength);
            // The copy returned by textCursor() still edits the box's document. Its position is
            // the end of the text, so this removes the '注'.
            box->textCursor().deletePreviousChar(); // room again
            typeText(box, QStringLiteral("y"));
            QCOMPARE(box->toPlainText(), QString(kRemarksMaxLength - 1, u'备') + u'y');
            QVERIFY(box->toolTip().contains(QString::number(kRemarksMaxLength)));
        }
        // fillOrderPage takes the page suffix, order number, model and quantity text in that
        // order, as its later uses show.
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("1"));
        w->confirmSingle();
        QCOMPARE(records(app).size(), 1);
        // The single page's remarks, at exactly kRemarksMaxLength characters, are stored whole.
        QCOMPARE(records(app).value(0).remarks.size(), kRemarksMaxLength);
    }

    void singleEntryMissingFieldThenComplete()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        app.orderCommands()->session().batch.orderNo =
            QStringLiteral("OLD"); // a batch in progress ends with a single entry
        app.orderCommands()->session().batch.model = QStringLiteral("M");
        trigger(app, QStringLiteral("B8"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        // The quantity is left empty so that the first confirm finds a missing field.
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("2008001"), QStringLiteral("VC-7"), QString());
        testenv::child<QDateEdit>(w, "日期框入库时间1")->setDate(QDate(2008, 6, 20));
        testenv::child<QDateEdit>(w, "日期框出货时间1")->setDate(QDate(2008, 6, 28));
        // With "已定" chosen, the ship date box's value is used.
        testenv::child<QRadioButton>(w, "单选框已定1")->setChecked(true);
        testenv::child<QPlainTextEdit>(w, "编辑框输入备注1")->setPlainText(QStringLiteral("加急"));

        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新1"), Qt::LeftButton);
        // Exactly one warning appears, and nothing is stored or closed.
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QVERIFY(
            sameMessage(f.fakes.dialogs.messages[0], QStringLiteral("请将各项信息输入完整！"), QStringLiteral("警告")));
        QCOMPARE(app.store().count(), 0);
        QCOMPARE(orderEntryWindow(app), w); // still open with its contents
        QCOMPARE(testenv::child<QLineEdit>(w, "编辑框输入订单号1")->text(), QStringLiteral("2008001"));

        testenv::child<QLineEdit>(w, "编辑框输入数量1")->setText(QStringLiteral("30"));
        // While the success box is up the map already shows the order.
        QString colourDuringMessage;
        // onMessage runs while the message is up, so the colour captured here shows whether the
        // map changed before the success box.
        f.fakes.dialogs.onMessage = [&](const MessageRecord &) {
            colourDuringMessage = testenv::colourOf(app, QStringLiteral("B8"));
        };
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新1"), Qt::LeftButton);
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        QVERIFY(
            sameMessage(f.fakes.dialogs.messages[1], QStringLiteral("加入成功！请继续加入！"), QStringLiteral("提示")));
        // The colour name captured mid-message is "红色", the same colour the tile holds afterwards.
        QCOMPARE(colourDuringMessage, QStringLiteral("红色"));
        QVERIFY(!orderEntryWindow(app));

        const QList<Rec> rs = records(app);
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0].no, QStringLiteral("2008001"));
        QCOMPARE(rs[0].bin, QStringLiteral("B8"));
        QCOMPARE(rs[0].model, QStringLiteral("VC-7"));
        QCOMPARE(rs[0].qty, 30);
        QCOMPARE(rs[0].in, day(QDate(2008, 6, 20)));
        QCOMPARE(rs[0].ship, day(QDate(2008, 6, 28)));
        QCOMPARE(rs[0].remarks, QStringLiteral("加急"));
        // The tile's packed colour is 255, 0, 0, which matches the colour name recorded during the
        // message.
        QCOMPARE(app.mainWindow()->zoneTile(QStringLiteral("B8"))->colour(), packColour(255, 0, 0));
        // Success clears the bin and the batch's order number and model. The entered quantity, 30,
        // is left in the session's batch.
        QVERIFY(app.orderCommands()->session().currentBin.isEmpty());
        QVERIFY(app.orderCommands()->session().batch.orderNo.isEmpty());
        QVERIFY(app.orderCommands()->session().batch.model.isEmpty());
        QCOMPARE(app.orderCommands()->session().batch.quantity, 30);
        // The new order is listed at once.
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 1);
        QCOMPARE(app.mainWindow()->orderList()->cell(0, 0), QStringLiteral("2008001"));

        // A bin holds several orders: the single entry makes no test of the bin.
        trigger(app, QStringLiteral("B8"), "单一库位");
        w = orderEntryWindow(app);
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("2008002"), QStringLiteral("VC-8"), QStringLiteral("5"));
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新1"), Qt::LeftButton);
        QCOMPARE(f.fakes.dialogs.messages.size(), 3);
        QVERIFY(
            sameMessage(f.fakes.dialogs.messages[2], QStringLiteral("加入成功！请继续加入！"), QStringLiteral("提示")));
        QCOMPARE(records(app).size(), 2);
        // The second record also sits in B8, beside the first.
        QCOMPARE(records(app)[1].bin, QStringLiteral("B8"));
    }

    void pendingShipDateIgnoresTheBox()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // This test uses a fresh bin, C3, with no orders.
        trigger(app, QStringLiteral("C3"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("1"));
        // A ship date is set, but "待定" stays checked from its default.
        testenv::child<QDateEdit>(w, "日期框出货时间1")->setDate(QDate(2008, 6, 27));
        w->confirmSingle();
        // With "待定" checked, the stored ship date is platform::kEmptyDate, whatever the box shows.
        QCOMPARE(records(app).value(0).ship, platform::kEmptyDate);
        // The pending order shows as "蓝色", unlike the dated order's "红色" above.
        QCOMPARE(testenv::colourOf(app, QStringLiteral("C3")), QStringLiteral("蓝色"));
        refreshOrderList(app);
        // Column 5 of the refreshed list reads "待定" for an empty ship date.
        QCOMPARE(app.mainWindow()->orderList()->cell(0, 5), QStringLiteral("待定"));
    }

    // A ship date typed with digits is stored as typed; a text that is not a date is named in a
    // message and nothing is stored (never another date in its place).
    void typedShipDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored"); // invalid: refused
        QTest::newRow("dashes") << QStringLiteral("2026-12-14") << QDate(2026, 12, 14);
        QTest::newRow("slashes") << QStringLiteral("2026/12/14") << QDate(2026, 12, 14);
        QTest::newRow("eight digits") << QStringLiteral("20261214") << QDate(2026, 12, 14);
        // Single-digit month and day are read as January 5.
        QTest::newRow("short month and day") << QStringLiteral("2026-1-5") << QDate(2026, 1, 5);
        QTest::newRow("year month day") << QStringLiteral("2026年12月14日") << QDate(2026, 12, 14);
        // February 30 is refused rather than rolled over into March.
        QTest::newRow("no such day") << QStringLiteral("2026-02-30") << QDate();
        // Without a year the text is refused.
        QTest::newRow("not a date") << QStringLiteral("12/14") << QDate();
        // Seven digits are not read as a date.
        QTest::newRow("seven digits") << QStringLiteral("2026121") << QDate();
    }
    void typedShipDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        testenv::BinviewFixture f;
        Application &app = f.start();
        trigger(app, QStringLiteral("B3"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("5"));
        // The mouse click on "已定" is what makes the typed ship date count.
        QTest::mouseClick(testenv::child<QRadioButton>(w, "单选框已定1"), Qt::LeftButton);
        auto *box = testenv::child<QDateEdit>(w, "日期框出货时间1");
        // The date edit's inner line edit is read to see the raw text, which may not be a valid
        // date.
        QLineEdit *text = box->findChild<QLineEdit *>();
        QVERIFY(text);
        // Over the whole text, as a clerk types after Ctrl+A.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // The whole text is selected, so the typed characters replace it.
        QCOMPARE(text->selectedText(), text->text());
        // The keys go to the QDateEdit itself, as a real keyboard's would.
        typeText(box, typed);
        // Enter keeps what was typed too: the last date put back would be stored in its place.
        QTest::keyClick(box, Qt::Key_Return);
        // A refused text is still shown as typed after Enter, not reverted or fixed up.
        if (!stored.isValid())
            QCOMPARE(text->text(), typed);
        // Tab goes on to the next field; leaving the box keeps what was typed.
        w->show();
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(!box->hasFocus());
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // A FocusOut is also sent by hand, so the box's leaving handling runs whether or not one
        // was delivered.
        QCoreApplication::sendEvent(box, &out);
        if (!stored.isValid())
            QCOMPARE(text->text(), typed);
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新1"), Qt::LeftButton);
        if (stored.isValid()) {
            QCOMPARE(records(app).size(), 1);
            QCOMPARE(records(app).value(0).ship, day(stored));
        } else {
            QCOMPARE(app.store().count(), 0);
            QCOMPARE(f.fakes.dialogs.messages.size(), 1);
            // The message quotes the text through %1. For example, "12/14" gives
            // "出货日期“12/14”不是有效的日期！" followed by the example line.
            QCOMPARE(f.fakes.dialogs.messages[0].text,
                     QStringLiteral("出货日期“%1”不是有效的日期！\r\n请输入如 2026-12-14 的日期。").arg(typed));
            // A refused date keeps the window open for correction.
            QVERIFY(orderEntryWindow(app));
        }
    }

    // The arrow keys still step the part of the date under the cursor.
    void arrowsStepThePartUnderTheCursor()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        trigger(app, QStringLiteral("B3"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        auto *box = testenv::child<QDateEdit>(w, "日期框入库时间1");
        // The date starts at 2008-06-26.
        box->setDate(QDate(2008, 6, 26));
        QLineEdit *text = box->findChild<QLineEdit *>();
        box->setFocus();
        // Two characters before the end lies in the day section of this format, so Up steps 26 to
        // 27.
        text->setCursorPosition(text->text().size() - 2); // in the day
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->date(), QDate(2008, 6, 27));
        // Position 1 lies in the year, so Up steps 2008 to 2009 and keeps the day at 27.
        text->setCursorPosition(1); // in the year
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->date(), QDate(2009, 6, 27));
    }

    // Blanks only are no order number or model; a ship date before the date in is asked about.
    void blankFieldsAndShipDateBeforeDateIn()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        trigger(app, QStringLiteral("B4"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        // The order number is two ASCII spaces, and the model is one ideographic space (U+3000).
        // Each counts as empty.
        for (const auto &[no, model] : {std::pair{QStringLiteral("  "), QStringLiteral("M")},
                                        std::pair{QStringLiteral("N"), QStringLiteral("\u3000")}}) {
            fillOrderPage(w, QStringLiteral("1"), no, model, QStringLiteral("5"));
            w->confirmSingle();
            QVERIFY(sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("请将各项信息输入完整！"),
                                QStringLiteral("警告")));
        }
        QCOMPARE(app.store().count(), 0);
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("5"));
        testenv::child<QDateEdit>(w, "日期框入库时间1")->setDate(QDate(2008, 6, 20));
        // The ship date of 6-19 falls a day before the date in of 6-20, and "已定" makes it count.
        testenv::child<QDateEdit>(w, "日期框出货时间1")->setDate(QDate(2008, 6, 19));
        testenv::child<QRadioButton>(w, "单选框已定1")->setChecked(true);
        // The queued answer makes the first question return Cancel.
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        w->confirmSingle();
        QVERIFY(sameMessage(f.fakes.dialogs.messages.last(), QStringLiteral("出货日期早于入库日期，是否继续？"),
                            QStringLiteral("提示")));
        // The question offers OK and Cancel, and Cancel stores nothing and keeps the window open.
        QCOMPARE(f.fakes.dialogs.messages.last().buttons, platform::Buttons::OkCancel);
        QCOMPARE(app.store().count(), 0);
        QVERIFY(orderEntryWindow(app));
        w->confirmSingle(); // OK this time
        // The earlier ship date is stored as entered once the clerk goes on.
        QCOMPARE(records(app).value(0).ship, day(QDate(2008, 6, 19)));
    }

    // Esc closes the window like "取消".
    void escapeCloses()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        trigger(app, QStringLiteral("B4"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        // Escape is sent to a field inside the window, not to the window itself.
        QTest::keyClick(testenv::child<QLineEdit>(w, "编辑框输入订单号1"), Qt::Key_Escape);
        QVERIFY(!orderEntryWindow(app));
        QCOMPARE(app.store().count(), 0);
    }

    // Only "-" and digits can be typed, full-width digits as narrow ones; what is stored must be
    // a positive whole number, anything else is refused with a message, not stored as another
    // number.
    void quantityInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored"); // 0: refused
        // Minus and digits pass the typing filter, so "-12" is shown as typed, yet it is refused
        // on confirm as not positive.
        QTest::newRow("digits and minus typed") << QStringLiteral("-12") << QString() << QStringLiteral("-12") << 0;
        // Letters, '箱' and the full-width 'Ｘ' are dropped, and the full-width '３' becomes '3',
        // which leaves "123".
        QTest::newRow("letters and 箱 typed")
            << QStringLiteral("1a2箱Ｘ３") << QString() << QStringLiteral("123") << 123;
        QTest::newRow("full-width typed") << QStringLiteral("１２") << QString() << QStringLiteral("12") << 12;
        // Zero passes the filter and is refused on confirm.
        QTest::newRow("zero typed") << QStringLiteral("0") << QString() << QStringLiteral("0") << 0;
        // Pasting converts full-width digits as typing does.
        QTest::newRow("pasted full-width") << QString() << QStringLiteral("１２") << QStringLiteral("12") << 12;
        // A paste is not stripped to digits: "12箱" stays, and confirm refuses it instead of
        // storing 12.
        QTest::newRow("pasted 12箱") << QString() << QStringLiteral("12箱") << QStringLiteral("12箱") << 0;
        QTest::newRow("pasted 箱") << QString() << QStringLiteral("箱") << QStringLiteral("箱") << 0;
    }
    void quantityInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        testenv::BinviewFixture f;
        Application &app = f.start();
        trigger(app, QStringLiteral("A2"), "单一库位");
        OrderEntryWindow *w = orderEntryWindow(app);
        fillOrderPage(w, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("M"), QString());
        // The single and batch quantity boxes get the same input and must show the same text.
        for (const char *name : {"编辑框输入数量1", "编辑框输入数量"}) {
            QLineEdit *box = testenv::child<QLineEdit>(w, name);
            // Each box is emptied first, so the shown text comes only from this row's input.
            box->clear();
            if (!typed.isEmpty())
                typeText(box, typed);
            if (!pasted.isEmpty()) {
                // The clipboard is set first, and then Ctrl+V pastes from it.
                QGuiApplication::clipboard()->setText(pasted);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            }
            QCOMPARE(box->text(), shown);
        }
        QTest::keyClick(testenv::child<QLineEdit>(w, "编辑框输入数量1"), Qt::Key_Backspace);
        // Backspace still edits the filtered text normally. For example, "123" becomes "12".
        QCOMPARE(testenv::child<QLineEdit>(w, "编辑框输入数量1")->text(), shown.chopped(1));
        // The shown text is restored before confirming, so the stored or refused value matches the
        // shown column.
        testenv::child<QLineEdit>(w, "编辑框输入数量1")->setText(shown);
        w->confirmSingle();
        // A row's stored value of 0 means the refusal path, with one warning and the window kept.
        if (stored > 0) {
            QCOMPARE(records(app).value(0).qty, stored);
        } else {
            QCOMPARE(app.store().count(), 0);
            QCOMPARE(f.fakes.dialogs.messages.size(), 1);
            QVERIFY(
                sameMessage(f.fakes.dialogs.messages[0], QStringLiteral("数量请输入正整数！"), QStringLiteral("警告")));
            QVERIFY(orderEntryWindow(app));
        }
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot. A slot ending in _data supplies
// the rows for the slot of the same name.
QTEST_MAIN(TestEntry)
#include "test_entry.moc"
