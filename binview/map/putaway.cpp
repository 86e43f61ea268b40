/*
 * Ranks the free bins for a new lot. The same-order bins and the same-ship-day bins are gathered
 * from the view first. Each free bin from findFreeBins, walked zone by zone, is then skipped if
 * too small. Otherwise it gets a tier from nearest() against those two sets, a size-preference
 * flag and its place in the walk. All of these go into a tuple key. The ranked list is sorted by
 * that key, and the suggestions come out with their reasons joined.
 */
#include "binview/map/putaway.h"

#include "binview/map/bins.h"
#include "binview/map/freebins.h"
#include "binview/map/orderstore.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace binview {

namespace {

// How far a bin may lie from goods it joins: beyond it the clerk walks as far as to any bin.
constexpr int kNearby = 3;

int binNumber(const QString &code)
{
    // Takes the number after the zone letter: "A12" gives 12; a code with no number after its
    // first character gives 0.
    return QStringView(code).mid(1).toInt();
}

// The nearest of these occupied bins in the zone of bin: its code and how far it lies (the
// difference of the numbers); none when the zone holds none of them within kNearby.
struct Neighbour {
    QString bin;
    int distance = 0;
};
std::optional<Neighbour> nearest(const Bin &bin, const QSet<QString> &occupied)
{
    std::optional<Neighbour> best;
    for (const QString &code : occupied) {
        const Bin *other = findBin(code);
        if (!other || other->zone != bin.zone)
            continue;
        // Example: for bin A5, the occupied bins A3 and A7 both lie 2 away, and the tie rule below
        // picks A3.
        const int distance = std::abs(binNumber(code) - binNumber(bin.code));
        if (distance > kNearby)
            continue;
        if (!best || distance < best->distance ||
            (distance == best->distance && binNumber(code) < binNumber(best->bin)))
            best = Neighbour{code, distance};
    }
    return best;
}

QString nearText(const QString &what, const Neighbour &n)
{
    // The second arg() fills %3 after the first has filled %1 and %2.
    return QStringLiteral("%1在%2，相距%3个库位").arg(what, n.bin).arg(n.distance);
}

struct Ranked {
    PutawaySuggestion suggestion;
    // Tuples compare member by member, so the tier decides first and the catalogue place last.
    std::tuple<int, int, int, int> key; // tier, distance, size out of preference, catalogue place
};

} // namespace

std::vector<PutawaySuggestion> suggestPutaway(const QueryView &view, const PutawayRequest &request)
{
    const QString orderNo = request.orderNo.trimmed();
    // A pending ship date (0) turns off the same-day matching entirely.
    const bool sameDayCounts = request.shipDate > 0;
    // Flooring drops the time of day: 45000.25 and 45000.9 share day 45000.
    const double shipDay = std::floor(request.shipDate);
    QSet<QString> orderBins;
    QSet<QString> dayBins;
    view.forEachRecord([&](int, const OrderRecord *record) {
        if (!record)
            return;
        // A same-order match takes precedence, so such a record never lands in dayBins. Records of
        // kOtherGoodsOrderNo do not group by order.
        if (!orderNo.isEmpty() && orderNo != kOtherGoodsOrderNo && record->orderNo.trimmed() == orderNo)
            orderBins.insert(record->bin);
        else if (sameDayCounts && record->shipDate > 0 && std::floor(record->shipDate) == shipDay)
            dayBins.insert(record->bin);
    });

    // A request of zero or fewer units is treated as one.
    const int needed = std::max(1, request.unitsNeeded);
    const int preferredUnits = needed >= 2 ? 2 : 1;
    std::vector<Ranked> ranked;
    int place = 0;
    for (const FreeZone &zone : findFreeBins(view).zones) {
        for (const QString &code : zone.bins) {
            const Bin *bin = findBin(code);
            // Counted before the skip, so place is the bin's position among all free bins, and it
            // is unique, which makes the sort's order total.
            ++place;
            // Lots of up to two units need a bin that holds them; a lot of 2 skips single bins.
            // Above two, every bin qualifies.
            if (!bin || (needed <= 2 && bin->units < needed))
                continue;
            QStringList why;
            int tier = 3;
            int distance = 0;
            if (const auto n = nearest(*bin, orderBins)) {
                tier = 1;
                distance = n->distance;
                why << nearText(QStringLiteral("同订单的货"), *n);
            } else if (const auto d = nearest(*bin, dayBins)) {
                tier = 2;
                distance = d->distance;
                why << nearText(QStringLiteral("同日出货的货"), *d);
            }
            // Only an exact match is preferred: a lot of 3 prefers a double bin, and a lot of 1
            // prefers a single bin.
            const bool sizeFits = bin->units == preferredUnits;
            if (sizeFits)
                why << (preferredUnits == 2 ? QStringLiteral("双排库位，适合大批量")
                                            : QStringLiteral("单排库位，双排库位留给大批量"));
            if (why.isEmpty())
                why << QStringLiteral("空库位");
            ranked.push_back(
                {{code, bin->units, why.join(QStringLiteral("；"))}, {tier, distance, sizeFits ? 0 : 1, place}});
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.key < b.key; });
    std::vector<PutawaySuggestion> out;
    out.reserve(ranked.size());
    for (Ranked &r : ranked)
        out.push_back(std::move(r.suggestion));
    return out;
}

} // namespace binview
