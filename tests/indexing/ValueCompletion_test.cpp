// The values field processing fills in around a zone read: the barcode a field is bound
// to, dates and times, lookup lists with the retained value, extraction from another field,
// the input file, the opened file's path and window titles, and the sub-folder a folder
// browse gives.

#include "indexing/ValueCompletion.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ValueCompletion;

// Checks the functions that fill in a field's value around a zone read. Most tests are tables of
// settings and expected text, and the input often starts as "before", "kept" or "old" so that a
// kept value can be told from a cleared one. Extraction is the largest part: a shared context
// supplies the field values, file names and a window lookup, and the settings choose the source
// and the cut. The browse test is the one that works on real folders.
TEST(ValueCompletionBarcode, TheFirstFlagSetInOrderGivesTheValueEvenWhenEmpty)
{
    // Six different texts in the same order as the flags of the binding, so the result shows which
    // flag was used.
    const FoundBarcodeValues found{"D1", "D1M2", "D2", "D2M2", "B", "BM2"};
    struct Case
    {
        // Flags left out of a row's braces are false. Two rows set two flags each and prove that
        // the earlier one wins.
        BarcodeBinding binding;
        bool taken;
        QString value;
    } cases[] = {
        {{}, false, ""},
        {{true, false, false, false, true, false}, true, "D1"}, // document barcode before the batch header
        {{false, true}, true, "D1M2"},
        {{false, false, true}, true, "D2"},
        {{false, false, false, true, false, true}, true, "D2M2"},
        {{false, false, false, false, true}, true, "B"},
        {{false, false, false, false, false, true}, true, "BM2"},
    };
    for (const Case& c : cases) {
        QString value = "before";
        EXPECT_EQ(BarcodeDerivedValue(c.binding, found, &value), c.taken) << c.value.toStdString();
        // For the unbound row only the false return is checked, so what happens to the output text
        // there is not fixed by this test.
        if (c.taken) {
            EXPECT_EQ(value, c.value);
        }
    }
    // Bound while no barcode was found: the empty value is set.
    QString value = "before";
    EXPECT_TRUE(BarcodeDerivedValue({true}, FoundBarcodeValues{}, &value));
    EXPECT_EQ(value, "");
}

TEST(ValueCompletionDates, DateMasksAndTheTimeFormat)
{
    // Day, month, hour, minute and second are all single digits, so "d" and "dd" give different
    // texts. The month is 3 and the minute 5, which shows how "mm" was read: as minutes after
    // "hh", as the month in a date. "nn" gives minutes even when the mask also holds a month.
    const QDateTime now(QDate(2024, 3, 7), QTime(9, 5, 4));
    const struct
    {
        const char* mask;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", "07/03/2024"},   {"DD/MM/YYYY", "07/03/2024"},
        {"d/m/yy", "7/3/24"},           {"yyyymmdd", "20240307"},
        {"dd-mmm-yyyy", "07-Mar-2024"}, {"dddd d mmmm", "Thursday 7 March"},
        {"hh:mm:ss", "09:05:04"},       {"dd/mm/yyyy hh:nn", "07/03/2024 09:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatWithDateMask(c.mask, now), c.text) << c.mask;
    // The clock has 24 hours and both parts are padded to two digits, so midnight is "00:00".
    EXPECT_EQ(CurrentTimeText(QTime(21, 7)), "21:07");
    EXPECT_EQ(CurrentTimeText(QTime(0, 0)), "00:00");
    EXPECT_TRUE(IsTimeFormat("99:99"));
    EXPECT_FALSE(IsTimeFormat("99.99"));
    EXPECT_FALSE(IsTimeFormat(""));
}

TEST(ValueCompletionLookup, RowsBecomeItemsAndTheRetainedValueIsFoundIgnoringCaseAndBlanks)
{
    EXPECT_EQ(LookupListItems({"A1||Alpha", "B2||Beta"}), (QStringList{"A1||Alpha", "B2||Beta"}));
    EXPECT_EQ(LookupListItems({"only"}), QStringList{"only"});
    EXPECT_EQ(LookupListItems({}), QStringList{});
    // Empty rows leave no item behind.
    EXPECT_EQ(LookupListItems({"", "", "x"}), QStringList{"x"});
    EXPECT_EQ(LookupListItems({"O'Brien||Say 'hi'"}), QStringList{"O'Brien||Say 'hi'"});
    // A value holding the result text's row mark is one item.
    EXPECT_EQ(LookupListItems({"West; Far", "a;b||c"}), (QStringList{"West; Far", "a;b||c"}));

    const QStringList items{"ALPHA", "BETA", "beta"};
    // The blanks are trimmed and the first match ignoring case wins: index 1, "BETA", although
    // index 2 has exactly the same letters.
    EXPECT_EQ(RetainedItemIndex(items, "  beta "), 1);
    EXPECT_EQ(RetainedItemIndex(items, "gamma"), -1);
    // An empty retained value selects nothing instead of the first item.
    EXPECT_EQ(RetainedItemIndex(items, ""), -1);
}

namespace {

// The shared input of the extraction tests. Changing a text here changes the expected values of
// many rows in the table below.
ExtractionContext valueCompletionContext()
{
    ExtractionContext c;
    // Sources count these from 1, so source 2 is "12/34/56" and source 9 is out of range.
    c.fieldValues = QStringList{"INV-2024-0042", "12/34/56", "ABCDEFG"};
    c.inputFileName = "a.tif";
    // Unrelated to the file name above, so a result tells which of the two was read.
    c.inputFileBaseName = "INV_2024_0042";
    // Written with a backslash, while the full folder built from it is expected with forward
    // slashes: "/data/in/2024/March".
    c.inputSubFolder = "2024\\March";
    c.openedFilePath = "/data/in/Client A/2024/letter.pdf";
    c.defInputDirectory = "/data/in";
    // Stands in for the search through open windows and knows a single pattern. The rows pass
    // "Invoice%", so a title is found only if the percent sign has been turned into "*" before the
    // call.
    c.findWindowTitle = [](const QString& pattern) -> QString {
        if (pattern == "Invoice*") return "Invoice - Supplier - 4711";
        return QString();
    };
    return c;
}

} // namespace

// One row per rule of extraction. A source above 0 is a field number, 0 means no source, and -1 to
// -5 stand for the base name, the relative path, the full path, the opened file's path and a
// window title.
TEST(ValueCompletionExtraction, SourcesSelectorsCutsAndMarkers)
{
    struct Case
    {
        const char* name;
        ExtractionSettings s;
        const char* before;
        const char* value;
        // False in the rows without a source and true in the others, even where the old value is
        // kept.
        bool validate;
    };
    // Builds settings for a source, a delimiter and an item. With the defaults the source is
    // copied whole.
    auto s = [](int32_t source, const char* delimiter = "", int32_t item = 0) {
        ExtractionSettings e;
        e.previousValueField = source;
        e.splitDelimiter = delimiter;
        e.extractItem = item;
        return e;
    };
    // Takes the settings by value, so the change affects this row's copy.
    auto with = [](ExtractionSettings e, auto&& change) {
        change(e);
        return e;
    };
    // Item 99 takes the last item. Negative items depend on the source: -1 is the file name for
    // the relative path but the text before the first marker for a window title. In the opened
    // path the leading slash makes an empty item 1, so "Client A" is item 4. On "12/34/56",
    // keepLeftOf cuts at the last slash and gives "12/34", keepRightOf cuts at the first and gives
    // "34/56". A missing marker leaves the text whole. Zeros are normalised before the split, so
    // "0042" taken from the base name keeps its zeros.
    const Case cases[] = {
        {"field 2 copied", s(2), "x", "12/34/56", true},
        {"field 1 item 2", s(1, "-", 2), "", "2024", true},
        {"field 1 last item", s(1, "-", 99), "", "0042", true},
        {"field 1 item beyond", s(1, "-", 7), "", "", true},
        {"file base name", s(-1), "", "INV_2024_0042", true},
        {"base name last item, zeros first", with(s(-1, "_", 99), [](auto& e) { e.fillZeros = true; }), "",
         "0042", true},
        {"relative item 2", s(-2, "\\", 2), "", "March", true},
        {"relative whole", s(-2, "\\", -3), "", "2024\\March\\a.tif", true},
        {"relative folder", s(-2, "\\", -2), "", "2024\\March", true},
        {"relative file", s(-2, "\\", -1), "", "a.tif", true},
        {"relative, other item keeps the value", s(-2, "\\", 0), "kept", "kept", true},
        {"relative without delimiter keeps the value", s(-2, "", 2), "kept", "kept", true},
        {"full folder", s(-3, "\\", -2), "", "/data/in/2024/March", true},
        {"full whole", s(-3, "\\", -3), "", "/data/in/2024/March/a.tif", true},
        {"full item 1", s(-3, "\\", 1), "", "2024", true},
        {"opened path item 4", s(-4, "/", 4), "", "Client A", true},
        {"opened path after last", s(-4, "/", -4), "", "letter.pdf", true},
        {"opened path before second", s(-4, "\\", -2), "", "\\data", true},
        {"opened path last", s(-4, "/", 99), "", "letter.pdf", true},
        {"window after last", with(s(-5, " - ", -4), [](auto& e) { e.windowTitle = "Invoice%"; }), "", "4711",
         true},
        {"window before first", with(s(-5, " - ", -1), [](auto& e) { e.windowTitle = "Invoice%"; }), "",
         "Invoice", true},
        {"window before second", with(s(-5, " - ", -2), [](auto& e) { e.windowTitle = "Invoice%"; }), "",
         "Invoice - Supplier", true},
        {"window item 2 of the title", with(s(-5, " - ", 2), [](auto& e) { e.windowTitle = "Invoice%"; }), "",
         "Supplier", true},
        {"window item 3 of the title", with(s(-5, " - ", 3), [](auto& e) { e.windowTitle = "Invoice%"; }), "",
         "4711", true},
        {"window marker missing keeps the title",
         with(s(-5, " | ", -1), [](auto& e) { e.windowTitle = "Invoice%"; }), "", "Invoice - Supplier - 4711",
         true},
        {"window not found", with(s(-5, " - ", -4), [](auto& e) { e.windowTitle = "Receipt%"; }), "old", "",
         true},
        {"window without pattern keeps the value", s(-5, " - ", -4), "old", "old", true},
        {"columns 3 to 5", with(s(3), [](auto& e) { e.maskStartColumn = 3, e.maskEndColumn = 5; }), "", "CDE",
         true},
        {"columns beyond the end", with(s(3), [](auto& e) { e.maskStartColumn = 6, e.maskEndColumn = 9; }),
         "", "FG", true},
        {"columns end before start", with(s(3), [](auto& e) { e.maskStartColumn = 5, e.maskEndColumn = 3; }),
         "", "ABCDEFG", true},
        {"keep left of", with(s(2), [](auto& e) { e.keepLeftOf = "/"; }), "", "12/34", true},
        {"keep right of", with(s(2), [](auto& e) { e.keepRightOf = "/"; }), "", "34/56", true},
        {"keep left of a missing marker", with(s(2), [](auto& e) { e.keepLeftOf = "#"; }), "", "12/34/56",
         true},
        {"keep right of a missing marker", with(s(2), [](auto& e) { e.keepRightOf = "##"; }), "", "12/34/56",
         true},
        {"no source: zeros only", with(s(0), [](auto& e) { e.fillZeros = true; }), "0042", "42", false},
        {"no source: cuts do not apply", with(s(0, "-", 2), [](auto& e) { e.keepLeftOf = "/"; }), "a-b/c",
         "a-b/c", false},
    };
    const ExtractionContext c = valueCompletionContext();
    for (const Case& k : cases) {
        const ExtractionResult r = ExtractValue(k.s, k.before, c);
        // An empty result, such as an item beyond the last, is not a failure.
        EXPECT_FALSE(r.failed) << k.name;
        EXPECT_EQ(r.value, k.value) << k.name;
        EXPECT_EQ(r.validate, k.validate) << k.name;
    }
}

// Choosing an item clears the field's validation error, while copying the whole source does not.
// When extraction fails, the old value comes back and no validation is asked for.
TEST(ValueCompletionExtraction, ItemSelectionClearsTheValidationErrorAndFailuresKeepTheValue)
{
    const ExtractionContext c = valueCompletionContext();
    ExtractionSettings s;
    s.previousValueField = 1;
    EXPECT_FALSE(ExtractValue(s, "", c).clearValidationError);
    s.splitDelimiter = "-";
    s.extractItem = 2;
    EXPECT_TRUE(ExtractValue(s, "", c).clearValidationError);

    // A source field beyond the field count ends the operation: the value is kept.
    ExtractionSettings beyond;
    beyond.previousValueField = 9;
    ExtractionResult r = ExtractValue(beyond, "kept", c);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.value, "kept");
    EXPECT_FALSE(r.validate);

    // Zero normalisation of a number beyond 32 bits fails the same way.
    ExtractionSettings zeros;
    // Without a source the zeros of the existing value are normalised, so the number parsed is the
    // text passed in below.
    zeros.previousValueField = 0;
    zeros.fillZeros = true;
    r = ExtractValue(zeros, "99999999999", c);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.value, "99999999999");
}

// Separates three outcomes: a folder below the output folder gives its relative path, an unrelated
// folder is accepted with an empty value, and a path that starts below the output folder but
// resolves outside it is refused with a reason.
TEST(ValueCompletionBrowse, OnlyFoldersBelowTheOutputFolderByWholeComponents)
{
    TempFolder tmp;
    const QString out = tmp.path() + "/Out";
    ASSERT_TRUE(QDir().mkpath(out + "/2024/Jan"));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/Outbox/x"));
    // Differs from "Out" only in letter case, so the test needs a file system that keeps the two
    // apart.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/OUT/2024/Jan"));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/Secret"));
    // The link lies inside the output folder but its target does not, so comparing the path's text
    // alone would accept it.
    ASSERT_TRUE(QFile::link(tmp.path() + "/Secret", out + "/escape"));
    struct Case
    {
        QString chosen;
        bool accepted;
        QString value;
    } cases[] = {
        {out + "/2024/Jan", true, "2024/Jan"},
        {tmp.path() + "/OUT/2024/Jan", true, ""}, // another folder: letter case counts
        {out + "\\2024\\Jan", true, "2024/Jan"},
        {out + "//2024/./Jan/", true, "2024/Jan"},
        {tmp.path() + "/Outbox/x", true, ""}, // "Out" is no prefix of "Outbox"
        {tmp.path() + "/Other", true, ""},
        {out, true, ""},
        {out + "/2024/../../Secret", false, ""},
        {out + "/escape", false, ""}, // a link leading out of the output folder
    };
    for (const Case& c : cases) {
        // Starts as "before" so that the empty results prove the value is cleared, also when the
        // folder is refused.
        QString value = "before", reason;
        EXPECT_EQ(BrowsedSubFolder(out, c.chosen, &value, &reason), c.accepted) << c.chosen.toStdString();
        EXPECT_EQ(value, c.value) << c.chosen.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(reason.contains("cannot be used")) << reason.toStdString();
        }
    }
}
