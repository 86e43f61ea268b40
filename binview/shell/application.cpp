#include "binview/shell/application.h"

#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/settings.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/overview.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "binview/shell/scanfield.h"
#include "binview/shell/vectoricon.h"
#include "binview/shell/webboard.h"
#include "binview/users/accounts.h"
#include "binview/users/login.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>

#include <algorithm>
#include <array>

namespace binview {

namespace {
const QString kStoreFile = QStringLiteral("库位数据.edb");
const QString kColourFile = QStringLiteral("clor.ini");
const QString kServerProblem =
    QStringLiteral("订单数据库服务器“%1”无法使用：\n%2\n程序将显示空的库位图，新的订单无法保存；"
                   "连接成功后库位图会自动刷新。");
const QString kColourTableNotWritten = QStringLiteral("无法写入颜色表“%1”：%2。\n库位图显示的颜色可能不是最新的。");

// The interface is Chinese: its texts are set in a font made for Chinese when the system has a
// usual one, whatever the desktop's language. Otherwise every text is set in the desktop's Latin
// font and its Chinese characters come from a fallback font found text by text (about a
// millisecond for the first window alone).
void useChineseFont()
{
    static const QStringList preferred = {
        QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("Source Han Sans SC"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Droid Sans Fallback"),
    };
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : preferred) {
        if (chinese.contains(family)) {
            QFont font = QGuiApplication::font();
            if (font.families() == QStringList{family})
                return; // set by an earlier application object: windows are not told again
            font.setFamilies({family});
            QGuiApplication::setFont(font);
            return;
        }
    }
}

} // namespace

Application::Application(const platform::Seams &seams, const QString &programDir, const QString &dataDir,
                         QObject *parent)
    : QObject(parent), seams_(seams), programDir_(QDir::cleanPath(programDir)),
      dataDir_(dataDir.isEmpty() ? programDir_ : QDir::cleanPath(dataDir)), queryView_(&store_), map_(store_)
{
    // The history names the user logged in at the time of each change.
    store_.setActor([this] { return accounts_.loggedInUser(); });
    store_.setClock([this] { return seams_.clock ? seams_.clock->now() : QDateTime::currentDateTime(); });
    store_.setIdentityCheck([this](const QString &identity) { return knownStore(identity); });
    useChineseFont();
}

Application::~Application()
{
    delete mainWindow_.data();
}

MainWindow *Application::mainWindow() const
{
    return mainWindow_.data();
}

QWidget *Application::mainWindowWidget() const
{
    return mainWindow_.data();
}

OrderCommands *Application::orderCommands() const
{
    return mainWindow_ ? mainWindow_->orderCommands() : nullptr;
}

MaintenancePanel *Application::maintenancePanel() const
{
    return mainWindow_ ? mainWindow_->maintenancePanel() : nullptr;
}

bool Application::isInstalledEntry(const QString &relative)
{
    QString entry = QDir::cleanPath(QDir::fromNativeSeparators(relative));
    while (entry.startsWith(u'/'))
        entry.remove(0, 1);
    static const QStringList installed = {QStringLiteral("dat"), QStringLiteral("帮助文件.pdf"),
                                          QStringLiteral("pic/exl.jpg"), QStringLiteral("视频教程")};
    for (const QString &name : installed) {
        if (entry == name || entry.startsWith(name + u'/'))
            return true;
    }
    return false;
}

QString Application::path(const QString &relative) const
{
    if (!settingsDir_.isEmpty() && relative == kSettingsFile)
        return settingsDir_ + u'/' + relative;
    return isInstalledEntry(relative) ? programPath(relative) : dataPath(relative);
}

QString Application::programPath(const QString &relative) const
{
    return programDir_ + u'/' + relative;
}

QString Application::dataPath(const QString &relative) const
{
    return dataDir_ + u'/' + relative;
}

QString Application::storePath() const
{
    return serverLocator_.isEmpty() ? dataPath(kStoreFile) : serverLocator_;
}

QString Application::colourTablePath() const
{
    return dataPath(kColourFile);
}

void Application::removeLeftovers()
{
    // Only the temporary names of the program's own files (a write, a snapshot, a restore or an
    // export killed mid-way), in the folders it writes: the data folder, its pictures and every
    // backup folder. A user's file of a similar name is left alone.
    const QStringList own{kStoreFile, kColourFile, kSettingsFile, accounts::kFileName};
    platform::removeTempFiles(dataDir_, [&own](const QString &name) {
        const QString target = platform::tempNameTarget(name);
        return own.contains(target) || target.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
               target.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    });
    platform::removeTempFiles(dataPath(QStringLiteral("pic")), [](const QString &name) {
        return platform::tempNameTarget(name) == QLatin1String("pic.jpeg");
    });
    removeBackupLeftovers(path(kBackupRoot));
}

void Application::layOutLiveFiles()
{
    removeLeftovers();
    // Live data is created from the templates only when it is absent; nothing here ever
    // replaces an existing file. A run folder's other folders come with the build or the
    // install; a data folder of its own is laid out here like one.
    if (dataDir_ != programDir_) {
        for (const QString &folder : {QStringLiteral("备份"), QStringLiteral("pic")})
            platform::makeFolder(dataPath(folder));
    }
    readStoreSettings();
    if (!storeOnServer() && !QFileInfo::exists(storePath())) {
        const QString storeTemplate = programPath(QStringLiteral("dat/") + kStoreFile);
        if (platform::fileExists(storeTemplate))
            platform::copyIfAbsent(storeTemplate, storePath());
        else
            OrderStore::createEmpty(storePath());
    }
    const QString colourTemplate = programPath(QStringLiteral("dat/") + kColourFile);
    if (!QFileInfo::exists(colourTablePath()) && platform::fileExists(colourTemplate))
        platform::copyIfAbsent(colourTemplate, colourTablePath());
}

void Application::startProgram()
{
    // Every window, the login first, carries the program's icon; the desktop entry names it.
    QGuiApplication::setWindowIcon(vectorIcon(QStringLiteral(":/binview/icons/binview.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brenmark.binview"));
    // The five profile lists start empty (they are members of the user accounts).
    layOutLiveFiles();
    showLoginWindow(*this, *this);
}

void Application::openMainWindow()
{
    if (mainWindow_)
        return;
    shownZones_ = {}; // the new window's zone texts are still to be set
    readStoreSettings();
    queryView_.setProviderPath(storePath());
    // The window is built while the orders are read.
    MainWindowParts parts;
    parts.navigation = [this](MainWindow &window) { return new Navigation(*this, window); };
    parts.scanField = [this](MainWindow &window) { return new ScanField(*this, window, window.toolStrip()); };
    store_.open(storePath(), [this, &parts] { mainWindow_ = new MainWindow(*this, parts); });
    startServerWatch();
    greenBinsWithoutOrders();
    mainWindow_->showPage(Page::Welcome);
    mainWindow_->centreOnScreen();
    mainWindow_->show();
    showStoreProblem();
    orderListFill();
    mapRefresh();
    startWebBoard(*this, *this);
    showStartupReminder(*this);
}

void Application::showStoreProblem()
{
    if (store_.isOpen())
        return;
    if (store_.identityRefused())
        return anotherStoreFound();
    if (storeOnServer()) {
        seams_.dialogs->warn(mainWindow_, kServerProblem.arg(storePath(), store_.errorText()));
        return;
    }
    seams_.dialogs->warn(mainWindow_,
                         QStringLiteral("订单数据文件“%1”无法打开：%2。\n程序将显示空的库位图，新的订单无法保存。")
                             .arg(QDir::toNativeSeparators(storePath()), store_.errorText()));
}

void Application::mapRefresh()
{
    if (mapFrozen())
        return;
    colourPass();
    for (QChar zone : kZoneLetters)
        paintZone(zone);
    overviewStatistics();
    if (store_.isOpen())
        mapCurrentAt_ = seams_.clock ? seams_.clock->now() : QDateTime::currentDateTime();
}

void Application::fullRefresh()
{
    // The list shows every record again (a query's result goes), as far down as it showed them.
    if (mainWindow_) {
        mainWindow_->setListNote({});
        orderListFill();
    }
    mapRefresh();
}

void Application::orderListFill()
{
    if (mainWindow_)
        binview::orderListFill(store_, *mainWindow_->orderList());
}

void Application::colourPass()
{
    if (mainWindow_)
        nowStamp_ = platform::dateFromDateTime(mainWindow_->todayValue());
    // The words come from the 63 bins' summaries, kept up to date with the store.
    map_.refresh();
    const ColourPassResult result = map_.colourPass(nowStamp_, colourTablePath());
    if (!result.ok)
        colourTableNotWritten(result.error);
    else
        colourTableNotice_.succeeded(colourTablePath());
}

void Application::setColourWord(const QString &bin, const QString &word)
{
    setColourWords({bin}, word);
}

void Application::setColourWords(const QStringList &bins, const QString &word)
{
    // Each bin once: a clearing names a bin once per order it took.
    QStringList each = bins;
    each.removeDuplicates();
    QString why;
    if (!binview::setColourWords(colourTablePath(), each, word, &why))
        colourTableNotWritten(why);
    else
        colourTableNotice_.succeeded(colourTablePath());
}

void Application::colourTableNotWritten(const QString &why)
{
    if (!colourTableNotice_.failed(colourTablePath(), why))
        return;
    seams_.dialogs->warn(mainWindow_, kColourTableNotWritten.arg(QDir::toNativeSeparators(colourTablePath()), why));
}

void Application::paintZone(QChar zone)
{
    if (!mainWindow_)
        return;
    // The table is read once per zone: every painting reflects the file as it is now.
    platform::IniDocument table;
    table.load(colourTablePath());
    paintZone(zone, table);
}

void Application::paintZone(QChar zone, const platform::IniDocument &table)
{
    for (const Bin &bin : bins()) {
        if (bin.zone != zone)
            continue;
        lookupColour(table, bin.code, paintColour_);
        mainWindow_->setBinColour(bin.code, paintColour_);
    }
}

QString Application::todayDateText() const
{
    return platform::dateToText(platform::datePart(platform::dateFromDateTime(mainWindow_->todayValue())));
}

void Application::overviewStatistics()
{
    if (!mainWindow_)
        return;
    map_.refresh();
    shownStats_ = map_.stats(todayDateText());
    mainWindow_->showUsage(shownStats_);
    mainWindow_->setTodayInfo(shownStats_.label);
    zoneOrderTexts();
}

void Application::zoneOrderTexts()
{
    if (!mainWindow_)
        return;
    // A box is given a new text only when its zone's orders changed; it reads the text a part at
    // a time.
    map_.refresh();
    ZoneTexts &texts = map_.zoneTexts();
    for (int z = 0; z < static_cast<int>(shownZones_.size()); ++z) {
        std::optional<quint64> &shown = shownZones_[static_cast<size_t>(z)];
        if (shown && *shown == texts.revision(z))
            continue;
        shown = texts.revision(z);
        mainWindow_->setZoneText(z, texts.length(z),
                                 [this, z](qsizetype from, qsizetype count) { return zoneTextPart(z, from, count); });
    }
}

QString Application::zoneTextPart(int z, qsizetype from, qsizetype count)
{
    // Once the orders changed since the entries were made, they are made again first (soon, not
    // from within the box asking).
    ZoneTexts &texts = map_.zoneTexts();
    std::optional<QString> part = texts.current() ? texts.part(z, from, count) : std::nullopt;
    if (!part) {
        QTimer::singleShot(0, this, [this] { zoneOrderTexts(); });
        return {};
    }
    return *part;
}

void Application::shortTermFill()
{
    if (!mainWindow_)
        return;
    map_.refresh();
    const OverviewStats stats = map_.stats(todayDateText());
    mainWindow_->setTodayInfo(shortTermText(todayDateText(), stats.rows, stats.doubleRowCount));
}

void Application::showStatus(const QString &text)
{
    if (mainWindow_)
        mainWindow_->showStatus(text);
}

void Application::bringToFront()
{
    if (mainWindow_ && (mainWindow_->isMinimized() || mainWindow_->isHidden()))
        mainWindow_->showNormal();
    // A modal dialog is the window that takes input; before the main window, the login does.
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = mainWindow_;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!window && w->isVisible() && qobject_cast<QDialog *>(w))
            window = w;
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void Application::confirmAndExit()
{
    const platform::Answer a =
        seams_.dialogs->ask(mainWindow_, QStringLiteral("是否决定退出系统?"), QStringLiteral("欢迎使用仓库管理软件!"),
                            platform::Answer::Ok, platform::Icon::None);
    if (a != platform::Answer::Ok)
        return;
    colourPass();
    if (mainWindow_) {
        mainWindow_->hide();
        mainWindow_->deleteLater();
        mainWindow_.clear();
    }
    seams_.quitter->quit(0);
}

} // namespace binview
