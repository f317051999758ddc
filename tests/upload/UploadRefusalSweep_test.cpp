// One upload row into each document-management destination, through the upload run without a
// window, with each call the destination's stand-in was asked to make refused in turn (every
// call of that name, then its second call only). A row reported uploaded holds everything it
// carried, exactly as the clean run stored it; a failed row leaves the store as it was, its
// document where it was and its values in the _error rows.

#include "connectors/DocushareTestStore.h"
#include "connectors/TrimTestStore.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "foundation/Scrambler.h"
#include "platform/dms/domino/DominoStore.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "support/MeridioTestServer.h"
#include "support/ObjectiveTestStore.h"
#include "support/RefusalSweep.h"
#include "support/TiffTestFiles.h"
#include "support/WorkSiteTestStore.h"
#include "upload/UploadRunFixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using RefusalSweep::Outcome;
using RefusalSweep::Road;

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Mapping row i under a destination's prefix: name, type, length and input column.
QByteArray mapped(const char* prefix, int i, const char* name, const char* type, int column,
                  const char* length = "")
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray p(prefix);
    QByteArray keys = p + "FieldName" + n + "=\"" + name + "\"\r\n" + p + "FieldMandatory" + n +
                      "=False\r\nInputFieldNumber" + n + '=' + QByteArray::number(column) + "\r\n";
    if (type) keys += p + "FieldType" + n + "=\"" + type + "\"\r\n";
    if (*length) keys += p + "FieldLength" + n + "=\"" + length + "\"\r\n";
    return keys;
}

// Each value is somewhere among the lines the clean row added to the store.
void expectCarried(const QStringList& added, const QStringList& values)
{
    for (const QString& value : values)
        EXPECT_TRUE(std::any_of(added.begin(), added.end(),
                                [&](const QString& line) { return line.contains(value); }))
            << value.toStdString() << " is not in what the row stored:\n"
            << added.join(u'\n').toStdString();
}

class UploadRefusalSweep : public UploadRunTest
{
protected:
    void TearDown() override
    {
        StandInStore::AnyStandIn().clear();
        UploadRunTest::TearDown();
    }

    // The row's index file and its two-page TIFF document, afresh; then the run. The row is
    // uploaded when its log line says so; a failed row keeps its document and has its _error
    // row, values and all.
    Outcome runRow(const QStringList& row)
    {
        for (const char* name : {"batch.log", "batch_error.csv", "batch.csv_journal"})
            QFile::remove(inFile(q(name)));
        const QString document = inFile(row[0]);
        QFile::remove(document);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(document, {21, 22}));
        indexFile(row.join(u',').toUtf8() + "\r\n");
        run();
        Outcome outcome;
        const QByteArray log = bytesOf(inFile(q("batch.log")));
        outcome.stored = log.contains(row[0].toUtf8() + " - upload completed");
        outcome.said = log.toStdString();
        if (!QFileInfo::exists(document))
            outcome.keptWhatFailed = ::testing::AssertionFailure() << "the failed row's document is gone";
        else if (!bytesOf(inFile(q("batch_error.csv"))).contains(row.join(u',').toUtf8()))
            outcome.keptWhatFailed =
                ::testing::AssertionFailure()
                << "no _error row: " << bytesOf(inFile(q("batch_error.csv"))).toStdString()
                << "\nlog: " << log.toStdString();
        return outcome;
    }
    // The upload type of that destination with these keys, as the Upload Admin window runs it.
    void useDestination(const QByteArray& destination, const QByteArray& keys)
    {
        useUpload("EDRMSTab=\"" + destination + "\"\r\n" + keys);
        host.destination = QString::fromUtf8(destination);
    }
    // The road of one row into the store's folders; nothing kept between rows to drop.
    Road rowRoad(const std::string& name, const QStringList& storeFolders, const QStringList& row)
    {
        Road road;
        road.name = name;
        road.storeFolders = storeFolders;
        road.reset = [] {};
        road.run = [this, row] { return runRow(row); };
        return road;
    }
    void sweep(Road road)
    {
        const RefusalSweep::Figures figures = RefusalSweep::Sweep(road);
        EXPECT_GT(figures.failedRows, 0) << road.name << ": some refusal fails the row";
        RecordProperty(road.name + "_refusals", figures.refusals);
    }
    QList<QByteArray> pages() const
    {
        const QString path = tmp.file(q("expected.tif"));
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {21, 22}));
        return TiffTestFiles::fingerprints(path);
    }
};

// ---- DocuShare, in each form of its target ---------------------------------------------

struct DocuShareForm
{
    const char* name;
    const char* target; // %1: the Alpha collection, %2: the stored document
};

class DocuShareUploadRefusals : public UploadRefusalSweep, public testing::WithParamInterface<DocuShareForm>
{
};

TEST_P(DocuShareUploadRefusals, TheRowIsStoredWholeOrNotAtAll)
{
    DocushareTestStore ds;
    ASSERT_TRUE(ds.seed());
    const QString stored = tmp.file(q("stored.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(stored, {1, 2}));
    const int32_t existing = ds.addDocument(ds.alpha, stored, q("p.tif"));
    ASSERT_NE(existing, 0);
    useDestination(
        "DocuShare",
        "DocuShareServerURL=\"" + DocushareTestStore::kAddress.toUtf8() +
            "\"\r\nDocuShareUserid=\"alice\"\r\nDocuShareObjectType=\"Document\"\r\nInputFieldNumber0=1\r\n"
            "InputFieldNumber1=2\r\n" +
            mapped("DS", 2, "Title", "String", 3) + mapped("DS", 3, "Approved", "Boolean", 4) +
            mapped("DS", 4, "Author", "String", 5) + mapped("DS", 5, "Received", "Date", 6, "10"));
    root->CurrentUpload()->setDocuSharePassword(q("secret"));
    const bool newDocument = !QByteArray(GetParam().target).contains("%2");
    const QString target = q(GetParam().target)
                               .replace(q("%1"), QString::number(ds.alpha))
                               .replace(q("%2"), QString::number(existing));
    const QStringList row{q("a.tif"), target,          newDocument ? q("Invoice 7") : QString(),
                          q("True"),  q("Ann Author"), q("05.03.2024")};

    Road road = rowRoad(std::string("DocuShare ") + GetParam().name, {ds.store.folder()}, row);
    road.volatileTables = {q("servers")}; // the next handle to give
    road.reset = [] { Docushare_Code::ResetConnection(); };
    road.checkStored = [&](const QStringList& added) {
        expectCarried(added, {q("Ann Author"), q("2024-03-05")});
        const int32_t handle =
            newDocument ? ds.store.handleByTitle(DocushareTestStore::kAddress, q("Invoice 7")) : existing;
        ASSERT_NE(handle, 0) << "stored under its title";
        const DocuShare::StoredItem item = ds.item(handle);
        EXPECT_EQ(item.property(q("Approved")), QVariant(true));
        ASSERT_FALSE(item.versions.isEmpty());
        const QList<QByteArray> newPages = pages();
        const QList<QByteArray> kept = TiffTestFiles::fingerprints(stored);
        const QString mode = target.section(u' ', -2, -2);
        const QList<QByteArray> expected = mode == q("-pf")   ? newPages + kept
                                           : mode == q("-af") ? kept + newPages
                                                              : newPages;
        EXPECT_EQ(TiffTestFiles::fingerprints(item.versions.back().file), expected);
        if (target.startsWith(u'\\')) {
            const int32_t year = ds.store.handleByTitle(DocushareTestStore::kAddress, q("2024"), ds.alpha);
            EXPECT_EQ(item.parent, ds.store.handleByTitle(DocushareTestStore::kAddress, q("Q1"), year));
        } else if (newDocument) {
            EXPECT_EQ(item.parent, ds.alpha);
        }
    };
    sweep(road);
}

INSTANTIATE_TEST_SUITE_P(Forms, DocuShareUploadRefusals,
                         testing::Values(DocuShareForm{"ByHandle", "Alpha -cf %1"},
                                         DocuShareForm{"ByPath", "\\Projects\\Alpha\\2024\\Q1"},
                                         DocuShareForm{"Prepend", "p.tif -pf %2"},
                                         DocuShareForm{"Append", "p.tif -af %2"},
                                         DocuShareForm{"Replace", "p.tif -rf %2"}),
                         [](const testing::TestParamInfo<DocuShareForm>& info) {
                             return std::string(info.param.name);
                         });

// ---- The other destinations ------------------------------------------------------------

TEST_F(UploadRefusalSweep, DominoRowIsStoredWholeOrNotAtAll)
{
    TempFolder notes;
    Notes::DominoStore store{notes.file(q("store"))};
    QString error;
    ASSERT_TRUE(store.create(&error) && store.addDatabase(q("Mail01/Acme"), q("archive/scans.nsf"), &error) &&
                store.addForm(q("Mail01/Acme"), q("archive/scans.nsf"), q("ScannedDoc"), {}, &error) &&
                store.makeCurrent(&error))
        << error.toStdString();
    useDestination("Domino",
                   "DominoServer=\"Mail01/Acme\"\r\nDominoDataBase=\"archive/scans.nsf\"\r\n"
                   "DominoFormName=\"ScannedDoc\"\r\nDominoComputeWithForm=False\r\nInputFieldNumber0=1\r\n" +
                       mapped("Domino", 1, "Title", "String", 2) + mapped("Domino", 2, "Amount", "Float", 3) +
                       mapped("Domino", 3, "Reference", "String", 4));
    const QStringList row{q("a.tif"), q("Invoice 7"), q("12.5"), q("REF-42")};

    Road road = rowRoad("Domino", {notes.file(q("store"))}, row);
    road.checkStored = [&](const QStringList& added) {
        expectCarried(added, {q("Invoice 7"), q("12.5"), q("REF-42")});
    };
    sweep(road);
}

TEST_F(UploadRefusalSweep, TrimContextRowIsStoredWholeOrNotAtAll)
{
    TrimTestStore trim;
    ASSERT_TRUE(trim.seed());
    ASSERT_NE(trim.addRecord(q("File"), q("Annual Report"), q("ABC/123")), 0);
    useDestination("TRIM Context",
                   "TRIMDatabase=\"45\"\r\nTRIMObjectType=\"Document\"\r\nInputFieldNumber0=1\r\n"
                   "InputFieldNumber1=2\r\n" +
                       mapped("TRIM", 2, "Container", "String", 3) +
                       mapped("TRIM", 3, "Invoice Number", "String", 4) +
                       mapped("TRIM", 4, "Approved", "Boolean", 5));
    const QStringList row{q("a.tif"), q("Invoice 7"), q("ABC/123"), q("INV-42"), q("True")};

    Road road = rowRoad("TRIM Context", {trim.folderOfStore.file(q("trim"))}, row);
    road.reset = [] { TrimTestStore::forgetConnection(); };
    road.checkStored = [&](const QStringList& added) { expectCarried(added, {q("Invoice 7"), q("INV-42")}); };
    sweep(road);
}

TEST_F(UploadRefusalSweep, HummingbirdDmRowIsStoredWholeOrNotAtAll)
{
    TempFolder dm;
    HummingbirdDm::HummingbirdDmStore store{dm.file(q("store"))};
    QString error;
    ASSERT_TRUE(store.create(&error) && store.addLibrary(q("DOCSLIB"), &error) &&
                store.makeCurrent(q("DOCSLIB"), q("SCANNER"), &error))
        << error.toStdString();
    useDestination("HummingbirdDM",
                   "PowerDOCSAPP_ID=\"IMAGING\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                       mapped("PowerDOCS", 2, "AUTHOR_ID", "String", 3) +
                       mapped("PowerDOCS", 3, "Amount", "Decimal", 4) +
                       mapped("PowerDOCS", 4, "Filed", "Boolean", 5));
    const QStringList row{q("a.tif"), q("Invoice 7"), q("JSMITH"), q("12.5"), q("True")};

    Road road = rowRoad("Hummingbird DM", {dm.file(q("store"))}, row);
    road.checkStored = [&](const QStringList& added) {
        expectCarried(added, {q("Invoice 7"), q("JSMITH"), q("12.5")});
        const QList<HummingbirdDm::StoredDocument> documents = store.documents();
        ASSERT_EQ(documents.size(), 1);
        ASSERT_FALSE(documents[0].versions.isEmpty());
        EXPECT_EQ(TiffTestFiles::fingerprints(documents[0].versions.back().file), pages());
    };
    sweep(road);
}

TEST_F(UploadRefusalSweep, WorkSiteRowIsStoredWholeOrNotAtAll)
{
    TempFolder ws;
    WorkSite::WorkSiteStore store{ws.file(q("store"))};
    FillWorkSiteTestStore(store);
    QFile::remove(WorkSite8X_Code::NrtIniPath());
    useDestination("WorkSite8X", "WorkSite8XServer=\"WSPROD\"\r\nWorkSite8XUserid=\"jsmith\"\r\n"
                                 "WorkSite8XPassword=\"" +
                                     EncryptString(q("s3cret")).toUtf8() +
                                     "\"\r\nWorkSite8XDatabase=\"ACTIVE\"\r\nWorkSite8XDocType="
                                     "\"\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                                     mapped("WorkSite8X", 2, "Class", nullptr, 3) +
                                     mapped("WorkSite8X", 3, "SubClass", nullptr, 4) +
                                     mapped("WorkSite8X", 4, "Comments", nullptr, 5) +
                                     mapped("WorkSite8X", 5, "Folder", nullptr, 6));
    const QStringList row{q("a.tif"), q("Invoice 7"), q("INV"), q("PAID"), q("paid late"), q("F101")};

    Road road = rowRoad("WorkSite", {ws.file(q("store"))}, row);
    road.reset = [] { QFile::remove(WorkSite8X_Code::NrtIniPath()); };
    road.checkStored = [&](const QStringList& added) {
        expectCarried(added, {q("Invoice 7"), q("INV"), q("PAID"), q("paid late"), q("F101")});
    };
    sweep(road);
}

struct ObjectiveVersion
{
    const char* name;
    const char* prefix;
};

class ObjectiveUploadRefusals : public UploadRefusalSweep,
                                public testing::WithParamInterface<ObjectiveVersion>
{
};

TEST_P(ObjectiveUploadRefusals, TheRowIsStoredWholeOrNotAtAll)
{
    ObjectiveTestStore objective;
    ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
    ASSERT_FALSE(objective.store.addCatalogue(q("Document Type Catalogue"), {q("Project Code"), q("Client")})
                     .isEmpty());
    const char* p = GetParam().prefix;
    const QByteArray prefix(p);
    useDestination(prefix, prefix + "Server=\"Objective\"\r\n" + prefix + "Port=\"8008\"\r\n" + prefix +
                               "Userid=\"" + ObjectiveTestStore::kLogin + "\"\r\n" + prefix +
                               "DocType=\"Document\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                               mapped(p, 2, "Parent Folder", "String", 3) +
                               mapped(p, 3, "Project Code", "String", 4) +
                               mapped(p, 4, "Client", "String", 5) + mapped(p, 5, "Comment", "String", 6));
    if (prefix == "Objective70")
        root->CurrentUpload()->setObjective70Password(q(ObjectiveTestStore::kPassword));
    else
        root->CurrentUpload()->setObjective63Password(q(ObjectiveTestStore::kPassword));
    const QStringList row{q("a.tif"), q("Invoice 7"), q("\\Accounts\\2024"),
                          q("ABC"),   q("Smith"),     q("Scanned")};

    Road road = rowRoad(GetParam().name, {objective.folder.file(q("objective"))}, row);
    road.volatileTables = {q("sequences")};
    road.reset = [] {
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        Objective::ObjectiveStore::dropConnections();
    };
    road.checkStored = [&](const QStringList& added) {
        expectCarried(added, {q("Invoice 7"), q("Accounts"), q("2024"), q("ABC"), q("Smith"), q("Scanned")});
        const QList<Objective::StoredObject> documents = objective.store.documents();
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0].parentId, objective.store.folderAt(q("\\Accounts\\2024")));
    };
    sweep(road);
}

INSTANTIATE_TEST_SUITE_P(Versions, ObjectiveUploadRefusals,
                         testing::Values(ObjectiveVersion{"Objective70", "Objective70"},
                                         ObjectiveVersion{"Objective63", "Objective63"}),
                         [](const testing::TestParamInfo<ObjectiveVersion>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(UploadRefusalSweep, MeridioRowIsStoredWholeOrNotAtAll)
{
    MeridioTestServer server;
    ASSERT_TRUE(server.start());
    TempFolder share;
    useDestination("Meridio44", "MeridioServer=\"" + server.serverName().toUtf8() + "\"\r\nMeridioUser=\"" +
                                    MeridioTestServer::user().toUtf8() + "\"\r\nMeridioUploadShare=\"" +
                                    share.path().toUtf8() +
                                    "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                                    mapped("Meridio", 2, "Author", "String", 3) +
                                    mapped("Meridio", 3, "Folder ID", "Integer", 4) +
                                    mapped("Meridio", 4, "Keyword IDs", "String", 5) +
                                    mapped("Meridio", 5, "Category ID", "Integer", 6));
    root->CurrentUpload()->setMeridioPassword(MeridioTestServer::password());
    const QStringList row{q("a.tif"),      q("Invoice 7"),
                          q("Ann Author"), QString::number(MeridioTestServer::kInvoicesFolder),
                          q("12|7"),       QString::number(MeridioTestServer::kFinanceCategory)};

    Road road = rowRoad("Meridio", {server.folder() + q("/store"), share.path()}, row);
    road.volatileTables = {q("sessions")};
    road.checkStored = [&](const QStringList& added) {
        expectCarried(added, {q("Invoice 7"), q("Ann Author")});
    };
    sweep(road);
}

} // namespace
