/*
 * Lists the free bins that suggestPutaway finds for the lot in request_, read from the host's
 * query view, and lists them again whenever the units box changes. fill rebuilds the whole list
 * each time; when nothing fits it leaves one disabled row whose bin column is empty and which
 * carries the message. A double-click on a row with a bin stores that bin and accepts.
 * pickSuggestedBin runs the window modally through the host's dialog seam and gives back the bin
 * only when the window was accepted with one.
 */
#include "binview/orders/putawaywindow.h"

#include "binview/map/bins.h"
#include "binview/orders/orderhost.h"
#include "platform/seams.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace binview {

namespace {
const QString kUnitsCaption = QStringLiteral("所需库位单位：");
const QStringList kColumns = {QStringLiteral("库位"), QStringLiteral("单位"), QStringLiteral("理由")};
const QString kHint = QStringLiteral("双击一行即取用该库位。");
const QString kNoneFits = QStringLiteral("没有能放下这批货的空库位。");
const QString kClose = QStringLiteral("关闭");
} // namespace

PutawayWindow::PutawayWindow(OrderHost &host, const PutawayRequest &request, QWidget *parent)
    : QDialog(parent), host_(host), request_(request)
{
    setObjectName(QStringLiteral("建议库位窗口"));
    setWindowTitle(kSuggestBinsText);
    resize(560, 420);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(kUnitsCaption, this));
    units_ = new QSpinBox(this);
    units_->setObjectName(QStringLiteral("数字框所需单位"));
    units_->setRange(1, kCapacity);
    // A request of 0 units shows 1, and one above kCapacity shows kCapacity; the value is set
    // before the box is connected, so it does not list the bins at this point.
    units_->setValue(std::clamp(request.unitsNeeded, 1, kCapacity));
    top->addWidget(units_);
    top->addStretch();

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("列表建议库位"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels(kColumns);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 50);
    auto *hint = new QLabel(kHint, this);
    hint->setObjectName(QStringLiteral("标签建议提示"));
    auto *close = new QPushButton(kClose, this);
    close->setObjectName(QStringLiteral("按钮关闭建议"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);

    // Each new value goes into request_ before the refill, so the suggestions always match the
    // units shown in the box.
    connect(units_, &QSpinBox::valueChanged, this, [this](int units) {
        request_.unitsNeeded = units;
        fill();
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only the "none fits" row has an empty bin column, so double-clicking it leaves the
        // window open.
        if (item->text(0).isEmpty())
            return;
        chosen_ = item->text(0);
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The first listing; later ones come only from the units box.
    fill();
}

void PutawayWindow::fill()
{
    list_->clear();
    const std::vector<PutawaySuggestion> suggestions = suggestPutaway(host_.queryView(), request_);
    if (suggestions.empty()) {
        auto *none = new QTreeWidgetItem(list_, {QString(), QString(), kNoneFits});
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const PutawaySuggestion &s : suggestions)
        new QTreeWidgetItem(list_, {s.bin, QString::number(s.units), s.reason});
    // The first row, the best suggestion, starts out as the current row.
    list_->setCurrentItem(list_->topLevelItem(0));
}

std::optional<QString> pickSuggestedBin(OrderHost &host, const PutawayRequest &request, QWidget *parent)
{
    PutawayWindow window(host, request, parent);
    // Closing, escaping or accepting without a bin all give nothing.
    if (host.seams().dialogs->exec(&window) != QDialog::Accepted || window.chosenBin().isEmpty())
        return std::nullopt;
    return window.chosenBin();
}

} // namespace binview
