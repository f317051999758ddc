// The text of the page-properties message.

#include "foundation/Collection.h"
#include "mainwindow/PageProperties.h"

#include <gtest/gtest.h>

namespace {
// A bitonal 100 x 200 page at 300 dpi, a quarter of it black, in a job without the
// batch interface; nothing else known.
PagePropertiesInputs plainPage()
{
    // The fields left unset keep their defaults, which yields just the position, image,
    // resolution, size and percentage lines; each test then changes what it is about. With 100 x
    // 200 = 20000 pixels, 5000 black ones make the 25.00% and 75.00% that the full-text test
    // expects.
    PagePropertiesInputs in;
    in.page = 1;
    in.pageCount = 1;
    in.bitsPerPixel = 1;
    in.xResolution = 300;
    in.yResolution = 300;
    in.width = 100;
    in.height = 200;
    in.blackPixels = 5000;
    return in;
}

// The position line, when there is one, comes first. A text without a line break is returned
// whole.
QString firstLine(const QString& text)
{
    return text.section(QStringLiteral("\r\n"), 0, 0);
}

// One row of the position table: the batch state going in and the first line that must come out.
struct PositionCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    bool fixedPageCount;
    // Counted from 1, like the numbers in selected and separators.
    int32_t page;
    int32_t pageCount;
    // Read when the page count is fixed. With pages 1-3 of 10 selected, page 5 lies outside them
    // and is the second of the 10 - 3 = 7 remaining pages.
    QList<int32_t> selected;
    // Pages that divide the batch and belong to no document. With 3 and 4 in 9 pages the second
    // document starts at 5, so page 6 is its page 2 of 5.
    QList<int32_t> separators;
    const char* line;
};

// Empty because it only ties the table's row type to the parameterised test.
class PagePosition : public ::testing::TestWithParam<PositionCase>
{
};
} // namespace

// Runs once per table row and compares the first line alone, so a change in the later lines does
// not fail it.
TEST_P(PagePosition, FirstLineOfTheMessage)
{
    const PositionCase& c = GetParam();
    PagePropertiesInputs in = plainPage();
    // Without this the message counts the page in the whole file and the separators and selection
    // have no effect.
    in.useBatchScanning = true;
    in.useFixedPageCount = c.fixedPageCount;
    in.page = c.page;
    in.pageCount = c.pageCount;
    in.selectedPages = c.selected;
    in.separatorPages = c.separators;
    EXPECT_EQ(firstLine(PagePropertiesText(in)), c.line);
}

// The rows cover a page before, on and after the separators. Neighbouring separators, or one at
// either end of the batch, must not add an empty document to the count. The function at the end
// names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Batches, PagePosition,
    ::testing::Values(
        // Separator pages 3 and 4 in 9 pages: documents 1-2 and 5-9.
        PositionCase{"SeparatorsBefore", false, 2, 9, {}, {3, 4}, "Batch Document 1 of 2, Page 2 of 2"},
        PositionCase{"SeparatorFirst", false, 3, 9, {}, {3, 4}, "Document Separator Page"},
        PositionCase{"SeparatorSecond", false, 4, 9, {}, {3, 4}, "Document Separator Page"},
        PositionCase{"SeparatorsAfter", false, 6, 9, {}, {3, 4}, "Batch Document 2 of 2, Page 2 of 5"},
        PositionCase{"SeparatorsLastPage", false, 9, 9, {}, {3, 4}, "Batch Document 2 of 2, Page 5 of 5"},
        PositionCase{
            "SeparatorsGivenUnsorted", false, 6, 9, {}, {4, 3}, "Batch Document 2 of 2, Page 2 of 5"},
        // A separator on page 1 only: one document of pages 2-5.
        PositionCase{"LeadingSeparator", false, 3, 5, {}, {1}, "Batch Document 1 of 1, Page 2 of 4"},
        PositionCase{"TrailingSeparator", false, 5, 6, {}, {6}, "Batch Document 1 of 1, Page 5 of 5"},
        PositionCase{"ThreeDocuments", false, 3, 6, {}, {2, 5}, "Batch Document 2 of 3, Page 1 of 2"},
        PositionCase{"OnePageDocument", false, 6, 6, {}, {2, 5}, "Batch Document 3 of 3, Page 1 of 1"},
        PositionCase{"NoSeparators", false, 4, 6, {}, {}, "Batch Document 1 of 1, Page 4 of 6"},
        // Documents of a fixed page count: the selected pages are the current document.
        PositionCase{"FixedSelected", true, 2, 10, {1, 2, 3}, {}, "Batch Document 1, Page 2 of 3"},
        PositionCase{"FixedRemainder", true, 5, 10, {1, 2, 3}, {}, "Batch Remainder, Page 2 of 7"},
        PositionCase{"FixedNothingSelected", true, 4, 10, {}, {}, "Batch Document 1, Page 4 of 10"}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// In a batch, separator page 2 would make page 3 the first page of a second document; here it must
// stay 3 of 7.
TEST(PageProperties, WithoutTheBatchInterfaceThePageIsCountedInTheWholeFile)
{
    PagePropertiesInputs in = plainPage();
    in.page = 3;
    in.pageCount = 7;
    in.separatorPages = {2}; // not used without the batch interface
    EXPECT_EQ(firstLine(PagePropertiesText(in)), "Document Page 3 of 7");
}

TEST(PageProperties, DocumentsSplitByBarcodesHaveNoPositionLine)
{
    PagePropertiesInputs in = plainPage();
    in.useBatchScanning = true;
    // -1 stands for splitting by barcodes. Page 1 is also listed as a separator, which would
    // otherwise give "Document Separator Page", so the test shows that this setting comes first.
    in.fixedPageCount = -1;
    in.separatorPages = {1};
    const QString text = PagePropertiesText(in);
    EXPECT_TRUE(text.startsWith("This is a bitonal image.\r\n")) << text.toStdString();
}

// Compares the whole text, so it also fixes the CR LF between lines and the absence of one after
// the last.
TEST(PageProperties, EveryLineInOrder)
{
    PagePropertiesInputs in = plainPage();
    in.page = 2;
    in.pageCount = 4;
    in.lastBarcodeType = "Code 39";
    in.foundBarcodeMaskValue = "INV-0042";
    // Must not show up in the text: batchHeaderFound is left unset, so the barcode line takes the
    // document value.
    in.foundBatchHeaderBarcodeMaskValue = "BATCH-7";
    in.inputFileBaseName = "scan0001";
    // The negative offset checks that the sign is kept.
    in.templateOffsets = PagePropertiesInputs::TemplateOffsets{12, -3};
    in.indexPanelVisible = true;
    in.recognitionType = PagePropertiesInputs::OCR;
    in.wordConfidence = 87;
    EXPECT_EQ(PagePropertiesText(in),
              "Document Page 2 of 4\r\n"
              "This is a bitonal image.\r\n"
              "Scanned at 300 dpi (X) by 300 dpi (Y).\r\n"
              "Height 200 pixels, Width 100 pixels.\r\n"
              "The % white pixels on this page is 75.00%.\r\n"
              "The % black pixels on this page is 25.00%.\r\n"
              "The last detected Doc (1) barcode type was Code 39, value = INV-0042\r\n"
              "Original filename = scan0001\r\n"
              "Page LM 12 pixels, TM -3 pixels.\r\n"
              "The zone recognition accuracy % is 87.00%.");
}

// Depths of 1, 8 and 24 have their own wording; 4 and 32 stand for the others, which are plainly
// "colour".
TEST(PageProperties, ImageTypeAndResolution)
{
    const struct
    {
        int32_t bits;
        const char* line;
    } cases[] = {{1, "This is a bitonal image."},
                 {8, "This is a gray scale image."},
                 {24, "This is a 24 bit colour image."},
                 {4, "This is a colour image."},
                 {32, "This is a colour image."}};
    for (const auto& c : cases) {
        PagePropertiesInputs in = plainPage();
        in.bitsPerPixel = c.bits;
        in.xResolution = 200;
        // A whole resolution is written without decimals, a fractional one keeps its fraction.
        in.yResolution = 100.5;
        const QStringList lines = PagePropertiesText(in).split("\r\n");
        // Stops the test before the indexing below can run past the end of a short list.
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[1], c.line);
        EXPECT_EQ(lines[2], "Scanned at 200 dpi (X) by 100.5 dpi (Y).");
    }
}

TEST(PageProperties, PercentagesOnlyForBitonalPages)
{
    for (int32_t bits : {8, 24}) {
        PagePropertiesInputs in = plainPage();
        in.bitsPerPixel = bits;
        EXPECT_FALSE(PagePropertiesText(in).contains("pixels on this page")) << bits;
    }
    PagePropertiesInputs empty = plainPage(); // a bitonal page with no pixels has no shares
    // The height stays 200, but 0 x 200 leaves no pixels to divide by.
    empty.width = 0;
    empty.blackPixels = 0;
    EXPECT_FALSE(PagePropertiesText(empty).contains("pixels on this page"));
}

TEST(PageProperties, PercentagesHaveTwoDecimals)
{
    // The last row is a page of 2480 x 3508 = 8699840 pixels: 123457 black ones are 1.419%, shown
    // as 1.42, and white gets 98.58.
    const struct
    {
        int32_t width, height;
        qint64 black;
        const char* white;
        const char* blackText;
    } cases[] = {{3, 1, 1, "66.67", "33.33"},
                 {10, 10, 0, "100.00", "0.00"},
                 {10, 10, 100, "0.00", "100.00"},
                 {2480, 3508, 123457, "98.58", "1.42"}};
    for (const auto& c : cases) {
        PagePropertiesInputs in = plainPage();
        in.width = c.width;
        in.height = c.height;
        in.blackPixels = c.black;
        const QString text = PagePropertiesText(in);
        // QString::arg replaces just the "%1"; the other percent signs are not followed by a digit
        // and stay as they are.
        EXPECT_TRUE(text.contains(QString("\r\nThe % white pixels on this page is %1%.\r\n").arg(c.white)))
            << text.toStdString();
        // Nothing after the percentages is set in these inputs, so the black line must end the
        // text.
        EXPECT_TRUE(text.endsWith(QString("\r\nThe % black pixels on this page is %1%.").arg(c.blackText)))
            << text.toStdString();
    }
}

TEST(PageProperties, BarcodeLineNamesTheKindOfBarcodeFound)
{
    PagePropertiesInputs in = plainPage();
    in.bitsPerPixel = 8;
    in.foundBarcodeMaskValue = "DOC-1";
    in.foundBatchHeaderBarcodeMaskValue = "BATCH-1";
    EXPECT_FALSE(PagePropertiesText(in).contains("barcode")); // no barcode type read yet
    in.lastBarcodeType = "QR Code";
    EXPECT_TRUE(PagePropertiesText(in).endsWith(
        "\r\nThe last detected Doc (1) barcode type was QR Code, value = DOC-1"));
    // Both values stay set, so the flag alone switches the line from the document's barcode to the
    // batch header's.
    in.batchHeaderFound = true;
    EXPECT_TRUE(PagePropertiesText(in).endsWith(
        "\r\nThe last detected Batch (1) barcode type was QR Code, value = BATCH-1"));
}

TEST(PageProperties, ZoneLineByRecognitionTypeWhileTheIndexPanelIsOpen)
{
    const struct
    {
        int32_t type;
        const char* omrText;
        const char* line; // "" = no line
    } cases[] = {
        {PagePropertiesInputs::OCR, "", "The zone recognition accuracy % is 87.00%."},
        {PagePropertiesInputs::ICR, "", "The zone recognition accuracy % is 5.00%."},
        {PagePropertiesInputs::OMR, "42.5", "The zone black fill % is 42.50%."},
        {PagePropertiesInputs::OMR, "", "The zone black fill % is %."}, // nothing read: shown as read
        {PagePropertiesInputs::BCR, "", ""},
        {PagePropertiesInputs::NoRecognition, "", ""},
    };
    for (const auto& c : cases) {
        PagePropertiesInputs in = plainPage();
        // A grey page has no percentage lines, so the size line is last whenever the zone line is
        // missing.
        in.bitsPerPixel = 8;
        // The two confidences differ so that taking the wrong one for OCR or ICR would show.
        in.wordConfidence = 87;
        in.icrConfidence = 5;
        in.omrFillPercentText = c.omrText;
        in.recognitionType = c.type;
        in.indexPanelVisible = true;
        const QString text = PagePropertiesText(in);
        const QString last = text.section("\r\n", -1);
        // An empty expected line begins with its terminating zero, which counts as false here.
        if (*c.line)
            EXPECT_EQ(last, c.line) << c.type;
        else
            EXPECT_EQ(last, "Height 200 pixels, Width 100 pixels.") << c.type;
        // The same inputs with the panel closed must lose the zone line for each recognition type.
        in.indexPanelVisible = false;
        EXPECT_TRUE(PagePropertiesText(in).endsWith("Height 200 pixels, Width 100 pixels.")) << c.type;
    }
}

// The numbers come back in the order they were added, not sorted, and the text item "x" is
// skipped. An empty list gives an empty result.
TEST(PageProperties, PageNumbersOfAPageList)
{
    Collection pages;
    pages.Add(int32_t(3), "3");
    pages.Add(int32_t(1), "1");
    pages.Add(QStringLiteral("x"), "x");
    pages.Add(int32_t(10), "10");
    EXPECT_EQ(PageNumbers(pages), QList<int32_t>({3, 1, 10}));
    EXPECT_TRUE(PageNumbers(Collection()).isEmpty());
}
