/*
 * Owns the main bar and builds the handbook, tools, settings and personal-list windows on first
 * use, placing the side windows beside the bar. start() must run before the open functions, which
 * use bar_ unchecked. The side windows are children of the bar and go with it; the tray icon and
 * personal list have no owner and are deleted here. QPointer members turn null when their window
 * is destroyed, so the next open builds a new one.
 */
#include "mivo/frame/application.h"

#include "mivo/frame/mainbar.h"
#include "mivo/frame/splash.h"
#include "mivo/handbook/handbookwindow.h"
#include "mivo/handbook/personallist.h"
#include "mivo/tools/toolswindow.h"
#include "platform/intranet.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSystemTrayIcon>

// Resources of a static library are registered by hand.
static void initMivoResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this helper outside mivo.
    Q_INIT_RESOURCE(mivo);
}

namespace mivo {

namespace {

const QString kExitQuestion = QStringLiteral("是否决定退出 Mivo？");
const QString kExitTitle = QStringLiteral("提示");

} // namespace

QString defaultPersonalListPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:/档案项目.ini");
#else
    return personalListPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), QDir::homePath());
#endif
}

platform::RunLock takeUserLock(platform::SingleInstance &instance, platform::Dialogs &dialogs)
{
    return platform::takeRunLock(instance, dialogs, QStringLiteral("每个用户只运行一个 Mivo"));
}

// start() reads programFolder_, so setProgramFolder must be called before it.
Application::Application(const platform::Seams &seams, QString personalListPath, QObject *parent)
    : QObject(parent), seams_(seams), personalListPath_(std::move(personalListPath)),
      programFolder_(QCoreApplication::applicationDirPath())
{
    initMivoResources();
}

// bar_ is destroyed after this body and takes its child windows with it; QPointer makes deleting
// an already-gone list harmless.
Application::~Application()
{
    delete personalList_; // has no owner; the others go with the bar
    delete tray_;
}

HandbookWindow *Application::handbook() const
{
    return handbook_;
}

ToolsWindow *Application::tools() const
{
    return tools_;
}

PersonalListWindow *Application::personalList() const
{
    return personalList_;
}

SettingsWindow *Application::settings() const
{
    return settings_;
}

void Application::start()
{
    bar_ = std::make_unique<MainBar>();
    connect(bar_.get(), &MainBar::exitClicked, this, &Application::confirmExit);
    // Queued: the exit destroys the bar, which must not happen inside its own close event.
    connect(bar_.get(), &MainBar::closeRequested, this, &Application::confirmExit, Qt::QueuedConnection);
    connect(bar_.get(), &MainBar::handbookClicked, this, &Application::openHandbook);
    connect(bar_.get(), &MainBar::toolsClicked, this, &Application::openTools);
    connect(bar_.get(), &MainBar::settingsClicked, this, &Application::openSettings);
    bar_->show();

    // No parent, so the destructor and confirmExit handle it.
    tray_ = new QSystemTrayIcon(bar_->windowIcon());
    tray_->show();
    bar_->toggle(); // starts collapsed: height 20, "+"

    SplashWindow splash(bar_.get());
    // The splash runs modally; the document bases are read only after it closes.
    seams_.dialogs->exec(&splash);

    bases_ = documentBases(platform::intranetServer(programFolder_));
}

// Windows go 20 pixels below the bar's top. A bar at x 100 with width 40 puts the window at 140; a
// bar at 700 with a 180-wide window puts it at 520; a bar at exactly 512 leaves the window where
// it is.
void Application::openBeside(QWidget *window, bool toggleFirst)
{
    if (toggleFirst)
        bar_->toggle();
    const int left = bar_->x();
    if (left != kBesideThreshold) {
        const int newLeft = left < kBesideThreshold ? left + bar_->width() : left - window->width();
        window->move(newLeft, bar_->y() + 20);
    }
    // Two windows beside the bar would open one exactly over the other: the later one goes
    // below the one already there.
    for (QWidget *other :
         {static_cast<QWidget *>(handbook_), static_cast<QWidget *>(tools_), static_cast<QWidget *>(settings_)}) {
        if (other && other != window && other->isVisible() && !other->isMinimized() && other->pos() == window->pos())
            window->move(window->x(), other->frameGeometry().bottom() + 1);
    }
    window->show();
    // showNormal restores a minimised window that show() alone would leave minimised.
    window->showNormal();
    window->raise();
}

void Application::openHandbook()
{
    if (!handbook_) {
        // Built once, so its signal is connected only once.
        handbook_ = new HandbookWindow(seams_, bases_, bar_.get());
        connect(handbook_, &HandbookWindow::personalListRequested, this, &Application::openPersonalList);
    }
    openBeside(handbook_, true);
}

void Application::openTools()
{
    if (!tools_)
        tools_ = new ToolsWindow(seams_, bar_.get());
    openBeside(tools_, true);
}

void Application::openSettings()
{
    if (!settings_)
        settings_ = new SettingsWindow(bar_.get());
    openBeside(settings_, false);
}

void Application::openPersonalList()
{
    if (!personalList_) {
        personalList_ = new PersonalListWindow(seams_, bases_, personalListPath_);
        connect(personalList_, &PersonalListWindow::cleared, this, [this] {
            // Close the window and bring it up afresh, empty and centred.
            PersonalListWindow *old = personalList_;
            // Nulled before the new call, so openPersonalList builds a fresh window rather than
            // reshowing the old one.
            personalList_ = nullptr;
            old->close();
            openPersonalList();
        });
    }
    personalList_->show();
    personalList_->showNormal();
    personalList_->raise();
}

void Application::bringToFront()
{
    // A modal dialog that is open is raised instead of the bar, so it is not left behind it.
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = bar_.get();
    if (!window)
        return;
    if (window->isMinimized() || window->isHidden())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void Application::confirmExit()
{
    // closeRequested is queued and can arrive after the bar is already gone.
    if (!bar_)
        return; // already ended
    if (seams_.dialogs->ask(bar_.get(), kExitQuestion, kExitTitle) != platform::Answer::Ok)
        return;
    if (tray_)
        tray_->hide();
    delete personalList_;
    bar_.reset(); // takes the windows it owns with it
    seams_.quitter->quit(0);
}

} // namespace mivo
