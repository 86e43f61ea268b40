/*
 * Lists free bins grouped by zone in a non-modal window placed beside the main window, and runs
 * the clerk's search for them. searchFreeBins asks for a unit count, parses it with unitsOfEntry,
 * checks it against what findFreeBins found, and returns both for the caller to show. Each bin
 * item keeps its bare bin text under its own role, which binOf reads back when an item is
 * double-clicked.
 */
#include "binview/orders/freebinswindow.h"

#include "binview/map/bins.h"
#include "binview/orders/listtexts.h"
#include "binview/orders/orderhost.h"
#include "binview/orders/ordertexts.h"
#include "platform/seams.h"
#include "platform/text.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace binview {

namespace {
constexpr int kBinRole = Qt::UserRole + 1;
}

FreeBinsWindow::FreeBinsWindow(const FreeBins &free, int unitsNeeded, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("查找空库位窗口"));
    setWindowTitle(listtext::kFindFreeBins);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    summary_ = new QLabel(listtext::kFreeSummary.arg(unitsNeeded).arg(free.units), this);
    summary_->setObjectName(QStringLiteral("标签空库位"));
    layout->addWidget(summary_);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("空库位列表"));
    list_->setHeaderHidden(true);
    list_->setColumnCount(1);
    list_->setExpandsOnDoubleClick(false);
    for (const FreeZone &zone : free.zones) {
        auto *zoneItem =
            new QTreeWidgetItem(list_, {listtext::kFreeZone.arg(zone.zone).arg(zone.bins.size()).arg(zone.units)});
        for (const QString &bin : zone.bins) {
            const Bin *b = findBin(bin);
            // Bins of more than one unit get the double-bin label, so the shown text cannot serve
            // as the bin name; the role keeps the name.
            const QString text = b && b->units > 1 ? listtext::kDoubleBin.arg(bin) : bin;
            auto *item = new QTreeWidgetItem(zoneItem, {text});
            item->setData(0, kBinRole, bin);
        }
    }
    list_->expandAll();
    layout->addWidget(list_);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString bin = binOf(item);
        // Zone items carry no bin, so double-clicking a zone heading emits nothing.
        if (!bin.isEmpty())
            Q_EMIT binChosen(bin);
    });
    resize(260, 360);
}

void FreeBinsWindow::placeBeside(const QWidget *main)
{
    if (!main)
        return;
    const QRect outer = main->frameGeometry();
    const QRect room = main->screen() ? main->screen()->availableGeometry() : QRect();
    const int gap = 8;
    QPoint at(outer.right() + gap, outer.top());
    // Past the screen's right edge the window goes left of main instead, but never left of the
    // screen: with a 260-wide window beside one ending at x 1800 on a 1920-wide screen, 1808 + 260
    // = 2068 exceeds 1919.
    if (room.isValid() && at.x() + width() > room.right())
        at.setX(std::max(room.left(), outer.left() - width() - gap));
    move(at);
}

QString FreeBinsWindow::binOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kBinRole).toString() : QString();
}

std::optional<int> unitsOfEntry(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    // Full-width digits and blanks are folded first, so digits typed in a Chinese input mode still
    // count; at most six digits keeps toInt within range.
    const QString folded = platform::trimBlanks(platform::foldFullWidth(text));
    if (!digits.match(folded).hasMatch())
        return std::nullopt;
    const int units = folded.toInt();
    // An entry of only zeros such as 000 matches the pattern but is refused here.
    if (units < 1)
        return std::nullopt;
    return units;
}

std::optional<FreeBinsFound> searchFreeBins(OrderHost &host, QWidget *window)
{
    platform::Dialogs &dialogs = *host.seams().dialogs;
    const std::optional<QString> entered = dialogs.input(window, listtext::kAskUnits, listtext::kFindFreeBins);
    if (!entered)
        return std::nullopt;
    const std::optional<int> units = unitsOfEntry(*entered);
    if (!units) {
        dialogs.inform(window, listtext::kBadUnits, ordertext::kNotice);
        return std::nullopt;
    }
    const FreeBins free = findFreeBins(host.queryView());
    if (!free.holds(*units)) {
        dialogs.inform(window, listtext::kNotEnough.arg(*units).arg(free.units), ordertext::kNotice);
        return std::nullopt;
    }
    return FreeBinsFound{free, *units};
}

} // namespace binview
