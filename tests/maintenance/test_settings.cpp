// The settings page, "set.ini", the start-up reminder and the autostart entry.

#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/settings.h"
#include "binview/shell/mainwindow.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

#include "support/testenv.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace binview;

namespace {

// Looks the widget up by object name among all of the window's descendants and returns the first
// match, or nullptr if no widget has that name.
QCheckBox *reminderBox(MainWindow *w)
{
    return w->findChild<QCheckBox *>(QStringLiteral("选择框提醒"));
}
QPlainTextEdit *reminderText(MainWindow *w)
{
    return w->findChild<QPlainTextEdit *>(QStringLiteral("编辑框提醒"));
}
// Sends a real left click rather than calling the slot, so the save runs through the button's
// clicked signal as it would for a user.
void pressSet(MainWindow *w)
{
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("按钮2")), Qt::LeftButton);
}

} // namespace

namespace {

// The string-value escapes of a desktop entry; "<bad>" for an escape that does not exist.
QString unescapeString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            out += value[i];
            continue;
        }
        // A backslash at the very end reads a null QChar, which matches no escape and gives
        // "<bad>"; for example "a\sb" becomes "a b" and "a\q" becomes "<bad>".
        const QChar n = i + 1 < value.size() ? value[++i] : QChar();
        if (n == u's')
            out += u' ';
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'\\')
            out += u'\\';
        else
            return QStringLiteral("<bad>");
    }
    return out;
}

// The one argument of an Exec value that must be a single double-quoted argument: inside it '"',
// '`', '$' and '\' come escaped, "%%" is a percent sign and any other "%" a field code.
QString execProgram(const QString &exec)
{
    // The whole value must be wrapped in one pair of double quotes; "/x" without quotes, or a lone
    // quote of size 1, is rejected before any unescaping.
    if (exec.size() < 2 || exec.front() != u'"' || exec.back() != u'"')
        return QStringLiteral("<not one quoted argument>");
    QString out;
    // Starts after the opening quote and stops before the closing one, so the outer quotes never
    // reach the output.
    for (qsizetype i = 1; i + 1 < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'\\') {
            // Reads the escaped character and moves i past it, so "\\" yields one backslash and is
            // not seen again as the start of another escape.
            const QChar n = exec[++i];
            if (n != u'"' && n != u'`' && n != u'$' && n != u'\\')
                return QStringLiteral("<bad escape>");
            out += n;
        } else if (c == u'"' || c == u'`' || c == u'$') {
            return QStringLiteral("<unescaped>");
        } else if (c == u'%') {
            // Only "%%" is allowed: "100%%/%%f" reads back as "100%/%f", while "%f" is rejected as
            // a field code.
            if (exec[++i] != u'%')
                return QStringLiteral("<field code>");
            out += u'%';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Each test slot builds its own BinviewFixture and restarts the application through it. The
// autostart folder is the one piece of state the slots share.
class TestSettings : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so every autostart folder used by the slots lies inside it
    // and is removed with it.
    QTemporaryDir autostart_;

private Q_SLOTS:
    // QtTest runs this once, before any other slot, so every test, autostartEntry included, writes
    // its entry under autostart_.
    void initTestCase()
    {
        // Never the real home folder.
        setAutostartFolder(autostart_.filePath(QStringLiteral("autostart")));
    }

    void pageLayout()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        // The settings page is expected at tab index 9; the widgets found by name must also lie
        // inside that page.
        QWidget *page = w->tabs()->widget(9);
        auto *autostart = w->findChild<QCheckBox *>(QStringLiteral("选择框1"));
        QVERIFY(autostart && page->isAncestorOf(autostart));
        QCOMPARE(autostart->text(), QStringLiteral("随开机自动启动"));
        QVERIFY(!autostart->isChecked());
        // Geometries are in the parent's coordinates, so this rect is relative to the group box
        // checked on the next line.
        QCOMPARE(autostart->geometry(), QRect(48, 23, 167, 16));
        QCOMPARE(autostart->parentWidget()->geometry(), QRect(9, 22, 750, 63));
        QCOMPARE(reminderBox(w)->text(), QStringLiteral("启用提示"));
        QVERIFY(reminderBox(w)->isChecked());
        QCOMPARE(reminderBox(w)->parentWidget()->geometry(), QRect(8, 104, 750, 189));
        QCOMPARE(reminderText(w)->toPlainText(), QStringLiteral("欢迎使用Halvex 仓库管理软件 !!"));
        QCOMPARE(reminderText(w)->geometry(), QRect(24, 35, 704, 130));
        auto *set = w->findChild<QPushButton *>(QStringLiteral("按钮2"));
        QCOMPARE(set->text(), QStringLiteral("设置"));
        QCOMPARE(set->geometry(), QRect(648, 453, 104, 40));
        QVERIFY(page->isAncestorOf(set));
    }

    void firstRunThenReminder()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // The fixture starts without set.ini, so start-up must neither show a reminder nor create
        // the file.
        QVERIFY(f.fakes.dialogs.messages.isEmpty()); // no set.ini: no reminder
        QVERIFY(!QFileInfo::exists(f.run.path(QStringLiteral("set.ini"))));
        pressSet(app.mainWindow());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const auto &stored = f.fakes.dialogs.messages.first();
        QCOMPARE(stored.text, QStringLiteral("设置成功"));
        QCOMPARE(stored.title, platform::kDefaultMessageTitle);
        QCOMPARE(stored.icon, platform::Icon::None);
        QCOMPARE(stored.buttons, platform::Buttons::Ok);
        const QString file = f.run.path(QStringLiteral("set.ini"));
        QCOMPARE(platform::readProfileString(file, kReminderSection, kReminderOnKey), QStringLiteral("真"));

        // Clearing before the restart means the count below covers only what the second start-up
        // shows.
        f.fakes.dialogs.messages.clear();
        // Destroying the application first makes the next start() build a new one that reads
        // set.ini from disk.
        f.app.reset();
        f.start();
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const auto &reminder = f.fakes.dialogs.messages.first();
        QCOMPARE(reminder.text, QStringLiteral("欢迎使用Halvex 仓库管理软件 !!"));
        QCOMPARE(reminder.title, QStringLiteral("Halvex提醒"));
        QCOMPARE(reminder.icon, platform::Icon::None);
        QCOMPARE(reminder.buttons, platform::Buttons::Ok);
    }

    void switchedOffKeepsTheText()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        reminderText(app.mainWindow())->setPlainText(QStringLiteral("盘点日"));
        reminderBox(app.mainWindow())->setChecked(false);
        pressSet(app.mainWindow());
        const QString file = f.run.path(QStringLiteral("set.ini"));
        QCOMPARE(platform::readProfileString(file, kReminderSection, kReminderOnKey), QStringLiteral("假"));
        QCOMPARE(platform::readProfileString(file, kReminderSection, kReminderTextKey), QStringLiteral("盘点日"));
        // Checks the raw bytes, in the platform code page, so the quoted value and the CRLF line
        // end are fixed, not just what the reader returns.
        QVERIFY(testenv::fileBytes(file).contains(platform::toCodePage(QStringLiteral("提醒内容=\"盘点日\"\r\n"))));
        f.fakes.dialogs.messages.clear();
        f.app.reset();
        f.start();
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
    }

    void reminderComesBackWhole_data()
    {
        // Each row is text that would change the INI structure, or lose characters, if it were
        // written unencoded.
        QTest::addColumn<QString>("typed");
        QTest::newRow("two lines") << "第一行\n第二行";
        QTest::newRow("a line that looks like a key") << "注意\n提醒开启=假";
        QTest::newRow("a line that looks like a section") << "注意\n[提醒]\n提醒开启=假\n[其他]";
        // The C++ escapes leave literal backslash-n and backslash-r pairs in the text next to one
        // real newline, so encoded and real line breaks must stay distinct.
        QTest::newRow("backslashes and escapes") << "C:\\\\新\\n建\\r\n第二行\\";
        QTest::newRow("blank lines and spaces") << "\n  前后空格  \n\n";
        QTest::newRow("quoted") << "\"引号\"";
        QTest::newRow("surrounding blanks") << "  前后空格　";
        QTest::newRow("one quote") << "\"";
        QTest::newRow("empty") << "";
    }
    void reminderComesBackWhole()
    {
        QFETCH(QString, typed);
        testenv::BinviewFixture f;
        Application &app = f.start();
        reminderText(app.mainWindow())->setPlainText(typed);
        pressSet(app.mainWindow());
        const QString file = f.run.path(QStringLiteral("set.ini"));
        platform::IniDocument doc;
        QVERIFY(doc.load(file));
        // One section with its two keys: nothing typed became part of the file's structure.
        QCOMPARE(doc.sections(), QStringList{QStringLiteral("提醒")});
        // Three CRLFs means exactly the section header and two key lines; any typed newline
        // written raw would add more.
        QCOMPARE(testenv::fileBytes(file).count("\r\n"), 3);
        QCOMPARE(doc.value(kReminderSection, kReminderOnKey), QStringLiteral("真"));

        f.fakes.dialogs.messages.clear();
        f.app.reset();
        f.start();
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        // The reminder must match the typed text exactly, including leading and trailing blanks, a
        // lone quote and the empty string.
        QCOMPARE(f.fakes.dialogs.messages.first().text, typed);
        QCOMPARE(f.fakes.dialogs.messages.first().title, QStringLiteral("Halvex提醒"));
    }

    // The page opens on what is saved; pressing "设置" again without a change keeps it.
    void pageShowsTheSavedValues()
    {
        testenv::BinviewFixture f;
        const QString file = f.run.path(QStringLiteral("set.ini"));
        // Written before start(), so the page fills itself from the file at start-up rather than
        // from its defaults.
        platform::writeProfileString(file, kReminderSection, kReminderOnKey, QStringLiteral("假"));
        platform::writeProfileString(file, kReminderSection, kReminderTextKey, QStringLiteral("盘点日\n带卡"),
                                     platform::IniQuote::Always);
        Application &app = f.start();
        QVERIFY(!reminderBox(app.mainWindow())->isChecked());
        QCOMPARE(reminderText(app.mainWindow())->toPlainText(), QStringLiteral("盘点日\n带卡"));
        // Saving an unchanged page must write back the same flag and the same two-line text.
        pressSet(app.mainWindow());
        QCOMPARE(platform::readProfileString(file, kReminderSection, kReminderOnKey), QStringLiteral("假"));
        QCOMPARE(platform::readProfileString(file, kReminderSection, kReminderTextKey), QStringLiteral("盘点日\n带卡"));
    }

    void reminderOnlyForExactlyTrue_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("真") << "真" << true;
        QTest::newRow("假") << "假" << false;
        QTest::newRow("other") << "是" << false;
        QTest::newRow("empty") << "" << false;
    }
    // Only the exact value "真" shows a reminder; "假", any other word and an empty value show
    // nothing.
    void reminderOnlyForExactlyTrue()
    {
        QFETCH(QString, flag);
        QFETCH(bool, shown);
        testenv::BinviewFixture f;
        const QString file = f.run.path(QStringLiteral("set.ini"));
        platform::writeProfileString(file, kReminderSection, kReminderOnKey, flag);
        platform::writeProfileString(file, kReminderSection, kReminderTextKey, QStringLiteral("提醒"));
        f.start();
        QCOMPARE(f.fakes.dialogs.messages.size(), shown ? 1 : 0);
    }

    void textIsLimitedToOneHundredCharacters()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        QPlainTextEdit *edit = reminderText(app.mainWindow());
        // 98 characters plus "abcd" can only keep "ab", which puts the limit at 100.
        edit->setPlainText(QString(98, u'字'));
        edit->moveCursor(QTextCursor::End);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abcd"));
        QCOMPARE(edit->toPlainText(), QString(98, u'字') + QStringLiteral("ab"));
        // Pasted text is cut as well.
        edit->moveCursor(QTextCursor::Start);
        // Inserting 2 characters at the start of a full 100-character text keeps 100 and keeps the
        // insert, so the overflow is cut from the end.
        edit->insertPlainText(QStringLiteral("粘贴"));
        QCOMPARE(edit->toPlainText().size(), 100);
        QVERIFY(edit->toPlainText().startsWith(QStringLiteral("粘贴字")));
    }

    // A reminder edited by hand to any length: the page and the reminder box get what the page
    // can hold, at once.
    void overlongReminderIsCut_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("shown");
        // The page and the reminder keep the first 100 of a million characters.
        QTest::newRow("a million characters") << QString(1000000, u'x') << QString(100, u'x');
        const QString smile = QStringLiteral("\U0001F600");
        // 99 units plus a 2-unit surrogate pair would be 101, so the whole pair is dropped rather
        // than split, leaving 99.
        QTest::newRow("pair across the limit") << QString(99, u'a') + smile + QStringLiteral("b") << QString(99, u'a');
        // 98 plus the pair is exactly 100 and fits; only the trailing "b" is cut.
        QTest::newRow("pair at the limit")
            << QString(98, u'a') + smile + QStringLiteral("b") << QString(98, u'a') + smile;
    }
    void overlongReminderIsCut()
    {
        QFETCH(QString, saved);
        QFETCH(QString, shown);
        testenv::BinviewFixture f;
        const QString file = f.run.path(QStringLiteral("set.ini"));
        platform::writeProfileString(file, kReminderSection, kReminderOnKey, QStringLiteral("真"));
        platform::writeProfileString(file, kReminderSection, kReminderTextKey, saved, platform::IniQuote::Always);
        Application &app = f.start();
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        // The start-up reminder is cut as well as the edit box, both to the same text.
        QCOMPARE(f.fakes.dialogs.messages.first().text, shown);
        QCOMPARE(reminderText(app.mainWindow())->toPlainText(), shown);
    }

    void failedWriteIsReported()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        // Creating "set.ini/x" turns set.ini into a folder, so writing the settings file must
        // fail.
        QVERIFY(platform::makeFolder(f.run.path(QStringLiteral("set.ini/x")))); // a folder in its place
        pressSet(app.mainWindow());
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const auto &m = f.fakes.dialogs.messages.first();
        // QVERIFY2 prints the actual message when the check fails.
        QVERIFY2(m.text.startsWith(QStringLiteral("设置未保存")), qPrintable(m.text));
        QVERIFY(m.text.contains(QStringLiteral("set.ini")));
        QCOMPARE(m.icon, platform::Icon::Warning);
    }

    void desktopEntryEscaping_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/opt/binview/binview";
        QTest::newRow("spaces") << "/home/张 三/仓 库/binview";
        // "%f" must come out doubled in Exec, or a launcher would read it as a field code.
        QTest::newRow("percent") << "/srv/100%/%f/binview";
        QTest::newRow("quotes") << "/srv/say \"hi\" 'x'/binview";
        QTest::newRow("backslash") << "/srv/a\\b\\/binview";
        QTest::newRow("shell characters") << "/srv/$HOME`id`;&|<>/binview";
        // The leading blank and the tab must survive as string escapes that unescapeString turns
        // back into the same characters.
        QTest::newRow("tab and leading blank") << " /srv/a\tb/binview";
    }
    void desktopEntryEscaping()
    {
        QFETCH(QString, program);
        QString exec;
        QString path;
        // The entry is split on '\n', and the last Exec= and Path= lines found are the ones
        // checked.
        for (const QString &line : desktopEntry(program).split(u'\n')) {
            if (line.startsWith(QStringLiteral("Exec=")))
                exec = line.mid(5);
            else if (line.startsWith(QStringLiteral("Path=")))
                path = line.mid(5);
        }
        // Read back as a launcher does: string escapes first, then the quoted argument.
        QCOMPARE(execProgram(unescapeString(exec)), program);
        // Path must be the program's folder after string unescaping; for "/opt/binview/binview"
        // that is "/opt/binview".
        QCOMPARE(unescapeString(path), QFileInfo(program).absolutePath());
    }

    void autostartEntry()
    {
        // The entry path must lie inside the folder set in initTestCase and must not exist yet,
        // since that folder is new for this run.
        const QString entry = autostartEntryPath();
        QVERIFY(entry.startsWith(autostart_.path()));
        QVERIFY(!QFileInfo::exists(entry));
        {
            testenv::BinviewFixture f;
            Application &app = f.start();
            auto *box = app.mainWindow()->findChild<QCheckBox *>(QStringLiteral("选择框1"));
            box->setChecked(true);
            pressSet(app.mainWindow());
            QVERIFY(autostartRegistered());
            const QString text = QString::fromUtf8(testenv::fileBytes(entry));
            QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
            QVERIFY(text.contains(QStringLiteral("Type=Application\n")));
            // The Exec value is the running binary's path in one pair of quotes; the test paths
            // need no escaping.
            QVERIFY(text.contains(QStringLiteral("Exec=\"%1\"\n").arg(QCoreApplication::applicationFilePath())));
            // The saved-settings message comes after the autostart work, so it is the last one
            // recorded.
            QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("设置成功"));
        }
        {
            // The box shows the entry, so "设置" with the page as opened keeps it.
            testenv::BinviewFixture f;
            Application &app = f.start();
            auto *box = app.mainWindow()->findChild<QCheckBox *>(QStringLiteral("选择框1"));
            // A new application reads the checkbox state from the existing entry, not from a saved
            // setting.
            QVERIFY(box->isChecked());
            pressSet(app.mainWindow());
            QVERIFY(autostartRegistered());
            box->setChecked(false);
            pressSet(app.mainWindow());
            // Unchecking and saving deletes the entry file.
            QVERIFY(!QFileInfo::exists(entry));
        }
    }

    void autostartFailureIsReported()
    {
        const QString folder = autostart_.filePath(QStringLiteral("blocked"));
        // A plain file at the folder path makes creating the autostart folder, and so the entry,
        // fail.
        QVERIFY(platform::writeFileAtomic(folder, "a file where the folder should be"));
        setAutostartFolder(folder);
        testenv::BinviewFixture f;
        Application &app = f.start();
        app.mainWindow()->findChild<QCheckBox *>(QStringLiteral("选择框1"))->setChecked(true);
        pressSet(app.mainWindow());
        // The folder is restored before the checks, so a failing comparison, which returns early,
        // cannot leave later slots with the blocked folder.
        setAutostartFolder(autostart_.filePath(QStringLiteral("autostart")));
        // Two messages: the autostart error comes first, and the settings save still goes on and
        // reports success.
        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        QVERIFY(f.fakes.dialogs.messages.first().text.startsWith(QStringLiteral("无法设置开机自动启动")));
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("设置成功"));
    }
};

// QTEST_MAIN supplies main(), creates the application object and runs the private slots in the
// order they are declared.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
