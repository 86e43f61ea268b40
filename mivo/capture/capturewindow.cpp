/*
 * Shows a frozen copy of the screen as a frameless, always-on-top dialog, lets the user drag and
 * adjust a selection on it, and copies the selected device pixels to the clipboard on a
 * double-click. CaptureCanvas paints the snapshot, the red outline, its eight handles and the info
 * box, and hands mouse events to CaptureWindow's private handlers through friendship. Those
 * handlers feed CaptureSelection, update the cursor shape, repaint and refresh the colour read-out
 * label. Widget coordinates are desktop pixels; ratio_ turns them into snapshot device pixels for
 * reading colours and copying. A 500 ms timer repaints so the info box goes away once the button
 * is up.
 */
#include "mivo/capture/capturewindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace mivo {

// The canvas "画板1": paints the snapshot, the selection with its handles and, while the button
// is held, the info box; hands every mouse event to the window.
class CaptureCanvas : public QWidget {
public:
    // Mouse tracking delivers moves with no button held, which the cursor shape and the colour
    // read-out need; the opaque flag holds because paintEvent covers the whole canvas with the
    // snapshot.
    explicit CaptureCanvas(CaptureWindow *window) : QWidget(window), window_(window)
    {
        setObjectName(QStringLiteral("画板1"));
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The snapshot carries its device-pixel ratio, so it is drawn at desktop size: a 3840x2160
        // copy at ratio 2 fills a 1920x1080 canvas.
        p.drawImage(0, 0, window_->snapshot_);
        const CaptureSelection &s = window_->selection_;
        // The same condition is tested in tick(), which repaints only when it is false and so
        // wipes the box after release.
        if (s.buttonDown() && underMouse())
            paintInfoBox(p, s);
        if (!s.hasSelection() && !s.buttonDown())
            return;
        const Span r = s.rect();
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.drawLine(r.left, r.top, r.left, r.bottom);
        p.drawLine(r.left, r.top, r.right, r.top);
        p.drawLine(r.right, r.top, r.right, r.bottom);
        p.drawLine(r.left, r.bottom, r.right, r.bottom);
        // Each of the eight handles comes from the selection as a Span, drawn with width right
        // minus left.
        for (int h = 0; h < 8; ++h) {
            const Span box = s.handle(h);
            p.drawRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
        }
    }

    // The box is placed by the selection from the pointer and the line height; each line's
    // baseline is one font height lower. The frame lies 3 pixels outside the text and is always
    // six lines tall, whatever the number of lines.
    void paintInfoBox(QPainter &p, const CaptureSelection &s)
    {
        const QPoint at = window_->lastPointer_;
        const int h = fontMetrics().height();
        const QPoint place = s.infoBoxPlace(at.x(), at.y(), h);
        const int px = place.x();
        const int py = place.y();
        p.setPen(QColor(0, 0, 255));
        const QStringList lines = s.infoLines(at.x(), at.y());
        for (int k = 0; k < lines.size(); ++k)
            p.drawText(px, py + k * h + fontMetrics().ascent(), lines[k]);
        p.drawLine(px - 3, py - 3, px + 54, py - 3);
        p.drawLine(px - 3, py - 3, px - 3, py + 6 * h + 3);
        p.drawLine(px - 3, py + 6 * h + 3, px + 54, py + 6 * h + 3);
        p.drawLine(px + 54, py - 3, px + 54, py + 6 * h + 3);
    }

    // Only the left button starts or adjusts a selection; moves are passed on whatever the
    // buttons.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            window_->pressed(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override { window_->moved(e->position().toPoint()); }
    // A right release lets the selection decide whether the window closes.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            window_->released(e->position().toPoint());
        else if (e->button() == Qt::RightButton)
            window_->rightReleased();
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            window_->doubleClicked(e->position().toPoint());
    }

private:
    // Not owned: the window is the canvas's parent and outlives it.
    CaptureWindow *window_;
};

namespace {

// Each sizing shape maps to a standard Qt cursor; Capture leaves the switch and gets the drawn
// arrow with its hot spot at the tip, 0,0.
QCursor cursorFor(PointerShape shape)
{
    switch (shape) {
    case PointerShape::SizeNwSe:
        return Qt::SizeFDiagCursor;
    case PointerShape::SizeNs:
        return Qt::SizeVerCursor;
    case PointerShape::SizeNeSw:
        return Qt::SizeBDiagCursor;
    case PointerShape::SizeWe:
        return Qt::SizeHorCursor;
    case PointerShape::Move:
        return Qt::SizeAllCursor;
    case PointerShape::Capture:
        break;
    }
    return QCursor(CaptureWindow::arrowPixmap(), 0, 0);
}

// The read-out's size as designed; it grows downwards when its text needs more lines (a desktop
// font taller than the one it was drawn for).
constexpr QSize kReadOutSize(172, 146);

// The border is drawn on the last row and column (size minus 1), so the pixmap is rebuilt whenever
// the label changes size.
QPixmap labelBackground(QSize size)
{
    QPixmap pm(size);
    pm.fill(QColor(255, 255, 225));
    QPainter p(&pm);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return pm;
}

} // namespace

// The polygon starts at 0,0, the tip, which is both the cursor's hot spot and the point placed at
// the pointer in the snapshot.
QPixmap CaptureWindow::arrowPixmap()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {{0, 0}, {0, 21}, {5, 16}, {9, 25}, {12, 24}, {8, 15}, {15, 15}};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);
    // A small cross marks this as the capture pointer.
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawLine(22, 20, 22, 30);
    p.drawLine(17, 25, 27, 25);
    return pm;
}

namespace {

// A missing screen or a null copy gives a black image of the primary screen's size, or 1024x768
// without one.
QImage grabOrBlack(platform::Screen *screen)
{
    QImage grabbed = screen ? screen->grab() : QImage();
    if (grabbed.isNull()) {
        const QScreen *primary = QGuiApplication::primaryScreen();
        grabbed = QImage(primary ? primary->size() : QSize(1024, 768), QImage::Format_RGB32);
        grabbed.fill(Qt::black);
    }
    return grabbed;
}

} // namespace

CaptureWindow::CaptureWindow(const platform::Seams &seams, std::optional<QPoint> pointer, QWidget *parent)
    : CaptureWindow(seams, grabOrBlack(seams.screen), pointer, parent)
{
}

// Converting to RGB32 lets each pixel be read as a QRgb; the mask drops alpha so only colour
// counts. The scan stops at the first non-black pixel: 0xFF000001 anywhere gives true, only
// 0xFF000000 everywhere gives false.
bool CaptureWindow::isPicture(const QImage &screen)
{
    if (screen.isNull())
        return false;
    const QImage rgb = screen.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if ((line[x] & 0x00FFFFFF) != 0)
                return true;
        }
    }
    return false;
}

CaptureWindow::CaptureWindow(const platform::Seams &seams, const QImage &screen, std::optional<QPoint> pointer,
                             QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), seams_(seams)
{
    // A non-positive ratio falls back to 1 so the divisions below stay valid.
    ratio_ = screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1.0;
    snapshot_ = screen.convertToFormat(QImage::Format_RGB32);
    snapshot_.setDevicePixelRatio(ratio_);
    if (pointer) {
        // With the ratio already set, the desktop-pixel pointer lands at the right device pixels
        // and the arrow is scaled by the ratio.
        QPainter p(&snapshot_); // paints in desktop pixels
        p.drawPixmap(*pointer, arrowPixmap());
    }
    // For example 2880x1800 at ratio 1.5 gives a 1920x1200 desktop.
    const QSize desktop(qRound(snapshot_.width() / ratio_), qRound(snapshot_.height() / ratio_));
    selection_ = CaptureSelection(desktop);
    selection_.reset();

    setGeometry(0, 0, desktop.width(), desktop.height());
    canvas_ = new CaptureCanvas(this);
    canvas_->setGeometry(0, 0, desktop.width(), desktop.height());
    // shownPointer_ starts as Capture, matching this cursor, so syncPointer only acts on a change.
    canvas_->setCursor(cursorFor(PointerShape::Capture));

    // A child of the canvas, so its geometry is in canvas coordinates, the same as the pointer's.
    label_ = new QLabel(canvas_);
    label_->setObjectName(QStringLiteral("标签1"));
    label_->setGeometry(QRect(QPoint(16, 16), kReadOutSize));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setMargin(6);
    label_->setWordWrap(true);
    label_->setAutoFillBackground(true);
    QPalette pal = label_->palette();
    pal.setBrush(QPalette::Window, QBrush(labelBackground(kReadOutSize)));
    pal.setColor(QPalette::WindowText, Qt::black);
    label_->setPalette(pal);
    // Goes through showReadOut so a text taller than the designed box grows the label at once.
    showReadOut(CaptureSelection::initialColourText());
    label_->setMouseTracking(true);
    // Moves over the label reach eventFilter, which moves the label out of the way.
    label_->installEventFilter(this);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("时钟1"));
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &CaptureWindow::tick);
    timer_->start();
}

CaptureWindow::~CaptureWindow() = default;

QWidget *CaptureWindow::canvas() const
{
    return canvas_;
}

// setCursor is called only when the selection's shape differs from the one shown.
void CaptureWindow::syncPointer()
{
    if (selection_.pointer() == shownPointer_)
        return;
    shownPointer_ = selection_.pointer();
    canvas_->setCursor(cursorFor(shownPointer_));
}

void CaptureWindow::pressed(QPoint p)
{
    lastPointer_ = p;
    selection_.press(p.x(), p.y());
    canvas_->update();
    updateReadOut(p);
}

// When the pointer enters the label, the label is shifted sideways so the screen under it can be
// selected.
void CaptureWindow::moved(QPoint p)
{
    lastPointer_ = p;
    selection_.move(p.x(), p.y());
    syncPointer();
    canvas_->update();
    updateReadOut(p);
    if (label_->geometry().contains(p))
        avoidLabel(p);
}

void CaptureWindow::released(QPoint p)
{
    lastPointer_ = p;
    selection_.release(p.x(), p.y());
    syncPointer();
    canvas_->update();
}

// reject() leaves captured_ false, so the page treats this as no capture.
void CaptureWindow::rightReleased()
{
    const bool close = selection_.rightRelease();
    syncPointer();
    canvas_->update();
    if (close)
        reject();
}

// The region is inclusive desktop pixels. At ratio 1.5, left 10 and right 19 give x0 = 15 and x1 =
// floor(20 × 1.5) = 30, so 15 device pixels are copied.
void CaptureWindow::doubleClicked(QPoint p)
{
    const std::optional<Span> region = selection_.doubleClick(p.x(), p.y());
    if (!region)
        return;
    captured_ = true;
    // The device pixels that the desktop pixels L..R and T..B cover.
    const int x0 = qFloor(region->left * ratio_);
    const int y0 = qFloor(region->top * ratio_);
    const int x1 = qFloor((region->right + 1) * ratio_);
    const int y1 = qFloor((region->bottom + 1) * ratio_);
    QImage copy = snapshot_.copy(x0, y0, x1 - x0, y1 - y0);
    copy.setDevicePixelRatio(1); // a plain bitmap for whatever it is pasted into
    if (seams_.screen)
        seams_.screen->setClipboardImage(copy);
    syncPointer();
    // captured_ is set before accept(), so the caller of exec sees it.
    accept();
}

// While dragging over the canvas, every move already repaints.
void CaptureWindow::tick()
{
    // Once the button is up this also wipes the info box.
    if (!(selection_.buttonDown() && canvas_->underMouse()))
        canvas_->update();
}

// Flooring maps a desktop pixel to its first device pixel: at ratio 1.25, (4,4) gives (5,5).
QPoint CaptureWindow::devicePixel(QPoint p) const
{
    return {qFloor(p.x() * ratio_), qFloor(p.y() * ratio_)};
}

void CaptureWindow::updateReadOut(QPoint p)
{
    const QPoint at = devicePixel(p);
    // A point outside the snapshot leaves the last read-out in place.
    if (!snapshot_.valid(at))
        return;
    showReadOut(CaptureSelection::colourText(snapshot_.pixelColor(at)));
}

// The width stays fixed and the height never drops below the designed one; the background pixmap
// is rebuilt only when the size actually changes.
void CaptureWindow::showReadOut(const QString &text)
{
    label_->setText(text);
    const QSize size(kReadOutSize.width(),
                     std::max(kReadOutSize.height(), label_->heightForWidth(kReadOutSize.width())));
    if (size == label_->size())
        return;
    label_->resize(size);
    QPalette pal = label_->palette();
    pal.setBrush(QPalette::Window, QBrush(labelBackground(size)));
    label_->setPalette(pal);
}

void CaptureWindow::avoidLabel(QPoint p)
{
    // Only x changes; the selection picks a left edge that keeps the label clear of the pointer.
    label_->move(selection_.labelLeftAvoiding(p.x(), label_->width()), label_->y());
}

void CaptureWindow::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape is handled here; other keys get QDialog's handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject(); // at once, nothing copied
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close goes ahead only when the selection asks for it; otherwise it is ignored and the cursor
// and canvas are refreshed.
void CaptureWindow::closeEvent(QCloseEvent *event)
{
    if (selection_.closeRequested()) {
        QDialog::closeEvent(event);
        return;
    }
    syncPointer();
    canvas_->update();
    event->ignore();
}

bool CaptureWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label_ && event->type() == QEvent::MouseMove) {
        const auto *e = static_cast<QMouseEvent *>(event);
        // The label-local position is mapped into canvas coordinates before the label moves.
        avoidLabel(label_->mapTo(canvas_, e->position().toPoint()));
        // Taken here: passed on to the canvas it would arrive mapped through the label's new place.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mivo
