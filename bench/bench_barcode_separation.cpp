// Separating a scanned batch by barcodes: 500 pages (200 dpi Letter, 1 bit, G4) in one TIFF,
// 50 documents each led by a separator sheet with a Code 39 "DOC-nnnn" and a decoy EAN on
// one page of each document. Separation reads every page through the decode helper (400 dpi,
// 1 bit, clean-up, the Code 39 mask) and delimits all 50 documents: on all cores and on one.
// The peer in the same run is zbar's own command (zbarimg) reading the same 500 pages of the
// same pages, every symbology: one process, and one process per core. Each reports pages
// per second.

#include "BenchMain.h"
#include "platform/imaging/ImageFiles.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeBatchReader.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kPages = 500;
constexpr int kDocuments = 50;

void drawCode(QPainter& p, ZXing::BarcodeFormat format, const std::string& text, QPoint at, int module)
{
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(format).setMargin(0).encode(text, 0, 0);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y)) p.fillRect(at.x() + x * module, at.y() + y * 120, module, 120, Qt::black);
}

QImage textCanvas()
{
    QImage img(1700, 2200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(28);
    p.setFont(f);
    for (int line = 0; line < 50; ++line)
        p.drawText(150, 300 + line * 36,
                   QStringLiteral("Line %1 of the letter, with words of every length and some numbers 0815.")
                       .arg(line));
    return img;
}

PixImage bilevel(const QImage& img)
{
    PixImage page = PixImage::fromQImage(img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    page.setResolution(200, 200);
    return page;
}

struct Batch
{
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("batch.tif"));
    QStringList pageFiles; // the same pages one file each, for zbarimg
    bool ok = true;
    Batch()
    {
        const QImage text = textCanvas();
        const PixImage plain = bilevel(text);
        QImage decoyCanvas = text;
        {
            QPainter p(&decoyCanvas);
            drawCode(p, ZXing::BarcodeFormat::EAN13, "4006381333931", {1000, 1950}, 3);
        }
        const PixImage decoy = bilevel(decoyCanvas);
        ImageFiles::SaveOptions o;
        o.compression = ImageFiles::TiffCompression::G4;
        for (int i = 0; i < kPages && ok; ++i) {
            const int inDocument = i % (kPages / kDocuments);
            PixImage page = plain;
            if (inDocument == 0) {
                QImage sheet = text;
                QPainter p(&sheet);
                drawCode(p, ZXing::BarcodeFormat::Code39,
                         QStringLiteral("DOC-%1")
                             .arg(i / (kPages / kDocuments) + 1, 4, 10, QLatin1Char('0'))
                             .toStdString(),
                         {200, 100}, 3);
                p.end();
                page = bilevel(sheet);
            } else if (inDocument == 4) {
                page = decoy;
            }
            o.append = i > 0;
            ok = ImageFiles::writePage(file, page, {}, o);
            pageFiles << dir.filePath(QStringLiteral("page%1.tif").arg(i + 1, 3, 10, QLatin1Char('0')));
            o.append = false;
            ok = ok && ImageFiles::writePage(pageFiles.back(), page, {}, o);
        }
    }
};

Batch& batch()
{
    static Batch b;
    return b;
}

void separate(benchmark::State& state, int threads)
{
    Batch& b = batch();
    if (!b.ok) {
        state.SkipWithError("the batch could not be written");
        return;
    }
    BCR_Code::SeparationSettings s;
    s.doc1.type = QStringLiteral("CODE 39");
    s.doc1.startsWith = QStringLiteral("DOC");
    s.doc1.fixedPageCount = 0;
    for (auto _ : state) {
        BarcodeBatchReader reader(b.file, BCR_Code::ReadRequestFor(s), threads);
        const std::vector<BCR_Code::SeparatedDocument> docs = BCR_Code::SeparateBatch(reader, s);
        if (docs.size() != size_t(kDocuments) ||
            docs.back().values.FoundBarcodeValue != QStringLiteral("DOC-0050"))
            state.SkipWithError("the batch did not separate into its 50 documents");
        state.counters["threads"] = reader.threads();
    }
    state.counters["pages_per_second"] =
        benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Separate500Pages_AllCores(benchmark::State& state)
{
    separate(state, 0);
}

void BM_Separate500Pages_OneCore(benchmark::State& state)
{
    separate(state, 1);
}

// The peer: zbarimg over the same 500 pages, each a G4 TIFF of its own (ImageMagick, which
// zbarimg reads through, refuses a 500-page file at its default resource limits): one
// process reading them in turn, and one process per core each reading its share.
void zbarimg(benchmark::State& state, int processes)
{
    Batch& b = batch();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (program.isEmpty()) {
        state.SkipWithError("zbarimg is not installed (zbar-tools)");
        return;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int k = 0; k < processes; ++k) {
            QStringList args = {QStringLiteral("-q"), QStringLiteral("--raw")};
            for (int i = k; i < b.pageFiles.size(); i += processes)
                args << b.pageFiles.at(i);
            running.push_back(std::make_unique<QProcess>());
            // ImageMagick spreads one image over every core by itself: one thread a process,
            // so that the processes are what uses the cores.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
            running.back()->setProcessEnvironment(env);
            // Its warnings (a line for every TIFF tag ImageMagick does not know) would fill the
            // unread pipe and stop it.
            running.back()->setStandardErrorFile(QProcess::nullDevice());
            running.back()->start(program, args);
        }
        qsizetype found = 0;
        for (auto& p : running) {
            p->waitForFinished(-1);
            found += p->readAllStandardOutput().count("DOC-");
        }
        if (found != kDocuments) state.SkipWithError("zbarimg did not find the 50 separator codes");
        state.counters["processes"] = processes;
    }
    state.counters["pages_per_second"] =
        benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Zbarimg500Pages_OneProcess(benchmark::State& state)
{
    zbarimg(state, 1);
}

void BM_Zbarimg500Pages_ProcessPerCore(benchmark::State& state)
{
    zbarimg(state, std::max(1, QThread::idealThreadCount()));
}
} // namespace

BENCHMARK(BM_Separate500Pages_AllCores)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Separate500Pages_OneCore)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Zbarimg500Pages_OneProcess)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Zbarimg500Pages_ProcessPerCore)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
