// Import speed per kind of single-page file: one A4 page at 150 dpi (1240 x 1754 pixels,
// a smooth colour picture with black bars) of each kind, decoded into a page by
// ImageFiles::readPage. The peer in the same run is Qt's own reader on the same file.
// The files are written by ImageMagick's convert; without it the benchmarks are skipped.

#include "BenchMain.h"

#include "platform/imaging/ImageFiles.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Times the import of one picture stored in several file formats, once through the program's own
// reader and once through Qt's. A fixed table names each file, Qt's format for it and the convert
// options, and both benchmarks pick a row by index. The first benchmark to ask for the files has
// them all written into a temporary directory, before its timed loop starts. One shared flag tells
// whether this worked; if not, every benchmark is skipped.
struct KindFile
{
    const char* name;
    const char* qtFormat;
    // A last entry ending in a colon is an output format, not an option, and goes in front of the
    // file name.
    QStringList options; // convert's options after the picture
};

const QList<KindFile>& kinds()
{
    // The position in this list is the benchmark argument, so a new row also needs a higher upper
    // bound in both DenseRange calls.
    static const QList<KindFile> list = {
        {"jpeg-colour.jpg", "jpeg", {QStringLiteral("-quality"), QStringLiteral("85")}},
        {"jpeg-grey.jpg", "jpeg", {QStringLiteral("-colorspace"), QStringLiteral("Gray")}},
        {"png-colour.png", "png", {}},
        {"png-grey.png", "png", {QStringLiteral("-colorspace"), QStringLiteral("Gray")}},
        {"bmp-colour.bmp", "bmp", {QStringLiteral("BMP3:")}},
        {"bmp-palette.bmp",
         "bmp",
         {QStringLiteral("-colors"), QStringLiteral("200"), QStringLiteral("BMP3:")}},
        {"gif-colour.gif", "gif", {}},
    };
    return list;
}

struct Files
{
    QTemporaryDir dir;
    bool ok = QFile::exists(QStringLiteral("/usr/bin/convert"));

    Files()
    {
        for (const KindFile& k : kinds()) {
            // One failed conversion ends the loop and leaves ok false for all kinds, not just the
            // one that failed.
            if (!ok) return;
            QStringList args = {QStringLiteral("-size"),
                                QStringLiteral("1240x1754"),
                                QStringLiteral("-seed"),
                                QStringLiteral("7"),
                                QStringLiteral("plasma:red-blue"),
                                QStringLiteral("-fill"),
                                QStringLiteral("black"),
                                QStringLiteral("-draw"),
                                QStringLiteral("rectangle 100,200 900,230 rectangle 100,300 1100,320")};
            QStringList options = k.options;
            QString prefix;
            // For bmp-palette.bmp this leaves "-colors 200" as options and makes the output
            // argument "BMP3:" followed by the path.
            if (!options.isEmpty() && options.last().endsWith(QLatin1Char(':'))) prefix = options.takeLast();
            args += options;
            args += prefix + path(k);
            // execute waits for convert and returns a negative value if it cannot start or
            // crashes, so only 0 counts as written.
            ok = QProcess::execute(QStringLiteral("/usr/bin/convert"), args) == 0;
        }
    }
    QString path(const KindFile& k) const { return dir.filePath(QLatin1String(k.name)); }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_ImportKind(benchmark::State& state)
{
    const KindFile& k = kinds().at(int(state.range(0)));
    state.SetLabel(k.name);
    if (!files().ok) {
        state.SkipWithError("ImageMagick's convert is missing or failed");
        return;
    }
    const QString path = files().path(k);
    for (auto _ : state) {
        // A fresh page each time, so no pass reuses an earlier result.
        PixImage page;
        if (!ImageFiles::readPage(path, 1, &page, nullptr)) {
            state.SkipWithError("the file was not read");
            // SkipWithError does not leave the loop by itself.
            return;
        }
        benchmark::DoNotOptimize(page.get());
    }
}

void BM_ImportKindPeerQt(benchmark::State& state)
{
    const KindFile& k = kinds().at(int(state.range(0)));
    state.SetLabel(k.name);
    if (!files().ok) {
        state.SkipWithError("ImageMagick's convert is missing or failed");
        return;
    }
    const QString path = files().path(k);
    for (auto _ : state) {
        // The reader is built inside the loop so that opening the file is timed on each pass.
        QImageReader reader(path, k.qtFormat);
        QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError("Qt did not read the file");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// DenseRange includes both ends: 0 to 6 covers the seven rows of kinds().
BENCHMARK(BM_ImportKind)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportKindPeerQt)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
