#pragma once
// Overview statistics: used location units, usage rate, and the zone order texts.

#include <QString>
#include <array>
#include <vector>

namespace binview {

class QueryView;

struct OverviewStats {
    int rows = 0;
    int doubleRowCount = 0; // rows whose bin lies in zone A or D
    int used = 0;
    int rate = 0;           // floor(used / 87 * 100)
    QString label;          // the five-line usage text
};

// dateText is the today date in date text form ("2008年6月26日").
OverviewStats overviewStats(const QueryView &view, const QString &dateText);
QString usageText(const QString &dateText, const QString &used, const QString &rate);
// The short-term label: used and rate as "%.13g", the rate without the double bins.
QString shortTermText(const QString &dateText, int rows, int doubleRowCount);

// How many double-bin units a row of bin adds to the figures beside the row itself.
int doubleRowWeight(const QString &bin);

// The run-on order texts of zones A to E, in that order.
std::array<QString, 5> zoneOrderTexts(const QueryView &view);
// The zone (0 to 4) whose text shows the rows of bin, or -1.
int zoneOfBin(const QString &bin);
// Where a zone's text has each row's entry: the view rows, in order, and where each entry ends.
// The text itself is made from them, a part at a time, as it is read.
struct ZoneEntries {
    std::vector<int> rows;
    std::vector<int> ends;
    qsizetype length() const { return ends.empty() ? 0 : ends.back(); }
};
// The entries of the view's rows, by zone.
std::array<ZoneEntries, 5> zoneEntries(const QueryView &view);
// The part [from, from + count) of the text of entries, their rows as view has them now.
QString zoneTextPart(const QueryView &view, const ZoneEntries &entries, qsizetype from, qsizetype count);

} // namespace binview
