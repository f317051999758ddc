// Profiling into DocuShare as the operator walks it: the program started on the shipped
// settings with a job of their own whose integration type is DOCUSHARE (a store of the
// client stand-in with the server the job logs on to and a collection "Invoices"), a
// document of two pages, and the main window's Profile command. The "Profile Into DocuShare"
// dialog is filled through its controls (the collection chosen in the client's chooser);
// the store then holds the new document with its
// properties and pages, and the work audit has the document's row. A dialog the operator
// cancels files nothing and the document keeps its pages.

#include "connectors/docushare/Docushare_Code.h"
#include "forms/dms/DocuShareClientWindows.h"
#include "forms/dms/Docushare30_Form.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/dms/docushare/DocuShareStore.h"
#include "support/AuditRows.h"
#include "support/DocuShareClientAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using DocuShare::DocuShareStore;

namespace {

const QString kAddress = QStringLiteral("http://docs.example/");

class RoadDocuShareProfile : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        DocuShareStore::setFailingCall(QString());
        Docushare_Code::ResetConnection();
        ASSERT_TRUE(store.create()) << store.lastError().toStdString();
        ASSERT_TRUE(store.addServer(kAddress));
        ASSERT_TRUE(store.addUser(kAddress, QStringLiteral("clerk"), QStringLiteral("s3cret")));
        invoices = store.addCollection(kAddress, QStringLiteral("Invoices"));
        ASSERT_GT(invoices, 0);
        year = store.addCollection(kAddress, QStringLiteral("2026"), invoices);
        ASSERT_GT(year, 0);
        ASSERT_TRUE(store.makeCurrent()) << store.lastError().toStdString();
    }
    void TearDown() override
    {
        DocuShareStore::setFailingCall(QString());
        Docushare_Code::ResetConnection();
        EXPECT_TRUE(DocuShareStore::unconfigure());
        ShippedProfileTestBase::TearDown();
    }
    int answerModal(QWidget& window) override
    {
        if (auto* form = qobject_cast<Docushare30_Form*>(&window)) {
            ++dialogs;
            if (fill) fill(*form);
            return form->result();
        }
        if (auto* chooser = qobject_cast<DocuShareCollectionChooser_Dialog*>(&window)) {
            if (!DocuShareClientAnswers::choose(*chooser, chosenCollection)) DocuShareClientAnswers::cancel(*chooser);
            return chooser->result();
        }
        return 0;
    }
    // The operator's job: each document goes into DocuShare through the profile dialog, with
    // one custom property "Batch" of their own.
    void startDocuShareJob()
    {
        startWithJob(QByteArray(), "DocuShare Filing",
                     "IntegrationType=\"DOCUSHARE\"\r\nDocuShareServerUrl=\"" + kAddress.toUtf8() +
                         "\"\r\nDocuShareUser=\"clerk\"\r\nUpdateAuditDatabase=True");
        // The password as the job window stores it (scrambled in the settings file).
        JobSettings_Class& job = *RequireSettings().CurrentJob();
        job.setDocuSharePassword(QStringLiteral("s3cret"));
        job.setDocushareCustomName(QStringLiteral("Batch"), 0);
        job.setDocushareCustomType(QStringLiteral("Integer"), 0);
    }
    QList<DocuShare::StoredItem> filed() const
    {
        QList<DocuShare::StoredItem> documents;
        for (const DocuShare::StoredItem& item : store.children(kAddress, year))
            if (!item.isCollection()) documents << item;
        return documents;
    }

    TempFolder dsFolder;
    DocuShareStore store{dsFolder.file(QStringLiteral("store"))};
    int32_t invoices = 0;
    int32_t year = 0; // "2026" inside "Invoices"
    int dialogs = 0;
    std::function<void(Docushare30_Form&)> fill;
    // What the operator chooses in the client's collection chooser.
    QStringList chosenCollection;
};

} // namespace

TEST_F(RoadDocuShareProfile, TheDocumentIsUploadedAsANewDocumentWithThePropertiesTyped)
{
    startDocuShareJob();
    loadPages({11, 12});
    const int auditBefore = int(completedWorkRows().size());
    QString offeredTitle;
    chosenCollection = {QStringLiteral("Invoices"), QStringLiteral("2026")};
    fill = [&](Docushare30_Form& f) {
        offeredTitle = f.txtTitle->text();
        EXPECT_TRUE(f.txtCollection->text().isEmpty()) << "nothing browsed yet";
        f.CmdBrowseCollection->click();
        f.chkReuseCollection->setChecked(true);
        QTest::keyClicks(f.txtTitle, QStringLiteral(" March"));
        QTest::keyClicks(f.txtAuthor, QStringLiteral("Clerk One"));
        f.chkReuseAuthor->setChecked(true);
        QTest::keyClicks(f.txtKeywords, QStringLiteral("supplier"));
        f.cmbCustomValue[0]->setEditText(QStringLiteral("417"));
        f.cmdProfile->click();
    };

    pressProfile();

    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    const QList<DocuShare::StoredItem> documents = filed();
    ASSERT_EQ(documents.size(), 1) << prompts().join(u'|').toStdString();
    const DocuShare::StoredItem& d = documents[0];
    EXPECT_EQ(d.title, offeredTitle + QStringLiteral(" March"));
    EXPECT_EQ(d.author, QStringLiteral("Clerk One"));
    EXPECT_EQ(d.keywords, QStringLiteral("supplier"));
    EXPECT_EQ(d.property(QStringLiteral("Batch")), QVariant(417));
    ASSERT_EQ(d.versions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(d.versions[0].file), original)
        << "the document's pages as they were";
    // The job keeps what was marked for reuse for its next document.
    EXPECT_EQ(RequireSettings().CurrentJob()->DocushareCollection(),
              QStringLiteral("2026 -cf ") + QString::number(year));
    EXPECT_TRUE(RequireSettings().CurrentJob()->ReuseDocushareAuthor());
    EXPECT_EQ(RequireSettings().CurrentJob()->DocushareAuthor(), QStringLiteral("Clerk One"));
    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), auditBefore + 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("Other_Destination")).toString(), QStringLiteral("DOCUSHARE"));
    EXPECT_FALSE(main().isDocumentLoaded()) << "the whole document went";
}

TEST_F(RoadDocuShareProfile, ACancelledDialogFilesNothingAndKeepsThePages)
{
    startDocuShareJob();
    loadPages({11, 12});
    fill = [](Docushare30_Form& f) { f.cmdCancel->click(); };

    pressProfile();

    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(filed().isEmpty());
    EXPECT_TRUE(store.storedFiles().isEmpty());
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
}

TEST_F(RoadDocuShareProfile, TheDialogsPagingKeysMoveTheMainWindowsDocument)
{
    startDocuShareJob();
    loadPages({11, 12, 13});
    QList<int32_t> viewed;
    fill = [&](Docushare30_Form& f) {
        QTest::keyClick(&f, Qt::Key_End);
        viewed << main().doc.mnViewedPage;
        QTest::keyClick(&f, Qt::Key_PageUp);
        viewed << main().doc.mnViewedPage;
        QTest::keyClick(&f, Qt::Key_Home);
        viewed << main().doc.mnViewedPage;
        f.cmdCancel->click();
    };

    pressProfile();

    EXPECT_EQ(viewed, (QList<int32_t>{3, 2, 1}));
}

TEST_F(RoadDocuShareProfile, ARefusedPropertyFilesNothingAndKeepsThePages)
{
    // The server refuses the custom property, or the save of the properties: the document is
    // not sent without its "Batch", the dialog does not end "Uploaded", and the operator still
    // has the pages to profile again.
    startDocuShareJob();
    loadPages({11, 12});
    const int auditBefore = int(completedWorkRows().size());
    chosenCollection = {QStringLiteral("Invoices"), QStringLiteral("2026")};
    fill = [&](Docushare30_Form& f) {
        f.CmdBrowseCollection->click();
        f.cmbCustomValue[0]->setEditText(QStringLiteral("417"));
        f.cmdProfile->click();
    };
    for (const char* call : {"setCustomProp", "DSSaveProps"}) {
        SCOPED_TRACE(call);
        const qsizetype before = prompts().size();
        const int dialogsBefore = dialogs;
        DocuShareStore::setFailingCall(QString::fromLatin1(call));

        pressProfile();
        DocuShareStore::setFailingCall(QString());

        EXPECT_EQ(dialogs, dialogsBefore + 1);
        EXPECT_TRUE(prompts().mid(before).contains(QStringLiteral("Invalid Custom Property!")))
            << prompts().mid(before).join(u'|').toStdString();
        EXPECT_TRUE(filed().isEmpty());
        EXPECT_TRUE(store.storedFiles().isEmpty());
        EXPECT_EQ(int(completedWorkRows().size()), auditBefore);
        ASSERT_TRUE(main().isDocumentLoaded());
        EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    }
}

// Every call of the client refused in turn: filed, the document holds its title, author,
// keywords, custom property, collection and pages exactly as a clean profile files them; not
// filed, the store is as it was and the document keeps its pages.
TEST_F(RoadDocuShareProfile, EachCallRefusedInTurnFilesTheWholeDocumentOrNothing)
{
    startDocuShareJob();
    chosenCollection = {QStringLiteral("Invoices"), QStringLiteral("2026")};
    fill = [&](Docushare30_Form& f) {
        f.CmdBrowseCollection->click();
        f.txtTitle->setText(QStringLiteral("Invoice March"));
        f.txtAuthor->setText(QStringLiteral("Clerk One"));
        f.txtKeywords->setText(QStringLiteral("supplier"));
        f.cmbCustomValue[0]->setEditText(QStringLiteral("417"));
        f.cmdProfile->click();
    };
    RefusalSweep::Road road;
    road.name = "DocuShare profile";
    road.storeFolders = {dsFolder.file(QStringLiteral("store"))};
    road.volatileTables = {QStringLiteral("servers")}; // the next handle to give
    road.reset = [] { Docushare_Code::ResetConnection(); };
    road.run = [this] { return profileAfresh({11, 12}); };
    road.checkStored = [this](const QStringList&) {
        const QList<DocuShare::StoredItem> documents = filed();
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0].title, QStringLiteral("Invoice March"));
        EXPECT_EQ(documents[0].author, QStringLiteral("Clerk One"));
        EXPECT_EQ(documents[0].property(QStringLiteral("Batch")), QVariant(int32_t(417)));
        ASSERT_FALSE(documents[0].versions.isEmpty());
    };
    EXPECT_GT(RefusalSweep::Sweep(road).failedRows, 0);
}
