#include "binview/map/zonetexts.h"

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
        pending_.clear();
        return;
    }
    // The texts show the bin and the order number only.
    if (all_ || (!change.touched(BinCode) && !change.touched(OrderNo)))
        return;
    pending_.insert(pending_.end(), change.ids.begin(), change.ids.end());
    if (pending_.size() > kFewIds) {
        all_ = true;
        pending_.clear();
    }
}

void ZoneTexts::update()
{
    if (all_ || !store_.isOpen())
        remakeAll();
    else if (!pending_.empty())
        updateIds(pending_);
    all_ = false;
    pending_.clear();
}

void ZoneTexts::remakeAll()
{
    std::array<Zone, 5> made;
    if (store_.isOpen()) {
        QSqlQuery q(store_.database());
        q.setForwardOnly(true);
        QStringList any;
        for (qsizetype z = 0; z < kZoneLetters.size(); ++z)
            any.append(containsLetter(kZoneLetters[z]));
        if (q.exec(QStringLiteral("SELECT id, \"区域\", \"订单号\" FROM \"%1\" WHERE %2 ORDER BY id")
                       .arg(kTableName, any.join(QStringLiteral(" OR "))))) {
            while (q.next()) {
                const QString bin = q.value(1).toString();
                const int z = zoneOfBin(bin);
                if (z < 0)
                    continue;
                Zone &zone = made[static_cast<size_t>(z)];
                const qint64 start = zone.ends.empty() ? 0 : zone.ends.back();
                zone.ids.push_back(q.value(0).toLongLong());
                zone.ends.push_back(start + zoneEntryLength(bin, q.value(2).toString()));
            }
        }
    }
    for (size_t z = 0; z < zones_.size(); ++z) {
        Zone &zone = zones_[z];
        if (zone.ids == made[z].ids && zone.ends == made[z].ends)
            continue;
        zone.ids = std::move(made[z].ids);
        zone.ends = std::move(made[z].ends);
        ++zone.revision;
    }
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

void ZoneTexts::updateIds(const std::vector<qint64> &changed)
{
    std::vector<qint64> ids = changed;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::array<bool, 5> touched{};
    // Each order's entry goes, wherever it was; those the store still holds come back where their
    // bins put them now.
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
    QStringList list;
    for (const qint64 id : ids)
        list.append(QString::number(id));
    QSqlQuery q(store_.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, \"区域\", \"订单号\" FROM \"%1\" WHERE id IN (%2)")
                    .arg(kTableName, list.join(u',')))) {
        remakeAll();
        return;
    }
    while (q.next()) {
        const QString bin = q.value(1).toString();
        const int z = zoneOfBin(bin);
        if (z < 0)
            continue;
        insert(zones_[static_cast<size_t>(z)], q.value(0).toLongLong(), zoneEntryLength(bin, q.value(2).toString()));
        touched[static_cast<size_t>(z)] = true;
    }
    for (size_t z = 0; z < zones_.size(); ++z) {
        if (touched[z])
            ++zones_[z].revision;
    }
}

qsizetype ZoneTexts::length(int zone) const
{
    const Zone &z = zones_.at(static_cast<size_t>(zone));
    return z.ends.empty() ? 0 : static_cast<qsizetype>(z.ends.back());
}

std::optional<QString> ZoneTexts::part(int zone, qsizetype from, qsizetype count)
{
    const Zone &z = zones_.at(static_cast<size_t>(zone));
    const qsizetype total = length(zone);
    from = std::clamp<qsizetype>(from, 0, total);
    count = std::clamp<qsizetype>(count, 0, total - from);
    if (count == 0)
        return QString();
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
