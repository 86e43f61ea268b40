#include "binview/orders/datebox.h"

#include "platform/dates.h"

#include <QLineEdit>

namespace binview {

namespace {
const QString kDisplayFormat = QStringLiteral("yyyy年M月d日");
constexpr int kLongestText = 24;
} // namespace

DateBox::DateBox(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    setDisplayFormat(kDisplayFormat);
    setCalendarPopup(true);
}

QString DateBox::shownText() const
{
    return lineEdit()->text();
}

bool DateBox::commitText()
{
    const QDate typed = platform::typedDate(lineEdit()->text());
    if (!typed.isValid())
        return false;
    setDate(typed);
    return true;
}

QValidator::State DateBox::validate(QString &input, int &pos) const
{
    if (platform::typedDate(input).isValid())
        return QValidator::Acceptable;
    // Anything short may still become a date as the clerk goes on typing; the window names a
    // text that does not.
    return input.size() <= kLongestText ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

QDateTime DateBox::dateTimeFromText(const QString &text) const
{
    const QDate typed = platform::typedDate(text);
    return typed.isValid() ? QDateTime(typed, QTime(0, 0)) : QDateEdit::dateTimeFromText(text);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    // The edit would put the last date back over a text that is not a date: keep the text.
    const QString text = lineEdit()->text();
    const bool isDate = platform::typedDate(text).isValid();
    QDateEdit::focusOutEvent(event);
    if (!isDate && lineEdit()->text() != text)
        lineEdit()->setText(text);
}

} // namespace binview
