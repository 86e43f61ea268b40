#pragma once
// Everything that blocks or leaves the process goes through one of these interfaces, so that
// every behaviour also runs headless with recording stand-ins (platform/testing).

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace platform {

class LongWork;

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// The platform's title for a message box that has none of its own.
inline const QString kDefaultMessageTitle = QStringLiteral("信息：");

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box. An empty title shows the default title "信息：". defaultAnswer is the
    // button that Enter presses: a question that deletes or clears gives the safe answer
    // (Cancel or No), so that a hasty Enter changes nothing.
    virtual Answer message(QWidget *parent, const QString &text, const QString &title = {}, Icon icon = Icon::None,
                           Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &title,
                                         const QString &initial = {}) = 0;
    // File dialogs; an empty text when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    // A name typed without a suffix gets the default suffix inside the dialog, before its
    // overwrite question, so that the question is about the file that will be written.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                                 const QString &defaultSuffix = {}) = 0;
    virtual bool printDialog(QPrinter *printer, QWidget *parent) = 0;
    // Every modal window is run through here, so that a test can drive it while it is open.
    virtual int exec(QDialog *dialog) = 0;
    // Follows long work running on another thread, modal to the program, until it is finished:
    // its title, what it does, the percent done and, when it can be cancelled, a cancel button
    // that asks the work to stop (the window stays, saying so, until the work has undone itself).
    // start() sets the work going once the window follows it. Returns only once work.finished().
    virtual void follow(QWidget *parent, const QString &title, const QString &label, bool cancellable, LongWork &work,
                        const std::function<void()> &start) = 0;

    // Conveniences, the way the programs show a box: OK-only boxes without an icon, with the
    // information, the warning and the error icon, and a question.
    void note(QWidget *parent, const QString &text, const QString &title = {})
    {
        message(parent, text, title, Icon::None, Buttons::Ok);
    }
    void inform(QWidget *parent, const QString &text, const QString &title = {})
    {
        message(parent, text, title, Icon::Information, Buttons::Ok);
    }
    void warn(QWidget *parent, const QString &text, const QString &title = {})
    {
        message(parent, text, title, Icon::Warning, Buttons::Ok);
    }
    void alarm(QWidget *parent, const QString &text, const QString &title = {})
    {
        message(parent, text, title, Icon::Critical, Buttons::Ok);
    }
    // Returns the button pressed; a question that deletes or clears passes the safe answer.
    Answer ask(QWidget *parent, const QString &text, const QString &title = {}, Answer defaultAnswer = Answer::Ok,
               Icon icon = Icon::Question, Buttons buttons = Buttons::OkCancel)
    {
        return message(parent, text, title, icon, buttons, defaultAnswer);
    }
};

class Shell {
public:
    virtual ~Shell() = default;
    // Told, later and on the window's thread, why the desktop could not open an address after
    // all (no program for that kind of file, say).
    using OpenFailed = std::function<void(const QString &why)>;
    // Opens a file, folder or web address with its default handler, without waiting for it.
    // False when the address could not be handed to the desktop; when the desktop's opener
    // fails afterwards, failed is called.
    virtual bool open(const QUrl &address, const OpenFailed &failed = {}) = 0;
    // Starts a program without waiting for it.
    virtual bool start(const QString &program, const QStringList &arguments = {}) = 0;
};

class Power {
public:
    virtual ~Power() = default;
    enum Action { ShutDown = 1, Restart = 2, LogOff = 3, Hibernate = 4 };
    // False when the system refused or could not carry out the action.
    virtual bool act(int action) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual QImage grab() = 0;
    virtual void setClipboardImage(const QImage &image) = 0;
    virtual QImage clipboardImage() const = 0;
};

class Quitter {
public:
    virtual ~Quitter() = default;
    virtual void quit(int code = 0) = 0;
};

// The seams one program receives; none is owned here.
struct Seams {
    Dialogs *dialogs = nullptr;
    Shell *shell = nullptr;
    Power *power = nullptr;
    Clock *clock = nullptr;
    Screen *screen = nullptr;
    Quitter *quitter = nullptr;
};

} // namespace platform
