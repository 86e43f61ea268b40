#pragma once
// "建议库位": the free bins that hold the lot, best first, each with the reason of its place; a
// double-click takes the bin.

#include "binview/map/putaway.h"

#include <QDialog>

#include <optional>

class QSpinBox;
class QTreeWidget;

namespace binview {

class OrderHost;

inline const QString kSuggestBinsText = QStringLiteral("建议库位");

class PutawayWindow : public QDialog {
    Q_OBJECT
public:
    PutawayWindow(OrderHost &host, const PutawayRequest &request, QWidget *parent);

    QTreeWidget *list() const { return list_; }
    QSpinBox *unitsBox() const { return units_; }
    // The bin double-clicked; empty while none is taken.
    QString chosenBin() const { return chosen_; }

private:
    void fill();

    OrderHost &host_;
    PutawayRequest request_;
    QSpinBox *units_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QString chosen_;
};

// Opens the window for the lot; the bin the clerk took, or nothing.
std::optional<QString> pickSuggestedBin(OrderHost &host, const PutawayRequest &request, QWidget *parent);

} // namespace binview
