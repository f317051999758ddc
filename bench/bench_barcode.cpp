// Reading the barcodes of a 300 dpi Letter page (1 bit: a Code 39, a Code 128, a QR code,
// a patch T and lines of text) with the barcode control: through the decode helper, as
// outside pages are read, and in this process, as pages the program drew itself may be.
// The peer in the same run is zbar's own command (zbarimg) on the same page as a PNG file:
// zbar alone, without the second reader, the patch codes or the helper.

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "platform/barcode/BarcodeReader.h"
#include "platform/imaging/ImageFiles.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void drawCode(QPainter& p, ZXing::BarcodeFormat format, const std::string& text, QPoint at, int module,
              int barHeight)
{
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(format).setMargin(0).encode(text, 0, 0);
    const int rowHeight = m.height() <= 1 ? barHeight : module;
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                p.fillRect(at.x() + x * module, at.y() + y * rowHeight, module, rowHeight, Qt::black);
}

struct Fixture
{
    QTemporaryDir dir;
    QString png = dir.filePath(QStringLiteral("page.png"));
    PixImage page;
    Fixture()
    {
        QImage img(2550, 3300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        drawCode(p, ZXing::BarcodeFormat::Code39, "INV-2031-0042", {300, 500}, 4, 180);
        drawCode(p, ZXing::BarcodeFormat::Code128, "BATCH 0017 DOC 3", {1400, 500}, 4, 180);
        drawCode(p, ZXing::BarcodeFormat::QRCode, "https://example.org/doc?id=42", {2000, 2900}, 8, 0);
        // Patch T at the top edge: narrow 0.08 in, wide 0.20 in, 2.5 in long.
        int y = 120;
        for (int t : {24, 60, 24, 60}) {
            p.fillRect(900, y, 750, t, Qt::black);
            y += t + 24;
        }
        QFont f = p.font();
        f.setPixelSize(40);
        p.setFont(f);
        for (int line = 0; line < 40; ++line)
            p.drawText(300, 900 + line * 50,
                       QStringLiteral("Line %1 of the letter, with words of every length.").arg(line));
        p.end();
        page = PixImage::fromQImage(img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
        page.setResolution(300, 300);
        QByteArray bytes;
        ImageFiles::SaveOptions o;
        o.format = ImageFiles::Format::Png;
        if (ImageFiles::encodePage(page, o, &bytes)) {
            QFile out(png);
            if (out.open(QIODevice::WriteOnly)) out.write(bytes);
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void readWithControl(benchmark::State& state, bool inProcess)
{
    Fixture& f = fixture();
    BarcodeReader reader;
    BarcodeReader::Options o;
    o.inProcess = inProcess;
    reader.setOptions(o);
    reader.setImage(f.page);
    for (auto _ : state) {
        MustWork(reader.read(), "reader.read()");
        if (reader.count() != 4) state.SkipWithError("the control did not find the four codes");
    }
}

void BM_ReadPage_Helper(benchmark::State& state)
{
    readWithControl(state, false);
}

void BM_ReadPage_InProcess(benchmark::State& state)
{
    readWithControl(state, true);
}

// The peer: zbar's command on the same page, linear codes and QR.
void BM_ReadPage_Zbarimg(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        state.SkipWithError("zbarimg is not installed (zbar-tools)");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(zbarimg, {QStringLiteral("-q"), QStringLiteral("--raw"), f.png});
        p.waitForFinished(60000);
        if (p.readAllStandardOutput().count('\n') < 2) state.SkipWithError("zbarimg found too few codes");
    }
}
} // namespace

BENCHMARK(BM_ReadPage_Helper)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPage_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPage_Zbarimg)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
