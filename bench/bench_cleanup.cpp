// The capture-time clean-up chain against unpaper on the same pages: bilevel A4 pages at
// 300 dpi with text-like lines, each turned by 0.3 to 3 degrees, sprinkled with specks,
// with a dark scanner edge, and every tenth one a blank sheet with specks only.
//
// Both read each page from a PBM file and write the cleaned page to a PBM file. Ours:
// border crop (automatic), deskew, despeckle 3 x 3 and the blank-page test; unpaper:
// deskew, noise filter and border detection, with its black filter (dark edges) on and
// its blur and grey filters off. The pages per second of both and their ratio are the
// counters; the unpaper run is skipped when the command is missing.
//
// VELMORA_BENCH_CLEANUP_PAGES sets the number of pages (default 100).

#include "BenchMain.h"
#include "BenchScannedPages.h"
#include "capture/CleanUp_Code.h"
#include "platform/imaging/PixImage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 2480, kHeight = 3508; // A4 at 300 dpi
constexpr double kDpi = 300;

int pageCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_CLEANUP_PAGES", &ok);
    return ok && n > 0 ? n : 100;
}

// Page p: text lines turned by an angle between 0.3 and 3 degrees either way, specks,
// a dark band along the left edge; every tenth page blank but for specks and the band.
QImage drawPage(int p)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BenchScannedPages::Random next{quint32(p)};
    if ((p + 1) % 10 != 0) {
        const double degrees = (0.3 + 2.7 * ((p * 7) % 11) / 10.0) * (p % 2 ? -1 : 1);
        BenchScannedPages::drawTurnedTextLines(painter, kWidth, kHeight, degrees, next);
    }
    BenchScannedPages::drawSpecks(painter, kWidth, kHeight, 400, next);
    painter.fillRect(0, 0, 40 + next(30), kHeight, Qt::black);
    painter.end();
    QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    mono.setDotsPerMeterX(qRound(kDpi / 0.0254));
    mono.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return mono;
}

// The folder with in001.pbm ... made once for the whole run.
const QTemporaryDir& pageFolder()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        for (int p = 0; p < pageCount(); ++p)
            if (!drawPage(p).save(
                    folder.filePath(QStringLiteral("in%1.pbm").arg(p + 1, 3, 10, QLatin1Char('0'))), "PBM"))
                return false;
        return true;
    }();
    if (!made) qFatal("the benchmark pages could not be written");
    return folder;
}

double g_ourRate = 0;
double g_unpaperRate = 0;

void BM_CleanUpChain(benchmark::State& state)
{
    const QTemporaryDir& folder = pageFolder();
    const int pages = pageCount();
    CleanUp_Code::CleanUpSettings settings;
    settings.IECropBorder = true;
    settings.IECropBorderPixels = 0;
    settings.IEDeskew = true;
    settings.IEDespeckle3 = true;
    int blank = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        blank = 0;
        CleanUp_Code::CleanUpState run;
        for (int p = 1; p <= pages; ++p) {
            const QString name = QStringLiteral("%1.pbm").arg(p, 3, 10, QLatin1Char('0'));
            PixImage page = PixImage::fromQImage(QImage(folder.filePath(QStringLiteral("in") + name)));
            page.setResolution(kDpi, kDpi);
            // A duplicate separator page is dropped, as a scan drops it.
            if (!CleanUp_Code::CleanPage(page, p, settings, run, CleanUp_Code::ChainKind::Scan,
                                         QStringLiteral("Bench"), QStringLiteral("CleanUp")))
                continue;
            if (CleanUp_Code::IsBlankPage(page, 9990)) ++blank;
            page.toQImage().save(folder.filePath(QStringLiteral("ours") + name), "PBM");
        }
        seconds = timer.elapsed() / 1000.0;
    }
    g_ourRate = pages / seconds;
    state.counters["pages"] = pages;
    state.counters["blank_found"] = blank;
    state.counters["pages_per_s"] = g_ourRate;
}

void BM_Unpaper(benchmark::State& state)
{
    const QString unpaper = QStandardPaths::findExecutable(QStringLiteral("unpaper"));
    if (unpaper.isEmpty()) {
        state.SkipWithError("unpaper is not installed (scripts/install-deps)");
        return;
    }
    const QTemporaryDir& folder = pageFolder();
    const int pages = pageCount();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels); // its writer's notes are dropped
        process.start(unpaper, {QStringLiteral("--quiet"), QStringLiteral("--overwrite"),
                                QStringLiteral("--no-blurfilter"), QStringLiteral("--no-grayfilter"),
                                QStringLiteral("--end-sheet"), QString::number(pages),
                                folder.filePath(QStringLiteral("in%03d.pbm")),
                                folder.filePath(QStringLiteral("unpaper%03d.pbm"))});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            qWarning("%s", process.readAll().constData());
            state.SkipWithError("unpaper failed");
            return;
        }
        seconds = timer.elapsed() / 1000.0;
    }
    g_unpaperRate = pages / seconds;
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = g_unpaperRate;
    if (g_ourRate > 0) state.counters["ours_to_unpaper"] = g_ourRate / g_unpaperRate;
}

} // namespace

BENCHMARK(BM_CleanUpChain)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Unpaper)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
