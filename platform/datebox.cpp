#include "platform/datebox.h"

#include "platform/dates.h"
#include "platform/seams.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

namespace {
const QString kDisplayFormat = QStringLiteral("yyyy年M月d日");
constexpr int kLongestText = 24;

// Leaving the box and Enter have the edit put the last date back over a text that is not a
// date: the text is kept, so that what the clerk typed is named, not quietly replaced.
template <typename Step> void keepTypedText(QLineEdit *edit, Step step)
{
    const QString text = edit->text();
    const bool isDate = typedDate(text).isValid();
    step();
    if (!isDate && edit->text() != text)
        edit->setText(text);
}

} // namespace

DateBox::DateBox(const QDate &date, QWidget *parent, const QString &displayFormat) : QDateEdit(date, parent)
{
    setDisplayFormat(displayFormat.isEmpty() ? kDisplayFormat : displayFormat);
    setCalendarPopup(true);
    // The edit puts the last date back whenever the cursor moves while the text is not a whole
    // date yet, so typing over the text would be undone after its first character. The cursor
    // picks the part of the date that the arrow keys step only while the box shows a date in its
    // own form.
    disconnect(lineEdit(), SIGNAL(cursorPositionChanged(int, int)), this, nullptr);
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, [this](int from, int to) {
        if (lineEdit()->text() == textFromDateTime(dateTime()))
            QMetaObject::invokeMethod(this, "_q_editorCursorPositionChanged", Q_ARG(int, from), Q_ARG(int, to));
    });
}

QString DateBox::shownText() const
{
    return lineEdit()->text();
}

bool DateBox::commitText()
{
    const QDate typed = typedDate(lineEdit()->text());
    if (!typed.isValid())
        return false;
    setDate(typed);
    return true;
}

bool DateBox::commitOrSay(Dialogs &dialogs, const QString &caption)
{
    if (commitText())
        return true;
    dialogs.warn(window(), kBadDateText.arg(caption, shownText()), kBadDateTitle);
    setFocus();
    return false;
}

void DateBox::sayWhenNotADate(Dialogs &dialogs, const QString &caption)
{
    // Queued: leaving the box puts the typed text back after this signal (see focusOutEvent), and
    // the box that says so takes the focus, which ends the editing once more.
    connect(
        this, &QAbstractSpinBox::editingFinished, this,
        [this, &dialogs, caption] {
            const QString typed = shownText();
            if (commitText())
                return;
            // The box shows the date in effect before the clerk reads why.
            lineEdit()->setText(textFromDateTime(dateTime()));
            dialogs.warn(window(), kBadDateText.arg(caption, typed), kBadDateTitle);
        },
        Qt::QueuedConnection);
}

QValidator::State DateBox::validate(QString &input, int &pos) const
{
    if (typedDate(input).isValid())
        return QValidator::Acceptable;
    // Anything short may still become a date as the clerk goes on typing; the window names a
    // text that does not.
    return input.size() <= kLongestText ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

QDateTime DateBox::dateTimeFromText(const QString &text) const
{
    const QDate typed = typedDate(text);
    return typed.isValid() ? QDateTime(typed, QTime(0, 0)) : QDateEdit::dateTimeFromText(text);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    keepTypedText(lineEdit(), [&] { QDateEdit::focusOutEvent(event); });
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // Typed characters and deletions edit the text as it stands, as in any text box; the date
    // edit's own handling would put each character into a part of the date shown (typing over
    // the whole text would keep the old date and add to it). Arrows, stepping, Enter and the
    // shortcuts stay the date edit's.
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(event->modifiers() & commands)) {
        const QString text = event->text();
        if (event->key() == Qt::Key_Backspace) {
            lineEdit()->backspace();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            lineEdit()->del();
            event->accept();
            return;
        }
        if (!text.isEmpty() && text.at(0).isPrint()) {
            lineEdit()->insert(text);
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        keepTypedText(lineEdit(), [&] { QDateEdit::keyPressEvent(event); });
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab goes on to the next field, as everywhere else in the window, not to the next part of
    // the date; a typed date is taken on the way.
    commitText();
    return QWidget::focusNextPrevChild(next);
}

} // namespace platform
