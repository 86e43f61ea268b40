#include "binview/shell/application.h"
#include "platform/datafolder.h"
#include "platform/qtseams.h"
#include "platform/text.h"
#include "platform/translations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    platform::installChineseQtTranslation(qapp);
    QApplication::setApplicationName(QStringLiteral("binview"));

    platform::QtDialogs dialogs;
    if (!platform::requireCodePage(dialogs))
        return 1;
    platform::DesktopShell shell;
    platform::SystemPower power; // the only place the machine's power control is reachable
    platform::SystemClock clock;
    platform::DesktopScreen screen;
    platform::AppQuitter quitter;
    const platform::Seams seams{&dialogs, &shell, &power, &clock, &screen, &quitter};

    const QString programDir = QCoreApplication::applicationDirPath();
    binview::Application app(seams, programDir, platform::dataFolder(programDir));
    app.startProgram();
    return QApplication::exec();
}
