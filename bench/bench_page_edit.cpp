// The main window's page-editing commands on a 500-page G4 document of 300 dpi A4
// bilevel pages with text-like lines, each turned by 0.4 to 2.5 degrees and sprinkled
// with specks: Deskew All and Despeckle Fine All over all documents ("&All Docs" to the
// range question), Delete Pages of pages 201 to 250 (through the Select Pages window),
// and Reverse Pages over all pages. Each command runs once on a freshly loaded document,
// through the window's own handlers, with the questions answered as a user would.
// Deskew and Despeckle report pages per second; Delete and Reverse their time, and
// file_op_ms, the time of the file operation under them (TiffFile::writePages writing the
// same pages in the same order, into another file) in the same run as their peer. Each
// reports peak_MB, the peak resident size of this process during the command, and
// process_cpu_s, the CPU time of all its threads (the separator search after a command
// decodes pages on worker threads, VELMORA_CONVERT_WORKERS of them when set).

#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchPages.h"
#include "BenchScannedPages.h"
#include "BenchSettings.h"

#include "capture/Image_Code_SystemTiff.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/SelectPages_Form.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {
constexpr int kPages = 500;
constexpr int kDeleteFirst = 201, kDeleteLast = 250;
constexpr int kDistinctPages = 8;

// Page seed: text lines turned by 0.4 to 2.5 degrees either way, and 300 specks of one or
// two pixels; rows of 1 = black as libtiff takes them for a white-is-zero page.
std::vector<uint8_t> skewedPage(int seed)
{
    const int width = int(BenchPages::kWidth), height = int(BenchPages::kHeight);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BenchScannedPages::Random next{quint32(seed)};
    const double degrees = (0.4 + 0.3 * seed) * (seed % 2 ? -1 : 1);
    BenchScannedPages::drawTurnedTextLines(painter, width, height, degrees, next);
    BenchScannedPages::drawSpecks(painter, width, height, 300, next);
    painter.end();
    const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    const bool oneIsBlack = qGray(mono.color(1)) < qGray(mono.color(0));
    const size_t stride = (BenchPages::kWidth + 7) / 8;
    std::vector<uint8_t> bits(stride * BenchPages::kHeight);
    for (int y = 0; y < height; ++y) {
        const uchar* row = mono.constScanLine(y);
        for (size_t i = 0; i < stride; ++i)
            bits[size_t(y) * stride + i] = oneIsBlack ? row[i] : uchar(~row[i]);
    }
    return bits;
}

// The document with the system's Software and DateTime tags, so that a load copies it
// as it is instead of converting it page by page.
void writeDocument(const QString& path)
{
    std::vector<std::vector<uint8_t>> distinct;
    for (int s = 0; s < kDistinctPages; ++s)
        distinct.push_back(skewedPage(s));
    const QByteArray software = Image_Code::SoftwareTagText().toLatin1();
    const size_t stride = (BenchPages::kWidth + 7) / 8;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    for (int p = 0; p < kPages; ++p) {
        BenchPages::setPageTags(t);
        TIFFSetField(t, TIFFTAG_SOFTWARE, software.constData());
        TIFFSetField(t, TIFFTAG_DATETIME, "2024/01/02 03:04:05");
        const auto& bits = distinct[size_t(p) % distinct.size()];
        for (uint32_t row = 0; row < BenchPages::kHeight; ++row)
            TIFFWriteScanline(t, const_cast<uint8_t*>(bits.data() + row * stride), row, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

// Settings in a temporary data folder, the main window in stand-alone mode, and the
// modal windows answered: "&All Docs" to the range question, pages 201 to 250 to Select
// Pages.
struct Fixture
{
    QTemporaryDir dir;
    QString document = dir.filePath(QStringLiteral("document.tif"));
    std::unique_ptr<VelmoraSettings_Class> root;
    std::unique_ptr<Main_Form> form;
    int rangeQuestions = 0;
    int selectWindows = 0;

    Fixture()
    {
        writeDocument(document);
        root = BenchSettings::install(dir.path());
        BenchSettings::standAlone();
        MsgBoxTesting::setModalHook([this](QWidget& window) { return answer(window); });
        form = std::make_unique<Main_Form>();
        form->show();
    }
    ~Fixture()
    {
        form.reset();
        MsgBoxTesting::setModalHook({});
        InstallSettings(nullptr);
    }

    int answer(QWidget& window)
    {
        if (auto* question = qobject_cast<CustomMsgBox2_Dialog*>(&window)) {
            ++rangeQuestions;
            question->cmdButton[2]->click(); // &All Docs
            return question->result();
        }
        if (auto* select = qobject_cast<SelectPages_Form*>(&window)) {
            ++selectWindows;
            select->FirstPage_UpDown->setValue(kDeleteFirst);
            select->LastPage_UpDown->setValue(kDeleteLast);
            select->OK_Button->click();
            return select->result();
        }
        return int(QDialog::Rejected);
    }

    // The benchmark document loaded afresh as the working document, page 1 in view.
    bool load()
    {
        form->gxLoadImageFile(document, QString(), 1, false, true);
        return form->isDocumentLoaded() && ImageFiles::pageCount(form->doc.mcFileName) == kPages;
    }
};

// User and system CPU seconds of every thread of this process so far.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Kept to the end of the process: the window must not outlive the application object in
// a static destructor.
Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

// Runs one command once on a freshly loaded document; the load is not timed. The
// working file must have changed and hold expectedPages pages afterwards.
void timeCommand(benchmark::State& state, void (Main_Form::*command)(), int expectedPages, bool perPage)
{
    Fixture& f = fixture();
    if (!f.load()) {
        state.SkipWithError("the document was not loaded");
        return;
    }
    const QByteArray before = fileHash(f.form->doc.mcFileName);
    f.rangeQuestions = f.selectWindows = 0;
    double seconds = 0;
    BenchMemory::resetPeakResident();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        (f.form.get()->*command)();
        seconds = timer.elapsed() / 1000.0;
    }
    state.counters["process_cpu_s"] = processCpuSeconds() - cpuBefore;
    const int pages = ImageFiles::pageCount(f.form->doc.mcFileName);
    if (pages != expectedPages)
        state.SkipWithError("the document does not have the expected number of pages");
    else if (fileHash(f.form->doc.mcFileName) == before)
        state.SkipWithError("the command left the document as it was");
    state.counters["peak_MB"] = BenchMemory::peakResidentMegabytes();
    state.counters["pages"] = pages;
    state.counters["range_questions"] = f.rangeQuestions;
    state.counters["select_windows"] = f.selectWindows;
    if (perPage && seconds > 0) state.counters["pages_per_s"] = kPages / seconds;
}

void BM_DeskewAll(benchmark::State& state)
{
    timeCommand(state, &Main_Form::mnuDeskewAll_Click, kPages, true);
}

void BM_DespeckleFineAll(benchmark::State& state)
{
    timeCommand(state, &Main_Form::mnuDespeckleAll_Click, kPages, true);
}

// The file operation under a command: the pages in the order the command leaves them,
// written from the benchmark document into another file; milliseconds.
double fileOperationMs(const QList<int>& order)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath(QStringLiteral("file-op.tif"));
    QElapsedTimer timer;
    timer.start();
    const bool written = TiffFile::writePages(f.document, order, out);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QFile::remove(out);
    return written ? ms : -1;
}

void BM_DeletePages201To250(benchmark::State& state)
{
    timeCommand(state, &Main_Form::mnuDeletePages_Click, kPages - (kDeleteLast - kDeleteFirst + 1), false);
    QList<int> kept;
    for (int p = 1; p <= kPages; ++p)
        if (p < kDeleteFirst || p > kDeleteLast) kept << p;
    state.counters["file_op_ms"] = fileOperationMs(kept);
}

void BM_ReversePages(benchmark::State& state)
{
    timeCommand(state, &Main_Form::mnuReversePages_Click, kPages, false);
    QList<int> reversed;
    for (int p = kPages; p >= 1; --p)
        reversed << p;
    state.counters["file_op_ms"] = fileOperationMs(reversed);
}
} // namespace

BENCHMARK(BM_DeskewAll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_DespeckleFineAll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_DeletePages201To250)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReversePages)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Nothing of the user's: settings, data and temporary files under a fresh folder.
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
        qputenv(name, home.path().toUtf8());
    return RunBenchmarks(argc, argv);
}
