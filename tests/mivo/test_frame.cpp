// The bar: start-up with the splash, the collapse toggle, placing windows beside the bar and the
// exit confirmation.

#include "mivo/frame/application.h"
#include "mivo/frame/layout.h"
#include "mivo/frame/mainbar.h"
#include "mivo/frame/rowtabs.h"
#include "mivo/handbook/handbookwindow.h"
#include "mivo/handbook/personallist.h"
#include "mivo/tools/toolswindow.h"
#include "platform/intranet.h"
#include "platform/qtseams.h"
#include "platform/singleinstance.h"
#include "platform/testing/fakeseams.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <unistd.h>

using namespace mivo;

namespace {

// Searches every descendant of w, not only direct children, for a push button with this object
// name. If none is found it aborts the whole run with qFatal instead of returning null, so callers
// can chain ->click() or ->text() without a check.
QPushButton *button(QWidget *w, const QString &name)
{
    auto *b = w->findChild<QPushButton *>(name);
    if (!b)
        qFatal("no control %s", qPrintable(name));
    return b;
}

// The fields are built in declaration order (dir, fakes, app), whatever the initializer list says.
// That order is what makes dir.path() and fakes.seams() usable when app is constructed, so
// reordering the fields would hand app an unbuilt folder or unbuilt seams. Each fixture gets its
// own temporary folder, which is removed when the fixture goes.
struct Fixture {
    Fixture() : app(fakes.seams(), dir.path() + QStringLiteral("/档案项目.ini")) {}
    QTemporaryDir dir;
    platform::testing::FakeSeams fakes;
    Application app;
};

// Every caption, text and title that some control of the window cannot show in full, and every
// control that lies over a group box's caption.
QStringList clipped(QWidget *window)
{
    // Each entry reads "objectName: what", so an empty result means nothing in the window is
    // clipped.
    QStringList out;
    const auto note = [&](QWidget *w, const QString &what) { out << w->objectName() + QStringLiteral(": ") + what; };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isHidden is true only for widgets hidden themselves; a child of a hidden page is still
        // checked unless it was hidden on its own.
        if (w->isHidden())
            continue;
        const QFontMetrics fm = w->fontMetrics();
        // Word-wrapped labels are skipped because they can break onto more lines. Otherwise the
        // text must fit the contents width less the margin on both sides, so a 100 px contents
        // rect with margin 4 leaves 92 px.
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && !label->text().isEmpty()) {
            if (fm.horizontalAdvance(label->text()) > label->contentsRect().width() - 2 * label->margin())
                note(w, label->text());
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            // The style gives the room beside the indicator. A radio tall enough for several text
            // lines may spread its text over them. For example, height 40 and font height 15 give
            // 2 lines, so an 80 px room allows 160 px of text; qMax keeps at least one line for a
            // short radio.
            const QRect room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            const int lines = qMax(1, radio->height() / fm.height());
            if (fm.horizontalAdvance(radio->text()) > room.width() * lines)
                note(w, radio->text());
        } else if (auto *button = qobject_cast<QPushButton *>(w); button && !button->text().isEmpty()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // A flat button has different content margins in the style, so the option has to say
            // so for the room to match how it is drawn.
            if (button->isFlat())
                option.features |= QStyleOptionButton::Flat;
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (fm.horizontalAdvance(button->text()) > room.width())
                note(w, button->text());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // A fixed 8 px is taken off the edit's width for its frame; an empty edit measures 0
            // and never counts.
            if (fm.horizontalAdvance(edit->text()) > edit->width() - 8)
                note(w, edit->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // Every item is measured, not just the current one, because any of them can be chosen
            // and shown in the edit field.
            const QRect room =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                if (fm.horizontalAdvance(combo->itemText(i)) > room.width())
                    note(w, combo->itemText(i));
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(w); group && !group->title().isEmpty()) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect title =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // A title counts as clipped if it is wider than its label rect, or if that rect runs
            // past the group's right edge.
            if (fm.horizontalAdvance(group->title()) > title.width() || title.right() > group->width())
                note(w, group->title());
            // The label rect is in the group's own coordinates; shifting it by the group's
            // position puts it in the parent's coordinates, where the siblings' geometry is given.
            const QRect onParent = title.translated(group->pos());
            // Only direct children of the same parent are compared. An overlap is reported under
            // the sibling's name, not the group's.
            for (QWidget *sibling : group->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (sibling != group && !sibling->isHidden() && sibling->geometry().intersects(onParent))
                    note(sibling, QStringLiteral("over \"") + group->title() + u'"');
            }
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // Any QTabWidget whose own tab bar is showing is reported, so every tabbed window is
            // expected to hide it and show a RowTabBar instead.
            if (!tabs->tabBar()->isHidden())
                note(w, QStringLiteral("one row of tabs"));
        } else if (auto *rows = qobject_cast<RowTabBar *>(w)) {
            // The QTabWidget is found by the bar's name with its last 5 characters cut off; for
            // example, a bar named "abc12345" pairs with "abc". If no such widget exists, the loop
            // does nothing.
            auto *tabs = window->findChild<QTabWidget *>(rows->objectName().chopped(5));
            for (int i = 0; tabs && i < tabs->count(); ++i) {
                // Each caption is measured in the bar's own caption font against captionRoom. A
                // tab is also reported when its rect reaches the bar's width, since right() is the
                // last pixel column and must stay below width().
                if (QFontMetrics(rows->captionFont(i)).horizontalAdvance(tabs->tabText(i)) > rows->captionRoom(i) ||
                    rows->tabRect(i).right() >= rows->width())
                    note(w, tabs->tabText(i));
            }
        }
    }
    return out;
}

} // namespace

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void startShowsSplashOverCollapsedBar();
    void toggleSwitchesHeightAndCaption();
    void opensBesideTheBar_data();
    void opensBesideTheBar();
    void atThresholdWindowStaysPut();
    void handbookAndToolsButtonsCollapseFirst();
    void exitAsksAndOnlyOkEnds();
    void helpIsInertAndSettingsDisabled();
    void escClosesTheHandbookButNotTheTools();
    void windowsFitTheirText();
    void closingTheBarEnds();
    void startedProgramsAreReaped();
    void documentServerIsTheSitesSetting_data();
    void documentServerIsTheSitesSetting();
    void userLockNeverRunsUnguarded();
};

void FrameTest::startShowsSplashOverCollapsedBar()
{
    Fixture f;
    bool driven = false;
    // The driver runs while start() shows the splash modally, so the checks inside see the bar
    // mid-start; driven proves the driver was called at all.
    f.fakes.dialogs.modalDrivers.push_back([&](QDialog *splash) {
        driven = true;
        // While the splash is up the bar is already collapsed and the addresses not yet set.
        MainBar *bar = f.app.bar();
        QCOMPARE(bar->height(), 20);
        QCOMPARE(bar->pos(), QPoint(900, 0));
        QCOMPARE(button(bar, QStringLiteral("位置选择框"))->text(), QStringLiteral("+"));
        // The document addresses are filled in only after the splash is dismissed, which the last
        // check of this test confirms.
        QVERIFY(f.app.bases().item.isEmpty());
        QVERIFY(splash->isModal());
        QCOMPARE(splash->size(), QSize(347, 160));
        QCOMPARE(splash->findChild<QWidget *>(QStringLiteral("透明标签1"))->property("text").toString(),
                 QStringLiteral("Mivo查手 V119版"));
        // The credit stands above the banner's stripe, its two lines in full.
        const QPixmap banner = splash->findChild<QLabel *>(QStringLiteral("图片框1"))->pixmap();
        const QImage picture = banner.toImage();
        // The rows of column 300 are scanned downward for the first pixel of exactly (255, 204,
        // 0). Reaching picture.height() means no stripe was found, which the next check rejects,
        // as does a stripe at row 0.
        int stripe = 0;
        while (stripe < picture.height() && picture.pixelColor(300, stripe) != QColor(255, 204, 0))
            ++stripe;
        QVERIFY(stripe > 0 && stripe < picture.height());
        auto *credit = splash->findChild<QLabel *>(QStringLiteral("透明标签2"));
        QCOMPARE(credit->text(), QStringLiteral("仓库\n出品"));
        QVERIFY2(credit->geometry().bottom() < stripe, qPrintable(QString::number(credit->geometry().bottom())));
        // The size hint has to fit the label's geometry in both directions for both lines of the
        // credit to be shown.
        QVERIFY(credit->sizeHint().height() <= credit->height() && credit->sizeHint().width() <= credit->width());
        QPushButton *enter = button(splash, QStringLiteral("按钮进入查手"));
        QCOMPARE(enter->text(), QStringLiteral("进入查手"));
        enter->click();
        QVERIFY(!splash->isVisible());
    });
    f.app.start();
    QVERIFY(driven);
    // The splash is the only modal dialog opened during start.
    QCOMPARE(f.fakes.dialogs.modalTitles.size(), 1);
    QVERIFY(f.app.bar()->isVisible());
    QVERIFY(f.app.bar()->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(f.app.bar()->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(f.app.bar()->width(), 60);
    QVERIFY(f.app.tray()->isVisible());
    QVERIFY(f.app.tray()->toolTip().isEmpty());
    QVERIFY(f.app.bases().item.endsWith(QStringLiteral("/web/upload/item/")));
}

void FrameTest::toggleSwitchesHeightAndCaption()
{
    Fixture f;
    f.app.start();
    MainBar *bar = f.app.bar();
    QPushButton *toggle = button(bar, QStringLiteral("位置选择框"));
    const QPoint home = bar->pos();
    toggle->click();
    // Expanded is 138 px high and collapsed is 20 px. The caption flips between "-" and "+", while
    // position and width stay as they were.
    QCOMPARE(bar->height(), 138);
    QCOMPARE(toggle->text(), QStringLiteral("-"));
    toggle->click();
    QCOMPARE(bar->height(), 20);
    QCOMPARE(toggle->text(), QStringLiteral("+"));
    QCOMPARE(bar->pos(), home);
    QCOMPARE(bar->width(), 60);
}

void FrameTest::opensBesideTheBar_data()
{
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<int>("barTop");
    QTest::addColumn<int>("expectedLeft");
    // The bar is 60 px wide, so a window opened to the right starts at the bar's right edge. At
    // 100 that gives 160, and at 511 it gives 571. At 513 and above, the window goes to the left
    // of the bar, ending at its left edge. 512 itself is covered by atThresholdWindowStaysPut.
    QTest::newRow("home at 900: to the left") << 900 << 0 << 900 - kSideWindowWidth;
    QTest::newRow("dragged to 100: to the right") << 100 << 0 << 160;
    QTest::newRow("just right of the threshold") << 513 << 40 << 513 - kSideWindowWidth;
    QTest::newRow("just left of the threshold") << 511 << 40 << 571;
}

void FrameTest::opensBesideTheBar()
{
    QFETCH(int, barLeft);
    QFETCH(int, barTop);
    QFETCH(int, expectedLeft);
    Fixture f;
    f.app.start();
    f.app.bar()->move(barLeft, barTop);
    f.app.openHandbook();
    HandbookWindow *w = f.app.handbook();
    QVERIFY(w && w->isVisible());
    // The top is the bar's top plus 20, the collapsed bar's height.
    QCOMPARE(w->pos(), QPoint(expectedLeft, barTop + 20));
    QCOMPARE(w->size(), QSize(kSideWindowWidth, kSideWindowHeight));
    QCOMPARE(w->windowTitle(), QStringLiteral("查手窗口"));
    // The window is a child of the bar, so it is destroyed with the bar, which
    // exitAsksAndOnlyOkEnds relies on.
    QCOMPARE(w->parentWidget(), f.app.bar());
}

void FrameTest::atThresholdWindowStaysPut()
{
    Fixture f;
    f.app.start();
    f.app.bar()->move(100, 0);
    f.app.openTools();
    ToolsWindow *w = f.app.tools();
    QCOMPARE(w->pos(), QPoint(160, 20));
    // With the bar moved to 512, a second openTools returns the existing window and leaves it at
    // its first place (160, 20) rather than placing it again.
    f.app.bar()->move(512, 300);
    f.app.openTools();
    QCOMPARE(f.app.tools(), w); // reused, not a second one
    QCOMPARE(w->pos(), QPoint(160, 20));
    // The title is compared with its leading space.
    QCOMPARE(w->windowTitle(), QStringLiteral(" 工具集合"));
}

void FrameTest::handbookAndToolsButtonsCollapseFirst()
{
    Fixture f;
    f.app.start();
    MainBar *bar = f.app.bar();
    QPushButton *toggle = button(bar, QStringLiteral("位置选择框"));
    // The handbook and tools buttons are only reachable while the bar is expanded; each click
    // collapses the bar to 20 px before opening its window.
    toggle->click(); // expanded: the buttons can be reached
    button(bar, QStringLiteral("查手按钮"))->click();
    QCOMPARE(bar->height(), 20);
    QCOMPARE(toggle->text(), QStringLiteral("+"));
    QVERIFY(f.app.handbook()->isVisible());
    toggle->click();
    button(bar, QStringLiteral("工具按钮"))->click();
    QCOMPARE(bar->height(), 20);
    QVERIFY(f.app.tools()->isVisible());
    // Beside the bar too, but below the handbook window rather than exactly over it.
    QCOMPARE(f.app.tools()->pos(), QPoint(900 - kSideWindowWidth, f.app.handbook()->frameGeometry().bottom() + 1));
    QVERIFY(!f.app.tools()->frameGeometry().intersects(f.app.handbook()->frameGeometry()));

    // Where nothing is in the way, beside the bar as always.
    f.app.handbook()->showMinimized();
    f.app.tools()->close();
    // Sending the posted DeferredDelete events now runs pending deleteLater calls at once, so a
    // window that deletes itself on close is gone before openTools runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.app.openTools();
    QCOMPARE(f.app.tools()->pos(), QPoint(900 - kSideWindowWidth, 20));
}

void FrameTest::exitAsksAndOnlyOkEnds()
{
    Fixture f;
    f.app.start();
    QPointer<MainBar> bar = f.app.bar();
    // Answers are consumed in order by the fake dialogs; an empty queue answers OK, as the second
    // click relies on.
    f.fakes.dialogs.answers.push_back(platform::Answer::Cancel);
    button(bar, QStringLiteral("销毁框"))->click();
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    const platform::testing::MessageRecord box = f.fakes.dialogs.messages.front();
    QCOMPARE(box.text, QStringLiteral("是否决定退出 Mivo？"));
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.buttons, platform::Buttons::OkCancel);
    // QPointer turns null when its object is deleted, so these checks observe whether the bar and
    // the handbook were destroyed.
    QVERIFY(bar);
    QCOMPARE(f.fakes.quitter.quits, 0);
    QVERIFY(f.app.tray()->isVisible());

    f.app.openHandbook();
    QPointer<HandbookWindow> handbook = f.app.handbook();
    button(bar, QStringLiteral("销毁框"))->click(); // no answer queued: OK
    QVERIFY(!bar);
    QVERIFY(!handbook); // owned by the bar
    QCOMPARE(f.fakes.quitter.quits, 1);
    QCOMPARE(f.fakes.quitter.quitCode, 0);
    // The tray icon stays visible through a cancelled exit and is hidden only when the exit goes
    // ahead.
    QVERIFY(!f.app.tray()->isVisible());
}

void FrameTest::helpIsInertAndSettingsDisabled()
{
    Fixture f;
    f.app.start();
    MainBar *bar = f.app.bar();
    button(bar, QStringLiteral("位置选择框"))->click();
    QVERIFY(!button(bar, QStringLiteral("设置按钮"))->isEnabled());
    QCOMPARE(button(bar, QStringLiteral("设置按钮"))->text(), QStringLiteral("设 置"));
    QPushButton *help = button(bar, QStringLiteral("帮助按钮"));
    QVERIFY(help->isEnabled());
    help->click();
    // A mouse click on a disabled button is not delivered, so this changes nothing.
    QTest::mouseClick(button(bar, QStringLiteral("设置按钮")), Qt::LeftButton);
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
    QVERIFY(f.fakes.shell.opened.isEmpty());
    QVERIFY(f.fakes.shell.started.isEmpty());
    // Unlike the handbook and tools buttons, help leaves the bar expanded at 138 and opens no
    // window, message or program.
    QCOMPARE(bar->height(), 138);
    QVERIFY(!f.app.settings());
    QVERIFY(!f.app.handbook());
    QVERIFY(!f.app.tools());
}

void FrameTest::escClosesTheHandbookButNotTheTools()
{
    Fixture f;
    f.app.start();
    f.app.openTools();
    // Escape leaves the tools window open.
    QTest::keyClick(f.app.tools(), Qt::Key_Escape);
    QVERIFY(f.app.tools()->isVisible());
    f.app.openHandbook();
    QPointer<HandbookWindow> handbook = f.app.handbook();
    QTest::keyClick(handbook, Qt::Key_Escape);
    // After Escape, the handbook may already be deleted (null QPointer) or only hidden; either
    // passes.
    QVERIFY(!handbook || !handbook->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the old window deleted, openHandbook has to build a new one.
    f.app.openHandbook(); // opens afresh
    QVERIFY(f.app.handbook() && f.app.handbook()->isVisible());
}

void FrameTest::closingTheBarEnds()
{
    Fixture f;
    f.app.start();
    QPointer<MainBar> bar = f.app.bar();
    // Alt+F4 or the window manager's close: the exit question, and Cancel keeps the bar.
    f.fakes.dialogs.answers.push_back(platform::Answer::Cancel);
    // close() goes through the bar's close handling, so it asks the same question as the exit
    // button. processEvents lets anything queued by that handling run before the checks.
    bar->close();
    QCoreApplication::processEvents();
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    QCOMPARE(f.fakes.dialogs.messages[0].text, QStringLiteral("是否决定退出 Mivo？"));
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(f.fakes.quitter.quits, 0);

    // close() returns false because the close is not accepted even on OK; the bar is destroyed by
    // the exit path instead, which the null QPointer then shows.
    QVERIFY(!bar->close()); // OK: the process ends as by the exit command
    QCoreApplication::processEvents();
    QVERIFY(!bar);
    QCOMPARE(f.fakes.quitter.quits, 1);
    QCOMPARE(f.fakes.quitter.quitCode, 0);
    QVERIFY(!f.app.tray()->isVisible());
}

void FrameTest::startedProgramsAreReaped()
{
    // A program started by the desktop shell is its child and is reaped when it ends, so that no
    // zombie stays behind whatever the system's init does. A forked stand-in ends at once.
    platform::DesktopShell shell;
    pid_t child = -1;
    QStringList asked;
    shell.spawn = [&](const QString &program, const QStringList &arguments) {
        asked = QStringList{program} + arguments;
        // The child calls _exit so that it ends at once, without running the parent's atexit
        // handlers or flushing its copied buffers.
        child = ::fork();
        if (child == 0)
            ::_exit(0);
        return qint64(child);
    };
    QVERIFY(shell.start(QStringLiteral("dat/mivo"), {}));
    QCOMPARE(asked, QStringList{QStringLiteral("dat/mivo")});
    QVERIFY(child > 0);
    // A zombie still answers kill(pid, 0); a reaped process is gone.
    QTRY_VERIFY(::kill(child, 0) == -1 && errno == ESRCH);

    // A spawn result of -1 makes start report failure.
    shell.spawn = [](const QString &, const QStringList &) { return qint64(-1); };
    QVERIFY(!shell.start(QStringLiteral("nowhere"), {}));
}

void FrameTest::documentServerIsTheSitesSetting_data()
{
    // A null QString means no file is written, which is why the test checks isNull and not
    // isEmpty.
    QTest::addColumn<QString>("file"); // empty: no file
    QTest::addColumn<QString>("server");
    const QString fallback = QStringLiteral("http://192.168.1.100");
    QTest::newRow("no file") << QString() << fallback;
    QTest::newRow("no key") << QStringLiteral("[intranet]\r\nother=1\r\n") << fallback;
    QTest::newRow("empty value") << QStringLiteral("[intranet]\r\nserver=\r\n") << fallback;
    QTest::newRow("scheme and host") << QStringLiteral("[intranet]\r\nserver=http://10.1.2.3\r\n")
                                     << QStringLiteral("http://10.1.2.3");
    QTest::newRow("bare host, trailing slash")
        << QStringLiteral("[Intranet]\r\nServer = docs.factory.lan/\r\n") << QStringLiteral("http://docs.factory.lan");
    QTest::newRow("https with port") << QStringLiteral("[intranet]\nserver=https://docs:8443\n")
                                     << QStringLiteral("https://docs:8443");
    // A value with a query, or one with a scheme but no host, is rejected, and the fallback is
    // used.
    QTest::newRow("with a query: unusable") << QStringLiteral("[intranet]\r\nserver=http://x/?a=1\r\n") << fallback;
    QTest::newRow("typo: unusable") << QStringLiteral("[intranet]\r\nserver=http://\r\n") << fallback;
}

void FrameTest::documentServerIsTheSitesSetting()
{
    QFETCH(QString, file);
    QFETCH(QString, server);
    Fixture f;
    if (!file.isNull()) {
        QFile ini(f.dir.filePath(QStringLiteral("intranet.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file.toUtf8());
    }
    QCOMPARE(platform::intranetSettingsPath(f.dir.path()), f.dir.filePath(QStringLiteral("intranet.ini")));
    QCOMPARE(platform::intranetServer(f.dir.path()), server);
    // The program folder has to be set before start() for the bases to be built from that folder's
    // intranet.ini.
    f.app.setProgramFolder(f.dir.path());
    f.app.start();
    // Each base is the server followed by a fixed path.
    QCOMPARE(f.app.bases().item, server + QStringLiteral("/web/upload/item/"));
    QCOMPARE(f.app.bases().exploded, server + QStringLiteral("/web/bbs/uploadfile/602/403/"));
    QCOMPARE(f.app.bases().structure, server + QStringLiteral("/web/bbs/uploadfile/584/403/"));
}

void FrameTest::windowsFitTheirText()
{
    // The desktop font the program sets in main().
    const QFont before = QApplication::font();
    QFont font = before;
    // The font is set before any window exists so every control is laid out with it.
    font.setPixelSize(12);
    QApplication::setFont(font);
    {
        Fixture f;
        f.app.start();
        f.app.openHandbook();
        f.app.openTools();
        f.app.openPersonalList();
        // This click brings up the entry fields so they are measured too.
        button(f.app.personalList(), QStringLiteral("超级加档案按钮"))->click(); // the entry fields too
        for (QWidget *window : {static_cast<QWidget *>(f.app.handbook()), static_cast<QWidget *>(f.app.tools()),
                                static_cast<QWidget *>(f.app.personalList())}) {
            // Joining the findings puts every clipped text into the failure message. Page 0 is
            // checked as opened, then each other page is made current so its controls are laid out
            // and checked.
            QCOMPARE(clipped(window).join(QStringLiteral(" | ")), QString());
            auto *tabs = window->findChild<QTabWidget *>();
            for (int page = 1; tabs && page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QCOMPARE(clipped(window).join(QStringLiteral(" | ")), QString());
            }
        }
        // The side windows have to fit their text at their fixed size rather than by growing.
        QCOMPARE(f.app.handbook()->size(), QSize(kSideWindowWidth, kSideWindowHeight));
        QCOMPARE(f.app.tools()->size(), QSize(kSideWindowWidth, kSideWindowHeight));
    }
    QApplication::setFont(before);
}

// No mivo runs without the user's lock: one that cannot be made (a folder in its place) stops the
// start with a message naming the lock file; a free one is taken.
void FrameTest::userLockNeverRunsUnguarded()
{
    QTemporaryDir runtime;
    // The variable is changed only around userLockPath. Afterwards it is put back, or unset again
    // if it was unset before (isNull tells unset apart from empty), so later code sees the old
    // environment.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString lock = platform::SingleInstance::userLockPath(QStringLiteral("mivo"));
    oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QCOMPARE(lock, runtime.filePath(QStringLiteral("mivo.lock")));
    platform::testing::FakeDialogs dialogs;
    // A folder at the lock's path stops the lock file from being created.
    QVERIFY(QDir().mkpath(lock));
    {
        // The inner scope ends the first instance before the folder is removed and a second
        // instance is made.
        platform::SingleInstance instance(QStringLiteral("mivotest"), lock);
        QCOMPARE(takeUserLock(instance, dialogs), platform::RunLock::Refused);
    }
    QCOMPARE(dialogs.messages.size(), 1);
    const auto &m = dialogs.messages.first();
    QVERIFY2(m.text.startsWith(QStringLiteral("无法建立锁文件“%1”（").arg(lock)), qPrintable(m.text));
    QVERIFY(m.text.contains(QStringLiteral("每个用户只运行一个 Mivo")));
    QVERIFY(m.text.contains(QStringLiteral("程序现在不会启动")));
    QCOMPARE(m.icon, platform::Icon::Critical);

    QVERIFY(QDir(lock).removeRecursively());
    platform::SingleInstance instance(QStringLiteral("mivotest"), lock);
    QCOMPARE(takeUserLock(instance, dialogs), platform::RunLock::Run);
    QVERIFY(QFileInfo(lock).isFile());
    // Taking a free lock shows no further message, so the count stays at 1.
    QCOMPARE(dialogs.messages.size(), 1);
}

QTEST_MAIN(FrameTest)
#include "test_frame.moc"
