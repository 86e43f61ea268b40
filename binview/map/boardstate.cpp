/*
 * Turns the map model into what the floor board shows, and keeps it current. boardState walks the
 * catalogue in order, and for each bin takes the summary and urgency at one moment, turns the
 * urgency into a colour word and drawing colour, and formats the earliest real ship date. The
 * usage figures are taken for that moment's date. BoardFeed listens to the store, gathers bursts
 * of writes with a 50 ms single-shot timer, and refreshes the map only while the store is open
 * before emitting updated().
 */
#include "binview/map/boardstate.h"

#include "binview/map/bins.h"
#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "platform/dates.h"

namespace binview {

namespace {

QString earliestShip(const BinSummary &summary)
{
    // A bin without orders shows no date at all, not 待定.
    if (summary.orders == 0)
        return {};
    // The dates are ascending; the empty date (0) is a pending one.
    for (const double ship : summary.ships) {
        // Zero is skipped as pending, so the first positive entry is the earliest real date; when
        // every entry is zero the bin reads 待定.
        if (ship > 0) {
            const QDate d = platform::dateTimeFromDate(ship).date();
            return QStringLiteral("%1月%2日").arg(d.month()).arg(d.day());
        }
    }
    return QStringLiteral("待定");
}

} // namespace

PackedColour wordColour(const QString &word)
{
    if (word == kRed)
        return packColour(255, 0, 0);
    if (word == kGreen)
        return packColour(0, 255, 0);
    if (word == kBlue)
        return packColour(0, 0, 255);
    // Any other text, black's own word included, draws black.
    return packColour(0, 0, 0);
}

const std::vector<LegendEntry> &boardLegend()
{
    static const std::vector<LegendEntry> legend = {{kRed, QStringLiteral("三天内出货")},
                                                    {kBlue, QStringLiteral("三天后出货或待定")},
                                                    {kBlack, QStringLiteral("已到出货日期")},
                                                    {kGreen, QStringLiteral("空库位")}};
    return legend;
}

BoardState boardState(const MapModel &map, const QDateTime &now)
{
    BoardState state;
    state.at = now;
    // The moment is converted to days once and used for every bin; the figures get only its date
    // part.
    const double moment = platform::dateFromDateTime(now);
    for (qsizetype i = 0; i < bins().size(); ++i) {
        const BinSummary &summary = map.summary(static_cast<int>(i));
        BoardBin bin;
        bin.code = bins()[i].code;
        bin.word = urgencyWord(map.urgency(static_cast<int>(i), moment));
        bin.colour = wordColour(bin.word);
        bin.orders = summary.orders;
        bin.earliestShip = earliestShip(summary);
        state.bins.push_back(std::move(bin));
    }
    state.stats = map.stats(platform::dateToText(platform::datePart(moment)));
    return state;
}

BoardFeed::BoardFeed(MapModel &map, OrderStore &store, QObject *parent) : QObject(parent), map_(map), store_(store)
{
    // Single-shot and started only when idle: the first write starts the 50 ms wait, and writes
    // during it are read by that one refresh rather than restarting it.
    changes_.setSingleShot(true);
    changes_.setInterval(50);
    connect(&store, &OrderStore::changed, &changes_, [this] {
        if (active_ && !changes_.isActive())
            changes_.start();
    });
    connect(&changes_, &QTimer::timeout, this, &BoardFeed::refresh);
}

void BoardFeed::setActive(bool active)
{
    active_ = active;
    // Stopping drops a pending refresh; switching back on reads nothing until the next write or an
    // explicit refresh().
    if (!active)
        changes_.stop();
}

void BoardFeed::refresh()
{
    // A closed store (a server that does not answer) would read as an empty warehouse: the
    // board keeps the map as it was last read.
    if (store_.isOpen())
        map_.refresh();
    // Emitted even while the store is closed, so a board redraws from the map it last read.
    emit updated();
}

} // namespace binview
