/*
 * Keeps an INI file as its raw lines and answers and edits it by scanning them, so comments, blank
 * lines and layout survive a rewrite. A section runs from its header line to the next header;
 * look-ups take the first matching section and the first matching key in it. Each edit changes
 * lines_ and sets modified_, which save checks before writing the GB18030 text atomically.
 * IniLookup reads the same lines once into hashes with the same first-match rules.
 * readProfileString and writeProfileString are a single load, then a read, or a load, set and
 * save.
 */
#include "platform/ini.h"

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// True for a header line, with its section name (trimmed unless exact).
bool headerName(const QString &line, QString *name = nullptr, bool exact = false)
{
    // After trimming, any line starting with "[" counts as a header, even without a closing "]";
    // the name then runs to the end of the line.
    const QString t = iniTrimmed(line);
    if (!t.startsWith(u'['))
        return false;
    if (name) {
        const qsizetype close = t.indexOf(u']');
        // close is an index into t, so the name is close - 1 characters long: "[ab]" has close 3,
        // giving "ab". With no "]", a length of -1 takes the rest of the line.
        const QStringView inner = QStringView(t).mid(1, close < 0 ? -1 : close - 1);
        *name = exact ? inner.toString() : iniTrimmed(inner);
    }
    return true;
}

// The key of a key line, with its value as stored (trimmed, quotes and escapes still there).
bool splitKey(const QString &line, QString *key, QString *stored)
{
    // The first "=" splits the line, so a value may hold "=" but a key cannot: "a=b=c" gives key
    // "a" and stored "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = iniTrimmed(QStringView(line).left(eq));
    if (stored)
        *stored = iniTrimmed(QStringView(line).mid(eq + 1));
    return true;
}

bool wrappedInQuotes(const QString &v)
{
    // At least two characters, so a lone quote is not read as both the opening and the closing
    // one.
    return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
}

// True when every backslash starts one of the escapes the writer produces: only then can the
// text be the writer's, and anything else is read as written.
bool isEscapedText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\')
            continue;
        // A trailing backslash or any other escape ("\x") means the text was not written by
        // escapeIniValue, and it is then read literally.
        if (i + 1 >= text.size() || (text[i + 1] != u'\\' && text[i + 1] != u'r' && text[i + 1] != u'n'))
            return false;
        // Skips the escaped character, so in "\\n" the pair "\\" is consumed and the "n" is plain
        // text.
        ++i;
    }
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString iniTrimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Only spaces and tabs are stripped, not the other whitespace that QString::trimmed removes.
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

QString iniNameKey(const QString &name, bool exact)
{
    // With exact, blanks are part of the name; case folding alone makes "ABC" and "abc" one key.
    return (exact ? name : iniTrimmed(name)).toCaseFolded();
}

QString escapeIniValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u'\n')
            out += u"\\n";
        else
            out += c;
    }
    return out;
}

QString unescapeIniValue(const QString &stored)
{
    if (!stored.contains(u'\\'))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        // A backslash that is last, or that is followed by anything but "\", "r" or "n", is copied
        // as it stands.
        if (c == u'\\' && i + 1 < stored.size()) {
            const QChar n = stored[i + 1];
            if (n == u'\\' || n == u'r' || n == u'n') {
                out += n == u'\\' ? QChar(u'\\') : n == u'r' ? QChar(u'\r') : QChar(u'\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString encodeIniValue(const QString &value, IniQuote quote)
{
    // readsBack is true when splitKey's trimming and decodeIniValue return the value unchanged. "
    // x" would lose its blank and "'a'" its quotes, so both are stored quoted; an empty value
    // gives "key=".
    const bool readsBack = !value.contains(u'\r') && !value.contains(u'\n') && !wrappedInQuotes(value) &&
                           (value.isEmpty() || (!isBlank(value.front()) && !isBlank(value.back())));
    if (quote == IniQuote::AsNeeded && readsBack)
        return value;
    return u'"' + escapeIniValue(value) + u'"';
}

QString decodeIniValue(const QString &stored)
{
    if (!wrappedInQuotes(stored))
        return stored;
    const QString inner = stored.mid(1, stored.size() - 2);
    // Single-quoted text is never unescaped, and double-quoted text only when it is all valid
    // escapes.
    if (stored.front() == u'"' && isEscapedText(inner))
        return unescapeIniValue(inner);
    return inner;
}

bool IniDocument::isValidName(const QString &section, const QString &key)
{
    auto breaks = [](const QString &s) { return s.contains(u'\r') || s.contains(u'\n'); };
    // After trimming, a key starting with "[" would be read back as a section header by
    // headerName.
    return !breaks(section) && !section.contains(u']') && !breaks(key) && !key.contains(u'=') &&
           !iniTrimmed(key).startsWith(u'[');
}

IniDocument IniDocument::fromText(const QString &text, IniOptions options)
{
    IniDocument doc(options);
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // CR, LF and CR LF each end one line: "a\r\n\nb" gives "a", "" and "b".
        if (c == u'\r' || c == u'\n') {
            doc.lines_.append(current);
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    // A final line break adds no empty line, so text(), which ends every line with CR LF, gives
    // back the same line count.
    if (!current.isEmpty())
        doc.lines_.append(current);
    if (options.dropTrailingEmptyLines) {
        while (!doc.lines_.isEmpty() && doc.lines_.back().isEmpty())
            doc.lines_.removeLast();
    }
    return doc;
}

bool IniDocument::load(const QString &path)
{
    QByteArray bytes;
    const bool ok = readFile(path, &bytes);
    *this = fromText(ok ? fromCodePage(bytes) : QString(), options_);
    return ok;
}

qsizetype IniDocument::findSection(const QString &section) const
{
    const bool exact = options_.exactSectionNames;
    // Without exactSectionNames both names are trimmed; letter case never counts.
    const QString want = exact ? section : iniTrimmed(section);
    QString name;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (headerName(lines_[i], &name, exact) && sameName(name, want))
            return i;
    }
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    // Called without a name, headerName only tests, so any header line ends the section.
    while (i < lines_.size() && !headerName(lines_[i]))
        ++i;
    return i;
}

qsizetype IniDocument::findKey(qsizetype header, const QString &key) const
{
    const QString want = iniTrimmed(key);
    const qsizetype end = sectionEnd(header);
    QString k;
    for (qsizetype i = header + 1; i < end; ++i) {
        // Lines without "=" (blank lines, comments without one) are not keys and are skipped.
        if (splitKey(lines_[i], &k, nullptr) && sameName(k, want))
            return i;
    }
    return -1;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &fallback) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return fallback;
    const qsizetype line = findKey(header, key);
    if (line < 0)
        return fallback;
    QString k;
    QString v;
    splitKey(lines_[line], &k, &v);
    return decodeIniValue(v);
}

bool IniDocument::hasKey(const QString &section, const QString &key) const
{
    const qsizetype header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QStringList IniDocument::sections() const
{
    QStringList out;
    QString name;
    for (const QString &line : lines_) {
        if (headerName(line, &name, options_.exactSectionNames))
            out.append(name);
    }
    return out;
}

bool IniDocument::setValue(const QString &section, const QString &key, const QString &value, IniQuote quote)
{
    if (!isValidName(section, key))
        return false;
    // The key is written trimmed, so a later findKey matches it.
    const QString newLine = iniTrimmed(key) + u'=' + encodeIniValue(value, quote);
    qsizetype header = findSection(section);
    if (header < 0) {
        // A new section goes at the end of the file, its key on the next line.
        lines_.append(u'[' + (options_.exactSectionNames ? section : iniTrimmed(section)) + u']');
        lines_.append(newLine);
        modified_ = true;
        return true;
    }
    const qsizetype line = findKey(header, key);
    if (line >= 0) {
        QString k;
        QString old;
        splitKey(lines_[line], &k, &old);
        // Decoded values are compared, so the same value in a different quote style still counts
        // as unchanged.
        if (decodeIniValue(old) == value)
            return false; // writing the same value again leaves the file untouched
        lines_[line] = newLine;
        modified_ = true;
        return true;
    }
    // New key: after the last non-blank line of the section.
    qsizetype at = sectionEnd(header);
    // Steps back over trailing blank lines, so the key lands before the blank gap: with header 0,
    // "a=1" at 1 and "" at 2 before the next header at 3, the key is inserted at 2.
    while (at > header + 1 && iniTrimmed(lines_[at - 1]).isEmpty())
        --at;
    lines_.insert(at, newLine);
    modified_ = true;
    return true;
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    const qsizetype line = findKey(header, key);
    if (line < 0)
        return false;
    lines_.removeAt(line);
    modified_ = true;
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    // Removes the header and its lines up to the next header; later sections of the same name
    // stay.
    lines_.remove(header, sectionEnd(header) - header);
    modified_ = true;
    return true;
}

QString IniDocument::text() const
{
    QString out;
    for (const QString &line : lines_) {
        out += line;
        out += u"\r\n";
    }
    return out;
}

bool IniDocument::save(const QString &path, QString *error)
{
    // An unchanged document is never written, so a missing file is not created by saving it.
    if (!modified_)
        return true;
    if (!writeFileAtomic(path, toCodePage(text()), error))
        return false;
    // Cleared only after a successful write, so a failed save can be tried again.
    modified_ = false;
    return true;
}

QString readProfileString(const QString &path, const QString &section, const QString &key, const QString &fallback,
                          IniOptions options)
{
    IniDocument doc(options);
    // A file that cannot be read gives an empty document, and so the fallback.
    doc.load(path);
    return doc.value(section, key, fallback);
}

bool writeProfileString(const QString &path, const QString &section, const QString &key, const QString &value,
                        IniQuote quote, IniOptions options)
{
    // Checked first, because once the name is valid, setValue returning false means only that the
    // value is unchanged, which is success with no write.
    if (!IniDocument::isValidName(section, key))
        return false;
    IniDocument doc(options);
    doc.load(path);
    if (!doc.setValue(section, key, value, quote))
        return true;
    return doc.save(path);
}

IniLookup::IniLookup(const IniDocument &doc) : exact_(doc.options_.exactSectionNames)
{
    QString name;
    QString key;
    QString stored;
    QHash<QString, QString> *current = nullptr; // null inside a later section of a name already seen
    for (const QString &line : doc.lines_) {
        if (headerName(line, &name, exact_)) {
            const QString folded = iniNameKey(name, exact_);
            // values_[folded] adds an entry even for an empty section, so hasSection finds it. A
            // later section of the same name is skipped entirely, as findSection would never reach
            // it.
            current = values_.contains(folded) ? nullptr : &values_[folded];
            if (current)
                sections_.append(name);
            continue;
        }
        if (current && splitKey(line, &key, &stored)) {
            // splitKey has already trimmed the key; the first occurrence wins, as in findKey.
            const QString k = key.toCaseFolded();
            if (!current->contains(k))
                current->insert(k, decodeIniValue(stored));
        }
    }
}

QString IniLookup::value(const QString &section, const QString &key, const QString &fallback) const
{
    const auto s = values_.constFind(iniNameKey(section, exact_));
    if (s == values_.cend())
        return fallback;
    // iniNameKey trims and folds the asked key the same way the stored keys were folded.
    const auto v = s->constFind(iniNameKey(key));
    return v == s->cend() ? fallback : *v;
}

bool IniLookup::hasSection(const QString &section) const
{
    return values_.contains(iniNameKey(section, exact_));
}

} // namespace platform
