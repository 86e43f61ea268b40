// The floor board: all zones with their colours, counts and earliest ship dates as the store
// holds them, following every stored order by itself, readable from across the hall, left by Esc.

#include "binview/map/bins.h"
#include "binview/map/orderrecord.h"
#include "binview/shell/floorboard.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"

#include "shell/mainwindowsupport.h"
#include "support/testenv.h"

#include <QLabel>
#include <QMenuBar>
#include <QTest>

using namespace binview;
using namespace mainwindowtest;

namespace {

QAction *boardAction(MainWindow *w)
{
    for (QAction *top : w->menuBar()->actions()) {
        if (QAction *a = top->menu() ? testenv::findAction(top->menu(), QStringLiteral("看板")) : nullptr)
            return a;
    }
    return nullptr;
}

} // namespace

class TestFloorBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The clock says 10:00 on 26 June 2008.
    void showsWhatTheStoreHolds()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        const double today = day(kToday);
        testenv::addOrder(app.store(), QStringLiteral("S1"), QStringLiteral("A3"), QStringLiteral("M"), 1, today,
                          today + 2);
        testenv::addOrder(app.store(), QStringLiteral("S2"), QStringLiteral("B8"), QStringLiteral("M"), 1, today, 0);
        testenv::addOrder(app.store(), QStringLiteral("S3"), QStringLiteral("B8"), QStringLiteral("M"), 1, today,
                          today + 10);
        testenv::addOrder(app.store(), QStringLiteral("S4"), QStringLiteral("C4"), QStringLiteral("M"), 1, today,
                          today - 1);
        testenv::addOrder(app.store(), QStringLiteral("S5"), QStringLiteral("E10"), QStringLiteral("M"), 1, today, 0);
        MainWindow *w = app.mainWindow();
        QAction *open = boardAction(w);
        QVERIFY(open);
        QCOMPARE(open->shortcut(), QKeySequence(Qt::Key_F11));
        open->trigger();
        FloorBoard *board = w->navigation()->board();
        QVERIFY(board && board->isVisible());

        struct Expected {
            const char *bin;
            QString word;
            int orders;
            QString ship;
        };
        const Expected expected[] = {{"A3", kRed, 1, "6月28日"},
                                     {"B8", kBlue, 2, "7月6日"},
                                     {"C4", kBlack, 1, "6月25日"},
                                     {"E10", kBlue, 1, "待定"},
                                     {"D1", kGreen, 0, ""}};
        for (const Expected &e : expected) {
            const BoardBin &bin = board->tile(QString::fromLatin1(e.bin))->bin();
            QCOMPARE(bin.word, e.word);
            QCOMPARE(bin.colour, wordColour(e.word));
            QCOMPARE(bin.orders, e.orders);
            QCOMPARE(bin.earliestShip, e.ship);
        }
        // Every bin of every zone is on the board at once, and the usage counts A3 twice.
        QString zones;
        for (const Bin &bin : bins()) {
            BoardTile *tile = board->tile(bin.code);
            QVERIFY(tile && tile->isVisible());
            if (!zones.contains(bin.zone))
                zones += bin.zone;
        }
        QCOMPARE(zones, kZoneLetters);
        QVERIFY2(board->usageLine()->text().contains(QStringLiteral("已经用库位：5库位")),
                 qPrintable(board->usageLine()->text()));
        QVERIFY(board->timeLine()->text().startsWith(QStringLiteral("2008年6月26日 10:00")));
    }

    // An order stored while the board is up shows without any command; so does its removal.
    void followsTheStore()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        app.mainWindow()->navigation()->floorBoard();
        FloorBoard *board = app.mainWindow()->navigation()->board();
        QCOMPARE(board->tile(QStringLiteral("B2"))->bin().orders, 0);
        OrderRecord order;
        order.orderNo = QStringLiteral("S9");
        order.bin = QStringLiteral("B2");
        order.model = QStringLiteral("M");
        order.quantity = 1;
        order.dateIn = day(kToday);
        order.shipDate = day(kToday) + 1;
        const std::optional<qint64> id = app.store().add(order);
        QVERIFY(id);
        QTRY_COMPARE(board->tile(QStringLiteral("B2"))->bin().orders, 1);
        QCOMPARE(board->tile(QStringLiteral("B2"))->bin().word, kRed);
        QVERIFY(board->usageLine()->text().contains(QStringLiteral("已经用库位：1库位")));
        QVERIFY(app.store().remove(*id) && app.store().purge());
        QTRY_COMPARE(board->tile(QStringLiteral("B2"))->bin().orders, 0);
        QCOMPARE(board->tile(QStringLiteral("B2"))->bin().word, kGreen);
    }

    // Bin codes are at least a fortieth of the screen high; the header and the legend stay clear
    // of the tiles, and every tile is on the screen. Esc leaves the board, the main window stays.
    void readableAndLeftByEsc()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        w->navigation()->floorBoard();
        FloorBoard *board = w->navigation()->board();
        for (const QSize &screen : {QSize(1920, 1080), QSize(1280, 720), QSize(800, 600)}) {
            board->resize(screen);
            int top = screen.height();
            for (const Bin &bin : bins()) {
                BoardTile *tile = board->tile(bin.code);
                QVERIFY(tile->textSize() * 40 >= screen.height());
                QVERIFY2(board->rect().contains(tile->geometry()), qPrintable(bin.code));
                top = std::min(top, tile->y());
            }
            for (QLabel *label : board->findChildren<QLabel *>())
                QVERIFY2(label->mapTo(board, QPoint(0, label->height())).y() <= top, qPrintable(label->text()));
        }
        QTest::keyClick(board, Qt::Key_Escape);
        QVERIFY(!board->isVisible());
        QVERIFY(w->isVisible());
        // Shown again, it shows what was stored meanwhile.
        testenv::addOrder(app.store(), QStringLiteral("S7"), QStringLiteral("C1"), QStringLiteral("M"), 1, day(kToday),
                          day(kToday) + 9);
        w->navigation()->floorBoard();
        QCOMPARE(board->tile(QStringLiteral("C1"))->bin().orders, 1);
    }
};

QTEST_MAIN(TestFloorBoard)
#include "test_floorboard.moc"
