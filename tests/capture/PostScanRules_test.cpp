// The per-page scan handler's decisions: compression of a delivered page, the QA
// display's thumbnail boxes and turns, the replace question, the book-scanning wait and
// the page the reload shows, and how a scanned page goes after the pages of the working file.
#include "capture/CleanUp_Code.h"
#include "capture/PostScanRules.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <gtest/gtest.h>

using namespace PostScanRules;

namespace {

// Calls the free functions of PostScanRules with fixed inputs and compares what they return; no
// scanner, job or window takes part. Most tests walk a table or a page count, and SCOPED_TRACE
// names the row that failed in several of them. The last test is the one that works on real files:
// it writes small TIFFs into a temporary folder and appends to the same working file in stages, so
// its steps depend on their order. Pages are compared there by fingerprint.
TEST(PostScanRules, ActionNameGivesTheStoreMode)
{
    // A null action name counts as appending, the same as the explicit word.
    EXPECT_EQ(StoreModeOf(QString()), StoreMode::Append);
    EXPECT_EQ(StoreModeOf(QStringLiteral("APPEND")), StoreMode::Append);
    EXPECT_EQ(StoreModeOf(QStringLiteral("INSERT")), StoreMode::Insert);
    EXPECT_EQ(StoreModeOf(QStringLiteral("REPLACE")), StoreMode::Replace);
}

// Code 4 needs both Append and lossless; the other rows that apply give 6. The save8Bit flag
// follows the bit depth and not the colour flag: 8 bits set it with colour scanning on or off, 24
// bits do not.
TEST(PostScanRules, TwainCompressionOnlyForColourOrGreyPagesWithTheScannersSettings)
{
    struct Case
    {
        bool useTwain, colour;
        int bits;
        StoreMode mode;
        bool lossless;
        // False means the function returns an empty optional; the code and save8Bit of such a row
        // are placeholders that the loop does not read.
        bool applies;
        int code;
        bool save8Bit;
    };
    const Case cases[] = {
        {false, true, 24, StoreMode::Append, true, false, 0, false}, // the job's own rule
        {true, false, 1, StoreMode::Append, true, false, 0, false},  // a bilevel page of a bilevel scan
        {true, true, 24, StoreMode::Append, true, true, 4, false},   // lossless kept for appending
        {true, true, 24, StoreMode::Append, false, true, 6, false},
        {true, false, 8, StoreMode::Append, true, true, 4, true}, // grey without colour scanning
        {true, true, 8, StoreMode::Insert, true, true, 6, true},  // insert and replace always JPEG
        {true, true, 24, StoreMode::Replace, true, true, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useTwain << c.colour << c.bits << int(c.mode) << c.lossless);
        const auto r = TwainIntakeCompression(c.useTwain, c.colour, c.bits, c.mode, c.lossless);
        ASSERT_EQ(r.has_value(), c.applies);
        // A row that rightly has no value must leave here, because the lines below dereference the
        // optional.
        if (!r) continue;
        EXPECT_EQ(r->code, c.code);
        EXPECT_EQ(r->save8Bit, c.save8Bit);
    }
}

// With duplex the box is (n - 1) mod 4, without it (n - 1) mod 5, so front and rear stay side by
// side. Page 5 returns to box 0 with duplex but takes box 4 without; page 12 lands in box 3 or box
// 1. The boxes are cleared exactly on the pages that go into box 0.
TEST(PostScanRules, TwelvePagesFillTheThumbnailBoxesInPairsWithDuplex)
{
    QList<int> duplexBoxes, plainBoxes;
    QList<int> duplexClears, plainClears;
    for (int n = 1; n <= 12; ++n) {
        const ThumbnailSlot d = HighSpeedQASlot(n, true), p = HighSpeedQASlot(n, false);
        duplexBoxes << d.box;
        plainBoxes << p.box;
        if (d.clearAll) duplexClears << n;
        if (p.clearAll) plainClears << n;
    }
    EXPECT_EQ(duplexBoxes, (QList<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(duplexClears, (QList<int>{1, 5, 9}));
    EXPECT_EQ(plainBoxes, (QList<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(plainClears, (QList<int>{1, 6, 11}));
}

// The turns come back as a list in the order they are applied and are not added up. Page 2 lies
// within the count of 2 and gives 90 and 180, then a further 180 because its flip state is false.
// Page 4 lies past the count, yet still gets the rear page's 180.
TEST(PostScanRules, QADisplayTurnsFollowThePageRuleAndTheRearPage)
{
    CleanUp_Code::CleanUpSettings s;
    s.IERotateLeft90 = true;
    s.IERotate180 = true;
    s.IERotatePagesAdvanced = 1; // pages up to the count
    s.IERotateFirstPageCount = 2;
    s.DuplexFlipRearPage = true;
    s.IENegate = true;
    struct Case
    {
        int page;
        bool flipState;
        QList<double> degrees;
    };
    const Case cases[] = {
        {1, true, {90, 180}},
        {2, false, {90, 180, 180}}, // a rear page is turned once more
        {3, true, {}},
        {4, false, {180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const DisplayTurns t = HighSpeedQATurns(s, c.page, c.flipState);
        EXPECT_EQ(t.degrees, c.degrees);
        // Negation is not bound to the page count: pages 3 and 4 get it as well.
        EXPECT_TRUE(t.negate);
    }
    s.IERotatePagesAdvanced = 2; // pages after the count
    s.IERotateRight90 = true;
    // Page 3 now lies on the turning side of the count. Left and right are both listed although
    // they cancel out, and the half turn comes last.
    EXPECT_EQ(HighSpeedQATurns(s, 3, true).degrees, (QList<double>{90, -90, 180}));
}

// The remaining count is selected minus scanned, and its noun follows it: 4 - 2 gives "2 pages", 3
// - 2 gives "1 page".
TEST(PostScanRules, RemainingPagesQuestionNamesSelectedScannedAndRest)
{
    EXPECT_EQ(
        RemainingPagesQuestion(4, 2),
        QStringLiteral("4 pages were selected to be replaced however only 2 pages were scanned.  Would you "
                       "like to remove the remaining 2 pages?"));
    EXPECT_EQ(
        RemainingPagesQuestion(3, 2),
        QStringLiteral("3 pages were selected to be replaced however only 2 pages were scanned.  Would you "
                       "like to remove the remaining 1 page?"));
}

// A negative delay means no restart and no waiting. Zero still waits, in one step of 200 ms; a
// positive delay becomes that many steps of 1000 ms, so 5 waits five seconds in five pieces.
TEST(PostScanRules, BookScanningWaitsWholeSecondsOrAFifthForZero)
{
    struct Case
    {
        int32_t delay;
        bool restart;
        int32_t steps, ms;
    };
    const Case cases[] = {
        {-1, false, 0, 0}, {-5, false, 0, 0}, {0, true, 1, 200}, {1, true, 1, 1000}, {5, true, 5, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        const BookScanWait w = BookScanningWait(c.delay);
        EXPECT_EQ(w.restart, c.restart);
        EXPECT_EQ(w.steps, c.steps);
        EXPECT_EQ(w.stepMs, c.ms);
    }
}

// A null action ignores the range and starts at page 1. Otherwise the range's start is used, but
// not below 1, which is why 0 gives 1.
TEST(PostScanRules, ReloadStartsAtTheRangeExceptForANewDocument)
{
    EXPECT_EQ(ReloadStartPage(QString(), 7), 1);
    EXPECT_EQ(ReloadStartPage(QStringLiteral("INSERT"), 7), 7);
    EXPECT_EQ(ReloadStartPage(QStringLiteral("APPEND"), 0), 1);
}

TEST(PostScanRules, NotStoredMessageNamesTheCountAndTheFile)
{
    const QString one = PagesNotStoredMessage(1, QStringLiteral("/c/~Velmoratmp7.tif"));
    EXPECT_TRUE(one.startsWith(QStringLiteral("1 scanned page could not be stored"))) << one.toStdString();
    EXPECT_TRUE(one.contains(QStringLiteral("/c/~Velmoratmp7.tif")));
    // Three pages switch the noun to the plural, and a null file name still leaves the opening
    // words intact.
    EXPECT_TRUE(PagesNotStoredMessage(3, QString())
                    .startsWith(QStringLiteral("3 scanned pages could not be stored")));
}

// A scanned page goes after the pages of the working file, copied; a missing or empty file
// becomes the page itself, while a file with content that is not a readable TIFF is never
// written over.
TEST(PostScanRules, AScannedPageGoesAfterThePagesOfTheFile)
{
    TempFolder tmp;
    const QString page = tmp.file(QStringLiteral("page.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(page, {7}));
    // Taken from the source page before anything is appended, so later comparisons show that this
    // very page arrived in the working file.
    const QByteArray scanned = TiffTestFiles::fingerprint(page, 1);
    const QString working = tmp.file(QStringLiteral("working.tif"));
    QString error;

    EXPECT_TRUE(HoldsNoPageYet(working));
    ASSERT_TRUE(AppendScannedPage(page, working, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(working), QList<QByteArray>{scanned});

    // An existing file of zero bytes must act like a missing one: the append succeeds and leaves
    // exactly one page.
    tmp.write(QStringLiteral("working.tif"), QByteArray());
    EXPECT_TRUE(HoldsNoPageYet(working));
    ASSERT_TRUE(AppendScannedPage(page, working, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(working), QList<QByteArray>{scanned});

    ASSERT_TRUE(TiffTestFiles::writeBilevel(working, {1, 2}));
    // The two old pages must come back unchanged and in front of the new one, so their
    // fingerprints are kept before the append.
    const QList<QByteArray> before = TiffTestFiles::fingerprints(working);
    EXPECT_FALSE(HoldsNoPageYet(working));
    ASSERT_TRUE(AppendScannedPage(page, working, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(working), before + QList<QByteArray>{scanned});

    // These bytes are neither empty nor a TIFF. The file therefore does not count as holding no
    // page, and the append has to fail with a message and leave the bytes as they were.
    const QString damaged = tmp.write(QStringLiteral("damaged.tif"), "not a TIFF at all");
    EXPECT_FALSE(HoldsNoPageYet(damaged));
    EXPECT_FALSE(AppendScannedPage(page, damaged, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TempFolder::read(damaged), QByteArray("not a TIFF at all"));
}

} // namespace
