// The separator search over a 500-page G4 TIFF (300 dpi A4 pages with text-like marks,
// every 25th page a white separator sheet): each page is decoded, its white pixels
// counted and compared with the job's threshold. The peer in the same run is the plain
// way with Qt alone: Qt's TIFF reader walks the pages and the white bits are counted in
// the QImage's rows. Both must find the same 20 separators.

#include "BenchMain.h"
#include "pageedit/Separators_Code.h"

#include "BenchPages.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <bit>

namespace {
constexpr int kPages = 500;
constexpr int kSeparatorEvery = 25;
constexpr int32_t kWhitePercent = 9900;

struct Fixture
{
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("work.tif"));
    // Text pages with a white sheet on pages 25, 50, ...
    Fixture() { BenchPages::writeDocument(file, kPages, kSeparatorEvery); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

QList<int32_t> expected()
{
    QList<int32_t> pages;
    for (int p = kSeparatorEvery; p <= kPages; p += kSeparatorEvery)
        pages.append(p);
    return pages;
}

// The peer: Qt's TIFF reader and a count of the white bits of each row.
QList<int32_t> separatorsWithQImage(const QString& file)
{
    QList<int32_t> found;
    QImageReader reader(file);
    const int32_t pageCount = reader.imageCount();
    for (int32_t page = 1; page <= pageCount; ++page) {
        if (!reader.jumpToImage(page - 1)) break;
        QImage image = reader.read();
        if (image.isNull()) break;
        if (image.format() != QImage::Format_Mono)
            image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        const bool oneIsWhite = qGray(image.color(1)) > 127;
        const int width = image.width();
        const int fullBytes = width / 8;
        const int restBits = width % 8;
        qint64 ones = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int b = 0; b < fullBytes; ++b)
                ones += std::popcount(static_cast<unsigned>(row[b]));
            if (restBits) ones += std::popcount(static_cast<unsigned>(row[fullBytes] >> (8 - restBits)));
        }
        const qint64 area = qint64(width) * image.height();
        if (area == 0) continue;
        const qint64 white = oneIsWhite ? ones : area - ones;
        if (Separators_Code::IsSeparatorShare(double(white) / double(area) * 100.0, kWhitePercent))
            found.append(page);
    }
    return found;
}

void BM_FindSeparatorPages(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const QList<int32_t> found = Separators_Code::FindSeparatorPages(f.file, kWhitePercent);
        if (found != expected()) state.SkipWithError("wrong separator pages");
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_FindSeparatorPages_QImage(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const QList<int32_t> found = separatorsWithQImage(f.file);
        if (found != expected()) state.SkipWithError("wrong separator pages");
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}
} // namespace

BENCHMARK(BM_FindSeparatorPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindSeparatorPages_QImage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
