/*
 * Reads an .xlsx back by having `unzip -p` extract each part and parsing the XML with
 * QXmlStreamReader. readXlsx first turns the shared strings and the cellXfs styles into lists, so
 * that a cell's s attribute and a string cell's v value are plain indexes into them. While the
 * worksheet is parsed, the current cell is filled in across its c, v and t elements and stored
 * when its c element ends. Column widths and the frozen pane are read from the same pass.
 */
#include "xlsxreader.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace testenv {

QByteArray unzipPart(const QString &path, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    // A member that is missing, an error exit, or a run longer than 30 s all give an empty array,
    // and callers treat that as an absent part.
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QStringList xlsxSheetNames(const QString &path)
{
    QStringList names;
    // The reader reports atEnd once it hits an error, so a broken workbook.xml stops the loop and
    // the names read so far are returned.
    for (QXmlStreamReader xml(unzipPart(path, QStringLiteral("xl/workbook.xml"))); !xml.atEnd();) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet")
            names.append(xml.attributes().value(QLatin1StringView("name")).toString());
    }
    return names;
}

namespace {

QStringList sharedStrings(const QByteArray &strings)
{
    QStringList shared;
    for (QXmlStreamReader xml(strings); !xml.atEnd();) {
        xml.readNext();
        // Each si starts a new entry, so a string's position in the list is its shared-string
        // index. Every t inside the entry is appended, which joins a rich-text string of two runs
        // into one text. A t that comes before any si is dropped.
        if (xml.isStartElement() && xml.name() == u"si")
            shared.append(QString());
        else if (xml.isStartElement() && xml.name() == u"t" && !shared.isEmpty())
            shared.last() += xml.readElementText();
    }

    return shared;
}

// A cell style: its font's boldness and its number format.
struct CellStyle {
    bool bold = false;
    QString numberFormat;
};

QList<CellStyle> cellStyles(const QByteArray &styles)
{
    // formats holds only the custom formats listed under numFmts; a built-in id has no entry, so
    // it gives an empty format code.
    QHash<int, QString> formats;
    QList<bool> boldFonts;
    struct Xf {
        int font = 0;
        int numFmt = 0;
    };
    QList<Xf> xfs;
    QString section;
    for (QXmlStreamReader xml(styles); !xml.atEnd();) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        // The section is set when one of these containers opens and is never cleared, so a font or
        // xf element counts according to the last container that opened.
        if (name == u"numFmts" || name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs")
            section = name.toString();
        else if (name == u"numFmt")
            formats.insert(a.value(QLatin1StringView("numFmtId")).toInt(),
                           a.value(QLatin1StringView("formatCode")).toString());
        else if (name == u"font" && section == u"fonts")
            boldFonts.append(false);
        else if (name == u"b" && section == u"fonts" && !boldFonts.isEmpty())
            boldFonts.last() = true;
        else if (name == u"xf" && section == u"cellXfs")
            xfs.append(
                Xf{a.value(QLatin1StringView("fontId")).toInt(), a.value(QLatin1StringView("numFmtId")).toInt()});
    }

    QList<CellStyle> out;
    for (const Xf &xf : xfs)
        out.append(CellStyle{boldFonts.value(xf.font), formats.value(xf.numFmt)});
    return out;
}

} // namespace

XlsxSheet readXlsx(const QString &path, int number)
{
    XlsxSheet sheet;
    const QByteArray strings = unzipPart(path, QStringLiteral("xl/sharedStrings.xml"));
    const QByteArray styles = unzipPart(path, QStringLiteral("xl/styles.xml"));
    const QByteArray cells = unzipPart(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(number));
    // A workbook with no strings may lack sharedStrings.xml, so only the styles and the sheet are
    // required.
    if (styles.isEmpty() || cells.isEmpty()) {
        sheet.error = QStringLiteral("unzip gave no styles or sheet%1").arg(number);
        return sheet;
    }
    const QStringList shared = sharedStrings(strings);
    const QList<CellStyle> cellStyle = cellStyles(styles);
    QString ref;
    XlsxCell cell;
    bool inlineText = false;
    for (QXmlStreamReader xml(cells); !xml.atEnd();) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"c") {
                ref = a.value(QLatin1StringView("r")).toString();
                cell = XlsxCell();
                // Only t="s" and t="inlineStr" mark a text cell. Any other t, or none, leaves text
                // false and keeps the v text as written.
                inlineText = a.value(QLatin1StringView("t")) == u"inlineStr";
                cell.text = inlineText || a.value(QLatin1StringView("t")) == u"s";
                // A cell without s reads 0, which is the first xf; an index outside the list gives
                // the default style.
                const CellStyle style = cellStyle.value(a.value(QLatin1StringView("s")).toInt());
                cell.bold = style.bold;
                cell.numberFormat = style.numberFormat;
            } else if (xml.name() == u"v") {
                const QString v = xml.readElementText();
                // For a shared string, v holds the index, so v "3" gives shared[3]; an index
                // outside the list gives an empty value.
                cell.value = cell.text ? shared.value(v.toInt()) : v;
            } else if (xml.name() == u"t" && inlineText) {
                cell.value += xml.readElementText();
            } else if (xml.name() == u"col") {
                // Widths cover every column from min to max: min 2, max 4 and width 12 set columns
                // 2, 3 and 4 to 12.
                for (int c = a.value(QLatin1StringView("min")).toInt(); c <= a.value(QLatin1StringView("max")).toInt();
                     ++c)
                    sheet.widths.insert(c, a.value(QLatin1StringView("width")).toDouble());
            } else if (xml.name() == u"pane" && a.value(QLatin1StringView("state")) == u"frozen") {
                sheet.frozenTopLeft = a.value(QLatin1StringView("topLeftCell")).toString();
            }
        } else if (xml.isEndElement() && xml.name() == u"c") {
            // The cell is stored once its element closes, after its v or inline t has been read; a
            // reference that appears twice keeps the later cell.
            sheet.cells.insert(ref, cell);
        }
        // Errors are checked after every token, and the sheet is returned with ok false, keeping
        // the cells read up to that point.
        if (xml.hasError()) {
            sheet.error = xml.errorString();
            return sheet;
        }
    }
    sheet.ok = true;
    return sheet;
}

} // namespace testenv
