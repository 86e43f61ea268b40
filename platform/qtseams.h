#pragma once
// The real seams: Qt's dialogs, the desktop's handlers, systemd/logind, the system clock.

#include "platform/seams.h"

#include <functional>

namespace platform {

class QtDialogs : public Dialogs {
public:
    Answer message(QWidget *parent, const QString &text, const QString &title, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &title,
                                 const QString &initial) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
    bool printDialog(QPrinter *printer, QWidget *parent) override;
    int exec(QDialog *dialog) override;
    void follow(QWidget *parent, const QString &title, const QString &label, bool cancellable, LongWork &work,
                const std::function<void()> &start) override;
};

class DesktopShell : public Shell {
public:
    // Hands the address to the desktop's opener (xdg-open) and watches how it ends; without one,
    // to Qt's desktop services, which cannot tell a later failure.
    bool open(const QUrl &address, const OpenFailed &failed = {}) override;
    // The program runs in a session of its own and outlives this process; while this process
    // runs, it is reaped when it ends (no zombie is left behind, whatever the system's init does).
    bool start(const QString &program, const QStringList &arguments) override;

    // How a program is started: its process id, or -1. Tests put a stand-in here.
    std::function<qint64(const QString &program, const QStringList &arguments)> spawn = spawnProgram;
    static qint64 spawnProgram(const QString &program, const QStringList &arguments);
    // Why the opener ended as it did (a wait status); empty when it succeeded.
    static QString openerFailure(int status);
};

// Only RealSeams creates this one: tests never reach the machine's power control.
class SystemPower : public Power {
public:
    // Waits for systemctl/loginctl and reports whether they succeeded.
    bool act(int action) override;
};

// The login session this process belongs to (logind's id), or empty when none can be found:
// XDG_SESSION_ID, else the session scope of the process's control group, else the audit session.
QString ownLoginSession();

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

class DesktopScreen : public Screen {
public:
    QImage grab() override;
    void setClipboardImage(const QImage &image) override;
    QImage clipboardImage() const override;
};

class AppQuitter : public Quitter {
public:
    void quit(int code) override;
};

// The real side of every seam, for a program's main() alone: the only place the machine's power
// control is reachable.
class RealSeams {
public:
    explicit RealSeams(QtDialogs &dialogs) : seams{&dialogs, &shell_, &power_, &clock_, &screen_, &quitter_} {}
    RealSeams(const RealSeams &) = delete;
    RealSeams &operator=(const RealSeams &) = delete;

private:
    DesktopShell shell_;
    SystemPower power_;
    SystemClock clock_;
    DesktopScreen screen_;
    AppQuitter quitter_;

public:
    const Seams seams;
};

} // namespace platform
