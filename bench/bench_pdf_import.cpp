// Importing PDFs into the system's TIFF form, against pdftoppm rendering the same pages at
// the same resolution plus a TIFF write of its output, in the same run.
//
// Documents: a 100-page PDF of 300 dpi A4 scans (90 bilevel G4 pages, every tenth page in
// colour as JPEG), imported at the resolution guessed from its images, and a poster (one
// page 100 inches square holding one bilevel image) imported at 600 dpi, which is past
// the page limits and so comes in at the largest resolution that fits.
//
// Ours: PDF_Code::ConvertPdfToTiff, the PDF read in the decode helper processes, on as
// many workers as the conversion uses (Image_Code::ConversionWorkers: the cores this
// process may run on, or VELMORA_CONVERT_WORKERS). The peer: pdftoppm over the same pages
// at the same resolution, 1 bit for the pages we keep bilevel (-mono) and colour for the
// others, as many pdftoppm processes at once over parts of the document as we have
// workers; then its pages written as one TIFF (G4 for 1-bit pages, JPEG for colour) by
// our writer, page by page, as the import writes them (peer_render_s and peer_write_s
// apart).
//
// For one core, run the program under `taskset -c N`; unpinned it uses every core.
// Counters: cpu_s (user + system of this process and its helpers), peak_tree_MB (the
// largest sum of resident sizes of this process and the processes it started, sampled),
// peak_child_MB (the largest single helper or pdftoppm), and on the peer's line ours over
// the peer for time and CPU.

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "BenchPages.h"
#include "BenchProcessTree.h"

#include "capture/Image_Code_TiffConversion.h"
#include "capture/PDF_Code_PdfToTiff.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/pdf/PdfPages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr int kPages = 100;
constexpr int kColourEvery = 10;
constexpr int kScanDpi = 300; // BenchPages' pages are A4 at 300 dpi
// The poster: 100 inches square, from a 2000 x 2000 image at 20 dpi, asked for at 600 dpi.
constexpr int kPosterPixels = 2000;
constexpr int kPosterDpi = 20;
constexpr int kPosterImportDpi = 600;

// A bilevel text page (1 = black), or, for colour pages, the same on white with a
// coloured block.
PixImage scanPage(int index)
{
    const std::vector<uint8_t> bits = BenchPages::textPage(uint32_t(index % 8) + 1);
    QImage mono(int(BenchPages::kWidth), int(BenchPages::kHeight), QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const qsizetype stride = (BenchPages::kWidth + 7) / 8;
    for (int y = 0; y < mono.height(); ++y)
        std::copy_n(bits.data() + y * stride, stride, mono.scanLine(y));
    PixImage page;
    if ((index + 1) % kColourEvery == 0) {
        QImage colour = mono.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&colour);
        painter.fillRect(400, 500, 1200, 800, QColor(200, 60, 40));
        painter.end();
        page = PixImage::fromQImage(colour);
    } else {
        page = PixImage::fromQImage(mono);
    }
    page.setResolution(kScanDpi, kScanDpi);
    return page;
}

struct PdfImportBenchFiles
{
    QTemporaryDir dir;
    QString document, poster;
    PdfImportBenchFiles()
    {
        const QString tiff = dir.filePath(QStringLiteral("pages.tif"));
        ImageControl writer;
        writer.setSaveFileName(tiff);
        for (int i = 0; i < kPages; ++i) {
            const PixImage page = scanPage(i);
            writer.assignImage(page);
            writer.setTiffCompression(page.bitsPerPixel() == 1 ? ImageControl::kTiffBilevel
                                                               : ImageControl::kTiffJpeg);
            writer.setAppendOnSave(i > 0);
            MustWork(writer.save(), "writer.save()");
        }
        document = dir.filePath(QStringLiteral("pages.pdf"));
        MustWork(PdfImageWriter::writeTiff(tiff, document), "PdfImageWriter::writeTiff(tiff, document)");

        QImage big(kPosterPixels, kPosterPixels, QImage::Format_Mono);
        big.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        big.fill(0);
        {
            QPainter painter(&big);
            for (int y = 40; y < kPosterPixels - 40; y += 80)
                painter.fillRect(40, y, kPosterPixels - 80, 30, Qt::color1);
        }
        PixImage posterPage = PixImage::fromQImage(big);
        posterPage.setResolution(kPosterDpi, kPosterDpi);
        const QString posterTiff = dir.filePath(QStringLiteral("poster.tif"));
        writer.setSaveFileName(posterTiff);
        writer.assignImage(posterPage);
        writer.setTiffCompression(ImageControl::kTiffBilevel);
        writer.setAppendOnSave(false);
        MustWork(writer.save(), "writer.save()");
        poster = dir.filePath(QStringLiteral("poster.pdf"));
        MustWork(PdfImageWriter::writeTiff(posterTiff, poster),
                 "PdfImageWriter::writeTiff(posterTiff, poster)");
    }
};

const PdfImportBenchFiles& files()
{
    static PdfImportBenchFiles f;
    return f;
}

struct Case
{
    const char* name;
    QString pdf;
    int importDpi;
};

Case benchCase(int64_t which)
{
    return which == 0 ? Case{"100_pages", files().document, 0}
                      : Case{"poster", files().poster, kPosterImportDpi};
}

// What the peer renders each page as: the resolution and whether 1 bit, as our import
// decides them (read off our output, which the peer must match).
struct PeerPage
{
    int dpi = 0;
    bool mono = false;
};
std::vector<PeerPage> peerPages(const Case& c)
{
    const QString out = files().dir.filePath(QStringLiteral("shape.tif"));
    MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return int(MsgBoxResult::OK); });
    std::vector<PeerPage> pages;
    if (!PDF_Code::ConvertPdfToTiff(c.pdf, out, c.importDpi)) return pages;
    QList<TiffFile::PageInfo> infos;
    MustWork(TiffFile::pageInfos(out, &infos), "TiffFile::pageInfos(out, &infos)");
    for (const TiffFile::PageInfo& info : infos)
        pages.push_back({int(std::lround(info.xResolution)), info.bitsPerSample == 1});
    return pages;
}

struct Totals
{
    double seconds = 0, cpu = 0;
};
Totals g_ours[2];

void report(benchmark::State& state, const BenchProcessTree::MemorySampler& memory, double cpu, int pages)
{
    state.counters["pages"] = pages;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_tree_MB"] = memory.peakTreeMegabytes();
    state.counters["peak_child_MB"] = memory.peakChildMegabytes();
    state.counters["workers"] = Image_Code::ConversionWorkers();
}

void BM_PdfImport(benchmark::State& state)
{
    MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return int(MsgBoxResult::OK); });
    const Case c = benchCase(state.range(0));
    state.SetLabel(c.name);
    const QString out = files().dir.filePath(QStringLiteral("ours.tif"));
    files();
    BenchProcessTree::MemorySampler memory;
    const double cpuBefore = BenchProcessTree::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        if (!PDF_Code::ConvertPdfToTiff(c.pdf, out, c.importDpi)) state.SkipWithError("the import failed");
    const double seconds = timer.nsecsElapsed() / 1e9 / double(state.iterations());
    memory.stop();
    const double cpu =
        (BenchProcessTree::cpuSeconds() - cpuBefore - memory.samplerCpuSeconds()) / double(state.iterations());
    g_ours[state.range(0)] = {seconds, cpu};
    report(state, memory, cpu, TiffFile::pageCount(out));
}
BENCHMARK(BM_PdfImport)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// pdftoppm over pages [first, last] (from 1) of one kind, into folder/prefix-NNN.
std::unique_ptr<QProcess> startPdftoppm(const QString& tool, const QString& pdf, int first, int last,
                                        const PeerPage& kind, const QString& prefix)
{
    auto process = std::make_unique<QProcess>();
    QStringList args{QStringLiteral("-r"), QString::number(kind.dpi), QStringLiteral("-f"),
                     QString::number(first), QStringLiteral("-l"), QString::number(last)};
    if (kind.mono) args << QStringLiteral("-mono");
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(tool, args << pdf << prefix);
    return process;
}

void BM_PdftoppmPeer(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        state.SkipWithError("pdftoppm is not installed (poppler-utils)");
        return;
    }
    const Case c = benchCase(state.range(0));
    state.SetLabel(c.name);
    const std::vector<PeerPage> pages = peerPages(c);
    if (pages.empty()) {
        state.SkipWithError("the page shapes could not be read");
        return;
    }
    const int count = int(pages.size());
    const int workers = std::max(1, std::min(Image_Code::ConversionWorkers(), count));
    BenchProcessTree::MemorySampler memory;
    const double cpuBefore = BenchProcessTree::cpuSeconds();
    double renderSeconds = 0, writeSeconds = 0;
    int written = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QTemporaryDir folder;
        QElapsedTimer step;
        step.start();
        // Runs of pages of one kind, shared out among the workers in order.
        struct Run
        {
            int first, last;
        };
        std::vector<Run> runs;
        const int share = (count + workers - 1) / workers;
        for (int p = 1; p <= count; ++p) {
            const bool same = !runs.empty() && runs.back().last == p - 1 &&
                              pages[size_t(p - 1)].mono == pages[size_t(p - 2)].mono &&
                              pages[size_t(p - 1)].dpi == pages[size_t(p - 2)].dpi &&
                              (p - 1) / share == (runs.back().first - 1) / share;
            if (same)
                runs.back().last = p;
            else
                runs.push_back({p, p});
        }
        std::vector<std::unique_ptr<QProcess>> running;
        bool failed = false;
        for (const Run& run : runs) {
            if (int(running.size()) == workers) {
                failed = failed || !running.front()->waitForFinished(-1) || running.front()->exitCode() != 0;
                running.erase(running.begin());
            }
            running.push_back(startPdftoppm(tool, c.pdf, run.first, run.last, pages[size_t(run.first - 1)],
                                            folder.filePath(QStringLiteral("p"))));
        }
        for (auto& process : running)
            failed = failed || !process->waitForFinished(-1) || process->exitCode() != 0;
        renderSeconds = step.nsecsElapsed() / 1e9;
        if (failed) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
        step.restart();
        // pdftoppm names its pages with as many digits as the last page number has.
        const int digits = int(QString::number(count).size());
        ImageControl control;
        const QString out = folder.filePath(QStringLiteral("peer.tif"));
        control.setSaveFileName(out);
        for (int p = 1; p <= count; ++p) {
            const QString name = QStringLiteral("p-%1.%2")
                                     .arg(p, digits, 10, QLatin1Char('0'))
                                     .arg(pages[size_t(p - 1)].mono ? QStringLiteral("pbm")
                                                                    : QStringLiteral("ppm"));
            QImageReader reader(folder.filePath(name));
            PixImage page = PixImage::fromQImage(reader.read());
            if (page.isNull()) {
                state.SkipWithError("a page of pdftoppm could not be read");
                return;
            }
            page.setResolution(pages[size_t(p - 1)].dpi, pages[size_t(p - 1)].dpi);
            control.assignImage(page);
            control.setTiffCompression(page.bitsPerPixel() == 1 ? ImageControl::kTiffBilevel
                                                                : ImageControl::kTiffJpeg);
            control.setAppendOnSave(p > 1);
            if (!control.save()) {
                state.SkipWithError("the peer's TIFF could not be written");
                return;
            }
            QFile::remove(folder.filePath(name));
        }
        written = TiffFile::pageCount(out);
        writeSeconds = step.nsecsElapsed() / 1e9;
    }
    const double seconds = timer.nsecsElapsed() / 1e9 / double(state.iterations());
    memory.stop();
    const double cpu =
        (BenchProcessTree::cpuSeconds() - cpuBefore - memory.samplerCpuSeconds()) / double(state.iterations());
    report(state, memory, cpu, written);
    state.counters["peer_render_s"] = renderSeconds;
    state.counters["peer_write_s"] = writeSeconds;
    const Totals& ours = g_ours[state.range(0)];
    if (ours.seconds > 0) {
        state.counters["ours_over_peer"] = ours.seconds / seconds;
        state.counters["ours_over_peer_cpu"] = ours.cpu / cpu;
    }
}
BENCHMARK(BM_PdftoppmPeer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // The poster's pages are larger than Qt's reader takes by default.
    QImageReader::setAllocationLimit(0);
    // Nothing of the user's: settings, data and temporary files under a fresh folder.
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
        qputenv(name, home.path().toUtf8());
    return RunBenchmarks(argc, argv);
}
