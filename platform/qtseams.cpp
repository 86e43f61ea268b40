#include "platform/qtseams.h"

#include "platform/progresswindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace platform {

Answer QtDialogs::message(QWidget *parent, const QString &text, const QString &title, Icon icon, Buttons buttons,
                          Answer defaultAnswer)
{
    QMessageBox box(parent);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? kDefaultMessageTitle : title);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::RetryCancel:
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
    }
    // The programs speak Chinese even where Qt's own translation is missing.
    const std::pair<QMessageBox::StandardButton, const char16_t *> captions[] = {{QMessageBox::Ok, u"确定"},
                                                                                 {QMessageBox::Cancel, u"取消"},
                                                                                 {QMessageBox::Yes, u"是"},
                                                                                 {QMessageBox::No, u"否"},
                                                                                 {QMessageBox::Retry, u"重试"}};
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf16(caption));
    }
    const std::pair<Answer, QMessageBox::StandardButton> defaults[] = {{Answer::Ok, QMessageBox::Ok},
                                                                       {Answer::Cancel, QMessageBox::Cancel},
                                                                       {Answer::Yes, QMessageBox::Yes},
                                                                       {Answer::No, QMessageBox::No},
                                                                       {Answer::Retry, QMessageBox::Retry}};
    for (const auto &[answer, button] : defaults) {
        if (answer == defaultAnswer && box.button(button))
            box.setDefaultButton(button);
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::input(QWidget *parent, const QString &prompt, const QString &title,
                                        const QString &initial)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title.isEmpty() ? kDefaultMessageTitle : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                                const QString &defaultSuffix)
{
    if (defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Qt's own dialog adds the suffix before it asks about overwriting; a desktop's native one
    // may ask about the name as typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

bool QtDialogs::printDialog(QPrinter *printer, QWidget *parent)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

int QtDialogs::exec(QDialog *dialog)
{
    return dialog->exec();
}

void QtDialogs::follow(QWidget *parent, const QString &title, const QString &label, bool cancellable, LongWork &work,
                       const std::function<void()> &start)
{
    ProgressWindow window(parent, title, label, cancellable, work);
    start();
    window.exec();
}

#ifdef Q_OS_UNIX
namespace {

// Waits for one started program to end and collects its exit status. A program started with a
// double fork (QProcess::startDetached) is left to the system's init to reap, and an init that
// does not reap leaves a zombie for every program that ended.
class Reaper : public QObject {
public:
    // ended, when given, is told the program's wait status.
    explicit Reaper(pid_t pid, std::function<void(int status)> ended = {})
        : QObject(QCoreApplication::instance()), pid_(pid), ended_(std::move(ended))
    {
#ifdef SYS_pidfd_open
        fd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
#endif
        if (fd_ >= 0) {
            auto *notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, &Reaper::reap);
        } else {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, &Reaper::reap);
            timer->start(1000);
        }
    }
    ~Reaper() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    void reap()
    {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            if (fd_ >= 0) {
                // No more notifications for a descriptor about to close.
                for (auto *n : findChildren<QSocketNotifier *>())
                    n->setEnabled(false);
            }
            deleteLater();
            // Once only, even when what it does (a message box) lets the timer fire again.
            if (auto ended = std::exchange(ended_, {}); r == pid_ && ended)
                ended(status);
        }
    }

    pid_t pid_;
    std::function<void(int status)> ended_;
    int fd_ = -1;
};

} // namespace
#endif

qint64 DesktopShell::spawnProgram(const QString &program, const QStringList &arguments)
{
#ifdef Q_OS_UNIX
    QList<QByteArray> args{QFile::encodeName(program)};
    for (const QString &a : arguments)
        args.append(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own, as a detached program has: closing binview's terminal leaves it be.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? qint64(pid) : -1;
#else
    qint64 pid = -1;
    return QProcess::startDetached(program, arguments, {}, &pid) ? pid : -1;
#endif
}

bool DesktopShell::start(const QString &program, const QStringList &arguments)
{
    const qint64 pid = spawn(program, arguments);
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    new Reaper(pid_t(pid));
#endif
    return true;
}

bool DesktopShell::open(const QUrl &address, const OpenFailed &failed)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt's desktop services start xdg-open and forget it, so a file that nothing on this desktop
    // opens (a PDF without a viewer) would pass without a word: start it here and watch its end.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        const QString target = address.isLocalFile() ? address.toLocalFile() : address.toString(QUrl::FullyEncoded);
        const qint64 pid = spawn(opener, {target});
        if (pid <= 0)
            return false;
        new Reaper(pid_t(pid), [failed](int status) {
            if (const QString why = openerFailure(status); !why.isEmpty() && failed)
                failed(why);
        });
        return true;
    }
#endif
    return QDesktopServices::openUrl(address);
}

QString DesktopShell::openerFailure(int status)
{
#ifdef Q_OS_UNIX
    if (WIFSIGNALED(status))
        return QStringLiteral("桌面的打开程序 xdg-open 被中止");
    if (!WIFEXITED(status))
        return {};
    // xdg-open's exit codes.
    switch (WEXITSTATUS(status)) {
    case 0:
        return {};
    case 2:
        return QStringLiteral("文件不存在");
    case 3:
        return QStringLiteral("这台电脑上没有可以打开它的程序");
    case 4:
        return QStringLiteral("打开它的程序没有成功");
    default:
        return QStringLiteral("桌面的打开程序 xdg-open 以代码 %1 结束").arg(WEXITSTATUS(status));
    }
#else
    return status == 0 ? QString() : QStringLiteral("桌面的打开程序以代码 %1 结束").arg(status);
#endif
}

namespace {

// Runs a system command to its end; true when it succeeded.
bool runCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

QString ownLoginSession()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_SESSION_ID");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // logind puts every session's processes into a scope named after the session, which is how
    // it finds a caller's session itself.
    QFile cgroup(QStringLiteral("/proc/self/cgroup"));
    if (cgroup.open(QIODevice::ReadOnly)) {
        static const QRegularExpression scope(QStringLiteral("/session-([^/.]+)\\.scope"));
        const QRegularExpressionMatch m = scope.match(QString::fromLocal8Bit(cgroup.readAll()));
        if (m.hasMatch())
            return m.captured(1);
    }
    // With auditing, logind uses the audit session's number as the session id.
    QFile audit(QStringLiteral("/proc/self/sessionid"));
    if (audit.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const quint64 id = audit.readAll().trimmed().toULongLong(&ok);
        if (ok && id != 4294967295u) // (unsigned)-1: no audit session
            return QString::number(id);
    }
    return {};
}

bool SystemPower::act(int action)
{
    const QString systemctl = QStringLiteral("systemctl");
    const QString loginctl = QStringLiteral("loginctl");
    switch (action) {
    case ShutDown:
        return runCommand(systemctl, {QStringLiteral("poweroff")});
    case Restart:
        return runCommand(systemctl, {QStringLiteral("reboot")});
    case LogOff: {
        const QString session = ownLoginSession();
        if (!session.isEmpty())
            return runCommand(loginctl, {QStringLiteral("terminate-session"), session});
#ifdef Q_OS_UNIX
        // No session to name: end every session of this user, which logs this one off too.
        return runCommand(loginctl, {QStringLiteral("terminate-user"), QString::number(::getuid())});
#else
        return false;
#endif
    }
    case Hibernate:
        return runCommand(systemctl, {QStringLiteral("hibernate")});
    default:
        return false;
    }
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

QImage DesktopScreen::grab()
{
    // Windows hidden just now leave a hole until the windows below them have repainted: give the
    // desktop a moment before the copy.
    QEventLoop settle;
    QTimer::singleShot(250, &settle, &QEventLoop::quit);
    settle.exec(QEventLoop::ExcludeUserInputEvents);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Device pixels, with the screen's device-pixel ratio set on the image.
    return screen->grabWindow(0).toImage();
}

void DesktopScreen::setClipboardImage(const QImage &image)
{
    QGuiApplication::clipboard()->setImage(image);
}

QImage DesktopScreen::clipboardImage() const
{
    return QGuiApplication::clipboard()->image();
}

void AppQuitter::quit(int code)
{
    QCoreApplication::exit(code);
}

} // namespace platform
