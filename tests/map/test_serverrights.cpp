// A store set up on a PostgreSQL server with its roles: the server decides what a clerk's and an
// administrator's logins may do, and who and when each history entry is, whatever a program sends.

#include "binview/map/orderhistory.h"
#include "binview/map/serversetup.h"
#include "binview/map/storesnapshot.h"
#include "map/storecases.h"
#include "platform/recordfile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// A login of the test's own on db's server, member of role.
QString loginOf(const testenv::ServerDatabase &db, const QString &suffix, const QString &role)
{
    const QString name = db.name() + u'_' + suffix;
    const QString error =
        db.exec(QStringLiteral("CREATE ROLE %1 LOGIN; GRANT %2 TO %1").arg(name, role.isEmpty() ? kClerkRole : role));
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    if (role.isEmpty()) // no role at all
        db.exec(QStringLiteral("REVOKE %1 FROM %2").arg(kClerkRole, name));
    return name;
}

QString locatorAs(const testenv::ServerDatabase &db, const QString &login)
{
    platform::ServerAddress a;
    a.host = db.host();
    a.port = db.port();
    a.user = login;
    a.database = db.name();
    return a.locator();
}

QString run(OrderStore &store, const QString &sql)
{
    QSqlQuery q(store.database());
    return q.exec(sql) ? QString() : q.lastError().text();
}

// The last history entry's user, action and whether its time is the server's today.
QStringList lastEntry(OrderStore &store)
{
    QSqlQuery q(store.database());
    q.exec(
        QStringLiteral("SELECT \"用户\", \"操作\", \"时间\" FROM \"%1\" ORDER BY id DESC LIMIT 1").arg(kHistoryTable));
    if (!q.next())
        return {};
    const double today = platform::dateFromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    const bool now = std::abs(q.value(2).toDouble() - today) < 1.5;
    return {q.value(0).toString(), q.value(1).toString(), now ? QStringLiteral("now") : q.value(2).toString()};
}

} // namespace

class TestServerRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { onServer = true; }

    // A clerk's login stores, edits and deletes orders; the history's user and time are the
    // server's; the history, the tables and their triggers are out of its reach, and so are
    // initialisation and restore. An administrator's login may do those two.
    void clerksAndAdministrators()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        QString why;
        QVERIFY2(setUpServer(db.locator(), &why), qPrintable(why));
        QVERIFY2(setUpServer(db.locator(), &why), qPrintable(why)); // again: no harm
        OrderStore clerk;
        QCOMPARE(clerk.open(locatorAs(db, loginOf(db, QStringLiteral("clerk"), kClerkRole))), OrderStore::Status::Open);
        clerk.setActor([] { return QStringLiteral("冒充的"); });
        clerk.setClock([] { return QDateTime(QDate(2001, 1, 1), QTime(0, 0)); });
        const std::optional<qint64> id = clerk.add(order(QStringLiteral("SO-1"), QStringLiteral("A1")));
        QVERIFY2(id, qPrintable(clerk.errorText()));
        QCOMPARE(lastEntry(clerk), (QStringList{db.name() + QStringLiteral("_clerk"), QStringLiteral("入库"), "now"}));
        QVERIFY(clerk.setModel(*id, QStringLiteral("改")));
        QVERIFY(clerk.removeIfUnchanged(*id, clerk.record(*id).value(), HistoryAction::Deleted));
        for (const QString &sql :
             {QStringLiteral("UPDATE \"操作记录\" SET \"用户\" = 'x'"), QStringLiteral("DELETE FROM \"操作记录\""),
              QStringLiteral("TRUNCATE \"库位数据\""),
              QStringLiteral("DROP TRIGGER \"库位数据_通知_新增\" ON \"库位数据\""),
              QStringLiteral("DROP TABLE \"操作记录\""), QStringLiteral("ALTER TABLE \"操作记录\" DISABLE TRIGGER ALL"),
              QStringLiteral("SELECT binview_initialise()")})
            QVERIFY2(!run(clerk, sql).isEmpty(), qPrintable(sql));
        QVERIFY(!clerk.clearServerStore());
        QVERIFY2(clerk.errorText().startsWith(QStringLiteral("服务器拒绝了这项操作")), qPrintable(clerk.errorText()));
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("b.edb"));
        QVERIFY(OrderStore::createEmpty(backup));
        QVERIFY(!loadSnapshotIntoServer(backup, clerk.path(), &why, SnapshotPart::OrdersOnly));
        QVERIFY2(!refusedRightText(why).isEmpty(), qPrintable(why));
        QCOMPARE(clerk.rows().size(), size_t(0));
        QCOMPARE(clerk.add(order(QStringLiteral("SO-2"), QStringLiteral("B2"))).has_value(), true);

        OrderStore admin;
        const QString adminLogin = loginOf(db, QStringLiteral("admin"), kAdministratorRole);
        QCOMPARE(admin.open(locatorAs(db, adminLogin)), OrderStore::Status::Open);
        QVERIFY2(!run(admin, QStringLiteral("DELETE FROM \"操作记录\"")).isEmpty(),
                 "append-only for administrators too");
        QVERIFY2(loadSnapshotIntoServer(backup, admin.path(), &why, SnapshotPart::OrdersOnly), qPrintable(why));
        QVERIFY2(admin.clearServerStore(), qPrintable(admin.errorText()));
        QSqlQuery q(admin.database());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM \"操作记录\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(lastEntry(admin), (QStringList{adminLogin, QStringLiteral("初始化"), "now"}));
    }

    // A login in neither role is told that it lacks the right, not that the database is not ours.
    void loginWithoutRoleIsToldSo()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        QString why;
        QVERIFY2(setUpServer(db.locator(), &why), qPrintable(why));
        OrderStore stranger;
        QVERIFY(stranger.open(locatorAs(db, loginOf(db, QStringLiteral("none"), QString()))) !=
                OrderStore::Status::Open);
        QVERIFY2(stranger.errorText().contains(QStringLiteral("没有")) &&
                     stranger.errorText().contains(QStringLiteral("权限")),
                 qPrintable(stranger.errorText()));
    }

    // The script the package ships makes an empty database the same store, for psql.
    void packagedScriptSetsUpTheSame()
    {
        testenv::ServerDatabase db(testenv::ServerDatabase::Kind::Empty);
        SKIP_WITHOUT_SERVER(db);
        QStringList psql = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        const QString program = psql.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("psql"))
                                               : QStringLiteral("/usr/lib/postgresql/%1/bin/psql").arg(psql.last());
        if (program.isEmpty() || !QFileInfo::exists(program))
            QSKIP("no psql");
        QTemporaryDir dir;
        QFile script(dir.filePath(QStringLiteral("setup.sql")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(serverSetupScript().toUtf8());
        script.close();
        QProcess p;
        p.start(program, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                          QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), db.host(), QStringLiteral("-p"),
                          QString::number(db.port()), QStringLiteral("-U"), QStringLiteral("postgres"),
                          QStringLiteral("-d"), db.name(), QStringLiteral("-f"), script.fileName()});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        OrderStore clerk;
        QCOMPARE(clerk.open(locatorAs(db, loginOf(db, QStringLiteral("clerk"), kClerkRole))), OrderStore::Status::Open);
        QCOMPARE(clerk.identity().size(), 36);
        QVERIFY(clerk.add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))));
        QCOMPARE(lastEntry(clerk).value(0), db.name() + QStringLiteral("_clerk"));
        QVERIFY(!run(clerk, QStringLiteral("DELETE FROM \"操作记录\"")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerRights)
#include "test_serverrights.moc"
