// Where the personal list lives: the user's data folder, where a list an earlier version kept in
// the home folder is moved once without losing an entry.

#include "mivo/handbook/personallist.h"
#include "platform/files.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace mivo;

namespace {

const QString kName = QStringLiteral("档案项目.ini");

// A list of two entries as the clerk left it in the home folder.
void writeOldList(const QString &path)
{
    PersonalListFile list(path);
    list.store(0, QStringLiteral("吸尘器主机"), QStringLiteral("A-100"));
    list.store(1, QStringLiteral("地刷"), QStringLiteral("B-200"));
}

QByteArray bytes(const QString &path)
{
    QByteArray data;
    platform::readFile(path, &data);
    return data;
}

} // namespace

class TestPersonalListPlace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldListMovedOnce()
    {
        QTemporaryDir home;
        const QString data = home.filePath(QStringLiteral(".local/share/mivo"));
        writeOldList(home.filePath(kName));
        const QByteArray before = bytes(home.filePath(kName));

        const QString path = personalListPath(data, home.path());
        QCOMPARE(path, data + u'/' + kName);
        QCOMPARE(bytes(path), before);
        QVERIFY(!QFileInfo::exists(home.filePath(kName)));
        QCOMPARE(QFileInfo(data).permissions() & 0x0077, QFileDevice::Permissions());
        PersonalListFile moved(path);
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.partNumber(1), QStringLiteral("B-200"));

        // Later starts use it where it is; a list put back in the home folder is left alone.
        writeOldList(home.filePath(kName));
        moved.store(2, QStringLiteral("电机"), QStringLiteral("C-300"));
        QCOMPARE(personalListPath(data, home.path()), path);
        QCOMPARE(PersonalListFile(path).count(), 3);
        QCOMPARE(bytes(home.filePath(kName)), before);
    }

    void noListYet()
    {
        QTemporaryDir home;
        const QString data = home.filePath(QStringLiteral("share/mivo"));
        QCOMPARE(personalListPath(data, home.path()), data + u'/' + kName);
        QVERIFY(QFileInfo(data).isDir());
        QVERIFY(!QFileInfo::exists(data + u'/' + kName));
    }

    // A data folder that cannot be made: the list stays where it is and is used there.
    void cannotMove()
    {
        QTemporaryDir home;
        writeOldList(home.filePath(kName));
        const QByteArray before = bytes(home.filePath(kName));
        QVERIFY(platform::writeFileAtomic(home.filePath(QStringLiteral("share")), "a file, not a folder"));
        QCOMPARE(personalListPath(home.filePath(QStringLiteral("share/mivo")), home.path()), home.filePath(kName));
        QCOMPARE(bytes(home.filePath(kName)), before);
    }
};

QTEST_MAIN(TestPersonalListPlace)
#include "test_personallistplace.moc"
