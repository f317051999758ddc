// Page operations on a 500-page G4 TIFF (300 dpi A4 pages with text-like marks): delete
// page 1, move the last 10 pages to the front, append a page. tiffcp does the same delete
// in the same run as the reference (wall time: tiffcp runs as its own process). Page operations copy
// compressed strips, so their cost follows the bytes copied; no untouched page is decoded.

#include "platform/imaging/TiffFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <vector>

namespace {
constexpr int kPages = 500;
constexpr uint32_t kWidth = 2480, kHeight = 3508; // A4 at 300 dpi

// One bilevel page: lines of word-like black boxes, as a typed letter looks to a coder.
std::vector<uint8_t> textPage(uint32_t seed)
{
    const uint32_t stride = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * kHeight, 0);
    QRandomGenerator rng(seed);
    for (uint32_t line = 300; line + 40 < kHeight - 300; line += 60) {
        uint32_t x = 250;
        while (x < kWidth - 300) {
            const uint32_t word = 40 + rng.bounded(160);
            // Letters as strokes: a vertical stem every 14 pixels and bars across.
            const uint32_t bar = rng.bounded(3);
            for (uint32_t y = line; y < line + 30; ++y)
                for (uint32_t px = x; px < x + word && px < kWidth - 250; ++px)
                    if ((px - x) % 14 < 3 || (y - line) % (10 + bar) < 2)
                        bits[y * stride + px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
            x += word + 30;
        }
    }
    return bits;
}

void setPageTags(TIFF* t)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// Writes pages G4-encoded by libtiff; distinct pages are reused so the file builds quickly.
void writeDocument(const QString& path, int pages)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    std::vector<std::vector<uint8_t>> distinct;
    for (uint32_t s = 0; s < 8; ++s)
        distinct.push_back(textPage(s + 1));
    const uint32_t stride = (kWidth + 7) / 8;
    for (int p = 0; p < pages; ++p) {
        setPageTags(t);
        const auto& bits = distinct[static_cast<size_t>(p) % distinct.size()];
        for (uint32_t row = 0; row < kHeight; ++row)
            TIFFWriteScanline(t, const_cast<uint8_t*>(bits.data() + row * stride), row, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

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
    for (auto _ : state) {
        state.PauseTiming();
        f.fresh();
        state.ResumeTiming();
        const QString error = op(f);
        if (!error.isEmpty()) state.SkipWithError(error.toUtf8().constData());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes());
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
BENCHMARK(BM_MoveLastTenToFront)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendPage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
