#pragma once
// The order list: one row per order record, seven columns, in store order. Each row knows the
// id of the record it shows. A list showing the store reads it as the view needs: the ids a
// page at a time as it scrolls (fetchMore), the records of the rows drawn a page at a time, kept
// for a while and read again after a change of theirs. A list of given rows (a query's result)
// keeps them, formatted when shown.

#include "binview/orders/orderrow.h"

#include <QAbstractTableModel>
#include <QMetaObject>
#include <QStringList>

#include <array>
#include <map>
#include <unordered_map>
#include <vector>

namespace binview {

class OrderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = OrderRow::Cells;
    // Ids read per fetch, records read per page drawn: a page fills a tall window (about 40 rows
    // show on a 1024-pixel screen) with some to spare, so that the first screen costs the same
    // however many orders there are; the view fetches on as it scrolls, or at once when a taller
    // window shows more.
    static constexpr int kPageRows = 64;

    explicit OrderListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    void clear();
    void appendRows(std::vector<OrderRow> rows);
    // Rows of these records as orderRowOf() gives them, formatted when shown or asked for.
    void appendRecords(std::vector<OrderRecord> records);
    // Shows the store's records in place of anything shown before: the first page of them now,
    // as many as were shown when it showed the store already. The store must outlive the rows
    // (until clear()).
    void showStore(OrderStore &store);
    // The same with only the records a filter lets through (a query's result).
    void showStore(OrderStore &store, const OrderStore::Filter &filter);
    bool showsStore() const { return store_ != nullptr; }
    // True while rows come in because the view scrolled on (fetchMore): the same list, read
    // further, not a change of what it shows.
    bool fetching() const { return fetching_; }
    // A list showing the store takes in records added since its last page (a new order).
    void takeInNewRecords();
    void setRow(int index, OrderRow row);
    const OrderRow &at(int index) const;
    // The record id of a row, without formatting it.
    qint64 idAt(int index) const { return ids_.at(static_cast<size_t>(index)); }
    const Row &row(int index) const { return at(index).cells; }
    QString cell(int row, int column) const; // column from 0
    // How many pages of records were read from the store since it was shown (for tests of the
    // reading on demand).
    int pagesRead() const { return pagesRead_; }

    static const QStringList &headers();
    static const std::array<int, 7> &columnWidths();

private:
    // The record a row not held formatted shows, or null (a record gone from the store).
    const OrderRecord *recordOf(int index) const;
    void noteStoreChange(const StoreChange &change);
    void appendIds(const std::vector<qint64> &ids);
    void forgetStore();

    // Every row's record id, by row; for a list of given rows also their records (records_,
    // by row: for rows given formatted only the id is kept there). formatted_ holds the rows
    // asked for whole (at(), row()) and the rows given formatted.
    std::vector<qint64> ids_;
    std::vector<OrderRecord> records_;
    mutable std::unordered_map<int, OrderRow> formatted_;
    // A list showing the store: its records of the pages read, by page (a record gone has id 0).
    OrderStore *store_ = nullptr;
    OrderStore::Filter filter_;
    QMetaObject::Connection storeChanges_;
    bool atEnd_ = true;
    mutable std::map<int, std::vector<OrderRecord>> pages_;
    mutable int pagesRead_ = 0;
    bool fetching_ = false;
};

// Shows every record of the store in the list.
void orderListFill(OrderStore &store, OrderListModel &model);

} // namespace binview
