/*
 * Exercises CryptFile, which keeps a text encrypted under a password: a writer opens in ReadWrite,
 * calls setText, then save or saveChanges, and a reader opens in Read and takes text(). The tests
 * check that the saved bytes never show the text and differ on every save, that an unchanged text
 * is not rewritten, and that a first-format file opens and is rewritten in the second format with
 * its salt kept. Missing, empty, damaged or folder targets each get a status and are never
 * overwritten, and the file stays owner-only. oldFormatFile builds first-format files directly
 * with libsodium.
 */
#include "platform/cryptfile.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>
#include <sys/stat.h>

using platform::CryptFile;

namespace {
// The password the tests use; the wrong-password cases use a string that differs only in its last
// character.
const QByteArray kPassword = QByteArrayLiteral("kaMilu7");
const QByteArray kPlain = QByteArrayLiteral("[分类信息]\r\n仓库管理员=真\r\n");

// Returns the permission bits of the file, or -1 when stat fails, so a missing file never matches
// a mode.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Returns whatever readFile put into an initially empty array; the read result itself is ignored.
QByteArray fileBytes(const QString &path)
{
    QByteArray data;
    platform::readFile(path, &data);
    return data;
}

// The usual write path: open in ReadWrite, replace the text, save. It returns false without saving
// when open fails, for instance on a damaged file.
bool writePlain(const QString &path, const QByteArray &text, const QByteArray &password = kPassword)
{
    CryptFile file(path, password);
    if (!file.open(CryptFile::Mode::ReadWrite))
        return false;
    file.setText(text);
    return file.save();
}
// A user file as the first format wrote it: version 1, the key from Argon2id (libsodium's
// interactive limits) over the password and the salt. Kept here to make old files with.
QByteArray oldFormatFile(const QByteArray &plain, const QByteArray &password)
{
    // A failed init yields an empty array, which the migration test checks before using the
    // result.
    if (sodium_init() < 0)
        return {};
    // Four magic bytes and then the version byte at offset 4, which the tests read with at(4); the
    // salt therefore starts at offset 5.
    QByteArray header("BVCF\x01", 5);
    // Salt and nonce are random and stored back to back right after the version byte.
    QByteArray saltAndNonce(crypto_pwhash_SALTBYTES + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, '\0');
    randombytes_buf(saltAndNonce.data(), static_cast<size_t>(saltAndNonce.size()));
    header.append(saltAndNonce);
    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    // The key comes from the password and the salt at offset 5; if derivation fails, the result is
    // an empty array.
    if (crypto_pwhash(key, sizeof key, password.constData(), static_cast<unsigned long long>(password.size()),
                      reinterpret_cast<const unsigned char *>(header.constData() + 5),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    // The ciphertext is as long as the plaintext plus the authentication tag.
    QByteArray cipher(plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long cipherSize = 0;
    // The whole header is passed as associated data, so changing any header byte makes decryption
    // fail; the nonce is read from just after the salt.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char *>(cipher.data()), &cipherSize,
        reinterpret_cast<const unsigned char *>(plain.constData()), static_cast<unsigned long long>(plain.size()),
        reinterpret_cast<const unsigned char *>(header.constData()), static_cast<unsigned long long>(header.size()),
        nullptr, reinterpret_cast<const unsigned char *>(header.constData() + 5 + crypto_pwhash_SALTBYTES), key);
    // The file is the header followed by the ciphertext with its tag.
    return header + cipher.left(static_cast<qsizetype>(cipherSize));
}
} // namespace

class TestCryptFile : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsTextAndHidesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        QVERIFY(writePlain(path, kPlain));
        const QByteArray first = fileBytes(path);
        // Even the opening bytes of the plaintext must not appear anywhere in the file.
        QVERIFY(!first.contains(kPlain.left(14)));

        CryptFile reader(path, kPassword);
        QVERIFY(reader.open(CryptFile::Mode::Read));
        QCOMPARE(reader.text(), kPlain);

        // The same text written again gives other bytes: a fresh nonce every time.
        QVERIFY(writePlain(path, kPlain));
        const QByteArray second = fileBytes(path);
        // Equal size with different bytes shows that only the random parts changed, not the
        // layout.
        QCOMPARE(second.size(), first.size());
        QVERIFY(second != first);
        QVERIFY(second.startsWith("BVCF"));
    }

    // saveChanges() writes only a changed text, or a file in the old format.
    void saveChangesWritesOnlyWhatChanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        QVERIFY(writePlain(path, kPlain));
        const QByteArray before = fileBytes(path);
        const auto saveChanges = [&path](const QByteArray &text) {
            CryptFile file(path, kPassword);
            // The comma operator runs setText first and then returns the result of saveChanges;
            // setText is skipped when open fails.
            return file.open(CryptFile::Mode::ReadWrite) && (file.setText(text), file.saveChanges());
        };
        QVERIFY(saveChanges(kPlain));
        QCOMPARE(fileBytes(path), before); // a fresh nonce would have changed every byte
        QVERIFY(saveChanges(kPlain + "x=1\r\n"));
        QVERIFY(fileBytes(path) != before);
        CryptFile reader(path, kPassword);
        QVERIFY(reader.open(CryptFile::Mode::Read));
        QCOMPARE(reader.text(), kPlain + "x=1\r\n");

        // A first-format file counts as a change even when the text is the same, so saveChanges
        // rewrites it with version byte 2.
        QVERIFY(platform::writeFileAtomic(path, oldFormatFile(kPlain, kPassword)));
        QVERIFY(saveChanges(kPlain));
        QCOMPARE(fileBytes(path).at(4), char(2));
    }

    void oldFormatOpensAndIsRewrittenInTheNewOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        const QByteArray old = oldFormatFile(kPlain, kPassword);
        QVERIFY(!old.isEmpty());
        QVERIFY(platform::writeFileAtomic(path, old));

        // Reading leaves the file as it was.
        CryptFile reader(path, kPassword);
        QVERIFY(reader.open(CryptFile::Mode::Read));
        QCOMPARE(reader.text(), kPlain);
        // existsButUnopenable is false for a file that opens with the given password.
        QVERIFY(!CryptFile::existsButUnopenable(path, kPassword));
        QCOMPARE(fileBytes(path), old);
        // Its key stays its own: another password does not open it.
        QVERIFY(CryptFile::existsButUnopenable(path, QByteArrayLiteral("kaMilu8")));

        // The next write gives the new format with the same text; the salt is kept.
        CryptFile writer(path, kPassword);
        QVERIFY(writer.open(CryptFile::Mode::ReadWrite));
        writer.setText(kPlain + "x=1\r\n");
        QVERIFY(writer.save());
        const QByteArray now = fileBytes(path);
        QCOMPARE(now.at(4), char(2));
        // The bytes right after the version byte, as long as a salt, are the same as in the old
        // file.
        QCOMPARE(now.mid(5, crypto_pwhash_SALTBYTES), old.mid(5, crypto_pwhash_SALTBYTES));
        CryptFile again(path, kPassword);
        QVERIFY(again.open(CryptFile::Mode::Read));
        QCOMPARE(again.text(), kPlain + "x=1\r\n");
        QVERIFY(CryptFile::existsButUnopenable(path, QByteArrayLiteral("kaMilu8")));

        // A new file is written in the new format from the start.
        const QString fresh = dir.filePath(QStringLiteral("new.dat"));
        QVERIFY(writePlain(fresh, kPlain));
        QCOMPARE(fileBytes(fresh).at(4), char(2));
    }

    void openModesOnMissingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        CryptFile reader(path, kPassword);
        // Read on a missing file fails with status Missing and creates nothing.
        QVERIFY(!reader.open(CryptFile::Mode::Read));
        QCOMPARE(reader.status(), CryptFile::Status::Missing);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!CryptFile::existsButUnopenable(path, kPassword));

        CryptFile writer(path, kPassword);
        // ReadWrite on a missing file succeeds with empty text and creates the file at once.
        QVERIFY(writer.open(CryptFile::Mode::ReadWrite));
        QVERIFY(writer.text().isEmpty());
        QVERIFY(QFile::exists(path)); // created at once, empty
        CryptFile again(path, kPassword);
        QVERIFY(again.open(CryptFile::Mode::Read));
        QVERIFY(again.text().isEmpty());

        // A reader cannot save.
        QVERIFY(!again.save());
    }

    void unopenableFileIsNeverReplaced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("flipped byte in the text") << "flip-body";
        QTest::newRow("flipped byte in the header") << "flip-header";
        QTest::newRow("plain text file") << "plain";
        QTest::newRow("other format version") << "version";
    }
    void unopenableFileIsNeverReplaced()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        QVERIFY(writePlain(path, kPlain));
        QByteArray bytes = fileBytes(path);
        QByteArray password = kPassword;
        // Each row damages a good file differently: wrong password, a cut-off tag, one flipped
        // ciphertext bit, one flipped bit in the salt and nonce area that follows the five-byte
        // prefix, plain text with no header, or an unknown version byte.
        if (damage == u"password")
            password = QByteArrayLiteral("kaMilu8");
        else if (damage == u"truncate")
            bytes.chop(5);
        else if (damage == u"flip-body")
            bytes[bytes.size() - 20] = static_cast<char>(bytes[bytes.size() - 20] ^ 0x01);
        else if (damage == u"flip-header")
            bytes[10] = static_cast<char>(bytes[10] ^ 0x80);
        else if (damage == u"plain")
            bytes = kPlain;
        else if (damage == u"version")
            bytes[4] = 3;
        // The damaged bytes are put in place with the atomic writer, and the last check compares
        // the file against them.
        QVERIFY(platform::writeFileAtomic(path, bytes));

        CryptFile reader(path, password);
        QVERIFY(!reader.open(CryptFile::Mode::Read));
        // Every kind of damage, a wrong password included, gives Damaged and an empty text, and
        // existsButUnopenable reports it.
        QCOMPARE(reader.status(), CryptFile::Status::Damaged);
        QVERIFY(reader.text().isEmpty());
        QVERIFY(CryptFile::existsButUnopenable(path, password));

        CryptFile writer(path, password);
        // ReadWrite also refuses a damaged file, and save after a failed open writes nothing, so
        // the bytes stay exactly as planted.
        QVERIFY(!writer.open(CryptFile::Mode::ReadWrite));
        writer.setText(QByteArrayLiteral("[x]\r\n"));
        QVERIFY(!writer.save());
        QCOMPARE(fileBytes(path), bytes);
    }

    void emptyFileCountsAsMissing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        // An empty file is treated like no file: not unopenable, status Missing on Read.
        QVERIFY(platform::writeFileAtomic(path, QByteArray()));
        QVERIFY(!CryptFile::existsButUnopenable(path, kPassword));
        CryptFile reader(path, kPassword);
        QVERIFY(!reader.open(CryptFile::Mode::Read));
        QCOMPARE(reader.status(), CryptFile::Status::Missing);
        // A normal write over the empty file succeeds and reads back.
        QVERIFY(writePlain(path, kPlain));
        CryptFile again(path, kPassword);
        QVERIFY(again.open(CryptFile::Mode::Read));
        QCOMPARE(again.text(), kPlain);
    }

    void fileIsOwnerOnly()
    {
        // Created 0600 and kept so on every rewrite, even when it was opened up in between; no
        // temporary copy is left that others could read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(writePlain(path, kPlain));
        QCOMPARE(modeOf(path), 0600);
        // The mode is widened to group- and world-readable before the rewrite, which must bring it
        // back to 0600.
        QVERIFY(QFile::setPermissions(path, ownerOnly | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(writePlain(path, kPlain + "x=1\r\n"));
        QCOMPARE(modeOf(path), 0600);
        // Hidden entries are listed too, so a leftover temporary file would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ups.dat")});
    }

    void folderInPlaceOfFileIsUnreadable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ups.dat"));
        // A folder at the file's path makes ReadWrite fail with Unreadable, and the folder is left
        // in place.
        QVERIFY(platform::makeFolder(path));
        CryptFile writer(path, kPassword);
        QVERIFY(!writer.open(CryptFile::Mode::ReadWrite));
        QCOMPARE(writer.status(), CryptFile::Status::Unreadable);
        QVERIFY(platform::folderExists(path));
    }
};

// QTEST_MAIN builds a main with a full application object around the test class.
QTEST_MAIN(TestCryptFile)
#include "test_cryptfile.moc"
