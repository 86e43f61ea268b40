#pragma once
// The order texts of zones A to E, read from the store: each zone's text is the run-on list of
// its orders ("   A1：  SO-1") in store order. What is kept is where each order's entry ends;
// the text itself is read from the zone's rows a part at a time, as the box showing it asks.

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace binview {

class OrderStore;
struct StoreChange;

class ZoneTexts {
public:
    explicit ZoneTexts(OrderStore &store) : store_(store) {}

    // Notes what a write changed; update() takes it in.
    void noteChange(const StoreChange &change);
    // Brings the entries up to the store: the changed orders only, or every zone when the store
    // cannot say what changed.
    void update();
    // True while no change waits for update().
    bool current() const { return !all_ && pending_.empty(); }

    qsizetype length(int zone) const;
    // Advances whenever the zone's text changed.
    quint64 revision(int zone) const { return zones_.at(static_cast<size_t>(zone)).revision; }
    // The part [from, from + count) of the zone's text; nothing when the rows are no longer those
    // the entries were made from (then the entries are made again at the next update()).
    std::optional<QString> part(int zone, qsizetype from, qsizetype count);
    // The whole text (for tests and small zones).
    QString text(int zone);

private:
    struct Zone {
        std::vector<qint64> ids; // ascending
        std::vector<qint64> ends;
        quint64 revision = 0;
    };
    void remakeAll();
    void updateIds(const std::vector<qint64> &ids);
    void erase(Zone &z, size_t k);
    void insert(Zone &z, qint64 id, qint64 length);

    OrderStore &store_;
    std::array<Zone, 5> zones_;
    bool all_ = true;
    std::vector<qint64> pending_;
};

// The length of an order's entry in its zone's text.
qint64 zoneEntryLength(const QString &bin, const QString &orderNo);
// The SQL condition that picks the rows of zone (0 to 4): its letter, and none before it.
QString zoneCondition(int zone);

} // namespace binview
