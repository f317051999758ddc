// PDF import: pages rendered at the resolution their scan was made at, bilevel scans
// kept bilevel, the import resolution honoured, and damaged files refused without
// touching the TIFF.

#include "capture/Image_Code_SystemTiff.h"
#include "capture/PDF_Code_PdfToTiff.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImport.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"
#include "support/StateWait.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {
// A scan-like image: a white page with dark text lines (and colour when asked).
QImage scan(int width, int height, bool colour)
{
    // Bars start at a tenth of the height and repeat each thirtieth of it: for 2339 pixels, from y
    // = 233 in steps of 77, each 2339 / 120 + 1 = 20 pixels high. The height must be at least 30,
    // since the integer step height / 30 would otherwise be 0 and the loop would not advance.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = height / 10; y < height * 9 / 10; y += height / 30)
        painter.fillRect(width / 10, y, width * 8 / 10, height / 120 + 1,
                         colour ? QColor(200, 20, 20) : Qt::black);
    // Painting ends before the image is converted or returned, so no painter is active on it when
    // it is copied.
    painter.end();
    // ThresholdDither maps each pixel to black or white by its brightness and adds no dot pattern,
    // which keeps the bars solid at 1 bit per pixel.
    return colour ? image : image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// The image doubles as the switch for what writePdf draws: a null QImage gives a text page. A page
// listed with just an image falls back to A4, where 1654 x 2339 pixels amount to 200 dpi.
struct PdfPage
{
    QImage image; // drawn over the whole page; none: a page of text only
    QPageSize size = QPageSize(QPageSize::A4);
};

// A PDF as scanners write them: each page one image in its scan's form (CCITT G4 for
// bilevel pages), made from a TIFF by libtiff's tiff2pdf.
void writeScanPdf(const QString& path, const QString& tiffPath, const QList<PixImage>& pages)
{
    // One control writes the whole TIFF page by page; the file must be complete before tiff2pdf
    // reads it.
    ImageControl writer;
    writer.setSaveFileName(tiffPath);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        writer.assignImage(pages[i]);
        // The compression is chosen per page by depth, because the bilevel setting suits 1-bit
        // data and the colour pages need LZW.
        writer.setTiffCompression(pages[i].bitsPerPixel() == 1 ? ImageControl::kTiffBilevel
                                                               : ImageControl::kTiffLzw);
        // The first page starts the file and the later ones are added to it, so two pages give
        // append off, then on.
        writer.setAppendOnSave(i > 0);
        ASSERT_TRUE(writer.save());
    }
    QProcess tiff2pdf;
    tiff2pdf.start(QStringLiteral("tiff2pdf"), {QStringLiteral("-o"), path, tiffPath});
    // The wait is also false when the program cannot be started, hence the hint about the package
    // to install.
    ASSERT_TRUE(tiff2pdf.waitForFinished(60000)) << "tiff2pdf (libtiff-tools) is needed";
    ASSERT_EQ(tiff2pdf.exitCode(), 0) << tiff2pdf.readAllStandardError().toStdString();
}

PixImage scanPage(int width, int height, bool colour, double dpi)
{
    PixImage page = PixImage::fromQImage(scan(width, height, colour));
    // The resolution goes with the pixels into the TIFF, and tiff2pdf derives the paper size from
    // both: 1654 pixels at 200 dpi make a page 8.27 inches wide.
    page.setResolution(dpi, dpi);
    return page;
}

// A PDF drawn by Qt: images are stored as colour JPEG, text as text.
void writePdf(const QString& path, const QList<PdfPage>& pages)
{
    QPdfWriter writer(path);
    // At 72 dpi one drawing unit is one point, so the rectangle taken from the page size in points
    // covers the sheet exactly.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page exists as soon as the painter opens the writer, so its size must be set
    // before that. The list must not be empty, as first() needs an element.
    writer.setPageSize(pages.first().size);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // A new size applies to pages begun after it, so it is set before newPage().
            writer.setPageSize(pages[i].size);
            writer.newPage();
        }
        const QRectF full(QPointF(0, 0), pages[i].size.size(QPageSize::Point));
        if (pages[i].image.isNull())
            painter.drawText(full.adjusted(72, 72, -72, -72), QStringLiteral("A page of text only."));
        else
            painter.drawImage(full, pages[i].image);
    }
}

// Drives ConvertPdfToTiff end to end: a test builds a PDF in the temporary folder, converts it,
// and reads depth, resolution and size back from the TIFF with page().
class PdfToTiffTest : public CaptureSettingsTest
{
protected:
    struct Shape
    {
        int bits;
        double dpi;
        int width, height;
    };
    // The page number n counts from 1. Each call loads the page into a fresh control, so nothing
    // carries over from a page read before; a failed load is reported but still returns a Shape.
    Shape page(const QString& tiff, int n)
    {
        ImageControl c;
        EXPECT_TRUE(c.load(tiff, n)) << c.lastError().toStdString();
        return {c.bitsPerPixel(), c.xResolution(), c.width(), c.height()};
    }
};
} // namespace

TEST_F(PdfToTiffTest, PagesComeAtTheirScanResolutionAndBilevelScansStayBilevel)
{
    const QString pdf = tmp.file(QStringLiteral("two.pdf"));
    // Both scans are A4 (1654 / 200 and 1240 / 150 are both about 8.27 inches), so the paper size
    // cannot tell them apart and each page's resolution has to come from its own image.
    writeScanPdf(pdf, tmp.file(QStringLiteral("scanned.tif")),
                 {scanPage(1654, 2339, false, 200), scanPage(1240, 1754, true, 150)});
    const QString tiff = tmp.file(QStringLiteral("two.tif"));
    MsgBoxRecorder boxes;
    ASSERT_TRUE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 0));
    EXPECT_TRUE(boxes.requests().isEmpty());
    ASSERT_EQ(TiffFile::pageCount(tiff), 2);
    const Shape first = page(tiff, 1), second = page(tiff, 2);
    EXPECT_EQ(first.bits, 1);
    EXPECT_EQ(first.dpi, 200);
    // One pixel of slack allows for rounding when the size in pixels passes through the PDF's page
    // size in points.
    EXPECT_NEAR(first.width, 1654, 1);
    EXPECT_NEAR(first.height, 2339, 1);
    EXPECT_EQ(second.bits, 24);
    EXPECT_EQ(second.dpi, 150);
    EXPECT_NEAR(second.width, 1240, 1);
    for (int n = 1; n <= 2; ++n) {
        QString software;
        EXPECT_TRUE(TiffFile::readTag(tiff, n, 305, &software));
        EXPECT_EQ(software, Image_Code::SoftwareTagText());
    }
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Pages converted: 2")));
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(PdfToTiffTest, TheImportResolutionWinsAndTextPagesComeAt200)
{
    const QString pdf = tmp.file(QStringLiteral("mixed.pdf"));
    writePdf(pdf, {{scan(1654, 2339, false)}, {QImage()}});
    const QString tiff = tmp.file(QStringLiteral("mixed.tif"));
    ASSERT_TRUE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 300));
    // The scan on page 1 fits 200 dpi, yet the 300 passed in decides: 8.27 inches x 300 gives
    // about 2480 pixels.
    EXPECT_EQ(page(tiff, 1).dpi, 300);
    EXPECT_NEAR(page(tiff, 1).width, 2480, 1);
    EXPECT_EQ(page(tiff, 2).dpi, 300);

    // Converting again onto the same TIFF with 0 as resolution must replace the 300 dpi pages,
    // which the 200 dpi of page 2 shows.
    ASSERT_TRUE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 0));
    EXPECT_EQ(page(tiff, 2).dpi, 200);
    EXPECT_EQ(page(tiff, 2).bits, 8) << "black text on white renders grey";
}

TEST_F(PdfToTiffTest, AnUnknownScanSizeUses200AndSaysSoOnEveryPage)
{
    const QString pdf = tmp.file(QStringLiteral("square.pdf"));
    const QPageSize square(QSizeF(5, 5), QPageSize::Inch);
    // 1000 pixels over 5 inches are really 200 dpi, so the fallback keeps the width at 1000, while
    // a square matches no known paper size.
    writePdf(pdf, {{scan(1000, 1000, false), square}, {scan(1000, 1000, false), square}});
    const QString tiff = tmp.file(QStringLiteral("square.tif"));
    MsgBoxRecorder boxes;
    ASSERT_TRUE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 0));
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(
        QStringLiteral("Unable to determine the resolution of the imported image! Using 200 dpi for now.")));
    EXPECT_EQ(page(tiff, 1).dpi, 200);
    EXPECT_EQ(page(tiff, 1).width, 1000);
    EXPECT_EQ(texts().filter(QStringLiteral("PDF_Code.ConvertPdfToTiff: Unable to determine")).size(), 1)
        << "pages after the first are also logged as errors";
}

TEST_F(PdfToTiffTest, ADamagedPdfLeavesTheTiffAsItWas)
{
    const QString tiff = tmp.write(QStringLiteral("keep.tif"), QByteArray("previous content"));
    const QString good = tmp.file(QStringLiteral("good.pdf"));
    writePdf(good, {{scan(1654, 2339, false)}});
    const QByteArray bytes = TempFolder::read(good);
    // Three kinds of damage: a header with no objects, a real PDF cut to its first third and so
    // without its end, and an empty file.
    for (const QByteArray& broken :
         {QByteArray("%PDF-1.4\nnothing here"), bytes.left(bytes.size() / 3), QByteArray()}) {
        const QString pdf = tmp.write(QStringLiteral("broken.pdf"), broken);
        MsgBoxRecorder boxes;
        EXPECT_FALSE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 0));
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_TRUE(
            boxes.requests()[0].prompt.startsWith(QStringLiteral("Unable to convert this PDF to TIF!")));
        // The old content is plain text, not a TIFF, so even a partly written output would change
        // it.
        EXPECT_EQ(TempFolder::read(tiff), QByteArray("previous content"));
    }
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(PdfToTiffTest, ConvertToTifTakesPdfFilesByTheirExtension)
{
    const QString pdf = tmp.file(QStringLiteral("in.pdf"));
    writePdf(pdf, {{scan(1654, 2339, false)}});
    ImageControl control;
    ASSERT_TRUE(Image_Code::ConvertToTif(pdf, tmp.file(QStringLiteral("in.tif")), 0, control));
    EXPECT_EQ(TiffFile::pageCount(tmp.file(QStringLiteral("in.tif"))), 1);
}

// A poster (100 inches square, all black) imported at 600 dpi would be 60000 x 60000
// pixels: it comes in at the largest resolution within the page limits, 1 bit deep, with
// its size on paper kept, and the log says so.
TEST_F(PdfToTiffTest, APosterPastThePageLimitsComesInAtALowerResolutionAndSaysSo)
{
    // 7200 points are 100 inches, which at 600 dpi gives the 60000 pixels a side named in the log
    // line.
    const QString pdf = tmp.write(QStringLiteral("poster.pdf"), PdfTestFiles::blackPoster(7200, 2000));
    const QString tiff = tmp.file(QStringLiteral("poster.tif"));
    DecodeWorker::Options limits = PdfImport::importOptions();
    // The time limit grows with the slowness of the build, so a slow build does not fail on time
    // instead of size.
    limits.timeoutMs *= kBuildSlowness;
    const DecodeWorker::Options saved = PdfImport::Testing::setImportOptions(limits);
    // The guard puts the old options back even when an ASSERT leaves the test early; otherwise
    // later tests would run with the longer limit.
    const auto restore = qScopeGuard([&] { PdfImport::Testing::setImportOptions(saved); });
    MsgBoxRecorder boxes;
    ASSERT_TRUE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 600));
    EXPECT_TRUE(boxes.requests().isEmpty());
    ASSERT_EQ(TiffFile::pageCount(tiff), 1);
    const Shape poster = page(tiff, 1);
    EXPECT_EQ(poster.bits, 1);
    EXPECT_LT(poster.dpi, 600);
    EXPECT_GE(poster.dpi, 150);
    // The exact resolution is left open, but pixels and dpi must agree: at 250 dpi, say, both
    // sides would have to be 25000.
    EXPECT_EQ(poster.width, qRound(100 * poster.dpi));
    EXPECT_EQ(poster.height, qRound(100 * poster.dpi));
    // The expected line takes its dpi from the TIFF, so the log must name the resolution actually
    // stored.
    const QString note =
        QStringLiteral("%1: Page 1 is too large to render at 600 dpi (60000 x 60000 pixels); it "
                       "was rendered at %2 dpi")
            .arg(pdf)
            .arg(poster.dpi);
    EXPECT_TRUE(texts().contains(note)) << texts().join(u'\n').toStdString();
}
