/*
 * Runs the cluster script through sh, passing the command, folder, port and tries, and reads back
 * the files the script leaves in the cluster's folder.
 */
#include "pgcontrol.h"

#include <QFile>
#include <QProcess>

namespace testenv {

QString ClusterControl::run(const char *command) const
{
    QProcess p;
    p.start(QStringLiteral("sh"),
            {script, QString::fromLatin1(command), dir, QString::number(port), QString::number(tries)});
    if (!p.waitForFinished(60000))
        return QStringLiteral("%1 did not end").arg(QLatin1String(command));
    // An "unavailable" file outranks the exit code: its text is the reason even when the script
    // exited with 0.
    QFile reason(dir + QStringLiteral("/unavailable"));
    if (reason.open(QIODevice::ReadOnly))
        return QString::fromUtf8(reason.readAll()).trimmed();
    if (p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2")
            .arg(QLatin1String(command), QString::fromUtf8(p.readAllStandardError()).trimmed());
    return {};
}

int ClusterControl::listening() const
{
    // The address reads 127.0.0.1:PORT/postgres.
    QFile address(dir + QStringLiteral("/address"));
    if (!address.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(address.readAll()).section(u':', 1).section(u'/', 0, 0).toInt();
}

} // namespace testenv
