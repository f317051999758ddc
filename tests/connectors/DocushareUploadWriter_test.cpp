// The DocuShare upload writer driven as the upload run drives it: the current upload type in
// a real settings file, the row through UploadGlobals, into the client stand-in's store. What
// the store holds afterwards is read back from it.

#include "connectors/common/UploadGlobals.h"
#include "connectors/docushare/Docushare_Code.h"
#include "forms/dms/DocuShareClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/DocuShareClientAnswers.h"
#include "support/PdfReadBack.h"
#include "support/Text.h"
#include "support/PdfTestFiles.h"
#include "support/SmallFileSystem.h"
#include "support/TiffTestFiles.h"
#include "upload/UploadTypeTest.h"

#include "connectors/DocushareTestStore.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>

#include <gtest/gtest.h>

using DocuShare::DocuShareStore;
using DocuShare::StoredItem;

namespace {

// Mapping row i: its name, type, length, mandatory flag and input column.
QByteArray dsMapped(int i, const char* name, const char* type, int column, bool mandatory = false,
                    const char* length = "")
{
    // The index i ties the lines of one row together, so dsMapped(2, "Title", "String", 3) gives
    // DSFieldName2, DSFieldType2, DSFieldLength2, DSFieldMandatory2 and InputFieldNumber2=3. Each
    // line ends in \r\n, so the results of several calls can be joined with + and put into one
    // settings text.
    const QByteArray n = QByteArray::number(i);
    return "DSFieldName" + n + "=\"" + name + "\"\r\nDSFieldType" + n + "=\"" + type + "\"\r\nDSFieldLength" + n +
           "=\"" + length + "\"\r\nDSFieldMandatory" + n + '=' + (mandatory ? "True" : "False") +
           "\r\nInputFieldNumber" + n + '=' + QByteArray::number(column) + "\r\n";
}

// Holds one seeded store per test. A test first chooses the upload type with useDocuShare(), then
// writes the documents it needs, then calls upload(). The writer takes no arguments, so the
// settings, the current row and the error text all pass through global state that the tests read
// back.
class DocushareWriterTest : public UploadTypeTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as in any derived fixture. The ASSERT after it is fatal, so
        // when seeding fails googletest skips the test body instead of running it against an
        // unseeded store.
        UploadTypeTest::SetUp();
        ASSERT_TRUE(ds.seed());
    }

    // The upload type: column 1 the document, column 2 the target, row 2 the title from
    // column 3, then more keys; logged on as user with password.
    void useDocuShare(const QByteArray& more = QByteArray(), const char* user = "alice",
                      const char* password = "secret", const char* objectType = "Document")
    {
        // Rows 0 and 1 have only a column and no field name: row 0 is the document and row 1 the
        // target. Columns count from 1, so InputFieldNumber0=1 means the first value of the row
        // given to upload(). Further mapping rows in more must therefore start at index 3.
        useUploadType("EDRMSTab=\"DocuShare\"\r\nDocuShareServerURL=\"http://ds.example/\"\r\nDocuShareUserid=\"" +
                      QByteArray(user) + "\"\r\nDocuShareObjectType=\"" + objectType +
                      "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" + dsMapped(2, "Title", "String", 3) + more);
        // The password is not part of the settings text but is set on the loaded upload type. This
        // has to follow useUploadType(), because CurrentUpload() must already be the type just
        // written.
        RequireSettings().CurrentUpload()->setDocuSharePassword(QString::fromUtf8(password));
    }
    bool upload(const QStringList& row)
    {
        // Upload_DocuShare() has no parameters and finds the row in the shared upload state, so
        // the row must be put there before the call. A test can repeat a row simply by calling
        // upload() again.
        useRow(row);
        return Docushare_Code::Upload_DocuShare();
    }
    // Reads the text the last rows left in the shared state. Tests that expect an empty text after
    // an earlier failure clear it themselves first.
    static QString error() { return UploadState().UploadErrorText; }
    // What the store holds beside the seeded collections.
    QStringList storedFiles() const { return ds.store.storedFiles(); }
    // Lists only the folders directly in the cache. An empty list after an upload shows that no
    // private folder of a downloaded copy was left behind.
    QStringList cacheFolders() const { return QDir(cacheFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    DocushareTestStore ds;
};

TEST_F(DocushareWriterTest, NewDocumentInACollectionByHandleCarriesEveryTypedProperty)
{
    // Rows 2 to 11 all used: the last two rows are saved as well as the first ones.
    useDocuShare(dsMapped(3, "author", "String", 4) + dsMapped(4, "Approved", "Boolean", 5) +
                 dsMapped(5, "Pages", "Integer", 6) + dsMapped(6, "Amount", "Currency", 7) +
                 dsMapped(7, "Received", "Date", 8, false, "10") + dsMapped(8, "Priority", "Menu", 9) +
                 dsMapped(9, " Keywords ", "", 10) + dsMapped(10, "Contact", "Email", 11) +
                 dsMapped(11, "Site", "URL", 12));
    const QString file = document(q("scan.tif"), "tiff bytes");
    // Twelve values for columns 1 to 12. The target is written as title, switch and handle, here
    // "Alpha -cf " followed by the handle of the seeded collection. The handle decides where the
    // document goes.
    const QStringList row{q("scan.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("Invoice 7"),
                          q("Ann Author"), q("true"), q("42"), q("12.5"), q("05.03.2024"), q("2.Urgent"),
                          q("red, blue"), q("ann@ds.example"), q("http://site.example/")};
    ASSERT_TRUE(upload(row)) << error().toStdString();
    EXPECT_TRUE(error().isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty());

    const QList<StoredItem> documents = ds.documentsIn(ds.alpha);
    ASSERT_EQ(documents.size(), 1);
    const StoredItem& stored = documents.front();
    EXPECT_EQ(stored.title, q("Invoice 7"));
    EXPECT_EQ(stored.typeNum, DocuShare::kTypeDocument);
    EXPECT_EQ(stored.author, q("Ann Author"));
    // The row's name is " Keywords " with spaces around it and its type is empty, yet the value
    // arrives in the document's keywords. The name is therefore matched without its outer spaces,
    // and a missing type does not stop the row.
    EXPECT_EQ(stored.keywords, q("red, blue"));
    EXPECT_EQ(stored.property(q("Approved")), QVariant(true));
    EXPECT_EQ(stored.property(q("Pages")), QVariant(int32_t(42)));
    EXPECT_EQ(stored.property(q("Amount")), QVariant(12.5));
    // The input 05.03.2024 is read day first: 5 March, not 3 May. Changing how dates are read
    // would show up here, as both readings are valid dates.
    EXPECT_EQ(stored.property(q("Received")), QVariant(QDate(2024, 3, 5)));
    // A menu value has the form number, dot, text. From "2.Urgent" only the "2" in front of the
    // dot is stored as the choice.
    EXPECT_EQ(stored.property(q("Priority")), QVariant(q("2")));
    EXPECT_EQ(stored.property(q("Contact")), QVariant(q("ann@ds.example")));
    EXPECT_EQ(stored.property(q("Site")), QVariant(q("http://site.example/")));
    // A new document starts with exactly one version, and its file must hold the same bytes as the
    // input. Comparing the bytes shows that the content was sent and not just an entry made.
    ASSERT_EQ(stored.versions.size(), 1);
    EXPECT_EQ(TempFolder::read(stored.versions.front().file), QByteArray("tiff bytes"));
    EXPECT_TRUE(QFileInfo::exists(file)); // the run, not the writer, deals with the document
}

TEST_F(DocushareWriterTest, ATitleFromAnotherColumnNamingATiffBecomesAPdfName)
{
    // Row 2 takes the title from column 3, which is not the document's column. Only the extension
    // of that title changes: "letters/scan.tif" becomes "letters/scan.pdf", with the folder part
    // kept.
    useDocuShare();
    document(q("scan.tif"));
    ASSERT_TRUE(upload({q("scan.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("letters/scan.tif")}));
    ASSERT_EQ(ds.documentsIn(ds.alpha).size(), 1);
    EXPECT_EQ(ds.documentsIn(ds.alpha).front().title, q("letters/scan.pdf"));
}

TEST_F(DocushareWriterTest, APathFindsCollectionsIgnoringCaseAndMakesTheMissingOnes)
{
    useDocuShare();
    document(q("one.tif"));
    document(q("two.tif"));
    // A target that starts with a backslash is walked level by level from the root. Projects and
    // Alpha exist and are found although the case of the letters differs; 2024 and Q1 do not exist
    // and are made, each inside the level before it.
    ASSERT_TRUE(upload({q("one.tif"), q("\\projects\\ALPHA\\2024\\Q1"), q("One")})) << error().toStdString();
    // The lookup starts below Alpha, so a 2024 collection made anywhere else would give 0 here.
    // The handle found is then the parent for looking up Q1.
    const int32_t year = ds.store.handleByTitle(DocushareTestStore::kAddress, q("2024"), ds.alpha);
    ASSERT_NE(year, 0);
    const int32_t quarter = ds.store.handleByTitle(DocushareTestStore::kAddress, q("Q1"), year);
    ASSERT_NE(quarter, 0);
    ASSERT_EQ(ds.documentsIn(quarter).size(), 1);

    // The second row finds what the first one made.
    ASSERT_TRUE(upload({q("two.tif"), q("\\Projects\\alpha\\2024\\q1"), q("Two")})) << error().toStdString();
    // Alpha still has one child, the 2024 collection, so the second path made no twin of it. The
    // two documents under the first Q1 then show that "q1" found "Q1" as well.
    EXPECT_EQ(ds.store.children(DocushareTestStore::kAddress, ds.alpha).size(), 1);
    EXPECT_EQ(ds.documentsIn(quarter).size(), 2);
}

// One row that must fail. The row has five columns: document, target, title, the Boolean and the
// mandatory reference. A case spoils one of them and leaves the rest valid, so that the expected
// error can only come from that one.
struct DsFailureCase
{
    const char* what;
    QStringList row;
    QString error;
    // Says whether the error is also shown as a box while the upload window is hidden. With the
    // window visible, none of these cases shows a box and the reason is found only in the error
    // text.
    bool boxWhenHidden;
};

TEST_F(DocushareWriterTest, EachFailureTellsItsReasonAndStoresNothing)
{
    useDocuShare(dsMapped(3, "Approved", "Boolean", 4) + dsMapped(4, "Reference", "String", 5, true));
    // Only a.tif is written. The "missing file" case names gone.tif, and its expected error
    // carries the absolute path of that file in the input folder.
    document(q("a.tif"));
    const QString alpha = QStringLiteral("Alpha -cf %1").arg(ds.alpha);
    const DsFailureCase cases[] = {
        {"no switch", {q("a.tif"), q("Alpha"), q("T"), q(""), q("R")},
         q("Upload failed due to invalid DocuShare Folder/File argument syntax"), false},
        {"blank target", {q("a.tif"), q("  "), q("T"), q(""), q("R")},
         q("The DocuShare Folder/File index field is not mapped to an upload text file input field!"), true},
        {"handle not a number", {q("a.tif"), q("Alpha -cf abc"), q("T"), q(""), q("R")},
         q("Invalid DocuShare Collection Name!"), true},
        {"no such collection", {q("a.tif"), q("Alpha -cf 999"), q("T"), q(""), q("R")},
         q("Invalid DocuShare Collection Name!"), true},
        {"no such root", {q("a.tif"), q("\\Archive\\2024"), q("T"), q(""), q("R")},
         q("Root Level Collection Archive Does Not Exist!"), true},
        {"missing file", {q("gone.tif"), alpha, q("T"), q(""), q("R")},
         q("Missing upload file ") + QFileInfo(in.file(q("gone.tif"))).absoluteFilePath(), true},
        {"blank mandatory", {q("a.tif"), alpha, q("T"), q(""), q("   ")},
         q("Blank Mandatory field detected - Reference"), true},
        {"value that is no Boolean", {q("a.tif"), alpha, q("T"), q("perhaps"), q("R")},
         q("Invalid Boolean value \"perhaps\" for DocuShare field Approved (not True, False or a number)"), true},
    };
    // The whole table runs twice, 16 uploads in all, since the window's visibility changes the
    // boxes but must not change the error text or the result.
    for (bool hidden : {false, true}) {
        UploadState().DialogVisible = !hidden;
        for (const DsFailureCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (hidden ? " (hidden)" : ""));
            // Boxes pile up over the whole test, so the count before the upload marks where this
            // row's own boxes begin. Without it, a box from an earlier case would be taken for
            // this one.
            const qsizetype before = boxes.prompts().size();
            EXPECT_FALSE(upload(c.row));
            EXPECT_EQ(error(), c.error);
            EXPECT_EQ(boxes.prompts().mid(before), hidden && c.boxWhenHidden ? QStringList{c.error} : QStringList());
        }
    }
    // Checked once after all the rows. A single document or file left by any of the failed uploads
    // would still be there, so these three checks cover the whole table.
    EXPECT_TRUE(ds.documentsIn(ds.alpha).isEmpty());
    EXPECT_TRUE(ds.documentsIn(ds.projects).isEmpty());
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(DocushareWriterTest, ATitleRowWithoutAColumnFails)
{
    // useDocuShare() is not used here because it maps row 2, the title row. The document and
    // target rows have their columns, so the title is the only thing lacking.
    useUploadType("EDRMSTab=\"DocuShare\"\r\nDocuShareServerURL=\"http://ds.example/\"\r\nDocuShareUserid=\"alice\"\r\n"
                  "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n");
    RequireSettings().CurrentUpload()->setDocuSharePassword(q("secret"));
    document(q("a.tif"));
    EXPECT_FALSE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha)}));
    EXPECT_EQ(error(), q("Missing upload file title!"));
}

TEST_F(DocushareWriterTest, TheTargetRowWithoutAColumnFails)
{
    // InputFieldNumber1 is left out, so the target has no column even though the row does carry a
    // second value. The text is the same as for a mapped but blank target in the failure table.
    useUploadType("EDRMSTab=\"DocuShare\"\r\nDocuShareServerURL=\"http://ds.example/\"\r\nDocuShareUserid=\"alice\"\r\n"
                  "InputFieldNumber0=1\r\n");
    RequireSettings().CurrentUpload()->setDocuSharePassword(q("secret"));
    EXPECT_FALSE(upload({q("a.tif"), q("Alpha -cf 1")}));
    EXPECT_EQ(error(), q("The DocuShare Folder/File index field is not mapped to an upload text file input field!"));
}

TEST_F(DocushareWriterTest, AMandatoryTitleRowIsCheckedAlthoughTheTitleComesFromRowTwo)
{
    // Two rows supply a title: row 2 with "T" and row 3, named TITLE, with a blank. The good title
    // of row 2 must not excuse the blank one, as a mandatory row is judged by its own column.
    useDocuShare(dsMapped(3, "TITLE", "String", 4, true));
    document(q("a.tif"));
    EXPECT_FALSE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T"), q(" ")}));
    EXPECT_EQ(error(), q("Blank Mandatory field detected - TITLE"));
    EXPECT_TRUE(ds.documentsIn(ds.alpha).isEmpty());
}

TEST_F(DocushareWriterTest, AnInvalidMenuValueIsShownAndTheRowStillStored)
{
    useDocuShare(dsMapped(3, "Priority", "Menu", 4));
    document(q("a.tif"));
    // In "x.Urgent" the part before the dot is no number, unlike the "2" of "2.Urgent". This is a
    // warning and not a failure, so upload() returns true although a box was shown.
    ASSERT_TRUE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T"), q("x.Urgent")}));
    EXPECT_EQ(boxes.prompts(),
              QStringList{q("Invalid Menu value. Required in format 0.Option1, 1.Option2, 2.Option3 etc")});
    // The row is stored all the same (the server takes no menu choice -1, so none is set).
    ASSERT_EQ(ds.documentsIn(ds.alpha).size(), 1);
    // An invalid QVariant means that the property was not set at all, which is different from one
    // that is set to an empty or zero value.
    EXPECT_FALSE(ds.documentsIn(ds.alpha).front().property(q("Priority")).isValid());
}

TEST_F(DocushareWriterTest, TheSavedRecordOfAnEarlierRowIsCleared)
{
    useDocuShare();
    document(q("a.tif"));
    // Stands for what an earlier row may have left in the shared profile. If the writer did not
    // clear it, the old record number would appear to belong to the DocuShare row.
    Profiling().SavedRecordNumber = q("2008/123");
    Profiling().SavedRecordUri = q("77");
    ASSERT_TRUE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")}));
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
    EXPECT_TRUE(Profiling().SavedRecordUri.isEmpty());
    Profiling().SavedRecordNumber = q("2008/124");
    // "bad" has no switch, so the row fails on the syntax of its target. The record number must be
    // gone even then, which means it is cleared whatever the outcome of the row.
    EXPECT_FALSE(upload({q("a.tif"), q("bad"), q("T")}));
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
}

TEST_F(DocushareWriterTest, AnObjectTypeTheServerLacksIsNamedInItsBox)
{
    // "Memo" is not among the types of the seeded store. The name is put into the message as it
    // was configured, so the operator can see which setting to correct.
    useDocuShare(QByteArray(), "alice", "secret", "Memo");
    document(q("a.tif"));
    EXPECT_FALSE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")}));
    EXPECT_EQ(boxes.prompts(), QStringList{q("Unable to find the Memo object type!\r\nPlease check the Docushare "
                                             "UPLOAD settings")});
    EXPECT_TRUE(ds.documentsIn(ds.alpha).isEmpty());

    // A type the server has, in another case, is found.
    useDocuShare(QByteArray(), "alice", "secret", "report");
    ASSERT_TRUE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")})) << error().toStdString();
    ASSERT_EQ(ds.documentsIn(ds.alpha).size(), 1);
    // The number is that of the type found by name. It shows that "report" led to the matching
    // server type and did not fall back to the plain document type.
    EXPECT_EQ(ds.documentsIn(ds.alpha).front().typeNum, 17);
}

TEST_F(DocushareWriterTest, RefusedCallsFailTheRowWithTheirResult)
{
    useDocuShare(dsMapped(3, "Summary", "String", 4));
    document(q("a.tif"));
    const QStringList row{q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T"), q("S")};
    // Makes the store refuse the named call for every following upload until it is set back. It is
    // set on the class and not on ds, so it has to be reset before a part of the test that needs
    // the call to work.
    DocuShareStore::setFailingCall(q("DSUpload"));
    EXPECT_FALSE(upload(row));
    EXPECT_EQ(error(), q("DSUpload failed with result: 1: The DocuShare server refused DSUpload"));
    DocuShareStore::setFailingCall(QString());
    EXPECT_TRUE(ds.documentsIn(ds.alpha).isEmpty());
    // The refused document must leave no entry in the collection and no file in the store either,
    // so both are checked.
    EXPECT_TRUE(storedFiles().isEmpty());

    DocuShareStore::setFailingCall(q("DSCreate"));
    // Projects exists and New does not, so the writer has to create a collection and is refused.
    // The error names the level that could not be made instead of giving the result of the call.
    EXPECT_FALSE(upload({q("a.tif"), q("\\Projects\\New"), q("T")}));
    EXPECT_EQ(error(), q("Unable To Create Sub Level Collection New!"));
}

// The connection: logon failures, and a session that belongs to its user.
TEST_F(DocushareWriterTest, AFailedLogonIsShownEvenWhileTheWindowIsVisible)
{
    useDocuShare(QByteArray(), "alice", "wrong");
    document(q("a.tif"));
    EXPECT_FALSE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")}));
    EXPECT_EQ(error(), q("Unable to connect to the DocuShare Server!"));
    // Two boxes in this order: first the result of the logon call itself, then the general
    // message, which is also the row's error text. The extra brackets keep the commas of the list
    // from being read as macro arguments.
    EXPECT_EQ(boxes.prompts(), (QStringList{q("Set Name and Address Logon failed with result: 1"),
                                            q("Unable to connect to the DocuShare Server!")}));
    // A failed logon must not leave its address behind or count as logged on. Otherwise a
    // following row could take the session for an open one and skip its logon.
    EXPECT_TRUE(Startup().DocuShareServerAddress.isEmpty());
    EXPECT_FALSE(Docushare_Code::DocuShareLoggedOn());
}

TEST_F(DocushareWriterTest, AnotherUserAtTheSameAddressLogsOnAgain)
{
    useDocuShare();
    document(q("a.tif"));
    const QStringList row{q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")};
    ASSERT_TRUE(upload(row)) << error().toStdString();
    // The session is remembered as an address together with a user name. The next steps keep the
    // address and change only the user, so the name alone must be enough to end the reuse.
    EXPECT_EQ(Startup().DocuShareServerAddress, DocushareTestStore::kAddress);
    EXPECT_EQ(Startup().DocuShareUserName, q("alice"));

    // Bob's wrong password must not ride on Alice's session.
    useDocuShare(QByteArray(), "bob", "not-his");
    EXPECT_FALSE(upload(row));
    EXPECT_EQ(error(), q("Unable to connect to the DocuShare Server!"));
    useDocuShare(QByteArray(), "bob", "hunter2");
    ASSERT_TRUE(upload(row)) << error().toStdString();
    EXPECT_EQ(Startup().DocuShareUserName, q("bob"));
    // One document from Alice and one from Bob's second try. The row with the wrong password added
    // none, so it was not sent through Alice's open session.
    EXPECT_EQ(ds.documentsIn(ds.alpha).size(), 2);
}

TEST_F(DocushareWriterTest, TheSameUserReusesTheSessionWithoutLoggingOnAgain)
{
    useDocuShare();
    document(q("a.tif"));
    const QStringList row{q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")};
    ASSERT_TRUE(upload(row));
    // Set after the first row has logged on. From here a logon would be refused, so the second row
    // can succeed only by using the session that is already open.
    DocuShareStore::setFailingCall(q("Logon"));
    EXPECT_TRUE(upload(row)) << error().toStdString();
}

TEST_F(DocushareWriterTest, AnUploadTypeWithoutAUserAsksOnceAndKeepsTheSession)
{
    // No user configured: the client asks for one at the first row; the rows after it go on
    // in that session rather than asking the operator again for every row.
    useDocuShare(QByteArray(), "", "");
    InstallDocuShareClientWindows();
    // The windows are installed for the whole process, so they must be taken out when the test
    // ends. The guard also runs when a failing ASSERT returns early, which a plain call at the end
    // would not.
    const auto noWindows = qScopeGuard([] { DocuShare::SetClientWindows(nullptr); });
    DocuShareClientAnswerer answers;
    // One answer for the logon window: address, user and password. The rows after the first are
    // expected to need no further answer.
    answers.logon(DocushareTestStore::kAddress, q("alice"), q("secret"));
    document(q("a.tif"));
    const QStringList row{q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")};
    ASSERT_TRUE(upload(row)) << error().toStdString();
    EXPECT_EQ(Startup().DocuShareUserName, q("alice"));
    EXPECT_TRUE(upload(row)) << error().toStdString();
    EXPECT_TRUE(upload(row)) << error().toStdString();
    // Each window that was answered leaves its title, so a size of 1 after three rows means that
    // the operator was asked once. On failure the titles are printed, which tells which windows
    // came up.
    EXPECT_EQ(answers.titles().size(), 1) << answers.titles().join(u'|').toStdString();
    EXPECT_EQ(ds.documentsIn(ds.alpha).size(), 3);

    // A configured user is another session: it logs on as that user.
    useDocuShare(QByteArray(), "bob", "hunter2");
    ASSERT_TRUE(upload(row)) << error().toStdString();
    EXPECT_EQ(Startup().DocuShareUserName, q("bob"));
    // Still one title: Bob's name and password come from the upload type, so changing to his
    // session brought up no window.
    EXPECT_EQ(answers.titles().size(), 1);
}

TEST_F(DocushareWriterTest, AnAddressWithoutItsSlashIsSentWithOne)
{
    useUploadType("EDRMSTab=\"DocuShare\"\r\nDocuShareServerURL=\"http://ds.example\"\r\nDocuShareUserid=\"alice\"\r\n"
                  "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" + dsMapped(2, "Title", "String", 3));
    RequireSettings().CurrentUpload()->setDocuSharePassword(q("secret"));
    document(q("a.tif"));
    ASSERT_TRUE(upload({q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("T")})) << error().toStdString();
    EXPECT_EQ(Startup().DocuShareServerAddress, DocushareTestStore::kAddress);
}

TEST_F(DocushareWriterTest, WithoutTheClientTheRowFails)
{
    useDocuShare();
    // Takes away the client's configuration after the upload type was set, so the settings are
    // complete and the row fails for want of the client alone.
    ASSERT_TRUE(DocuShareStore::unconfigure());
    document(q("a.tif"));
    EXPECT_FALSE(upload({q("a.tif"), q("Alpha -cf 1"), q("T")}));
    EXPECT_EQ(error(), q("Docushare Windows Client Software is not installed!"));
}

// ---- New versions ----------------------------------------------------------------------

struct DsVersionCase
{
    const char* what;
    // The switch with a space on either side. It is put between the title and the handle, which
    // gives a target such as "Stored.TIF -pf " followed by the handle.
    const char* sw;
    bool pdf;
    QList<int> expectedSeeds; // TIFF: the pages of the new version by seed
    int expectedPages;        // PDF
};

// Adds TIFF and PDF files whose pages can be recognised afterwards. A seed gives a TIFF page its
// content, so the order of pages in a stored version can be checked; for a PDF the tests count the
// pages.
class DocushareVersionTest : public DocushareWriterTest
{
protected:
    QString tiff(const QString& name, const QList<int>& seeds) const
    {
        const QString path = in.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    QString pdf(const QString& name, int pages) const
    {
        QList<PdfTestFiles::Page> list;
        for (int i = 0; i < pages; ++i) list << PdfTestFiles::Page{};
        return in.write(name, PdfTestFiles::document(list));
    }
    // Writes the expected pages with the same routine that made the inputs and returns their
    // fingerprints. The file is named after the number of pages, so a later call may overwrite it;
    // that does no harm, because the fingerprints are read before the function returns.
    static QList<QByteArray> fingerprintsOf(const QList<int>& seeds, const TempFolder& folder)
    {
        const QString path = folder.file(QStringLiteral("expected-%1.tif").arg(seeds.size()));
        TiffTestFiles::writeBilevel(path, seeds);
        return TiffTestFiles::fingerprints(path);
    }
    // A folder apart from the input folder, so that the expected files are not mixed with the
    // documents that the uploads read.
    TempFolder scratch;
};

TEST_F(DocushareVersionTest, EachModeStoresANewVersionOfTheDocument)
{
    // The stored document has pages 1 and 2 and the new one 3 and 4, so prepending gives 3, 4, 1,
    // 2 and appending 1, 2, 3, 4. The PDFs have 3 and 2 pages: combined they make 5, and a
    // replacement leaves the 2 new ones.
    const DsVersionCase cases[] = {
        {"prepend TIFF", " -pf ", false, {3, 4, 1, 2}, 0},
        {"append TIFF", " -af ", false, {1, 2, 3, 4}, 0},
        {"replace TIFF", " -rf ", false, {3, 4}, 0},
        {"prepend PDF", " -pf ", true, {}, 5},
        {"append PDF", " -af ", true, {}, 5},
        {"replace PDF", " -rf ", true, {}, 2},
    };
    useDocuShare(dsMapped(3, "Title", "String", 4) + dsMapped(4, "Approved", "Boolean", 5));
    for (const DsVersionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString stored = c.pdf ? pdf(q("stored.pdf"), 3) : tiff(q("stored.tif"), {1, 2});
        const int32_t handle = ds.addDocument(ds.alpha, stored, c.pdf ? q("Stored.pdf") : q("Stored.TIF"));
        ASSERT_NE(handle, 0);
        c.pdf ? pdf(q("new.pdf"), 2) : tiff(q("new.tif"), {3, 4});
        const QString target = (c.pdf ? q("Stored.pdf") : q("Stored.TIF")) + q(c.sw) + QString::number(handle);
        // Column 3, read by the title row 2, is empty, which a new version allows. The new title
        // comes from row 3, whose column 4 holds "Renamed", and the "1" in column 5 is read as
        // true.
        ASSERT_TRUE(upload({c.pdf ? q("new.pdf") : q("new.tif"), target, q(""), q("Renamed"), q("1")}))
            << error().toStdString();

        const StoredItem item = ds.item(handle);
        // The version that was stored first stays, and the new one is added behind it. That is why
        // the comment and the file are taken from the back of the list.
        ASSERT_EQ(item.versions.size(), 2);
        EXPECT_EQ(item.versions.back().comment, q("New version created using Velmora"));
        EXPECT_EQ(item.title, q("Renamed")); // a version's Title row renames it
        EXPECT_EQ(item.property(q("Approved")), QVariant(true));
        const QString version = item.versions.back().file;
        if (c.pdf)
            EXPECT_EQ(PdfReadBack::read(version).pageSizes.size(), c.expectedPages);
        else
            EXPECT_EQ(TiffTestFiles::fingerprints(version), fingerprintsOf(c.expectedSeeds, scratch));
    }
    // The downloaded copies went with their private folders.
    EXPECT_TRUE(cacheFolders().isEmpty());
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(DocushareVersionTest, ATitleFromTheServerNamesACopyInsideItsOwnFolderOnly)
{
    useDocuShare();
    const int32_t handle = ds.addDocument(ds.alpha, tiff(q("stored.tif"), {1}), q("x"));
    // A new document with a page of its own. The title in the target plays no part in finding the
    // stored document, as the handle does that; it only serves to name the downloaded copy.
    tiff(q("new.tif"), {2});
    // A picked title that tries to climb out of the cache.
    const QString target = q("../../escape.tif -af ") + QString::number(handle);
    ASSERT_TRUE(upload({q("new.tif"), target, q("")})) << error().toStdString();
    EXPECT_EQ(ds.item(handle).versions.size(), 2);
    // Both places the name could reach are looked at. Taken from the cache folder it leads two
    // levels up; taken from a private folder inside the cache it leads only one level above the
    // cache, which the next line checks.
    EXPECT_FALSE(QFileInfo::exists(QDir(cacheFolder()).filePath(q("../../escape.tif"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(cacheFolder()).filePath(q("../escape.tif"))));
    EXPECT_TRUE(cacheFolders().isEmpty());
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(DocushareVersionTest, AReplaceWhoseNewDocumentIsMissingStoresNoVersion)
{
    useDocuShare();
    const int32_t handle = ds.addDocument(ds.alpha, tiff(q("stored.tif"), {1}), q("Stored.tif"));
    // missing.tif is never written. The stored document is found and downloaded first, so the
    // error speaks of replacing the downloaded file, and the document must keep its single
    // version.
    EXPECT_FALSE(upload({q("missing.tif"), q("Stored.tif -rf ") + QString::number(handle), q("")}));
    EXPECT_TRUE(error().startsWith(q("DSUpload failed, problem replacing the downloaded file"))) << error().toStdString();
    EXPECT_EQ(ds.item(handle).versions.size(), 1);
}

TEST_F(DocushareVersionTest, CombiningFailuresNameTheModeAndKind)
{
    useDocuShare();
    const int32_t tif = ds.addDocument(ds.alpha, tiff(q("stored.tif"), {1}), q("Stored.tif"));
    const int32_t pdfHandle = ds.addDocument(ds.alpha, pdf(q("stored.pdf"), 1), q("Stored.pdf"));
    // With the window hidden the writer shows its failures as boxes, so that their texts and their
    // order can be checked beside the error text.
    UploadState().DialogVisible = false;
    struct
    {
        QString target;
        QStringList boxes;
        QString error;
    } cases[] = {
        {q("Stored.tif -pf ") + QString::number(tif), {q("Prepend To TIF failed")},
         q("DSUpload failed, problem prepending to downloaded TIF")},
        {q("Stored.pdf -pf ") + QString::number(pdfHandle),
         {q("Prepend To PDF failed"), q("DSUpload failed, problem prepending to downloaded PDF")},
         q("DSUpload failed, problem prepending to downloaded PDF")},
        {q("Stored.tif -af ") + QString::number(tif), {q("DSUpload failed, problem appending to downloaded TIF")},
         q("DSUpload failed, problem appending to downloaded TIF")},
        {q("Stored.pdf -af ") + QString::number(pdfHandle), {q("DSUpload failed, problem appending to downloaded PDF")},
         q("DSUpload failed, problem appending to downloaded PDF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const qsizetype before = boxes.prompts().size();
        EXPECT_FALSE(upload({q("missing.tif"), c.target, q("")}));
        EXPECT_EQ(error(), c.error);
        // The combining routine may show its own box first; the writer's boxes come last.
        const QStringList shown = boxes.prompts().mid(before);
        // Must be fatal: with fewer boxes than expected, the start position worked out on the next
        // line would be negative and the comparison would say nothing useful.
        ASSERT_GE(shown.size(), c.boxes.size());
        EXPECT_EQ(shown.mid(shown.size() - c.boxes.size()), c.boxes);
    }
    EXPECT_EQ(ds.item(tif).versions.size(), 1);
    EXPECT_EQ(ds.item(pdfHandle).versions.size(), 1);
}

TEST_F(DocushareVersionTest, ATypeTheSearchCannotFindShowsItsBoxAloneWhateverAnEarlierRowLeft)
{
    // A type the server numbers beyond the search: the document opens, its type is not found.
    ASSERT_TRUE(ds.store.addType(DocushareTestStore::kAddress, 150, q("Memo")));
    useDocuShare(QByteArray(), "alice", "secret", "Memo");
    // The document is stored with type number 150, the one just added, so the type does exist on
    // the server and opening the document works. What fails is finding the type by its name.
    const int32_t handle = ds.addDocument(ds.alpha, tiff(q("stored.tif"), {1}), q("Stored.tif"), 150);
    ASSERT_NE(handle, 0);
    tiff(q("new.tif"), {2});
    // An earlier row named a document the server does not have.
    EXPECT_FALSE(upload({q("new.tif"), q("Gone.tif -af 999999"), q("")}));
    EXPECT_TRUE(error().startsWith(q("Unable to open the DocuShare document 999999: "))) << error().toStdString();
    const qsizetype earlierBoxes = boxes.prompts().size();
    // The earlier row left its reason in the shared text. It is cleared so that the check for an
    // empty text below concerns only the second row.
    UploadState().UploadErrorText.clear();

    EXPECT_FALSE(upload({q("new.tif"), q("Stored.tif -af ") + QString::number(handle), q("")}));
    EXPECT_EQ(boxes.prompts().mid(earlierBoxes),
              QStringList{q("Unable to find the Memo object type!\r\nPlease check the Docushare UPLOAD settings")});
    EXPECT_TRUE(error().isEmpty()) << "the type's box is the only word of it: " << error().toStdString();
    EXPECT_EQ(ds.item(handle).versions.size(), 1);
}

TEST_F(DocushareVersionTest, AFailedDownloadAndAnEmptyHandleStoreNothing)
{
    useDocuShare();
    const int32_t handle = ds.addDocument(ds.alpha, tiff(q("stored.tif"), {1}), q("Stored.tif"));
    tiff(q("new.tif"), {2});
    DocuShareStore::setFailingCall(q("DSDownload"));
    EXPECT_FALSE(upload({q("new.tif"), q("Stored.tif -af ") + QString::number(handle), q("")}));
    EXPECT_EQ(error(), q("DSDownload failed with result: 1: The DocuShare server refused DSDownload"));
    DocuShareStore::setFailingCall(QString());

    UploadState().UploadErrorText.clear();
    // The switch is there but no handle follows it. The row fails without a reason in the error
    // text, which is why the text of the failed download was cleared just before.
    EXPECT_FALSE(upload({q("new.tif"), q("Stored.tif -af "), q("")}));
    EXPECT_TRUE(error().isEmpty());

    EXPECT_EQ(ds.item(handle).versions.size(), 1);

    // The save comes after the version was stored with its properties: the row is uploaded,
    // never a failure that leaves its version behind.
    DocuShareStore::setFailingCall(q("DSSaveProps"));
    // Only the saving of the properties is refused. For a new version upload() still returns true,
    // while the table of refusals below expects the same refused call to fail a new document.
    EXPECT_TRUE(upload({q("new.tif"), q("Stored.tif -af ") + QString::number(handle), q("")}));
    DocuShareStore::setFailingCall(QString());
    EXPECT_EQ(ds.item(handle).versions.size(), 2);
    EXPECT_TRUE(cacheFolders().isEmpty());
}

// A call the store refuses fails the row with the store's own words after the result, for
// a new document and for a new version alike, whether the store refused the call or its disk
// was full.
struct DsRefusalCase
{
    const char* what;
    const char* failingCall; // "" for none
    bool newVersion;         // a new version of a stored document, else a new document
    bool fullDisk;           // the store's versions on a disk filled before the upload
    const char* failure;     // how the row's failure starts
    const char* storeWords;  // what of the store's words it carries
};

TEST_F(DocushareVersionTest, ARefusedCallCarriesTheStoresReasonInTheRowsFailure)
{
    const DsRefusalCase cases[] = {
        {"new document, upload refused", "DSUpload", false, false, "DSUpload failed with result: 1: ",
         "The DocuShare server refused DSUpload"},
        {"new document, store's disk full", "", false, true, "DSUpload failed with result: 1: ", "cannot be stored"},
        {"new document, properties refused", "DSSaveProps", false, false, "DSSaveProps failed with result: 1: ",
         "The DocuShare server refused DSSaveProps"},
        {"new version, download refused", "DSDownload", true, false, "DSDownload failed with result: 1: ",
         "The DocuShare server refused DSDownload"},
        {"new version, upload refused", "DSUpload", true, false, "DSUpload failed with result: 1: ",
         "The DocuShare server refused DSUpload"},
        {"new version, store's disk full", "", true, true, "DSUpload failed with result: 1: ", "cannot be stored"},
    };
    // Row 11 is the last mapping row, so properties are sent from both ends of the table. Columns
    // 4 and 5 hold their values "S" and "L".
    useDocuShare(dsMapped(3, "Summary", "String", 4) + dsMapped(11, "Ledger", "String", 5));
    for (const DsRefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SmallFileSystem> disk;
        if (c.fullDisk) {
            // Puts a small file system in place of the store's versions folder, so the disk can be
            // filled for real. Where it cannot be mounted, the test is skipped with the reason and
            // does not count as failed.
            disk = std::make_unique<SmallFileSystem>(ds.store.folder() + QStringLiteral("/versions"), 512);
            if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
        }
        // Stored before the disk is filled, since this document needs room itself. It is added in
        // every case, including those that upload a new document, so the version check below has
        // something to look at.
        const int32_t stored = ds.addDocument(ds.alpha, tiff(q("stored.tif"), {1}), q("Stored.tif"));
        ASSERT_NE(stored, 0) << ds.store.lastError().toStdString();
        // The documents of earlier cases stay in the collection, so the count is compared with the
        // one taken here and not with a fixed number.
        const int documentsBefore = int(ds.documentsIn(ds.alpha).size());
        tiff(q("new.tif"), {2, 3});
        if (disk) ASSERT_TRUE(disk->fill());
        // An empty name lets all calls through. The two cases with a full disk use this, so their
        // failure comes from writing the file and not from a call that was told to fail.
        DocuShareStore::setFailingCall(q(c.failingCall));
        const QString target = c.newVersion ? q("Stored.tif -af ") + QString::number(stored)
                                            : QStringLiteral("Alpha -cf %1").arg(ds.alpha);
        UploadState().UploadErrorText.clear();
        EXPECT_FALSE(upload({q("new.tif"), target, q("T"), q("S"), q("L")}));
        DocuShareStore::setFailingCall(QString());
        EXPECT_TRUE(error().startsWith(q(c.failure))) << error().toStdString();
        EXPECT_TRUE(error().contains(q(c.storeWords))) << error().toStdString();
        EXPECT_EQ(ds.item(stored).versions.size(), 1);
        EXPECT_EQ(ds.documentsIn(ds.alpha).size(), documentsBefore);
        // Let go only now, because the checks above still read the store while the small disk is
        // in its place.
        disk.reset();
    }
}

} // namespace
