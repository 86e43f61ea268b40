// The tools window: desk tools, power control through the seam, the browse dialog, and the
// capture page's start-to-finish procedure.

#include "mivo/capture/capturepage.h"
#include "mivo/capture/capturewindow.h"
#include "mivo/frame/application.h"
#include "mivo/frame/mainbar.h"
#include "mivo/tools/toolswindow.h"
#include "platform/desktools.h"
#include "platform/files.h"
#include "platform/testing/fakeseams.h"
#include "platform/testing/toolpath.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace mivo;

namespace {

// Records the tools window's state at the moment a program is started.
class WatchingShell : public platform::testing::FakeShell {
public:
    // Records whether the watched window is minimised at the moment a program is started, then
    // lets FakeShell record the start. With no window set, false is recorded.
    bool start(const QString &program, const QStringList &arguments) override
    {
        minimisedAtStart.append(watched && watched->isMinimized());
        return FakeShell::start(program, arguments);
    }
    QWidget *watched = nullptr;
    QList<bool> minimisedAtStart;
};

// seams() in the initialiser list uses fakes and shell, and the file path uses dir. All three are
// declared before app, so they exist when the Application is built. home and configHome are
// declared first, so they capture the environment before the body changes it.
struct Fixture {
    Fixture() : app(seams(), dir.path() + QStringLiteral("/档案项目.ini"))
    {
        app.start();
        app.openTools();
        window = app.tools();
        shell.watched = window;
        // The capture page's pointer lookup is replaced by one that reports no position, so the
        // pointer does not affect the test.
        window->capturePage()->pointerPosition = [] { return std::nullopt; };
        // A uniform non-black 640x480 screen is used, so a grab is not treated as failed, as an
        // all-black one is in failedGrabIsNoPicture. A pixel of the copy can then be compared with
        // qRgb(10, 20, 30).
        fakes.screen.image = QImage(640, 480, QImage::Format_RGB32);
        fakes.screen.image.fill(qRgb(10, 20, 30));
        // A home of the test's own, with a pictures folder; the program runs from elsewhere.
        pictures = dir.path() + QStringLiteral("/home/Pictures");
        // HOME and XDG_CONFIG_HOME point into the temporary folder, so the save dialog's starting
        // folder must be this Pictures folder.
        QDir().mkpath(pictures);
        qputenv("HOME", QFile::encodeName(dir.path() + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/home/.config")));
    }
    // Puts back the variables captured at construction. A null configHome means XDG_CONFIG_HOME
    // was unset before, so it is unset again instead of being set empty.
    ~Fixture()
    {
        qputenv("HOME", home);
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    }
    // Starts from the fake seams and swaps in the watching shell, so program starts are recorded
    // together with the window state.
    platform::Seams seams()
    {
        platform::Seams s = fakes.seams();
        s.shell = &shell;
        return s;
    }
    template <typename T> T *control(const char16_t *name)
    {
        auto *c = window->findChild<T *>(QString::fromUtf16(name));
        if (!c)
            qFatal("missing control");
        return c;
    }
    QByteArray home = qgetenv("HOME");
    // An unset variable is stored as a null QByteArray, which the destructor checks.
    QByteArray configHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? qgetenv("XDG_CONFIG_HOME") : QByteArray();
    QTemporaryDir dir;
    platform::testing::FakeSeams fakes;
    WatchingShell shell;
    Application app;
    ToolsWindow *window = nullptr;
    QString pictures;
};

// Builds a left-button event at a widget position, with the global position mapped from it. A
// release reports no buttons held, and every other type reports the left button held. sendEvent
// delivers it at once.
void send(QWidget *w, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Drives the capture window: select (from, to) and double-click inside.
std::function<void(QDialog *)> selectAndCopy(QPoint from, QPoint to, QList<bool> *minimised, Fixture *f)
{
    // Runs when the capture dialog opens and first notes whether the tools window and the bar are
    // minimised. It drags from from to to, then clicks and double-clicks at the midpoint. Worked
    // case: from (100,50) to (20,10) gives inside (60,30), and a selection of 100-20+1 by 50-10+1
    // = 81x41, as captureLandsOnTheClipboard checks.
    return [=](QDialog *dialog) {
        minimised->append(f->window->isMinimized());
        minimised->append(f->app.bar()->isMinimized());
        QWidget *canvas = static_cast<CaptureWindow *>(dialog)->canvas();
        send(canvas, QEvent::MouseButtonPress, from);
        send(canvas, QEvent::MouseMove, to);
        send(canvas, QEvent::MouseButtonRelease, to);
        const QPoint inside = (from + to) / 2;
        send(canvas, QEvent::MouseButtonPress, inside);
        send(canvas, QEvent::MouseButtonRelease, inside);
        send(canvas, QEvent::MouseButtonDblClick, inside);
        send(canvas, QEvent::MouseButtonRelease, inside);
    };
}

std::function<void(QDialog *)> cancelCapture()
{
    // A right-button release on the canvas ends the capture; the tests then see no picture on the
    // clipboard and no file dialog.
    return [](QDialog *dialog) {
        QWidget *canvas = static_cast<CaptureWindow *>(dialog)->canvas();
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &e);
    };
}

} // namespace

class ToolsTest : public QObject {
    Q_OBJECT
private slots:
    void pages();
    void launchersMinimiseFirst();
    void missingToolNamesWhatWasLookedFor();
    void powerNeedsAChoiceAndPassesItsValue_data();
    void powerNeedsAChoiceAndPassesItsValue();
    void browseChangesNothing();
    void captureLandsOnTheClipboard();
    void saveLeavesTheSuffixToTheDialog_data();
    void saveLeavesTheSuffixToTheDialog();
    void saveWithoutAnyPictureWritesNothing();
    void cancelledCaptureSavesNothing();
    void failedSaveIsReported();
    void failedGrabIsNoPicture_data();
    void failedGrabIsNoPicture();
    void ownWindowsAreGoneBeforeTheGrab();
    void editStartsPaint();
};

// Checks the starting state: three tabs, four power entries with none chosen, the clipboard option
// checked, the grab mode combo and file send button disabled, and a window icon set.
void ToolsTest::pages()
{
    Fixture f;
    auto *tabs = f.control<QTabWidget>(u"工具选择夹");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("]系统工具["));
    QCOMPARE(tabs->tabText(1), QStringLiteral("]屏幕抓手["));
    QCOMPARE(tabs->tabText(2), QStringLiteral("]文件传输["));
    auto *power = f.control<QComboBox>(u"关机组合框");
    QCOMPARE(power->count(), 4);
    QCOMPARE(power->currentIndex(), -1);
    QVERIFY(f.control<QRadioButton>(u"是否留在剪贴板框")->isChecked());
    QCOMPARE(f.control<QRadioButton>(u"是否留在剪贴板框")->text(), QStringLiteral("不操作、留在剪贴板[仅能一张]"));
    QVERIFY(!f.control<QComboBox>(u"抓图方式框")->isEnabled());
    QCOMPARE(f.control<QPushButton>(u"抓图确定按钮")->text(), QStringLiteral("开始抓图"));
    QVERIFY(!f.control<QPushButton>(u"按钮文件确定")->isEnabled());
    QVERIFY(!f.window->windowIcon().isNull());
}

// ToolPath supplies the three named programs, so each launcher starts the found path. showNormal
// restores the window between clicks, so each start is seen from a normal window; all three starts
// must find it minimised.
void ToolsTest::launchersMinimiseFirst()
{
    Fixture f;
    const platform::testing::ToolPath tools(
        {QStringLiteral("xcalc"), QStringLiteral("kwrite"), QStringLiteral("gimp")});
    f.control<QPushButton>(u"计算器按钮")->click();
    f.window->showNormal();
    f.control<QPushButton>(u"记事本按钮")->click();
    f.window->showNormal();
    f.control<QPushButton>(u"画图按钮")->click();
    QCOMPARE(f.shell.started.size(), 3);
    QCOMPARE(f.shell.started[0].front(), tools.path(QStringLiteral("xcalc")));
    QCOMPARE(f.shell.started[1].front(), tools.path(QStringLiteral("kwrite")));
    QCOMPARE(f.shell.started[2].front(), tools.path(QStringLiteral("gimp")));
    QCOMPARE(f.shell.minimisedAtStart, QList<bool>({true, true, true}));
    QVERIFY(f.fakes.power.actions.isEmpty());
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
}

// An empty ToolPath finds nothing. The message must list every candidate joined by 、, no program
// is started, and the window stays up.
void ToolsTest::missingToolNamesWhatWasLookedFor()
{
    Fixture f;
    const platform::testing::ToolPath none;
    f.control<QPushButton>(u"计算器按钮")->click();
    QVERIFY(f.shell.started.isEmpty());
    QVERIFY(!f.window->isMinimized()); // the message is there to be read
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    QCOMPARE(f.fakes.dialogs.messages.first().text,
             QStringLiteral("无法启动“计算器”：这台电脑上没有找到这样的程序（查找过 ") +
                 platform::deskToolCandidates(platform::DeskTool::Calculator).join(QStringLiteral("、")) +
                 QStringLiteral("）。"));
    QVERIFY(f.fakes.dialogs.messages.first().text.contains(QStringLiteral("gnome-calculator、kcalc")));
}

// value is the number the power seam must receive for each entry, from 1 to 4. refused makes the
// fake report failure.
void ToolsTest::powerNeedsAChoiceAndPassesItsValue_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("shut down") << QStringLiteral("系统关闭") << 1 << false;
    QTest::newRow("restart") << QStringLiteral("系统重启") << 2 << false;
    QTest::newRow("log off") << QStringLiteral("系统注销") << 3 << false;
    QTest::newRow("hibernate") << QStringLiteral("系统休眠") << 4 << false;
    QTest::newRow("log off refused") << QStringLiteral("系统注销") << 3 << true;
    QTest::newRow("hibernate refused") << QStringLiteral("系统休眠") << 4 << true;
}

// The √ button is disabled until an entry is chosen, so the first mouse click reaches nothing.
// Once chosen, one click passes exactly one value.
void ToolsTest::powerNeedsAChoiceAndPassesItsValue()
{
    QFETCH(QString, item);
    QFETCH(int, value);
    QFETCH(bool, refused);
    Fixture f;
    f.fakes.power.result = !refused;
    auto *list = f.control<QComboBox>(u"关机组合框");
    auto *ok = f.control<QPushButton>(u"确定关机按钮");
    QCOMPARE(ok->text(), QStringLiteral("√"));
    QVERIFY(!ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(f.fakes.power.actions.isEmpty());
    list->setCurrentIndex(list->findText(item));
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(f.fakes.power.actions, QList<int>{value});
    if (!refused) {
        QVERIFY(f.fakes.dialogs.messages.isEmpty()); // at once, no question
        return;
    }
    // A refusal is said, not swallowed.
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    QCOMPARE(f.fakes.dialogs.messages[0].text, QStringLiteral("系统未能执行“%1”。").arg(item));
    QCOMPARE(f.fakes.dialogs.messages[0].icon, platform::Icon::Warning);
}

// The browse dialog's answer is consumed, but both labels stay empty and no program starts.
void ToolsTest::browseChangesNothing()
{
    Fixture f;
    f.control<QTabWidget>(u"工具选择夹")->setCurrentIndex(2);
    f.fakes.dialogs.fileNames.push_back(f.dir.path() + QStringLiteral("/some.txt"));
    f.control<QPushButton>(u"按钮浏览文件")->click();
    QCOMPARE(f.fakes.dialogs.fileCaptions.size(), 1);
    QVERIFY(f.fakes.dialogs.fileNames.empty());
    for (const char16_t *label : {u"标签1", u"标签2"}) {
        auto *l = f.window->findChild<QWidget *>(QString::fromUtf16(label));
        QVERIFY(l->property("text").toString().isEmpty());
    }
    QVERIFY(f.shell.started.isEmpty());
}

// The selection is dragged up and to the left and still yields 81x41, so the corners are ordered.
// The stored picture starts with the BMP signature "BM". With the clipboard option, no file dialog
// appears.
void ToolsTest::captureLandsOnTheClipboard()
{
    Fixture f;
    QList<bool> minimised;
    f.fakes.dialogs.modalDrivers.push_back(selectAndCopy(QPoint(100, 50), QPoint(20, 10), &minimised, &f));
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QCOMPARE(minimised, QList<bool>({true, true})); // tools window and bar out of the picture
    QVERIFY(!f.window->isMinimized());
    QVERIFY(!f.app.bar()->isMinimized());
    QCOMPARE(f.fakes.screen.grabs, 1);
    QCOMPARE(f.fakes.screen.clipboard.size(), QSize(81, 41));
    QCOMPARE(f.fakes.screen.clipboard.pixel(40, 20), qRgb(10, 20, 30));
    QVERIFY(f.window->capturePage()->picture().startsWith("BM"));
    QVERIFY(f.fakes.dialogs.fileCaptions.isEmpty()); // left on the clipboard: nothing else
    QVERIFY(f.shell.started.isEmpty());
}

// The program hands the dialog "bmp" as its default suffix and writes the name the dialog returns.
// A name that already ends in .bmp or .BMP gets no second suffix.
void ToolsTest::saveLeavesTheSuffixToTheDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain name") << QStringLiteral("shot") << QStringLiteral("shot.bmp");
    QTest::newRow("already .bmp") << QStringLiteral("shot.bmp") << QStringLiteral("shot.bmp");
    QTest::newRow("upper-case suffix") << QStringLiteral("SHOT.BMP") << QStringLiteral("SHOT.BMP");
}

// Dragging from (10,10) to (60,30) gives 60-10+1 by 30-10+1 = 51x21, which the written BMP must
// decode to. The file's bytes must equal the capture page's picture.
void ToolsTest::saveLeavesTheSuffixToTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Fixture f;
    QList<bool> minimised;
    f.control<QRadioButton>(u"是否保存框")->click();
    f.fakes.dialogs.modalDrivers.push_back(selectAndCopy(QPoint(10, 10), QPoint(60, 30), &minimised, &f));
    f.fakes.dialogs.fileNames.push_back(f.dir.path() + u'/' + typed);
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QCOMPARE(f.fakes.dialogs.fileCaptions, QStringList{QStringLiteral("请选择要保存的位置并输入文件名")});
    // It starts in the user's pictures folder, not in the program's.
    QCOMPARE(f.fakes.dialogs.fileFolders, QStringList{f.pictures});
    // The dialog adds the suffix itself, so its overwrite question covers the file written.
    QCOMPARE(f.fakes.dialogs.saveSuffixes, QStringList{QStringLiteral("bmp")});
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{written});
    QByteArray data;
    QVERIFY(platform::readFile(f.dir.path() + u'/' + written, &data));
    QCOMPARE(data, f.window->capturePage()->picture());
    QImage back;
    QVERIFY(back.loadFromData(data, "BMP"));
    QCOMPARE(back.size(), QSize(51, 21));
    QVERIFY(!f.window->isMinimized());
}

// A cancelled capture with the save option shows only the splash and the capture window: no file
// dialog, no file, nothing on the clipboard. Both windows come back unminimised.
void ToolsTest::saveWithoutAnyPictureWritesNothing()
{
    Fixture f;
    f.control<QRadioButton>(u"是否保存框")->click();
    f.fakes.dialogs.modalDrivers.push_back(cancelCapture());
    f.fakes.dialogs.fileNames.push_back(f.dir.path() + QStringLiteral("/empty"));
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QCOMPARE(f.fakes.dialogs.modalTitles.size(), 2); // the splash and the capture window
    QVERIFY(f.fakes.dialogs.fileCaptions.isEmpty());
    QVERIFY(!QFile::exists(f.dir.path() + QStringLiteral("/empty.bmp")));
    QVERIFY(f.fakes.screen.clipboard.isNull());
    QVERIFY(!f.window->isMinimized());
    QVERIFY(!f.app.bar()->isMinimized());
}

// The second capture is cancelled, so its queued file name is never asked for: only one file
// dialog is shown and only first.bmp exists.
void ToolsTest::cancelledCaptureSavesNothing()
{
    Fixture f;
    QList<bool> minimised;
    f.control<QRadioButton>(u"是否保存框")->click();
    f.fakes.dialogs.modalDrivers.push_back(selectAndCopy(QPoint(10, 10), QPoint(30, 30), &minimised, &f));
    f.fakes.dialogs.fileNames.push_back(f.dir.path() + QStringLiteral("/first"));
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QVERIFY(QFile::exists(f.dir.path() + QStringLiteral("/first.bmp")));

    // The previous picture does not land under a new name after a cancelled capture.
    f.fakes.dialogs.modalDrivers.push_back(cancelCapture());
    f.fakes.dialogs.fileNames.push_back(f.dir.path() + QStringLiteral("/again"));
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QCOMPARE(f.fakes.dialogs.fileCaptions.size(), 1);
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("*.bmp")}), QStringList{QStringLiteral("first.bmp")});
    QVERIFY(!f.window->isMinimized());
}

// The folder in the chosen name does not exist. The failure is reported once, with the name in
// native separators.
void ToolsTest::failedSaveIsReported()
{
    Fixture f;
    QList<bool> minimised;
    f.control<QRadioButton>(u"是否保存框")->click();
    f.fakes.dialogs.modalDrivers.push_back(selectAndCopy(QPoint(10, 10), QPoint(30, 30), &minimised, &f));
    const QString name = f.dir.path() + QStringLiteral("/no such folder/shot.bmp");
    f.fakes.dialogs.fileNames.push_back(name);
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    QCOMPARE(f.fakes.dialogs.messages[0].text, QStringLiteral("无法保存文件：") + QDir::toNativeSeparators(name));
}

// A null grab and an all-black grab are both failures. Only on a Wayland session type does the
// message gain a second line pointing to an X11 session.
void ToolsTest::failedGrabIsNoPicture_data()
{
    QTest::addColumn<QImage>("grabbed");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("message");
    QImage black(640, 480, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString failed = QStringLiteral("无法截取屏幕画面。");
    const QString x11 = QStringLiteral("屏幕抓图需要 X11 会话：请注销后在登录界面选择 X11（Xorg）会话。");
    QTest::newRow("null") << QImage() << QStringLiteral("x11") << failed;
    QTest::newRow("all black") << black << QStringLiteral("x11") << failed;
    QTest::newRow("black on Wayland") << black << QStringLiteral("wayland") << failed + u'\n' + x11;
}

// The session variables are set before the Fixture so the application sees them. WAYLAND_DISPLAY
// is cleared so XDG_SESSION_TYPE alone decides, and both are put back after the click.
void ToolsTest::failedGrabIsNoPicture()
{
    QFETCH(QImage, grabbed);
    QFETCH(QString, sessionType);
    QFETCH(QString, message);
    const QByteArray oldType = qgetenv("XDG_SESSION_TYPE");
    const QByteArray oldDisplay = qgetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", sessionType.toUtf8());
    qunsetenv("WAYLAND_DISPLAY");
    Fixture f;
    f.control<QRadioButton>(u"是否保存框")->click();
    f.fakes.screen.image = grabbed;
    f.fakes.dialogs.fileNames.push_back(f.dir.path() + QStringLiteral("/black"));
    f.control<QPushButton>(u"抓图确定按钮")->click();
    qputenv("XDG_SESSION_TYPE", oldType);
    if (!oldDisplay.isEmpty())
        qputenv("WAYLAND_DISPLAY", oldDisplay);

    QCOMPARE(f.fakes.screen.grabs, 1);
    QCOMPARE(f.fakes.dialogs.modalTitles.size(), 1); // the splash only: no capture window
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    QCOMPARE(f.fakes.dialogs.messages[0].text, message);
    QVERIFY(f.fakes.dialogs.fileCaptions.isEmpty());
    QVERIFY(f.fakes.screen.clipboard.isNull());
    QVERIFY(f.window->isVisible() && !f.window->isMinimized());
    QVERIFY(f.app.bar()->isVisible() && !f.app.bar()->isMinimized());
}

// onGrab runs during the grab itself, so it sees both the tools window and the bar hidden at that
// moment. They must be visible again afterwards.
void ToolsTest::ownWindowsAreGoneBeforeTheGrab()
{
    Fixture f;
    QList<bool> shown;
    f.fakes.screen.onGrab = [&] { shown << f.window->isVisible() << f.app.bar()->isVisible(); };
    f.fakes.dialogs.modalDrivers.push_back(cancelCapture());
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QCOMPARE(shown, QList<bool>({false, false}));
    QVERIFY(f.window->isVisible() && f.app.bar()->isVisible());
}

// With the edit option, even a cancelled capture starts the paint program once, with no arguments.
void ToolsTest::editStartsPaint()
{
    Fixture f;
    f.control<QRadioButton>(u"是否编辑框")->click();
    f.fakes.dialogs.modalDrivers.push_back(cancelCapture());
    f.control<QPushButton>(u"抓图确定按钮")->click();
    QCOMPARE(f.shell.started.size(), 1);
    QCOMPARE(f.shell.started[0], QStringList{platform::deskToolProgram(platform::DeskTool::Paint)});
}

QTEST_MAIN(ToolsTest)
#include "test_tools.moc"
