// A searchable PDF of 50 bilevel A4 pages of text at 300 dpi (several fonts and sizes, some
// turned up to 3 degrees), one multi-page G4 TIFF: our conversion (page OCR on the engine
// pool's workers, pages written in order) on all cores and on one, against the `ocrmypdf`
// command (Debian's ocrmypdf, which runs the same Tesseract with the same language data)
// on the same TIFF in the same run, with as many jobs. Both write a plain PDF (no PDF/A, no
// optimisation pass of ocrmypdf's). Each reports seconds per page, the output's size and
// word recall (the words extracted from the PDF / the words drawn, counted per page by
// text) twice: with QtPdf and with poppler's `pdftotext` (poppler-utils), which splits and
// joins words by their positions, so a text layer whose words it gives back split, run
// together or not at all scores lower there (given also for the straight pages alone, which
// both programs read alike, and as the share of the words it gives in the order drawn, which
// a text layer whose lines it cannot follow loses); the summary gives the ratios. The same
// pages once more with a scanned look (ink soaked in, grain, a dark threshold), on which the
// engine's word boxes run into their neighbours: there the summary also counts the words
// pdftotext gives back as two drawn words run together.

#include "BenchSettings.h"
#include "BenchTextPages.h"
#include "output/PDF_Code_TiffToText.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEnginePool.h"
#include "platform/ocr/OcrPageRunner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kPages = 50;

// The pages as drawn, or as a scanner gives them back: the ink soaked into the paper (a
// blur), grain, and a threshold a little on the dark side, so that letters thicken and
// touch and the engine's word boxes run past their ink.
enum class Look { Drawn, Scanned };

QImage scannedLook(const QImage& drawn, int p)
{
    QImage grey = drawn.convertToFormat(QImage::Format_Grayscale8);
    const QSize full = grey.size();
    grey = grey.scaled(full / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    quint32 state = 7919u * quint32(p + 1);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            state = state * 1103515245u + 12345u;
            const int grain = int((state >> 16) % 97u) - 48;
            row[x] = uchar(std::clamp(int(row[x]) + grain < 150 ? 0 : 255, 0, 255));
        }
    }
    return grey;
}

// One bilevel page of text; its words in *words.
PixImage makePage(int p, QStringList* words, Look look)
{
    QImage drawn = BenchTextPages::draw(p, words);
    if (look == Look::Scanned) drawn = scannedLook(drawn, p);
    PixImage page = PixImage::fromQImage(drawn.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    page.setResolution(300, 300);
    return page;
}

struct Fixture
{
    QTemporaryDir dir;
    QString tiff;
    QList<QStringList> words; // drawn, per page
    std::unique_ptr<VelmoraSettings_Class> root;
    bool ok = false;
};

Fixture& fixture(Look look = Look::Drawn)
{
    static Fixture fixtures[2];
    Fixture& f = fixtures[look == Look::Scanned ? 1 : 0];
    if (f.tiff.isEmpty()) {
        f.tiff = f.dir.filePath(QStringLiteral("pages.tif"));
        f.ok = true;
        for (int p = 0; p < kPages && f.ok; ++p) {
            QStringList words;
            const PixImage page = makePage(p, &words, look);
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p > 0;
            f.ok = ImageFiles::writePage(f.tiff, page, {}, options);
            f.words.append(words);
        }
        // A job reading English, its dictionary in the program folder.
        f.root =
            BenchSettings::install(f.dir.filePath(QStringLiteral("settings")),
                                   "OCRDictionary=English\r\nAutoZone=True\r\nProfileFileType=\"PDF\"\r\n"
                                   "UseTextSearchablePDF=True\r\nSuppressProfileMessages=True");
        BenchSettings::standAlone();
        const QString program = f.dir.filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        QFile dictionary(QDir(program).filePath(QStringLiteral("ENGLISH.WDC")));
        f.ok = f.ok && dictionary.open(QIODevice::WriteOnly) && dictionary.write("dictionary") > 0;
        dictionary.close();
        f.root->setApplicationPath(program);
    }
    return f;
}

struct Figures
{
    double secondsPerPage = 0;
    double recall = 0;
    double pdftotextRecall = 0;
    double pdftotextStraight = 0; // straight pages only
    double pdftotextInOrder = 0;  // words in the order drawn
    double pdftotextStraightInOrder = 0;
    double megabytes = 0;
    int workers = 0;
    double joined = -1; // pdftotext words that are two drawn words run together
};
std::map<std::string, Figures> g_figures;

// Words QtPdf extracts / words drawn, per page by text.
double recallOf(const QString& pdf, const QList<QStringList>& drawn)
{
    QPdfDocument doc;
    if (doc.load(pdf) != QPdfDocument::Error::None || doc.pageCount() != drawn.size()) return 0;
    BenchTextPages::Recall recall;
    for (int p = 0; p < doc.pageCount(); ++p)
        recall.add(drawn[p], doc.getAllText(p).text().split(QRegularExpression(QStringLiteral("\\s+")),
                                                            Qt::SkipEmptyParts));
    return recall.value();
}

// How many of the wanted words come, whole, in their order among the found ones (the
// longest common subsequence).
qint64 inOrder(const QStringList& wanted, const QStringList& found)
{
    std::vector<qint64> row(size_t(found.size()) + 1, 0);
    for (const QString& w : wanted) {
        qint64 diagonal = 0;
        for (qsizetype j = 1; j <= found.size(); ++j) {
            const qint64 above = row[size_t(j)];
            row[size_t(j)] = w == found[j - 1] ? diagonal + 1 : std::max(above, row[size_t(j - 1)]);
            diagonal = above;
        }
    }
    return row.back();
}

// pdftotext's word recall: words extracted / words drawn, per page by text (on every page,
// and on the straight ones only), and the share of the drawn words it gives in the order
// drawn (line by line); -1 when pdftotext is missing.
struct PdftotextRecall
{
    double words = -1;
    double straight = -1;
    double inOrder = -1;
    double straightInOrder = -1;
    double joined = -1; // words it gives that are two consecutive drawn words run together
};

PdftotextRecall pdftotextRecallOf(const QString& pdf, const QList<QStringList>& drawn)
{
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!extract.waitForStarted(10000)) return {};
    extract.waitForFinished(-1);
    // Pages end with a form feed.
    const QStringList pages = QString::fromUtf8(extract.readAllStandardOutput()).split(QLatin1Char('\f'));
    BenchTextPages::Recall all, straight;
    qint64 ordered = 0, total = 0, straightOrdered = 0, straightTotal = 0, joined = 0;
    for (qsizetype p = 0; p < drawn.size(); ++p) {
        const QStringList found =
            pages.value(p).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        all.add(drawn[p], found);
        QSet<QString> pairs;
        for (qsizetype i = 0; i + 1 < drawn[p].size(); ++i)
            pairs.insert(drawn[p][i] + drawn[p][i + 1]);
        for (const QString& word : found)
            joined += pairs.contains(word) ? 1 : 0;
        const qint64 kept = inOrder(drawn[p], found);
        if (BenchTextPages::degreesOf(int(p)) == 0) {
            straight.add(drawn[p], found);
            straightOrdered += kept;
            straightTotal += drawn[p].size();
        }
        ordered += kept;
        total += drawn[p].size();
    }
    return {all.value(), straight.value(), total ? double(ordered) / double(total) : 0.0,
            straightTotal ? double(straightOrdered) / double(straightTotal) : 0.0, double(joined)};
}

void report(benchmark::State& state, const QString& pdf, int workers, Look look)
{
    Fixture& f = fixture(look);
    state.counters["recall"] = recallOf(pdf, f.words);
    const PdftotextRecall extracted = pdftotextRecallOf(pdf, f.words);
    state.counters["pdftotext_recall"] = extracted.words;
    state.counters["pdftotext_straight"] = extracted.straight;
    state.counters["pdftotext_in_order"] = extracted.inOrder;
    state.counters["pdftotext_straight_in_order"] = extracted.straightInOrder;
    state.counters["pdftotext_joined"] = extracted.joined;
    state.counters["MB"] = double(QFileInfo(pdf).size()) / 1e6;
    state.counters["workers"] = workers;
}

void runOurs(benchmark::State& state, int workers, Look look = Look::Drawn)
{
    Fixture& f = fixture(look);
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
    PDF_Code::SetConversionWorkers(workers);
    const QString pdf = f.dir.filePath(QStringLiteral("ours.pdf"));
    for (auto _ : state) {
        QFile::remove(pdf);
        Startup().SearchablePdfReady = false;
        if (!PDF_Code::ConvertTiffToPdf(f.tiff, pdf, true, 0, false, false, false, false)) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    PDF_Code::SetConversionWorkers(0);
    report(state, pdf, workers, look);
}

void runOcrmypdf(benchmark::State& state, int jobs, Look look = Look::Drawn)
{
    Fixture& f = fixture(look);
    if (!f.ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    const QString pdf = f.dir.filePath(QStringLiteral("ocrmypdf.pdf"));
    for (auto _ : state) {
        QFile::remove(pdf);
        QProcess command;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        command.setProcessEnvironment(env);
        command.start(QStringLiteral("ocrmypdf"),
                      {QStringLiteral("--output-type"), QStringLiteral("pdf"), QStringLiteral("--optimize"),
                       QStringLiteral("0"), QStringLiteral("-l"), QStringLiteral("eng"),
                       QStringLiteral("--jobs"), QString::number(jobs), QStringLiteral("--quiet"), f.tiff,
                       pdf});
        if (!command.waitForStarted(10000)) {
            state.SkipWithError("ocrmypdf does not start (install ocrmypdf)");
            return;
        }
        command.waitForFinished(-1);
        if (command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0) {
            state.SkipWithError(
                QString::fromLocal8Bit(command.readAllStandardError()).left(300).toStdString().c_str());
            return;
        }
    }
    report(state, pdf, jobs, look);
}

void BM_SearchablePdf_AllCores(benchmark::State& state)
{
    runOurs(state, OcrPageRunner::defaultWorkers());
}
void BM_SearchablePdf_OneCore(benchmark::State& state)
{
    runOurs(state, 1);
}
void BM_Ocrmypdf_AllCores(benchmark::State& state)
{
    runOcrmypdf(state, OcrPageRunner::defaultWorkers());
}
void BM_Ocrmypdf_OneCore(benchmark::State& state)
{
    runOcrmypdf(state, 1);
}
void BM_SearchablePdf_ScannedLook(benchmark::State& state)
{
    runOurs(state, OcrPageRunner::defaultWorkers(), Look::Scanned);
}
void BM_Ocrmypdf_ScannedLook(benchmark::State& state)
{
    runOcrmypdf(state, OcrPageRunner::defaultWorkers(), Look::Scanned);
}

class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            Figures fig;
            fig.secondsPerPage = run.GetAdjustedRealTime() / 1000.0 / kPages;
            if (auto it = run.counters.find("recall"); it != run.counters.end())
                fig.recall = it->second.value;
            if (auto it = run.counters.find("pdftotext_recall"); it != run.counters.end())
                fig.pdftotextRecall = it->second.value;
            if (auto it = run.counters.find("pdftotext_straight"); it != run.counters.end())
                fig.pdftotextStraight = it->second.value;
            if (auto it = run.counters.find("pdftotext_in_order"); it != run.counters.end())
                fig.pdftotextInOrder = it->second.value;
            if (auto it = run.counters.find("pdftotext_straight_in_order"); it != run.counters.end())
                fig.pdftotextStraightInOrder = it->second.value;
            if (auto it = run.counters.find("pdftotext_joined"); it != run.counters.end())
                fig.joined = it->second.value;
            if (auto it = run.counters.find("MB"); it != run.counters.end()) fig.megabytes = it->second.value;
            if (auto it = run.counters.find("workers"); it != run.counters.end())
                fig.workers = int(it->second.value);
            g_figures[run.run_name.function_name] = fig;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// One run each: a run reads 50 pages and takes tens of seconds.
BENCHMARK(BM_SearchablePdf_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Ocrmypdf_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SearchablePdf_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Ocrmypdf_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SearchablePdf_ScannedLook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Ocrmypdf_ScannedLook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
    std::printf(
        "\nSearchable PDF of %d bilevel 300 dpi pages, as drawn and with a scanned look (seconds per page, output size, word recall with "
        "QtPdf and with pdftotext):\n",
        kPages);
    for (const char* name : {"BM_SearchablePdf_AllCores", "BM_Ocrmypdf_AllCores", "BM_SearchablePdf_OneCore",
                             "BM_Ocrmypdf_OneCore", "BM_SearchablePdf_ScannedLook", "BM_Ocrmypdf_ScannedLook"}) {
        const Figures f = figure(name);
        if (f.workers == 0) {
            std::printf("  %-27s not run\n", name);
            continue;
        }
        std::printf("  %-27s %2d worker(s)  %6.3f s/page  %6.2f MB  recall %.4f  pdftotext recall ", name,
                    f.workers, f.secondsPerPage, f.megabytes, f.recall);
        if (f.pdftotextRecall < 0)
            std::printf("-- (install poppler-utils)\n");
        else
            std::printf("%.4f (straight pages %.4f); in order %.4f (straight pages %.4f); %.0f words run "
                        "together\n",
                        f.pdftotextRecall, f.pdftotextStraight, f.pdftotextInOrder,
                        f.pdftotextStraightInOrder, f.joined);
    }
    const auto ratio = [&](const char* ours, const char* theirs) {
        const double o = figure(ours).secondsPerPage;
        return o > 0 ? figure(theirs).secondsPerPage / o : 0.0;
    };
    std::printf("  ocrmypdf s/page / ours s/page: all cores %.2fx, one core %.2fx\n",
                ratio("BM_SearchablePdf_AllCores", "BM_Ocrmypdf_AllCores"),
                ratio("BM_SearchablePdf_OneCore", "BM_Ocrmypdf_OneCore"));
    // ocrmypdf's Tesseract reads some of the turned pages as empty, and quickly: words found
    // per second weigh that in.
    const auto wordRatio = [&](const char* ours, const char* theirs) {
        const Figures o = figure(ours), t = figure(theirs);
        return o.secondsPerPage > 0 && t.recall > 0
                   ? (o.recall / o.secondsPerPage) / (t.recall / t.secondsPerPage)
                   : 0.0;
    };
    std::printf("  words found per second, ours / ocrmypdf: all cores %.2fx, one core %.2fx\n",
                wordRatio("BM_SearchablePdf_AllCores", "BM_Ocrmypdf_AllCores"),
                wordRatio("BM_SearchablePdf_OneCore", "BM_Ocrmypdf_OneCore"));
    OcrEnginePool::instance().clear();
    InstallSettings(nullptr);
    fixture().root.reset();
    return 0;
}
