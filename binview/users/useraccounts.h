#pragma once
// The accounts of the user file as this run knows them, and who is logged in. The login and the
// user windows keep them; the rest of the program only reads who is logged in, through its host.

#include <QString>
#include <QStringList>

namespace binview {

class UserAccounts {
public:
    QString profilePath; // the user file, set by the profile start-up
    QStringList classNames;
    QStringList classFlags;
    QStringList userClasses;
    QStringList userNames;
    QStringList userDigests;
    quint8 failedLogins = 0; // of the open login window
    QString savedDigest;     // the remembered password of the user last picked in a login window
    QString loggedInDigest;  // the logged-in user's digest, as the change-password window read it

    // Empty before the first login.
    const QString &loggedInUser() const { return loggedInUser_; }
    // A successful login.
    void logIn(const QString &user) { loggedInUser_ = user; }

private:
    QString loggedInUser_;
};

} // namespace binview
