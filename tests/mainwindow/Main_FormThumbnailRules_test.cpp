// The decisions of the thumbnail strip and of page navigation, case by case.
#include "mainwindow/Main_FormThumbnailRules.h"

#include <gtest/gtest.h>

namespace R = Main_FormThumbnailRules;

// The strip has five boxes, so the last useful first page is the page count minus 4. A wanted
// start is pulled back to that and then up to at least 1: page 5 of 6 gives 2, page 3 of 3 gives
// 1, and an empty document still gives 1.
TEST(ThumbRulesStrip, FirstPageAndUsedBoxesAndScrollRange)
{
    struct Case
    {
        int32_t start, pages, first;
    };
    const Case cases[] = {{1, 1, 1},  {3, 3, 1},  {5, 6, 2},       {2, 6, 2}, {0, 10, 1},
                          {7, 10, 6}, {6, 10, 6}, {500, 500, 496}, {1, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(R::StripStart(c.start, c.pages), c.first) << c.start << " of " << c.pages;

    EXPECT_EQ(R::UsedBoxes(0), 0);
    EXPECT_EQ(R::UsedBoxes(1), 1);
    EXPECT_EQ(R::UsedBoxes(5), 5);
    EXPECT_EQ(R::UsedBoxes(500), 5);

    // The bar is needed only once the pages outnumber the boxes. Its maximum is the highest
    // possible first page, so 6 pages give the two positions 1 and 2.
    EXPECT_FALSE(R::ScrollBarRange(1).visible);
    EXPECT_FALSE(R::ScrollBarRange(5).visible);
    EXPECT_TRUE(R::ScrollBarRange(6).visible);
    EXPECT_EQ(R::ScrollBarRange(6).maximum, 2);
    EXPECT_EQ(R::ScrollBarRange(500).maximum, 496);
}

// A jump to a page no box shows: where the bar goes and which page is then clicked, in a
// 20-page document (bar values 1 to 16) and in one without a bar.
TEST(ThumbRulesStrip, JumpScrollsByTheRulesWithAndWithoutOffset)
{
    // Without offset the bar goes to the page itself, which puts it in the first box; with offset
    // it goes to the page minus 4, which puts it in the last. The page is first limited to the
    // document and the bar value then to its range: page 25 of 20 becomes 20, and the bar stops at
    // 16. With offset, page 3 would give -1 and is raised to 1.
    struct Case
    {
        const char* name;
        int32_t page, pages;
        bool barVisible;
        int32_t current;
        bool offset;
        // A value of -1 means there is no bar to move, and a clicked page of 0 means there is no
        // page to click.
        int32_t value, clicked;
    };
    const Case cases[] = {
        {"inside the bar's range", 10, 20, true, 1, false, 10, 10},
        {"inside, with offset the page ends the strip", 10, 20, true, 1, true, 6, 10},
        {"near the start, with offset", 3, 20, true, 8, true, 1, 3},
        {"in the last five", 18, 20, true, 1, false, 16, 18},
        {"next page just below the strip, with offset: one box on", 18, 20, true, 13, true, 14, 18},
        {"far to the last five with offset: the page is still shown", 19, 20, true, 1, true, 15, 19},
        {"beyond the end: the last page", 25, 20, true, 1, false, 16, 20},
        {"before the start: page 1", 0, 20, true, 9, false, 1, 1},
        {"no bar, beyond the end: the last page", 9, 4, false, 1, false, -1, 4},
        {"empty document", 3, 0, false, 1, false, -1, 0},
    };
    for (const Case& c : cases) {
        // For short documents this falls to 0 or below, for example -4 with no pages; those rows
        // pass barVisible as false, so the number must not affect the result.
        const int32_t maximum = c.pages - 4;
        const R::JumpScroll jump =
            R::ScrollForJump(c.page, c.pages, c.barVisible, maximum, c.current, c.offset);
        EXPECT_EQ(jump.value, c.value) << c.name;
        EXPECT_EQ(jump.page, c.clicked) << c.name;
        // Holds for every row that moves the bar: a jump must never click a page outside the five
        // boxes it has just scrolled to.
        if (jump.value >= 1) {
            EXPECT_GE(jump.page, jump.value) << c.name << ": the clicked page is in the strip";
            EXPECT_LE(jump.page, jump.value + 4) << c.name << ": the clicked page is in the strip";
        }
    }
}

// A viewed page of 0 means no page is in view. Both buttons are then off even with 7 pages, so
// comparing the viewed page with the total is not enough for the next button.
TEST(ThumbRulesStrip, PageButtonsFollowThePageInView)
{
    struct Case
    {
        int32_t viewed, pages;
        bool previous, next;
    };
    const Case cases[] = {{1, 1, false, false}, {1, 7, false, true},  {4, 7, true, true},
                          {7, 7, true, false},  {0, 0, false, false}, {0, 7, false, false}};
    for (const Case& c : cases) {
        const R::PageButtons b = R::PageButtonsFor(c.viewed, c.pages);
        EXPECT_EQ(b.previous, c.previous) << c.viewed << " of " << c.pages;
        EXPECT_EQ(b.next, c.next) << c.viewed << " of " << c.pages;
    }
}

// Signs, spaces and decimal points are refused rather than trimmed or converted. Leading zeros are
// fine, so 007 is page 7, but 00 is still zero and not positive. Eleven nines do not fit into 32
// bits and must be refused, not wrapped into some other page.
TEST(ThumbRulesStrip, OnlyPlainDigitsMakeAPageNumber)
{
    using T = R::PageNumberText;
    struct Case
    {
        const char* text;
        T result;
        int32_t number;
    };
    const Case cases[] = {
        {"", T::Empty, 0},        {"4+", T::NotANumber, 0},         {"+4", T::NotANumber, 0},
        {" 4", T::NotANumber, 0}, {"4.0", T::NotANumber, 0},        {"-1", T::NotANumber, 0},
        {"0", T::NotPositive, 0}, {"00", T::NotPositive, 0},        {"12", T::Number, 12},
        {"007", T::Number, 7},    {"99999999999", T::NotANumber, 0}};
    for (const Case& c : cases) {
        int32_t number = 0;
        EXPECT_EQ(R::CheckPageNumber(QString::fromLatin1(c.text), &number), c.result) << c.text;
        // What the output holds after a refused text is not fixed by this test, so callers should
        // look at the result first.
        if (c.result == T::Number) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}

// The marks of a strip of five boxes, box after box, as the strip colours them.
TEST(ThumbRulesMarks, BorderMarksOfAStrip)
{
    using M = R::Mark;
    // The base holds the settings shared by the whole strip; the page lists are turned into
    // per-box inputs in the loop below.
    struct Case
    {
        const char* name;
        R::MarkInputs base;
        int32_t firstPage;
        QList<int32_t> selected;
        QList<int32_t> separators;
        QList<int32_t> qad;
        QList<M> marks;
    };
    R::MarkInputs batchScan;
    batchScan.UseBatchScanning = true;
    batchScan.noDocsMode = true;
    // A copy of the batch settings, so this row differs from plain batch scanning in the
    // fixed-count flag alone.
    R::MarkInputs fixedCount = batchScan;
    fixedCount.UseFixedPageCount = true;
    R::MarkInputs qa;
    qa.qaMode = true;
    qa.UseBatchScanning = true;
    R::MarkInputs profiling;
    profiling.batchForProfiling = true;
    R::MarkInputs plain;
    // Three rows are easy to misread. After scrolling to pages 4 to 8 no box shows separator 3,
    // yet all of them stay plain because they lie behind it. In QA mode the selection is ignored
    // and only the QA'd pages 2 and 5 turn green. When profiling, page 4 is selected but lies
    // behind separator 3, and the separator itself does not turn red.
    const Case cases[] = {
        {"batch scanning, no separator: the whole strip is the document",
         batchScan,
         1,
         {},
         {},
         {},
         {M::Yellow, M::Yellow, M::Yellow, M::Yellow, M::Yellow}},
        {"batch scanning, separator on page 3",
         batchScan,
         1,
         {},
         {3},
         {},
         {M::Yellow, M::Yellow, M::Red, M::ButtonFace, M::ButtonFace}},
        {"scrolled past the first separator",
         batchScan,
         4,
         {},
         {3},
         {},
         {M::ButtonFace, M::ButtonFace, M::ButtonFace, M::ButtonFace, M::ButtonFace}},
        {"fixed page count: the selected pages",
         fixedCount,
         1,
         {1, 2},
         {},
         {},
         {M::Yellow, M::Yellow, M::ButtonFace, M::ButtonFace, M::ButtonFace}},
        {"QA mode: the pages QA'd",
         qa,
         1,
         {1, 2, 3},
         {},
         {2, 5},
         {M::ButtonFace, M::Green, M::ButtonFace, M::ButtonFace, M::Green}},
        {"profiling a batch: selection stops at the first separator",
         profiling,
         1,
         {1, 2, 4},
         {3},
         {},
         {M::Yellow, M::Yellow, M::ButtonFace, M::ButtonFace, M::ButtonFace}},
        {"neither batch scanning nor profiling: no marks",
         plain,
         1,
         {1, 2},
         {2},
         {},
         {M::ButtonFace, M::ButtonFace, M::ButtonFace, M::ButtonFace, M::ButtonFace}},
    };
    for (const Case& c : cases) {
        R::MarkInputs in = c.base;
        // The first entry is taken as the lowest page, so the separator lists must be in ascending
        // order; 0 stands for none.
        in.firstSeparator = c.separators.isEmpty() ? 0 : c.separators.first();
        // Declared per row and outside the box loop: one strip shares it, and the next strip
        // starts afresh.
        bool seen = false;
        QList<M> marks;
        // The boxes have to run from left to right, because each call is given the mark of the box
        // before it.
        for (int box = 0; box < 5; ++box) {
            in.box = box;
            in.page = c.firstPage + box;
            in.selected = c.selected.contains(in.page);
            in.separator = c.separators.contains(in.page);
            in.pageQAd = c.qad.contains(in.page);
            const M mark = R::BorderMark(in, seen);
            marks.append(mark);
            // Must come after the call, since the next box reads it. The first box gets the
            // default from the base settings.
            in.previousBoxMark = mark;
        }
        EXPECT_EQ(marks, c.marks) << c.name;
    }
}

// The first argument is where the selection ends now, the second the clicked page. The clicked
// page itself stays selected: going from 5 back to 2 removes 3, 4 and 5. An end of 0 means nothing
// is selected yet, so adding starts at page 1, and a click on the end changes nothing.
TEST(ThumbRulesSelection, ShiftAddsUpToOrRemovesAfterTheClickedPage)
{
    EXPECT_EQ(R::ShiftSelection(3, 5).add, (QList<int32_t>{4, 5}));
    EXPECT_TRUE(R::ShiftSelection(3, 5).remove.isEmpty());
    EXPECT_EQ(R::ShiftSelection(5, 2).remove, (QList<int32_t>{3, 4, 5}));
    EXPECT_TRUE(R::ShiftSelection(5, 2).add.isEmpty());
    EXPECT_EQ(R::ShiftSelection(0, 2).add, (QList<int32_t>{1, 2}));
    EXPECT_TRUE(R::ShiftSelection(4, 4).add.isEmpty());
    EXPECT_TRUE(R::ShiftSelection(4, 4).remove.isEmpty());
}

// What must be seen depends on the split: the pages before the first separator, the selected
// number of pages with a fixed count, or else the whole file. The pages themselves are checked and
// not just their number: with a separator on 3, marks on 1 and 4 are two marks, but page 2 is
// missing. The order of the marks does not matter.
TEST(ThumbRulesForcedQA, WhenTheDocumentOrTheBatchCountsAsQAd)
{
    struct Case
    {
        const char* name;
        bool autoProfiling, fixedCount;
        int32_t pages, firstSeparator, selected;
        QList<int32_t> qad;
        bool endedEarly;
        bool documentQAd;
        const char* message;
    };
    const Case cases[] = {
        {"no separator, not all seen", false, false, 3, 0, 0, {1, 2}, true, false, ""},
        {"no separator, all seen",
         false,
         false,
         3,
         0,
         0,
         {1, 2, 3},
         false,
         true,
         "Document QA'ed, profiling enabled"},
        {"separator on 3: pages 1 and 2 seen",
         false,
         false,
         6,
         3,
         0,
         {2, 1},
         false,
         true,
         "Document QA'ed, profiling enabled"},
        {"separator on 3: page 2 not seen", false, false, 6, 3, 0, {1, 4}, false, false, ""},
        {"fixed count of 2: both seen",
         false,
         true,
         6,
         0,
         2,
         {1, 2},
         false,
         true,
         "Document QA'ed, profiling enabled"},
        {"fixed count of 3: page 3 not seen", false, true, 6, 0, 3, {1, 2}, false, false, ""},
        {"auto profiling: every page seen",
         true,
         false,
         3,
         0,
         0,
         {1, 2, 3},
         false,
         false,
         "Batch QA'ed, profiling enabled"},
        {"auto profiling: not every page", true, false, 3, 0, 0, {1}, false, false, ""},
    };
    for (const Case& c : cases) {
        R::ForcedQAInputs in;
        in.UseAutoProfiling = c.autoProfiling;
        in.UseFixedPageCount = c.fixedCount;
        in.pages = c.pages;
        in.qaCount = static_cast<int32_t>(c.qad.size());
        in.firstSeparator = c.firstSeparator;
        in.selectedCount = c.selected;
        // Capturing the row by reference is fine because the inputs live no longer than this pass
        // of the loop.
        in.isQAd = [&c](int32_t p) { return c.qad.contains(p); };
        const R::ForcedQAOutcome out = R::ForcedQA(in);
        EXPECT_EQ(out.endedEarly, c.endedEarly) << c.name;
        EXPECT_EQ(out.documentPagesQAd, c.documentQAd) << c.name;
        EXPECT_EQ(out.message, QString::fromUtf8(c.message)) << c.name;
        // With auto profiling the batch is judged instead of the document. The batch flag is
        // written either way, true for 3 of 3 pages and false for 1 of 3, while the document flag
        // must be left as it was.
        if (c.autoProfiling) {
            EXPECT_TRUE(out.setAllPagesQAd) << c.name;
            EXPECT_EQ(out.allPagesQAd, in.qaCount >= in.pages) << c.name;
            EXPECT_FALSE(out.setDocumentPagesQAd) << c.name;
        }
    }
}

// A thumbnail has the page's shape on paper: a fax page's pixels are twice as tall as
// they are wide.
TEST(ThumbRulesLayout, ThumbnailsKeepThePagesShapeOnPaper)
{
    // The pixels are divided by the resolution of their own axis before fitting. The coarse fax
    // page is 1728 / 204 = 8.47 by 1100 / 98 = 11.22 inches, so at a height of 100 the width is
    // 75; the fine one has twice the rows at twice the density and comes out the same.
    struct Case
    {
        const char* name;
        int w, h;
        double x, y;
        QSize cell, size;
    };
    // Without a resolution the pixels count as square, so 1000 by 500 fits as 100 by 50. An empty
    // page gives a default QSize, which is invalid and not the same as 0 by 0.
    const Case cases[] = {
        {"A4 portrait, 300 dpi", 2480, 3508, 300, 300, QSize(100, 100), QSize(71, 100)},
        {"A4 landscape", 3508, 2480, 300, 300, QSize(100, 100), QSize(100, 71)},
        {"fax page 204 x 98 dpi", 1728, 1100, 204, 98, QSize(100, 100), QSize(75, 100)},
        {"fax page, fine (204 x 196 dpi)", 1728, 2200, 204, 196, QSize(100, 100), QSize(75, 100)},
        {"no resolution", 1000, 500, 0, 0, QSize(100, 100), QSize(100, 50)},
        {"wide cell: the height limits", 2480, 3508, 300, 300, QSize(200, 100), QSize(71, 100)},
        {"empty page", 0, 10, 300, 300, QSize(100, 100), QSize()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::ThumbnailSize(c.w, c.h, c.x, c.y, c.cell), c.size) << c.name;
}
