// Atomic file writes: a failing disk never costs the old content, modes are kept, and the
// temporary files of interrupted writes are recognised by their own names only.

#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileAccess;

namespace {

QByteArray fileBytes(const QString &path)
{
    QByteArray data;
    platform::readFile(path, &data);
    return data;
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct ChildResult {
    bool ok = false;
    QString error;
};

// Runs step in a child process whose file size limit is fileLimit bytes, so that every write
// past it fails with EFBIG as on a full disk (SIGXFSZ ignored, as a program that handles errors
// would see it). No root and no special file system needed.
ChildResult withFileLimit(rlim_t fileLimit, const std::function<bool(QString *)> &step)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {false, QStringLiteral("<pipe>")};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileLimit, fileLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        QString why;
        const bool ok = step(&why);
        const QByteArray text = why.toUtf8();
        if (::write(fds[1], text.constData(), size_t(text.size())) < 0)
            ::_exit(4);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return {false, QStringLiteral("<child failed>")};
    return {WEXITSTATUS(status) == 0, QString::fromUtf8(text)};
}

ChildResult writeWithFileLimit(const QString &path, const QByteArray &data, rlim_t fileLimit, FileAccess access,
                               bool inParts = false)
{
    return withFileLimit(fileLimit, [&](QString *why) {
        if (!inParts)
            return platform::writeFileAtomic(path, data, why, access);
        // Through the device, a few bytes at a time, as a picture is written.
        return platform::writeFileAtomicWith(
            path,
            [&data](QIODevice &out) {
                for (qsizetype at = 0; at < data.size(); at += 7) {
                    if (out.write(data.mid(at, 7)) < 0)
                        return false;
                }
                return true;
            },
            why, access);
    });
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("privateFile");
        QTest::addColumn<bool>("inParts");
        // Small writes stay in a buffer until the final flush; larger ones fail part-way.
        QTest::newRow("100 bytes") << 100 << false << false;
        QTest::newRow("5 000 bytes") << 5000 << false << false;
        QTest::newRow("100 000 bytes") << 100000 << false << false;
        QTest::newRow("100 bytes, owner-only") << 100 << true << false;
        QTest::newRow("100 bytes in parts") << 100 << false << true;
        QTest::newRow("100 000 bytes in parts") << 100000 << false << true;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(bool, privateFile);
        QFETCH(bool, inParts);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        const QByteArray old = QByteArrayLiteral("[A1]\r\n颜色=绿色\r\n");
        QVERIFY(platform::writeFileAtomic(path, old));
        const QByteArray data(size, 'x');
        const ChildResult r =
            writeWithFileLimit(path, data, 64, privateFile ? FileAccess::Private : FileAccess::Shared, inParts);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, qt_error_string(EFBIG)); // the system's reason
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(listing(dir.path()), QStringList{QStringLiteral("ups.dat")}); // no temporary file left

        // Within the limit the same write goes through: the failure above was the disk's.
        const ChildResult fits = writeWithFileLimit(path, data.left(60), 64, FileAccess::Shared, inParts);
        QVERIFY2(fits.ok, qPrintable(fits.error));
        QCOMPARE(fileBytes(path), data.left(60));
    }

    void failuresLeaveTheTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder in its place") << "folder";
        QTest::newRow("read-only file") << "readonly";
        QTest::newRow("missing folder") << "missing";
    }
    void failuresLeaveTheTarget()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("clor.ini"));
        if (target == u"folder") {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/x")));
        } else if (target == u"readonly") {
            QVERIFY(platform::writeFileAtomic(path, "old"));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        } else {
            path = dir.filePath(QStringLiteral("no/clor.ini"));
        }
        QString why;
        // Refused even for root, who could write anything: read-only means leave it alone.
        QVERIFY(!platform::writeFileAtomic(path, "new", &why));
        QVERIFY(!why.isEmpty());
        if (target == u"readonly") {
            QCOMPARE(fileBytes(path), QByteArray("old"));
            QCOMPARE(modeOf(path), 0444);
        }
        QCOMPARE(listing(dir.path()).size(), target == u"missing" ? 0 : 1);
    }

    void copyGoesInChunksAndKeepsTheTargetOnFailure_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("fileLimit");
        QTest::addColumn<int>("expectedError"); // 0: the copy succeeds
        // Larger than several chunks, not a whole number of them.
        QTest::newRow("large file") << "large" << qint64(RLIM_INFINITY) << 0;
        QTest::newRow("empty file") << "empty" << qint64(RLIM_INFINITY) << 0;
        QTest::newRow("disk full after a chunk") << "large" << qint64(300 * 1024) << EFBIG;
        QTest::newRow("disk full at once") << "large" << qint64(64) << EFBIG;
        QTest::newRow("missing source") << "missing" << qint64(RLIM_INFINITY) << ENOENT;
        QTest::newRow("folder as source") << "folder" << qint64(RLIM_INFINITY) << EISDIR;
    }
    void copyGoesInChunksAndKeepsTheTargetOnFailure()
    {
        QFETCH(QString, source);
        QFETCH(qint64, fileLimit);
        QFETCH(int, expectedError);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("snapshot.part"));
        const QString dst = dir.filePath(QStringLiteral("2008年6月26日.edb"));
        QByteArray data;
        if (source == u"large") {
            data.resize(3 * 256 * 1024 + 4321);
            for (qsizetype i = 0; i < data.size(); ++i)
                data[i] = char((i * 7 + i / 4099) & 0xff); // no chunk repeats another
        }
        if (source == u"folder")
            QVERIFY(QDir().mkdir(src));
        else if (source != u"missing")
            QVERIFY(platform::writeFileAtomic(src, data));
        const QByteArray old = QByteArrayLiteral("an earlier backup");
        QVERIFY(platform::writeFileAtomic(dst, old));
        QVERIFY(::chmod(QFile::encodeName(dst).constData(), 0640) == 0);

        const ChildResult r =
            withFileLimit(rlim_t(fileLimit), [&](QString *why) { return platform::copyFileAtomic(src, dst, why); });
        if (expectedError == 0) {
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(fileBytes(dst), data);
            QCOMPARE(modeOf(dst), 0640);
        } else {
            QVERIFY(!r.ok);
            QCOMPARE(r.error, qt_error_string(expectedError)); // the system's reason
            QCOMPARE(fileBytes(dst), old);
        }
        QStringList expected{QStringLiteral("2008年6月26日.edb")};
        if (source != u"missing")
            expected.append(QStringLiteral("snapshot.part"));
        QCOMPARE(listing(dir.path()), expected); // no temporary file left
    }

    void copyMemoryDoesNotGrowWithTheFile()
    {
        // A store of 100 000 orders is tens of MB; its backup must not hold it in memory.
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("snapshot.part"));
        const QString dst = dir.filePath(QStringLiteral("copy.edb"));
        constexpr qsizetype size = 32 * 1024 * 1024;
        {
            QFile file(src);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(1024 * 1024, 'x');
            for (qsizetype written = 0; written < size; written += block.size())
                QCOMPARE(file.write(block), block.size());
        }
        // The peak memory of a fresh child, before and after the copy.
        const ChildResult r = withFileLimit(RLIM_INFINITY, [&](QString *why) {
            rusage before{};
            ::getrusage(RUSAGE_SELF, &before);
            if (!platform::copyFileAtomic(src, dst, why))
                return false;
            rusage after{};
            ::getrusage(RUSAGE_SELF, &after);
            *why = QString::number(after.ru_maxrss - before.ru_maxrss); // KiB
            return true;
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY2(r.error.toLong() < 4 * 1024, qPrintable(r.error + QStringLiteral(" KiB more")));
        QCOMPARE(QFileInfo(dst).size(), size);
    }

    void modeIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set.ini"));
        QVERIFY(platform::writeFileAtomic(path, "1"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QVERIFY(platform::writeFileAtomic(path, "2"));
        QCOMPARE(modeOf(path), 0640);
        QVERIFY(platform::writeFileAtomic(path, "3", nullptr, FileAccess::Private));
        QCOMPARE(modeOf(path), 0600);
        const QString fresh = dir.filePath(QStringLiteral("ups.dat"));
        QVERIFY(platform::writeFileAtomic(fresh, "x", nullptr, FileAccess::Private));
        QCOMPARE(modeOf(fresh), 0600);
    }

    void linkIsFollowed()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("clor.ini"));
        QVERIFY(platform::writeFileAtomic(real, "old"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(platform::writeFileAtomic(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fileBytes(real), QByteArray("new"));
    }

    void staleTempFilesByTheirOwnNamesOnly()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("clor.ini"));
        const QStringList own{QStringLiteral("clor.ini~Ab12Cd.tmp"), QStringLiteral("clor.ini~zzzzzz.tmp")};
        const QStringList others{QStringLiteral("clor.ini"),
                                 QStringLiteral("clor.ini.backup"), // a user's copy
                                 QStringLiteral("clor.ini~Ab12C.tmp"),
                                 QStringLiteral("clor.ini~Ab12Cde.tmp"), // other lengths
                                 QStringLiteral("clor.ini~Ab-2Cd.tmp"),
                                 QStringLiteral("xclor.ini~Ab12Cd.tmp"), // other names
                                 QStringLiteral("clor.ini~Ab12Cd.tmp.txt"),
                                 QStringLiteral("ups.dat~Ab12Cd.tmp")};
        for (const QString &name : own + others)
            QVERIFY(platform::writeFileAtomic(dir.filePath(name), "x"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("clor.ini~Folder.tmp")))); // not a file
        QCOMPARE(platform::removeStaleTempFiles(target), 2);
        QStringList expected = others;
        expected.append(QStringLiteral("clor.ini~Folder.tmp"));
        expected.sort();
        QCOMPARE(listing(dir.path()), expected);
        QVERIFY(platform::isTempNameOf(QStringLiteral("库位数据.edb~a1B2c3.tmp"), QStringLiteral("/x/库位数据.edb")));
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
