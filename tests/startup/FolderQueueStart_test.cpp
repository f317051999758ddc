// The folder queue as an operator reaches it on a fresh machine: the shipped settings with
// a job the operator set up to work its input folder, files dropped into that folder, and
// each way of opening the queue (the -IMPORT start, Ctrl+O in the main window, the job
// window's " &Import", the start-up hints' " &Import Folder") takes the oldest file as
// the working document. F4 profiles it into the job's output folder; only then is its work
// copy gone, and the next file comes in. And the ways that cannot open the queue say why.
#include "forms/Job_Form.h"
#include "forms/Polling_Form.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/EventWait.h"
#include "recognition/OCR_Code_Failures.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "startup/StartupHints_Form.h"
#include "support/AuditRows.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// How the operator opens the queue, and the job and folder it meets; the cases differ in
// these data only.
struct QueueRoad
{
    const char* name;
    const char* commandLine = "";
    bool hintsImportFolder = false; // the start-up hints are left by their " &Import Folder"
    Qt::Key key = Qt::Key_unknown;  // pressed in the main window after the start
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool jobWindowImport = false; // the job window is answered by its " &Import"
    bool polling = true;          // the job works its input folder
    bool inputMissing = false;    // its input folder does not exist
    const char* refusal = "";     // the start of what a way that cannot open the queue says
    const char* jobKeys = "";     // more keys of the job
};

void PrintTo(const QueueRoad& road, std::ostream* os)
{
    *os << road.name;
}

class FolderQueueStartTest : public StartUpRunTest<::testing::TestWithParam<QueueRoad>>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        baseHook = MsgBoxTesting::setModalHook([this](QWidget& window) { return answer(window); });
        in = work.file(QStringLiteral("in"));
        out = work.file(QStringLiteral("out"));
        QDir().mkpath(in);
        QDir().mkpath(out);
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(baseHook);
        StartUpRunTest::TearDown();
    }
    // The operator's answers to the windows the roads open.
    int answer(QWidget& window)
    {
        modals << window.objectName();
        if (auto* hints = qobject_cast<StartupHints_Form*>(&window)) {
            if (road.hintsImportFolder) hints->cmdHint.at(1)->click();
            return 0;
        }
        if (auto* job = qobject_cast<Job_Form*>(&window)) {
            if (road.jobWindowImport) job->cmdImportDir->click();
            return 0;
        }
        if (auto* wait = qobject_cast<Polling_Form*>(&window)) {
            ++waits;
            wait->cmdStop->click();
        }
        return 0;
    }
    // The shipped settings with the job "Queue" as the job editor saves it, made the
    // current job (polling: whether it works its input folder).
    void writeSettings()
    {
        QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        ASSERT_TRUE(cfg.contains("SettingNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation\""));
        cfg.replace("SettingNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation\"",
                    "SettingNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation;Queue\"");
        cfg.replace("LastSettingName=\"Scan Documents\"", "LastSettingName=\"Queue\"");
        cfg += "\r\n[Settings_Queue]\r\nScanner=\"NONE\"\r\nEnableScannerProcessing=False\r\n"
               "EnableInputQueuePolling=" +
               QByteArray(road.polling ? "True" : "False") + "\r\nKeepPolling=True\r\nPollingInterval=1\r\n" +
               "DefInputDirectory=\"" + input().toUtf8() + "\"\r\n" + "DefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nPDFImportResolution=100\r\nUseBatchScanning=True\r\nUseAutoNaming=True\r\n"
               "UseAutoProfiling=True\r\n" + QByteArray(road.jobKeys);
        const QString common = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                               QStringLiteral("/Pellinor/Velmora");
        QDir().mkpath(common);
        QFile file(common + QStringLiteral("/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }
    // A file dropped into the input folder some minutes ago (the queue takes the oldest first).
    void age(const QString& path, int minutesAgo)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                  QFileDevice::FileModificationTime));
    }
    void dropFiles()
    {
        ASSERT_TRUE(TiffTestFiles::writeBilevel(inFile("letter.tif"), {21, 22}));
        age(inFile("letter.tif"), 20);
        QList<PdfTestFiles::Page> pages(3);
        for (PdfTestFiles::Page& page : pages)
            page.fax = PdfTestFiles::faxPage(850, 1100);
        QFile pdf(inFile("form.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(PdfTestFiles::document(pages));
        pdf.close();
        age(inFile("form.pdf"), 10);
    }
    bool start()
    {
        int exitCode = -1;
        return Globals_Code::StartUp(QString::fromUtf8(road.commandLine), &exitCode, program.path());
    }
    // The operator's key in the main window.
    // The test's road up to the operator's key: its settings, the dropped files, the start,
    // and the key pressed when the road has one. The main window, or null.
    Main_Form* startOnTheRoad()
    {
        road = GetParam();
        writeSettings();
        dropFiles();
        if (!start()) return nullptr;
        Main_Form* main = Main_Form::instance();
        if (main && road.key != Qt::Key_unknown) press(*main, road.key, road.modifiers);
        return main;
    }
    void press(Main_Form& main, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, key, modifiers);
    }
    // Handles events until done (a guard against a hang only; nothing is timed).
    template <typename Done> bool waitFor(Done&& done)
    {
        QDeadlineTimer guard(kChildStateWaitMs);
        // A tick now and then, so that the guard is looked at while no other event comes.
        QTimer tick;
        tick.start(200);
        EventWait::until([&] { return guard.hasExpired() || done(); });
        return done();
    }
    QString inFile(const char* name) const { return in + u'/' + QString::fromUtf8(name); }
    QString input() const { return road.inputMissing ? in + QStringLiteral("/missing") : in; }
    QString jobFolder() const { return RequireUserSettings().WorkFlowFolder() + QStringLiteral("/Queue"); }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // The pages of each output document, in name order.
    QList<int> outputPages() const
    {
        QList<int> pages;
        for (const QString& name : filesIn(out))
            pages << TiffFile::pageCount(out + u'/' + name);
        return pages;
    }
    int workingPages() const { return TiffFile::pageCount(RequireUserSettings().TempFilePath(0)); }

    QueueRoad road{};
    // The refusals' question "Create it?" is answered No.
    MsgBoxRecorder boxes{MsgBoxResult::No};
    ModalHook baseHook;
    TempFolder work;
    QString in, out;
    int waits = 0;
};

TEST_P(FolderQueueStartTest, EachWayOpensTheQueueAndTheFilesAreProfiledOneByOne)
{
    road = GetParam();
    writeSettings();
    dropFiles();
    ASSERT_TRUE(start());
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Queue"));
    // F2's job window is the road of a workstation set to work without the job buttons.
    if (road.jobWindowImport) RequireUserSettings().setUseJobButtonInterface(false);
    if (road.key != Qt::Key_unknown) press(*main, road.key, road.modifiers);

    // The oldest file is the working document; its one copy is the work TIFF in the job
    // folder until the document is output.
    ASSERT_TRUE(waitFor([&] { return main->isDocumentLoaded(); }))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(workingPages(), 2);
    EXPECT_EQ(filesIn(in), QStringList{"form.pdf"});
    EXPECT_TRUE(filesIn(jobFolder()).contains(QStringLiteral("letter.tif")));
    EXPECT_TRUE(filesIn(out).isEmpty());
    if (!road.jobWindowImport) {
        EXPECT_FALSE(modals.contains(QStringLiteral("Job_Form"))) << "no job window is left open";
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // F4: the document goes to the output folder, then its work copy goes and the PDF comes.
    press(*main, Qt::Key_F4);
    ASSERT_TRUE(waitFor([&] { return outputPages() == QList<int>{2} && main->isDocumentLoaded(); }))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(workingPages(), 3);
    EXPECT_TRUE(filesIn(in).isEmpty());
    EXPECT_FALSE(filesIn(jobFolder()).contains(QStringLiteral("letter.tif")));
    EXPECT_TRUE(filesIn(jobFolder()).contains(QStringLiteral("form.tif")));

    // The last one; the queue then waits for more until the operator stops it.
    press(*main, Qt::Key_F4);
    ASSERT_TRUE(waitFor([&] { return !Profiling().QueueRunning; }))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(outputPages(), (QList<int>{2, 3}));
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(filesIn(jobFolder()).contains(QStringLiteral("form.tif")));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    // Each document's audit row names its work file from the input folder.
    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(QStringLiteral("Input_Filename")).toString(), QStringLiteral("letter.tif"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Input_Filename")).toString(), QStringLiteral("form.tif"));
    for (const QVariantMap& row : rows)
        EXPECT_EQ(row.value(QStringLiteral("Input_Directory")).toString(), input());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FolderQueueStartTest,
    ::testing::Values(QueueRoad{.name = "ImportStart", .commandLine = "-IMPORT \"Queue\""},
                      QueueRoad{.name = "OpenQueueKey", .key = Qt::Key_O, .modifiers = Qt::ControlModifier},
                      QueueRoad{.name = "JobWindowImport", .key = Qt::Key_F2, .jobWindowImport = true},
                      QueueRoad{.name = "HintsImportFolder", .hintsImportFolder = true}),
    [](const ::testing::TestParamInfo<QueueRoad>& info) { return std::string(info.param.name); });

// The ways that cannot open the queue say why, and the dropped files stay where they are.
class FolderQueueRefusalTest : public FolderQueueStartTest
{
};

TEST_P(FolderQueueRefusalTest, AWayThatCannotOpenTheQueueSaysWhy)
{
    Main_Form* main = startOnTheRoad();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
    QString expected = QString::fromUtf8(road.refusal);
    expected.replace(QStringLiteral("<input>"), input());
    EXPECT_EQ(boxes.prompts(), QStringList{expected});
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_FALSE(Profiling().QueueRunning);
    EXPECT_EQ(filesIn(in), (QStringList{"form.pdf", "letter.tif"}));
    if (road.inputMissing) {
        EXPECT_FALSE(QDir(input()).exists()) << "the folder was not created: the operator said No";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FolderQueueRefusalTest,
    ::testing::Values(QueueRoad{.name = "OpenQueueKeyJobDoesNotPoll",
                                .key = Qt::Key_O,
                                .modifiers = Qt::ControlModifier,
                                .polling = false,
                                .refusal = "This option is not currently enabled on the Profiling tab"},
                      QueueRoad{.name = "HintsImportFolderJobDoesNotPoll",
                                .hintsImportFolder = true,
                                .polling = false,
                                .refusal = "This option is not currently enabled on the Profiling tab"},
                      QueueRoad{.name = "OpenQueueKeyInputFolderMissing",
                                .key = Qt::Key_O,
                                .modifiers = Qt::ControlModifier,
                                .inputMissing = true,
                                .refusal = "Input Directory \"<input>\" does not exist.\r\n\r\nCreate it?"},
                      QueueRoad{.name = "ImportStartInputFolderMissing",
                                .commandLine = "-IMPORT \"Queue\"",
                                .inputMissing = true,
                                .refusal = "Input Directory \"<input>\" does not exist.\r\n\r\nCreate it?"}),
    [](const ::testing::TestParamInfo<QueueRoad>& info) { return std::string(info.param.name); });

// A job that works its queue by itself (AutoStartJob: each file is profiled as it comes)
// into text-searchable PDF with a custom dictionary that is not installed:
// the OCR failure is logged and counted, and no message box waits for an operator who is
// not there, whether the queue was opened from the command line or by the key.
class UnattendedQueueStartTest : public FolderQueueStartTest
{
};

TEST_P(UnattendedQueueStartTest, OcrFailuresAreLoggedAndCountedWithoutAMessageBox)
{
    const int32_t failuresBefore = OCR_Code::UnattendedOcrFailureCount();
    Main_Form* main = startOnTheRoad();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitFor([&] { return OCR_Code::UnattendedOcrFailureCount() > failuresBefore; }))
        << boxes.prompts().join(u'|').toStdString();
    // The run goes on to its end: each document whose PDF could not be made is set aside in
    // the queue's Errors folder, named with why in Errors.txt, and the only box is the run's
    // count of import errors.
    ASSERT_TRUE(waitFor([&] { return !boxes.requests().isEmpty(); }));
    EXPECT_TRUE(boxes.prompts().front().contains(QStringLiteral("Import errors were detected")))
        << boxes.prompts().join(u'|').toStdString();
    const QString errorsText = QString::fromUtf8(TempFolder::read(jobFolder() + QStringLiteral("/Errors.txt")));
    EXPECT_TRUE(errorsText.contains(QStringLiteral("Error creating output PDF"))) << errorsText.toStdString();
    EXPECT_FALSE(main->isDocumentLoaded());
    for (const MsgBoxRequest& box : boxes.requests())
        EXPECT_FALSE(box.title.contains(QStringLiteral("OCR")) || box.prompt.contains(QStringLiteral("OCR")))
            << box.title.toStdString() << ": " << box.prompt.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Unattended, UnattendedQueueStartTest,
    ::testing::Values(QueueRoad{.name = "ImportStart",
                                .commandLine = "-IMPORT \"Queue\"",
                                .jobKeys = "AutoStartJob=True\r\nProfileFileType=\"PDF\"\r\n"
                                           "UseTextSearchablePDF=True\r\nOCRDictionary=Custom\r\n"
                                           "AutoZone=True\r\n"},
                      QueueRoad{.name = "OpenQueueKey",
                                .key = Qt::Key_O,
                                .modifiers = Qt::ControlModifier,
                                .jobKeys = "AutoStartJob=True\r\nProfileFileType=\"PDF\"\r\n"
                                           "UseTextSearchablePDF=True\r\nOCRDictionary=Custom\r\n"
                                           "AutoZone=True\r\n"}),
    [](const ::testing::TestParamInfo<QueueRoad>& info) { return std::string(info.param.name); });

// A job that works its queue by itself into the DM library (integration type "POWERDOCS40",
// the client's profile form hidden), opened by the -IMPORT start, while the library takes the
// profile but refuses the version's file and then the removal of that profile: the document
// is not counted filed. It is set aside whole in the queue's Errors folder with why in
// Errors.txt, the queue goes on, the work audit has no row, and no box waits.
class UnattendedDmQueueTest : public FolderQueueStartTest
{
protected:
    void SetUp() override
    {
        FolderQueueStartTest::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(QStringLiteral("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("JSMITH"), &error))
            << error.toStdString();
        // The library's folder of version files is a file: no version file can be stored.
        QFile blocker(store.folder() + QStringLiteral("/versions"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        HummingbirdDm::HummingbirdDmStore::setFailingCall(QStringLiteral("Remove"));
    }
    void TearDown() override
    {
        HummingbirdDm::HummingbirdDmStore::setFailingCall(QString());
        FolderQueueStartTest::TearDown();
    }

    HummingbirdDm::HummingbirdDmStore store{work.file(QStringLiteral("dm"))};
};

TEST_P(UnattendedDmQueueTest, ADocumentTheLibraryHoldsNoContentForIsNotCountedFiled)
{
    Main_Form* main = startOnTheRoad();
    ASSERT_NE(main, nullptr);
    // Nobody is there to answer: the document is set aside whole in the queue's Errors folder,
    // named with why in Errors.txt, and the queue goes on with the next file.
    const QString errorsFile = jobFolder() + QStringLiteral("/Errors.txt");
    ASSERT_TRUE(waitFor([&] {
        return QString::fromUtf8(TempFolder::read(errorsFile)).contains(QStringLiteral("letter.tif")) &&
               !filesIn(in).contains(QStringLiteral("form.pdf"));
    })) << boxes.prompts().join(u'|').toStdString();
    const QString errorsText = QString::fromUtf8(TempFolder::read(errorsFile));
    EXPECT_TRUE(errorsText.contains(QStringLiteral("The document could not be filed in the DM library: ")))
        << errorsText.toStdString();
    // The profile left in the library is named, with why it could not be taken out.
    EXPECT_TRUE(errorsText.contains(QStringLiteral("its profile, DM document ")) &&
                errorsText.contains(QStringLiteral(", could not be removed from the library: ")))
        << errorsText.toStdString();
    for (const QString& box : boxes.prompts())
        EXPECT_FALSE(box.startsWith(QStringLiteral("The document could not be filed"))) << box.toStdString();
    EXPECT_TRUE(filesIn(jobFolder() + QStringLiteral("/Errors")).contains(QStringLiteral("letter.tif")))
        << filesIn(jobFolder() + QStringLiteral("/Errors")).join(u',').toStdString();
    EXPECT_FALSE(filesIn(jobFolder()).contains(QStringLiteral("letter.tif")));
    EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(u',').toStdString();
    EXPECT_TRUE(completedWorkRows().isEmpty());
    EXPECT_EQ(waits, 0);
    const QList<HummingbirdDm::StoredDocument> documents = store.documents();
    ASSERT_GE(documents.size(), 1) << "the profile the library would not give back";
    for (const HummingbirdDm::StoredDocument& d : documents)
        for (const auto& v : d.versions) EXPECT_FALSE(v.registered);
}

INSTANTIATE_TEST_SUITE_P(
    Unattended, UnattendedDmQueueTest,
    ::testing::Values(QueueRoad{.name = "ImportStart",
                                .commandLine = "-IMPORT \"Queue\"",
                                .jobKeys = "AutoStartJob=True\r\nIntegrationType=\"POWERDOCS40\"\r\n"
                                           "ProfileAppName=\"IMAGING\"\r\nProfileHIDEFORM=True\r\n"
                                           "MultiPage=True\r\n"}),
    [](const ::testing::TestParamInfo<QueueRoad>& info) { return std::string(info.param.name); });
} // namespace
