/*
 * Shows the operation history of the order store in a table filtered by date range, bin, order
 * number and user, and exports the filtered entries to Excel or CSV. The constructor builds the
 * filters, the model and the export buttons, then runs a first search. search() commits the date
 * boxes and hands filter() to the model, whose row and reset signals refresh the count line.
 * Export takes the filter the model last applied, not what the boxes show now, and writes through
 * its own connection to the store file inside runExport.
 */
#include "binview/orders/historywindow.h"

#include "binview/map/orderstore.h"
#include "binview/orders/listtexts.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/ordertexts.h"
#include "platform/datebox.h"
#include "platform/files.h"
#include "platform/recordfile.h"
#include "platform/seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace binview {

namespace {

const QString kTitle = QStringLiteral("操作记录");
const QString kByDate = QStringLiteral("日期");
const QString kUntil = QStringLiteral("至");
const QString kFromCaption = QStringLiteral("起始日期");
const QString kToCaption = QStringLiteral("截止日期");
const QString kBin = QStringLiteral("库位");
const QString kOrderNo = QStringLiteral("订单号");
const QString kUser = QStringLiteral("用户");
const QString kSearch = QStringLiteral("查询");
const QString kShown = QStringLiteral("已显示%1条");
const QString kShownMore = QStringLiteral("已显示%1条，向下滚动显示更多");
const QString kReadFailed = QStringLiteral("操作记录无法读取：%1");
const QString kExported = QStringLiteral("导出成功！共%1条记录。\r\n%2");
const QString kSheets = QStringLiteral("\r\n一个工作表放不下全部记录，已依次分在%1个工作表中。");
const QString kExporting = QStringLiteral("正在导出操作记录……");
const QString kStoreUnreadable = QStringLiteral("无法打开订单数据");

} // namespace

HistoryWindow::HistoryWindow(OrderHost &host, QWidget *parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("操作记录窗口"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildFilters());

    model_ = new HistoryModel(this);
    OrderStore *store = &host_.store();
    // The model is given a function, not a connection, so it fetches the store's database whenever
    // it reads.
    model_->setDatabase([store] { return store->database(); });
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("表格操作记录"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(view_);
    // Rows appended by fetching more and a reset by a new filter both rewrite the count line.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &HistoryWindow::showCount);
    connect(model_, &QAbstractItemModel::modelReset, this, &HistoryWindow::showCount);

    auto *bottom = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("标签记录条数"));
    bottom->addWidget(count_, 1);
    auto *xlsx = new QPushButton(listtext::kExportXlsx, this);
    xlsx->setObjectName(QStringLiteral("按钮记录导出Excel"));
    auto *csv = new QPushButton(listtext::kExportCsv, this);
    csv->setObjectName(QStringLiteral("按钮记录导出CSV"));
    for (QPushButton *b : {xlsx, csv}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(xlsx, &QPushButton::clicked, this, [this] { exportTo(ExportFormat::Xlsx); });
    connect(csv, &QPushButton::clicked, this, [this] { exportTo(ExportFormat::Csv); });
    layout->addLayout(bottom);

    resize(1040, 520);
    this->search();
    view_->setColumnWidth(0, 140);
    view_->setColumnWidth(1, 70);
    view_->setColumnWidth(2, 70);
    view_->setColumnWidth(3, 110);
    view_->setColumnWidth(4, 80);
}

QHBoxLayout *HistoryWindow::buildFilters()
{
    auto *filters = new QHBoxLayout;
    const QDate today = host_.seams().clock->now().date();
    byDate_ = new QCheckBox(kByDate, this);
    byDate_->setObjectName(QStringLiteral("复选框记录日期"));
    // The range starts thirty days before the clock's date and ends on it; both boxes stay
    // disabled until the date box is ticked.
    from_ = new platform::DateBox(today.addDays(-30), this, QStringLiteral("yyyy-MM-dd"));
    from_->setObjectName(QStringLiteral("日期框记录起"));
    to_ = new platform::DateBox(today, this, QStringLiteral("yyyy-MM-dd"));
    to_->setObjectName(QStringLiteral("日期框记录止"));
    for (QDateEdit *box : {from_, to_}) {
        box->setEnabled(false);
        connect(byDate_, &QCheckBox::toggled, box, &QWidget::setEnabled);
    }
    auto lineEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(name));
        connect(edit, &QLineEdit::returnPressed, this, &HistoryWindow::search);
        return edit;
    };
    bin_ = lineEdit("编辑框记录库位");
    bin_->setMaximumWidth(60);
    orderNo_ = lineEdit("编辑框记录订单号");
    // The users to pick from: those of the user file and those found in the history; any other
    // name may still be typed.
    user_ = new QComboBox(this);
    user_->setObjectName(QStringLiteral("组合框记录用户"));
    user_->setEditable(true);
    user_->setInsertPolicy(QComboBox::NoInsert);
    user_->setMinimumContentsLength(8);
    // An empty first entry makes the user box start blank.
    user_->addItem(QString());
    user_->addItems(knownUsers());
    connect(user_->lineEdit(), &QLineEdit::returnPressed, this, &HistoryWindow::search);
    auto *search = new QPushButton(kSearch, this);
    search->setObjectName(QStringLiteral("按钮记录查询"));
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &HistoryWindow::search);
    filters->addWidget(byDate_);
    filters->addWidget(from_);
    filters->addWidget(new QLabel(kUntil, this));
    filters->addWidget(to_);
    filters->addWidget(new QLabel(kBin, this));
    filters->addWidget(bin_);
    filters->addWidget(new QLabel(kOrderNo, this));
    filters->addWidget(orderNo_);
    filters->addWidget(new QLabel(kUser, this));
    filters->addWidget(user_);
    filters->addWidget(search);
    return filters;
}

HistoryFilter HistoryWindow::filter() const
{
    HistoryFilter f;
    // Dates enter the filter only while the date box is ticked; otherwise from and to keep
    // HistoryFilter's defaults.
    if (byDate_->isChecked()) {
        f.from = from_->date();
        f.to = to_->date();
    }
    f.bin = bin_->text().trimmed();
    f.orderNo = orderNo_->text().trimmed();
    f.user = user_->currentText().trimmed();
    return f;
}

QStringList HistoryWindow::knownUsers() const
{
    // The user file's names come first, then the logged-in user, then those found in the history;
    // empty names are dropped and only the first of each duplicate stays.
    QStringList users = host_.userNames();
    users.append(host_.loggedInUser());
    users.append(historyUsers(host_.store().database()));
    users.removeAll(QString());
    users.removeDuplicates();
    return users;
}

void HistoryWindow::search()
{
    // Each date box must take its typed text first; the first one that refuses stops the search,
    // leaving the model's filter as it was.
    if (byDate_->isChecked()) {
        const std::pair<platform::DateBox *, QString> boxes[] = {{from_, kFromCaption}, {to_, kToCaption}};
        for (const auto &[box, caption] : boxes) {
            if (!box->commitOrSay(*host_.seams().dialogs, caption))
                return;
        }
    }
    model_->setFilter(filter());
}

void HistoryWindow::showCount()
{
    // A read error replaces the count.
    if (!model_->errorText().isEmpty()) {
        count_->setText(kReadFailed.arg(model_->errorText()));
        return;
    }
    // While the model can fetch more rows, the line tells the clerk to scroll for them.
    count_->setText((model_->canFetchMore() ? kShownMore : kShown).arg(model_->rowCount()));
}

void HistoryWindow::exportTo(ExportFormat format)
{
    platform::Dialogs &dialogs = *host_.seams().dialogs;
    const QString path = askExportPath(dialogs, this, format, kTitle);
    // An empty path ends the export without a message.
    if (path.isEmpty())
        return;
    const ExportOutcome outcome = writeExport(format, path);
    if (outcome.cancelled)
        return; // the clerk's own choice: the file is as it was, nothing to say
    if (!outcome.ok) {
        dialogs.alarm(this, listtext::kExportFailed.arg(outcome.error), ordertext::kWarning);
        return;
    }
    // The message names the rows written and the path in the platform's separators, adds the sheet
    // count when the rows spread over more than one sheet, and appends any note on cut cells.
    QString text = kExported.arg(outcome.rows).arg(QDir::toNativeSeparators(path));
    if (outcome.sheets > 1)
        text += kSheets.arg(outcome.sheets);
    dialogs.inform(this, text + cutCellNote(outcome.cutCells), ordertext::kNotice);
}

ExportOutcome HistoryWindow::writeExport(ExportFormat format, const QString &path)
{
    // Every entry the filter lets through, not only the pages read so far, read and written a
    // chunk at a time on a thread of its own, through a connection of its own to the store,
    // while the progress window keeps the program answering and takes no second command.
    const QString storePath = host_.storePath();
    // This is the filter last given to the model, so the file holds what the table was searched
    // for even if the boxes were edited since.
    const HistoryFilter filter = model_->filter();
    ExportOptions options;
    options.sheetRows = sheetRows_;
    // The history is as private as the store it comes from.
    options.access = platform::accessLike(storePath);
    return runExport(*host_.seams().dialogs, this, kTitle, kExporting, [&](const ExportProgress &progress) {
        ExportOutcome outcome;
        // The export opens its own record file on the store's path rather than using the window's
        // connection; if the open fails, the export ends with the file's error text or a plain
        // unreadable-store message.
        platform::RecordFile file(OrderStore::kApplicationId);
        if (file.open(storePath) != platform::RecordFile::Status::Open) {
            outcome.error = file.errorText().isEmpty() ? kStoreUnreadable : file.errorText();
            return outcome;
        }
        // The count is taken first so progress can be shown against a total; a negative count
        // means the query failed, with outcome.error passed in for the reason.
        const qint64 total = historyCount(file.database(), filter, &outcome.error);
        if (total < 0)
            return outcome;
        // Each progress step reports the rows written against that total, and its return value
        // passes back to the exporter.
        options.progress = [&progress, total](qint64 rows) { return progress(rows, total); };
        // The source reads through this thread's own file, not the model's database.
        const ExportSource source = historyExportSource([&file] { return file.database(); }, filter);
        return format == ExportFormat::Xlsx ? exportXlsx(source, path, options) : exportCsv(source, path, options);
    });
}

} // namespace binview
