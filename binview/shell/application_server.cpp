// The application's side of a store on a PostgreSQL server: the settings that name it, the news
// of other clerks' changes, and the connection kept up.

#include "binview/maintenance/settings.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/storesettings.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "platform/ini.h"

#include <QSet>

namespace binview {

namespace {
const QString kServerLost = QStringLiteral("与订单数据库服务器的连接已断开，正在重新连接……");
const QString kServerBack = QStringLiteral("已连接订单数据库服务器");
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
    store_.setChangeListener([this] { foreignChange_.start(); });
    if (!foreignChange_.isSingleShot()) {
        // Several changes in a moment are one refresh.
        foreignChange_.setSingleShot(true);
        foreignChange_.setInterval(50);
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
    store_.setChangeListener([this] { foreignChange_.start(); });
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
    greenBinsWithoutOrders();
    fullRefresh();
}

void Application::greenBinsWithoutOrders()
{
    if (!storeOnServer())
        return;
    QSet<QString> occupied;
    if (store_.isOpen()) {
        for (const OrderRecord &r : store_.rows())
            if (!r.removed)
                occupied.insert(platform::iniNameKey(r.bin));
    }
    QStringList free;
    for (const Bin &bin : bins())
        if (!occupied.contains(platform::iniNameKey(bin.code)))
            free.append(bin.code);
    setColourWords(free, kGreen); // the table is written only when a word changes
}

} // namespace binview
