#include "binview/maintenance/maintenance.h"

#include "binview/maintenance/maintenancepanel.h"
#include "platform/dates.h"
#include "platform/files.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

namespace binview {

namespace {
const QString kPanelName = QStringLiteral("维护部件");
const QSize kPictureSize(767, 509);
const QPoint kPictureOffset(2, 8);
} // namespace

MaintenancePanel::MaintenancePanel(MaintenanceHost &host, MaintenanceControls controls_, QObject *parent)
    : QObject(parent), controls(std::move(controls_))
{
    setObjectName(kPanelName);
    buildPrintButton(host, *this);
    buildForecastPage(host, *this);
    buildSettingsPage(host, *this);
}

QWidget *maintenanceWindow(MaintenanceHost &host)
{
    const MaintenancePanel *panel = host.maintenancePanel();
    return panel ? panel->controls.window : nullptr;
}

QString backupFolderName(const QDate &day)
{
    return platform::dateToText(platform::dateFromDateTime(QDateTime(day, QTime(0, 0))));
}

QImage mapPagePicture(MaintenanceHost &host)
{
    const MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return {};
    QWidget *page = panel->controls.tabs->currentWidget();
    QImage picture(kPictureSize, QImage::Format_RGB32);
    picture.fill(page->palette().color(QPalette::Window));
    // The map and its figures only: the page's own controls (the print button, the date box
    // and its caption) are left out of the picture.
    QList<QWidget *> controls;
    for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(page) && (qobject_cast<QAbstractButton *>(child) ||
                                         qobject_cast<QAbstractSpinBox *>(child) || qobject_cast<QLabel *>(child)))
            controls.append(child);
    }
    for (QWidget *control : controls)
        control->hide();
    // A rendering of the widgets rather than a copy of the screen: it does not depend on what
    // other windows cover, and works without a display. Drawn straight into the picture: no
    // second image of the page's size meanwhile.
    // The picture is of the page at its default size, whatever the window's size.
    const QTransform scale = panel->controls.pageScale ? panel->controls.pageScale() : QTransform();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(1 / scale.m11(), 1 / scale.m22()); // the region's corner is drawn at the picture's
    page->render(&painter, QPoint(), QRegion(scale.mapRect(QRect(kPictureOffset, kPictureSize))));
    painter.end();
    for (QWidget *control : controls)
        control->show();
    return picture;
}

namespace {

bool writeBitmap(const QImage &image, QIODevice &out)
{
    return image.convertToFormat(QImage::Format_RGB32).save(&out, "BMP");
}

} // namespace

QByteArray bitmapFileData(const QImage &image)
{
    QByteArray data;
    // The whole file at once (header and 32-bit rows at most): the buffer never grows by
    // doubling to twice the picture.
    data.reserve(qsizetype(1024) + qsizetype(image.width()) * image.height() * 4);
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!writeBitmap(image, buffer))
        return {};
    return data;
}

bool saveMapPicture(MaintenanceHost &host, const QString &path, platform::FileAccess access)
{
    return saveBitmap(mapPagePicture(host), path, access);
}

bool saveBitmap(const QImage &picture, const QString &path, platform::FileAccess access)
{
    if (picture.isNull())
        return false;
    // Straight into the file: no copy of the picture's size meanwhile.
    return platform::writeFileAtomicWith(
        path, [&picture](QIODevice &out) { return writeBitmap(picture, out); }, nullptr, access);
}

} // namespace binview
