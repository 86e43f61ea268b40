/*
 * Starts the program: first it answers help-style requests, or, given --setup-server, prepares a
 * database as the shared order store and exits without opening a window. Otherwise it builds the
 * Qt application, settles the data and settings folders, takes the run lock for the data folder
 * and checks the code page. After that it creates the Application on the real seams, starts it and
 * runs the event loop. When the single-instance object reports an activation request, the
 * application is brought to the front.
 */
#include "binview/maintenance/settings.h"
#include "binview/map/serversetup.h"
#include "binview/shell/application.h"
#include "binview/shell/runlock.h"
#include "platform/codepagecheck.h"
#include "platform/commandline.h"
#include "platform/datafolder.h"
#include "platform/qtseams.h"
#include "platform/singleinstance.h"
#include "platform/translations.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

// The text for help output: the program name, the version macro, a one-line description, the
// option list and where files live. The file-location part fills %1 with the system settings
// folder and %2 with the portable marker's name.
platform::CommandLineHelp commandLineHelp()
{
    return {QStringLiteral("binview"), QStringLiteral(BINVIEW_VERSION),
            QStringLiteral("仓库库位管理：以彩色库位图管理成品仓库的库位与订单。"),
            QStringLiteral("  --setup-server 地址\n"
                           "                   将服务器上的数据库设为共用的订单数据库（建表、操作员与管理员的\n"
                           "                   角色和权限）后退出；地址如 postgresql://所有者@主机:5432/数据库\n"),
            QStringLiteral("文件位置：\n"
                           "  订单、库位颜色、用户与备份  $XDG_DATA_HOME/binview（通常为 ~/.local/share/binview）\n"
                           "  个人设置 set.ini            $XDG_CONFIG_HOME/binview（通常为 ~/.config/binview）\n"
                           "  内网服务器                  %1/intranet.ini\n"
                           "程序文件夹中有文件“%2”时为便携运行：\n"
                           "  以上文件都在程序文件夹中（intranet.ini 在其 dat 文件夹中）。\n")
                .arg(platform::kSystemSettingsFolder, platform::kPortableMarker)};
}

// "--setup-server <locator>": the database becomes the shared store, with its rights; no window.
int setUpServer(int argc, char **argv, const QString &locator)
{
    // Only a QCoreApplication is created, since this path opens no window.
    QCoreApplication core(argc, argv);
    // An option given without a value ends at once with exit code 2, which keeps it apart from
    // exit code 1 for a setup that failed.
    if (locator.isEmpty()) {
        platform::printLine(
            QStringLiteral("binview：--setup-server 需要数据库的地址，如 postgresql://所有者@主机:5432/数据库"), true);
        return 2;
    }
    QString why;
    // On failure setUpServer fills why, and the printed message carries that reason.
    if (!binview::setUpServer(locator, &why)) {
        platform::printLine(QStringLiteral("binview：无法设置订单数据库：%1").arg(why), true);
        return 1;
    }
    // On success the line names the two roles that logins must join, one for clerks and one for
    // administrators.
    platform::printLine(QStringLiteral("订单数据库已设置：%1\n操作员的登录须加入角色 %2，管理员的登录须加入角色 %3。")
                            .arg(locator, binview::kClerkRole, binview::kAdministratorRole));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A value here means the command line was answered already, and that value becomes the exit
    // code; otherwise the start goes on.
    if (const std::optional<int> answered = platform::answerCommandLine(argc, argv, commandLineHelp()))
        return *answered;
    // The option is found even with an empty value, which setUpServer rejects with code 2.
    if (const std::optional<QString> locator = platform::optionValue(argc, argv, "--setup-server"))
        return setUpServer(argc, argv, *locator);
    QApplication qapp(argc, argv);
    platform::installChineseQtTranslation(qapp);
    QApplication::setApplicationName(QStringLiteral("binview"));
    const QString programDir = QCoreApplication::applicationDirPath();
    // Portable mode is decided from the program folder and chooses where the data and settings
    // folders lie.
    const bool portable = platform::isPortable(programDir);
    const QString dataDir = platform::dataFolder(programDir, portable);
    const QString settingsDir = platform::settingsFolder(programDir, portable);
    // The first package kept the settings with the data; they move to the settings folder once.
    if (settingsDir != dataDir)
        platform::moveOnce(dataDir + u'/' + binview::kSettingsFile, settingsDir + u'/' + binview::kSettingsFile);

    platform::QtDialogs dialogs;
    // One copy per data folder, and never one without the lock.
    platform::SingleInstance instance(QStringLiteral("binview"), binview::runLockPath(dataDir));
    // Three outcomes: Run goes on, Leave exits with 0 and Refused exits with 1.
    switch (binview::takeRunLock(instance, dialogs)) {
    case binview::RunLock::Run:
        break;
    case binview::RunLock::Leave:
        return 0;
    case binview::RunLock::Refused:
        return 1;
    }

    // A failed code-page check ends the program with exit code 1 before the Application exists.
    if (!platform::requireCodePage(dialogs))
        return 1;
    const platform::RealSeams real(dialogs);
    const platform::Seams &seams = real.seams;

    // The application gets the program and data folders when it is built and the settings folder
    // right after, both before startProgram.
    binview::Application app(seams, programDir, dataDir);
    app.setSettingsDir(settingsDir);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &app,
                     &binview::Application::bringToFront);
    app.startProgram();
    return QApplication::exec();
}
