#include "binview/orders/orderlist.h"

#include "binview/map/orderstore.h"

#include <algorithm>

namespace binview {

OrderListModel::OrderListModel(QObject *parent) : QAbstractTableModel(parent) {}

const QStringList &OrderListModel::headers()
{
    static const QStringList h = {QStringLiteral("订单号"), QStringLiteral("区域"), QStringLiteral("型号"),
                                  QStringLiteral("数量"), QStringLiteral("入库日期"), QStringLiteral("出库日期"),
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
    const qint64 id = ids_[static_cast<size_t>(index)];
    // Mostly the store's row of the same number; after rows went or came, a search by id (the
    // store's rows are in id order): rows from 1 up in growing steps, then halving.
    if (const OrderRecord *r = store_->recordAt(index + 1); r && r->id == id)
        return r;
    int lo = 1;
    int hi = 1;
    for (int step = 1;; step *= 2) {
        const OrderRecord *r = store_->recordAt(hi);
        if (!r || r->id >= id)
            break;
        lo = hi + 1;
        hi += step;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const OrderRecord *r = store_->recordAt(mid);
        if (r && r->id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    const OrderRecord *r = store_->recordAt(lo);
    return r && r->id == id ? r : nullptr;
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
    if (ids_.empty())
        return;
    beginResetModel();
    ids_.clear();
    ids_.shrink_to_fit();
    records_.clear();
    records_.shrink_to_fit();
    store_ = nullptr;
    inStep_.reset();
    formatted_.clear();
    endResetModel();
}

void OrderListModel::appendRows(std::vector<OrderRow> rows)
{
    if (rows.empty())
        return;
    const int first = rowCount();
    inStep_.reset();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (OrderRow &row : rows) {
        if (!store_) {
            OrderRecord record;
            record.id = row.id;
            records_.push_back(std::move(record));
        }
        ids_.push_back(row.id);
        formatted_.emplace(static_cast<int>(ids_.size()) - 1, std::move(row));
    }
    endInsertRows();
}

void OrderListModel::ownRecords()
{
    inStep_.reset();
    if (!store_)
        return;
    records_.resize(ids_.size());
    for (size_t i = 0; i < ids_.size(); ++i) {
        const OrderRecord *record = formatted_.count(static_cast<int>(i)) ? nullptr : recordOf(static_cast<int>(i));
        if (record) {
            records_[i] = *record;
        } else {
            records_[i] = OrderRecord{};
            records_[i].id = ids_[i];
        }
    }
    store_ = nullptr;
}

void OrderListModel::appendRecords(std::vector<OrderRecord> records)
{
    if (records.empty())
        return;
    ownRecords();
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    ids_.reserve(ids_.size() + records.size());
    for (const OrderRecord &record : records)
        ids_.push_back(record.id);
    if (records_.empty())
        records_ = std::move(records);
    else
        records_.insert(records_.end(), std::make_move_iterator(records.begin()),
                        std::make_move_iterator(records.end()));
    endInsertRows();
}

void OrderListModel::appendStoreRows(OrderStore &store)
{
    const std::vector<OrderRecord> &records = store.rows();
    if (records.empty())
        return;
    if (!ids_.empty()) { // after rows of its own: copies, as appendRecords() takes them
        appendRecords(records);
        return;
    }
    beginInsertRows({}, 0, static_cast<int>(records.size()) - 1);
    store_ = &store;
    inStep_ = store.generation();
    ids_.reserve(records.size());
    for (const OrderRecord &record : records)
        ids_.push_back(record.id);
    endInsertRows();
}

namespace {

// Texts compared by their storage first: the list's records share it with the store's.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameRecord(const OrderRecord &a, const OrderRecord &b)
{
    return a.id == b.id && a.quantity == b.quantity && a.dateIn == b.dateIn && a.shipDate == b.shipDate &&
           a.removed == b.removed && sameText(a.bin, b.bin) && sameText(a.orderNo, b.orderNo) &&
           sameText(a.model, b.model) && sameText(a.remarks, b.remarks);
}

} // namespace

bool OrderListModel::keepRowsOf(const std::vector<OrderRecord> &rows)
{
    // Both are in id order: a walk side by side finds the rows gone, and that every row the
    // list keeps shows its record as it is.
    inStep_.reset();            // the store's generation is not known here
    std::vector<int> formatted; // the rows held formatted, in order
    formatted.reserve(formatted_.size());
    for (const auto &entry : formatted_)
        formatted.push_back(entry.first);
    std::sort(formatted.begin(), formatted.end());
    auto nextFormatted = formatted.begin();
    std::vector<size_t> gone;
    size_t j = 0;
    // A row that reads the store shows rows[j] itself when rows are the store's.
    const auto shows = [this](size_t i, const std::vector<OrderRecord> &rows, size_t j) {
        if (!store_)
            return sameRecord(records_[i], rows[j]);
        if (store_->recordAt(static_cast<int>(j) + 1) == &rows[j])
            return true;
        const OrderRecord *record = recordOf(static_cast<int>(i));
        return record && sameRecord(*record, rows[j]);
    };
    for (size_t i = 0; i < ids_.size(); ++i) {
        const bool isFormatted = nextFormatted != formatted.end() && static_cast<size_t>(*nextFormatted) == i;
        if (isFormatted)
            ++nextFormatted;
        if (j < rows.size() && ids_[i] == rows[j].id) {
            if (isFormatted ? formatted_.at(static_cast<int>(i)).cells != orderRowOf(rows[j]).cells
                            : !shows(i, rows, j))
                return false;
            ++j;
        } else if (j == rows.size() || ids_[i] < rows[j].id) {
            gone.push_back(i);
        } else {
            return false; // a row of the store the list does not have
        }
    }
    if (j != rows.size())
        return false;
    beginResetModel();
    // The rows given formatted take their records, as a fill would give them (a list that reads
    // the store's records reads theirs).
    if (!store_) {
        for (const auto &[index, row] : formatted_) {
            const auto at = static_cast<size_t>(index);
            const auto before = std::lower_bound(gone.begin(), gone.end(), at);
            if (before == gone.end() || *before != at)
                records_[at] = rows[at - static_cast<size_t>(before - gone.begin())];
        }
    }
    formatted_.clear();
    if (!gone.empty()) {
        size_t next = 0;
        size_t out = 0;
        for (size_t i = 0; i < ids_.size(); ++i) {
            if (next < gone.size() && gone[next] == i) {
                ++next;
                continue;
            }
            if (out != i) {
                ids_[out] = ids_[i];
                if (!store_)
                    records_[out] = std::move(records_[i]);
            }
            ++out;
        }
        ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(out), ids_.end());
        if (!store_)
            records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(out), records_.end());
    }
    endResetModel();
    return true;
}

bool OrderListModel::keepRowsOf(OrderStore &store)
{
    const std::vector<OrderRecord> &rows = store.rows();
    if (store_ != &store || !inStep_) {
        inStep_.reset();
        return keepRowsOf(rows);
    }
    // In step at some generation, and since then only rows gone: the list's rows are the
    // store's rows as they were then, and those gone are at their positions then.
    const std::optional<OrderStore::RowChanges> changes = store.changesSince(*inStep_);
    bool listed = changes && changes->goneOnly && ids_.size() == rows.size() + changes->gone.size();
    for (size_t k = 0; listed && k < changes->gone.size(); ++k) {
        const auto at = static_cast<size_t>(changes->gone[k].position);
        listed = at < ids_.size() && ids_[at] == changes->gone[k].record.id;
    }
    if (!listed) {
        const bool kept = keepRowsOf(rows);
        if (kept)
            inStep_ = store.generation();
        else
            inStep_.reset();
        return kept;
    }
    beginResetModel();
    formatted_.clear();
    if (!changes->gone.empty()) {
        size_t next = 0;
        size_t out = static_cast<size_t>(changes->gone.front().position);
        for (size_t i = out; i < ids_.size(); ++i) {
            if (next < changes->gone.size() && static_cast<size_t>(changes->gone[next].position) == i) {
                ++next;
                continue;
            }
            ids_[out++] = ids_[i];
        }
        ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(out), ids_.end());
    }
    endResetModel();
    inStep_ = store.generation();
    return true;
}

void OrderListModel::setRow(int index, OrderRow row)
{
    if (index < 0 || index >= rowCount())
        return;
    inStep_.reset();
    ids_[static_cast<size_t>(index)] = row.id;
    if (!store_) {
        records_[static_cast<size_t>(index)] = OrderRecord{};
        records_[static_cast<size_t>(index)].id = row.id;
    }
    formatted_.insert_or_assign(index, std::move(row));
    Q_EMIT dataChanged(this->index(index, 0), this->index(index, 6));
}

int orderListFill(OrderStore &store, OrderListModel &model)
{
    model.appendStoreRows(store);
    return static_cast<int>(store.rows().size());
}

} // namespace binview
