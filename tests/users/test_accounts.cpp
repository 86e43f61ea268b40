// The user file on disk: the store operations through the encrypted file, the profile start-up
// with its default content, digests and the administration check.

#include "binview/shell/application.h"
#include "binview/users/accounts.h"
#include "platform/cryptfile.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/testenv.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace binview;
using platform::CryptFile;

namespace {

// The digest that start-up writes for the default administrator, and that defaultDigest must
// equal.
const QString kAdminDigest = QStringLiteral("e10adc3949ba59abbe56e057f20f883e"); // MD5("123456")

// Writes the text encrypted, in code-page bytes, as the program writes it. A failing QVERIFY
// returns only from this helper, so the calling test goes on after the failure has been recorded.
void writePlain(const QString &path, const QString &text)
{
    CryptFile file(path, accounts::kFilePassword);
    QVERIFY(file.open(CryptFile::Mode::ReadWrite));
    file.setText(platform::toCodePage(text));
    QVERIFY(file.save());
}

// Splits the decrypted text into lines once the final CR LF is dropped, so "[B]\r\nk=2\r\n" gives
// ["[B]", "k=2"]. The marker strings make a failed QCOMPARE show what went wrong instead of
// comparing empty lists.
QStringList plainLines(const QString &path)
{
    CryptFile file(path, accounts::kFilePassword);
    if (!file.open(CryptFile::Mode::Read))
        return {QStringLiteral("<unopenable>")};
    const QString text = platform::fromCodePage(file.text());
    if (!text.endsWith(QStringLiteral("\r\n")))
        return {QStringLiteral("<no final CR LF>")};
    return text.chopped(2).split(QStringLiteral("\r\n"));
}

// Keeps only the permission bits, for comparison with 0600; a stat that fails gives -1.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The raw bytes, so that a test can check a file was left exactly as it was.
QByteArray fileBytes(const QString &path)
{
    QByteArray data;
    platform::readFile(path, &data);
    return data;
}

// run and fakes are declared before app, so both exist when the application is built from the
// seams and the folder path.
struct Accounts {
    Accounts() : app(fakes.seams(), run.dir.path()) {}
    QString userFile() const { return run.path(QStringLiteral("ups.dat")); }
    testenv::RunFolder run;
    platform::testing::FakeSeams fakes;
    Application app;
};

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    void digestIsMd5OfCodePageBytes()
    {
        QCOMPARE(accounts::passwordDigest(QStringLiteral("123456")), kAdminDigest);
        QCOMPARE(accounts::passwordDigest(QStringLiteral("口令")), QStringLiteral("932dc46d6aa76a8489f3bb2d4c40f8aa"));
        QCOMPARE(accounts::passwordDigest(QString()), QStringLiteral("d47674ac2c7e54972b55dccb0338e717"));
        QCOMPARE(accounts::defaultDigest(), kAdminDigest);
    }

    void storeOperationsOnTheEncryptedFile()
    {
        Accounts a;
        const ProfileStore store(a.userFile(), accounts::kFilePassword);
        QStringList list{QStringLiteral("kept")};
        // Before the file exists, listing fails and leaves the list as it was, a read gives the
        // default, and writing " " is refused.
        QVERIFY(!store.listSections(list));
        QVERIFY(!store.listKeys(QStringLiteral("A"), list));
        QCOMPARE(list, QStringList{QStringLiteral("kept")});
        QCOMPARE(store.readValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!store.writeValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral(" ")));
        QVERIFY(!QFile::exists(a.userFile())); // refused before the file is opened

        // This delete opens the file for reading and writing, which creates it, so the listing
        // that follows succeeds with no sections.
        QCOMPARE(store.deleteSection(QStringLiteral("A")), ProfileStore::Removal::NotFound);
        QVERIFY(QFile::exists(a.userFile())); // read-write open creates the file
        QVERIFY(store.listSections(list));
        QVERIFY(list.isEmpty());

        QVERIFY(store.writeValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1")));
        QVERIFY(store.writeValue(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("2")));
        // Section lookup ignores case, so "a" finds the section written as "A".
        QCOMPARE(store.readValue(QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("1"));
        QCOMPARE(store.deleteSection(QStringLiteral("A")), ProfileStore::Removal::Removed);
        // After the delete, only B's section remains in the decrypted file.
        QCOMPARE(plainLines(a.userFile()), (QStringList{QStringLiteral("[B]"), QStringLiteral("k=2")}));
    }

    void firstStartWritesDefaultContent()
    {
        Accounts a;
        QCOMPARE(accounts::profileStartUp(a.app, nullptr), accounts::StartUp::Ready);
        // With no file present, start-up writes the class section and then one administrator
        // section whose password line holds kAdminDigest, and it shows no message.
        const QStringList expected{QStringLiteral("[分类信息]"),          QStringLiteral("其他人员=假"),
                                   QStringLiteral("仓库管理员=真"),       QStringLiteral("[Velqa]"),
                                   QStringLiteral("所属分类=仓库管理员"), QStringLiteral("口令=") + kAdminDigest};
        QCOMPARE(plainLines(a.userFile()), expected);
        QCOMPARE(a.app.userAccounts().profilePath, a.userFile());
        QCOMPARE(a.app.userAccounts().userNames, QStringList{QStringLiteral("Velqa")});
        // The very first start keeps the order of the fixed list ...
        QCOMPARE(a.app.userAccounts().classNames,
                 (QStringList{QStringLiteral("仓库管理员"), QStringLiteral("其他人员")}));
        QVERIFY(a.fakes.dialogs.messages.isEmpty());

        // ... every later start reads the file's order and writes nothing.
        const QByteArray bytes = fileBytes(a.userFile());
        QCOMPARE(accounts::profileStartUp(a.app, nullptr), accounts::StartUp::Ready);
        QCOMPARE(a.app.userAccounts().classNames,
                 (QStringList{QStringLiteral("其他人员"), QStringLiteral("仓库管理员")}));
        QCOMPARE(a.app.userAccounts().userNames, QStringList{QStringLiteral("Velqa")});
        QCOMPARE(fileBytes(a.userFile()), bytes);
    }

    void classSectionAloneCountsAsNoUser()
    {
        Accounts a;
        // A file that holds only the class section counts as having no user. Start-up sets the
        // administrator class to 真, adds the missing class, keeps the extra class 访客, and appends
        // the administrator section.
        writePlain(a.userFile(), QStringLiteral("[分类信息]\r\n仓库管理员=假\r\n访客=假\r\n"));
        QCOMPARE(accounts::profileStartUp(a.app, nullptr), accounts::StartUp::Ready);
        QCOMPARE(plainLines(a.userFile()),
                 (QStringList{QStringLiteral("[分类信息]"), QStringLiteral("仓库管理员=真"),
                              QStringLiteral("其他人员=假"), QStringLiteral("访客=假"), QStringLiteral("[Velqa]"),
                              QStringLiteral("所属分类=仓库管理员"), QStringLiteral("口令=") + kAdminDigest}));
    }

    void usersAreListedInFileOrder()
    {
        Accounts a;
        // Users sit before, between and after two class sections; the expected lists below show
        // which of these entries count as users.
        writePlain(a.userFile(),
                   QStringLiteral("[zhang]\r\n口令=1\r\n[分类信息]\r\nA=真\r\n[li]\r\n口令=2\r\n[分类信息]\r\n"));
        QCOMPARE(accounts::profileStartUp(a.app, nullptr), accounts::StartUp::Ready);
        // Only the first "分类信息" entry is dropped from the user list.
        QCOMPARE(a.app.userAccounts().userNames,
                 (QStringList{QStringLiteral("zhang"), QStringLiteral("li"), QStringLiteral("分类信息")}));
        QCOMPARE(a.app.userAccounts().classNames, QStringList{QStringLiteral("A")});
    }

    void unopenableFileIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // One row is text that was never encrypted, and the other is 200 bytes whose header
        // CryptFile does not recognise.
        QTest::newRow("plain text") << QByteArrayLiteral("[Velqa]\r\n口令=x\r\n");
        QTest::newRow("foreign header") << QByteArray(200, 'x');
    }
    void unopenableFileIsLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        Accounts a;
        a.app.userAccounts().classNames = QStringList{QStringLiteral("earlier")};
        QVERIFY(platform::writeFileAtomic(a.userFile(), bytes));
        QCOMPARE(accounts::profileStartUp(a.app, nullptr), accounts::StartUp::Damaged);
        QVERIFY(a.app.userAccounts().userNames.isEmpty());
        QCOMPARE(fileBytes(a.userFile()), bytes);

        // No operation replaces it either.
        const ProfileStore store = accounts::profileStore(a.app);
        QVERIFY(!store.writeValue(QStringLiteral("Velqa"), QStringLiteral("口令"), kAdminDigest));
        QCOMPARE(store.deleteSection(QStringLiteral("Velqa")), ProfileStore::Removal::Failed);
        QCOMPARE(fileBytes(a.userFile()), bytes);
    }

    void emptyFileGetsDefaultContentPrivately()
    {
        // A 0-byte file (what an interrupted first write leaves) is an empty user file, not a
        // damaged one; the rewritten file is owner-only even where the old one was not.
        Accounts a;
        QVERIFY(platform::writeFileAtomic(a.userFile(), QByteArray()));
        // The file is made 0644 first, so that the 0600 check below shows start-up set the mode
        // itself.
        QVERIFY(QFile::setPermissions(a.userFile(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(accounts::profileStartUp(a.app, nullptr), accounts::StartUp::Ready);
        QCOMPARE(a.app.userAccounts().userNames, QStringList{QStringLiteral("Velqa")});
        QVERIFY(plainLines(a.userFile()).contains(QStringLiteral("口令=") + kAdminDigest));
        QCOMPARE(modeOf(a.userFile()), 0600);
    }

    void damagedEncryptedFileIsLeftAlone()
    {
        Accounts a;
        writePlain(a.userFile(), QStringLiteral("[Velqa]\r\n口令=x\r\n"));
        QByteArray bytes = fileBytes(a.userFile());
        // Dropping one byte from a valid encrypted file leaves it non-empty but unreadable, which
        // counts as Damaged and not as empty.
        bytes.chop(1);
        QVERIFY(platform::writeFileAtomic(a.userFile(), bytes));
        QCOMPARE(accounts::profileStartUp(a.app, nullptr), accounts::StartUp::Damaged);
        QCOMPARE(fileBytes(a.userFile()), bytes);
    }

    void administrationCheck_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("className");
        // className is the class that the refusal message quotes. It is empty for a user with no
        // class line and for an unknown user.
        QTest::newRow("administrator") << "Velqa" << true << "";
        QTest::newRow("user name in other case") << "VELQA" << true << "";
        QTest::newRow("class without the right") << "clerk" << false << "其他人员";
        QTest::newRow("no class line") << "nobody" << false << "";
        QTest::newRow("class not in the class section") << "guest" << false << "访客";
        QTest::newRow("flag not exactly 真") << "odd" << false << "半";
        QTest::newRow("unknown user") << "ghost" << false << "";
    }
    void administrationCheck()
    {
        QFETCH(QString, user);
        QFETCH(bool, passes);
        QFETCH(QString, className);
        Accounts a;
        // The class "半" is flagged "真 " with a trailing space, and a class named " " is flagged 真.
        // The rows for the users odd and nobody show that neither of these grants the right.
        writePlain(a.userFile(), QStringLiteral("[分类信息]\r\n其他人员=假\r\n仓库管理员=真\r\n半=真 \r\n =真\r\n"
                                                "[Velqa]\r\n所属分类=仓库管理员\r\n口令=x\r\n"
                                                "[clerk]\r\n所属分类=其他人员\r\n[nobody]\r\n口令=y\r\n"
                                                "[guest]\r\n所属分类=访客\r\n[odd]\r\n所属分类=半\r\n"));
        // The path is set and the user logged in by hand, without profileStartUp, so the check
        // reads the file exactly as written here.
        a.app.userAccounts().profilePath = a.userFile();
        a.app.userAccounts().logIn(user);
        QCOMPARE(accounts::administrationCheck(a.app, nullptr), passes);
        if (passes) {
            QVERIFY(a.fakes.dialogs.messages.isEmpty());
            return;
        }
        // A refusal shows exactly one Information message with an OK button and the default title,
        // quoting the user's class.
        QCOMPARE(a.fakes.dialogs.messages.size(), 1);
        const auto &m = a.fakes.dialogs.messages.first();
        QCOMPARE(m.text,
                 QStringLiteral("    你所属的分类(级别)是“") + className +
                     QStringLiteral("”，无执行此操作的权限，请用默认管理\r\n员或其他有此权限的用户身份重新登录！"));
        QCOMPARE(m.title, platform::kDefaultMessageTitle);
        QCOMPARE(m.icon, platform::Icon::Information);
        QCOMPARE(m.buttons, platform::Buttons::Ok);
    }
};

// QTEST_MAIN builds the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"
