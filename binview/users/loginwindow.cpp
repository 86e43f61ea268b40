/*
 * Runs the login window, both as the program's first window and as the modal re-login dialog over
 * the main window. prepare() runs the profile start-up and fills the user list; a damaged user
 * file leaves only cancelling. rememberRefresh() loads a remembered digest for the picked user,
 * and login() compares a digest with the one stored in the user file. Every exit, including
 * reject() and the close box, passes through the done() override, which ends the program unless a
 * login succeeded or a main window already exists.
 */
#include "binview/users/loginwindow.h"

#include "binview/users/accounts.h"
#include "binview/users/defaultbutton.h"
#include "binview/users/useraccounts.h"
#include "binview/users/userhost.h"
#include "binview/users/windowparts.h"
#include "platform/seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace binview {

// Outside the anonymous namespace because loginwindow.h declares it extern for other files.
const QString kDefaultPasswordReminder =
    QStringLiteral("你正在使用默认口令登录。为了安全，请尽快通过菜单“系统登陆”中的“修改口令”更改你的口令！");
const QString kDefaultPasswordReminderTitle = QStringLiteral("提示");
const QString kRememberNotStored = QStringLiteral("无法写入用户文件“%1”：“记住密码”的选择没有保存。");

namespace {
const QString kTitle = QStringLiteral("仓库库位管理系统   Brenmark出品 ");
const QString kBanner = QStringLiteral("仓库库位管理系统  用户登录");
const QString kUserLabel = QStringLiteral("用户姓名");
const QString kPasswordLabel = QStringLiteral("用户口令");
const QString kRememberLabel = QStringLiteral("记住密码");
const QString kLoginButton = QStringLiteral("登录(&I)");
const QString kCancelButton = QStringLiteral("取消(&X)");
const QString kPlaceholder = QStringLiteral("************");
const QString kErrorTitle = QStringLiteral("错误");
const QString kWrongPassword = QStringLiteral("用户口令不正确，请重新输入！");
const QString kLastWrongPassword = QStringLiteral("用户口令不正确，请勿非法登录！");
// %1 receives the user file's path with native separators.
const QString kDamagedFile = QStringLiteral("用户文件“%1”无法打开：它已损坏，或不是本程序的用户文件。\r\n"
                                            "为保护其中的用户，程序不会改写它，现在无法登录。"
                                            "请用备份恢复该文件后重新运行本程序。");
} // namespace

LoginWindow::LoginWindow(UserHost &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setWindowTitle(kTitle);
    setFixedSize(324, 238);
    addBanner(this, kBanner);

    addLabel(this, kUserLabel, QRect(62, 80, 60, 18));
    users_ = new QComboBox(this);
    users_->setObjectName(QStringLiteral("用户组合框"));
    users_->setGeometry(126, 78, 168, 20);

    addLabel(this, kPasswordLabel, QRect(62, 110, 60, 18));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("口令编辑框"));
    password_->setGeometry(126, 108, 168, 20);
    password_->setEchoMode(QLineEdit::Password);

    remember_ = new QCheckBox(this);
    remember_->setObjectName(QStringLiteral("选择框1"));
    remember_->setGeometry(126, 135, 14, 14);
    addLabel(this, kRememberLabel, QRect(144, 134, 60, 16));

    loginButton_ = new QPushButton(kLoginButton, this);
    loginButton_->setObjectName(QStringLiteral("登录按钮"));
    loginButton_->setGeometry(59, 164, 89, 26);
    cancelButton_ = new QPushButton(kCancelButton, this);
    cancelButton_->setObjectName(QStringLiteral("取消按钮"));
    cancelButton_->setGeometry(176, 164, 89, 26);

    // Each add pairs a widget with the button that acts as default while that widget has the
    // focus; both text fields lead to the login button.
    auto *rule = new DefaultButtonRule(this);
    rule->add(users_, loginButton_);
    rule->add(password_, loginButton_);
    rule->add(loginButton_, loginButton_);
    rule->add(cancelButton_, cancelButton_);
    loginButton_->setDefault(true);

    // activated fires only on a user's choice, not on setCurrentIndex, so prepare() calls
    // rememberRefresh() itself.
    connect(users_, &QComboBox::activated, this, &LoginWindow::userPicked);
    connect(loginButton_, &QPushButton::clicked, this, &LoginWindow::login);
    connect(cancelButton_, &QPushButton::clicked, this, &LoginWindow::reject);
}

bool LoginWindow::prepare()
{
    UserAccounts &users = app_.userAccounts();
    // The start-up is parented to the window's parent: the login window itself is not shown yet.
    const accounts::StartUp startUp = accounts::profileStartUp(app_, parentWidget());
    if (startUp == accounts::StartUp::Ended)
        return false;
    damaged_ = startUp == accounts::StartUp::Damaged;

    users_->clear();
    users_->addItems(users.userNames);
    // With no users the combo has no current item, and login() then returns at once.
    users_->setCurrentIndex(users.userNames.isEmpty() ? -1 : 0);
    password_->setFocus();
    // The counter lives in the shared UserAccounts, so each opening, including a re-login, starts
    // again at zero.
    users.failedLogins = 0;
    // Runs after the list is filled, so it reads the first user's remember flag.
    rememberRefresh();

    if (damaged_) {
        // Only cancelling is left; the file stays exactly as it is.
        users_->setEnabled(false);
        password_->setEnabled(false);
        remember_->setEnabled(false);
        loginButton_->setEnabled(false);
        cancelButton_->setDefault(true);
        cancelButton_->setFocus();
        app_.seams().dialogs->alarm(parentWidget(), kDamagedFile.arg(QDir::toNativeSeparators(users.profilePath)),
                                    kErrorTitle);
    }
    return true;
}

void LoginWindow::rememberRefresh()
{
    UserAccounts &users = app_.userAccounts();
    const QString user = users_->currentText();
    const ProfileStore store = accounts::profileStore(app_);
    const bool remembered =
        !user.isEmpty() && store.readValue(user, accounts::kRememberKey, accounts::kFalse) == accounts::kTrue;
    remember_->setChecked(remembered);
    if (remembered) {
        users.savedDigest = store.readValue(user, accounts::kPasswordKey, {});
        // The placeholder tells login() to use savedDigest instead of hashing the typed text.
        password_->setText(kPlaceholder);
    } else {
        password_->clear(); // savedDigest keeps what it held
    }
}

void LoginWindow::userPicked()
{
    password_->clear();
    rememberRefresh();
}

void LoginWindow::login()
{
    if (damaged_ || users_->currentIndex() < 0)
        return;
    UserAccounts &users = app_.userAccounts();
    const QString user = users_->currentText();
    const ProfileStore store = accounts::profileStore(app_);
    const QString stored = store.readValue(user, accounts::kPasswordKey, {});
    const QString typed = password_->text();
    const QString candidate =
        typed == kPlaceholder && !users.savedDigest.isEmpty() ? users.savedDigest : accounts::passwordDigest(typed);
    platform::Dialogs &dialogs = *app_.seams().dialogs;
    if (candidate != stored) {
        // The cap keeps the quint8 from wrapping to 0, which would reset the count.
        if (users.failedLogins < 255)
            ++users.failedLogins;
        // The third wrong attempt in this opening ends the attempt; the first two only inform.
        if (users.failedLogins >= 3) {
            dialogs.warn(this, kLastWrongPassword, kErrorTitle);
            reject(); // ends the program when no main window exists
        } else {
            dialogs.inform(this, kWrongPassword, kErrorTitle);
        }
        return;
    }

    users.logIn(user);
    const bool remembered =
        store.writeValue(user, accounts::kRememberKey, remember_->isChecked() ? accounts::kTrue : accounts::kFalse);
    // Set before done() so the override does not quit.
    loggedIn_ = true;
    UserHost &app = app_;
    // Only the first login opens the main window; a re-login over the main window opens none.
    if (!app.mainWindowWidget())
        app.openMainWindow();
    done(Accepted);
    // The login itself stands; only the choice could not be kept (a full disk, a read-only file).
    if (!remembered)
        app.seams().dialogs->warn(app.mainWindowWidget(),
                                  kRememberNotStored.arg(QDir::toNativeSeparators(store.path())));
    // The reminder follows any login whose stored digest equals the default one. It is parented to
    // the main window because the login window is already closed.
    if (stored == accounts::defaultDigest())
        app.seams().dialogs->inform(app.mainWindowWidget(), kDefaultPasswordReminder, kDefaultPasswordReminderTitle);
}

// Decides whether to quit from the state before closing, then closes, then quits.
void LoginWindow::done(int result)
{
    // Every way out but a login ends the program while there is no main window to go back to.
    const bool endProgram = !loggedIn_ && !app_.mainWindowWidget();
    // Taken before QDialog::done, so nothing of the window is read after the finished handlers
    // have run.
    platform::Quitter *quitter = app_.seams().quitter;
    QDialog::done(result);
    if (endProgram)
        quitter->quit(0);
}

} // namespace binview
