/*
 * Encodes text with libzint into a vector symbol and paints its dark rectangles into a box with
 * the caller's painter, scaled to fit. The zint symbol is owned by a unique_ptr whose deleter
 * calls ZBarcode_Delete, so it is freed on every return.
 */
#include "platform/barcode.h"

#include <QPainter>

#include <zint.h>

#include <memory>

namespace platform {

namespace {
struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
} // namespace

bool drawBarcode(QPainter &painter, const QRectF &box, Symbology kind, const QString &data, QString *error)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        if (error)
            *error = QStringLiteral("out of memory");
        return false;
    }
    symbol->symbology = kind == Symbology::Code128 ? BARCODE_CODE128 : BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                 static_cast<int>(bytes.size()));
    // Results below ZINT_ERROR are only warnings, so the symbol is still laid out; an error in
    // either step leaves its text in errtxt.
    if (result < ZINT_ERROR)
        result = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (result >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        if (error)
            *error = QString::fromUtf8(symbol->errtxt);
        return false;
    }

    const zint_vector &vector = *symbol->vector;
    // Example: a QR vector of 50 by 50 in a 200 by 100 box gives sx 4 and sy 2; both become 2, the
    // code is drawn 100 by 100, and origin moves 50 right and 0 down.
    double sx = box.width() / vector.width;
    double sy = box.height() / vector.height;
    QPointF origin = box.topLeft();
    if (kind == Symbology::QrCode) {
        sx = sy = std::min(sx, sy);
        origin += QPointF((box.width() - vector.width * sx) / 2, (box.height() - vector.height * sy) / 2);
    }
    // save and restore leave the caller's pen and brush as they were.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect *r = vector.rectangles; r; r = r->next) {
        if (r->colour == -1 || r->colour == 7) // foreground or black
            painter.drawRect(QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy));
    }
    painter.restore();
    return true;
}

} // namespace platform
