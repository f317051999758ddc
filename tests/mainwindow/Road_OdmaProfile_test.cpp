// Profiling through ODMA as the operator walks it: the program started on the shipped settings
// with a job of their own whose integration type is ODMA (destination "MHODMA" or "OBJECTIV"),
// a document of four pages split every two, and the main window's Profile command. The system
// then holds the first two pages as a new document, the working document keeps the other two,
// and the work audit has the document's row. After an ODMA import (File > Import with the
// system's picker) the next profiled document is saved back over the imported one, once. A save
// the system refuses files nothing, keeps every page and leaves no document open.

#include "audit/Audit_Code_Database.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/Import_Form.h"
#include "forms/SelectPages_Form.h"
#include "forms/dms/TrimClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/db/DbConnection.h"
#include "platform/dms/odma/OdmaStore.h"
#include "platform/imaging/ImageFiles.h"
#include "support/TestPages.h"

#include <QFileDialog>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

class RoadOdmaProfile : public ShippedProfileTestBase
{
protected:
    // "Contract" (two pages) in the library, then an MHODMA job's pages 10 and 11 with
    // Contract imported over them through ODMA; *imported is its document id.
    void importContract(QString* imported)
    {
        QString error;
        const QString pages = files.file(QStringLiteral("library.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(pages, {20, 21}));
        ASSERT_TRUE(
            store.addDocument(QStringLiteral("MHODMA"), QStringLiteral("Contract"), pages, imported, &error))
            << error.toStdString();
        startOdmaJob("MHODMA");
        loadPages({10, 11});
        pick = QStringLiteral("Contract");
        main().menus->mnuImport->trigger();
        ASSERT_EQ(Startup().LastODMADocID, *imported) << prompts().join(u'|').toStdString();
    }
    // The document profiled after an imported one went in as a new document of these pages,
    // and the imported one kept its one version.
    void expectFiledAsNewDocument(const QString& imported, const QList<QByteArray>& pages)
    {
        Odma::StoredDocument stored;
        ASSERT_TRUE(store.document(imported, &stored));
        EXPECT_EQ(stored.versions.size(), 1) << "the imported document keeps its one version";
        const QList<Odma::StoredDocument> documents = store.documents(QStringLiteral("MHODMA"));
        ASSERT_EQ(documents.size(), 2) << prompts().join(u'|').toStdString();
        EXPECT_EQ(TiffTestFiles::fingerprints(documents[1].versions.value(0)), pages);
        EXPECT_TRUE(store.openWorkingFiles().isEmpty());
    }
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addSystem(QStringLiteral("MHODMA"), QStringLiteral("Document Library"), {}, &error));
        Odma::SystemOptions records;
        records.keyPrefix = QStringLiteral("A");
        records.plainSaveAsIds = true;
        ASSERT_TRUE(store.addSystem(QStringLiteral("OBJECTIV"), QStringLiteral("Records"), records, &error));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        Startup().LastODMADocID.clear();
    }
    void TearDown() override
    {
        Odma::OdmaStore::setFailingCall(QString());
        ShippedProfileTestBase::TearDown();
    }
    void startOdmaJob(const QByteArray& destination, const QByteArray& moreKeys = QByteArray())
    {
        startWithJob(QByteArray(), "ODMA Filing",
                     "IntegrationType=\"ODMA\"\r\nODMADestination=\"" + destination + "\"\r\nDefOutputDirectory=\"" +
                         output.path().toUtf8() +
                         "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
                         "UseAutoNaming=True\r\nMultiPage=True\r\nUpdateAuditDatabase=True\r\n"
                         "ImportFromEDRMS=True\r\nProfileFileType=\"TIF\"\r\n" + moreKeys);
    }
    // A TIFF of white bilevel pages.
    static void writeWhitePages(const QString& path, int pages)
    {
        for (int i = 0; i < pages; ++i) {
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = i > 0;
            QString error;
            ASSERT_TRUE(ImageFiles::writePage(path, TestPages::page(TestPages::canvas(200, 100), 1), {}, options, &error))
                << error.toStdString();
        }
    }
    // The import window (Import) and the system's picker (the document named pick).
    int answerModal(QWidget& window) override
    {
        if (auto* import = qobject_cast<Import_Form*>(&window)) {
            import->Import_Button->click();
            return import->result();
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            if (saveTarget.isEmpty()) return int(QDialog::Rejected);
            dialog->selectFile(saveTarget);
            return int(QDialog::Accepted);
        }
        if (auto* select = qobject_cast<SelectPages_Form*>(&window)) {
            // Delete Pages: every page.
            select->FirstPage_UpDown->setValue(1);
            select->LastPage_UpDown->setValue(select->LastPage_UpDown->Max());
            select->OK_Button->click();
            return select->result();
        }
        if (auto* question = qobject_cast<CustomMsgBox2_Dialog*>(&window)) {
            question->cmdButton[2]->click(); // the blank pages of the whole document
            return question->result();
        }
        if (auto* picker = qobject_cast<TrimPickOne_Dialog*>(&window)) {
            if (picker->selectRow(pick)) picker->OK_Button->click();
            else picker->Cancel_Button->click();
            return picker->result();
        }
        return 0;
    }
    int completedRows()
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        EXPECT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset r = c.query(
            QStringLiteral("select count(*) from Completed_Work where Other_Destination = ?"), {QStringLiteral("ODMA")});
        return r.isNull() ? -1 : r.row(0)[0].toInt();
    }
    QStringList outputFiles() { return QDir(output.path()).entryList(QDir::Files); }

    TempFolder storeFolder;
    TempFolder output;
    Odma::OdmaStore store{storeFolder.file(QStringLiteral("odma"))};
    QString pick;
    QString saveTarget; // the Save dialog's answer ("" cancels)
};

struct NewDocumentCase
{
    const char* destination;
    const char* id;
    const char* recordNumberText; // "" when the system names no record
};

void PrintTo(const NewDocumentCase& c, std::ostream* os)
{
    *os << c.destination;
}

class RoadOdmaProfileNew : public RoadOdmaProfile, public testing::WithParamInterface<NewDocumentCase>
{
};

} // namespace

TEST_P(RoadOdmaProfileNew, TheSystemHoldsTheProfiledDocumentAsANewDocument)
{
    const NewDocumentCase& c = GetParam();
    startOdmaJob(c.destination);
    loadPages({10, 11, 12, 13});

    pressProfile();

    const QList<Odma::StoredDocument> documents = store.documents(QString::fromLatin1(c.destination));
    ASSERT_EQ(documents.size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_EQ(documents[0].id, QString::fromLatin1(c.id));
    EXPECT_EQ(documents[0].format, QStringLiteral(".tif"));
    ASSERT_EQ(documents[0].versions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(documents[0].versions[0]), original.mid(0, 2));
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2));
    EXPECT_EQ(completedRows(), 1);
    EXPECT_EQ(Profiling().SavedRecordNumberText, QString::fromLatin1(c.recordNumberText));
    EXPECT_TRUE(store.openWorkingFiles().isEmpty());
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Systems, RoadOdmaProfileNew,
                         testing::Values(NewDocumentCase{"MHODMA", "::ODMA\\MHODMA\\D0000001", ""},
                                         NewDocumentCase{"OBJECTIV", "::ODMA\\OBJECTIV\\A0000001",
                                                         "(Objective Record Number = a0000001)"}),
                         [](const testing::TestParamInfo<NewDocumentCase>& info) {
                             return std::string(info.param.destination);
                         });

TEST_F(RoadOdmaProfile, AfterAnImportTheNextDocumentIsSavedBackOverTheImportedOne)
{
    QString imported;
    ASSERT_NO_FATAL_FAILURE(importContract(&imported));
    const QList<QByteArray> working = TiffTestFiles::fingerprints(workingFile());
    ASSERT_EQ(working.size(), 4);

    pressProfile();

    Odma::StoredDocument stored;
    ASSERT_TRUE(store.document(imported, &stored));
    ASSERT_EQ(stored.versions.size(), 2) << prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(stored.versions[1]), working.mid(0, 2));
    EXPECT_EQ(store.documents(QStringLiteral("MHODMA")).size(), 1) << "no new document";
    EXPECT_TRUE(Startup().LastODMADocID.isEmpty());

    // The next document is a new one: the imported one is saved back to once.
    pressProfile();
    const QList<Odma::StoredDocument> documents = store.documents(QStringLiteral("MHODMA"));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(TiffTestFiles::fingerprints(documents[1].versions.value(0)), working.mid(2, 2));
    ASSERT_TRUE(store.document(imported, &stored));
    EXPECT_EQ(stored.versions.size(), 2);
    EXPECT_TRUE(store.openWorkingFiles().isEmpty());
}

// An imported document the operator closes without profiling is not saved back to: the next
// document profiled goes in as a new one.
TEST_F(RoadOdmaProfile, AnImportedDocumentClosedUnprofiledIsNotSavedBackTo)
{
    QString imported;
    ASSERT_NO_FATAL_FAILURE(importContract(&imported));
    ASSERT_TRUE(main().menus->mnuClose->isEnabled());
    main().menus->mnuClose->trigger();

    loadPages({30, 31});
    pressProfile();

    expectFiledAsNewDocument(imported, original.mid(0, 2));
}

TEST_F(RoadOdmaProfile, ARefusedSaveFilesNothingAndKeepsEveryPage)
{
    startOdmaJob("MHODMA");
    loadPages({10, 11, 12, 13});
    Odma::OdmaStore::setFailingCall(QStringLiteral("ODMSaveDoc"));

    pressProfile();

    EXPECT_TRUE(store.documents(QStringLiteral("MHODMA")).isEmpty()) << "the new document was never saved";
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_EQ(completedRows(), 0);
    EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(u' ').toStdString();
    EXPECT_TRUE(store.openWorkingFiles().isEmpty());
}

// An imported document whose pages all went (Delete Pages of every page, Delete Blank Pages
// that leaves none) is no longer in the window: the next, unrelated document profiled goes in
// as a new document and the imported one keeps its one version.
struct EmptyingCommand
{
    const char* name;
    QAction* (*item)(Main_Form&);
};

void PrintTo(const EmptyingCommand& c, std::ostream* os)
{
    *os << c.name;
}

class RoadOdmaEmptied : public RoadOdmaProfile, public testing::WithParamInterface<EmptyingCommand>
{
};

TEST_P(RoadOdmaEmptied, TheNextDocumentProfiledIsNotSavedBackOverTheImportedOne)
{
    QString imported, error;
    const QString pages = files.file(QStringLiteral("library.tif"));
    writeWhitePages(pages, 2);
    ASSERT_TRUE(store.addDocument(QStringLiteral("MHODMA"), QStringLiteral("Contract"), pages, &imported, &error))
        << error.toStdString();
    startOdmaJob("MHODMA", "PctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100");
    const QString blank = files.file(QStringLiteral("blank.tif"));
    writeWhitePages(blank, 2);
    main().gxLoadImageFile(blank, QString(), 1, false, false);
    ASSERT_TRUE(main().isDocumentLoaded());
    pick = QStringLiteral("Contract");
    main().menus->mnuImport->trigger();
    ASSERT_EQ(Startup().LastODMADocID, imported) << prompts().join(u'|').toStdString();
    ASSERT_EQ(TiffTestFiles::fingerprints(workingFile()).size(), 4);

    QAction* command = GetParam().item(main());
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    ASSERT_FALSE(main().isDocumentLoaded()) << prompts().join(u'|').toStdString();

    loadPages({30, 31});
    pressProfile();

    expectFiledAsNewDocument(imported, original.mid(0, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RoadOdmaEmptied,
    testing::Values(EmptyingCommand{"DeletePages", [](Main_Form& m) { return m.menus->mnuDeletePages; }},
                    EmptyingCommand{"DeleteBlankPages", [](Main_Form& m) { return m.menus->mnuDeleteBlankPages; }}),
    [](const testing::TestParamInfo<EmptyingCommand>& info) { return std::string(info.param.name); });

// Saved with the batch interface, the working document becomes the saved file, a document of
// its own: profiling it does not save back over the document imported before the save.
TEST_F(RoadOdmaProfile, AfterABatchSaveTheSavedDocumentIsNotSavedBackOverTheImportedOne)
{
    QString imported;
    ASSERT_NO_FATAL_FAILURE(importContract(&imported));
    ASSERT_TRUE(RequireUserSettings().UseBatchScanningInterface());
    const QList<QByteArray> working = TiffTestFiles::fingerprints(workingFile());

    saveTarget = output.file(QStringLiteral("saved.tif"));
    ASSERT_TRUE(main().menus->mnuSaveImage->isEnabled());
    main().menus->mnuSaveImage->trigger();
    ASSERT_EQ(main().doc.mcOriginalFileName, saveTarget) << prompts().join(u'|').toStdString();
    ASSERT_TRUE(main().isDocumentLoaded());

    pressProfile();

    expectFiledAsNewDocument(imported, working.mid(0, 2));
}
