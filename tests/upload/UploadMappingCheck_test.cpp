// What the Upload Admin window's grid offers and checks: each destination's type and name
// lists, and the check of an index file's first row against a mapping.

#include "connectors/common/ConnectorFieldLists.h"
#include "support/InstalledSettings.h"
#include "support/TempFolder.h"
#include "upload/UploadMappingCheck.h"

#include <gtest/gtest.h>

namespace {

// What one destination must offer. The counts leave out the empty entry that opens each list, so
// the test adds one: nine types for DocuShare means a list of ten. The last entry is given by
// name, so a list with the right length but a changed end is noticed too.
struct FieldListCase
{
    const char* destination;
    int typeCount; // after the empty entry
    const char* lastType;
    int nameCount; // after the empty entry
    const char* lastName;
};

TEST(ConnectorFieldLists, EachDestinationOffersItsListsWithTheEmptyEntryFirst)
{
    const FieldListCase cases[] = {
        {"DocuShare", 9, "URL", 6, "Title"},         {"Domino", 3, "String", 6, "Title"},
        {"HummingbirdDM", 7, "Text", 5, "TYPE_ID"},  {"TRIM Context", 10, "Text", 23, "Security Level"},
        {"Objective63", 5, "String", 10, "status"},  {"Objective70", 5, "String", 10, "status"},
        {"WorkSite8X", 5, "String", 39, "Custom30"}, {"Meridio44", 3, "Date", 6, "Record Container ID"},
    };
    for (const FieldListCase& c : cases) {
        const QString destination = QString::fromLatin1(c.destination);
        const QStringList types = ConnectorFieldLists::FieldTypes(destination);
        const QStringList names = ConnectorFieldLists::FieldNames(destination);
        // An assertion and not an expectation, because first() and last() may not be called on an
        // empty list. A wrong size ends the whole test here, so the destinations after this one
        // are not looked at in that run.
        ASSERT_EQ(types.size(), c.typeCount + 1) << c.destination;
        EXPECT_EQ(types.first(), QString()) << c.destination;
        EXPECT_EQ(types.last(), QString::fromLatin1(c.lastType)) << c.destination;
        ASSERT_EQ(names.size(), c.nameCount + 1) << c.destination;
        EXPECT_EQ(names.first(), QString()) << c.destination;
        EXPECT_EQ(names.last(), QString::fromLatin1(c.lastName)) << c.destination;
    }
    // ODBC's statement names its columns; the archive's types are the archive writer's.
    for (const char* none : {"ODBC", "Velmora Archiver", "docushare", ""}) {
        // The lower-case "docushare" shows that the name is matched by case, and the empty name
        // that nothing is offered before a destination is chosen.
        EXPECT_TRUE(ConnectorFieldLists::FieldTypes(QString::fromLatin1(none)).isEmpty()) << none;
        EXPECT_TRUE(ConnectorFieldLists::FieldNames(QString::fromLatin1(none)).isEmpty()) << none;
    }
}

TEST(ConnectorFieldLists, TheKestraSwitchFileAddsItsFieldToBothObjectiveLists)
{
    TempFolder program;
    InstalledSettings settings(program.path());
    settings.root.setApplicationPath(program.path());
    // Asked before the switch file exists, so the later answer can only come from the file. It
    // also shows that an answer given without the file is not kept for the rest of the program's
    // life.
    EXPECT_FALSE(ConnectorFieldLists::FieldNames(QStringLiteral("Objective70"))
                     .contains(QStringLiteral("KESTRA FILE")));
    program.write(QString::fromLatin1(ConnectorFieldLists::KestraSwitchFile), "on\r\n");
    for (const char* objective : {"Objective63", "Objective70"}) {
        const QStringList names = ConnectorFieldLists::FieldNames(QString::fromLatin1(objective));
        // Ten names, the empty entry in front and the added field at the end make twelve.
        EXPECT_EQ(names.size(), 12) << objective;
        EXPECT_EQ(names.last(), QStringLiteral("KESTRA FILE")) << objective;
    }
    // The switch file is still in place here, so this shows that it leaves a destination outside
    // Objective alone.
    EXPECT_FALSE(ConnectorFieldLists::FieldNames(QStringLiteral("WorkSite8X"))
                     .contains(QStringLiteral("KESTRA FILE")));
}

// ---- The check of the preview row ----------------------------------------------------------

using Upload_Code::MappingCheckRow;

// One first row of an index file, the mapping it is held against, and what the check must answer.
// The result and the messages are given separately because a check can pass and still report
// something.
struct PreviewCheckCase
{
    const char* name;
    QStringList values;
    // A row's place in this list is its row in the grid, so an unmapped row between two mapped
    // ones has to be written as {}.
    QList<MappingCheckRow> rows; // rows 0 up; the rest unmapped
    bool docuShare;
    bool passes;
    // Compared as a whole list: the wording, the number and the order of the messages all count.
    QStringList messages;
};

// Fills the given rows up with default ones to twelve, so a case names only the rows it is about.
// Two given rows get ten default ones after them.
QList<MappingCheckRow> mapping(std::initializer_list<MappingCheckRow> rows)
{
    QList<MappingCheckRow> all(rows);
    while (all.size() < 12)
        all << MappingCheckRow{};
    return all;
}

// One character more than the 240 that the path and title rows may hold.
const QString kLong = QString(241, u'x');

class PreviewCheckTest : public ::testing::TestWithParam<PreviewCheckCase>
{
};

TEST_P(PreviewCheckTest, ReportsWhatTheOperatorMustMend)
{
    const PreviewCheckCase& c = GetParam();
    QStringList messages;
    // The destination's name is "DocuShare" in every case, and only the flag changes.
    // OtherDestinationsNeedNoRowOne passes under the same name, so it is the flag that makes row
    // one mandatory.
    EXPECT_EQ(
        Upload_Code::CheckPreviewRow(c.values, c.rows, QStringLiteral("DocuShare"), c.docuShare, &messages),
        c.passes);
    EXPECT_EQ(messages, c.messages);
}

// The first number is the column of the index file, counted from 1: column 1 of {"a.tif", "ABC",
// "F"} is "a.tif", and column 3, which kFolder reads, is "F". Neither row has a type or a length,
// and that does not count as an incomplete mapping for these two.
const MappingCheckRow kPath{1, QStringLiteral("File_Path"), QString(), QString()};
const MappingCheckRow kFolder{3, QStringLiteral("DocuShare Folder/File"), QString(), QString()};

// ABCDEFGHIJK has 11 characters and Author takes 10, so that case fails. In
// IncompleteMappingEndsTheCheck the Title row has no type, and the Author row after it, whose
// length of 1 would be exceeded, adds no message: the check stopped at Title. Column 5 of a row
// with three values reads as empty and passes. "Open" is neither a menu entry with a number nor an
// integer, which gives two messages while the result stays true.
INSTANTIATE_TEST_SUITE_P(
    Upload, PreviewCheckTest,
    ::testing::Values(
        PreviewCheckCase{"Passes",
                         {"a.tif", "ABC", "F"},
                         mapping({kPath, kFolder, {}, {2, "Author", "String", "10"}}),
                         true,
                         true,
                         {}},
        PreviewCheckCase{"ValueLongerThanItsField",
                         {"a.tif", "ABCDEFGHIJK", "F"},
                         mapping({kPath, kFolder, {}, {2, "Author", "String", "10"}}),
                         true,
                         false,
                         {"Input Data has exceeded the length allowed in DocuShare Field: Author"}},
        PreviewCheckCase{"DocuShareFolderRowUnmapped",
                         {"a.tif"},
                         mapping({kPath}),
                         true,
                         false,
                         {"Docushare Folder/File is a mandatory input field!"}},
        PreviewCheckCase{"OtherDestinationsNeedNoRowOne", {"a.tif"}, mapping({kPath}), false, true, {}},
        PreviewCheckCase{"EmptyPath",
                         {"", "x", "F"},
                         mapping({kPath, kFolder}),
                         true,
                         false,
                         {"File_Path is a mandatory input field!"}},
        PreviewCheckCase{"PathOver240",
                         {kLong, "x", "F"},
                         mapping({kPath, kFolder}),
                         true,
                         false,
                         {"Input Data has exceeded the length allowed in DocuShare Field: File_Path"}},
        PreviewCheckCase{
            "TitleRowOver240",
            {"a.tif", "x", kLong},
            mapping({kPath, kFolder}),
            true,
            false,
            {"Input Data has exceeded the length allowed in DocuShare Field: DocuShare Folder/File"}},
        PreviewCheckCase{"IncompleteMappingEndsTheCheck",
                         {"a.tif", "ABCDEFGHIJK", "F"},
                         mapping({kPath, kFolder, {2, "Title", "", "80"}, {2, "Author", "String", "1"}}),
                         true,
                         false,
                         {"Incomplete Mapping Detected!"}},
        PreviewCheckCase{"MissingColumnReadsEmpty",
                         {"a.tif", "x", "F"},
                         mapping({kPath, kFolder, {}, {5, "Comment", "String", "80"}}),
                         true,
                         true,
                         {}},
        PreviewCheckCase{"MenuWithANumberConverts",
                         {"a.tif", "3.Open", "F"},
                         mapping({kPath, kFolder, {}, {2, "Status", "Menu", "20"}}),
                         true,
                         true,
                         {}},
        PreviewCheckCase{
            "FailedConversionIsReportedButPasses",
            {"a.tif", "Open", "F"},
            mapping({kPath, kFolder, {}, {2, "Status", "Menu", "20"}, {2, "Count", "Integer", "20"}}),
            true,
            true,
            {"Input Data data type conversion failed for DocuShare Field: Menu",
             "Input Data data type conversion failed for DocuShare Field: Integer"}}),
    [](const ::testing::TestParamInfo<PreviewCheckCase>& info) { return std::string(info.param.name); });

TEST(ValueConvertsToType, TakesWhatEachTypeReads)
{
    struct Case
    {
        const char* value;
        const char* type;
        bool converts;
    };
    // Near misses stand beside the values that pass: 4.2 is a number but no integer, 2024-02-30
    // has the right form but is no day, and x.7 has its number in the wrong place for a menu.
    // String, Email and Location appear only with values they take.
    const Case cases[] = {
        {"True", "Boolean", true}, {"no", "Boolean", false},       {"12.50", "Currency", true},
        {"1e3", "Float", true},    {"abc", "Float", false},        {"42", "Integer", true},
        {"4.2", "Integer", false}, {"5/3/2024", "Date", true},     {"someday", "Date", false},
        {"7", "Menu", true},       {"x.7", "Menu", false},         {"anything", "String", true},
        {"a@b", "Email", true},    {"whatever", "Location", true},
        // A date of unknown writer in the stores' own form passes as the writers take it.
        {"2024-03-05", "Date", true}, {"2024-02-30", "Date", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Upload_Code::ValueConvertsToType(QString::fromLatin1(c.value), QString::fromLatin1(c.type)),
                  c.converts)
            << c.value << " as " << c.type;
}

} // namespace
