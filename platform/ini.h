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

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

enum class IniQuote {
    AsNeeded, // quoted and escaped only when the value would not read back otherwise
    Always    // always quoted and escaped, e.g. free text that has been stored this way before
};

// Departures from the rules above, for file formats that have always been read their own way.
struct IniOptions {
    // Section names are matched and written exactly as they stand between the brackets, blanks
    // included (letter case is still ignored): "[记录数 ]" is not "[记录数]".
    bool exactSectionNames = false;
    // Empty lines at the end of the file are dropped, so a rewritten file ends with its last entry.
    bool dropTrailingEmptyLines = false;
};

// The form of a section name (or, with exactSectionNames unset, of a key) in which two names the
// profile functions treat as one are equal: for grouping names in a hash.
QString iniNameKey(const QString &name, bool exact = false);

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(IniOptions options) : options_(options) {}

    // Loads the file; a missing or unreadable file gives an empty document (false returned).
    bool load(const QString &path);
    static IniDocument fromText(const QString &text, IniOptions options = {});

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

    friend class IniLookup;

    IniOptions options_;
    QStringList lines_;
    bool modified_ = false;
};

// A document read once into hash tables, for many look-ups in a large file: the same answers as
// IniDocument::value, each in constant time.
class IniLookup {
public:
    explicit IniLookup(const IniDocument &doc);

    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    bool hasSection(const QString &section) const;
    // The first section of each name, as IniDocument::sections names it, in the file's order.
    QStringList sections() const { return sections_; }

private:
    bool exact_ = false;
    QStringList sections_;
    QHash<QString, QHash<QString, QString>> values_; // section key -> key key -> decoded value
};

// One value read from the file as it is now.
QString readProfileString(const QString &path, const QString &section, const QString &key, const QString &fallback = {},
                          IniOptions options = {});
// One value written; the file is replaced atomically, and left untouched when nothing changes.
// A missing file is created (missing folders are not). False when the file could not be
// written or the name is refused.
bool writeProfileString(const QString &path, const QString &section, const QString &key, const QString &value,
                        IniQuote quote = IniQuote::AsNeeded, IniOptions options = {});

// A name or value without its outer blanks (spaces and tabs), as the file's lines are read.
QString iniTrimmed(QStringView text);

// The text after "=" for a value, and the value of that text (trimmed, as found in the file).
QString encodeIniValue(const QString &value, IniQuote quote = IniQuote::AsNeeded);
QString decodeIniValue(const QString &stored);

// The escapes used inside a quoted value: backslash, CR and LF.
QString escapeIniValue(const QString &value);
QString unescapeIniValue(const QString &stored);

} // namespace platform
