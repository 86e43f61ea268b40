#pragma once
// The program's first window: the login.

class QObject;

namespace binview {

class UserHost;

// Opens the login window as the program's first window; a successful login opens the main
// window once. The window goes at the latest with owner.
void showLoginWindow(UserHost &app, QObject &owner);

} // namespace binview
