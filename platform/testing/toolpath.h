#pragma once
// For as long as it lives, PATH names one folder that holds empty stand-ins (executable files)
// of the given program names: the desk tool lookup then finds exactly those. Nothing is ever run
// from it; the tests start programs through the recording shell.

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace platform::testing {

class ToolPath {
public:
    explicit ToolPath(const QStringList &programs = {});
    ~ToolPath();
    ToolPath(const ToolPath &) = delete;
    ToolPath &operator=(const ToolPath &) = delete;

    // Where the stand-in of program lies.
    QString path(const QString &program) const { return dir_.filePath(program); }

private:
    QTemporaryDir dir_;
    QByteArray savedPath_;
    bool hadPath_ = false;
};

} // namespace platform::testing
