// User administration: the add-user, delete-user and change-password windows and their
// commands with the administration check.

#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/users/accounts.h"
#include "binview/users/usercommands.h"
#include "binview/users/userwindows.h"
#include "platform/cryptfile.h"
#include "platform/text.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

using namespace binview;
using platform::Answer;
using platform::Icon;

namespace {

// Tests user administration: the add-user, delete-user and change-password windows, used directly
// or through their commands, which first check the logged-in user's administration right. Each
// test builds a Session, which seeds the encrypted user file, starts the program, loads the user
// and class lists and logs a user in without the login window. The windows are then driven through
// controls found by object name, and results are read from the decrypted file text, the accounts'
// userNames, the fake dialogs and the main window's status line. replacementsDuring watches the
// file's folder with inotify to count how many times a step replaced the user file.
const QString kAdminDigest = QStringLiteral("e10adc3949ba59abbe56e057f20f883e"); // "123456"
const QString kAbcDigest = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");   // "abc"

// Velqa and li administer, zhang does not.
const QString kUsers = QStringLiteral("[分类信息]\r\n其他人员=假\r\n仓库管理员=真\r\n"
                                      "[Velqa]\r\n所属分类=仓库管理员\r\n口令=e10adc3949ba59abbe56e057f20f883e\r\n"
                                      "[li]\r\n所属分类=仓库管理员\r\n口令=900150983cd24fb0d6963f7d28e17f72\r\n"
                                      "[zhang]\r\n所属分类=其他人员\r\n口令=900150983cd24fb0d6963f7d28e17f72\r\n");

// Decrypts the user file with the accounts password and converts it from the code page, so tests
// compare plain text. An unopenable file gives a marker string that matches no real content, so a
// comparison with earlier text fails instead of aborting.
QString plainText(const QString &path)
{
    platform::CryptFile file(path, accounts::kFilePassword);
    return file.open(platform::CryptFile::Mode::Read) ? platform::fromCodePage(file.text())
                                                      : QStringLiteral("<unopenable>");
}

// A main window and a logged-in user, with the lists loaded as the login window loads them.
struct Session {
    // An empty users text writes no user file, as on a first start, so the program uses its
    // default content with the single default user.
    explicit Session(const QString &user, const QString &users = kUsers)
    {
        if (!users.isEmpty()) {
            platform::CryptFile file(userFile(), accounts::kFilePassword);
            file.open(platform::CryptFile::Mode::ReadWrite);
            file.setText(platform::toCodePage(users));
            file.save();
        }
        Application &app = f.start();
        // Loads the user and class lists the same way the login window loads them, with no parent
        // widget passed.
        accounts::profileStartUp(app, nullptr);
        // logIn sets the logged-in user directly, without any password check;
        // changePasswordOpening shows it also sets loggedInDigest from the file.
        app.userAccounts().logIn(user);
    }
    Application &app() { return *f.app; }
    UserAccounts &accounts() { return f.app->userAccounts(); }
    QString userFile() const { return f.run.path(QStringLiteral("ups.dat")); }
    QString file() const { return plainText(userFile()); }
    platform::testing::FakeDialogs &dialogs() { return f.fakes.dialogs; }
    // Though declared last, the fixture is built before the constructor body runs, so the body can
    // already use it.
    testenv::BinviewFixture f;
};

// Same lookup as the login tests but by QString name; a missing control ends the run with qFatal.
template <typename T> T *part(QWidget *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}
QLineEdit *edit(QWidget *w, const char *name)
{
    return part<QLineEdit>(w, QString::fromUtf8(name));
}
QPushButton *button(QWidget *w, const char *name)
{
    return part<QPushButton>(w, QString::fromUtf8(name));
}

// A classIndex of -1 leaves no class selected, which makes the window store the user with no class
// line.
void fillAddUser(QWidget *w, const QString &name, const QString &password, const QString &recheck, int classIndex)
{
    edit(w, "用户编辑框")->setText(name);
    edit(w, "口令编辑框")->setText(password);
    edit(w, "复核口令编辑框")->setText(recheck);
    part<QComboBox>(w, QStringLiteral("分类组合框"))->setCurrentIndex(classIndex);
}

// How many times the file at path was replaced (an atomic write renames its copy over it) while
// step ran.
int replacementsDuring(const QString &path, const std::function<void()> &step)
{
    const QFileInfo info(path);
    // Non-blocking, so the read loop below ends when the queued events are drained instead of
    // waiting for more.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The creations of the temporary copies are watched too: the system merges an event with the
    // one queued before it when both are the same, so two renames in a row would count once.
    if (fd < 0 ||
        ::inotify_add_watch(fd, QFile::encodeName(info.absolutePath()).constData(), IN_MOVED_TO | IN_CREATE) < 0)
        qFatal("inotify unavailable");
    // Events are read only after step returns; until then the kernel queues them.
    step();
    int count = 0;
    // Aligned so that each event header can be read in place from the buffer.
    alignas(inotify_event) char buffer[4096];
    // read fails with EAGAIN once the queue is empty, which ends the loop.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            // Only a rename onto the watched name counts; creations are watched just to keep two
            // renames in a row from merging into one event.
            if ((event->mask & IN_MOVED_TO) && event->len > 0 && QFile::decodeName(event->name) == info.fileName())
                ++count;
            // Each record is a header followed by len bytes holding the name and its padding, so
            // the step covers both.
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(fd);
    return count;
}

void focusIn(QWidget *w)
{
    // sendEvent delivers the event straight to the widget without moving the real focus, so only
    // the window's own reaction to focus-in runs.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}

} // namespace

class TestUserAdmin : public QObject {
    Q_OBJECT
private slots:
    void commandsCheckTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("opens");
        QTest::newRow("administrator") << "li" << true;
        // The third user belongs to the class without the right.
        QTest::newRow("other class") << "zhang" << false;
    }
    void commandsCheckTheRight()
    {
        QFETCH(QString, user);
        QFETCH(bool, opens);
        Session s(user);
        addUserCommand(s.app());
        deleteUserCommand(s.app());
        // Changing the password asks for no right, so its window opens for any user.
        changePasswordCommand(s.app()); // open to everybody
        const QStringList expected = opens ? QStringList{QStringLiteral("添加新用户"), QStringLiteral("删除用户"),
                                                         QStringLiteral("修改用户口令")}
                                           : QStringList{QStringLiteral("修改用户口令")};
        // modalTitles records the title of every modal window opened; a refused command opens
        // none.
        QCOMPARE(s.dialogs().modalTitles, expected);
        // Without the right each refused command raises one box, two in all.
        QCOMPARE(s.dialogs().messages.size(), opens ? 0 : 2);
        if (!opens)
            QVERIFY(s.dialogs().messages.first().text.contains(QStringLiteral("是“其他人员”，无执行此操作的权限")));
    }

    void addUserWindowOpening()
    {
        Session s(QStringLiteral("Velqa"));
        AddUserWindow w(s.app());
        QCOMPARE(w.windowTitle(), QStringLiteral("添加新用户"));
        QCOMPARE(w.size(), QSize(324, 240));
        auto *classes = part<QComboBox>(&w, QStringLiteral("分类组合框"));
        // The two classes come from the class section, in file order.
        QCOMPARE(classes->count(), 2);
        QCOMPARE(classes->itemText(0), QStringLiteral("其他人员"));
        // No class is preselected.
        QCOMPARE(classes->currentIndex(), -1);
        for (const char *name : {"用户编辑框", "口令编辑框", "复核口令编辑框"})
            QCOMPARE(edit(&w, name)->maxLength(), 10);
        QCOMPARE(edit(&w, "口令编辑框")->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(&w, "复核口令编辑框")->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(&w, "用户编辑框")->echoMode(), QLineEdit::Normal);
    }

    void addUserRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("recheck");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        // The refusal message box is always a single OK box.
        QTest::addColumn<QString>("focus"); // empty: the focus stays where it was
        const QString error = QStringLiteral("错误");
        const int info = int(Icon::Information);
        const QString badChars =
            QStringLiteral("”含有“[”、“]”、“=”或控制字符，用户文件无法保存这样的用户名，请重新输入用户名！");
        // An ASCII space plus an ideographic space counts as blank, so full-width blanks are
        // trimmed too.
        QTest::newRow("blank name") << " \u3000"
                                    << "1"
                                    << "1"
                                    << "用户名不能为空，请输入用户名！" << error << info << "用户编辑框";
        // A duplicate name keeps the focus where it was, unlike the blank and bad-character
        // refusals.
        QTest::newRow("existing name") << "Velqa"
                                       << "1"
                                       << "1"
                                       << "用户名“Velqa”已经存在，请勿重复添加！" << error << info << "";
        // The name is matched with its blanks trimmed but quoted in the message as typed.
        QTest::newRow("existing name with blanks")
            << " Velqa\u3000"
            << "1"
            << "1"
            << "用户名“ Velqa\u3000”已经存在，请勿重复添加！" << error << info << "";
        // A name differing only in letter case is refused, and the message names the existing
        // user.
        QTest::newRow("existing name in other case")
            << "VELQA"
            << "1"
            << "1"
            << "用户名“VELQA”与已有用户“Velqa”只有字母大小写不同，请勿重复添加！" << error << info << "";
        // The user file uses bracketed section lines and key=value lines, so these characters
        // cannot appear in a saved name.
        QTest::newRow("opening bracket") << "a[b"
                                         << "1"
                                         << "1"
                                         << "用户名“a[b" + badChars << error << info << "用户编辑框";
        QTest::newRow("closing bracket") << "ab]"
                                         << "1"
                                         << "1"
                                         << "用户名“ab]" + badChars << error << info << "用户编辑框";
        QTest::newRow("equals sign") << "a=b"
                                     << "1"
                                     << "1"
                                     << "用户名“a=b" + badChars << error << info << "用户编辑框";
        // The class section's own name cannot be a user name, as the two sections would clash.
        QTest::newRow("class section name")
            << "分类信息"
            << "1"
            << "1"
            << "用户名不能是“分类信息”，请重新输入用户名！" << error << info << "用户编辑框";
        // A recheck mismatch uses the default title and a critical icon and moves the focus to the
        // password box.
        QTest::newRow("passwords differ") << "wang"
                                          << "1"
                                          << "2"
                                          << "密码复核错误，请重新设置密码！" << platform::kDefaultMessageTitle
                                          << int(Icon::Critical) << "口令编辑框";
        // An empty password is refused even when the recheck matches it.
        QTest::newRow("empty password") << "wang"
                                        << ""
                                        << ""
                                        << "用户口令不能为空，请重新输入用户口令！" << error << info << "口令编辑框";
    }
    void addUserRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, recheck);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        Session s(QStringLiteral("Velqa"));
        // Snapshots of the file and the list, to prove a refusal changes neither.
        const QString before = s.file();
        const QStringList users = s.accounts().userNames;
        AddUserWindow w(s.app());
        w.show();
        fillAddUser(&w, name, password, recheck, 0);
        // Focus starts on cancel so that the check below shows whether the window moved it.
        button(&w, "取消按钮")->setFocus();
        button(&w, "确定按钮")->click();
        QCOMPARE(s.dialogs().messages.size(), 1);
        const auto &m = s.dialogs().messages.first();
        QCOMPARE(m.text, message);
        QCOMPARE(m.title, title);
        QCOMPARE(int(m.icon), icon);
        QCOMPARE(m.buttons, platform::Buttons::Ok);
        QCOMPARE(w.focusWidget(),
                 focus.isEmpty() ? static_cast<QWidget *>(button(&w, "取消按钮")) : w.findChild<QWidget *>(focus));
        // When the focus goes back to the name box, its text is selected for retyping.
        if (focus == u"用户编辑框" && !name.isEmpty())
            QCOMPARE(edit(&w, "用户编辑框")->selectedText(), name);
        QVERIFY(w.isVisible());
        // The window stays open with the typed name kept.
        QCOMPARE(edit(&w, "用户编辑框")->text(), name);
        QCOMPARE(s.accounts().userNames, users);
        QCOMPARE(s.file(), before);
    }

    void addUsersOneAfterAnother()
    {
        Session s(QStringLiteral("Velqa"), QString()); // a first start: only the default content
        const QString before = s.file();
        AddUserWindow w(s.app());
        w.show();
        // Blanks around the name are trimmed before saving, as the status line and the file show.
        fillAddUser(&w, QStringLiteral(" 王五 "), QStringLiteral("abc"), QStringLiteral("abc"), 1);
        // Password and class in one write: a user is in the file whole or not at all.
        QCOMPARE(replacementsDuring(s.userFile(), [&] { button(&w, "确定按钮")->click(); }), 1);
        QVERIFY(s.dialogs().messages.isEmpty());
        // Confirmed on the main window's status line, without a box to close.
        QCOMPARE(s.app().mainWindow()->statusLine()->text(), QStringLiteral("已添加用户“王五”"));
        QVERIFY(s.app().mainWindow()->statusLine()->isVisible());
        // After a success the window stays open, cleared for the next user, with focus in the name
        // box.
        QVERIFY(w.isVisible());
        for (const char *name : {"用户编辑框", "口令编辑框", "复核口令编辑框"})
            QVERIFY(edit(&w, name)->text().isEmpty());
        QCOMPARE(w.focusWidget(), edit(&w, "用户编辑框"));

        fillAddUser(&w, QStringLiteral("noclass"), QStringLiteral("口令"), QStringLiteral("口令"), -1);
        button(&w, "确定按钮")->click();
        QVERIFY(s.dialogs().messages.isEmpty());
        // New names are appended to userNames in the order added.
        QCOMPARE(s.accounts().userNames,
                 (QStringList{QStringLiteral("Velqa"), QStringLiteral("王五"), QStringLiteral("noclass")}));
        // Each new section is appended after the earlier content, its class line before its
        // password line; the user without a class gets only a password line.
        QCOMPARE(s.file(), before + QStringLiteral("[王五]\r\n所属分类=其他人员\r\n口令=") + kAbcDigest +
                               QStringLiteral("\r\n[noclass]\r\n口令=93c598094747aade63ff53c2544216a9\r\n"));

        // Without a class line there is no administration right.
        s.accounts().logIn(QStringLiteral("noclass"));
        // The refusal quotes the user's class, which is empty here.
        QVERIFY(!accounts::administrationCheck(s.app(), nullptr));
        QVERIFY(s.dialogs().messages.last().text.startsWith(QStringLiteral("    你所属的分类(级别)是“”，")));
    }

    // The user file cannot be written: each window says so, naming the file, and keeps what the
    // clerk typed or chose; nothing changes in the file, the lists or the program.
    void failedWritesChangeNothing()
    {
        // The second user administers, so every window opens for this session.
        Session s(QStringLiteral("li"));
        const QString before = s.file();
        QVERIFY(QFile::setPermissions(s.userFile(), QFile::ReadOwner)); // never replaced, as on a full disk
        const QStringList users = s.accounts().userNames;
        const QString shownFile = QDir::toNativeSeparators(s.userFile());
        // value() returns an empty string for an out-of-range index, so this works even before any
        // box has been raised.
        auto lastMessage = [&s] { return s.dialogs().messages.value(s.dialogs().messages.size() - 1).text; };

        AddUserWindow add(s.app());
        add.show();
        fillAddUser(&add, QStringLiteral("王五"), QStringLiteral("abc"), QStringLiteral("abc"), 1);
        button(&add, "确定按钮")->click();
        // Each failure message names the file with native separators and says what did not happen.
        QCOMPARE(lastMessage(), QStringLiteral("无法写入用户文件“%1”：用户“王五”没有添加。").arg(shownFile));
        QCOMPARE(s.dialogs().messages.last().icon, Icon::Warning);
        QCOMPARE(edit(&add, "用户编辑框")->text(), QStringLiteral("王五"));
        QCOMPARE(edit(&add, "口令编辑框")->text(), QStringLiteral("abc"));
        // The chosen class stays selected after the failure.
        QCOMPARE(part<QComboBox>(&add, QStringLiteral("分类组合框"))->currentIndex(), 1);
        QVERIFY(add.isVisible());

        DeleteUserWindow remove(s.app());
        QVERIFY(remove.prepare());
        remove.show();
        button(&remove, "删除按钮")->click(); // li, the logged-in user, answered OK
        QCOMPARE(lastMessage(), QStringLiteral("无法写入用户文件“%1”：用户“li”没有删除。").arg(shownFile));
        // The list still offers both users.
        QCOMPARE(part<QComboBox>(&remove, QStringLiteral("用户组合框"))->count(), 2);
        QVERIFY(remove.isVisible());
        // The logged-in user was not deleted, so the program does not quit.
        QCOMPARE(s.f.fakes.quitter.quits, 0);

        ChangePasswordWindow change(s.app());
        change.show();
        edit(&change, "原口令编辑框")->setText(QStringLiteral("abc"));
        edit(&change, "新口令编辑框")->setText(QStringLiteral("new"));
        edit(&change, "复核口令编辑框")->setText(QStringLiteral("new"));
        button(&change, "确定按钮")->click();
        // The message states that the old password is still valid, as the file was not written.
        QCOMPARE(lastMessage(), QStringLiteral("无法写入用户文件“%1”：口令没有修改，原口令仍然有效。").arg(shownFile));
        QVERIFY(change.isVisible());
        QCOMPARE(edit(&change, "新口令编辑框")->text(), QStringLiteral("new"));

        QCOMPARE(s.dialogs().messages.size(), 4); // the delete question and three failures
        QLabel *status = s.app().mainWindow()->statusLine();
        // The status line may not exist yet; when it does, nothing confirms a change.
        QVERIFY(!status || status->text().isEmpty()); // no confirmation
        QCOMPARE(s.accounts().userNames, users);
        QCOMPARE(s.file(), before);
    }

    void deleteUserWithNobodyToDelete()
    {
        // Only the default user exists, and the first user is never offered, so nothing can be
        // deleted and the window does not open.
        Session s(QStringLiteral("Velqa"), QString());
        deleteUserCommand(s.app());
        QVERIFY(s.dialogs().modalTitles.isEmpty());
        QCOMPARE(s.dialogs().messages.size(), 1);
        // The refusal box names no user.
        QCOMPARE(s.dialogs().messages.first().text, QStringLiteral("没有可以删除的用户！"));
        QCOMPARE(s.dialogs().messages.first().title, QStringLiteral("错误"));
        QCOMPARE(s.dialogs().messages.first().icon, Icon::Information);
    }

    void deleteUsersDownToTheFirst()
    {
        Session s(QStringLiteral("Velqa"));
        DeleteUserWindow w(s.app());
        QVERIFY(w.prepare());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("删除用户"));
        QCOMPARE(w.size(), QSize(324, 210));
        auto *users = part<QComboBox>(&w, QStringLiteral("用户组合框"));
        QCOMPARE(users->count(), 2); // the first user of the file is never offered
        QCOMPARE(users->currentText(), QStringLiteral("li"));
        // Focus starts on the user list.
        QCOMPARE(w.focusWidget(), users);

        button(&w, "删除按钮")->click(); // answered OK
        QCOMPARE(s.dialogs().messages.size(), 1);
        const auto &q = s.dialogs().messages.first();
        QCOMPARE(q.text, QStringLiteral("真的要删除用户li吗？"));
        QCOMPARE(q.title, QStringLiteral("删除用户"));
        QCOMPARE(q.icon, Icon::Question);
        QCOMPARE(q.buttons, platform::Buttons::OkCancel);
        QCOMPARE(q.defaultAnswer, platform::Answer::Cancel); // Enter deletes nothing
        // The OK answer removes the user from userNames and its section from the file.
        QCOMPARE(s.accounts().userNames, (QStringList{QStringLiteral("Velqa"), QStringLiteral("zhang")}));
        QVERIFY(!s.file().contains(QStringLiteral("[li]")));
        // Sections after the deleted one are kept whole.
        QVERIFY(s.file().contains(QStringLiteral("[zhang]\r\n所属分类=其他人员")));
        // The list is refreshed and the next user selected.
        QCOMPARE(users->count(), 1);
        QCOMPARE(users->currentText(), QStringLiteral("zhang"));
        QVERIFY(w.isVisible());

        // With the answer queue empty the fake answers OK, as in the first click; the queued
        // Cancel here must leave the file and list as they were.
        s.dialogs().answers.push_back(Answer::Cancel);
        const QString before = s.file();
        button(&w, "删除按钮")->click();
        QCOMPARE(s.file(), before);
        QCOMPARE(users->count(), 1);
        QVERIFY(w.isVisible());

        // The queue is empty again, so this click is answered OK and deletes the last offered
        // user.
        button(&w, "删除按钮")->click();
        QVERIFY(!w.isVisible()); // the last offered user is gone: the window closes
        QCOMPARE(s.accounts().userNames, QStringList{QStringLiteral("Velqa")});
        // One question box for each of the three clicks.
        QCOMPARE(s.dialogs().messages.size(), 3);
        QCOMPARE(s.f.fakes.quitter.quits, 0);
    }

    void deletingTheLoggedInUser_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void deletingTheLoggedInUser()
    {
        QFETCH(bool, confirm);
        Session s(QStringLiteral("li"));
        const QString before = s.file();
        // The answer is queued for the question box and the driver for the modal window, which
        // clicks delete with the current user selected.
        s.dialogs().answers.push_back(confirm ? Answer::Ok : Answer::Cancel);
        s.dialogs().modalDrivers.push_back([](QDialog *d) { button(d, "删除按钮")->click(); });
        deleteUserCommand(s.app());
        // Deleting the logged-in user quits once, after an information box; a cancel leaves the
        // session alone.
        QCOMPARE(s.f.fakes.quitter.quits, confirm ? 1 : 0);
        if (confirm) {
            QCOMPARE(s.dialogs().messages.size(), 2);
            const auto &m = s.dialogs().messages.last();
            QCOMPARE(m.text,
                     QStringLiteral("当前登录用户被删除，程序将被关闭。请重新运行本程序并以其他用户身份登录。"));
            QCOMPARE(m.title, platform::kDefaultMessageTitle);
            QCOMPARE(m.icon, Icon::Information);
            QVERIFY(!s.file().contains(QStringLiteral("[li]")));
        } else {
            // Only the question box appears.
            QCOMPARE(s.dialogs().messages.size(), 1);
            QCOMPARE(s.file(), before);
        }
    }

    void changePasswordOpening()
    {
        Session s(QStringLiteral("zhang"));
        ChangePasswordWindow w(s.app());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("修改用户口令"));
        QCOMPARE(w.size(), QSize(324, 240));
        QCOMPARE(edit(&w, "用户编辑框")->text(), QStringLiteral("zhang"));
        QVERIFY(edit(&w, "用户编辑框")->isReadOnly());
        // The digest comes from the file, here the one the file comment marks as abc.
        QCOMPARE(s.accounts().loggedInDigest, kAbcDigest);
        auto *old = edit(&w, "原口令编辑框");
        auto *fresh = edit(&w, "新口令编辑框");
        auto *recheck = edit(&w, "复核口令编辑框");
        // The new and recheck boxes stay disabled until the old password matches the logged-in
        // digest.
        QVERIFY(!fresh->isEnabled() && !recheck->isEnabled());
        old->setText(QStringLiteral("ab"));
        // A prefix of the old password does not enable them.
        QVERIFY(!fresh->isEnabled());
        old->setText(QStringLiteral("abc"));
        QVERIFY(fresh->isEnabled() && recheck->isEnabled());
        fresh->setText(QStringLiteral("new"));
        old->setText(QStringLiteral("abcd"));
        // Any later mismatch disables both again.
        QVERIFY(!fresh->isEnabled() && !recheck->isEnabled());
        QCOMPARE(fresh->text(), QStringLiteral("new")); // disabled boxes keep their text
    }

    void changePasswordRefusals_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("recheck");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        // A wrong old password is refused with a warning title but an information icon.
        QTest::newRow("wrong old password") << "abd"
                                            << "x"
                                            << "x"
                                            << "原始口令错误，请重新输入。如果你不知道原始口令，你将无权修改。"
                                            << "警告" << int(Icon::Information) << "原口令编辑框";
        // A recheck mismatch moves the focus to the recheck box.
        QTest::newRow("new passwords differ") << "abc"
                                              << "x"
                                              << "y"
                                              << "新密码复核错误，请重新设置密码！" << platform::kDefaultMessageTitle
                                              << int(Icon::Critical) << "复核口令编辑框";
        // An empty new password moves the focus to the new password box.
        QTest::newRow("empty new password") << "abc"
                                            << ""
                                            << ""
                                            << "用户口令不能为空，请重新输入用户新口令！"
                                            << "错误" << int(Icon::Information) << "新口令编辑框";
    }
    void changePasswordRefusals()
    {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, recheck);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        Session s(QStringLiteral("zhang"));
        const QString before = s.file();
        ChangePasswordWindow w(s.app());
        w.show();
        // The right old password first enables the new boxes so they can be filled.
        edit(&w, "原口令编辑框")->setText(QStringLiteral("abc"));
        edit(&w, "新口令编辑框")->setText(fresh);
        edit(&w, "复核口令编辑框")->setText(recheck);
        // The old password is set last; in the wrong-old row this disables the boxes again, and
        // they keep their text.
        edit(&w, "原口令编辑框")->setText(old);
        button(&w, "确定按钮")->click();
        QCOMPARE(s.dialogs().messages.size(), 1);
        const auto &m = s.dialogs().messages.first();
        QCOMPARE(m.text, message);
        QCOMPARE(m.title, title);
        QCOMPARE(int(m.icon), icon);
        QCOMPARE(w.focusWidget(), w.findChild<QWidget *>(focus));
        QVERIFY(w.isVisible());
        // No refusal writes the file.
        QCOMPARE(s.file(), before);
    }

    void changePasswordWritesTheDigest()
    {
        Session s(QStringLiteral("zhang"));
        s.dialogs().modalDrivers.push_back([](QDialog *d) {
            edit(d, "原口令编辑框")->setText(QStringLiteral("abc"));
            edit(d, "新口令编辑框")->setText(QStringLiteral("123456"));
            edit(d, "复核口令编辑框")->setText(QStringLiteral("123456"));
            button(d, "确定按钮")->click();
            // A successful change closes the window.
            QVERIFY(!d->isVisible());
        });
        changePasswordCommand(s.app());
        QVERIFY(s.dialogs().messages.isEmpty());
        QCOMPARE(s.app().mainWindow()->statusLine()->text(), QStringLiteral("口令已修改"));
        // The new digest, the one marked as 123456, replaces this user's password line in place.
        QVERIFY(s.file().contains(QStringLiteral("[zhang]\r\n所属分类=其他人员\r\n口令=") + kAdminDigest));
        // Other users' lines are left unchanged.
        QVERIFY(s.file().contains(QStringLiteral("[li]\r\n所属分类=仓库管理员\r\n口令=") + kAbcDigest));
    }

    // Each row names a window, a control to focus and the button that must become default.
    void defaultButtonFollowsFocus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("defaultButton");
        QTest::newRow("add: user") << "add"
                                   << "用户编辑框"
                                   << "确定按钮";
        QTest::newRow("add: password") << "add"
                                       << "口令编辑框"
                                       << "确定按钮";
        QTest::newRow("add: recheck") << "add"
                                      << "复核口令编辑框"
                                      << "确定按钮";
        QTest::newRow("add: ok") << "add"
                                 << "确定按钮"
                                 << "确定按钮";
        QTest::newRow("add: cancel") << "add"
                                     << "取消按钮"
                                     << "取消按钮";
        QTest::newRow("change: old") << "change"
                                     << "原口令编辑框"
                                     << "确定按钮";
        QTest::newRow("change: new") << "change"
                                     << "新口令编辑框"
                                     << "确定按钮";
        QTest::newRow("change: recheck") << "change"
                                         << "复核口令编辑框"
                                         << "确定按钮";
        QTest::newRow("change: cancel") << "change"
                                        << "取消按钮"
                                        << "取消按钮";
        QTest::newRow("delete: delete") << "delete"
                                        << "删除按钮"
                                        << "删除按钮";
        QTest::newRow("delete: cancel") << "delete"
                                        << "取消按钮"
                                        << "取消按钮";
        // In the delete window the user list makes cancel the default, unlike the login window's
        // list.
        QTest::newRow("delete: list") << "delete"
                                      << "用户组合框"
                                      << "取消按钮";
    }
    void defaultButtonFollowsFocus()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, defaultButton);
        Session s(QStringLiteral("Velqa"));
        // Held through the QDialog base so one pointer serves all three window types.
        std::unique_ptr<QDialog> w;
        if (window == u"add")
            w = std::make_unique<AddUserWindow>(s.app());
        else if (window == u"change")
            w = std::make_unique<ChangePasswordWindow>(s.app());
        else
            w = std::make_unique<DeleteUserWindow>(s.app());
        const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
        // Each window has exactly two buttons, so the other one is known.
        QCOMPARE(buttons.size(), 2);
        for (QPushButton *b : buttons) {
            if (b->objectName() != defaultButton)
                focusIn(b); // start from the other state
        }
        auto *target = w->findChild<QWidget *>(control);
        if (auto *e = qobject_cast<QLineEdit *>(target)) {
            // Enabled first, because the change window's new boxes start disabled.
            e->setEnabled(true);
            e->setText(QStringLiteral("abc"));
            // Deselected so that the later check shows the focus-in selects the text.
            e->deselect();
        }
        focusIn(target);
        for (QPushButton *b : buttons)
            QCOMPARE(b->isDefault(), b->objectName() == defaultButton);
        // Every line edit selects its whole text on focus-in.
        if (auto *e = qobject_cast<QLineEdit *>(target))
            QCOMPARE(e->selectedText(), QStringLiteral("abc"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, each _data slot
// feeding the rows of its test.
QTEST_MAIN(TestUserAdmin)
#include "test_useradmin.moc"
