// Unattended routing by barcode: 500 single-page documents (200 dpi Letter) in the route's
// source folder, each with a Code 39 "INV-nnnn" or "ORD-nnnn" on printed text: most 1 bit
// G4, every fifth a grey scan turned by a degree and a half with specks, every tenth without
// a barcode. A route with the rules INV (keyword "INV*"), ORD ("ORD*") and UNMATCHED copies
// each document into its rule's folder.
//
// Measured: the routing pass itself (Routing_Code::RunRouting, the Run Routing button's
// countdown calls it), with the pauses the pass makes between documents; and the work per
// document without those pauses (pickup, recognition, matching and copy: GetRouteWork then
// ProcessImage). Peak memory of the process for each. The peer in the same run is a shell
// pipeline over the same files: zbarimg reads each file's barcode and cp copies it into the
// folder its prefix names. Each reports documents per minute.

#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchMustWork.h"
#include "BenchScannedPages.h"
#include "BenchSettings.h"
#include "platform/imaging/ImageFiles.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingPass.h"
#include "routing/engine/RoutingPickup.h"
#include "routing/engine/RoutingRecognition.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kDocuments = 500;

void drawCode39(QPainter& p, const std::string& text, QPoint at, int module)
{
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code39).setMargin(0).encode(text, 0, 0);
    for (int x = 0; x < m.width(); ++x)
        if (m.get(x, 0)) p.fillRect(at.x() + x * module, at.y(), module, 110, Qt::black);
}

// The documents, written once: their files, and the barcode each carries ("" for none).
struct Documents
{
    QTemporaryDir dir;
    QString pages = dir.filePath(QStringLiteral("pages"));
    QStringList files;
    QStringList codes;
    bool ok = true;

    Documents()
    {
        QDir().mkpath(pages);
        for (int i = 0; i < kDocuments && ok; ++i) {
            BenchScannedPages::Random next{quint32(i)};
            const bool grey = i % 5 == 4;
            QImage img(1700, 2200, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
            img.fill(grey ? QColor(236, 236, 236) : QColor(Qt::white));
            QPainter p(&img);
            BenchScannedPages::drawTurnedTextLines(p, 1700, 2200, grey ? 1.5 : 0.0, next);
            const QString code = i % 10 == 9 ? QString()
                                             : QStringLiteral("%1-%2").arg(i % 2 ? QStringLiteral("ORD")
                                                                                 : QStringLiteral("INV"))
                                                   .arg(i, 4, 10, QLatin1Char('0'));
            if (!code.isEmpty()) {
                p.fillRect(180, 90, 900, 170, Qt::white);
                drawCode39(p, code.toStdString(), {200, 110}, 3);
            }
            if (grey) BenchScannedPages::drawSpecks(p, 1700, 2200, 400, next);
            p.end();
            PixImage page = PixImage::fromQImage(
                grey ? img : img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
            page.setResolution(200, 200);
            ImageFiles::SaveOptions o;
            o.compression = grey ? ImageFiles::TiffCompression::Lzw : ImageFiles::TiffCompression::G4;
            files << QDir(pages).filePath(QStringLiteral("doc%1.tif").arg(i, 4, 10, QLatin1Char('0')));
            codes << code;
            ok = ImageFiles::writePage(files.back(), page, {}, o);
        }
    }
};

Documents& documents()
{
    static Documents d;
    return d;
}

// The route's folders, made afresh for each run, and the settings that name them.
struct RouteRun
{
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("source"));
    QString targets = dir.filePath(QStringLiteral("targets"));
    std::unique_ptr<VelmoraSettings_Class> root;

    RouteRun()
    {
        for (const QString& f : {source, targets})
            QDir().mkpath(f);
        for (const QString& file : documents().files)
            QFile::copy(file, QDir(source).filePath(QFileInfo(file).fileName()));
        const auto rule = [&](const char* name, const char* keyword) {
            return "\r\n[Routing_Bench_" + QByteArray(name) + "]\r\nIncludeKeyWords=\"" + keyword +
                   "\"\r\nIncludeMinMatch=1\r\nTargetPath=\"" + QDir(targets).filePath(name).toUtf8() + "\"\r\n";
        };
        const QString data = dir.filePath(QStringLiteral("data"));
        root = BenchSettings::install(
            dir.path(), "\r\n[Routing]\r\nRoutingNames=\"Bench;_Default\"\r\nLastRoutingName=\"Bench\"\r\n\r\n"
                        "[Routing_Bench]\r\nSourcePath=\"" +
                            source.toUtf8() + "\"\r\nAuditPath=\"" + dir.filePath(QStringLiteral("audit")).toUtf8() +
                            "\"\r\nErrorPath=\"" + dir.filePath(QStringLiteral("errors")).toUtf8() +
                            "\"\r\nOutboundFaxesPath=\"\"\r\nRoutingType=0\r\nSeparatorType=3\r\n"
                            "HaltOnError=False\r\nPollingInterval=1\r\nBarcodeType=\"CODE 39\"\r\n"
                            "RoutingRules=\"INV;ORD;UNMATCHED\"\r\n" +
                            rule("INV", "INV*") + rule("ORD", "ORD*") + rule("UNMATCHED", ""));
        (void)data;
    }

    // Documents that reached each folder, and whether each went where its code says.
    bool allRouted() const
    {
        int placed = 0;
        const Documents& d = documents();
        for (int i = 0; i < d.files.size(); ++i) {
            const QString code = d.codes[i];
            const QString folder = code.isEmpty() ? QStringLiteral("UNMATCHED") : code.left(3);
            placed += QFile::exists(QDir(targets).filePath(folder + u'/' + QFileInfo(d.files[i]).fileName())) ? 1 : 0;
        }
        return placed == d.files.size();
    }
};

void report(benchmark::State& state, qint64 documentsDone, double seconds, double peakMb)
{
    state.counters["documents_per_minute"] = seconds > 0 ? documentsDone * 60.0 / seconds : 0;
    state.counters["peak_MB"] = peakMb;
}

// Routes the 500 documents afresh with route() for each iteration: documents per minute
// and the process's peak memory while it ran.
void routeAll(benchmark::State& state, const std::function<void()>& route)
{
    if (!documents().ok) return state.SkipWithError("the documents could not be written");
    BenchSettings::standAlone();
    qint64 done = 0;
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RouteRun run;
        RoutingState() = RoutingGlobals{};
        RoutingState().RoutingActive = true;
        BenchMemory::resetPeakResident();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        route();
        seconds += t.elapsed() / 1000.0;
        peak = std::max(peak, BenchMemory::peakResidentMegabytes());
        done += kDocuments;
        if (!run.allRouted()) state.SkipWithError("not every document reached its rule's folder");
    }
    report(state, done, seconds, peak);
}

// The pass as the countdown runs it, pauses included.
void BM_RoutingPass_500Documents(benchmark::State& state)
{
    routeAll(state, [] { Routing_Code::RunRouting(); });
}

// The work of each document without the pass's pauses: pickup, then recognition, matching
// and the copy.
void BM_RoutingWork_500Documents(benchmark::State& state)
{
    routeAll(state, [] {
        for (QString work = Routing_Code::GetRouteWork(); !work.isEmpty(); work = Routing_Code::GetRouteWork())
            MustWork(Routing_Code::ProcessImage(QDir(Routing_Code::RouteWorkFolder()).filePath(work)),
                     "Routing_Code::ProcessImage(QDir(Routing_Code::RouteWorkFolder()).fileP");
    });
}

// The peer: zbarimg reads each file, cp copies it into the folder of its prefix.
void BM_ZbarimgAndCp_500Documents(benchmark::State& state)
{
    if (!documents().ok) return state.SkipWithError("the documents could not be written");
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        return state.SkipWithError("zbarimg is not installed (zbar-tools)");
    const QString script = QStringLiteral(
        "cd \"$1\" && mkdir -p \"$2/INV\" \"$2/ORD\" \"$2/UNMATCHED\" && for f in *.tif; do "
        "c=$(zbarimg -q --raw -Sdisable -Scode39.enable \"$f\" 2>/dev/null | head -n1); "
        "case \"$c\" in INV*) d=INV;; ORD*) d=ORD;; *) d=UNMATCHED;; esac; cp \"$f\" \"$2/$d/\"; done");
    qint64 done = 0;
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        QElapsedTimer t;
        t.start();
        const int exit = QProcess::execute(QStringLiteral("/bin/bash"),
                                           {QStringLiteral("-c"), script, QStringLiteral("peer"),
                                            documents().pages, out.path()});
        seconds += t.elapsed() / 1000.0;
        done += kDocuments;
        if (exit != 0) state.SkipWithError("the pipeline failed");
        peak = std::max(peak, BenchMemory::maxRssMegabytes(RUSAGE_CHILDREN));
        // How many documents the pipeline put into another folder than their code names.
        int misplaced = 0;
        const Documents& d = documents();
        for (int i = 0; i < d.files.size(); ++i) {
            const QString folder = d.codes[i].isEmpty() ? QStringLiteral("UNMATCHED") : d.codes[i].left(3);
            misplaced += QFile::exists(QDir(out.path()).filePath(folder + u'/' + QFileInfo(d.files[i]).fileName()))
                             ? 0
                             : 1;
        }
        state.counters["misplaced"] = misplaced;
    }
    report(state, done, seconds, peak);
}

BENCHMARK(BM_RoutingPass_500Documents)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RoutingWork_500Documents)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ZbarimgAndCp_500Documents)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
