/*
 * A red label over a widget that shows a short text at that widget's bottom right. An empty text
 * hides it. An event filter on the widget moves it along with each resize, and mouse events pass
 * through it to the widget below.
 */
#include "binview/shell/offlinemark.h"

#include <QEvent>

namespace binview {

OfflineMark::OfflineMark(QWidget *over) : QLabel(over)
{
    setObjectName(QStringLiteral("离线标记"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { background: #b03028; color: white; font-weight: bold; "
                                 "border-radius: 4px; padding: 4px 12px; }"));
    hide();
    over->installEventFilter(this);
}

void OfflineMark::say(const QString &text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    // Sized to the new text before place(), so that the corner offsets use its width.
    adjustSize();
    place();
    show();
    raise();
}

bool OfflineMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void OfflineMark::place()
{
    // Bottom right, clear of the status line at the bottom left.
    const QWidget *over = parentWidget();
    move(over->width() - width() - 12, over->height() - height() - 8);
}

} // namespace binview
