#pragma once
// The order texts of zones A to E, read from the store: each zone's text is the run-on list of
// its orders ("   A1：  SO-1") in store order. A zone's size (its orders and its text's length) is
// added up by SQL per bin text; the entries (where each order's entry ends) are read only for the
// zone's first orders, as far as the box showing the text has asked, and the text itself is read
// from the zone's rows a part at a time.

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <limits>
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
    // Brings the sizes and the entries read so far up to the store: those of the changed orders
    // and bins only, or everything when the store cannot say what changed.
    void update();
    // True while no change waits for update().
    bool current() const { return !all_ && pendingIds_.empty() && pendingBins_.isEmpty(); }

    qsizetype length(int zone) const;
    // Advances whenever the zone's text changed.
    quint64 revision(int zone) const { return zones_.at(static_cast<size_t>(zone)).revision; }
    // The part [from, from + count) of the zone's text; nothing when the rows are no longer those
    // the entries were made from (then the entries are made again at the next update()).
    std::optional<QString> part(int zone, qsizetype from, qsizetype count);
    // The whole text (for tests and small zones).
    QString text(int zone);
    // How many order rows have been read one by one (the sizes read none).
    qint64 rowsRead() const { return rowsRead_; }

private:
    static constexpr qint64 kAll = std::numeric_limits<qint64>::max();
    struct Size {
        qint64 orders = 0;
        qint64 length = 0;
    };
    struct Zone {
        // The entries of every order of the zone up to the id upTo, ascending.
        std::vector<qint64> ids;
        std::vector<qint64> ends;
        qint64 upTo = 0;
        Size size;
        // What the summed lengths miss (characters SQL counts as one that take two here).
        qint64 lengthFix = 0;
        quint64 revision = 0;
    };
    void remakeAll();
    bool readSizes(const QStringList &texts);
    void sumSizes(std::array<bool, 5> &touched);
    bool readEntries(int zone, qint64 rows);
    bool readEntriesTo(int zone, qint64 end);
    bool updateIds(const std::vector<qint64> &ids, std::array<bool, 5> &touched);
    void erase(Zone &z, size_t k);
    void insert(Zone &z, qint64 id, qint64 length);

    OrderStore &store_;
    std::array<Zone, 5> zones_;
    // By bin text, for texts that fall in a zone.
    QHash<QString, Size> texts_;
    bool all_ = true;
    std::vector<qint64> pendingIds_;
    QStringList pendingBins_;
    qint64 rowsRead_ = 0;
};

// The length of an order's entry in its zone's text.
qint64 zoneEntryLength(const QString &bin, const QString &orderNo);
// The SQL condition that picks the rows of zone (0 to 4): its letter, and none before it.
QString zoneCondition(int zone);

} // namespace binview
