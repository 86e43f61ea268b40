#pragma once
// What a scanned code is: a bin code of the catalogue, an order number in the store, or
// neither; and the order list showing a scanned order's records.

#include <QString>
#include <QStringList>

namespace binview {

class OrderHost;
class QueryView;

struct ScanMatch {
    enum Kind { Unknown, Bin, Order };
    Kind kind = Unknown;
    QString code;     // the scanned text without blanks, a bin code in capitals
    QStringList bins; // an order's bins in store order, each once; a bin's own code
    int records = 0;  // the records of the order, or of the bin
};

// A bin code (any letter case) is a bin; otherwise a text that is exactly some record's order
// number (blanks at the ends ignored) is that order.
ScanMatch matchScan(const QueryView &view, const QString &scanned);

// Lists the scanned order's records in the order list and outlines their bins, as a query
// would; the line under the list says so.
void listScannedOrder(OrderHost &host, const QString &orderNo);

} // namespace binview
