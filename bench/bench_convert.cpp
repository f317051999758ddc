// Opening TIFFs written by other programs, which are converted into the system's form:
// a 500-page G4 document written by tiffcp and a 100-page colour JPEG-in-TIFF document.
// Timed: the main window's load to the first page shown, and the conversion of the whole
// file, on all cores and on one (VELMORA_CONVERT_WORKERS, read by the conversion), with
// the job's JPEG rule (every page suits it) and with its lossless rule (every colour page
// is encoded again). The peers in the same run: tiffcp copying the same files, and Qt's
// TIFF reader decoding page 1.

#include "BenchMain.h"
#include "BenchPages.h"
#include "BenchSettings.h"

#include "capture/Image_Code_SystemTiff.h"
#include "foundation/MsgBox.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kG4Pages = 500;
constexpr int kColourPages = 100;
constexpr uint32_t kColourWidth = 1275, kColourHeight = 1650; // letter at 150 dpi

QString tiffcp()
{
    return QStandardPaths::findExecutable(QStringLiteral("tiffcp"));
}

bool runTiffcp(const QStringList& arguments)
{
    QProcess process;
    process.start(tiffcp(), arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// 100 colour pages as JPEG in YCbCr with a gradient and coloured blocks, as a colour
// scanner or a phone app writes them; no Software or DateTime tags.
void writeColourDocument(const QString& path)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    std::vector<uint8_t> row(size_t(kColourWidth) * 3);
    for (int p = 0; p < kColourPages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kColourWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kColourHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 80);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 150.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        for (uint32_t y = 0; y < kColourHeight; ++y) {
            for (uint32_t x = 0; x < kColourWidth; ++x) {
                const bool block = ((x / 120 + y / 90 + uint32_t(p)) % 5) == 0;
                row[x * 3] = uint8_t(block ? 200 : 255 - (x * 60 / kColourWidth));
                row[x * 3 + 1] = uint8_t(block ? 40 + p : 250 - (y * 50 / kColourHeight));
                row[x * 3 + 2] = uint8_t(block ? 60 : 240);
            }
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

// The documents, settings in a temporary data folder, and the main window in
// stand-alone mode (made on first use).
struct Fixture
{
    QTemporaryDir dir;
    QString g4File = dir.filePath(QStringLiteral("tiffcp-g4.tif"));
    QString colourFile = dir.filePath(QStringLiteral("colour-jpeg.tif"));
    QString output = dir.filePath(QStringLiteral("converted.tif"));
    std::unique_ptr<VelmoraSettings_Class> root;
    std::unique_ptr<Main_Form> form;
    bool ready = false;

    Fixture()
    {
        const QString plain = dir.filePath(QStringLiteral("plain-g4.tif"));
        BenchPages::writeDocument(plain, kG4Pages);
        const QString colour = dir.filePath(QStringLiteral("colour-libtiff.tif"));
        writeColourDocument(colour);
        // Both files as tiffcp writes them, so the conversion starts from another
        // program's file.
        ready = !tiffcp().isEmpty() &&
                runTiffcp({QStringLiteral("-c"), QStringLiteral("g4"), plain, g4File}) &&
                runTiffcp({QStringLiteral("-c"), QStringLiteral("jpeg:80"), colour, colourFile});
        useJob(QByteArray());
        BenchSettings::standAlone();
    }
    ~Fixture()
    {
        form.reset();
        InstallSettings(nullptr);
    }
    void useJob(const QByteArray& jobKeys) { root = BenchSettings::install(dir.path(), jobKeys); }
    Main_Form& window()
    {
        if (!form) {
            form = std::make_unique<Main_Form>();
            form->show();
        }
        return *form;
    }
};

Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

// The worker count for the run: 0 all cores, else that many.
void useWorkers(int64_t workers)
{
    if (workers > 0)
        qputenv("VELMORA_CONVERT_WORKERS", QByteArray::number(workers));
    else
        qunsetenv("VELMORA_CONVERT_WORKERS");
}

void convert(benchmark::State& state, const QString& file, const QByteArray& jobKeys, int pages)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("tiffcp is not installed");
        return;
    }
    f.useJob(jobKeys);
    useWorkers(state.range(0));
    ImageControl control;
    for (auto _ : state) {
        if (!Image_Code::ConvertTIFFtoVelmoraTIFF(file, f.output, control) ||
            ImageControl::pageCount(f.output) != pages)
            state.SkipWithError("not converted");
    }
    useWorkers(0);
    f.useJob(QByteArray());
}

void open(benchmark::State& state, const QString& file)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("tiffcp is not installed");
        return;
    }
    useWorkers(state.range(0));
    Main_Form& form = f.window();
    for (auto _ : state) {
        form.gxLoadImageFile(file, QString(), 1, false, true);
        if (!form.picImage->hasImage() || form.doc.mnViewedPage != 1)
            state.SkipWithError("first page not shown");
    }
    useWorkers(0);
}

void BM_Open_TiffcpG4_FirstPageShown(benchmark::State& state)
{
    open(state, fixture().g4File);
}

void BM_Open_ColourJpeg_FirstPageShown(benchmark::State& state)
{
    open(state, fixture().colourFile);
}

void BM_Convert_TiffcpG4(benchmark::State& state)
{
    convert(state, fixture().g4File, QByteArray(), kG4Pages);
}

void BM_Convert_ColourJpeg_JpegJob(benchmark::State& state)
{
    convert(state, fixture().colourFile, QByteArray(), kColourPages);
}

void BM_Convert_ColourJpeg_LosslessJob(benchmark::State& state)
{
    convert(state, fixture().colourFile, "UseLosslessCompression=True", kColourPages);
}

// Peers: tiffcp copying the same files, and Qt's TIFF reader on page 1.
void BM_Peer_TiffcpCopy(benchmark::State& state, bool colour)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("tiffcp is not installed");
        return;
    }
    const QString source = colour ? f.colourFile : f.g4File;
    for (auto _ : state) {
        QFile::remove(f.output);
        if (!runTiffcp({source, f.output})) state.SkipWithError("tiffcp failed");
    }
}

void BM_Peer_QImageReader_Page1(benchmark::State& state, bool colour)
{
    Fixture& f = fixture();
    const QString source = colour ? f.colourFile : f.g4File;
    for (auto _ : state) {
        QImageReader reader(source);
        if (reader.read().isNull()) state.SkipWithError("page 1 not read");
    }
}
} // namespace

// Arg: conversion threads (0 = all cores).
BENCHMARK(BM_Open_TiffcpG4_FirstPageShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open_ColourJpeg_FirstPageShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert_TiffcpG4)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert_ColourJpeg_JpegJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert_ColourJpeg_LosslessJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_TiffcpCopy, g4, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_TiffcpCopy, colour, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_QImageReader_Page1, g4, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_QImageReader_Page1, colour, true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
