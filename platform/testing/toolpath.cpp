/*
 * Writes an empty owner-executable file for each given program name into a temporary folder, and
 * makes PATH name only that folder while the object lives. The destructor restores the saved PATH,
 * or unsets it when it had been unset.
 */
#include "platform/testing/toolpath.h"

#include <QFile>

namespace platform::testing {

ToolPath::ToolPath(const QStringList &programs)
    : savedPath_(qgetenv("PATH")), hadPath_(qEnvironmentVariableIsSet("PATH"))
{
    for (const QString &program : programs) {
        QFile file(path(program));
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qFatal("cannot make the stand-in %s", qPrintable(program));
    }
    qputenv("PATH", QFile::encodeName(dir_.path()));
}

ToolPath::~ToolPath()
{
    if (hadPath_)
        qputenv("PATH", savedPath_);
    else
        qunsetenv("PATH");
}

} // namespace platform::testing
