#pragma once
// binview serves the web board itself when its settings ask for one ([看板] 地址=...): from the
// map the window shows, live with its store. A board that cannot listen is told in the status
// line; the program goes on without it.

namespace binview {

class Application;
class BoardServer;

// Starts the board once (later calls find it running); nothing when the settings ask for none.
BoardServer *startWebBoard(Application &app);

} // namespace binview
