#include "platform/intranet.h"

#include "platform/ini.h"

#include <QUrl>

namespace platform {

QString intranetSettingsPath(const QString &datFolder)
{
    return datFolder + QStringLiteral("/intranet.ini");
}

QString intranetServer(const QString &datFolder)
{
    QString value =
        readProfileString(intranetSettingsPath(datFolder), QStringLiteral("intranet"), QStringLiteral("server"))
            .trimmed();
    if (value.isEmpty())
        return kDefaultIntranetServer;
    if (!value.contains(QStringLiteral("://")))
        value.prepend(QStringLiteral("http://"));
    while (value.endsWith(u'/'))
        value.chop(1);
    // Document paths are appended as text: a query, a fragment or a typo would give addresses
    // that lead nowhere, so those fall back to the default.
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return kDefaultIntranetServer;
    return value;
}

} // namespace platform
