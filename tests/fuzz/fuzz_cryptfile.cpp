// The encrypted user file decoder: any bytes as the file never fault and never decrypt, in
// either mode, and a file that does not open is never replaced.

#include "platform/cryptfile.h"
#include "platform/files.h"
#include "tests/fuzz/fuzzing.h"

#include <QFile>
#include <QTemporaryDir>

using platform::CryptFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    // An empty file is a separate case (a new, empty user file), not a foreign one.
    if (size == 0 || !dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("ups.dat"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    const QByteArray password = QByteArrayLiteral("kaMilu7");
    {
        CryptFile file(path, password);
        FUZZ_CHECK(!file.open(CryptFile::Mode::Read));
        FUZZ_CHECK(file.status() == CryptFile::Status::Damaged);
        FUZZ_CHECK(file.text().isEmpty());
    }
    {
        CryptFile file(path, password);
        FUZZ_CHECK(!file.open(CryptFile::Mode::ReadWrite));
        FUZZ_CHECK(!file.save());
    }
    FUZZ_CHECK(CryptFile::existsButUnopenable(path, password));
    QByteArray after;
    FUZZ_CHECK(platform::readFile(path, &after));
    FUZZ_CHECK(after == bytes);
    return 0;
}
