/*
 * Sets up a run folder and an application over it for each test, and gives the small helpers the
 * tests share. RunFolder lays out dat/ with an empty order store and a colour table in which every
 * bin is green. BinviewFixture::start then builds the application over that folder with the fake
 * seams and opens its main window. The other helpers read the colour table, add records, point
 * set.ini at a test database, search menus, and read files or what a tool prints.
 */
#include "testenv.h"

#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/storesettings.h"
#include "pgtest.h"
#include "platform/files.h"
#include "platform/ini.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>

namespace testenv {

RunFolder::RunFolder()
{
    // The folder is made first because the store file and the colour table are both written inside
    // dat/.
    platform::makeFolder(path(QStringLiteral("dat")));
    binview::OrderStore::createEmpty(path(QStringLiteral("dat/库位数据.edb")));
    platform::IniDocument table;
    // Gives one entry to each bin that binview::bins() lists, so every bin starts with kGreen
    // under kColourKey.
    for (const binview::Bin &bin : binview::bins())
        table.setValue(bin.code, binview::kColourKey, binview::kGreen);
    table.save(path(QStringLiteral("dat/clor.ini")));
}

BinviewFixture::BinviewFixture() = default;
BinviewFixture::~BinviewFixture() = default;

binview::Application &BinviewFixture::start()
{
    // The application gets the fake seams and the run folder's path, and any application made
    // earlier is replaced.
    app = std::make_unique<binview::Application>(fakes.seams(), run.dir.path());
    app->layOutLiveFiles();
    app->openMainWindow();
    return *app;
}

QString colourOf(binview::Application &app, const QString &bin)
{
    return platform::readProfileString(app.colourTablePath(), bin, binview::kColourKey);
}

void addOrder(binview::OrderStore &store, const QString &orderNo, const QString &bin, const QString &model,
              int quantity, double dateIn, double shipDate, const QString &remarks)
{
    binview::OrderRecord record;
    record.orderNo = orderNo;
    record.bin = bin;
    record.model = model;
    record.quantity = quantity;
    record.dateIn = dateIn;
    record.shipDate = shipDate;
    record.remarks = remarks;
    store.add(record);
}

bool nameServer(BinviewFixture &f, const ServerDatabase &db, int port, const QString &user)
{
    platform::ServerAddress server;
    server.host = db.host();
    // A port of 0 keeps the server's own port, so nameServer(f, db) reaches the server directly
    // and nameServer(f, db, proxy.port()) reaches it through a proxy.
    server.port = port != 0 ? port : db.port();
    server.user = user;
    server.database = db.name();
    return binview::writeServerSettings(f.run.path(QStringLiteral("set.ini")), server);
}

binview::OrderRecord plainOrder(const QString &orderNo, const QString &bin)
{
    binview::OrderRecord record;
    record.orderNo = orderNo;
    record.bin = bin;
    record.model = QStringLiteral("M");
    record.quantity = 1;
    return record;
}

QAction *findAction(QMenu *menu, const QString &text)
{
    // The search is depth-first, so a match inside an earlier entry's submenu wins over a later
    // top-level action with the same text.
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (QMenu *sub = action->menu()) {
            if (QAction *found = findAction(sub, text))
                return found;
        }
    }
    return nullptr;
}

QString menuTitle(const QAction *menu)
{
    // Only a trailing "(&" plus one word character plus ")" is removed; an ampersand anywhere else
    // in the title stays.
    static const QRegularExpression accessKey(QStringLiteral("\\(&\\w\\)$"));
    return QString(menu->text()).remove(accessKey);
}

QByteArray fileBytes(const QString &path)
{
    QByteArray data;
    platform::readFile(path, &data);
    return data;
}

QString toolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 30 s, and the output is read whether or not the tool finished; a program that
    // cannot start gives an empty string.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace testenv
