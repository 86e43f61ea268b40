#pragma once
// The map's view of the order store, without windows: one summary per bin of the map (its
// orders and their ship dates, which decide its colour word against any reference moment) and
// the zones' order texts. Both are read from the store by SQL when first needed and afterwards
// only for what a write reports it changed; a change the store cannot describe reads them
// again. The colour pass, the overview figures and the pie are worked out from the 63 summaries.

#include "binview/map/colours.h"
#include "binview/map/overview.h"
#include "binview/map/zonetexts.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <vector>

namespace binview {

class OrderStore;
struct StoreChange;

struct BinSummary {
    int orders = 0;
    std::vector<double> ships; // the distinct ship dates of its orders, ascending
};

class MapModel : public QObject {
    Q_OBJECT
public:
    explicit MapModel(OrderStore &store, QObject *parent = nullptr);

    // Brings the summaries and the zone texts up to the store, another process's writes included.
    void refresh();
    // A bin's summary, by its place in bins().
    const BinSummary &summary(int bin) const { return summaries_.at(static_cast<size_t>(bin)); }
    // The most urgent word's urgency among a bin's orders at now (see shipUrgency), 0 for none.
    int urgency(int bin, double now) const;
    // Writes each bin's word into the colour table (see writeBinUrgencies).
    ColourPassResult colourPass(double now, const QString &tablePath) const;
    // The same words, and green for every bin without orders, set in a table in memory (its
    // holder writes it).
    void setWords(platform::IniDocument &table, double now) const;
    OverviewStats stats(const QString &dateText) const;
    ZoneTexts &zoneTexts() { return zoneTexts_; }
    // How often the summaries were read whole (they are read whole only when a change could not
    // be described).
    int wholeReads() const { return wholeReads_; }

private:
    struct TextRows {
        int orders = 0;
        std::vector<double> ships;
    };
    void noteChange(const StoreChange &change);
    bool readAll();
    bool readText(const QString &text);
    void summarise();

    OrderStore &store_;
    ZoneTexts zoneTexts_;
    // By bin text, for texts that name a bin of the map: "b8" and "B8" are two texts of one bin.
    QHash<QString, TextRows> texts_;
    std::vector<BinSummary> summaries_;
    bool all_ = true;
    QSet<QString> dirty_;
    int wholeReads_ = 0;
};

} // namespace binview
