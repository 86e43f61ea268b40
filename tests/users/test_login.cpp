// The login window: as the program's first window and as the modal "重登录".

#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/users/accounts.h"
#include "binview/users/loginwindow.h"
#include "binview/users/usercommands.h"
#include "platform/cryptfile.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace binview;
using platform::Icon;

namespace {

// Drives the login window through Application::startProgram and checks what it shows, which
// message boxes it raises, whether a main window and logged-in user result, and when the program
// quits. The tests run it both as the first window at startup and as the modal window that reLogin
// opens. Helpers find the visible login window among the top-level widgets, reach its controls by
// object name, type a password or pick a user, and seed the encrypted user file before startup.
// The fixture's fakes record the rest: messages holds every box shown, modalDrivers holds lambdas
// queued to drive each modal dialog, and quitter counts quit requests.
const QString kPlaceholder = QStringLiteral("************");
// Text of the box for a wrong password that still leaves a try; the rows below expect it for the
// first and second failure in a row.
const QString kWrong = QStringLiteral("用户口令不正确，请重新输入！");
// Text of the box for the third failure in a row; at startup the program then quits once, while
// under reLogin the session is kept.
const QString kLastWrong = QStringLiteral("用户口令不正确，请勿非法登录！");

// Velqa with the default password, li with "abc", zhang with no password line.
const QString kThreeUsers = QStringLiteral("[分类信息]\r\n其他人员=假\r\n仓库管理员=真\r\n"
                                           "[Velqa]\r\n所属分类=仓库管理员\r\n口令=e10adc3949ba59abbe56e057f20f883e\r\n"
                                           "[li]\r\n所属分类=其他人员\r\n口令=900150983cd24fb0d6963f7d28e17f72\r\n"
                                           "[zhang]\r\n所属分类=其他人员\r\n");

// Encrypts text with the accounts file password after converting it to the code page, so the
// program reads it as its own user file. QVERIFY in a void helper returns only from the helper, so
// a failure is recorded while the calling test goes on.
void writeUsers(const QString &path, const QString &text)
{
    platform::CryptFile file(path, accounts::kFilePassword);
    QVERIFY(file.open(platform::CryptFile::Mode::ReadWrite));
    file.setText(platform::toCodePage(text));
    QVERIFY(file.save());
}

// Returns the first visible LoginWindow among the top-level widgets, or null. A hidden or deleted
// window does not count, which is how tests check that the window has gone.
LoginWindow *shownLogin()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *login = qobject_cast<LoginWindow *>(w); login && login->isVisible())
            return login;
    }
    return nullptr;
}

// Looks a child up by type and object name; a missing control ends the whole run with qFatal
// rather than letting a test use a null pointer.
template <typename T> T *part(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QString::fromUtf8(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Types the password and clicks the login button; click() emits its signals before it returns, so
// boxes and state can be checked on the next line.
void submit(QWidget *login, const QString &password)
{
    part<QLineEdit>(login, "口令编辑框")->setText(password);
    part<QPushButton>(login, "登录按钮")->click();
}

// setCurrentIndex does not emit activated, which Qt emits only for user interaction, so the signal
// is emitted by hand to run the window's reaction to a pick.
void pickUser(QWidget *login, int index)
{
    auto *users = part<QComboBox>(login, "用户组合框");
    users->setCurrentIndex(index);
    emit users->activated(index);
}

// Starts the program as main() does: the login window first.
Application &startProgram(testenv::BinviewFixture &f)
{
    // The run folder is the program's folder; writeUsers puts ups.dat into this same folder before
    // startup.
    f.app = std::make_unique<Application>(f.fakes.seams(), f.run.dir.path());
    f.app->startProgram();
    return *f.app;
}

// Keeps only the texts in the order shown, so a whole sequence of boxes can be compared with one
// QCOMPARE.
QStringList texts(const platform::testing::FakeDialogs &dialogs)
{
    QStringList out;
    for (const auto &m : dialogs.messages)
        out.append(m.text);
    return out;
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void firstWindowOnAFreshInstall()
    {
        // No user file is written, so the window has only the built-in content with its single
        // default user.
        testenv::BinviewFixture f;
        Application &app = startProgram(f);
        // No main window exists until a login succeeds.
        QVERIFY(!app.mainWindow());
        LoginWindow *login = shownLogin();
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QStringLiteral("仓库库位管理系统   Brenmark出品 "));
        QCOMPARE(login->size(), QSize(324, 238));
        auto *users = part<QComboBox>(login, "用户组合框");
        QCOMPARE(users->count(), 1);
        QCOMPARE(users->currentText(), QStringLiteral("Velqa"));
        QVERIFY(part<QLineEdit>(login, "口令编辑框")->text().isEmpty());
        QCOMPARE(part<QLineEdit>(login, "口令编辑框")->echoMode(), QLineEdit::Password);
        QVERIFY(!part<QCheckBox>(login, "选择框1")->isChecked());
        QCOMPARE(part<QPushButton>(login, "登录按钮")->text(), QStringLiteral("登录(&I)"));
        QCOMPARE(part<QPushButton>(login, "取消按钮")->text(), QStringLiteral("取消(&X)"));
        // Focus starts in the password box so that typing can begin at once.
        QCOMPARE(login->focusWidget(), part<QLineEdit>(login, "口令编辑框"));
        // Opening without a user file raises no box.
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
    }

    // Each row gives the passwords submitted in order, whether a login results, and the box texts
    // expected in order. The default user's default password brings a reminder box after the
    // login.
    void loginAtStart_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("messages");
        const QString reminder = kDefaultPasswordReminder;
        QTest::newRow("right") << QStringList{"123456"} << true << QStringList{reminder};
        QTest::newRow("wrong once, then right") << QStringList{"x", "123456"} << true << QStringList{kWrong, reminder};
        QTest::newRow("wrong twice, then right")
            << QStringList{"", "1234567", "123456"} << true << QStringList{kWrong, kWrong, reminder};
        QTest::newRow("wrong three times")
            << QStringList{"a", "b", "c"} << false << QStringList{kWrong, kWrong, kLastWrong};
        // With no remembered digest the placeholder is just text, and hashing it gives a wrong
        // password.
        QTest::newRow("placeholder typed without a remembered digest")
            << QStringList{kPlaceholder, "123456"} << true << QStringList{kWrong, reminder};
    }
    void loginAtStart()
    {
        QFETCH(QStringList, passwords);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, messages);
        testenv::BinviewFixture f;
        Application &app = startProgram(f);
        QPointer<LoginWindow> login = shownLogin();
        QVERIFY(login);
        for (const QString &p : passwords) {
            // Every submission needs the window still shown; after a success or a third failure it
            // has gone, so a surplus entry in a row fails here.
            QVERIFY(login && login->isVisible());
            submit(login, p);
        }
        QCOMPARE(texts(f.fakes.dialogs), messages);
        // The reminder is an information box titled as a hint; failures are titled as errors, with
        // an information icon except the last, which warns.
        for (const auto &m : f.fakes.dialogs.messages) {
            if (m.text == kDefaultPasswordReminder) {
                QCOMPARE(m.title, QStringLiteral("提示"));
                QCOMPARE(m.icon, Icon::Information);
            } else {
                QCOMPARE(m.title, QStringLiteral("错误"));
                QCOMPARE(m.icon, m.text == kLastWrong ? Icon::Warning : Icon::Information);
            }
        }
        QCOMPARE(bool(app.mainWindow()), loggedIn);
        QCOMPARE(app.loggedInUser(), loggedIn ? QStringLiteral("Velqa") : QString());
        // Three failures at startup quit once; a success never quits.
        QCOMPARE(f.fakes.quitter.quits, loggedIn ? 0 : 1);
        // The window may be deleted from the event loop rather than at once, so QTRY_VERIFY spins
        // the loop until the QPointer turns null.
        QTRY_VERIFY(login.isNull()); // the first login window goes either way
        QVERIFY(!shownLogin());
    }

    void cancelOrCloseAtStartEndsTheProgram_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("取消(&X)") << false;
        QTest::newRow("close box") << true;
    }
    void cancelOrCloseAtStartEndsTheProgram()
    {
        QFETCH(bool, closeBox);
        testenv::BinviewFixture f;
        Application &app = startProgram(f);
        LoginWindow *login = shownLogin();
        // Closing the window by its close box must end the program just as the cancel button does.
        if (closeBox)
            login->close();
        else
            part<QPushButton>(login, "取消按钮")->click();
        QCOMPARE(f.fakes.quitter.quits, 1);
        // Both ways quit with exit code 0.
        QCOMPARE(f.fakes.quitter.quitCode, std::optional<int>(0));
        QVERIFY(!app.mainWindow());
        QVERIFY(!shownLogin());
    }

    void unmakeableFolderEndsTheProgram()
    {
        // The run folder lies below a file, so the folder of the user file cannot be made.
        testenv::BinviewFixture f;
        // A plain file named blocker makes blocker/run impossible to create as a folder.
        QFile blocker(f.run.path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.app = std::make_unique<Application>(f.fakes.seams(), f.run.path(QStringLiteral("blocker/run")));
        f.app->startProgram();
        // The folder failure stops startup before any login window is shown.
        QVERIFY(!shownLogin());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(f.fakes.dialogs.messages.first().text, QStringLiteral("创建配置文件路径失败。"));
        QCOMPARE(f.fakes.dialogs.messages.first().title, platform::kDefaultMessageTitle);
        QCOMPARE(f.fakes.dialogs.messages.first().icon, Icon::Critical);
        QTRY_COMPARE(f.fakes.quitter.quits, 1); // queued: the message loop may not run yet
        QVERIFY(!f.app->mainWindow());
    }

    void otherUsersAndPicking()
    {
        testenv::BinviewFixture f;
        writeUsers(f.run.path(QStringLiteral("ups.dat")), kThreeUsers);
        Application &app = startProgram(f);
        LoginWindow *login = shownLogin();
        auto *users = part<QComboBox>(login, "用户组合框");
        // All three users of the file are listed, in file order.
        QCOMPARE(users->count(), 3);
        // Index 2 is the user whose section has no password line.
        QCOMPARE(users->itemText(2), QStringLiteral("zhang"));

        // Picking a user clears the box, with or without a remembered password.
        part<QLineEdit>(login, "口令编辑框")->setText(QStringLiteral("typed"));
        pickUser(login, 2);
        QVERIFY(part<QLineEdit>(login, "口令编辑框")->text().isEmpty());

        // A user without a password line never gets in, not even with an empty password.
        submit(login, QString());
        QCOMPARE(texts(f.fakes.dialogs), QStringList{kWrong});
        // Each failed submission is counted in failedLogins.
        QCOMPARE(app.userAccounts().failedLogins, quint8(1));

        pickUser(login, 1);
        submit(login, QStringLiteral("abc"));
        QVERIFY(app.mainWindow());
        QCOMPARE(app.loggedInUser(), QStringLiteral("li"));
        QCOMPARE(texts(f.fakes.dialogs), QStringList{kWrong}); // no reminder for an own password
        const ProfileStore store = accounts::profileStore(app);
        // A login with the remember box unticked stores the remember flag as false for that user.
        QCOMPARE(store.readValue(QStringLiteral("li"), accounts::kRememberKey), accounts::kFalse);
    }

    void rememberedPasswordUnderReLogin()
    {
        testenv::BinviewFixture f;
        writeUsers(f.run.path(QStringLiteral("ups.dat")), kThreeUsers);
        Application &app = startProgram(f);
        LoginWindow *login = shownLogin();
        // Ticking the box before the login makes it store the remember flag as true.
        part<QCheckBox>(login, "选择框1")->setChecked(true);
        submit(login, QStringLiteral("123456"));
        MainWindow *main = app.mainWindow();
        QVERIFY(main);
        const ProfileStore store = accounts::profileStore(app);
        QCOMPARE(store.readValue(QStringLiteral("Velqa"), accounts::kRememberKey), accounts::kTrue);
        // Cleared so that the comparisons below see only the boxes raised under reLogin.
        f.fakes.dialogs.messages.clear();

        // The remembered user is first: ticked, placeholder, and a login without typing.
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("仓库库位管理系统   Brenmark出品 "));
            QCOMPARE(part<QComboBox>(d, "用户组合框")->currentText(), QStringLiteral("Velqa"));
            QVERIFY(part<QCheckBox>(d, "选择框1")->isChecked());
            QCOMPARE(part<QLineEdit>(d, "口令编辑框")->text(), kPlaceholder);
            // The re-login window starts with no failed logins counted, even after the startup
            // login.
            QCOMPARE(app.userAccounts().failedLogins, quint8(0));
            part<QPushButton>(d, "登录按钮")->click();
        });
        reLogin(app);
        // The driver was taken from the queue, which shows that reLogin did open the dialog.
        QCOMPARE(f.fakes.dialogs.modalDrivers.size(), size_t(0));
        QCOMPARE(app.mainWindow(), main); // no second main window
        // The remembered password is the default one, so the reminder box still appears.
        QCOMPARE(texts(f.fakes.dialogs), QStringList{kDefaultPasswordReminder});
        f.fakes.dialogs.messages.clear();

        // The placeholder plus one character is hashed like any text.
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            submit(d, kPlaceholder + u'*');
            // The wrong password leaves the window open for another try.
            QVERIFY(d->isVisible());
            // Another user without a remembered password: the box is unticked and empty.
            pickUser(d, 1);
            QVERIFY(!part<QCheckBox>(d, "选择框1")->isChecked());
            QVERIFY(part<QLineEdit>(d, "口令编辑框")->text().isEmpty());
            submit(d, QStringLiteral("abc"));
        });
        reLogin(app);
        QCOMPARE(texts(f.fakes.dialogs), QStringList{kWrong});
        // A successful re-login switches the logged-in user and keeps the same main window.
        QCOMPARE(app.loggedInUser(), QStringLiteral("li"));
        QCOMPARE(store.readValue(QStringLiteral("li"), accounts::kRememberKey), accounts::kFalse);
        QCOMPARE(app.mainWindow(), main);
        QCOMPARE(f.fakes.quitter.quits, 0);
    }

    void rememberedLoginUsesStoredDigest()
    {
        // The placeholder stands for the stored digest itself, read when the window opens.
        testenv::BinviewFixture f;
        writeUsers(f.run.path(QStringLiteral("ups.dat")),
                   QStringLiteral("[Velqa]\r\n保存口令=真\r\n口令=900150983cd24fb0d6963f7d28e17f72\r\n"));
        Application &app = startProgram(f);
        LoginWindow *login = shownLogin();
        QVERIFY(part<QCheckBox>(login, "选择框1")->isChecked());
        // The stored digest is read into savedDigest when the window opens, before any click.
        QCOMPARE(app.userAccounts().savedDigest, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        // With the placeholder untouched the stored digest itself is compared, so the login
        // succeeds, and as that digest is not the default password's no reminder appears.
        part<QPushButton>(login, "登录按钮")->click();
        QCOMPARE(app.loggedInUser(), QStringLiteral("Velqa"));
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
    }

    void reLoginFailuresKeepTheSession_data()
    {
        // Three wrong passwords exhaust the tries; zero means the driver cancels instead.
        QTest::addColumn<int>("wrongs");
        QTest::newRow("three wrong passwords") << 3;
        QTest::newRow("cancelled") << 0;
    }
    void reLoginFailuresKeepTheSession()
    {
        QFETCH(int, wrongs);
        testenv::BinviewFixture f;
        writeUsers(f.run.path(QStringLiteral("ups.dat")), kThreeUsers);
        Application &app = startProgram(f);
        pickUser(shownLogin(), 1);
        // Logs in as the second user so the tests can see that a failed re-login keeps that user.
        submit(shownLogin(), QStringLiteral("abc"));
        MainWindow *main = app.mainWindow();
        QVERIFY(main);

        bool closed = false;
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            for (int i = 0; i < wrongs; ++i)
                submit(d, QStringLiteral("nope"));
            if (wrongs == 0)
                part<QPushButton>(d, "取消按钮")->click();
            // Checked inside the driver, before reLogin returns, while the dialog object still
            // exists.
            closed = !d->isVisible();
        });
        reLogin(app);
        QVERIFY(closed);
        QCOMPARE(app.loggedInUser(), QStringLiteral("li"));
        QCOMPARE(app.mainWindow(), main);
        // A failed or cancelled re-login never quits and keeps the earlier user and main window.
        QCOMPARE(f.fakes.quitter.quits, 0);
        if (wrongs == 3)
            QCOMPARE(texts(f.fakes.dialogs), (QStringList{kWrong, kWrong, kLastWrong}));
        else
            QVERIFY(f.fakes.dialogs.messages.isEmpty());
    }

    void defaultButtonFollowsFocus_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("loginDefault");
        // Every control but the cancel button makes the login button the default.
        QTest::newRow("user list") << "用户组合框" << true;
        QTest::newRow("password") << "口令编辑框" << true;
        QTest::newRow("login button") << "登录按钮" << true;
        QTest::newRow("cancel button") << "取消按钮" << false;
    }
    void defaultButtonFollowsFocus()
    {
        QFETCH(QString, control);
        QFETCH(bool, loginDefault);
        testenv::BinviewFixture f;
        startProgram(f);
        LoginWindow *login = shownLogin();
        auto *password = part<QLineEdit>(login, "口令编辑框");
        password->setText(QStringLiteral("abc"));
        // Deselected so that the check below shows the focus-in itself selects the text.
        password->deselect();
        // Start from the opposite state so that the change is seen.
        QFocusEvent away(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(part<QPushButton>(login, loginDefault ? "取消按钮" : "登录按钮"), &away);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        // The event goes to the control named in the row, found by object name.
        QApplication::sendEvent(login->findChild<QWidget *>(control), &in);
        QCOMPARE(part<QPushButton>(login, "登录按钮")->isDefault(), loginDefault);
        QCOMPARE(part<QPushButton>(login, "取消按钮")->isDefault(), !loginDefault);
        // Focusing the password box selects its whole text.
        if (control == u"口令编辑框")
            QCOMPARE(password->selectedText(), QStringLiteral("abc"));
    }

    void unwritableUserFileStillLogsIn()
    {
        // The remember choice cannot be stored (the file is read-only; a full disk fails alike):
        // the login goes through, says so, and the file stays as it was.
        testenv::BinviewFixture f;
        const QString users = f.run.path(QStringLiteral("ups.dat"));
        writeUsers(users, kThreeUsers);
        // Read-only for the owner, so replacing the file must fail.
        QVERIFY(QFile::setPermissions(users, QFile::ReadOwner));
        QByteArray before;
        // Raw encrypted bytes before the login, to prove the file is left as it was.
        QVERIFY(platform::readFile(users, &before));
        Application &app = startProgram(f);
        QPointer<LoginWindow> login = shownLogin();
        QVERIFY(login);
        part<QCheckBox>(login, "选择框1")->setChecked(true);
        submit(login, QStringLiteral("123456"));
        QVERIFY(app.mainWindow());
        QCOMPARE(app.loggedInUser(), QStringLiteral("Velqa"));
        // Two boxes are raised, and the first is the warning about the user file, naming it.
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        QVERIFY(f.fakes.dialogs.messages.first().text.contains(QStringLiteral("ups.dat")));
        QCOMPARE(f.fakes.dialogs.messages.first().icon, Icon::Warning);
        QByteArray after;
        QVERIFY(platform::readFile(users, &after));
        QCOMPARE(after, before);
    }

    void damagedUserFileOnlyLetsYouCancel()
    {
        testenv::BinviewFixture f;
        const QString file = f.run.path(QStringLiteral("ups.dat"));
        writeUsers(file, kThreeUsers);
        QByteArray bytes;
        QVERIFY(platform::readFile(file, &bytes));
        // Flips one bit in the middle byte of the encrypted bytes, which the program must then
        // fail to read; writeFileAtomic puts the damaged bytes in place.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
        QVERIFY(platform::writeFileAtomic(file, bytes));

        Application &app = startProgram(f);
        LoginWindow *login = shownLogin();
        QVERIFY(login);
        // A single critical error box names the file with native separators.
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const auto &m = f.fakes.dialogs.messages.first();
        QVERIFY(m.text.contains(QDir::toNativeSeparators(file)));
        QCOMPARE(m.title, QStringLiteral("错误"));
        QCOMPARE(m.icon, Icon::Critical);
        // With no users loaded only cancel is offered: the list is empty and the login button
        // disabled.
        QCOMPARE(part<QComboBox>(login, "用户组合框")->count(), 0);
        QVERIFY(!part<QPushButton>(login, "登录按钮")->isEnabled());
        QVERIFY(part<QPushButton>(login, "取消按钮")->isEnabled());

        submit(login, QStringLiteral("123456")); // the disabled button does nothing
        QVERIFY(!app.mainWindow());
        part<QPushButton>(login, "取消按钮")->click();
        QCOMPARE(f.fakes.quitter.quits, 1);
        QByteArray after;
        QVERIFY(platform::readFile(file, &after));
        // The damaged file is not rewritten, not even with default content.
        QCOMPARE(after, bytes);
    }
};

// QTEST_MAIN creates the application object and runs each private slot in order, every _data slot
// feeding the rows of the test of the same name.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
