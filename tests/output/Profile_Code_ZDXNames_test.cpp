// The name part and sub-folder of an indexed document made from its field values: dates
// written by their masks (one folder per date part), sub-directory ranges compared as
// numbers, delimiters, and values that would leave the output folder or add folder levels
// of their own made into one clean name.

#include "output/OutputPaths.h"
#include "output/Profile_Code_ZDXNames.h"
#include "output/ZdxOutputFixture.h"

#include <gtest/gtest.h>

namespace {

// The rows below fill these members by position, so a member that is added or moved shifts the
// values after it in each row.
struct FieldNameCase
{
    const char* what;
    QString value;
    bool isDate = false;
    QString format;   // how the operator writes the date
    QString mask;     // DateMask
    // 0 leaves the date folders whole; 4 cuts 20240131 after its year, so the folder is 2024/
    // while the name part keeps all eight digits.
    int truncate = 0; // TruncateDirectoryNameAfter
    bool numeric = false;
    // Pairs of low-high separated by semicolons. The text of the matching pair becomes the folder
    // as it is written, leading zeros included: 1234 falls in 0000-4999. A number outside the
    // pairs gives an empty folder but still a name part.
    QString ranges;
    QString name;   // the file-name part
    // Ends in a slash, with one level for each date part; empty when the field adds no folder.
    QString folder; // the relative folder
};

class ZdxNamesTest : public ZdxOutputTest
{
protected:
    // The base SetUp assigns job and gives it the base name Doc_, so it has to run first. Clearing
    // name and number afterwards leaves the field values as the sole source of the name.
    void SetUp() override
    {
        ZdxOutputTest::SetUp();
        job->setImageBaseFilename(QString());
        job->setImageBaseNumber(0);
    }
};

TEST_F(ZdxNamesTest, OneFieldGivesItsNamePartAndFolder)
{
    // Separators are removed and dots are not: ../../etc becomes ....etc, a single ordinary folder
    // name, while a bare .. gives nothing at all. A date that does not fit its format goes the
    // same way as text, so 25/2/1941 read month first ends as 2521941.
    const FieldNameCase cases[] = {
        {"plain", "INV-1", false, {}, {}, 0, false, {}, "INV-1", "INV-1/"},
        {"date by mask",
         "31/01/2024",
         true,
         "dd/mm/yyyy",
         "yyyymmdd",
         0,
         false,
         {},
         "20240131",
         "2024/01/31/"},
        {"date mask with slashes",
         "31/01/2024",
         true,
         "dd/mm/yyyy",
         "dd/mm/yyyy",
         0,
         false,
         {},
         "31012024",
         "31/01/2024/"},
        {"date folder truncated",
         "31/01/2024",
         true,
         "dd/mm/yyyy",
         "yyyymmdd",
         4,
         false,
         {},
         "20240131",
         "2024/"},
        {"date that does not read", "soon", true, "dd/mm/yyyy", "yyyymmdd", 0, false, {}, "soon", "soon/"},
        // A date the operator wrote without leading zeros is read in the field's order, with its
        // century; points and a month's name as the field writes them.
        {"month-first date without leading zeros",
         "2/5/1941",
         true,
         "mm/dd/yyyy",
         "yyyymmdd",
         0,
         false,
         {},
         "19410205",
         "1941/02/05/"},
        {"the same a century on", "2/5/2041", true, "mm/dd/yyyy", "yyyymmdd", 0, false, {}, "20410205", "2041/02/05/"},
        {"two-digit year", "2/5/41", true, "mm/dd/yy", "yyyymmdd", 0, false, {}, "19410205", "1941/02/05/"},
        {"date with points", "5.2.1973", true, "dd.mm.yyyy", "yyyymmdd", 0, false, {}, "19730205", "1973/02/05/"},
        {"month by name", "5-Feb-1973", true, "dd-mmm-yyyy", "yyyymmdd", 0, false, {}, "19730205", "1973/02/05/"},
        {"no such day in the field's order", "25/2/1941", true, "mm/dd/yyyy", "yyyymmdd", 0, false, {}, "2521941",
         "2521941/"},
        {"number in a range", "5", false, {}, {}, 0, true, "1-10;11-20", "5", "1-10/"},
        {"number in the second range",
         "1234",
         false,
         {},
         {},
         0,
         true,
         "5000-9999;0000-4999",
         "1234",
         "0000-4999/"},
        {"number in no range", "25", false, {}, {}, 0, true, "1-10;11-20", "25", ""},
        {"separators kept out", "a\\b/c", false, {}, {}, 0, false, {}, "abc", "abc/"},
        {"parent folder refused", "..", false, {}, {}, 0, false, {}, "", ""},
        {"climbing out refused", "../../etc", false, {}, {}, 0, false, {}, "....etc", "....etc/"},
        {"characters names cannot hold", "x:y*z?<>|\"", false, {}, {}, 0, false, {}, "xyz", "xyz/"},
        {"control characters", QStringLiteral("a\tb\nc"), false, {}, {}, 0, false, {}, "abc", "abc/"},
        {"outside Latin-1 kept",
         QStringLiteral("Zoë-日本"),
         false,
         {},
         {},
         0,
         false,
         {},
         QStringLiteral("Zoë-日本"),
         QStringLiteral("Zoë-日本/")},
    };
    for (const FieldNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same field serves each row, so each property is set again even where the row leaves
        // it at its default; otherwise a mask or range would carry over into the next row.
        ZDX_Field_Class& f = field(0);
        f.setUseFieldAsFilename(true);
        f.setUseFieldAsSubdirectoryName(true);
        f.setIsDate(c.isDate);
        f.setFormat(c.format);
        f.setDateMask(c.mask);
        f.setTruncateDirectoryNameAfter(c.truncate);
        f.setIsNumeric(c.numeric);
        f.setSubDirectoryRange(c.ranges);
        fill({c.value});
        EXPECT_EQ(Profile_Code::BuildAdditionalFileName(*zdx, *job, QString()), c.name);
        const QString folder = Profile_Code::BuildAdditionalFolderPath(*zdx);
        EXPECT_EQ(folder, c.folder);
        QString path, reason;
        // An empty folder adds nothing to the path. Any other result must also pass the check that
        // the output code makes against the output folder, here with a sample file name.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(OutputPaths::CheckOutputPath(out, folder, QStringLiteral("x.tif"), &path, &reason))
                << reason.toStdString();
        }
    }
}

// The number of values also says how many of the three fields take part in the name.
struct DelimiterCase
{
    const char* what;
    QStringList values;
    bool removeConsecutive;
    QString baseFilename;
    int baseNumber;
    QString baseName;
    QString expected;
};

TEST_F(ZdxNamesTest, FieldsAreJoinedByTheDelimiter)
{
    // The part is written to be appended to baseName, so the leading delimiter depends on how that
    // ends. Doc_0001 with _A_B_C gives Doc_0001_A_B_C; Doc_ already ends in the delimiter and
    // takes A_B_C, giving Doc_A_B_C. With no base name at all the part starts with the first
    // value.
    const DelimiterCase cases[] = {
        {"leading delimiter dropped without a base", {"A", "", "B"}, true, "", 0, "", "A_B"},
        {"empty field kept", {"A", "", "B"}, false, "", 0, "", "A__B"},
        {"base name keeps the leading delimiter", {"A", "B", "C"}, true, "Doc_", 1, "Doc_0001", "_A_B_C"},
        {"base ending in _ takes no second _", {"A", "B", "C"}, true, "Doc_", 0, "Doc_", "A_B_C"},
        {"nothing marked", {}, true, "", 0, "", ""},
    };
    for (const DelimiterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Fields beyond the row's values are unmarked and emptied, since the previous row may have
        // used them. An empty value inside the list stays marked, which is what tests the doubled
        // delimiter.
        for (int i = 0; i < 3; ++i) {
            field(i).setUseFieldAsFilename(i < c.values.size());
            field(i).setFieldValue(i < c.values.size() ? c.values[i] : QString());
        }
        zdx->setOutputFileNameFieldDelimiter(QStringLiteral("_"));
        zdx->setOutputFileNameRemoveConsecutiveDelimiters(c.removeConsecutive);
        job->setImageBaseFilename(c.baseFilename);
        job->setImageBaseNumber(c.baseNumber);
        EXPECT_EQ(Profile_Code::BuildAdditionalFileName(*zdx, *job, c.baseName), c.expected);
        // No field is marked as a sub-directory here, and being used in the file name must not
        // create a folder by itself.
        EXPECT_EQ(Profile_Code::BuildAdditionalFolderPath(*zdx), QString());
    }
}

TEST_F(ZdxNamesTest, SeveralFieldsNestTheirFoldersInFieldOrder)
{
    for (int i = 0; i < 3; ++i)
        field(i).setUseFieldAsSubdirectoryName(true);
    // The mark stands for the value of the first field, so the second folder becomes Acme-2024.
    field(1).setPrefixCharacters(QStringLiteral("<<F1>>-"));
    fill({"Acme", "2024", "../x"});
    // Each field adds exactly one level: ../x loses its slash and stays one folder, ..x, instead
    // of climbing out of Acme-2024.
    EXPECT_EQ(Profile_Code::BuildAdditionalFolderPath(*zdx), QStringLiteral("Acme/Acme-2024/..x/"));
}

} // namespace
