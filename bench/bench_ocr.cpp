// OCR of 50 A4 pages of text at 300 dpi (several fonts and sizes, bilevel and grey, some
// turned up to 3 degrees): our engine on all cores and on one, against the `tesseract`
// command (Debian's tesseract-ocr, same language data) on the same pages in the same run,
// one process reading every page and one process per core. Each reports pages per second
// and word recall (words found / words drawn, counted per page by text); the summary at
// the end gives the ratios. The command finds no text on some of the pages turned by 2-3
// degrees and is quick about it, so words found per second are given beside pages per
// second.
//
// Memory: our runs read each page from its file on the worker (as the program's page OCR
// does), and report the peak resident size of the run (peak_MB); the command's runs report
// the largest peak of one process and the sum of the processes' peaks (they run at once).

#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchMustWork.h"
#include "BenchTextPages.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrEnginePool.h"
#include "platform/ocr/OcrPageRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

namespace {

constexpr int kPages = 50;

struct BenchPage
{
    QString file;      // the page as a TIFF, read by our runs and by the command
    QStringList words; // drawn
};

struct Fixture
{
    QTemporaryDir dir;
    std::vector<BenchPage> pages;
    bool ok = false;
};

BenchPage makePage(int p, const QString& folder)
{
    BenchPage page;
    const QImage drawn = BenchTextPages::draw(p, &page.words);
    const bool bilevel = p % 2 == 0;
    PixImage image =
        PixImage::fromQImage(bilevel ? drawn.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                     : drawn.convertToFormat(QImage::Format_Grayscale8));
    image.setResolution(300, 300);
    page.file = QDir(folder).filePath(QStringLiteral("page%1.tif").arg(p + 1, 2, 10, QLatin1Char('0')));
    ImageFiles::SaveOptions options;
    options.compression = bilevel ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
    MustWork(ImageFiles::writePage(page.file, image, {}, options),
             "ImageFiles::writePage(page.file, image, {}, options)");
    return page;
}

Fixture& fixture()
{
    static Fixture f;
    if (!f.ok && f.pages.empty()) {
        for (int p = 0; p < kPages; ++p)
            f.pages.push_back(makePage(p, f.dir.path()));
        f.ok = true;
        for (const BenchPage& page : f.pages)
            f.ok = f.ok && QFile::exists(page.file);
    }
    return f;
}

struct Figures
{
    double pagesPerSecond = 0;
    double recall = 0;
    double wordsPerSecond = 0; // words found: pages the command reads as empty take it little time
    int workers = 0;
    double peakMegabytes = 0;    // ours: the run's peak; the command: its largest process
    double peakSumMegabytes = 0; // the command: its processes' peaks together
};
std::map<std::string, Figures> g_figures;

QStringList wordsOfText(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

void runOurs(benchmark::State& state, int workers)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    // The engines of all workers start before the clock, as they do in a running program.
    {
        std::vector<OcrEnginePool::Lease> warm;
        for (int i = 0; i < workers; ++i)
            warm.push_back(OcrEnginePool::instance().acquire(QStringLiteral("eng")));
    }
    QList<Ocr::PageResult> results;
    BenchMemory::resetPeakResident();
    const double atStart = BenchMemory::residentMegabytes();
    for (auto _ : state) {
        results = OcrPageRunner::recogniseAll(
            kPages,
            [&f](int i, PixImage* page, QString* error) {
                return ImageFiles::readPage(f.pages[size_t(i)].file, 1, page, nullptr, error);
            },
            QStringLiteral("eng"), Ocr::PageMode, workers);
    }
    state.counters["peak_MB"] = BenchMemory::peakResidentMegabytes();
    state.counters["rss_at_start_MB"] = atStart;
    BenchTextPages::Recall recall;
    for (int p = 0; p < kPages; ++p) {
        if (!results[p].ok) {
            state.SkipWithError(results[p].error.toStdString().c_str());
            return;
        }
        QStringList found;
        for (const Ocr::Word& w : Ocr::wordsOf(results[p].events))
            found << w.text;
        recall.add(f.pages[size_t(p)].words, found);
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["recall"] = recall.value();
    state.counters["words_found"] = double(recall.found);
    state.counters["workers"] = workers;
}

// The command: one process reading every page (its own list file), or one per core on
// a share of the pages. OMP_THREAD_LIMIT=1 as Tesseract's documentation advises for
// parallel runs; without it each process spreads over every core and all slow down.
bool runCommand(const QStringList& files, const QString& outBase, QString* error, double* peakMegabytes)
{
    QFile list(outBase + QStringLiteral(".list"));
    if (!list.open(QIODevice::WriteOnly)) return false;
    for (const QString& file : files)
        list.write(QFile::encodeName(file) + '\n');
    list.close();
    QProcess tess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tess.setProcessEnvironment(env);
    const QStringList arguments{list.fileName(),         outBase,
                                QStringLiteral("-l"),    QStringLiteral("eng"),
                                QStringLiteral("--dpi"), QStringLiteral("300")};
    // Under /usr/bin/time, which gives the process's peak resident size on the last line.
    const bool timed = QFile::exists(QStringLiteral("/usr/bin/time"));
    if (timed)
        tess.start(QStringLiteral("/usr/bin/time"),
                   QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("tesseract")} +
                       arguments);
    else
        tess.start(QStringLiteral("tesseract"), arguments);
    if (!tess.waitForStarted(10000)) {
        *error = QStringLiteral("tesseract does not start (install tesseract-ocr)");
        return false;
    }
    tess.waitForFinished(-1);
    const QByteArray stderrText = tess.readAllStandardError();
    if (tess.exitStatus() != QProcess::NormalExit || tess.exitCode() != 0) {
        *error = QString::fromLocal8Bit(stderrText).left(300);
        return false;
    }
    if (timed) *peakMegabytes = stderrText.trimmed().split('\n').last().trimmed().toDouble() / 1024.0;
    return true;
}

void runCommandOn(benchmark::State& state, int processes)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    QTemporaryDir out;
    std::vector<double> peaks;
    for (auto _ : state) {
        // Page i goes to process i % processes; each writes one text, pages split by form feeds.
        std::vector<QStringList> shares(static_cast<size_t>(processes));
        for (int p = 0; p < kPages; ++p)
            shares[size_t(p % processes)] << f.pages[size_t(p)].file;
        std::vector<std::thread> threads;
        std::vector<QString> errors(static_cast<size_t>(processes));
        peaks.assign(static_cast<size_t>(processes), 0.0);
        for (int i = 0; i < processes; ++i)
            threads.emplace_back([&, i]() {
                runCommand(shares[size_t(i)], out.filePath(QStringLiteral("out%1").arg(i)),
                           &errors[size_t(i)], &peaks[size_t(i)]);
            });
        for (std::thread& t : threads)
            t.join();
        for (const QString& e : errors)
            if (!e.isEmpty()) {
                state.SkipWithError(e.toStdString().c_str());
                return;
            }
    }
    BenchTextPages::Recall recall;
    for (int i = 0; i < processes; ++i) {
        QFile text(out.filePath(QStringLiteral("out%1.txt").arg(i)));
        if (!text.open(QIODevice::ReadOnly)) {
            state.SkipWithError("tesseract wrote no text");
            return;
        }
        const QStringList pageTexts = QString::fromUtf8(text.readAll()).split(QLatin1Char('\f'));
        for (int k = 0, p = i; p < kPages; ++k, p += processes)
            recall.add(f.pages[size_t(p)].words,
                       k < pageTexts.size() ? wordsOfText(pageTexts[k]) : QStringList());
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["recall"] = recall.value();
    state.counters["words_found"] = double(recall.found);
    state.counters["workers"] = processes;
    double largest = 0, sum = 0;
    for (double peak : peaks) {
        largest = std::max(largest, peak);
        sum += peak;
    }
    state.counters["peak_MB"] = largest;
    state.counters["peak_sum_MB"] = sum;
}

void BM_Ocr_AllCores(benchmark::State& state)
{
    runOurs(state, OcrPageRunner::defaultWorkers());
}
void BM_Ocr_OneCore(benchmark::State& state)
{
    runOurs(state, 1);
}
void BM_TesseractCommand_AllCores(benchmark::State& state)
{
    runCommandOn(state, OcrPageRunner::defaultWorkers());
}
void BM_TesseractCommand_OneCore(benchmark::State& state)
{
    runCommandOn(state, 1);
}

// Collects each run's figures for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            Figures fig;
            auto it = run.counters.find("pages_per_s");
            if (it != run.counters.end())
                fig.pagesPerSecond = double(kPages) / run.GetAdjustedRealTime() * 1000.0;
            auto r = run.counters.find("recall");
            if (r != run.counters.end()) fig.recall = r->second.value;
            auto found = run.counters.find("words_found");
            if (found != run.counters.end())
                fig.wordsPerSecond = found->second.value / run.GetAdjustedRealTime() * 1000.0;
            auto w = run.counters.find("workers");
            if (w != run.counters.end()) fig.workers = int(w->second.value);
            if (auto p = run.counters.find("peak_MB"); p != run.counters.end())
                fig.peakMegabytes = p->second.value;
            if (auto p = run.counters.find("peak_sum_MB"); p != run.counters.end())
                fig.peakSumMegabytes = p->second.value;
            g_figures[run.run_name.function_name] = fig;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// One run each: a run reads 50 pages and takes tens of seconds.
BENCHMARK(BM_Ocr_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TesseractCommand_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Ocr_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TesseractCommand_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto figure = [](const char* name) {
        auto it = g_figures.find(name);
        return it == g_figures.end() ? Figures{} : it->second;
    };
    std::printf("\nOCR of %d pages (pages per second, word recall):\n", kPages);
    for (const char* name : {"BM_Ocr_AllCores", "BM_TesseractCommand_AllCores", "BM_Ocr_OneCore",
                             "BM_TesseractCommand_OneCore"}) {
        const Figures f = figure(name);
        std::printf("  %-30s %2d worker(s)  %6.2f pages/s  recall %.4f  %7.1f words found/s  peak %6.1f MB",
                    name, f.workers, f.pagesPerSecond, f.recall, f.wordsPerSecond, f.peakMegabytes);
        if (f.peakSumMegabytes > 0) std::printf(" (all processes %.1f MB)", f.peakSumMegabytes);
        std::printf("\n");
    }
    const auto ratio = [&](const char* ours, const char* theirs) {
        const double t = figure(theirs).pagesPerSecond;
        return t > 0 ? figure(ours).pagesPerSecond / t : 0.0;
    };
    std::printf("  ours / tesseract command: all cores %.2fx, one core %.2fx\n",
                ratio("BM_Ocr_AllCores", "BM_TesseractCommand_AllCores"),
                ratio("BM_Ocr_OneCore", "BM_TesseractCommand_OneCore"));
    std::printf("  ours all cores / ours one core: %.2fx\n", ratio("BM_Ocr_AllCores", "BM_Ocr_OneCore"));
    const auto wordRatio = [&](const char* ours, const char* theirs) {
        const double t = figure(theirs).wordsPerSecond;
        return t > 0 ? figure(ours).wordsPerSecond / t : 0.0;
    };
    std::printf("  words found per second, ours / tesseract command: all cores %.2fx, one core %.2fx\n",
                wordRatio("BM_Ocr_AllCores", "BM_TesseractCommand_AllCores"),
                wordRatio("BM_Ocr_OneCore", "BM_TesseractCommand_OneCore"));
    OcrEnginePool::instance().clear();
    return 0;
}
