/*
 * Draws and prints one order's label. drawOrderLabel lays the order number, its Code 128 bars and
 * four text lines into a cell, each in a fixed share of its height. printOrderLabel reads the
 * record, lets the clerk choose a printer and paints one label through paintLabelSheets on the 2×5
 * layout. Whether the bars could be encoded is carried out of the paint callback, which decides
 * the report: an alarm when printing fails, a warning when the number had no bars, otherwise a
 * status line.
 */
#include "binview/orders/orderlabels.h"

#include "binview/map/orderstore.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/ordertexts.h"
#include "platform/barcode.h"
#include "platform/labelsheet.h"
#include "platform/seams.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace binview {

namespace {
const QString kBinLine = QStringLiteral("库位：%1");
const QString kModelLine = QStringLiteral("型号：%1");
const QString kQuantityLine = QStringLiteral("数量：%1");
const QString kShipLine = QStringLiteral("出货日期：%1");
const QString kNotBarcode = QStringLiteral("订单号“%1”含有条码不能表示的字符（如汉字），标签上只印了文字。");
const QString kPrintFailed = QStringLiteral("打印机无法打印订单标签。");
const QString kPrinted = QStringLiteral("已打印订单%1的标签");
constexpr platform::LabelLayout kOrderSheet{2, 5};
} // namespace

bool drawOrderLabel(QPainter &painter, const QRectF &cell, const OrderRecord &record, QString *barcodeError)
{
    // Padding is 6% of the shorter side; for example, a 400×200 cell is inset by 12 on every side.
    const double pad = std::min(cell.width(), cell.height()) * 0.06;
    const QRectF inner = cell.adjusted(pad, pad, -pad, -pad);
    painter.setPen(Qt::black);

    // The order number large on top, the bars under it, the four lines at the foot.
    QRectF line(inner.left(), inner.top(), inner.width(), inner.height() * 0.2);
    QFont font = painter.font();
    font.setBold(true);
    // The title takes 80% of its band, which is 20% of the inner height. When the number is wider
    // than the band, the size scales by width/advance: an advance of 300 in a width of 200 shrinks
    // it to two thirds. It never goes below 1 pixel.
    font.setPixelSize(std::max(1, static_cast<int>(line.height() * 0.8)));
    const double advance = QFontMetricsF(font).horizontalAdvance(record.orderNo);
    if (advance > line.width())
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * line.width() / advance)));
    painter.setFont(font);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, record.orderNo);

    // The bars take the next 36% of the inner height, directly under the title band.
    const QRectF bars(inner.left(), line.bottom(), inner.width(), inner.height() * 0.36);
    const bool encoded =
        platform::drawBarcode(painter, bars, platform::Symbology::Code128, record.orderNo, barcodeError);

    font.setBold(false);
    font.setPixelSize(std::max(1, static_cast<int>(inner.height() * 0.1)));
    painter.setFont(font);
    const QStringList lines = {kBinLine.arg(record.bin), kModelLine.arg(record.model),
                               kQuantityLine.arg(record.quantity), kShipLine.arg(record.displayText(ShipDate))};
    // The remaining 44% is split into two rows. i % 2 picks the left or right half and i / 2 the
    // row, so bin and model share the first row, and quantity and ship date the second.
    const double lineHeight = (inner.bottom() - bars.bottom()) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF box(inner.left() + (i % 2) * inner.width() / 2, bars.bottom() + (i / 2) * lineHeight,
                         inner.width() / 2, lineHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    // The text is drawn whether or not the bars were encoded.
    return encoded;
}

void printOrderLabel(OrderHost &host, qint64 id, QWidget *parent)
{
    const std::optional<OrderRecord> record = host.store().record(id);
    // An id with no record prints nothing and says nothing.
    if (!record)
        return;
    platform::Dialogs &dialogs = *host.seams().dialogs;
    QPrinter printer(QPrinter::HighResolution);
    platform::prepareLabelPrinter(printer);
    if (!dialogs.printDialog(&printer, parent))
        return;
    // Applied again after the dialog, whose choices can alter the printer's settings.
    platform::prepareLabelPrinter(printer);
    bool encoded = true;
    // One label on the sheet. The callback only records whether its bars were encoded.
    const bool printed = platform::paintLabelSheets(printer, kOrderSheet, 1, [&](QPainter &p, int, const QRectF &cell) {
        encoded = drawOrderLabel(p, cell, *record);
    });
    if (!printed) {
        dialogs.alarm(parent, kPrintFailed, ordertext::kWarning);
        return;
    }
    // The label has been printed, with text only, so this is a warning and not an alarm.
    if (!encoded) {
        dialogs.warn(parent, kNotBarcode.arg(record->orderNo), ordertext::kNotice);
        return;
    }
    host.showStatus(kPrinted.arg(record->orderNo));
}

void printSelectedOrderLabel(OrderHost &host, QWidget *window, const OrderListModel &list, int row)
{
    // A row of -1 means no row is selected, which is told in window instead of printing.
    if (row < 0) {
        host.seams().dialogs->inform(window, ordertext::kSelectRow, ordertext::kNotice);
        return;
    }
    printOrderLabel(host, list.at(row).id, window);
}

} // namespace binview
