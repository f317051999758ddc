// Automatic profiling of a 200-page batch of 300 dpi A4 bilevel G4 pages into 40
// documents (a batch-scanning job with a fixed count of 5 pages a document), once as
// multi-page TIFF and once as image-only PDF, through the main window's Profile command
// with every document output in one run. Loading the batch is not timed. Each reports
// pages per second and peak memory: ru_maxrss (the process's peak so far; run one
// benchmark a process with --benchmark_filter for a figure of that run alone) and
// phase_peak_MB, the peak resident size since the run began.
// Peer: img2pdf making the same 40 PDFs from the same pages, one multi-page TIFF per
// document written beforehand (not timed), then `img2pdf doc.tif -o doc.pdf` for each;
// its pages per second, the largest ru_maxrss of an img2pdf run (taken untimed), and our PDF speed over its
// speed.

#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchPages.h"
#include "BenchSettings.h"

#include "audit/Audit_Code_Database.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
constexpr int kPages = 200;
constexpr int kPagesPerDocument = 5;
constexpr int kDocuments = kPages / kPagesPerDocument;
constexpr int kDistinctPages = 8;

// Our PDF speed, kept for the ratio to the peer.
double gOurPdfPagesPerSecond = 0;

// The batch's page p, the same for our run and the peer's.
const std::vector<uint8_t>& pageBits(int p)
{
    static const std::vector<std::vector<uint8_t>> distinct = [] {
        std::vector<std::vector<uint8_t>> pages;
        for (uint32_t s = 0; s < kDistinctPages; ++s)
            pages.push_back(BenchPages::textPage(s + 1));
        return pages;
    }();
    return distinct[size_t(p) % distinct.size()];
}

// Writes the batch's pages first .. first + count - 1 as one multi-page G4 TIFF.
void writePages(const QString& path, int first, int count)
{
    const size_t stride = (BenchPages::kWidth + 7) / 8;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    for (int p = first; p < first + count; ++p) {
        BenchPages::setPageTags(t);
        const auto& bits = pageBits(p);
        for (uint32_t row = 0; row < BenchPages::kHeight; ++row)
            TIFFWriteScanline(t, const_cast<uint8_t*>(bits.data() + row * stride), row, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

const QString& batchFile()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    static const QString path = [] {
        const QString p = dir->filePath(QStringLiteral("batch.tif"));
        writePages(p, 0, kPages);
        return p;
    }();
    return path;
}

// One automatic profiling run of the whole batch into fileType documents.
void profileBatch(benchmark::State& state, const QByteArray& fileType, const QString& suffix)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    auto root = BenchSettings::install(
        dir.path(), "DefOutputDirectory=\"" + out.toUtf8() +
                        "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=" +
                        QByteArray::number(kPagesPerDocument) +
                        "\r\nUseAutoProfiling=True\r\nMultiPage=True\r\nSuppressProfileMessages=True"
                        "\r\nUseTextSearchablePDF=False\r\nProfileFileType=\"" +
                        fileType + "\"");
    BenchSettings::standAlone();
    Profiling() = ProfilingGlobals{};
    Output() = OutputGlobals{};
    if (!Audit_Code::PrepareAuditDatabase()) {
        state.SkipWithError("the audit database could not be prepared");
        InstallSettings(nullptr);
        return;
    }
    auto form = std::make_unique<Main_Form>();
    form->show();
    form->gxLoadImageFile(batchFile(), QString(), 1, false, false);
    if (!form->isDocumentLoaded() || ImageFiles::pageCount(form->doc.mcFileName) != kPages) {
        state.SkipWithError("the batch was not loaded");
    } else {
        double seconds = 0;
        BenchMemory::resetPeakResident();
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            form->menus->mnuProfile->trigger();
            seconds = timer.nsecsElapsed() / 1e9;
        }
        state.counters["phase_peak_MB"] = BenchMemory::peakResidentMegabytes();
        state.counters["ru_maxrss_MB"] = BenchMemory::maxRssMegabytes(RUSAGE_SELF);
        const QStringList files = QDir(out).entryList({QStringLiteral("*.") + suffix}, QDir::Files);
        int pages = 0;
        if (suffix == QLatin1String("tif"))
            for (const QString& f : files)
                pages += ImageFiles::pageCount(QDir(out).filePath(f));
        state.counters["documents"] = files.size();
        if (files.size() != kDocuments)
            state.SkipWithError("not every document was output");
        else if (suffix == QLatin1String("tif") && pages != kPages)
            state.SkipWithError("the documents do not hold every page");
        else if (form->isDocumentLoaded())
            state.SkipWithError("pages were left in the working document");
        if (seconds > 0) {
            state.counters["pages_per_s"] = kPages / seconds;
            if (suffix == QLatin1String("pdf")) gOurPdfPagesPerSecond = kPages / seconds;
        }
    }
    form.reset();
    Audit_Code::DropWriterConnection();
    InstallSettings(nullptr);
}

void BM_ProfileTiff(benchmark::State& state)
{
    profileBatch(state, "TIF", QStringLiteral("tif"));
}

void BM_ProfilePdf(benchmark::State& state)
{
    profileBatch(state, "PDF", QStringLiteral("pdf"));
}

void BM_Img2pdf(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));
    if (program.isEmpty()) {
        state.SkipWithError("img2pdf is not installed (scripts/install-deps)");
        return;
    }
    QTemporaryDir dir;
    for (int d = 0; d < kDocuments; ++d)
        writePages(dir.filePath(QStringLiteral("doc%1.tif").arg(d + 1)), d * kPagesPerDocument,
                   kPagesPerDocument);
    double seconds = 0;
    bool failed = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int d = 0; d < kDocuments && !failed; ++d) {
            QProcess process;
            process.start(program,
                          {dir.filePath(QStringLiteral("doc%1.tif").arg(d + 1)), QStringLiteral("-o"),
                           dir.filePath(QStringLiteral("doc%1.pdf").arg(d + 1))});
            failed = !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
                     process.exitCode() != 0;
        }
        seconds = timer.nsecsElapsed() / 1e9;
    }
    if (failed) {
        state.SkipWithError("img2pdf failed");
        return;
    }
    state.counters["documents"] =
        QDir(dir.path()).entryList({QStringLiteral("doc*.pdf")}, QDir::Files).size();
    // A child of this process starts with this process's peak as its own, so the peer's
    // peak is taken, untimed, by a small python3 (which img2pdf runs on) between the two.
    double peerPeak = 0;
    for (int d = 0; d < kDocuments; ++d) {
        QProcess process;
        process.start(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import resource,subprocess,sys; r=subprocess.run(sys.argv[1:]).returncode; "
                            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss); sys.exit(r)"),
             program, dir.filePath(QStringLiteral("doc%1.tif").arg(d + 1)), QStringLiteral("-o"),
             dir.filePath(QStringLiteral("peak.pdf"))});
        process.waitForFinished(-1);
        peerPeak = std::max(peerPeak, process.readAllStandardOutput().trimmed().toDouble() / 1024.0);
    }
    state.counters["img2pdf_ru_maxrss_MB"] = peerPeak;
    if (seconds > 0) {
        state.counters["pages_per_s"] = kPages / seconds;
        if (gOurPdfPagesPerSecond > 0)
            state.counters["ours_pdf_over_img2pdf"] = gOurPdfPagesPerSecond / (kPages / seconds);
    }
}
} // namespace

BENCHMARK(BM_ProfileTiff)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfilePdf)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Img2pdf)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Nothing of the user's: settings, data and temporary files under a fresh folder.
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
        qputenv(name, home.path().toUtf8());
    return RunBenchmarks(argc, argv);
}
