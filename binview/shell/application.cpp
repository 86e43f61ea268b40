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
#include "binview/users/accounts.h"
#include "binview/users/login.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace binview {

namespace {
const QString kStoreFile = QStringLiteral("库位数据.edb");
const QString kColourFile = QStringLiteral("clor.ini");
const QString kMapPictureFile = QStringLiteral("pic/pic.jpeg");
const QString kColourTableNotWritten = QStringLiteral("无法写入颜色表“%1”：%2。\n库位图显示的颜色可能不是最新的。");
} // namespace

Application::Application(const platform::Seams &seams, const QString &programDir, const QString &dataDir,
                         QObject *parent)
    : QObject(parent), seams_(seams), programDir_(QDir::cleanPath(programDir)),
      dataDir_(dataDir.isEmpty() ? programDir_ : QDir::cleanPath(dataDir)), queryView_(&store_)
{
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
    return dataPath(kStoreFile);
}

QString Application::colourTablePath() const
{
    return dataPath(kColourFile);
}

void Application::removeLeftovers()
{
    // Only the temporary names of the program's own writes, beside its own files.
    for (const QString &file :
         {storePath(), colourTablePath(), path(kSettingsFile), path(accounts::kFileName), path(kMapPictureFile)})
        platform::removeStaleTempFiles(file);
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
    if (!QFileInfo::exists(storePath())) {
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
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/binview/icons/binview.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brenmark.binview"));
    // The five profile lists start empty (they are members of the run state).
    layOutLiveFiles();
    showLoginWindow(*this, *this);
}

void Application::openMainWindow()
{
    if (mainWindow_)
        return;
    mainWindow_ = new MainWindow(*this);
    queryView_.setProviderPath(storePath());
    store_.open(storePath());
    mainWindow_->showPage(10);
    mainWindow_->centreOnScreen();
    mainWindow_->show();
    showStoreProblem();
    orderListFill();
    mapRefresh();
    showStartupReminder(*this);
}

void Application::showStoreProblem()
{
    if (store_.isOpen())
        return;
    seams_.dialogs->warn(mainWindow_,
                         QStringLiteral("订单数据文件“%1”无法打开：%2。\n程序将显示空的库位图，新的订单无法保存。")
                             .arg(QDir::toNativeSeparators(storePath()), store_.errorText()));
}

void Application::mapRefresh()
{
    colourPass();
    for (QChar zone : kZoneLetters)
        paintZone(zone);
    overviewStatistics();
}

void Application::fullRefresh()
{
    if (mainWindow_)
        mainWindow_->clearOrderList();
    orderListFill();
    mapRefresh();
}

int Application::orderListFill()
{
    if (!mainWindow_)
        return 0;
    return binview::orderListFill(store_, *mainWindow_->orderList());
}

void Application::colourPass()
{
    if (mainWindow_)
        state_.nowStamp = platform::dateFromDateTime(mainWindow_->todayValue());
    const ColourPassResult result = binview::colourPass(queryView_, state_.nowStamp, colourTablePath());
    if (!result.ok)
        colourTableNotWritten(result.error);
}

void Application::setColourWord(const QString &bin, const QString &word)
{
    platform::IniDocument table;
    table.load(colourTablePath());
    table.setValue(bin, kColourKey, word);
    QString why;
    if (!table.save(colourTablePath(), &why))
        colourTableNotWritten(why);
}

void Application::colourTableNotWritten(const QString &why)
{
    if (colourTableFailureShown_)
        return;
    colourTableFailureShown_ = true;
    seams_.dialogs->warn(mainWindow_, kColourTableNotWritten.arg(QDir::toNativeSeparators(colourTablePath()), why));
}

void Application::paintZone(QChar zone)
{
    if (!mainWindow_)
        return;
    // The table is read once per zone: every painting reflects the file as it is now.
    platform::IniDocument table;
    table.load(colourTablePath());
    for (const Bin &bin : bins()) {
        if (bin.zone != zone)
            continue;
        state_.paintBin = bin.code;
        lookupColour(table, state_.paintBin, state_.paintColour);
        mainWindow_->setBinColour(bin.code, state_.paintColour);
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
    const OverviewStats stats = binview::overviewStats(queryView_, todayDateText());
    state_.doubleRowCount = stats.doubleRowCount;
    mainWindow_->showUsage(stats);
    mainWindow_->setTodayInfo(stats.label);
    zoneOrderTexts();
}

void Application::zoneOrderTexts()
{
    if (mainWindow_)
        mainWindow_->setZoneTexts(binview::zoneOrderTexts(queryView_));
}

void Application::shortTermFill()
{
    if (!mainWindow_)
        return;
    mainWindow_->setTodayInfo(shortTermText(todayDateText(), queryView_.rowCount(), state_.doubleRowCount));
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
    const platform::Answer a = seams_.dialogs->message(mainWindow_, QStringLiteral("是否决定退出系统?"),
                                                       QStringLiteral("欢迎使用仓库管理软件!"),
                                                       platform::Icon::None, platform::Buttons::OkCancel);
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
