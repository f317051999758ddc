// A TIFF of pages rendered from known text into a searchable PDF with the real OCR engine:
// poppler finds the recognised words whole where they are on the pages (straight and
// skewed, bilevel and colour), pdftotext gives back every word the OCR read, whole and in
// order, QtPdf reads and searches them; on scanned-looking pages the words with suspect
// characters keep their place and width; a page the engine fails on is named to the
// operator and stays in the PDF as an image; the job's settings decide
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
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Page.h"

#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/TestPages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineF>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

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

// The words pdftotext (poppler-utils, an extractor of its own) gives for a page, in its order.
QStringList pdftotextWords(const QString& pdf, int page)
{
    QProcess extract;
    const QString n = QString::number(page + 1);
    extract.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-enc"),
                   QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!extract.waitForStarted(10000)) {
        ADD_FAILURE() << "pdftotext does not start: scripts/install-deps installs poppler-utils";
        return {};
    }
    extract.waitForFinished(60000);
    return QString::fromUtf8(extract.readAllStandardOutput())
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// How many of the wanted words are found whole, in their order, among the found ones (the
// longest common subsequence).
int foundInOrder(const QStringList& wanted, const QStringList& found)
{
    std::vector<int> row(size_t(found.size()) + 1, 0);
    for (const QString& w : wanted) {
        int diagonal = 0;
        for (qsizetype j = 1; j <= found.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = w == found[j - 1] ? diagonal + 1 : std::max(above, row[size_t(j - 1)]);
            diagonal = above;
        }
    }
    return row.back();
}

// How many of the wanted words are among the found ones, each found word matched once.
int foundAnywhere(const QStringList& wanted, const QStringList& found)
{
    QHash<QString, int> left;
    for (const QString& f : found)
        ++left[f];
    int matched = 0;
    for (const QString& w : wanted)
        if (left.value(w) > 0) {
            --left[w];
            ++matched;
        }
    return matched;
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
                                     [&](int32_t page) {
                                         shown << page;
                                         // The recovery counter names the page being worked on.
                                         EXPECT_EQ(RequireUserSettings().LastPageProcessed(), page);
                                     },
                                     [&] { shown << 0; }});
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    EXPECT_EQ(shown, (QList<int32_t>{-4, 1, 2, 3, 4, 0})) << "pages shown in order, then closed";
    EXPECT_TRUE(Startup().SearchablePdfReady);
    EXPECT_EQ(RequireUserSettings().LastPageProcessed(), 0) << "no page is worked on once the PDF is written";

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

// Every word the OCR read on a straight page comes back from pdftotext whole, apart from
// its neighbours and in the order read, on pages of three fonts at three sizes, bold too.
TEST_F(SearchablePdf, PdftotextGivesBackEveryOcrWordWholeInOrder)
{
    const struct
    {
        const char* family;
        double points;
        bool bold;
    } fonts[] = {{"DejaVu Serif", 10, false},
                 {"DejaVu Sans", 12, false},
                 {"DejaVu Sans Mono", 11, false},
                 {"DejaVu Sans", 9, true}};
    const QString tiff = tmp.file(QStringLiteral("straight.tif"));
    int n = 0;
    for (const auto& f : fonts) {
        const auto page = OcrEngineTestPages::render(
            OcrEngineTestPages::textLines(16, 8, unsigned(70 + n)),
            OcrEngineTestPages::font(QString::fromLatin1(f.family), f.points, f.bold), 1, 0, QSize(2480, 0));
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        options.append = n++ > 0;
        ASSERT_TRUE(ImageFiles::writePage(tiff, page.image, {}, options));
    }
    // The OCR's own words, read as the conversion reads them.
    QList<OCR_Code::PageWords> read;
    OCR_Code::PageWordsOptions asStored;
    asStored.straighten = false;
    ASSERT_TRUE(OCR_Code::OCR_PagesToWordTables(tiff, 1, 0, &read, false, 0, asStored));
    ASSERT_EQ(read.size(), n);

    const QString pdf = tmp.file(QStringLiteral("straight.pdf"));
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    int ocrWords = 0, foundWords = 0;
    for (int p = 0; p < n; ++p) {
        QStringList ocr;
        for (const auto& word : PDF_Code::PdfWordsOfTable(read[p].table))
            ocr << word.text;
        ASSERT_GT(ocr.size(), 100) << "page " << p + 1;
        const QStringList extracted = pdftotextWords(pdf, p);
        const int found = foundInOrder(ocr, extracted);
        EXPECT_EQ(found, ocr.size()) << "page " << p + 1 << " (" << fonts[p].family << "): " << found
                                     << " of " << ocr.size()
                                     << " OCR words whole and in order\nOCR: " << ocr.join(u' ').toStdString()
                                     << "\npdftotext: " << extracted.join(u' ').toStdString();
        EXPECT_EQ(extracted.size(), ocr.size()) << "page " << p + 1 << ": nothing split or added";
        ocrWords += ocr.size();
        foundWords += found;
    }
    std::printf("pdftotext word recall of the OCR's words: %d of %d\n", foundWords, ocrWords);
}

// Scanned-looking pages (grain, specks, a slight turn) give the engine suspect characters,
// on which the word's width restarts: every word the OCR read with text still reaches the
// text layer, with a box as wide as the word's ink, and poppler reads each back whole,
// apart from its neighbours and in order.
TEST_F(SearchablePdf, SuspectWordsOfScannedPagesReachTheTextLayerWithTheirBoxes)
{
    const QString tiff = tmp.file(QStringLiteral("scanned.tif"));
    const int pageCount = 2;
    QList<QList<OcrEngineTestPages::DrawnWord>> drawn;
    for (int n = 0; n < pageCount; ++n) {
        const auto page =
            OcrEngineTestPages::render(OcrEngineTestPages::textLines(18, 8, unsigned(140 + n)),
                                       OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 9), 8,
                                       n == 0 ? 0.6 : -0.8, QSize(2480, 0));
        QImage grey = TestPages::pixels(page.image).convertToFormat(QImage::Format_Grayscale8);
        QRandomGenerator random(quint32(31 + n));
        for (int y = 0; y < grey.height(); ++y) {
            uchar* line = grey.scanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                line[x] = uchar(std::clamp(int(line[x]) + int(random.bounded(161)) - 80, 0, 255));
        }
        {
            QPainter painter(&grey);
            for (int i = 0; i < 3000; ++i) {
                const int size = 1 + int(random.bounded(3));
                painter.fillRect(int(random.bounded(grey.width())), int(random.bounded(grey.height())), size,
                                 size, Qt::black);
            }
        }
        PixImage scanned =
            PixImage::fromQImage(grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
        scanned.setResolution(300, 300);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        options.append = n > 0;
        ASSERT_TRUE(ImageFiles::writePage(tiff, scanned, {}, options));
        drawn.append(page.words);
    }
    QList<OCR_Code::PageWords> read;
    OCR_Code::PageWordsOptions asStored;
    asStored.straighten = false;
    ASSERT_TRUE(OCR_Code::OCR_PagesToWordTables(tiff, 1, 0, &read, false, 0, asStored));
    ASSERT_EQ(read.size(), pageCount);

    const QString pdf = tmp.file(QStringLiteral("scanned.pdf"));
    ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
    constexpr double kPoints = 72.0 / 300.0;
    for (int p = 0; p < pageCount; ++p) {
        SCOPED_TRACE(p + 1);
        // Every word the OCR read with text, up to the page's last line end.
        const OCRWordTableRecord& table = read[p].table;
        int last = 0;
        for (int32_t i = 1; i < table.OCRWordCount; ++i)
            if (table.OCRWordKind[i] == QLatin1String("L") || table.OCRWordKind[i] == QLatin1String("Z"))
                last = i;
        QStringList ocr;
        int withoutWidth = 0;
        for (int32_t i = 1; i <= last; ++i) {
            const QString text = table.OCRWordText[i].trimmed();
            if (text.isEmpty()) continue;
            ocr << text;
            if (table.OCRWordWidth[i].toInt() <= 0 || table.OCRWordHeight[i].toInt() <= 0) ++withoutWidth;
        }
        ASSERT_GT(ocr.size(), 100);
        EXPECT_EQ(withoutWidth, 0) << "of " << ocr.size() << " words read";

        const QList<PdfReadBack::WordBox> found = PdfReadBack::wordBoxes(pdf, p);
        QStringList extracted;
        for (const auto& f : found)
            extracted << f.text;
        // On a turned page the reader's line order follows the boxes' slant, so the words are
        // matched whatever their order.
        EXPECT_EQ(foundAnywhere(ocr, extracted), ocr.size())
            << "OCR: " << ocr.join(u' ').toStdString() << "\npoppler: " << extracted.join(u' ').toStdString();
        EXPECT_EQ(extracted.size(), ocr.size()) << "nothing run together or split";

        // A word read right lies where it is drawn, as wide as its ink.
        int placed = 0, misplaced = 0;
        for (const auto& word : drawn[p]) {
            // A word drawn twice on one line cannot tell which of its readings is which.
            const auto sameLine = [&](const auto& other) {
                return other.text == word.text &&
                       std::abs(other.centre.y() - word.centre.y()) < word.box.height();
            };
            if (std::count_if(drawn[p].begin(), drawn[p].end(), sameLine) > 1) continue;
            const QPointF centre = word.centre * kPoints;
            const PdfReadBack::WordBox* nearest = nullptr;
            for (const auto& f : found)
                if (f.text == word.text && (!nearest || QLineF(f.box.center(), centre).length() <
                                                            QLineF(nearest->box.center(), centre).length()))
                    nearest = &f;
            if (!nearest || std::abs(nearest->box.center().y() - centre.y()) > 6) continue;
            // The box covers most of the word's ink across and stands on its line (the
            // engine may give a character the box of a speck beside it, or a speck's place
            // to a letter, or end a word's box a letter short on a noisy page).
            const double width = word.box.width() * kPoints;
            const double overlap = std::min(nearest->box.right(), centre.x() + width / 2) -
                                   std::max(nearest->box.left(), centre.x() - width / 2);
            if (overlap >= 2.0 / 3.0 * width && nearest->box.width() <= 1.6 * width + 2)
                ++placed;
            else
                ++misplaced;
        }
        EXPECT_GT(placed, 100);
        EXPECT_EQ(misplaced, 0) << placed << " words where they are drawn";
    }
}

// A page the OCR engine fails to read is in the PDF as an image only, and the operator is
// told which page of which PDF has no text; an unattended run logs it instead. The
// conversion still writes the PDF with every page.
TEST_F(SearchablePdf, PagesTheEngineFailsOnAreNamedAndThePdfIsStillWritten)
{
    const QString tiff = tmp.file(QStringLiteral("receipts.tif"));
    searchablePdfTiff(tiff, {{1, 0}});
    ImageFiles::SaveOptions append;
    append.compression = ImageFiles::TiffCompression::G4;
    append.append = true;
    ASSERT_TRUE(ImageFiles::writePage(tiff, OcrEngineTestPages::unreadableStrip(), {}, append));
    ASSERT_TRUE(ImageFiles::writePage(tiff, OcrEngineTestPages::unreadableStrip(), {}, append));

    for (const bool unattended : {false, true}) {
        const QString pdf = tmp.file(unattended ? QStringLiteral("night.pdf") : QStringLiteral("day.pdf"));
        const QString message =
            QStringLiteral("Text recognition failed on pages 2 and 3 of ") + QFileInfo(pdf).fileName() +
            QStringLiteral(". The pages are in the PDF as images only, without searchable text.");
        const qsizetype before = boxes.requests().size();
        clearLog();
        {
            std::optional<OCR_Code::UnattendedOcrRun> run;
            if (unattended) run.emplace();
            ASSERT_TRUE(PDF_Code::ConvertTiffToPdf(tiff, pdf, true, 0, false, false, false, false));
            if (unattended) {
                EXPECT_EQ(run->failures(), 1);
            }
        }
        const PdfReadBack::Document read = PdfReadBack::read(pdf);
        ASSERT_EQ(read.pageTexts.size(), 3) << "every page is in the PDF";
        EXPECT_FALSE(read.pageTexts[0].trimmed().isEmpty());
        EXPECT_TRUE(read.pageTexts[1].trimmed().isEmpty());
        EXPECT_TRUE(read.pageTexts[2].trimmed().isEmpty());
        const QStringList shown = prompts().mid(before);
        if (unattended) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
            EXPECT_TRUE(texts().contains(PDF_Code::kPdfConversionTitle + QStringLiteral(": ") + message))
                << texts().join(u'\n').toStdString();
        } else {
            EXPECT_EQ(shown.join(u'|').toStdString(), message.toStdString());
            EXPECT_EQ(boxes.requests().last().title, PDF_Code::kPdfConversionTitle);
            EXPECT_TRUE(texts().contains(message)) << "and logged";
        }
    }
    EXPECT_EQ(PDF_Code::PagesWithoutTextMessage(QStringLiteral("/out/a.pdf"), {4}),
              QStringLiteral("Text recognition failed on page 4 of a.pdf. The page is in the PDF as an image "
                             "only, without searchable text."));
    EXPECT_TRUE(PDF_Code::PagesWithoutTextMessage(QStringLiteral("a.pdf"), {2, 5, 7})
                    .startsWith(QStringLiteral("Text recognition failed on pages 2, 5 and 7 of a.pdf.")));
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
// by its own box and numbered by its line; "..." was stored as a blank and is left out.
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
    EXPECT_EQ((QList<int>{words[0].line, words[1].line, words[2].line}), (QList<int>{0, 0, 1}))
        << "a line runs to its line end, which belongs to it";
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
