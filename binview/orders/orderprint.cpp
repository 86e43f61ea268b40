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

constexpr qreal kBodyPoints = 9;
constexpr qreal kTitlePoints = 14;

// Lays text out in lines of the given width (breaking between words, or inside a word that is
// wider than the line) and draws it at `at` when a painter is given; the height it takes.
qreal layOutText(const QString &text, const QFont &font, QPaintDevice *device, qreal width, Qt::Alignment align,
                 QPainter *painter = nullptr, QPointF at = {})
{
    const QFontMetricsF metrics(font, device);
    const bool oneLine = !text.contains(u'\n') && !text.contains(u'\r');
    if (!painter && oneLine && metrics.horizontalAdvance(text) <= width)
        return metrics.height(); // most cells: no layout needed to know their height
    QString lines = text;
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
    return std::max(y, metrics.height());
}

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
    if (n == 0 || total <= 0)
        return widths;
    if (total <= available) {
        for (qreal &w : widths)
            w *= available / total;
        return widths;
    }
    std::vector<bool> fixed(n, false);
    qreal rest = available;
    size_t open = n;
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
        if (!fixed[c])
            widths[c] = rest / static_cast<qreal>(open);
    }
    return widths;
}

} // namespace

int printListPages(QPagedPaintDevice &device, const PrintedList &printed)
{
    const ShownList &list = printed.list;
    const int dpi = device.logicalDpiY();
    const QSizeF area = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    QFont body;
    body.setPointSizeF(kBodyPoints);
    QFont bold = body;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(kTitlePoints);
    const qreal pad = dpi * 0.05; // about 1.3 mm inside each cell
    const qreal line = std::max<qreal>(1, dpi / 150.0);

    const size_t columns = static_cast<size_t>(list.headers.size());
    std::vector<qreal> natural(columns, 0);
    const QFontMetricsF bodyMetrics(body, &device);
    const QFontMetricsF boldMetrics(bold, &device);
    for (size_t c = 0; c < columns; ++c) {
        qreal widest = boldMetrics.horizontalAdvance(list.headers.at(static_cast<qsizetype>(c)));
        for (const QStringList &cells : list.rows)
            widest = std::max(widest, bodyMetrics.horizontalAdvance(cells.value(static_cast<qsizetype>(c))));
        natural[c] = widest + 2 * pad + 1;
    }
    const std::vector<qreal> widths = fitColumns(natural, area.width());

    auto rowHeight = [&](const QStringList &cells, const QFont &font) {
        qreal h = 0;
        for (size_t c = 0; c < columns; ++c)
            h = std::max(h, layOutText(cells.value(static_cast<qsizetype>(c)), font, &device, widths[c] - 2 * pad,
                                       columnAlignment(list.columns.value(static_cast<qsizetype>(c)))));
        return h + 2 * pad;
    };
    const qreal titleHeight = QFontMetricsF(title, &device).height();
    const qreal infoHeight = bodyMetrics.height();
    const qreal headerTop = titleHeight + infoHeight + 3 * pad;
    const qreal headingHeight = rowHeight(list.headers, bold);
    const qreal footerHeight = infoHeight + 2 * pad;
    const qreal bodyHeight = area.height() - headerTop - headingHeight - footerHeight;

    // Rows to pages; a row taller than a page is cut at the page's end.
    std::vector<qreal> heights;
    heights.reserve(list.rows.size());
    std::vector<size_t> pageStarts{0};
    qreal used = 0;
    for (size_t r = 0; r < list.rows.size(); ++r) {
        const qreal h = std::min(rowHeight(list.rows[r], body), bodyHeight);
        if (used + h > bodyHeight && used > 0) {
            pageStarts.push_back(r);
            used = 0;
        }
        heights.push_back(h);
        used += h;
    }
    const int pages = static_cast<int>(pageStarts.size());

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QPen grid(Qt::black, line);
    auto drawRow = [&](const QStringList &cells, const QFont &font, qreal top, qreal h, bool heading) {
        qreal x = 0;
        for (size_t c = 0; c < columns; ++c) {
            const QRectF box(x, top, widths[c], h);
            if (heading)
                painter.fillRect(box, QColor(225, 225, 225));
            painter.setPen(grid);
            painter.drawRect(box);
            painter.save();
            painter.setClipRect(box);
            painter.setPen(Qt::black);
            layOutText(cells.value(static_cast<qsizetype>(c)), font, &device, widths[c] - 2 * pad,
                       columnAlignment(list.columns.value(static_cast<qsizetype>(c))), &painter,
                       QPointF(x + pad, top + pad));
            painter.restore();
            x += widths[c];
        }
    };
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        painter.setPen(Qt::black);
        painter.setFont(title);
        painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                         listtext::kPrintTitle);
        painter.setFont(body);
        const QRectF info(0, titleHeight + pad, area.width(), infoHeight);
        const QString count = listtext::kPrintCount.arg(list.rows.size());
        const QString left = listtext::kPrintDate.arg(printed.date) + QStringLiteral("    ") + printed.query;
        painter.drawText(info, Qt::AlignLeft | Qt::AlignTop,
                         bodyMetrics.elidedText(left, Qt::ElideRight,
                                                area.width() - bodyMetrics.horizontalAdvance(count) - 4 * pad));
        painter.drawText(info, Qt::AlignRight | Qt::AlignTop, count);

        qreal top = headerTop;
        drawRow(list.headers, bold, top, headingHeight, true);
        top += headingHeight;
        const size_t end = page + 1 < pages ? pageStarts[static_cast<size_t>(page) + 1] : list.rows.size();
        for (size_t r = pageStarts[static_cast<size_t>(page)]; r < end; ++r) {
            drawRow(list.rows[r], body, top, heights[r], false);
            top += heights[r];
        }
        painter.setFont(body);
        painter.drawText(QRectF(0, area.height() - infoHeight, area.width(), infoHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, listtext::kPrintPage.arg(page + 1).arg(pages));
    }
    painter.end();
    return pages;
}

void printOrderList(OrderHost &host, QWidget *window, const QTableView &view, const QString &shownQuery)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    PrintedList printed;
    printed.list = shownList(view);
    if (printed.list.rows.empty()) {
        dialogs.inform(window, listtext::kNothingToPrint, ordertext::kNotice);
        return;
    }
    printed.date = platform::dateToText(platform::datePart(platform::dateFromDateTime(host.seams().clock->now())));
    printed.query = shownQuery.isEmpty() ? listtext::kAllOrders : shownQuery;

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!dialogs.printDialog(&printer, window))
        return;
    // The list is laid out for A4 whatever the dialog left; the orientation stays the clerk's.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    if (printListPages(printer, printed) == 0)
        dialogs.alarm(window, listtext::kPrintFailed, ordertext::kWarning);
}

} // namespace binview
