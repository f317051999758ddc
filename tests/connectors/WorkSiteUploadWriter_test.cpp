// The WorkSite upload writer driven as the upload run drives it: the current upload type in a
// real settings file, the row through UploadGlobals, into server WSPROD of the client
// stand-in's store. What the server holds afterwards is read back from the store.

#include "connectors/common/UploadGlobals.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/Scrambler.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/worksite/WorkSiteClient.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "support/WorkSiteTestStore.h"
#include "upload/UploadTypeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using WorkSite::StoredDocument;
using WorkSite::WorkSiteStore;

namespace {

// Mapping row i of the upload type: its name, mandatory flag and input column.
QByteArray wsMapped(int i, const char* name, int column, bool mandatory = false)
{
    // wsMapped(2, "Folder", 3) gives WorkSite8XFieldName2="Folder",
    // WorkSite8XFieldMandatory2=False and InputFieldNumber2=3. Unlike the TRIM rows these have no
    // type key.
    const QByteArray n = QByteArray::number(i);
    return "WorkSite8XFieldName" + n + "=\"" + name + "\"\r\nWorkSite8XFieldMandatory" + n + '=' +
           (mandatory ? "True" : "False") + "\r\nInputFieldNumber" + n + '=' + QByteArray::number(column) + "\r\n";
}

// The store is filled anew for each test, and rows go through useWorkSite(), document() and
// useRow() before UploadWorkSite() is called. The settings file at NrtIniPath() is the one thing
// outside the store that changes the document types, so it is removed before and after.
class WorkSiteWriterTest : public UploadTypeTest
{
protected:
    void SetUp() override
    {
        UploadTypeTest::SetUp();
        FillWorkSiteTestStore(store);
        // A file left there would change the types of .tif and .pdf documents, and the cases that
        // expect TIF and PDF would fail.
        QFile::remove(WorkSite8X_Code::NrtIniPath());
    }
    void TearDown() override
    {
        // The failing call is set on the class and not on this store object, so it would outlast
        // the test. Emptying it here also covers a test that an assertion ended early.
        WorkSiteStore::setFailingCall(QString());
        QFile::remove(WorkSite8X_Code::NrtIniPath());
        UploadTypeTest::TearDown();
    }

    // The upload type: server WSPROD as jsmith, database ACTIVE, the document in column 1 and
    // the description in column 2, then further keys.
    void useWorkSite(const QByteArray& more = QByteArray(), const QByteArray& connection = QByteArray())
    {
        // A given connection replaces the whole default block, database and document type
        // included, so a caller has to name what it needs. The password is written encrypted, as
        // the settings file holds it.
        useUploadType("EDRMSTab=\"WorkSite8X\"\r\n" +
                      (connection.isEmpty() ? "WorkSite8XServer=\"WSPROD\"\r\nWorkSite8XUserid=\"jsmith\"\r\n"
                                              "WorkSite8XPassword=\"" +
                                                  EncryptString(q("s3cret")).toUtf8() +
                                                  "\"\r\nWorkSite8XDatabase=\"ACTIVE\"\r\nWorkSite8XDocType=\"\"\r\n"
                                            : connection) +
                      "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" + more);
    }
    static QStringList logged(int level)
    {
        // Returns the texts of one log level in logged order.
        QStringList lines;
        for (const auto& line : Debug_Code::lines())
            if (line.level == level) lines << line.text;
        return lines;
    }

    // Must stay above store: members are built in the order of declaration, and the store's path
    // comes from this folder. Going down, the store is destroyed before its folder.
    TempFolder ws;
    WorkSiteStore store{ws.file(q("store"))};
};

// One row of the suite below. With a reason the row must fail and leave nothing on the server;
// with nullptr the document must be there with the listed attributes, database and folders.
struct WriterCase
{
    const char* name;
    QByteArray mapping;                              // rows 2 to 11
    QStringList row;                                 // columns 3 on (after the document and the description)
    const char* document;                            // column 1
    const char* reason;                              // nullptr: the document is checked in
    // Just the attributes listed are compared. A nullptr value asks for the attribute to be
    // absent, as with SubClass in a row that names none.
    QList<std::pair<int32_t, const char*>> expected; // attribute and value (nullptr: not set)
    const char* database = "ACTIVE";
    QStringList folders = {};
};

// GoogleTest finds this by argument-dependent look-up, so it has to stay in the namespace of
// WriterCase. Without it a failing case would be printed as raw bytes and not by its name.
void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with the parameter, so that plain TEST_F tests can go on using
// WorkSiteWriterTest without one.
class WorkSiteWriterCases : public WorkSiteWriterTest, public testing::WithParamInterface<WriterCase>
{
};

} // namespace

TEST_P(WorkSiteWriterCases, TheRowIsCheckedInWithItsProfileOrFailsWithItsReason)
{
    const WriterCase& c = GetParam();
    useWorkSite(c.mapping);
    // A real TIFF: a TIFF goes as it is seen, and one that cannot be read does not go.
    const QByteArray content = TiffTestFiles::bilevelBytes(1);
    // The full path is kept because one reason ends with it; the path marker in the expected text
    // is replaced by it below.
    const QString path = document(q(c.document), content);
    // Column 1 is the document and column 2 the description, so the first value of c.row is read
    // by the mapping row with column 3.
    useRow(QStringList{q(c.document), q("Invoice 42")} + c.row);

    const bool stored = WorkSite8X_Code::UploadWorkSite();

    EXPECT_TRUE(boxes.requests().isEmpty()) << "the Upload Admin window is on screen";
    const QList<StoredDocument> documents = store.documents();
    if (c.reason) {
        EXPECT_FALSE(stored);
        // The start is compared and not the whole, as several expected reasons stop where a
        // further message follows.
        EXPECT_TRUE(UploadState().UploadErrorText.startsWith(QString::fromUtf8(c.reason).replace(q("<path>"), path)))
            << UploadState().UploadErrorText.toStdString();
        EXPECT_TRUE(documents.isEmpty()) << "nothing of the row is on the server";
        // The file store is looked at separately: a document taken out again must not leave its
        // file behind.
        EXPECT_TRUE(store.storedFiles().isEmpty());
        EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
        return;
    }
    ASSERT_TRUE(stored) << UploadState().UploadErrorText.toStdString();
    // Fatal, because the next line takes a reference to the first document; the list is a local
    // that lives to the end of the test.
    ASSERT_EQ(documents.size(), 1);
    const StoredDocument& d = documents[0];
    EXPECT_EQ(d.database, q(c.database));
    EXPECT_EQ(d.folders, c.folders);
    EXPECT_EQ(TempFolder::read(d.file), content);
    EXPECT_EQ(d.attribute(WorkSite::kDescription), q("Invoice 42"));
    for (const auto& [attribute, value] : c.expected) {
        SCOPED_TRACE(attribute);
        // Asks whether the attribute exists, because reading an absent one as text could not be
        // told from an empty value.
        if (!value) EXPECT_FALSE(d.attributes.contains(attribute));
        else EXPECT_EQ(d.attribute(attribute), q(value));
    }
    EXPECT_EQ(Profiling().SavedRecordNumber, QString::number(d.number));
    EXPECT_EQ(Profiling().SavedRecordNumberText, q("(Worksite Record Number = ") + QString::number(d.number) + u')');
}

// In RowsByName the names match in any case and with blanks around them, as " class " does. The
// text "2007-03-01" goes to Custom22 and to Custom4 alike, and 05.11.2024 is read day first,
// giving 2024-11-05. A folder row beats a database row: F100 with ARCHIVE ends in ACTIVE. A blank
// mandatory row fails for Custom5 but is passed over for the unknown name Reference, and of two
// blank ones the first is reported.
INSTANTIATE_TEST_SUITE_P(
    Rows, WorkSiteWriterCases,
    testing::Values(
        WriterCase{"TheLoggedInUserAndClassDoc",
                   QByteArray(),
                   {},
                   "a.tif",
                   nullptr,
                   {{WorkSite::kAuthor, "jsmith"},
                    {WorkSite::kOperator, "jsmith"},
                    {WorkSite::kClass, "DOC"},
                    {WorkSite::kType, "TIF"},
                    {WorkSite::kSubClass, nullptr}}},
        WriterCase{"RowsByName",
                   wsMapped(2, " class ", 3) + wsMapped(3, "SubClass", 4) + wsMapped(4, "AUTHOR", 5) +
                       wsMapped(5, "Custom22", 6) + wsMapped(6, "CUSTOM4", 7) + wsMapped(7, "Comments", 8) +
                       wsMapped(8, "Location", 9) + wsMapped(9, "Operator", 10) + wsMapped(10, "Custom30", 11) +
                       wsMapped(11, "SharedAs", 12),
                   {q("INV"), q("PAID"), q("mlee"), q("2007-03-01"), q("2007-03-01"), q("paid late"), q("Shelf 3"),
                    q("mlee"), q("last"), q("everyone")},
                   "a.tif",
                   nullptr,
                   {{WorkSite::kClass, "INV"},
                    {WorkSite::kSubClass, "PAID"},
                    {WorkSite::kAuthor, "mlee"},
                    {WorkSite::kOperator, "mlee"},
                    {WorkSite::kCustomBase + 22, "2007-03-01"},
                    {WorkSite::kCustomBase + 4, "2007-03-01"},
                    {WorkSite::kComments, "paid late"},
                    {WorkSite::kLocation, "Shelf 3"},
                    {WorkSite::kCustomBase + 30, "last"}}},
        WriterCase{"ADayFirstDate",
                   wsMapped(2, "CUSTOM21", 3),
                   {q("05.11.2024")},
                   "a.tif",
                   nullptr,
                   {{WorkSite::kCustomBase + 21, "2024-11-05"}}},
        WriterCase{"AFolderGivesItsDatabaseAndFilesTheDocument",
                   wsMapped(2, "Folder", 3) + wsMapped(3, "Database", 4),
                   {q("F100"), q("ARCHIVE")},
                   "a.tif",
                   nullptr,
                   {},
                   "ACTIVE",
                   {q("F100")}},
        WriterCase{"AnEmptyFolderRowIsPassedOverForTheNext",
                   wsMapped(2, "FOLDER", 3) + wsMapped(3, "FOLDER", 4),
                   {QString(), q("F101")},
                   "a.tif",
                   nullptr,
                   {},
                   "ACTIVE",
                   {q("F101")}},
        WriterCase{"ADatabaseRow",
                   wsMapped(2, "Database", 3),
                   {q("archive")},
                   "a.tif",
                   nullptr,
                   {{WorkSite::kClass, "DOC"}},
                   "ARCHIVE"},
        WriterCase{"APdfWithoutNrtIniIsTypePdf", QByteArray(), {}, "a.pdf", nullptr, {{WorkSite::kType, "PDF"}}},
        WriterCase{"ADocKeepsTheDatabasesType", QByteArray(), {}, "a.doc", nullptr, {{WorkSite::kType, "WORD"}}},
        WriterCase{"AnUnknownEndingIsAnsi", QByteArray(), {}, "a.bmp", nullptr, {{WorkSite::kType, "ANSI"}}},
        WriterCase{"ABlankMandatoryRowOfAnUnknownNameIsPassedOver",
                   wsMapped(2, "Reference", 3, true),
                   {q("  ")},
                   "a.tif",
                   nullptr,
                   {}},
        WriterCase{"ABlankMandatoryCustomRowFails",
                   wsMapped(2, "Custom5", 3, true) + wsMapped(3, "Custom6", 4, true),
                   {q("  "), QString()},
                   "a.tif",
                   "Blank Mandatory field detected - Custom5",
                   {}},
        WriterCase{"AnUnknownClass",
                   wsMapped(2, "CLASS", 3),
                   {q("NOCLASS")},
                   "a.tif",
                   "Invalid Class specified  :",
                   {}},
        WriterCase{"AnUnknownSubClass",
                   wsMapped(2, "SUBCLASS", 3),
                   {q("PAID")},
                   "a.tif",
                   "Store failed: Unable to checkin new document ",
                   {}},
        WriterCase{"AnUnknownAuthor",
                   wsMapped(2, "Author", 3),
                   {q("nobody")},
                   "a.tif",
                   "Bad Value For AUTHOR Attribute :",
                   {}},
        WriterCase{"ADateThatIsNone",
                   wsMapped(2, "Custom23", 3),
                   {q("soon")},
                   "a.tif",
                   "Bad Value For CUSTOM23 Attribute :Type mismatch",
                   {}},
        WriterCase{"AnUnknownFolder",
                   wsMapped(2, "Folder", 3),
                   {q("F999")},
                   "a.tif",
                   "Invalid Folder specified F999 :There is no object F999",
                   {}},
        WriterCase{"AFolderWithoutWriteAccessLeavesNothing",
                   wsMapped(2, "Folder", 3),
                   {q("F200")},
                   "a.tif",
                   "No permissions to write to the folder!<path>",
                   {}}));

TEST_F(WorkSiteWriterTest, AMissingDocumentFailsBeforeTheCheckIn)
{
    useWorkSite();
    // gone.tif is named in the row but not written, and the rest of the upload type is valid, so
    // the missing file is the sole cause.
    useRow({q("gone.tif"), q("Invoice 42")});
    EXPECT_FALSE(WorkSite8X_Code::UploadWorkSite());
    EXPECT_EQ(UploadState().UploadErrorText, q("Missing upload file ") + QDir(in.path()).filePath(q("gone.tif")));
    EXPECT_TRUE(store.documents().isEmpty());
}

TEST_F(WorkSiteWriterTest, ConnectionFailuresNameTheServer)
{
    const QByteArray password = "WorkSite8XPassword=\"" + EncryptString(q("not-it")).toUtf8() + "\"\r\n";
    const struct
    {
        // The first connection names a server that is not there, and the second reaches WSPROD
        // with a wrong password, so connecting and logging in are told apart by their reasons.
        QByteArray connection;
        const char* reason;
    } cases[] = {
        {"WorkSite8XServer=\"NOPE\"\r\nWorkSite8XUserid=\"jsmith\"\r\n", "Failed to connect to the Worksite Server NOPE"},
        {"WorkSite8XServer=\"WSPROD\"\r\nWorkSite8XUserid=\"jsmith\"\r\n" + password, "Login Failed to server: WSPROD"},
    };
    // The document is there, so that the rows get past the check for a missing file and fail at
    // the connection.
    document(q("a.tif"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        useWorkSite(QByteArray(), c.connection);
        useRow({q("a.tif"), q("Invoice 42")});
        EXPECT_FALSE(WorkSite8X_Code::UploadWorkSite());
        EXPECT_EQ(UploadState().UploadErrorText, q(c.reason));
    }
    EXPECT_TRUE(store.documents().isEmpty());
    // Looks for both passwords in clear text, the wrong one sent here and the one of the default
    // connection.
    for (const QString& line : logged(Debug_Code::Info) + logged(Debug_Code::Warning) + logged(Debug_Code::Error))
        EXPECT_FALSE(line.contains(q("not-it")) || line.contains(q("s3cret"))) << "no password is logged";
}

TEST_F(WorkSiteWriterTest, NrtIniNamesTheTypeOfTifAndPdfDocuments)
{
    const QString ini = WorkSite8X_Code::NrtIniPath();
    ASSERT_FALSE(ini.isEmpty());
    // The folder of the file may not exist yet, and opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both types differ from the TIF and PDF that the suite above gets without this file, so the
    // result shows that it was read. It has no entry for .doc, which keeps WORD.
    file.write("[Velmora]\r\n.tif=ANSI\r\n.pdf=WORD\r\n");
    // Closed before the first upload, so that the content is on disk when the writer reads it.
    file.close();
    useWorkSite();
    QStringList types;
    for (const char* name : {"a.tif", "b.pdf", "c.doc"}) {
        document(q(name));
        useRow({q(name), q("Invoice 42")});
        ASSERT_TRUE(WorkSite8X_Code::UploadWorkSite()) << UploadState().UploadErrorText.toStdString();
        // The documents pile up over the three passes, and the last one is taken as the one just
        // checked in.
        types << store.documents().last().attribute(WorkSite::kType);
    }
    EXPECT_EQ(types, (QStringList{q("ANSI"), q("WORD"), q("WORD")}));
    const QStringList info = logged(Debug_Code::Info);
    EXPECT_TRUE(info.contains(q("Setting Worksite Type = ANSI")));
    // The two blanks after "from" belong to the logged text, and the comparison is exact.
    EXPECT_TRUE(info.contains(q("Disconnecting from  WorkSite Server WSPROD")));
}

// Each row starts without a saved record: a failing row leaves none from the row before.
TEST_F(WorkSiteWriterTest, TheSavedRecordIsClearedAtTheStartOfEveryRow)
{
    // The mandatory row is what makes the second upload fail: the first row fills Custom5 with
    // "x", the second leaves it blank.
    useWorkSite(wsMapped(2, "Custom5", 3, true));
    document(q("a.tif"));
    useRow({q("a.tif"), q("Invoice 42"), q("x")});
    ASSERT_TRUE(WorkSite8X_Code::UploadWorkSite());
    EXPECT_FALSE(Profiling().SavedRecordNumber.isEmpty());
    // Put in by hand to show that the URI is emptied along with number and text. The TRIM writer
    // differs here: it empties the number alone.
    Profiling().SavedRecordUri = q("stale uri");

    useRow({q("a.tif"), q("Invoice 43"), QString()});
    EXPECT_FALSE(WorkSite8X_Code::UploadWorkSite());
    EXPECT_EQ(Profiling().SavedRecordNumber, QString());
    EXPECT_EQ(Profiling().SavedRecordNumberText, QString());
    EXPECT_EQ(Profiling().SavedRecordUri, QString());
}

// A check-in that then cannot be filed or finished is taken out again.
TEST_F(WorkSiteWriterTest, ADocumentWhoseFilingFailsIsRemoved)
{
    // Both calls come after the check-in, so the document is already on the server when they are
    // refused and has to be removed. The failing call left by the last pass is emptied in
    // TearDown().
    for (const char* call : {"AddToFolder", "Finish"}) {
        SCOPED_TRACE(call);
        WorkSiteStore::setFailingCall(q(call));
        useWorkSite(wsMapped(2, "Folder", 3));
        document(q("a.tif"));
        useRow({q("a.tif"), q("Invoice 42"), q("F100")});
        EXPECT_FALSE(WorkSite8X_Code::UploadWorkSite());
        // Both refusals share this opening; what follows it depends on the call and is not
        // compared.
        EXPECT_TRUE(UploadState().UploadErrorText.startsWith(
            q("Fatal Error During Save To Worksite, please make sure your Document Type is working manually: ")))
            << UploadState().UploadErrorText.toStdString();
        EXPECT_TRUE(store.documents().isEmpty());
        // Document and file have to be gone, not just the entry in the list.
        EXPECT_TRUE(store.storedFiles().isEmpty());
    }
}

TEST_F(WorkSiteWriterTest, AHiddenUploadWindowShowsTheReasonInABox)
{
    UploadState().DialogVisible = false;
    useWorkSite(wsMapped(2, "Folder", 3));
    document(q("a.tif"));
    useRow({q("a.tif"), q("Invoice 42"), q("F999")});
    EXPECT_FALSE(WorkSite8X_Code::UploadWorkSite());
    // Exactly one box, and fatal because the next line reads the first request.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, q("Invalid Folder specified F999 :There is no object F999"));
}

TEST_F(WorkSiteWriterTest, TheListsOfTheUploadAdminGrid)
{
    const QStringList names = WorkSite8X_Code::GetWorkSiteFieldNames();
    // The count and the last name pin the end of the list, and the next check pins its start,
    // blank entry included.
    ASSERT_EQ(names.size(), 40);
    EXPECT_EQ(names.mid(0, 4), (QStringList{QString(), q("Author"), q("Class"), q("Comments")}));
    EXPECT_EQ(names.last(), q("Custom30"));
    // Content and order are both compared, with the blank entry first as in the list of names.
    EXPECT_EQ(WorkSite8X_Code::GetWorkSiteFieldTypes(),
              (QStringList{QString(), q("Boolean"), q("Currency"), q("Date"), q("Number"), q("String")}));
}
