/*
 * Puts the bins held by the active store's records into a set, then walks the catalogue in order
 * and gathers every other bin into per-zone runs, with bin and unit totals per zone and overall.
 * With no active store, every bin is free.
 */
#include "binview/map/freebins.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"

#include <QSet>

namespace binview {

FreeBins findFreeBins(const QueryView &view)
{
    QSet<QString> occupied;
    if (OrderStore *store = view.active()) {
        for (const QString &bin : store->binsHeld())
            occupied.insert(bin);
    }

    FreeBins free;
    for (const Bin &bin : bins()) {
        if (occupied.contains(bin.code))
            continue;
        // A new zone entry opens whenever a kept bin's zone differs from the last one appended.
        if (free.zones.empty() || free.zones.back().zone != bin.zone)
            free.zones.push_back({bin.zone, {}, 0});
        FreeZone &zone = free.zones.back();
        zone.bins.append(bin.code);
        zone.units += bin.units;
        ++free.bins;
        free.units += bin.units;
    }
    return free;
}

} // namespace binview
