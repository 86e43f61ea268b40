#pragma once
// A table (a header row and rows of typed cells) written out for spreadsheets: an Excel workbook
// (.xlsx, with real numbers and dates) or a CSV file that Excel opens with its Chinese intact.
// Both writes replace the target atomically: a failed export leaves the old file as it was. Rows
// go to the file one at a time, so a table too large to hold can be exported from its source.

#include "platform/files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace binview {

struct ExportCell {
    // A Date shows its day only; a DateTime its day and time of day.
    enum Kind { Text, Number, Date, DateTime };
    Kind kind = Text;
    QString text;     // Text
    double value = 0; // Number; Date, DateTime: days since 1899-12-30 (the Excel date serial)

    static ExportCell ofText(const QString &text) { return {Text, text, 0}; }
    static ExportCell ofNumber(double value) { return {Number, {}, value}; }
    static ExportCell ofDate(double date) { return {Date, {}, date}; }
    static ExportCell ofDateTime(double time) { return {DateTime, {}, time}; }
};

struct ExportTable {
    QString sheetName; // the workbook's sheet
    QStringList headers;
    std::vector<std::vector<ExportCell>> rows;
};

// Excel holds at most 32 767 characters in a cell. A longer text (an order of an older store) is
// written cut to that length, ending in kCutMark, in the workbook and the CSV file alike.
inline constexpr qsizetype kMaxCellLength = 32767;
inline const QString kCutMark = QStringLiteral("…（超长，已截断）");
// The text cut to at most limit characters, ending in kCutMark; unchanged when it fits.
QString cutToCell(const QString &text, qsizetype limit = kMaxCellLength);
// How many cells of the table are written cut.
int cutCellCount(const ExportTable &table);

// The width of a column in Excel's units (the width of a digit), wide enough for its header and
// every cell as shown; CJK characters count twice.
double exportColumnWidth(const ExportTable &table, int column);

// The text of a cell in a CSV file and in width estimates: dates as "2008-06-26" (with the time
// of day when it has one), times as "2008-06-26 10:00:00", numbers in decimal.
QString exportCellText(const ExportCell &cell);

// Excel's rows in a sheet, its header row included.
inline constexpr qint64 kMaxSheetRows = 1048576;

// A table handed out a row at a time: the writers hold one row, never the table.
struct ExportSource {
    QString sheetName; // the workbook's (first) sheet
    QStringList headers;
    // Fills cells with the next row and returns true; false at the end, or with *error set when
    // the row cannot be read (the export then fails).
    std::function<bool(std::vector<ExportCell> *cells, QString *error)> next;
};

// The rows of a table in memory as a source; the table must outlive it.
ExportSource exportSourceOf(const ExportTable &table);

struct ExportOptions {
    platform::FileAccess access = platform::FileAccess::Shared; // see writeCsv
    // Told how many rows are written, before the first and then after every kProgressRows; false
    // stops the export, the target left as it was.
    std::function<bool(qint64 rows)> progress;
    // The rows of a sheet, its header included: the rows beyond it continue on the next sheet,
    // under the same header (see exportSheetName).
    qint64 sheetRows = kMaxSheetRows;
};
inline constexpr qint64 kProgressRows = 1000;

struct ExportOutcome {
    bool ok = false;
    bool cancelled = false; // stopped by the progress: nothing was written
    QString error;          // why it failed (empty when cancelled)
    qint64 rows = 0;        // the rows written, the header not counted
    int cutCells = 0;       // the cells written cut (see kMaxCellLength)
    int sheets = 0;         // the workbook's sheets; 0 for a CSV file
};

// The name of a workbook's nth sheet (from 1): the name itself, then "name (2)", "name (3)", ….
QString exportSheetName(const QString &name, int sheet);

// The streaming writers behind writeCsv and writeXlsx, with their guarantees.
ExportOutcome exportCsv(const ExportSource &source, const QString &path, const ExportOptions &options = {});
ExportOutcome exportXlsx(const ExportSource &source, const QString &path, const ExportOptions &options = {});

// UTF-8 with a byte order mark, CR LF after every record, fields quoted where RFC 4180 needs it.
// A text that a spreadsheet would take for a formula (it starts with = + - @, a tab or a CR) is
// written with a leading apostrophe, so opening the file never runs it.
QByteArray csvBytes(const ExportTable &table);

// False, with the reason in *error and the target untouched, when any step fails. With
// FileAccess::Private the file is owner-only (an export of an owner-only store). Each first
// removes what an export to the same folder killed mid-way left there (its temporary files,
// once nothing has written them for a while).
bool writeCsv(const ExportTable &table, const QString &path, QString *error = nullptr,
              platform::FileAccess access = platform::FileAccess::Shared);
bool writeXlsx(const ExportTable &table, const QString &path, QString *error = nullptr,
               platform::FileAccess access = platform::FileAccess::Shared);

} // namespace binview
