/*
 * Builds the window that makes bin labels and draws each label. The window lists every bin from
 * the catalogue; chosenBins turns the radio buttons and the list's selection into codes. Print and
 * save-as-PDF both get the codes through binsOrSay, which warns and returns nothing when there are
 * none. Both hand the chosen sheet layout and a callback to the platform's sheet painter, which
 * calls drawBinLabel once per label with that label's index and cell. The dialog runs modally from
 * binLabelsCommand and lives only for that call.
 */
#include "binview/maintenance/labels.h"

#include "binview/maintenance/maintenancehost.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "platform/barcode.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace binview {

namespace {
const QString kAllBins = QStringLiteral("全部库位");
const QString kPickedBins = QStringLiteral("选定的库位");
const QString kLayoutCaption = QStringLiteral("每页标签：");
const QString kPrint = QStringLiteral("打印");
const QString kSavePdf = QStringLiteral("保存为PDF");
const QString kClose = QStringLiteral("关闭");
const QString kNonePicked = QStringLiteral("请先在列表中选定要打印标签的库位！");
const QString kSaveCaption = QStringLiteral("保存库位标签");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
const QString kSaved = QStringLiteral("库位标签已保存：%1");
const QString kNotSaved = QStringLiteral("库位标签未能保存：%1");
const QString kPrinted = QStringLiteral("已打印%1张库位标签");
const QString kPrintFailed = QStringLiteral("打印机无法打印库位标签。");
const QString kZoneText = QStringLiteral("%1区");

// The largest bold font, up to maxHeight pixels high, in which text fits width.
QFont fittingFont(const QFont &base, const QString &text, double width, double maxHeight)
{
    // The font starts bold at the full height allowed and is shrunk only when the text is too
    // wide, never enlarged.
    QFont font = base;
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(maxHeight)));
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance > width)
        font.setPixelSize(std::max(1, static_cast<int>(maxHeight * width / advance)));
    return font;
}
} // namespace

void drawBinLabel(QPainter &painter, const QRectF &cell, const QString &code)
{
    // The padding is 6 % of the cell's shorter side. For a 200 x 100 cell it is 6, leaving an
    // inner area of 188 x 88.
    const double pad = std::min(cell.width(), cell.height()) * 0.06;
    const QRectF inner = cell.adjusted(pad, pad, -pad, -pad);
    // The QR square takes at most 40 % of the inner width and never more than its height. With 188
    // x 88 that is min(88, 75.2) = 75.2, set against the right edge and centred vertically.
    const double qrSide = std::min(inner.height(), inner.width() * 0.4);
    const QRectF qr(inner.right() - qrSide, inner.top() + (inner.height() - qrSide) / 2, qrSide, qrSide);
    // The text and the linear barcode share what remains on the left, less one pad as a gap before
    // the QR code: 188 - 75.2 - 6 = 106.8 wide.
    const QRectF left(inner.left(), inner.top(), inner.width() - qrSide - pad, inner.height());

    painter.setPen(Qt::black);
    // The left column is split top to bottom: 42 % for the code, 20 % for the zone, a 4 % gap, and
    // the last 34 % for the Code 128 bars.
    const QRectF codeBox(left.left(), left.top(), left.width(), left.height() * 0.42);
    painter.setFont(fittingFont(painter.font(), code, codeBox.width(), codeBox.height() * 0.9));
    painter.drawText(codeBox, Qt::AlignLeft | Qt::AlignVCenter, code);
    const QRectF zoneBox(left.left(), codeBox.bottom(), left.width(), left.height() * 0.2);
    const Bin *bin = findBin(code);
    QFont zoneFont = painter.font();
    zoneFont.setBold(false);
    zoneFont.setPixelSize(std::max(1, static_cast<int>(zoneBox.height() * 0.75)));
    painter.setFont(zoneFont);
    // A code not found in the catalogue still gets a zone line: its first character stands in for
    // the zone.
    painter.drawText(zoneBox, Qt::AlignLeft | Qt::AlignVCenter, kZoneText.arg(bin ? QString(bin->zone) : code.left(1)));
    const QRectF bars(left.left(), zoneBox.bottom() + left.height() * 0.04, left.width(),
                      left.bottom() - zoneBox.bottom() - left.height() * 0.04);
    platform::drawBarcode(painter, bars, platform::Symbology::Code128, code);
    platform::drawBarcode(painter, qr, platform::Symbology::QrCode, code);
}

BinLabelsWindow::BinLabelsWindow(MaintenanceHost &host, QWidget *parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("库位标签窗口"));
    setWindowTitle(kBinLabelsText);
    auto *grid = new QGridLayout(this);
    all_ = new QRadioButton(kAllBins, this);
    all_->setObjectName(QStringLiteral("单选框全部库位"));
    picked_ = new QRadioButton(kPickedBins, this);
    picked_->setObjectName(QStringLiteral("单选框选定库位"));
    // The window opens with every bin chosen, so printing at once needs no selection.
    all_->setChecked(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("列表库位"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::LeftToRight);
    list_->setResizeMode(QListView::Adjust);
    // The fixed grid cell lays the codes out as a compact wrapping block in icon mode.
    list_->setGridSize(QSize(48, 26));
    list_->setMinimumSize(420, 220);
    for (const Bin &bin : bins())
        list_->addItem(bin.code);
    // Picking a bin is choosing the picked bins.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        // Only a non-empty selection switches the choice. Clearing the selection leaves "选定的库位"
        // checked with nothing picked, which chosenBins then reports as empty.
        if (!list_->selectedItems().isEmpty())
            picked_->setChecked(true);
    });
    layouts_ = new QComboBox(this);
    layouts_->setObjectName(QStringLiteral("下拉框版式"));
    for (const platform::LabelLayout &l : platform::labelLayouts())
        layouts_->addItem(l.name());
    auto *print = new QPushButton(kPrint, this);
    print->setObjectName(QStringLiteral("按钮打印标签"));
    auto *pdf = new QPushButton(kSavePdf, this);
    pdf->setObjectName(QStringLiteral("按钮保存标签PDF"));
    auto *close = new QPushButton(kClose, this);
    close->setObjectName(QStringLiteral("按钮关闭标签"));
    connect(print, &QPushButton::clicked, this, &BinLabelsWindow::print);
    connect(pdf, &QPushButton::clicked, this, &BinLabelsWindow::saveAsPdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *choice = new QHBoxLayout;
    choice->addWidget(all_);
    choice->addWidget(picked_);
    choice->addStretch();
    choice->addWidget(new QLabel(kLayoutCaption, this));
    choice->addWidget(layouts_);
    grid->addLayout(choice, 0, 0, 1, 4);
    grid->addWidget(list_, 1, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->addWidget(print, 2, 1);
    grid->addWidget(pdf, 2, 2);
    grid->addWidget(close, 2, 3);
}

QStringList BinLabelsWindow::chosenBins() const
{
    QStringList codes;
    for (int i = 0; i < list_->count(); ++i) {
        // Codes come in list order, which is the catalogue order of bins().
        if (all_->isChecked() || list_->item(i)->isSelected())
            codes << list_->item(i)->text();
    }
    return codes;
}

platform::LabelLayout BinLabelsWindow::layout() const
{
    // An index outside the layouts, such as -1 when the box has no current item, falls back to the
    // first layout.
    return platform::labelLayouts().value(layouts_->currentIndex(), platform::labelLayouts().front());
}

QStringList BinLabelsWindow::binsOrSay()
{
    const QStringList codes = chosenBins();
    if (codes.isEmpty())
        host_.seams().dialogs->warn(this, kNonePicked);
    return codes;
}

void BinLabelsWindow::print()
{
    const QStringList codes = binsOrSay();
    if (codes.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The printer is prepared before the dialog so the dialog shows those settings. It is prepared
    // again afterwards, because the dialog may have changed them.
    platform::prepareLabelPrinter(printer);
    if (!host_.seams().dialogs->printDialog(&printer, this))
        return;
    platform::prepareLabelPrinter(printer);
    const bool ok =
        platform::paintLabelSheets(printer, layout(), int(codes.size()),
                                   [&](QPainter &p, int i, const QRectF &cell) { drawBinLabel(p, cell, codes[i]); });
    if (ok)
        host_.showStatus(kPrinted.arg(codes.size()));
    else
        host_.seams().dialogs->warn(this, kPrintFailed);
}

void BinLabelsWindow::saveAsPdf()
{
    const QStringList codes = binsOrSay();
    if (codes.isEmpty())
        return;
    // The suggested name is the command's own title with ".pdf", in the program's folder. An empty
    // result means the clerk cancelled.
    const QString path = host_.seams().dialogs->saveFileName(
        this, kSaveCaption, host_.path(kBinLabelsText + QStringLiteral(".pdf")), kPdfFilter, QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    QString error;
    if (platform::writeLabelPdf(
            path, kBinLabelsText, layout(), int(codes.size()),
            [&](QPainter &p, int i, const QRectF &cell) { drawBinLabel(p, cell, codes[i]); }, &error))
        host_.showStatus(kSaved.arg(QFileInfo(path).fileName()));
    else
        host_.seams().dialogs->warn(this, kNotSaved.arg(error));
}

void binLabelsCommand(MaintenanceHost &host)
{
    // The window lives on the stack, so it is destroyed as soon as the modal run returns.
    BinLabelsWindow window(host, maintenanceWindow(host));
    host.seams().dialogs->exec(&window);
}

} // namespace binview
