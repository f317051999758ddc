// A TIFF of pages rendered from known text into a searchable PDF with the real OCR engine:
// poppler finds the recognised words whole where they are on the pages (straight and
// skewed, bilevel and colour), QtPdf reads and searches them; the job's settings decide
// which pages carry text, PDF/A and protection; a cancelled run leaves nothing; the flags
// of a job's file type.
#include "foundation/CancelFlags.h"
#include "foundation/StartupGlobals.h"
#include "output/PDF_Code_TiffToText.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCRGlobals.h"

#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/TestPages.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct SearchablePage
{
    int bits; // 1 or 24
    double skew;
};

// The pages as drawn: a TIFF of them and, per page, the drawn words.
QList<QList<OcrEngineTestPages::DrawnWord>> searchablePdfTiff(const QString& tiff,
                                                              const QList<SearchablePage>& pages)
{
    QList<QList<OcrEngineTestPages::DrawnWord>> drawn;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const SearchablePage& p = pages[i];
        const auto page =
            OcrEngineTestPages::render(OcrEngineTestPages::textLines(7, 5, unsigned(11 + i)),
                                       OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 11),
                                       p.bits == 1 ? 1 : 8, p.skew, QSize(2480, 0));
        PixImage image = page.image;
        if (p.bits == 24) {
            image =
                PixImage::fromQImage(TestPages::pixels(page.image).convertToFormat(QImage::Format_RGB888));
            image.setResolution(300, 300);
        }
        ImageFiles::SaveOptions options;
        options.compression =
            p.bits == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
        options.append = i > 0;
        EXPECT_TRUE(ImageFiles::writePage(tiff, image, {}, options));
        drawn.append(page.words);
    }
    return drawn;
}

// A page whose pixels are mostly black: too dark to read.
PixImage darkPage()
{
    QImage canvas(1200, 800, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter(&canvas).fillRect(0, 0, 160, 800, Qt::white); // 13 % white
    PixImage page = TestPages::page(canvas, 1, 300);
    return page;
}

class SearchablePdf : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        useSearchableJob("");
        Startup().SearchablePdfReady = false;
        Startup().PdfKeywords.clear();
        Startup().PdfBookmark.clear();
        Profiling().StopPolling = false;
    }
    void TearDown() override
    {
        PDF_Code::SetConversionProgress({});
        Cancel() = CancelFlags{};
        PLOCR_DLL::Reset();
        CaptureSettingsTest::TearDown();
    }
    // A job reading English with these keys, its dictionary in the program folder.
    void useSearchableJob(const QByteArray& keys)
    {
        QByteArray all = keys;
        for (const char* key : {"OCRDictionary=English", "AutoZone=True", "ProfileFileType=\"PDF\"",
                                "UseTextSearchablePDF=True"})
            if (!keys.contains(QByteArray(key).split('=').first() + '=')) all += QByteArray("\r\n") + key;
        useJob(all);
        programFolder.useFor(*root);
    }
    QStringList prompts() const { return boxes.prompts(); }

    OcrProgramFolder programFolder;
    MsgBoxRecorder boxes;
};

// Recognised words come back whole, within 4 points of where they are on the page image,
// on straight and skewed pages, bilevel and colour; QtPdf opens the file and finds them.
TEST_F(SearchablePdf, RecognisedWordsAreFoundWholeWhereTheyAreOnThePage)
{
    const QList<SearchablePage> pages = {{1, 0}, {1, 3.0}, {1, -2.0}, {24, 2.5}};
    const QString tiff = tmp.file(QStringLiteral("doc.tif"));
    const auto drawn = searchablePdfTiff(tiff, pages);
    const QString pdf = tmp.file(QStringLiteral("doc.pdf"));
    QList<int32_t> shown;
    PDF_Code::SetConversionProgress({[&](int32_t count, const QString& caption) {
                                         shown << -count;
                                         EXPECT_EQ(caption, PDF_Code::kPdfConversionCaption);
                                     },
                                     [&](int32_t page) { shown << page; }, [&] { shown << 0; }});
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    EXPECT_EQ(shown, (QList<int32_t>{-4, 1, 2, 3, 4, 0})) << "pages shown in order, then closed";
    EXPECT_TRUE(Startup().SearchablePdfReady);
    EXPECT_EQ(RequireUserSettings().LastPageProcessed(), 4);

    const PdfReadBack::Document read = PdfReadBack::read(pdf);
    ASSERT_EQ(read.pageSizes.size(), pages.size());
    EXPECT_NEAR(read.pageSizes[0].width(), 2480 * 72.0 / 300, 0.01);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<PdfReadBack::WordBox> found = PdfReadBack::wordBoxes(pdf, int(p));
        int whole = 0;
        for (const auto& word : drawn[p]) {
            const QPointF centre = word.centre * 72.0 / 300.0;
            for (const auto& f : found) {
                const QPointF d = f.box.center() - centre;
                if (f.text == word.text && std::hypot(d.x(), d.y()) <= 4.0) {
                    ++whole;
                    break;
                }
            }
        }
        EXPECT_GE(whole * 100, drawn[p].size() * 95) << "page " << p + 1 << ": " << whole << " of "
                                                     << drawn[p].size() << " words found whole in place";
        EXPECT_LE(found.size(), drawn[p].size() + 2) << "page " << p + 1 << ": no word is split";
        const QString qtText = PdfReadBack::qtPdfText(pdf, int(p));
        EXPECT_TRUE(qtText.contains(drawn[p][3].text)) << qtText.toStdString();
        EXPECT_GE(PdfReadBack::qtPdfSearchHits(pdf, int(p), drawn[p][6].text), 1) << "page " << p + 1;
    }
}

// Which pages carry text: only the first with OCRFirstPageOnly; a page too dark to read is
// an image only, with the message unless profile messages are suppressed; with
// QuestionablePagePercentage 0 and DiscardQuestionablePages no page is read. Every page is
// in the PDF.
TEST_F(SearchablePdf, JobSettingsDecideWhichPagesCarryText)
{
    const QString tiff = tmp.file(QStringLiteral("three.tif"));
    searchablePdfTiff(tiff, {{1, 0}, {1, 0}});
    ImageFiles::SaveOptions append;
    append.compression = ImageFiles::TiffCompression::G4;
    append.append = true;
    ASSERT_TRUE(ImageFiles::writePage(tiff, darkPage(), {}, append));
    const QString dark =
        QStringLiteral("Skipping OCR of page 3 because it is too dark! The page will still be "
                       "included in the text searchable pdf as an image only page.");
    const struct
    {
        const char* keys;
        QList<bool> text; // per page
        bool message;
    } cases[] = {
        {"SuppressProfileMessages=False", {true, true, false}, true},
        {"SuppressProfileMessages=True", {true, true, false}, false},
        {"OCRFirstPageOnly=True\r\nSuppressProfileMessages=False", {true, false, false}, false},
        {"DiscardQuestionablePages=True\r\nQuestionablePagePercentage=0", {false, false, false}, false},
    };
    for (const auto& c : cases) {
        useSearchableJob(c.keys);
        const qsizetype before = boxes.requests().size();
        const QString pdf = tmp.file(QStringLiteral("three.pdf"));
        QFile::remove(pdf);
        ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false)) << c.keys;
        const PdfReadBack::Document read = PdfReadBack::read(pdf);
        ASSERT_EQ(read.pageTexts.size(), 3) << c.keys;
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(!read.pageTexts[p].trimmed().isEmpty(), c.text[p]) << c.keys << " page " << p + 1;
        EXPECT_EQ(prompts().mid(before).contains(dark), c.message)
            << c.keys << prompts().join(u'|').toStdString();
    }
    // Image only: no page is read at all.
    const QString imageOnly = tmp.file(QStringLiteral("image.pdf"));
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, imageOnly, false, 0, false, false, false, false));
    for (const QString& text : PdfReadBack::read(imageOnly).pageTexts)
        EXPECT_TRUE(text.trimmed().isEmpty());
}

// The questionable-page rule of the job against the reject share of a page.
TEST(SearchablePdfRules, QuestionablePagesLoseTheirText)
{
    const struct
    {
        bool discard;
        int32_t percentage, chars, rejects;
        bool verify, discarded;
    } cases[] = {
        {true, 25, 100, 30, false, true},  {true, 25, 100, 30, true, true},
        {true, 25, 100, 25, false, true},  {true, 25, 100, 25, true, false},
        {true, 25, 100, 10, false, false}, {false, 25, 100, 90, false, false},
        {true, 0, 100, 0, false, false},   {true, 25, 0, 0, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDF_Code::DiscardsPageText(c.discard, c.percentage, c.chars, c.rejects, c.verify),
                  c.discarded)
            << c.percentage << " " << c.rejects << "/" << c.chars << " verify " << c.verify;
}

// The table's words for the text layer: entries with text up to the last line end, each
// by its own box; "..." was stored as a blank and is left out.
TEST(SearchablePdfRules, WordsOfTheTableUpToTheLastLineEnd)
{
    OCRWordTableRecord table;
    table.clearAndSize(10);
    const struct
    {
        const char* text;
        int left, top, width, height;
        const char* kind;
    } entries[] = {{"Invoice", 100, 50, 210, 40, "W"},
                   {" ", 320, 52, 30, 38, "W"},
                   {"4711", 360, 54, 120, 38, "L"},
                   {"Total", 100, 150, 150, 40, "Z"},
                   {"after", 300, 250, 90, 30, "W"}};
    for (const auto& e : entries) {
        const int32_t i = table.OCRWordCount++;
        table.OCRWordText[i] = QString::fromLatin1(e.text);
        table.OCRWordLeft[i] = QString::number(e.left);
        table.OCRWordTop[i] = QString::number(e.top);
        table.OCRWordWidth[i] = QString::number(e.width);
        table.OCRWordHeight[i] = QString::number(e.height);
        table.OCRWordKind[i] = QString::fromLatin1(e.kind);
    }
    const auto words = PDF_Code::PdfWordsOfTable(table);
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0].text, QStringLiteral("Invoice"));
    EXPECT_EQ(words[0].box, QRectF(100, 50, 210, 40));
    EXPECT_EQ(words[1].text, QStringLiteral("4711"));
    EXPECT_EQ(words[1].box, QRectF(360, 54, 120, 38)) << "each word by its own box, not the line's";
    EXPECT_EQ(words[2].text, QStringLiteral("Total"));
}

// PDF/A from the job: output intent and identification; protection is applied to a plain
// PDF but never to a PDF/A file (logged).
TEST_F(SearchablePdf, PdfAAndProtectionFromTheJob)
{
    const QString tiff = tmp.file(QStringLiteral("one.tif"));
    searchablePdfTiff(tiff, {{1, 0}});
    const struct
    {
        const char* keys;
        bool pdfA, encrypted;
    } cases[] = {
        {"UsePDFA=True", true, false},
        {"UsePDFA=True\r\nUsePDFProtection=True", true, false},
        {"UsePDFProtection=True", false, true},
    };
    for (const auto& c : cases) {
        useSearchableJob(c.keys);
        const QString pdf = tmp.file(QStringLiteral("one.pdf"));
        QFile::remove(pdf);
        ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, c.pdfA, false, false, false)) << c.keys;
        const QByteArray bytes = TempFolder::read(pdf);
        EXPECT_EQ(bytes.contains("/GTS_PDFA1"), c.pdfA) << c.keys;
        EXPECT_EQ(PdfReadBack::identity(pdf).xmp.contains(QStringLiteral("<pdfaid:part>2</pdfaid:part>")),
                  c.pdfA)
            << c.keys;
        EXPECT_EQ(PdfReadBack::read(pdf).encrypted, c.encrypted) << c.keys;
        EXPECT_FALSE(PdfReadBack::read(pdf).pageTexts.value(0).trimmed().isEmpty()) << c.keys;
    }
}

// Cancel in the progress window stops the run: no PDF (an earlier file of that name
// stays as it was), the TIFF untouched, polling asked to stop.
TEST_F(SearchablePdf, CancelLeavesNoFileAndStopsPolling)
{
    const QString tiff = tmp.file(QStringLiteral("long.tif"));
    searchablePdfTiff(tiff, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}});
    const QByteArray tiffBytes = TempFolder::read(tiff);
    const QString pdf = tmp.write(QStringLiteral("long.pdf"), "%PDF-earlier");
    PDF_Code::SetConversionWorkers(1);
    PDF_Code::SetConversionProgress({{},
                                     [](int32_t page) {
                                         if (page == 1) Cancel().OCRAborted = Cancel().CancelOCR = true;
                                     },
                                     {}});
    EXPECT_FALSE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    PDF_Code::SetConversionWorkers(0);
    EXPECT_EQ(TempFolder::read(pdf), QByteArray("%PDF-earlier"));
    EXPECT_EQ(TempFolder::read(tiff), tiffBytes);
    EXPECT_TRUE(Profiling().StopPolling);
    EXPECT_FALSE(Cancel().OCRAborted) << "cleared for the next run";
    EXPECT_EQ(QDir(tmp.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("long.pdf")});
}

// A second conversion of the same document asks before reading it again: Yes keeps the
// earlier file, No makes it anew.
TEST_F(SearchablePdf, RecentPdfIsReusedOnlyWhenTheOperatorSaysSo)
{
    const QString tiff = tmp.file(QStringLiteral("again.tif"));
    searchablePdfTiff(tiff, {{1, 0}});
    const QString pdf = tmp.file(QStringLiteral("again.pdf"));
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    ASSERT_TRUE(Startup().SearchablePdfReady);
    QFile marked(pdf);
    ASSERT_TRUE(marked.open(QIODevice::Append));
    marked.write("%mark\n");
    marked.close();

    boxes.queueAnswer(MsgBoxResult::Yes);
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    EXPECT_EQ(prompts().last(), QStringLiteral("Reuse recently created PDF?"));
    EXPECT_TRUE(TempFolder::read(pdf).endsWith("%mark\n"));

    boxes.queueAnswer(MsgBoxResult::No);
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    EXPECT_FALSE(TempFolder::read(pdf).endsWith("%mark\n"));
    EXPECT_FALSE(PdfReadBack::read(pdf).pageTexts.value(0).trimmed().isEmpty());
}

TEST_F(SearchablePdf, OutputFormatFlagsOfTheJobsFileType)
{
    const struct
    {
        const char* keys;
        int32_t flags;
    } cases[] = {
        {"", PDF_Code::SearchablePdfFlag},
        {"UseTextSearchablePDF=False", PDF_Code::ImageOnlyPdfFlag},
        {"ProfileFileType=\"rtf\"", PDF_Code::RtfOutputFlag},
        {"ProfileFileType=\"TXT\"", PDF_Code::TextOutputFlag},
        {"ProfileFileType=\"XLS\"", PDF_Code::XlsOutputFlag},
        {"ProfileFileType=\"TIF\"", 0},
    };
    for (const auto& c : cases) {
        useSearchableJob(c.keys);
        EXPECT_EQ(Profile_Code::OutputFormatFlags(*root->CurrentJob()), c.flags) << c.keys;
    }
}
} // namespace
