#pragma once
// The capture window: the frozen screen full-screen, on which the clerk draws, adjusts and
// double-clicks a selection; the region goes to the clipboard.

#include "mivo/capture/selection.h"
#include "platform/seams.h"

#include <QDialog>
#include <QImage>

#include <optional>

class QLabel;
class QTimer;

namespace mivo {

class CaptureCanvas;

class CaptureWindow : public QDialog {
    Q_OBJECT
public:
    // The screen is copied once, here; the pointer, when given, is drawn into the copy.
    CaptureWindow(const platform::Seams &seams, std::optional<QPoint> pointer, QWidget *parent = nullptr);
    // On a screen copied before: in device pixels, its device-pixel ratio set. The window, the
    // selection and the pointer work in the desktop's (logical) pixels; what is copied to the
    // clipboard are the device pixels under the selection.
    CaptureWindow(const platform::Seams &seams, const QImage &screen, std::optional<QPoint> pointer,
                  QWidget *parent = nullptr);
    ~CaptureWindow() override;

    // False for a copy that holds no picture: null, or black all over (a desktop that does not
    // let programs read the screen hands out such copies).
    static bool isPicture(const QImage &screen);

    bool captured() const { return captured_; }
    const QImage &snapshot() const { return snapshot_; }
    const CaptureSelection &selection() const { return selection_; }
    QWidget *canvas() const;
    QLabel *readOut() const { return label_; }

    // The capture pointer: an arrow with its hot spot at the tip.
    static QPixmap arrowPixmap();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CaptureCanvas;
    void pressed(QPoint p);
    void moved(QPoint p);
    void released(QPoint p);
    void rightReleased();
    void doubleClicked(QPoint p);
    void tick();
    void updateReadOut(QPoint p);
    void showReadOut(const QString &text);
    void avoidLabel(QPoint p);
    void syncPointer();
    QPoint devicePixel(QPoint p) const;

    platform::Seams seams_;
    QImage snapshot_; // device pixels
    qreal ratio_ = 1; // device pixels per desktop pixel
    CaptureSelection selection_;
    CaptureCanvas *canvas_ = nullptr;
    QLabel *label_ = nullptr;
    QTimer *timer_ = nullptr;
    PointerShape shownPointer_ = PointerShape::Capture;
    QPoint lastPointer_;
    bool captured_ = false;
};

} // namespace mivo
