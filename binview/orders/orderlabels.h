#pragma once
// Order labels: the order number as Code 128 with its bin, model, quantity and ship date, for
// the pallet stored. Printed on A4 sheets of 2×5 labels.

#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace binview {

class OrderHost;
class OrderListModel;
struct OrderRecord;

inline const QString kOrderLabelText = QStringLiteral("打印订单标签");

// Draws the label of record into cell. False when the order number cannot be a Code 128
// (characters outside Latin-1), with the reason in barcodeError: then the label carries no bars.
bool drawOrderLabel(QPainter &painter, const QRectF &cell, const OrderRecord &record, QString *barcodeError = nullptr);

// Prints the label of the record id through the print dialog; parent carries the messages.
void printOrderLabel(OrderHost &host, qint64 id, QWidget *parent);

// "打印订单标签" of the list menu: the label of the record of the list's selected row (-1: none
// is selected, which is said in window).
void printSelectedOrderLabel(OrderHost &host, QWidget *window, const OrderListModel &list, int row);

} // namespace binview
