#pragma once
// Recording stand-ins for the seams. Tests queue answers and read back every box, call and quit.

#include "platform/seams.h"

#include <QDialog>
#include <QList>

#include <deque>
#include <functional>
#include <optional>

namespace platform::testing {

struct MessageRecord {
    QString text;
    QString title; // as shown: the default title when none was given
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok; // the button Enter presses
};

// One long work as the window followed it.
struct ProgressRecord {
    QString title;
    QString label;
    bool cancellable = false;
    QList<int> percents;       // every percent the work reported, in order
    bool cancelled = false;    // the clerk's cancel (queued in cancelAt) was given
    qint64 longestPauseMs = 0; // the longest the window's thread went without taking its events
};

class FakeDialogs : public Dialogs {
public:
    Answer message(QWidget *parent, const QString &text, const QString &title, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &title,
                                 const QString &initial) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    // Like the real dialog, gives a queued name without a suffix the default suffix.
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
    bool printDialog(QPrinter *printer, QWidget *parent) override;
    int exec(QDialog *dialog) override;
    // Takes the window's events until the work is finished, as the modal window would; cancels
    // when the work reports the percent queued in cancelAt.
    void follow(QWidget *parent, const QString &title, const QString &label, bool cancellable, LongWork &work,
                const std::function<void()> &start) override;

    // Answers are taken in order; with none queued a box answers OK (or Yes), an input box
    // is cancelled, a file dialog is cancelled, the print dialog is cancelled.
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<QString> fileNames;
    std::deque<bool> printAnswers;
    // Drives a modal window while it is "open"; its result is the window's result. With none
    // queued the window is rejected at once.
    std::deque<std::function<void(QDialog *)>> modalDrivers;

    // The next follow cancels the work once it reports this percent or more (and is cancellable);
    // nullopt: not cancelled.
    std::deque<std::optional<int>> cancelAt;
    QList<ProgressRecord> progress;
    // Runs on the window's thread, again and again, while a work is followed.
    std::function<void(LongWork &)> whileFollowing;

    QList<MessageRecord> messages;
    QStringList inputPrompts;
    QStringList fileCaptions;
    QStringList fileFolders;  // the folder (or suggested file) each file dialog starts at
    QStringList saveSuffixes; // the default suffix of every save dialog
    QStringList modalTitles;
    int printDialogs = 0;
    // Runs during every message box, for tests that look at the program while a box is open.
    std::function<void(const MessageRecord &)> onMessage;
};

class FakeShell : public Shell {
public:
    bool open(const QUrl &address, const OpenFailed &failed = {}) override
    {
        opened.append(address);
        if (result && openFailure && failed)
            failed(*openFailure);
        return result;
    }
    bool start(const QString &program, const QStringList &arguments) override
    {
        started.append(QStringList{program} + arguments);
        return result;
    }
    QList<QUrl> opened;
    QList<QStringList> started;
    bool result = true;
    // Set: the desktop's opener takes an address and then fails, for this reason.
    std::optional<QString> openFailure;
};

class FakePower : public Power {
public:
    bool act(int action) override
    {
        actions.append(action);
        return result;
    }
    QList<int> actions;
    bool result = true; // false: the system refuses
};

class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime t = QDateTime(QDate(2008, 6, 26), QTime(10, 0))) : time(std::move(t)) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};

class FakeScreen : public Screen {
public:
    QImage grab() override
    {
        ++grabs;
        if (onGrab)
            onGrab();
        return image;
    }
    // Runs at every grab, for tests that look at the program at that moment.
    std::function<void()> onGrab;
    void setClipboardImage(const QImage &img) override { clipboard = img; }
    QImage clipboardImage() const override { return clipboard; }
    QImage image;
    QImage clipboard;
    int grabs = 0;
};

class FakeQuitter : public Quitter {
public:
    void quit(int code) override
    {
        quitCode = code;
        ++quits;
    }
    std::optional<int> quitCode;
    int quits = 0;
};

// All fakes in one bundle with the Seams that point at them.
struct FakeSeams {
    FakeDialogs dialogs;
    FakeShell shell;
    FakePower power;
    FakeClock clock;
    FakeScreen screen;
    FakeQuitter quitter;
    Seams seams() { return {&dialogs, &shell, &power, &clock, &screen, &quitter}; }
};

} // namespace platform::testing
