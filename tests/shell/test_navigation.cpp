// The menu bar, toolbar, window buttons and notification-area menu of the main window, and the
// line that says on every page when the today box shows another day.

#include "binview/map/bins.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "platform/dates.h"
#include "platform/desktools.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/qtseams.h"
#include "platform/testing/toolpath.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <cerrno>
#include <csignal>
#include <optional>
#include <unistd.h>

using namespace binview;

namespace {

// Renders a list of actions as the strings the structure checks compare, with each separator as
// "-" so that separator positions are checked along with the texts.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Finds an item by first matching the top-level title through testenv::menuTitle and then
// searching that title's menu. It returns null when no title matches, so callers that dereference
// the result assume that the title exists.
QAction *menuBarAction(MainWindow *w, const QString &top, const QString &item)
{
    for (QAction *a : w->menuBar()->actions()) {
        if (testenv::menuTitle(a) == top)
            return testenv::findAction(a->menu(), item);
    }
    return nullptr;
}

// Matches toolbar actions on exact text. The toolbar's separators have their own text and so never
// match a real command; a missing command gives null.
QAction *toolAction(MainWindow *w, const QString &text)
{
    for (QAction *a : w->navigation()->toolBar()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// A day in the double form that the store and the ship dates use. It is the fixture clock's day,
// which is why typing that day later hides the look-ahead line, and why kToday + 1 is the next
// day.
const double kToday = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));

} // namespace

// Each slot builds its own BinviewFixture, so nothing a slot changes (pages, stored orders, the
// colour table, the fake dialogs) reaches the next one.
class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the menu bar, toolbar, tray menu and the two window buttons together, because the
    // other slots look commands up by these exact texts.
    void structure()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        // The order of the titles matters: accessKeys pairs each title with its letter by index,
        // and F10 must open the first one.
        const QList<QAction *> menus = w->menuBar()->actions();
        // The titles read as before, each with an access key of its own (Alt+letter).
        QCOMPARE(texts(menus), (QStringList{"系统登陆(&S)", "库位查看(&V)", "订单操作(&O)", "系统设置(&P)",
                                            "工具箱(&T)", "说明文件(&H)"}));
        // Separators show as "-", so moving a separator also fails this comparison.
        QCOMPARE(texts(menus[0]->menu()->actions()),
                 (QStringList{"重登录", "-", "添加用户", "删除用户", "-", "修改口令", "-", "关闭系统"}));
        QCOMPARE(texts(menus[1]->menu()->actions()),
                 (QStringList{"库位总览", "-", "A区 库位", "B区 库位", "C区 库位", "D区 库位", "E区 库位", "-",
                              "短期预警", "-", "刷新", "打印库位图", "-", "看板"}));
        QCOMPARE(texts(menus[2]->menu()->actions()),
                 (QStringList{"录入新单", "查询更新", "按订单查询", "-", "清除走货", "-", "查找空库位", "操作记录"}));
        // The first item of the order menu is itself a submenu with one entry per zone; refreshes
        // triggers its "C 区" entry.
        QCOMPARE(texts(menus[2]->menu()->actions().first()->menu()->actions()),
                 (QStringList{"A 区", "B 区", "C 区", "D 区", "E 区"}));
        QCOMPARE(texts(menus[3]->menu()->actions()),
                 (QStringList{"设置", "-", "数据备份", "备份查看", "-", "程序初始"}));
        QCOMPARE(texts(menus[4]->menu()->actions()), (QStringList{"计算器", "画图板", "记事本", "查手"}));
        QCOMPARE(texts(menus[5]->menu()->actions()), (QStringList{"视频教程", "帮助文件", "-", "关于"}));

        QCOMPARE(texts(w->navigation()->toolBar()->actions()),
                 (QStringList{"订单汇总", "-", "库位总览", "短期预警", "-", "系统设置", "-", "使用说明", "-",
                              "退出系统", "-"}));
        // Every toolbar button that is not a separator must carry an icon; a null icon fails here
        // and not only as a missing picture.
        for (QAction *a : w->navigation()->toolBar()->actions())
            QVERIFY(a->isSeparator() || !a->icon().isNull());
        // The tray menu's texts are checked as well, because tray, listCommandsListEachRecordOnce
        // and exitCommands find its actions by these words.
        QCOMPARE(texts(w->navigation()->trayMenu()->actions()),
                 (QStringList{"显示窗口", "隐藏窗口", "-", "库位总图", "订单数据", "短期查看", "-", "退出系统", "-",
                              "关于Mivo"}));
        QCOMPARE(w->navigation()->trayMenu()->objectName(), QStringLiteral("托盘事件"));

        // The two buttons and the tab widget are placed by fixed geometry. The tabs start at 43,
        // just under the 35-pixel-high buttons at y 8, and reach the bottom of the central widget.
        auto *minimise = w->findChild<QPushButton *>(QStringLiteral("按钮最小化"));
        auto *hide = w->findChild<QPushButton *>(QStringLiteral("按钮托盘"));
        QCOMPARE(minimise->text(), QStringLiteral("最小化"));
        QCOMPARE(minimise->geometry(), QRect(666, 8, 48, 35));
        QCOMPARE(hide->text(), QStringLiteral("隐藏"));
        QCOMPARE(hide->geometry(), QRect(717, 8, 48, 35));
        QCOMPARE(w->tabs()->geometry().top(), 43);
        QCOMPARE(w->tabs()->geometry().bottom() + 1, w->centralWidget()->height());
    }

    // Alt with a title's letter opens that menu from the keyboard, and F10 the first one.
    void accessKeys()
    {
        // The window must be active before key clicks are sent, otherwise Alt combinations and F10
        // reach no menu bar.
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QList<QAction *> menus = w->menuBar()->actions();
        // The letters follow the "(&X)" marks of the titles in menu order. The size check below
        // keeps the two lists from drifting apart.
        const QList<Qt::Key> letters = {Qt::Key_S, Qt::Key_V, Qt::Key_O, Qt::Key_P, Qt::Key_T, Qt::Key_H};
        QCOMPARE(menus.size(), letters.size());
        for (int i = 0; i < menus.size(); ++i) {
            QTest::keyClick(w, letters[i], Qt::AltModifier);
            // A menu opens through the event loop, so visibility is polled. Each menu is closed
            // and confirmed hidden before the next key, so that two menus are never open at once.
            QTRY_VERIFY2(menus[i]->menu()->isVisible(), qPrintable(menus[i]->text()));
            menus[i]->menu()->close();
            QTRY_VERIFY(!menus[i]->menu()->isVisible());
        }
        QTest::keyClick(w, Qt::Key_F10);
        QTRY_VERIFY(menus[0]->menu()->isVisible());
        menus[0]->menu()->close();
    }

    // Which refresh each command runs: a ship date due since the start shows only after a
    // colour pass; a colour word written by hand shows only after painting.
    void refreshes_data()
    {
        // top is the menu title, or empty for a toolbar command. page is the expected tab index (0
        // overview, 1-5 zones A-E, 8 warnings, 9 settings, 10 welcome). colourPass expects the B3
        // order to turn red, and paintsC expects the hand-written C2 colour on both tiles.
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("colourPass");
        QTest::addColumn<bool>("paintsC");
        QTest::newRow("库位总览") << "库位查看"
                                  << "库位总览" << 0 << true << false;
        QTest::newRow("C区 库位") << "库位查看"
                                  << "C区 库位" << 3 << false << true;
        // The zone A page repaints only zone A, so C2 keeps its old colour even though its colour
        // word changed.
        QTest::newRow("A区 库位 paints A only") << "库位查看"
                                                << "A区 库位" << 1 << false << false;
        QTest::newRow("录入新单 C 区") << "订单操作"
                                       << "C 区" << 3 << false << true;
        QTest::newRow("短期预警") << "库位查看"
                                  << "短期预警" << 8 << false << false;
        // The toolbar's overview command runs the colour pass and also paints C2, unlike the menu
        // entry of the same name, which runs the pass but leaves the C2 tiles unpainted.
        QTest::newRow("toolbar 库位总览") << ""
                                          << "库位总览" << 0 << true << true;
        QTest::newRow("toolbar 短期预警") << ""
                                          << "短期预警" << 8 << false << false;
        QTest::newRow("toolbar 系统设置") << ""
                                          << "系统设置" << 9 << false << false;
        QTest::newRow("设置") << "系统设置"
                              << "设置" << 9 << false << false;
        QTest::newRow("关于") << "说明文件"
                              << "关于" << 10 << false << false;
    }
    // Each row starts from a fresh fixture, so the order and the colour word are added after the
    // start. Only the triggered command can make them visible.
    void refreshes()
    {
        QFETCH(QString, top);
        QFETCH(QString, item);
        QFETCH(int, page);
        QFETCH(bool, colourPass);
        QFETCH(bool, paintsC);
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        // An order on B3 whose ship date falls due after the start; B3 becomes red only if the
        // command reruns the colour pass.
        testenv::addOrder(app.store(), QStringLiteral("SO"), QStringLiteral("B3"), {}, 1, kToday, kToday + 1);
        // Writes black for C2 straight into the colour table, behind the application's back, so
        // only a repaint that reads the table changes the C2 tiles.
        platform::writeProfileString(app.colourTablePath(), QStringLiteral("C2"), QStringLiteral("颜色"),
                                     QStringLiteral("黑色"));

        // The empty top column picks the toolbar lookup. A command that is missing fails at
        // QVERIFY rather than crashing on a null trigger.
        QAction *action = top.isEmpty() ? toolAction(w, item) : menuBarAction(w, top, item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(w->tabs()->currentIndex(), page);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B3")) == QStringLiteral("红色"), colourPass);
        // The zone tile and the overview's mini tile must agree: a refresh that paints one of them
        // must paint both.
        QCOMPARE(w->zoneTile(QStringLiteral("C2"))->colour() == packColour(0, 0, 0), paintsC);
        QCOMPARE(w->miniTile(QStringLiteral("C2"))->colour() == packColour(0, 0, 0), paintsC);
    }

    // Four different commands fill the same order list. Each one is triggered twice, and the row
    // count must stay at 2, so every fill replaces the list rather than appending to it.
    void listCommandsListEachRecordOnce()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        testenv::addOrder(app.store(), QStringLiteral("SO-1"), QStringLiteral("B3"), {}, 1, kToday, 0);
        testenv::addOrder(app.store(), QStringLiteral("SO-2"), QStringLiteral("C3"), {}, 1, kToday, 0);
        // Adding orders through the store leaves the list empty, so the count of 2 below can only
        // come from the commands themselves.
        QCOMPARE(w->orderList()->rowCount(), 0); // adding does not rebuild the list

        const QList<QAction *> commands = {toolAction(w, QStringLiteral("订单汇总")),
                                           menuBarAction(w, QStringLiteral("订单操作"), QStringLiteral("查询更新")),
                                           testenv::findAction(w->navigation()->trayMenu(), QStringLiteral("订单数据")),
                                           toolAction(w, QStringLiteral("库位总览"))};
        for (QAction *command : commands) {
            command->trigger();
            command->trigger();
            QCOMPARE(w->orderList()->rowCount(), 2);
        }
        // The last command in the list, the toolbar overview, leaves the overview page showing.
        QCOMPARE(w->tabs()->currentIndex(), 0);
    }

    // Covers hiding to the notification area, the fallback when that area is missing, the icon's
    // activation rules and each tray menu item.
    void tray()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        Navigation *nav = w->navigation();
        w->show();

        // With no notification area the window is minimised, never lost.
        nav->setTrayAvailable(false);
        w->findChild<QPushButton *>(QStringLiteral("按钮托盘"))->click();
        // Without a notification area no icon is created, and the hide button minimises the window
        // instead of hiding it.
        QVERIFY(!nav->trayIcon());
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        w->showNormal();

        nav->setTrayAvailable(true);
        w->findChild<QPushButton *>(QStringLiteral("按钮托盘"))->click();
        QSystemTrayIcon *icon = nav->trayIcon();
        QVERIFY(icon);
        QCOMPARE(icon->toolTip(), QStringLiteral("仓库可视化管理!"));
        QVERIFY(!w->isVisible());

        // A single click on the icon does nothing; only a double click brings the window back.
        nav->trayActivated(QSystemTrayIcon::Trigger);
        QVERIFY(!w->isVisible());
        QVERIFY(!nav->trayMenu()->isVisible());
        nav->trayActivated(QSystemTrayIcon::DoubleClick);
        QVERIFY(w->isVisible());
        // The icon carries the menu: the notification area shows it on a right-click.
        QCOMPARE(icon->contextMenu(), nav->trayMenu());

        testenv::findAction(nav->trayMenu(), QStringLiteral("隐藏窗口"))->trigger();
        QVERIFY(!w->isVisible());
        w->findChild<QPushButton *>(QStringLiteral("按钮托盘"))->click();
        // Hiding a second time reuses the first icon instead of creating another one.
        QCOMPARE(nav->trayIcon(), icon); // still one icon
        testenv::findAction(nav->trayMenu(), QStringLiteral("显示窗口"))->trigger();
        QVERIFY(w->isVisible());

        // The desktop is asked at each "隐藏": a notification area gone since means minimising.
        int asked = 0;
        bool available = false;
        // The probe replaces the fixed availability. Each press of the hide button calls it once,
        // so two presses give asked == 2, and the first press, seeing no area, minimises.
        nav->setTrayProbe([&] {
            ++asked;
            return available;
        });
        w->findChild<QPushButton *>(QStringLiteral("按钮托盘"))->click();
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        w->showNormal();
        available = true;
        w->findChild<QPushButton *>(QStringLiteral("按钮托盘"))->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(asked, 2);
        w->showNormal();

        // "短期查看": the page with the label it fills.
        testenv::addOrder(app.store(), QStringLiteral("SO"), QStringLiteral("D1"), {}, 1, kToday, 0);
        // The window is hidden first, so that the check below proves the tray item shows it again.
        w->hide();
        testenv::findAction(nav->trayMenu(), QStringLiteral("短期查看"))->trigger();
        QVERIFY(w->isVisible());
        QCOMPARE(w->tabs()->currentIndex(), 8);
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("透明标签今日信息"))
                    ->text()
                    .contains(QStringLiteral("使用率：1.149425287356%")));

        // The overview item reruns the colour pass, which gives the D1 order added above its blue
        // colour word.
        testenv::findAction(nav->trayMenu(), QStringLiteral("库位总图"))->trigger();
        QCOMPARE(w->tabs()->currentIndex(), 0);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("D1")), QStringLiteral("蓝色"));

        // The about item opens a modal box. The fake dialogs record its title, and the current
        // page stays unchanged.
        testenv::findAction(nav->trayMenu(), QStringLiteral("关于Mivo"))->trigger();
        QCOMPARE(f.fakes.dialogs.modalTitles, QStringList{QStringLiteral("关于Mivo")});
        QCOMPARE(w->tabs()->currentIndex(), 0);
    }

    // Checks which program or file each tool and help command hands to the fake desktop shell,
    // then checks the messages shown when that fails.
    void launchers()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        const QString run = f.run.dir.path();
        // The help file and the video folder are created in the run folder, because the commands
        // look for them there and name them in their messages.
        QVERIFY(platform::writeFileAtomic(run + QStringLiteral("/帮助文件.pdf"), "%PDF"));
        QVERIFY(platform::makeFolder(run + QStringLiteral("/视频教程")));
        // The fake tool path offers one program of each kind plus an extra editor. The editor must
        // resolve to the first program on its search list.
        const platform::testing::ToolPath tools(
            {QStringLiteral("kcalc"), QStringLiteral("pinta"), QStringLiteral("gedit"), QStringLiteral("mousepad")});
        menuBarAction(w, QStringLiteral("工具箱"), QStringLiteral("查手"))->trigger();
        menuBarAction(w, QStringLiteral("工具箱"), QStringLiteral("计算器"))->trigger();
        menuBarAction(w, QStringLiteral("工具箱"), QStringLiteral("画图板"))->trigger();
        menuBarAction(w, QStringLiteral("工具箱"), QStringLiteral("记事本"))->trigger();
        // The lookup tool is started from the run folder's dat subfolder and not from the tool
        // path.
        QCOMPARE(f.fakes.shell.started.size(), 4);
        QCOMPARE(f.fakes.shell.started[0], QStringList{run + QStringLiteral("/dat/mivo")});
        QCOMPARE(f.fakes.shell.started[1], QStringList{tools.path(QStringLiteral("kcalc"))});
        QCOMPARE(f.fakes.shell.started[2], QStringList{tools.path(QStringLiteral("pinta"))});
        QCOMPARE(f.fakes.shell.started[3], QStringList{tools.path(QStringLiteral("gedit"))}); // the first found

        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("帮助文件"))->trigger();
        toolAction(w, QStringLiteral("使用说明"))->trigger();
        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("视频教程"))->trigger();
        w->findChild<QPushButton *>(QStringLiteral("超级按钮1"))->click();
        const QUrl help = QUrl::fromLocalFile(run + QStringLiteral("/帮助文件.pdf"));
        // The help menu item and the toolbar's help button open the same file. The superbutton
        // opens the message board address.
        QCOMPARE(f.fakes.shell.opened, (QList<QUrl>{help, help, QUrl::fromLocalFile(run + QStringLiteral("/视频教程")),
                                                    QUrl(messageBoardAddress())}));
        QVERIFY(messageBoardAddress().contains(QStringLiteral("/web/gbook/index.asp?user=")));
        QVERIFY(f.fakes.dialogs.messages.isEmpty());

        // What cannot be started or opened is named: a missing file, a desktop that refuses.
        QVERIFY(QFile::remove(run + QStringLiteral("/帮助文件.pdf")));
        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("帮助文件"))->trigger();
        // When the help file is gone the shell is never called, so the opened list keeps its 4
        // entries and the message says that the file does not exist.
        QCOMPARE(f.fakes.shell.opened.size(), 4);
        QCOMPARE(f.fakes.dialogs.messages.last().text,
                 QStringLiteral("无法打开“%1”：文件不存在。")
                     .arg(QDir::toNativeSeparators(run + QStringLiteral("/帮助文件.pdf"))));
        // From here on the fake shell reports a failure for every open and start. Each failure
        // adds a message naming the path in native separators, which gives three messages in all.
        f.fakes.shell.result = false;
        menuBarAction(w, QStringLiteral("说明文件"), QStringLiteral("视频教程"))->trigger();
        QCOMPARE(f.fakes.dialogs.messages.last().text,
                 QStringLiteral("无法打开“%1”。").arg(QDir::toNativeSeparators(run + QStringLiteral("/视频教程"))));
        menuBarAction(w, QStringLiteral("工具箱"), QStringLiteral("查手"))->trigger();
        QCOMPARE(f.fakes.dialogs.messages.last().text,
                 QStringLiteral("无法启动“%1”。").arg(QDir::toNativeSeparators(run + QStringLiteral("/dat/mivo"))));
        QCOMPARE(f.fakes.dialogs.messages.size(), 3);
    }

    // No tool of the kind installed: the message names what was looked for, and nothing starts.
    void missingDeskToolNamesWhatWasLookedFor_data()
    {
        // lookedFor lists, for each command, the program names that must appear in the message,
        // because the command searches for each of them.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("lookedFor");
        QTest::newRow("计算器") << "计算器"
                                << QStringList{"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};
        QTest::newRow("画图板") << "画图板" << QStringList{"kolourpaint", "pinta", "gimp"};
        QTest::newRow("记事本") << "记事本" << QStringList{"gnome-text-editor", "gedit", "kate", "mousepad", "pluma"};
    }
    void missingDeskToolNamesWhatWasLookedFor()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, lookedFor);
        testenv::BinviewFixture f;
        Application &app = f.start();
        // A ToolPath built with no programs leaves nothing to find, so the search must come up
        // empty.
        const platform::testing::ToolPath none;
        menuBarAction(app.mainWindow(), QStringLiteral("工具箱"), item)->trigger();
        QVERIFY(f.fakes.shell.started.isEmpty());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const auto &m = f.fakes.dialogs.messages.first();
        // The message starts with the command's own name and then lists what was searched for; the
        // loop below checks every name.
        QVERIFY2(m.text.startsWith(QStringLiteral("无法启动“%1”：这台电脑上没有找到这样的程序（查找过 ").arg(item)),
                 qPrintable(m.text));
        for (const QString &program : lookedFor)
            QVERIFY2(m.text.contains(program), qPrintable(program));
        QCOMPARE(m.icon, platform::Icon::Warning);
    }

    // The desktop's opener takes the help file, then finds nothing to open it with: the clerk is
    // told, with the file's name.
    void openerFailureNamesTheFile()
    {
        // Unlike launchers, the open itself is accepted here; the failure arrives afterwards as a
        // reason from the opener.
        testenv::BinviewFixture f;
        Application &app = f.start();
        const QString help = f.run.path(QStringLiteral("帮助文件.pdf"));
        QVERIFY(platform::writeFileAtomic(help, "%PDF"));
        // The reason given by the opener is placed inside the message after a colon, ending with a
        // full stop.
        f.fakes.shell.openFailure = QStringLiteral("这台电脑上没有可以打开它的程序");
        toolAction(app.mainWindow(), QStringLiteral("使用说明"))->trigger();
        QCOMPARE(f.fakes.shell.opened, QList<QUrl>{QUrl::fromLocalFile(help)});
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(f.fakes.dialogs.messages.first().text,
                 QStringLiteral("无法打开“%1”：这台电脑上没有可以打开它的程序。").arg(QDir::toNativeSeparators(help)));
        QCOMPARE(f.fakes.dialogs.messages.first().icon, platform::Icon::Warning);
    }

    // The real shell hands a file to xdg-open and hears how it ended, without waiting for it. A
    // forked stand-in ends at once with xdg-open's code.
    void desktopOpenerExitIsReported_data()
    {
        // Maps xdg-open exit codes to the reason the shell reports. Code 0 reports nothing, and
        // codes other than 3 and 4 are reported by their number.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("why"); // empty: no failure
        QTest::newRow("opened") << 0 << QString();
        QTest::newRow("no program for it") << 3 << QStringLiteral("这台电脑上没有可以打开它的程序");
        QTest::newRow("program failed") << 4 << QStringLiteral("打开它的程序没有成功");
        QTest::newRow("other") << 9 << QStringLiteral("桌面的打开程序 xdg-open 以代码 9 结束");
    }
    void desktopOpenerExitIsReported()
    {
        QFETCH(int, code);
        QFETCH(QString, why);
        // The real DesktopShell resolves xdg-open through the fake tool path, so the program it
        // asks for is that path's entry.
        const platform::testing::ToolPath tools({QStringLiteral("xdg-open")});
        platform::DesktopShell shell;
        QStringList asked;
        pid_t child = -1;
        // Replaces process start-up with a fork whose child exits at once with the row's code, so
        // the real shell sees a real exit status without running xdg-open.
        shell.spawn = [&](const QString &program, const QStringList &arguments) {
            asked = QStringList{program} + arguments;
            child = ::fork();
            // The child uses _exit, which skips the test process's exit handlers and Qt teardown
            // in the forked copy.
            if (child == 0)
                ::_exit(code);
            return qint64(child);
        };
        std::optional<QString> told;
        QVERIFY(shell.open(QUrl::fromLocalFile(QStringLiteral("/run/帮助文件.pdf")),
                           [&told](const QString &reason) { told = reason; }));
        QCOMPARE(asked, (QStringList{tools.path(QStringLiteral("xdg-open")), QStringLiteral("/run/帮助文件.pdf")}));
        // A child that has exited but is not yet reaped still answers kill(pid, 0). ESRCH
        // therefore proves that the shell itself has collected the exit status.
        QTRY_VERIFY(::kill(child, 0) == -1 && errno == ESRCH); // reaped
        // The reason reaches the callback through the event loop, so events are processed before
        // told is read.
        QCoreApplication::processEvents();
        QCOMPARE(told.value_or(QString()), why);
        // A successful open must never call the callback, not even with an empty reason.
        QCOMPARE(told.has_value(), !why.isEmpty());
    }

    // The menu, toolbar and tray exit commands must all ask the same question. Each one is
    // answered with Cancel, so nothing quits and the window stays.
    void exitCommands()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        // Gives one answer per confirmation box; the three commands below each use one of them.
        f.fakes.dialogs.answers = {platform::Answer::Cancel, platform::Answer::Cancel, platform::Answer::Cancel};
        menuBarAction(w, QStringLiteral("系统登陆"), QStringLiteral("关闭系统"))->trigger();
        toolAction(w, QStringLiteral("退出系统"))->trigger();
        testenv::findAction(w->navigation()->trayMenu(), QStringLiteral("退出系统"))->trigger();
        QCOMPARE(f.fakes.dialogs.messages.size(), 3);
        for (const auto &box : f.fakes.dialogs.messages)
            QCOMPARE(box.text, QStringLiteral("是否决定退出系统?"));
        QCOMPARE(f.fakes.quitter.quits, 0);
        QVERIFY(app.mainWindow());
    }

    // The today box takes dates typed with digits and names a text that is not a date; while it
    // shows another day than today, a coloured line on every page says so.
    void todayBoxTypedAndLookAheadLine()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        w->show();
        QDateEdit *box = w->todayBox();
        QLabel *line = w->lookAheadLine();
        QVERIFY(line);
        QVERIFY(!line->isVisible());
        // Each typing goes back to the overview page and selects the whole field, so the keys
        // replace the date instead of being added to it. Return commits the date, and processing
        // events lets the line update.
        auto type = [&](const QString &text) {
            w->showPage(Page::Overview);
            box->setFocus();
            box->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
        };

        // Eight digits with no separators are read as year, month and day, which is a day other
        // than today, so the line appears.
        type(QStringLiteral("20081220"));
        QCOMPARE(box->date(), QDate(2008, 12, 20));
        QCOMPARE(line->text(), QStringLiteral("正在查看 2008年12月20日 的库位图"));
        // The line must show on every page, and must sit inside the tab widget without covering
        // any tab header.
        const QRect tabHeaders = w->tabs()->tabBar()->geometry();
        for (int page = 0; page < w->tabs()->count(); ++page) {
            w->showPage(static_cast<Page>(page));
            QVERIFY2(line->isVisible(), qPrintable(QString::number(page)));
        }
        // Whole, beside the tab headers, and every header still shown.
        const QRect shown = line->geometry();
        QVERIFY(w->tabs()->rect().contains(shown));
        QVERIFY(shown.width() >= line->sizeHint().width());
        QVERIFY(!tabHeaders.intersects(shown));
        // The last header ending within the bar's width means that no header has been pushed out
        // of view by the line.
        QVERIFY(w->tabs()->tabBar()->tabRect(w->tabs()->count() - 1).right() <= tabHeaders.width());

        // Typing the fixture's own day hides the line again.
        type(QStringLiteral("2008/6/26"));
        QCOMPARE(box->date(), QDate(2008, 6, 26));
        QVERIFY(!line->isVisible());

        // Not a date: said in the same words as in the entry windows, and the box shows its date.
        type(QStringLiteral("2008/13/1"));
        // A month of 13 is refused: one message is shown, and the field goes back to the last
        // valid date.
        QCOMPARE(box->date(), QDate(2008, 6, 26));
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(f.fakes.dialogs.messages.last().text,
                 QStringLiteral("今日日期“2008/13/1”不是有效的日期！\r\n请输入如 2026-12-14 的日期。"));
        QCOMPARE(box->findChild<QLineEdit *>()->text(), QStringLiteral("2008-06-26"));
        QVERIFY(!line->isVisible());

        // The calendar moving on past the box's day brings the line too.
        f.fakes.clock.time = f.fakes.clock.time.addDays(1);
        // Moving the fake clock forward does not notify the window by itself, so the line is
        // updated explicitly. The box still shows the old day, which is now not today, so the line
        // names that day.
        w->updateLookAheadLine();
        QCOMPARE(line->text(), QStringLiteral("正在查看 2008年6月26日 的库位图"));
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
