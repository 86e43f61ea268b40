#pragma once
// Shared by the fuzz harnesses. Each harness defines LLVMFuzzerTestOneInput; libFuzzer drives it
// in the fuzz build, replay_main.cpp feeds it the stored inputs in the ordinary builds.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant must end the process in both drivers, like a crash does.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzzing {

// An input is "field0 NUL field1 NUL ... rest": the first `fields` NUL-ended parts parameterise
// the operation, the rest is the file. Missing fields are empty, so a hand-made input stays short.
inline QList<QByteArray> split(const uint8_t *data, size_t size, int fields)
{
    const QByteArray all(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QList<QByteArray> parts;
    qsizetype pos = 0;
    for (int i = 0; i < fields; ++i) {
        const qsizetype nul = all.indexOf('\0', pos);
        if (nul < 0) {
            parts.append(all.mid(pos));
            pos = all.size();
        } else {
            parts.append(all.mid(pos, nul - pos));
            pos = nul + 1;
        }
    }
    parts.append(all.mid(pos));
    return parts;
}

} // namespace fuzzing
