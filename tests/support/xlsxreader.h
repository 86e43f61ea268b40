#pragma once
// Reads back what an .xlsx holds, the way a spreadsheet would: the parts are taken out with
// Debian's `unzip -p`, and the cells, styles, column widths and frozen pane read from their XML.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace testenv {

struct XlsxCell {
    QString value;     // the shared or inline string, or the number as written
    bool text = false; // a string cell (not a number)
    bool bold = false;
    QString numberFormat; // the format code of a custom number format, else empty
};

struct XlsxSheet {
    bool ok = false; // every part was found and read
    QString error;
    QHash<QString, XlsxCell> cells; // by reference, "A1"
    QHash<int, double> widths;      // by column, from 1
    QString frozenTopLeft;          // the frozen pane's top-left cell, empty when none
};

// The part member of the archive at path, or empty when unzip cannot give it.
QByteArray unzipPart(const QString &path, const QString &member);

// The nth sheet (from 1) of the workbook at path.
XlsxSheet readXlsx(const QString &path, int sheet = 1);
// The names of the workbook's sheets, in order.
QStringList xlsxSheetNames(const QString &path);

} // namespace testenv
