/*
 * Gives an order record's seven fields by their 1-based position: as a variant, as text, as
 * display text with the pending marker for an unset ship date, and as a query view's cell text or
 * cell date. text() is the base for the other text forms. The two cell forms pass dates through
 * platform::dateRoundTrip, so they treat an empty date the way the view reads it back.
 */
#include "binview/map/orderrecord.h"

#include "platform/dates.h"

namespace binview {

const QStringList &fieldNames()
{
    static const QStringList names = {
        QStringLiteral("订单号"),   QStringLiteral("区域"),     QStringLiteral("型号"), QStringLiteral("订单数量"),
        QStringLiteral("入库日期"), QStringLiteral("出货日期"), QStringLiteral("备注")};
    return names;
}

int fieldPosition(const QString &name)
{
    // indexOf gives -1 for an unknown name, so the result is 0. A known name maps to its position;
    // for example, "区域" at index 1 gives 2.
    return static_cast<int>(fieldNames().indexOf(name)) + 1;
}

QVariant OrderRecord::value(int position) const
{
    switch (position) {
    case OrderNo:
        return orderNo;
    case BinCode:
        return bin;
    case Model:
        return model;
    case Quantity:
        return quantity;
    case DateIn:
        return dateIn;
    case ShipDate:
        return shipDate;
    case Remarks:
        return remarks;
    default:
        // Positions outside 1 to 7 give a null variant; text() gives empty text for them.
        return {};
    }
}

QString OrderRecord::text(int position) const
{
    switch (position) {
    case OrderNo:
        return orderNo;
    case BinCode:
        return bin;
    case Model:
        return model;
    case Quantity:
        return QString::number(quantity);
    case DateIn:
        return platform::dateToText(dateIn);
    case ShipDate:
        return platform::dateToText(shipDate);
    case Remarks:
        return remarks;
    default:
        return {};
    }
}

QString OrderRecord::displayText(int position) const
{
    QString t = text(position);
    // The test is on the formatted text, so a ship date is pending whenever it formats as the
    // empty-date text.
    if (position == ShipDate && t == kEmptyDateText)
        return kPendingText;
    return t;
}

QString OrderRecord::cellText(int position) const
{
    if (position == DateIn || position == ShipDate) {
        // The view reads a date cell back and keeps it only when it is neither the empty date
        // nor the minimum date.
        const double v = platform::dateRoundTrip(position == DateIn ? dateIn : shipDate);
        if (v == platform::kEmptyDate || v == platform::kMinDate)
            return {};
    }
    return text(position);
}

double OrderRecord::cellDate(int position) const
{
    if (position != DateIn && position != ShipDate)
        return platform::kMinDate;
    const double v = platform::dateRoundTrip(position == DateIn ? dateIn : shipDate);
    // Both an empty date read back and a non-date position give kMinDate, so callers see one value
    // for "no date".
    return v == platform::kEmptyDate ? platform::kMinDate : v;
}

} // namespace binview
