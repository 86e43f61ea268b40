// The main window at any size: tiles, captions and boxes keep their proportions, nothing leaves
// the window, and the window opens no larger than the screen.

#include "binview/maintenance/maintenance.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"

#include "support/testenv.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <cmath>

using namespace binview;

namespace {

QRect inWindow(QWidget *w, QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

int scaled(int v, double s)
{
    return static_cast<int>(std::lround(v * s));
}

} // namespace

class TestWindowScale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapKeepsProportions_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("extraWidth"); // a window wider than the scale needs
        QTest::newRow("0.75") << 0.75 << 0;
        QTest::newRow("1") << 1.0 << 0;
        QTest::newRow("1.5") << 1.5 << 0;
        QTest::newRow("2") << 2.0 << 0;
        QTest::newRow("2, wider") << 2.0 << 300;
    }
    void mapKeepsProportions()
    {
        QFETCH(double, scale);
        QFETCH(int, extraWidth);
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        const double textAtOne = w->font().pointSizeF();
        w->resize(scaled(772, scale) + extraWidth, scaled(609, scale));
        QCOMPARE(w->scale(), scale);
        if (scale >= 1)
            QCOMPARE(w->font().pointSizeF(), textAtOne * scale);
        else
            QVERIFY(w->font().pointSizeF() < textAtOne * scale + 1e-9);

        for (const Bin &bin : bins()) {
            for (BinTile *tile : {w->zoneTile(bin.code), w->miniTile(bin.code)}) {
                QCOMPARE(tile->width(), scaled(bin.size.width(), scale));
                QCOMPARE(tile->height(), scaled(bin.size.height(), scale));
            }
        }
        // Tiles side by side stay side by side; the picture boxes keep their places.
        QCOMPARE(w->zoneTile(QStringLiteral("A2"))->x(), w->zoneTile(QStringLiteral("A1"))->geometry().right() + 1);
        QCOMPARE(w->zoneTile(QStringLiteral("E9"))->y(), w->zoneTile(QStringLiteral("E10"))->geometry().bottom() + 1);
        QCOMPARE(w->zoneTile(QStringLiteral("B8"))->parentWidget()->pos(),
                 QPoint(scaled(244, scale) + scaled(extraWidth, 0.5), scaled(120, scale)));
        QCOMPARE(w->miniTile(QStringLiteral("D1"))->parentWidget()->size(),
                 QSize(scaled(335 + 321, scale) - scaled(335, scale), scaled(304 + 180, scale) - scaled(304, scale)));

        // On every map page, each tile, caption and text box lies inside the window.
        for (Page page : {Page::Overview, Page::ZoneA, Page::ZoneB, Page::ZoneC, Page::ZoneD, Page::ZoneE}) {
            w->showPage(page);
            QWidget *shown = w->tabs()->currentWidget();
            QList<QWidget *> parts;
            for (QWidget *c : shown->findChildren<QWidget *>()) {
                if (qobject_cast<BinTile *>(c) || qobject_cast<QLabel *>(c) || qobject_cast<QPlainTextEdit *>(c))
                    parts.append(c);
            }
            QVERIFY(parts.size() > 10);
            for (QWidget *c : std::as_const(parts))
                QVERIFY2(w->rect().contains(inWindow(c, w)), qPrintable(c->objectName()));
        }
        // The picture of the map page is the page at its default size whatever the window's.
        w->showPage(Page::Overview);
        app.mainWindow()->miniTile(QStringLiteral("B8"))->setColour(packColour(255, 0, 0));
        const QImage picture = mapPagePicture(app);
        QCOMPARE(picture.size(), QSize(767, 509));
        // B8's mini-map tile: box at 335,153, the picture from 2,8 of the page.
        QCOMPARE(QColor(picture.pixel(QPoint(335 + 20, 153 + 40) - QPoint(2, 8))), QColor(255, 0, 0));
        QCOMPARE(QColor(picture.pixel(QPoint(335 + 60, 153 + 40) - QPoint(2, 8))), QColor(0, 255, 0));

        // The window buttons keep to the top right corner.
        auto *hide = w->findChild<QWidget *>(QStringLiteral("按钮托盘"));
        QVERIFY(w->width() - inWindow(hide, w).right() < scaled(12, scale));
    }

    // The window can be resized and maximised; its default size is the design size.
    void resizable()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        QCOMPARE(w->size(), QSize(772, 609));
        QVERIFY(w->minimumSize().width() <= 579 && w->minimumSize().height() <= 457);
        QVERIFY(w->maximumSize().width() > 2000);
    }

    // The window opens at the design size when it fits, grown for a larger desktop font, and
    // otherwise at the largest size of the same shape that the screen's free area holds.
    void startSize_data()
    {
        QTest::addColumn<QSize>("free");
        QTest::addColumn<double>("fontFactor");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("fits") << QSize(1918, 1009) << 1.0 << QSize(772, 609);
        QTest::newRow("small font") << QSize(1918, 1009) << 0.8 << QSize(772, 609);
        QTest::newRow("11pt") << QSize(1918, 1009) << 11 / 9.0 << QSize(943, 744);
        QTest::newRow("scaling 2 on 1080") << QSize(958, 500) << 1.0 << QSize(633, 500);
        QTest::newRow("narrow") << QSize(700, 1000) << 1.0 << QSize(700, 552);
        QTest::newRow("11pt, small screen") << QSize(958, 500) << 11 / 9.0 << QSize(633, 500);
    }
    void startSize()
    {
        QFETCH(QSize, free);
        QFETCH(double, fontFactor);
        QFETCH(QSize, expected);
        QCOMPARE(MainWindow::startSize(free, fontFactor), expected);
    }
};

QTEST_MAIN(TestWindowScale)
#include "test_windowscale.moc"
