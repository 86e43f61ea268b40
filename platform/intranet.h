#pragma once
// The intranet server both programs reach (binview's message board, mivo's document server).
// A site sets it once in "intranet.ini": /etc/binview/intranet.ini for an installed program (a
// conffile, kept on upgrade), or the "dat" folder of a portable run folder, the folder that holds
// mivo itself (see siteSettingsFolder in platform/datafolder.h):
//
//   [intranet]
//   server=http://192.168.1.100
//
// Section and key are ASCII so that any editor can write them whatever its encoding.

#include <QString>

namespace platform {

// Used when the file, the key or a usable value is missing.
inline const QString kDefaultIntranetServer = QStringLiteral("http://192.168.1.100");

// The settings file in the given folder.
QString intranetSettingsPath(const QString &datFolder);

// The server as scheme and host (a port or a leading path may follow), without a trailing slash;
// a bare host gets "http://".
QString intranetServer(const QString &datFolder);

} // namespace platform
