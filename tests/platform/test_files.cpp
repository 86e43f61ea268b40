// Atomic file writes: a failing disk never costs the old content, modes are kept, and the
// temporary files of interrupted writes are recognised by their own names only.

#include "platform/files.h"

#include <QDateTime>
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

// Returns whatever readFile put into an initially empty array; the read result itself is ignored.
QByteArray fileBytes(const QString &path)
{
    QByteArray data;
    platform::readFile(path, &data);
    return data;
}

// Unlike the 0777 mask in the crypt tests, 07777 also keeps the setuid, setgid and sticky bits, so
// a stray special bit fails the comparisons.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Lists every entry, hidden ones included but not . and .., sorted by name so tests can compare
// whole lists.
QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The child's outcome: whether the step returned true, and the text it left in its string, which
// is an error reason or, in the memory test, a measurement.
struct ChildResult {
    bool ok = false;
    QString error;
};

// Runs step in a child process whose file size limit is fileLimit bytes, so that every write
// past it fails with EFBIG as on a full disk (SIGXFSZ ignored, as a program that handles errors
// would see it). No root and no special file system needed.
ChildResult withFileLimit(rlim_t fileLimit, const std::function<bool(QString *)> &step)
{
    // The pipe carries the child's text back; the child writes the write end and the parent reads
    // the read end.
    int fds[2];
    if (::pipe(fds) != 0)
        return {false, QStringLiteral("<pipe>")};
    const pid_t pid = ::fork();
    // In the child, the unused read end is closed first.
    if (pid == 0) {
        ::close(fds[0]);
        // SIGXFSZ must be ignored before the limit is set; otherwise the first write past the
        // limit would kill the child instead of returning EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileLimit, fileLimit};
        // A failed setrlimit exits with 3, which the parent counts as a broken child, not a failed
        // step.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        QString why;
        const bool ok = step(&why);
        const QByteArray text = why.toUtf8();
        // The text goes into the pipe before exit; a failed write exits with 4, also counted as a
        // broken child.
        if (::write(fds[1], text.constData(), size_t(text.size())) < 0)
            ::_exit(4);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[256];
    // Reads until end of file, which comes once the child has exited and its write end is closed.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only exit codes 0 and 1 are step results; a signal or codes 3 and 4 give a failure marked
    // "<child failed>" instead of the step's text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return {false, QStringLiteral("<child failed>")};
    return {WEXITSTATUS(status) == 0, QString::fromUtf8(text)};
}

ChildResult writeWithFileLimit(const QString &path, const QByteArray &data, rlim_t fileLimit, FileAccess access,
                               bool inParts = false)
{
    // The lambda captures by reference; this holds because withFileLimit runs it and waits for the
    // child before returning.
    return withFileLimit(fileLimit, [&](QString *why) {
        if (!inParts)
            return platform::writeFileAtomic(path, data, why, access);
        // Through the device, a few bytes at a time, as a picture is written.
        return platform::writeFileAtomicWith(
            path,
            [&data](QIODevice &out) {
                // Writes 7 bytes at a time; mid near the end returns what is left, so 100 bytes go
                // out as fourteen writes of 7 and one of 2.
                for (qsizetype at = 0; at < data.size(); at += 7) {
                    // A failed write stops the writer and returns false.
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
        // Every size is above the 64-byte limit used below, so each write must fail; 60 bytes is
        // the fitting case.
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
        // The reason must be the system's text for EFBIG, passed through from the failing write.
        QCOMPARE(r.error, qt_error_string(EFBIG)); // the system's reason
        QCOMPARE(fileBytes(path), old);
        // The temporary file of the failed write must be gone, leaving only the target.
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
            // A non-empty folder takes the target's name.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/x")));
        } else if (target == u"readonly") {
            QVERIFY(platform::writeFileAtomic(path, "old"));
            // Mode 0444 leaves the file read-only for everyone.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        } else {
            // The parent folder does not exist and must not be created.
            path = dir.filePath(QStringLiteral("no/clor.ini"));
        }
        QString why;
        // Refused even for root, who could write anything: read-only means leave it alone.
        QVERIFY(!platform::writeFileAtomic(path, "new", &why));
        // Every failure gives a reason.
        QVERIFY(!why.isEmpty());
        if (target == u"readonly") {
            QCOMPARE(fileBytes(path), QByteArray("old"));
            QCOMPARE(modeOf(path), 0444);
        }
        // After the failure the folder or the read-only file is still the one entry; in the
        // missing case nothing at all was created.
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
        // The large source is three 256 KiB blocks plus 4321 bytes; a 300 KiB limit lets part of
        // it be written before the write fails.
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
        // Mode 0640 on the old target is checked after a successful copy to show that it is kept.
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
            // On every failure the old backup keeps its bytes.
            QCOMPARE(fileBytes(dst), old);
        }
        // The listing must hold the target and, unless it was missing, the source: no temporary
        // copy is left over.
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
        // A 32 MiB source is written directly in 1 MiB blocks.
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
        // Growth must stay under 4 MiB, an eighth of the file, so the copy cannot have held it all
        // in memory.
        QVERIFY2(r.error.toLong() < 4 * 1024, qPrintable(r.error + QStringLiteral(" KiB more")));
        QCOMPARE(QFileInfo(dst).size(), size);
    }

    // A rewrite keeps an existing 0640 mode, Private forces 0600 even on that file, and a new
    // Private file starts at 0600.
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

    // A link planted where a file is written (it may point anywhere) is never written through:
    // neither the link nor the file it points to changes, and the reason says so.
    void linkIsRefused()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("clor.ini"));
        QVERIFY(platform::writeFileAtomic(real, "old"));
        // The link points at an existing file, so writing through it would change that file.
        QVERIFY(QFile::link(real, link));
        QString why;
        // The reason must contain the phrase checked below; the copy and device writers must
        // refuse the link as well.
        QVERIFY(!platform::writeFileAtomic(link, "new", &why));
        QVERIFY2(why.contains(QStringLiteral("符号链接")), qPrintable(why));
        QVERIFY(!platform::copyFileAtomic(real, link, &why));
        QVERIFY(!platform::writeFileAtomicWith(link, [](QIODevice &out) { return out.write("new") == 3; }));
        // The link stays a link, its target keeps its bytes, and no temporary file is left beside
        // them.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fileBytes(real), QByteArray("old"));
        QCOMPARE(listing(dir.path()), (QStringList{"clor.ini", "real.ini"}));
    }

    // A copy is never more open than its source (group and other permissions it lacks are
    // taken away); the owner can always read and write it, and a target keeps its own
    // narrower permissions.
    void copyIsNeverMoreOpenThanItsSource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target"); // -1: no target yet
        QTest::addColumn<int>("expected");
        QTest::newRow("owner-only source, new copy") << 0600 << -1 << 0600;
        QTest::newRow("group-readable source, new copy") << 0640 << -1 << 0640;
        // With the umask set to 022, a read-only source gives 0644: the owner gains read and
        // write, and the group and world read bits stay.
        QTest::newRow("read-only template, new copy") << 0444 << -1 << 0644;
        QTest::newRow("owner-only source, open target") << 0600 << 0644 << 0600;
        // An existing narrower target keeps its own 0600 even though the source is 0644.
        QTest::newRow("open source, owner-only target") << 0644 << 0600 << 0600;
    }
    void copyIsNeverMoreOpenThanItsSource()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("库位数据.edb"));
        const QString dst = dir.filePath(QStringLiteral("copy.edb"));
        // A fixed umask of 022 makes new-file modes predictable; it is restored before the first
        // QVERIFY, because a failing QVERIFY returns at once and would leave it changed.
        const mode_t mask = ::umask(022);
        QVERIFY(platform::writeFileAtomic(src, "data"));
        QVERIFY(::chmod(QFile::encodeName(src).constData(), mode_t(source)) == 0);
        if (target >= 0) {
            QVERIFY(platform::writeFileAtomic(dst, "old"));
            QVERIFY(::chmod(QFile::encodeName(dst).constData(), mode_t(target)) == 0);
        }
        const bool copied = platform::copyFileAtomic(src, dst);
        ::umask(mask);
        QVERIFY(copied);
        QCOMPARE(modeOf(dst), expected);
        QCOMPARE(fileBytes(dst), QByteArray("data"));
        // A file made beside another to hold its contents starts as closed as it.
        QString temp;
        // Given the source as its last argument, createTempBeside makes the temporary file with
        // the same group and world read and write bits as the source.
        QVERIFY(platform::createTempBeside(dst, &temp, nullptr, src));
        QCOMPARE(modeOf(temp) & 0066, source & 0066);
        // accessLike gives Private exactly when the source grants no group or world read or write
        // bit.
        QCOMPARE(platform::accessLike(src), (source & 0066) == 0 ? FileAccess::Private : FileAccess::Shared);
    }

    void tempNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::addColumn<QString>("target"); // the file it was made for
        // A temporary name is the target, a tilde, six letters or digits and .tmp, optionally
        // followed by -journal, -wal or .part; .part alone after a target also counts, as does
        // ~snapshot.tmp-journal.
        QTest::newRow("a write") << "clor.ini~Ab12Cd.tmp" << true << "clor.ini";
        QTest::newRow("a new store's journal") << "库位数据.edb~Ab12Cd.tmp-journal" << true << "库位数据.edb";
        QTest::newRow("a store's log") << "库位数据.edb~Ab12Cd.tmp-wal" << true << "库位数据.edb";
        // For a temporary name made from another temporary name, the target is the innermost
        // original name.
        QTest::newRow("a write of a temporary file") << "库位数据.edb~123456.tmp~AbCdEf.tmp" << true << "库位数据.edb";
        QTest::newRow("earlier restore copy") << "库位数据.edb~123456.tmp.part" << true << "库位数据.edb";
        QTest::newRow("earlier restore journal") << "库位数据.edb~123456.tmp.part-journal" << true << "库位数据.edb";
        QTest::newRow("earlier snapshot") << "2008年6月25日.edb.part" << true << "2008年6月25日.edb";
        QTest::newRow("earlier server snapshot")
            << "2008年6月25日.edb~snapshot.tmp-journal" << true << "2008年6月25日.edb";
        QTest::newRow("earlier workbook scratch") << ".导出.xlsx~AbCdEf.tmp" << true << ".导出.xlsx";
        QTest::newRow("the store") << "库位数据.edb" << false << "";
        QTest::newRow("a user's copy") << "库位数据.edb.bak" << false << "";
        // Five or seven characters, a non-alphanumeric one, no target before the tilde, a journal
        // without the temporary part, and extra text after .tmp are all rejected, with an empty
        // target.
        QTest::newRow("short") << "clor.ini~Ab12C.tmp" << false << "";
        QTest::newRow("long") << "clor.ini~Ab12Cde.tmp" << false << "";
        QTest::newRow("not a letter") << "clor.ini~Ab-2Cd.tmp" << false << "";
        QTest::newRow("nothing before") << "~Ab12Cd.tmp" << false << "";
        QTest::newRow("another journal") << "库位数据.edb-journal" << false << "";
        QTest::newRow("more after") << "clor.ini~Ab12Cd.tmp.txt" << false << "";
    }
    void tempNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QFETCH(QString, target);
        QCOMPARE(platform::isTempName(name), temporary);
        QCOMPARE(platform::tempNameTarget(name), target);
        // Every temporary file the program makes has such a name.
        QTemporaryDir dir;
        QString temp;
        // Making a temporary file for each name, temporary ones included, must always give a name
        // isTempName accepts.
        QVERIFY(platform::createTempBeside(dir.filePath(name), &temp));
        QVERIFY2(platform::isTempName(QFileInfo(temp).fileName()), qPrintable(temp));
    }

    // A sweep removes temporary files only: no link (nor what it points to), no folder, and,
    // when told, none younger than the age given or outside the names it accepts.
    void sweepOfAFolder()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        // The link in the swept folder points at this file outside it, which must survive.
        const QString outside = elsewhere.filePath(QStringLiteral("precious~Ab12Cd.tmp"));
        QVERIFY(platform::writeFileAtomic(outside, "keep"));
        for (const char *name : {"a.xlsx~Ab12Cd.tmp", "b.csv~Ab12Cd.tmp", "c.ini~Ab12Cd.tmp", "keep.xlsx"})
            QVERIFY(platform::writeFileAtomic(dir.filePath(QString::fromUtf8(name)), "x"));
        QVERIFY(QFile::link(outside, dir.filePath(QStringLiteral("link~Ab12Cd.tmp"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder~Ab12Cd.tmp"))));
        // One file is backdated by an hour; setFileTime needs the file open, hence the ReadWrite
        // open first.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        QFile aged(dir.filePath(QStringLiteral("a.xlsx~Ab12Cd.tmp")));
        QVERIFY(aged.open(QIODevice::ReadWrite) && aged.setFileTime(old, QFileDevice::FileModificationTime));
        aged.close();
        // The filter accepts names made for exports only.
        auto exports = [](const QString &name) {
            return name.contains(QStringLiteral(".xlsx~")) || name.contains(QStringLiteral(".csv~"));
        };
        // With the filter and a 600-second minimum age only the aged export goes; without the age
        // the other export goes; with no filter the remaining temporary file goes. The link, the
        // folder and the ordinary file stay.
        QCOMPARE(platform::removeTempFiles(dir.path(), exports, 600), 1); // the young one stays
        QCOMPARE(platform::removeTempFiles(dir.path(), exports), 1);
        QCOMPARE(platform::removeTempFiles(dir.path()), 1);
        QCOMPARE(listing(dir.path()), (QStringList{"folder~Ab12Cd.tmp", "keep.xlsx", "link~Ab12Cd.tmp"}));
        QCOMPARE(fileBytes(outside), QByteArray("keep"));
    }

    void staleTempFilesByTheirOwnNamesOnly()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("clor.ini"));
        // Only the target's name, a tilde, six letters or digits and .tmp counts; others vary the
        // length, the characters, the prefix or the suffix, or belong to another target.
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
        // Exactly the two own names are removed; the folder with a matching name is not a file and
        // stays.
        QCOMPARE(platform::removeStaleTempFiles(target), 2);
        QStringList expected = others;
        expected.append(QStringLiteral("clor.ini~Folder.tmp"));
        expected.sort();
        QCOMPARE(listing(dir.path()), expected);
        // isTempNameOf compares against the file name of the target only, so the folder part of
        // the path does not matter.
        QVERIFY(platform::isTempNameOf(QStringLiteral("库位数据.edb~a1B2c3.tmp"), QStringLiteral("/x/库位数据.edb")));
    }
};

// QTEST_GUILESS_MAIN builds a main around a QCoreApplication, enough for tests that show no
// widgets.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
