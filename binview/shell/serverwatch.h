#pragma once
// Asks the order database server, from a thread of its own and over a connection of its own,
// whether it answers, so that the window never waits for it. Reports each change of the answer
// by a queued signal: answered() when the server can be used again, failed() with the fault
// otherwise. A fault that waiting does not mend (wrong login, no rights, a later program's
// database) stops the asking until start() is called again, with new settings.

#include "binview/map/serverfault.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <memory>

namespace binview {

class ServerProbe;

class ServerWatch : public QObject {
    Q_OBJECT
public:
    explicit ServerWatch(QObject *parent = nullptr);
    ~ServerWatch() override;

    // Asks the server of locator every intervalMs (its password set with
    // platform::setServerPassword), a first time at once.
    void start(const QString &locator, int intervalMs = 1000);
    void stop();
    bool running() const { return probe_ != nullptr; }

Q_SIGNALS:
    void answered();
    // why: the clerk's text (serverFaultText).
    void failed(binview::ServerFault fault, const QString &why);

private:
    QThread thread_;
    ServerProbe *probe_ = nullptr;
};

// The asking itself, living in the watch's thread.
class ServerProbe : public QObject {
    Q_OBJECT
public:
    ServerProbe(const QString &locator, int intervalMs);
    ~ServerProbe() override;
    void begin();
    // Ends a question under way at once (from the window's thread).
    void interrupt();

Q_SIGNALS:
    void answered();
    void failed(binview::ServerFault fault, const QString &why);

private:
    void ask();
    void report(bool ok, ServerFault fault, const QString &why);

    QString locator_;
    int intervalMs_;
    QTimer *timer_ = nullptr;
    struct State;
    std::unique_ptr<State> state_; // its connection made and closed in the watch's thread
};

} // namespace binview
