#pragma once
// Dates are floating-point days since 1899-12-30 00:00, the fraction being the time of day.
// 0 is the empty date (a pending ship date); an empty or unparsable text converts to kMinDate.

#include <QDateTime>
#include <QString>

namespace platform {

inline constexpr double kEmptyDate = 0.0;
inline constexpr double kMinDate = -657434.0; // 100-01-01

double dateFromDateTime(const QDateTime &dateTime);
QDateTime dateTimeFromDate(double date);
// The date part only: trunc for positive values, as the whole-day part for negative ones.
double datePart(double date);

// "2008年6月26日", followed by "%d时%d分%d秒", "%d时%d分" or "%d时" when the time is not midnight.
// A value outside the years 100..9999 (NaN and infinities included) is no date: empty text.
QString dateToText(double date);
// The inverse of dateToText; also reads "2008-6-26" and "2008/6/26" with an optional
// "h:m[:s]" time. Empty or unparsable text gives kMinDate.
double textToDate(const QString &text);
// A date as a clerk types it into a date box: "2026-12-14", "2026/12/14", "2026.12.14",
// "20261214" or "2026年12月14日", full-width digits and blanks around allowed. An invalid QDate
// for anything else (a text that is not a date, or a day that does not exist).
QDate typedDate(const QString &text);
// textToDate(dateToText(date)) without the detour through text.
double dateRoundTrip(double date);

} // namespace platform
