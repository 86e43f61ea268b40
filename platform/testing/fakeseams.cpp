/*
 * Implements a recording dialog double. Each call appends what it was asked to a public list, then
 * takes its reply from the front of the matching queue that a test filled beforehand, with a fixed
 * reply when that queue is empty. saveFileName goes through openFileName, so both dialogs share
 * the fileNames queue and the caption and folder lists. exec and follow keep the calling thread
 * busy the way a modal window would. exec shows the dialog and hands it to a queued driver. follow
 * takes events until a LongWork is finished, recording its percents, whether it was cancelled and
 * the longest stretch between event passes.
 */
#include "platform/testing/fakeseams.h"

#include "platform/longwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace platform::testing {

// An empty title is recorded as kDefaultMessageTitle, so tests see the title as shown. onMessage
// runs after the record is appended, so it finds this box as messages.last().
Answer FakeDialogs::message(QWidget *, const QString &text, const QString &title, Icon icon, Buttons buttons,
                            Answer defaultAnswer)
{
    const MessageRecord record{text, title.isEmpty() ? kDefaultMessageTitle : title, icon, buttons, defaultAnswer};
    messages.append(record);
    if (onMessage)
        onMessage(record);
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With nothing queued the box gives its affirmative answer whatever defaultAnswer is: Yes for
    // YesNo and YesNoCancel, Ok for every other button set.
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

// The title and initial text are ignored. A queued nullopt reads as a cancel, just like an empty
// queue.
std::optional<QString> FakeDialogs::input(QWidget *, const QString &prompt, const QString &, const QString &)
{
    inputPrompts.append(prompt);
    if (inputs.empty())
        return std::nullopt;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

QString FakeDialogs::openFileName(QWidget *, const QString &caption, const QString &folder, const QString &)
{
    fileCaptions.append(caption);
    fileFolders.append(folder);
    if (fileNames.empty())
        return {};
    const QString v = fileNames.front();
    fileNames.pop_front();
    return v;
}

QString FakeDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                                  const QString &defaultSuffix)
{
    saveSuffixes.append(defaultSuffix);
    // The suffix is recorded before the name is taken. A queued "report" with suffix "csv" comes
    // back as "report.csv", while "report.txt" or an empty (cancelled) name comes back unchanged.
    QString name = openFileName(parent, caption, folder, filter);
    if (!name.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + defaultSuffix;
    return name;
}

bool FakeDialogs::printDialog(QPrinter *, QWidget *)
{
    ++printDialogs;
    if (printAnswers.empty())
        return false;
    const bool v = printAnswers.front();
    printAnswers.pop_front();
    return v;
}

int FakeDialogs::exec(QDialog *dialog)
{
    // The title is recorded even when no driver is queued; in that case the dialog is rejected and
    // never shown.
    modalTitles.append(dialog->windowTitle());
    if (modalDrivers.empty()) {
        dialog->reject();
        return QDialog::Rejected;
    }
    auto driver = std::move(modalDrivers.front());
    modalDrivers.pop_front();
    dialog->setModal(true);
    dialog->show();
    // The driver runs synchronously while the dialog is shown, and whatever it does (clicking a
    // button, accept, reject) sets the result read next. A dialog still visible afterwards is
    // hidden so it does not outlast the call.
    driver(dialog);
    const int result = dialog->result();
    if (dialog->isVisible())
        dialog->hide();
    return result;
}

void FakeDialogs::follow(QWidget *, const QString &title, const QString &label, bool cancellable, LongWork &work,
                         const std::function<void()> &start)
{
    ProgressRecord record{title, label, cancellable, {}, false, 0};
    // Each follow consumes one cancelAt entry, even for work that is not cancellable, so the
    // queued entries stay matched to successive calls.
    std::optional<int> cancelPoint;
    if (!cancelAt.empty()) {
        cancelPoint = cancelAt.front();
        cancelAt.pop_front();
    }
    // The cancel comes as the work reports the point, on the worker's thread: the test knows
    // exactly which step it interrupts.
    if (cancelPoint && cancellable)
        work.setPercentHook([&work, point = *cancelPoint](int percent) {
            // With point 80 and reports of 0, 80 and 100, cancel() is called on the report of 80
            // and on every later report.
            if (percent >= point)
                work.cancel();
        });
    // The timer is restarted after each sleep, so a pause is the time of one event pass plus
    // whileFollowing (the first also includes start()), never the 2 ms sleep.
    QElapsedTimer pause;
    pause.start();
    start();
    while (!work.finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (whileFollowing)
            whileFollowing(work);
        record.longestPauseMs = std::max(record.longestPauseMs, pause.restart());
        QThread::msleep(2);
        pause.restart();
    }
    // A last event pass after the work finishes delivers events it posted at the end, before the
    // record is read.
    QCoreApplication::processEvents();
    record.percents = work.percents();
    record.cancelled = work.cancelled();
    progress.append(record);
}

} // namespace platform::testing
