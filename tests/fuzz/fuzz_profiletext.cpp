// The user file's line editor on any decrypted text: reading never faults; for the names the
// account windows let through (no line breaks, brackets or "=", no outer blanks: headers and
// keys are matched as written), a value set reads back equal and the text gains no section but
// the one named. (A value of nothing but "=" is set but never found again: the key rule needs a
// second non-empty part. It is kept.)

#include "binview/users/profiletext.h"
#include "platform/text.h"
#include "tests/fuzz/fuzzing.h"

#include <algorithm>

using binview::ProfileText;

namespace {

bool acceptedName(const QString &name)
{
    for (QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == u'[' || c == u']' || c == u'=')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzing::split(data, size, 3);
    const QString section = QString::fromUtf8(parts[0]);
    const QString key = QString::fromUtf8(parts[1]);
    const QString value = QString::fromUtf8(parts[2]);

    ProfileText text(parts[3]);
    const QStringList before = text.sections();
    for (const QString &s : before) {
        for (const QString &k : text.keys(s))
            text.value(s, k);
    }
    text.value(section, key);

    const QByteArray bytesBefore = text.bytes();
    const bool changed = text.setValue(section, key, value);
    if (!changed)
        FUZZ_CHECK(text.bytes() == bytesBefore);
    const bool clean = acceptedName(section) && acceptedName(key) && platform::trimBlanks(key) == key &&
                       platform::trimBlanks(section) == section && !value.contains(u'\r') && !value.contains(u'\n') &&
                       std::any_of(value.begin(), value.end(), [](QChar c) { return c != u'='; });
    if (changed && clean) {
        FUZZ_CHECK(text.value(section, key) == value);
        const QStringList after = text.sections();
        if (after.size() != before.size()) {
            FUZZ_CHECK(after.size() == before.size() + 1);
            FUZZ_CHECK(after.back() == platform::trimBlanks(section));
        }
        FUZZ_CHECK(after.mid(0, before.size()) == before);
    }
    const qsizetype headers = text.sections().size();
    if (text.removeSection(section))
        FUZZ_CHECK(text.sections().size() == headers - 1);
    return 0;
}
