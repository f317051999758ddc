// Profiling into TRIM 4.3 as the operator walks it: the program started on the shipped
// settings with a job of its own that files into TRIM 4.3 ("TRIM43"), a document of four
// pages split every two, and the main window's Profile command. TRIM_Form is filled through
// its controls (record type and container through the server's pickers, a title template);
// the server's store then holds the first two pages as a new record, the working document
// keeps the other two, and the work audit has the document's row. A record whose OCR
// rendition fails is still filed, so its pages are not profiled a second time; a cancelled
// dialog files nothing and keeps every page.

#include "audit/Audit_Code_Database.h"
#include "forms/dms/TRIM_Form.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/db/DbConnection.h"
#include "platform/dms/trim43/Trim43Store.h"
#include "support/Trim43WindowAnswers.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString kRoadTrimPassword = QStringLiteral("Profile-Secret-43");

class RoadTrim43Profile : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(QStringLiteral("45"), &error)) << error.toStdString();
        ASSERT_TRUE(store.addUser(QStringLiteral("45"), QStringLiteral("clerk"), kRoadTrimPassword, &error));
        ASSERT_TRUE(
            store.addRecordType(QStringLiteral("45"), QStringLiteral("Correspondence"), nullptr, &error));
        Trim43::NewRecord container;
        container.database = QStringLiteral("45");
        container.recordType = QStringLiteral("File");
        container.title = QStringLiteral("Letters 2026");
        ASSERT_TRUE(store.addRecord(container, &containerUri, &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        Trim43::Trim43Store::setFailingCall(QString());
        Trim43::SetClientWindows(nullptr);
        ShippedProfileTestBase::TearDown();
    }
    // The operator's job: documents of two pages, named automatically, filed into TRIM 4.3
    // with the job's TRIM login.
    void startTrimJob(const QByteArray& extraKeys = QByteArray())
    {
        startWithJob(QByteArray(), "TRIM Filing",
                     "IntegrationType=\"TRIM43\"\r\nDefOutputDirectory=\"" + output.path().toUtf8() +
                         "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
                         "UseAutoNaming=True\r\nMultiPage=True\r\nUpdateAuditDatabase=True\r\n"
                         "TRIMLogin=\"clerk\"\r\nTRIMDatabase=\"45\"\r\nTRIMConfirmCheck=False\r\n"
                         "TRIMNotesAttribute=\"Notes\"" +
                         extraKeys);
        if (HasFatalFailure()) return;
        RequireSettings().CurrentJob()->setTRIMPassword(kRoadTrimPassword);
    }
    QString containerNumber()
    {
        Trim43::StoredRecord record;
        EXPECT_TRUE(store.record(containerUri, &record));
        return record.number;
    }
    int completedRows()
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        EXPECT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset r =
            c.query(QStringLiteral("select count(*) from Completed_Work where Other_Destination = ?"),
                    {QStringLiteral("TRIM43")});
        return r.isNull() ? -1 : r.row(0)[0].toInt();
    }
    // The records filed (every record but the container).
    QList<Trim43::StoredRecord> filed()
    {
        QList<Trim43::StoredRecord> records = store.records();
        records.removeIf([&](const Trim43::StoredRecord& r) { return r.uri == containerUri; });
        return records;
    }

    // The record type and container chosen through the server's pickers, and a title naming
    // the container.
    void chooseTypeAndContainer(Trim43WindowAnswers& answers, TRIM_Form& form)
    {
        answers.recordType(QStringLiteral("Correspondence"));
        form.btnSelectRecordType->click();
        answers.search(QStringLiteral("letters"));
        answers.pick(containerNumber());
        form.btnSelectContainer->click();
        form.Default_Title_TextBox->setText(QStringLiteral("Letter in <<CONTAINER>>"));
    }

    TempFolder storeFolder;
    TempFolder output;
    Trim43::Trim43Store store{storeFolder.file(QStringLiteral("trim43"))};
    int32_t containerUri = 0;
};

} // namespace

TEST_F(RoadTrim43Profile, TheRecordHoldsTheProfiledDocumentAndTheAuditHasItsRow)
{
    startTrimJob();
    loadPages({10, 11, 12, 13});
    Trim43WindowAnswers answers;
    int dialogs = 0;
    answers.on<TRIM_Form>([&](TRIM_Form& form) {
        ++dialogs;
        chooseTypeAndContainer(answers, form);
        form.btnOK->click();
    });

    pressProfile();

    EXPECT_EQ(dialogs, 1);
    const QList<Trim43::StoredRecord> records = filed();
    ASSERT_EQ(records.size(), 1) << prompts().join(u'|').toStdString();
    const Trim43::StoredRecord& record = records[0];
    EXPECT_EQ(record.recordType, QStringLiteral("Correspondence"));
    EXPECT_EQ(record.title, QStringLiteral("Letter in ") + containerNumber());
    EXPECT_EQ(record.containerUri, containerUri);
    EXPECT_EQ(record.notes, QStringLiteral("''Document_Profiled_By_Velmora\r\n\r\n"));
    ASSERT_EQ(record.revisions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(record.revisions[0]), original.mid(0, 2));
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2));
    EXPECT_EQ(completedRows(), 1);
    // The job remembers the dialog's choices for the next document.
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIMContainerUri(), QString::number(containerUri));
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIMRecordType(), QStringLiteral("Correspondence"));
}

// The record is filed when its OCR rendition fails: profiling counts the document as filed
// (its pages leave the working document and the audit has its row), so a second Profile
// does not file the same pages again; the operator is told the rendition is missing.
TEST_F(RoadTrim43Profile, AFailedRenditionStillCountsTheDocumentAsFiled)
{
    startTrimJob("\r\nTRIMUseOCRFile=True");
    loadPages({10, 11, 12, 13});
    Startup().OCRTextAvailable = true;
    Trim43WindowAnswers answers;
    answers.on<TRIM_Form>([&](TRIM_Form& form) {
        answers.recordType(QStringLiteral("Correspondence"));
        form.btnSelectRecordType->click();
        form.btnOK->click();
    });

    pressProfile();

    const QList<Trim43::StoredRecord> records = filed();
    ASSERT_EQ(records.size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(records[0].revisions.value(0)), original.mid(0, 2));
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2));
    EXPECT_EQ(completedRows(), 1);
    QStringList warnings;
    for (const QString& prompt : prompts())
        if (prompt.contains(QStringLiteral("the OCR rendition was not attached"))) warnings << prompt;
    ASSERT_EQ(warnings.size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(warnings[0].contains(records[0].number)) << warnings[0].toStdString();
}

TEST_F(RoadTrim43Profile, ACancelledDialogFilesNothingAndKeepsEveryPage)
{
    startTrimJob();
    loadPages({10, 11, 12, 13});
    Trim43WindowAnswers answers;
    answers.on<TRIM_Form>([&](TRIM_Form& form) {
        form.Default_Title_TextBox->setText(QStringLiteral("Typed before cancelling"));
        form.cmdCancel->click();
    });

    pressProfile();

    EXPECT_TRUE(filed().isEmpty());
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_EQ(completedRows(), 0);
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIMDefaultTitle(), QStringLiteral("Typed before cancelling"));
    EXPECT_TRUE(main().menus->mnuProfile->isEnabled());
}

// Every call of the server refused in turn: filed, the record holds its type, title,
// container, notes and pages exactly as a clean profile files them; not filed, the store is
// as it was and the document keeps its pages.
TEST_F(RoadTrim43Profile, EachCallRefusedInTurnFilesTheWholeRecordOrNothing)
{
    startTrimJob();
    Trim43WindowAnswers answers;
    answers.on<TRIM_Form>([&](TRIM_Form& form) {
        chooseTypeAndContainer(answers, form);
        // An operator whose pickers could not fill the record type or container (the server
        // refused them) sees the box empty and cancels, as a refused search leaves it.
        const bool chosen = !form.RecordTypeTB->text().isEmpty() && !form.Container_Textbox->text().isEmpty();
        (chosen ? form.btnOK : form.cmdCancel)->click();
    });
    RefusalSweep::Road road;
    road.name = "TRIM 4.3 profile";
    road.storeFolders = {storeFolder.file(QStringLiteral("trim43"))};
    road.reset = [] {};
    road.run = [this] { return profileAfresh({10, 11}); };
    road.checkStored = [this](const QStringList&) {
        const QList<Trim43::StoredRecord> records = filed();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].recordType, QStringLiteral("Correspondence"));
        EXPECT_EQ(records[0].title, QStringLiteral("Letter in ") + containerNumber());
        EXPECT_EQ(records[0].containerUri, containerUri);
        ASSERT_EQ(records[0].revisions.size(), 1);
        EXPECT_EQ(TiffTestFiles::fingerprints(records[0].revisions[0]), original);
    };
    EXPECT_GT(RefusalSweep::Sweep(road).failedRows, 0);
}
