#pragma once
// The order list: one row per order record, seven columns, in store order. Each row knows the
// id of the record it shows.

#include "binview/orders/orderrow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <vector>

namespace binview {

class OrderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = OrderRow::Cells;

    explicit OrderListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void clear();
    void appendRows(std::vector<OrderRow> rows);
    void setRow(int index, OrderRow row);
    const OrderRow &at(int index) const { return rows_.at(static_cast<size_t>(index)); }
    const Row &row(int index) const { return at(index).cells; }
    QString cell(int row, int column) const; // column from 0

    static const QStringList &headers();
    static const std::array<int, 7> &columnWidths();

private:
    std::vector<OrderRow> rows_;
};

// Appends one row per record of the store (it does not empty the list first); returns the
// number of records.
int orderListFill(OrderStore &store, OrderListModel &model);

} // namespace binview
