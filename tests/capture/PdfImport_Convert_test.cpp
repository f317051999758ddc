// PDF import through the helper process: files past the limits are refused with the
// reason and moved to the errors folder while the next file still converts, a page that
// cannot be rendered becomes a blank page, and pages come with the right pixels and
// depth (compared with poppler).

#include "capture/Image_Code_SystemTiff.h"
#include "capture/PDF_Code_PdfToTiff.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImport.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
// The import options are shared by the whole test program, so the fixture notes them when it is
// built, lets a test swap in its own limits, and puts them back afterwards. Tests then convert a
// PDF and read the pages back through tiffPage().
class PdfImportConvertTest : public CaptureSettingsTest
{
protected:
    // The options go back even when an ASSERT ended the test early, and before the base class
    // clears up.
    void TearDown() override
    {
        PdfImport::Testing::setImportOptions(m_saved);
        CaptureSettingsTest::TearDown();
    }
    // The import limits for this test (restored at its end).
    void useLimits(int timeoutMs, const QString& program = QString())
    {
        // Each call starts from the saved options, not the current ones, so a second call without
        // a program returns to the real helper.
        DecodeWorker::Options options = m_saved;
        options.timeoutMs = timeoutMs;
        options.program = program;
        PdfImport::Testing::setImportOptions(options);
    }
    QImage tiffPage(const QString& tiff, int page)
    {
        ImageControl c;
        EXPECT_TRUE(c.load(tiff, page)) << c.lastError().toStdString();
        // The depth is taken from the control, before the conversion to QImage, and kept in a
        // member beside the returned picture. It describes the page loaded last, so check it
        // before loading another.
        bits = c.bitsPerPixel();
        return c.image().toQImage();
    }
    int bits = 0;

private:
    DecodeWorker::Options m_saved = PdfImport::importOptions();
};

// The margin is in points and the image in pixels: 36 points are 36 / 72 x 200 = 100 pixels,
// doubled to 200 for both sides, which leaves a fax of 1500 x 2000 on the 1700 x 2200 page.
PdfTestFiles::Page pdfImportFaxPage(QColor background = QColor(), double margin = 0)
{
    PdfTestFiles::Page page;
    page.background = background;
    page.faxMargin = margin;
    // A 200 dpi scan of a Letter page, drawn at its own size.
    const int frame = int(std::lround(margin / 72 * 200)) * 2;
    page.fax = PdfTestFiles::faxPage(1700 - frame, 2200 - frame);
    return page;
}
} // namespace

TEST_F(PdfImportConvertTest, AFileThatTakesTooLongOrKillsTheReaderGoesToTheErrorsFolderAndTheNextFileConverts)
{
    struct Case
    {
        const char* name;
        int timeoutMs;
        const char* program; // beside the test program; empty: the real helper
        const char* reason;
    };
    // The slow case uses the real helper with 100 ms, shown as 0.1 s in the message. The crash
    // case gets 20 seconds, so that the time limit does not end the helper before it aborts.
    const Case cases[] = {
        {"slow", 100, "", "was refused: reading it took longer than the time limit of 0.1 s"},
        {"crash", 20000, "decode_test_jobs", "was refused: the decoder stopped (aborted) while reading it"},
    };
    const QString errors = tmp.file(QStringLiteral("Errors"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program =
            *c.program ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(c.program)
                       : QString();
        useLimits(c.timeoutMs, program);
        const QString name = QStringLiteral("PdfImport-%1.pdf").arg(QLatin1String(c.name));
        // The file is written anew for each case because a refused PDF is moved away, and its own
        // name keeps the two apart in the errors folder.
        const QString pdf = tmp.write(name, PdfTestFiles::deepPageTree(20000));
        const QString tiff = tmp.file(QStringLiteral("out-%1.tif").arg(QLatin1String(c.name)));
        MsgBoxRecorder boxes;
        ImageControl control;
        EXPECT_FALSE(Image_Code::ConvertToTif(pdf, tiff, 0, control, 0, errors));
        ASSERT_EQ(boxes.requests().size(), 1);
        const QString prompt = boxes.requests()[0].prompt;
        EXPECT_TRUE(prompt.contains(pdf + QLatin1Char(' ') + QLatin1String(c.reason)))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("to Errors folder: ") + errors)) << prompt.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_TRUE(QFileInfo::exists(errors + QLatin1Char('/') + name));
        // A refused file must not leave a partial TIFF behind.
        EXPECT_FALSE(QFileInfo::exists(tiff));

        // The next file of the batch is read as usual.
        useLimits(20000);
        const QString good =
            tmp.write(QStringLiteral("PdfImport-good.pdf"), PdfTestFiles::document({pdfImportFaxPage()}));
        // The same control and output path are used again, so a refused file must not leave either
        // in a state that blocks the next one.
        EXPECT_TRUE(Image_Code::ConvertToTif(good, tiff, 0, control, 0, errors));
        EXPECT_EQ(TiffFile::pageCount(tiff), 1);
    }
}

TEST_F(PdfImportConvertTest, APageThatCannotBeRenderedBecomesABlankPageAndIsLogged)
{
    // The unreadable page stands between two good ones, so the page count and the position of the
    // blank page show that the pages after it keep their numbers.
    PdfTestFiles::Page broken;
    broken.unreadable = true;
    const QString pdf = tmp.write(QStringLiteral("PdfImport-one-bad-page.pdf"),
                                  PdfTestFiles::document({pdfImportFaxPage(), broken, pdfImportFaxPage()}));
    const QString tiff = tmp.file(QStringLiteral("three.tif"));
    MsgBoxRecorder boxes;
    ASSERT_TRUE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 200));
    EXPECT_TRUE(boxes.requests().isEmpty());
    ASSERT_EQ(TiffFile::pageCount(tiff), 3);
    // Page 2 is loaded last, so the depth checked below is that of the blank page.
    const QImage first = tiffPage(tiff, 1), blank = tiffPage(tiff, 2);
    EXPECT_EQ(blank.size(), first.size()) << "the blank page takes its neighbour's size";
    EXPECT_EQ(bits, 1);
    // The point lies a quarter of the way across and down a 1700 x 2200 page. The grey conversion
    // turns the 1-bit page's white into a plain colour value to compare.
    EXPECT_EQ(blank.convertToFormat(QImage::Format_Grayscale8).pixelColor(425, 550), QColor(Qt::white));
    EXPECT_EQ(
        texts().filter(QStringLiteral("Page 2 of ") + pdf + QStringLiteral(" cannot be rendered")).size(), 1);
    EXPECT_EQ(texts().filter(QStringLiteral("it is imported as a blank page")).size(), 1);
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Pages converted: 3")));
}

TEST_F(PdfImportConvertTest, ScannedPagesComeWithThePixelsAndDepthOfWhatIsDrawn)
{
    struct Case
    {
        const char* name;
        PdfTestFiles::Page page;
        int bits;
    };
    // The expected depth is the smallest that holds what is drawn: 1 bit for black and white, even
    // with a white background painted, 8 for grey and 24 for colour.
    const Case cases[] = {
        {"scanned fax page", pdfImportFaxPage(), 1},
        {"fax over a coloured background", pdfImportFaxPage(QColor(120, 200, 90), 36), 24},
        {"fax over white", pdfImportFaxPage(QColor(Qt::white), 36), 1},
        {"fax over grey", pdfImportFaxPage(QColor(110, 110, 110), 36), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same page is used twice so that the depth and pixels are also checked on a page
        // after the first.
        const QString pdf = tmp.write(QStringLiteral("PdfImport-%1.pdf").arg(QLatin1String(c.name)),
                                      PdfTestFiles::document({c.page, c.page}));
        const QString tiff = tmp.file(QStringLiteral("scan.tif"));
        ASSERT_TRUE(PDF_Code::ConvertPdfToTiff(pdf, tiff, 200));
        ASSERT_EQ(TiffFile::pageCount(tiff), 2);
        for (int n = 1; n <= 2; ++n) {
            // This load also sets the depth checked next, so it has to come first.
            const QImage page = tiffPage(tiff, n);
            EXPECT_EQ(bits, c.bits);
            // Letter is 8.5 x 11 inches, which at 200 dpi gives 1700 x 2200.
            EXPECT_EQ(page.size(), QSize(1700, 2200));
            // Poppler's page index starts at 0 and the TIFF's page number at 1.
            const QImage reference = PdfTestFiles::popplerRender(pdf, n - 1, 200);
            EXPECT_LT(PdfTestFiles::differingShare(page, reference, 72), 0.005);
        }
    }
}
