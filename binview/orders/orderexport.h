#pragma once
// The order list as shown (all orders or a query's result, in the rows, order and columns the
// view shows) and its export to Excel and CSV ("导出Excel", "导出CSV").

#include "binview/map/tableexport.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class QTableView;
class QWidget;

namespace platform {
class Dialogs;
}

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

// Asks where to write an export, suggesting name in the documents folder (else the home folder);
// empty when the clerk cancels.
QString askExportPath(platform::Dialogs &dialogs, QWidget *parent, ExportFormat format, const QString &name);

// How far an export is: rows written of total. False: stop (the clerk cancelled).
using ExportProgress = std::function<bool(qint64 rows, qint64 total)>;
// Runs write on a thread of its own while a progress window (title, label) follows it, with a
// cancel button: a cancelled export leaves the target as it was. write must read through
// connections of its own.
ExportOutcome runExport(platform::Dialogs &dialogs, QWidget *parent, const QString &title, const QString &label,
                        const std::function<ExportOutcome(const ExportProgress &progress)> &write);

// Asks for the file (cancelled: nothing written), writes the list as view shows it and says how
// it went; window carries the messages.
void exportOrderList(OrderHost &host, QWidget *window, const QTableView &view, ExportFormat format);

} // namespace binview
