// Opening a 500-page G4 document (300 dpi A4 pages with text-like marks) in the main
// window: the time from the load to the first page in the page view with the first five
// thumbnails, and the time from page 1 to page 500. The load is timed twice: with a file
// already in the system's TIFF form (copied as it is) and with a scanner's file (converted
// page by page). The peer in the same run is Qt's TIFF reader on the same file: page 1,
// pages 1 to 5, and a jump to page 500.
//
// Opening the same document as tiffcp writes it (another program's file, converted on
// open), on all cores and on one: the time to page 1 in view (the rest converts behind
// it), the time to the whole document, and the peak resident size during the open. The
// peers in the same run: tiffcp copying that file (its time and peak size) and Qt's
// reader decoding its page 1.

#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchPages.h"
#include "BenchSettings.h"

#include "capture/Image_Code_SystemTiff.h"
#include "foundation/MsgBox.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kPages = 500;

// The benchmark document; with systemTags its pages carry the system's Software and
// DateTime tags, so a load copies the file instead of converting it.
void writeDocument(const QString& path, bool systemTags)
{
    const QByteArray software = Image_Code::SoftwareTagText().toLatin1();
    const auto tags = [&software](TIFF* t) {
        TIFFSetField(t, TIFFTAG_SOFTWARE, software.constData());
        TIFFSetField(t, TIFFTAG_DATETIME, "2024/01/02 03:04:05");
    };
    BenchPages::writeDocument(path, kPages, 0, systemTags ? std::function<void(TIFF*)>(tags) : nullptr);
}

// Runs tiffcp with the arguments; with peakMegabytes, under /usr/bin/time for its peak
// resident size.
bool runTiffcp(const QStringList& arguments, double* peakMegabytes = nullptr)
{
    const QString tiffcp = QStandardPaths::findExecutable(QStringLiteral("tiffcp"));
    if (tiffcp.isEmpty()) return false;
    QProcess process;
    if (peakMegabytes && QFile::exists(QStringLiteral("/usr/bin/time")))
        process.start(QStringLiteral("/usr/bin/time"),
                      QStringList{QStringLiteral("-f"), QStringLiteral("%M"), tiffcp} + arguments);
    else
        process.start(tiffcp, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return false;
    if (peakMegabytes) {
        const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
        *peakMegabytes = lines.isEmpty() ? 0 : lines.last().toDouble() / 1024.0;
    }
    return true;
}

// Settings in a temporary data folder, and the main window in stand-alone mode.
struct Fixture
{
    QTemporaryDir dir;
    QString systemFile = dir.filePath(QStringLiteral("system.tif"));
    QString scannerFile = dir.filePath(QStringLiteral("scanner.tif"));
    QString foreignFile = dir.filePath(QStringLiteral("tiffcp-g4.tif"));
    bool foreignReady = false;
    std::unique_ptr<VelmoraSettings_Class> root;
    std::unique_ptr<Main_Form> form;

    Fixture()
    {
        writeDocument(systemFile, true);
        writeDocument(scannerFile, false);
        foreignReady = runTiffcp({QStringLiteral("-c"), QStringLiteral("g4"), scannerFile, foreignFile});
        root = BenchSettings::install(dir.path());
        BenchSettings::standAlone();
        form = std::make_unique<Main_Form>();
        form->show();
    }
    ~Fixture()
    {
        form.reset();
        InstallSettings(nullptr);
    }
};

// Kept to the end of the process: the window must not outlive the application object in
// a static destructor.
Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

bool firstPageAndThumbnailsShown(const Main_Form& form)
{
    if (!form.picImage->hasImage() || form.doc.mnViewedPage != 1) return false;
    for (int i = 0; i < 5; ++i)
        if (form.thumbnailPage(i) != i + 1 || !form.picThumb[i]->hasImage()) return false;
    return true;
}

void BM_Open_SystemTiff_FirstPageAndThumbnails(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.form->gxLoadImageFile(f.systemFile, QString(), 1, false, true);
        if (!firstPageAndThumbnailsShown(*f.form)) state.SkipWithError("first page or thumbnails missing");
    }
}

void BM_Open_ScannerTiff_FirstPageAndThumbnails(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.form->gxLoadImageFile(f.scannerFile, QString(), 1, false, true);
        if (!firstPageAndThumbnailsShown(*f.form)) state.SkipWithError("first page or thumbnails missing");
    }
}

// Another program's file: page 1 in view while the rest converts (the benchmark's time),
// the whole document, and the peak resident size of the open. Arg: conversion threads
// (0 = all cores).
void BM_Open_ForeignTiff_Page1Shown(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.foreignReady) {
        state.SkipWithError("tiffcp is not installed");
        return;
    }
    if (state.range(0) > 0) qputenv("VELMORA_CONVERT_WORKERS", QByteArray::number(state.range(0)));
    double page1 = 0, whole = 0, peak = 0, before = 0;
    for (auto _ : state) {
        f.form->gxClearForm(true, false);
        before = BenchMemory::residentMegabytes();
        BenchMemory::resetPeakResident();
        QElapsedTimer clock;
        qint64 page1Ns = -1;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (page1Ns < 0 && f.form->isDocumentLoaded() && f.form->picImage->hasImage())
                page1Ns = clock.nsecsElapsed();
        });
        watch.start();
        clock.start();
        f.form->gxLoadImageFile(f.foreignFile, QString(), 1, false, true);
        const qint64 wholeNs = clock.nsecsElapsed();
        watch.stop();
        if (page1Ns < 0) page1Ns = wholeNs; // shown only with the whole document
        peak = BenchMemory::peakResidentMegabytes();
        page1 = double(page1Ns) / 1e6;
        whole = double(wholeNs) / 1e6;
        state.SetIterationTime(double(page1Ns) / 1e9);
        if (!f.form->picImage->hasImage() || ImageFiles::pageCount(f.form->doc.mcFileName) != kPages)
            state.SkipWithError("document not opened whole");
    }
    qunsetenv("VELMORA_CONVERT_WORKERS");
    state.counters["page1_ms"] = page1;
    state.counters["whole_ms"] = whole;
    state.counters["peak_MB"] = peak;
    state.counters["rss_at_start_MB"] = before;
}

// Peers on the same file: tiffcp copying it, and Qt's reader decoding page 1.
void BM_Peer_TiffcpCopy_ForeignTiff(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString copy = f.dir.filePath(QStringLiteral("tiffcp-copy.tif"));
    double peak = 0;
    for (auto _ : state) {
        QFile::remove(copy);
        if (!runTiffcp({f.foreignFile, copy}, &peak))
            state.SkipWithError("tiffcp failed or is not installed");
    }
    state.counters["peak_MB"] = peak;
}

void BM_Peer_QImageReader_ForeignTiff_Page1(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QImageReader reader(f.foreignFile);
        if (reader.read().isNull()) state.SkipWithError("page 1 not read");
    }
}

// The display alone on the working file (what every load ends in).
void BM_DisplayDocument_FirstPageAndThumbnails(benchmark::State& state)
{
    Fixture& f = fixture();
    f.form->gxLoadImageFile(f.systemFile, QString(), 1, false, true);
    for (auto _ : state) {
        f.form->DisplayDocument(f.form->doc.mcFileName, 1, true);
        if (!firstPageAndThumbnailsShown(*f.form)) state.SkipWithError("first page or thumbnails missing");
    }
}

void BM_JumpFromPage1ToPage500(benchmark::State& state)
{
    Fixture& f = fixture();
    f.form->gxLoadImageFile(f.systemFile, QString(), 1, false, true);
    for (auto _ : state) {
        state.PauseTiming();
        f.form->JumpToPage(1, false);
        state.ResumeTiming();
        f.form->JumpToPage(kPages, false);
        if (f.form->doc.mnViewedPage != kPages || f.form->thumbnailPage(4) != kPages)
            state.SkipWithError("page 500 not in view");
    }
}

// What the strip's steps cost on their own: counting the pages, and decoding the last page.
void BM_PageCount(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        if (ImageFiles::pageCount(f.systemFile) != kPages) state.SkipWithError("wrong page count");
}

void BM_ReadPage500(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        PixImage page;
        if (!ImageFiles::readPage(f.systemFile, kPages, &page, nullptr))
            state.SkipWithError("page 500 not read");
    }
}

void BM_QImageReader_Page1(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QImageReader reader(f.systemFile);
        const QImage page = reader.read();
        if (page.isNull()) state.SkipWithError("page 1 not read");
    }
}

void BM_QImageReader_Pages1To5(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QImageReader reader(f.systemFile);
        for (int p = 0; p < 5; ++p)
            if (!reader.jumpToImage(p) || reader.read().isNull()) state.SkipWithError("page not read");
    }
}

void BM_QImageReader_JumpToPage500(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QImageReader reader(f.systemFile);
        if (!reader.jumpToImage(kPages - 1) || reader.read().isNull())
            state.SkipWithError("page 500 not read");
    }
}
} // namespace

BENCHMARK(BM_Open_SystemTiff_FirstPageAndThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open_ScannerTiff_FirstPageAndThumbnails)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Open_ForeignTiff_Page1Shown)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK(BM_Peer_TiffcpCopy_ForeignTiff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Peer_QImageReader_ForeignTiff_Page1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayDocument_FirstPageAndThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JumpFromPage1ToPage500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageCount)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPage500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageReader_Page1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageReader_Pages1To5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageReader_JumpToPage500)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Nothing of the user's: settings, data and temporary files under a fresh folder.
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
        qputenv(name, home.path().toUtf8());
    return RunBenchmarks(argc, argv);
}
