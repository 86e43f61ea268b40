/*
 * Lays labels out on A4 portrait sheets. paintLabelSheets cuts the page's full pixel rectangle
 * into equal cells and hands each cell to the caller's drawing function, starting a new page
 * whenever the count runs past a sheet. writeLabelPdf drives the same painting onto a PDF writer
 * inside an atomic file write, and prepareLabelPrinter sets a printer up for it.
 */
#include "platform/labelsheet.h"

#include "platform/files.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace platform {

QString LabelLayout::name() const
{
    return QStringLiteral("%1×%2").arg(columns).arg(rows);
}

const QList<LabelLayout> &labelLayouts()
{
    static const QList<LabelLayout> layouts = {{3, 8}, {3, 7}, {2, 5}, {1, 1}};
    return layouts;
}

void prepareLabelPrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
}

bool paintLabelSheets(QPagedPaintDevice &device, const LabelLayout &layout, int count, const DrawLabel &drawLabel)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    // The cells cover the whole paper with no margin. At 300 dpi an A4 page is about 2480 pixels
    // wide, so three columns give cells about 827 pixels wide.
    const QSizeF cell(paper.width() / layout.columns, paper.height() / layout.rows);
    QPen frame(QColor(190, 190, 190));
    frame.setCosmetic(true);
    for (int i = 0; i < count; ++i) {
        // This is the label's place on its own page. With 3×8 (24 per page), label 25 has onPage
        // 1, which is column 1, row 0 of the second page.
        const int onPage = i % layout.perPage();
        if (i > 0 && onPage == 0)
            device.newPage();
        const QRectF box(QPointF((onPage % layout.columns) * cell.width(), (onPage / layout.columns) * cell.height()),
                         cell);
        painter.save();
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        painter.restore();
        // The frame has its own save and restore, so its pen and brush never reach the caller's
        // drawing. A second save gives drawLabel a clean state to change.
        painter.save();
        drawLabel(painter, i, box);
        painter.restore();
    }
    return painter.end();
}

bool writeLabelPdf(const QString &path, const QString &title, const LabelLayout &layout, int count,
                   const DrawLabel &drawLabel, QString *error)
{
    return writeFileAtomicWith(
        path,
        [&](QIODevice &file) {
            QPdfWriter writer(&file);
            writer.setTitle(title);
            // This resolution sets the pixel scale that paintLabelSheets reads back through
            // logicalDpiX.
            writer.setResolution(300);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            return paintLabelSheets(writer, layout, count, drawLabel);
        },
        error);
}

} // namespace platform
