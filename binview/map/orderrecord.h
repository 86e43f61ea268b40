#pragma once
// An order record: the seven fields of one row of the order table, its id and whether it is
// marked removed; and what a write of records changed.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace binview {

enum Field { OrderNo = 1, BinCode, Model, Quantity, DateIn, ShipDate, Remarks };
inline constexpr int kFieldCount = 7;

inline const QString kTableName = QStringLiteral("库位数据");
inline const QString kOtherGoodsOrderNo = QStringLiteral("其他货物");
inline const QString kOtherGoodsModel = QStringLiteral("多种");
inline const QString kPendingText = QStringLiteral("待定");
inline const QString kEmptyDateText = QStringLiteral("1899年12月30日");

// The field names in store order; position 1 is index 0.
const QStringList &fieldNames();
// 1-based position of a field name, or 0.
int fieldPosition(const QString &name);

struct OrderRecord {
    qint64 id = 0;
    QString orderNo;
    QString bin;
    QString model;
    int quantity = 0;
    bool removed = false;
    double dateIn = 0;
    double shipDate = 0;
    QString remarks;

    QVariant value(int position) const;
    // The text form of a field: texts unchanged, the quantity in decimal, dates as date text.
    QString text(int position) const;
    // The text shown in lists and windows: as text(), with "待定" for a pending ship date.
    QString displayText(int position) const;
    // The text a query view shows in a cell: as text(), but nothing for a date cell holding the
    // empty or the minimum date.
    QString cellText(int position) const;
    // A date field read back as the view reads it: kMinDate for an empty date.
    double cellDate(int position) const;

    bool operator==(const OrderRecord &) const = default;
};

// What one write changed, as the store reports it: the records' ids, and their bins before and
// after. A change the store cannot describe (the store opened, closed or written by another
// process) says everything.
struct StoreChange {
    bool everything = false;
    std::vector<qint64> ids;
    QStringList bins;
    int fields = 0; // bit 1 << position of each field written; a record come or gone sets all
    bool touched(int position) const { return everything || (fields & (1 << position)); }
};

// Every field's bit, as StoreChange::fields has them.
inline constexpr int kAllFields = ((1 << (kFieldCount + 1)) - 1) & ~1;

} // namespace binview

Q_DECLARE_METATYPE(binview::StoreChange)
