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
#include <limits>
#include <utility>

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

// The width of the text, counted no further than limit.
int textWidth(const QString &text, int limit = std::numeric_limits<int>::max())
{
    int width = 0;
    for (qsizetype i = 0; i < text.size() && width < limit; ++i) {
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

bool isExactDate(double date)
{
    return std::isfinite(date) && date >= kFirstExactSerial && !platform::dateToText(date).isEmpty();
}

// The width of what the cell reads as in the workbook, up to limit. A date is as wide as the
// widest its format shows ("2008年12月26日", with " 10:00:00" for a time): a whole column of
// them is sized without converting each.
int shownWidth(const ExportCell &cell, int limit)
{
    constexpr int kDateWidth = 14;
    constexpr int kTimeWidth = kDateWidth + 9;
    if (cell.kind == ExportCell::Date && isExactDate(cell.value))
        return kDateWidth;
    if (cell.kind == ExportCell::DateTime && isExactDate(cell.value))
        return kTimeWidth;
    return textWidth(cell.kind == ExportCell::Text ? cell.text : exportCellText(cell), limit);
}

double widthOf(int widestText)
{
    return std::clamp(widestText + 2.0, kMinColumnWidth, kMaxColumnWidth);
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

void appendCsvRecord(QByteArray *out, const std::vector<ExportCell> &cells)
{
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c > 0)
            *out += ',';
        *out += csvField(cells[c]);
    }
    *out += "\r\n";
}

std::vector<ExportCell> headerCells(const QStringList &headers)
{
    std::vector<ExportCell> cells;
    for (const QString &h : headers)
        cells.push_back(ExportCell::ofText(h));
    return cells;
}

bool isCut(const ExportCell &cell)
{
    return cell.kind == ExportCell::Text && cell.text.size() > kMaxCellLength;
}

int cutCount(const std::vector<ExportCell> &cells)
{
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), isCut));
}

// Reports the rows written before the first and after every kProgressRows; false when the
// progress asks to stop.
bool goOn(const ExportOptions &options, ExportOutcome *outcome)
{
    if (!options.progress || outcome->rows % kProgressRows != 0 || options.progress(outcome->rows))
        return true;
    outcome->cancelled = true;
    return false;
}

QString lxwReason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// A workbook written a row at a time (libxlsxwriter's constant memory mode) to a file that
// libxlsxwriter creates itself. A sheet that is full continues on the next one, under the same
// header; each sheet's columns fit the widest text written to them.
class WorkbookWriter {
public:
    WorkbookWriter(const ExportSource &source, const ExportOptions &options) : source_(source), options_(options) {}
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;
    ~WorkbookWriter()
    {
        if (workbook_)
            workbook_close(workbook_); // frees it; the half-written file is the caller's to remove
    }

    bool open(const QString &file, QString *error)
    {
        const QByteArray name = QFile::encodeName(file);
        // The rows wait in temporary files until the workbook is put together: beside the target,
        // where there is room for it, rather than in a /tmp that may be memory.
        tmpdir_ = QFile::encodeName(QFileInfo(file).absolutePath());
        lxw_workbook_options opts{};
        opts.constant_memory = LXW_TRUE;
        opts.tmpdir = tmpdir_.data();
        workbook_ = workbook_new_opt(name.constData(), &opts);
        if (!workbook_)
            return fail(QStringLiteral("cannot create the workbook"), error);
        bold_ = workbook_add_format(workbook_);
        dateFormat_ = workbook_add_format(workbook_);
        timeFormat_ = workbook_add_format(workbook_);
        if (!bold_ || !dateFormat_ || !timeFormat_)
            return fail(lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED), error);
        format_set_bold(bold_);
        format_set_num_format(dateFormat_, "yyyy\"年\"m\"月\"d\"日\"");
        format_set_num_format(timeFormat_, "yyyy\"年\"m\"月\"d\"日\" hh:mm:ss");
        return startSheet(error);
    }

    bool write(const std::vector<ExportCell> &cells, QString *error)
    {
        if (row_ >= std::clamp<qint64>(options_.sheetRows, 2, kMaxSheetRows) && !startSheet(error))
            return false;
        for (size_t c = 0; c < cells.size(); ++c) {
            const lxw_error e = writeCell(cells[c], static_cast<lxw_col_t>(c));
            if (e != LXW_NO_ERROR)
                return fail(QStringLiteral("%1 (row %2, column %3)").arg(lxwReason(e)).arg(row_ + 1).arg(c + 1), error);
            if (c < widest_.size())
                widest_[c] = std::max(widest_[c], shownWidth(cells[c], kWidthLimit));
        }
        ++row_;
        return true;
    }

    bool close(QString *error)
    {
        if (!sizeColumns(error))
            return false;
        const lxw_error closed = workbook_close(std::exchange(workbook_, nullptr));
        return closed == LXW_NO_ERROR || fail(lxwReason(closed), error);
    }

    int sheets() const { return sheets_; }

private:
    static constexpr int kWidthLimit = static_cast<int>(kMaxColumnWidth);

    static bool fail(const QString &why, QString *error)
    {
        *error = why;
        return false;
    }

    bool startSheet(QString *error)
    {
        if (sheet_ && !sizeColumns(error))
            return false;
        const QString base = source_.sheetName.isEmpty() ? QStringLiteral("Sheet1") : source_.sheetName;
        const QByteArray name = exportSheetName(base, sheets_ + 1).toUtf8();
        sheet_ = workbook_add_worksheet(workbook_, name.constData());
        if (!sheet_)
            return fail(QStringLiteral("invalid sheet name: %1").arg(QString::fromUtf8(name)), error);
        ++sheets_;
        widest_.assign(static_cast<size_t>(source_.headers.size()), 0);
        for (qsizetype c = 0; c < source_.headers.size(); ++c) {
            const QByteArray text = source_.headers.at(c).toUtf8();
            const lxw_error e = worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c), text.constData(), bold_);
            if (e != LXW_NO_ERROR)
                return fail(lxwReason(e), error);
            widest_[static_cast<size_t>(c)] = textWidth(source_.headers.at(c), kWidthLimit);
        }
        worksheet_freeze_panes(sheet_, 1, 0);
        row_ = 1;
        return true;
    }

    // The widths go into the sheet's column list, which libxlsxwriter writes ahead of its rows
    // when it puts the workbook together.
    bool sizeColumns(QString *error)
    {
        for (size_t c = 0; c < widest_.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const lxw_error e = worksheet_set_column(sheet_, col, col, widthOf(widest_[c]), nullptr);
            if (e != LXW_NO_ERROR)
                return fail(lxwReason(e), error);
        }
        return true;
    }

    lxw_error writeCell(const ExportCell &cell, lxw_col_t col)
    {
        const auto row = static_cast<lxw_row_t>(row_);
        if (cell.kind == ExportCell::Number && std::isfinite(cell.value))
            return worksheet_write_number(sheet_, row, col, cell.value, nullptr);
        if ((cell.kind == ExportCell::Date || cell.kind == ExportCell::DateTime) && isExactDate(cell.value))
            return worksheet_write_number(sheet_, row, col, cell.value,
                                          cell.kind == ExportCell::Date ? dateFormat_ : timeFormat_);
        const QString text = cutToCell(exportCellText(cell));
        if (text.isEmpty())
            return LXW_NO_ERROR;
        const QByteArray utf8 = text.toUtf8();
        return worksheet_write_string(sheet_, row, col, utf8.constData(), nullptr);
    }

    const ExportSource &source_;
    const ExportOptions &options_;
    QByteArray tmpdir_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *bold_ = nullptr;
    lxw_format *dateFormat_ = nullptr;
    lxw_format *timeFormat_ = nullptr;
    qint64 row_ = 0;
    int sheets_ = 0;
    std::vector<int> widest_;
};

// Writes the workbook to path (a file libxlsxwriter creates itself); false with the reason.
bool writeWorkbook(const ExportSource &source, const QString &path, const ExportOptions &options,
                   ExportOutcome *outcome)
{
    WorkbookWriter workbook(source, options);
    if (!workbook.open(path, &outcome->error))
        return false;
    std::vector<ExportCell> cells;
    while (goOn(options, outcome)) {
        if (!source.next(&cells, &outcome->error))
            break;
        if (!workbook.write(cells, &outcome->error))
            return false;
        outcome->cutCells += cutCount(cells);
        ++outcome->rows;
    }
    if (outcome->cancelled || !outcome->error.isEmpty() || !workbook.close(&outcome->error))
        return false;
    outcome->sheets = workbook.sheets();
    return true;
}

// Puts the finished scratch workbook in place, a part at a time.
bool placeWorkbook(const QString &scratchPath, const QString &path, platform::FileAccess access, QString *error)
{
    QFile scratch(scratchPath);
    if (!scratch.open(QIODevice::ReadOnly) || scratch.size() == 0) {
        *error = scratch.isOpen() ? QStringLiteral("the workbook came out empty") : scratch.errorString();
        return false;
    }
    QString readError;
    const bool placed = platform::writeFileAtomicWith(
        path,
        [&](QIODevice &out) {
            constexpr qint64 kChunk = 1 << 20;
            for (;;) {
                const QByteArray part = scratch.read(kChunk);
                if (part.isEmpty()) {
                    if (scratch.error() == QFileDevice::NoError)
                        return true;
                    readError = scratch.errorString();
                    return false;
                }
                if (out.write(part) != part.size())
                    return false;
            }
        },
        error, access);
    if (!readError.isEmpty())
        *error = readError;
    return placed;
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
    for (const std::vector<ExportCell> &cells : table.rows)
        count += cutCount(cells);
    return count;
}

double exportColumnWidth(const ExportTable &table, int column)
{
    const int limit = static_cast<int>(kMaxColumnWidth);
    int widest = column >= 0 && column < table.headers.size() ? textWidth(table.headers.at(column), limit) : 0;
    for (const std::vector<ExportCell> &cells : table.rows) {
        if (column >= 0 && static_cast<size_t>(column) < cells.size())
            widest = std::max(widest, shownWidth(cells[static_cast<size_t>(column)], limit));
    }
    return widthOf(widest);
}

QByteArray csvBytes(const ExportTable &table)
{
    QByteArray out("\xEF\xBB\xBF");
    appendCsvRecord(&out, headerCells(table.headers));
    for (const std::vector<ExportCell> &cells : table.rows)
        appendCsvRecord(&out, cells);
    return out;
}

ExportSource exportSourceOf(const ExportTable &table)
{
    ExportSource source;
    source.sheetName = table.sheetName;
    source.headers = table.headers;
    source.next = [&table, row = size_t(0)](std::vector<ExportCell> *cells, QString *) mutable {
        if (row >= table.rows.size())
            return false;
        *cells = table.rows[row++];
        return true;
    };
    return source;
}

QString exportSheetName(const QString &name, int sheet)
{
    return sheet <= 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(sheet);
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

bool succeeded(const ExportOutcome &outcome, QString *error)
{
    if (!outcome.ok && error)
        *error = outcome.error;
    return outcome.ok;
}

} // namespace

ExportOutcome exportCsv(const ExportSource &source, const QString &path, const ExportOptions &options)
{
    removeExportLeftovers(path);
    ExportOutcome outcome;
    QString why;
    QByteArray record("\xEF\xBB\xBF");
    appendCsvRecord(&record, headerCells(source.headers));
    const bool written = platform::writeFileAtomicWith(
        path,
        [&](QIODevice &out) {
            // The file buffers what is written to it: a record at a time is no system call each.
            std::vector<ExportCell> cells;
            for (;;) {
                if (out.write(record) != record.size())
                    return false;
                if (!goOn(options, &outcome) || !source.next(&cells, &outcome.error))
                    return outcome.error.isEmpty() && !outcome.cancelled;
                record.clear();
                appendCsvRecord(&record, cells);
                outcome.cutCells += cutCount(cells);
                ++outcome.rows;
            }
        },
        &why, options.access);
    outcome.ok = written;
    if (!written && outcome.error.isEmpty() && !outcome.cancelled)
        outcome.error = why;
    return outcome;
}

ExportOutcome exportXlsx(const ExportSource &source, const QString &path, const ExportOptions &options)
{
    removeExportLeftovers(path);
    ExportOutcome outcome;
    // libxlsxwriter writes the file itself: it writes a scratch file beside the target, which is
    // then copied into place by the checked atomic write. The scratch has a temporary name, so
    // that the next start or export clears it away should the program be killed.
    QString scratchPath;
    bool ok = platform::createTempBeside(path, &scratchPath, &outcome.error);
    if (ok) {
        if (options.access == platform::FileAccess::Private)
            QFile::setPermissions(scratchPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = writeWorkbook(source, scratchPath, options, &outcome);
    }
    if (ok)
        ok = placeWorkbook(scratchPath, path, options.access, &outcome.error);
    if (!scratchPath.isEmpty())
        QFile::remove(scratchPath);
    outcome.ok = ok;
    if (!ok)
        outcome.sheets = 0;
    return outcome;
}

bool writeCsv(const ExportTable &table, const QString &path, QString *error, platform::FileAccess access)
{
    ExportOptions options;
    options.access = access;
    return succeeded(exportCsv(exportSourceOf(table), path, options), error);
}

bool writeXlsx(const ExportTable &table, const QString &path, QString *error, platform::FileAccess access)
{
    ExportOptions options;
    options.access = access;
    return succeeded(exportXlsx(exportSourceOf(table), path, options), error);
}

} // namespace binview
