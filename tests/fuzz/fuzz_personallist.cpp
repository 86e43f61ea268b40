// The personal list reader on any file: the count and every entry read without fault.

#include "mivo/handbook/personallist.h"
#include "tests/fuzz/fuzzing.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("档案项目.ini"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == qint64(size));
    }
    const mivo::PersonalListFile list(path);
    const int count = list.count();
    FUZZ_CHECK(count >= 0);
    // The stored count may be anything; only the first entries are read here (the window's own
    // handling of a huge count is a matter for its tests and benchmark).
    for (int i = 0; i < std::min(count, 200); ++i) {
        list.indexText(i);
        list.partNumber(i);
    }
    list.indexText(-1);
    list.partNumber(count);
    return 0;
}
