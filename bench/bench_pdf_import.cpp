// Importing a 20-page PDF of 200 dpi Letter scans (16 bilevel G4 pages and 4 colour
// pages) into the system's TIFF form: the import as it runs, with the PDF read in the
// decode helper process, against the same reading and rendering done in the program's
// own process (the peer: what the helper costs).

#include "BenchMain.h"
#include "capture/PDF_Code_PdfToTiff.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageControl.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/pdf/PdfPages.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
PixImage scanPage(int index)
{
    QImage image(1700, 2200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int y = 200 + index; y < 2000; y += 40)
            painter.fillRect(170, y, 1360, 12, Qt::black);
        if (index % 5 == 4) painter.fillRect(300, 300, 900, 600, QColor(200, 60, 40));
    }
    PixImage page = PixImage::fromQImage(
        index % 5 == 4 ? image : image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    page.setResolution(200, 200);
    return page;
}

struct PdfImportBenchFiles
{
    QTemporaryDir dir;
    QString pdf;
    PdfImportBenchFiles()
    {
        const QString tiff = dir.filePath(QStringLiteral("pages.tif"));
        ImageControl writer;
        writer.setSaveFileName(tiff);
        for (int i = 0; i < 20; ++i) {
            const PixImage page = scanPage(i);
            writer.assignImage(page);
            writer.setTiffCompression(page.bitsPerPixel() == 1 ? ImageControl::kTiffBilevel
                                                               : ImageControl::kTiffJpeg);
            writer.setAppendOnSave(i > 0);
            writer.save();
        }
        pdf = dir.filePath(QStringLiteral("pages.pdf"));
        PdfImageWriter::writeTiff(tiff, pdf);
    }
};

const PdfImportBenchFiles& files()
{
    static PdfImportBenchFiles f;
    return f;
}

void BM_PdfImportInHelperProcess(benchmark::State& state)
{
    MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return int(MsgBoxResult::OK); });
    const QString out = files().dir.filePath(QStringLiteral("helper.tif"));
    for (auto _ : state)
        if (!PDF_Code::ConvertPdfToTiff(files().pdf, out, 0)) state.SkipWithError("the import failed");
}
BENCHMARK(BM_PdfImportInHelperProcess)->Unit(benchmark::kMillisecond);

// The peer: the same pages read, rendered and saved in this process.
void BM_PdfImportInProcessPeer(benchmark::State& state)
{
    const QString out = files().dir.filePath(QStringLiteral("inprocess.tif"));
    for (auto _ : state) {
        PdfPages pdf;
        if (!pdf.open(files().pdf)) state.SkipWithError("the PDF did not open");
        ImageControl control;
        control.setSaveFileName(out);
        for (int page = 0; page < pdf.pageCount(); ++page) {
            PdfPages::PageImage image;
            const bool scanned = pdf.largestImage(page, &image);
            PixImage rendered;
            if (!pdf.renderPage(page, 200, scanned && image.bilevel, &rendered))
                state.SkipWithError("a page did not render");
            control.assignImage(rendered);
            control.setTiffCompression(rendered.bitsPerPixel() == 1 ? ImageControl::kTiffBilevel
                                                                    : ImageControl::kTiffJpeg);
            control.setAppendOnSave(page > 0);
            control.save();
        }
    }
}
BENCHMARK(BM_PdfImportInProcessPeer)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
