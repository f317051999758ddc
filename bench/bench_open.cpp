// Opening a 500-page G4 document (300 dpi A4 pages with text-like marks) in the main
// window: the time from the load to the first page in the page view with the first five
// thumbnails, and the time from page 1 to page 500. The load is timed twice: with a file
// already in the system's TIFF form (copied as it is) and with a scanner's file (converted
// page by page). The peer in the same run is Qt's TIFF reader on the same file: page 1,
// pages 1 to 5, and a jump to page 500.

#include "BenchMain.h"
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
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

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

// Settings in a temporary data folder, and the main window in stand-alone mode.
struct Fixture
{
    QTemporaryDir dir;
    QString systemFile = dir.filePath(QStringLiteral("system.tif"));
    QString scannerFile = dir.filePath(QStringLiteral("scanner.tif"));
    std::unique_ptr<VelmoraSettings_Class> root;
    std::unique_ptr<Main_Form> form;

    Fixture()
    {
        writeDocument(systemFile, true);
        writeDocument(scannerFile, false);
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
