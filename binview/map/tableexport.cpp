#include "binview/map/tableexport.h"

#include "platform/dates.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace binview {

namespace {

// Excel's first serial that means the same day in its calendar and ours (1900-03-01): earlier
// serials are off by its fictitious 1900-02-29.
constexpr double kFirstExactSerial = 61;
constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 60;

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int textWidth(const QString &text)
{
    int width = 0;
    for (char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

bool isExactDate(double date)
{
    return std::isfinite(date) && date >= kFirstExactSerial && !platform::dateToText(date).isEmpty();
}

// What the cell reads as in the workbook; a date as its format shows it.
QString shownText(const ExportCell &cell)
{
    if (cell.kind == ExportCell::Date && isExactDate(cell.value))
        return platform::dateToText(platform::datePart(cell.value));
    if (cell.kind == ExportCell::DateTime && isExactDate(cell.value))
        return platform::dateToText(platform::datePart(cell.value)) + u' ' +
               platform::dateTimeFromDate(cell.value).time().toString(QStringLiteral("HH:mm:ss"));
    return exportCellText(cell);
}

QByteArray csvField(const ExportCell &cell)
{
    QString text = cutToCell(exportCellText(cell));
    if (cell.kind == ExportCell::Text && !text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            text.prepend(u'\'');
    }
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quote)
        return text.toUtf8();
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return '"' + text.toUtf8() + '"';
}

QString lxwReason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Writes the workbook to path (a file libxlsxwriter creates itself); false with the reason.
bool writeWorkbook(const ExportTable &table, const QString &path, QString *error)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook) {
        *error = QStringLiteral("cannot create the workbook");
        return false;
    }
    auto fail = [&](const QString &why) {
        *error = why;
        workbook_close(workbook); // frees it; the half-written file is the caller's to remove
        return false;
    };
    const QByteArray sheetName = (table.sheetName.isEmpty() ? QStringLiteral("Sheet1") : table.sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());
    if (!sheet)
        return fail(QStringLiteral("invalid sheet name: %1").arg(table.sheetName));
    lxw_format *bold = workbook_add_format(workbook);
    lxw_format *dateFormat = workbook_add_format(workbook);
    lxw_format *timeFormat = workbook_add_format(workbook);
    if (!bold || !dateFormat || !timeFormat)
        return fail(lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_bold(bold);
    format_set_num_format(dateFormat, "yyyy\"年\"m\"月\"d\"日\"");
    format_set_num_format(timeFormat, "yyyy\"年\"m\"月\"d\"日\" hh:mm:ss");

    const int columns = static_cast<int>(table.headers.size());
    for (int c = 0; c < columns; ++c) {
        const QByteArray text = table.headers.at(c).toUtf8();
        lxw_error e = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), text.constData(), bold);
        if (e == LXW_NO_ERROR)
            e = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     exportColumnWidth(table, c), nullptr);
        if (e != LXW_NO_ERROR)
            return fail(lxwReason(e));
    }
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_row_t row = 1;
    for (const std::vector<ExportCell> &cells : table.rows) {
        for (size_t c = 0; c < cells.size(); ++c) {
            const ExportCell &cell = cells[c];
            const auto col = static_cast<lxw_col_t>(c);
            lxw_error e = LXW_NO_ERROR;
            if (cell.kind == ExportCell::Number && std::isfinite(cell.value)) {
                e = worksheet_write_number(sheet, row, col, cell.value, nullptr);
            } else if ((cell.kind == ExportCell::Date || cell.kind == ExportCell::DateTime) &&
                       isExactDate(cell.value)) {
                e = worksheet_write_number(sheet, row, col, cell.value,
                                           cell.kind == ExportCell::Date ? dateFormat : timeFormat);
            } else {
                const QString text = cutToCell(exportCellText(cell));
                if (!text.isEmpty()) {
                    const QByteArray utf8 = text.toUtf8();
                    e = worksheet_write_string(sheet, row, col, utf8.constData(), nullptr);
                }
            }
            if (e != LXW_NO_ERROR)
                return fail(QStringLiteral("%1 (row %2, column %3)").arg(lxwReason(e)).arg(row + 1).arg(c + 1));
        }
        ++row;
        if (row == 0) // wrapped around: more rows than a sheet can hold
            return fail(lxwReason(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        *error = lxwReason(closed);
        return false;
    }
    return true;
}

} // namespace

QString exportCellText(const ExportCell &cell)
{
    switch (cell.kind) {
    case ExportCell::Text:
        return cell.text;
    case ExportCell::Number:
        if (!std::isfinite(cell.value))
            return {};
        if (cell.value == std::trunc(cell.value) && std::abs(cell.value) < 1e15)
            return QString::number(static_cast<qint64>(cell.value));
        return QString::number(cell.value, 'g', 15);
    case ExportCell::Date: {
        if (platform::dateToText(cell.value).isEmpty())
            return {};
        const QDateTime at = platform::dateTimeFromDate(cell.value);
        if (at.time() == QTime(0, 0))
            return at.date().toString(QStringLiteral("yyyy-MM-dd"));
        return at.toString(at.time().second() ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                              : QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    case ExportCell::DateTime:
        if (platform::dateToText(cell.value).isEmpty())
            return {};
        return platform::dateTimeFromDate(cell.value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

QString cutToCell(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype keep = std::max<qsizetype>(limit - kCutMark.size(), 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) // never half a character
        --keep;
    return text.left(keep) + kCutMark;
}

int cutCellCount(const ExportTable &table)
{
    int count = 0;
    for (const std::vector<ExportCell> &cells : table.rows) {
        for (const ExportCell &cell : cells) {
            if (cell.kind == ExportCell::Text && cell.text.size() > kMaxCellLength)
                ++count;
        }
    }
    return count;
}

double exportColumnWidth(const ExportTable &table, int column)
{
    int widest = column >= 0 && column < table.headers.size() ? textWidth(table.headers.at(column)) : 0;
    for (const std::vector<ExportCell> &cells : table.rows) {
        if (column >= 0 && static_cast<size_t>(column) < cells.size())
            widest = std::max(widest, textWidth(shownText(cells[static_cast<size_t>(column)])));
    }
    return std::clamp(widest + 2.0, kMinColumnWidth, kMaxColumnWidth);
}

QByteArray csvBytes(const ExportTable &table)
{
    QByteArray out("\xEF\xBB\xBF");
    auto record = [&out](const std::vector<ExportCell> &cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += ',';
            out += csvField(cells[c]);
        }
        out += "\r\n";
    };
    std::vector<ExportCell> header;
    for (const QString &h : table.headers)
        header.push_back(ExportCell::ofText(h));
    record(header);
    for (const std::vector<ExportCell> &cells : table.rows)
        record(cells);
    return out;
}

namespace {

// An export killed mid-way leaves its temporary files beside its target: "<name>.xlsx~XXXXXX.tmp"
// (and, from earlier versions, the workbook's scratch ".<name>.xlsx~XXXXXX.tmp"). Only those
// untouched for ten minutes go: another program may be exporting into the folder right now.
void removeExportLeftovers(const QString &path)
{
    static const QRegularExpression exportTemp(QStringLiteral("\\.(xlsx|csv)~[A-Za-z0-9]{6}\\.tmp$"),
                                               QRegularExpression::CaseInsensitiveOption);
    platform::removeTempFiles(
        QFileInfo(path).absolutePath(), [](const QString &name) { return exportTemp.match(name).hasMatch(); }, 10 * 60);
}

} // namespace

bool writeCsv(const ExportTable &table, const QString &path, QString *error, platform::FileAccess access)
{
    removeExportLeftovers(path);
    return platform::writeFileAtomic(path, csvBytes(table), error, access);
}

bool writeXlsx(const ExportTable &table, const QString &path, QString *error, platform::FileAccess access)
{
    removeExportLeftovers(path);
    QString why;
    // libxlsxwriter writes the file itself: it writes a scratch file beside the target, which is
    // then read back and put in place by the checked atomic write. The scratch has a temporary
    // name, so that the next start or export clears it away should the program be killed.
    QString scratchPath;
    bool ok = platform::createTempBeside(path, &scratchPath, &why);
    if (ok) {
        if (access == platform::FileAccess::Private)
            QFile::setPermissions(scratchPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = writeWorkbook(table, scratchPath, &why);
    }
    QByteArray bytes;
    if (ok)
        ok = platform::readFile(scratchPath, &bytes, &why);
    if (ok && bytes.isEmpty()) {
        ok = false;
        why = QStringLiteral("the workbook came out empty");
    }
    if (!scratchPath.isEmpty())
        QFile::remove(scratchPath);
    if (ok)
        ok = platform::writeFileAtomic(path, bytes, &why, access);
    if (!ok && error)
        *error = why;
    return ok;
}

} // namespace binview
