#pragma once
// What the main window and its parts (the navigation, the scan field, the web board) need from
// the program that hosts them: the features' hosts, and the refresh steps one at a time, the
// run folder's two halves, the map model and leaving the program. The application implements
// it; the parts include this rather than the application.

#include "binview/maintenance/maintenancehost.h"
#include "binview/orders/orderhost.h"
#include "binview/users/userhost.h"

#include <QChar>
#include <QString>

namespace binview {

class MapModel;

class ShellHost : public OrderHost, public UserHost, public MaintenanceHost {
public:
    // What several of the features' hosts give, named once here.
    const platform::Seams &seams() const override = 0;
    OrderStore &store() override = 0;
    QueryView &queryView() override = 0;
    QString path(const QString &relative) const override = 0;
    void fullRefresh() override = 0;
    void showStatus(const QString &text) override = 0;

    // The steps the refresh sequences are made of.
    virtual void colourPass() = 0;
    virtual void paintZone(QChar zone) = 0;
    virtual void overviewStatistics() = 0;
    virtual void zoneOrderTexts() = 0;
    virtual void shortTermFill() = 0;
    // Asks, then leaves the program.
    virtual void confirmAndExit() = 0;

    // Where an entry is in the program folder, and in the data folder.
    virtual QString programPath(const QString &relative) const = 0;
    virtual QString dataPath(const QString &relative) const = 0;
    // The window-free view of the store that the map and the floor board show.
    virtual MapModel &mapModel() = 0;
    virtual bool storeOnServer() const = 0;
};

} // namespace binview
