#pragma once
// Which bins are free (no record of the store names them), zone by zone, and whether they hold
// a given number of location units (a double bin of zones A and D counts as two).

#include <QString>
#include <QStringList>

#include <vector>

namespace binview {

class QueryView;

struct FreeZone {
    QChar zone;       // 'A' ... 'E'
    QStringList bins; // in catalogue order
    int units = 0;
};

struct FreeBins {
    std::vector<FreeZone> zones; // only zones with a free bin, A to E
    int bins = 0;
    int units = 0;
    bool holds(int unitsNeeded) const { return unitsNeeded <= units; }
};

// The free bins of the catalogue as the query view shows the store now. A record whose bin is
// not in the catalogue occupies nothing.
FreeBins findFreeBins(const QueryView &view);

} // namespace binview
