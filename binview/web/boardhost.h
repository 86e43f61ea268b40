#pragma once
// binview-board's work, without a window: the order store its settings name (the server's, or
// the store file of the data folder), the map over it, and the web board serving it. A store
// that cannot be reached is tried again every few seconds; meanwhile the board shows the map as
// it last was.

#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "binview/web/boardserver.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace binview {

class BoardHost : public QObject {
    Q_OBJECT
public:
    BoardHost(const QString &settingsFile, const QString &dataDir, QObject *parent = nullptr);
    ~BoardHost() override;

    // Reads the settings, opens the store and listens; false, with why, when the settings ask for
    // no board or it cannot listen.
    bool start(QString *error);
    BoardServer *server() const { return server_.get(); }
    OrderStore &store() { return store_; }

private:
    void openStore();
    void watch();
    // Tells the service's log (standard error) once per change of state.
    void tell(const QString &text);

    QString settingsFile_;
    QString dataDir_;
    QString storePath_;
    OrderStore store_;
    MapModel map_{store_};
    std::unique_ptr<BoardServer> server_;
    QTimer watch_;
    QString told_;
};

} // namespace binview
