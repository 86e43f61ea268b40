/*
 * Shows one stored order record at a time in a fixed-size modal dialog and lets the clerk step
 * through the store, edit, move or delete it. The constructor builds the widgets, opens the host's
 * store and picks the record to show. showRecord fills the fields and remembers both the record's
 * id and a copy of it as read. The modify button first unlocks the fields; pressed again, it
 * validates them and writes the changes through updateIfUnchanged with that copy, so a record
 * another clerk changed meanwhile is reported and reloaded instead of overwritten. A successful
 * save or delete refreshes the host's map or list and closes the dialog.
 */
#include "binview/orders/orderdetails.h"

#include "binview/map/colours.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/orders/orderentry.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/orderops.h"
#include "binview/orders/ordertexts.h"
#include "platform/datebox.h"
#include "platform/dates.h"
#include "platform/ini.h"
#include "platform/seams.h"
#include "platform/text.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <limits>

namespace binview {

namespace {

// The window's own texts.
const QString kTitle = QStringLiteral("订单明细—更新订单");
// This is the modify button's caption while the record is read-only, and kSave replaces it in edit
// mode. modifyOrSave tells the two modes apart by editing_, not by this text.
const QString kModify = QStringLiteral("修改");
const QString kSave = QStringLiteral("确定");
const QString kDateInTitle = QStringLiteral("入库日期");
const QString kShipTitle = QStringLiteral("出货日期");
// This is used as the whole ship title when the stored ship date text equals kEmptyDateText. The
// other two titles get the date text appended.
const QString kShipPendingTitle = QStringLiteral("出货日期待定");

// Puts a line edit at geometry with a right-aligned caption label 66 pixels wide, ending 4 pixels
// left of the field; for x 95 the label spans 25 to 91. Both widgets are children of parent, which
// deletes them.
QLineEdit *captionedEdit(const QString &name, const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(geometry.x() - 70, geometry.y(), 66, geometry.height());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

DateBox *dateBox(const QString &name, const QDate &date, const QRect &geometry, QWidget *parent)
{
    auto *box = new DateBox(date, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

// All buttons share one row at y 370 and are 90 pixels wide. autoDefault is off, so no button
// becomes the dialog's default and Enter in a field presses none.
QPushButton *button(const QString &name, const QString &text, int x, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, 370, 90, 32);
    b->setAutoDefault(false);
    return b;
}

} // namespace

OrderDetailsDialog::OrderDetailsDialog(OrderHost &host, QWidget *parent, const QString &bin,
                                       std::optional<qint64> recordId)
    : QDialog(parent), host_(host), windowBin_(bin)
{
    setObjectName(QStringLiteral("订单明细窗口"));
    setWindowTitle(kTitle);
    setFixedSize(615, 445);
    // build must run first, because the lines below use provider_ and the widgets it creates.
    build();

    provider_->setProperty("path", host_.storePath());
    OrderStore &store = host_.store();
    store.open(host_.storePath());
    // The record the row shows: of a shared bin, the one the clerk picked.
    std::optional<OrderRecord> shown = recordId ? store.record(*recordId) : std::nullopt;
    // A record marked removed counts as absent, so the window falls back to the bin's first
    // record.
    if (shown && shown->removed)
        shown.reset();
    if (!shown) {
        // The fallback takes the first entry that recordsInBin returns. With none,
        // showRecord(nullptr) leaves the window blank with modify and delete disabled.
        const std::vector<OrderRecord> inBin = store.recordsInBin(windowBin_);
        if (!inBin.empty())
            shown = inBin.front();
    }
    showRecord(shown ? &*shown : nullptr);
}

void OrderDetailsDialog::build()
{
    // provider_ is only a named child object; the constructor later puts the store path on it as
    // its "path" property.
    provider_ = new QObject(this);
    provider_->setObjectName(QStringLiteral("数据库提供者明细"));

    orderNo_ = captionedEdit(QStringLiteral("编辑框订单号"), QStringLiteral("订单号"), QRect(95, 24, 200, 26), this);
    model_ = captionedEdit(QStringLiteral("编辑框型号"), QStringLiteral("型号"), QRect(385, 24, 200, 26), this);
    quantity_ =
        captionedEdit(QStringLiteral("编辑框订单数量"), QStringLiteral("订单数量"), QRect(95, 66, 200, 26), this);
    bin_ = captionedEdit(QStringLiteral("编辑框区域"), QStringLiteral("区域"), QRect(385, 66, 100, 26), this);
    changeBin_ = new QCheckBox(QStringLiteral("更改区域"), this);
    changeBin_->setObjectName(QStringLiteral("选择框区域"));
    changeBin_->setGeometry(495, 66, 100, 26);

    // Both date boxes start at the injected clock's today, and showRecord overwrites them when a
    // record is shown.
    const QDate today = host_.seams().clock->now().date();
    dateInGroup_ = new QGroupBox(this);
    dateInGroup_->setObjectName(QStringLiteral("分组框入库日期"));
    dateInGroup_->setGeometry(25, 110, 270, 110);
    changeDateIn_ = new QCheckBox(QStringLiteral("更改入库日期"), dateInGroup_);
    changeDateIn_->setObjectName(QStringLiteral("选择框入库日期"));
    changeDateIn_->setGeometry(14, 28, 200, 24);
    dateIn_ = dateBox(QStringLiteral("日期框1"), today, QRect(14, 64, 180, 26), dateInGroup_);

    shipGroup_ = new QGroupBox(this);
    shipGroup_->setObjectName(QStringLiteral("分组框出货日期"));
    shipGroup_->setGeometry(315, 110, 270, 110);
    changeShip_ = new QRadioButton(QStringLiteral("更改出货日期"), shipGroup_);
    changeShip_->setObjectName(QStringLiteral("选择框出货日期"));
    changeShip_->setGeometry(14, 28, 120, 24);
    shipPending_ = new QRadioButton(QStringLiteral("待定"), shipGroup_);
    shipPending_->setObjectName(QStringLiteral("单选框出货日期待定"));
    shipPending_->setGeometry(150, 28, 100, 24);
    // The two radios share shipGroup_ as parent, so Qt makes them mutually exclusive. Pending is
    // the starting choice.
    shipPending_->setChecked(true);
    shipDate_ = dateBox(QStringLiteral("日期框2"), today, QRect(14, 64, 180, 26), shipGroup_);

    auto *remarksCaption = new QLabel(QStringLiteral("备注"), this);
    remarksCaption->setGeometry(25, 240, 66, 24);
    remarksCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    remarks_ = new QPlainTextEdit(this);
    remarks_->setObjectName(QStringLiteral("编辑框备注"));
    remarks_->setGeometry(95, 240, 465, 56);
    remarks_->setTabChangesFocus(true);
    limitRemarks(remarks_);

    previous_ = button(QStringLiteral("按钮上一条"), QStringLiteral("<<="), 25, this);
    next_ = button(QStringLiteral("按钮下一条"), QStringLiteral("=>>"), 140, this);
    delete_ = button(QStringLiteral("按钮删除"), QStringLiteral("删除"), 255, this);
    modify_ = button(QStringLiteral("按钮修改"), kModify, 370, this);
    cancel_ = button(QStringLiteral("按钮取消"), QStringLiteral("取消"), 485, this);

    // Every editor starts disabled, and only enterEditMode unlocks them, so a shown record cannot
    // be typed over before modify is pressed.
    for (QWidget *w :
         {static_cast<QWidget *>(orderNo_), static_cast<QWidget *>(model_), static_cast<QWidget *>(quantity_),
          static_cast<QWidget *>(changeBin_), static_cast<QWidget *>(bin_), static_cast<QWidget *>(dateInGroup_),
          static_cast<QWidget *>(shipGroup_), static_cast<QWidget *>(remarks_)})
        w->setEnabled(false);

    connect(previous_, &QPushButton::clicked, this, &OrderDetailsDialog::stepBack);
    connect(next_, &QPushButton::clicked, this, &OrderDetailsDialog::stepForward);
    connect(delete_, &QPushButton::clicked, this, &OrderDetailsDialog::deleteShown);
    connect(modify_, &QPushButton::clicked, this, &OrderDetailsDialog::modifyOrSave);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void OrderDetailsDialog::showRecord(const OrderRecord *record)
{
    if (!record) {
        // No record of the bin (an out-of-date list): nothing to edit or delete.
        shownId_.reset();
        for (QLineEdit *e : {orderNo_, model_, quantity_, bin_})
            e->clear();
        remarks_->clear();
        dateInGroup_->setTitle(QString());
        shipGroup_->setTitle(QString());
        modify_->setEnabled(false);
        delete_->setEnabled(false);
        return;
    }
    // shownRecord_ is the copy later handed to updateIfUnchanged and removeIfUnchanged. windowBin_
    // follows the record, so after a step it is the bin that checkedBin compares against and that
    // a delete names and colours.
    shownId_ = record->id;
    shownRecord_ = *record;
    windowBin_ = record->bin;
    orderNo_->setText(record->orderNo);
    bin_->setText(record->bin);
    model_->setText(record->model);
    setRemarksText(remarks_, record->remarks);
    quantity_->setText(QString::number(record->quantity));
    dateInGroup_->setTitle(kDateInTitle + record->text(DateIn));
    // A ship date whose text equals kEmptyDateText counts as pending: the title drops the date,
    // the pending radio is chosen, and shipDate_ keeps whatever date it had before.
    const bool pending = record->text(ShipDate) == kEmptyDateText;
    shipGroup_->setTitle(pending ? kShipPendingTitle : kShipTitle + record->text(ShipDate));
    // The date group shows the stored dates, so that a save that leaves it alone keeps them.
    dateIn_->setDate(platform::dateTimeFromDate(record->dateIn).date());
    if (pending) {
        shipPending_->setChecked(true);
    } else {
        shipDate_->setDate(platform::dateTimeFromDate(record->shipDate).date());
        changeShip_->setChecked(true);
    }
    modify_->setEnabled(true);
    delete_->setEnabled(true);
}

void OrderDetailsDialog::stepForward()
{
    step(1);
}

void OrderDetailsDialog::stepBack()
{
    step(-1);
}

// direction is +1 from stepForward or -1 from stepBack, and it is passed straight to
// store.neighbour.
void OrderDetailsDialog::step(int direction)
{
    // Steps through the whole store in store order, from the record shown.
    OrderStore &store = host_.store();
    // The shown id is read again, so a record no longer in the store counts as nothing shown. A
    // step back from there has no target and ends in the kNoPrevious message.
    const std::optional<OrderRecord> shown = shownId_ ? store.record(*shownId_) : std::nullopt;
    std::optional<qint64> to;
    if (shown)
        to = store.neighbour(shown->id, direction);
    else if (direction > 0) // nothing shown (or it is gone): a step forward starts at the first record
        to = store.neighbour(std::numeric_limits<qint64>::min(), 1);
    // A neighbour id whose record cannot be read is treated as the end of the store.
    if (const std::optional<OrderRecord> next = to ? store.record(*to) : std::nullopt) {
        showRecord(&*next);
        return;
    }
    host_.seams().dialogs->inform(this, direction > 0 ? ordertext::kNoNext : ordertext::kNoPrevious);
}

// editing_ is set only by enterEditMode and is never cleared here. A successful save ends the
// dialog with accept().
void OrderDetailsDialog::modifyOrSave()
{
    if (editing_)
        save();
    else
        enterEditMode();
}

void OrderDetailsDialog::enterEditMode()
{
    // With no record shown the press does nothing, and editing_ stays false.
    if (!hasRecord())
        return;
    editing_ = true;
    // An other-goods record keeps its order number, model and quantity.
    const bool otherGoods = orderNo_->text() == kOtherGoodsOrderNo;
    // The bin field is unlocked, but save reads it only when changeBin_ is ticked.
    bin_->setEnabled(true);
    orderNo_->setEnabled(!otherGoods);
    quantity_->setEnabled(!otherGoods);
    model_->setEnabled(!otherGoods);
    for (QWidget *w :
         {static_cast<QWidget *>(shipGroup_), static_cast<QWidget *>(dateInGroup_), static_cast<QWidget *>(changeBin_),
          static_cast<QWidget *>(changeShip_), static_cast<QWidget *>(changeDateIn_), static_cast<QWidget *>(remarks_)})
        w->setEnabled(true);
    // Stepping and deleting stay locked while editing, so an edit cannot be carried onto another
    // record or lost to a delete.
    delete_->setEnabled(false);
    previous_->setEnabled(false);
    next_->setEnabled(false);
    modify_->setText(kSave);
}

// Shows a warning and returns false at the first problem found. Fields locked for an other-goods
// record are not checked.
bool OrderDetailsDialog::fieldsValid()
{
    platform::Dialogs &dialogs = *host_.seams().dialogs;
    // An other-goods record keeps its order number, model and quantity.
    if (orderNo_->isEnabled()) {
        // The order number and the model must hold more than blanks. The quantity only needs to be
        // non-empty here; typedQuantity then decides whether it parses.
        if (isBlank(orderNo_->text()) || isBlank(model_->text()) || quantity_->text().isEmpty()) {
            dialogs.warn(this, ordertext::kIncomplete, ordertext::kWarning);
            return false;
        }
        if (!typedQuantity(quantity_->text())) {
            dialogs.warn(this, ordertext::kBadQuantity, ordertext::kWarning);
            quantity_->setFocus();
            return false;
        }
    }
    // Only a box whose change option is chosen is committed and checked, because save reads no
    // other. An unticked date-in box or a pending ship date is skipped, and checking stops at the
    // first box that fails.
    const std::pair<DateBox *, QString> boxes[] = {
        {changeDateIn_->isChecked() ? dateIn_ : nullptr, ordertext::kDateInCaption},
        {changeShip_->isChecked() ? shipDate_ : nullptr, ordertext::kShipDateCaption}};
    for (const auto &[box, caption] : boxes) {
        if (box && !box->commitOrSay(dialogs, caption))
            return false;
    }
    return true;
}

std::optional<QString> OrderDetailsDialog::checkedBin()
{
    platform::Dialogs &dialogs = *host_.seams().dialogs;
    // catalogueBin maps the typed text to a catalogue code, or to nothing. On nothing the text is
    // selected so the clerk can retype it.
    const std::optional<QString> bin = catalogueBin(bin_->text());
    if (!bin) {
        dialogs.warn(this, ordertext::kBadBin.arg(bin_->text()), ordertext::kWarning);
        bin_->setFocus();
        bin_->selectAll();
        return std::nullopt;
    }
    // The field is rewritten with the catalogue's form of the code, which is the form that gets
    // stored.
    bin_->setText(*bin);
    // Keeping the window's own bin skips the occupancy test.
    if (*bin == windowBin_)
        return bin;
    // Looks at the rows without moving the record shown.
    for (const OrderRecord &r : host_.store().recordsInBin(*bin)) {
        // Any record in the target bin that is not removed makes the bin taken, and removed ones
        // are ignored. On refusal the field is put back to the window's bin.
        if (!r.removed) {
            dialogs.warn(this, ordertext::kBinTaken, ordertext::kWarning);
            bin_->setText(windowBin_);
            return std::nullopt;
        }
    }
    return bin;
}

void OrderDetailsDialog::save()
{
    OrderStore &store = host_.store();
    // With nothing shown, id is 0 and validation and the bin check are skipped. The write below is
    // then not attempted, and the save ends in the kUpdateFailed alarm.
    const qint64 id = shownId_.value_or(0);
    if (shownId_ && !fieldsValid())
        return;
    std::optional<QString> movedTo;
    // The bin is looked at only when 更改区域 is ticked. Otherwise whatever is typed in bin_ is not
    // stored.
    if (shownId_ && changeBin_->isChecked()) {
        movedTo = checkedBin();
        if (!movedTo)
            return;
    }
    // The stored record with the window's changes; all fields change together in update(),
    // which refuses a record that is gone and says why.
    OrderRecord fields = store.record(id).value_or(OrderRecord{});
    // Enabled order fields mean a normal record; for other goods the stored number, model and
    // quantity are kept. A quantity that fails to parse would keep the stored one, though
    // fieldsValid has already refused that case.
    if (orderNo_->isEnabled()) {
        fields.orderNo = orderNo_->text();
        fields.model = model_->text();
        fields.quantity = typedQuantity(quantity_->text()).value_or(fields.quantity);
    }
    fields.remarks = remarks_->toPlainText();
    if (movedTo)
        fields.bin = *movedTo;
    // dateIn changes only when ticked, but shipDate is always rewritten. The pending radio stores
    // platform::kEmptyDate, which clears a stored ship date.
    if (changeDateIn_->isChecked())
        fields.dateIn = dateBoxValue(dateIn_);
    fields.shipDate = changeShip_->isChecked() ? dateBoxValue(shipDate_) : platform::kEmptyDate;
    // A ship date earlier than the date in is saved only if the clerk answers Ok. An empty ship
    // date never asks.
    if (shownId_ && fields.shipDate != platform::kEmptyDate && fields.shipDate < fields.dateIn &&
        host_.seams().dialogs->ask(this, ordertext::kAskShipBeforeIn, ordertext::kNotice) != platform::Answer::Ok)
        return;
    // updateIfUnchanged gets the copy taken when the record was shown. When it returns false,
    // conflict() tells a change by someone else apart from any other failure.
    if (!shownId_ || !store.updateIfUnchanged(id, shownRecord_, fields)) {
        if (shownId_ && store.conflict()) {
            // Another clerk saved this order first: their values are shown, nothing of ours written.
            host_.seams().dialogs->warn(this, store.errorText(), ordertext::kWarning);
            const std::optional<OrderRecord> now = store.record(id);
            showRecord(now ? &*now : nullptr);
            host_.mapRefresh();
            return;
        }
        // After any other failure the dialog stays open in edit mode with the entered values, so
        // the clerk can try again.
        host_.seams().dialogs->alarm(this, ordertext::kUpdateFailed.arg(store.errorText()), ordertext::kWarning);
        return;
    }
    // The bin the record leaves is green until the refresh recolours it from its other records.
    if (movedTo)
        host_.setColourWord(windowBin_, kGreen);
    // The list rows of the record saved show it as stored; no other row changes.
    const std::optional<OrderRecord> saved = store.record(id);
    if (saved)
        Q_EMIT recordChanged(*saved);
    host_.mapRefresh();
    host_.seams().dialogs->inform(this, ordertext::kUpdated, ordertext::kNotice);
    accept();
}

void OrderDetailsDialog::deleteShown()
{
    // Nothing happens when no record is shown or when the shown id no longer reads from the store.
    if (!shownId_ || !host_.store().record(*shownId_))
        return;
    // The question names windowBin_ and passes Cancel as the default answer.
    const platform::Answer answer =
        host_.seams().dialogs->ask(this, ordertext::kAskDelete.arg(windowBin_), ordertext::kWarningBang,
                                   platform::Answer::Cancel, platform::Icon::Warning);
    if (answer != platform::Answer::Ok)
        return;
    OrderStore &store = host_.store();
    // Only the order as shown goes: one another clerk changed meanwhile stays, and is shown.
    if (!store.removeIfUnchanged(*shownId_, shownRecord_, HistoryAction::Deleted)) {
        // A failure that is not a conflict leaves the window as it was after the alarm.
        if (!store.conflict()) {
            host_.seams().dialogs->alarm(this, ordertext::kDeleteFailed.arg(store.errorText()), ordertext::kWarning);
            return;
        }
        host_.seams().dialogs->warn(this, store.errorText(), ordertext::kWarning);
        // A record that is gone or marked removed is shown as nothing, which also disables modify
        // and delete.
        std::optional<OrderRecord> now = store.record(*shownId_);
        if (now && now->removed)
            now.reset();
        showRecord(now ? &*now : nullptr);
        if (!now) {
            host_.fullRefresh(); // its rows go from the list
            return;
        }
        Q_EMIT recordChanged(*now);
        host_.mapRefresh();
        return;
    }
    // On success the id is dropped before accept, the old bin is coloured green, and the full
    // refresh runs once the dialog has finished.
    shownId_.reset();
    host_.setColourWord(windowBin_, kGreen);
    accept();
    host_.fullRefresh();
}

} // namespace binview
