// A row that fails after the store already holds something of it, through the upload run
// without a window, into each document-management destination: with the failing call alone
// refused the clean-up works and the store is as it was; with the call and its clean-up
// refused together the row's log line and its _error line say what was left and why; the
// _error file sent again as the next run's index file takes up what was left, so that the
// store holds the row once, with everything it carried; the local document stays until the
// row is stored.

#include "connectors/DocushareTestStore.h"
#include "connectors/TrimTestStore.h"
#include "connectors/docushare/Docushare_Code.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "platform/dms/StandInStore.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/dms/objective/ObjectiveStore.h"
#include "platform/dms/worksite/WorkSiteClient.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "support/HummingbirdDmTestStore.h"
#include "support/MeridioTestServer.h"
#include "support/ObjectiveTestStore.h"
#include "support/TiffTestFiles.h"
#include "support/UploadTypeKeys.h"
#include "support/WorkSiteTestStore.h"
#include "upload/UploadRunFixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace leftinstore {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

using UploadTypeKeys::mapped;

// One destination as the test drives it: its upload type's keys, the row, the call whose
// refusal fails the row after the store took something of it, the clean-up call that takes
// that out again, what the log line names as left, and the store's checks.
struct Destination
{
    QByteArray name;     // as the destination list names it
    QByteArray keys;     // the upload type's keys
    QStringList row;     // column 1 the document
    QString refused;     // the failing call
    QString cleanUp;     // the call that would take out what it left
    QString leftWhat;    // how the log line names what was left ("the DM document ")
    QString callSaid;    // what the log line says of the failing call's refusal
    QString cleanUpSaid; // what it says of the clean-up's refusal
    // What of the row the store holds: each copy of it, as a text that names its values.
    std::function<QStringList()> copies;
    // Everything the store holds that a row can add (documents, records, containers).
    std::function<int()> objects;
    std::function<void()> reset = [] {};
    // What a stored row adds to objects().
    int filed = 1;
    // After the upload type is current (a password set in it).
    std::function<void(Upload_Class&)> afterUse = [](Upload_Class&) {};
    // What else the log line names as left when the clean-up is refused (the folders the row
    // made on its way).
    QStringList alsoLeft;
};

class UploadLeftInStore : public UploadRunTest
{
protected:
    void TearDown() override
    {
        StandInStore::AnyStandIn().clear();
        UploadRunTest::TearDown();
    }

    QString log() const { return QString::fromUtf8(bytesOf(inFile(q("batch.log")))); }
    QByteArray errorFile() const { return bytesOf(inFile(q("batch_error.csv"))); }

    // The row's index file and its document, afresh; then the run with refused (the stand-ins'
    // switch, "" none).
    void runRow(const Destination& d, const QString& refused)
    {
        for (const char* name : {"batch.log", "batch_error.csv", "batch.csv_journal"})
            QFile::remove(inFile(q(name)));
        QFile::remove(inFile(d.row[0]));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(inFile(d.row[0]), {21, 22}));
        indexFile(d.row.join(u',').toUtf8() + "\r\n");
        sendAgain(d, refused);
    }
    // Runs the index file in hand (UploadState().UploadInputFile) with refused.
    void sendAgain(const Destination& d, const QString& refused)
    {
        d.reset();
        StandInStore::AnyStandIn().setFromText(refused);
        run();
        StandInStore::AnyStandIn().clear();
    }
    // The Hummingbird DM store made, and the upload type into it current: the document's name
    // from column 2, then the mapping rows given.
    void useDm(HummingbirdDm::HummingbirdDmStore& store, const QByteArray& mappings = {})
    {
        QString error;
        ASSERT_TRUE(MakeDmTestLibrary(store, &error)) << error.toStdString();
        useDestination("HummingbirdDM",
                       "PowerDOCSAPP_ID=\"IMAGING\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                           mappings);
    }
    // The _error file of the run made the next run's index file, as the operator sends it.
    void takeErrorFileAsInput()
    {
        const QByteArray rows = errorFile();
        for (const char* name : {"batch.log", "batch_error.csv", "batch.csv_journal", "batch.csv"})
            QFile::remove(inFile(q(name)));
        indexFile(rows);
    }
};

class LeftInStoreTable : public UploadLeftInStore, public testing::WithParamInterface<const char*>
{
protected:
    // The destination the case names, with its store made and its upload type current.
    Destination destination()
    {
        const QString name = q(GetParam());
        if (name == q("HummingbirdDM")) return dm();
        if (name == q("TRIMContext")) return trim();
        if (name == q("Objective70") || name == q("Objective63")) return objective(GetParam());
        if (name == q("Objective70Folders")) return objectiveFolders("Objective70");
        if (name == q("Objective63Folders")) return objectiveFolders("Objective63");
        if (name == q("WorkSite8X")) return worksite();
        if (name == q("DocuShare")) return docushare();
        if (name == q("Meridio44")) return meridio();
        ADD_FAILURE() << "no case " << GetParam();
        return Destination{};
    }
    void use(const Destination& d)
    {
        useDestination(d.name, d.keys);
        d.afterUse(*root->CurrentUpload());
    }

    Destination docushare()
    {
        dsStore = std::make_unique<DocushareTestStore>();
        EXPECT_TRUE(dsStore->seed());
        Destination d;
        d.name = "DocuShare";
        d.keys =
            UploadTypeKeys::docuShare(DocushareTestStore::kAddress) + mapped("DS", 2, "Title", "String", 3);
        d.afterUse = [](Upload_Class& upload) { upload.setDocuSharePassword(q("secret")); };
        d.row = {q("a.tif"), q("\\Projects\\Alpha\\2024\\Q1"), q("Invoice 7")};
        // The collections of the path are made first, the document stored in the last.
        d.refused = q("DSUpload");
        d.cleanUp = q("DSDelete");
        d.leftWhat = q("the DocuShare collection ");
        d.callSaid = q("DSUpload failed with result: ");
        d.cleanUpSaid = q("The DocuShare server refused DSDelete");
        d.filed = 3;
        d.reset = [] { Docushare_Code::ResetConnection(); };
        DocushareTestStore* ds = dsStore.get();
        // Every item under the Alpha collection, as "parent titles/title".
        const auto under = [ds](int32_t handle) {
            QList<std::pair<QString, DocuShare::StoredItem>> all;
            std::function<void(int32_t, const QString&)> walk = [&](int32_t parent, const QString& path) {
                for (const DocuShare::StoredItem& child : ds->store.children(DocushareTestStore::kAddress, parent)) {
                    all.append({path + u'/' + child.title, child});
                    walk(child.handle, path + u'/' + child.title);
                }
            };
            walk(handle, QString());
            return all;
        };
        d.copies = [ds, under, this] {
            QStringList copies;
            for (const auto& [path, item] : under(ds->alpha)) {
                if (item.title != q("Invoice 7")) continue;
                const bool whole =
                    !item.versions.isEmpty() && TiffTestFiles::fingerprints(item.versions.back().file) == pages();
                copies << path + (whole ? q("|pages") : q("|no pages"));
            }
            return copies;
        };
        d.objects = [ds, under] { return int(under(ds->alpha).size()); };
        return d;
    }

    Destination meridio()
    {
        meridioServer = std::make_unique<MeridioTestServer>();
        EXPECT_TRUE(meridioServer->start());
        meridioShare = std::make_unique<TempFolder>();
        Destination d;
        d.name = "Meridio44";
        d.keys = "MeridioServer=\"" + meridioServer->serverName().toUtf8() + "\"\r\nMeridioUser=\"" +
                 MeridioTestServer::user().toUtf8() + "\"\r\nMeridioUploadShare=\"" +
                 meridioShare->path().toUtf8() + "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                 mapped("Meridio", 2, "Author", "String", 3) +
                 mapped("Meridio", 3, "Folder ID", "Integer", 4);
        d.afterUse = [](Upload_Class& upload) { upload.setMeridioPassword(MeridioTestServer::password()); };
        d.row = {q("a.tif"), q("Invoice 7"), q("Ann Author"), QString::number(MeridioTestServer::kInvoicesFolder)};
        // The document is added first, then filed in its folder.
        d.refused = q("FileInFolder");
        d.cleanUp = q("RemoveDocument");
        d.leftWhat = q("the Meridio document ");
        d.callSaid = q("The server refused FileInFolder");
        d.cleanUpSaid = q("The server refused RemoveDocument");
        MeridioTestServer* server = meridioServer.get();
        d.copies = [server, this] {
            QStringList copies;
            for (const Meridio::StoredDocument& doc : server->services.store().documents()) {
                const bool whole = TiffTestFiles::fingerprints(doc.storedFile) == pages();
                copies << doc.title + u'|' + doc.author + u'|' +
                              (doc.folderIds.contains(MeridioTestServer::kInvoicesFolder) ? q("filed") : q("not filed")) +
                              (whole ? q("|pages") : q("|no pages"));
            }
            return copies;
        };
        d.objects = [server] { return int(server->services.store().documents().size()); };
        return d;
    }

    Destination dm()
    {
        dmFolder = std::make_unique<TempFolder>();
        dmStore = std::make_unique<HummingbirdDm::HummingbirdDmStore>(dmFolder->file(q("store")));
        QString error;
        EXPECT_TRUE(MakeDmTestLibrary(*dmStore, &error)) << error.toStdString();
        Destination d;
        d.name = "HummingbirdDM";
        d.keys = "PowerDOCSAPP_ID=\"IMAGING\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                 mapped("PowerDOCS", 2, "AUTHOR_ID", "String", 3) +
                 mapped("PowerDOCS", 3, "Amount", "String", 4);
        d.row = {q("a.tif"), q("Invoice 7"), q("JSMITH"), q("12.5")};
        d.refused = q("RegisterFile");
        d.cleanUp = q("Remove");
        d.leftWhat = q("the DM document ");
        d.callSaid = q("The DM client did not take the file of document ");
        d.cleanUpSaid = q("The DM server refused the call Remove");
        HummingbirdDm::HummingbirdDmStore* store = dmStore.get();
        d.copies = [store, this] {
            QStringList copies;
            for (const HummingbirdDm::StoredDocument& doc : store->documents()) {
                QString text = doc.attribute(q("DOCNAME")) + u'|' + doc.attribute(q("AUTHOR_ID")) + u'|' +
                               doc.attribute(q("Amount"));
                const bool whole = !doc.versions.isEmpty() && doc.versions.back().registered &&
                                   TiffTestFiles::fingerprints(doc.versions.back().file) == pages();
                copies << text + (whole ? q("|pages") : q("|no pages"));
            }
            return copies;
        };
        d.objects = [store] { return int(store->documents().size()); };
        return d;
    }

    Destination trim()
    {
        trimStore = std::make_unique<TrimTestStore>();
        EXPECT_TRUE(trimStore->seed());
        Destination d;
        d.name = "TRIM Context";
        d.keys = "TRIMDatabase=\"45\"\r\nTRIMObjectType=\"Document\"\r\nInputFieldNumber0=1\r\n"
                 "InputFieldNumber1=2\r\n" +
                 mapped("TRIM", 2, "Container New", "String", 3) +
                 mapped("TRIM", 3, "Invoice Number", "String", 4);
        d.row = {q("a.tif"), q("Invoice 7"), q("File||Box 7"), q("INV-42")};
        // The new container is saved first, the record second.
        d.refused = q("Save:2");
        d.cleanUp = q("RemoveRecord");
        d.leftWhat = q("the TRIM record with URI ");
        d.callSaid = q("The TRIM server refused the call Save");
        d.cleanUpSaid = q("The TRIM server refused the call RemoveRecord");
        d.filed = 2;
        d.reset = [] { TrimTestStore::forgetConnection(); };
        TrimTestStore* t = trimStore.get();
        d.copies = [t, this] {
            QStringList copies;
            for (const TrimContext::StoredRecord& r : t->store.records(q("45"))) {
                if (r.title == q("Invoice 7")) {
                    TrimContext::StoredRecord container;
                    const bool inBox = t->store.record(q("45"), r.containerUri, &container) &&
                                       container.title == q("Box 7");
                    const bool whole = !r.revisions.isEmpty() &&
                                       TiffTestFiles::fingerprints(r.revisions.back()) == pages();
                    copies << r.title + u'|' + r.field(q("Invoice Number")).toString() +
                                  (inBox ? q("|in Box 7") : q("|not in Box 7")) +
                                  (whole ? q("|pages") : q("|no pages"));
                }
            }
            return copies;
        };
        d.objects = [t] { return int(t->store.records(q("45")).size()); };
        return d;
    }

    Destination objective(const char* prefix)
    {
        objectiveStore = std::make_unique<ObjectiveTestStore>();
        EXPECT_TRUE(objectiveStore->ok()) << objectiveStore->error().toStdString();
        EXPECT_FALSE(
            objectiveStore->store.addCatalogue(q("Document Type Catalogue"), {q("Project Code")}).isEmpty());
        const QByteArray p(prefix);
        Destination d;
        d.name = p;
        d.keys = UploadTypeKeys::objective(p) + mapped(p, 2, "Project Code", "String", 3);
        d.row = {q("a.tif"), q("Invoice 7"), q("ABC")};
        // The document is added first; its catalogue values after it.
        d.refused = p == "Objective70" ? q("ObjPBSetCatFieldValue") : q("ObjPBUpdateCatData");
        d.cleanUp = q("ObjPBDeleteObject");
        d.leftWhat = q("the Objective document ");
        d.callSaid = q("The Objective server refused the call ") + d.refused;
        d.cleanUpSaid = q("The Objective server refused the call ObjPBDeleteObject");
        d.afterUse = [p](Upload_Class& upload) { UploadTypeKeys::setObjectivePassword(upload, p); };
        d.reset = [] {
            Objective70_Code::DisconnectObjective70();
            Objective63_Code::DisconnectObjective63();
            Objective::ObjectiveStore::dropConnections();
        };
        ObjectiveTestStore* o = objectiveStore.get();
        d.copies = [o, this] {
            QStringList copies;
            for (const Objective::StoredObject& doc : o->store.documents()) {
                const bool whole = TiffTestFiles::fingerprints(doc.storedFile) == pages();
                copies << doc.name + u'|' + doc.catalogueValue(q("Project Code")) +
                              (whole ? q("|pages") : q("|no pages"));
            }
            return copies;
        };
        d.objects = [o] { return int(o->store.documents().size()); };
        return d;
    }

    // The Objective row filed under a folder path it makes ("\Accounts\2021"): a failed row's
    // folders go with its document, or are named as left beside it.
    Destination objectiveFolders(const char* prefix)
    {
        Destination d = objective(prefix);
        d.keys += mapped(prefix, 3, "Parent Folder", "String", 4);
        d.row << q("\\Accounts\\2021");
        d.alsoLeft = {q("Left in the store: the Objective folder ")};
        ObjectiveTestStore* o = objectiveStore.get();
        d.objects = [o] {
            int folders = 0;
            for (const char* path : {"\\Accounts", "\\Accounts\\2021"})
                if (!o->store.folderAt(q(path)).isEmpty()) ++folders;
            return int(o->store.documents().size()) + folders;
        };
        d.filed = 3;
        return d;
    }

    Destination worksite()
    {
        wsFolder = std::make_unique<TempFolder>();
        wsStore = std::make_unique<WorkSite::WorkSiteStore>(wsFolder->file(q("store")));
        FillWorkSiteTestStore(*wsStore);
        QFile::remove(WorkSite8X_Code::NrtIniPath());
        Destination d;
        d.name = "WorkSite8X";
        d.keys = UploadTypeKeys::workSite8X() + mapped("WorkSite8X", 2, "Class", nullptr, 3) +
                 mapped("WorkSite8X", 3, "Folder", nullptr, 4);
        d.row = {q("a.tif"), q("Invoice 7"), q("INV"), q("F101")};
        // The document is checked in first; it is filed in its folder after that.
        d.refused = q("AddToFolder");
        d.cleanUp = q("DeleteDocument");
        d.leftWhat = q("the WorkSite document ");
        d.callSaid = q("The server refused to file the document");
        d.cleanUpSaid = q("The server refused to delete the document");
        d.reset = [] { QFile::remove(WorkSite8X_Code::NrtIniPath()); };
        WorkSite::WorkSiteStore* store = wsStore.get();
        d.copies = [store, this] {
            QStringList copies;
            for (const WorkSite::StoredDocument& doc : store->documents()) {
                const bool whole = TiffTestFiles::fingerprints(doc.file) == pages();
                copies << doc.attribute(WorkSite::kDescription) + u'|' + doc.attribute(WorkSite::kClass) + u'|' +
                              doc.folders.join(u';') + (whole ? q("|pages") : q("|no pages"));
            }
            return copies;
        };
        d.objects = [store] { return int(store->documents().size()); };
        return d;
    }

    QList<QByteArray> pages() const
    {
        const QString path = tmp.file(q("expected.tif"));
        if (!QFileInfo::exists(path)) EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {21, 22}));
        return TiffTestFiles::fingerprints(path);
    }

    std::unique_ptr<TempFolder> dmFolder, wsFolder;
    std::unique_ptr<HummingbirdDm::HummingbirdDmStore> dmStore;
    std::unique_ptr<TrimTestStore> trimStore;
    std::unique_ptr<ObjectiveTestStore> objectiveStore;
    std::unique_ptr<WorkSite::WorkSiteStore> wsStore;
    std::unique_ptr<DocushareTestStore> dsStore;
    std::unique_ptr<MeridioTestServer> meridioServer;
    std::unique_ptr<TempFolder> meridioShare;
};

// The failing call alone: the clean-up takes out what the row took, the store is as it was,
// the log line gives the reason and the _error line is the row as it stood. The call and its
// clean-up refused together: the log line and the _error line name what was left and why; the
// _error file sent again (the clean-up still refused, then working) takes it up, and the store
// holds the row once, whole.
TEST_P(LeftInStoreTable, WhatTheRowLeftIsNamedAndTakenUpWhenItIsSentAgain)
{
    const Destination d = destination();
    use(d);
    const int before = d.objects();
    runRow(d, d.refused);
    {
        const QString said = log();
        EXPECT_TRUE(said.section(q("a.tif - Could not upload. "), 1).contains(d.callSaid)) << said.toStdString();
        EXPECT_FALSE(said.contains(q("Left in the store"))) << said.toStdString();
        EXPECT_EQ(d.objects(), before) << said.toStdString();
        EXPECT_EQ(errorFile(), d.row.join(u',').toUtf8() + "\r\n");
        EXPECT_TRUE(QFileInfo::exists(inFile(d.row[0])));
    }

    runRow(d, d.refused + u',' + d.cleanUp);
    const QString said = log();
    ASSERT_GT(d.objects(), before) << "the refused clean-up leaves something: " << said.toStdString();
    // The line names what was left, the store's reason for the failed call and for the
    // refused clean-up.
    const qsizetype at = said.indexOf(q("Left in the store: ") + d.leftWhat);
    ASSERT_GE(at, 0) << said.toStdString();
    const auto leftNumber = [&](const QString& text) {
        const qsizetype from = text.indexOf(q("Left in the store: ") + d.leftWhat);
        return from < 0 ? QString() : text.mid(from + 19 + d.leftWhat.size()).section(u' ', 0, 0);
    };
    QString number = leftNumber(said);
    EXPECT_FALSE(number.isEmpty());
    EXPECT_TRUE(said.section(q("(it could not be taken out: "), 1).contains(d.cleanUpSaid))
        << "the clean-up's reason: " << said.toStdString();
    for (const QString& also : d.alsoLeft)
        EXPECT_TRUE(said.contains(also)) << said.toStdString();
    EXPECT_TRUE(said.section(q("a.tif - Could not upload. "), 1).section(q("Left in the store"), 0, 0).contains(d.callSaid))
        << "the call's reason: " << said.toStdString();
    // The _error line is the row with the note of what it left as its last column.
    const QByteArray errorLine = errorFile();
    EXPECT_TRUE(errorLine.startsWith(d.row.join(u',').toUtf8() + ",Left in " + d.name + ": " + number.toUtf8()) &&
                errorLine.endsWith("\r\n") && errorLine.count('\n') == 1)
        << errorLine.toStdString();
    EXPECT_TRUE(QFileInfo::exists(inFile(d.row[0])));

    // Sent again with the call refused alone: what was left is taken up with the row's own
    // clean-up, and the store is as it was before the row.
    takeErrorFileAsInput();
    sendAgain(d, d.refused);
    EXPECT_FALSE(log().contains(q("Left in the store"))) << log().toStdString();
    EXPECT_EQ(d.objects(), before) << log().toStdString();
    EXPECT_EQ(errorFile(), d.row.join(u',').toUtf8() + "\r\n");

    // Left again.
    takeErrorFileAsInput();
    sendAgain(d, d.refused + u',' + d.cleanUp);
    EXPECT_TRUE(errorFile().contains(",Left in " + d.name + ": ")) << log().toStdString();
    EXPECT_GT(d.objects(), before);
    number = leftNumber(log());
    // Sent again while the clean-up is still refused: nothing is filed twice. The row is
    // stored (what was left taken up as it stands) or still says what it left.
    takeErrorFileAsInput();
    sendAgain(d, d.cleanUp);
    if (log().contains(q("a.tif - upload completed"))) {
        const QStringList copies = d.copies();
        ASSERT_EQ(copies.size(), 1) << copies.join(u'\n').toStdString();
        EXPECT_TRUE(copies[0].endsWith(q("|pages"))) << copies[0].toStdString();
        EXPECT_EQ(d.objects(), before + d.filed) << "nothing else is left";
        EXPECT_FALSE(QFileInfo::exists(inFile(q("batch_error.csv"))));
        return;
    }
    EXPECT_TRUE(log().contains(q("Left in the store: ") + d.leftWhat + number)) << log().toStdString();
    EXPECT_TRUE(errorFile().contains(",Left in " + d.name + ": " + number.toUtf8())) << errorFile().toStdString();
    EXPECT_LE(d.copies().size(), 1) << d.copies().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(inFile(d.row[0])));

    // Sent again with nothing refused: what was left is taken up, the row stored once.
    takeErrorFileAsInput();
    sendAgain(d, QString());
    EXPECT_TRUE(log().contains(q("a.tif - upload completed"))) << log().toStdString();
    const QStringList copies = d.copies();
    ASSERT_EQ(copies.size(), 1) << copies.join(u'\n').toStdString();
    EXPECT_TRUE(copies[0].endsWith(q("|pages"))) << copies[0].toStdString();
    EXPECT_EQ(d.objects(), before + d.filed) << "nothing else is left";
}

INSTANTIATE_TEST_SUITE_P(Writers, LeftInStoreTable,
                         testing::Values("HummingbirdDM", "TRIMContext", "Objective70", "Objective63",
                                         "Objective70Folders", "Objective63Folders", "WorkSite8X", "DocuShare",
                                         "Meridio44"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A row a writer fails without giving any reason still says why in its log line.
TEST_F(UploadLeftInStore, AFailedRowNeverLogsAnEmptyReason)
{
    TempFolder dmFolder;
    HummingbirdDm::HummingbirdDmStore store{dmFolder.file(q("store"))};
    ASSERT_NO_FATAL_FAILURE(useDm(store));
    Destination d;
    d.name = "HummingbirdDM";
    d.row = {q("a.tif"), q("Invoice 7")};
    // Each refused call, and the DM client's words the row's reason carries.
    const std::pair<const char*, const char*> refusals[] = {
        {"RegisterFile", "The DM server refused the call RegisterFile"},
        {"Save", "The DM server refused the call Save"},
        {"NewProfile", "The DM server refused the call NewProfile"},
        {"BeginWrite", "The DM server refused the call BeginWrite"},
        {"SetAttribute", "the library refused the value of DOCNAME"}};
    for (const auto& [call, words] : refusals) {
        SCOPED_TRACE(call);
        runRow(d, q(call));
        const QString said = log();
        const qsizetype at = said.indexOf(q("a.tif - Could not upload. "));
        ASSERT_GE(at, 0) << said.toStdString();
        const QString reason = said.mid(at + 26).section(u'\r', 0, 0).trimmed();
        EXPECT_FALSE(reason.isEmpty()) << said.toStdString();
        // In the DM client's own words.
        EXPECT_TRUE(reason.contains(q(words))) << said.toStdString();
        EXPECT_TRUE(store.documents().isEmpty());
    }
    // Control: nothing refused, the row is filed.
    runRow(d, QString());
    EXPECT_TRUE(log().contains(q("a.tif - upload completed"))) << log().toStdString();
    EXPECT_EQ(store.documents().size(), 1);
}

} // namespace leftinstore

namespace leftinstore {

// With Halt on Error the run stops at a row that left something in the store. The row leaves
// the index file all the same (its _error line notes what it left): the index file sent again
// does not file it a second time, and its _error line sent again takes up what it left.
TEST_F(UploadLeftInStore, AHaltedRowThatLeftSomethingIsSentAgainOnlyFromItsErrorLine)
{
    TempFolder dmFolder;
    HummingbirdDm::HummingbirdDmStore store{dmFolder.file(q("store"))};
    ASSERT_NO_FATAL_FAILURE(useDm(store));
    host.halt = true;
    for (const char* name : {"a.tif", "b.tif"})
        ASSERT_TRUE(TiffTestFiles::writeBilevel(inFile(q(name)), {21, 22}));
    const QString index = indexFile("a.tif,Invoice 7\r\nb.tif,Invoice 8\r\n");
    Destination d;
    d.name = "HummingbirdDM";

    sendAgain(d, q("RegisterFile:1,Remove"));
    EXPECT_TRUE(log().contains(q("a.tif - Could not upload. "))) << log().toStdString();
    EXPECT_TRUE(log().contains(q("Left in the store: the DM document "))) << log().toStdString();
    EXPECT_TRUE(log().contains(q("Upload halted at row 1 (a.tif)"))) << log().toStdString();
    EXPECT_FALSE(bytesOf(index).contains("a.tif")) << "the row that left something is out";
    EXPECT_TRUE(bytesOf(index).contains("b.tif,Invoice 8\r\n")) << bytesOf(index).toStdString();
    EXPECT_TRUE(errorFile().startsWith("a.tif,Invoice 7,Left in HummingbirdDM: ")) << errorFile().toStdString();
    EXPECT_TRUE(QFileInfo::exists(inFile(q("a.tif"))));

    // The index file sent again: the row after it goes, the halted one is not filed again.
    const QByteArray errorRows = errorFile();
    QFile::remove(inFile(q("batch_error.csv")));
    sendAgain(d, QString());
    EXPECT_TRUE(log().contains(q("b.tif - upload completed"))) << log().toStdString();
    // Its _error line sent again: what it left is taken up.
    for (const char* name : {"batch.log", "batch_error.csv", "batch.csv_journal"})
        QFile::remove(inFile(q(name)));
    indexFile(errorRows);
    sendAgain(d, QString());
    EXPECT_TRUE(log().contains(q("a.tif - upload completed"))) << log().toStdString();

    QStringList names;
    for (const HummingbirdDm::StoredDocument& doc : store.documents()) {
        names << doc.attribute(q("DOCNAME"));
        EXPECT_TRUE(!doc.versions.isEmpty() && doc.versions.back().registered) << doc.number;
    }
    names.sort();
    EXPECT_EQ(names, QStringList({q("Invoice 7"), q("Invoice 8")})) << "each row stored once";
}

} // namespace leftinstore

namespace leftinstore {

// A value that only reads like the note of what was left, for another destination, is the
// row's own: it goes to the store, and a failed row's _error line keeps it.
TEST_F(UploadLeftInStore, AValueThatReadsLikeANoteForAnotherDestinationStaysTheRows)
{
    TempFolder dmFolder;
    HummingbirdDm::HummingbirdDmStore store{dmFolder.file(q("store"))};
    ASSERT_NO_FATAL_FAILURE(useDm(store, mapped("PowerDOCS", 2, "Whereabouts", "String", 3)));
    Destination d;
    d.name = "HummingbirdDM";
    d.row = {q("a.tif"), q("Invoice 7"), q("Left in Reception: 3")};

    runRow(d, q("RegisterFile"));
    EXPECT_EQ(errorFile(), QByteArray("a.tif,Invoice 7,Left in Reception: 3\r\n"));
    runRow(d, QString());
    const QList<HummingbirdDm::StoredDocument> documents = store.documents();
    ASSERT_EQ(documents.size(), 1) << log().toStdString();
    EXPECT_EQ(documents[0].attribute(q("Whereabouts")), q("Left in Reception: 3"));
}

} // namespace leftinstore
