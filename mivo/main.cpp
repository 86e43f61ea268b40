#include "mivo/frame/application.h"
#include "platform/codepagecheck.h"
#include "platform/qtseams.h"
#include "platform/singleinstance.h"
#include "platform/translations.h"

#include <QApplication>
#include <QFont>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    platform::installChineseQtTranslation(qapp);
    QApplication::setApplicationName(QStringLiteral("mivo"));
    // One copy per user: two would overwrite each other's personal list.
    platform::SingleInstance instance(QStringLiteral("mivo"),
                                      platform::SingleInstance::userLockPath(QStringLiteral("mivo")));
    if (instance.tryAcquire() == platform::SingleInstance::Role::Secondary)
        return 0;
    // The personal list window has no owner; closing it must not end the program. Only the
    // exit confirmation does.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows are laid out in fixed pixels for the desktop's 12-pixel dialog font.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);

    platform::QtDialogs dialogs;
    if (!platform::requireCodePage(dialogs))
        return 1;
    platform::DesktopShell shell;
    platform::SystemPower power; // the only place the machine's power control is reachable
    platform::SystemClock clock;
    platform::DesktopScreen screen;
    platform::AppQuitter quitter;
    const platform::Seams seams{&dialogs, &shell, &power, &clock, &screen, &quitter};

    mivo::Application app(seams, mivo::defaultPersonalListPath());
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &app, &mivo::Application::bringToFront);
    app.start();
    return QApplication::exec();
}
