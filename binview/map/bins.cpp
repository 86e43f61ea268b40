/*
 * Builds the fixed warehouse catalogue once, on first use, and answers lookups on it. makeBins
 * lays out the 63 bins zone by zone (A16, B17, C10, D8, E12) with tile size and location units,
 * and makeGroups places runs of those codes as picture boxes on the zone pages and on the
 * overview. bins() and tileGroups() hold the results in function statics, and every lookup (exact
 * code, typed code, colour-table key) and every tile or page name works from that same list.
 */
#include "binview/map/bins.h"

#include "platform/ini.h"
#include "platform/text.h"

#include <QHash>

namespace binview {

namespace {

// Codes from..to inclusive: ('B', 1, 3) gives B1, B2, B3, and from greater than to gives an empty
// list.
QStringList codes(QChar zone, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out.append(QString(zone) + QString::number(i));
    return out;
}

QList<Bin> makeBins()
{
    QList<Bin> out;
    // Appends count bins of one zone, all sharing one tile size and one unit count.
    auto add = [&](QChar zone, int count, QSize size, int units) {
        for (const QString &code : codes(zone, 1, count))
            out.append({code, zone, size, units});
    };
    add(u'A', 16, {40, 120}, 2);
    add(u'B', 17, {40, 60}, 1);
    add(u'C', 10, {40, 60}, 1);
    add(u'D', 8, {40, 120}, 2);
    add(u'E', 8, {40, 60}, 1);
    // E9 to E12 follow E1 to E8 with a 60x40 tile, because they are drawn as a column rather than
    // a row.
    for (int i = 9; i <= 12; ++i)
        out.append({QStringLiteral("E%1").arg(i), u'E', {60, 40}, 1});
    return out;
}

QList<TileGroup> makeGroups()
{
    QStringList e9to12 = codes(u'E', 9, 12);
    std::reverse(e9to12.begin(), e9to12.end()); // E12 at the top of its column
    // Fields in order: codes, column, zone page, zone position, zone box, overview position,
    // overview box, overview start. E1 to E8 share the D box on the overview at (335, 304) and
    // start 120 pixels down inside it.
    return {
        {codes(u'A', 1, 16), false, 1, {63, 25}, {640, 120}, {16, 17}, {640, 120}, 0},
        {codes(u'B', 1, 7), false, 2, {244, 33}, {280, 60}, {16, 153}, {280, 60}, 0},
        {codes(u'B', 8, 17), false, 2, {244, 120}, {400, 60}, {335, 153}, {400, 60}, 0},
        {codes(u'C', 1, 10), false, 3, {184, 25}, {400, 60}, {335, 224}, {400, 60}, 0},
        {codes(u'D', 1, 8), false, 4, {223, 40}, {321, 120}, {335, 304}, {321, 180}, 0},
        {codes(u'E', 1, 8), false, 5, {209, 172}, {319, 60}, {335, 304}, {321, 180}, 120},
        {e9to12, true, 5, {565, 16}, {60, 160}, {693, 304}, {60, 160}, 0},
    };
}

} // namespace

const QList<Bin> &bins()
{
    // Built on the first call; the reference, and the pointers findBin returns into it, stay valid
    // for the rest of the program.
    static const QList<Bin> all = makeBins();
    return all;
}

const QList<TileGroup> &tileGroups()
{
    static const QList<TileGroup> all = makeGroups();
    return all;
}

// A linear search with an exact, case-sensitive match; use catalogueBin for text a user typed.
const Bin *findBin(const QString &code)
{
    for (const Bin &bin : bins()) {
        if (bin.code == code)
            return &bin;
    }
    return nullptr;
}

std::optional<QString> catalogueBin(const QString &typed)
{
    // Full-width characters are folded and blanks trimmed before the case-insensitive match, so
    // the result is the catalogue's own spelling.
    const QString code = platform::foldFullWidth(typed).trimmed();
    for (const Bin &bin : bins()) {
        if (bin.code.compare(code, Qt::CaseInsensitive) == 0)
            return bin.code;
    }
    return std::nullopt;
}

int catalogueIndex(const QString &text)
{
    // Built once, keyed by the same iniNameKey the text is reduced to; if two codes ever gave one
    // key, insert would keep the later index.
    static const QHash<QString, int> byKey = [] {
        QHash<QString, int> keys;
        for (qsizetype i = 0; i < bins().size(); ++i)
            keys.insert(platform::iniNameKey(bins()[i].code), static_cast<int>(i));
        return keys;
    }();
    return byKey.value(platform::iniNameKey(text), -1);
}

QString zoneTileName(const QString &code)
{
    return QStringLiteral("画板") + code;
}

QString miniTileName(const QString &code)
{
    // Lower-case "z" for A1-A16 and B1-B7, capital "Z" for every other bin.
    const bool lower = code.startsWith(u'A') || (code.startsWith(u'B') && code.mid(1).toInt() <= 7);
    return zoneTileName(code) + (lower ? u'z' : u'Z');
}

Page zonePage(QChar zone)
{
    // The letter is upper-cased first, so 'c' gives index 2 and ZoneA + 2 is ZoneC; this relies on
    // ZoneA to ZoneE following each other in the enum.
    const qsizetype i = kZoneLetters.indexOf(zone.toUpper());
    return i < 0 ? Page::Overview : static_cast<Page>(static_cast<int>(Page::ZoneA) + i);
}

} // namespace binview
