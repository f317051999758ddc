// The steps every upload writer shares: its mapping rows from the current upload type, the
// value of a row, the document, the mandatory check and the failure report.

#include "connectors/common/Connector_Code.h"
#include "support/Text.h"
#include "upload/UploadTypeTest.h"

#include <gtest/gtest.h>

using Connector_Code::UploadMappingRow;

namespace {
// Exercises the steps that turn upload settings and one index row into values for a destination. A
// test writes settings with useUploadType, sets the current index row with useRow, and passes the
// rows from UploadMappingRows to the other calls. The mapping rows don't hold the index values, so
// one list can be checked against several index rows in turn. A refused step returns false and
// leaves its reason in the shared UploadState().UploadErrorText, which outlasts the call; tests
// therefore clear it before expecting it empty or matching a new reason.
class ConnectorContractTest : public UploadTypeTest
{
};
} // namespace

TEST_F(ConnectorContractTest, MappingRowsComeFromTheDestinationsOwnProperties)
{
    // The number ending a key is the index of its mapping row, so DominoFieldName1 fills
    // domino[1]. Row 5 gets a different name under each destination's prefix, so a lookup with the
    // wrong prefix gives a visibly wrong name.
    useUploadType(
        "DominoFieldName1=\"Title\"\r\nDominoFieldType1=\"String\"\r\nDominoFieldLength1=\"80\"\r\n"
        "DominoFieldMandatory1=True\r\nInputFieldNumber1=3\r\nInputFieldNumber0=1\r\n"
        "TRIMFieldName5=\"T5\"\r\nDSFieldName5=\"D5\"\r\nObjective63FieldName5=\"O63\"\r\n"
        "Objective70FieldName5=\"O70\"\r\nWorkSite8XFieldName5=\"W5\"\r\nPowerDOCSFieldName5=\"P5\"\r\n"
        "MeridioFieldName5=\"M5\"\r\nVelmArchiveFieldName5=\"V5\"\r\nDominoFieldName5=\"N5\"\r\n");
    const QList<UploadMappingRow> domino = Connector_Code::UploadMappingRows(q("Domino"));
    // The list has 12 rows even though only rows 0, 1 and 5 have keys. The assertion stops the
    // test before the fixed indexes below could run past a shorter list.
    ASSERT_EQ(domino.size(), 12);
    EXPECT_EQ(domino[1].FieldName, q("Title"));
    EXPECT_EQ(domino[1].FieldType, q("String"));
    EXPECT_EQ(domino[1].FieldLength, q("80"));
    EXPECT_TRUE(domino[1].FieldMandatory);
    EXPECT_EQ(domino[1].InputFieldNumber, 3);
    EXPECT_EQ(domino[0].InputFieldNumber, 1);
    EXPECT_FALSE(domino[2].FieldMandatory);

    const struct
    {
        // The destination name passed in, which need not be the key prefix: "DocuShare" reads
        // DSFieldName5.
        const char* prefix;
        const char* name;
    } families[] = {{"DocuShare", "D5"},    {"TRIM", "T5"},       {"Objective63", "O63"},
                    {"Objective70", "O70"}, {"WorkSite8X", "W5"}, {"PowerDOCS", "P5"},
                    {"Domino", "N5"},       {"Meridio", "M5"},    {"VelmArchive", "V5"}};
    for (const auto& family : families) {
        SCOPED_TRACE(family.prefix);
        const QList<UploadMappingRow> rows = Connector_Code::UploadMappingRows(q(family.prefix));
        ASSERT_EQ(rows.size(), 12);
        EXPECT_EQ(rows[5].FieldName, q(family.name));
        EXPECT_EQ(rows[1].InputFieldNumber, 3) << "the input column is shared by every destination";
    }
}

TEST_F(ConnectorContractTest, ARowsValueIsItsInputColumnOfThePaddedRow)
{
    // Input columns count from 1: InputFieldNumber1=2 selects "two", the second value of the row
    // set below. Row 3 has a name but no input column, which is enough to make it unused.
    useUploadType(
        "DominoFieldName1=\"A\"\r\nInputFieldNumber1=2\r\nDominoFieldName2=\"B\"\r\nInputFieldNumber2=8\r\n"
        "DominoFieldName3=\"C\"\r\n");
    useRow({q("a.tif"), q("two"), q("three")});
    const QList<UploadMappingRow> rows = Connector_Code::UploadMappingRows(q("Domino"));
    EXPECT_EQ(Connector_Code::MappingValue(rows[1]), q("two"));
    EXPECT_EQ(Connector_Code::MappingValue(rows[2]), QString()) << "column 8 of a padded row";
    EXPECT_TRUE(rows[2].IsUsed());
    EXPECT_FALSE(rows[3].IsUsed()) << "no input column";
    EXPECT_EQ(Connector_Code::MappingValue(rows[3]), QString());
}

TEST_F(ConnectorContractTest, TheDocumentMustBeAFileInsideTheUploadFolders)
{
    // Mapping row 0 supplies the document, here from column 1, the only column each case fills.
    useUploadType("InputFieldNumber0=1\r\n");
    const QString inside = document(q("sub/a.tif"));
    const QString outputDocument = out.write(q("b.tif"), "b");
    const QString elsewhere = TempFolder().write(q("c.tif"), "c");
    const struct
    {
        QString value;
        QString path;   // empty: refused
        QString reason; // the start of the reason
    } cases[] = {
        {q("sub/a.tif"), inside, {}},
        {outputDocument, outputDocument, {}},
        {q("sub/gone.tif"), {}, q("Missing upload file ") + in.file(q("sub/gone.tif"))},
        {q(""), {}, q("Missing upload file ")},
        {q("../c.tif"), {}, q("The document ")},
        {elsewhere, {}, q("The document ") + elsewhere + q(" lies outside")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        useRow({c.value});
        // Without this, a reason left by the previous case could satisfy the startsWith check.
        UploadState().UploadErrorText.clear();
        QString path;
        const bool found =
            Connector_Code::UploadDocumentFile(Connector_Code::UploadMappingRows(q("TRIM")), &path);
        EXPECT_EQ(found, !c.path.isEmpty()) << UploadState().UploadErrorText.toStdString();
        if (found)
            EXPECT_EQ(path, c.path);
        else
            EXPECT_TRUE(UploadState().UploadErrorText.startsWith(c.reason))
                << UploadState().UploadErrorText.toStdString();
    }
    // With no InputFieldNumber0 the document has no column, so the call is refused even though the
    // row names a file; no path is expected back, hence the nullptr.
    useUploadType("");
    useRow({q("sub/a.tif")});
    EXPECT_FALSE(Connector_Code::UploadDocumentFile(Connector_Code::UploadMappingRows(q("TRIM")), nullptr));
    EXPECT_EQ(UploadState().UploadErrorText, q("No input column is chosen for the document (File_Path)"));
}

TEST_F(ConnectorContractTest, MandatoryCheckNamesTheFirstBlankUsedRow)
{
    // Row 1 is mandatory but has no input column, so it is unused and must never be reported. Row
    // 5 reads column 9, beyond the shorter index rows below.
    useUploadType("DominoFieldName1=\"Unmapped\"\r\nDominoFieldMandatory1=True\r\n"
                  "DominoFieldName2=\"Filled\"\r\nDominoFieldMandatory2=True\r\nInputFieldNumber2=2\r\n"
                  "DominoFieldName3=\"Third\"\r\nDominoFieldMandatory3=True\r\nInputFieldNumber3=3\r\n"
                  "DominoFieldName4=\"Optional\"\r\nInputFieldNumber4=4\r\n"
                  "DominoFieldName5=\"Fifth\"\r\nDominoFieldMandatory5=True\r\nInputFieldNumber5=9\r\n");
    const QList<UploadMappingRow> rows = Connector_Code::UploadMappingRows(q("Domino"));
    // Column 3 holds only spaces, which count as blank. Fifth is blank too, but Third comes first
    // and is the one named.
    useRow({q("a.tif"), q("x"), q("   "), q("")});
    EXPECT_FALSE(Connector_Code::CheckMandatoryFields(rows));
    EXPECT_EQ(UploadState().UploadErrorText, q("Blank Mandatory field detected - Third"));

    // Column 4 is empty, but its row is optional, so the check moves on to Fifth.
    useRow({q("a.tif"), q("x"), q("y"), q("")});
    EXPECT_FALSE(Connector_Code::CheckMandatoryFields(rows));
    EXPECT_EQ(UploadState().UploadErrorText, q("Blank Mandatory field detected - Fifth"));

    UploadState().UploadErrorText.clear();
    // Nine values put "z" in column 9, so every used mandatory row is now filled.
    useRow({q("a.tif"), q("x"), q("y"), q(""), q(""), q(""), q(""), q(""), q("z")});
    EXPECT_TRUE(Connector_Code::CheckMandatoryFields(rows));
    EXPECT_TRUE(UploadState().UploadErrorText.isEmpty());
}

TEST_F(ConnectorContractTest, AFailureIsShownOnlyWhileTheUploadWindowIsHidden)
{
    UploadState().DialogVisible = true;
    // FailUpload returns false whether or not it shows a box, and the reason is stored both times.
    EXPECT_FALSE(Connector_Code::FailUpload(q("first reason")));
    EXPECT_EQ(UploadState().UploadErrorText, q("first reason"));
    EXPECT_TRUE(boxes.requests().isEmpty());

    UploadState().DialogVisible = false;
    EXPECT_FALSE(Connector_Code::FailUpload(q("second reason")));
    EXPECT_EQ(UploadState().UploadErrorText, q("second reason"));
    // A count of one covers both calls: the box belongs to the second, and the first added none.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, q("second reason"));
    // The mask keeps just the bits compared with Critical, so other style bits don't affect the
    // check.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
}
