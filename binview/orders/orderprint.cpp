/*
 * Prints the list a table view shows onto a paged device. layOutList measures every column's
 * widest text on that device, fits the widths to the page, wraps each row to its height and splits
 * the rows into pages. printListPages then paints each page with drawPage, which draws the title,
 * the info line, the heading, that page's rows through drawRow and the page number. printOrderList
 * gathers the rows, today's date from the host clock and the query text, asks the print dialog and
 * reports a failure when no page comes out.
 */
#include "binview/orders/orderprint.h"

#include "binview/orders/listtexts.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/ordertexts.h"
#include "platform/dates.h"
#include "platform/seams.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>

namespace binview {

namespace {

// Point sizes of cell text and of the title, which is the bold body font at this size.
constexpr qreal kBodyPoints = 9;
constexpr qreal kTitlePoints = 14;

// Lays text out in lines of the given width (breaking between words, or inside a word that is
// wider than the line) and draws it at `at` when a painter is given; the height it takes.
qreal layOutText(const QString &text, const QFont &font, QPaintDevice *device, qreal width, Qt::Alignment align,
                 QPainter *painter = nullptr, QPointF at = {})
{
    const QFontMetricsF metrics(font, device);
    const bool oneLine = !text.contains(u'\n') && !text.contains(u'\r');
    // When only measuring, a single line that fits needs no layout: its height is the font's.
    if (!painter && oneLine && metrics.horizontalAdvance(text) <= width)
        return metrics.height(); // most cells: no layout needed to know their height
    QString lines = text;
    // Each break becomes a Unicode line separator so the layout breaks there within one paragraph;
    // "\r\n" goes first so it gives one break, not two.
    lines.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    lines.replace(u'\n', QChar::LineSeparator);
    lines.replace(u'\r', QChar::LineSeparator);
    QTextLayout layout(lines, font, device);
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, at);
    // At least one line's height, so an empty cell keeps its row as tall as a line.
    return std::max(y, metrics.height());
}

// Takes the model column that list.columns maps a printed column to, so the alignment follows the
// data, not its printed position.
Qt::Alignment columnAlignment(int modelColumn)
{
    // Order numbers and remarks read from the left; the short values are centred as in the list.
    return (modelColumn == 0 || modelColumn == 6 ? Qt::AlignLeft : Qt::AlignHCenter);
}

// Columns as wide as their widest text when the page has room (the room left over shared out),
// else the narrow columns keep their width and the wide ones share the rest and wrap.
std::vector<qreal> fitColumns(const std::vector<qreal> &natural, qreal available)
{
    const size_t n = natural.size();
    std::vector<qreal> widths(natural);
    qreal total = 0;
    for (qreal w : natural)
        total += w;
    // Nothing to share out: returning the widths as they are also avoids dividing by zero.
    if (n == 0 || total <= 0)
        return widths;
    // Example: natural 100, 200, 300 on 1200 available gives a total of 600, so each is doubled to
    // 200, 400, 600.
    if (total <= available) {
        for (qreal &w : widths)
            w *= available / total;
        return widths;
    }
    std::vector<bool> fixed(n, false);
    qreal rest = available;
    size_t open = n;
    // Each pass fixes the columns no wider than an even share of the room left; fixing them can
    // raise the share, so passes repeat until none changes. Example: natural 50, 100, 500 on 400:
    // the share is 133, so 50 and 100 are fixed, leaving 250 for the last column.
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const qreal share = rest / static_cast<qreal>(open);
        for (size_t c = 0; c < n; ++c) {
            if (!fixed[c] && natural[c] <= share) {
                fixed[c] = true;
                rest -= natural[c];
                --open;
                changed = true;
            }
        }
    }
    for (size_t c = 0; c < n; ++c) {
        // When every column was fixed, open is 0 and this branch is never taken, so no division by
        // zero happens.
        if (!fixed[c])
            widths[c] = rest / static_cast<qreal>(open);
    }
    return widths;
}

// What the list's pages are made of: the fonts, the columns' widths, each row's height and the
// row each page starts with.
struct ListLayout {
    QFont body;
    QFont bold;
    QFont title;
    qreal pad = 0;
    qreal line = 0;
    QSizeF area;
    std::vector<qreal> widths;
    qreal titleHeight = 0;
    qreal infoHeight = 0;
    qreal headerTop = 0;
    qreal headingHeight = 0;
    std::vector<qreal> heights;
    // The first row index of each page; it starts with 0, so even an empty list has one page.
    std::vector<size_t> pageStarts{0};
};

qreal rowHeight(const ListLayout &l, const ShownList &list, QPaintDevice *device, const QStringList &cells,
                const QFont &font)
{
    // The tallest cell wrapped to its column width less the padding, plus padding above and below.
    qreal h = 0;
    for (size_t c = 0; c < l.widths.size(); ++c)
        h = std::max(h, layOutText(cells.value(static_cast<qsizetype>(c)), font, device, l.widths[c] - 2 * l.pad,
                                   columnAlignment(list.columns.value(static_cast<qsizetype>(c)))));
    return h + 2 * l.pad;
}

ListLayout layOutList(QPagedPaintDevice &device, const ShownList &list)
{
    ListLayout l;
    const int dpi = device.logicalDpiY();
    // The printable area inside the margins, in device pixels; every drawing coordinate below runs
    // from 0 up to this size.
    l.area = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    l.body.setPointSizeF(kBodyPoints);
    l.bold = l.body;
    l.bold.setBold(true);
    l.title = l.bold;
    l.title.setPointSizeF(kTitlePoints);
    l.pad = dpi * 0.05; // about 1.3 mm inside each cell
    // The grid pen is 1/150 inch wide but never under one pixel, e.g. 4 pixels at 600 dpi.
    l.line = std::max<qreal>(1, dpi / 150.0);

    const size_t columns = static_cast<size_t>(list.headers.size());
    std::vector<qreal> natural(columns, 0);
    const QFontMetricsF bodyMetrics(l.body, &device);
    const QFontMetricsF boldMetrics(l.bold, &device);
    for (size_t c = 0; c < columns; ++c) {
        qreal widest = boldMetrics.horizontalAdvance(list.headers.at(static_cast<qsizetype>(c)));
        for (const QStringList &cells : list.rows)
            widest = std::max(widest, bodyMetrics.horizontalAdvance(cells.value(static_cast<qsizetype>(c))));
        natural[c] = widest + 2 * l.pad + 1;
    }
    l.widths = fitColumns(natural, l.area.width());
    l.titleHeight = QFontMetricsF(l.title, &device).height();
    l.infoHeight = bodyMetrics.height();
    // The heading starts below the title and the info line, with padding between them.
    l.headerTop = l.titleHeight + l.infoHeight + 3 * l.pad;
    l.headingHeight = rowHeight(l, list, &device, list.headers, l.bold);
    const qreal footerHeight = l.infoHeight + 2 * l.pad;
    // What is left for rows once the heading and the page-number footer take their room.
    const qreal bodyHeight = l.area.height() - l.headerTop - l.headingHeight - footerHeight;

    // Rows to pages; a row taller than a page is cut at the page's end.
    l.heights.reserve(list.rows.size());
    qreal used = 0;
    for (size_t r = 0; r < list.rows.size(); ++r) {
        const qreal h = std::min(rowHeight(l, list, &device, list.rows[r], l.body), bodyHeight);
        // A row that does not fit opens a new page unless the page is still empty. Example: with
        // 1000 for rows and rows of 400, the third row starts page two.
        if (used + h > bodyHeight && used > 0) {
            l.pageStarts.push_back(r);
            used = 0;
        }
        l.heights.push_back(h);
        used += h;
    }
    return l;
}

void drawRow(QPainter &painter, const ListLayout &l, const ShownList &list, QPaintDevice *device,
             const QStringList &cells, const QFont &font, qreal top, qreal h, bool heading)
{
    // Each cell is boxed, grey behind a heading; the clip keeps cut rows and overlong text inside
    // the box, and restore() drops it before the next cell.
    const QPen grid(Qt::black, l.line);
    qreal x = 0;
    for (size_t c = 0; c < l.widths.size(); ++c) {
        const QRectF box(x, top, l.widths[c], h);
        if (heading)
            painter.fillRect(box, QColor(225, 225, 225));
        painter.setPen(grid);
        painter.drawRect(box);
        painter.save();
        painter.setClipRect(box);
        painter.setPen(Qt::black);
        layOutText(cells.value(static_cast<qsizetype>(c)), font, device, l.widths[c] - 2 * l.pad,
                   columnAlignment(list.columns.value(static_cast<qsizetype>(c))), &painter,
                   QPointF(x + l.pad, top + l.pad));
        painter.restore();
        x += l.widths[c];
    }
}

// One page: the title, the date, query and count, the heading, the page's rows and its number.
void drawPage(QPainter &painter, const ListLayout &l, const PrintedList &printed, QPaintDevice *device, int page)
{
    const ShownList &list = printed.list;
    const int pages = static_cast<int>(l.pageStarts.size());
    painter.setPen(Qt::black);
    painter.setFont(l.title);
    painter.drawText(QRectF(0, 0, l.area.width(), l.titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                     listtext::kPrintTitle);
    painter.setFont(l.body);
    const QFontMetricsF bodyMetrics(l.body, device);
    const QRectF info(0, l.titleHeight + l.pad, l.area.width(), l.infoHeight);
    const QString count = listtext::kPrintCount.arg(list.rows.size());
    const QString left = listtext::kPrintDate.arg(printed.date) + QStringLiteral("    ") + printed.query;
    // The date and query are elided so they stop short of the count drawn at the right.
    painter.drawText(info, Qt::AlignLeft | Qt::AlignTop,
                     bodyMetrics.elidedText(left, Qt::ElideRight,
                                            l.area.width() - bodyMetrics.horizontalAdvance(count) - 4 * l.pad));
    painter.drawText(info, Qt::AlignRight | Qt::AlignTop, count);

    qreal top = l.headerTop;
    drawRow(painter, l, list, device, list.headers, l.bold, top, l.headingHeight, true);
    top += l.headingHeight;
    // A page ends where the next one starts; the last page ends at the list's end.
    const size_t end = page + 1 < pages ? l.pageStarts[static_cast<size_t>(page) + 1] : list.rows.size();
    for (size_t r = l.pageStarts[static_cast<size_t>(page)]; r < end; ++r) {
        drawRow(painter, l, list, device, list.rows[r], l.body, top, l.heights[r], false);
        top += l.heights[r];
    }
    painter.setFont(l.body);
    painter.drawText(QRectF(0, l.area.height() - l.infoHeight, l.area.width(), l.infoHeight),
                     Qt::AlignHCenter | Qt::AlignBottom, listtext::kPrintPage.arg(page + 1).arg(pages));
}

} // namespace

int printListPages(QPagedPaintDevice &device, const PrintedList &printed)
{
    // Laid out before painting begins, with fonts measured on the same device they will be drawn
    // on.
    const ListLayout layout = layOutList(device, printed.list);
    const int pages = static_cast<int>(layout.pageStarts.size());
    QPainter painter;
    // Zero pages tells the caller printing failed; a laid-out list always has at least one page.
    if (!painter.begin(&device))
        return 0;
    for (int page = 0; page < pages; ++page) {
        // A failing new page also ends the painter before reporting zero pages.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        drawPage(painter, layout, printed, &device, page);
    }
    painter.end();
    return pages;
}

void printOrderList(OrderHost &host, QWidget *window, const QTableView &view, const QString &shownQuery)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    PrintedList printed;
    printed.list = shownList(view);
    // An empty list only gets a notice; no print dialog opens.
    if (printed.list.rows.empty()) {
        dialogs.inform(window, listtext::kNothingToPrint, ordertext::kNotice);
        return;
    }
    // The date printed is today's, taken from the host's clock.
    printed.date = platform::dateToText(platform::datePart(platform::dateFromDateTime(host.seams().clock->now())));
    printed.query = shownQuery.isEmpty() ? listtext::kAllOrders : shownQuery;

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!dialogs.printDialog(&printer, window))
        return;
    // The list is laid out for A4 whatever the dialog left; the orientation stays the clerk's.
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Margins of 12 mm are set after the dialog, so they apply whatever the dialog set.
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    if (printListPages(printer, printed) == 0)
        dialogs.alarm(window, listtext::kPrintFailed, ordertext::kWarning);
}

} // namespace binview
