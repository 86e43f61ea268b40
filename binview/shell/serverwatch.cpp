#include "binview/shell/serverwatch.h"

#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "platform/recordfile.h"

#include <optional>

namespace binview {

namespace {
// The probe's connection gives up sooner than the window's: it only asks.
constexpr int kProbeLimitMs = 2000;
} // namespace

struct ServerProbe::State {
    platform::RecordFile file{OrderStore::kApplicationId};
    std::optional<bool> lastOk;
    QString lastWhy;
};

ServerWatch::ServerWatch(QObject *parent) : QObject(parent)
{
    thread_.setObjectName(QStringLiteral("server watch"));
}

ServerWatch::~ServerWatch()
{
    stop();
}

void ServerWatch::start(const QString &locator, int intervalMs)
{
    stop();
    probe_ = new ServerProbe(locator, intervalMs);
    probe_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, probe_, &QObject::deleteLater);
    connect(probe_, &ServerProbe::answered, this, &ServerWatch::answered, Qt::QueuedConnection);
    connect(probe_, &ServerProbe::failed, this, &ServerWatch::failed, Qt::QueuedConnection);
    thread_.start();
    QMetaObject::invokeMethod(probe_, &ServerProbe::begin, Qt::QueuedConnection);
}

void ServerWatch::stop()
{
    if (!probe_)
        return;
    probe_->disconnect(this);
    probe_->interrupt();
    thread_.quit();
    thread_.wait();
    probe_ = nullptr; // deleted in its thread as it finished
}

ServerProbe::ServerProbe(const QString &locator, int intervalMs)
    : locator_(locator), intervalMs_(intervalMs), state_(std::make_unique<State>())
{
    state_->file.setServerTimeLimit(kProbeLimitMs);
    state_->file.setApplicationName(QStringLiteral("binview-watch"));
}

ServerProbe::~ServerProbe() = default;

void ServerProbe::interrupt()
{
    state_->file.cut(); // a connection being made ends within its connect timeout
}

void ServerProbe::begin()
{
    timer_ = new QTimer(this);
    timer_->setInterval(intervalMs_);
    connect(timer_, &QTimer::timeout, this, &ServerProbe::ask);
    timer_->start();
    ask();
}

void ServerProbe::ask()
{
    platform::RecordFile &file = state_->file;
    if (file.isOpen()) {
        if (file.ping())
            return report(true, ServerFault::Other, {});
        const QString why = file.errorText();
        file.abandon();
        return report(false, serverFaultKind(why), why);
    }
    switch (file.open(locator_)) {
    case platform::RecordFile::Status::Open:
        // A later program's store is not opened by the window either: no use asking again.
        if (storeSchemaVersion(file.database()) > kStoreVersion) {
            file.close();
            return report(false, ServerFault::TooNew, {});
        }
        return report(true, ServerFault::Other, {});
    case platform::RecordFile::Status::Missing: // an empty database, not yet set up as a store
        return report(false, ServerFault::NotSetUp, {});
    case platform::RecordFile::Status::NotOurs:
        return report(false, ServerFault::NotOurs, {});
    default:
        return report(false, serverFaultKind(file.errorText()), file.errorText());
    }
}

void ServerProbe::report(bool ok, ServerFault fault, const QString &why)
{
    if (!ok && faultNeedsSettings(fault))
        timer_->stop(); // asked again once the settings change
    if (state_->lastOk == ok && state_->lastWhy == why)
        return;
    state_->lastOk = ok;
    state_->lastWhy = why;
    if (ok)
        Q_EMIT answered();
    else
        Q_EMIT failed(fault, serverFaultText(fault, why));
}

} // namespace binview
