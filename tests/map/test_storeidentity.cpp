// A store on a server has an identity from its set-up on: a database dropped and made again under
// the same name is another store, and an empty database is never made a store by a clerk's program.

#include "binview/map/serversetup.h"
#include "binview/map/storesettings.h"
#include "map/storecases.h"

#include <QTest>

namespace {

QString identityOf(const testenv::ServerDatabase &db)
{
    OrderStore store;
    return store.open(db.locator()) == OrderStore::Status::Open ? store.identity() : QStringLiteral("<not open>");
}

} // namespace

class TestStoreIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Made by the set-up, kept by a second set-up, new after the database is made again; a store
    // set up before stores had one gains one from the set-up and opens meanwhile without.
    void setUpGivesAnIdentity()
    {
        testenv::ServerDatabase db(testenv::ServerDatabase::Kind::WithRights);
        SKIP_WITHOUT_SERVER(db);
        const QString first = identityOf(db);
        QCOMPARE(first.size(), 36);
        QString why;
        QVERIFY2(setUpServer(db.locator(), &why), qPrintable(why));
        QCOMPARE(identityOf(db), first);
        QCOMPARE(db.recreate(testenv::ServerDatabase::Kind::WithRights), QString());
        const QString second = identityOf(db);
        QCOMPARE(second.size(), 36);
        QVERIFY(second != first);

        QCOMPARE(db.exec(QStringLiteral("ALTER TABLE \"数据库版本\" DROP COLUMN \"标识\"")), QString());
        QCOMPARE(identityOf(db), QString());
        QVERIFY2(setUpServer(db.locator(), &why), qPrintable(why));
        QCOMPARE(identityOf(db).size(), 36);
    }

    // An empty database is reported with the command that sets it up, and stays empty.
    void emptyDatabaseIsNotMadeAStore()
    {
        testenv::ServerDatabase db(testenv::ServerDatabase::Kind::Empty);
        SKIP_WITHOUT_SERVER(db);
        OrderStore store;
        QCOMPARE(store.open(db.locator()), OrderStore::Status::Missing);
        QVERIFY2(store.errorText().contains(QStringLiteral("binview --setup-server")), qPrintable(store.errorText()));
        QVERIFY(!store.add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))));
        QVERIFY(!db.exec(QStringLiteral("SELECT 1 FROM \"数据库版本\"")).isEmpty());
        QString why;
        QVERIFY2(setUpServer(db.locator(), &why), qPrintable(why));
        QCOMPARE(store.open(db.locator()), OrderStore::Status::Open);
    }

    // A store its check refuses does not open: nothing can be written, and it says why; once the
    // check takes it, it opens.
    void refusedIdentityWritesNothing()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        QString known = QStringLiteral("an earlier store");
        QStringList asked;
        // A new store (freshly set up, never opened) lacks the indexes a program adds on open.
        QCOMPARE(db.exec(QStringLiteral("DROP INDEX IF EXISTS \"库位数据_型号\"")), QString());
        OrderStore store;
        store.setIdentityCheck([&](const QString &identity) {
            asked.append(identity);
            return identity == known;
        });
        QVERIFY(store.open(db.locator()) != OrderStore::Status::Open);
        QVERIFY(store.identityRefused());
        QVERIFY2(store.errorText().contains(QStringLiteral("已不是本程序上次使用的那一个")),
                 qPrintable(store.errorText()));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(store.identity(), asked.front());
        QVERIFY(!store.add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))));
        QCOMPARE(db.exec(QStringLiteral(
                     "DO $$BEGIN IF EXISTS (SELECT FROM \"库位数据\") THEN RAISE 'written'; END IF; END$$")),
                 QString());
        QCOMPARE(
            db.exec(QStringLiteral("DO $$BEGIN IF to_regclass('\"库位数据_型号\"') IS NOT NULL THEN RAISE 'indexed'; "
                                   "END IF; END$$")),
            QString());

        known = store.identity();
        QCOMPARE(store.open(db.locator()), OrderStore::Status::Open);
        QVERIFY(!store.identityRefused());
        QVERIFY(store.add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))));
    }

    // What a program remembers: one server's store, replaced when it works with another server.
    void rememberedPerServer()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(kIdentityFile);
        const QString a = QStringLiteral("postgresql://clerk@db:5432/binview");
        const QString b = QStringLiteral("postgresql:///binview?service=warehouse");
        QCOMPARE(rememberedIdentity(file, a), QString());
        QVERIFY(rememberIdentity(file, a, QStringLiteral("id-1")));
        QCOMPARE(rememberedIdentity(file, a), QStringLiteral("id-1"));
        QCOMPARE(rememberedIdentity(file, b), QString());
        QVERIFY(rememberIdentity(file, b, QStringLiteral("id-2")));
        QCOMPARE(rememberedIdentity(file, b), QStringLiteral("id-2"));
        QCOMPARE(rememberedIdentity(file, a), QString());
        QString why;
        QVERIFY(!rememberIdentity(dir.filePath(QStringLiteral("no/such/folder/x.ini")), a, QStringLiteral("id"), &why));
        QVERIFY(!why.isEmpty());
    }
};

QTEST_MAIN(TestStoreIdentity)
#include "test_storeidentity.moc"
