#pragma once
// The fixed bin catalogue: 63 bins in five zones, their tiles and where the tiles sit.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace binview {

// Location units of the warehouse: the A and D bins are double bins (16*2 + 17 + 10 + 8*2 + 12).
inline constexpr int kCapacity = 87;

struct Bin {
    QString code;  // "A1"
    QChar zone;    // 'A'
    QSize size;    // tile size in pixels
    int units = 1; // location units
};

// A row (or, for E9-E12, a column) of tiles inside one picture box.
struct TileGroup {
    QStringList bins; // left to right, or top to bottom for a column
    bool column = false;
    int zonePage = 0; // index of the zone's tab page
    QPoint zonePos;   // picture box position on the zone page
    QSize zoneBox;
    QPoint overviewPos; // picture box position on the overview page
    QSize overviewBox;
    int overviewOffsetY = 0; // where the tiles start inside the overview box
};

// All 63 bins in painting order: A1..A16, B1..B17, C1..C10, D1..D8, E1..E12.
const QList<Bin> &bins();
const QList<TileGroup> &tileGroups();
const Bin *findBin(const QString &code);
// The catalogue's code of a typed bin, compared without regard to case and blanks around
// ("b9" gives "B9"); nothing when no bin of the warehouse has that code.
std::optional<QString> catalogueBin(const QString &typed);
// The place in bins() of the bin a bin text names as the colour table matches its sections
// (blanks around it and letter case aside), or -1 for a text that names no bin of the map.
int catalogueIndex(const QString &text);

QString zoneTileName(const QString &code); // "画板A1"
QString miniTileName(const QString &code); // "画板A1z", "画板B8Z"

inline const QString kZoneLetters = QStringLiteral("ABCDE");
// The main window's pages, in the order of its tabs.
enum class Page { Overview, ZoneA, ZoneB, ZoneC, ZoneD, ZoneE, Query, List, ShortTerm, Settings, Welcome };
// The page of a zone letter (A ... E); the overview for any other letter.
Page zonePage(QChar zone);

} // namespace binview
