/*
 * Converts between the program's date numbers (days since 1899-12-30, the fraction being the time
 * of day) and QDate, QDateTime and text. Each conversion goes through split, which turns a number
 * into a date and whole seconds, or compose, which does the reverse, so that a round trip keeps to
 * the second. Text conversions and dateRoundTrip also reject years outside 100..9999.
 */
#include "platform/dates.h"

#include "platform/text.h"

#include <QRegularExpression>

#include <cmath>

namespace platform {

namespace {

// 1899-12-30 as a Julian day: a constant, so that dates work during static initialisation too.
constexpr qint64 kEpochJulianDay = 2415019;
// Built at compile time from the constant, so it needs no run-time initialisation of its own.
constexpr QDate kEpoch = QDate::fromJulianDay(kEpochJulianDay);
constexpr qint64 kSecondsPerDay = 86400;
// 100-01-01 .. 9999-12-31: the years a date text has; anything outside (a damaged or foreign
// cell may hold any REAL) is no date.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958466.0;

struct Split {
    QDate date;
    int seconds = 0; // time of day, rounded to the second
};

// An invalid date for a value outside the range of date texts (NaN and infinities included).
Split split(double value)
{
    // Written as a negated range check so that NaN, for which every comparison is false, falls out
    // too.
    if (!(value > kFirstDay - 1 && value < kLastDay + 1))
        return {};
    // Whole days towards zero; the time of day is the absolute fraction (as OLE dates do).
    double whole = std::trunc(value);
    // Example: -1.25 gives whole -1 and 0.25 × 86400 = 21600 seconds, that is 1899-12-29 06:00.
    qint64 secs = std::llround(std::fabs(value - whole) * kSecondsPerDay);
    // Rounding can reach a whole day, as for 0.9999999: 86400 seconds become 0 seconds on the next
    // day, away from zero.
    if (secs >= kSecondsPerDay) {
        secs -= kSecondsPerDay;
        whole += value < 0 ? -1 : 1;
    }
    return {kEpoch.addDays(static_cast<qint64>(whole)), static_cast<int>(secs)};
}

double compose(const QDate &date, int seconds)
{
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    // Mirrors split: before the epoch the time of day is subtracted, so 1899-12-29 06:00 gives -1
    // - 0.25 = -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace

double dateFromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return kMinDate;
    // The integer division drops milliseconds, so 12:00:00.900 becomes 43200 seconds.
    return compose(dateTime.date(), dateTime.time().msecsSinceStartOfDay() / 1000);
}

QDateTime dateTimeFromDate(double date)
{
    const Split s = split(date);
    // An out-of-range value has an invalid date here, and so gives an invalid QDateTime.
    return QDateTime(s.date, QTime(0, 0).addSecs(s.seconds));
}

double datePart(double date)
{
    return std::trunc(date);
}

QString dateToText(double date)
{
    const Split s = split(date);
    if (!s.date.isValid() || s.date.year() < 100 || s.date.year() > 9999)
        return {};
    QString text = QString::number(s.date.year()) + u'年' + QString::number(s.date.month()) + u'月' +
                   QString::number(s.date.day()) + u'日';
    const int h = s.seconds / 3600;
    const int m = s.seconds / 60 % 60;
    const int sec = s.seconds % 60;
    // Trailing zero parts are left out: 06:30:00 gives "6时30分" and 06:00:00 gives "6时".
    if (sec != 0)
        text += QString::number(h) + u'时' + QString::number(m) + u'分' + QString::number(sec) + u'秒';
    else if (m != 0)
        text += QString::number(h) + u'时' + QString::number(m) + u'分';
    else if (h != 0)
        text += QString::number(h) + u'时';
    return text;
}

double textToDate(const QString &text)
{
    static const QRegularExpression chinese(QStringLiteral(
        R"(^\s*([0-9]{1,4})年([0-9]{1,2})月([0-9]{1,2})日\s*(?:([0-9]{1,2})时(?:([0-9]{1,2})分(?:([0-9]{1,2})秒)?)?)?\s*$)"));
    static const QRegularExpression numeric(QStringLiteral(
        R"(^\s*([0-9]{1,4})[-/]([0-9]{1,2})[-/]([0-9]{1,2})(?:\s+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\s*$)"));
    QRegularExpressionMatch match = chinese.match(text);
    if (!match.hasMatch())
        match = numeric.match(text);
    if (!match.hasMatch())
        return kMinDate;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A time that is not given leaves its captures empty, and toInt gives 0, so the date is at
    // midnight.
    const int h = match.captured(4).toInt();
    const int m = match.captured(5).toInt();
    const int s = match.captured(6).toInt();
    // A year or day that does not exist leaves the QDate invalid.
    if (!date.isValid() || date.year() < 100 || h > 23 || m > 59 || s > 59)
        return kMinDate;
    return compose(date, h * 3600 + m * 60 + s);
}

QDate typedDate(const QString &text)
{
    static const QRegularExpression separated(
        QStringLiteral(R"(^([0-9]{1,4})\s*([-/.])\s*([0-9]{1,2})\s*\2\s*([0-9]{1,2})$)"));
    static const QRegularExpression digits(QStringLiteral(R"(^([0-9]{4})([0-9]{2})([0-9]{2})$)"));
    static const QRegularExpression chinese(
        QStringLiteral(R"(^([0-9]{1,4})\s*年\s*([0-9]{1,2})\s*月\s*([0-9]{1,2})\s*日$)"));
    const QString folded = foldFullWidth(text).trimmed();
    // The first form that matches decides; the others are not tried.
    for (const QRegularExpression *form : {&separated, &digits, &chinese}) {
        const QRegularExpressionMatch m = form->match(folded);
        if (!m.hasMatch())
            continue;
        // In the separated form, group 2 is the separator, which \2 demands again, so "2026-12/14"
        // matches no form and the fields move on by one.
        const bool hasSeparator = form == &separated;
        const QDate date(m.captured(1).toInt(), m.captured(hasSeparator ? 3 : 2).toInt(),
                         m.captured(hasSeparator ? 4 : 3).toInt());
        return date.year() >= 100 ? date : QDate();
    }
    return {};
}

double dateRoundTrip(double date)
{
    const Split s = split(date);
    if (!s.date.isValid() || s.date.year() < 100 || s.date.year() > 9999)
        return kMinDate;
    // Rebuilding from whole seconds rounds any fraction below a second.
    return compose(s.date, s.seconds);
}

} // namespace platform
