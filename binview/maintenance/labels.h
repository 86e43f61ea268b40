#pragma once
// Bin labels: one label per bin with its code large, a Code 128 and a QR code of it and its
// zone, on A4 sheets of a chosen layout, printed or saved as PDF.

#include "platform/labelsheet.h"

#include <QDialog>
#include <QRectF>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPainter;
class QRadioButton;

namespace binview {

class MaintenanceHost;

inline const QString kBinLabelsText = QStringLiteral("打印库位标签");

// Draws the label of bin code into cell.
void drawBinLabel(QPainter &painter, const QRectF &cell, const QString &code);

// The window of "打印库位标签": all bins or the bins picked, the sheet layout, and print or PDF.
class BinLabelsWindow : public QDialog {
    Q_OBJECT
public:
    BinLabelsWindow(MaintenanceHost &host, QWidget *parent);

    // The bins the labels are for, in catalogue order; empty when "选定的库位" has none picked.
    QStringList chosenBins() const;
    platform::LabelLayout layout() const;
    void print();
    void saveAsPdf();

private:
    // The bins, or a message and nothing when none is chosen.
    QStringList binsOrSay();

    MaintenanceHost &host_;
    QRadioButton *all_ = nullptr;
    QRadioButton *picked_ = nullptr;
    QListWidget *list_ = nullptr;
    QComboBox *layouts_ = nullptr;
};

// "打印库位标签" on the settings page.
void binLabelsCommand(MaintenanceHost &host);

} // namespace binview
