/*
 * Implements the shared text rules: GB18030 conversion with a UTF-8 fallback when the codec is
 * missing, folding of full-width forms, saturating text-to-int parsing built on that folding,
 * "%.13g" formatting, truncating pixel conversion and blank trimming.
 */
#include "platform/text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <climits>
#include <cmath>
#include <cstdio>

namespace platform {

QByteArray toCodePage(const QString &text)
{
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid())
        return text.toUtf8(); // unreachable with Qt's ICU build; keeps data rather than dropping it
    return encoder.encode(text);
}

QString fromCodePage(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

bool codePageAvailable(const char *codec)
{
    return QStringEncoder(codec).isValid() && QStringDecoder(codec).isValid();
}

QString foldFullWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Full-width ASCII sits at a fixed offset of 0xFEE0 from its narrow form. For example,
        // U+FF11 becomes U+0031 '1' and U+FF41 becomes 'a'.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return out;
}

int textToInt(const QString &text)
{
    const QString t = foldFullWidth(text);
    qsizetype i = 0;
    // Only space, tab, CR and LF are skipped here. A full-width space has already been folded to '
    // ' at this point.
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\r' || t[i] == u'\n'))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        value = value * 10 + (t[i].unicode() - u'0');
        // Clamping at INT_MAX + 1 keeps the long long from overflowing on long digit runs, yet
        // still lets "-2147483648" reach INT_MIN exactly. "2147483648" saturates to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

QString realToText(double value)
{
    char buffer[64];
    // Gives at most 13 significant digits with trailing zeros dropped: 0.1 gives "0.1" and 1e20
    // gives "1e+20".
    std::snprintf(buffer, sizeof buffer, "%.13g", value);
    return QString::fromLatin1(buffer);
}

int truncPixel(double value)
{
    // NaN and infinities give 0. Finite values beyond the int range saturate, and -2.7 truncates
    // to -2.
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    if (t > INT_MAX)
        return INT_MAX;
    if (t < INT_MIN)
        return INT_MIN;
    return static_cast<int>(t);
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == QChar(0x3000); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace platform
