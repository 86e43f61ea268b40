// Screen capture: the selection state machine on its own, then the capture window on a
// synthetic snapshot.

#include "mivo/capture/capturewindow.h"
#include "mivo/capture/selection.h"
#include "platform/testing/fakeseams.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

using namespace mivo;

// Lets Span be the type of a QTest data column and be read back with QFETCH, as the rect column of
// selection_data does.
Q_DECLARE_METATYPE(mivo::Span)

namespace {

// Every CaptureSelection here is built for this size and the synthetic snapshot defaults to it, so
// the edge cases below turn on 1280: a rectangle dragged past x = 1280 is clamped there, and the
// label flips sides at the middle, 640.
const QSize kScreen(1280, 800);

// Steps: "p x y" press, "m x y" move, "r x y" release, "R" right release, "d x y" double-click.
// Returns the close requests of the right releases.
int play(CaptureSelection &s, const QString &script)
{
    // Only right releases are counted; each one for which rightRelease() reports a close request
    // adds one.
    int closes = 0;
    // SkipEmptyParts drops the empty step after a trailing ';', so a script such as base, which
    // ends in one, can have more steps appended.
    for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
        // Each step is trimmed first, so "R; R" works. Its words must then be split by single
        // spaces. A missing coordinate counts as 0, which is what a bare "R" passes.
        const QStringList p = step.trimmed().split(u' ');
        const int x = p.size() > 1 ? p[1].toInt() : 0;
        const int y = p.size() > 2 ? p[2].toInt() : 0;
        // A step whose letter is none of these is skipped without a failure.
        if (p[0] == u"p")
            s.press(x, y);
        else if (p[0] == u"m")
            s.move(x, y);
        else if (p[0] == u"r")
            s.release(x, y);
        else if (p[0] == u"R")
            closes += s.rightRelease() ? 1 : 0;
        else if (p[0] == u"d")
            s.doubleClick(x, y);
    }
    return closes;
}

// A snapshot whose every pixel tells its own place.
QImage syntheticScreen(QSize size = kScreen)
{
    // Red is x % 256 and blue is 40 per full 256 columns plus 7, so together they give x exactly;
    // green gives y only modulo 256. For example, (300, 270) is RGB(44, 14, 47).
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + 7));
    return img;
}

void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // Only presses and double-clicks report the button as held. A move sent through here reports
    // no buttons, even in the middle of a drag.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    // The local point is sent as given, and the global point is mapped from it, so the receiver
    // sees consistent local and screen positions.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    // sendEvent delivers at once, so each check placed right after a call sees that event's
    // effect.
    QCoreApplication::sendEvent(w, &e);
}

// A single move between press and release, so the selection jumps straight to its end point with
// no intermediate steps.
void drag(QWidget *canvas, QPoint from, QPoint to)
{
    mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, from);
    mouse(canvas, QEvent::MouseMove, Qt::NoButton, to);
    mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

// Follows the order Qt gives a real double-click: press, release, double-click, release. The first
// press and release at one point make no selection, as the "press and release at one point" row
// shows.
void doubleClick(QWidget *canvas, QPoint at)
{
    mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, at);
    mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    mouse(canvas, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

} // namespace

// Slots run in declaration order. The first group drives CaptureSelection alone. The rest build a
// CaptureWindow on FakeSeams, whose screen image is the snapshot, whose grabs counts screen
// captures and whose clipboard receives the copy.
class CaptureTest : public QObject {
    Q_OBJECT
private slots:
    void selection_data();
    void selection();
    void doubleClickClampsToTheScreen();
    void infoBox_data();
    void infoBox();
    void readOutAndLabel();

    void windowShowsTheFrozenScreen();
    void readOutShowsItsWholeText();
    void doubleClickCopiesTheRegion();
    void scaledScreenCopiesWhatWasSelected_data();
    void scaledScreenCopiesWhatWasSelected();
    void blackOrNullScreenIsNoPicture();
    void rightClickTwiceLeaves();
    void escapeLeavesAtOnce();
    void closeRequestCancelsSelectionFirst();
    void labelJumpsOutOfTheWay();
};

void CaptureTest::selection_data()
{
    // The expected rectangle is given as left, top, right, bottom. The pointer column holds the
    // PointerShape expected after the script's last step, as an int.
    QTest::addColumn<QString>("script");
    QTest::addColumn<Span>("rect");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("closes");

    // Draws the rectangle (100,100)-(300,200). Rows built on it first move to a handle, so the
    // pointer shape is known before the press.
    const QString base = QStringLiteral("p 100 100; m 300 200; r 300 200;");
    const int capture = int(PointerShape::Capture);
    // The corners are stored ordered, whatever direction the drag was drawn in.
    QTest::newRow("drawn bottom-right to top-left is ordered")
        << "p 300 200; m 250 150; m 100 50; r 100 50" << Span{100, 50, 300, 200} << true << int(PointerShape::SizeNwSe)
        << 0;
    // The rect still holds the point, but hasSelection() is false.
    QTest::newRow("press and release at one point: no selection")
        << "p 40 40; r 40 40" << Span{40, 40, 40, 40} << false << int(PointerShape::SizeNwSe) << 0;
    // The pointer's x changes from 200 to 180 and back, and only y = 60 lands, on the top edge.
    QTest::newRow("handle 1 moves only the top") << base + "m 200 100; p 200 100; m 180 60; m 200 60; r 200 60"
                                                 << Span{100, 60, 300, 200} << true << int(PointerShape::SizeNs) << 0;
    // Pressing at y = 101, one pixel off the edge, still grabs handle 1. Dragging it to 250, past
    // the bottom at 200, makes the old bottom the top: 200..250.
    QTest::newRow("handle 1 dragged past the bottom is reordered")
        << base + "m 200 101; p 200 101; m 200 250; r 200 250" << Span{100, 200, 300, 250} << true
        << int(PointerShape::SizeNs) << 0;
    // (99, 98) is within reach of the top-left corner, so both left and top follow the drag to
    // (50, 60).
    QTest::newRow("handle 0 moves the top-left corner")
        << base + "m 99 98; p 99 98; m 50 60; r 50 60" << Span{50, 60, 300, 200} << true << int(PointerShape::SizeNwSe)
        << 0;
    QTest::newRow("handle 5 (bottom-left)") << base + "m 102 200; p 102 200; m 80 240; r 80 240"
                                            << Span{80, 100, 300, 240} << true << int(PointerShape::SizeNeSw) << 0;
    // The pointer's y of 170 is ignored; only the right edge moves, to 350.
    QTest::newRow("handle 4 (right edge)") << base + "m 300 150; p 300 150; m 350 170; m 350 150; r 350 150"
                                           << Span{100, 100, 350, 200} << true << int(PointerShape::SizeWe) << 0;
    // The press is at (150,150) and the release at (190,110), an offset of +40 and -40, so the
    // corners move from (100,100)-(300,200) to (140,60)-(340,160) and the 200 x 100 size stays.
    QTest::newRow("inside moves the whole, size kept")
        << base + "m 150 150; p 150 150; m 170 130; m 190 110; r 190 110" << Span{140, 60, 340, 160} << true
        << int(PointerShape::Move) << 0;
    // The press lands outside the rectangle, so the drag changes nothing and the pointer keeps the
    // Capture shape.
    QTest::newRow("press outside an existing selection is ignored")
        << base + "m 500 500; p 500 500; m 600 600; r 600 600" << Span{100, 100, 300, 200} << true << capture << 0;
    QTest::newRow("tiny selection: handle 7 is tested first")
        << "p 100 100; m 102 102; r 102 102; m 101 101" << Span{100, 100, 102, 102} << true
        << int(PointerShape::SizeNwSe) << 0;
    // Right after one right-click the rect reads -1 everywhere and no close request is made.
    QTest::newRow("first right-click removes the selection")
        << base + "R" << Span{-1, -1, -1, -1} << false << capture << 0;
    // With nothing selected, the second right release is the one that asks to close, so closes is
    // 1.
    QTest::newRow("second right-click leaves") << base + "R; R" << Span{-1, -1, -1, -1} << false << capture << 1;
    QTest::newRow("after a right-click a new selection can be drawn")
        << base + "R; p 500 500; m 600 550; r 600 550" << Span{500, 500, 600, 550} << true
        << int(PointerShape::SizeNwSe) << 0;
    QTest::newRow("double-click outside does nothing")
        << base + "d 400 400" << Span{100, 100, 300, 200} << true << int(PointerShape::SizeNwSe) << 0;
}

// Each script ends in a release, so afterwards no button may be down and no grab or ignored press
// may linger.
void CaptureTest::selection()
{
    QFETCH(QString, script);
    QFETCH(Span, rect);
    QFETCH(bool, selected);
    QFETCH(int, pointer);
    QFETCH(int, closes);
    CaptureSelection s(kScreen);
    QCOMPARE(play(s, script), closes);
    QCOMPARE(s.rect().left, rect.left);
    QCOMPARE(s.rect().top, rect.top);
    QCOMPARE(s.rect().right, rect.right);
    QCOMPARE(s.rect().bottom, rect.bottom);
    QCOMPARE(s.hasSelection(), selected);
    QCOMPARE(int(s.pointer()), pointer);
    QVERIFY(!s.buttonDown());
    QVERIFY(!s.grabbing());
    QVERIFY(!s.ignoringPress());
}

void CaptureTest::doubleClickClampsToTheScreen()
{
    CaptureSelection s(kScreen);
    // Moved past the right edge by dragging the whole rectangle, and past the top.
    play(s, QStringLiteral("p 1200 100; m 1270 150; r 1270 150; m 1210 110; p 1210 110; m 1250 60; r 1250 60"));
    QCOMPARE(s.rect(), (Span{1240, 50, 1310, 100}));
    play(s, QStringLiteral("p 20 20; r 20 20")); // ignored press
    // The copied region's right edge is clamped to the screen width, 1280, while the stored rect
    // keeps 1310.
    const std::optional<Span> region = s.doubleClick(1260, 70);
    QVERIFY(region);
    QCOMPARE(*region, (Span{1240, 50, 1280, 100}));
    QVERIFY(!s.hasSelection()); // cancelled after the copy
    // The copy cancelled the selection, so a second double-click at the same point yields nothing.
    QVERIFY(!s.doubleClick(1260, 70));

    CaptureSelection t(kScreen);
    // Drawn as (10,10)-(60,40), then moved by -20 and -20 to (-10,-10)-(40,20). The double-click
    // clamps the negative corner to (0,0).
    play(t, QStringLiteral("p 10 10; m 60 40; r 60 40; m 20 20; p 20 20; m 0 0; r 0 0"));
    QCOMPARE(t.rect(), (Span{-10, -10, 40, 20}));
    QCOMPARE(*t.doubleClick(0, 0), (Span{0, 0, 40, 20}));
}

void CaptureTest::infoBox_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QStringList>("lines");
    const int h = 12;
    Q_UNUSED(h);
    // By default the box sits 8 to the right of the pointer and 72 + 8 above it.
    QTest::newRow("middle of the screen: above right")
        << "p 100 100; m 400 300" << QPoint(400, 300) << QPoint(408, 300 - 72 - 8)
        << QStringList{"顶点位置", "(100,100)", "矩形大小", "(300,200)", "光标坐标", "(400,300)"};
    QTest::newRow("reversed while drawing: corner ordered, size absolute")
        << "p 400 300; m 100 100" << QPoint(100, 100) << QPoint(108, 100 - 72 - 8)
        << QStringList{"顶点位置", "(100,100)", "矩形大小", "(300,200)", "光标坐标", "(100,100)"};
    // At x = 1211 the box flips 64 to the left of the pointer; at 1210 it stays to the right. The
    // threshold lies between these two rows.
    QTest::newRow("near the right edge: to the left")
        << "p 1000 90; m 1211 90" << QPoint(1211, 90) << QPoint(1211 - 64, 90 - 80)
        << QStringList{"顶点位置", "(1000,90)", "矩形大小", "(211,0)", "光标坐标", "(1211,90"};
    QTest::newRow("right edge limit stays right")
        << "p 1000 90; m 1210 90" << QPoint(1210, 90) << QPoint(1218, 10)
        << QStringList{"顶点位置", "(1000,90)", "矩形大小", "(210,0)", "光标坐标", "(1210,90"};
    // At y = 83 the box would poke out above the screen, so it goes 8 below; at 84 it fits above,
    // at 84 - 80 = 4.
    QTest::newRow("near the top: below") << "p 10 10; m 20 83" << QPoint(20, 83) << QPoint(28, 91)
                                         << QStringList{"顶点位置", "(10,10)",  "矩形大小",
                                                        "(10,73)",  "光标坐标", "(20,83)"};
    QTest::newRow("y = 84 is above") << "p 10 10; m 20 84" << QPoint(20, 84) << QPoint(28, 4)
                                     << QStringList{"顶点位置", "(10,10)",  "矩形大小",
                                                    "(10,74)",  "光标坐标", "(20,84)"};
    // In the size and cursor lines, a first number of four digits appears without its closing
    // parenthesis, while the corner line keeps it, as in (1000,300).
    QTest::newRow("x = 1005: no closing parenthesis")
        << "p 1000 300; m 1005 300" << QPoint(1005, 300) << QPoint(1013, 220)
        << QStringList{"顶点位置", "(1000,300)", "矩形大小", "(5,0)", "光标坐标", "(1005,300"};
    // The pointer passed in (999,250) differs from the script's last move, (1005,250). The size
    // comes from the script and the cursor line from the pointer.
    QTest::newRow("1000 wide: size without closing parenthesis")
        << "p 5 200; m 1005 250" << QPoint(999, 250) << QPoint(1007, 170)
        << QStringList{"顶点位置", "(5,200)", "矩形大小", "(1000,50", "光标坐标", "(999,250)"};
}

void CaptureTest::infoBox()
{
    QFETCH(QString, script);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, place);
    QFETCH(QStringList, lines);
    CaptureSelection s(kScreen);
    play(s, script);
    // The third argument, 12, is the value infoBox_data names h.
    QCOMPARE(s.infoBoxPlace(pointer.x(), pointer.y(), 12), place);
    QCOMPARE(s.infoLines(pointer.x(), pointer.y()), lines);
}

void CaptureTest::readOutAndLabel()
{
    QCOMPARE(CaptureSelection::initialColourText(), QStringLiteral("\r\n\r\n\r\n·当前像素RGB(255,255,255)"));
    QCOMPARE(CaptureSelection::colourText(QColor(1, 22, 255)),
             QStringLiteral("\r\n\r\n\r\n·当前像素RGB(1,22,255)\r\n\r\n·按下鼠标左键不放选择截取范围\r\n\r\n"
                            "·按'ESC'键或鼠标右键退出"));
    CaptureSelection s(kScreen);
    // A pointer left of the middle (640) puts the label against the right edge, at 1280 - 172 - 8
    // = 1100. At 640 or beyond it goes to x = 8.
    QCOMPARE(s.labelLeftAvoiding(639, 172), 1280 - 172 - 8);
    QCOMPARE(s.labelLeftAvoiding(640, 172), 8);
}

void CaptureTest::windowShowsTheFrozenScreen()
{
    platform::testing::FakeSeams fakes;
    fakes.screen.image = syntheticScreen();
    CaptureWindow w(fakes.seams(), std::nullopt);
    // The window grabs the screen once, when it is built.
    QCOMPARE(fakes.screen.grabs, 1);
    QCOMPARE(w.geometry(), QRect(QPoint(0, 0), kScreen));
    QCOMPARE(w.canvas()->objectName(), QStringLiteral("画板1"));
    QCOMPARE(w.canvas()->size(), kScreen);
    QCOMPARE(w.snapshot(), fakes.screen.image);
    QCOMPARE(w.readOut()->objectName(), QStringLiteral("标签1"));
    QCOMPARE(w.readOut()->geometry(), QRect(16, 16, 172, 146));
    QCOMPARE(w.readOut()->text(), CaptureSelection::initialColourText());
    auto *timer = w.findChild<QTimer *>(QStringLiteral("时钟1"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 500);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);

    // The pointer at the start is drawn into the snapshot, with its hot spot at its position.
    CaptureWindow withPointer(fakes.seams(), QPoint(600, 400));
    // (600,401) lies just below the hot spot and is covered by the drawn pointer. (590,390) lies
    // above and left of it, where the pointer leaves the snapshot untouched. Building a second
    // window grabs again.
    QVERIFY(withPointer.snapshot().pixel(600, 401) != fakes.screen.image.pixel(600, 401));
    QCOMPARE(withPointer.snapshot().pixel(590, 390), fakes.screen.image.pixel(590, 390));
    QCOMPARE(fakes.screen.grabs, 2);

    // A move reads the frozen pixel under the pointer.
    w.show();
    mouse(w.canvas(), QEvent::MouseMove, Qt::NoButton, QPoint(300, 270));
    // (300,270) gives red 300 % 256, green 270 % 256 and blue 40 + 7 = 47.
    QCOMPARE(w.readOut()->text(), CaptureSelection::colourText(QColor(300 % 256, 270 % 256, 47)));
}

// With the desktop's 12-pixel font that mivo sets, the read-out's last line is not cut off: the
// label grows downwards, its background with it.
void CaptureTest::readOutShowsItsWholeText()
{
    // The application font is saved so it can be restored once the block below has destroyed its
    // window.
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPixelSize(12);
    QApplication::setFont(font);
    {
        // The widest read-out: three digits for every colour.
        platform::testing::FakeSeams fakes;
        fakes.screen.image = QImage(kScreen, QImage::Format_RGB32);
        // Pure white makes every colour value three digits long, the longest text the read-out
        // shows.
        fakes.screen.image.fill(qRgb(255, 255, 255));
        CaptureWindow w(fakes.seams(), std::nullopt);
        w.show();
        QLabel *label = w.readOut();
        QCOMPARE(label->geometry(), QRect(16, 16, 172, 146));
        mouse(w.canvas(), QEvent::MouseMove, Qt::NoButton, QPoint(300, 270));
        QCOMPARE(label->text(), CaptureSelection::colourText(QColor(255, 255, 255)));
        QCOMPARE(label->pos(), QPoint(16, 16));
        QCOMPARE(label->width(), 172);
        // At the label's fixed width of 172, the height its text needs must fit in the height it
        // has.
        QVERIFY2(label->heightForWidth(172) <= label->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(label->heightForWidth(172)).arg(label->height())));
        // The background texture has the label's size, so the background grows along with the
        // label.
        QCOMPARE(label->palette().window().texture().size(), label->size());
    }
    QApplication::setFont(before);
}

void CaptureTest::doubleClickCopiesTheRegion()
{
    platform::testing::FakeSeams fakes;
    fakes.screen.image = syntheticScreen();
    CaptureWindow w(fakes.seams(), std::nullopt);
    w.show();
    // The drag is drawn up and to the left, giving the ordered rect (1200,260)-(1250,300).
    drag(w.canvas(), QPoint(1250, 300), QPoint(1200, 260));
    // Drag the whole selection past the right edge, then copy it.
    drag(w.canvas(), QPoint(1210, 270), QPoint(1250, 280));
    // The move from (1210,270) to (1250,280) is +40 and +10, which puts the right edge at 1290,
    // past the screen.
    QCOMPARE(w.selection().rect(), (Span{1240, 270, 1290, 310}));
    doubleClick(w.canvas(), QPoint(1260, 290));
    QVERIFY(w.captured());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    const QImage copy = fakes.screen.clipboard;
    // The copy stops at the screen edge: 41 by 41 pixels from (1240,270).
    QCOMPARE(copy.size(), QSize(1280 - 1240 + 1, 310 - 270 + 1));
    QCOMPARE(copy.pixel(0, 0), fakes.screen.image.pixel(1240, 270));
    QCOMPARE(copy.pixel(39, 40), fakes.screen.image.pixel(1279, 310));
}

void CaptureTest::scaledScreenCopiesWhatWasSelected_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("device");
    QTest::newRow("200 %") << qreal(2) << QSize(1280, 800);
    QTest::newRow("125 %") << qreal(1.25) << QSize(800, 500);
    QTest::newRow("150 %") << qreal(1.5) << QSize(960, 600);
}

void CaptureTest::scaledScreenCopiesWhatWasSelected()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, device);
    // The screen copy comes in device pixels; the desktop, the window and the pointer count
    // desktop pixels (640 x 400 here).
    platform::testing::FakeSeams fakes;
    // Each device size divided by its ratio is 640 x 400, so all three rows share the same desktop
    // geometry.
    fakes.screen.image = syntheticScreen(device);
    fakes.screen.image.setDevicePixelRatio(ratio);
    CaptureWindow w(fakes.seams(), std::nullopt);
    QCOMPARE(w.geometry(), QRect(0, 0, 640, 400));
    QCOMPARE(w.selection().screen(), QSize(640, 400));
    w.show();

    // The read-out shows the device pixel under the pointer.
    mouse(w.canvas(), QEvent::MouseMove, Qt::NoButton, QPoint(300, 200));
    // Desktop to device pixels, truncated. At 1.25, x = 100 becomes device 125 and x = 140 becomes
    // 175.
    const auto at = [&](int x, int y) { return QPoint(int(x * ratio), int(y * ratio)); };
    QCOMPARE(w.readOut()->text(), CaptureSelection::colourText(fakes.screen.image.pixelColor(at(300, 200))));

    // Desktop pixels 100..139 x 40..79 are the device pixels they cover, all of them.
    drag(w.canvas(), QPoint(100, 40), QPoint(139, 79));
    doubleClick(w.canvas(), QPoint(120, 60));
    QVERIFY(w.captured());
    const QImage copy = fakes.screen.clipboard;
    // The copy runs from the device pixel of the top-left corner up to, but not including, that of
    // the desktop pixel past the bottom-right. At 1.25 this is 175 - 125 = 50 by 100 - 50 = 50.
    QCOMPARE(copy.size(), QSize(int(140 * ratio) - int(100 * ratio), int(80 * ratio) - int(40 * ratio)));
    // The copy is a plain device-pixel image, not scaled back to desktop pixels.
    QCOMPARE(copy.devicePixelRatio(), qreal(1));
    QCOMPARE(copy.pixel(0, 0), fakes.screen.image.pixel(at(100, 40)));
    QCOMPARE(copy.pixel(copy.width() - 1, copy.height() - 1), fakes.screen.image.pixel(at(140, 80) - QPoint(1, 1)));
}

void CaptureTest::blackOrNullScreenIsNoPicture()
{
    QImage black(64, 48, QImage::Format_RGB32);
    black.fill(Qt::black);
    // A null image, an all-black one and an all-transparent one count as no picture.
    QVERIFY(!CaptureWindow::isPicture(QImage()));
    QVERIFY(!CaptureWindow::isPicture(black));
    QImage transparentBlack(64, 48, QImage::Format_ARGB32);
    transparentBlack.fill(Qt::transparent);
    QVERIFY(!CaptureWindow::isPicture(transparentBlack));
    black.setPixel(63, 47, qRgb(0, 0, 1)); // one dark pixel is a picture: a dark screen is still a screen
    QVERIFY(CaptureWindow::isPicture(black));
    QVERIFY(CaptureWindow::isPicture(syntheticScreen()));
}

void CaptureTest::rightClickTwiceLeaves()
{
    platform::testing::FakeSeams fakes;
    fakes.screen.image = syntheticScreen();
    CaptureWindow w(fakes.seams(), std::nullopt);
    w.show();
    drag(w.canvas(), QPoint(10, 10), QPoint(100, 100));
    // The first right release only clears the selection; the window stays open.
    mouse(w.canvas(), QEvent::MouseButtonPress, Qt::RightButton, QPoint(50, 50));
    mouse(w.canvas(), QEvent::MouseButtonRelease, Qt::RightButton, QPoint(50, 50));
    QVERIFY(w.isVisible());
    QVERIFY(!w.selection().hasSelection());
    // A release alone, with no press before it, is enough to leave once nothing is selected.
    mouse(w.canvas(), QEvent::MouseButtonRelease, Qt::RightButton, QPoint(50, 50));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!w.captured());
    QVERIFY(fakes.screen.clipboard.isNull());
}

void CaptureTest::escapeLeavesAtOnce()
{
    platform::testing::FakeSeams fakes;
    fakes.screen.image = syntheticScreen();
    CaptureWindow w(fakes.seams(), std::nullopt);
    w.show();
    drag(w.canvas(), QPoint(10, 10), QPoint(100, 100));
    // Esc with Shift held is not a plain Esc, so the window stays.
    QTest::keyClick(&w, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(w.isVisible()); // only a plain Esc
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.captured());
    QVERIFY(fakes.screen.clipboard.isNull());
}

void CaptureTest::closeRequestCancelsSelectionFirst()
{
    platform::testing::FakeSeams fakes;
    fakes.screen.image = syntheticScreen();
    CaptureWindow w(fakes.seams(), std::nullopt);
    w.show();
    drag(w.canvas(), QPoint(10, 10), QPoint(100, 100));
    // The first close is refused and only clears the selection; the second one is accepted.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(!w.selection().hasSelection());
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
}

void CaptureTest::labelJumpsOutOfTheWay()
{
    platform::testing::FakeSeams fakes;
    fakes.screen.image = syntheticScreen();
    CaptureWindow w(fakes.seams(), std::nullopt);
    w.show();
    QLabel *label = w.readOut();
    // Reported by the label itself.
    mouse(label, QEvent::MouseMove, Qt::NoButton, QPoint(10, 10));
    QCOMPARE(label->pos(), QPoint(1280 - 172 - 8, 16));
    // Found by the canvas while the button is held over it.
    mouse(w.canvas(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(900, 300));
    // (1150,50) lies over the label's new place, which spans 1100 to 1272 across and 16 to 162
    // down, so it jumps back to x = 8.
    mouse(w.canvas(), QEvent::MouseMove, Qt::NoButton, QPoint(1150, 50));
    QCOMPARE(label->pos(), QPoint(8, 16));
}

// QTEST_MAIN rather than the GUI-less variant, since the window tests need a QApplication.
QTEST_MAIN(CaptureTest)
#include "test_capture.moc"
