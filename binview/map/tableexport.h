#pragma once
// A table (a header row and rows of typed cells) written out for spreadsheets: an Excel workbook
// (.xlsx, with real numbers and dates) or a CSV file that Excel opens with its Chinese intact.
// Both writes replace the target atomically: a failed export leaves the old file as it was.

#include "platform/files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace binview {

struct ExportCell {
    enum Kind { Text, Number, Date };
    Kind kind = Text;
    QString text;     // Text
    double value = 0; // Number; Date: days since 1899-12-30 (the Excel date serial)

    static ExportCell ofText(const QString &text) { return {Text, text, 0}; }
    static ExportCell ofNumber(double value) { return {Number, {}, value}; }
    static ExportCell ofDate(double date) { return {Date, {}, date}; }
};

struct ExportTable {
    QString sheetName; // the workbook's sheet
    QStringList headers;
    std::vector<std::vector<ExportCell>> rows;
};

// The width of a column in Excel's units (the width of a digit), wide enough for its header and
// every cell as shown; CJK characters count twice.
double exportColumnWidth(const ExportTable &table, int column);

// The text of a cell in a CSV file and in width estimates: dates as "2008-06-26" (with the time
// of day when it has one), numbers in decimal.
QString exportCellText(const ExportCell &cell);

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
