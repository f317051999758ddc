// The decisions of the display's split: page lists before it, the first document, the
// border marks, the barcode searches, the barcode index line and the trash-can range.
#include "mainwindow/Main_FormSplitRules.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace Split = Main_FormSplitRules;
using Split::BoxMark;

// The inputs have a fixed precedence. Without batch scanning, or when the file is only opened,
// both lists are emptied whatever the other flags say. After that the keep flag with an INSERT
// shifts the separators, even if they were set by hand. The manual flag matters when nothing is
// kept: it turns EmptyBoth into Leave.
TEST(DisplaySplitRules, PageListsBeforeTheSplit)
{
    struct Case
    {
        bool batch, openOnly, keep, manual;
        const char* action;
        Split::ListsBeforeSplit expected;
    };
    using L = Split::ListsBeforeSplit;
    const Case cases[] = {
        {true, false, false, false, "", L::EmptyBoth},
        {true, false, false, true, "", L::Leave},                 // set by hand
        {true, false, true, false, "INSERT", L::ShiftSeparators}, // a scan inserted pages
        {true, false, true, true, "INSERT", L::ShiftSeparators},
        {true, false, true, false, "APPEND", L::Leave},     // appended pages move nothing
        {true, true, true, true, "INSERT", L::EmptyBoth},   // open only: always empty
        {false, false, true, true, "INSERT", L::EmptyBoth}, // no batch scanning
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split::PageListsBeforeSplit(
                      {c.batch, c.openOnly, c.keep, c.manual, QString::fromLatin1(c.action)}),
                  c.expected)
            << c.batch << c.openOnly << c.keep << c.manual << c.action;
    }
    // Only an insert moves pages that are already there, so an append must leave the QA marks on
    // their old page numbers.
    EXPECT_FALSE(Split::ShiftsQAMarks(QStringLiteral("APPEND")));
    EXPECT_TRUE(Split::ShiftsQAMarks(QStringLiteral("INSERT")));
    // The count is the first total minus the second, 9 - 6 = 3, so swapping the arguments would
    // turn the shift negative.
    EXPECT_EQ(Split::InsertedPageCount(9, 6), 3);
}

// The rules are tried in order: a separator ends the document on the page before it (4 gives 3),
// then the fixed count applies, capped at the page total (3 of 2 pages gives 2), and otherwise
// every page belongs to it. A count of -1 hands the decision to the barcode split, but only when
// no separator exists.
TEST(DisplaySplitRules, FirstDocumentBySeparatorOrPageCount)
{
    struct Case
    {
        // A firstSeparator of 0 means the file has no separator, since pages count from 1.
        int32_t pages, firstSeparator;
        bool fixed;
        int32_t fixedCount;
        bool byBarcode;
        int32_t last;
    };
    const Case cases[] = {
        {8, 4, false, 0, false, 3}, // pages before the first separator
        {8, 1, true, 3, false, 0},  // a separator on page 1: an empty first document
        {8, 0, false, 3, false, 8}, // no separator, no fixed count: every page
        {8, 0, true, 3, false, 3},  // the fixed count
        {2, 0, true, 3, false, 2},  // fewer pages than the count: every page
        {8, 0, true, -1, true, 0},  // barcode splitting
        {0, 0, true, -1, true, 0},  // an empty file goes to the barcode split too
        {8, 0, true, 0, false, 0},  // a count of 0 selects nothing
        {8, 5, true, -1, false, 4}, // a separator wins over barcodes
    };
    for (const Case& c : cases) {
        const Split::FirstDocument d =
            Split::FirstDocumentPages({c.pages, c.firstSeparator, c.fixed, c.fixedCount});
        EXPECT_EQ(d.byBarcode, c.byBarcode) << c.pages << "/" << c.firstSeparator << "/" << c.fixedCount;
        // For barcode rows the last page is not settled here, so their 0 in the table is a filler
        // and is not compared.
        if (!c.byBarcode) {
            EXPECT_EQ(d.last, c.last) << c.pages << "/" << c.firstSeparator << "/" << c.fixedCount;
        }
    }
}

// Each mark follows from the page number a box shows, not from the box's place in the strip. Pages
// before the first separator are yellow, the separator itself is red and everything after it stays
// plain, so page 7 in the first row would get no second red. Without a separator the fixed count
// decides, and without that either, every box is yellow.
TEST(DisplaySplitRules, BorderMarksOfTheVisibleBoxes)
{
    constexpr BoxMark Y = BoxMark::Yellow, R = BoxMark::Red, F = BoxMark::ButtonFace;
    struct Case
    {
        const char* what;
        Split::MarkInputs in;
        // One page number per visible box, in strip order; the expected marks must have the same
        // length. The last row starts at page 4, so separator 6 lands on the third box.
        QList<int32_t> boxPages;
        QList<BoxMark> expected;
    };
    const QList<int32_t> five = {1, 2, 3, 4, 5};
    // Without separators the count has three readings. A positive one marks pages 1 up to it, -1
    // marks as many pages from 1 as are selected, and 0 or another negative value marks the
    // selected pages themselves, so {2, 4} leaves page 3 plain.
    const Case cases[] = {
        {"separator at 3", {true, false, 0, {3, 7}, {1, 2}}, five, {Y, Y, R, F, F}},
        {"separator at 1", {true, false, 0, {1}, {}}, five, {R, F, F, F, F}},
        {"separators beat the fixed count", {true, true, 4, {2}, {1}}, five, {Y, R, F, F, F}},
        {"no batch scanning", {false, false, 0, {3}, {1, 2}}, five, {F, F, F, F, F}},
        {"batch scanning, no separator", {true, false, 0, {}, {1, 2, 3}}, five, {Y, Y, Y, Y, Y}},
        {"fixed count 2", {true, true, 2, {}, {1, 2}}, five, {Y, Y, F, F, F}},
        {"fixed count above the pages", {true, true, 9, {}, {1, 2, 3}}, {1, 2, 3}, {Y, Y, Y}},
        {"barcodes: the selected count", {true, true, -1, {}, {1, 2, 3}}, five, {Y, Y, Y, F, F}},
        {"barcodes: nothing selected", {true, true, -1, {}, {}}, five, {F, F, F, F, F}},
        {"count 0: the selected pages", {true, true, 0, {}, {2, 4}}, five, {F, Y, F, Y, F}},
        {"count -3: the selected pages", {true, true, -3, {}, {1}}, {1, 2}, {Y, F}},
        {"a strip from page 4", {true, false, 0, {6}, {1, 2, 3, 4, 5}}, {4, 5, 6, 7, 8}, {Y, Y, R, F, F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split::BorderMarks(c.in, c.boxPages), c.expected) << c.what;
}

// A header page that was found rules out the document search and the message alike. Otherwise Doc
// (1) is the gate: with it set the search runs, and Doc (2) only adds a second barcode to that
// search; with it on NONE, a set Doc (2) produces the message instead.
TEST(DisplaySplitRules, BarcodeSearchesAfterTheBatchHeader)
{
    struct Case
    {
        const char *header, *doc1, *doc2;
        // headerFound is an input, the result of the header search that must come first; the other
        // three are the expected fields of the plan.
        bool headerFound, search, second, message;
    };
    const Case cases[] = {
        {"NONE", "CODE39", "NONE", false, true, false, false},
        {"NONE", "CODE39", "CODE128", false, true, true, false},
        {"CODE39", "CODE39", "CODE128", true, false, false, false}, // a header page: no document search
        {"CODE39", "CODE39", "NONE", false, true, false, false},    // header searched, not found
        {"NONE", "NONE", "CODE128", false, false, false, true},     // Doc (2) without Doc (1)
        {"CODE39", "NONE", "CODE128", false, false, false, true},
        {"CODE39", "NONE", "CODE128", true, false, false, false}, // the header was found
        {"NONE", "None", "NONE", false, false, false, false},     // any letter case
    };
    for (const Case& c : cases) {
        const Split::BarcodeSplitPlan plan = Split::PlanBarcodeSplit(
            {QString::fromLatin1(c.header), QString::fromLatin1(c.doc1), QString::fromLatin1(c.doc2)},
            c.headerFound);
        EXPECT_EQ(plan.searchDocuments, c.search) << c.header << c.doc1 << c.doc2 << c.headerFound;
        EXPECT_EQ(plan.secondBarcode, c.second) << c.header << c.doc1 << c.doc2 << c.headerFound;
        EXPECT_EQ(plan.doc2WithoutDoc1Shown, c.message) << c.header << c.doc1 << c.doc2 << c.headerFound;
    }
}

// The value is split at the delimiter, each field has its inner quotes doubled and is then wrapped
// in quotes, and the fields are joined by commas. Empty fields are kept, so A--B gives three. An
// empty value differs by delimiter: without one it is a single empty quoted field, with one it
// gives no field at all.
TEST(DisplaySplitRules, BarcodeIndexLine)
{
    struct Case
    {
        const char *value, *delimiter, *line;
    };
    const Case cases[] = {
        {"ABC", "", "\"ABC\""},                            // no delimiter: one field
        {"A|B|C", "|", "\"A\",\"B\",\"C\""},               // two delimiters, three fields
        {"A|B|C", "", "\"A|B|C\""},                        // an empty delimiter never splits
        {"12x34X56", "x", "\"12\",\"34\",\"56\""},         // the delimiter in any letter case
        {"A--B", "-", "\"A\",\"\",\"B\""},                 // consecutive delimiters
        {"-A-", "-", "\"\",\"A\",\"\""},                   // at both ends
        {"A::B", "::", "\"A\",\"B\""},                     // a delimiter of two characters
        {"", "", "\"\""},                                  // no value, no delimiter
        {"", "|", ""},                                     // no value split: an empty line
        {"say \"hi\"|x", "|", "\"say \"\"hi\"\"\",\"x\""}, // inner quotes doubled
        {"\"", "", "\"\"\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split::BarcodeIndexLine(QString::fromUtf8(c.value), QString::fromUtf8(c.delimiter)),
                  QString::fromUtf8(c.line))
            << c.value << " / " << c.delimiter;
}

// The steps share one folder and depend on each other, so the writes use ASSERT: reading after a
// failed write would only add misleading failures.
TEST(DisplaySplitRules, BarcodeIndexFileHoldsOneLineAndGoesAway)
{
    TempFolder cache;
    ASSERT_TRUE(Split::WriteBarcodeIndexFile(cache.path(), QStringLiteral("INV|77"), QStringLiteral("|")));
    EXPECT_EQ(TempFolder::read(cache.file(QStringLiteral("barcode_indexes.csv"))),
              QByteArray("\"INV\",\"77\"\r\n"));
    // The second line is shorter on purpose, 5 bytes after 12, so leftovers of the first write
    // would show up in the comparison. The null QString stands for no delimiter.
    ASSERT_TRUE(Split::WriteBarcodeIndexFile(cache.path(), QStringLiteral("Z"), QString()));
    EXPECT_EQ(TempFolder::read(cache.file(QStringLiteral("barcode_indexes.csv"))), QByteArray("\"Z\"\r\n"))
        << "each write replaces the file";
    EXPECT_TRUE(Split::DeleteBarcodeIndexFile(cache.path()));
    // The return value alone would not prove the removal, so the disk is checked too.
    EXPECT_FALSE(QFileInfo::exists(cache.file(QStringLiteral("barcode_indexes.csv"))));
}

// The result is text, first page and last page joined by a hyphen, both included. A lone separator
// on page 4 therefore gives 1-4, with the separator page inside the range, while a lone one on
// page 1 covers all 12 pages.
TEST(DisplaySplitRules, TrashCanRangeOfTheFirstDocument)
{
    struct Case
    {
        const char* what;
        Split::TrashInputs in;
        const char* range;
    };
    // In the other jobs a count of -1 ends the range at the number of selected pages, but never
    // below page 1, and it does so even without the fixed-count flag and with a separator on page
    // 4. With a fixed count the range runs from the first to the last selected page, so it can
    // start at 4; an empty selection means every page. Without batch scanning both lists are
    // ignored.
    const Case cases[] = {
        // Separator splitting.
        {"separators 1 and 5", {true, false, 0, 12, {1, 5}, {}}, "1-1"},
        {"separators 1, 5 and 9", {true, false, 0, 12, {1, 5, 9}, {}}, "1-5"},
        {"separators 3, 4 and 9", {true, false, 0, 12, {3, 4, 9}, {}}, "1-4"},
        {"separators 1 and 2", {true, false, 0, 12, {1, 2}, {}}, "1-2"},
        {"no separator", {true, false, 0, 12, {}, {}}, "1-12"},
        {"one separator at 4", {true, false, 0, 12, {4}, {}}, "1-4"},
        {"one separator at 1", {true, false, 0, 12, {1}, {}}, "1-12"},
        {"separators 3 and 8", {true, false, 0, 12, {3, 8}, {}}, "1-3"},
        {"separators 1, 5 and 6", {true, false, 0, 12, {1, 5, 6}, {}}, "1-6"},
        // Other jobs.
        {"no batch scanning", {false, false, 0, 7, {3}, {1}}, "1-7"},
        {"barcodes, three selected", {true, true, -1, 9, {}, {1, 2, 3}}, "1-3"},
        {"barcodes, none selected", {true, true, -1, 9, {}, {}}, "1-1"},
        {"count -1 without a fixed count", {true, false, -1, 9, {4}, {}}, "1-1"},
        {"fixed count, none selected", {true, true, 3, 9, {}, {}}, "1-9"},
        {"fixed count, 1 to 3 selected", {true, true, 3, 9, {}, {1, 2, 3}}, "1-3"},
        {"fixed count, selection without page 1", {true, true, 3, 9, {}, {4, 5, 6}}, "4-6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split::TrashWhichDocuments(c.in), QString::fromLatin1(c.range)) << c.what;
}
