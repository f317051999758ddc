// Each connector's look-up of something that is already in the store (a folder of the path, a
// collection), run from the upload run without a window, with the read of what it looks for
// refused. A read that fails is no answer: the row fails, the store gains no second folder
// or collection beside the one it could not read, the local document stays with its _error
// row, and the row's log line names the read that failed. One unreadable sibling does not
// stop a readable child of the name from being found.

#include "connectors/DocushareTestStore.h"
#include "connectors/TrimTestStore.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "support/ObjectiveTestStore.h"
#include "support/TiffTestFiles.h"
#include "support/UploadTypeKeys.h"
#include "support/WorkSiteTestStore.h"
#include "upload/UploadRunFixture.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

namespace LookupRefusals {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

using UploadTypeKeys::mapped;

// How one run of a row ended.
struct RowRun
{
    bool uploaded = false;
    bool documentKept = false;
    bool errorRowKept = false;
    QString log;
};

// The row a.tif failed, its log line naming the read (or the reason) given, and it kept its
// document and its _error row. Every one of these that does not hold is said.
testing::AssertionResult failedNaming(const RowRun& outcome, const char* named)
{
    QStringList wrong;
    if (outcome.uploaded) wrong << q("the row was uploaded");
    if (!outcome.documentKept) wrong << q("the document is gone");
    if (!outcome.errorRowKept) wrong << q("no _error row");
    if (!outcome.log.contains(q("a.tif - Could not upload.")) || !outcome.log.contains(q(named)))
        wrong << q("the log line does not name ") + q(named);
    if (wrong.isEmpty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong.join(q("; ")).toStdString() << "\n" << outcome.log.toStdString();
}

class UploadLookupRefusals : public UploadRunTest
{
protected:
    void TearDown() override
    {
        StandInStore::AnyStandIn().clear();
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        UploadRunTest::TearDown();
    }

    // The row's index file and its TIFF document; then the run with the refusal on.
    RowRun runRow(const QStringList& row, const QString& refusal)
    {
        const QString document = inFile(row[0]);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(document, {21, 22}));
        indexFile(row.join(u',').toUtf8() + "\r\n");
        StandInStore::AnyStandIn().setFromText(refusal);
        run();
        StandInStore::AnyStandIn().clear();
        RowRun outcome;
        outcome.log = QString::fromUtf8(bytesOf(inFile(q("batch.log"))));
        outcome.uploaded = outcome.log.contains(row[0] + q(" - upload completed"));
        outcome.documentKept = QFileInfo::exists(document);
        outcome.errorRowKept = bytesOf(inFile(q("batch_error.csv"))).contains(row.join(u',').toUtf8());
        return outcome;
    }

    // The upload type of that Objective version, filing by the row's folder path.
    void useObjective(const QByteArray& prefix, const QByteArray& docType = "Document")
    {
        useDestination(prefix, UploadTypeKeys::objective(prefix, docType) +
                                   mapped(prefix, 2, "Parent Folder", "String", 3));
        UploadTypeKeys::setObjectivePassword(*root->CurrentUpload(), prefix);
    }

    // The upload type filing new DocuShare documents by the row's collection path.
    void useDocuShare()
    {
        useDestination("DocuShare", UploadTypeKeys::docuShare(DocushareTestStore::kAddress) +
                                        mapped("DS", 2, "Title", "String", 3));
        root->CurrentUpload()->setDocuSharePassword(q("secret"));
    }
};

// Names of the objects of a list, for the count of one name.
template <typename List> int countNamed(const List& list, const QString& name)
{
    int n = 0;
    for (const auto& object : list)
        if (object.name.compare(name, Qt::CaseInsensitive) == 0) ++n;
    return n;
}
template <typename List> int countTitled(const List& list, const QString& title)
{
    int n = 0;
    for (const auto& item : list)
        if (item.title.compare(title, Qt::CaseInsensitive) == 0) ++n;
    return n;
}

// ---- The table: every look-up with the read of what it looks for refused -----------------

struct LookupCase
{
    const char* name;
    const char* destination; // "Objective70", "Objective63", "DocuShare", "TRIM Context", "WorkSite8X"
    const char* refusal;     // the stand-in's switch: "Call", "Call:n", "A,B"
    const char* namedRead;   // what the row's log line names
    const char* docType = "Document"; // Objective: the upload type's document type
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupReadRefused : public UploadLookupRefusals, public testing::WithParamInterface<LookupCase>
{
};

TEST_P(LookupReadRefused, TheRowFailsAndNothingIsMadeBesideWhatCouldNotBeRead)
{
    const LookupCase& c = GetParam();
    const QByteArray destination(c.destination);
    const QStringList row{q("a.tif"), q("Invoice 7"), q("\\Accounts\\2024")};
    if (destination.startsWith("Objective")) {
        ObjectiveTestStore objective;
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        const QString accounts = objective.store.addFolder(q("fA0"), q("Accounts"));
        const QString year = objective.store.addFolder(accounts, q("2024"));
        ASSERT_FALSE(accounts.isEmpty() || year.isEmpty()) << objective.store.lastError().toStdString();
        ASSERT_FALSE(objective.store.addObjectType(q("Invoice")).isEmpty());
        useObjective(destination, c.docType);

        const RowRun outcome = runRow(row, q(c.refusal));
        EXPECT_TRUE(failedNaming(outcome, c.namedRead));
        EXPECT_EQ(countNamed(objective.store.children(q("fA0")), q("Accounts")), 1) << "no second Accounts";
        EXPECT_EQ(countNamed(objective.store.children(accounts), q("2024")), 1) << "no second 2024";
        EXPECT_EQ(objective.store.documents().size(), 0);
        EXPECT_EQ(objective.store.storedFiles(), QStringList());
        return;
    }
    if (destination == "TRIM Context") {
        // A new record into the existing container ABC/123, with its author, caveat and a
        // user-defined field looked up by name.
        TrimTestStore trim;
        ASSERT_TRUE(trim.seed());
        ASSERT_NE(trim.addRecord(q("File"), q("Annual Report"), q("ABC/123")), 0);
        const int records = trim.records().size();
        useDestination("TRIM Context", "TRIMDatabase=\"45\"\r\nTRIMObjectType=\"Document\"\r\n"
                                       "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                                           mapped("TRIM", 2, "Container", "String", 3) +
                                           mapped("TRIM", 3, "AuthorLoc", "String", 4) +
                                           mapped("TRIM", 4, "Security Caveat", "String", 5) +
                                           mapped("TRIM", 5, "Invoice Number", "String", 6));
        const RowRun outcome =
            runRow({q("a.tif"), q("Invoice 7"), q("ABC/123"), QStringLiteral("Smith -lu %1").arg(trim.smith),
                    q("Staff Only"), q("INV-42")},
                   q(c.refusal));
        EXPECT_TRUE(failedNaming(outcome, c.namedRead));
        EXPECT_EQ(trim.records().size(), records) << "no record made";
        TrimTestStore::forgetConnection();
        return;
    }
    if (destination == "WorkSite8X") {
        // Filed into the existing folder F101, the type read from the file's ending.
        TempFolder ws;
        WorkSite::WorkSiteStore store{ws.file(q("store"))};
        FillWorkSiteTestStore(store);
        QFile::remove(WorkSite8X_Code::NrtIniPath());
        useDestination("WorkSite8X",
                       UploadTypeKeys::workSite8X() + mapped("WorkSite8X", 2, "Folder", "String", 3));
        const RowRun outcome = runRow({q("a.tif"), q("Invoice 7"), q("F101")}, q(c.refusal));
        EXPECT_TRUE(failedNaming(outcome, c.namedRead));
        EXPECT_EQ(store.documents().size(), 0) << "nothing filed (as ANSI or otherwise)";
        QFile::remove(WorkSite8X_Code::NrtIniPath());
        return;
    }
    DocushareTestStore ds;
    ASSERT_TRUE(ds.seed());
    const int32_t year = ds.store.addCollection(DocushareTestStore::kAddress, q("2024"), ds.alpha);
    ASSERT_NE(year, 0);
    useDocuShare();
    const RowRun outcome = runRow({q("a.tif"), q("\\Projects\\Alpha\\2024"), q("Invoice 7")}, q(c.refusal));
    EXPECT_TRUE(failedNaming(outcome, c.namedRead));
    EXPECT_EQ(countTitled(ds.store.children(DocushareTestStore::kAddress, 0), q("Projects")), 1);
    EXPECT_EQ(countTitled(ds.store.children(DocushareTestStore::kAddress, ds.projects), q("Alpha")), 1);
    EXPECT_EQ(countTitled(ds.store.children(DocushareTestStore::kAddress, ds.alpha), q("2024")), 1)
        << "no second 2024";
    EXPECT_EQ(ds.documentsIn(year).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, LookupReadRefused,
    testing::Values(
        // The folder path walk: the handle or the name of an existing folder of the path.
        LookupCase{"Objective70_HandleOfEveryChild", "Objective70", "ObjPBGetObjectHdl", "ObjPBGetObjectHdl"},
        LookupCase{"Objective70_HandleOfAccounts", "Objective70", "ObjPBGetObjectHdl:1", "ObjPBGetObjectHdl"},
        LookupCase{"Objective70_HandleOf2024", "Objective70", "ObjPBGetObjectHdl:2", "ObjPBGetObjectHdl"},
        LookupCase{"Objective70_NameOfEveryChild", "Objective70", "ObjPBGetObjectAttr", "ObjPBGetObjectAttr"},
        LookupCase{"Objective70_NameOfAccounts", "Objective70", "ObjPBGetObjectAttr:1", "ObjPBGetObjectAttr"},
        LookupCase{"Objective70_NameOf2024", "Objective70", "ObjPBGetObjectAttr:2", "ObjPBGetObjectAttr"},
        LookupCase{"Objective70_NameAndItsRelease", "Objective70", "ObjPBGetObjectAttr:1,ObjPBFreeObjectHdl:1",
                   "ObjPBGetObjectAttr"},
        LookupCase{"Objective63_HandleOfEveryChild", "Objective63", "ObjPBGetObjectHdl", "ObjPBGetObjectHdl"},
        LookupCase{"Objective63_HandleOfAccounts", "Objective63", "ObjPBGetObjectHdl:1", "ObjPBGetObjectHdl"},
        LookupCase{"Objective63_HandleOf2024", "Objective63", "ObjPBGetObjectHdl:2", "ObjPBGetObjectHdl"},
        LookupCase{"Objective63_NameOfEveryChild", "Objective63", "ObjPBGetObjectAttr", "ObjPBGetObjectAttr"},
        LookupCase{"Objective63_NameOfAccounts", "Objective63", "ObjPBGetObjectAttr:1", "ObjPBGetObjectAttr"},
        LookupCase{"Objective63_NameOf2024", "Objective63", "ObjPBGetObjectAttr:2", "ObjPBGetObjectAttr"},
        // The object type the upload type names, looked up by its name.
        LookupCase{"Objective70_ObjectType", "Objective70", "ObjPBGetObjTypeIdByName", "ObjPBGetObjTypeIdByName",
                   "Invoice"},
        LookupCase{"Objective63_ObjectType", "Objective63", "ObjPBGetObjTypeIdByName", "ObjPBGetObjTypeIdByName",
                   "Invoice"},
        // The collection path walk: a listed child that cannot be read.
        LookupCase{"DocuShare_EveryChild", "DocuShare", "NextItem", "NextItem"},
        LookupCase{"DocuShare_Projects", "DocuShare", "NextItem:1", "NextItem"},
        LookupCase{"DocuShare_Alpha", "DocuShare", "NextItem:2", "NextItem"},
        LookupCase{"DocuShare_2024", "DocuShare", "NextItem:3", "NextItem"},
        // A collection of the path, and the one the new document goes into, the client will not take.
        LookupCase{"DocuShare_CollectionOfThePath", "DocuShare", "setHandleNum", "server refused setHandleNum"},
        LookupCase{"DocuShare_ParentOfTheDocument", "DocuShare", "setParent", "server refused setParent"},
        // The lists TRIM looks names up in: record types, locations, caveats, field definitions.
        LookupCase{"Trim_RecordTypes", "TRIM Context", "RecordTypes", "refused the call RecordTypes"},
        LookupCase{"Trim_Locations", "TRIM Context", "Locations", "refused the call Locations"},
        LookupCase{"Trim_Caveats", "TRIM Context", "Caveats", "refused the call Caveats"},
        LookupCase{"Trim_FieldDefinitions", "TRIM Context", "FieldDefinitions", "refused the call FieldDefinitions"},
        // The folder by its id, and the document type the database gives the file's ending.
        LookupCase{"WorkSite_Folder", "WorkSite8X", "FolderById",
                   "Invalid Folder specified F101 :The server refused the folder F101"},
        LookupCase{"WorkSite_DocumentType", "WorkSite8X", "DocumentTypeForFile", "DocumentTypeForFile"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// ---- TRIM Context: the container or record a row names, by number or by URI ----------------

struct TrimReferenceCase
{
    const char* name;
    const char* field;      // the mapping row naming it: "Container" or "Record"
    bool byUri;             // "any text - URI" instead of the record number
    const char* refusal;    // the stand-in's switch; "" for a reference that names nothing stored
    const char* reason;     // what the row's log line says
    const char* notReason;  // what it must not say; "" for nothing
};

void PrintTo(const TrimReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrimReferenceRead : public UploadLookupRefusals, public testing::WithParamInterface<TrimReferenceCase>
{
};

// A refused read of the container or record is the store's refusal, told with its words; only
// a reference the store answers has nothing stored under is "Invalid ... Specified". Either way
// nothing is made and the named record is left as it was.
TEST_P(TrimReferenceRead, TheRowFailsWithTheStoresOwnReason)
{
    const TrimReferenceCase& c = GetParam();
    TrimTestStore trim;
    ASSERT_TRUE(trim.seed());
    const int32_t box = trim.addRecord(q("File"), q("Annual Report"), q("ABC/123"));
    const int32_t stored = trim.addRecord(q("Document"), q("Minutes"), q("DOC/7"));
    ASSERT_NE(box, 0);
    ASSERT_NE(stored, 0);
    const int records = trim.records().size();
    const bool record = QByteArray(c.field) == "Record";
    const bool missing = QByteArray(c.refusal).isEmpty();
    const int32_t named = missing ? 999 : record ? stored : box;
    const QString value = c.byUri ? QStringLiteral("Anything - %1").arg(named)
                                  : missing ? q("NONE/1") : record ? q("DOC/7") : q("ABC/123");
    useDestination("TRIM Context", "TRIMDatabase=\"45\"\r\nTRIMObjectType=\"Document\"\r\n"
                                   "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                                       mapped("TRIM", 2, c.field, "String", 3));
    const RowRun outcome = runRow({q("a.tif"), q("Invoice 7"), value}, q(c.refusal));
    EXPECT_FALSE(outcome.uploaded) << outcome.log.toStdString();
    EXPECT_EQ(trim.records().size(), records) << "no record made";
    EXPECT_EQ(trim.record(stored).title, q("Minutes")) << "the named record is left as it was";
    EXPECT_EQ(trim.record(stored).revisions.size(), 0);
    EXPECT_TRUE(outcome.documentKept);
    EXPECT_TRUE(outcome.errorRowKept) << outcome.log.toStdString();
    EXPECT_TRUE(outcome.log.contains(q("a.tif - Could not upload.")) && outcome.log.contains(q(c.reason)))
        << outcome.log.toStdString();
    if (*c.notReason) EXPECT_FALSE(outcome.log.contains(q(c.notReason))) << outcome.log.toStdString();
    TrimTestStore::forgetConnection();
}

INSTANTIATE_TEST_SUITE_P(
    Trim, TrimReferenceRead,
    testing::Values(
        TrimReferenceCase{"ContainerByNumberRefused", "Container", false, "RecordByNumber",
                          "refused the call RecordByNumber", "Invalid Container Specified"},
        TrimReferenceCase{"ContainerByUriRefused", "Container", true, "RecordByUri", "refused the call RecordByUri",
                          "Invalid Container Specified"},
        TrimReferenceCase{"RecordByNumberRefused", "Record", false, "RecordByNumber",
                          "refused the call RecordByNumber", "Invalid Record Specified"},
        TrimReferenceCase{"RecordByUriRefused", "Record", true, "RecordByUri", "refused the call RecordByUri",
                          "Invalid Record Specified"},
        // The control rows: what the store has nothing under is still said to be invalid.
        TrimReferenceCase{"ContainerByNumberMissing", "Container", false, "", "Invalid Container Specified NONE/1",
                          "refused"},
        TrimReferenceCase{"ContainerByUriMissing", "Container", true, "", "Invalid Container Specified 999",
                          "refused"},
        TrimReferenceCase{"RecordByNumberMissing", "Record", false, "", "Invalid Record Specified NONE/1", "refused"},
        TrimReferenceCase{"RecordByUriMissing", "Record", true, "", "Invalid Record Specified 999", "refused"}),
    [](const testing::TestParamInfo<TrimReferenceCase>& info) { return std::string(info.param.name); });

// ---- The control rows: an unreadable sibling does not hide a readable child of the name ----

TEST_F(UploadLookupRefusals, ObjectiveFilesIntoTheReadableFolderBesideAnUnreadableSibling)
{
    for (const QByteArray prefix : {QByteArray("Objective70"), QByteArray("Objective63")}) {
        SCOPED_TRACE(prefix.toStdString());
        ObjectiveTestStore objective;
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        // Archive is listed first: its handle is the walk's first read.
        ASSERT_FALSE(objective.store.addFolder(q("fA0"), q("Archive")).isEmpty());
        const QString accounts = objective.store.addFolder(q("fA0"), q("Accounts"));
        const QString year = objective.store.addFolder(accounts, q("2024"));
        ASSERT_FALSE(accounts.isEmpty() || year.isEmpty());
        useObjective(prefix);
        int filed = 0;
        for (const char* refusal : {"ObjPBGetObjectHdl:1", "ObjPBGetObjectAttr:1"}) {
            SCOPED_TRACE(refusal);
            const QString document = QStringLiteral("d%1.tif").arg(++filed);
            QFile::remove(inFile(q("batch.log")));
            const RowRun outcome = runRow({document, q("Invoice 7"), q("\\Accounts\\2024")}, q(refusal));
            EXPECT_TRUE(outcome.uploaded) << outcome.log.toStdString();
            EXPECT_EQ(objective.store.children(q("fA0")).size(), 2) << "no folder made";
            EXPECT_EQ(objective.store.children(accounts).size(), 1);
            EXPECT_EQ(objective.store.children(year).size(), filed) << "filed into the existing 2024";
            Objective70_Code::DisconnectObjective70();
            Objective63_Code::DisconnectObjective63();
        }
    }
}

TEST_F(UploadLookupRefusals, DocuShareFilesIntoTheReadableCollectionBesideAnUnreadableSibling)
{
    DocushareTestStore ds;
    ASSERT_TRUE(ds.seed());
    // Archive is the second root collection: the second child read.
    ASSERT_NE(ds.store.addCollection(DocushareTestStore::kAddress, q("Archive")), 0);
    useDocuShare();
    const RowRun outcome = runRow({q("a.tif"), q("\\Projects\\Alpha"), q("Invoice 7")}, q("NextItem:2"));
    EXPECT_TRUE(outcome.uploaded) << outcome.log.toStdString();
    EXPECT_EQ(ds.store.children(DocushareTestStore::kAddress, 0).size(), 2) << "no collection made";
    EXPECT_EQ(ds.documentsIn(ds.alpha).size(), 1);
}

// The object type a new DocuShare document is given is looked up by trying each type number
// in turn: one the client refuses to set is not a type the server lacks.
TEST_F(UploadLookupRefusals, ADocuShareTypeThatCannotBeTriedFailsTheRowNamingTheRefusal)
{
    DocushareTestStore ds;
    ASSERT_TRUE(ds.seed());
    useDestination("DocuShare", UploadTypeKeys::docuShare(DocushareTestStore::kAddress, "Report") +
                                    mapped("DS", 2, "Title", "String", 3));
    root->CurrentUpload()->setDocuSharePassword(q("secret"));
    const QString stored = tmp.file(q("stored.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(stored, {1, 2}));
    const int32_t report = ds.addDocument(ds.alpha, stored, q("p.tif"), 17);
    ASSERT_NE(report, 0);
    // A new document, and a new version of a stored one.
    for (const QString& target :
         {QStringLiteral("Alpha -cf %1").arg(ds.alpha), QStringLiteral("p.tif -af %1").arg(report)}) {
        SCOPED_TRACE(target.toStdString());
        Docushare_Code::ResetConnection();
        QFile::remove(inFile(q("batch.log")));
        QFile::remove(inFile(q("batch_error.csv")));
        // Report is type 17: its number is the 18th one tried.
        const RowRun outcome = runRow({q("a.tif"), target, q("Invoice 7")}, q("setTypeNum:18"));
        EXPECT_TRUE(failedNaming(outcome, "setTypeNum"));
        EXPECT_EQ(ds.documentsIn(ds.alpha).size(), 1) << "only the stored one";
        EXPECT_EQ(ds.item(report).versions.size(), 1) << "no new version";
    }
}

// ---- A busy DocuShare client is not a missing one -------------------------------------------

TEST_F(UploadLookupRefusals, ABusyDocuShareServerFailsTheRowWithItsOwnReason)
{
    DocushareTestStore ds;
    ASSERT_TRUE(ds.seed());
    useDocuShare();
    const QStringList row{q("a.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), q("Invoice 7")};
    const RowRun outcome = runRow(row, q("NewServer"));
    EXPECT_TRUE(failedNaming(outcome, "busy"));
    EXPECT_FALSE(outcome.log.contains(q("not installed"))) << outcome.log.toStdString();
    EXPECT_EQ(ds.documentsIn(ds.alpha).size(), 0);

    // Without the client at all, the row still says so.
    Docushare_Code::ResetConnection();
    QFile::remove(inFile(q("batch.log")));
    QFile::remove(inFile(q("batch_error.csv")));
    ASSERT_TRUE(DocuShare::DocuShareStore::unconfigure());
    const RowRun missing = runRow(row, QString());
    EXPECT_TRUE(missing.log.contains(q("Docushare Windows Client Software is not installed!")))
        << missing.log.toStdString();
}

} // namespace LookupRefusals
