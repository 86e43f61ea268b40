/*
 * Runs the commands of the user menu. Each builds its window on the stack, parented to the main
 * window, and runs it through the dialogs seam's exec. Adding and deleting users first pass the
 * administration check.
 */
#include "binview/users/usercommands.h"

#include "binview/users/accounts.h"
#include "binview/users/loginwindow.h"
#include "binview/users/userhost.h"
#include "binview/users/userwindows.h"
#include "platform/seams.h"

namespace binview {

void reLogin(UserHost &app)
{
    LoginWindow window(app, app.mainWindowWidget());
    // False means the user file's folder could not be made, so the program ends.
    if (!window.prepare()) {
        app.seams().quitter->quit(0);
        return;
    }
    app.seams().dialogs->exec(&window);
}

void addUserCommand(UserHost &app)
{
    if (!accounts::administrationCheck(app, app.mainWindowWidget()))
        return;
    AddUserWindow window(app, app.mainWindowWidget());
    app.seams().dialogs->exec(&window);
}

void deleteUserCommand(UserHost &app)
{
    if (!accounts::administrationCheck(app, app.mainWindowWidget()))
        return;
    DeleteUserWindow window(app, app.mainWindowWidget());
    // Fewer than two users: prepare has already said so, and no window opens.
    if (!window.prepare())
        return;
    app.seams().dialogs->exec(&window);
}

void changePasswordCommand(UserHost &app)
{
    ChangePasswordWindow window(app, app.mainWindowWidget());
    app.seams().dialogs->exec(&window);
}

} // namespace binview
