// The main window and its tiles, menus, pages and fonts, and the exit confirmation.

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

#include <functional>

#include <sys/stat.h>

using namespace binview;
using namespace mainwindowtest;

namespace {

QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void structure()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(772, 609));
        QVERIFY(!w->windowIcon().isNull());
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("仓库库位管理系统   Brenmark出品 官方网站")));
        QTabWidget *tabs = w->findChild<QTabWidget *>(QStringLiteral("选择夹"));
        QVERIFY(tabs);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles.append(tabs->tabText(i));
        QCOMPARE(titles, (QStringList{"仓库总图", "A", "B", "C", "D", "E", "订单查询", "订单汇总", "短期预警",
                                      "系统设置", ""}));
        QCOMPARE(tabs->currentIndex(), 10); // the welcome page first

        for (const char *name : {"编辑框AQ", "编辑框BQ", "编辑框CQ", "编辑框DQ", "编辑框EQ"}) {
            auto *box = w->findChild<QPlainTextEdit *>(QString::fromUtf8(name));
            QVERIFY2(box, name);
            QCOMPARE(box->size(), QSize(736, 117));
        }
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("饼形图")));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("透明标签库位总览信息")));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("透明标签今日信息")));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("按钮刷新"))->text(), QStringLiteral("刷新显示"));
        QCOMPARE(w->todayBox()->objectName(), QStringLiteral("日期框今日"));
        QCOMPARE(w->todayBox()->date(), f.fakes.clock.time.date());
        QCOMPARE(w->todayValue(), f.fakes.clock.time); // keeps the time of day of the opening

        QCOMPARE(menuTexts(w->binMenu()), (QStringList{"", "-", "查看详情", "-", "加入订单", "-", "批量加入(&J)",
                                                       "结束批量加", "-", "查找空库位"}));
        QCOMPARE(menuTexts(w->listMenu()), (QStringList{"订单明细", "-", "查询", "-", "清空该库位", "-", "显示全部",
                                                        "-", "导出Excel", "导出CSV", "打印订单", "打印订单标签"}));
        QVERIFY(testenv::findAction(w->binMenu(), QStringLiteral("订单设置")));
        QVERIFY(testenv::findAction(w->listMenu(), QStringLiteral("查询合库信息(&H)")));
    }

    void tiles()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        QCOMPARE(bins().size(), 63);
        int units = 0;
        for (const Bin &bin : bins()) {
            units += bin.units;
            auto *tile = w->findChild<BinTile *>(QStringLiteral("画板") + bin.code);
            QVERIFY2(tile, qPrintable(bin.code));
            QCOMPARE(tile->property("tag").toString(), bin.code);
            QCOMPARE(tile->size(), bin.size);
            QCOMPARE(tabsPageOf(w, tile), int(zonePage(bin.zone)));
            BinTile *mini = w->miniTile(bin.code);
            QCOMPARE(mini->objectName(), miniTileName(bin.code));
            QCOMPARE(tabsPageOf(w, mini), 0);
        }
        QCOMPARE(units, kCapacity);
        QVERIFY(w->findChild<BinTile *>(QStringLiteral("画板B7z")));
        QVERIFY(w->findChild<BinTile *>(QStringLiteral("画板B8Z")));
        QVERIFY(w->findChild<BinTile *>(QStringLiteral("画板E12Z")));

        // Group boxes sit where the floor plan puts them; E9 is the lowest of its column.
        QCOMPARE(w->zoneTile(QStringLiteral("A1"))->parentWidget()->geometry(), QRect(63, 25, 640, 120));
        QCOMPARE(w->zoneTile(QStringLiteral("B8"))->parentWidget()->geometry(), QRect(244, 120, 400, 60));
        QCOMPARE(w->zoneTile(QStringLiteral("E12"))->geometry(), QRect(0, 0, 60, 40));
        QCOMPARE(w->zoneTile(QStringLiteral("E9"))->geometry(), QRect(0, 120, 60, 40));
        QCOMPARE(w->zoneTile(QStringLiteral("A16"))->geometry(), QRect(600, 0, 40, 120));
        QCOMPARE(w->miniTile(QStringLiteral("E1"))->geometry(), QRect(0, 120, 40, 60));
        QCOMPARE(w->miniTile(QStringLiteral("D1"))->parentWidget()->geometry(), QRect(335, 304, 321, 180));
        QCOMPARE(w->miniTile(QStringLiteral("E9"))->geometry(), QRect(0, 120, 60, 40));
    }

    void rightClickSelectsBin()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        w->showPage(Page::ZoneE);
        QTest::mouseClick(w->zoneTile(QStringLiteral("E9")), Qt::RightButton);
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("E9"));
        QVERIFY(w->binMenu()->isVisible());
        // The menu's first line names the bin and cannot be chosen.
        QCOMPARE(w->binMenu()->actions().first()->text(), QStringLiteral("库位 E9"));
        QVERIFY(!w->binMenu()->actions().first()->isEnabled());
        w->binMenu()->hide(); // dismissed: the bin stays selected
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("E9"));

        QTest::mouseClick(w->zoneTile(QStringLiteral("E10")), Qt::LeftButton);
        w->showPage(Page::Overview);
        QTest::mouseClick(w->miniTile(QStringLiteral("B8")), Qt::RightButton);
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("E9"));
        QVERIFY(!w->binMenu()->isVisible());
    }

    // Shown again unchanged (a zone switch), the box shows the picture it kept: the text is not
    // drawn again, and the picture is what drawing it would give. A change of the text, the place
    // or the selection draws it anew.
    void zoneTextBoxShowsItsPictureAgain()
    {
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("   B%1：  SO-%2").arg(i % 17 + 1).arg(i);
        ZoneTextBox box;
        box.resize(300, 117);
        box.setZoneText(text);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCoreApplication::processEvents(); // the picture is kept once the painting is done
        const QImage drawn = box.viewport()->grab().toImage();
        const auto drawingsAfter = [&box](const std::function<void()> &change) {
            const int before = box.textDrawings();
            change();
            box.viewport()->repaint();
            QCoreApplication::processEvents();
            return box.textDrawings() - before;
        };
        QCOMPARE(drawingsAfter([&] {
                     box.hide();
                     box.show();
                 }),
                 0);
        QCOMPARE(box.viewport()->grab().toImage(), drawn);
        QVERIFY(drawingsAfter([&] { box.verticalScrollBar()->setValue(3); }) > 0);
        QVERIFY(drawingsAfter([&] { box.selectAll(); }) > 0);
        QVERIFY(drawingsAfter([&] { box.setZoneText(text.mid(5)); }) > 0);
        QVERIFY(drawingsAfter([&] { box.resize(280, 117); }) > 0);
        QCOMPARE(drawingsAfter([] {}), 0);
        const QImage now = box.viewport()->grab().toImage();
        box.setFont(QFont(box.font().family(), box.font().pointSize() + 3));
        QVERIFY(drawingsAfter([] {}) > 0);
        QVERIFY(box.viewport()->grab().toImage() != now);
    }

    // A zone's text can be long: the box holds the part near what is shown and the rest follows
    // as the clerk scrolls; the text itself and what is copied are whole.
    void zoneTextBoxHoldsWhatIsShown()
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("   B%1：  SO-%2").arg(i % 17 + 1).arg(i);
        ZoneTextBox box;
        box.resize(736, 117);
        box.setZoneText(text);
        QCOMPARE(box.heldLength(), 0); // not on screen yet
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.zoneText(), text);
        QVERIFY(box.heldLength() > 0 && box.heldLength() < text.size() / 10);
        QCOMPARE(box.toPlainText(), text.left(box.heldLength()));
        // Enough to page down without waiting.
        QVERIFY(box.verticalScrollBar()->maximum() >= box.verticalScrollBar()->pageStep());

        // Scrolling to the end brings in the rest, a part at a time.
        QScrollBar *bar = box.verticalScrollBar();
        for (int step = 0; step < 100 && box.heldLength() < text.size(); ++step) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(box.toPlainText(), text);

        // A new text starts at the top again; select-all copies all of it.
        const QString other = text.mid(13);
        box.setZoneText(other);
        QCOMPARE(bar->value(), 0);
        QVERIFY(box.heldLength() < other.size());
        box.selectAll();
        box.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), other);

        // A text that goes on from the part held (an order added at the end) keeps that part
        // and, as any new text, shows from the top.
        bar->setValue(bar->maximum() / 2);
        const qsizetype held = box.heldLength();
        const QString longer = other + QStringLiteral("   B1：  X");
        box.setZoneText(longer);
        QCOMPARE(box.zoneText(), longer);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(box.heldLength(), held);
        QCOMPARE(box.toPlainText(), longer.left(box.heldLength()));

        // Letting go of the old text before the next (as before texts made anew) keeps only the
        // part held, and changes nothing of the above.
        box.releaseText();
        QCOMPARE(box.zoneText(), longer.left(held));
        const QString longest = longer + QStringLiteral("   B2：  Y");
        box.setZoneText(longest);
        QCOMPARE(box.zoneText(), longest);
        QCOMPARE(box.heldLength(), held);
        QCOMPARE(box.toPlainText(), longest.left(held));
        box.releaseText();
        box.setZoneText(other);
        QCOMPARE(box.zoneText(), other);
        QCOMPARE(box.toPlainText(), other.left(box.heldLength()));
    }

    void exitConfirmation()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        w->showPage(Page::ZoneC);
        app.orderCommands()->session().currentBin = QStringLiteral("C3");
        // Something for the colour pass to write, added after the start.
        testenv::addOrder(app.store(), QStringLiteral("SO"), QStringLiteral("C3"), {}, 1, day(kToday),
                          day(kToday.addDays(1)));

        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        app.confirmAndExit();
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const platform::testing::MessageRecord &box = f.fakes.dialogs.messages.first();
        QCOMPARE(box.text, QStringLiteral("是否决定退出系统?"));
        QCOMPARE(box.title, QStringLiteral("欢迎使用仓库管理软件!"));
        QCOMPARE(box.buttons, platform::Buttons::OkCancel);
        QVERIFY(app.mainWindow());
        QCOMPARE(w->tabs()->currentIndex(), 3);
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("C3"));
        QCOMPARE(f.fakes.quitter.quits, 0);
        QCOMPARE(platform::readProfileString(app.colourTablePath(), QStringLiteral("C3"), QStringLiteral("颜色")),
                 QStringLiteral("绿色"));

        app.confirmAndExit(); // OK
        QCOMPARE(platform::readProfileString(app.colourTablePath(), QStringLiteral("C3"), QStringLiteral("颜色")),
                 QStringLiteral("红色"));
        QVERIFY(!app.mainWindow());
        QCOMPARE(f.fakes.quitter.quits, 1);
    }

    // The main window opens in the middle of the screen, the order entry window over the main
    // window.
    void windowsOpenCentred()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        const QRect free = w->screen()->availableGeometry();
        const QRect outer = w->frameGeometry();
        QVERIFY(outer.top() >= free.top());
        QVERIFY(outer.left() >= free.left());
        if (outer.width() <= free.width())
            QVERIFY(qAbs(outer.center().x() - free.center().x()) <= 2);
        app.orderCommands()->session().currentBin = QStringLiteral("B8");
        testenv::findAction(w->binMenu(), QStringLiteral("单一库位"))->trigger();
        QWidget *entry = w->findChild<QWidget *>(QStringLiteral("订单加入窗口"));
        QVERIFY(entry && entry->isVisible());
        QVERIFY((entry->geometry().center() - w->geometry().center()).manhattanLength() <= 4);
    }

    // Each tile shows its colour word's colour exactly, inside a thin outline of another colour,
    // and its bin code in black on light colours and in white on dark ones.
    void tilesHaveAnOutline()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        const auto captionText = [w](const QString &code) {
            return w->findChild<QLabel *>(QStringLiteral("标签") + code)->palette().color(QPalette::WindowText);
        };
        for (const QString &code : {QStringLiteral("A5"), QStringLiteral("A6")}) {
            BinTile *tile = w->zoneTile(code);
            tile->setColour(packColour(0, 0, 255));
            const QImage picture = tile->grab().toImage();
            QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0, 0, 255));
            for (const QPoint &edge : {QPoint(0, picture.height() / 2), QPoint(picture.width() - 1, 10)})
                QVERIFY(picture.pixelColor(edge) != QColor(0, 0, 255));
            QCOMPARE(captionText(code), QColor(Qt::white));
            tile->setColour(packColour(255, 255, 0));
            QCOMPARE(tile->grab().toImage().pixelColor(picture.width() / 2, picture.height() / 2), QColor(255, 255, 0));
            QCOMPARE(captionText(code), QColor(Qt::black));
        }
    }

    // The texts are set in a font made for Chinese (this machine has WenQuanYi Micro Hei), so
    // that no Chinese character needs a fallback font; Latin letters come from the same font.
    void interfaceFontIsChinese()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        const QString family = QFontInfo(w->font()).family();
        QVERIFY2(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(family), qPrintable(family));
        QVERIFY2(QFontDatabase::families(QFontDatabase::Latin).contains(family), qPrintable(family));
    }

    // The welcome text fits its label; the overview group sits at 16,225.
    void welcomeTextFitsAndOverviewGroupPlace()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        auto *label = w->findChild<QLabel *>(QStringLiteral("透明标签171"));
        QVERIFY(label);
        QString text = label->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(QRect(QPoint(0, 0), label->size()), Qt::AlignLeft | Qt::AlignTop, text.trimmed());
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
        auto *group = w->findChild<QWidget *>(QStringLiteral("分组框库位总览"));
        QCOMPARE(group->pos(), QPoint(16, 225));
    }

    // The status line confirms without a box and goes by itself.
    void statusLineFades()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        w->showStatus(QStringLiteral("口令已修改"));
        QLabel *line = w->statusLine();
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("口令已修改"));
        QVERIFY(w->rect().contains(line->geometry().translated(line->parentWidget()->mapTo(w, QPoint()))));
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), 8000);
    }

    // Calendar popups and Qt's own texts are Chinese whatever the session's language; this
    // changes the process's default locale, so it runs last.
    void chineseByDefault()
    {
        platform::installChineseQtTranslation(*qApp);
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QDateEdit box;
        box.setCalendarPopup(true);
        QCOMPARE(box.locale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().monthName(12), QStringLiteral("十二月"));
    }

private:
    static int tabsPageOf(MainWindow *w, QWidget *widget)
    {
        for (int i = 0; i < w->tabs()->count(); ++i) {
            if (w->tabs()->widget(i)->isAncestorOf(widget))
                return i;
        }
        return -1;
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
