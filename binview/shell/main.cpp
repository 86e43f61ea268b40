#include "binview/shell/application.h"
#include "platform/qtseams.h"
#include "platform/singleinstance.h"
#include "platform/translations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    platform::installChineseQtTranslation(qapp);
    QApplication::setApplicationName(QStringLiteral("binview"));
    // One copy per run folder: two would overwrite each other's changes to the shared files.
    platform::SingleInstance instance(QStringLiteral("binview"),
                                      QCoreApplication::applicationDirPath() + QStringLiteral("/.binview.lock"));
    if (instance.tryAcquire() == platform::SingleInstance::Role::Secondary)
        return 0;

    platform::QtDialogs dialogs;
    platform::DesktopShell shell;
    platform::SystemPower power; // the only place the machine's power control is reachable
    platform::SystemClock clock;
    platform::DesktopScreen screen;
    platform::AppQuitter quitter;
    const platform::Seams seams{&dialogs, &shell, &power, &clock, &screen, &quitter};

    binview::Application app(seams, QCoreApplication::applicationDirPath());
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &app,
                     &binview::Application::bringToFront);
    app.startProgram();
    return QApplication::exec();
}
