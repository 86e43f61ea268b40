#pragma once
// "打印订单": the order list as shown, on A4 pages with a header (title, date, query), the column
// headings on every page and page numbers. Long cells wrap inside their column.

#include "binview/orders/orderexport.h"

class QPagedPaintDevice;

namespace binview {

class OrderHost;

struct PrintedList {
    QString date;  // the printing day, as date text
    QString query; // what the list shows: "全部订单" or the query and its text
    ShownList list;
};

// Lays out and draws the list on the device's pages; the number of pages, or 0 when the device
// could not be painted on.
int printListPages(QPagedPaintDevice &device, const PrintedList &printed);

// Prints the list as view shows it through the print dialog seam, headed by what it shows (the
// query, empty for all orders); an empty list prints nothing and says so. window carries the
// messages.
void printOrderList(OrderHost &host, QWidget *window, const QTableView &view, const QString &shownQuery);

} // namespace binview
