#include "binview/map/zonetexts.h"

#include "binview/map/storesql.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "binview/map/overview.h"

#include <QSqlQuery>

#include <algorithm>

namespace binview {

namespace {

// An entry: the bin and the order number of its row, after these.
constexpr QStringView kBefore = u"   ";
constexpr QStringView kBetween = u"：  ";

// Past this many orders changed at once, the zones are read again whole: cheaper than finding
// each entry.
constexpr size_t kFewIds = 256;

QString containsLetter(QChar letter)
{
    return QStringLiteral("upper(\"区域\") LIKE '%%1%'").arg(letter);
}

} // namespace

qint64 zoneEntryLength(const QString &bin, const QString &orderNo)
{
    return kBefore.size() + bin.size() + kBetween.size() + orderNo.size();
}

QString zoneCondition(int zone)
{
    // The first letter of A to E that a bin names decides its zone, as zoneOfBin() does.
    QString sql = u'(' + containsLetter(kZoneLetters[zone]);
    for (int before = 0; before < zone; ++before)
        sql += QStringLiteral(" AND NOT ") + containsLetter(kZoneLetters[before]);
    return sql + u')';
}

void ZoneTexts::noteChange(const StoreChange &change)
{
    if (change.everything) {
        all_ = true;
        pendingIds_.clear();
        pendingBins_.clear();
        return;
    }
    // The texts show the bin and the order number only.
    if (all_ || (!change.touched(BinCode) && !change.touched(OrderNo)))
        return;
    pendingIds_.insert(pendingIds_.end(), change.ids.begin(), change.ids.end());
    pendingBins_.append(change.bins);
    if (pendingIds_.size() > kFewIds) {
        all_ = true;
        pendingIds_.clear();
        pendingBins_.clear();
    }
}

void ZoneTexts::update()
{
    if (all_ || !store_.isOpen()) {
        remakeAll();
    } else if (!pendingIds_.empty() || !pendingBins_.isEmpty()) {
        pendingBins_.removeDuplicates();
        // A change to a bin's orders changes its zone's text, read or not yet.
        std::array<bool, 5> touched{};
        for (const QString &bin : std::as_const(pendingBins_)) {
            if (const int z = zoneOfBin(bin); z >= 0)
                touched[static_cast<size_t>(z)] = true;
        }
        if (readSizes(pendingBins_) && updateIds(pendingIds_, touched)) {
            sumSizes(touched);
            for (size_t z = 0; z < zones_.size(); ++z)
                zones_[z].revision += touched[z] ? 1 : 0;
        } else {
            remakeAll();
        }
    }
    all_ = false;
    pendingIds_.clear();
    pendingBins_.clear();
}

void ZoneTexts::remakeAll()
{
    std::array<Size, 5> before;
    std::array<std::vector<qint64>, 5> oldIds;
    std::array<std::vector<qint64>, 5> oldEnds;
    for (size_t z = 0; z < zones_.size(); ++z) {
        Zone &zone = zones_[z];
        before[z] = {zone.size.orders, length(static_cast<int>(z))};
        oldIds[z] = std::exchange(zone.ids, {});
        oldEnds[z] = std::exchange(zone.ends, {});
        zone.upTo = 0;
        zone.lengthFix = 0;
    }
    texts_.clear();
    const bool open = store_.isOpen() && readSizes({});
    std::array<bool, 5> touched{};
    sumSizes(touched);
    for (size_t z = 0; z < zones_.size(); ++z) {
        Zone &zone = zones_[z];
        // The entries a box may hold already are read again to see whether its text changed;
        // the others wait until a box asks for them.
        if (open && !oldIds[z].empty())
            readEntries(static_cast<int>(z), static_cast<qint64>(oldIds[z].size()));
        const Size now{zone.size.orders, length(static_cast<int>(z))};
        if (now.orders != before[z].orders || now.length != before[z].length || zone.ids != oldIds[z] ||
            zone.ends != oldEnds[z])
            ++zone.revision;
    }
}

bool ZoneTexts::readSizes(const QStringList &texts)
{
    // A few bins' sizes are summed over the index of bins; all of them in one pass over the table,
    // which at 100 000 orders takes a tenth of the CPU time of visiting the rows in the index's
    // order (SQLite takes that way unless told not to).
    // Where the store keeps a summary, from it: a few rows per bin, however many orders.
    QString sql =
        store_.summarised()
            ? QStringLiteral("SELECT \"区域\", sum(\"订单数\"), sum(\"单号长度\") FROM \"%1\"")
                  .arg(storesql::kSummaryTable)
            : QStringLiteral("SELECT \"区域\", count(*), sum(length(\"订单号\")) FROM \"%1\"").arg(kTableName);
    if (texts.isEmpty() && !store_.isServer() && !store_.summarised())
        sql += QStringLiteral(" NOT INDEXED");
    QStringList wanted;
    for (const QString &text : texts) {
        if (zoneOfBin(text) >= 0) {
            wanted.append(text);
            texts_.remove(text);
        }
    }
    if (!texts.isEmpty()) {
        if (wanted.isEmpty())
            return true;
        QStringList marks(wanted.size(), QStringLiteral("?"));
        sql += QStringLiteral(" WHERE \"区域\" IN (%1)").arg(marks.join(u','));
    }
    QSqlQuery q(store_.database());
    q.setForwardOnly(true);
    q.prepare(sql + QStringLiteral(" GROUP BY \"区域\""));
    for (const QString &text : std::as_const(wanted))
        q.addBindValue(text);
    if (!q.exec())
        return false;
    while (q.next()) {
        const QString text = q.value(0).toString();
        if (zoneOfBin(text) < 0)
            continue;
        const qint64 orders = q.value(1).toLongLong();
        texts_.insert(text, {orders, orders * zoneEntryLength(text, {}) + q.value(2).toLongLong()});
    }
    return true;
}

void ZoneTexts::sumSizes(std::array<bool, 5> &touched)
{
    std::array<Size, 5> sums;
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        Size &sum = sums[static_cast<size_t>(zoneOfBin(it.key()))];
        sum.orders += it->orders;
        sum.length += it->length;
    }
    for (size_t z = 0; z < zones_.size(); ++z) {
        Size &size = zones_[z].size;
        if (size.orders != sums[z].orders || size.length != sums[z].length)
            touched[z] = true;
        size = sums[z];
    }
}

bool ZoneTexts::readEntries(int zone, qint64 rows)
{
    Zone &z = zones_.at(static_cast<size_t>(zone));
    if (z.upTo == kAll)
        return true;
    QSqlQuery q(store_.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, \"区域\", \"订单号\" FROM \"%1\" WHERE id > ? AND %2 ORDER BY id LIMIT ?")
                  .arg(kTableName, zoneCondition(zone)));
    q.addBindValue(z.upTo);
    q.addBindValue(rows);
    if (!q.exec())
        return false;
    qint64 got = 0;
    while (q.next()) {
        ++rowsRead_;
        ++got;
        const qint64 start = z.ends.empty() ? 0 : z.ends.back();
        z.upTo = q.value(0).toLongLong();
        z.ids.push_back(z.upTo);
        z.ends.push_back(start + zoneEntryLength(q.value(1).toString(), q.value(2).toString()));
    }
    if (got < rows)
        z.upTo = kAll;
    return true;
}

bool ZoneTexts::readEntriesTo(int zone, qint64 end)
{
    Zone &z = zones_.at(static_cast<size_t>(zone));
    const auto have = [&z] { return z.ends.empty() ? qint64(0) : z.ends.back(); };
    // About as many rows as the characters wanted take, by the zone's mean entry, and a few more.
    const qint64 mean = std::max<qint64>(1, z.size.length / std::max<qint64>(1, z.size.orders));
    while (z.upTo != kAll && have() < end) {
        if (!readEntries(zone, std::max<qint64>(64, (end - have()) / mean + 16)))
            return false;
        if (z.upTo != kAll)
            continue;
        if (static_cast<qint64>(z.ids.size()) != z.size.orders) {
            all_ = true; // the rows changed behind the sizes' back
            return false;
        }
        if (have() != z.size.length + z.lengthFix) {
            // SQL counted a character as one that takes two here: the length read is the one.
            z.lengthFix = have() - z.size.length;
            ++z.revision;
            return false;
        }
    }
    return true;
}

void ZoneTexts::erase(Zone &z, size_t k)
{
    const qint64 size = z.ends[k] - (k > 0 ? z.ends[k - 1] : 0);
    z.ids.erase(z.ids.begin() + static_cast<std::ptrdiff_t>(k));
    z.ends.erase(z.ends.begin() + static_cast<std::ptrdiff_t>(k));
    for (size_t i = k; i < z.ends.size(); ++i)
        z.ends[i] -= size;
}

void ZoneTexts::insert(Zone &z, qint64 id, qint64 length)
{
    const auto at = static_cast<size_t>(std::lower_bound(z.ids.begin(), z.ids.end(), id) - z.ids.begin());
    const qint64 start = at > 0 ? z.ends[at - 1] : 0;
    z.ids.insert(z.ids.begin() + static_cast<std::ptrdiff_t>(at), id);
    z.ends.insert(z.ends.begin() + static_cast<std::ptrdiff_t>(at), start + length);
    for (size_t i = at + 1; i < z.ends.size(); ++i)
        z.ends[i] += length;
}

bool ZoneTexts::updateIds(const std::vector<qint64> &changed, std::array<bool, 5> &touched)
{
    std::vector<qint64> ids = changed;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Each order's entry goes, wherever it was; those the store still holds come back where their
    // bins put them now, if their zone's entries were read that far.
    for (const qint64 id : ids) {
        for (size_t z = 0; z < zones_.size(); ++z) {
            Zone &zone = zones_[z];
            const auto it = std::lower_bound(zone.ids.begin(), zone.ids.end(), id);
            if (it != zone.ids.end() && *it == id) {
                erase(zone, static_cast<size_t>(it - zone.ids.begin()));
                touched[z] = true;
            }
        }
    }
    if (ids.empty())
        return true;
    QStringList list;
    for (const qint64 id : ids)
        list.append(QString::number(id));
    QSqlQuery q(store_.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, \"区域\", \"订单号\" FROM \"%1\" WHERE id IN (%2)")
                    .arg(kTableName, list.join(u','))))
        return false;
    while (q.next()) {
        ++rowsRead_;
        const QString bin = q.value(1).toString();
        const int z = zoneOfBin(bin);
        if (z < 0)
            continue;
        Zone &zone = zones_[static_cast<size_t>(z)];
        touched[static_cast<size_t>(z)] = true;
        if (q.value(0).toLongLong() <= zone.upTo)
            insert(zone, q.value(0).toLongLong(), zoneEntryLength(bin, q.value(2).toString()));
    }
    return true;
}

qsizetype ZoneTexts::length(int zone) const
{
    const Zone &z = zones_.at(static_cast<size_t>(zone));
    return static_cast<qsizetype>(z.size.length + z.lengthFix);
}

std::optional<QString> ZoneTexts::part(int zone, qsizetype from, qsizetype count)
{
    const Zone &z = zones_.at(static_cast<size_t>(zone));
    const qsizetype total = length(zone);
    from = std::clamp<qsizetype>(from, 0, total);
    count = std::clamp<qsizetype>(count, 0, total - from);
    if (count == 0)
        return QString();
    if (!readEntriesTo(zone, from + count))
        return std::nullopt;
    // The entries from the one that ends after from to the one holding the last character.
    const auto first = static_cast<size_t>(std::upper_bound(z.ends.begin(), z.ends.end(), from) - z.ends.begin());
    const auto last =
        static_cast<size_t>(std::upper_bound(z.ends.begin(), z.ends.end(), from + count - 1) - z.ends.begin());
    QSqlQuery q(store_.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, \"区域\", \"订单号\" FROM \"%1\" WHERE id >= ? AND id <= ? AND %2 ORDER BY id")
                  .arg(kTableName, zoneCondition(zone)));
    q.addBindValue(z.ids[first]);
    q.addBindValue(z.ids[last]);
    if (!q.exec())
        return std::nullopt;
    QString text;
    text.reserve(count);
    qint64 start = first > 0 ? z.ends[first - 1] : 0;
    size_t k = first;
    for (; k <= last && q.next(); ++k) {
        ++rowsRead_;
        const QString bin = q.value(1).toString();
        const QString orderNo = q.value(2).toString();
        if (q.value(0).toLongLong() != z.ids[k] || start + zoneEntryLength(bin, orderNo) != z.ends[k])
            break;
        // The pieces of the entry, each cut to the part wanted.
        qint64 at = start;
        for (const QStringView piece : {kBefore, QStringView(bin), kBetween, QStringView(orderNo)}) {
            const qsizetype skip = static_cast<qsizetype>(std::clamp<qint64>(from - at, 0, piece.size()));
            text.append(piece.sliced(skip).first(std::min(piece.size() - skip, count - text.size())));
            at += piece.size();
        }
        start = z.ends[k];
    }
    if (k <= last) {
        all_ = true; // the rows changed behind the entries' back
        return std::nullopt;
    }
    return text;
}

QString ZoneTexts::text(int zone)
{
    return part(zone, 0, length(zone)).value_or(QString());
}

} // namespace binview
