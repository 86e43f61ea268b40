/*
 * Provides the three modal user windows: adding a user, deleting one, and changing the logged-in
 * user's password. Each window validates its fields, then writes the user file through
 * accounts::profileStore. Only after a successful write does it change UserAccounts, the combo, or
 * the main window's status line. A failed write shows sayNotWritten's warning and leaves the
 * window open for another try.
 */
#include "binview/users/userwindows.h"

#include "binview/users/accounts.h"
#include "binview/users/defaultbutton.h"
#include "binview/users/useraccounts.h"
#include "binview/users/userhost.h"
#include "binview/users/windowparts.h"
#include "platform/seams.h"
#include "platform/text.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace binview {

namespace {

// The maximum length of every edit built by addEdit, names and passwords alike.
constexpr int kFieldLength = 10;

const QString kErrorTitle = QStringLiteral("错误");

const QString kAddTitle = QStringLiteral("添加新用户");
const QString kAddBanner = QStringLiteral("添加新用户");
const QString kUserLabel = QStringLiteral("用户名");
const QString kPasswordLabel = QStringLiteral("输入口令");
const QString kRecheckLabel = QStringLiteral("复核口令");
const QString kClassLabel = QStringLiteral("级别");
const QString kOk = QStringLiteral("确定");
const QString kCancel = QStringLiteral("取消");
const QString kEmptyName = QStringLiteral("用户名不能为空，请输入用户名！");
const QString kExistingName = QStringLiteral("用户名“%1”已经存在，请勿重复添加！");
const QString kCaseTwin = QStringLiteral("用户名“%1”与已有用户“%2”只有字母大小写不同，请勿重复添加！");
const QString kBadCharacters =
    QStringLiteral("用户名“%1”含有“[”、“]”、“=”或控制字符，用户文件无法保存这样的用户名，请重新输入用户名！");
const QString kReservedName = QStringLiteral("用户名不能是“分类信息”，请重新输入用户名！");
const QString kPasswordMismatch = QStringLiteral("密码复核错误，请重新设置密码！");
const QString kEmptyPassword = QStringLiteral("用户口令不能为空，请重新输入用户口令！");

const QString kDeleteTitle = QStringLiteral("删除用户");
const QString kDeleteBanner = QStringLiteral("删除用户");
const QString kDeletePrompt = QStringLiteral("请选择要删除的用户");
const QString kDeleteButton = QStringLiteral("删除(&D)");
const QString kDeleteCancel = QStringLiteral("取消(&X)");
const QString kNobodyToDelete = QStringLiteral("没有可以删除的用户！");
const QString kDeleteQuestion = QStringLiteral("真的要删除用户%1吗？");
const QString kLoggedInDeleted =
    QStringLiteral("当前登录用户被删除，程序将被关闭。请重新运行本程序并以其他用户身份登录。");

const QString kChangeTitle = QStringLiteral("修改用户口令");
const QString kChangeBanner = QStringLiteral("修改用户口令");
const QString kOldLabel = QStringLiteral("原口令");
const QString kNewLabel = QStringLiteral("新口令");
const QString kWarningTitle = QStringLiteral("警告");
const QString kWrongOldPassword = QStringLiteral("原始口令错误，请重新输入。如果你不知道原始口令，你将无权修改。");
const QString kNewMismatch = QStringLiteral("新密码复核错误，请重新设置密码！");
const QString kEmptyNewPassword = QStringLiteral("用户口令不能为空，请重新输入用户新口令！");
// A write of the user file that failed leaves the file, and the window, as they were.
const QString kNotAdded = QStringLiteral("无法写入用户文件“%1”：用户“%2”没有添加。");
const QString kNotDeleted = QStringLiteral("无法写入用户文件“%1”：用户“%2”没有删除。");
const QString kPasswordNotChanged = QStringLiteral("无法写入用户文件“%1”：口令没有修改，原口令仍然有效。");
// Confirmations on the main window's status line.
const QString kUserAdded = QStringLiteral("已添加用户“%1”");
const QString kPasswordChanged = QStringLiteral("口令已修改");

// Builds a named, positioned edit limited to kFieldLength; password edits echo as dots.
QLineEdit *addEdit(QWidget *window, const QString &name, const QRect &geometry, bool password)
{
    auto *edit = new QLineEdit(window);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setMaxLength(kFieldLength);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton *addButton(QWidget *window, const QString &name, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, window);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

void focusAndSelect(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
}

// The user file's path in native separators, used in the failed-write messages.
QString shownUserFile(UserHost &app)
{
    return QDir::toNativeSeparators(accounts::profileStore(app).path());
}

// After a write of the user file failed.
void sayNotWritten(UserHost &app, QWidget *window, const QString &message)
{
    app.seams().dialogs->warn(window, message, kErrorTitle);
}

} // namespace

// ---- add-user window ----

AddUserWindow::AddUserWindow(UserHost &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setWindowTitle(kAddTitle);
    setFixedSize(324, 240);
    addBanner(this, kAddBanner);

    addLabel(this, kUserLabel, QRect(22, 84, 56, 18));
    user_ = addEdit(this, QStringLiteral("用户编辑框"), QRect(82, 82, 112, 20), false);
    addLabel(this, kPasswordLabel, QRect(22, 114, 56, 18));
    password_ = addEdit(this, QStringLiteral("口令编辑框"), QRect(82, 112, 112, 20), true);
    addLabel(this, kRecheckLabel, QRect(22, 144, 56, 18));
    recheck_ = addEdit(this, QStringLiteral("复核口令编辑框"), QRect(82, 142, 112, 20), true);
    addLabel(this, kClassLabel, QRect(22, 174, 56, 18));
    classes_ = new QComboBox(this);
    classes_->setObjectName(QStringLiteral("分类组合框"));
    classes_->setGeometry(82, 172, 115, 20);
    classes_->addItems(app.userAccounts().classNames);
    classes_->setCurrentIndex(-1);

    okButton_ = addButton(this, QStringLiteral("确定按钮"), kOk, QRect(210, 84, 89, 26));
    cancelButton_ = addButton(this, QStringLiteral("取消按钮"), kCancel, QRect(210, 126, 89, 26));

    auto *rule = new DefaultButtonRule(this);
    rule->add(user_, okButton_);
    rule->add(password_, okButton_);
    rule->add(recheck_, okButton_);
    rule->add(okButton_, okButton_);
    rule->add(cancelButton_, cancelButton_);
    okButton_->setDefault(true);
    user_->setFocus();

    connect(okButton_, &QPushButton::clicked, this, &AddUserWindow::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &AddUserWindow::reject);
}

// Informs under the error title, then moves the focus only when a field is given, selecting its
// text on request.
void AddUserWindow::refuse(const QString &message, QLineEdit *focus, bool selectAll)
{
    app_.seams().dialogs->inform(this, message, kErrorTitle);
    if (focus) {
        focus->setFocus();
        if (selectAll)
            focus->selectAll();
    }
}

// Example: typing "velqa" while "Velqa" exists gives "VELQA" on both sides and returns "Velqa".
// Exact matches are already refused before this runs, so only case-only differences reach it.
QString AddUserWindow::caseTwinOf(const QString &name) const
{
    // Sections are found without regard to letter case: a case twin would share the existing
    // user's section.
    for (const QString &existing : app_.userAccounts().userNames) {
        if (existing.toUpper() == name.toUpper())
            return existing;
    }
    return {};
}

// Returns the message to show, or an empty string when the name is acceptable. Characters below
// 0x20 and 0x7f count as control characters.
QString AddUserWindow::nameProblem(const QString &name) const
{
    // Brackets and "=" would break the line format of the user file.
    for (const QChar c : name) {
        if (c == u'[' || c == u']' || c == u'=' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return kBadCharacters.arg(user_->text());
    }
    // The class section's own name would collide with the section that holds the class
    // information.
    if (name == accounts::kClassSection)
        return kReservedName;
    return {};
}

void AddUserWindow::confirm()
{
    UserAccounts &users = app_.userAccounts();
    // The trimmed name is checked and stored, while the messages quote the text as it was typed.
    const QString name = platform::trimBlanks(user_->text());
    if (name.isEmpty()) {
        refuse(kEmptyName, user_, true);
        return;
    }
    // QStringList::contains is case-sensitive here; case-only differences are left to caseTwinOf.
    if (users.userNames.contains(name)) {
        refuse(kExistingName.arg(user_->text()), nullptr, false);
        return;
    }
    if (const QString twin = caseTwinOf(name); !twin.isEmpty()) {
        refuse(kCaseTwin.arg(user_->text(), twin), nullptr, false);
        return;
    }
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        refuse(problem, user_, true);
        return;
    }
    // Mismatch is checked before emptiness, so two empty boxes pass here and are refused by the
    // next check.
    if (password_->text() != recheck_->text()) {
        app_.seams().dialogs->alarm(this, kPasswordMismatch);
        password_->setFocus();
        return;
    }
    if (password_->text().isEmpty()) {
        refuse(kEmptyPassword, password_, true);
        return;
    }

    // The password and the class in one write: a user is added whole or not at all. With no class
    // chosen the text is empty and nothing is written for it: no administration right.
    const QString userClass = classes_->currentIndex() >= 0 ? classes_->currentText() : QString();
    // A failed write leaves the file as it was, and userNames keeps the earlier list.
    if (!accounts::profileStore(app_).writeValues(
            name, {{accounts::kPasswordKey, accounts::passwordDigest(password_->text())},
                   {accounts::kClassKey, userClass}})) {
        sayNotWritten(app_, this, kNotAdded.arg(shownUserFile(app_), name));
        return;
    }
    users.userNames.append(name);
    app_.showStatus(kUserAdded.arg(name));
    // The fields are cleared but the class choice is kept, so the next user can be entered in the
    // same window.
    user_->clear();
    password_->clear();
    recheck_->clear();
    user_->setFocus();
}

// ---- delete-user window ----

DeleteUserWindow::DeleteUserWindow(UserHost &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setWindowTitle(kDeleteTitle);
    setFixedSize(324, 210);
    addBanner(this, kDeleteBanner);

    addLabel(this, kDeletePrompt, QRect(22, 92, 118, 18));
    users_ = new QComboBox(this);
    users_->setObjectName(QStringLiteral("用户组合框"));
    users_->setGeometry(142, 90, 153, 20);
    deleteButton_ = addButton(this, QStringLiteral("删除按钮"), kDeleteButton, QRect(59, 132, 89, 26));
    cancelButton_ = addButton(this, QStringLiteral("取消按钮"), kDeleteCancel, QRect(176, 132, 89, 26));

    // While the list has the focus, Enter cancels.
    auto *rule = new DefaultButtonRule(this);
    rule->add(deleteButton_, deleteButton_);
    rule->add(cancelButton_, cancelButton_);
    rule->add(users_, cancelButton_);
    cancelButton_->setDefault(true);

    connect(deleteButton_, &QPushButton::clicked, this, &DeleteUserWindow::deleteSelected);
    connect(cancelButton_, &QPushButton::clicked, this, &DeleteUserWindow::reject);
}

// Needs at least two users because the first is never offered. The message goes to the parent
// since this window is not shown yet.
bool DeleteUserWindow::prepare()
{
    const QStringList &names = app_.userAccounts().userNames;
    if (names.size() < 2) {
        app_.seams().dialogs->inform(parentWidget(), kNobodyToDelete, kErrorTitle);
        return false;
    }
    // The first user of the file is never offered.
    users_->addItems(names.mid(1));
    users_->setCurrentIndex(0);
    users_->setFocus();
    return true;
}

void DeleteUserWindow::deleteSelected()
{
    const int index = users_->currentIndex();
    if (index < 0)
        return;
    UserAccounts &users = app_.userAccounts();
    const QString name = users_->currentText();
    // Cancel is the default answer, so pressing Enter does not delete.
    const platform::Answer answer =
        app_.seams().dialogs->ask(this, kDeleteQuestion.arg(name), kDeleteTitle, platform::Answer::Cancel);
    if (answer == platform::Answer::Ok) {
        // A section already gone from the file counts as deleted.
        if (accounts::profileStore(app_).deleteSection(name) == ProfileStore::Removal::Failed) {
            sayNotWritten(app_, this, kNotDeleted.arg(shownUserFile(app_), name));
            return;
        }
        // The +1 undoes the offset from names.mid(1).
        users.userNames.removeAt(index + 1);
        users_->removeItem(index);
        users_->setCurrentIndex(users_->count() > 0 ? 0 : -1);
        // Deleting the logged-in user ends the program after the message; the window is rejected
        // so exec returns.
        if (name == users.loggedInUser()) {
            app_.seams().dialogs->inform(this, kLoggedInDeleted);
            app_.seams().quitter->quit(0);
            reject();
            return;
        }
    }
    // Also reached after a declined answer; the window closes once nobody is left to offer.
    if (users_->count() == 0)
        reject();
}

// ---- change-password window ----

ChangePasswordWindow::ChangePasswordWindow(UserHost &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setWindowTitle(kChangeTitle);
    setFixedSize(324, 240);
    addBanner(this, kChangeBanner);

    addLabel(this, kUserLabel, QRect(18, 84, 54, 18));
    user_ = addEdit(this, QStringLiteral("用户编辑框"), QRect(74, 82, 112, 20), false);
    user_->setReadOnly(true);
    addLabel(this, kOldLabel, QRect(18, 114, 54, 18));
    oldPassword_ = addEdit(this, QStringLiteral("原口令编辑框"), QRect(74, 112, 112, 20), true);
    addLabel(this, kNewLabel, QRect(18, 144, 54, 18));
    newPassword_ = addEdit(this, QStringLiteral("新口令编辑框"), QRect(74, 142, 112, 20), true);
    addLabel(this, kRecheckLabel, QRect(18, 174, 54, 18));
    recheck_ = addEdit(this, QStringLiteral("复核口令编辑框"), QRect(74, 172, 112, 20), true);
    okButton_ = addButton(this, QStringLiteral("确定按钮"), kOk, QRect(209, 84, 89, 26));
    cancelButton_ = addButton(this, QStringLiteral("取消按钮"), kCancel, QRect(209, 126, 89, 26));

    auto *rule = new DefaultButtonRule(this);
    rule->add(oldPassword_, okButton_);
    rule->add(newPassword_, okButton_);
    rule->add(recheck_, okButton_);
    rule->add(okButton_, okButton_);
    rule->add(cancelButton_, cancelButton_);
    okButton_->setDefault(true);

    // The logged-in user's digest is read once here. Every check in this window compares against
    // that copy, and it is not updated after a change.
    UserAccounts &users = app.userAccounts();
    user_->setText(users.loggedInUser());
    // The new-password boxes stay disabled until the old password's digest matches.
    newPassword_->setEnabled(false);
    recheck_->setEnabled(false);
    users.loggedInDigest = accounts::profileStore(app).readValue(users.loggedInUser(), accounts::kPasswordKey, {});
    oldPassword_->setFocus();

    // Re-evaluated on every keystroke in the old-password box.
    connect(oldPassword_, &QLineEdit::textChanged, this, &ChangePasswordWindow::oldPasswordChanged);
    connect(okButton_, &QPushButton::clicked, this, &ChangePasswordWindow::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &ChangePasswordWindow::reject);
}

void ChangePasswordWindow::oldPasswordChanged()
{
    // Example: each typed character re-hashes the whole text, so the boxes enable only while the
    // full old password is present.
    const bool right = accounts::passwordDigest(oldPassword_->text()) == app_.userAccounts().loggedInDigest;
    newPassword_->setEnabled(right); // disabled boxes keep their text
    recheck_->setEnabled(right);
}

void ChangePasswordWindow::confirm()
{
    platform::Dialogs &dialogs = *app_.seams().dialogs;
    // Checked again because Enter in the old-password box reaches confirm through the default
    // button even while the new boxes are disabled.
    if (accounts::passwordDigest(oldPassword_->text()) != app_.userAccounts().loggedInDigest) {
        dialogs.inform(this, kWrongOldPassword, kWarningTitle);
        focusAndSelect(oldPassword_);
        return;
    }
    // Mismatch is checked before emptiness, as in the add window; the focus goes to the recheck
    // box.
    if (newPassword_->text() != recheck_->text()) {
        dialogs.alarm(this, kNewMismatch);
        recheck_->setFocus();
        return;
    }
    if (newPassword_->text().isEmpty()) {
        dialogs.inform(this, kEmptyNewPassword, kErrorTitle);
        focusAndSelect(newPassword_);
        return;
    }
    // A failed write leaves the stored digest, so the old password still works.
    if (!accounts::profileStore(app_).writeValue(app_.userAccounts().loggedInUser(), accounts::kPasswordKey,
                                                 accounts::passwordDigest(newPassword_->text()))) {
        sayNotWritten(app_, this, kPasswordNotChanged.arg(shownUserFile(app_)));
        return;
    }
    // The confirmation goes to the status line, then accept() closes the window.
    app_.showStatus(kPasswordChanged);
    accept();
}

} // namespace binview
