#include "binview/map/overview.h"

#include "binview/map/bins.h"
#include "binview/map/bintexts.h"
#include "binview/map/orderstore.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace binview {

QString usageText(const QString &dateText, const QString &used, const QString &rate)
{
    return QStringLiteral("今日日期：") + dateText + QStringLiteral("\r\n总库位：87库位\r\n已经用库位：") + used +
           QStringLiteral("库位\r\n使用率：") + rate + u'%';
}

namespace {

const QString kNoBin;

} // namespace

OverviewStats overviewFigures(int occupiedBins, int doubleBins, const QString &dateText)
{
    OverviewStats s;
    s.rows = occupiedBins;
    s.doubleRowCount = doubleBins;
    s.used = occupiedBins + doubleBins;
    s.rate = static_cast<int>(std::floor(static_cast<double>(s.used) / kCapacity * 100));
    s.label = usageText(dateText, QString::number(s.used), QString::number(s.rate));
    return s;
}

OverviewStats overviewStats(const QueryView &view, const QString &dateText)
{
    std::vector<char> occupied(static_cast<size_t>(bins().size()), 0);
    view.forEachRecord([&](int, const OrderRecord *r) {
        if (const int bin = r ? catalogueIndex(r->bin) : -1; bin >= 0)
            occupied[static_cast<size_t>(bin)] = 1;
    });
    int count = 0;
    int doubles = 0;
    for (size_t i = 0; i < occupied.size(); ++i) {
        count += occupied[i];
        doubles += occupied[i] && bins()[static_cast<qsizetype>(i)].units > 1 ? 1 : 0;
    }
    return overviewFigures(count, doubles, dateText);
}

QString shortTermText(const QString &dateText, int rows, int doubleRowCount)
{
    const double used = static_cast<double>(rows) + doubleRowCount;
    const double rate = static_cast<double>(rows) / kCapacity * 100;
    return usageText(dateText, platform::realToText(used), platform::realToText(rate));
}

int zoneOfBin(const QString &bin)
{
    for (qsizetype z = 0; z < kZoneLetters.size(); ++z) {
        if (bin.contains(kZoneLetters[z], Qt::CaseInsensitive))
            return static_cast<int>(z);
    }
    return -1;
}

namespace {

// An entry: the bin and the order number of its row, after these.
constexpr QStringView kBefore = u"   ";
constexpr QStringView kBetween = u"：  ";

qsizetype entryLength(const OrderRecord *r)
{
    return kBefore.size() + (r ? r->bin.size() : 0) + kBetween.size() + (r ? r->orderNo.size() : 0);
}

} // namespace

std::array<ZoneEntries, 5> zoneEntries(const QueryView &view)
{
    // One walk over the records: each row's zone (the first letter its bin names, or none) and
    // entry length, packed; then the entries in lists of their final size, from those alone.
    std::vector<quint32> rows; // length << 3 | zone + 1
    rows.reserve(static_cast<size_t>(view.rowCount()));
    std::array<size_t, 5> counts{};
    PerBinText<int> zoneOf;
    view.forEachRecord([&](int, const OrderRecord *r) {
        const int z = zoneOf(r ? r->bin : kNoBin, zoneOfBin);
        rows.push_back(static_cast<quint32>(entryLength(r)) << 3 | static_cast<quint32>(z + 1));
        if (z >= 0)
            ++counts[static_cast<size_t>(z)];
    });
    std::array<ZoneEntries, 5> entries;
    for (size_t z = 0; z < entries.size(); ++z) {
        entries[z].rows.reserve(counts[z]);
        entries[z].ends.reserve(counts[z]);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const quint32 zone = rows[i] & 7;
        if (zone == 0)
            continue;
        ZoneEntries &e = entries[zone - 1];
        e.ends.push_back(static_cast<int>(e.length() + (rows[i] >> 3)));
        e.rows.push_back(static_cast<int>(i) + 1);
    }
    return entries;
}

QString zoneTextPart(const QueryView &view, const ZoneEntries &entries, qsizetype from, qsizetype count)
{
    from = std::clamp<qsizetype>(from, 0, entries.length());
    count = std::clamp<qsizetype>(count, 0, entries.length() - from);
    QString text;
    text.reserve(count);
    // The first entry that ends after from, and where it starts.
    auto k = static_cast<size_t>(std::upper_bound(entries.ends.begin(), entries.ends.end(), from) -
                                 entries.ends.begin());
    qsizetype start = k > 0 ? entries.ends[k - 1] : 0;
    for (; k < entries.rows.size() && text.size() < count; ++k) {
        const OrderRecord *r = view.record(entries.rows[k]);
        // The pieces of the entry, each cut to the part wanted.
        qsizetype at = start;
        for (const QStringView piece : {kBefore, r ? QStringView(r->bin) : QStringView(), kBetween,
                                        r ? QStringView(r->orderNo) : QStringView()}) {
            const qsizetype skip = std::clamp<qsizetype>(from - at, 0, piece.size());
            text.append(piece.sliced(skip).first(std::min(piece.size() - skip, count - text.size())));
            at += piece.size();
        }
        start = entries.ends[k];
    }
    return text;
}

std::array<QString, 5> zoneOrderTexts(const QueryView &view)
{
    const std::array<ZoneEntries, 5> entries = zoneEntries(view);
    std::array<QString, 5> texts;
    for (size_t z = 0; z < texts.size(); ++z)
        texts[z] = zoneTextPart(view, entries[z], 0, entries[z].length());
    return texts;
}

} // namespace binview
