#pragma once
// The order list: one row per order record, seven columns, in store order. Each row knows the
// id of the record it shows. A row filled from a record keeps the record and is formatted when it
// is shown or asked for, so a long list costs the rows on screen, not all of them. A list filled
// from the store keeps only the ids and reads the store's records, which the store holds anyway.

#include "binview/orders/orderrow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <optional>
#include <unordered_map>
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
    // Rows of these records as orderRowOf() gives them, formatted when shown or asked for.
    void appendRecords(std::vector<OrderRecord> records);
    // Rows of every record of the store, read from the store when shown. The store must outlive
    // the list's rows (until clear()); its changes show in these rows, which the commands that
    // make them bring the list in step with anyway (setRow(), appendRows(), keepRowsOf()).
    void appendStoreRows(OrderStore &store);
    // Brings a list that shows records of the store in store order, as they are now, to show
    // exactly the store's rows, when only rows gone from the store are to leave it: those rows
    // go, and the list is as orderListFill() on an empty list would leave it. False, with the
    // list unchanged, when it shows anything else (another row, another text, a query's rows).
    bool keepRowsOf(const std::vector<OrderRecord> &rows);
    // The same with the store's rows. A list filled from this store (appendStoreRows()) and in
    // step with it since, where only a few rows went, drops their rows without a walk.
    bool keepRowsOf(OrderStore &store);
    void setRow(int index, OrderRow row);
    const OrderRow &at(int index) const;
    // The record id of a row, without formatting it.
    qint64 idAt(int index) const { return ids_.at(static_cast<size_t>(index)); }
    const Row &row(int index) const { return at(index).cells; }
    QString cell(int row, int column) const; // column from 0

    static const QStringList &headers();
    static const std::array<int, 7> &columnWidths();

private:
    // The record a row not held formatted shows: its own, or the store's record of its id (null
    // when the store no longer has it).
    const OrderRecord *recordOf(int index) const;
    // A list that reads the store's records takes copies of them, for rows of its own after them.
    void ownRecords();

    // Every row's record id, by row. The rows' records: records_ by row (for rows given formatted
    // only the id is kept there), or, while store_ is set, the store's records of those ids.
    // formatted_ holds the rows asked for whole (at(), row()) and the rows given formatted.
    std::vector<qint64> ids_;
    std::vector<OrderRecord> records_;
    const OrderStore *store_ = nullptr;
    mutable std::unordered_map<int, OrderRow> formatted_;
    // The store generation at which the list, reading store_'s records, showed exactly its rows.
    std::optional<quint64> inStep_;
};

// Appends one row per record of the store (it does not empty the list first); returns the
// number of records.
int orderListFill(OrderStore &store, OrderListModel &model);

} // namespace binview
