// Building the panel's values: list texts, retained values with their increment, the
// barcode prompt's mask, and the batch name that becomes part of output names.

#include "indexing/PanelSetup.h"

#include <gtest/gtest.h>

// Checks the text and number helpers that prepare the panel's values, each by feeding in literals
// and comparing the result. The functions are independent and share no state, so the tests can run
// in any order. Several use tables whose failure message names the input.
TEST(PanelSetupTest, AListTextIsAValueOrAList)
{
    auto list = PanelSetup::SplitListText(QStringLiteral("A;B;C"), false);
    EXPECT_FALSE(list.isValue);
    EXPECT_EQ(list.entries, (QStringList{"A", "B", "C"}));
    list = PanelSetup::SplitListText(QStringLiteral("A"), false);
    EXPECT_TRUE(list.isValue);
    EXPECT_EQ(list.value, QStringLiteral("A"));
    // A trailing separator makes a one-entry list and no value.
    list = PanelSetup::SplitListText(QStringLiteral("A;"), false);
    EXPECT_FALSE(list.isValue);
    EXPECT_EQ(list.entries, QStringList{"A"});
    // With the flag set the entries are sorted, and the empty one between the two separators is
    // dropped.
    list = PanelSetup::SplitListText(QStringLiteral("pear;Apple;;banana"), true);
    EXPECT_EQ(list.entries, (QStringList{"Apple", "banana", "pear"}));
}

// The old length is a minimum width: "0099" gives 100, padded to "0100", while "9" grows to "10".
// A minus sign comes on top of the width, and text that is no number counts as 0.
TEST(PanelSetupTest, RetainedValuesKeepTheirWidth)
{
    const struct
    {
        const char* value;
        int step;
        const char* expected;
    } cases[] = {{"0099", 1, "0100"}, {"9", 1, "10"},  {"007", 5, "012"}, {"0010", -20, "-0010"},
                 {"", 1, ""},         {"12", 0, "12"}, {"AB", 1, "01"}};
    for (const auto& c : cases)
        EXPECT_EQ(PanelSetup::IncrementRetained(QString::fromLatin1(c.value), c.step),
                  QString::fromLatin1(c.expected))
            << c.value << " + " << c.step;
}

TEST(PanelSetupTest, MaskColumnsAreOneBasedAndInclusive)
{
    EXPECT_EQ(PanelSetup::MaskColumns(QStringLiteral("ABC12345"), 4, 6), QStringLiteral("123"));
    EXPECT_EQ(PanelSetup::MaskColumns(QStringLiteral("ABC"), 2, 255), QStringLiteral("BC"));
    EXPECT_EQ(PanelSetup::MaskColumns(QString(), 1, 3), QString());
}

// Separators are removed, not replaced, so "../../etc" collapses to the harmless-looking
// "....etc". A name of only ".." becomes empty.
TEST(PanelSetupTest, BatchNamesBecomeOneCleanPathComponent)
{
    const struct
    {
        const char* answer;
        const char* expected;
    } cases[] = {{" Batch 7 ", "Batch 7"}, {"a\"b'c", "abc"}, {"../../etc", "....etc"},
                 {"x:y*z?<>|", "xyz"},     {"..", ""},        {"  ", ""},
                 {"a\\b/c", "abc"}};
    for (const auto& c : cases)
        EXPECT_EQ(PanelSetup::CleanBatchName(QString::fromLatin1(c.answer)), QString::fromLatin1(c.expected))
            << c.answer;
}

// 8200 / 41 is 200 per column, so 50 columns would need 10000; the width stays within 8200.
TEST(PanelSetupTest, ValueBoxWidths)
{
    EXPECT_EQ(PanelSetup::ValueBoxWidth(8200, 41, 9, false, 0), 2300);
    EXPECT_EQ(PanelSetup::ValueBoxWidth(8200, 41, 9, true, 3), 2360);
    EXPECT_EQ(PanelSetup::ValueBoxWidth(8200, 41, 50, true, 3), 7955);
    EXPECT_EQ(PanelSetup::ValueBoxWidth(8200, 41, 50, false, 0), 8200);
    EXPECT_EQ(PanelSetup::FirstDefault(QStringLiteral("A;B")), QStringLiteral("A"));
}
