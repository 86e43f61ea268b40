#pragma once
// Backup and history, initialisation, printing, settings with the start-up reminder, and the
// short-term forecast chart.

#include "platform/files.h"

#include <QDate>
#include <QImage>
#include <QString>

namespace binview {

class MaintenanceHost;

// The reminder shown at the end of the main window's opening when it is switched on.
void showStartupReminder(MaintenanceHost &host);

void backupCommand(MaintenanceHost &host);        // "数据备份"
void backupHistoryCommand(MaintenanceHost &host); // "备份查看"
void initialiseCommand(MaintenanceHost &host);    // "程序初始"
void printMapCommand(MaintenanceHost &host);      // "打印库位图"
void clearForecastChart(MaintenanceHost &host);   // part of "短期预警"
// Saves the picture of the welcome page's canvas area (what the tab control shows there).
// With FileAccess::Private the picture is owner-only.
bool saveMapPicture(MaintenanceHost &host, const QString &path,
                    platform::FileAccess access = platform::FileAccess::Shared);

// Writes a picture as a bitmap file (see bitmapFileData), replacing path atomically; any thread.
bool saveBitmap(const QImage &picture, const QString &path, platform::FileAccess access = platform::FileAccess::Shared);

// The map page picture: the 767 x 509 area at (2, 8) of the tab page area, as the page in
// front shows it.
QImage mapPagePicture(MaintenanceHost &host);
// The picture as Windows bitmap file data ("BM" header), the form every picture file is saved in.
QByteArray bitmapFileData(const QImage &image);
// The backup folder's name for a day: "2009年3月1日".
QString backupFolderName(const QDate &day);

} // namespace binview
