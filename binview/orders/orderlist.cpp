#include "binview/orders/orderlist.h"

#include "binview/map/orderstore.h"

#include <algorithm>
#include <limits>

namespace binview {

OrderListModel::OrderListModel(QObject *parent) : QAbstractTableModel(parent) {}

const QStringList &OrderListModel::headers()
{
    static const QStringList h = {QStringLiteral("订单号"), QStringLiteral("区域"),     QStringLiteral("型号"),
                                  QStringLiteral("数量"),   QStringLiteral("入库日期"), QStringLiteral("出库日期"),
                                  QStringLiteral("备注")};
    return h;
}

const std::array<int, 7> &OrderListModel::columnWidths()
{
    static const std::array<int, 7> w = {150, 50, 80, 100, 150, 150, 300};
    return w;
}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

const OrderRecord *OrderListModel::recordOf(int index) const
{
    if (!store_)
        return &records_[static_cast<size_t>(index)];
    const int page = index / kPageRows;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // A page read is kept while few are; past that the others go (the rows on screen are
        // read again when drawn, a page at a time).
        if (pages_.size() >= 64)
            pages_.clear();
        const auto from = ids_.begin() + static_cast<std::ptrdiff_t>(page) * kPageRows;
        const auto to = from + std::min<std::ptrdiff_t>(kPageRows, ids_.end() - from);
        const std::vector<qint64> ids(from, to);
        std::vector<OrderRecord> found = store_->records(ids);
        // By row: both are in id order.
        std::vector<OrderRecord> rows(ids.size());
        size_t j = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            while (j < found.size() && found[j].id < ids[i])
                ++j;
            if (j < found.size() && found[j].id == ids[i])
                rows[i] = std::move(found[j]);
        }
        ++pagesRead_;
        it = pages_.emplace(page, std::move(rows)).first;
    }
    const auto at = static_cast<size_t>(index % kPageRows);
    if (at >= it->second.size())
        return nullptr;
    const OrderRecord &r = it->second[at];
    return r.id == 0 ? nullptr : &r;
}

const OrderRow &OrderListModel::at(int index) const
{
    const qint64 id = ids_.at(static_cast<size_t>(index));
    const auto it = formatted_.find(index);
    if (it != formatted_.end())
        return it->second;
    const OrderRecord *record = recordOf(index);
    return formatted_.emplace(index, record ? orderRowOf(*record) : OrderRow{id, {}}).first->second;
}

int OrderListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QString OrderListModel::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= 7)
        return {};
    // A cell on screen is formatted each time it is drawn, which is cheap; only rows asked for
    // whole are kept formatted.
    const auto it = formatted_.find(row);
    if (it != formatted_.end())
        return it->second.cells[static_cast<size_t>(column)];
    const OrderRecord *record = recordOf(row);
    return record ? record->displayText(column + 1) : QString();
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((index.column() == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    return {};
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 7)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headers().at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    return {};
}

void OrderListModel::clear()
{
    if (ids_.empty() && !store_)
        return;
    beginResetModel();
    ids_.clear();
    ids_.shrink_to_fit();
    records_.clear();
    records_.shrink_to_fit();
    formatted_.clear();
    forgetStore();
    endResetModel();
}

void OrderListModel::forgetStore()
{
    disconnect(storeChanges_);
    store_ = nullptr;
    filter_ = {};
    atEnd_ = true;
    pages_.clear();
}

void OrderListModel::appendRows(std::vector<OrderRow> rows)
{
    if (rows.empty())
        return;
    if (store_) // rows of its own after the store's: the store's rows as records of its own
        appendRecords({});
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (OrderRow &row : rows) {
        const int index = static_cast<int>(ids_.size());
        ids_.push_back(row.id);
        OrderRecord record;
        record.id = row.id;
        records_.push_back(std::move(record));
        formatted_.insert_or_assign(index, std::move(row));
    }
    endInsertRows();
}

void OrderListModel::appendRecords(std::vector<OrderRecord> records)
{
    if (store_) {
        // The store's rows shown so far become rows of its own, as they are now.
        std::vector<OrderRecord> own;
        own.reserve(ids_.size());
        for (int i = 0; i < static_cast<int>(ids_.size()); ++i) {
            const OrderRecord *r = recordOf(i);
            OrderRecord copy = r ? *r : OrderRecord{};
            copy.id = ids_[static_cast<size_t>(i)];
            own.push_back(std::move(copy));
        }
        forgetStore();
        records_ = std::move(own);
    }
    if (records.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    ids_.reserve(ids_.size() + records.size());
    for (const OrderRecord &record : records)
        ids_.push_back(record.id);
    records_.insert(records_.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    endInsertRows();
}

void OrderListModel::showStore(OrderStore &store)
{
    showStore(store, {});
}

void OrderListModel::showStore(OrderStore &store, const OrderStore::Filter &filter)
{
    const bool same = store_ == &store && filter_.where == filter.where && filter_.values == filter.values;
    const size_t shown = same ? ids_.size() : 0;
    beginResetModel();
    ids_.clear();
    records_.clear();
    formatted_.clear();
    if (store_ != &store) {
        forgetStore();
        store_ = &store;
        storeChanges_ = connect(&store, &OrderStore::changed, this, &OrderListModel::noteStoreChange);
    }
    filter_ = filter;
    pages_.clear();
    pagesRead_ = 0;
    // As many rows as were shown, whole pages: the clerk's place in a long list stays in reach.
    const int wanted = static_cast<int>((shown + kPageRows - 1) / kPageRows * kPageRows);
    const std::vector<qint64> ids =
        store.idsAfter(std::numeric_limits<qint64>::min(), std::max(wanted, kPageRows), filter_);
    ids_ = ids;
    atEnd_ = static_cast<int>(ids.size()) < std::max(wanted, kPageRows);
    endResetModel();
}

bool OrderListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && store_ && !atEnd_;
}

void OrderListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Each fetch doubles the rows: the end of a long store is a dozen scrolls away, not thousands.
    const int wanted = std::max(kPageRows, static_cast<int>(std::min<size_t>(ids_.size(), 1 << 20)));
    const std::vector<qint64> ids =
        store_->idsAfter(ids_.empty() ? std::numeric_limits<qint64>::min() : ids_.back(), wanted, filter_);
    atEnd_ = static_cast<int>(ids.size()) < wanted;
    fetching_ = true;
    appendIds(ids);
    fetching_ = false;
}

void OrderListModel::takeInNewRecords()
{
    // A list not yet read to its end meets the new records when the view scrolls there; one read
    // to its end takes in those after its last row, a page at a time as ever.
    if (!store_ || !atEnd_)
        return;
    const std::vector<qint64> ids =
        store_->idsAfter(ids_.empty() ? std::numeric_limits<qint64>::min() : ids_.back(), kPageRows, filter_);
    atEnd_ = static_cast<int>(ids.size()) < kPageRows;
    appendIds(ids);
}

void OrderListModel::appendIds(const std::vector<qint64> &ids)
{
    if (ids.empty())
        return;
    const int first = rowCount();
    pages_.erase(first / kPageRows); // a last page read in part: read again, whole
    beginInsertRows({}, first, first + static_cast<int>(ids.size()) - 1);
    ids_.insert(ids_.end(), ids.begin(), ids.end());
    endInsertRows();
}

void OrderListModel::noteStoreChange(const StoreChange &change)
{
    // The rows of the records changed are read again when next drawn; rows come or gone wait
    // for the list to be shown again (as the commands do after their writes).
    if (change.everything) {
        pages_.clear();
        formatted_.clear();
    } else {
        for (const qint64 id : change.ids) {
            const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
            if (it == ids_.end() || *it != id)
                continue;
            const auto row = static_cast<int>(it - ids_.begin());
            pages_.erase(row / kPageRows);
            formatted_.erase(row);
        }
    }
    if (!ids_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 6));
}

void OrderListModel::setRow(int index, OrderRow row)
{
    if (index < 0 || index >= rowCount())
        return;
    ids_[static_cast<size_t>(index)] = row.id;
    if (!store_) {
        records_[static_cast<size_t>(index)] = OrderRecord{};
        records_[static_cast<size_t>(index)].id = row.id;
    }
    formatted_.insert_or_assign(index, std::move(row));
    Q_EMIT dataChanged(this->index(index, 0), this->index(index, 6));
}

void orderListFill(OrderStore &store, OrderListModel &model)
{
    model.showStore(store);
}

} // namespace binview
