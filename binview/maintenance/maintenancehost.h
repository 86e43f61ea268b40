#pragma once
// What the maintenance commands need from the program that hosts them: the seams, who is logged
// in, the store with its query view and its overview figure, the run folder's paths, and the
// maintenance panel of the open main window.

#include <QString>
#include <QStringList>

namespace platform {
struct Seams;
}

namespace binview {

class MaintenancePanel;
class OrderStore;
class QueryView;

class MaintenanceHost {
public:
    virtual ~MaintenanceHost() = default;

    virtual const platform::Seams &seams() const = 0;
    // The user logged in, as the login set it; empty before the first login.
    virtual const QString &loggedInUser() const = 0;
    // The units of the bins holding orders, as the overview last showed them.
    virtual int usedUnits() const = 0;
    virtual OrderStore &store() = 0;
    virtual QueryView &queryView() = 0;
    // Where an entry of the run folder layout is (installed entries in the program folder).
    virtual QString path(const QString &relative) const = 0;
    virtual QString storePath() const = 0;
    virtual QString colourTablePath() const = 0;
    // Sets the colour word of several bins, in one write of the table.
    virtual void setColourWords(const QStringList &bins, const QString &word) = 0;
    // Rebuilds the order list and refreshes the map.
    virtual void fullRefresh() = 0;
    // Confirms a finished command on a line at the foot of the main window that fades by itself,
    // without a box to close.
    virtual void showStatus(const QString &text) = 0;
    // The maintenance panel of the open main window; null while none is open.
    virtual MaintenancePanel *maintenancePanel() const = 0;
};

} // namespace binview
