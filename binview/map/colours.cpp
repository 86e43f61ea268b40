#include "binview/map/colours.h"

#include "binview/map/orderstore.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include <QHash>
#include <QSet>

#include <algorithm>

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

ColourPassResult colourPass(const QueryView &view, double now, const QString &tablePath)
{
    ColourPassResult result;
    result.rows = view.rowCount();

    // The most urgent row of a bin decides its word (黑色 over 红色 over 蓝色); sections are
    // created in order of first appearance, as writing row by row would. Rows are grouped by
    // their exact bin text first (cheap), then by the section name as the table matches it.
    struct Seen {
        int first = 0;
        QString word;
    };
    QHash<QString, Seen> byText;
    QStringList texts;
    for (int i = 1; i <= result.rows; ++i) {
        const QString bin = view.cellText(i, BinCode);
        const double ship = view.cellDate(i, ShipDate);
        // An empty ship-date cell reads back as the minimum date, and only an empty one does.
        const QString w = colourWord(ship, ship == platform::kMinDate, now);
        auto it = byText.find(bin);
        if (it == byText.end()) {
            byText.insert(bin, Seen{i, w});
            texts.append(bin);
        } else if (urgency(w) > urgency(it->word)) {
            it->word = w;
        }
    }
    QHash<QString, Seen> bySection;
    QList<QPair<int, QString>> order; // first row, section key
    for (const QString &bin : texts) {
        const Seen &seen = byText[bin];
        const QString key = platform::iniNameKey(bin);
        auto it = bySection.find(key);
        if (it == bySection.end()) {
            bySection.insert(key, seen);
            order.append({seen.first, bin});
        } else if (urgency(seen.word) > urgency(it->word)) {
            it->word = seen.word;
        }
    }
    if (order.isEmpty())
        return result;
    std::sort(order.begin(), order.end());

    platform::IniDocument table;
    table.load(tablePath);
    for (const auto &[first, bin] : order) {
        if (table.setValue(bin, kColourKey, bySection.value(platform::iniNameKey(bin)).word))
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
        if (!done.contains(bin)) {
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
