// The index-format editor's rules: shown and stored record formats, insertion at the caret
// with the separator, headings, the separator-change check, extensions and ZDX names.

#include "support/Text.h"
#include "zdx/designer/CustomOutput_Rules.h"

#include <gtest/gtest.h>

namespace {
using namespace CustomOutput_Rules;

// Positions matter here, because tokens count from 1: <<F2>> is Amount, <<Z3>> the zone image of
// Due Date, and <<G1>> and <<H1>> both refer to Ticks.
const ZDX_Tokens::Names kNames{{q("Invoice"), q("Amount"), q("Due Date")}, {q("Ticks")}};

TEST(CustomOutputRulesTest, RecordFormatsShowNamesAndStoreTokensBothWays)
{
    // Each row is run in both directions, so its two texts must map to each other exactly. A
    // spelling that is only accepted on the way in, such as a bare line feed or other letter case,
    // cannot stand here and is checked after the loop.
    const struct
    {
        const char* stored;
        // System fields are shown in parentheses, which keeps them apart from user fields; a date
        // format follows in parentheses of its own.
        const char* shown;
        // True for a data record, where the four characters \013 are shown as a carriage return
        // and line feed.
        bool data;
    } cases[] = {
        {"<<F2>>,<<S3(yyyyMMdd)>>", "<<Amount>>,<<(Date Processed)(yyyyMMdd)>>", true},
        {"<<F1>>;<<Z3>>;<<G1>>;<<H1>>",
         "<<Invoice>>;<<Zone Image - Due Date>>;<<Group - Ticks>>;"
         "<<Group Hits Combined - Ticks>>",
         true},
        {"Total Records = <<COUNT>>", "Total Records = <<(Record Count)>>", false},
        {"<<JOB>> <<MD5>> <<S8>>", "<<(Job Name)>> <<(File MD5 Hash)>> <<(Computer Name)>>", false},
        // Line breaks of a data format are stored as "\013".
        {"H<<F1>>\\013D<<F2>>", "H<<Invoice>>\r\nD<<Amount>>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(StoredToShown(q(c.stored), kNames, c.data), q(c.shown));
        EXPECT_EQ(ShownToStored(q(c.shown), kNames, c.data), q(c.stored));
    }
    // A box that gives bare line feeds still stores one "\013" per line break.
    EXPECT_EQ(ShownToStored(q("<<Invoice>>\n<<Amount>>"), kNames, true), q("<<F1>>\\013<<F2>>"));
    // Names are matched without regard to letter case.
    EXPECT_EQ(ShownToStored(q("<<AMOUNT>>"), kNames, false), q("<<F2>>"));
}

TEST(CustomOutputRulesTest, InsertingPutsTheSeparatorOnlyWhereTheTextLacksIt)
{
    // Offsets count characters from 0. In the second row the caret starts at 11, the end of
    // <<Invoice>>; one separator and the 10 characters of <<Amount>> bring it to 22. When
    // inserting at the front, the caret stops at 10 if the text already had its separator, but at
    // 11, behind the separator, if that had to be added.
    const struct
    {
        const char* text;
        int start;
        int length;
        const char* item;
        const char* separator;
        const char* result;
        int caret;
    } cases[] = {
        {"", 0, 0, "Amount", ",", "<<Amount>>", 10},
        {"<<Invoice>>", 11, 0, "Amount", ",", "<<Invoice>>,<<Amount>>", 22},
        {"<<Invoice>>,", 12, 0, "Amount", ",", "<<Invoice>>,<<Amount>>", 22},
        {";<<Invoice>>", 0, 0, "Amount", ";", "<<Amount>>;<<Invoice>>", 10},
        {"<<Invoice>>", 0, 0, "Amount", ";", "<<Amount>>;<<Invoice>>", 11},
        // A selection is replaced.
        {"a|XX|b", 2, 2, "Amount", "|", "a|<<Amount>>|b", 12},
        // A separator of more than one character.
        {"<<Invoice>>", 11, 0, "Amount", " - ", "<<Invoice>> - <<Amount>>", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The item is passed as a bare name; InsertItems puts the << and >> around it.
        const Insertion got = InsertItems(q(c.text), c.start, c.length, {q(c.item)}, q(c.separator));
        EXPECT_EQ(got.text, q(c.result));
        EXPECT_EQ(got.caret, c.caret);
    }
}

TEST(CustomOutputRulesTest, AllEntriesExpandToTheirListsInListOrder)
{
    FieldLists lists;
    lists.fields = {q("Invoice"), q("Amount")};
    lists.zoneImages = {q("Zone Image - Amount")};
    lists.groups = {q("Group - Ticks")};
    lists.groupHits = {q("Group Hits Combined - Ticks")};

    // The expansion is a plain list of names, and InsertItems then turns it into tokens with a
    // separator between them. The same list is reused below to check what goes before the user's
    // fields.
    const QStringList system = ExpandInsertItem(q("(All System Fields)"), lists);
    const Insertion got = InsertItems(QString(), 0, 0, system, q(","));
    EXPECT_EQ(got.text,
              q("<<(Output File Name)>>,<<(Operator Name)>>,<<(Date Processed)>>,<<(Time Processed)>>,"
                "<<(Pages Processed)>>,<<(Import File Name)>>,<<(Import Path Name)>>,"
                "<<(Computer Name)>>"));

    // This entry means system fields followed by user fields; zone images and groups are not part
    // of it and have entries of their own.
    EXPECT_EQ(ExpandInsertItem(q("(All Fields)"), lists), system + lists.fields);
    EXPECT_EQ(ExpandInsertItem(q("(All User Defined Fields)"), lists), lists.fields);
    EXPECT_EQ(ExpandInsertItem(q("(All Zone Image Fields)"), lists), lists.zoneImages);
    EXPECT_EQ(ExpandInsertItem(q("(All Group Fields)"), lists), lists.groups);
    EXPECT_EQ(ExpandInsertItem(q("(All Concatenated Group Fields)"), lists), lists.groupHits);
    // A name that is no "(All ...)" entry comes back as a list of one, so a caller can handle both
    // kinds alike.
    EXPECT_EQ(ExpandInsertItem(q("Amount"), lists), QStringList{q("Amount")});
}

TEST(CustomOutputRulesTest, DefaultRecordAndHeadings)
{
    // The default record is the system fields in the order above, then the given fields in theirs,
    // joined by commas.
    const QString record = DefaultDataRecord({q("Invoice"), q("Amount")});
    EXPECT_TRUE(record.startsWith(q("<<(Output File Name)>>,<<(Operator Name)>>,")));
    EXPECT_TRUE(record.endsWith(q("<<(Computer Name)>>,<<Invoice>>,<<Amount>>")));
    EXPECT_EQ(DataColumnHeadings(q("<<Invoice>>,<<(Date Processed)(yyyy)>>,<<(Job Name)>>")),
              q("Invoice,Date Processed)(yyyy,Job Name"));
}

TEST(CustomOutputRulesTest, ChangedSeparatorIsFoundAsTextNeverAsAPattern)
{
    // A change is reported only if the old separator is not empty, differs from the new one and
    // occurs in the text. As a regular expression "|" would match the empty string and "." any
    // character, so both would be found in a record that lacks them, while "(" alone would not be
    // a valid pattern.
    const struct
    {
        const char* oldSep;
        const char* newSep;
        const char* data;
        bool found;
    } cases[] = {
        {";", "\t", "<<Invoice>>;<<Amount>>", true},
        {";", ";", "<<Invoice>>;<<Amount>>", false},
        {"", ",", "<<Invoice>>,<<Amount>>", false},
        {",", ";", "<<Invoice>> <<Amount>>", false},
        // Pattern symbols stand for themselves.
        {"|", ",", "<<Invoice>> <<Amount>>", false},
        {".", ",", "<<Invoice>> <<Amount>>", false},
        {"|", ",", "<<Invoice>>|<<Amount>>", true},
        {"(", ",", "<<Invoice>>(<<Amount>>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldSep) + " -> " + c.newSep);
        // The header and trailer texts hold none of the non-empty old separators, so the data text
        // decides the result.
        EXPECT_EQ(SeparatorChangeFound(q(c.oldSep), q(c.newSep), {q("Header"), q(c.data), q("Trailer")}),
                  c.found);
    }
}

TEST(CustomOutputRulesTest, StoredExtensions)
{
    // Every dot is dropped, not just the leading one, so .tar.gz becomes targz.
    EXPECT_EQ(StoredExtension(q(".txt")), q("txt"));
    EXPECT_EQ(StoredExtension(q(".tar.gz")), q("targz"));
    EXPECT_EQ(StoredExtension(q("csv")), q("csv"));
}

} // namespace
