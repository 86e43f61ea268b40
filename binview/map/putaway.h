#pragma once
// Where to put the next lot: the free bins that hold it, best first, each with the reason it
// stands where it does, in words the clerk reads on the row.

#include <QString>

#include <vector>

namespace binview {

class QueryView;

struct PutawayRequest {
    QString orderNo;     // the lot's order; its bins already in the store draw the lot near them
    int unitsNeeded = 1; // location units the lot takes
    double shipDate = 0; // 0: pending, no ship day to share
};

struct PutawaySuggestion {
    QString bin;
    int units = 1;
    QString reason;
};

// The ranking, strongest first:
//  1. near the same order's bins (same zone, up to three bins away), the nearest first;
//  2. near goods that ship the same day (the same way), the nearest first;
//  3. for a lot of two units or more a double bin, for a single unit a single bin (the double
//     bins are kept for large lots);
//  4. catalogue order.
// A bin fits when it holds the units needed; a lot larger than any bin (over two units) is
// spread over several, so every free bin fits it.
std::vector<PutawaySuggestion> suggestPutaway(const QueryView &view, const PutawayRequest &request);

} // namespace binview
