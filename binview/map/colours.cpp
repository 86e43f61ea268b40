#include "binview/map/colours.h"

#include "binview/map/bintexts.h"
#include "binview/map/orderstore.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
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

ColourPassResult colourPass(const QueryView &view, double now, const QString &tablePath)
{
    ColourPassResult result;
    result.rows = view.rowCount();

    // The most urgent row of a bin decides its word (黑色 over 红色 over 蓝色); sections are
    // created in order of first appearance, as writing row by row would. Rows are grouped by
    // their exact bin text first (cheap), then by the section name as the table matches it.
    struct Seen {
        int first = 0;
        int urgency = 0;
    };
    std::vector<Seen> seen;  // by bin text, in order of first row
    QStringList texts;       // the same order
    QHash<QString, int> byText;
    // The rows of a bin share one text object, and ship dates repeat: what depends on only
    // one of them is worked out once for it.
    PerBinText<int> textIndex;
    struct RecentShip {
        quint64 bits = 0;
        int urgency = 0; // 0: not set
    };
    std::array<RecentShip, 64> recentShips{};
    const QString noBin;
    view.forEachRecord([&](int i, const OrderRecord *r) {
        const QString &bin = r ? r->bin : noBin;
        const double rawShip = r ? r->shipDate : platform::kEmptyDate;
        quint64 bits = 0;
        std::memcpy(&bits, &rawShip, sizeof bits);
        RecentShip &ship = recentShips[(bits * 0x9E3779B97F4A7C15u) >> 58];
        if (ship.urgency == 0 || ship.bits != bits) {
            // As the view reads the cell back: an empty cell is the minimum date, and only an
            // empty one is.
            double v = platform::dateRoundTrip(rawShip);
            if (v == platform::kEmptyDate)
                v = platform::kMinDate;
            ship = {bits, urgency(colourWord(v, v == platform::kMinDate, now))};
        }
        const int index = textIndex(bin, [&](const QString &text) {
            auto it = byText.constFind(text);
            if (it == byText.cend()) {
                it = byText.insert(text, static_cast<int>(seen.size()));
                seen.push_back({i, 0});
                texts.append(text);
            }
            return it.value();
        });
        Seen &s = seen[static_cast<size_t>(index)];
        s.urgency = std::max(s.urgency, ship.urgency);
    });
    const auto wordOf = [](int u) { return u == 3 ? kBlack : u == 2 ? kRed : kBlue; };
    QHash<QString, Seen> bySection;
    QList<QPair<int, QString>> order; // first row, section key
    for (qsizetype t = 0; t < texts.size(); ++t) {
        const QString &bin = texts[t];
        const Seen &s = seen[static_cast<size_t>(t)];
        const QString key = platform::iniNameKey(bin);
        auto it = bySection.find(key);
        if (it == bySection.end()) {
            bySection.insert(key, s);
            order.append({s.first, bin});
        } else if (s.urgency > it->urgency) {
            it->urgency = s.urgency;
        }
    }
    if (order.isEmpty())
        return result;
    std::sort(order.begin(), order.end());

    platform::IniDocument table;
    table.load(tablePath);
    for (const auto &[first, bin] : order) {
        if (table.setValue(bin, kColourKey, wordOf(bySection.value(platform::iniNameKey(bin)).urgency)))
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
