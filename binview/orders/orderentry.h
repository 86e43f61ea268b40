#pragma once
// The order entry window "请输入订单信息": single bin, batch set-up and other goods, one tab
// each. Non-modal; each page's "确认" does that page's work whichever command opened it.

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace platform {
class DateBox;
}

namespace binview {

using platform::DateBox;
class OrderHost;
struct OrderSession;

class OrderEntryWindow : public QWidget {
    Q_OBJECT
public:
    enum Page { SinglePage = 0, BatchPage = 1, OtherPage = 2 };

    // The window stores the batch into session and empties its current bin after a single entry.
    OrderEntryWindow(OrderHost &host, OrderSession &session, QWidget *parent);

    // Brings a page to the front and names the session's current bin in the title and warning
    // labels.
    void open(Page page);
    QTabWidget *pages() const { return tabs_; }
    bool isClosing() const { return closing_; }
    // The bin the window was last opened for; its pages store into this bin, whatever bin is
    // right-clicked meanwhile.
    QString bin() const { return bin_; }

    void confirmSingle();
    void confirmBatch();
    void confirmOther();

Q_SIGNALS:
    // A page stored a new order (for the list to show it).
    void orderStored(qint64 id);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The controls of the single and the batch page, which differ only by the name suffix.
    struct OrderPage {
        QLineEdit *orderNo = nullptr;
        QLineEdit *model = nullptr;
        QLineEdit *quantity = nullptr;
        DateBox *dateIn = nullptr;
        QRadioButton *pending = nullptr;
        QRadioButton *fixed = nullptr;
        DateBox *shipDate = nullptr;
        QPlainTextEdit *remarks = nullptr;
        QPushButton *confirm = nullptr;
        QPushButton *cancel = nullptr;
        QLabel *warning = nullptr;
        QCheckBox *printLabel = nullptr; // "打印订单标签" once stored
    };
    OrderPage buildOrderPage(QWidget *page, const QString &suffix, bool withWarning);
    void buildOtherPage(QWidget *page);
    bool complete(const OrderPage &page);
    // The typed dates taken into their boxes; false, with a message naming the box, when one
    // is not a date. The ship date counts only when "出货日期已定" is chosen.
    bool datesValid(DateBox *dateIn, const QRadioButton *fixed, DateBox *shipDate);
    // Asks before storing a ship date that lies before the date in; true to go on.
    bool shipDateAccepted(double dateIn, double shipDate);
    void openStore();
    double shipDateOf(const QRadioButton *fixed, const QDateEdit *box) const;
    // "建议库位": a button beside the bin's name on page; the bin taken from the list becomes
    // the window's bin.
    void addSuggestButton(QWidget *page, const QString &suffix, bool otherGoods);
    void takeBin(const QString &bin);

    OrderHost &host_;
    OrderSession &session_;
    QString bin_;
    QTabWidget *tabs_ = nullptr;
    QObject *provider_ = nullptr;
    OrderPage single_;
    OrderPage batch_;
    DateBox *otherDateIn_ = nullptr;
    QRadioButton *otherPending_ = nullptr;
    QRadioButton *otherFixed_ = nullptr;
    DateBox *otherShipDate_ = nullptr;
    QPlainTextEdit *otherDetails_ = nullptr;
    QLabel *otherWarning_ = nullptr;
    bool closing_ = false;
};

// The date part of a date box's value, in days.
double dateBoxValue(const QDateEdit *box);

// Remarks hold at most this many characters: far within a spreadsheet cell, also in a history
// entry that holds the remarks before and after a change.
inline constexpr int kRemarksMaxLength = 2000;
// Keeps what is typed or pasted into a remarks box within kRemarksMaxLength: the part beyond is
// not taken, and a tip says so.
void limitRemarks(QPlainTextEdit *box);
// Puts the remarks of a stored order into a limited box whole, even when longer than the limit
// (an older store): the clerk can shorten them but not add to them.
void setRemarksText(QPlainTextEdit *box, const QString &text);

} // namespace binview
