#pragma once
// Occupancy colouring: the colour pass turns each occupied bin's ship date into a colour word in
// the colour table; the lookup turns a bin's word back into a drawing colour.

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class IniDocument;
}

namespace binview {

class QueryView;

inline const QString kColourKey = QStringLiteral("颜色");
inline const QString kRed = QStringLiteral("红色");
inline const QString kBlue = QStringLiteral("蓝色");
inline const QString kBlack = QStringLiteral("黑色");
inline const QString kGreen = QStringLiteral("绿色");

// Packed drawing colour: red + green * 256 + blue * 65536.
using PackedColour = quint32;
constexpr PackedColour packColour(int r, int g, int b)
{
    return static_cast<PackedColour>(r) + static_cast<PackedColour>(g) * 256u + static_cast<PackedColour>(b) * 65536u;
}
constexpr int redOf(PackedColour c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(PackedColour c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(PackedColour c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

// The word for one row: ship is the ship-date cell read back as a date (kMinDate when the cell
// is empty), now the reference moment, both in days.
QString colourWord(double ship, bool shipTextEmpty, double now);

struct ColourPassResult {
    int rows = 0;
    int binsWritten = 0; // sections whose word changed
    bool fileWritten = false;
    bool ok = true; // false when the table could not be replaced
    QString error;  // the system's reason, when not ok
};

// How urgent a row's word is, from its ship date as stored: 3 黑色, 2 红色, 1 蓝色.
int shipUrgency(double shipDate, double now);
// The ship date as the colour reads it (an empty date is the minimum date).
double colourShipDate(double shipDate);

// Writes the word of every bin of the map that has a row; bins without rows keep their word,
// and bin texts that name no bin of the map are never written. Of a bin's rows the most urgent
// word wins: 黑色 over 红色 over 蓝色. The table is replaced at most once, and not at all when
// no word changed.
ColourPassResult colourPass(const QueryView &view, double now, const QString &tablePath);
// The same from each bin's urgency (bins() order, 0 for a bin without rows).
ColourPassResult writeBinUrgencies(const std::vector<int> &urgencies, const QString &tablePath);
// A bin's word from the most urgent of its orders (see shipUrgency): 1 蓝色, 2 红色, 3 黑色;
// 0 (no order, or none due) 绿色.
QString urgencyWord(int urgency);

// Sets the word of each bin of the map in turn (other texts are left out) with one replacement of the table (none when
// no word changes): the file is what writing them one by one would give. False, with the system's reason in error, when
// the table could not be replaced.
bool setColourWords(const QString &tablePath, const QStringList &bins, const QString &word, QString *error = nullptr);

// Sets paintColour from the bin's word, or leaves it unchanged when the word is missing or
// not one of the four.
void lookupColour(const platform::IniDocument &table, const QString &bin, PackedColour &paintColour);

} // namespace binview
