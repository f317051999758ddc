// Reading one A4 page at 200 dpi (1654 x 2339) of each TIFF kind other programs write,
// through ImageFiles::readPage, with libtiff's own RGBA reader on the same file in the
// same run as the peer. The files are made once by ImageMagick from one picture.

#include "BenchMain.h"
#include "platform/imaging/ImageFiles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <map>
#include <vector>

namespace {
struct Kind
{
    const char* name;
    QStringList options;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> list = {
        {"g4", {"-threshold", "50%", "-type", "bilevel", "-compress", "group4"}},
        {"grey8_lzw", {"-colorspace", "gray", "-depth", "8", "-compress", "lzw"}},
        {"grey16", {"-colorspace", "gray", "-depth", "16", "-compress", "lzw"}},
        {"rgb8_lzw", {"-depth", "8", "-compress", "lzw"}},
        {"rgb8_tiles", {"-depth", "8", "-compress", "lzw", "-define", "tiff:tile-geometry=256x256"}},
        {"rgb8_planes", {"-depth", "8", "-compress", "lzw", "-interlace", "plane"}},
        {"rgb8_orient6", {"-depth", "8", "-compress", "lzw", "-orient", "RightTop"}},
        {"rgb16", {"-depth", "16", "-compress", "lzw"}},
        {"rgb_float32", {"-depth", "32", "-define", "quantum:format=floating-point", "-compress", "zip"}},
        {"rgba8",
         {"-alpha", "set", "-channel", "A", "-fx", "0.5+0.5*u.r", "+channel", "-depth", "8", "-compress",
          "lzw"}},
        {"cmyk8", {"-colorspace", "CMYK", "-depth", "8", "-compress", "lzw"}},
        {"palette8", {"-colors", "200", "-type", "Palette", "-compress", "lzw"}},
        {"rgb_jpeg", {"-depth", "8", "-compress", "jpeg"}},
    };
    return list;
}

struct Files
{
    QTemporaryDir dir;
    std::map<std::string, QString> byKind;
    Files()
    {
        const QString source = dir.filePath(QStringLiteral("source.png"));
        QProcess::execute(QStringLiteral("/usr/bin/convert"),
                          {"-size", "1654x2339", "-seed", "7", "plasma:white-steelblue", "-fill", "black",
                           "-draw", "rectangle 200,300 1400,420", "-draw", "rectangle 200,600 900,640",
                           "-alpha", "off", source});
        for (const Kind& k : kinds()) {
            const QString file = dir.filePath(QLatin1String(k.name) + QStringLiteral(".tif"));
            QProcess::execute(QStringLiteral("/usr/bin/convert"),
                              QStringList{source} + k.options + QStringList{file});
            byKind[k.name] = file;
        }
    }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_ReadPage(benchmark::State& state, const char* kind)
{
    const QString file = files().byKind[kind];
    for (auto _ : state) {
        PixImage page;
        QString error;
        if (!ImageFiles::readPage(file, 1, &page, nullptr, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(page.get());
    }
}

// The peer: libtiff's RGBA reader, the file opened and the page decoded into a raster.
void BM_LibtiffRgba(benchmark::State& state, const char* kind)
{
    const QByteArray file = files().byKind[kind].toLocal8Bit();
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(file.constData(), "r");
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> raster(size_t(w) * h);
        const bool ok = tif && TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
        if (tif) TIFFClose(tif);
        if (!ok) {
            state.SkipWithError("libtiff's RGBA reader refused the file");
            break;
        }
        benchmark::DoNotOptimize(raster.data());
    }
}

const bool registered = [] {
    for (const Kind& k : kinds()) {
        benchmark::RegisterBenchmark((std::string("ReadPage/") + k.name).c_str(), BM_ReadPage, k.name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("LibtiffRgba/") + k.name).c_str(), BM_LibtiffRgba, k.name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
