#include "platform/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using platform::SingleInstance;

namespace {

// Starts the helper program on lockPath and returns once it has said what it became.
QString startHelper(QProcess &process, const QString &lockPath)
{
    process.start(QStringLiteral(SINGLEINSTANCE_HELPER), {lockPath});
    if (!process.waitForStarted(30000))
        return QStringLiteral("not started");
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return QStringLiteral("no answer");
    }
    return QString::fromLatin1(process.readLine()).trimmed();
}

QString nextLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return QStringLiteral("no answer");
    }
    return QString::fromLatin1(process.readLine()).trimmed();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // The real case: separate processes, the second one asking the first to come to the front,
    // and a lock left behind by a killed process not blocking the next start.
    void secondProcessActivatesFirstAndStaleLockIsTakenOver()
    {
        QTemporaryDir dir;
        const QString lockPath = dir.filePath(QStringLiteral(".binview.lock"));

        QProcess first;
        QCOMPARE(startHelper(first, lockPath), QStringLiteral("primary"));

        QProcess second;
        QCOMPARE(startHelper(second, lockPath), QStringLiteral("secondary"));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 2);
        QCOMPARE(nextLine(first), QStringLiteral("activated"));

        first.kill(); // SIGKILL: the lock file stays behind
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(QFile::exists(lockPath));

        QProcess third;
        QCOMPARE(startHelper(third, lockPath), QStringLiteral("primary"));
        QProcess fourth;
        QCOMPARE(startHelper(fourth, lockPath), QStringLiteral("secondary"));
        QVERIFY(fourth.waitForFinished(30000));
        QCOMPARE(nextLine(third), QStringLiteral("activated"));
        third.kill();
        QVERIFY(third.waitForFinished(30000));
    }

    void otherLockIsIndependent()
    {
        QTemporaryDir dir;
        SingleInstance a(QStringLiteral("bvtest"), dir.filePath(QStringLiteral("a.lock")));
        SingleInstance b(QStringLiteral("bvtest"), dir.filePath(QStringLiteral("b.lock")));
        QCOMPARE(a.tryAcquire(), SingleInstance::Role::Primary);
        QCOMPARE(b.tryAcquire(), SingleInstance::Role::Primary);
        QVERIFY(a.serverName() != b.serverName());
    }

    void releasedLockCanBeTakenAgain()
    {
        QTemporaryDir dir;
        const QString lockPath = dir.filePath(QStringLiteral("x.lock"));
        {
            SingleInstance a(QStringLiteral("bvtest"), lockPath);
            QCOMPARE(a.tryAcquire(), SingleInstance::Role::Primary);
        }
        QVERIFY(!QFile::exists(lockPath));
        SingleInstance b(QStringLiteral("bvtest"), lockPath);
        QCOMPARE(b.tryAcquire(), SingleInstance::Role::Primary);
    }

    // Where no lock can be made the caller hears so, with the reason, and the place is left as
    // it was. (A folder in the lock's place stands in for a file the user may not open: these
    // tests run as root, who may open any file.)
    void unmakeableLockIsNoLock_data()
    {
        QTest::addColumn<QString>("lockName");
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder in its place") << ".binview.lock" << true;
        QTest::newRow("missing folder") << "missing/folder/x.lock" << false;
    }
    void unmakeableLockIsNoLock()
    {
        QFETCH(QString, lockName);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString lockPath = dir.filePath(lockName);
        if (folder)
            QVERIFY(QDir().mkpath(lockPath));
        SingleInstance a(QStringLiteral("bvtest"), lockPath);
        QCOMPARE(a.tryAcquire(), SingleInstance::Role::NoLock);
        QVERIFY(!a.lockError().isEmpty());
        QCOMPARE(QFileInfo(lockPath).isDir(), folder);
        QCOMPARE(QFileInfo::exists(lockPath), folder);
    }

    // Socket paths are limited to about 100 bytes: the name must not grow with the path.
    void serverNameIsShortAndDependsOnTheWholePath()
    {
        const QString deep = QStringLiteral("/tmp/") + QString(300, u'仓') + QStringLiteral("/.binview.lock");
        const QString name = SingleInstance::serverNameFor(QStringLiteral("binview"), deep);
        QVERIFY(name.startsWith(QStringLiteral("binview-")));
        QVERIFY(name.size() <= 40);
        QVERIFY(name != SingleInstance::serverNameFor(QStringLiteral("binview"), deep + u'x'));
        QCOMPARE(name, SingleInstance::serverNameFor(QStringLiteral("binview"), deep));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
