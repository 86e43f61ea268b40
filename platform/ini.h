#pragma once
// INI profile files with the semantics of the Windows profile functions: lines end at CR or LF;
// section names and keys are trimmed and matched without regard to letter case; the first
// matching section is the one used; a value is trimmed and loses one outer pair of matching
// quotes; a line without "=" is no key. Files are GB18030 with CR LF line ends.
//
// A value never spans lines. A value that would not read back as written (line breaks, blanks
// at its ends, an outer pair of quotes) is stored in double quotes with its line breaks and
// backslashes escaped ("\\", "\r", "\n"); only such a value is unescaped when read. Any other
// value, hand-written ones included, reads back literally: "C:\new" stays a path.
//
// Section names cannot hold CR, LF or "]", keys cannot hold CR, LF or "=" nor start with "[":
// such a name would change the file's structure, and setValue refuses it.

#include <QString>
#include <QStringList>

namespace platform {

enum class IniQuote {
    AsNeeded, // quoted and escaped only when the value would not read back otherwise
    Always    // always quoted and escaped, e.g. free text that has been stored this way before
};

class IniDocument {
public:
    IniDocument() = default;

    // Loads the file; a missing or unreadable file gives an empty document (false returned).
    bool load(const QString &path);
    static IniDocument fromText(const QString &text);

    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;

    // Replaces an existing key's value in place, appends a new key at the end of its section and
    // a new section at the end of the file. Returns true when the text changed; false, with
    // nothing changed, for the same value or a name that isValidName refuses.
    bool setValue(const QString &section, const QString &key, const QString &value,
                  IniQuote quote = IniQuote::AsNeeded);
    static bool isValidName(const QString &section, const QString &key);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

    bool isModified() const { return modified_; }
    QString text() const; // lines joined with CR LF
    // Writes the file atomically when something changed since load (or always, when forced).
    bool save(const QString &path, QString *error = nullptr);

private:
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QString &key) const;

    QStringList lines_;
    bool modified_ = false;
};

// One value read from the file as it is now.
QString readProfileString(const QString &path, const QString &section, const QString &key,
                          const QString &fallback = {});
// One value written; the file is replaced atomically, and left untouched when nothing changes.
// A missing file is created (missing folders are not). False when the file could not be
// written or the name is refused.
bool writeProfileString(const QString &path, const QString &section, const QString &key, const QString &value,
                        IniQuote quote = IniQuote::AsNeeded);

// The text after "=" for a value, and the value of that text (trimmed, as found in the file).
QString encodeIniValue(const QString &value, IniQuote quote = IniQuote::AsNeeded);
QString decodeIniValue(const QString &stored);

// The escapes used inside a quoted value: backslash, CR and LF.
QString escapeIniValue(const QString &value);
QString unescapeIniValue(const QString &stored);

} // namespace platform
