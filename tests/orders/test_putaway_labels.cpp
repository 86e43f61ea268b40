// "建议库位" in the order entry window, and order labels: after storing and from the list menu.

#include "binview/map/orderstore.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderentry.h"
#include "binview/orders/putawaywindow.h"
#include "binview/shell/mainwindow.h"

#include "support/barcodereader.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace binview;

namespace {

// Builds a full Application whose dialog seam is this fixture's PdfPrintDialogs, so printed labels
// land in label.pdf in the run folder and can be read back; the main window is opened here because
// every test goes through its menus.
struct EntryFixture : testenv::BinviewFixture {
    EntryFixture()
    {
        // The seams are copied and the dialogs pointer is swapped before the Application is made,
        // since its constructor is where it receives them.
        platform::Seams seams = fakes.seams();
        seams.dialogs = &dialogs;
        dialogs.pdfPath = run.path(QStringLiteral("label.pdf"));
        app = std::make_unique<Application>(seams, run.dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
    }
    // Sets the session's current bin and then triggers "单一库位", so the entry window opens on that
    // bin; labelAfterStoring sees it again as "库位：D3" on the label.
    OrderEntryWindow *openSingle(const QString &bin)
    {
        app->orderCommands()->session().currentBin = bin;
        testenv::findAction(app->mainWindow()->binMenu(), QStringLiteral("单一库位"))->trigger();
        return orderEntryWindow(*app);
    }
    testenv::PdfPrintDialogs dialogs;
};

// Stops at the shorter of rows and the list's length, so asking for 3 rows of a 2-row list yields
// 2 strings and the comparison fails instead of reading a missing item.
QStringList column(QTreeWidget *list, int c, int rows)
{
    QStringList out;
    for (int i = 0; i < rows && i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

} // namespace

class TestPutawayLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The list follows the order typed and the units asked for, each row with its reason; a
    // double-click takes the bin, and the order is stored there.
    void suggestionTakesBin()
    {
        EntryFixture f;
        // The S-1 record already in C5 is what ranks C4, C6 and C3 first once S-1 is typed; the
        // first row's reason names C5 and a distance of one bin.
        testenv::addOrder(f.app->store(), QStringLiteral("S-1"), QStringLiteral("C5"), QStringLiteral("M"), 1, 39000,
                          0);
        OrderEntryWindow *w = f.openSingle(QStringLiteral("B8"));
        testenv::child<QLineEdit>(w, "编辑框输入订单号1")->setText(QStringLiteral("S-1"));
        testenv::child<QLineEdit>(w, "编辑框输入型号1")->setText(QStringLiteral("VC-2"));
        testenv::child<QLineEdit>(w, "编辑框输入数量1")->setText(QStringLiteral("5"));
        // The driver is queued before the button is clicked, because the click opens the list as a
        // modal dialog and the checks have to run while it is open.
        f.dialogs.modalDrivers.push_back([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("建议库位"));
            auto *list = testenv::child<QTreeWidget>(d, "列表建议库位");
            QCOMPARE(column(list, 0, 3),
                     (QStringList{QStringLiteral("C4"), QStringLiteral("C6"), QStringLiteral("C3")}));
            QCOMPARE(list->topLevelItem(0)->text(2),
                     QStringLiteral("同订单的货在C5，相距1个库位；单排库位，双排库位留给大批量"));
            // Two units: only double bins.
            testenv::child<QSpinBox>(d, "数字框所需单位")->setValue(2);
            // Changing the spin box re-ranks the open list: A1 and A2 lead, column 1 shows the 2
            // units, and 24 rows are offered.
            QCOMPARE(column(list, 0, 2), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
            QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("2"));
            QCOMPARE(list->topLevelItemCount(), 24);
            QTreeWidgetItem *a2 = list->topLevelItem(1);
            // A double-click as the mouse gives it: a click, then the second press.
            const QPoint at = list->visualItemRect(a2).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮建议库位1"), Qt::LeftButton);
        // The double-click closes the list and updates the window's bin, its title and the 加入
        // label together.
        QCOMPARE(w->bin(), QStringLiteral("A2"));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("A2")));
        QCOMPARE(testenv::child<QLabel>(w, "标签加入警告1")->text(), QStringLiteral("加入区域A2"));

        // Closing the list without a double-click keeps the bin.
        f.dialogs.modalDrivers.push_back([](QDialog *d) { d->reject(); });
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮建议库位1"), Qt::LeftButton);
        QCOMPARE(w->bin(), QStringLiteral("A2"));

        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新1"), Qt::LeftButton);
        QCOMPARE(f.app->store().rows().back().bin, QStringLiteral("A2"));
        QCOMPARE(f.dialogs.printDialogs, 0); // "打印订单标签" was not ticked
    }

    // "打印订单标签" ticked: once stored, the label of the new order is printed; its bars read
    // back as the order number.
    void labelAfterStoring()
    {
        // Reading barcodes and running pdftotext need external tools; without them the PDF cannot
        // be checked, so the test is skipped with the helper's reason.
        if (const QString missing = testenv::barcodeToolsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        EntryFixture f;
        OrderEntryWindow *w = f.openSingle(QStringLiteral("D3"));
        testenv::child<QLineEdit>(w, "编辑框输入订单号1")->setText(QStringLiteral("SO-2008-117"));
        testenv::child<QLineEdit>(w, "编辑框输入型号1")->setText(QStringLiteral("VC-9"));
        testenv::child<QLineEdit>(w, "编辑框输入数量1")->setText(QStringLiteral("240"));
        auto *box = testenv::child<QCheckBox>(w, "选择框打印订单标签1");
        QCOMPARE(box->text(), QStringLiteral("打印订单标签"));
        box->setChecked(true);
        f.dialogs.printAnswers = {true};
        QTest::mouseClick(testenv::child<QPushButton>(w, "按钮确认输入新1"), Qt::LeftButton);
        QCOMPARE(f.dialogs.printDialogs, 1);
        // readBarcodes gives each code as symbology and text; exactly one Code 128 carrying the
        // order number is expected.
        QCOMPARE(testenv::readBarcodes(f.dialogs.pdfPath), QStringList{QStringLiteral("CODE-128:SO-2008-117")});
        // pdftotext with "-" writes the page text to standard output, which toolOutput returns;
        // the new order was given no ship date and the label shows "待定".
        const QString text = testenv::toolOutput(QStringLiteral("pdftotext"), {f.dialogs.pdfPath, QStringLiteral("-")});
        for (const char *line : {"库位：D3", "型号：VC-9", "数量：240", "出货日期：待定"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
    }

    // From the list menu, on the selected row; no row selected says so; an order number a
    // Code 128 cannot carry is printed as text, and the clerk is told.
    void labelFromList()
    {
        if (const QString missing = testenv::barcodeToolsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        EntryFixture f;
        // A-77 gets a nonzero last argument and 订单七 a zero one; only the first label's ship-date
        // text is checked.
        testenv::addOrder(f.app->store(), QStringLiteral("A-77"), QStringLiteral("E4"), QStringLiteral("M1"), 8, 39000,
                          39010);
        testenv::addOrder(f.app->store(), QStringLiteral("订单七"), QStringLiteral("E5"), QStringLiteral("M2"), 9,
                          39000, 0);
        f.app->fullRefresh();
        MainWindow *mw = f.app->mainWindow();
        QAction *label = testenv::findAction(mw->listMenu(), QStringLiteral("打印订单标签"));
        QVERIFY(label);
        // With no row selected the action only shows the 请选择要相关项目 message.
        mw->orderView()->clearSelection();
        label->trigger();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("请选择要相关项目"));

        // Two accepted answers, one for each label printed below; the second is still printed
        // although its number cannot be a barcode.
        f.dialogs.printAnswers = {true, true};
        mw->orderView()->selectRow(0);
        label->trigger();
        QCOMPARE(testenv::readBarcodes(f.dialogs.pdfPath), QStringList{QStringLiteral("CODE-128:A-77")});
        QVERIFY(testenv::toolOutput(QStringLiteral("pdftotext"), {f.dialogs.pdfPath, QStringLiteral("-")})
                    .contains(QStringLiteral("出货日期：2006年10月20日")));

        mw->orderView()->selectRow(1);
        label->trigger();
        QCOMPARE(f.dialogs.messages.size(), 2);
        QVERIFY(f.dialogs.messages[1].text.startsWith(QStringLiteral("订单号“订单七”含有条码不能表示的字符")));
        // Both labels are written to the same pdfPath, so an empty barcode list shows the second
        // print replaced the first file and carried no code.
        QVERIFY(testenv::readBarcodes(f.dialogs.pdfPath).isEmpty());
    }
};

QTEST_MAIN(TestPutawayLabels)
#include "test_putaway_labels.moc"
