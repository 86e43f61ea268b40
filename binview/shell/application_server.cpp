// The application's side of a store on a PostgreSQL server: the settings that name it, the news
// of other clerks' changes, and the connection kept up without the window ever waiting for it.

#include "binview/maintenance/settings.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/storesettings.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/offlinemark.h"
#include "binview/shell/serverwatch.h"
#include "binview/users/accounts.h"
#include "platform/dates.h"
#include "platform/ini.h"

#include <QDir>
#include <QFileInfo>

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
    const QString file = path(kSettingsFile);
    settingsStamp_ = QFileInfo(file).lastModified();
    const std::optional<platform::ServerAddress> server = readServerSettings(file);
    serverLocator_ = server ? server->locator() : QString();
    if (server)
        platform::setServerPassword(serverLocator_, server->password);
    watchedServer_ = server ? serverLocator_ + u'\n' + server->password : QString();
}

void Application::startServerWatch()
{
    if (!storeOnServer()) {
        serverTimer_.stop();
        if (serverWatch_)
            serverWatch_->stop();
        return;
    }
    store_.setChangeListener([this] { startOnce(foreignChange_); });
    if (!serverWatch_) {
        // Several changes in a moment are one refresh, at most this long after the first.
        foreignChange_.setSingleShot(true);
        foreignChange_.setInterval(10);
        connect(&foreignChange_, &QTimer::timeout, this, &Application::refreshAfterForeignChange);
        serverTimer_.setInterval(1000);
        connect(&serverTimer_, &QTimer::timeout, this, &Application::serverTick);
        serverWatch_ = new ServerWatch(this);
        connect(serverWatch_, &ServerWatch::answered, this, &Application::serverAnswered);
        connect(serverWatch_, &ServerWatch::failed, this, &Application::serverFailed);
    }
    offline_ = !store_.isOpen();
    serverAnswers_ = store_.isOpen();
    if (offline_)
        showOfflineMark(); // the store's own reason refuses the writes
    serverWatch_->start(serverLocator_);
    serverTimer_.start();
}

void Application::serverAnswered()
{
    serverAnswers_ = true;
    if (!store_.isOpen())
        reconnect();
}

void Application::serverFailed(ServerFault, const QString &why)
{
    serverAnswers_ = false;
    goOffline(why);
}

void Application::serverTick()
{
    if (!mainWindow_ || !storeOnServer())
        return;
    const QString watched = watchedServer_;
    if (QFileInfo(path(kSettingsFile)).lastModified() != settingsStamp_) {
        readStoreSettings();
        // New settings are asked about at once; saved again after the server refused a login or
        // its rights, they are asked about again.
        if (storeOnServer() && (watchedServer_ != watched || !store_.isOpen())) {
            queryView_.setProviderPath(storePath());
            serverAnswers_ = false;
            goOffline(store_.errorText());
            serverWatch_->start(serverLocator_);
            return;
        }
    }
    if (store_.isOpen() && !store_.checkConnection())
        goOffline(store_.errorText());
    // The watch's connection answers while the window's broke: a new one is made at once.
    if (!store_.isOpen() && serverAnswers_)
        reconnect();
}

QString Application::offlineText() const
{
    if (!mapCurrentAt_.isValid())
        return QStringLiteral("离线：未连接订单数据库服务器");
    return QStringLiteral("离线：库位图停在 %1").arg(mapCurrentAt_.toString(QStringLiteral("HH:mm")));
}

void Application::goOffline(const QString &why)
{
    if (!mainWindow_)
        return;
    if (!offline_ || store_.isOpen())
        showStatus(kServerLost);
    offline_ = true;
    // Every write from now on is refused at once, saying why; nothing waits on the server.
    const QString reason = why.startsWith(QStringLiteral("离线：")) ? why.section(u'\n', 1) : why;
    store_.closeFor(offlineText() + u'\n' + reason);
    showOfflineMark();
}

void Application::showOfflineMark()
{
    if (!mainWindow_)
        return;
    if (!offlineMark_)
        offlineMark_ = new OfflineMark(mainWindow_->centralWidget());
    offlineMark_->say(offline_ ? offlineText() : QString());
}

void Application::reconnect()
{
    // The watch has just been answered, so this connection is made at once. Should it fail all
    // the same, the window does not try again each second on its own thread: the watch asks
    // afresh a little later and says when to.
    if (store_.open(storePath()) != OrderStore::Status::Open) {
        serverAnswers_ = false;
        goOffline(store_.errorText());
        if (store_.identityRefused())
            anotherStoreFound();
        QTimer::singleShot(5000, this, [this] {
            if (storeOnServer() && !store_.isOpen() && serverWatch_)
                serverWatch_->start(serverLocator_);
        });
        return;
    }
    store_.setChangeListener([this] { startOnce(foreignChange_); });
    if (offline_)
        showStatus(kServerBack);
    offline_ = false;
    showOfflineMark();
    greenBinsWithoutOrders();
    fullRefresh();
}

QString Application::identityFile() const
{
    return QFileInfo(path(kSettingsFile)).dir().filePath(kIdentityFile);
}

bool Application::knownStore(const QString &identity)
{
    if (identity == confirmedIdentity_)
        return true;
    const QString known = rememberedIdentity(identityFile(), storePath());
    if (!known.isEmpty())
        return known == identity;
    // The first store this program meets on this server is the one it works with. Should the
    // file not be written, it is met as the first one again next time.
    rememberIdentity(identityFile(), storePath(), identity);
    return true;
}

void Application::anotherStoreFound()
{
    const QString identity = store_.identity();
    if (!mainWindow_ || identity == askedIdentity_)
        return;
    askedIdentity_ = identity;
    const QString found = store_.errorText();
    if (!accounts::hasAdministrationRight(*this)) {
        seams_.dialogs->warn(mainWindow_, found + QStringLiteral("\n请管理员登录本程序确认服务器上现在的数据库。"));
        return;
    }
    if (seams_.dialogs->ask(mainWindow_,
                            found + QStringLiteral("\n\n请先确认服务器上的数据库没有弄错。"
                                                   "以后就使用服务器上现在的这个订单数据库吗？"),
                            {}, platform::Answer::No, platform::Icon::Question,
                            platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    confirmedIdentity_ = identity;
    QString why;
    if (!rememberIdentity(identityFile(), storePath(), identity, &why))
        seams_.dialogs->warn(mainWindow_,
                             QStringLiteral("无法记下现在的订单数据库（%1），下次启动时还会再问。").arg(why));
    reconnect();
}

void Application::refreshAfterForeignChange()
{
    if (!mainWindow_ || !store_.isOpen() || mapFrozen())
        return;
    // What a full refresh does, with one read of the bins the change names and one colour table:
    // the words set in memory (the bins without orders green), the map painted from them, and
    // then the table written once.
    mainWindow_->setListNote({});
    orderListFill();
    nowStamp_ = platform::dateFromDateTime(mainWindow_->todayValue());
    map_.refresh();
    platform::IniDocument table;
    table.load(colourTablePath());
    map_.setWords(table, nowStamp_);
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
    if (!storeOnServer() || mapFrozen())
        return;
    // The bins' summaries follow the store by the bins each change names; none are read whole
    // here. A store that never opened has no orders: every bin is free.
    map_.refresh();
    QStringList free;
    for (qsizetype i = 0; i < bins().size(); ++i) {
        if (!store_.isOpen() || map_.summary(static_cast<int>(i)).orders == 0)
            free.append(bins()[i].code);
    }
    setColourWords(free, kGreen); // the table is written only when a word changes
}

} // namespace binview
