// ZDX output of 1,000 indexed documents with 20 fields each into one combined index file
// (the default record), as the ZDX destination writes it document by document: documents
// per second ("docs_per_second"). The peer is the same records appended with a plain file
// append and no safety (BM_PlainAppendPeer): the price of replacing the index file in one
// step per document.

#include "BenchMain.h"
#include "BenchSettings.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_ZDXIndex.h"
#include "settings/JobSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kBenchZdxDocuments = 1000;
// Both benchmarks build their records from these two counts, so a change here keeps them writing
// the same values.
constexpr int kBenchZdxFields = 20;

void BM_ZdxCombinedIndex(benchmark::State& state)
{
    // Declared before root, so it is destroyed after it: the folder is still there while the
    // settings are torn down.
    QTemporaryDir dir;
    auto root =
        BenchSettings::install(dir.path(), "DefOutputDirectory=\"" + dir.filePath("out").toUtf8() + "\"");
    JobSettings_Class& job = *root->CurrentJob();
    ZDX_Class& zdx = *root->CurrentZDX();
    zdx.setSuppressZDXMessages(true);
    zdx.setCombineZDXOutput(true);
    zdx.Fields().Resize(kBenchZdxFields);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    Profile_Code::ZDXHost host;
    for (auto _ : state) {
        // Each iteration starts without the combined file, so it grows from 0 to 1,000 records
        // every time instead of carrying over the last iteration's. The removal stays out of the
        // timing.
        state.PauseTiming();
        QFile::remove(out + QStringLiteral("/Bench.txt"));
        state.ResumeTiming();
        for (int d = 0; d < kBenchZdxDocuments; ++d) {
            // The quotes are part of the value: field 3 of document 7 holds Value 3 of "doc" 7.
            // The peer uses the same pattern.
            for (int f = 0; f < kBenchZdxFields; ++f)
                zdx.Fields().item_index(f)->setFieldValue(
                    QStringLiteral("Value %1 of \"doc\" %2").arg(f).arg(d));
            Output().OutputFileName = QStringLiteral("Doc_%1.tif").arg(d);
            Profile_Code::ZDXIndexInput in;
            in.baseName = QStringLiteral("Doc_%1").arg(d);
            in.extension = QStringLiteral(".tif");
            in.profileTime = QDateTime::currentDateTime();
            // Bench.txt, removed at the start of each iteration, is named after this; change both
            // together.
            in.combinedName = QStringLiteral("Bench");
            in.zdxFolder = out;
            Profile_Code::ZDXIndexPaths paths;
            if (Profile_Code::ProcessZDX(zdx, job, host, in, paths) != 1)
                state.SkipWithError("ProcessZDX failed");
        }
    }
    // The count is for one iteration; the flag multiplies it by the iterations and divides by the
    // time: 10 iterations in 2 s give 1000 * 10 / 2 = 5000.
    state.counters["docs_per_second"] =
        benchmark::Counter(double(kBenchZdxDocuments), benchmark::Counter::kIsIterationInvariantRate);
    // Done while root is still alive, as it is destroyed on return.
    InstallSettings(nullptr);
}
// Wall time, so that waiting for the disk counts in the rate too; CPU time would leave it out.
BENCHMARK(BM_ZdxCombinedIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainAppendPeer(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.txt"));
    for (auto _ : state) {
        QFile::remove(path);
        for (int d = 0; d < kBenchZdxDocuments; ++d) {
            QStringList values;
            for (int f = 0; f < kBenchZdxFields; ++f)
                values << QStringLiteral("Value %1 of \"doc\" %2").arg(f).arg(d);
            // Opened and closed again for each document. Append creates the file for the first
            // one, after the removal above.
            QFile file(path);
            file.open(QIODevice::Append);
            file.write((Profile_Code::DefaultIndexRecord(values) + QStringLiteral("\r\n")).toUtf8());
        }
    }
    state.counters["docs_per_second"] =
        benchmark::Counter(double(kBenchZdxDocuments), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainAppendPeer)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
