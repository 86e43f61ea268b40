/*
 * A modal dialog that polls a LongWork on a timer instead of taking signals from the worker's
 * thread. Each tick copies the percent to the bar and accepts the dialog once the work is
 * finished. The Cancel button, Esc and the close button all lead to one cancel path. That path
 * only asks the work to stop and changes the label, so the window stays open until the work itself
 * finishes.
 */
#include "platform/progresswindow.h"

#include "platform/longwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace platform {

namespace {
constexpr int kLookMs = 50; // how often the bar follows the work
} // namespace

ProgressWindow::ProgressWindow(QWidget *parent, const QString &title, const QString &label, bool cancellable,
                               LongWork &work)
    : QDialog(parent), work_(work)
{
    setObjectName(QStringLiteral("进度窗口"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("进度说明"));
    label_->setWordWrap(true);
    layout->addWidget(label_);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("进度条"));
    bar_->setRange(0, 100);
    bar_->setValue(work.percent());
    layout->addWidget(bar_);
    if (cancellable) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        cancel_ = new QPushButton(kCancelText, this);
        cancel_->setObjectName(QStringLiteral("按钮取消进度"));
        cancel_->setAutoDefault(false);
        connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::cancel);
        row->addWidget(cancel_);
        layout->addLayout(row);
    } else {
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ProgressWindow::update);
    timer->start(kLookMs);
    // A zero-delay first look means work that is already finished closes the window at once, not
    // 50 ms later.
    QTimer::singleShot(0, this, &ProgressWindow::update);
}

void ProgressWindow::update()
{
    bar_->setValue(work_.percent());
    if (work_.finished())
        accept();
}

void ProgressWindow::cancel()
{
    // Without a button the work cannot be cancelled, so Esc does nothing. A second request after a
    // cancel is ignored.
    if (!cancel_ || work_.cancelled())
        return;
    work_.cancel();
    label_->setText(kCancellingText);
    cancel_->setEnabled(false);
}

void ProgressWindow::reject()
{
    // The window follows the work to its end: closing it only asks the work to stop.
    cancel();
}

} // namespace platform
