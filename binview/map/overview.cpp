/*
 * Builds the warehouse overview from a query view. Each catalogue bin that any record names is
 * marked once; the marked bins and the double bins among them give the used units, a whole-number
 * usage rate and the five-line usage text. A second label takes its rate from the occupied bins
 * alone. Per-zone order texts are built by finding a zone letter in each record's bin code.
 */
#include "binview/map/overview.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace binview {

QString usageText(const QString &dateText, const QString &used, const QString &rate)
{
    return QStringLiteral("今日日期：") + dateText + QStringLiteral("\r\n总库位：87库位\r\n已经用库位：") + used +
           QStringLiteral("库位\r\n使用率：") + rate + u'%';
}

OverviewStats overviewFigures(int occupiedBins, int doubleBins, const QString &dateText)
{
    OverviewStats s;
    s.rows = occupiedBins;
    s.doubleRowCount = doubleBins;
    s.used = occupiedBins + doubleBins;
    // The floor keeps the rate a whole percent that never rounds up: a ratio of 0.517 shows as 51,
    // not 52.
    s.rate = static_cast<int>(std::floor(static_cast<double>(s.used) / kCapacity * 100));
    s.label = usageText(dateText, QString::number(s.used), QString::number(s.rate));
    return s;
}

OverviewStats overviewStats(const QueryView &view, const QString &dateText)
{
    // One flag per catalogue bin, so a bin named by several records still counts once.
    std::vector<char> occupied(static_cast<size_t>(bins().size()), 0);
    view.forEachRecord([&](int, const OrderRecord *r) {
        // Null records and bins that are not in the catalogue (index -1) are skipped.
        if (const int bin = r ? catalogueIndex(r->bin) : -1; bin >= 0)
            occupied[static_cast<size_t>(bin)] = 1;
    });
    int count = 0;
    int doubles = 0;
    for (size_t i = 0; i < occupied.size(); ++i) {
        count += occupied[i];
        // A bin of more than one unit adds one extra, however many units it has, so used is count
        // plus doubles.
        doubles += occupied[i] && bins()[static_cast<qsizetype>(i)].units > 1 ? 1 : 0;
    }
    return overviewFigures(count, doubles, dateText);
}

QString shortTermText(const QString &dateText, int rows, int doubleRowCount)
{
    const double used = static_cast<double>(rows) + doubleRowCount;
    // Unlike overviewFigures, the rate leaves out the double bins: rows 10 and doubles 3 give a
    // used value of 13, but the rate is taken from 10.
    const double rate = static_cast<double>(rows) / kCapacity * 100;
    return usageText(dateText, platform::realToText(used), platform::realToText(rate));
}

int zoneOfBin(const QString &bin)
{
    // The first zone letter found in the code wins, without regard to case, so kZoneLetters' order
    // decides for a code that holds two of them.
    for (qsizetype z = 0; z < kZoneLetters.size(); ++z) {
        if (bin.contains(kZoneLetters[z], Qt::CaseInsensitive))
            return static_cast<int>(z);
    }
    return -1;
}

std::array<QString, 5> zoneOrderTexts(const QueryView &view)
{
    // An entry per record: its bin and its order number, after these.
    std::array<QString, 5> texts;
    view.forEachRecord([&](int, const OrderRecord *r) {
        if (const int z = zoneOfBin(r->bin); z >= 0)
            texts[static_cast<size_t>(z)] += QStringLiteral("   ") + r->bin + QStringLiteral("：  ") + r->orderNo;
    });
    return texts;
}

} // namespace binview
