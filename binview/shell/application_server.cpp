// The application's side of a store on a PostgreSQL server: the settings that name it, the news
// of other clerks' changes, and the connection kept up.

#include "binview/maintenance/settings.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/storesettings.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/ini.h"

namespace binview {

namespace {
const QString kServerLost = QStringLiteral("与订单数据库服务器的连接已断开，正在重新连接……");
const QString kServerBack = QStringLiteral("已连接订单数据库服务器");

// The store has reported another clerk's change to the map already; the refresh shows it. A
// stream of changes still refreshes every interval, not only once it pauses.
void startOnce(QTimer &timer)
{
    if (!timer.isActive())
        timer.start();
}
} // namespace

void Application::readStoreSettings()
{
    const std::optional<platform::ServerAddress> server = readServerSettings(path(kSettingsFile));
    serverLocator_ = server ? server->locator() : QString();
    if (server)
        platform::setServerPassword(serverLocator_, server->password);
}

void Application::startServerWatch()
{
    if (!storeOnServer()) {
        serverTimer_.stop();
        return;
    }
    store_.setChangeListener([this] { startOnce(foreignChange_); });
    if (!foreignChange_.isSingleShot()) {
        // Several changes in a moment are one refresh, at most this long after the first.
        foreignChange_.setSingleShot(true);
        foreignChange_.setInterval(10);
        connect(&foreignChange_, &QTimer::timeout, this, &Application::refreshAfterForeignChange);
        serverTimer_.setInterval(1000);
        connect(&serverTimer_, &QTimer::timeout, this, &Application::checkServer);
    }
    serverLost_ = !store_.isOpen();
    serverTimer_.start();
}

void Application::checkServer()
{
    if (!mainWindow_ || !storeOnServer())
        return;
    if (store_.isOpen()) {
        if (store_.checkConnection())
            return;
        serverLost_ = true;
        showStatus(kServerLost);
    }
    // Opens again when the server answers; the rows then come fresh from it. A host that does
    // not answer at all is asked without waiting: a connection attempt would hold the window
    // for its whole timeout, every second.
    const std::optional<platform::ServerAddress> server = platform::ServerAddress::fromLocator(storePath());
    if (server && server->service.isEmpty()) {
        if (!serverProbe_) {
            serverProbe_ = new QTcpSocket(this);
            connect(serverProbe_, &QTcpSocket::connected, this, [this] {
                serverProbe_->abort();
                serverReachable_ = true;
                checkServer();
            });
        }
        if (!serverReachable_) {
            if (serverProbe_->state() == QAbstractSocket::UnconnectedState)
                serverProbe_->connectToHost(server->host, static_cast<quint16>(server->port));
            return;
        }
        serverReachable_ = false;
    }
    if (store_.open(storePath()) != OrderStore::Status::Open)
        return;
    store_.setChangeListener([this] { startOnce(foreignChange_); });
    if (serverLost_) {
        serverLost_ = false;
        showStatus(kServerBack);
    }
    greenBinsWithoutOrders();
    fullRefresh();
}

void Application::refreshAfterForeignChange()
{
    if (!mainWindow_ || !store_.isOpen())
        return;
    // What a full refresh does, with one read of the bins the change names and one colour table:
    // the words set in memory (the bins without orders green), the map painted from them, and
    // then the table written once.
    mainWindow_->setListNote({});
    orderListFill();
    state_.nowStamp = platform::dateFromDateTime(mainWindow_->todayValue());
    map_.refresh();
    platform::IniDocument table;
    table.load(colourTablePath());
    map_.setWords(table, state_.nowStamp);
    for (const QChar zone : kZoneLetters)
        paintZone(zone, table);
    QString why;
    if (table.isModified() && !table.save(colourTablePath(), &why))
        colourTableNotWritten(why);
    else if (table.isModified())
        colourTableNotice_.succeeded(colourTablePath());
    overviewStatistics();
}

void Application::greenBinsWithoutOrders()
{
    if (!storeOnServer())
        return;
    // The bins' summaries follow the store by the bins each change names; none are read whole
    // here. A store that is not open has no orders: every bin is free.
    map_.refresh();
    QStringList free;
    for (qsizetype i = 0; i < bins().size(); ++i) {
        if (!store_.isOpen() || map_.summary(static_cast<int>(i)).orders == 0)
            free.append(bins()[i].code);
    }
    setColourWords(free, kGreen); // the table is written only when a word changes
}

} // namespace binview
