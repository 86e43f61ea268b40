#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"

#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "platform/files.h"
#include "platform/longtask.h"
#include "platform/recordfile.h"
#include "platform/seams.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace binview {

namespace {
const QString kAsk = QStringLiteral("是否决定初始化系统?\n初始化前的订单数据将先另存为“初始化前”备份。");
const QString kAskTitle = QStringLiteral("警告");
const QString kFailed = QStringLiteral("初始化失败！");
const QString kKeepFailed = QStringLiteral("初始化失败！无法保存初始化前的备份：%1\n订单数据没有改变。");
const QString kAskServer =
    QStringLiteral("订单保存在服务器上，初始化将删除所有操作员共用的全部订单和操作记录，且无法撤销。\n确定要继续吗?");
const QString kDone = QStringLiteral("初始化完毕！请重新进入！");
const QString kInitialising = QStringLiteral("正在初始化……");
const QString kCancelled = QStringLiteral("已取消初始化，订单数据没有改变。");
const QString kColourTemplate = QStringLiteral("dat/clor.ini");
const QString kStoreTemplate = QStringLiteral("dat/库位数据.edb");
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const platform::LongTask kTask{kAskTitle, kInitialising, true};

// The file store's orders and history are kept first, as a restore keeps them: an
// initialisation can be undone by restoring that copy.
platform::LongTaskEnd keepFileStore(MaintenanceHost &host, QWidget *window, QString *kept, QString *why)
{
    return platform::runLongTask(*host.seams().dialogs, window, kTask, [&](platform::LongWork &work) {
        work.setPercent(0);
        if (!keepStoreCopy(host, kBeforeInitialise, kept, why))
            return false;
        if (work.cancelled()) {
            dropStoreCopy(host, *kept);
            return false;
        }
        work.setPercent(100);
        return true;
    });
}

// Dropping every order and the whole history of a server store may take long: on a connection of
// its own, without the window's time limits; a cancel cuts it and the server undoes it all. The
// copy is made once the other clerks' writes are held off, so that it holds exactly what goes.
platform::LongTaskEnd clearServerStore(MaintenanceHost &host, QWidget *window, QString *kept, QString *why,
                                       bool *keptWell)
{
    return platform::runLongTask(*host.seams().dialogs, window, kTask, [&](platform::LongWork &work) {
        work.setPercent(0);
        OrderStore server;
        server.setActor([user = host.loggedInUser()] { return user; });
        server.setClock([&host] { return host.seams().clock->now(); });
        const auto keep = [&] {
            *keptWell = keepStoreCopy(host, kBeforeInitialise, kept, why);
            work.setPercent(50);
            return *keptWell && !work.cancelled();
        };
        const bool cleared = server.open(host.storePath()) == OrderStore::Status::Open && server.clearServerStore(keep);
        if (!cleared && why->isEmpty())
            *why = server.errorText();
        server.close();
        work.setPercent(100);
        return cleared;
    });
}

// The template takes the file store's place, and the new store's history starts with its
// initialisation. The store is closed first so that no connection of ours holds the old file,
// and nothing can write its records back after the template has taken its place. False when the
// template could not be put there: the old store is opened again.
bool replaceFileStore(MaintenanceHost &host)
{
    const QString store = host.storePath();
    host.store().close();
    if (!platform::copyFileAtomic(host.path(kStoreTemplate), store)) {
        host.store().open(store);
        return false;
    }
    // A journal left beside the old file would be rolled into the new one on the next open.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(store + QString::fromLatin1(suffix));
    if (host.store().open(store) == OrderStore::Status::Open)
        host.store().recordEvent(HistoryAction::Initialised, QString());
    host.store().close();
    return true;
}

} // namespace

void initialiseCommand(MaintenanceHost &host)
{
    QWidget *window = maintenanceWindow(host);
    platform::Dialogs &dialogs = *host.seams().dialogs;
    auto say = [&](const QString &text) { dialogs.note(window, text); };
    if (dialogs.ask(window, kAsk, kAskTitle, platform::Answer::Cancel, platform::Icon::None) != platform::Answer::Ok)
        return;
    // A server store holds every clerk's orders: asked a second time, and emptied on the server
    // itself (never a file named after its address).
    const bool onServer = platform::isServerLocator(host.storePath());
    if (onServer && dialogs.ask(window, kAskServer, kAskTitle, platform::Answer::Cancel, platform::Icon::Warning) !=
                        platform::Answer::Ok)
        return;

    QString kept;
    QString why;
    if (!onServer) {
        const platform::LongTaskEnd end = keepFileStore(host, window, &kept, &why);
        if (end != platform::LongTaskEnd::Done) {
            say(end == platform::LongTaskEnd::Cancelled ? kCancelled : kKeepFailed.arg(why));
            return;
        }
    }
    const bool hadColours = QFileInfo(host.colourTablePath()).isFile();
    const QByteArray colours = fileContent(host.colourTablePath());
    if (!platform::copyFileAtomic(host.path(kColourTemplate), host.colourTablePath())) {
        say(kFailed);
        return;
    }
    if (onServer) {
        bool keptWell = true;
        const platform::LongTaskEnd end = clearServerStore(host, window, &kept, &why, &keptWell);
        if (end == platform::LongTaskEnd::Cancelled) {
            // As it was: the colours too, and no copy of a store that was never emptied.
            if (hadColours)
                platform::writeFileAtomic(host.colourTablePath(), colours);
            else
                QFile::remove(host.colourTablePath());
            dropStoreCopy(host, kept);
            say(kCancelled);
            return;
        }
        if (end != platform::LongTaskEnd::Done) {
            // On a server the reason is worth knowing (a login without the administrators' right).
            say(keptWell ? kFailed + u'\n' + why : kKeepFailed.arg(why));
            return;
        }
        host.store().close();
    } else if (!replaceFileStore(host)) {
        say(kFailed);
        return;
    }
    // Done: the clerk is told, and the program ends so that it starts again on the new files.
    say(kDone);
    if (window) {
        window->hide();
        window->deleteLater();
    }
    host.seams().quitter->quit(0);
}

} // namespace binview
