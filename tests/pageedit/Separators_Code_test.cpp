// Separator pages: which pages of a real multi-page TIFF are separator sheets, the
// decisions around a search, the delete warning and the Make/Clear list changes.

#include "capture/Pages_Code.h"
#include "pageedit/Separators_Code.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffFile.h"
#include "support/BlackOutChecks.h"
#include "support/LoggedTest.h"
#include "support/PageLists.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QSet>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Separators_Code;

namespace {

// A 200 x 100 sheet (20,000 pixels) of the given depth and colour, with `marks` pixels
// of the opposite shade in one 1-pixel-high run.
PixImage sheet(int bits, QColor fill, int marks = 0, QColor mark = Qt::black)
{
    PixImage page = PixImage::blank(200, 100, bits, fill);
    page.setResolution(200, 200);
    if (marks > 0) {
        for (int row = 0; marks > 0; ++row) {
            const int run = std::min(marks, 200);
            EXPECT_TRUE(ImageOps::fill(page, QRect(0, row, run, 1), mark));
            marks -= run;
        }
    }
    return page;
}

// Writes the pages as one TIFF: 1-bit pages as G4, deeper ones losslessly.
void writeDocument(const QString& path, const QList<PixImage>& pages)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        ImageFiles::SaveOptions options;
        options.compression = pages.at(i).bitsPerPixel() == 1 ? ImageFiles::TiffCompression::G4
                                                              : ImageFiles::TiffCompression::Lzw;
        options.append = i > 0;
        QString error;
        ASSERT_TRUE(ImageFiles::writePage(path, pages.at(i), {}, options, &error)) << error.toStdString();
    }
}

class SeparatorSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = folder.file(QStringLiteral("work.tif"));
        writeDocument(file, {
                                TestPages::textPage(400, 300),                            // 1 a typed page
                                sheet(1, Qt::white),                                      // 2 white sheet
                                sheet(1, Qt::white, 100),                                 // 3 99.5 % white
                                sheet(1, Qt::white, 300),                                 // 4 98.5 % white
                                sheet(8, QColor(220, 220, 220)),                          // 5 light grey
                                sheet(24, QColor(255, 250, 205)),                         // 6 pale yellow
                                sheet(1, Qt::black),                                      // 7 black sheet
                                sheet(8, QColor(40, 40, 40)),                             // 8 dark grey
                                sheet(1, Qt::black, 100, Qt::white),                      // 9 0.5 % white
                                sheet(1, Qt::black, 300, Qt::white),                      // 10 1.5 % white
                                sheet(24, QColor(30, 0, 60), 150, QColor(250, 250, 250)), // 11 dark colour
                            });
        ASSERT_EQ(ImageFiles::pageCount(file), 11);
        ASSERT_EQ(TiffTestFiles::fingerprints(file).size(), 11);
    }

    TempFolder folder;
    QString file;
};

} // namespace

TEST(SeparatorThreshold, WhiteAndBlackRules)
{
    struct Case
    {
        double share;
        int32_t whitePercent;
        bool separator;
    } const cases[] = {
        {99.5, 9900, true},
        {99.0, 9900, true},
        {98.9, 9900, false},
        {100.0, 9900, true},
        {0.5, 100, true},
        {1.0, 100, true},
        {1.5, 100, false},
        {0.0, 100, true},
        // 6500 is the last threshold of black separators, 6501 the first of white ones.
        {65.0, 6500, true},
        {65.5, 6500, false},
        {65.0, 6501, false},
        {65.01, 6501, true},
        {100.0, 6501, true},
        {0.0, 6501, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSeparatorShare(c.share, c.whitePercent), c.separator)
            << "share " << c.share << " threshold " << c.whitePercent;
    EXPECT_TRUE(UseBlackSeparator(6500));
    EXPECT_FALSE(UseBlackSeparator(6501));
}

TEST_F(SeparatorSearch, WhiteSheetsAtThreshold9900)
{
    EXPECT_EQ(FindSeparatorPages(file, 9900), (QList<int32_t>{2, 3, 5, 6}));
}

TEST_F(SeparatorSearch, BlackSheetsAtThreshold100)
{
    EXPECT_EQ(FindSeparatorPages(file, 100), (QList<int32_t>{7, 8, 9, 11}));
}

TEST_F(SeparatorSearch, WhiteShareIsMeasuredAfterReductionTo1Bit)
{
    struct Case
    {
        int page;
        double share;
    } const cases[] = {{2, 100.0}, {3, 99.5}, {4, 98.5}, {5, 100.0}, {6, 100.0},
                       {7, 0.0},   {8, 0.0},  {9, 0.5},  {10, 1.5},  {11, 0.75}};
    for (const Case& c : cases) {
        const std::optional<double> share = WhiteShare(file, c.page);
        ASSERT_TRUE(share.has_value()) << "page " << c.page;
        EXPECT_NEAR(*share, c.share, 1e-9) << "page " << c.page;
    }
    const std::optional<double> text = WhiteShare(file, 1);
    ASSERT_TRUE(text.has_value());
    EXPECT_GT(*text, 50.0);
    EXPECT_LT(*text, 99.0);
    EXPECT_FALSE(WhiteShare(file, 12).has_value());
}

TEST_F(SeparatorSearch, ReportsEveryPageWithTheCount)
{
    QList<std::pair<int32_t, int32_t>> steps;
    FindSeparatorPages(file, 9900, [&](int32_t page, int32_t count) { steps.append({page, count}); });
    ASSERT_EQ(steps.size(), 11);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(steps.at(i), std::make_pair(i + 1, 11));
}

// With the shares of an earlier search, pages a page command only moved are taken from
// there: the reversed document gives the mirrored pages, a share known for a page is
// believed (so it was not decoded again), and afterwards only this file's pages are known.
TEST_F(SeparatorSearch, KnownSharesFollowMovedPages)
{
    KnownShares known;
    ASSERT_EQ(FindSeparatorPages(file, 9900, {}, &known), (QList<int32_t>{2, 3, 5, 6}));
    QList<QByteArray> prints;
    ASSERT_TRUE(TiffFile::pageFingerprints(file, &prints));
    EXPECT_EQ(known.size(), QSet<QByteArray>(prints.begin(), prints.end()).size());
    EXPECT_EQ(known.value(prints[1]), 100.0);

    const QString reversed = folder.file(QStringLiteral("reversed.tif"));
    ASSERT_TRUE(TiffFile::writePages(file, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, reversed));
    int steps = 0;
    const auto count = [&](int32_t, int32_t) { ++steps; };
    EXPECT_EQ(FindSeparatorPages(reversed, 9900, count, &known), (QList<int32_t>{6, 7, 9, 10}));
    EXPECT_EQ(steps, 11);

    known[prints[0]] = 100.0; // the typed page, as if it had been measured white
    EXPECT_EQ(FindSeparatorPages(reversed, 9900, {}, &known), (QList<int32_t>{6, 7, 9, 10, 11}));
    EXPECT_EQ(FindSeparatorPages(reversed, 9900), (QList<int32_t>{6, 7, 9, 10})) << "nothing known";

    const QString single = folder.file(QStringLiteral("single.tif"));
    ASSERT_TRUE(TiffFile::writePages(file, {2}, single));
    EXPECT_EQ(FindSeparatorPages(single, 9900, {}, &known), (QList<int32_t>{1}));
    EXPECT_EQ(known.keys(), (QList<QByteArray>{prints[1]}));
}

// A page is measured as the operator sees it: a black-out its annotation tag carries is
// dark, on every road the measure takes (a page alone, pages read one after another, pages
// shared among workers), and a share known from before the black-out is not believed.
TEST(SeparatorSearchFile, APageUnderABlackOutIsNoWhiteSheet)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("marked.tif"));
    writeDocument(file, {TestPages::textPage(400, 300), sheet(1, Qt::white), sheet(1, Qt::white),
                         TestPages::textPage(400, 300)});
    KnownShares known;
    ASSERT_EQ(FindSeparatorPages(file, 9900, {}, &known, 1), (QList<int32_t>{2, 3}));
    QList<QByteArray> bare;
    ASSERT_TRUE(TiffFile::pageFingerprints(file, &bare));

    // The operator blacks out the middle of page 2 (a quarter of it); its pixels stay.
    QString error;
    ASSERT_TRUE(TiffFile::writeTag(file, 2, AnnotationTag::kTiffTag,
                                   BlackOutChecks::blackOutTag(QRect(40, 30, 120, 40)), &error))
        << error.toStdString();
    QList<QByteArray> after;
    ASSERT_TRUE(TiffFile::pageFingerprints(file, &after));
    ASSERT_EQ(after, bare) << "the pixels as stored are those measured white";

    ASSERT_TRUE(WhiteShare(file, 2).has_value());
    EXPECT_NEAR(*WhiteShare(file, 2), 76.0, 0.5);
    EXPECT_FALSE(isSeparatorPage(file, 2, 99.0));
    EXPECT_TRUE(isSeparatorPage(file, 3, 99.0));
    for (const int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        EXPECT_EQ(FindSeparatorPages(file, 9900, {}, nullptr, workers), QList<int32_t>{3});
    }
    EXPECT_EQ(FindSeparatorPages(file, 9900, {}, &known, 1), QList<int32_t>{3})
        << "the share known from before the black-out";
    // Taken off again, the page is the white sheet it was.
    ASSERT_TRUE(TiffFile::writeTag(file, 2, AnnotationTag::kTiffTag, QString(), &error))
        << error.toStdString();
    EXPECT_EQ(FindSeparatorPages(file, 9900, {}, &known, 1), (QList<int32_t>{2, 3}));
}

TEST(SeparatorSearchFile, MissingOrUnreadableFileGivesNoPagesAndNoProgress)
{
    TempFolder folder;
    int calls = 0;
    const auto count = [&](int32_t, int32_t) { ++calls; };
    EXPECT_TRUE(FindSeparatorPages(folder.file(QStringLiteral("none.tif")), 9900, count).isEmpty());
    const QString junk = folder.write(QStringLiteral("junk.tif"), QByteArray("II*\0junk", 8));
    EXPECT_TRUE(FindSeparatorPages(junk, 9900, count).isEmpty());
    EXPECT_EQ(calls, 0);
}

TEST(SeparatorSearchFile, G4DocumentOfSeparatorsOnly)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("all.tif"));
    writeDocument(file, {sheet(1, Qt::white), sheet(1, Qt::white, 20), sheet(1, Qt::white)});
    const QList<int32_t> found = FindSeparatorPages(file, 9900);
    EXPECT_EQ(found, (QList<int32_t>{1, 2, 3}));
    EXPECT_EQ(DecideAllSeparators(found, 3, false), AllSeparators::AskDeleteBatch);
    EXPECT_EQ(kAllSeparatorsQuestion, QStringLiteral("All remaining pages appear to be separators.  Do you "
                                                     "wish to delete the remainder of this batch?"));
}

TEST(SeparatorSearchStart, FlagsDecideWhetherTheListIsRebuilt)
{
    using S = SearchStart;
    struct Case
    {
        bool batch, fixed, ignore, manual, keep;
        SearchStart expected;
    } const cases[] = {
        {false, false, false, false, false, S::LeaveList}, // not a batch-scanning job
        {false, true, false, false, true, S::LeaveList},   //
        {true, false, true, false, false, S::LeaveList},   // user ignores separators
        {true, false, false, true, false, S::LeaveList},   // list set by hand
        {true, true, false, true, false, S::LeaveList},    //
        {true, true, false, false, false, S::FixedPageCount},
        {true, true, false, false, true, S::FixedPageCount}, // fixed count before the keep flag
        {true, false, false, false, true, S::KeepOnce},
        {true, false, false, false, false, S::Search},
    };
    for (const Case& c : cases) {
        SearchFlags flags;
        flags.useBatchScanning = c.batch;
        flags.useFixedPageCount = c.fixed;
        flags.ignoreFieldSeparators = c.ignore;
        flags.manualSeparatorPages = c.manual;
        flags.keepSeparator = c.keep;
        EXPECT_EQ(DecideSearchStart(flags), c.expected)
            << c.batch << c.fixed << c.ignore << c.manual << c.keep;
    }
}

TEST(SeparatorSearchEnd, OnlyADocumentOfSeparatorsEndsTheBatch)
{
    using A = AllSeparators;
    struct Case
    {
        QList<int32_t> separators;
        int32_t pages;
        bool removeExtra;
        AllSeparators expected;
    } const cases[] = {
        {{1, 2, 3}, 3, false, A::AskDeleteBatch},
        {{1, 2, 3}, 3, true, A::DeleteBatch},
        {{1}, 1, false, A::AskDeleteBatch},
        {{1, 2}, 3, true, A::No}, // page 3 is not a separator
        {{2, 3}, 3, true, A::No}, // page 1 is not a separator
        {{}, 0, true, A::No},     // empty document
        {{1, 2, 3}, 4, false, A::No},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideAllSeparators(c.separators, c.pages, c.removeExtra), c.expected)
            << c.separators.size() << " of " << c.pages;
}

class SeparatorLists : public ErrorLogCapture
{
protected:
    void SetUp() override
    {
        ErrorLogCapture::SetUp();
        Pages_Code::SetSeparatorPages(Collection());
        Pages_Code::SetSelectedPages(Collection());
    }
    void TearDown() override
    {
        Pages_Code::SetSeparatorPages(Collection());
        Pages_Code::SetSelectedPages(Collection());
        ErrorLogCapture::TearDown();
    }
};

TEST_F(SeparatorLists, RecordingFoundSeparatorsTakesThemOutOfTheSelection)
{
    Pages_Code::SetSeparatorPages(pageListOf({9}));
    Pages_Code::SetSelectedPages(pageListOf({1, 2, 3, 4}));
    RecordSeparators({2, 4});
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), (QList<int32_t>{2, 4}));
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 3}));
    EXPECT_EQ(Pages_Code::FirstSeparatorPage(), 2);
}

TEST_F(SeparatorLists, MakeSeparatorLeavesExactlyThatPage)
{
    Pages_Code::SetSeparatorPages(pageListOf({2, 7}));
    Pages_Code::SetSelectedPages(pageListOf({1}));
    MakeSeparator(3);
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), (QList<int32_t>{3}));
    EXPECT_TRUE(Pages_Code::SeparatorPages().HasKey(QStringLiteral("3")));
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2}));
    expectKeyedByNumber(Pages_Code::SelectedPages());

    MakeSeparator(1); // nothing before the first page
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), (QList<int32_t>{1}));
    EXPECT_EQ(Pages_Code::SelectedPages().Count(), 0);
}

TEST_F(SeparatorLists, ClearSeparatorSelectsUpToThePage)
{
    Pages_Code::SetSeparatorPages(pageListOf({2, 7}));
    ClearSeparator(7);
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), (QList<int32_t>{2}));
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    expectKeyedByNumber(Pages_Code::SelectedPages());

    // A page that is no separator: the list stays, the selection is still rebuilt.
    ClearSeparator(4);
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), (QList<int32_t>{2}));
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(SeparatorLists, InsertedSeparatorMovesTheLaterOnesByOne)
{
    // The view on page 4: the sheet goes in at page 4, the old page 4 becomes page 5.
    Pages_Code::SetSeparatorPages(pageListOf({2, 4, 7}));
    Pages_Code::InsertSeparatorPage(4);
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), (QList<int32_t>{2, 4, 5, 8}));
    for (const int32_t p : {2, 4, 5, 8})
        EXPECT_EQ(Pages_Code::SeparatorPages().Item(QString::number(p)).toInt(), p);
}

TEST_F(SeparatorLists, DeleteWarningNamesTheCallersAction)
{
    Pages_Code::SetSeparatorPages(pageListOf({4, 9}));
    struct Case
    {
        int32_t first, last;
        const char* action;
        bool trashCan;
        bool ask;
    } const cases[] = {
        {3, 5, "delete", false, true},  {3, 5, "replace", false, true},    {4, 4, "delete", false, true},
        {9, 12, "delete", false, true}, {3, 5, "delete", true, false},     {5, 8, "delete", false, false},
        {1, 3, "delete", false, false}, {10, 20, "replace", false, false},
    };
    for (const Case& c : cases) {
        const DeletePrompt prompt =
            ConfirmDeleteSeparator(c.first, c.last, QString::fromLatin1(c.action), c.trashCan);
        EXPECT_EQ(prompt.ask, c.ask) << c.first << "-" << c.last << " " << c.action;
        if (c.ask)
            EXPECT_EQ(prompt.text,
                      QStringLiteral("WARNING: One (or more) of the pages that you have selected to ") +
                          QString::fromLatin1(c.action) +
                          QStringLiteral(" is a separator page - this will merge 2 (or more) "
                                         "documents - Continue?"));
        else
            EXPECT_TRUE(prompt.text.isEmpty());
    }
    EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(SeparatorLists, DeleteWarningWithoutSeparatorsOrWithABadEntry)
{
    EXPECT_FALSE(ConfirmDeleteSeparator(1, 100, QStringLiteral("delete"), false).ask);

    // An entry that is no page number is logged; the pages after it are still checked.
    Pages_Code::SetSeparatorPages(pageListOf({QStringLiteral("x"), 4}));
    const DeletePrompt prompt = ConfirmDeleteSeparator(3, 5, QStringLiteral("delete"), false);
    EXPECT_TRUE(prompt.ask);
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines().first().startsWith(QStringLiteral("Main_Form.ConfirmDeleteSeparator: ")))
        << errorLines().first().toStdString();
}

// The pages to decode shared among worker threads give what one thread gives: the same
// separators, the same shares kept, progress page by page in order. Separators sit on
// both sides of the runs' edges (23 pages into 2, 3, 4 or 7 runs), among sheets just
// under the threshold and deeper pages that are reduced to 1 bit by each worker.
TEST(SeparatorSearchFile, WorkersGiveTheSerialSeparators)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("scattered.tif"));
    const QSet<int32_t> white = {1, 5, 6, 8, 11, 12, 17, 18, 23};
    QList<PixImage> pages;
    for (int32_t page = 1; page <= 23; ++page) {
        if (white.contains(page))
            pages.append(page % 3 == 0 ? sheet(8, QColor(230, 230, 230)) : sheet(1, Qt::white, page));
        else
            pages.append(page % 2 ? TestPages::textPage(400, 300) : sheet(24, QColor(250, 250, 250), 300 + page));
    }
    writeDocument(file, pages);
    const QList<int32_t> expected(white.begin(), white.end());
    QList<int32_t> sorted = expected;
    std::sort(sorted.begin(), sorted.end());

    KnownShares serialKnown;
    ASSERT_EQ(FindSeparatorPages(file, 9900, {}, &serialKnown, 1), sorted);
    QList<QByteArray> prints;
    ASSERT_TRUE(TiffFile::pageFingerprints(file, &prints));
    for (const int workers : {2, 3, 4, 7, 23, 40}) {
        SCOPED_TRACE(workers);
        QList<int32_t> steps;
        KnownShares known;
        EXPECT_EQ(FindSeparatorPages(file, 9900, [&](int32_t page, int32_t count) {
            EXPECT_EQ(count, 23);
            steps.append(page);
        }, &known, workers), sorted);
        ASSERT_EQ(steps.size(), 23);
        for (int32_t i = 0; i < 23; ++i)
            EXPECT_EQ(steps.at(i), i + 1);
        EXPECT_EQ(known, serialKnown);

        // With some pages known (a page command's moved pages), only the others are
        // shared out; a known share is believed, as in the serial search.
        KnownShares some;
        for (const int32_t page : {2, 11, 12, 20})
            some.insert(prints[page - 1], serialKnown.value(prints[page - 1]));
        some[prints[1]] = 100.0; // page 2 (98.5 % white), as if it had been measured white
        QList<int32_t> withTwo = sorted;
        withTwo.insert(1, 2);
        steps.clear();
        EXPECT_EQ(FindSeparatorPages(file, 9900, [&](int32_t page, int32_t) { steps.append(page); }, &some,
                                     workers),
                  withTwo);
        EXPECT_EQ(steps.size(), 23);
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    }
    EXPECT_EQ(FindSeparatorPages(file, 100, {}, nullptr, 4), FindSeparatorPages(file, 100, {}, nullptr, 1))
        << "black separators";
}
