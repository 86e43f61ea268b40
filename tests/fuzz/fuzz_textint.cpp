// Text to integer: any text converts without fault, full-width digits count as narrow ones, and
// a number written out reads back as itself.

#include "platform/text.h"
#include "tests/fuzz/fuzzing.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QString &text : {QString::fromUtf8(bytes), platform::fromCodePage(bytes)}) {
        const int n = platform::textToInt(text);
        FUZZ_CHECK(platform::textToInt(platform::foldFullWidth(text)) == n);
        FUZZ_CHECK(platform::textToInt(QString::number(n)) == n);
        // Whatever follows the digits does not count.
        FUZZ_CHECK(platform::textToInt(QString::number(n) + u'x' + text) == n);
        const QString t = platform::trimBlanks(text);
        FUZZ_CHECK(t.size() <= text.size());
        FUZZ_CHECK(platform::textToInt(u'9' + QString(20, u'9') + text) == std::numeric_limits<int>::max());
        FUZZ_CHECK(platform::textToInt(QStringLiteral("-9") + QString(20, u'9') + text) ==
                   std::numeric_limits<int>::min());
    }
    return 0;
}
