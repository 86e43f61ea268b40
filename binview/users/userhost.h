#pragma once
// What the login and the user administration need from the program that hosts them: the seams,
// the accounts they keep, the run folder's paths and the main window.

#include <QString>

class QWidget;

namespace platform {
struct Seams;
}

namespace binview {

class UserAccounts;

class UserHost {
public:
    virtual ~UserHost() = default;

    virtual const platform::Seams &seams() const = 0;
    virtual UserAccounts &userAccounts() = 0;
    // Where an entry of the run folder layout is (the user file lives in the data folder).
    virtual QString path(const QString &relative) const = 0;
    // The main window, the parent of the user windows; null while none is open.
    virtual QWidget *mainWindowWidget() const = 0;
    // Confirms a finished command on a line at the foot of the main window that fades by itself,
    // without a box to close.
    virtual void showStatus(const QString &text) = 0;
    // Opens the main window (after the first successful login).
    virtual void openMainWindow() = 0;
};

} // namespace binview
