#pragma once
// The application object: owns the user accounts, the order store and the main window, receives
// the seams, and runs the start, refresh and exit sequences. It is the host of the order, user
// and maintenance commands and of the main window's parts.

#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "binview/map/overview.h"
#include "binview/map/writefailurenotice.h"
#include "binview/shell/shellhost.h"
#include "binview/users/useraccounts.h"
#include "platform/seams.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <optional>

namespace binview {

class MainWindow;
class OfflineMark;
class ServerWatch;
enum class ServerFault;

class Application : public QObject, public ShellHost {
    Q_OBJECT
public:
    // The program folder holds what is installed with the program (dat/ with the templates and
    // the companion program, the guide, the legend picture, the tutorial folder); the data folder
    // holds the live data. A portable run folder is both (an empty dataDir means programDir).
    Application(const platform::Seams &seams, const QString &programDir, const QString &dataDir = {},
                QObject *parent = nullptr);
    ~Application() override;

    // Lays out missing live files and opens the first window (the login).
    void startProgram();
    // Removes what interrupted writes and failed backups left behind, then creates the live
    // store and colour table from the templates when they are absent; a data folder apart from
    // the program folder also gets its backup and picture folders.
    void layOutLiveFiles();
    // The date part of the today date box as date text; needs the main window.
    QString todayDateText() const;
    void openMainWindow() override;
    void mapRefresh() override;
    void fullRefresh() override;
    void confirmAndExit() override;
    // Shows and activates the window the clerk works in (a later start asked for it).
    void bringToFront();

    // The steps the refresh sequences and the navigation commands are made of.
    void colourPass() override;
    // Sets one bin's colour word in the colour table (reported like the colour pass's writes).
    void setColourWord(const QString &bin, const QString &word) override;
    // The same for several bins, in one write of the table.
    void setColourWords(const QStringList &bins, const QString &word) override;
    void paintZone(QChar zone) override;
    // The same from a table already read.
    void paintZone(QChar zone, const platform::IniDocument &table);
    void overviewStatistics() override;
    void zoneOrderTexts() override;
    void shortTermFill() override;
    void orderListFill() override;
    void showStoreProblem();

    UserAccounts &userAccounts() override { return accounts_; }
    const QString &loggedInUser() const override { return accounts_.loggedInUser(); }
    const QStringList &userNames() const override { return accounts_.userNames; }
    // The overview's figures as the window last showed them.
    const OverviewStats &shownStats() const { return shownStats_; }
    int usedUnits() const override { return shownStats_.used; }
    // The today date box's value that the last colour pass took (0 before the main window).
    double nowStamp() const { return nowStamp_; }
    // The colour the last painted bin took: a bin the colour table lacks takes it.
    PackedColour paintColour() const { return paintColour_; }
    const platform::Seams &seams() const override { return seams_; }
    OrderStore &store() override { return store_; }
    QueryView &queryView() override { return queryView_; }
    // The window-free view of the store that the map and the floor board show.
    MapModel &mapModel() override { return map_; }
    MainWindow *mainWindow() const;
    QWidget *mainWindowWidget() const override;
    void showStatus(const QString &text) override;
    OrderCommands *orderCommands() const override;
    MaintenancePanel *maintenancePanel() const override;

    QString programDir() const { return programDir_; }
    QString dataDir() const { return dataDir_; }
    // The folder of the user's settings (set.ini): the data folder unless set apart.
    void setSettingsDir(const QString &dir) { settingsDir_ = dir; }
    // Where an entry of the run folder layout is: installed entries in the program folder,
    // everything else (live data, backups, settings, pictures written) in the data folder.
    QString path(const QString &relative) const override;
    QString programPath(const QString &relative) const override;
    QString dataPath(const QString &relative) const override;
    // True for the entries that come with the program: dat/..., 帮助文件.pdf, pic/exl.jpg,
    // 视频教程/...
    static bool isInstalledEntry(const QString &relative);
    // The store file of the data folder, or the locator of the server the settings name.
    QString storePath() const override;
    // Reads the settings' "订单数据库" section again (at start and when the main window opens).
    void readStoreSettings();
    bool storeOnServer() const override { return !serverLocator_.isEmpty(); }
    QString colourTablePath() const override;

private:
    void removeLeftovers();
    // A server store: another clerk's change refreshes the map and the list. Whether the server
    // answers is asked off the window's thread (ServerWatch); while it does not, the window is
    // offline: the map stands as it last was, with a mark saying since when, and writes are
    // refused at once. Once it answers again the store opens and the map is refreshed.
    void startServerWatch();
    void serverAnswered();
    void serverFailed(ServerFault fault, const QString &why);
    // Once a second, without a word to the server: a broken connection, changed settings, a
    // store to open again.
    void serverTick();
    void goOffline(const QString &why);
    void showOfflineMark();
    void reconnect();
    // The server store's identity: the first one this program meets on a server is remembered;
    // another one later (the database dropped and made again) is refused until an administrator
    // logged in here confirms it (a clerk is told why nothing is saved).
    bool knownStore(const QString &identity);
    void anotherStoreFound();
    QString identityFile() const;
    QString offlineText() const;
    // The map stays as it was while the server cannot be reached, once it has shown the store.
    bool mapFrozen() const { return offline_ && mapCurrentAt_.isValid(); }
    void refreshAfterForeignChange();
    // A server store: the local colour table follows the shared orders, so a bin that has none
    // (emptied by another clerk, or while the server cannot be reached) is free here too.
    void greenBinsWithoutOrders();
    // Says that the colour table cannot be written, so the map may be stale: once for a failure
    // that repeats at every refresh, again after the table was written in between.
    void colourTableNotWritten(const QString &why);

    platform::Seams seams_;
    QString programDir_;
    QString dataDir_;
    QString settingsDir_;
    UserAccounts accounts_;
    OrderStore store_;
    QueryView queryView_;
    QPointer<MainWindow> mainWindow_;
    WriteFailureNotice colourTableNotice_;
    QString serverLocator_;
    QTimer serverTimer_;
    QTimer foreignChange_;
    ServerWatch *serverWatch_ = nullptr;
    QPointer<OfflineMark> offlineMark_;
    bool offline_ = false;
    bool serverAnswers_ = false; // the watch's last word
    QDateTime mapCurrentAt_;     // when the map last showed the store as it was
    QDateTime settingsStamp_;    // the settings file's time when it was last read
    QString watchedServer_;      // the locator and password the watch asks with
    QString confirmedIdentity_;  // the store an administrator confirmed in this run
    QString askedIdentity_;      // the other store last told of, so it is told once
    // The part [from, from + count) of zone z's text, for its box.
    QString zoneTextPart(int z, qsizetype from, qsizetype count);

    MapModel map_;
    double nowStamp_ = 0;
    // Running through the zones and the refreshes: black at the start, never reset.
    PackedColour paintColour_ = 0;
    OverviewStats shownStats_;
    // The revision of each zone's text that its box was given.
    std::array<std::optional<quint64>, 5> shownZones_{};
};

} // namespace binview
