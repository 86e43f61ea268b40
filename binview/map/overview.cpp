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

int doubleRowWeight(const QString &bin)
{
    // A code that names both letters counts twice, as the two separate tests do.
    return (bin.contains(u'A', Qt::CaseInsensitive) ? 1 : 0) + (bin.contains(u'D', Qt::CaseInsensitive) ? 1 : 0);
}

OverviewStats overviewStats(const QueryView &view, const QString &dateText)
{
    OverviewStats s;
    s.rows = view.rowCount();
    PerBinText<int> weight;
    view.forEachRecord(
        [&](int, const OrderRecord *r) { s.doubleRowCount += weight(r ? r->bin : kNoBin, doubleRowWeight); });
    s.used = s.rows + s.doubleRowCount;
    s.rate = static_cast<int>(std::floor(static_cast<double>(s.used) / kCapacity * 100));
    s.label = usageText(dateText, QString::number(s.used), QString::number(s.rate));
    return s;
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

std::array<QString, 5> zoneOrderTexts(const QueryView &view)
{
    return zoneOrderTexts(view, nullptr);
}

std::array<QString, 5> zoneOrderTexts(const QueryView &view, std::array<ZoneEntries, 5> *entries)
{
    // The zone of each row (the first letter its bin names, or none) and the texts' lengths
    // first, then the texts written into place: no copy as they grow.
    static constexpr QStringView kBefore = u"   ";
    static constexpr QStringView kBetween = u"：  ";
    std::vector<signed char> zones;
    zones.reserve(static_cast<size_t>(view.rowCount()));
    std::array<qsizetype, 5> lengths{};
    std::array<size_t, 5> counts{};
    PerBinText<int> zoneOf;
    view.forEachRecord([&](int, const OrderRecord *r) {
        const QString &bin = r ? r->bin : kNoBin;
        const int z = zoneOf(bin, zoneOfBin);
        zones.push_back(static_cast<signed char>(z));
        if (z >= 0) {
            lengths[static_cast<size_t>(z)] +=
                kBefore.size() + bin.size() + kBetween.size() + (r ? r->orderNo.size() : 0);
            ++counts[static_cast<size_t>(z)];
        }
    });
    if (entries) {
        for (size_t z = 0; z < entries->size(); ++z) {
            (*entries)[z].rows.clear();
            (*entries)[z].ends.clear();
            (*entries)[z].rows.reserve(counts[z]);
            (*entries)[z].ends.reserve(counts[z]);
        }
    }
    std::array<QString, 5> texts;
    std::array<QChar *, 5> at{};
    for (size_t z = 0; z < texts.size(); ++z) {
        if (lengths[z] > 0) {
            // Exactly the length: resize() would round the room up to the next power of two.
            texts[z] = QString(lengths[z], Qt::Uninitialized);
            at[z] = texts[z].data();
        }
    }
    const auto put = [](QChar *&to, QStringView text) {
        std::copy(text.begin(), text.end(), to);
        to += text.size();
    };
    view.forEachRecord([&](int row, const OrderRecord *r) {
        const int z = zones[static_cast<size_t>(row - 1)];
        if (z < 0)
            return;
        QChar *&to = at[static_cast<size_t>(z)];
        put(to, kBefore);
        put(to, r ? QStringView(r->bin) : QStringView());
        put(to, kBetween);
        put(to, r ? QStringView(r->orderNo) : QStringView());
        if (entries) {
            (*entries)[static_cast<size_t>(z)].rows.push_back(row);
            (*entries)[static_cast<size_t>(z)].ends.push_back(
                static_cast<int>(to - texts[static_cast<size_t>(z)].constData()));
        }
    });
    return texts;
}

} // namespace binview
