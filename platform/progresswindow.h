#pragma once
// The window that follows long work on another thread: modal to the program, so that no second
// command starts meanwhile, while the program's own windows go on painting and answering.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {

class LongWork;

inline const QString kCancelText = QStringLiteral("取消");
inline const QString kCancellingText = QStringLiteral("正在取消……");

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // Without cancellable, there is no cancel button and the window cannot be closed: it closes
    // itself once the work is finished.
    ProgressWindow(QWidget *parent, const QString &title, const QString &label, bool cancellable, LongWork &work);

    void reject() override; // Esc or the window's close button: cancels, never leaves the work

private:
    void update();
    void cancel();

    LongWork &work_;
    QLabel *label_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

} // namespace platform
