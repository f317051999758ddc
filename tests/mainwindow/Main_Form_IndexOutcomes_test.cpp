// The ends of indexing from the operator's start: a ZDX job on a fresh data folder, a
// batch of one-page documents loaded and F4 pressed; the panel stops on the first document
// and the operator keys values and presses Submit, Route, Delete or Halt.

#include "audit/Audit_Code_Database.h"
#include "connectors/common/UploadGlobals.h"
#include "forms/Print_Dialog.h"
#include "forms/SendEmail_Form.h"
#include "forms/ZDX_RouteTo_Form.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/Scrambler.h"
#include "foundation/StartupGlobals.h"
#include "foundation/ZoneRect.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "support/AuditRows.h"
#include "support/PostgresServer.h"
#include "support/ProfileWindowTestBase.h"
#include "support/SmtpTestServer.h"
#include "support/SmtpUserSettings.h"
#include "support/StateWait.h"
#include "upload/Email_Code.h"
#include "zdx/entry/IndexPanel.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

class IndexOutcomeWindowTest : public ProfileWindowTestBase
{
protected:
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }

    // A ZDX job "Scan" that splits the working document into one-page documents, with the
    // current ZDX "Forms" of three keyed fields (the first mandatory) writing a combined
    // index file.
    // moreSettings: further sections of the settings file.
    ZDX_Class& useZdxBatchJob(const QByteArray& jobKeys = QByteArray(),
                              const QByteArray& moreSettings = QByteArray())
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n" + moreSettings,
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                        "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=1\r\n" +
                        jobKeys);
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setSuppressZDXMessages(true);
        const char* names[] = {"Invoice No", "Amount", "Name"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            z.Fields().item_index(i)->setName(QString::fromLatin1(names[i]));
        }
        z.Fields().item_index(0)->setIsMandatory(true);
        return z;
    }

    void startBatch(int documents)
    {
        loadBilevel(QStringLiteral("batch.tif"), seeds(documents));
        ASSERT_TRUE(form->isDocumentLoaded());
        pressProfile();
        ASSERT_TRUE(panelOpen());
    }
    bool panelOpen() const { return form->fraZDX->isVisibleTo(form.get()); }
    IndexPanel& panel() { return *form->indexPanel; }
    // The operator keys the values of the document in hand.
    void key(const QStringList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            form->setFieldValue(i, values[i]);
    }

    // Every file below out (relative paths), sorted.
    QStringList outputFiles() const
    {
        QStringList files;
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(out).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    QStringList filesEnding(const QString& suffix) const
    {
        QStringList found;
        for (const QString& f : outputFiles())
            if (f.endsWith(suffix, Qt::CaseInsensitive)) found << f;
        return found;
    }
    QByteArray readOut(const QString& relative) const
    {
        QFile f(QDir(out).filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int answerModal(QWidget& window) override
    {
        if (auto* route = qobject_cast<ZDX_RouteTo_Form*>(&window); route && !routeTo.isEmpty()) {
            const auto items = route->Job_ListBox->findItems(routeTo, Qt::MatchExactly);
            if (items.isEmpty()) return int(QDialog::Rejected);
            route->Job_ListBox->setCurrentItem(items.first());
            route->Route_Button->click();
            return int(QDialog::Accepted);
        }
        return printAnswer ? printAnswer(window) : int(QDialog::Rejected);
    }
    QString routeTo;
    std::function<int(QWidget&)> printAnswer;
    // Pages of the working document still in the window.
    int workingPages() const
    {
        return form->isDocumentLoaded() ? ImageFiles::pageCount(RequireUserSettings().TempFilePath(0)) : 0;
    }
};

TEST_F(IndexOutcomeWindowTest, SubmitWritesEachDocumentWithItsIndexRecordAndMovesOn)
{
    ZDX_Class& z = useZdxBatchJob();
    ZDX_Field_Class& invoice = *z.Fields().item_index(0);
    invoice.setPrefixCharacters(QStringLiteral("INV-"));
    invoice.setCharactersToRemove(QStringLiteral("-"));
    invoice.setUseFieldinPDFKeyword(true);
    z.Fields().item_index(2)->setUseFieldinPDFKeyword(true);
    startBatch(3);
    ASSERT_EQ(workingPages(), 3);

    key({QStringLiteral("123"), QStringLiteral("12.50"), QStringLiteral("Smith \"Jr\"")});
    panel().Submit_Button->click();
    // The first document is out with its record; the panel stands on the next one.
    ASSERT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1) << outputFiles().join(u' ').toStdString();
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(workingPages(), 2);
    EXPECT_EQ(invoice.ZDXValue(), QStringLiteral("123"));
    EXPECT_TRUE(panel().Submit_Button->isEnabled());

    key({QStringLiteral("456"), QStringLiteral("7"), QStringLiteral("Jones")});
    panel().Submit_Button->click();
    key({QStringLiteral("789"), QStringLiteral("8"), QStringLiteral("Brown")});
    panel().Submit_Button->click();

    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 3) << outputFiles().join(u' ').toStdString();
    const QStringList index = filesEnding(QStringLiteral(".txt"));
    // One index file per document, beside it.
    ASSERT_EQ(index.size(), 3) << outputFiles().join(u' ').toStdString();
    QByteArray records;
    for (const QString& f : index) {
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(f.chopped(4) + QStringLiteral(".tif"))))
            << f.toStdString();
        records += readOut(f);
    }
    EXPECT_EQ(records.count("\r\n"), 3) << records.toStdString();
    EXPECT_TRUE(records.contains("\"INV123\",\"12.50\",\"Smith \"\"Jr\"\"\"")) << records.toStdString();
    EXPECT_TRUE(records.contains("\"INV456\",\"7\",\"Jones\"")) << records.toStdString();
    EXPECT_TRUE(records.contains("\"INV789\",\"8\",\"Brown\"")) << records.toStdString();
    // Every document went out: nothing is left in the window.
    EXPECT_FALSE(form->isDocumentLoaded());
}

// A job that names an upload type sends each submitted document's index file through the
// Upload Admin window, loaded but never shown.
TEST_F(IndexOutcomeWindowTest, SubmitHandsTheIndexFileToTheJobsUploadType)
{
    UploadState() = UploadGlobals{};
    const QString archive = QDir(out).filePath(QStringLiteral("../archive"));
    useZdxBatchJob(
        "UploadName=\"Arch\"\r\n",
        "\r\n[Upload]\r\nUploadNames=\"Arch\"\r\n\r\n[Upload_Arch]\r\nEDRMSTab=\"Velmora Archiver\"\r\n"
        "InputFieldNumber0=1\r\nVelmArchiveDiscPath=\"" +
            archive.toUtf8() + "\"\r\n");
    startBatch(1);
    key({QStringLiteral("123"), QStringLiteral("12.50"), QStringLiteral("Smith")});
    panel().Submit_Button->click();
    EXPECT_EQ(RequireUserSettings().LastUploadName(), QStringLiteral("Arch")) << "the run's type was chosen";
    const QString index = UploadState().UploadInputFile;
    EXPECT_TRUE(index.endsWith(QStringLiteral(".txt"))) << index.toStdString();
    EXPECT_EQ(QFileInfo(index).absolutePath(), QFileInfo(out).absoluteFilePath()) << index.toStdString();
    EXPECT_FALSE(UploadState().DialogVisible) << "the window stays hidden";
}

TEST_F(IndexOutcomeWindowTest, SubmitWithAnEmptyMandatoryFieldStopsOnItAndOutputsNothing)
{
    useZdxBatchJob();
    startBatch(2);
    key({QString(), QStringLiteral("1"), QStringLiteral("x")});
    panel().ShowField(2);
    panel().Submit_Button->click();
    EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(u' ').toStdString();
    EXPECT_EQ(panel().PanelFieldIndex(), 0);
    EXPECT_TRUE(form->fraZDX->title().contains(QStringLiteral("(Mandatory field requires input!)")))
        << form->fraZDX->title().toStdString();
    EXPECT_FALSE(Profiling().DocumentIndexed);
    EXPECT_EQ(workingPages(), 2);
    // Keyed, the document goes.
    key({QStringLiteral("5")});
    panel().Submit_Button->click();
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1);
    EXPECT_EQ(workingPages(), 1);

    // The next document routed to the job "Other": it lands in that job's input folder.
    const QString otherInput = tmp.file(QStringLiteral("otherInput"));
    ASSERT_TRUE(RequireUserSettings().Jobs().AddNew(QStringLiteral("Other"), QString()));
    auto other = RequireUserSettings().Jobs().Item(QStringLiteral("Other"));
    ASSERT_TRUE(other);
    other->setDefInputDirectory(otherInput);
    ASSERT_TRUE(other->Save());
    routeTo = QStringLiteral("Other");
    panel().cmdRoute->click();
    const QDir routed(other->DefInputDirectory());
    const QStringList arrived = routed.entryList(QDir::Files);
    ASSERT_EQ(arrived.size(), 1) << routed.path().toStdString();
    EXPECT_EQ(ImageFiles::pageCount(routed.filePath(arrived[0])), 1);
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1);
}

TEST_F(IndexOutcomeWindowTest, AnOMRGroupWithTooManyHitsStopsSubmit)
{
    ZDX_Class& z = useZdxBatchJob();
    for (int i = 1; i < 3; ++i)
        z.Fields().item_index(i)->setUseZoneAsOMRZone(true);
    ASSERT_TRUE(z.OMRGroups().AddNew(-1, -1));
    ZDX_OMRGroup_Class& group = *z.OMRGroups().item_index(0);
    group.setGroupName(QStringLiteral("Pay"));
    group.setMembers({2, 3});
    group.setValidHits(QStringLiteral("1"));
    startBatch(1);
    key({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")});
    panel().Submit_Button->click();
    EXPECT_TRUE(outputFiles().isEmpty());
    EXPECT_EQ(panel().PanelFieldIndex(), 1);
    EXPECT_EQ(Indexing().FieldValidationMessage,
              QStringLiteral("A hit count of 2 is invalid for group Pay - valid hit counts are 1"));
    key({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")});
    panel().Submit_Button->click();
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1) << outputFiles().join(u' ').toStdString();
}

// Both members of the group "Pay" are passed over while the read field "Invoice No" is
// blank: two marks in the group then do not stop any of the outcomes, as
// they do not stop the panel's own check.
TEST_F(IndexOutcomeWindowTest, AnOMRGroupWhoseMembersAreAllIgnoredStopsNoOutcome)
{
    ZDX_Class& z = useZdxBatchJob("RetainDeletedImages=True\r\n");
    z.setRunFieldValidationFirst(true);
    ZDX_Field_Class& source = *z.Fields().item_index(0);
    source.setUseZoneAsOCRZone(true);
    source.setIsMandatory(false);
    for (int i = 1; i < 3; ++i) {
        ZDX_Field_Class& member = *z.Fields().item_index(i);
        member.setUseZoneAsOMRZone(true);
        member.setIgnoreBasedOnField(1);
        member.setIgnoreWhenFieldIsBlank(true);
    }
    ASSERT_TRUE(z.OMRGroups().AddNew(-1, -1));
    ZDX_OMRGroup_Class& group = *z.OMRGroups().item_index(0);
    group.setGroupName(QStringLiteral("Pay"));
    group.setMembers({2, 3});
    group.setValidHits(QStringLiteral("1"));
    const QString otherInput = tmp.file(QStringLiteral("otherInput"));
    ASSERT_TRUE(RequireUserSettings().Jobs().AddNew(QStringLiteral("Other"), QString()));
    auto other = RequireUserSettings().Jobs().Item(QStringLiteral("Other"));
    ASSERT_TRUE(other);
    other->setDefInputDirectory(otherInput);
    ASSERT_TRUE(other->Save());
    routeTo = QStringLiteral("Other");
    startBatch(3);
    const QStringList ignored{QString(), QStringLiteral("1"), QStringLiteral("1")};

    // The panel's own check of the group's last member passes.
    key(ignored);
    EXPECT_EQ(panel().CheckOMRGroupsEndingAtField(2), -1) << Indexing().FieldValidationMessage.toStdString();

    key(ignored);
    panel().Submit_Button->click();
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1)
        << Indexing().FieldValidationMessage.toStdString();
    EXPECT_EQ(workingPages(), 2);

    key(ignored);
    panel().cmdRoute->click();
    EXPECT_EQ(QDir(other->DefInputDirectory()).entryList(QDir::Files).size(), 1)
        << Indexing().FieldValidationMessage.toStdString();
    EXPECT_EQ(workingPages(), 1);

    key(ignored);
    boxes.queueAnswer(MsgBoxResult::Yes);
    panel().cmdDelete->click();
    EXPECT_FALSE(form->isDocumentLoaded()) << Indexing().FieldValidationMessage.toStdString();
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 2) << outputFiles().join(u' ').toStdString();
}

TEST_F(IndexOutcomeWindowTest, ZoneImagesGoBesideTheDocumentAndAFailedCaptureStopsSubmit)
{
    ZDX_Class& z = useZdxBatchJob();
    ZDX_Field_Class& image = *z.Fields().item_index(1);
    image.setUseZoneAsImage(true);
    image.setZoneImageOutputType(QStringLiteral("PNG"));
    image.SetZoneRect(ZoneRect{5000, 6000, 100, 200}); // beside the page
    startBatch(2);
    key({QStringLiteral("1"), QStringLiteral("2")});
    panel().Submit_Button->click();
    EXPECT_TRUE(prompts().contains(QStringLiteral("Failed to capture image of zone 2")));
    EXPECT_TRUE(outputFiles().isEmpty());
    EXPECT_EQ(workingPages(), 2);
    EXPECT_NE(Output().IndexOutcome, IndexOutcomeCode::Submit);

    image.SetZoneRect(ZoneRect{10, 60, 20, 50});
    panel().Submit_Button->click();
    const QStringList zones = filesEnding(QStringLiteral("_z2.png"));
    ASSERT_EQ(zones.size(), 1) << outputFiles().join(u' ').toStdString();
    QImage cut(QDir(out).filePath(zones[0]));
    EXPECT_EQ(cut.size(), QSize(50, 30));
    EXPECT_EQ(workingPages(), 1);
}

TEST_F(IndexOutcomeWindowTest, SequenceAndGlobalValuesCarryAcrossSubmittedDocuments)
{
    ZDX_Class& z = useZdxBatchJob();
    ZDX_Field_Class& perBatch = *z.Fields().item_index(1);
    perBatch.setFieldSequenceNumber(7);
    perBatch.setIncrementSequenceAfterBatch(true);
    ZDX_Field_Class& perDoc = *z.Fields().item_index(2);
    perDoc.setFieldSequenceNumber(1);
    perDoc.setIncrementSequenceAfterDoc(true);
    z.Fields().item_index(0)->setGlobalVariableNumber(1);
    startBatch(3);
    key({QStringLiteral("A")});
    panel().Submit_Button->click();
    key({QStringLiteral("B")});
    panel().Submit_Button->click();
    auto fields = root->CurrentZDX();
    EXPECT_EQ(fields->Fields().item_index(1)->FieldSequenceNumber(), 8);
    EXPECT_EQ(fields->Fields().item_index(2)->FieldSequenceNumber(), 3);
    ASSERT_GE(Indexing().GlobalFieldVariables.size(), 2);
    EXPECT_EQ(Indexing().GlobalFieldVariables[1], QStringLiteral("B"));
    EXPECT_EQ(workingPages(), 1);
}

TEST_F(IndexOutcomeWindowTest, TheSubmitTimerSubmits)
{
    useZdxBatchJob();
    startBatch(2);
    key({QStringLiteral("9")});
    QSignalSpy fired(form->Submit_Timer, &QTimer::timeout);
    form->Submit_Timer->start(100);
    ASSERT_TRUE(fired.wait(kStateWaitMs));
    EXPECT_FALSE(form->Submit_Timer->isActive());
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1);
    EXPECT_EQ(workingPages(), 1);
}

TEST_F(IndexOutcomeWindowTest, DeleteAskedNoKeepsEverythingAndYesKeepsTheDocumentInDeleted)
{
    useZdxBatchJob("RetainDeletedImages=True\r\n");
    startBatch(2);
    boxes.queueAnswer(MsgBoxResult::No);
    panel().cmdDelete->click();
    EXPECT_TRUE(prompts().contains(QStringLiteral("Are you sure you really want to delete this image?")));
    EXPECT_EQ(workingPages(), 2);
    EXPECT_TRUE(outputFiles().isEmpty());
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::None);

    // Yes: no validation first (the mandatory field is empty), the page is kept aside and
    // the panel goes on with the next document.
    boxes.queueAnswer(MsgBoxResult::Yes);
    panel().cmdDelete->click();
    EXPECT_EQ(workingPages(), 1);
    EXPECT_TRUE(panelOpen());
    const QStringList files = outputFiles();
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    EXPECT_TRUE(files[0].startsWith(QLatin1String("Deleted/"))) << files[0].toStdString();
    EXPECT_EQ(ImageFiles::pageCount(QDir(out).filePath(files[0])), 1);
}

TEST_F(IndexOutcomeWindowTest, RouteCancelledLosesNothingAndRouteChosenHandsTheDocumentOver)
{
    useZdxBatchJob();
    startBatch(2);
    // The route window cancelled (the test's modal answer): the document stays.
    panel().cmdRoute->click();
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::Route);
    EXPECT_EQ(Profiling().RouteReason, 0);
    EXPECT_EQ(workingPages(), 2);
    EXPECT_TRUE(panelOpen());
    EXPECT_FALSE(Profiling().DocumentIndexed);
    EXPECT_TRUE(panel().Submit_Button->isEnabled());
    EXPECT_TRUE(filesEnding(QStringLiteral(".tif")).isEmpty());
    // The document can still be submitted.
    key({QStringLiteral("1")});
    panel().Submit_Button->click();
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1);
    EXPECT_EQ(workingPages(), 1);

    // The next document routed to the job "Other": it lands in that job's input folder.
    const QString otherInput = tmp.file(QStringLiteral("otherInput"));
    ASSERT_TRUE(RequireUserSettings().Jobs().AddNew(QStringLiteral("Other"), QString()));
    auto other = RequireUserSettings().Jobs().Item(QStringLiteral("Other"));
    ASSERT_TRUE(other);
    other->setDefInputDirectory(otherInput);
    ASSERT_TRUE(other->Save());
    routeTo = QStringLiteral("Other");
    panel().cmdRoute->click();
    const QDir routed(other->DefInputDirectory());
    const QStringList arrived = routed.entryList(QDir::Files);
    ASSERT_EQ(arrived.size(), 1) << routed.path().toStdString();
    EXPECT_EQ(ImageFiles::pageCount(routed.filePath(arrived[0])), 1);
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1);
}

TEST_F(IndexOutcomeWindowTest, RouteWithValidationFirstStopsOnAnInvalidField)
{
    ZDX_Class& z = useZdxBatchJob();
    z.setRunFieldValidationFirst(true);
    startBatch(1);
    panel().cmdRoute->click();
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::None);
    EXPECT_EQ(Indexing().FieldValidationMessage, QStringLiteral("Mandatory field requires input!"));
    EXPECT_EQ(workingPages(), 1);
}

TEST_F(IndexOutcomeWindowTest, HaltClosesThePanelKeepingTheDocumentAndF4StartsAfresh)
{
    useZdxBatchJob();
    startBatch(2);
    key({QStringLiteral("123")});
    panel().Halt_Button->click();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::Halt);
    EXPECT_FALSE(Profiling().DocumentIndexed);
    EXPECT_EQ(workingPages(), 2);
    EXPECT_TRUE(outputFiles().isEmpty());
    EXPECT_FALSE(form->doc.IsBusy);
    // F4 opens the panel on the same document afresh.
    pressProfile();
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(form->FieldValue(0), QString());
    EXPECT_EQ(workingPages(), 2);
}

TEST_F(IndexOutcomeWindowTest, ClosingTheDocumentHaltsIndexing)
{
    useZdxBatchJob();
    startBatch(1);
    form->menus->mnuClose->trigger();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::Halt);
    EXPECT_FALSE(Profiling().DocumentIndexed);
    EXPECT_TRUE(outputFiles().isEmpty());
}

TEST_F(IndexOutcomeWindowTest, EmailRefusedWhileSmtpIsChosenButNotConfigured)
{
    useZdxBatchJob();
    RequireUserSettings().setUseSMTPEmail(true);
    startBatch(1);
    panel().cmdZDXEmail->click();
    EXPECT_TRUE(prompts().contains(
        QStringLiteral("Please configure your Admin->Options form Email tab settings first")));
    EXPECT_NE(Output().IndexOutcome, IndexOutcomeCode::Email);
    EXPECT_EQ(workingPages(), 1);
}

TEST_F(IndexOutcomeWindowTest, PrintShowsThePrintWindowAndKeepsTheOutcome)
{
    useZdxBatchJob();
    startBatch(1);
    bool shown = false;
    printAnswer = [&](QWidget& w) {
        shown = qobject_cast<Print_Dialog*>(&w) != nullptr;
        return int(QDialog::Rejected);
    };
    panel().cmdZDXPrint->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::None);
    EXPECT_TRUE(panelOpen());
}

// ZDX Email through the e-mail sending of the program, to a real SMTP server.
class IndexOutcomeEmailTest : public IndexOutcomeWindowTest
{
protected:
    void SetUp() override
    {
        IndexOutcomeWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
        previousSender = Globals_Code::setSendEmailsHandler(&SendEmail_Form::SendEmails);
        Email_Code::emailTransport().connectTimeoutSeconds = 5;
    }
    void TearDown() override
    {
        Globals_Code::setSendEmailsHandler(previousSender);
        IndexOutcomeWindowTest::TearDown();
    }
    SmtpTestServer smtp;
    Globals_Code::SendEmailsHandler previousSender = nullptr;
};

TEST_F(IndexOutcomeEmailTest, EmailSendsTheDocument)
{
    useZdxBatchJob("EmailTo=\"desk@example.com\"\r\nEmailSubject=\"Scans\"\r\nEmailBody="
                   "\"Attached\"\r\nAutoSendEmail=True\r\n");
    useSmtpServer(root->UserSettings(), smtp);
    startBatch(2);
    panel().cmdZDXEmail->click();
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::Email);
    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_EQ(messages[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(),
              QStringLiteral("desk@example.com"));
    EXPECT_EQ(messages[0][QStringLiteral("attachments")].toArray().size(), 1);
    EXPECT_FALSE(Profiling().DocumentIndexed);
    // A copy went out: the document's pages stay in the window.
    EXPECT_EQ(workingPages(), 2);
}

// A batch read without the operator: the first field takes the document's sequence number
// and moves on, the last field submits by itself. Each document's fields are processed
// once, in order, and each document goes out with its own number.
TEST_F(IndexOutcomeWindowTest, AnAutomaticBatchProcessesEachFieldOnceAndNumbersEachDocument)
{
    ZDX_Class& z = useZdxBatchJob();
    ZDX_Field_Class& sequence = *z.Fields().item_index(0);
    sequence.setIsMandatory(false);
    sequence.setFieldSequenceNumber(1);
    sequence.setIncrementSequenceAfterDoc(true);
    sequence.setAutoMoveToNextField(true);
    ZDX_Field_Class& amount = *z.Fields().item_index(1);
    amount.setDefault(QStringLiteral("5"));
    amount.setAutoMoveToNextField(true);
    ZDX_Field_Class& name = *z.Fields().item_index(2);
    name.setDefault(QStringLiteral("N"));
    name.setAutoMoveToNextField(true);
    name.setAutoSubmitDocument(true);
    QList<int> processed;
    QObject::connect(form->indexPanel, &IndexPanel::fieldProcessed, form.get(),
                     [&](int i) { processed << i; });
    loadBilevel(QStringLiteral("batch.tif"), seeds(3));
    pressProfile();
    // The panel's timers carry the batch on: wait until the last document is out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isDocumentLoaded(); }, kStateWaitMs)) << filesEnding(QStringLiteral(".tif")).join(u' ').toStdString();
    EXPECT_EQ(processed, (QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    const QStringList index = filesEnding(QStringLiteral(".txt"));
    ASSERT_EQ(index.size(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(readOut(index[n]).contains(QStringLiteral("\"%1\",\"5\",\"N\"").arg(n + 1).toUtf8()))
            << readOut(index[n]).toStdString();
    EXPECT_EQ(root->CurrentZDX()->Fields().item_index(0)->FieldSequenceNumber(), 4);
}

// The operator keys the first field and Enter walks on over fields that move by themselves
// to the last, which submits at the end of the walk. The next document starts afresh: its
// first field is processed once, and no automatic submit of the document that went is left
// to fire on it (which would check it at once and stop on its empty mandatory field).
TEST_F(IndexOutcomeWindowTest, ASubmitAtTheEndOfTheWalkLeavesTheNextDocumentToTheOperator)
{
    ZDX_Class& z = useZdxBatchJob();
    ZDX_Field_Class& amount = *z.Fields().item_index(1);
    amount.setDefault(QStringLiteral("5"));
    amount.setAutoMoveToNextField(true);
    ZDX_Field_Class& name = *z.Fields().item_index(2);
    name.setDefault(QStringLiteral("N"));
    name.setAutoMoveToNextField(true);
    name.setAutoSubmitDocument(true);
    QList<int> processed;
    QObject::connect(form->indexPanel, &IndexPanel::fieldProcessed, form.get(),
                     [&](int i) { processed << i; });
    QSignalSpy submitFired(form->Submit_Timer, &QTimer::timeout);
    startBatch(3);
    QSignalSpy next(form->indexPanel, &IndexPanel::fieldProcessed);
    ASSERT_TRUE(caughtOrWait(next)) << "the first field was not processed";
    QComboBox* box = panel().ZoneValue_ComboBox[0];
    QTest::keyClicks(box, QStringLiteral("11"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(filesEnding(QStringLiteral(".tif")).size(), 1) << outputFiles().join(u' ').toStdString();
    EXPECT_EQ(workingPages(), 2);
    EXPECT_FALSE(form->Submit_Timer->isActive()) << "an automatic submit is left for the next document";
    // The next document's first field, started by its own timer.
    next.clear();
    if (processed.size() < 4) {
        ASSERT_TRUE(next.wait(kStateWaitMs)) << "the next document's first field was not processed";
    }
    EXPECT_FALSE(form->Submit_Timer->isActive());
    EXPECT_FALSE(form->Load_Timer->isActive());
    EXPECT_EQ(processed, (QList<int>{0, 1, 2, 0}));
    EXPECT_EQ(submitFired.size(), 0);
    EXPECT_EQ(panel().PanelFieldIndex(), 0);
    EXPECT_EQ(Indexing().FieldValidationMessage, QString());
    EXPECT_FALSE(form->fraZDX->title().contains(QStringLiteral("Mandatory")))
        << form->fraZDX->title().toStdString();
    EXPECT_TRUE(readOut(filesEnding(QStringLiteral(".txt")).value(0)).contains("\"11\",\"5\",\"N\""));
}

// Each submitted document's audit row counts the keys the operator struck in its fields
// and the whole seconds spent on it, from its first page in the window to its Submit; the
// next document starts again from nothing.
TEST_F(IndexOutcomeWindowTest, EachDocumentsAuditRowCountsItsKeysAndItsTime)
{
    useZdxBatchJob();
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    startBatch(2);
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    QComboBox* box = panel().ZoneValue_ComboBox[0];
    QTest::keyClicks(box, QStringLiteral("123"));
    QTest::keyClick(box, Qt::Key_Backspace);
    // The operator takes a while over the first document.
    QTest::qWait(1100);
    // The second document's time lies within this clock's, which starts before the first
    // document goes out.
    QElapsedTimer secondDocument;
    secondDocument.start();
    panel().Submit_Button->click();
    ASSERT_EQ(workingPages(), 1);

    processed.clear();
    if (panel().PanelFieldIndex() != 0 || !box->hasFocus()) processed.wait(kStateWaitMs);
    QTest::keyClicks(box, QStringLiteral("45"));
    panel().Submit_Button->click();
    const qint64 secondDocumentMs = secondDocument.elapsed();
    ASSERT_FALSE(form->isDocumentLoaded());

    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap& first = rows[1];
    const QVariantMap& second = rows[0];
    EXPECT_EQ(first.value(QStringLiteral("Key_Strokes")).toInt(), 4);
    EXPECT_EQ(second.value(QStringLiteral("Key_Strokes")).toInt(), 2);
    EXPECT_GE(first.value(QStringLiteral("Elapsed_Time")).toInt(), 1);
    // Its own time only: counted from the first document's start it would be a second more.
    EXPECT_LE(second.value(QStringLiteral("Elapsed_Time")).toInt(), secondDocumentMs / 1000);
    // Scanned pages have no input file.
    EXPECT_EQ(first.value(QStringLiteral("Input_Filename")).toString(), QString());
}

// A job whose upload type sends each submitted document's index row into PostgreSQL through
// ODBC: each document's row arrives and each document gets its audit row. With the database
// down, the document stays with its output and index file, its row goes to the "_error"
// file, and the operator is told once what failed and why.
TEST_F(IndexOutcomeWindowTest, SubmitSendsEachDocumentsRowIntoTheDatabaseAndKeepsItWhenTheDatabaseIsDown)
{
    PostgresServer* pg = PostgresServer::instance();
    if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
    QString error;
    ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
    {
        Db::Connection c;
        ASSERT_TRUE(c.open(pg->connectionSettings())) << c.lastError().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE invoices (doc VARCHAR(300), inv VARCHAR(50), "
                                             "amount VARCHAR(50), name VARCHAR(50))")))
            << c.lastError().toStdString();
    }
    UploadState() = UploadGlobals{};
    ZDX_Class& zdx = useZdxBatchJob(
        "UploadName=\"Pg\"\r\n",
        "\r\n[Upload]\r\nUploadNames=\"Pg\"\r\n\r\n[Upload_Pg]\r\nEDRMSTab=\"ODBC\"\r\nODBCDSN=\"" +
            pg->odbcConnectionString().toUtf8() + "\"\r\nODBCUserid=\"" + pg->user().toUtf8() +
            "\"\r\nODBCPassword=\"" + EncryptString(pg->password()).toUtf8() +
            "\"\r\nODBCSQLStatement=\"INSERT INTO invoices (doc, inv, amount, name) VALUES "
            "('<<IF1>>', '<<IF6>>', '<<IF7>>', '<<IF8>>')\"\r\n");
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    const auto stored = [&] {
        Db::Connection c;
        EXPECT_TRUE(c.open(pg->connectionSettings())) << c.lastError().toStdString();
        const Db::Recordset r =
            c.query(QStringLiteral("SELECT inv, amount, name, doc FROM invoices ORDER BY inv"));
        QList<QStringList> rows;
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
            rows << QStringList{r.row(i)[0].toString(), r.row(i)[1].toString(), r.row(i)[2].toString(),
                                r.row(i)[3].toString()};
        return rows;
    };

    startBatch(3);
    const QList<QStringList> keyed = {
        {QStringLiteral("101"), QStringLiteral("1.50"), QStringLiteral("O'Hara")},
        {QStringLiteral("102"), QStringLiteral("2;5"), QStringLiteral("Zoë")},
        {QStringLiteral("103"), QStringLiteral("3"), QStringLiteral("\"Q\"")}};
    for (const QStringList& values : keyed) {
        key(values);
        panel().Submit_Button->click();
    }
    EXPECT_FALSE(form->isDocumentLoaded()) << "every document went";
    EXPECT_EQ(boxes.prompts(), QStringList());
    const QList<QStringList> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].mid(0, 3), keyed[i]);
        EXPECT_TRUE(rows[i][3].endsWith(QStringLiteral(".tif"))) << rows[i][3].toStdString();
    }
    EXPECT_EQ(completedWorkRows().size(), 3) << "each document has its audit row";
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 3) << outputFiles().join(u' ').toStdString();
    EXPECT_EQ(filesEnding(QStringLiteral(".txt")), QStringList()) << "each index file was sent and is gone";

    // The database goes down; the next document's row cannot be sent. The ZDX's own
    // messages are on now: the operator reads what became of the document.
    PostgresServer::shutdown();
    zdx.setSuppressZDXMessages(false);
    startBatch(1);
    key({QStringLiteral("104"), QStringLiteral("4"), QStringLiteral("Kept")});
    panel().Submit_Button->click();
    ASSERT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(
        QStringLiteral("Unable to upload metadata -  failed to open the  database connection: ")))
        << boxes.requests()[0].prompt.toStdString();
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
    EXPECT_TRUE(boxes.requests()[0].title.endsWith(QStringLiteral(" - Upload to ODBC")))
        << "the box names the destination: " << boxes.requests()[0].title.toStdString();
    EXPECT_TRUE(form->isDocumentLoaded()) << "the document is still the operator's";
    EXPECT_EQ(filesEnding(QStringLiteral(".tif")).size(), 4)
        << "the output stays: " << outputFiles().join(u' ').toStdString();
    const QStringList index = filesEnding(QStringLiteral(".txt"));
    QStringList kept, failed;
    for (const QString& f : index)
        (f.contains(QStringLiteral("_error")) ? failed : kept) << f;
    ASSERT_EQ(kept.size(), 1) << outputFiles().join(u' ').toStdString();
    ASSERT_EQ(failed.size(), 1) << outputFiles().join(u' ').toStdString();
    EXPECT_TRUE(readOut(kept[0]).contains("\"104\"")) << readOut(kept[0]).toStdString();
    EXPECT_EQ(readOut(failed[0]), readOut(kept[0])) << "the row is in the error file";
    EXPECT_EQ(completedWorkRows().size(), 3) << "no audit row for a document that was not delivered";
}
