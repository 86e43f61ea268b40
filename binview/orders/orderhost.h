#pragma once
// What the order commands and windows need from the program that hosts them: the seams, who is
// logged in, the store with its query view, the refresh steps, and the order commands of the
// open main window.

#include <QString>
#include <QStringList>

namespace platform {
struct Seams;
}

namespace binview {

class OrderCommands;
class OrderStore;
class QueryView;

class OrderHost {
public:
    virtual ~OrderHost() = default;

    virtual const platform::Seams &seams() const = 0;
    // The user logged in, as the login set it; empty before the first login.
    virtual const QString &loggedInUser() const = 0;
    // The users of the user file, as the login read them.
    virtual const QStringList &userNames() const = 0;
    virtual OrderStore &store() = 0;
    virtual QueryView &queryView() = 0;
    virtual QString storePath() const = 0;
    // Sets one bin's colour word in the colour table.
    virtual void setColourWord(const QString &bin, const QString &word) = 0;
    // The same for several bins, in one write of the table.
    virtual void setColourWords(const QStringList &bins, const QString &word) = 0;
    virtual void mapRefresh() = 0;
    virtual void fullRefresh() = 0;
    // Shows the store's records in the order list (read as the list scrolls).
    virtual void orderListFill() = 0;
    // Confirms a finished command on a line at the foot of the main window that fades by itself,
    // without a box to close.
    virtual void showStatus(const QString &text) = 0;
    // The order commands of the open main window; null while none is open.
    virtual OrderCommands *orderCommands() const = 0;
};

} // namespace binview
