// Opening the companion bar's personal list window on a list of 300, 3 000 and 30 000 entries
// (the target: 3 000 entries within 100 ms), and on a file whose stored count is the largest
// number the count can hold.

#include "mivo/handbook/addresses.h"
#include "mivo/handbook/personallist.h"
#include "platform/files.h"
#include "platform/testing/fakeseams.h"
#include "platform/text.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

QString listFile(const QTemporaryDir &dir, int entries, qint64 storedCount)
{
    // The file opens with a count section whose value may differ from the number of entries
    // written. Then comes one numbered section per entry, and the whole text is written in the
    // code page.
    QString text = QStringLiteral("[记录数 ]\r\n记录数=%1\r\n").arg(storedCount);
    for (int n = 0; n < entries; ++n)
        text += QStringLiteral("[档案%1]\r\n索引=吸尘器主机 %1 号\r\n主件料号=ZJ-%1\r\n").arg(n);
    const QString path = dir.filePath(QStringLiteral("档案项目.ini"));
    if (!platform::writeFileAtomic(path, platform::toCodePage(text)))
        qFatal("cannot write the list file");
    return path;
}

void openList(benchmark::State &state, qint64 storedCount)
{
    const int entries = int(state.range(0));
    QTemporaryDir dir;
    // A negative stored count means the true one. BM_OpenPersonalList passes -1, so its file
    // states 300, 3 000 or 30 000.
    const QString path = listFile(dir, entries, storedCount < 0 ? entries : storedCount);
    platform::testing::FakeSeams fakes;
    const mivo::DocumentBases bases = mivo::documentBases();
    for (auto _ : state) {
        // The window is built inside the timed loop and destroyed at the end of each iteration. So
        // each run times constructing it on the list file afresh.
        mivo::PersonalListWindow window(fakes.seams(), bases, path);
        auto *list = window.findChild<QTreeWidget *>(QStringLiteral("超级档案管理列表框"));
        // The list must show exactly the entries written, whatever the stored count says.
        // Otherwise the run is reported as an error.
        if (list->topLevelItemCount() != entries)
            state.SkipWithError("wrong number of rows");
        benchmark::DoNotOptimize(list);
    }
}

void BM_OpenPersonalList(benchmark::State &state)
{
    openList(state, -1);
}

void BM_OpenPersonalListLargestCount(benchmark::State &state)
{
    // The largest 32-bit signed value, stored as the count over 3 000 real entries.
    openList(state, 2147483647);
}

} // namespace

BENCHMARK(BM_OpenPersonalList)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPersonalListLargestCount)->Arg(3000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
