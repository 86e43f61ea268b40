#pragma once
// Overview statistics: used location units, usage rate, and the zone order texts.

#include <QString>
#include <array>

namespace binview {

class QueryView;

// The figures count the bins of the map that hold orders, by their units: a bin holding several
// orders is used once, a double bin (zones A and D) counts two.
struct OverviewStats {
    int rows = 0;           // bins holding orders
    int doubleRowCount = 0; // of them, double bins (zones A and D)
    int used = 0;           // their units
    int rate = 0;           // floor(used / 87 * 100)
    QString label;          // the five-line usage text
};

// dateText is the today date in date text form ("2008年6月26日").
OverviewStats overviewStats(const QueryView &view, const QString &dateText);
// The same from the count of bins holding orders and how many of them are double bins.
OverviewStats overviewFigures(int occupiedBins, int doubleBins, const QString &dateText);
QString usageText(const QString &dateText, const QString &used, const QString &rate);
// The short-term label: used and rate as "%.13g", the rate without the double bins.
QString shortTermText(const QString &dateText, int rows, int doubleRowCount);

// The run-on order texts of zones A to E, in that order.
std::array<QString, 5> zoneOrderTexts(const QueryView &view);
// The zone (0 to 4) whose text shows the rows of bin, or -1.
int zoneOfBin(const QString &bin);
} // namespace binview
