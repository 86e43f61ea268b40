// The INI reader and writer: any bytes parse; every name reads; a value set reads back equal
// after the text has been written out and read again; setting a value never adds a section
// other than the one named.

#include "platform/ini.h"
#include "platform/text.h"
#include "tests/fuzz/fuzzing.h"

using platform::IniDocument;

namespace {

// Outer blanks are trimmed and one outer pair of matching quotes is dropped on reading, as the
// profile functions do: such values cannot come back unchanged.
bool keepsItsForm(const QString &value)
{
    if (value.isEmpty())
        return true;
    if (platform::iniTrimmed(value) != value)
        return false;
    return !(value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front());
}

IniDocument writtenAndRead(const IniDocument &doc)
{
    return IniDocument::fromText(platform::fromCodePage(platform::toCodePage(doc.text())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzing::split(data, size, 3);
    const QString section = QString::fromUtf8(parts[0]);
    const QString key = QString::fromUtf8(parts[1]);
    const QString value = QString::fromUtf8(parts[2]);

    IniDocument doc = IniDocument::fromText(platform::fromCodePage(parts[3]));
    const QStringList before = doc.sections();
    for (const QString &s : before) {
        doc.value(s, key);
        doc.hasKey(s, section);
    }
    // Writing out and reading again changes nothing a reader sees.
    const IniDocument same = writtenAndRead(doc);
    FUZZ_CHECK(same.sections() == before);
    FUZZ_CHECK(same.text() == doc.text());

    const QString textBefore = doc.text();
    const bool hadSection = doc.sections().contains(platform::iniTrimmed(section), Qt::CaseInsensitive);
    const bool changed = doc.setValue(section, key, value);
    const IniDocument reread = writtenAndRead(doc);
    const QStringList after = reread.sections();
    if (!changed) {
        FUZZ_CHECK(doc.text() == textBefore);
    } else {
        if (hadSection) {
            FUZZ_CHECK(after == before);
        } else {
            FUZZ_CHECK(after.size() == before.size() + 1);
            FUZZ_CHECK(after.mid(0, before.size()) == before);
            FUZZ_CHECK(after.back() == platform::iniTrimmed(section));
        }
        if (keepsItsForm(value))
            FUZZ_CHECK(reread.value(section, key) == value);
        FUZZ_CHECK(reread.hasKey(section, key));
    }

    IniDocument removed = reread;
    if (removed.removeKey(section, key))
        FUZZ_CHECK(writtenAndRead(removed).sections() == after);
    removed = reread;
    if (removed.removeSection(section))
        FUZZ_CHECK(writtenAndRead(removed).sections().size() == after.size() - 1);
    return 0;
}
