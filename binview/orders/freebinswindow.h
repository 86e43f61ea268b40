#pragma once
// "查找空库位": how many location units the clerk needs, and a small window that lists the free
// bins zone by zone. The listed bins are outlined on the map until the next command; a
// double-click on one opens "单一库位" for it.

#include "binview/map/freebins.h"

#include <QDialog>

#include <optional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace binview {

class OrderHost;

class FreeBinsWindow : public QDialog {
    Q_OBJECT
public:
    FreeBinsWindow(const FreeBins &free, int unitsNeeded, QWidget *parent);

    QTreeWidget *list() const { return list_; }
    QLabel *summary() const { return summary_; }
    // Places the window beside main (right of it, else left of it) so that it leaves the map in
    // view.
    void placeBeside(const QWidget *main);
    // The bin of a listed item, or empty for a zone's item.
    static QString binOf(const QTreeWidgetItem *item);

Q_SIGNALS:
    void binChosen(const QString &bin);

private:
    QTreeWidget *list_ = nullptr;
    QLabel *summary_ = nullptr;
};

// The clerk's entry as a number of location units; nothing unless it is a whole number from 1.
std::optional<int> unitsOfEntry(const QString &text);

// The free bins found for the location units the clerk needs.
struct FreeBinsFound {
    FreeBins free;
    int units = 0;
};

// Asks for the units, in window, and finds the free bins; nothing when cancelled, or when the
// entry is no number or the free bins do not suffice (said to the clerk).
std::optional<FreeBinsFound> searchFreeBins(OrderHost &host, QWidget *window);

} // namespace binview
