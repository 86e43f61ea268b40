#include "binview/map/overview.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "platform/text.h"

#include <array>
#include <cmath>
#include <utility>

namespace binview {

QString usageText(const QString &dateText, const QString &used, const QString &rate)
{
    return QStringLiteral("今日日期：") + dateText + QStringLiteral("\r\n总库位：87库位\r\n已经用库位：") + used +
           QStringLiteral("库位\r\n使用率：") + rate + u'%';
}

namespace {

// What a walk over many rows works out once per bin text: the rows of a bin share one text
// object, so the last few are kept by that object.
template <typename Value, typename Work> class PerBinText {
public:
    explicit PerBinText(Work work) : work_(std::move(work)) {}
    const Value &operator()(const QString &bin)
    {
        Slot &slot = slots_[(quint64(reinterpret_cast<quintptr>(bin.constData())) * 0x9E3779B97F4A7C15u) >> 56];
        if (slot.data != bin.constData() || slot.size != bin.size())
            slot = {bin.constData(), bin.size(), work_(bin)};
        return slot.value;
    }

private:
    struct Slot {
        const QChar *data = nullptr;
        qsizetype size = -1;
        Value value{};
    };
    Work work_;
    std::array<Slot, 256> slots_{};
};

const QString kNoBin;

} // namespace

OverviewStats overviewStats(const QueryView &view, const QString &dateText)
{
    OverviewStats s;
    s.rows = view.rowCount();
    // A code that names both letters counts twice, as the two separate tests do.
    PerBinText<int, int (*)(const QString &)> weight([](const QString &bin) {
        return (bin.contains(u'A', Qt::CaseInsensitive) ? 1 : 0) + (bin.contains(u'D', Qt::CaseInsensitive) ? 1 : 0);
    });
    for (int i = 1; i <= s.rows; ++i) {
        const OrderRecord *r = view.record(i);
        s.doubleRowCount += weight(r ? r->bin : kNoBin);
    }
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

std::array<QString, 5> zoneOrderTexts(const QueryView &view)
{
    std::array<QString, 5> texts;
    const int n = view.rowCount();
    // The zone of a row: the first letter its bin names, or none (-1).
    PerBinText<int, int (*)(const QString &)> zoneOf([](const QString &bin) {
        for (qsizetype z = 0; z < kZoneLetters.size(); ++z) {
            if (bin.contains(kZoneLetters[z], Qt::CaseInsensitive))
                return static_cast<int>(z);
        }
        return -1;
    });
    for (int i = 1; i <= n; ++i) {
        const OrderRecord *r = view.record(i);
        const QString &bin = r ? r->bin : kNoBin;
        const int z = zoneOf(bin);
        if (z < 0)
            continue;
        // Appended piece by piece: no temporary string per row.
        QString &text = texts[static_cast<size_t>(z)];
        text.append(u"   ").append(bin).append(u"：  ").append(r ? r->orderNo : kNoBin);
    }
    return texts;
}

} // namespace binview
