// Date text: any text and any stored number (a date cell of a foreign or damaged store) convert
// without fault, a date never shows as "0年0月0日", and textToDate(dateToText(d)) is
// dateRoundTrip(d). A date typed into a date box reads back as itself through its text.

#include "platform/dates.h"
#include "tests/fuzz/fuzzing.h"

#include <cmath>
#include <cstring>

namespace {

void checkDate(double date)
{
    const QString text = platform::dateToText(date);
    FUZZ_CHECK(!text.startsWith(QStringLiteral("0年0月0日")));
    const double viaText = platform::textToDate(text);
    const double direct = platform::dateRoundTrip(date);
    FUZZ_CHECK(viaText == direct || (std::isnan(viaText) && std::isnan(direct)));
    platform::dateTimeFromDate(date);
    platform::datePart(date);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= sizeof(double)) {
        double stored = 0;
        std::memcpy(&stored, data, sizeof stored);
        checkDate(stored);
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const double date = platform::textToDate(text);
    FUZZ_CHECK(std::isfinite(date));
    checkDate(date);
    const QDate typed = platform::typedDate(text);
    if (typed.isValid()) {
        FUZZ_CHECK(typed.year() >= 100);
        const double day = platform::dateFromDateTime(QDateTime(typed, QTime(0, 0)));
        FUZZ_CHECK(platform::typedDate(platform::dateToText(day)) == typed);
    }
    return 0;
}
