/*
 * Starts at most one web board per owner from the settings file, reporting each outcome in the
 * status line.
 */
#include "binview/shell/webboard.h"

#include "binview/maintenance/settings.h"
#include "binview/shell/shellhost.h"
#include "binview/web/boardserver.h"
#include "platform/seams.h"

namespace binview {

BoardServer *startWebBoard(ShellHost &app, QObject &owner)
{
    if (auto *running = owner.findChild<BoardServer *>())
        return running;
    QString why;
    const std::optional<BoardAddress> address = readBoardSettings(app.path(kSettingsFile), &why);
    if (!address) {
        // No address and no reason means the settings ask for no board, so nothing is shown.
        if (!why.isEmpty())
            app.showStatus(why);
        return nullptr;
    }
    const platform::Clock *clock = app.seams().clock;
    auto *board = new BoardServer(
        app.mapModel(), app.store(), [clock] { return clock->now(); }, &owner);
    if (!board->start(*address, &why)) {
        // A board that could not listen is deleted at once, so a later call tries again instead of
        // finding it.
        delete board;
        app.showStatus(why);
        return nullptr;
    }
    app.showStatus(QStringLiteral("看板已在端口 %1 上提供服务。").arg(board->port()));
    return board;
}

} // namespace binview
