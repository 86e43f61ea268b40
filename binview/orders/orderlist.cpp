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
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

const OrderRow &OrderListModel::at(int index) const
{
    const OrderRecord &record = records_.at(static_cast<size_t>(index));
    const auto it = formatted_.find(index);
    if (it != formatted_.end())
        return it->second;
    return formatted_.emplace(index, orderRowOf(record)).first->second;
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
    return records_[static_cast<size_t>(row)].displayText(column + 1);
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
    if (records_.empty())
        return;
    beginResetModel();
    records_.clear();
    records_.shrink_to_fit();
    formatted_.clear();
    endResetModel();
}

void OrderListModel::appendRows(std::vector<OrderRow> rows)
{
    if (rows.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (OrderRow &row : rows) {
        OrderRecord record;
        record.id = row.id;
        formatted_.emplace(static_cast<int>(records_.size()), std::move(row));
        records_.push_back(std::move(record));
    }
    endInsertRows();
}

void OrderListModel::appendRecords(std::vector<OrderRecord> records)
{
    if (records.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    if (records_.empty())
        records_ = std::move(records);
    else
        records_.insert(records_.end(), std::make_move_iterator(records.begin()),
                        std::make_move_iterator(records.end()));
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
    std::vector<int> formatted; // the rows held formatted, in order
    formatted.reserve(formatted_.size());
    for (const auto &entry : formatted_)
        formatted.push_back(entry.first);
    std::sort(formatted.begin(), formatted.end());
    auto nextFormatted = formatted.begin();
    std::vector<size_t> gone;
    size_t j = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        const bool isFormatted = nextFormatted != formatted.end() && static_cast<size_t>(*nextFormatted) == i;
        if (isFormatted)
            ++nextFormatted;
        if (j < rows.size() && records_[i].id == rows[j].id) {
            if (isFormatted ? formatted_.at(static_cast<int>(i)).cells != orderRowOf(rows[j]).cells
                            : !sameRecord(records_[i], rows[j]))
                return false;
            ++j;
        } else if (j == rows.size() || records_[i].id < rows[j].id) {
            gone.push_back(i);
        } else {
            return false; // a row of the store the list does not have
        }
    }
    if (j != rows.size())
        return false;
    beginResetModel();
    // The rows given formatted take their records, as a fill would give them.
    for (const auto &[index, row] : formatted_) {
        const auto at = static_cast<size_t>(index);
        const auto before = std::lower_bound(gone.begin(), gone.end(), at);
        if (before == gone.end() || *before != at)
            records_[at] = rows[at - static_cast<size_t>(before - gone.begin())];
    }
    formatted_.clear();
    if (!gone.empty()) {
        size_t next = 0;
        size_t out = 0;
        for (size_t i = 0; i < records_.size(); ++i) {
            if (next < gone.size() && gone[next] == i) {
                ++next;
                continue;
            }
            if (out != i)
                records_[out] = std::move(records_[i]);
            ++out;
        }
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(out), records_.end());
    }
    endResetModel();
    return true;
}

void OrderListModel::setRow(int index, OrderRow row)
{
    if (index < 0 || index >= rowCount())
        return;
    records_[static_cast<size_t>(index)] = OrderRecord{};
    records_[static_cast<size_t>(index)].id = row.id;
    formatted_.insert_or_assign(index, std::move(row));
    Q_EMIT dataChanged(this->index(index, 0), this->index(index, 6));
}

int orderListFill(OrderStore &store, OrderListModel &model)
{
    const std::vector<OrderRecord> &records = store.rows();
    model.appendRecords(records); // a copy: the list shows the store as it was when filled
    return static_cast<int>(records.size());
}

} // namespace binview
