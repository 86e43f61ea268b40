#include "binview/shell/application.h"
#include "binview/shell/runlock.h"
#include "platform/codepagecheck.h"
#include "platform/datafolder.h"
#include "platform/qtseams.h"
#include "platform/singleinstance.h"
#include "platform/translations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    platform::installChineseQtTranslation(qapp);
    QApplication::setApplicationName(QStringLiteral("binview"));
    platform::QtDialogs dialogs;
    // One copy per data folder, and never one without the lock.
    const QString dataDir = platform::dataFolder(QCoreApplication::applicationDirPath());
    platform::SingleInstance instance(QStringLiteral("binview"), binview::runLockPath(dataDir));
    switch (binview::takeRunLock(instance, dialogs)) {
    case binview::RunLock::Run:
        break;
    case binview::RunLock::Leave:
        return 0;
    case binview::RunLock::Refused:
        return 1;
    }

    if (!platform::requireCodePage(dialogs))
        return 1;
    platform::DesktopShell shell;
    platform::SystemPower power; // the only place the machine's power control is reachable
    platform::SystemClock clock;
    platform::DesktopScreen screen;
    platform::AppQuitter quitter;
    const platform::Seams seams{&dialogs, &shell, &power, &clock, &screen, &quitter};

    const QString programDir = QCoreApplication::applicationDirPath();
    binview::Application app(seams, programDir, dataDir);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &app,
                     &binview::Application::bringToFront);
    app.startProgram();
    return QApplication::exec();
}
