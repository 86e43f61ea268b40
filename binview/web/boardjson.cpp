/*
 * Turns the board state and order searches into compact JSON for the web page. boardJson writes
 * each bin with its code, word, CSS colour, order count and earliest ship date. It adds the legend
 * with each word's colour, the usage against kCapacity, the reading time as Chinese date text, and
 * the notice. searchJson looks orders up by number and by model and merges the ids. It then lists
 * the records that are not removed, each with its ship date as text, and the map codes of their
 * bins for the page to highlight.
 */
#include "binview/web/boardjson.h"

#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "binview/orders/orderops.h"
#include "platform/dates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace binview {

namespace {

QString cssColour(PackedColour c)
{
    // Splits the packed colour into its channels, so channels 29, 79 and 145 become "rgb(29, 79,
    // 145)".
    return QStringLiteral("rgb(%1, %2, %3)").arg(redOf(c)).arg(greenOf(c)).arg(blueOf(c));
}

QString shipText(double ship)
{
    // A ship date of 0 is treated as unset and shown as "待定"; any other value goes through the
    // platform's date conversion and is written as year, month and day.
    if (ship == 0)
        return QStringLiteral("待定");
    const QDate d = platform::dateTimeFromDate(ship).date();
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

QByteArray boardJson(const BoardState &state, const QString &notice)
{
    QJsonArray bins;
    for (const BoardBin &bin : state.bins) {
        bins.append(QJsonObject{{QStringLiteral("code"), bin.code},
                                {QStringLiteral("word"), bin.word},
                                {QStringLiteral("colour"), cssColour(bin.colour)},
                                {QStringLiteral("orders"), bin.orders},
                                {QStringLiteral("ship"), bin.earliestShip}});
    }
    QJsonArray legend;
    for (const LegendEntry &e : boardLegend()) {
        legend.append(QJsonObject{{QStringLiteral("word"), e.word},
                                  {QStringLiteral("colour"), cssColour(wordColour(e.word))},
                                  {QStringLiteral("meaning"), e.meaning}});
    }
    const QJsonObject usage{{QStringLiteral("capacity"), kCapacity},
                            {QStringLiteral("used"), state.stats.used},
                            {QStringLiteral("rate"), state.stats.rate}};
    // Hours and minutes keep two digits while month and day do not, so the page shows e.g. "…年3月5日
    // 08:05".
    const QJsonObject board{{QStringLiteral("at"), state.at.toString(QStringLiteral("yyyy年M月d日 HH:mm"))},
                            {QStringLiteral("bins"), bins},
                            {QStringLiteral("legend"), legend},
                            {QStringLiteral("usage"), usage},
                            {QStringLiteral("notice"), notice}};
    return QJsonDocument(board).toJson(QJsonDocument::Compact);
}

QByteArray searchJson(OrderStore &store, const QString &text, int limit)
{
    const QString wanted = text.trimmed();
    QJsonArray orders;
    QStringList bins;
    if (!wanted.isEmpty()) {
        // By order number first, then by model; an order both find is shown once.
        std::vector<qint64> ids;
        // Each kind asks the store for at most limit ids from the smallest id on, so the merged
        // list can hold up to twice limit ids, each once.
        for (const QueryKind kind : {QueryKind::OrderNo, QueryKind::Model}) {
            for (const qint64 id : store.idsAfter(std::numeric_limits<qint64>::min(), limit,
                                                  queryFilter(kind, wanted, store.isServer()))) {
                if (std::find(ids.begin(), ids.end(), id) == ids.end())
                    ids.push_back(id);
            }
        }
        // Ascending ids put the orders in store order, whichever query found them.
        std::sort(ids.begin(), ids.end());
        for (const OrderRecord &r : store.records(ids)) {
            // Removed records are skipped before counting, and anything past limit is dropped, so
            // at most limit orders are written.
            if (r.removed || orders.size() >= limit)
                continue;
            orders.append(QJsonObject{{QStringLiteral("order"), r.orderNo},
                                      {QStringLiteral("model"), r.model},
                                      {QStringLiteral("bin"), r.bin},
                                      {QStringLiteral("quantity"), r.quantity},
                                      {QStringLiteral("ship"), shipText(r.shipDate)}});
            // The map's own code of the bin ("b8" is B8), for highlighting its tile.
            const int index = catalogueIndex(r.bin);
            // A bin not found in the catalogue (negative index) is listed with its own text.
            const QString code = index >= 0 ? binview::bins()[index].code : r.bin;
            // Several orders in one bin list that bin once, in the order it was first met.
            if (!bins.contains(code))
                bins.append(code);
        }
    }
    // An empty or blank query gives empty orders and bins, with the trimmed text echoed back.
    const QJsonObject answer{{QStringLiteral("query"), wanted},
                             {QStringLiteral("orders"), orders},
                             {QStringLiteral("bins"), QJsonArray::fromStringList(bins)}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace binview
