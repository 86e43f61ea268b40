#pragma once
// Barcodes drawn with libzint: Code 128 for scanners on the floor, QR for phones. The symbols
// are drawn as filled rectangles, so they stay sharp on any printer and in PDF.

#include <QRectF>
#include <QString>

class QPainter;

namespace platform {

enum class Symbology { Code128, QrCode };

// Draws data as a barcode in box, quiet zones included, in black; a QR code keeps its square
// shape in the middle of box, Code 128 bars fill it. False, with the reason in error, when the
// data cannot be encoded (Code 128 takes Latin-1 text only).
bool drawBarcode(QPainter &painter, const QRectF &box, Symbology kind, const QString &data, QString *error = nullptr);

} // namespace platform
