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
#include "support/ObjectiveTestStore.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "foundation/Scrambler.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "support/TiffTestFiles.h"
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

// Mapping row i under a destination's prefix: name, type and input column.
QByteArray mapped(const QByteArray& prefix, int i, const char* name, const char* type, int column)
{
    const QByteArray n = QByteArray::number(i);
    return prefix + "FieldName" + n + "=\"" + name + "\"\r\n" + prefix + "FieldMandatory" + n +
           "=False\r\nInputFieldNumber" + n + '=' + QByteArray::number(column) + "\r\n" + prefix + "FieldType" +
           n + "=\"" + type + "\"\r\n";
}

// How one run of a row ended.
struct RowRun
{
    bool uploaded = false;
    bool documentKept = false;
    bool errorRowKept = false;
    QString log;
};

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

    void useDestination(const QByteArray& destination, const QByteArray& keys)
    {
        useUpload("EDRMSTab=\"" + destination + "\"\r\n" + keys);
        host.destination = QString::fromUtf8(destination);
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
        useDestination(prefix, prefix + "Server=\"Objective\"\r\n" + prefix + "Port=\"8008\"\r\n" + prefix +
                                   "Userid=\"" + ObjectiveTestStore::kLogin + "\"\r\n" + prefix + "DocType=\"" +
                                   docType + "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                                   mapped(prefix, 2, "Parent Folder", "String", 3));
        if (prefix == "Objective70")
            root->CurrentUpload()->setObjective70Password(q(ObjectiveTestStore::kPassword));
        else
            root->CurrentUpload()->setObjective63Password(q(ObjectiveTestStore::kPassword));
    }

    // The upload type filing new DocuShare documents by the row's collection path.
    void useDocuShare()
    {
        useDestination("DocuShare", "DocuShareServerURL=\"" + DocushareTestStore::kAddress.toUtf8() +
                                        "\"\r\nDocuShareUserid=\"alice\"\r\nDocuShareObjectType=\"Document\"\r\n"
                                        "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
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
        EXPECT_FALSE(outcome.uploaded) << outcome.log.toStdString();
        EXPECT_EQ(countNamed(objective.store.children(q("fA0")), q("Accounts")), 1) << "no second Accounts";
        EXPECT_EQ(countNamed(objective.store.children(accounts), q("2024")), 1) << "no second 2024";
        EXPECT_EQ(objective.store.documents().size(), 0);
        EXPECT_EQ(objective.store.storedFiles(), QStringList());
        EXPECT_TRUE(outcome.documentKept);
        EXPECT_TRUE(outcome.errorRowKept) << outcome.log.toStdString();
        EXPECT_TRUE(outcome.log.contains(q("a.tif - Could not upload.")) &&
                    outcome.log.contains(q(c.namedRead)))
            << outcome.log.toStdString();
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
        EXPECT_FALSE(outcome.uploaded) << outcome.log.toStdString();
        EXPECT_EQ(trim.records().size(), records) << "no record made";
        EXPECT_TRUE(outcome.documentKept);
        EXPECT_TRUE(outcome.errorRowKept) << outcome.log.toStdString();
        EXPECT_TRUE(outcome.log.contains(q("a.tif - Could not upload.")) && outcome.log.contains(q(c.namedRead)))
            << outcome.log.toStdString();
        TrimTestStore::forgetConnection();
        return;
    }
    if (destination == "WorkSite8X") {
        // Filed into the existing folder F101, the type read from the file's ending.
        TempFolder ws;
        WorkSite::WorkSiteStore store{ws.file(q("store"))};
        FillWorkSiteTestStore(store);
        QFile::remove(WorkSite8X_Code::NrtIniPath());
        useDestination("WorkSite8X", "WorkSite8XServer=\"WSPROD\"\r\nWorkSite8XUserid=\"jsmith\"\r\n"
                                     "WorkSite8XPassword=\"" +
                                         EncryptString(q("s3cret")).toUtf8() +
                                         "\"\r\nWorkSite8XDatabase=\"ACTIVE\"\r\nWorkSite8XDocType=\"\"\r\n"
                                         "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                                         mapped("WorkSite8X", 2, "Folder", "String", 3));
        const RowRun outcome = runRow({q("a.tif"), q("Invoice 7"), q("F101")}, q(c.refusal));
        EXPECT_FALSE(outcome.uploaded) << outcome.log.toStdString();
        EXPECT_EQ(store.documents().size(), 0) << "nothing filed (as ANSI or otherwise)";
        EXPECT_TRUE(outcome.documentKept);
        EXPECT_TRUE(outcome.errorRowKept) << outcome.log.toStdString();
        EXPECT_TRUE(outcome.log.contains(q("a.tif - Could not upload.")) && outcome.log.contains(q(c.namedRead)))
            << outcome.log.toStdString();
        QFile::remove(WorkSite8X_Code::NrtIniPath());
        return;
    }
    DocushareTestStore ds;
    ASSERT_TRUE(ds.seed());
    const int32_t year = ds.store.addCollection(DocushareTestStore::kAddress, q("2024"), ds.alpha);
    ASSERT_NE(year, 0);
    useDocuShare();
    const RowRun outcome = runRow({q("a.tif"), q("\\Projects\\Alpha\\2024"), q("Invoice 7")}, q(c.refusal));
    EXPECT_FALSE(outcome.uploaded) << outcome.log.toStdString();
    EXPECT_EQ(countTitled(ds.store.children(DocushareTestStore::kAddress, 0), q("Projects")), 1);
    EXPECT_EQ(countTitled(ds.store.children(DocushareTestStore::kAddress, ds.projects), q("Alpha")), 1);
    EXPECT_EQ(countTitled(ds.store.children(DocushareTestStore::kAddress, ds.alpha), q("2024")), 1)
        << "no second 2024";
    EXPECT_EQ(ds.documentsIn(year).size(), 0);
    EXPECT_TRUE(outcome.documentKept);
    EXPECT_TRUE(outcome.errorRowKept) << outcome.log.toStdString();
    EXPECT_TRUE(outcome.log.contains(q("a.tif - Could not upload.")) && outcome.log.contains(q(c.namedRead)))
        << outcome.log.toStdString();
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
    useDestination("DocuShare", "DocuShareServerURL=\"" + DocushareTestStore::kAddress.toUtf8() +
                                    "\"\r\nDocuShareUserid=\"alice\"\r\nDocuShareObjectType=\"Report\"\r\n"
                                    "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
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
        EXPECT_FALSE(outcome.uploaded);
        EXPECT_EQ(ds.documentsIn(ds.alpha).size(), 1) << "only the stored one";
        EXPECT_EQ(ds.item(report).versions.size(), 1) << "no new version";
        EXPECT_TRUE(outcome.documentKept);
        EXPECT_TRUE(outcome.errorRowKept) << outcome.log.toStdString();
        EXPECT_TRUE(outcome.log.contains(q("a.tif - Could not upload.")) && outcome.log.contains(q("setTypeNum")))
            << outcome.log.toStdString();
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
    EXPECT_FALSE(outcome.uploaded);
    EXPECT_FALSE(outcome.log.contains(q("not installed"))) << outcome.log.toStdString();
    EXPECT_TRUE(outcome.log.contains(q("a.tif - Could not upload.")) && outcome.log.contains(q("busy")))
        << outcome.log.toStdString();
    EXPECT_TRUE(outcome.documentKept);
    EXPECT_TRUE(outcome.errorRowKept) << outcome.log.toStdString();
    EXPECT_EQ(ds.documentsIn(ds.alpha).size(), 0);

    // Without the client at all, the row still says so.
    Docushare_Code::ResetConnection();
    QFile::remove(inFile(q("batch.log")));
    QFile::remove(inFile(q("batch_error.csv")));
    DocuShare::DocuShareStore::unconfigure();
    const RowRun missing = runRow(row, QString());
    EXPECT_TRUE(missing.log.contains(q("Docushare Windows Client Software is not installed!")))
        << missing.log.toStdString();
}

} // namespace LookupRefusals
