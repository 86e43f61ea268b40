#include "binview/map/colours.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace binview {

QString colourWord(double ship, bool shipTextEmpty, double now)
{
    constexpr double eps = 1e-7;
    const double d = ship - now;
    if (d - 3 > eps)
        return kBlue;
    if (d - 3 < -eps && d > eps)
        return kRed;
    if (d < -eps && !shipTextEmpty)
        return kBlack;
    return kBlue;
}

namespace {

// How urgent a word is: of a bin's rows the most urgent one colours the bin, so that a shipment
// due soon is never hidden behind another record of the same bin.
int urgency(const QString &word)
{
    if (word == kBlack)
        return 3;
    if (word == kRed)
        return 2;
    return 1;
}

} // namespace

double colourShipDate(double shipDate)
{
    // As the list reads the cell back: an empty cell is the minimum date, and only an empty one is.
    const double v = platform::dateRoundTrip(shipDate);
    return v == platform::kEmptyDate ? platform::kMinDate : v;
}

int shipUrgency(double shipDate, double now)
{
    const double v = colourShipDate(shipDate);
    return urgency(colourWord(v, v == platform::kMinDate, now));
}

ColourPassResult colourPass(const QueryView &view, double now, const QString &tablePath)
{
    std::vector<int> urgencies(static_cast<size_t>(bins().size()), 0);
    view.forEachRecord([&](int, const OrderRecord *r) {
        const int bin = r ? catalogueIndex(r->bin) : -1;
        if (bin >= 0) {
            int &u = urgencies[static_cast<size_t>(bin)];
            u = std::max(u, shipUrgency(r->shipDate, now));
        }
    });
    ColourPassResult result = writeBinUrgencies(urgencies, tablePath);
    result.rows = view.rowCount();
    return result;
}

QString urgencyWord(int urgency)
{
    return urgency == 3 ? kBlack : urgency == 2 ? kRed : urgency == 1 ? kBlue : kGreen;
}

ColourPassResult writeBinUrgencies(const std::vector<int> &urgencies, const QString &tablePath)
{
    ColourPassResult result;
    if (std::none_of(urgencies.begin(), urgencies.end(), [](int u) { return u > 0; }))
        return result;
    platform::IniDocument table;
    table.load(tablePath);
    for (size_t i = 0; i < urgencies.size() && i < static_cast<size_t>(bins().size()); ++i) {
        if (urgencies[i] > 0 &&
            table.setValue(bins()[static_cast<qsizetype>(i)].code, kColourKey, urgencyWord(urgencies[i])))
            ++result.binsWritten;
    }
    if (table.isModified()) {
        result.ok = table.save(tablePath, &result.error);
        result.fileWritten = result.ok;
    }
    return result;
}

bool setColourWords(const QString &tablePath, const QStringList &bins, const QString &word, QString *error)
{
    if (bins.isEmpty())
        return true;
    platform::IniDocument table;
    table.load(tablePath);
    QSet<QString> done; // a bin named again changes nothing more
    for (const QString &bin : bins) {
        // Only bins of the map have a word: another text would add a section of its own.
        if (!done.contains(bin) && catalogueIndex(bin) >= 0) {
            done.insert(bin);
            table.setValue(bin, kColourKey, word);
        }
    }
    if (!table.isModified())
        return true;
    return table.save(tablePath, error);
}

void lookupColour(const platform::IniDocument &table, const QString &bin, PackedColour &paintColour)
{
    const QString w = table.value(bin, kColourKey);
    if (w == kRed)
        paintColour = packColour(255, 0, 0);
    else if (w == kGreen)
        paintColour = packColour(0, 255, 0);
    else if (w == kBlue)
        paintColour = packColour(0, 0, 255);
    else if (w == kBlack)
        paintColour = packColour(0, 0, 0);
}

} // namespace binview
