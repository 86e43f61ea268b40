#pragma once
// The order list as shown (all orders or a query's result, in the rows, order and columns the
// view shows) and its export to Excel and CSV ("导出Excel", "导出CSV").

#include "binview/map/tableexport.h"

#include <QList>
#include <QStringList>

#include <vector>

class QTableView;

namespace binview {

class OrderHost;

struct ShownList {
    QStringList headers;
    QList<int> columns;            // the model column of each shown column
    std::vector<QStringList> rows; // the cells as the view shows them
};

// The rows and columns of the view, in the order it shows them; hidden columns are left out.
ShownList shownList(const QTableView &view);

// The list as a typed table: quantities as numbers, dates as dates ("待定" stays text).
ExportTable exportTableOf(const ShownList &list);

// The line added to an export's success message when cells had to be cut (how many, and the mark
// they end in); empty when none was.
QString cutCellNote(const ExportTable &table);
QString cutCellNote(int cutCells);

enum class ExportFormat { Xlsx, Csv };

// Asks for the file (cancelled: nothing written), writes it and says how it went.
void exportOrderList(OrderHost &host, ExportFormat format);

} // namespace binview
