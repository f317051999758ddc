// How separation takes a page's barcodes (Doc (1), Doc (2), batch header) and delimits the
// first document, over page readings given as tables: the decisions apart from the reading.

#include "capture/Pages_Code.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/PageLists.h"

#include <gtest/gtest.h>

using namespace BCR_Code;

namespace {
// One code as a reader would report it. The defaults make it an upright Code 39 near the top left
// of the page, so a case spells out only what it is about: the text, another type, or an angle or
// box.
Barcode::Result sepCode(const char* text, const char* type = "CODE 39", double angle = 0,
                        QRect box = QRect(120, 90, 300, 80))
{
    Barcode::Result r;
    r.text = QString::fromLatin1(text);
    r.typeName = QString::fromLatin1(type);
    r.angle = angle;
    r.box = box;
    return r;
}

// A page reading holding these codes, in the order given, which is the order the rules under test
// walk through them. An empty list stands for a page that was read but has no code. The scale
// keeps its default, so a test about resolution sets it afterwards.
PageRead sepRead(std::vector<Barcode::Result> results)
{
    PageRead read;
    read.results = std::move(results);
    read.width = 1700;
    read.height = 2200;
    return read;
}

// Pages given by their readings.
class SepTablePages : public PageSource
{
public:
    // Takes the whole table by value and keeps it, so the caller's list may go away while the
    // search runs.
    explicit SepTablePages(std::vector<PageRead> pages) : m_pages(std::move(pages)) {}
    int32_t pageCount() const override { return int32_t(m_pages.size()); }
    // Pages count from 1, the table from 0. A request for page 0 or for one past the end makes
    // at() throw, so a search that overruns the batch fails its test instead of going on with a
    // made-up page. A reading comes back for every page in the table; the empty optional does not
    // occur here.
    std::optional<PageRead> page(int32_t i) override
    {
        ++asked;
        return m_pages.at(size_t(i - 1));
    }
    // Requests, not distinct pages: asking twice for the same page counts twice. The rotation test
    // relies on it to prove that the search stops asking once the document has ended.
    int asked = 0;

private:
    std::vector<PageRead> m_pages;
};

// What a job looks for: a type and the characters the text must start with. With an empty prefix
// any text passes; the type "UNKNOWN" accepts codes whatever their type, and "NONE" fills the Doc
// 2 place in cases that have no second barcode. Masks, lengths and page counts stay at their
// defaults until a test sets them.
BarcodeKind sepKind(const char* type, const char* startsWith = "")
{
    BarcodeKind k;
    k.type = QString::fromLatin1(type);
    k.startsWith = QString::fromLatin1(startsWith);
    return k;
}

// The functions under test leave their answers in shared state, the barcode globals and the page
// lists, so each test has to start from known values.
class SeparationRules : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        Barcodes() = BarcodeGlobals();
        Pages_Code::SetSelectedPages(Collection());
        // A left-over separator page on purpose. The document search must empty this list, and the
        // check for a count of 0 would prove nothing if the list were empty from the start.
        Pages_Code::SetSeparatorPages(pageListOf({7}));
    }
};
} // namespace

// Each case hands one page to GetBarcodeFromPage and checks both the returned Doc 1 or batch
// header text and everything left in the globals. The two can differ: a code on page 2 is
// returned, but the values stored for the document stay as they were.
TEST_F(SeparationRules, APageGivesTheBarcodeTakenAsDoc1Doc2OrBatchHeader)
{
    BarcodeKind doc39 = sepKind("CODE 39", "DOC");
    // Mask columns count from 1 and include both ends, and the two masks may overlap. They apply
    // to the text after the Code 39 clean-up: "DOC+A+B12345" becomes "DOCab12345", whose columns 3
    // to 5 are "Cab" and 5 to 7 are "b12".
    BarcodeKind masked = doc39;
    masked.useMask1 = true;
    masked.mask1Start = 3;
    masked.mask1End = 5;
    masked.useMask2 = true;
    masked.mask2Start = 5;
    masked.mask2End = 7;
    // Both limits are inclusive. Of the three codes in the case, "DOC" has 3 characters and is too
    // short, "DOC-1234" has 8 and is too long, and "DOC-12" with exactly 6 is taken.
    BarcodeKind lengths = doc39;
    lengths.minimumLength = 5;
    lengths.maximumLength = 6;
    const BarcodeKind none = sepKind("NONE");
    const BarcodeKind ref = sepKind("UNKNOWN", "REF");
    // Without type or prefix this filter accepts the Doc 1 code as well, which makes the order of
    // the codes matter: a Doc 2 already found must not be overwritten by the "DOC-7" that follows
    // it.
    const BarcodeKind anyDoc2 = sepKind("UNKNOWN");
    const BarcodeKind batch = sepKind("CODE 128", "BATCH");
    const struct
    {
        const char* name;
        std::vector<Barcode::Result> codes;
        // Page 1 is special: its codes fill the stored values, and a batch header counts there
        // only.
        int32_t page;
        BarcodeKind doc1, doc2;
        bool batchMode, doc2Enabled;
        // How many of the page's codes are looked at, -1 for no limit. Codes that fail the filter
        // use it up too: with a limit of 1, "INV-1" is the one code examined and "DOC-7" behind it
        // is not reached.
        int32_t limit;
        // The Doc 1 text, or the batch header's in batch mode. A page with Doc 2 alone returns an
        // empty text although its Doc 2 value is stored.
        const char* result;
        // True when Doc 2 is enabled and just one of the two codes was found, whichever it is.
        bool pairIncomplete;
        const char* doc1Value; // FoundBarcodeValue / mask / mask2 after the page
        const char* doc1Mask;
        const char* doc1Mask2;
        const char* doc2Value;
        const char* batchValue;
        // Type of the last code taken, not of Doc 1: the pair gives "QR CODE" when the reference
        // follows the document code and "CODE 39" when it comes first.
        const char* type;
    } cases[] = {
        {"first passing code of the type",
         {sepCode("INV-1"), sepCode("DOC-7"), sepCode("DOC-8")},
         1,
         doc39,
         none,
         false,
         false,
         -1,
         "DOC-7",
         false,
         "DOC-7",
         "DOC-7",
         "DOC-7",
         "",
         "",
         "CODE 39"},
        {"a decoy after the document code does not replace it",
         {sepCode("DOC-7"), sepCode("INV-9")},
         1,
         doc39,
         none,
         false,
         false,
         -1,
         "DOC-7",
         false,
         "DOC-7",
         "DOC-7",
         "DOC-7",
         "",
         "",
         "CODE 39"},
        {"a code of another type is no Doc 1",
         {sepCode("DOC-7", "CODE 128")},
         1,
         doc39,
         none,
         false,
         false,
         -1,
         "",
         false,
         "",
         "",
         "",
         "",
         "",
         ""},
        {"lengths",
         {sepCode("DOC"), sepCode("DOC-1234"), sepCode("DOC-12")},
         1,
         lengths,
         none,
         false,
         false,
         -1,
         "DOC-12",
         false,
         "DOC-12",
         "DOC-12",
         "DOC-12",
         "",
         "",
         "CODE 39"},
        {"masks and Code 39 lower case",
         {sepCode("DOC+A+B12345")},
         1,
         masked,
         none,
         false,
         false,
         -1,
         "DOCab12345",
         false,
         "DOCab12345",
         "Cab",
         "b12",
         "",
         "",
         "CODE 39"},
        {"the pair",
         {sepCode("DOC-7"), sepCode("REF-1", "QR CODE")},
         1,
         doc39,
         ref,
         false,
         true,
         -1,
         "DOC-7",
         false,
         "DOC-7",
         "DOC-7",
         "DOC-7",
         "REF-1",
         "",
         "QR CODE"},
        {"Doc 1 without Doc 2",
         {sepCode("DOC-7")},
         1,
         doc39,
         ref,
         false,
         true,
         -1,
         "DOC-7",
         true,
         "DOC-7",
         "DOC-7",
         "DOC-7",
         "",
         "",
         "CODE 39"},
        {"Doc 2 without Doc 1",
         {sepCode("REF-1", "QR CODE")},
         1,
         doc39,
         ref,
         false,
         true,
         -1,
         "",
         true,
         "",
         "",
         "",
         "REF-1",
         "",
         "QR CODE"},
        // Doc 2 read first stays Doc 2 when the Doc 1 code would pass Doc 2's filter too.
        {"Doc 2 first is kept",
         {sepCode("REF-1", "QR CODE"), sepCode("DOC-7")},
         1,
         doc39,
         anyDoc2,
         false,
         true,
         -1,
         "DOC-7",
         false,
         "DOC-7",
         "DOC-7",
         "DOC-7",
         "REF-1",
         "",
         "CODE 39"},
        {"Doc 2 not enabled",
         {sepCode("DOC-7"), sepCode("REF-1", "QR CODE")},
         1,
         doc39,
         ref,
         false,
         false,
         -1,
         "DOC-7",
         false,
         "DOC-7",
         "DOC-7",
         "DOC-7",
         "",
         "",
         "CODE 39"},
        {"batch header",
         {sepCode("DOC-7"), sepCode("BATCH-12", "CODE 128")},
         1,
         batch,
         none,
         true,
         false,
         -1,
         "BATCH-12",
         false,
         "",
         "",
         "",
         "",
         "BATCH-12",
         "CODE 128"},
        {"batch header on a later page",
         {sepCode("BATCH-12", "CODE 128")},
         2,
         batch,
         none,
         true,
         false,
         -1,
         "",
         false,
         "",
         "",
         "",
         "",
         "",
         ""},
        {"barcode limit",
         {sepCode("INV-1"), sepCode("DOC-7")},
         1,
         doc39,
         none,
         false,
         false,
         1,
         "",
         false,
         "",
         "",
         "",
         "",
         "",
         ""},
        {"a later page leaves the values",
         {sepCode("DOC-8")},
         2,
         doc39,
         none,
         false,
         false,
         -1,
         "DOC-8",
         false,
         "",
         "",
         "",
         "",
         "",
         ""},
        {"GS1-128 is stored by its table name",
         {sepCode("DOC-5", "EAN 128")},
         1,
         sepKind("UNKNOWN"),
         none,
         false,
         false,
         -1,
         "DOC-5",
         false,
         "DOC-5",
         "DOC-5",
         "DOC-5",
         "",
         "",
         "UCC128/EAN128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for every case, since a later page leaves the values alone and would otherwise
        // show those of the case before.
        Barcodes() = BarcodeGlobals();
        EXPECT_EQ(
            GetBarcodeFromPage(sepRead(c.codes), c.page, c.doc1, c.doc2, c.batchMode, c.doc2Enabled, c.limit),
            QLatin1String(c.result));
        const BarcodeGlobals& g = Barcodes();
        EXPECT_EQ(g.BarcodePairIncomplete, c.pairIncomplete);
        EXPECT_EQ(g.FoundBarcodeValue, QLatin1String(c.doc1Value));
        EXPECT_EQ(g.FoundBarcodeMaskValue, QLatin1String(c.doc1Mask));
        EXPECT_EQ(g.FoundBarcodeMask2Value, QLatin1String(c.doc1Mask2));
        EXPECT_EQ(g.FoundBarcode2Value, QLatin1String(c.doc2Value));
        EXPECT_EQ(g.FoundBatchHeaderBarcodeValue, QLatin1String(c.batchValue));
        EXPECT_EQ(g.LastBarcodeType, QLatin1String(c.type));
    }
}

// The reader's boxes are in pixels of the page as it was read, while the stored place is in pixels
// of the page in the file, so each axis is divided by its own scale.
TEST_F(SeparationRules, ThePlaceOfTheBarcodeTakenIsOnThePageAsStored)
{
    // A 600 x 300 dpi page was read at 400 x 300 dpi.
    PageRead read = sepRead({sepCode("INV-1", "CODE 39", 0, QRect(40, 50, 200, 60)),
                             sepCode("DOC-7", "CODE 39", 0, QRect(800, 1500, 300, 80))});
    // Across, 800 / (400 / 600) = 1200; down, the scale is 1 and 1500 stays. The passed-over
    // "INV-1" would have given 60 and 50, so the check also shows that the place belongs to the
    // code taken.
    read.scale = {400.0 / 600, 1};
    GetBarcodeFromPage(read, 1, sepKind("CODE 39", "DOC"), sepKind("NONE"), false, false, -1);
    EXPECT_EQ(Barcodes().BarcodeX, 1200);
    EXPECT_EQ(Barcodes().BarcodeY, 1500);
}

// Runs the whole search over a table of pages. The page that ends a document is read but belongs
// to the next one, so it is neither counted nor selected.
TEST_F(SeparationRules, TheFirstDocumentEndsAtANewBarcodeOrItsFixedPageCount)
{
    const char* d1 = "DOC-0001";
    const struct
    {
        const char* name;
        std::vector<const char*> pages; // the Doc 1 text of each page, "" none
        // Above 0, the most pages a document may have, though a new value ends it sooner; 0, until
        // another value; -1, until the next page with a barcode, even the same one; -2, as a run
        // of numbers, where a gap or a non-number still ends the document but shows a warning.
        int32_t fixed;
        // 0 sets no limit; otherwise the document is cut at this many pages even if no new barcode
        // has come.
        int32_t pageLimit;
        bool result;
        // This can differ from the number of selected pages: without a barcode on page 1 the count
        // is 1 while nothing is selected, whether the search succeeds or not.
        int32_t count;
        QList<int32_t> selected;
        QStringList messages;
    } cases[] = {
        {"until another value", {d1, "", "", "DOC-0002", ""}, 0, 0, true, 3, {1, 2, 3}, {}},
        {"the same value goes on", {d1, "", d1, "", "DOC-0002"}, 0, 0, true, 4, {1, 2, 3, 4}, {}},
        {"every barcode page starts one", {d1, "", d1, ""}, -1, 0, true, 2, {1, 2}, {}},
        {"to the last page", {d1, "", ""}, 0, 0, true, 3, {1, 2, 3}, {}},
        {"page limit", {d1, "", "", ""}, 0, 2, true, 2, {1, 2}, {}},
        // The count is the pages selected: page 4 starts the next document.
        {"fixed count, barcode on page 1 only",
         {d1, "", "", "", "", "", "", "", "", ""},
         3,
         0,
         true,
         3,
         {1, 2, 3},
         {}},
        {"fixed count, the same barcode on every page",
         {d1, d1, d1, d1, d1, d1, d1, d1, d1, d1},
         3,
         0,
         true,
         3,
         {1, 2, 3},
         {}},
        {"fixed count, a new value first", {d1, "DOC-0002", "", ""}, 3, 0, true, 1, {1}, {}},
        {"no barcode on page 1", {"", d1}, 0, 0, false, 1, {}, {}},
        {"no barcode on page 1, fixed count", {"", d1}, 2, 0, true, 1, {}, {}},
        {"sequential", {"INV0007", "", "INV0008"}, -2, 0, true, 2, {1, 2}, {}},
        {"sequential, a gap",
         {"INV0007", "", "INV0009"},
         -2,
         0,
         true,
         2,
         {1, 2},
         {"Warning: Non sequential barcode detected on next document"}},
        {"sequential, not a number",
         {"INV0007", "INVX"},
         -2,
         0,
         true,
         1,
         {1},
         {"Warning: Sequential barcodes must be numeric values only (excluding starts with characters)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Barcodes() = BarcodeGlobals();
        std::vector<PageRead> reads;
        // An empty text becomes a page without codes, not a code with an empty text.
        for (const char* text : c.pages)
            reads.push_back(*text ? sepRead({sepCode(text)}) : sepRead({}));
        SepTablePages pages(reads);
        SeparationSettings s;
        // The prefix matters for the sequential cases: the number is what follows it, so "INV0007"
        // counts as 7 and "INV0008" is its successor, while "INVX" leaves "X", which is no number.
        // The other cases accept any Code 39.
        s.doc1 = sepKind("CODE 39", QByteArray(c.pages.front()).startsWith("INV") ? "INV" : "");
        s.doc1.fixedPageCount = c.fixed;
        s.pageLimit = c.pageLimit;
        // Set up before the search so that it catches the warnings. The prompts are compared as a
        // complete list, so a case with no messages also proves that no box was shown.
        MsgBoxRecorder boxes;
        EXPECT_EQ(FindDocumentWithBarcode(pages, s), c.result);
        EXPECT_EQ(Barcodes().BarcodeDocumentPageCount, c.count);
        EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), c.selected);
        expectKeyedByNumber(Pages_Code::SelectedPages());
        EXPECT_EQ(Pages_Code::SeparatorPages().Count(), 0);
        QStringList shown;
        for (const MsgBoxRequest& r : boxes.requests())
            shown << r.prompt;
        EXPECT_EQ(shown, c.messages);
        // The value is that of the document's first page, even though the search has by then read
        // the barcode of the next document.
        if (*c.pages.front()) {
            EXPECT_EQ(Barcodes().FoundBarcodeValue, QLatin1String(c.pages.front()));
        } else {
            // Without a barcode the document gets a made-up name in the mask value. Only its fixed
            // beginning is checked here.
            EXPECT_TRUE(Barcodes().FoundBarcodeMaskValue.startsWith(QLatin1String("u_b_v_")))
                << qPrintable(Barcodes().FoundBarcodeMaskValue);
            EXPECT_EQ(Barcodes().LastBarcodeType, QString());
        }
    }
}

// Page 2 carries the same pair in reverse order and still belongs to the document, so the order of
// the two codes does not matter. Page 3 lacks one or both and ends it after two pages, and what
// was read there must not replace the pair stored from page 1.
TEST_F(SeparationRules, WithDoc2OnAPageWithoutThePairEndsTheDocumentBeforeIt)
{
    const Barcode::Result doc = sepCode("DOC-7"), ref = sepCode("REF-1", "QR CODE");
    const struct
    {
        const char* name;
        PageRead third;
    } cases[] = {{"Doc 1 only", sepRead({doc})}, {"Doc 2 only", sepRead({ref})}, {"no code", sepRead({})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Barcodes() = BarcodeGlobals();
        SepTablePages pages({sepRead({doc, ref}), sepRead({ref, doc}), c.third, sepRead({doc, ref})});
        SeparationSettings s;
        s.doc1 = sepKind("CODE 39", "DOC");
        s.doc2Enabled = true;
        s.doc2 = sepKind("UNKNOWN", "REF");
        EXPECT_TRUE(FindDocumentWithBarcode(pages, s));
        EXPECT_EQ(Barcodes().BarcodeDocumentPageCount, 2);
        EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), QList<int32_t>({1, 2}));
        EXPECT_EQ(Barcodes().FoundBarcodeValue, QStringLiteral("DOC-7"));
        EXPECT_EQ(Barcodes().FoundBarcode2Value, QStringLiteral("REF-1"));
    }
}

// The stored rotation is the turn that brings the page upright, so a code at 90 degrees gives 270
// and one at 270 gives 90. A slight skew of 2 degrees counts as upright.
TEST_F(SeparationRules, RotationComesFromTheFirstPagesBarcodeAndPagesAfterTheDocumentAreNotRead)
{
    const struct
    {
        double angle;
        bool rotate;
        double rotation;
    } cases[] = {{90, true, 270}, {180, true, 180}, {270, true, 90}, {2, true, 0}, {90, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        SepTablePages pages({sepRead({sepCode("DOC-1", "CODE 39", c.angle)}), sepRead({}),
                             sepRead({sepCode("DOC-2")}), sepRead({}), sepRead({})});
        SeparationSettings s;
        s.doc1 = sepKind("CODE 39");
        s.rotate = c.rotate;
        // A value no case expects: a result of 0 must therefore have been written by the search,
        // also when rotating is switched off.
        Barcodes().BarcodeRotation = 45;
        EXPECT_TRUE(FindDocumentWithBarcode(pages, s));
        EXPECT_EQ(Barcodes().BarcodeRotation, c.rotation);
        // Page 3 holds the next document's code and has to be read to find the end; pages 4 and 5
        // must not be asked for.
        EXPECT_EQ(pages.asked, 3);
    }
}

// Columns count from 1 and both ends are included. An end beyond the text is cut to it, so 3 to
// 255 gives "CDEF", and a start beyond it gives nothing. An end one before the start, as in 4 to
// 3, is an empty mask, but 3 to 1 would have a negative length and throws like column 0.
TEST_F(SeparationRules, AMaskStartingAtColumn0IsASettingsFault)
{
    const struct
    {
        int32_t start, end;
        const char* value; // nullptr: refused
    } cases[] = {{1, 3, "ABC"}, {3, 255, "CDEF"}, {4, 3, ""}, {7, 9, ""}, {0, 3, nullptr}, {3, 1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        if (c.value) {
            EXPECT_EQ(MaskValue(QStringLiteral("ABCDEF"), c.start, c.end), QLatin1String(c.value));
        } else {
            EXPECT_THROW(MaskValue(QStringLiteral("ABCDEF"), c.start, c.end), AppError);
        }
    }
}

TEST_F(SeparationRules, TypeNamesTextsAndAnglesFollowTheirTables)
{
    // Names are matched exactly, case included: "code 39" gives 0 like a name the table lacks.
    // Both Code 39 names share one bit. "QR CODE" has no bit of its own and gives the same 0 as
    // "UNKNOWN".
    const struct
    {
        const char* name;
        int32_t mask;
    } types[] = {{"UNKNOWN", 0},         {"INTLEAVED 2 OF 5", 2}, {"CODE 39", 256}, {"CODE 39 EXTENDED", 256},
                 {"CODABAR 2", 512},     {"CODE 128", 2048},      {"UPCE", 32768},  {"UCC128/EAN128", 262144},
                 {"PATCH CODE", 524288}, {"POSTNET", 1048576},    {"NONE", 0},      {"code 39", 0},
                 {"QR CODE", 0}};
    for (const auto& t : types)
        EXPECT_EQ(BarcodeTypeCode(QLatin1String(t.name)), t.mask) << t.name;

    // In both Code 39 types a plus sign turns the letter after it to lower case and disappears,
    // also when doubled or left at the end. Other types keep their plus signs. Characters outside
    // printable ASCII, here a tab and an accented letter, become "$", while "~" stays.
    const struct
    {
        QString text;
        const char* type;
        const char* clean;
    } texts[] = {
        {QStringLiteral("AB+C+D"), "CODE 39", "ABcd"},
        {QStringLiteral("AB+C+D"), "CODE 39 EXTENDED", "ABcd"},
        {QStringLiteral("AB+C+D"), "CODE 128", "AB+C+D"},
        {QStringLiteral("A++B+"), "CODE 39", "Ab"},
        {QStringLiteral("A\tB") + QChar(0xE9) + QStringLiteral("~"), "CODE 128", "A$B$~"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(CleanBarcodeText(t.text, QLatin1String(t.type)), QLatin1String(t.clean))
            << qPrintable(t.text);

    // Each quarter turn owns the angles less than 20 degrees away on either side: 71 to 109 count
    // as 90, while 70 and 110 are too far off. In between, the second argument comes back
    // untouched, here 45. The window around 0 wraps, so 341 and 359.9 are upright too.
    const struct
    {
        double angle;
        double rotation; // -1: unchanged
    } angles[] = {{0, 0},    {19.9, 0}, {20, -1},   {70, -1},   {71, 270}, {109, 270},
                  {110, -1}, {160, -1}, {161, 180}, {199, 180}, {250, -1}, {251, 90},
                  {289, 90}, {290, -1}, {340, -1},  {341, 0},   {359.9, 0}};
    for (const auto& a : angles)
        EXPECT_EQ(RotationFromAngle(a.angle, 45), a.rotation < 0 ? 45 : a.rotation) << a.angle;
}

TEST_F(SeparationRules, LocationsSearchTheirPartOfThePage)
{
    // Corner points are inclusive in this form of QRect, so r(0, 0, 849, 549) is 850 wide and 550
    // high.
    auto r = [](int l, int t, int right, int b) { return QRect(QPoint(l, t), QPoint(right, b)); };
    // Portrait: corners a quarter of the height deep; landscape: a quarter of the width wide.
    EXPECT_EQ(LocationAreas(QStringLiteral("C"), 1700, 2200),
              QList<QRect>({r(849, 0, 1699, 549), r(0, 0, 849, 549), r(849, 1649, 1699, 2199),
                            r(0, 1649, 849, 2199)}));
    EXPECT_EQ(LocationAreas(QStringLiteral("C"), 2200, 1700),
              QList<QRect>({r(1649, 0, 2199, 849), r(0, 0, 549, 849), r(1649, 849, 2199, 1699),
                            r(0, 849, 549, 1699)}));
    EXPECT_EQ(LocationAreas(QStringLiteral("A"), 1700, 2200), QList<QRect>({QRect(0, 0, 1700, 2200)}));
    // The height does not divide by three: 2201 / 3 is rounded up to 734 rows for each part. The
    // bottom part starts at 1467 so that it ends on the last row, and shares that one row with the
    // middle part.
    EXPECT_EQ(LocationAreas(QStringLiteral("T"), 1700, 2201), QList<QRect>({QRect(0, 0, 1700, 734)}));
    EXPECT_EQ(LocationAreas(QStringLiteral("M"), 1700, 2201), QList<QRect>({QRect(0, 734, 1700, 734)}));
    EXPECT_EQ(LocationAreas(QStringLiteral("B"), 1700, 2201), QList<QRect>({QRect(0, 1467, 1700, 734)}));
    // An unknown letter gives no area at all rather than the whole page, and the letters are
    // case-sensitive.
    EXPECT_TRUE(LocationAreas(QStringLiteral("X"), 1700, 2200).isEmpty());
    EXPECT_TRUE(LocationAreas(QStringLiteral("t"), 1700, 2200).isEmpty());
}

// A job that names a barcode type but splits its batches otherwise is told what it does
// instead; one that splits by barcodes, or names no type of its own, is told nothing.
TEST(SeparationMethod, ABarcodeTypeThatSplitsNothingIsExplained)
{
    // The reasons have an order. Batch scanning switched off is named first, whatever the other
    // settings say. Next comes UseFixedPageCount being off, where a count of 0 means separator
    // pages and -1 means no splitting. Only with both on does the count itself decide. Here
    // "unknown" in lower case counts as no type, unlike in the type table above.
    const struct
    {
        const char* type;
        bool batch, fixed;
        int32_t count;
        const char* instead; // empty: no notice
    } cases[] = {
        {"CODE 39", true, true, -1, ""},
        {"NONE", true, false, 0, ""},
        {"UNKNOWN", true, false, 0, ""}, // every job that never chose a type
        {"unknown", true, true, 3, ""},
        {"", true, false, 0, ""},
        {"CODE 39", true, false, 0, "its documents are split at separator pages (UseFixedPageCount is off)"},
        {"CODE 128", true, true, 4, "its documents are split every 4 pages (FixedPageCount=4)"},
        {"CODE 39", true, false, -1, "UseFixedPageCount is off, so its batches are not split"},
        {"CODE 39", false, true, -1, "batch scanning is off (UseBatchScanning), so its batches are not split"},
        {"QR CODE", true, true, 0, "its fixed page count 0 splits no documents (FixedPageCount=0)"},
    };
    for (const auto& c : cases) {
        const QString notice = BarcodeTypeWithoutSeparation(
            {QStringLiteral("Invoices"), QString::fromLatin1(c.type), c.batch, c.fixed, c.count});
        // Type and count together label a failure, since the same type appears in several cases.
        const std::string name = std::string(c.type) + " " + std::to_string(c.count);
        if (!*c.instead) {
            EXPECT_EQ(notice, QString()) << name;
            continue;
        }
        // The full wording is pinned, line breaks included; just the type and the reason vary.
        // Both go into one arg() call, which fills the two places in a single pass.
        EXPECT_EQ(notice, QStringLiteral("The job \"Invoices\" reads %1 barcodes, but %2.\r\n\r\nBarcodes split "
                                         "documents only with \"Barcode\" as the job's batch document "
                                         "detection method: UseBatchScanning=True, UseFixedPageCount=True "
                                         "and FixedPageCount=-1 in its settings.")
                              .arg(QString::fromLatin1(c.type), QString::fromLatin1(c.instead)))
            << name;
    }
}
