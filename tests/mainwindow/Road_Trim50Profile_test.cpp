// Profiling into TRIM Context as the operator walks it: the program started on the shipped
// settings with a job of their own whose integration type is TRIM50 (database 45 of a store
// of the SDK stand-in), a document of two pages, and the main window's Profile command. The
// "Profile into TRIM Context" dialog is filled through its controls; the store then holds the
// new record with its title, container, use value and the document, and the work audit has
// the document's row. A dialog the operator cancels files nothing.

#include "foundation/Trap.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/dms/TRIM50_Form.h"
#include "forms/dms/TrimClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "support/AuditRows.h"
#include "support/TrimDialogAnswers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using TrimContext::TrimContextStore;

namespace {

const QString kProfileDb = QStringLiteral("45");

class RoadTrim50Profile : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        TrimContextStore::setFailingCall(QString());
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(kProfileDb, QStringLiteral("Records"), &error)) << error.toStdString();
        store.addRecordType(kProfileDb, QStringLiteral("Document"));
        store.addRecordType(kProfileDb, QStringLiteral("Letter"));
        store.addFieldDefinition(kProfileDb, QStringLiteral("Batch"), QStringLiteral("String"));
        TrimContext::NewRecord box;
        box.recordType = QStringLiteral("Document");
        box.title = QStringLiteral("Correspondence 2026");
        box.number = QStringLiteral("C/2026");
        container = store.addRecord(kProfileDb, box, &error);
        ASSERT_GT(container, 0) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        TrimContextStore::setFailingCall(QString());
        DropResult(TRIM_Code::DisconnectFromTRIM(), "a connection a refused call left may not close cleanly; the next run starts afresh");
        Startup().ConnectedTRIMDatabase.clear();
        EXPECT_TRUE(TrimContextStore::unconfigure());
        ShippedProfileTestBase::TearDown();
    }
    int answerModal(QWidget& window) override
    {
        if (auto* form = qobject_cast<TRIM50_Form*>(&window)) {
            ++dialogs;
            if (fill) fill(*form);
            return form->result();
        }
        if (auto* list = qobject_cast<TrimPickOne_Dialog*>(&window)) {
            TrimDialogAnswers::cancel(*list);
            return list->result();
        }
        return 0;
    }
    // The operator's job: each document filed into TRIM Context as a new record of type Letter.
    void startTrimJob()
    {
        startWithJob(QByteArray(), "TRIM Filing",
                     "IntegrationType=\"TRIM50\"\r\nTRIMDatabase=\"45\"\r\nTRIMDefaultRecordType=\"Letter\"\r\n"
                     "TRIMRecordType=\"Inwards\"\r\nUpdateAuditDatabase=True");
    }
    QList<TrimContext::StoredRecord> filed() const
    {
        QList<TrimContext::StoredRecord> records;
        for (const TrimContext::StoredRecord& r : store.records(kProfileDb))
            if (r.uri != container) records << r;
        return records;
    }

    // The profile the operator types: a title naming the container, the container C/2026, and
    // a use value into the field Batch; then OK.
    static void typeTheProfile(TRIM50_Form& f)
    {
        f.Default_Title_TextBox->setText(QStringLiteral("Letter in <<CONTAINER>>"));
        f.Default_Container_TextBox->setText(QStringLiteral("C/2026"));
        f.UseValue_Textbox->setText(QStringLiteral("<<RECORD_TYPE>> mail"));
        f.InField_Textbox->setText(QStringLiteral("Batch"));
        f.btnOK->click();
    }

    TempFolder trimFolder;
    TrimContextStore store{trimFolder.file(QStringLiteral("store"))};
    int32_t container = 0;
    int dialogs = 0;
    std::function<void(TRIM50_Form&)> fill;
};

} // namespace

TEST_F(RoadTrim50Profile, TheDocumentIsFiledAsANewRecordWithTheProfileTyped)
{
    startTrimJob();
    loadPages({11, 12});
    const int auditBefore = int(completedWorkRows().size());
    fill = typeTheProfile;

    pressProfile();

    EXPECT_EQ(dialogs, 1);
    const QList<TrimContext::StoredRecord> records = filed();
    ASSERT_EQ(records.size(), 1) << prompts().join(u'|').toStdString();
    const TrimContext::StoredRecord& r = records[0];
    EXPECT_EQ(r.title, QStringLiteral("Letter in C/2026"));
    EXPECT_EQ(r.recordType, QStringLiteral("Letter"));
    EXPECT_EQ(r.containerUri, container);
    EXPECT_EQ(r.field(QStringLiteral("Batch")).toString(), QStringLiteral("Inwards mail"));
    ASSERT_EQ(r.revisions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(r.revisions[0]), original) << "the document's pages as they were";
    EXPECT_EQ(Profiling().SavedRecordNumber, r.number);
    EXPECT_EQ(Profiling().SavedRecordUri, QString::number(r.uri));
    // The job keeps the profile typed for its next document.
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIM50DefaultContainer(), QStringLiteral("C/2026"));
    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), auditBefore + 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("Other_Destination")).toString(), QStringLiteral("TRIM50"));
    EXPECT_FALSE(main().isDocumentLoaded()) << "the whole document went";
}

TEST_F(RoadTrim50Profile, ACancelledDialogFilesNothing)
{
    startTrimJob();
    loadPages({11, 12});
    fill = [](TRIM50_Form& f) { f.cmdCancel->click(); };

    pressProfile();

    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(filed().isEmpty());
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
}

// Every call of the SDK refused in turn: filed, the record holds its title, container, use
// value and pages exactly as a clean profile files them; not filed, the store is as it was
// and the document keeps its pages.
TEST_F(RoadTrim50Profile, EachCallRefusedInTurnFilesTheWholeRecordOrNothing)
{
    startTrimJob();
    fill = typeTheProfile;
    RefusalSweep::Road road;
    road.name = "TRIM Context profile";
    road.storeFolders = {trimFolder.file(QStringLiteral("store"))};
    road.reset = [] {
        DropResult(TRIM_Code::DisconnectFromTRIM(), "a connection a refused call left may not close cleanly; the next run starts afresh");
        Startup().ConnectedTRIMDatabase.clear();
    };
    road.run = [this] { return profileAfresh({11, 12}); };
    road.checkStored = [this](const QStringList&) {
        const QList<TrimContext::StoredRecord> records = filed();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].title, QStringLiteral("Letter in C/2026"));
        EXPECT_EQ(records[0].containerUri, container);
        EXPECT_EQ(records[0].field(QStringLiteral("Batch")).toString(), QStringLiteral("Inwards mail"));
        ASSERT_EQ(records[0].revisions.size(), 1);
        EXPECT_EQ(TiffTestFiles::fingerprints(records[0].revisions[0]), original);
    };
    EXPECT_GT(RefusalSweep::Sweep(road).failedRows, 0);
}
