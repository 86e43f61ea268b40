#pragma once
// Sheets of labels: A4 portrait pages cut into a grid of equal labels, filled row by row.

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace platform {

struct LabelLayout {
    int columns = 3;
    int rows = 8;
    int perPage() const { return columns * rows; }
    QString name() const; // "3×8"
};

// The layouts offered, the usual 3×8 sheet first.
const QList<LabelLayout> &labelLayouts();

// Sets the printer to A4 portrait, the whole sheet (labels reach the paper's edges).
void prepareLabelPrinter(QPrinter &printer);

using DrawLabel = std::function<void(QPainter &, int index, const QRectF &cell)>;

// Paints count labels over as many pages as they need: drawLabel draws label index into its
// cell, in device pixels. Each cell gets a faint frame to cut along. False when the device cannot
// be painted on. The device is set up for labels already (prepareLabelPrinter).
bool paintLabelSheets(QPagedPaintDevice &device, const LabelLayout &layout, int count, const DrawLabel &drawLabel);

// The same sheets as a PDF file at path, written atomically; false, with the reason, when it
// cannot be written.
bool writeLabelPdf(const QString &path, const QString &title, const LabelLayout &layout, int count,
                   const DrawLabel &drawLabel, QString *error = nullptr);

} // namespace platform
