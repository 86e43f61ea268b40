#include "mivo/frame/application.h"
#include "platform/codepagecheck.h"
#include "platform/commandline.h"
#include "platform/datafolder.h"
#include "platform/qtseams.h"
#include "platform/singleinstance.h"
#include "platform/translations.h"

#include <QApplication>
#include <QDir>
#include <QFont>

namespace {

platform::CommandLineHelp commandLineHelp()
{
    return {QStringLiteral("mivo"),
            QStringLiteral(BINVIEW_VERSION),
            QStringLiteral("Mivo：仓库库位管理的工具条（查手、个人档案、截图与系统工具）。"),
            {},
            QStringLiteral("文件位置：\n"
                           "  个人档案 档案项目.ini    $XDG_DATA_HOME/mivo（通常为 ~/.local/share/mivo；\n"
                           "                           主文件夹中原有的 ~/档案项目.ini 首次启动时移到这里）\n"
                           "  内网服务器               %1/intranet.ini（便携运行时在 mivo 所在的文件夹中）\n")
                .arg(platform::kSystemSettingsFolder)};
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = platform::answerCommandLine(argc, argv, commandLineHelp()))
        return *answered;
    QApplication qapp(argc, argv);
    platform::installChineseQtTranslation(qapp);
    QApplication::setApplicationName(QStringLiteral("mivo"));
    platform::QtDialogs dialogs;
    // One copy per user, and never one without the lock.
    platform::SingleInstance instance(QStringLiteral("mivo"),
                                      platform::SingleInstance::userLockPath(QStringLiteral("mivo")));
    switch (mivo::takeUserLock(instance, dialogs)) {
    case platform::RunLock::Run:
        break;
    case platform::RunLock::Leave:
        return 0;
    case platform::RunLock::Refused:
        return 1;
    }
    // The personal list window has no owner; closing it must not end the program. Only the
    // exit confirmation does.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows are laid out in fixed pixels for the desktop's 12-pixel dialog font.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);

    if (!platform::requireCodePage(dialogs))
        return 1;
    const platform::RealSeams real(dialogs);
    const platform::Seams &seams = real.seams;

    mivo::Application app(seams, mivo::defaultPersonalListPath());
    // mivo lives in the run folder's "dat": the site's settings are beside it when portable.
    const QString programDir = QCoreApplication::applicationDirPath();
    app.setProgramFolder(platform::siteSettingsFolder(QDir::cleanPath(programDir + QStringLiteral("/.."))));
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &app, &mivo::Application::bringToFront);
    app.start();
    return QApplication::exec();
}
