// The selected-page and separator-page lists of the working document.

#include "capture/Pages_Code.h"
#include "foundation/AppError.h"
#include "support/LoggedTest.h"
#include "support/PageLists.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Pages_Code;

namespace {
// Both lists belong to the module, not to a test, so they outlive each test. They are emptied
// before and after each one, within the set-up and tear-down of the base class, to keep one test's
// pages out of the next.
class PageListsTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        SetSelectedPages(Collection());
        SetSeparatorPages(Collection());
    }
    void TearDown() override
    {
        SetSelectedPages(Collection());
        SetSeparatorPages(Collection());
        LoggedTest::TearDown();
    }
    static QList<int32_t> separators() { return pagesOf(SeparatorPages()); }
};

// A collection whose middle item is no page number.
Collection withText(const char* text)
{
    // The bad entry sits between two good ones, so a test can tell what was done before the
    // failure from what came after it. Each entry is keyed by its own text, as real page entries
    // are.
    Collection c;
    c.Add(2, QStringLiteral("2"));
    c.Add(QString::fromLatin1(text), QString::fromLatin1(text));
    c.Add(9, QStringLiteral("9"));
    return c;
}
} // namespace

TEST_F(PageListsTest, SelectedPagesKeepTheOrderOfAddingUntilReplaced)
{
    EXPECT_EQ(SelectedPages().Count(), 0);
    // Adding through the result of SelectedPages() changes the module's own list, which the next
    // call then shows in the order of adding: 7, 2, 5.
    for (const int32_t p : {7, 2, 5})
        SelectedPages().Add(p, QString::number(p));
    EXPECT_EQ(pagesOf(SelectedPages()), (QList<int32_t>{7, 2, 5}));
    EXPECT_EQ(SelectedPages().Item(QStringLiteral("2")).toInt(), 2);

    // Setting a list drops the old pages rather than adding to them.
    SetSelectedPages(pageListOf({3}));
    EXPECT_EQ(pagesOf(SelectedPages()), (QList<int32_t>{3}));
    EXPECT_EQ(separators(), QList<int32_t>()) << "the two lists are separate";
}

TEST_F(PageListsTest, AddSeparatorPageAppendsAndADuplicateLeavesTheListAsItWas)
{
    // Pages are keyed by number, so the second 4 meets an existing key and raises an error instead
    // of being ignored; the list is still 4, 9 afterwards.
    AddSeparatorPage(4);
    AddSeparatorPage(9);
    try {
        AddSeparatorPage(4);
        ADD_FAILURE() << "a page already in the list was added again";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), Err::KeyAlreadyUsed);
    }
    EXPECT_EQ(separators(), (QList<int32_t>{4, 9}));
    expectKeyedByNumber(SeparatorPages());
}

TEST_F(PageListsTest, FirstSeparatorPageIsZeroForAnEmptyList)
{
    // Zero can stand for "no separator" because it is not a valid page number.
    EXPECT_EQ(FirstSeparatorPage(), 0);
    SetSeparatorPages(pageListOf({6, 11}));
    EXPECT_EQ(FirstSeparatorPage(), 6);
}

TEST_F(PageListsTest, InsertSeparatorPageMovesLaterSeparatorsOnAndStaysAscending)
{
    struct Case
    {
        std::initializer_list<int32_t> before;
        int32_t page;
        QList<int32_t> after;
    };
    // Separators at or after the inserted page move up by one first, then the page itself goes in.
    // Inserting 5 into 2, 5, 9 turns 5 and 9 into 6 and 10 and adds 5; inserting 10 moves nothing,
    // as 9 lies below it.
    const Case cases[] = {
        {{2, 5, 9}, 5, {2, 5, 6, 10}}, // the separator on page 5 moves to 6
        {{2, 5, 9}, 12, {2, 5, 9, 12}}, {{2, 5, 9}, 10, {2, 5, 9, 10}}, {{2, 5, 9}, 9, {2, 5, 9, 10}},
        {{2, 5, 9}, 1, {1, 3, 6, 10}},  {{2, 5, 9}, 3, {2, 3, 6, 10}},  {{}, 1, {1}},
        {{1, 2, 3}, 2, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "insert " << c.page << " into "
                                        << testing::PrintToString(pagesOf(pageListOf(c.before))));
        SetSeparatorPages(pageListOf(c.before));
        InsertSeparatorPage(c.page);
        EXPECT_EQ(separators(), c.after);
        // Moved pages need new keys as well as new numbers, because duplicates are recognised by
        // key.
        expectKeyedByNumber(SeparatorPages());
    }
}

TEST_F(PageListsTest, ShiftPageNumbersMovesPagesFromAPointOnAndReplacesTheCallersList)
{
    struct Case
    {
        std::initializer_list<int32_t> before;
        int32_t from, delta;
        QList<int32_t> after;
    };
    // The start point is inclusive: from 4 by 1, page 4 itself becomes 5 and 8 becomes 9, while 1
    // stays. A start past the last page changes nothing.
    const Case cases[] = {
        {{1, 4, 8}, 6, -3, {1, 4, 5}},
        {{1, 4, 8}, 4, 1, {1, 5, 9}},
        {{1, 4, 8}, 1, 2, {3, 6, 10}},
        {{1, 4, 8}, 9, 5, {1, 4, 8}},
        {{9, 2, 5}, 5, 1, {10, 2, 6}}, // order is kept, not sorted
        {{}, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.delta);
        Collection list = pageListOf(c.before);
        // The result reaches the caller twice, in the list passed in and as the return value, and
        // both must hold the new pages.
        const Collection returned = ShiftPageNumbers(list, c.from, c.delta);
        EXPECT_EQ(pagesOf(list), c.after);
        EXPECT_EQ(pagesOf(returned), c.after);
        expectKeyedByNumber(list);
    }
}

TEST_F(PageListsTest, ShiftPageNumbersRaisesWhenTwoPagesMeetAndKeepsWhatItConverted)
{
    // Page 1 lies below the start and is kept, then 4 - 3 = 1 collides with it. The conversion
    // stops there, so 8 is missing from the caller's list as well.
    Collection list = pageListOf({1, 4, 8});
    try {
        ShiftPageNumbers(list, 4, -3); // 4 becomes 1, which is taken
        ADD_FAILURE() << "no error raised";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), Err::KeyAlreadyUsed);
    }
    EXPECT_EQ(pagesOf(list), (QList<int32_t>{1}));
    EXPECT_TRUE(logged().isEmpty()) << "the error is the caller's to handle";
}

TEST_F(PageListsTest, ShiftPageNumbersRaisesForItemsThatAreNoPageNumbers)
{
    struct Case
    {
        Collection list;
        int32_t delta;
        int32_t error;
    };
    Collection huge;
    // The largest 32-bit number cannot be raised by 1, so the shift has to report an overflow
    // instead of wrapping round to a negative page.
    huge.Add(std::numeric_limits<int32_t>::max(), QStringLiteral("max"));
    const Case cases[] = {{withText("x"), 1, Err::TypeMismatch}, {huge, 1, Err::Overflow}};
    // Each case is copied because the table is const and the function changes the list it is
    // given.
    for (Case c : cases) {
        try {
            ShiftPageNumbers(c.list, 1, c.delta);
            ADD_FAILURE() << "no error raised";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
}

TEST_F(PageListsTest, ReverseSeparatorsMirrorsThePagesAndKeepsThemAscending)
{
    struct Case
    {
        std::initializer_list<int32_t> before;
        int32_t pageCount;
        QList<int32_t> after;
    };
    // Page p of n becomes n + 1 - p. With 10 pages, 2, 5, 9 become 9, 6, 2, which are then stored
    // ascending as 2, 6, 9; a single page maps to itself.
    const Case cases[] = {
        {{2, 5, 9}, 10, {2, 6, 9}},      {{1}, 1, {1}},       {{}, 5, {}},
        {{1, 2, 3, 4}, 4, {1, 2, 3, 4}}, {{3, 7}, 7, {1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pages " << c.pageCount);
        SetSeparatorPages(pageListOf(c.before));
        ReverseSeparators(c.pageCount);
        EXPECT_EQ(separators(), c.after);
        expectKeyedByNumber(SeparatorPages());
    }
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(PageListsTest, ReverseSeparatorsLogsAFailureAndKeepsThePagesConvertedBeforeIt)
{
    SetSeparatorPages(withText("x"));
    // The failure is logged and not thrown, in contrast to ShiftPageNumbers.
    ReverseSeparators(10);
    // This 9 is the mirrored page 2 (10 + 1 - 2), not the 9 that was in the list; that one came
    // after the bad item and was never reached.
    EXPECT_EQ(separators(), (QList<int32_t>{9})) << "2 was converted before the bad item";
    EXPECT_EQ(logged(), QStringList{QStringLiteral("1|Pages_Code.ReverseSeparators: Type mismatch: 13")});
}

TEST_F(PageListsTest, ShiftForDeletedPagesCountsOnlyTheDeletedPagesBelowEachSeparator)
{
    // Each case gives what lowering every separator by the number of deleted pages did
    // before: pages below 1 and separators that meet.
    struct Case
    {
        std::initializer_list<int32_t> before;
        QList<int32_t> deleted;
        QList<int32_t> after;
        const char* why;
    };
    // A separator drops by the number of distinct deleted pages below it, and goes if its own page
    // is deleted. For 5, 9 with 4, 1, 4, 0, -3 deleted, the pages that count are 1 and 4, so the
    // result is 3, 7.
    const Case cases[] = {
        {{1, 5}, {6, 7}, {1, 5}, "pages deleted after the last separator (old: -1, 3)"},
        {{3, 4}, {1, 2, 3}, {1}, "separator on a deleted page goes (old: 0, 1)"},
        {{1, 2, 6}, {2, 3, 4}, {1, 3}, "old: -2, -1, 3"},
        {{2, 4, 6}, {3, 5}, {2, 3, 4}, "old: 0, 2, 4"},
        {{2, 3}, {2}, {2}, "the page after a deleted separator takes its number"},
        {{5, 9}, {4, 1, 4, 0, -3}, {3, 7}, "deleted pages in any order, repeated, or no pages at all"},
        {{2, 5}, {}, {2, 5}, "nothing deleted"},
        {{9, 2}, {1}, {1, 8}, "an unordered list comes back ascending"},
        {{}, {1, 2}, {}, "no separators"},
        {{1, 2, 3}, {1, 2, 3}, {}, "every separator deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Collection list = pageListOf(c.before);
        const Collection returned = ShiftForDeletedPages(list, c.deleted);
        EXPECT_EQ(pagesOf(list), c.after);
        EXPECT_EQ(pagesOf(returned), c.after);
        expectKeyedByNumber(list);
    }
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(PageListsTest, ShiftForDeletedPagesWorksOnTheSeparatorListAndDropsBadItemsWithALogLine)
{
    Collection list = withText("x");
    // Zero is a number but no page, so it is expected to be dropped just like the text entry.
    list.Add(0, QStringLiteral("0"));
    SetSeparatorPages(std::move(list));
    // Here the module's own list is passed in and changed in place, so the return value is not
    // needed. Deleting page 1 turns 2 into 1 and 9 into 8; a bad entry does not stop the rest, and
    // the log names it by its position counted from 1.
    ShiftForDeletedPages(SeparatorPages(), {1});
    EXPECT_EQ(separators(), (QList<int32_t>{1, 8}));
    EXPECT_EQ(
        logged(),
        (QStringList{
            QStringLiteral("1|Pages_Code.ShiftForDeletedPages: Separator entry 2 is not a page number and "
                           "was dropped: 'x'"),
            QStringLiteral("1|Pages_Code.ShiftForDeletedPages: Separator entry 4 is not a page number and "
                           "was dropped: '0'"),
        }));
}
