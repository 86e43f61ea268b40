#include "binview/shell/webboard.h"

#include "binview/maintenance/settings.h"
#include "binview/shell/application.h"
#include "binview/web/boardserver.h"

namespace binview {

BoardServer *startWebBoard(Application &app)
{
    if (auto *running = app.findChild<BoardServer *>())
        return running;
    QString why;
    const std::optional<BoardAddress> address = readBoardSettings(app.path(kSettingsFile), &why);
    if (!address) {
        if (!why.isEmpty())
            app.showStatus(why);
        return nullptr;
    }
    const platform::Clock *clock = app.seams().clock;
    auto *board = new BoardServer(
        app.mapModel(), app.store(), [clock] { return clock->now(); }, &app);
    if (!board->start(*address, &why)) {
        delete board;
        app.showStatus(why);
        return nullptr;
    }
    app.showStatus(QStringLiteral("看板已在端口 %1 上提供服务。").arg(board->port()));
    return board;
}

} // namespace binview
