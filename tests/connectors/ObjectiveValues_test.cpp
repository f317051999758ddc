// The texts the Objective connectors read out of index values without asking the library:
// folder ids as typed, KESTRA file numbers, the catalogue dates and Booleans of each version,
// the workflow value, custom row names and search-query values.

#include "connectors/objective/ObjectiveValues.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using namespace ObjectiveValues;

// The first letter becomes small and the other letters capital, whatever case was typed. In "fa
// 1b" the blank stays, the 1 after it is lost and the b still becomes B.
TEST(ObjectiveValues, FolderIdsAreWrittenAsTheLibraryKnowsThem)
{
    EXPECT_EQ(NormaliseFolderId(q("fa12b")), q("fA12B"));
    EXPECT_EQ(NormaliseFolderId(q("fa0")), q("fA0"));
    EXPECT_EQ(NormaliseFolderId(q("FA0")), q("fA0"));
    EXPECT_EQ(NormaliseFolderId(q("fa 1b")), q("fA B")) << "a character after a blank is dropped";
    EXPECT_EQ(NormaliseFolderId(QString()), QString());
}

// The part before the first dash is dropped and leading zeros go, so AB-0042 gives 42. With three
// dashes the last one becomes a slash: AB-1-07-123 gives 1-07/123.
TEST(ObjectiveValues, KestraFileNumbersAndTheirSubFolders)
{
    struct Case
    {
        const char* text;
        std::optional<QString> number;
    };
    const Case cases[] = {
        {"AB-0042", q("42")},          {"AB-12/345", q("12/345")}, {"AB-1-07-123", q("1-07/123")},
        {"AB", std::nullopt},          {"AB-x7", std::nullopt},    {"AB-1-07", std::nullopt},
        {"AB--5", std::nullopt},       {"", std::nullopt},
    };
    // A text that cannot be read gives nullopt and not an empty number, so a caller cannot search
    // for an empty number by mistake.
    for (const Case& c : cases)
        EXPECT_EQ(ConvertKestraFileNumber(q(c.text)), c.number) << c.text;

    QString file, sub;
    // The first backslash ends the file number. The sub folder part must contain a backslash of
    // its own, and a closing one is kept.
    ASSERT_TRUE(SplitKestraValue(q("AB-0042\\Correspondence\\"), &file, &sub));
    EXPECT_EQ(file, q("AB-0042"));
    EXPECT_EQ(sub, q("Correspondence\\"));
    ASSERT_TRUE(SplitKestraValue(q("AB-0042\\Correspondence\\Inwards"), &file, &sub));
    EXPECT_EQ(sub, q("Correspondence\\Inwards"));
    // In order: no backslash in the sub folder part, no file number, an empty first sub folder,
    // and no sub folder at all.
    for (const char* bad : {"AB-0042\\Correspondence", "\\Correspondence\\", "AB-0042\\\\Inwards", "AB-0042"})
        EXPECT_FALSE(SplitKestraValue(q(bad), &file, &sub)) << bad;
}

// Two kinds of "no date" are kept apart. nullopt means that no rule fits the separators and the
// length; a null QDate means that a rule fitted but the text is no real date, as with 31-02-2024.
TEST(ObjectiveValues, SevenDotZeroDatesFollowTheSeparatorsAndTheLength)
{
    struct Case
    {
        const char* value;
        const char* length;
        std::optional<QDate> date; // nullopt: no case, the row adds nothing
    };
    // The length must fit the text: 05112024 is read with 8 but not with 10. Two-digit years fall
    // in either century: 24 gives 2024 and 99 gives 1999.
    const Case cases[] = {
        {"05-11-2024", "10", QDate(2024, 11, 5)}, {"05/11/2024", "10", QDate(2024, 11, 5)},
        {"05-11-24", "8", QDate(2024, 11, 5)},    {"05/11/99", "8", QDate(1999, 11, 5)},
        {"05112024", "8", QDate(2024, 11, 5)},    {"051124", "6", QDate(2024, 11, 5)},
        {"05-11-2024", "7", std::nullopt},        {"05112024", "10", std::nullopt},
        {"05-11-2024", "", std::nullopt},         {"31-02-2024", "10", QDate()},
        {"ab-cd-efgh", "10", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Objective70Date(q(c.value), q(c.length)), c.date) << c.value << " " << c.length;
}

TEST(ObjectiveValues, SixDotThreeDatesAndBooleans)
{
    EXPECT_EQ(Objective63DateText(Objective63Date(q("05-11-2024"), q("10"))), q("05/11/2024"));
    EXPECT_EQ(Objective63DateText(Objective63Date(q("05112024"), q("8"))), q("05/11/2024"));
    EXPECT_EQ(Objective63DateText(Objective63Date(q("05/11/24"), q("8"))), q("05/11/2024"));
    // 6.3 has no separate answer for "no rule": an unreadable text simply gives an invalid date.
    EXPECT_FALSE(Objective63Date(q("5 Nov"), q("10")).isValid());
    for (const char* on : {"yes", "True", "1", "Y"})
        EXPECT_EQ(Objective63Boolean(q(on)), q("1")) << on;
    // An empty value counts as off under 6.3.
    for (const char* off : {"0", "no", "false", ""})
        EXPECT_EQ(Objective63Boolean(q(off)), q("0")) << off;
}

TEST(ObjectiveValues, WorkflowValuesAndCatalogueRowNames)
{
    // The parts are trimmed, and anything after the fourth is ignored.
    const WorkflowValue full = SplitWorkflowValue(q("wA5 || uA2 || Urgent || Please check || extra"));
    EXPECT_EQ(full.workflowId, q("wA5"));
    EXPECT_EQ(full.ownerId, q("uA2"));
    EXPECT_EQ(full.titlePrefix, q("Urgent"));
    EXPECT_EQ(full.comment, q("Please check"));
    const WorkflowValue only = SplitWorkflowValue(q(" wA5 "));
    EXPECT_EQ(only.workflowId, q("wA5"));
    // Missing parts stay empty, which is how the caller sees that only a workflow was named.
    EXPECT_TRUE(only.ownerId.isEmpty() && only.titlePrefix.isEmpty() && only.comment.isEmpty());

    const CatalogueEntryName plain = SplitCatalogueEntryName(q(" Project Code "));
    // Without || the whole trimmed text is the field name, and the flag tells the caller that no
    // catalogue was named.
    EXPECT_FALSE(plain.hasCatalogueId);
    EXPECT_EQ(plain.fieldName, q("Project Code"));
    const CatalogueEntryName withId = SplitCatalogueEntryName(q("cA3 || Project Code"));
    EXPECT_TRUE(withId.hasCatalogueId);
    EXPECT_EQ(withId.catalogueId, q("cA3"));
    EXPECT_EQ(withId.fieldName, q("Project Code"));
}

// A double quote gets a backslash in front and a backslash is doubled, so 12/3"4 becomes "12/3\"4"
// and the value ends only at its own closing quote.
TEST(ObjectiveValues, QueryValuesCannotEndTheirQuotes)
{
    EXPECT_EQ(QuotedQueryValue(q("42")), q("\"42\""));
    EXPECT_EQ(QuotedQueryValue(q("12/3\"4")), q("\"12/3\\\"4\""));
    EXPECT_EQ(QuotedQueryValue(q("a\\")), q("\"a\\\\\"")) << "a closing backslash does not swallow the quote";
    // An empty value still gives a pair of quotes, so the query keeps its form.
    EXPECT_EQ(QuotedQueryValue(QString()), q("\"\""));
}
