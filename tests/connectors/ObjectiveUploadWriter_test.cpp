// The Objective 7.0 and 6.3 upload writers driven as the upload run drives them: the current
// upload type in a real settings file, the row through UploadGlobals, into the library
// stand-in's store. What Objective holds afterwards is read back from the store: each row is
// one document with its attributes, folder and catalogue data, or, when the row fails, nothing.

#include "connectors/common/UploadGlobals.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "foundation/Debug_Code.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/ObjectiveTestStore.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "upload/UploadTypeTest.h"

#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

using Objective::ObjectiveStore;
using Objective::StoredObject;

namespace {

// One row of the upload type's field mapping. With the defaults a name alone, as in {q("Client")},
// is an optional String row without a length.
struct ObjectiveMapping
{
    QString name;
    const char* type = "String";
    const char* length = "";
    bool mandatory = false;
};

// Rows 2 on of the version's prefix, each fed by the next column from 3 on.
QByteArray mappedRows(const char* prefix, const QList<ObjectiveMapping>& rows)
{
    QByteArray keys;
    // Rows 0 and 1 are taken by the file and the title, so entry i becomes row i + 2 and reads
    // column i + 3. The first entry gives FieldName2 and InputFieldNumber2=3. The column key
    // carries no version prefix, unlike the other four.
    for (int i = 0; i < rows.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 2);
        const QByteArray p(prefix);
        keys += p + "FieldName" + n + "=\"" + rows[i].name.toUtf8() + "\"\r\n" + p + "FieldType" + n + "=\"" +
                rows[i].type + "\"\r\n" + p + "FieldLength" + n + "=\"" + rows[i].length + "\"\r\n" + p +
                "FieldMandatory" + n + '=' + (rows[i].mandatory ? "True" : "False") + "\r\nInputFieldNumber" + n +
                '=' + QByteArray::number(i + 3) + "\r\n";
    }
    return keys;
}

// A test calls useObjective to write the upload type, then upload70 or upload63 to place a.tif,
// set the row and run the writer. The outcome is read from three places: the store for what
// Objective holds, reason() for the error text, and Profiling() for the saved record number.
class ObjectiveWriterTest : public UploadTypeTest
{
protected:
    void SetUp() override
    {
        UploadTypeTest::SetUp();
        Objective70_Code::DisconnectObjective70();
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        // These are the custom fields that rows can fill. A row with one of these names goes to
        // the catalogue, and "Nothing" further down fails under 6.3 because it is not among them.
        catalogue = objective.store.addCatalogue(q("Document Type Catalogue"),
                                                 {q("Project Code"), q("Client"), q("Received"), q("Approved"),
                                                  q("Amount"), q("Note")});
        ASSERT_FALSE(catalogue.isEmpty()) << objective.store.lastError().toStdString();
        workflow = objective.store.addWorkflow(q("Approval"));
        ASSERT_FALSE(workflow.isEmpty()) << objective.store.lastError().toStdString();
    }
    // Both versions are logged off before the base class cleans up, also when a test stopped
    // between logon and logoff.
    void TearDown() override
    {
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        UploadTypeTest::TearDown();
    }

    // The upload type of the version ("Objective70" or "Objective63") with these rows.
    void useObjective(const char* prefix, const QList<ObjectiveMapping>& rows, const QByteArray& docType = "Document")
    {
        // The prefix does two jobs: as the value of EDRMSTab it names the version, and it starts
        // the names of that version's keys.
        const QByteArray p(prefix);
        // InputFieldNumber0 and InputFieldNumber1 tie column 1 to the file and column 2 to the
        // title, the order in which upload70 and upload63 build the row.
        useUploadType("EDRMSTab=\"" + p + "\"\r\n" + p + "Server=\"Objective\"\r\n" + p + "Port=\"8008\"\r\n" + p +
                      "Userid=\"" + ObjectiveTestStore::kLogin + "\"\r\n" + p + "DocType=\"" + docType +
                      "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" + mappedRows(prefix, rows));
        Upload_Class* upload = RequireSettings().CurrentUpload();
        // A failed ASSERT leaves only this helper, which is enough to keep a null pointer from
        // being used in the lines below.
        ASSERT_NE(upload, nullptr);
        if (p == "Objective70")
            upload->setObjective70Password(q(ObjectiveTestStore::kPassword));
        else
            upload->setObjective63Password(q(ObjectiveTestStore::kPassword));
    }
    // Uploads a.tif named by the title with the values of rows 2 on.
    bool upload70(const QString& title, const QStringList& values)
    {
        // The file is written before every upload, so a row never depends on what the one before
        // left on disk.
        document(q("a.tif"), documentBytes);
        // The values follow the file and the title, so values[0] is column 3 and feeds the first
        // mapping given to useObjective.
        useRow(QStringList{q("a.tif"), title} + values);
        return Objective70_Code::UploadObjective70();
    }
    bool upload63(const QString& title, const QStringList& values)
    {
        document(q("a.tif"), documentBytes);
        useRow(QStringList{q("a.tif"), title} + values);
        return Objective63_Code::UploadObjective63();
    }
    QString reason() const { return UploadState().UploadErrorText; }
    // Read anew from the store at each call, so a list taken before an upload does not show the
    // new document.
    QList<StoredObject> documents() const { return objective.store.documents(); }

    ObjectiveTestStore objective;
    QString catalogue;
    QString workflow;
    // A real TIFF: a TIFF goes as it is seen, and one that cannot be read does not go.
    const QByteArray documentBytes = TiffTestFiles::bilevelBytes(1);
};

} // namespace

// Every case must add exactly one document; the loop checks what is common to all and the case's
// own lambda checks the rest.
TEST_F(ObjectiveWriterTest, SevenDotZeroRowsBecomeDocumentsAsTheirRowsSay)
{
    // Made before the table, because one case uses the folder's id as its value.
    const QString finance = objective.store.addFolder(q("fA0"), q("Finance"));
    using Check = std::function<void(const StoredObject&)>;
    struct Case
    {
        const char* name;
        QList<ObjectiveMapping> rows;
        QStringList values;
        Check check;
    };
    const QList<Case> cases = {
        {"no owner and no folder: the login's", {}, {},
         [&](const StoredObject& d) {
             // Without a folder row the document lands in fA0, the root under which the tests make
             // their folders.
             EXPECT_EQ(d.parentId, q("fA0"));
             EXPECT_EQ(d.ownerId, objective.ownerId);
             EXPECT_TRUE(d.catalogueValues.isEmpty());
         }},
        {"the standard attributes and a folder id as typed",
         {{q("Comment")}, {q("Status")}, {q("Classification")}, {q("Corporate Value")}, {q("parent folder")},
          {q("Keyword")}},
         {q("Scanned"), q("Draft"), q("Internal"), q("High"), finance.toLower(), q("ignored")},
         [&](const StoredObject& d) {
             // The Keyword row of this case is neither stored as a checked value nor a reason to
             // fail: the upload goes through with it.
             EXPECT_EQ(d.comment, q("Scanned"));
             EXPECT_EQ(d.status, q("Draft"));
             EXPECT_EQ(d.classification, q("Internal"));
             EXPECT_EQ(d.corporateValue, q("High"));
             // The id was given in lower case, so it has to be brought back to the library's
             // spelling before it is used, as fa12b becomes fA12B.
             EXPECT_EQ(d.parentId, finance);
         }},
        {"a folder path made where missing", {{q("PARENT FOLDER")}}, {q("\\Projects\\2024")},
         [&](const StoredObject& d) {
             EXPECT_EQ(d.parentId, objective.store.folderAt(q("\\Projects\\2024")));
             // folderAt gives an empty text for a path that is not there, and two empty ids would
             // pass the comparison above.
             EXPECT_FALSE(d.parentId.isEmpty());
         }},
        {"catalogue data, a value with a comma staying one value",
         {{q("Project Code")}, {q("Client")}, {q("Received"), "Date", "10"}, {q("Approved"), "Boolean"},
          {q("Amount"), "Currency"}, {q("Note")}},
         {q("ABC"), q("Smith, John"), q("05-11-2024"), q("True"), q("12.50"), q("Checked, twice")},
         [&](const StoredObject& d) {
             EXPECT_EQ(d.catalogueValue(q("Project Code")), q("ABC"));
             // The comma must not be read as a separator between two values of the field.
             EXPECT_EQ(d.catalogueValue(q("Client")), q("Smith, John"));
             // The day comes first in the row and the year first in the catalogue: 05-11-2024 is 5
             // November and is stored as 2024-11-05. 6.3 stores the same date differently.
             EXPECT_EQ(d.catalogueValue(q("Received")), q("2024-11-05"));
             EXPECT_EQ(d.catalogueValue(q("Approved")), q("1"));
             EXPECT_EQ(d.catalogueValue(q("Amount")), q("12.50"));
             EXPECT_EQ(d.catalogueValue(q("Note")), q("Checked, twice"));
             // No row of this case names a catalogue, yet each value must have gone to the one
             // made in SetUp.
             for (const auto& v : d.catalogueValues)
                 EXPECT_EQ(v.catalogueId, catalogue);
         }},
        {"a catalogue id named in the row", {{catalogue + q(" || Project Code")}}, {q("XYZ")},
         [&](const StoredObject& d) { EXPECT_EQ(d.catalogueValue(q("Project Code")), q("XYZ")); }},
        {"a date row of a length the rule has no case for adds nothing", {{q("Received"), "Date", "7"}},
         {q("05-11-2024")}, [&](const StoredObject& d) { EXPECT_TRUE(d.catalogueValues.isEmpty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useObjective("Objective70", c.rows);
        // The store keeps the documents of the earlier cases, so the check is on the increase and
        // the new document is the last one.
        const int before = documents().size();
        ASSERT_TRUE(upload70(q("Invoice 42"), c.values)) << reason().toStdString();
        // Kept in a variable because d below refers into this list; a reference into a temporary
        // list would be left dangling.
        const QList<StoredObject> docs = documents();
        ASSERT_EQ(docs.size(), before + 1);
        const StoredObject& d = docs.last();
        EXPECT_EQ(d.name, q("Invoice 42"));
        EXPECT_EQ(TempFolder::read(d.storedFile), documentBytes);
        // The record number is the document's id in lower case, not in the spelling the store
        // uses, and the text on the next line wraps that same form.
        EXPECT_EQ(Profiling().SavedRecordNumber, d.id.toLower());
        EXPECT_EQ(Profiling().SavedRecordNumberText, q("(Objective Record Number = ") + d.id.toLower() + u')');
        EXPECT_TRUE(reason().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(in.file(q("a.tif")))) << "the upload run decides about the local file";
        c.check(d);
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    // All six cases share one logon, although useObjective writes the upload type anew for each.
    // 6.3 works the other way and logs on for every row.
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBConnectObjective")), 1) << "the connection is kept";
}

// The failures come at different points, from checking the row to committing the catalogue.
// However far a row got, the end must be the same: a reason, no document, no stored file and no
// record number.
TEST_F(ObjectiveWriterTest, SevenDotZeroRowsThatFailLeaveNothingInObjective)
{
    struct Case
    {
        const char* name;
        QList<ObjectiveMapping> rows;
        QStringList values;
        QString failingCall;
        QString reason; // the start of UploadErrorText
    };
    const QString refused = q("The Objective server refused the call ");
    // A value of one blank counts as empty for a mandatory row. Reasons are compared by their
    // start only, so a case may leave out the server's part of the text.
    const QList<Case> cases = {
        {"a blank mandatory row", {{q("Comment"), "String", "", true}}, {q(" ")}, QString(),
         q("Blank Mandatory field detected - Comment")},
        {"a blank mandatory custom row", {{q("Client"), "String", "", true}}, {QString()}, QString(),
         q("Blank Mandatory field detected - Client")},
        {"a catalogue id that does not open", {{q("cZ99||Client")}}, {q("x")}, QString(), q("Check Cat Id error: ")},
        {"a Boolean that reads as none", {{q("Approved"), "Boolean"}}, {q("perhaps")}, QString(),
         q("The value of Approved is not a Boolean: perhaps")},
        {"a KESTRA value without its sub folder", {{q("KESTRA FILE")}}, {q("AB-0042")}, QString(),
         q("Incorrect format for KESTRA File Number\\KESTRA Sub Folder")},
        {"a folder that cannot be made", {{q("Parent Folder")}}, {q("\\New")}, q("ObjPBAddFolder"),
         q("Create folder error: ")},
        {"the document refused", {}, {}, q("ObjPBAddDocument2"), q("Add Document error: ") + refused},
        {"a catalogue field refused", {{q("Client")}}, {q("x")}, q("ObjPBSetCatFieldValue"),
         q("Update Catalogue Data error: ") + refused},
        {"a catalogue commit refused", {{q("Client")}}, {q("x")}, q("ObjPBCommitCatalogueData"),
         q("Commit Catalog Data error: ") + refused},
        {"the catalogue name not readable", {{q("Client")}}, {q("x")}, q("ObjPBGetObjectAttr:2"),
         q("Get catalogue name error: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useObjective("Objective70", c.rows);
        // Set after the settings are written and lifted before the results are read, so that the
        // refusal touches nothing but the upload itself.
        ObjectiveStore::setFailingCall(c.failingCall);
        EXPECT_FALSE(upload70(q("Invoice 42"), c.values));
        ObjectiveStore::setFailingCall(QString());
        EXPECT_TRUE(reason().startsWith(c.reason)) << reason().toStdString();
        // The object and its file are checked separately, since removing one does not prove that
        // the other is gone.
        EXPECT_TRUE(documents().isEmpty()) << "nothing is left behind";
        EXPECT_TRUE(objective.store.storedFiles().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(in.file(q("a.tif"))));
        EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
        Objective70_Code::DisconnectObjective70(); // a failed KESTRA look-up closes it too
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << "the Upload Admin window is on screen";
}

// The first of two catalogue fields is refused and the second is not. Whatever happens after the
// first failure must not replace its text, or the user would be told the wrong cause.
TEST_F(ObjectiveWriterTest, TheFirstCatalogueErrorIsTheRowsReason)
{
    useObjective("Objective70", {{q("Project Code")}, {q("Client")}});
    ObjectiveStore::setFailingCall(q("ObjPBSetCatFieldValue:1")); // only the first field fails
    EXPECT_FALSE(upload70(q("Invoice 42"), {q("ABC"), q("Smith")}));
    EXPECT_EQ(reason(), q("Update Catalogue Data error: The Objective server refused the call ObjPBSetCatFieldValue"));
    EXPECT_TRUE(documents().isEmpty());
}

// The row's value holds up to four parts separated by ||: workflow id, owner, title prefix and
// comment. Only the first is needed, as the second upload shows.
TEST_F(ObjectiveWriterTest, AWorkflowIsStartedOrTheDocumentRemovedWithoutABox)
{
    useObjective("Objective70", {{q("Run Workflow")}});
    const QString today = QDate::currentDate().toString(q("dd/MM/yyyy"));
    ASSERT_TRUE(upload70(q("Invoice 42"), {workflow + q(" || ") + objective.ownerId + q(" || Urgent || Check it")}))
        << reason().toStdString();
    ASSERT_EQ(objective.store.slips().size(), 1);
    const Objective::StoredSlip slip = objective.store.slips().first();
    EXPECT_EQ(slip.workflowId, workflow);
    EXPECT_EQ(slip.documentId, documents().first().id);
    // The title is built from the prefix, the document name, the word Slip and the day, here
    // Urgent Invoice 42 Slip followed by today's date.
    EXPECT_EQ(slip.title, q("Urgent Invoice 42 Slip ") + today);
    EXPECT_EQ(slip.ownerId, objective.ownerId);
    EXPECT_EQ(slip.comment, q("Check it"));

    ASSERT_TRUE(upload70(q("Invoice 43"), {workflow}));
    // Without a prefix the title starts directly with the document name, with no blank in front.
    EXPECT_EQ(objective.store.slips().last().title, q("Invoice 43 Slip ") + today);

    // With the dialog hidden a failed row normally shows its reason in a box, so only in this
    // state does the empty prompt list below prove that a workflow failure is an exception.
    UploadState().DialogVisible = false; // profiling drives the run
    ObjectiveStore::setFailingCall(q("ObjPBRunWorkflow"));
    EXPECT_FALSE(upload70(q("Invoice 44"), {workflow}));
    EXPECT_EQ(reason(), q("Run Workflow failed for workflow: ") + workflow +
                            q(" The Objective server refused the call ObjPBRunWorkflow"));
    // Invoice 42 and Invoice 43 stay. Invoice 44 had been added before its workflow was refused,
    // so it has to be taken out again.
    EXPECT_EQ(documents().size(), 2) << "the third document is removed";
    EXPECT_TRUE(boxes.prompts().isEmpty()) << "a failed workflow is only logged";
    // Invoice 43 had filled this, so it is empty only if the failing row also cleared the earlier
    // number.
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
}

// A row that fails early must not leave the number of the row before it, which would then be taken
// for its own.
TEST_F(ObjectiveWriterTest, TheSavedRecordResultIsClearedAtTheStartOfEveryRow)
{
    useObjective("Objective70", {});
    ASSERT_TRUE(upload70(q("Invoice 42"), {}));
    ASSERT_FALSE(Profiling().SavedRecordNumber.isEmpty());
    // Filled by hand to stand for a value from another writer; the clearing has to cover it as
    // well as the two Objective texts.
    Profiling().SavedRecordUri = q("left from another destination");
    // The row is set directly because upload70 would first write a.tif. missing.tif is never
    // written, so the row fails on its file, and the results can be empty only if they are cleared
    // before that check.
    useRow({q("missing.tif"), q("Invoice 43")});
    EXPECT_FALSE(Objective70_Code::UploadObjective70());
    EXPECT_TRUE(reason().startsWith(q("Missing upload file "))) << reason().toStdString();
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
    EXPECT_TRUE(Profiling().SavedRecordNumberText.isEmpty());
    EXPECT_TRUE(Profiling().SavedRecordUri.isEmpty());

    useObjective("Objective63", {});
    ASSERT_TRUE(upload63(q("Invoice 44"), {}));
    // The successful 6.3 row above has filled the texts, so the same early failure tests the
    // clearing in the other writer.
    useRow({q("missing.tif"), q("Invoice 45")});
    EXPECT_FALSE(Objective63_Code::UploadObjective63());
    EXPECT_TRUE(Profiling().SavedRecordNumberText.isEmpty());
}

TEST_F(ObjectiveWriterTest, AFailureWhileProfilingIsShownInABox)
{
    // The visible dialog shows the reason itself; without it a box is the way the user learns of
    // the failure.
    UploadState().DialogVisible = false;
    useObjective("Objective70", {{q("Comment"), "String", "", true}});
    EXPECT_FALSE(upload70(q("Invoice 42"), {QString()}));
    EXPECT_EQ(boxes.prompts(), QStringList{q("Blank Mandatory field detected - Comment")});
}

// Two rows with several catalogue fields each give two logons, two logoffs and two catalogue
// calls: one of each for a row, however many fields it fills.
TEST_F(ObjectiveWriterTest, SixDotThreeLogsOnAndOffForEachRowAndWritesTheCatalogueInOneCall)
{
    useObjective("Objective63",
                 {{q("Project Code")}, {q("Client")}, {q("Received"), "Date", "10"}, {q("Approved"), "Boolean"},
                  {q("Run Workflow")}, {q("parent folder")}});
    // The values follow the order of the mappings above, so the workflow comes fifth and the
    // folder path sixth.
    ASSERT_TRUE(upload63(q("Invoice 42"),
                         {q("ABC"), q("Smith, John"), q("05-11-2024"), q("yes"), workflow, q("\\Projects\\2024")}))
        << reason().toStdString();
    // The last two values are empty: an empty folder value sends the document to fA0, and neither
    // empty value is an error.
    ASSERT_TRUE(upload63(q("Invoice 43"), {q("DEF"), q("Jones"), q("06-11-2024"), q("0"), QString(), QString()}))
        << reason().toStdString();
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBConnectObjective")), 2);
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBDisconnectObjective")), 2);
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBUpdateCatData")), 2);
    EXPECT_EQ(Objective63_Code::Library(), nullptr);

    const QList<StoredObject> docs = documents();
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0].parentId, objective.store.folderAt(q("\\Projects\\2024")));
    EXPECT_EQ(docs[0].catalogueValue(q("Project Code")), q("ABC"));
    EXPECT_EQ(docs[0].catalogueValue(q("Client")), q("Smith, John")) << "a value with a comma stays one value";
    // 6.3 stores the day first with slashes, 05/11/2024, where 7.0 stores 2024-11-05 for the same
    // input.
    EXPECT_EQ(docs[0].catalogueValue(q("Received")), q("05/11/2024"));
    EXPECT_EQ(docs[0].catalogueValue(q("Approved")), q("1"));
    EXPECT_EQ(docs[1].catalogueValue(q("Approved")), q("0"));
    EXPECT_EQ(docs[1].parentId, q("fA0"));
    // The first row did name a workflow, yet no slip exists: under 6.3 a Run Workflow row starts
    // nothing and does not fail the upload.
    EXPECT_TRUE(objective.store.slips().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(in.file(q("a.tif"))));
}

TEST_F(ObjectiveWriterTest, SixDotThreeRowsThatFailLeaveNothingAndEndLoggedOff)
{
    struct Case
    {
        const char* name;
        QList<ObjectiveMapping> rows;
        QStringList values;
        QString failingCall;
        QString reason;
    };
    // Catalogue ID has no special meaning here: it is looked up as a field name like Nothing and
    // fails in the same way. The date 31-02-2024 has the right form but is no day of the calendar,
    // and it fails the row instead of being left out.
    const QList<Case> cases = {
        {"an unknown custom field", {{q("Nothing")}}, {q("x")}, QString(), q("Get Field Id error: ")},
        {"catalogue id is a custom field under 6.3", {{q("Catalogue ID")}}, {q("cA1")}, QString(),
         q("Get Field Id error: ")},
        {"the catalogue write refused", {{q("Client")}}, {q("x")}, q("ObjPBUpdateCatData"),
         q("Update Catalogue Data error: The Objective server refused the call ObjPBUpdateCatData")},
        {"the catalogue not readable", {{q("Client")}}, {q("x")}, q("ObjPBGetObjectAttr:1"), q("Catalog error: ")},
        {"the document refused", {}, {}, q("ObjPBAddDocument2"), q("Add Document error: ")},
        {"a date that is none", {{q("Received"), "Date", "10"}}, {q("31-02-2024")}, QString(),
         q("The value of Received is not a date: 31-02-2024")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useObjective("Objective63", c.rows);
        // The count runs on through all the cases, so each case compares with its own starting
        // value.
        const int offBefore = ObjectiveStore::callCount(q("ObjPBDisconnectObjective"));
        ObjectiveStore::setFailingCall(c.failingCall);
        EXPECT_FALSE(upload63(q("Invoice 42"), c.values));
        ObjectiveStore::setFailingCall(QString());
        EXPECT_TRUE(reason().startsWith(c.reason)) << reason().toStdString();
        EXPECT_TRUE(documents().isEmpty()) << "a failed row leaves no document, 6.3 too";
        EXPECT_TRUE(objective.store.storedFiles().isEmpty());
        // Exactly one logoff for each failed row: none would leave the session open, and a second
        // would mean that two places close it.
        EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBDisconnectObjective")) - offBefore, 1);
        EXPECT_EQ(Objective63_Code::Library(), nullptr);
    }
}
