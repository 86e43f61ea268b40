// The main window as a desktop program: one set of pictures for the toolbar and the menus, and
// the keyboard shortcuts the menus show.

#include "binview/map/bins.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"

#include "support/testenv.h"

#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace binview;

namespace {

// Draws the icon at a logical 20x20 at the given scale, so scale 2 yields 40x40 device pixels, in
// one format for comparing.
QImage render(const QIcon &icon, qreal scale)
{
    return icon.pixmap(QSize(20, 20), scale).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels with any alpha above zero, however faint.
int opaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    }
    return n;
}

// An icon theme whose every picture is a plain square of one colour.
void writeTheme(const QString &root, const QString &name, const QStringList &icons, const QColor &colour)
{
    // Writes a minimal icon theme with one scalable actions folder, sizes 8 to 256, and each
    // listed icon as an SVG square filled with colour.name(), the #rrggbb form.
    const QString folder = root + u'/' + name;
    QVERIFY(platform::makeFolder(folder + QStringLiteral("/actions")));
    QVERIFY(platform::writeFileAtomic(folder + QStringLiteral("/index.theme"),
                                      "[Icon Theme]\nName=" + name.toUtf8() +
                                          "\nDirectories=actions\n\n[actions]\nSize=20\nType=Scalable\n"
                                          "MinSize=8\nMaxSize=256\n"));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                           "<rect width=\"20\" height=\"20\" fill=\"" +
                           colour.name().toLatin1() + "\"/></svg>";
    for (const QString &icon : icons)
        QVERIFY(platform::writeFileAtomic(folder + QStringLiteral("/actions/") + icon + QStringLiteral(".svg"), svg));
}

// Finds the top-level menu by title, then the item inside it; nullptr when no top-level menu
// matches.
QAction *menuBarAction(MainWindow *w, const QString &top, const QString &item)
{
    for (QAction *a : w->menuBar()->actions()) {
        if (testenv::menuTitle(a) == top)
            return testenv::findAction(a->menu(), item);
    }
    return nullptr;
}

// 2008-06-26 at midnight in the program's date form; the tests add whole days to it.
const double kToday = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Drawn from the vectors at every scale: 20 pixels at 1x, 40 (not 20 blown up) at 2x.
    void bundledPicturesAreScalable()
    {
        // The bundled pictures are SVG, so without Qt's svg image plugin none of the checks below
        // could pass.
        QVERIFY(QImageReader::supportedImageFormats().contains("svg"));
        // There are 11 names, the six toolbar pictures and the menu pictures among them.
        QCOMPARE(commandIconNames().size(), 11);
        for (const QString &name : commandIconNames()) {
            const QIcon icon = bundledCommandIcon(name);
            const QImage one = render(icon, 1);
            const QImage two = render(icon, 2);
            QVERIFY2(one.size() == QSize(20, 20), qPrintable(name));
            QVERIFY2(two.size() == QSize(40, 40), qPrintable(name));
            // Over 40 opaque pixels means the picture is not blank; going from 20x20 to 40x40
            // multiplies the area by four, 400 to 1600, so more than three times the count leaves
            // room for edge smoothing.
            QVERIFY2(opaquePixels(one) > 40, qPrintable(name));
            QVERIFY2(opaquePixels(two) > 3 * opaquePixels(one), qPrintable(name));
            // A command that cannot be used shows the same picture, greyed by the style.
            const QImage greyed =
                icon.pixmap(QSize(20, 20), 1, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
            // The disabled picture keeps the size and the shape (the same count of opaque pixels)
            // but differs in colour.
            QVERIFY2(greyed.size() == one.size() && greyed != one, qPrintable(name));
            QVERIFY2(opaquePixels(greyed) == opaquePixels(one), qPrintable(name));
        }
    }

    void toolbarAndMenusUseTheSet()
    {
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        const QStringList expected = {QStringLiteral("x-office-spreadsheet"), QStringLiteral("go-home"),
                                      QStringLiteral("dialog-warning"),       QStringLiteral("preferences-system"),
                                      QStringLiteral("help-contents"),        QStringLiteral("application-exit")};
        QList<QAction *> buttons;
        for (QAction *a : w->navigation()->toolBar()->actions()) {
            if (!a->isSeparator())
                buttons.append(a);
        }
        QCOMPARE(buttons.size(), expected.size());
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(render(buttons[i]->icon(), 2), render(bundledCommandIcon(expected[i]), 2));
        // Menu items take their picture from the same set, here the refresh item at scale 1.
        QCOMPARE(render(menuBarAction(w, QStringLiteral("库位查看"), QStringLiteral("刷新"))->icon(), 1),
                 render(bundledCommandIcon(QStringLiteral("view-refresh")), 1));
    }

    // The desktop's theme is used only when it has every picture: never two looks side by side.
    void themeOnlyWhenComplete()
    {
        // The partial theme lacks only edit-find, yet its go-home must still not be used.
        QTemporaryDir themes;
        QStringList partial = commandIconNames();
        partial.removeOne(QStringLiteral("edit-find"));
        writeTheme(themes.path(), QStringLiteral("complete"), commandIconNames(), Qt::magenta);
        writeTheme(themes.path(), QStringLiteral("partial"), partial, Qt::cyan);
        // The theme search path and name are process-wide, so both are saved here and put back at
        // the end for the tests that follow.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});

        QIcon::setThemeName(QStringLiteral("complete"));
        // The centre pixel shows the complete theme's magenta square is used.
        QCOMPARE(render(commandIcon(QStringLiteral("go-home")), 1).pixel(10, 10), QColor(Qt::magenta).rgb());
        QIcon::setThemeName(QStringLiteral("partial"));
        // The partial theme has a cyan go-home, but the bundled picture is shown instead.
        QCOMPARE(render(commandIcon(QStringLiteral("go-home")), 1),
                 render(bundledCommandIcon(QStringLiteral("go-home")), 1));

        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    }

    // Each key is shown beside its menu item and works on the main window.
    void shortcuts_data()
    {
        // Each row names the key sequence and the menu path of the item it must trigger.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("item");
        QTest::newRow("help") << "F1"
                              << "说明文件"
                              << "帮助文件";
        QTest::newRow("refresh") << "F5"
                                 << "库位查看"
                                 << "刷新";
        QTest::newRow("print") << "Ctrl+P"
                               << "库位查看"
                               << "打印库位图";
        QTest::newRow("find order") << "Ctrl+Shift+F"
                                    << "订单操作"
                                    << "按订单查询";
        QTest::newRow("exit") << "Ctrl+Q"
                              << "系统登陆"
                              << "关闭系统";
    }
    void shortcuts()
    {
        QFETCH(QString, keys);
        QFETCH(QString, top);
        QFETCH(QString, item);
        testenv::BinviewFixture f;
        MainWindow *w = f.start().mainWindow();
        QAction *action = menuBarAction(w, top, item);
        QVERIFY(action);
        // The action carries the shortcut itself, so the menu shows it beside the item.
        QCOMPARE(action->shortcut(), QKeySequence(keys));
        QVERIFY(!action->icon().isNull());

        // The window must be active for the key events QTest sends to reach its shortcuts.
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        int triggered = 0;
        connect(action, &QAction::triggered, this, [&triggered] { ++triggered; });
        // Cancel makes the exit row count its trigger without the program quitting.
        f.fakes.dialogs.answers = {platform::Answer::Cancel}; // the exit question, if asked
        QTest::keySequence(w, QKeySequence(keys));
        QCOMPARE(triggered, 1);
    }

    void keyCommands()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        auto run = [w](const QString &top, const QString &item) { menuBarAction(w, top, item)->trigger(); };

        // The help item opens this file in the run folder through the shell.
        QVERIFY(platform::writeFileAtomic(f.run.path(QStringLiteral("帮助文件.pdf")), "%PDF"));
        run(QStringLiteral("说明文件"), QStringLiteral("帮助文件"));
        QCOMPARE(f.fakes.shell.opened, QList<QUrl>{QUrl::fromLocalFile(f.run.path(QStringLiteral("帮助文件.pdf")))});

        // The exit asks first; cancelled, the program goes on.
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        run(QStringLiteral("系统登陆"), QStringLiteral("关闭系统"));
        // The question text is checked, and cancelling it leaves the quit count at zero.
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("是否决定退出系统?"));
        QCOMPARE(f.fakes.quitter.quits, 0);

        // The order number query lists its orders on the list page.
        testenv::addOrder(app.store(), QStringLiteral("SO-7"), QStringLiteral("B3"), {}, 1, kToday, 0);
        testenv::addOrder(app.store(), QStringLiteral("SO-8"), QStringLiteral("C3"), {}, 1, kToday, 0);
        f.fakes.dialogs.inputs = {QStringLiteral("SO-8")};
        run(QStringLiteral("订单操作"), QStringLiteral("按订单查询"));
        QCOMPARE(f.fakes.dialogs.inputPrompts, QStringList{QStringLiteral("请输入要查询的订单号")});
        QCOMPARE(w->tabs()->currentIndex(), 7);
        QCOMPARE(w->orderList()->rowCount(), 1);

        // Printing goes through the print dialog (cancelled here: nothing is printed).
        run(QStringLiteral("库位查看"), QStringLiteral("打印库位图"));
        QCOMPARE(f.fakes.dialogs.printDialogs, 1);
        QCOMPARE(w->tabs()->currentIndex(), 0);
        QVERIFY(f.fakes.shell.started.isEmpty());
    }

    // F5 runs the refresh of the page in front. The fixture: an order due tomorrow in B3 (the
    // colour pass makes it red), an order added behind the list's back, and a colour word written
    // into the table by hand for C2 (painting shows it).
    void refresh_data()
    {
        // paintsC is true where the page shows zone C and so picks up the colour word written for
        // C2; listsOrders is true where the refresh reloads the order list.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("colourPass");
        QTest::addColumn<bool>("paintsC");
        QTest::addColumn<bool>("listsOrders");
        QTest::newRow("overview") << 0 << true << true << true;
        QTest::newRow("zone C") << 3 << true << true << false;
        QTest::newRow("zone A") << 1 << true << false << false;
        QTest::newRow("order list") << 7 << false << false << true;
        QTest::newRow("short term") << 8 << false << false << false;
        QTest::newRow("settings") << 9 << false << false << false;
    }
    void refresh()
    {
        QFETCH(int, page);
        QFETCH(bool, colourPass);
        QFETCH(bool, paintsC);
        QFETCH(bool, listsOrders);
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        // Due on kToday + 1, tomorrow, which the colour pass turns red.
        testenv::addOrder(app.store(), QStringLiteral("SO"), QStringLiteral("B3"), {}, 1, kToday, kToday + 1);
        platform::writeProfileString(app.colourTablePath(), QStringLiteral("C2"), QStringLiteral("颜色"),
                                     QStringLiteral("黑色"));
        w->showPage(static_cast<Page>(page));
        // The usage label is read before the refresh so page 8's check below can see that its text
        // changed.
        const QString usage = w->findChild<QLabel *>(QStringLiteral("透明标签今日信息"))->text();

        menuBarAction(w, QStringLiteral("库位查看"), QStringLiteral("刷新"))->trigger();
        QCOMPARE(w->tabs()->currentIndex(), page);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B3")) == QStringLiteral("红色"), colourPass);
        // packColour(0, 0, 0) is black, the colour named by the word 黑色 written into the table for
        // C2.
        QCOMPARE(w->zoneTile(QStringLiteral("C2"))->colour() == packColour(0, 0, 0), paintsC);
        QCOMPARE(w->orderList()->rowCount(), listsOrders ? 1 : 0);
        // The short term page's refresh shows only in the usage label.
        if (page == 8)
            QVERIFY(w->findChild<QLabel *>(QStringLiteral("透明标签今日信息"))->text() != usage);
    }
};

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
