/*
 * Turns the order list view into an export file. shownList reads every row the model can still
 * fetch, keeping only the visible columns in their on-screen order. exportTableOf then types the
 * cells, and exportOrderList asks for a path and writes the table through runExport, which runs
 * the writer under a cancellable progress window and turns its row count into a percentage. The
 * outcome picks the message: nothing on cancel, an alarm on failure, or a notice with the row
 * count and native path, plus cutCellNote's line when cells were cut.
 */
#include "binview/orders/orderexport.h"

#include "binview/map/orderstore.h"
#include "binview/orders/listtexts.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/ordertexts.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/longtask.h"
#include "platform/seams.h"

#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>

namespace binview {

namespace {

// The label of the progress window while exportOrderList writes.
const QString kExporting = QStringLiteral("正在导出订单……");

// After an export that had to cut cells: how many, and the mark they end in.
const QString kCutNote = QStringLiteral("\r\n其中 %1 个单元格超过 Excel 的上限（%2 字），已截断，截断处以“%3”标出。");

} // namespace

QString cutCellNote(const ExportTable &table)
{
    // Counts the cut cells of table and words the count as the int overload does.
    return cutCellNote(cutCellCount(table));
}

QString cutCellNote(int cutCells)
{
    // Zero cut cells gives an empty string, so the success message gains nothing. For example, 3
    // cuts fill the note with 3, then kMaxCellLength, then kCutMark.
    return cutCells ? kCutNote.arg(cutCells).arg(kMaxCellLength).arg(kCutMark) : QString();
}

ShownList shownList(const QTableView &view)
{
    ShownList list;
    QAbstractItemModel *model = view.model();
    if (!model)
        return list;
    // Every row the list holds, also those it reads only as the view scrolls down.
    while (model->canFetchMore({}))
        model->fetchMore({});
    // Walking visual positions and mapping each to its logical column keeps a column the clerk
    // dragged elsewhere in its shown place. A negative logical index or a hidden column is
    // skipped, so columns and headers stay the same length.
    const QHeaderView *header = view.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || view.isColumnHidden(column))
            continue;
        list.columns.append(column);
        list.headers.append(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    // Read after the fetch loop, so all rows are counted. Rows the view hides are left out, and
    // each row's cells follow the order of list.columns.
    const int rows = model->rowCount();
    list.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        if (view.isRowHidden(r))
            continue;
        QStringList cells;
        cells.reserve(list.columns.size());
        for (int column : std::as_const(list.columns))
            cells.append(model->index(r, column).data(Qt::DisplayRole).toString());
        list.rows.push_back(std::move(cells));
    }
    return list;
}

ExportTable exportTableOf(const ShownList &list)
{
    // One to fifteen digits with an optional minus sign; any such integer is held exactly by a
    // double, and longer or decimal text stays text.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,15}$"));
    ExportTable table;
    table.sheetName = listtext::kExportName;
    table.headers = list.headers;
    table.rows.reserve(list.rows.size());
    for (const QStringList &cells : list.rows) {
        std::vector<ExportCell> row;
        row.reserve(static_cast<size_t>(cells.size()));
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QString &text = cells.at(c);
            // The model column plus one is the field number that the Quantity, DateIn and ShipDate
            // constants compare against, as displayText(column + 1) in the list model uses it. For
            // example, model column 0 is field 1.
            const int field = list.columns.value(c) + 1;
            if (field == Quantity && whole.match(text).hasMatch()) {
                row.push_back(ExportCell::ofNumber(text.toDouble()));
                continue;
            }
            if (field == DateIn || field == ShipDate) {
                // Only a text that reads back as itself is a date; "待定" stays as it is.
                const double date = platform::textToDate(text);
                if (date != platform::kMinDate && platform::dateToText(date) == text) {
                    row.push_back(ExportCell::ofDate(date));
                    continue;
                }
            }
            row.push_back(ExportCell::ofText(text));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

ExportOutcome runExport(platform::Dialogs &dialogs, QWidget *parent, const QString &title, const QString &label,
                        const std::function<ExportOutcome(const ExportProgress &progress)> &write)
{
    ExportOutcome outcome;
    platform::runLongTask(dialogs, parent, {title, label, true}, [&](platform::LongWork &work) {
        outcome = write([&work](qint64 rows, qint64 total) {
            // Percent is rows * 100 / total, capped at 100, or 0 with no total; for example, 250
            // of 1000 rows gives 25. The callback returns false once the clerk cancels, telling
            // the writer to stop.
            work.setPercent(total > 0 ? static_cast<int>(std::min<qint64>(rows * 100 / total, 100)) : 0);
            return !work.cancelled();
        });
        // Only a successful write sets the bar to 100, and the task reports outcome.ok as its
        // result.
        if (outcome.ok)
            work.setPercent(100);
        return outcome.ok;
    });
    return outcome;
}

QString askExportPath(platform::Dialogs &dialogs, QWidget *parent, ExportFormat format, const QString &name)
{
    const bool xlsx = format == ExportFormat::Xlsx;
    const QString suffix = xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is used when it exists; otherwise the home folder is.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // Suggests name with the format's suffix, for example name plus ".csv", in that folder.
    const QString suggested = QDir(folder).filePath(name + u'.' + suffix);
    return dialogs.saveFileName(parent, xlsx ? listtext::kExportXlsx : listtext::kExportCsv, suggested,
                                xlsx ? listtext::kXlsxFilter : listtext::kCsvFilter, suffix);
}

void exportOrderList(OrderHost &host, QWidget *window, const QTableView &view, ExportFormat format)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    const bool xlsx = format == ExportFormat::Xlsx;
    const QString path = askExportPath(dialogs, window, format, listtext::kExportName);
    if (path.isEmpty())
        return;
    // Built from the view before the long task starts, so the writer works only on this table of
    // copied cells.
    const ExportTable table = exportTableOf(shownList(view));
    ExportOptions options;
    // An owner-only store gives owner-only exports.
    options.access = platform::accessLike(host.storePath());
    // The total that every progress call divides by, and the count in the success message.
    const auto rows = static_cast<qint64>(table.rows.size());
    const ExportOutcome outcome =
        runExport(dialogs, window, xlsx ? listtext::kExportXlsx : listtext::kExportCsv, kExporting,
                  [&](const ExportProgress &progress) {
                      // Adapts the writers' one-argument progress to the two-argument form by
                      // supplying rows as the total. progress is held by reference, which is valid
                      // only during this call of write.
                      options.progress = [&progress, rows](qint64 done) { return progress(done, rows); };
                      const ExportSource source = exportSourceOf(table);
                      return xlsx ? exportXlsx(source, path, options) : exportCsv(source, path, options);
                  });
    if (outcome.cancelled)
        return; // the clerk's own choice: the file is as it was, nothing to say
    if (!outcome.ok) {
        // The failure message carries the writer's error text.
        dialogs.alarm(window, listtext::kExportFailed.arg(outcome.error), ordertext::kWarning);
        return;
    }
    const QString done = listtext::kExported.arg(rows).arg(QDir::toNativeSeparators(path));
    dialogs.inform(window, done + cutCellNote(outcome.cutCells), ordertext::kNotice);
}

} // namespace binview
