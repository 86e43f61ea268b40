#pragma once
// binview serves the web board itself when its settings ask for one ([看板] 地址=...): from the
// map the window shows, live with its store. A board that cannot listen is told in the status
// line; the program goes on without it.

class QObject;

namespace binview {

class BoardServer;
class ShellHost;

// Starts the board once, as a child of owner (later calls find it running there); nothing when
// the settings ask for none.
BoardServer *startWebBoard(ShellHost &host, QObject &owner);

} // namespace binview
