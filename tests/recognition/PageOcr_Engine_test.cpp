/*
 * Runs the page OCR on TIFF pages drawn from known words and checks what comes back: the shared
 * word table, the flags and counters in Recognition(), message boxes and log lines. A test sets up
 * a job with a dictionary, writes its pages to a temporary file, usually calls startPage and then
 * OCR_Page, and compares the table with the drawn words. Routing, turning and parallel reading are
 * called directly on the file. Recognition() and OCRWordTable() are shared state that outlives a
 * call, so a test has to reset what an earlier run in it has set.
 */
#include "PageOcrTestPages.h"
#include "foundation/AppError.h"
#include "platform/imaging/ImageControl.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "recognition/OCR_Code_Services.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace OCR_Code;

namespace {
// A current job with the given dictionary, the dictionary files in the program folder, and
// the page OCR flags as the searchable-PDF conversion sets them.
class PageOcrEngine : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because useDictionary needs the job and application objects
        // that it prepares.
        CaptureSettingsTest::SetUp();
        useDictionary("English");
    }
    void TearDown() override
    {
        // The OCR library is reached through static calls, so a language set by one test would
        // still be there in the next without this reset.
        PLOCR_DLL::Reset();
        CaptureSettingsTest::TearDown();
    }
    // Makes a job with automatic zones and the named dictionary, and points the application at
    // programFolder. Files written by earlier calls stay there, so naming fewer files removes
    // none: a "Custom" job fails because custom.wdc is never written, not because the list is
    // short.
    void useDictionary(const char* name,
                       const QStringList& files = {QStringLiteral("ENGLISH.WDC"), QStringLiteral("EngUK.wdc"),
                                                   QStringLiteral("french.wdc"), QStringLiteral("DUTCH.wdc")})
    {
        useJob(QByteArray("OCRDictionary=") + name + "\r\nAutoZone=True");
        for (const QString& file : files)
            programFolder.write(file, "dictionary");
        root->setApplicationPath(programFolder.path());
    }
    // Prepares the flags and counters for one page, as the PDF conversion does.
    static void startPage()
    {
        // CancelOCR and SkipPageOCR are not set here. A test that raises CancelOCR has to lower it
        // itself, and the skip test relies on OCR_Page to clear SkipPageOCR.
        RecognitionGlobals& g = Recognition();
        g.MakeSearchablePdf = true;
        g.VerifyOCRWords = false;
        g.AcceptAllOCRWords = false;
        g.OCRPageNumber = 1;
        g.OCRCharCount = 0;
        g.OCRRejectCount = 0;
        g.OCRAborted = false;
        g.WordConfidence = 0;
        // The table counts from 1 and OCRWordCount is the next free index, so 1 means an empty
        // table.
        OCRWordTable().OCRWordCount = 1;
    }
    QString writePage(const QString& name, const PixImage& page)
    {
        const QString path = tmp.file(name);
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a string; a failed write is recorded and the test goes on.
        EXPECT_TRUE(PageOcrTestPages::writeTiff(path, {page}));
        return path;
    }
    // The table's entries as (text without blanks, box).
    static QList<std::pair<QString, QRect>> tableWords(const OCRWordTableRecord& table)
    {
        QList<std::pair<QString, QRect>> words;
        // Entry 0 is unused and the loop ends before OCRWordCount, the next free index. With a
        // count of 3, entries 1 and 2 are read.
        for (int i = 1; i < table.OCRWordCount; ++i) {
            const QString text = table.OCRWordText[i].trimmed();
            // Line and block ends can leave entries without visible text; they would only use up
            // places in the search window of pageOcrWordsFound.
            if (text.isEmpty()) continue;
            words.append({text, QRect(table.OCRWordLeft[i].toInt(), table.OCRWordTop[i].toInt(),
                                      table.OCRWordWidth[i].toInt(), table.OCRWordHeight[i].toInt())});
        }
        return words;
    }

    TempFolder programFolder;
    MsgBoxRecorder boxes;
};

// How many drawn words the table holds with a box within tolerance pixels of where they
// were drawn (each table entry matched once, in reading order).
int pageOcrWordsFound(const QList<PageOcrTestPages::DrawnWord>& drawn,
                      const QList<std::pair<QString, QRect>>& read, int tolerance)
{
    int found = 0;
    qsizetype from = 0;
    for (const auto& word : drawn) {
        // Looks at no more than four entries from the last match on, so a few extra or misread
        // entries are passed over. With "invoice", "x", "number" read, "invoice" moves from to 1
        // and "number" is found at index 2. A drawn word that is not found leaves from where it
        // was.
        for (qsizetype i = from; i < read.size() && i < from + 4; ++i) {
            const QRect& box = read[i].second;
            if (read[i].first != word.text) continue;
            // A negative tolerance compares the text alone; otherwise all four edges must lie
            // within the tolerance.
            if (tolerance < 0 || (std::abs(box.left() - word.box.left()) <= tolerance &&
                                  std::abs(box.top() - word.box.top()) <= tolerance &&
                                  std::abs(box.right() - word.box.right()) <= tolerance &&
                                  std::abs(box.bottom() - word.box.bottom()) <= tolerance)) {
                ++found;
                from = i + 1;
                break;
            }
        }
    }
    return found;
}
} // namespace

// Reads fonts of different shapes and sizes, both as 1-bit and as grey pages, and wants the boxes
// within 5 pixels of the drawn ink.
TEST_F(PageOcrEngine, WordTableHoldsTheDrawnWordsWithTheirBoxes)
{
    const struct
    {
        const char* family;
        int points;
        int bits;
    } cases[] = {
        {"DejaVu Sans", 12, 1},
        {"DejaVu Serif", 14, 8},
        {"DejaVu Sans Mono", 10, 1},
        {"DejaVu Sans", 16, 8},
    };
    for (const auto& c : cases) {
        const auto page = PageOcrTestPages::textPage(QString::fromLatin1(c.family), c.points, c.bits);
        const QString file = writePage(QStringLiteral("page.tif"), page.image);
        startPage();
        OCR_Page(file, 1, false);
        const auto read = tableWords(OCRWordTable());
        const int found = pageOcrWordsFound(page.words, read, 5);
        // Nine words in ten must be found, written in whole numbers to avoid rounding: of 40 drawn
        // words 36 are enough (360 >= 360), 35 are not.
        EXPECT_GE(found * 10, page.words.size() * 9)
            << c.family << " " << c.points << " " << c.bits << ": " << found << " of " << page.words.size();
        EXPECT_EQ(Recognition().OCRImageXResolution, 300);
        EXPECT_EQ(Recognition().OCRImageWidth, page.image.width());
    }
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(PageOcrEngine, SkewedPagesAreStraightenedAndRead)
{
    for (double skew : {1.0, -2.0, 3.0}) {
        for (int bits : {1, 8}) {
            const auto page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, bits, skew);
            const QString file = writePage(QStringLiteral("skewed.tif"), page.image);
            startPage();
            OCR_Page(file, 1, false);
            // Only the text is compared, because the drawn boxes are those of the straight page
            // and straightening need not bring each word back to the same pixel.
            const int found = pageOcrWordsFound(page.words, tableWords(OCRWordTable()), -1);
            EXPECT_GE(found * 10, page.words.size() * 9) << skew << " " << bits << ": " << found;
        }
    }
}

// With AutoZone off, OCR_Page asks the installed designer for zones. The test zone holds one line
// of words, so the result shows both that the zone limits the reading and that the boxes are still
// given in page coordinates, not from the corner of the zone.
TEST_F(PageOcrEngine, DesignerZonesAreReadAtTheirPlaceOnThePage)
{
    useJob("OCRDictionary=English\r\nAutoZone=False");
    root->setApplicationPath(programFolder.path());
    const auto page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1);
    const QString file = writePage(QStringLiteral("zones.tif"), page.image);
    // The zone around the second line of words (words 6 to 11).
    QRect line = page.words[6].box;
    for (int i = 7; i < 12; ++i)
        line = line.united(page.words[i].box);
    // Leaves 20 pixels of white around the ink, so that the zone border does not touch a letter.
    line.adjust(-20, -20, 20, 20);
    int opened = 0;
    SetZoneDesigner([&] {
        ++opened;
        EXPECT_EQ(Recognition().ActiveZonePage, 1);
        // A zone is written as left, top, right, bottom and two resolutions, ended by a colon. The
        // 300s match the page, so the coordinates are used unscaled.
        Recognition().DefinedZones = QStringLiteral("%1,%2,%3,%4,300,300:")
                                         .arg(line.left())
                                         .arg(line.top())
                                         .arg(line.right())
                                         .arg(line.bottom());
    });
    startPage();
    OCR_Page(file, 1, false);
    const auto read = tableWords(OCRWordTable());
    EXPECT_EQ(opened, 1);
    EXPECT_GE(pageOcrWordsFound(page.words.mid(6, 6), read, 5), 5);
    // None of the first line's words may turn up; the position does not matter here, so the
    // tolerance is -1.
    EXPECT_EQ(pageOcrWordsFound(page.words.mid(0, 6), read, -1), 0);

    // Unattended runs never open the designer: the whole page is read.
    startPage();
    OCR_Page(file, 1, true);
    // The designer refers to local variables of this test and must be removed before they go out
    // of scope.
    SetZoneDesigner({});
    EXPECT_EQ(opened, 1);
    EXPECT_GE(pageOcrWordsFound(page.words, tableWords(OCRWordTable()), 5) * 10, page.words.size() * 9);
}

TEST_F(PageOcrEngine, OnlyTiffPagesAreRead)
{
    const auto page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1);
    const QString tif = writePage(QStringLiteral("page.tif"), page.image);
    const QString other = tmp.file(QStringLiteral("page.png"));
    // The copy holds the same TIFF bytes under another extension, so the page is turned down for
    // its name and not for its content. The count and the character counter stay as startPage set
    // them.
    ASSERT_TRUE(QFile::copy(tif, other));
    startPage();
    OCR_Page(other, 1, false);
    EXPECT_EQ(OCRWordTable().OCRWordCount, 1);
    EXPECT_EQ(Recognition().OCRCharCount, 0);
}

TEST_F(PageOcrEngine, UpsideDownDocumentIsTurnedUprightAndABlankOneIsLeftAsItIs)
{
    const auto upright = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1);
    const auto turned = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, 0, true);
    const QString upsideDown = writePage(QStringLiteral("upsidedown.tif"), turned.image);
    const QString straight = writePage(QStringLiteral("straight.tif"), upright.image);
    const QString blank = writePage(QStringLiteral("blank.tif"), PageOcrTestPages::blankPage(1));
    // The bytes are taken before any turning call, so that the later comparisons can show that the
    // upright and the blank file were not rewritten.
    const QByteArray straightBytes = TempFolder::read(straight);
    const QByteArray blankBytes = TempFolder::read(blank);

    EXPECT_EQ(PageOrientationByOCR(upsideDown), 180);
    EXPECT_EQ(PageOrientationByOCR(straight), 0);
    EXPECT_EQ(PageOrientationByOCR(blank), 0);

    ImageControl control;
    ASSERT_TRUE(RotateImageUsingOCR(control, upsideDown, false));
    // Reads the file again after the turn. Three words in their drawn order can only be expected
    // if the page on disk is now upright.
    ASSERT_TRUE(OCR_PageRouting(upsideDown, 1));
    EXPECT_TRUE(Recognition().OCRText.contains(QStringLiteral("invoice number account")))
        << Recognition().OCRText.toStdString();

    ASSERT_TRUE(RotateImageUsingOCR(control, straight, false));
    EXPECT_EQ(TempFolder::read(straight), straightBytes);
    ASSERT_TRUE(RotateImageUsingOCR(control, blank, false));
    EXPECT_EQ(TempFolder::read(blank), blankBytes);
    // A page without characters counts as wholly rejected instead of causing a division by zero or
    // an error.
    EXPECT_DOUBLE_EQ(FirstPageRejectPercentage(blank), 100.0);
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// A first page the routing OCR could not read has no share of rejected characters to judge
// the turn by: the turn fails, and the document stays as it is, never "judged upright".
TEST_F(PageOcrEngine, AFirstPageThatCannotBeReadDecidesNoTurn)
{
    const auto turned = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, 0, true);
    const QString upsideDown = writePage(QStringLiteral("upsidedown.tif"), turned.image);
    const QByteArray before = TempFolder::read(upsideDown);
    // The page itself can be read, but custom.wdc is absent, so the routing OCR fails before there
    // is a reject share to judge.
    useDictionary("Custom", {QStringLiteral("ENGLISH.WDC")});
    ImageControl control;
    EXPECT_FALSE(RotateImageUsingOCR(control, upsideDown, false));
    EXPECT_EQ(TempFolder::read(upsideDown), before);
    EXPECT_THROW(FirstPageRejectPercentage(upsideDown), AppError);
}

TEST_F(PageOcrEngine, RoutingOcrSetsTheJobsLanguageOnEveryCall)
{
    // Two lines are enough, since "invoice" is the first word drawn.
    const auto page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, 0, false, 2);
    const QString file = writePage(QStringLiteral("route.tif"), page.image);
    const struct
    {
        const char* dictionary;
        // English comes again after French and after English AUS, so a language left over from the
        // call before would be noticed.
        int language;
    } cases[] = {{"French", 2}, {"English", 1}, {"Dutch", 3}, {"English AUS", 4}, {"English", 1}};
    for (const auto& c : cases) {
        useDictionary(c.dictionary);
        ASSERT_TRUE(OCR_PageRouting(file, 1)) << c.dictionary;
        EXPECT_EQ(PLOCR_DLL::Language(), c.language) << c.dictionary;
        EXPECT_TRUE(Recognition().OCRText.contains(QStringLiteral("invoice"))) << c.dictionary;
    }
}

// Page number 0 reads all pages into one text, and another number reads that page alone. The
// one-line first page ends before "enclosed", word 12 of the list counted from 0, so this word
// marks text from the second page.
TEST_F(PageOcrEngine, RoutingOcrOfEveryPageGivesEachPageOnceInOrder)
{
    const auto first = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, 0, false, 1);
    auto second = PageOcrTestPages::textPage(QStringLiteral("DejaVu Serif"), 14, 1, 0, false, 3);
    const QString file = tmp.file(QStringLiteral("two.tif"));
    ASSERT_TRUE(PageOcrTestPages::writeTiff(file, {first.image, second.image}));
    ASSERT_TRUE(OCR_PageRouting(file, 0));
    const QString text = Recognition().OCRText;
    EXPECT_EQ(text.count(QStringLiteral("invoice")), 2) << text.toStdString(); // once on each page
    EXPECT_LT(text.indexOf(QStringLiteral("thank")), text.indexOf(QStringLiteral("enclosed")))
        << text.toStdString();
    ASSERT_TRUE(OCR_PageRouting(file, 2));
    EXPECT_EQ(Recognition().OCRText.count(QStringLiteral("invoice")), 1);
    EXPECT_TRUE(Recognition().OCRText.contains(QStringLiteral("enclosed")));
}

TEST_F(PageOcrEngine, MissingDictionaryStopsTheRunWithThePartsMessage)
{
    useDictionary("Custom", {QStringLiteral("ENGLISH.WDC")});
    // The page is a good one, so the dictionary is the only cause of the failure.
    const auto page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, 0, false, 1);
    const QString file = writePage(QStringLiteral("page.tif"), page.image);
    startPage();
    OCR_Page(file, 1, false);
    // An ASSERT, because the lines below take entry 0 of the list.
    ASSERT_EQ(boxes.requests().size(), 1);
    const QString expected = QStringLiteral("Missing OCR Custom Dictionary ") +
                             QDir::toNativeSeparators(programFolder.file(QStringLiteral("custom.wdc"))) +
                             QStringLiteral("\r\nPlease make sure Velmora is properly installed");
    EXPECT_EQ(boxes.requests()[0].prompt, expected);
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Error - Missing OCR Dictionary"));
    EXPECT_EQ(boxes.requests()[0].style, 16);
    // A missing dictionary raises both flags: the run is cancelled and the page is marked as
    // aborted, with nothing stored or counted.
    EXPECT_TRUE(Recognition().CancelOCR);
    EXPECT_TRUE(Recognition().OCRAborted);
    EXPECT_EQ(OCRWordTable().OCRWordCount, 1);
    EXPECT_EQ(Recognition().OCRCharCount, 0);
    EXPECT_TRUE(loggedLine(1, QStringLiteral("OCR_Code.SetOCRLanguage: Missing OCR Custom Dictionary ") +
                                  QDir::toNativeSeparators(programFolder.file(QStringLiteral("custom.wdc")))))
        << logged().join(u'\n').toStdString();
}

TEST_F(PageOcrEngine, UnattendedFailuresAreLoggedAndCountedWithoutAMessageBox)
{
    const QString broken = tmp.write(QStringLiteral("broken.tif"), "II*\0 this is no TIFF");
    const QString missing = tmp.file(QStringLiteral("missing.tif"));
    // An operator's run shows each failure.
    startPage();
    OCR_Page(broken, 1, false);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(
        QStringLiteral("OCR processing for this document page has failed.")));

    // Unattended: OCR_Page told so, and routing under an unattended run.
    UnattendedOcrRun run;
    startPage();
    OCR_Page(broken, 1, true);
    EXPECT_FALSE(OCR_PageRouting(broken, 1));
    EXPECT_FALSE(OCR_PageRouting(missing, 1));
    useDictionary("Custom", {});
    EXPECT_FALSE(OCR_PageRouting(broken, 1));
    EXPECT_EQ(boxes.requests().size(), 1);
    EXPECT_GE(run.failures(), 4);
    EXPECT_TRUE(
        loggedLine(1, QStringLiteral("Error during OCR: Unable to start OCR processing! Please close and "
                                     "restart Velmora to correct this problem ....")))
        << logged().join(u'\n').toStdString();
}

TEST_F(PageOcrEngine, ManyPagesAreReadInParallelIntoWordTablesInPageOrder)
{
    QList<PageOcrTestPages::Page> drawn;
    QList<PixImage> images;
    for (int i = 0; i < 5; ++i) {
        // Each page has its own size and number of lines, and neighbours differ in font and depth,
        // so results put in the wrong order would not fit the drawn boxes.
        drawn.append(
            PageOcrTestPages::textPage(i % 2 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"),
                                       12 + i, i % 2 ? 8 : 1, 0, false, 2 + i));
        images.append(drawn.last().image);
    }
    const QString file = tmp.file(QStringLiteral("five.tif"));
    ASSERT_TRUE(PageOcrTestPages::writeTiff(file, images));
    QList<PageWords> pages;
    // Starts at page 2 and, with 0 as the last page, goes to the end of the file: four results for
    // five pages.
    ASSERT_TRUE(OCR_PagesToWordTables(file, 2, 0, &pages, false, 3));
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Result 0 belongs to page 2, which is drawn[1], hence the shift by one.
        const auto& expected = drawn[i + 1].words;
        ASSERT_TRUE(pages[i].ok) << i << pages[i].error.toStdString();
        // The count less one is the number of entries. There may be more than drawn words, since
        // entries without text are stored as well.
        EXPECT_EQ(pages[i].table.OCRWordCount - 1 >= expected.size(), true) << i;
        const int found = pageOcrWordsFound(expected, tableWords(pages[i].table), 5);
        EXPECT_GE(found * 10, expected.size() * 9)
            << "page " << i + 2 << ": " << found << " of " << expected.size();
        EXPECT_GT(pages[i].charCount, 0);
    }
}

// Zones are scaled to the page and turned into left, top, width and height. In the first case, at
// 200 by 100, left 100 and width 200 double to 200 and 400, while top 50 and height 40 stay.
// Negative edges become 0, so -5 to -1 leaves a width of 0. An empty string is valid and gives no
// areas; a part that is not a number makes the call fail.
TEST(PageOcrZones, DesignerZonesBecomeAreasOfThePage)
{
    const struct
    {
        const char* zones;
        int x, y;
        bool ok;
        QList<QRect> areas;
    } cases[] = {
        {"100,50,300,90,200,100:", 200, 100, true, {QRect(200, 50, 400, 40)}},
        {"100,50,300,90,200,200:", 200, 200, true, {QRect(100, 50, 200, 40)}},
        {"-5,10,-1,20,300,300:10,10,20,30,300,300:",
         300,
         300,
         true,
         {QRect(0, 10, 0, 10), QRect(10, 10, 10, 20)}},
        {"", 300, 300, true, {}},
        {"10,ten,20,30,300,300:", 300, 300, false, {}},
    };
    for (const auto& c : cases) {
        QList<QRect> areas;
        EXPECT_EQ(ParseDefinedZones(QString::fromLatin1(c.zones), c.x, c.y, &areas), c.ok) << c.zones;
        // After a failed call the content of the list is not defined by this test.
        if (c.ok) {
            EXPECT_EQ(areas, c.areas) << c.zones;
        }
    }
}

TEST_F(PageOcrEngine, ParallelReadingKeepsWindowEventsRunningAndStopsOnCancel)
{
    QList<PixImage> images;
    for (int i = 0; i < 6; ++i)
        images.append(PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1).image);
    const QString file = tmp.file(QStringLiteral("six.tif"));
    ASSERT_TRUE(PageOcrTestPages::writeTiff(file, images));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    QList<PageWords> pages;
    ASSERT_TRUE(OCR_PagesToWordTables(file, 1, 0, &pages, false, 2));
    EXPECT_GT(ticks, 0); // the user-interface thread was free while the workers read
    ASSERT_EQ(pages.size(), 6);
    for (const PageWords& page : pages)
        EXPECT_TRUE(page.ok);

    // Cancel while the first pages come in: the pages not yet read are not read.
    timer.stop();
    // Removes the counting slot, so that the restarted timer only cancels.
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    // Sets the flag on each tick, so the cancel still arrives if the flag is cleared when the run
    // starts.
    QObject::connect(&timer, &QTimer::timeout, [] { Recognition().CancelOCR = true; });
    timer.start(1);
    // A cancelled run still returns true; pages that were not read are told apart by ok being
    // false. The list is reused, so results left from the first run would give 6 and fail the
    // check below.
    ASSERT_TRUE(OCR_PagesToWordTables(file, 1, 0, &pages, false, 1));
    int read = 0;
    for (const PageWords& page : pages)
        read += page.ok ? 1 : 0;
    EXPECT_LT(read, 6);
    // startPage does not clear this flag, and a later run would find it still set.
    Recognition().CancelOCR = false;
}

TEST_F(PageOcrEngine, SkipPageFromTheCorrectionsDialogEndsThatPageOnly)
{
    // A threshold of 100 makes the words questionable, so that they come to the corrections dialog
    // even on a cleanly drawn page.
    useJob("OCRDictionary=English\r\nAutoZone=True\r\nOCRConfidenceThreshold=100");
    root->setApplicationPath(programFolder.path());
    const auto page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1);
    const QString file = writePage(QStringLiteral("verify.tif"), page.image);
    int shown = 0;
    SetCorrectionsDialog([&shown](RecognitionGlobals& state, OCRWordTableRecord&) {
        ++shown;
        if (shown == 2) state.SkipPageOCR = true;
    });
    startPage();
    Recognition().VerifyOCRWords = true;
    OCR_Page(file, 1, false);
    // The skip is set while the second word is shown: that word is not stored and no third one is
    // shown, which leaves a count of 2.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(OCRWordTable().OCRWordCount, 2); // the first word only
    EXPECT_TRUE(QFileInfo::exists(QDir(cacheFolder()).filePath(QStringLiteral("VelmoraOCRZone.tif"))));

    // The next page is read normally.
    SetCorrectionsDialog({});
    startPage();
    OCR_Page(file, 1, false);
    // startPage leaves this flag alone, so it is OCR_Page that has cleared the skip of the page
    // before.
    EXPECT_FALSE(Recognition().SkipPageOCR);
    EXPECT_GE(pageOcrWordsFound(page.words, tableWords(OCRWordTable()), 5) * 10, page.words.size() * 9);
}
