// A clerk's program remembers the server store it works with: a database dropped and made again
// under the same name is not written to until an administrator logged in here confirms it.

#include "binview/map/storesettings.h"
#include "binview/users/accounts.h"
#include "platform/cryptfile.h"
#include "platform/text.h"
#include "support/pgtest.h"
#include "support/testenv.h"

#include <QTest>

using namespace binview;
using platform::Answer;

namespace {

// li administers, zhang does not.
const QString kUsers = QStringLiteral("[分类信息]\r\n其他人员=假\r\n仓库管理员=真\r\n"
                                      "[li]\r\n所属分类=仓库管理员\r\n口令=900150983cd24fb0d6963f7d28e17f72\r\n"
                                      "[zhang]\r\n所属分类=其他人员\r\n口令=900150983cd24fb0d6963f7d28e17f72\r\n");

// One program's run folder on db, started again and again as user.
struct Program {
    explicit Program(const testenv::ServerDatabase &db)
    {
        testenv::nameServer(f, db);
        platform::CryptFile users(f.run.path(QStringLiteral("ups.dat")), accounts::kFilePassword);
        users.open(platform::CryptFile::Mode::ReadWrite);
        users.setText(platform::toCodePage(kUsers));
        users.save();
    }
    Application &start(const QString &user)
    {
        f.app.reset();
        f.fakes.dialogs.messages.clear();
        f.app = std::make_unique<Application>(f.fakes.seams(), f.run.dir.path());
        f.app->layOutLiveFiles();
        accounts::profileStartUp(*f.app, nullptr);
        f.app->userAccounts().logIn(user);
        f.app->openMainWindow();
        return *f.app;
    }
    QString remembered(const QString &locator) const { return rememberedIdentity(f.run.path(kIdentityFile), locator); }
    QString said() const
    {
        QStringList texts;
        for (const auto &m : f.fakes.dialogs.messages)
            texts.append(m.text);
        return texts.join(QStringLiteral("\n--\n"));
    }
    testenv::BinviewFixture f;
};

OrderRecord order(const QString &orderNo)
{
    OrderRecord r;
    r.orderNo = orderNo;
    r.bin = QStringLiteral("B2");
    r.model = QStringLiteral("M");
    r.quantity = 1;
    return r;
}

} // namespace

class TestStoreIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first store met is remembered without a word; the same again opens as before.
    void firstStoreIsRemembered()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Program p(db);
        Application &app = p.start(QStringLiteral("zhang"));
        QVERIFY2(app.store().isOpen(), qPrintable(app.store().errorText()));
        QVERIFY2(p.said().isEmpty(), qPrintable(p.said()));
        const QString identity = app.store().identity();
        QCOMPARE(identity.size(), 36);
        QCOMPARE(p.remembered(app.storePath()), identity);
        QVERIFY(p.start(QStringLiteral("zhang")).store().isOpen());
        QVERIFY(p.said().isEmpty());
    }

    // The database made again: a clerk is told and nothing is saved; an administrator who says
    // no changes nothing; one who says yes works with the new store from then on.
    void recreatedStoreWaitsForAnAdministrator()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Program p(db);
        const QString locator = p.start(QStringLiteral("zhang")).storePath();
        const QString before = p.remembered(locator);
        p.f.app.reset();
        QCOMPARE(db.recreate(testenv::ServerDatabase::Kind::Store), QString());

        Application &clerk = p.start(QStringLiteral("zhang"));
        QVERIFY(!clerk.store().isOpen());
        QCOMPARE(p.f.fakes.dialogs.messages.size(), 1);
        QVERIFY2(p.said().contains(QStringLiteral("已不是本程序上次使用的那一个")) &&
                     p.said().contains(QStringLiteral("请管理员登录")),
                 qPrintable(p.said()));
        // A command that opens the store again is refused as well.
        QVERIFY(clerk.store().open(clerk.storePath()) != OrderStore::Status::Open);
        QVERIFY(!clerk.store().add(order(QStringLiteral("SO-1"))));
        QCOMPARE(p.remembered(locator), before);
        // The watch's reconnects neither write nor ask again.
        QTest::qWait(1500);
        QVERIFY(!clerk.store().isOpen());
        QCOMPARE(p.f.fakes.dialogs.messages.size(), 1);

        p.f.fakes.dialogs.answers.push_back(Answer::No);
        QVERIFY(!p.start(QStringLiteral("li")).store().isOpen());
        QCOMPARE(p.f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(p.f.fakes.dialogs.messages[0].icon, platform::Icon::Question);
        QCOMPARE(p.remembered(locator), before);

        p.f.fakes.dialogs.answers.push_back(Answer::Yes);
        Application &admin = p.start(QStringLiteral("li"));
        QVERIFY2(admin.store().isOpen(), qPrintable(admin.store().errorText()));
        QVERIFY(p.remembered(locator) != before);
        QCOMPARE(p.remembered(locator), admin.store().identity());
        QVERIFY(admin.store().add(order(QStringLiteral("SO-2"))));
        QVERIFY(p.start(QStringLiteral("zhang")).store().isOpen());
        QVERIFY(p.said().isEmpty());
    }

    // An empty database: the clerk is told to have it set up, and it stays empty.
    void emptyDatabaseNamesTheSetUp()
    {
        testenv::ServerDatabase db(testenv::ServerDatabase::Kind::Empty);
        SKIP_WITHOUT_SERVER(db);
        Program p(db);
        Application &app = p.start(QStringLiteral("li"));
        QVERIFY(!app.store().isOpen());
        QVERIFY2(p.said().contains(QStringLiteral("binview --setup-server")), qPrintable(p.said()));
        QVERIFY(!db.exec(QStringLiteral("SELECT 1 FROM \"库位数据\"")).isEmpty());
    }
};

QTEST_MAIN(TestStoreIdentity)
#include "test_storeidentity.moc"
