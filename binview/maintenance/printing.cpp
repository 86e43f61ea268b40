/*
 * Prints the warehouse map sheet. printMap brings the overview page to the front and waits a while
 * so it can paint. It then saves the page's picture to the map picture file and asks for a printer
 * through the seams' print dialog. Finally it draws the sheet from that file and the legend file.
 * buildPrintButton puts the button on the overview page, and the button runs the command with a
 * one-second wait.
 */
#include "binview/maintenance/printing.h"

#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "platform/seams.h"

#include <QEventLoop>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace binview {

namespace {
const QString kPrintText = QStringLiteral("打印库位图");
const QString kMapPicture = QStringLiteral("pic/pic.jpeg");
const QString kLegendPicture = QStringLiteral("pic/exl.jpg");

// Turns a box in hundredths of an inch into device units: mapBox (10, 50, 800, 510) at scale 6
// becomes (60, 300, 4800, 3060).
QRectF scaled(const QRect &box, double scale)
{
    return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
}
} // namespace

void drawMapSheet(QPainter &painter, int dotsPerInch, const QImage &map, const QImage &legend)
{
    // The sheet is laid out in hundredths of an inch, so 600 dots per inch gives a scale of 6.
    const double scale = dotsPerInch / 100.0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF title(MapSheet::titlePos.x() * scale, MapSheet::titlePos.y() * scale);
    painter.drawText(QRectF(title, QSizeF(400 * scale, 100 * scale)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     MapSheet::title);
    if (!map.isNull())
        painter.drawImage(scaled(MapSheet::mapBox, scale), map);
    if (!legend.isNull())
        painter.drawImage(scaled(MapSheet::legendBox, scale), legend);
    painter.restore();
}

QImage loadPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

void printMap(MaintenanceHost &host, int settleMilliseconds)
{
    const MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return;
    QWidget *window = panel->controls.window;
    panel->controls.tabs->setCurrentIndex(int(Page::Overview));
    // Let the page paint completely before its picture is taken.
    if (settleMilliseconds > 0) {
        // The local loop handles pending paint events until the timer quits it, so the picture
        // shows the page as painted.
        QEventLoop wait;
        QTimer::singleShot(settleMilliseconds, &wait, &QEventLoop::quit);
        wait.exec();
    }
    const QString mapPath = host.path(kMapPicture);
    // The sheet is drawn from the file just written; if it cannot be read, the picture is null and
    // drawMapSheet leaves it out.
    saveMapPicture(host, mapPath);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!host.seams().dialogs->printDialog(&printer, window))
        return;
    // Set again after the dialog, which lets the clerk change them, because the sheet's boxes
    // assume A4 portrait.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    // If the printer cannot be started, nothing is printed and no message is shown.
    if (!painter.begin(&printer))
        return;
    drawMapSheet(painter, printer.resolution(), loadPicture(mapPath), loadPicture(host.path(kLegendPicture)));
    painter.end();
}

void printMapCommand(MaintenanceHost &host)
{
    printMap(host, 1000);
}

void buildPrintButton(MaintenanceHost &host, MaintenancePanel &panel)
{
    QWidget *page = panel.controls.tabs->widget(static_cast<int>(Page::Overview));
    // The printer component has no window of its own.
    auto *printer = new QObject(page);
    printer->setObjectName(QStringLiteral("打印机"));
    panel.printButton = new QPushButton(kPrintText, page);
    panel.printButton->setObjectName(QStringLiteral("按钮打印库位图"));
    panel.printButton->setGeometry(662, 80, 100, 32);
    // The panel is the connection's context, so the slot goes with the panel; host is held by
    // reference and must outlive it.
    QObject::connect(panel.printButton, &QPushButton::clicked, &panel, [&host] { printMapCommand(host); });
}

} // namespace binview
