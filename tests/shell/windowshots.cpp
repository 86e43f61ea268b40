// Shows the main window with a few orders for a look at it on a real display, and stays until
// it is ended:
//   shell_windowshots <desktop font points> <width> <height> <page>
// A width of 0 maximises the window; page -1 opens the floor board over it.

#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "platform/dates.h"

#include "support/testenv.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 2;
    QFont font = QApplication::font();
    font.setPointSizeF(args[1].toDouble());
    QApplication::setFont(font);
    testenv::BinviewFixture f;
    f.fakes.clock.time = QDateTime::currentDateTime();
    binview::Application &app = f.start();
    const double today = platform::dateFromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    const struct {
        const char *bin;
        double ship;
    } orders[] = {{"A3", today + 2}, {"A7", today + 10}, {"B2", today - 1}, {"B9", 0},
                  {"C4", today + 1}, {"D2", today + 6},  {"E3", today},     {"E10", today + 3}};
    int n = 0;
    for (const auto &o : orders) {
        ++n;
        testenv::addOrder(app.store(), QStringLiteral("SO%1").arg(n, 4, 10, QLatin1Char('0')),
                          QString::fromLatin1(o.bin), QStringLiteral("XR-%1").arg(n), 10 * n, today - 1, o.ship);
    }
    app.fullRefresh();
    binview::MainWindow *w = app.mainWindow();
    w->showPage(static_cast<binview::Page>(std::clamp(args[4].toInt(), 0, int(binview::Page::Welcome))));
    if (args[2].toInt() == 0) {
        w->showMaximized();
    } else if (args[2].toInt() > 0) {
        w->resize(args[2].toInt(), args[3].toInt());
        w->move(0, 0);
    }
    if (args[4].toInt() < 0)
        w->navigation()->floorBoard();
    return QApplication::exec();
}
