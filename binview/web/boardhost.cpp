/*
 * Runs the web board without a window. start reads the board's address from the settings and picks
 * the order store: the server the settings name, with its password handed to the platform, or else
 * the data folder's store file. It then opens that store and starts a BoardServer over the map.
 * Every five seconds watch probes a server connection and reopens a store that is closed. tell
 * prints each state line once, so a lasting failure is not repeated in the log.
 */
#include "binview/web/boardhost.h"

#include "binview/map/storesettings.h"
#include "platform/commandline.h"

#include <QDateTime>
#include <QFileInfo>

namespace binview {

BoardHost::BoardHost(const QString &settingsFile, const QString &dataDir, QObject *parent)
    : QObject(parent), settingsFile_(settingsFile), dataDir_(dataDir)
{
    watch_.setInterval(5000);
    connect(&watch_, &QTimer::timeout, this, &BoardHost::watch);
}

BoardHost::~BoardHost() = default;

bool BoardHost::start(QString *error)
{
    QString why;
    const std::optional<BoardAddress> address = readBoardSettings(settingsFile_, &why);
    // An empty why means the settings name no board at all; otherwise it carries
    // readBoardSettings' own refusal.
    if (!address) {
        *error = why.isEmpty()
                     ? QStringLiteral("设置文件“%1”中没有看板的地址（[看板] 地址=0.0.0.0:8080）。").arg(settingsFile_)
                     : why;
        return false;
    }
    const std::optional<platform::ServerAddress> server = readServerSettings(settingsFile_);
    if (server) {
        storePath_ = server->locator();
        platform::setServerPassword(storePath_, server->password);
    } else {
        storePath_ = dataDir_ + QStringLiteral("/库位数据.edb");
    }
    // A store that fails to open does not stop the start: the server listens anyway and watch
    // tries again later.
    openStore();
    server_ = std::make_unique<BoardServer>(map_, store_, [] { return QDateTime::currentDateTime(); });
    if (!server_->start(*address, error))
        return false;
    tell(QStringLiteral("看板已在 http://%1:%2/ 提供服务，订单数据：%3")
             .arg(address->host.toString())
             .arg(server_->port())
             .arg(storePath_));
    watch_.start();
    return true;
}

void BoardHost::openStore()
{
    // The board only reads: a store file that is not there is waited for, never made.
    if (!platform::isServerLocator(storePath_) && !QFileInfo::exists(storePath_)) {
        tell(QStringLiteral("订单数据文件“%1”不存在，稍后再试。").arg(storePath_));
        return;
    }
    if (store_.open(storePath_) != OrderStore::Status::Open)
        tell(QStringLiteral("无法打开订单数据“%1”：%2；稍后再试。").arg(storePath_, store_.errorText()));
    else
        tell(QStringLiteral("订单数据已打开：%1").arg(storePath_));
}

void BoardHost::watch()
{
    // Only a server store is probed for its connection; a closed store of either kind is reopened
    // on the same tick.
    if (store_.isOpen() && store_.isServer() && !store_.checkConnection())
        tell(QStringLiteral("与订单数据库的连接中断：%1；稍后再试。").arg(store_.errorText()));
    if (!store_.isOpen())
        openStore();
}

void BoardHost::tell(const QString &text)
{
    // A repeated message is dropped, so a missing file reported every five seconds is printed once
    // until some other line comes between.
    if (text == told_)
        return;
    told_ = text;
    platform::printLine(QStringLiteral("binview-board：") + text, true);
}

} // namespace binview
