/*
 * Provides a non-modal entry window with three tabs for adding orders to the bin the session
 * currently points at: a single order, a batch's details, and an other-goods entry described only
 * by dates and free text. open() takes the session's bin, shows the chosen page and focuses its
 * first field, and each page's confirm button validates through complete, or through datesValid
 * and shipDateAccepted. Single and other-goods entries are appended to the host's store and
 * announced through orderStored. The batch page writes nothing to the store and only fills
 * session_.batch. The file also holds the remark-length limit and the date-box conversion that the
 * details dialog uses as well.
 */
#include "binview/orders/orderentry.h"

#include "binview/map/orderstore.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/orderlabels.h"
#include "binview/orders/orderops.h"
#include "binview/orders/ordersession.h"
#include "binview/orders/ordertexts.h"
#include "binview/orders/putawaywindow.h"
#include "platform/datebox.h"
#include "platform/dates.h"
#include "platform/seams.h"
#include "platform/text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <utility>

namespace binview {

namespace {

// The window's own texts.
const QString kDefinitionTitle = QStringLiteral("请输入订单信息");
// The window title is this prefix plus the bin set by takeBin, and kWarningPrefix does the same
// for the red warning labels.
const QString kTitlePrefix = QStringLiteral("请输入新入订单情况! 当前加入区域为:");
const QString kWarningPrefix = QStringLiteral("加入区域");
// The tabs are added in this list's order. pages[SinglePage], pages[BatchPage] and
// pages[OtherPage] in the constructor, and setCurrentIndex(page) in open, rely on those enum
// values being these indexes.
const QStringList kPageTitles = {QStringLiteral("单一库位"), QStringLiteral("批量库位"),
                                 QStringLiteral("其他(杂物或合库情况)")};
// A page's captions form one multi-line label, where the empty lines space each caption down to
// its field. The label's font size and line count therefore go together with the field y values in
// buildOrderPage.
const QString kOrderCaptions =
    QStringLiteral("订 单 号：\r\n\r\n\r\n型    号：\r\n\r\n\r\n数    量：\r\n\r\n\r\n入库日期："
                   "\r\n\r\n\r\n出货日期：\r\n\r\n\r\n\r\n\r\n备    注：");
const QString kOtherCaptions = QStringLiteral("入库日期：\r\n\r\n\r\n出货日期：\r\n\r\n\r\n\r\n\r\n备    注：");
const QString kPendingRadio = QStringLiteral("出货日期待定");
const QString kFixedRadio = QStringLiteral("出货日期已定");
const QString kConfirm = QStringLiteral("确认");
const QString kCancel = QStringLiteral("取消");

// Every field on every page shares this left edge and this width.
constexpr int kFieldX = 140;
constexpr int kFieldWidth = 190;

// Accepts ASCII 0 to 9 and the full-width digits U+FF10 to U+FF19.
bool isDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'\uFF10' && c <= u'\uFF19');
}

// Lets only "-" and the digits (full-width ones too) through as typed; control keys and pasting
// are not filtered.
class QuantityKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press. A press with Ctrl or Meta passes untouched so
    // shortcuts keep working, and non-printable text such as Backspace is not judged. One
    // printable character other than '-' or a digit rejects the whole press.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
                return false;
            for (QChar c : key->text()) {
                if (c.isPrint() && c != u'-' && !isDigit(c))
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QLineEdit *lineEdit(const QString &name, int y, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(kFieldX, y, kFieldWidth, 24);
    return edit;
}

DateBox *dateBox(const QString &name, int y, const QDate &date, QWidget *parent)
{
    auto *box = new DateBox(date, parent);
    box->setObjectName(name);
    box->setGeometry(kFieldX, y, kFieldWidth, 24);
    return box;
}

QRadioButton *radio(const QString &name, const QString &text, int x, int y, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 104, 24);
    return button;
}

// All page buttons share the row at y 315 and are 80 by 28.
QPushButton *button(const QString &name, const QString &text, int x, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, 315, 80, 28);
    return b;
}

// The label runs from x 40 to 136, just left of the fields at 140, and is 260 pixels tall to hold
// every caption line. Its transparent background and mouse transparency let it sit on the page
// without hiding or blocking anything.
QLabel *captionLabel(const QString &name, const QString &text, int y, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A small font keeps each caption line level with its field.
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setGeometry(40, y, 96, 260);
    return label;
}

// Sits at the top of the field column in bold dark red, and takeBin fills it with the bin the
// entry will go to.
QLabel *warningLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(kFieldX, 8, kFieldWidth, 24);
    label->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    return label;
}

// In both texts %1 is kRemarksMaxLength, and in kRemarksCutTip %2 is the number of characters
// taken back.
const QString kRemarksLimitTip = QStringLiteral("备注最多 %1 个字");
const QString kRemarksCutTip = QStringLiteral("备注最多 %1 个字，多出的 %2 个字没有加入");

// Takes back the part of an insertion that goes beyond the limit, and says so.
class RemarksLimit : public QObject {
public:
    // Parented to the box, so it is deleted with the box, and setRemarksText finds it as a direct
    // child by its object name.
    explicit RemarksLimit(QPlainTextEdit *box) : QObject(box), box_(box)
    {
        setObjectName(QStringLiteral("备注字数限制"));
        box->setToolTip(kRemarksLimitTip.arg(kRemarksMaxLength));
        // Remembers where the latest insertion ended and how many characters it added, for enforce
        // to read.
        connect(box->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
            insertedEnd_ = position + added;
            inserted_ = added;
        });
        connect(box, &QPlainTextEdit::textChanged, this, &RemarksLimit::enforce);
    }
    // setRemarksText sets this while replacing the whole text, so a stored text longer than the
    // limit is loaded intact.
    bool loading = false;

private:
    void enforce()
    {
        // The count is taken and reset in one step, so a later text change without a fresh
        // insertion never trims again. Deletions have nothing inserted and are never trimmed.
        const int inserted = std::exchange(inserted_, 0);
        // characterCount includes the document's closing paragraph separator, hence the minus one.
        const int length = box_->document()->characterCount() - 1;
        if (loading || inserted <= 0 || length <= kRemarksMaxLength)
            return;
        // Only what was just added goes: a longer text put in whole stays as it was.
        int from = insertedEnd_ - std::min(length - kRemarksMaxLength, inserted);
        if (from > 0 && box_->document()->characterAt(from - 1).isHighSurrogate()) // never half a character
            --from;
        QTextCursor cursor(box_->document());
        cursor.setPosition(from);
        cursor.setPosition(insertedEnd_, QTextCursor::KeepAnchor);
        const int dropped = static_cast<int>(cursor.selectedText().size());
        cursor.removeSelectedText();
        // The cursor stays where the removal happened, and a tip under the box reports the limit
        // and the count dropped. Stepping back over a surrogate pair can make that count one more
        // than the excess.
        box_->setTextCursor(cursor);
        QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())),
                           kRemarksCutTip.arg(kRemarksMaxLength).arg(dropped), box_);
    }

    QPlainTextEdit *box_;
    int insertedEnd_ = 0;
    int inserted_ = 0;
};

} // namespace

// Installs the limit as a child object owned by box, so the caller keeps nothing.
void limitRemarks(QPlainTextEdit *box)
{
    new RemarksLimit(box);
}

// Use this instead of setPlainText on a limited box, because it suspends the limit during the load
// so a longer stored text is not cut. On a box without a limit it just sets the text.
void setRemarksText(QPlainTextEdit *box, const QString &text)
{
    auto *limit = dynamic_cast<RemarksLimit *>(
        box->findChild<QObject *>(QStringLiteral("备注字数限制"), Qt::FindDirectChildrenOnly));
    if (limit)
        limit->loading = true;
    box->setPlainText(text);
    if (limit)
        limit->loading = false;
}

// Reads the box's date at midnight and converts it through the platform's date helpers into the
// store's date number, keeping only the date part.
double dateBoxValue(const QDateEdit *box)
{
    return platform::datePart(platform::dateFromDateTime(QDateTime(box->date(), QTime(0, 0))));
}

// A dialog for the window manager: it belongs to the main window (WM_TRANSIENT_FOR) and stays
// above it, without being modal, so the map can still be right-clicked while it is open.
OrderEntryWindow::OrderEntryWindow(OrderHost &host, OrderSession &session, QWidget *parent)
    : QWidget(parent, Qt::Dialog), host_(host), session_(session)
{
    setObjectName(QStringLiteral("订单加入窗口"));
    // WA_DeleteOnClose makes Qt delete the window once it has closed, so the object is not to be
    // used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kDefinitionTitle);
    setFixedSize(374, 438);

    provider_ = new QObject(this);
    provider_->setObjectName(QStringLiteral("数据库提供者加入"));

    // The tab widget fills the whole fixed-size window, and each page is a plain widget owned by
    // the tabs.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("选择夹加入"));
    tabs_->setGeometry(0, 0, 374, 438);
    QList<QWidget *> pages;
    for (const QString &title : kPageTitles) {
        auto *page = new QWidget;
        tabs_->addTab(page, title);
        pages.append(page);
    }
    // The suffix keeps the object names of the two order pages apart. Only the single page gets
    // the warning label, the suggest button and the label checkbox.
    single_ = buildOrderPage(pages[SinglePage], QStringLiteral("1"), true);
    batch_ = buildOrderPage(pages[BatchPage], QString(), false);
    buildOtherPage(pages[OtherPage]);

    connect(single_.confirm, &QPushButton::clicked, this, &OrderEntryWindow::confirmSingle);
    connect(batch_.confirm, &QPushButton::clicked, this, &OrderEntryWindow::confirmBatch);
    // Cancel on either order page just closes the window, which then deletes itself.
    for (QPushButton *cancel : {single_.cancel, batch_.cancel})
        connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

OrderEntryWindow::OrderPage OrderEntryWindow::buildOrderPage(QWidget *page, const QString &suffix, bool withWarning)
{
    const QDate today = host_.seams().clock->now().date();
    OrderPage p;
    captionLabel(QStringLiteral("透明标签加入") + suffix, kOrderCaptions, 45, page);
    p.orderNo = lineEdit(QStringLiteral("编辑框输入订单号") + suffix, 41, page);
    p.model = lineEdit(QStringLiteral("编辑框输入型号") + suffix, 77, page);
    p.quantity = lineEdit(QStringLiteral("编辑框输入数量") + suffix, 121, page);
    // The filter is parented to the edit, so it lives exactly as long as the field.
    p.quantity->installEventFilter(new QuantityKeyFilter(p.quantity));
    // No input method either: its composed text would pass the key filter.
    p.quantity->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Full-width digits (a keyboard set to full width) are taken as the digits they are.
    QLineEdit *quantity = p.quantity;
    // textEdited fires only for the clerk's own edits, so the setText here does not trigger this
    // lambda again. The cursor position is put back afterwards.
    connect(quantity, &QLineEdit::textEdited, quantity, [quantity](const QString &text) {
        const QString folded = platform::foldFullWidth(text);
        if (folded != text) {
            const int at = quantity->cursorPosition();
            quantity->setText(folded);
            quantity->setCursorPosition(at);
        }
    });
    p.dateIn = dateBox(QStringLiteral("日期框入库时间") + suffix, 165, today, page);
    p.pending = radio(QStringLiteral("单选框待定") + suffix, kPendingRadio, kFieldX, 201, page);
    p.fixed = radio(QStringLiteral("单选框已定") + suffix, kFixedRadio, kFieldX + 104, 201, page);
    p.pending->setChecked(true);
    p.shipDate = dateBox(QStringLiteral("日期框出货时间") + suffix, 231, today, page);
    p.remarks = new QPlainTextEdit(page);
    p.remarks->setObjectName(QStringLiteral("编辑框输入备注") + suffix);
    p.remarks->setGeometry(kFieldX, 257, kFieldWidth, 48);
    p.remarks->setTabChangesFocus(true);
    limitRemarks(p.remarks);
    p.confirm = button(QStringLiteral("按钮确认输入新") + suffix, kConfirm, kFieldX, page);
    p.cancel = button(QStringLiteral("按钮取消输入新") + suffix, kCancel, kFieldX + 110, page);
    // batch_ leaves warning and printLabel null, which is why takeBin and confirmSingle touch only
    // single_'s.
    if (withWarning) {
        p.warning = warningLabel(QStringLiteral("标签加入警告") + suffix, page);
        addSuggestButton(page, suffix, false);
        p.printLabel = new QCheckBox(kOrderLabelText, page);
        p.printLabel->setObjectName(QStringLiteral("选择框打印订单标签") + suffix);
        p.printLabel->setGeometry(kFieldX, 350, kFieldWidth, 24);
    }
    return p;
}

void OrderEntryWindow::buildOtherPage(QWidget *page)
{
    const QDate today = host_.seams().clock->now().date();
    captionLabel(QStringLiteral("透明标签加入其他"), kOtherCaptions, 45, page);
    otherDateIn_ = dateBox(QStringLiteral("日期框入库时间其他"), 41, today, page);
    otherPending_ = radio(QStringLiteral("单选框待定其他"), kPendingRadio, kFieldX, 77, page);
    otherFixed_ = radio(QStringLiteral("单选框已定其他"), kFixedRadio, kFieldX + 104, 77, page);
    otherPending_->setChecked(true);
    otherShipDate_ = dateBox(QStringLiteral("日期框出货时间其他"), 105, today, page);
    otherDetails_ = new QPlainTextEdit(page);
    otherDetails_->setObjectName(QStringLiteral("编辑框输入详情"));
    otherDetails_->setGeometry(kFieldX, 141, kFieldWidth, 111);
    otherDetails_->setTabChangesFocus(true);
    limitRemarks(otherDetails_);
    auto *confirm = button(QStringLiteral("按钮确认输入新其他"), kConfirm, kFieldX, page);
    auto *cancel = button(QStringLiteral("按钮取消输入新其他"), kCancel, kFieldX + 110, page);
    // takeBin keeps this other-goods label and single_'s warning showing the same bin.
    otherWarning_ = warningLabel(QStringLiteral("标签加入警告"), page);
    addSuggestButton(page, QStringLiteral("其他"), true);
    connect(confirm, &QPushButton::clicked, this, &OrderEntryWindow::confirmOther);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

// The lambda reads single_ only when clicked. By then the constructor has assigned single_, even
// though this function runs while single_ is still being built.
void OrderEntryWindow::addSuggestButton(QWidget *page, const QString &suffix, bool otherGoods)
{
    auto *suggest = new QPushButton(kSuggestBinsText, page);
    suggest->setObjectName(QStringLiteral("按钮建议库位") + suffix);
    suggest->setGeometry(40, 6, 90, 28);
    // The request carries the order number (none for other goods) and the ship date chosen on that
    // page. A picked bin replaces the window's bin, not the session's.
    connect(suggest, &QPushButton::clicked, this, [this, otherGoods] {
        PutawayRequest lot;
        lot.orderNo = otherGoods ? QString() : single_.orderNo->text();
        lot.shipDate =
            otherGoods ? shipDateOf(otherFixed_, otherShipDate_) : shipDateOf(single_.fixed, single_.shipDate);
        if (const std::optional<QString> bin = pickSuggestedBin(host_, lot, this))
            takeBin(*bin);
    });
}

void OrderEntryWindow::takeBin(const QString &bin)
{
    // bin_ is what confirmSingle and confirmOther store as the new order's bin.
    bin_ = bin;
    setWindowTitle(kTitlePrefix + bin);
    single_.warning->setText(kWarningPrefix + bin);
    otherWarning_->setText(kWarningPrefix + bin);
}

void OrderEntryWindow::open(Page page)
{
    // Each open resets the window's bin to the session's current one, dropping any suggestion
    // taken earlier.
    takeBin(session_.currentBin);
    tabs_->setCurrentIndex(page);
    // The window is centred only when it is not already shown, so reopening a visible window
    // leaves it where the clerk moved it.
    if (!isVisible() && parentWidget()) {
        // Over the middle of the main window, as the program's dialogs open.
        const QRect over = parentWidget()->window()->geometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    // The clerk types straight away into the page's first box.
    QWidget *first = page == SinglePage  ? static_cast<QWidget *>(single_.orderNo)
                     : page == BatchPage ? static_cast<QWidget *>(batch_.orderNo)
                                         : static_cast<QWidget *>(otherDetails_);
    first->setFocus();
}

void OrderEntryWindow::closeEvent(QCloseEvent *event)
{
    // closing_ records that a close is under way before the base handler runs.
    closing_ = true;
    QWidget::closeEvent(event);
}

void OrderEntryWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window as "取消" does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows a warning and returns false at the first failed check. The date checks run only after the
// text fields pass, and shipDateAccepted may ask the clerk.
bool OrderEntryWindow::complete(const OrderPage &page)
{
    // A text of blanks only is no order number or model either.
    if (isBlank(page.orderNo->text()) || isBlank(page.model->text()) || page.quantity->text().isEmpty()) {
        host_.seams().dialogs->warn(this, ordertext::kIncomplete, ordertext::kWarning);
        return false;
    }
    if (!typedQuantity(page.quantity->text())) {
        host_.seams().dialogs->warn(this, ordertext::kBadQuantity, ordertext::kWarning);
        page.quantity->setFocus();
        page.quantity->selectAll();
        return false;
    }
    return datesValid(page.dateIn, page.fixed, page.shipDate) &&
           shipDateAccepted(dateBoxValue(page.dateIn), shipDateOf(page.fixed, page.shipDate));
}

// The ship date box is checked only when its fixed radio is chosen, and the first box that
// commitOrSay rejects stops the check.
bool OrderEntryWindow::datesValid(DateBox *dateIn, const QRadioButton *fixed, DateBox *shipDate)
{
    const std::pair<DateBox *, QString> boxes[] = {
        {dateIn, ordertext::kDateInCaption}, {fixed->isChecked() ? shipDate : nullptr, ordertext::kShipDateCaption}};
    for (const auto &[box, caption] : boxes) {
        if (box && !box->commitOrSay(*host_.seams().dialogs, caption))
            return false;
    }
    return true;
}

// An empty ship date means pending and is always accepted, and so is an equal or later date. An
// earlier ship date needs an Ok answer.
bool OrderEntryWindow::shipDateAccepted(double dateIn, double shipDate)
{
    if (shipDate == platform::kEmptyDate || shipDate >= dateIn)
        return true;
    return host_.seams().dialogs->ask(this, ordertext::kAskShipBeforeIn, ordertext::kNotice) == platform::Answer::Ok;
}

// Called before each write, and it also puts the store path on provider_'s "path" property.
void OrderEntryWindow::openStore()
{
    provider_->setProperty("path", host_.storePath());
    host_.store().open(host_.storePath());
}

double OrderEntryWindow::shipDateOf(const QRadioButton *fixed, const QDateEdit *box) const
{
    return fixed->isChecked() ? dateBoxValue(box) : platform::kEmptyDate;
}

void OrderEntryWindow::confirmSingle()
{
    if (!complete(single_))
        return;
    openStore();
    NewOrder order;
    order.orderNo = single_.orderNo->text();
    order.bin = bin_;
    order.model = single_.model->text();
    order.quantity = typedQuantity(single_.quantity->text()).value_or(0);
    order.dateIn = dateBoxValue(single_.dateIn);
    order.shipDate = shipDateOf(single_.fixed, single_.shipDate);
    order.remarks = single_.remarks->toPlainText();
    // appendOrder fills id with the new record's id, which orderStored and the label printing then
    // receive.
    qint64 id = 0;
    // A bin holds several orders: no test of the bin here.
    if (!appendOrder(host_.store(), order, &id)) {
        // Nothing was stored: the batch, the bin and the window stay as they were.
        host_.seams().dialogs->alarm(this, ordertext::kAddFailed.arg(host_.store().errorText()), ordertext::kWarning);
        return;
    }
    // The stored values are copied into session_.batch, and the text fields are then cleared, so
    // quantity and both dates from this order stay behind.
    BatchOrder &batch = session_.batch;
    batch.orderNo = order.orderNo;
    batch.model = order.model;
    batch.quantity = *order.quantity;
    batch.dateIn = order.dateIn;
    batch.shipDate = *order.shipDate;
    batch.remarks = order.remarks;
    // A single entry ends any batch in progress.
    batch.orderNo.clear();
    batch.model.clear();
    batch.remarks.clear();
    // With the session's bin cleared, the next open starts with no bin.
    session_.currentBin.clear();
    Q_EMIT orderStored(id);
    host_.mapRefresh();
    host_.seams().dialogs->inform(this, ordertext::kAddedContinue, ordertext::kNotice);
    // The label is printed after the success message and before the window closes.
    if (single_.printLabel->isChecked())
        printOrderLabel(host_, id, this);
    close();
}

// Writes nothing to the store: the page's values go into session_.batch, and the window closes.
void OrderEntryWindow::confirmBatch()
{
    if (!complete(batch_))
        return;
    openStore();
    BatchOrder &batch = session_.batch;
    batch.orderNo = batch_.orderNo->text();
    batch.model = batch_.model->text();
    batch.quantity = typedQuantity(batch_.quantity->text()).value_or(0);
    batch.dateIn = dateBoxValue(batch_.dateIn);
    batch.shipDate = shipDateOf(batch_.fixed, batch_.shipDate);
    batch.remarks = batch_.remarks->toPlainText();
    close();
    // The message is parented to the parent widget because this window has already been closed.
    host_.seams().dialogs->inform(parentWidget(), ordertext::kPickFreeBins, ordertext::kNotice);
}

void OrderEntryWindow::confirmOther()
{
    // Other goods need only the details text, and an empty box warns.
    const QString details = otherDetails_->toPlainText();
    if (details.isEmpty()) {
        host_.seams().dialogs->warn(this, ordertext::kIncomplete, ordertext::kWarning);
        return;
    }
    if (!datesValid(otherDateIn_, otherFixed_, otherShipDate_) ||
        !shipDateAccepted(dateBoxValue(otherDateIn_), shipDateOf(otherFixed_, otherShipDate_)))
        return;
    openStore();
    const double dateIn = dateBoxValue(otherDateIn_);
    // Before anything is written, the question repeats the details and the date in as text. Any
    // answer but Ok writes nothing.
    const QString question = ordertext::kAskAddPrefix + QStringLiteral("备注:") + details +
                             QStringLiteral("\r\n入库日期:") + platform::dateToText(dateIn);
    const platform::Answer answer = host_.seams().dialogs->ask(this, question, ordertext::kAskAdd);
    if (answer == platform::Answer::Ok) {
        NewOrder order;
        // kOtherGoodsOrderNo marks the record as other goods, and the details dialog keys on it to
        // lock the order fields.
        order.orderNo = kOtherGoodsOrderNo;
        order.bin = bin_;
        order.model = kOtherGoodsModel;
        order.dateIn = dateIn;
        // With the pending radio chosen, shipDate is left unset.
        if (otherFixed_->isChecked())
            order.shipDate = dateBoxValue(otherShipDate_);
        order.remarks = details;
        qint64 id = 0;
        if (!appendOrder(host_.store(), order, &id)) {
            host_.seams().dialogs->alarm(this, ordertext::kAddFailed.arg(host_.store().errorText()),
                                         ordertext::kWarning);
            return;
        }
        Q_EMIT orderStored(id);
        host_.seams().dialogs->inform(this, ordertext::kAdded, ordertext::kNotice);
        close();
    }
    // The map is refreshed on every path past validation, including when the clerk declines, but
    // not after a failed append.
    host_.mapRefresh();
}

} // namespace binview
