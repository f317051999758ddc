// Page operations on a 500-page G4 TIFF (300 dpi A4 pages with text-like marks): delete
// page 1, move the last 10 pages to the front, append a page. Peers in the same run: tiffcp
// doing the same delete, and cp copying the file, the floor for an operation that writes
// the whole file anew, also with the copy flushed to the disk (wall time: they run as their
// own processes). Page operations copy
// compressed strips, so their cost follows the bytes copied; no untouched page is decoded.
// Our operations also flush the new file to the disk before it replaces the old one, which
// cp does not. Each reports peak_MB, the peak resident size of this process during it.

#include "BenchMain.h"
#include "BenchMemory.h"
#include "platform/imaging/TiffFile.h"

#include "BenchPages.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kPages = 500;
using BenchPages::writeDocument;

struct Fixture
{
    QTemporaryDir dir;
    QString master = dir.filePath(QStringLiteral("master.tif"));
    QString single = dir.filePath(QStringLiteral("single.tif"));
    QString work = dir.filePath(QStringLiteral("work.tif"));
    QString out = dir.filePath(QStringLiteral("out.tif"));
    Fixture()
    {
        writeDocument(master, kPages);
        writeDocument(single, 1);
    }
    void fresh() const
    {
        QFile::remove(work);
        QFile::remove(out);
        QFile::copy(master, work);
    }
    int64_t bytes() const { return QFile(master).size(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Times one operation on a fresh copy of the document per iteration; op returns an error
// text, empty on success.
template <typename Op> void timeOnFreshCopy(benchmark::State& state, Op op)
{
    Fixture& f = fixture();
    BenchMemory::resetPeakResident();
    for (auto _ : state) {
        state.PauseTiming();
        f.fresh();
        state.ResumeTiming();
        const QString error = op(f);
        if (!error.isEmpty()) state.SkipWithError(error.toUtf8().constData());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes());
    state.counters["peak_MB"] = BenchMemory::peakResidentMegabytes();
}

QString keepAllButFirst()
{
    QString list;
    for (int d = 1; d < kPages; ++d)
        list += u',' + QString::number(d);
    return list;
}

void BM_DeleteFirstPage(benchmark::State& state)
{
    timeOnFreshCopy(state, [](Fixture& f) {
        QString error;
        return TiffFile::deletePage(f.work, 1, &error) ? QString() : error;
    });
}

void BM_DeleteFirstPage_tiffcp(benchmark::State& state)
{
    // tiffcp numbers directories from 0: keep 1..499, i.e. drop the first page.
    const QString keep = keepAllButFirst();
    timeOnFreshCopy(state, [&](Fixture& f) {
        return QProcess::execute(QStringLiteral("tiffcp"), {f.work + keep, f.out}) == 0
                   ? QString()
                   : QStringLiteral("tiffcp failed");
    });
}

void BM_CopyFile_cp(benchmark::State& state)
{
    timeOnFreshCopy(state, [](Fixture& f) {
        return QProcess::execute(QStringLiteral("cp"), {f.work, f.out}) == 0 ? QString()
                                                                              : QStringLiteral("cp failed");
    });
}

// cp with the copy flushed to the disk, as our operations flush theirs.
void BM_CopyFile_cp_sync(benchmark::State& state)
{
    timeOnFreshCopy(state, [](Fixture& f) {
        return QProcess::execute(QStringLiteral("cp"), {f.work, f.out}) == 0 &&
                       QProcess::execute(QStringLiteral("sync"), {f.out}) == 0
                   ? QString()
                   : QStringLiteral("cp or sync failed");
    });
}

void BM_MoveLastTenToFront(benchmark::State& state)
{
    QList<int> order;
    for (int p = kPages - 9; p <= kPages; ++p)
        order.push_back(p);
    for (int p = 1; p <= kPages - 10; ++p)
        order.push_back(p);
    timeOnFreshCopy(state, [&](Fixture& f) {
        QString error;
        return TiffFile::writePages(f.work, order, f.work, &error) ? QString() : error;
    });
}

void BM_AppendPage(benchmark::State& state)
{
    timeOnFreshCopy(state, [](Fixture& f) {
        QString error;
        return TiffFile::appendPage(f.single, f.work, &error) ? QString() : error;
    });
}
} // namespace

BENCHMARK(BM_DeleteFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeleteFirstPage_tiffcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFile_cp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFile_cp_sync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoveLastTenToFront)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendPage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
