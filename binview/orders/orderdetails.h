#pragma once
// The details window "订单明细—更新订单": shows one record at a time, steps through the whole
// store, edits, moves and deletes the record shown. Modal; opened on selectedBin.

#include "binview/map/orderstore.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class DateBox;
}

namespace binview {

using platform::DateBox;
class OrderHost;
struct OrderRecord;

class OrderDetailsDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on the record the list row shows (recordId) while it is still in the store, else on
    // the first record of bin (the row's bin).
    OrderDetailsDialog(OrderHost &host, QWidget *parent, const QString &bin,
                       std::optional<qint64> recordId = std::nullopt);

    // The bin of the record shown (the row's bin until a step).
    QString windowBin() const { return windowBin_; }
    bool hasRecord() const { return shownId_.has_value(); }
    bool editing() const { return editing_; }

    void stepForward();
    void stepBack();
    void modifyOrSave();
    void deleteShown();

Q_SIGNALS:
    // The record shown was stored, or found changed by another clerk: the rows that show it are
    // to show it as it is now.
    void recordChanged(const OrderRecord &record);

private:
    void build();
    void showRecord(const OrderRecord *record);
    void step(int direction);
    void enterEditMode();
    void save();
    // The bin to store when "更改区域" is ticked: the catalogue's code of the typed text, free
    // or the window's own; nothing (and a message) otherwise.
    std::optional<QString> checkedBin();
    bool fieldsValid();

    OrderHost &host_;
    QString windowBin_;
    std::optional<qint64> shownId_; // the record shown
    OrderRecord shownRecord_;       // as it was read: an edit of a record changed since is refused
    bool editing_ = false;

    QObject *provider_ = nullptr;
    QLineEdit *orderNo_ = nullptr;
    QLineEdit *model_ = nullptr;
    QLineEdit *quantity_ = nullptr;
    QCheckBox *changeBin_ = nullptr;
    QLineEdit *bin_ = nullptr;
    QGroupBox *dateInGroup_ = nullptr;
    QCheckBox *changeDateIn_ = nullptr;
    DateBox *dateIn_ = nullptr;
    QGroupBox *shipGroup_ = nullptr;
    QRadioButton *changeShip_ = nullptr;
    DateBox *shipDate_ = nullptr;
    QRadioButton *shipPending_ = nullptr;
    QPlainTextEdit *remarks_ = nullptr;
    QPushButton *previous_ = nullptr;
    QPushButton *next_ = nullptr;
    QPushButton *delete_ = nullptr;
    QPushButton *modify_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

} // namespace binview
