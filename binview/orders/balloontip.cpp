/*
 * A frameless tool-tip label that pops up beside the pointer with plain text and hides itself
 * after eight seconds or at a click.
 */
#include "binview/orders/balloontip.h"

namespace binview {

namespace {

const QString kBalloonName = QStringLiteral("气球提示框A");
constexpr int kBalloonMilliseconds = 8000;

} // namespace

BalloonTip::BalloonTip(QWidget *page) : QLabel(page, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(kBalloonName);
    setTextFormat(Qt::PlainText);
    setMargin(8);
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; "
                                 "border-radius: 6px; }"));
    timer_.setSingleShot(true);
    // The timer is single-shot, so each showAt restarts the countdown and the balloon hides once.
    QObject::connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void BalloonTip::showAt(const QPoint &globalPos, const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(text);
    if (text.isEmpty()) {
        hide(); // a free bin has nothing to show
        return;
    }
    // A throwaway label with the same margin and font measures the text; the two extra pixels
    // leave room for the border.
    QLabel label(shown); // sizes the pop-up by the text as it reads
    label.setMargin(margin());
    label.setFont(font());
    resize(label.sizeHint() + QSize(2, 2));
    move(globalPos + QPoint(12, 12));
    show();
    raise();
    timer_.start(kBalloonMilliseconds);
}

} // namespace binview
