// The Hummingbird DM writer driven as the upload run drives it: the current upload type in a
// real settings file, the row through UploadGlobals, into a DM library of the client
// stand-in's local store. What the library holds afterwards is read back from the store.

#include "connectors/common/UploadGlobals.h"
#include "connectors/hummingbird/PowerDOCS5X_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "upload/UploadTypeTest.h"

#include <gtest/gtest.h>

using HummingbirdDm::HummingbirdDmStore;
using HummingbirdDm::StoredDocument;

namespace {

// Mapping row i of the upload type: its name, type, length, mandatory flag and input column.
QByteArray dmMapped(int i, const char* name, const char* type, const char* length, bool mandatory, int column)
{
    // All five keys end in the row's number, which is what ties them together. dmMapped(2, "Note",
    // "String", "20", false, 3) gives PowerDOCSFieldName2="Note", PowerDOCSFieldType2="String",
    // PowerDOCSFieldLength2="20", PowerDOCSFieldMandatory2=False and InputFieldNumber2=3. Texts
    // stand in quotes, the flag and the column without.
    const QByteArray n = QByteArray::number(i);
    return "PowerDOCSFieldName" + n + "=\"" + name + "\"\r\nPowerDOCSFieldType" + n + "=\"" + type +
           "\"\r\nPowerDOCSFieldLength" + n + "=\"" + length + "\"\r\nPowerDOCSFieldMandatory" + n + '=' +
           (mandatory ? "True" : "False") + "\r\nInputFieldNumber" + n + '=' + QByteArray::number(column) +
           "\r\n";
}

// A test goes through the same steps in turn: useDm writes the upload type, document puts the file
// in place, useRow sets the current row, and then the writer is called without arguments. It takes
// its input from that shared upload state and leaves its reason there, in UploadErrorText. Success
// or failure is then checked against the store, the log and the message boxes.
class HummingbirdWriterTest : public UploadTypeTest
{
protected:
    // The store is created, given its library and made current in that order, since each step
    // needs the one before.
    void SetUp() override
    {
        UploadTypeTest::SetUp();
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(q("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(q("DOCSLIB"), q("SCANNER"), &error)) << error.toStdString();
    }
    // The failing call is static, so it would reach into the next test if a loop over failing
    // calls were left early.
    void TearDown() override
    {
        HummingbirdDmStore::setFailingCall(QString());
        UploadTypeTest::TearDown();
    }

    // The upload type: column 1 the document, column 2 the title (row 1), and further
    // mapping keys.
    void useDm(const QByteArray& more = QByteArray())
    {
        // The further keys are appended behind the fixed ones and so belong to the same upload
        // type. Rows 0 and 1 are used up here; callers number theirs from 2.
        useUploadType("EDRMSTab=\"HummingbirdDM\"\r\nPowerDOCSAPP_ID=\"IMAGING\"\r\nInputFieldNumber0=1\r\n"
                      "InputFieldNumber1=2\r\n" +
                      more);
    }
    // Reads the whole log collected so far. A test that calls the writer several times has to
    // clear the log between the calls for a count to mean one call.
    static QStringList errorLines()
    {
        QStringList lines;
        for (const auto& line : Debug_Code::lines())
            if (line.level == Debug_Code::Error) lines << line.text;
        return lines;
    }

    TempFolder dm;
    // Takes its path from dm and therefore has to follow it.
    HummingbirdDmStore store{dm.file(q("store"))};
};

// One row to upload with the mapping it goes through, and either the reason it fails with or the
// attributes it leaves. A case with a reason does not get as far as its attributes, so those lists
// are empty.
struct WriterCase
{
    const char* name;
    QByteArray mapping;                                    // rows 2 to 11
    // The first entry here is column 3, which is what the column numbers in the mapping count on.
    QStringList row;                                       // columns 3 on (after the document and the title)
    const char* title;                                     // column 2
    const char* reason;                                    // nullptr: the row is stored
    // Not set is different from set to an empty text: a blank title leaves the document without
    // any DOCNAME.
    QList<std::pair<const char*, const char*>> attributes; // nullptr value: not set
};

// gtest finds this by its name and argument type. Without it a failing case would be printed as
// the raw bytes of the struct.
void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with gtest's parameter, so the cases run with the same SetUp and TearDown as
// the single tests.
class HummingbirdWriterCases : public HummingbirdWriterTest, public testing::WithParamInterface<WriterCase>
{
};

} // namespace

// One body for both outcomes. A failed row must give its exact reason and leave neither a document
// nor a file; a stored row must give one document with one registered version.
TEST_P(HummingbirdWriterCases, TheRowIsStoredWithItsAttributesOrFailsWithItsReason)
{
    const WriterCase& c = GetParam();
    useDm(c.mapping);
    // A real TIFF: a TIFF goes as it is seen, and one that cannot be read does not go.
    const QByteArray content = TiffTestFiles::bilevelBytes(1);
    document(q("a.tif"), content);
    // Puts the document and the title in front of the case's own values. The row has more fields
    // than are given here: the case with column 40 passes three values and its reason still names
    // 12 as the last field.
    useRow(QStringList{q("a.tif"), QString::fromUtf8(c.title)} + c.row);

    // Kept in a variable because the two branches below expect opposite results.
    const bool stored = PowerDOCS5X_Code::Upload_PowerDOCS5X();

    EXPECT_TRUE(boxes.requests().isEmpty()) << "the Upload Admin window is on screen";
    const QList<StoredDocument> documents = store.documents();
    if (c.reason) {
        EXPECT_FALSE(stored);
        // Compared in full. When two mandatory rows are blank, the reason names the first one,
        // "Reference", and not "Client".
        EXPECT_EQ(UploadState().UploadErrorText, QString::fromUtf8(c.reason));
        EXPECT_TRUE(documents.isEmpty()) << "nothing of the row is in the library";
        // The files are looked at separately, since one could stay behind without any document
        // pointing to it.
        EXPECT_TRUE(store.localFiles().isEmpty());
        if (QString::fromUtf8(c.reason).startsWith(q("Type mismatch"))) {
            // A value the writer could not convert is in the log too, under the writer's name.
            ASSERT_EQ(errorLines().size(), 1) << errorLines().join(u'\n').toStdString();
            EXPECT_TRUE(errorLines()[0].startsWith(q("PowerDOCS5X_Code.Upload_PowerDOCS5X: ")))
                << errorLines()[0].toStdString();
        }
        // The attribute checks below need a stored document and there is none.
        return;
    }
    ASSERT_TRUE(stored) << UploadState().UploadErrorText.toStdString();
    // A stored row must not leave an error in the log, even one that did not stop it.
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
    ASSERT_EQ(documents.size(), 1);
    const StoredDocument& d = documents[0];
    EXPECT_EQ(d.library, q("DOCSLIB"));
    EXPECT_EQ(d.applicationId, q("IMAGING"));
    for (const auto& [name, value] : c.attributes) {
        SCOPED_TRACE(name);
        if (!value) {
            // An attribute read as empty could be either missing or blank; this asks for missing.
            EXPECT_FALSE(d.hasAttribute(QString::fromUtf8(name)));
            continue;
        }
        // Dates are read day first, whatever the separator or the length given in the mapping:
        // "06/12/29" is stored as "2029-12-06" and "5/3/41" as "1941-03-05", so a year of two
        // digits can fall in either century. Booleans become "1" or "0", with "-1" counting as
        // true. A value of type Currency stays as it was, "12.50". The name " author_id " is
        // trimmed and found as AUTHOR_ID.
        EXPECT_EQ(d.attribute(QString::fromUtf8(name)), QString::fromUtf8(value));
    }
    ASSERT_EQ(d.versions.size(), 1);
    EXPECT_TRUE(d.versions[0].registered);
    // Byte for byte the file that was put in the input folder.
    EXPECT_EQ(TempFolder::read(d.versions[0].file), content);
    EXPECT_TRUE(loggedLine(Debug_Code::Info, q("Verifying the upload file exists!")));
    // The space at the end belongs to the logged text.
    EXPECT_TRUE(loggedLine(Debug_Code::Info, q("Connecting to Primary Library ")));
    EXPECT_TRUE(loggedLine(Debug_Code::Info, q("Setting system and user defined attributes")));
}

// The lambda at the end turns each case's name into the test's name, so the names have to be
// unique and made of letters, digits or underscores. Two cases show the order of the rules. A
// later mapping row for DOCNAME replaces the title of row 1. A mandatory row with column 0 is not
// a blank one: it is passed over, and its attribute stays unset. A blank optional value leaves its
// attribute unset as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, HummingbirdWriterCases,
    testing::Values(
        WriterCase{
            "TitleAndSystemAttributes",
            dmMapped(2, " author_id ", "String", "20", false, 3) +
                dmMapped(3, "TYPIST_ID", "String", "20", false, 4) +
                dmMapped(4, "Storage", "String", "5", false, 5),
            {q("AJONES"), q("CLERK"), q(" T ")},
            "Invoice 42",
            nullptr,
            {{"DOCNAME", "Invoice 42"}, {"AUTHOR_ID", "AJONES"}, {"TYPIST_ID", "CLERK"}, {"STORAGE", " T "}}},
        WriterCase{"BlankTitleSetsNoName", QByteArray(), {}, "   ", nullptr, {{"DOCNAME", nullptr}}},
        WriterCase{"ALaterDocnameRowWins",
                   dmMapped(5, "docname", "String", "40", false, 3),
                   {q("Later")},
                   "Invoice 42",
                   nullptr,
                   {{"DOCNAME", "Later"}}},
        WriterCase{"BooleansAsOneAndZero",
                   dmMapped(2, "Approved", "Boolean", "", false, 3) +
                       dmMapped(3, "Paid", "Boolean", "", false, 4) +
                       dmMapped(4, "Urgent", "Boolean", "", false, 5),
                   {q("True"), q("false"), q("-1")},
                   "t",
                   nullptr,
                   {{"Approved", "1"}, {"Paid", "0"}, {"Urgent", "1"}}},
        WriterCase{"ABooleanThatIsNoneFails",
                   dmMapped(2, "Approved", "Boolean", "", false, 3),
                   {q("No")},
                   "t",
                   "Type mismatch: \"No\" is not a Boolean",
                   {}},
        WriterCase{"DatesWhateverTheirLength",
                   dmMapped(2, "Invoice_Date", "Date", "10", false, 3) +
                       dmMapped(3, "Due", "Date", "8", false, 4) +
                       dmMapped(4, "Noted", "Date", "", false, 5) +
                       dmMapped(5, "Amount", "Currency", "10", false, 6) +
                       dmMapped(6, "Filed", "Date", "12", false, 7),
                   {q("05.11.2024"), q("06/12/29"), q("07.11.24"), q("12.50"), q("5/3/41")},
                   "t",
                   nullptr,
                   {{"Invoice_Date", "2024-11-05"},
                    {"Due", "2029-12-06"},
                    {"Noted", "2024-11-07"},
                    {"Amount", "12.50"},
                    {"Filed", "1941-03-05"}}},
        WriterCase{"ADateThatIsNoneFails",
                   dmMapped(2, "Invoice_Date", "Date", "10", false, 3),
                   {q("31.02.2024")},
                   "t",
                   "Type mismatch: \"31.02.2024\" is not a date",
                   {}},
        WriterCase{"ABlankMandatoryRowFails",
                   dmMapped(2, "Reference", "String", "20", true, 3) +
                       dmMapped(3, "Client", "String", "20", true, 4),
                   {q("  "), QString()},
                   "t",
                   "Blank Mandatory field detected - Reference",
                   {}},
        WriterCase{"AMandatoryRowWithoutColumnIsPassedOver",
                   dmMapped(2, "Reference", "String", "20", true, 0) +
                       dmMapped(3, "Note", "String", "20", false, 3),
                   {q("  ")},
                   "t",
                   nullptr,
                   {{"Reference", nullptr}, {"Note", nullptr}}},
        WriterCase{"AColumnBeyondTheRowFails",
                   dmMapped(2, "Note", "String", "20", false, 40),
                   {q("x")},
                   "t",
                   "The input field 40 of the PowerDOCS field Note lies beyond the row's last field (12)",
                   {}}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// The row names a file that was never written, and the missing file alone is enough to end it.
TEST_F(HummingbirdWriterTest, AMissingDocumentFailsBeforeTheLibraryIsAsked)
{
    useDm();
    useRow({q("gone.tif"), q("Title")});
    EXPECT_FALSE(PowerDOCS5X_Code::Upload_PowerDOCS5X());
    // The reason gives the full path, made from the input folder and the name in the row, not just
    // the name.
    EXPECT_EQ(UploadState().UploadErrorText, q("Missing upload file ") + in.file(q("gone.tif")));
    EXPECT_TRUE(store.documents().isEmpty());
}

// The counterpart of the cases above: they expect no box because the window counts as visible, and
// the reason stays in UploadErrorText.
TEST_F(HummingbirdWriterTest, WhileTheWindowIsHiddenAFailureShowsOneBox)
{
    useDm(dmMapped(2, "Reference", "String", "20", true, 3));
    document(q("a.tif"));
    useRow({q("a.tif"), q("Title"), QString()});
    // Decides between a box and silence. It is set after the row is in place, right before the
    // call.
    UploadState().DialogVisible = false;
    EXPECT_FALSE(PowerDOCS5X_Code::Upload_PowerDOCS5X());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, q("Blank Mandatory field detected - Reference"));
    // Masked so that other parts of the style, such as the choice of buttons, do not disturb the
    // comparison of the icon.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
}

// A DM call that fails ends the row with its reason in the DM client's words and an ERROR
// line under the writer's name; a profile stored before its file could be written is taken
// out again, so the library holds nothing of the row and sending it again stores it once.
TEST_F(HummingbirdWriterTest, AFailedDmCallLeavesNothingAndARetryStoresOnce)
{
    useDm();
    document(q("a.tif"), "content");
    // Each entry is a DM call and the words expected for it. SetAttribute differs from the rest:
    // its words name the attribute that was refused. BeginWrite and RegisterFile belong to writing
    // the file, so for them a profile is already there and has to be taken out.
    const std::pair<const char*, const char*> refusals[] = {
        {"NewProfile", "The DM server refused the call NewProfile"},
        {"SetAttribute", "the library refused the value of DOCNAME"},
        {"Save", "The DM server refused the call Save"},
        {"BeginWrite", "The DM server refused the call BeginWrite"},
        {"RegisterFile", "The DM server refused the call RegisterFile"}};
    for (const auto& [call, words] : refusals) {
        SCOPED_TRACE(call);
        // Needed for the count of one error line below; otherwise the lines of earlier passes
        // would add up.
        clearLog();
        HummingbirdDmStore::setFailingCall(QString::fromLatin1(call));
        useRow({q("a.tif"), q("Title")});
        // Emptied so that a reason left by the pass before cannot be taken for this one's.
        UploadState().UploadErrorText.clear();
        EXPECT_FALSE(PowerDOCS5X_Code::Upload_PowerDOCS5X());
        // The reason ends with the client's words after a colon. What stands in front of them is
        // not compared.
        EXPECT_TRUE(UploadState().UploadErrorText.endsWith(q(": ") + q(words)))
            << UploadState().UploadErrorText.toStdString();
        EXPECT_TRUE(store.documents().isEmpty()) << store.documents().size() << " documents left";
        EXPECT_TRUE(store.localFiles().isEmpty()) << store.localFiles().join(u' ').toStdString();
        ASSERT_EQ(errorLines().size(), 1) << errorLines().join(u'\n').toStdString();
        EXPECT_TRUE(errorLines()[0].startsWith(q("PowerDOCS5X_Code.Upload_PowerDOCS5X: ")));
    }
    HummingbirdDmStore::setFailingCall(QString());
    // The retry uses the row and the file of the last pass as they are, so the failed attempts
    // must not have used up or changed either.
    ASSERT_TRUE(PowerDOCS5X_Code::Upload_PowerDOCS5X());
    const QList<StoredDocument> documents = store.documents();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].attribute(q("DOCNAME")), q("Title"));
    // value(0) gives an empty version if there is none, so the comparison fails instead of the
    // list being read past its end.
    EXPECT_EQ(TempFolder::read(documents[0].versions.value(0).file), QByteArray("content"));
}

TEST_F(HummingbirdWriterTest, WithoutTheClientTheRowFailsAndTheLogSaysWhy)
{
    // Undoes what SetUp arranged through a static call, so the writer finds no configured client.
    // The SetUp of the next test creates a store again.
    ASSERT_TRUE(HummingbirdDmStore::unconfigure());
    useDm();
    document(q("a.tif"));
    useRow({q("a.tif"), q("Title")});
    EXPECT_FALSE(PowerDOCS5X_Code::Upload_PowerDOCS5X());
    EXPECT_TRUE(UploadState().UploadErrorText.contains(q("Library Store")))
        << UploadState().UploadErrorText.toStdString();
    // One error line, with the same cause as the reason: the operator and the reader of the log
    // are told the same.
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines()[0].contains(q("Library Store"))) << errorLines()[0].toStdString();
}
