// Scan to find: a scanner types a code fast and ends with Enter, anywhere in the main window.

#include "binview/map/bins.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/scanfind.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/scanfield.h"

#include "support/testenv.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

using namespace binview;

namespace {

constexpr int kScannerDelay = 15; // milliseconds between keys, as a scanner types

struct ScanFixture : testenv::BinviewFixture {
    ScanFixture()
    {
        Application &a = start();
        testenv::addOrder(a.store(), QStringLiteral("4711"), QStringLiteral("B3"), QStringLiteral("VC1"), 10, 39000, 0);
        testenv::addOrder(a.store(), QStringLiteral("4712"), QStringLiteral("C5"), QStringLiteral("VC2"), 20, 39000, 0);
        testenv::addOrder(a.store(), QStringLiteral("4711"), QStringLiteral("C5"), QStringLiteral("VC1"), 30, 39000, 0);
        a.fullRefresh();
        window = a.mainWindow();
        window->show();
        window->activateWindow();
        field = testenv::child<ScanField>(window, "编辑框扫描");
    }
    // What a keyboard-wedge scanner does: the code key by key, then Enter, to whatever has the keys.
    void scan(QWidget *target, const QString &code)
    {
        QTest::keyClicks(target, code, Qt::NoModifier, kScannerDelay);
        QTest::keyClick(target, Qt::Key_Return, Qt::NoModifier, kScannerDelay);
    }
    MainWindow *window = nullptr;
    ScanField *field = nullptr;
};

} // namespace

class TestScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matching_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("bins");
        QTest::addColumn<int>("records");
        QTest::newRow("order in two bins") << "4711" << int(ScanMatch::Order) << QStringList{"B3", "C5"} << 2;
        QTest::newRow("blanks around") << " 4712 " << int(ScanMatch::Order) << QStringList{"C5"} << 1;
        QTest::newRow("shared bin") << "C5" << int(ScanMatch::Bin) << QStringList{"C5"} << 2;
        QTest::newRow("bin in lower case") << "b3" << int(ScanMatch::Bin) << QStringList{"B3"} << 1;
        QTest::newRow("free bin") << "E12" << int(ScanMatch::Bin) << QStringList{"E12"} << 0;
        QTest::newRow("order number's start is no order") << "471" << int(ScanMatch::Unknown) << QStringList{} << 0;
        QTest::newRow("no such bin") << "B18" << int(ScanMatch::Unknown) << QStringList{} << 0;
    }
    void matching()
    {
        QFETCH(QString, scanned);
        QFETCH(int, kind);
        QFETCH(QStringList, bins);
        QFETCH(int, records);
        ScanFixture f;
        const ScanMatch match = matchScan(f.app->queryView(), scanned);
        QCOMPARE(int(match.kind), kind);
        QCOMPARE(match.bins, bins);
        QCOMPARE(match.records, records);
    }

    // An order number scanned onto the map page: the list shows its orders, its bins flash on
    // the mini-map and stop after a while, outlined as a query's hits are.
    void orderScanned()
    {
        ScanFixture f;
        f.window->showPage(Page::ZoneB);
        f.scan(f.window->tabs(), QStringLiteral("4711"));
        QCOMPARE(f.field->text(), QStringLiteral("4711"));
        QCOMPARE(f.window->tabs()->currentIndex(), 0);
        QCOMPARE(f.field->flashingBins(), (QStringList{QStringLiteral("B3"), QStringLiteral("C5")}));
        OrderListModel *list = f.window->orderList();
        QCOMPARE(list->rowCount(), 2);
        QVERIFY(f.window->listNote()->text().contains(QStringLiteral("4711")));
        QVERIFY(f.window->statusLine()->text().contains(QStringLiteral("B3、C5")));
        BinTile *mini = f.window->miniTile(QStringLiteral("C5"));
        const bool first = mini->outlined();
        QTRY_VERIFY_WITH_TIMEOUT(mini->outlined() != first, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(f.field->flashingBins().isEmpty(), 5000);
        QVERIFY(mini->outlined());
        QVERIFY(!f.window->miniTile(QStringLiteral("B4"))->outlined());

        // The next scan replaces the code.
        f.scan(f.window->tabs(), QStringLiteral("4712"));
        QCOMPARE(f.field->text(), QStringLiteral("4712"));
        QCOMPARE(list->rowCount(), 1);
    }

    // A bin code opens its zone page, flashes the bin and shows its orders in the balloon.
    void binScanned()
    {
        ScanFixture f;
        f.scan(f.window->zoneTile(QStringLiteral("A1")), QStringLiteral("C5"));
        QCOMPARE(f.window->tabs()->currentIndex(), int(zonePage(u'C')));
        QCOMPARE(f.field->flashingBins(), QStringList{QStringLiteral("C5")});
        QLabel *balloon = binBalloon(*f.app);
        QVERIFY(balloon->isVisible());
        QVERIFY(balloon->text().startsWith(QStringLiteral("区域号：C5\r\n订单号：4712")));
        QVERIFY(balloon->text().contains(QStringLiteral("订单号：4711  型号：VC1  数量：30")));

        f.scan(f.window->tabs(), QStringLiteral("E12"));
        QCOMPARE(balloon->text(), QStringLiteral("区域号：E12\r\n空库位"));
        QCOMPARE(f.window->statusLine()->text(), QStringLiteral("库位 E12：空库位"));
    }

    // An unknown code says so and changes nothing; Ctrl+F puts the keys in the field; keys in
    // an edit box stay there.
    void unknownAndFocus()
    {
        ScanFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window));
        f.scan(f.window->tabs(), QStringLiteral("XYZ-9"));
        QCOMPARE(f.window->statusLine()->text(), QStringLiteral("“XYZ-9”不是库位号，也不是在库的订单号。"));
        QVERIFY(f.field->flashingBins().isEmpty());
        QCOMPARE(f.window->orderList()->rowCount(), 3);

        f.window->tabs()->setFocus();
        QTest::keySequence(f.window, QKeySequence(QStringLiteral("Ctrl+F")));
        QVERIFY(f.field->hasFocus());
        QCOMPARE(f.field->selectedText(), QStringLiteral("XYZ-9"));

        f.window->showPage(Page::Settings);
        auto *reminder = testenv::child<QPlainTextEdit>(f.window, "编辑框提醒");
        reminder->setFocus();
        reminder->clear();
        QTest::keyClicks(reminder, QStringLiteral("B3"), Qt::NoModifier, kScannerDelay);
        QCOMPARE(reminder->toPlainText(), QStringLiteral("B3"));
        QCOMPARE(f.field->text(), QStringLiteral("XYZ-9"));
    }
};

QTEST_MAIN(TestScan)
#include "test_scan.moc"
