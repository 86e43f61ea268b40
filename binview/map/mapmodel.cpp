/*
 * Keeps each map bin's order count and ship dates, read from the order store by SQL. Store change
 * signals mark which bin texts are stale. refresh then re-reads only those texts, or everything
 * after an undescribed change or a failed read, and rebuilds the per-bin summaries from the
 * per-text rows. Urgencies, colour words and overview figures all come from those summaries, so
 * they follow the store only after a refresh.
 */
#include "binview/map/mapmodel.h"

#include "binview/map/storesql.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "platform/ini.h"

#include <QSqlQuery>

#include <algorithm>

namespace binview {

namespace {

// Keeps ships sorted and distinct: adding 5 to {3, 5, 7} changes nothing, and adding 4 gives {3,
// 4, 5, 7}.
void addShip(std::vector<double> &ships, double v)
{
    const auto at = std::lower_bound(ships.begin(), ships.end(), v);
    if (at == ships.end() || *at != v)
        ships.insert(at, v);
}

} // namespace

MapModel::MapModel(OrderStore &store, QObject *parent)
    : QObject(parent), store_(store), zoneTexts_(store), summaries_(static_cast<size_t>(bins().size()))
{
    connect(&store_, &OrderStore::changed, this, &MapModel::noteChange);
}

void MapModel::noteChange(const StoreChange &change)
{
    zoneTexts_.noteChange(change);
    // A change the store cannot break down forces a whole read, so the individual stale texts no
    // longer matter.
    if (change.everything) {
        all_ = true;
        dirty_.clear();
        return;
    }
    // A bin's summary holds its orders' count and ship dates only.
    if (all_ || (!change.touched(BinCode) && !change.touched(ShipDate)))
        return;
    // Only texts naming a catalogue bin are tracked, which keeps every key of texts_ a valid index
    // for summarise.
    for (const QString &bin : change.bins) {
        if (catalogueIndex(bin) >= 0)
            dirty_.insert(bin);
    }
}

void MapModel::refresh()
{
    store_.takeInOtherWrites();
    bool read = true;
    if (all_ || !store_.isOpen()) {
        read = readAll();
    } else {
        // The && stops at the first failed text. Texts after it are not read here, and the whole
        // read that the failure triggers next time covers them.
        for (const QString &text : std::as_const(dirty_))
            read = read && readText(text);
    }
    // What could not be read is read whole next time.
    all_ = !read;
    dirty_.clear();
    summarise();
    zoneTexts_.update();
}

bool MapModel::readAll()
{
    ++wholeReads_;
    texts_.clear();
    if (!store_.isOpen())
        return true;
    QSqlQuery q(store_.database());
    q.setForwardOnly(true);
    // From the store's summary where it keeps one (a few rows per bin); else over the index of
    // bins and ship dates, the table's rows themselves not read.
    const QString sql =
        store_.summarised()
            ? QStringLiteral("SELECT \"区域\", \"出货日期\", \"订单数\" FROM \"%1\"").arg(storesql::kSummaryTable)
            : QStringLiteral("SELECT \"区域\", \"出货日期\", count(*) FROM \"%1\" GROUP BY \"区域\", \"出货日期\"")
                  .arg(kTableName);
    if (!q.exec(sql))
        return false;
    while (q.next()) {
        const QString text = q.value(0).toString();
        // Texts naming no catalogue bin are dropped. Two texts of one bin, such as differently
        // cased codes, keep separate rows here.
        if (catalogueIndex(text) < 0)
            continue;
        TextRows &rows = texts_[text];
        rows.orders += q.value(2).toInt();
        addShip(rows.ships, q.value(1).toDouble());
    }
    return true;
}

bool MapModel::readText(const QString &text)
{
    QSqlQuery q(store_.database());
    q.setForwardOnly(true);
    q.prepare(store_.summarised()
                  ? QStringLiteral("SELECT \"出货日期\", \"订单数\" FROM \"%1\" WHERE \"区域\" = ?")
                        .arg(storesql::kSummaryTable)
                  : QStringLiteral("SELECT \"出货日期\", count(*) FROM \"%1\" WHERE \"区域\" = ? GROUP BY \"出货日期\"")
                        .arg(kTableName));
    q.addBindValue(text);
    if (!q.exec())
        return false;
    TextRows rows;
    while (q.next()) {
        rows.orders += q.value(1).toInt();
        addShip(rows.ships, q.value(0).toDouble());
    }
    // The text's rows are replaced whole, and a text with no orders left is removed so it stops
    // counting toward its bin.
    if (rows.orders > 0)
        texts_.insert(text, std::move(rows));
    else
        texts_.remove(text);
    return true;
}

void MapModel::summarise()
{
    // Built fresh from texts_ on every call: each text of a bin adds to that bin's slot, and the
    // ship dates are merged into one sorted, distinct list.
    std::vector<BinSummary> made(static_cast<size_t>(bins().size()));
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        BinSummary &s = made[static_cast<size_t>(catalogueIndex(it.key()))];
        s.orders += it->orders;
        for (const double v : it->ships) {
            const auto at = std::lower_bound(s.ships.begin(), s.ships.end(), v);
            if (at == s.ships.end() || *at != v)
                s.ships.insert(at, v);
        }
    }
    summaries_ = std::move(made);
}

int MapModel::urgency(int bin, double now) const
{
    int most = 0;
    const BinSummary &s = summary(bin);
    for (const double v : s.ships) {
        most = std::max(most, shipUrgency(v, now));
        if (most == 3)
            break;
    }
    // A bin with orders is at least 1 even when none of its dates is urgent, and a bin without
    // orders is 0. Dates of urgency 0 and 2 give 2; dates all at 0 give 1.
    return s.orders > 0 ? std::max(most, 1) : 0;
}

ColourPassResult MapModel::colourPass(double now, const QString &tablePath) const
{
    std::vector<int> urgencies(summaries_.size());
    int orders = 0;
    for (size_t i = 0; i < summaries_.size(); ++i) {
        urgencies[i] = urgency(static_cast<int>(i), now);
        orders += summaries_[i].orders;
    }
    ColourPassResult result = writeBinUrgencies(urgencies, tablePath);
    result.rows = orders;
    return result;
}

void MapModel::setWords(platform::IniDocument &table, double now) const
{
    for (size_t i = 0; i < summaries_.size(); ++i) {
        const QString &bin = bins()[static_cast<qsizetype>(i)].code;
        // Because urgency is at least 1 for any bin with orders, every bin gets a word: green when
        // empty, its urgency's word otherwise.
        if (summaries_[i].orders == 0)
            table.setValue(bin, kColourKey, kGreen);
        else if (const int u = urgency(static_cast<int>(i), now); u > 0)
            table.setValue(bin, kColourKey, urgencyWord(u));
    }
}

OverviewStats MapModel::stats(const QString &dateText) const
{
    int occupied = 0;
    int doubles = 0;
    for (size_t i = 0; i < summaries_.size(); ++i) {
        if (summaries_[i].orders > 0) {
            ++occupied;
            doubles += bins()[static_cast<qsizetype>(i)].units > 1 ? 1 : 0;
        }
    }
    return overviewFigures(occupied, doubles, dateText);
}

} // namespace binview
