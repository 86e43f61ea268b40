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

// Asks for the units, then lists the free bins or says that they do not suffice.
void searchFreeBins(OrderHost &host);

} // namespace binview
