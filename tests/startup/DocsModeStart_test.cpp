// The document-management starts as the operator makes them: "-BATCH" and "-NOBATCH" on a
// workstation whose relay and DM client point at a library with its people and groups. A
// user of a VELMORA group that allows batch work reaches the batch window with the main
// window loaded behind it; anyone else is told and the program ends. So does a workstation
// that names no relay host, or whose DM client is not set up.

#include "audit/admin/Processing_Form.h"
#include "audit/library/DocsGlobals.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/DocsModeTest.h"
#include "mainwindow/Main_Form.h"
#include "platform/registry/Registry.h"
#include "platform/system/Shell.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "startup/VelmoraProcess.h"
#include "support/BuildProgramFolder.h"
#include "support/PdfReadBack.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {
const QString kNotRegistered = QStringLiteral(
    "You are not registered to use Velmora in Batch mode.  Please contact your DOCS administrator.");

class DocsModeStartTest : public FreshStartTest
{
protected:
    void SetUp() override
    {
        FreshStartTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        DocsLibraryFixture::forgetWorkstation();
        FreshStartTest::TearDown();
    }
    // The relay and the DM client ready, with ALICE logged on to the client.
    void prepareLibrary(const QStringList& aliceGroups)
    {
        bool skip = false;
        const QString why = library.prepare(RelayLibrary{}, QStringLiteral("ALICE"), &skip);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        ASSERT_TRUE(library.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"), aliceGroups))
            << library.seed.failure().toStdString();
        ASSERT_TRUE(library.addUser(QStringLiteral("BOB"), QStringLiteral("Bob Baker"),
                                    {QStringLiteral("VELMORA_ADMIN")}))
            << library.seed.failure().toStdString();
    }
    QStringList prompts() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            texts << r.prompt;
        return texts;
    }

    DocsLibraryFixture library;
    TempFolder batches;
};

struct BatchStartCase
{
    const char* name;
    const char* commandLine;
    QStringList groups; // ALICE's
    bool allowed;
};

class DocsModeBatchStart : public DocsModeStartTest, public ::testing::WithParamInterface<BatchStartCase>
{
};

TEST_P(DocsModeBatchStart, TheRightsCheckDecidesBetweenTheBatchWindowAndTheEnd)
{
    const BatchStartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepareLibrary(c.groups));
    DocsLibraryFixture::seedingDone();

    const bool started = start(QString::fromLatin1(c.commandLine));
    if (!c.allowed) {
        EXPECT_FALSE(started);
        EXPECT_TRUE(Globals_Code::ProcessEnded());
        EXPECT_TRUE(prompts().contains(kNotRegistered)) << prompts().join(u'|').toStdString();
        EXPECT_EQ(Processing_Form::instance(), nullptr);
        return;
    }
    ASSERT_TRUE(started) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(Startup().IsBatchMode);
    EXPECT_FALSE(Startup().IsEditMode);
    EXPECT_FALSE(Startup().IsNoDocsMode);
    EXPECT_EQ(Startup().DocsRestrictedMode, QString::fromLatin1(c.commandLine) == QLatin1String("-NOBATCH"));

    Processing_Form* batches = Processing_Form::instance();
    ASSERT_NE(batches, nullptr);
    EXPECT_TRUE(batches->isVisible());
    EXPECT_EQ(batches->windowTitle(), QStringLiteral("Velmora - Batch Processing"));
    EXPECT_TRUE(batches->isEnabled());
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr) << "the main window is loaded behind the batch window";
    EXPECT_FALSE(main->isVisible());

    // Closing the batch window ends the program.
    batches->close();
    EXPECT_TRUE(Globals_Code::ProcessEnded());
}

// A logout or a kill while the batch list is up ends the program in order, as the batch
// list's Exit does: the built program, started "-BATCH" as the desktop starts it, is sent
// SIGTERM and ends with success.
TEST_F(DocsModeStartTest, ATermSignalEndsTheBatchMode)
{
    ASSERT_NO_FATAL_FAILURE(prepareLibrary({QStringLiteral("VELMORA_SCAN")}));
    DocsLibraryFixture::seedingDone();

    QProcess child;
    ASSERT_NO_FATAL_FAILURE(
        VelmoraProcess::startChild(child, {QStringLiteral("-BATCH"), QStringLiteral("-DEBUGFILE")}));
    const QString log = dataFolder() + QStringLiteral("/Debug/Debug.log");
    // Start-up is over (its last line): the batch list is up and the program's own loop
    // runs. A signal during start-up ends the start instead, before any window runs.
    const bool ready = VelmoraProcess::waitUntil(
        [&] {
            return child.state() == QProcess::NotRunning ||
                   QString::fromUtf8(TempFolder::read(log))
                       .contains(QStringLiteral("Global: Parameters initialised"));
        },
        kChildStateWaitMs);
    ASSERT_TRUE(ready) << VelmoraProcess::debugLogTail(dataFolder()).toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << VelmoraProcess::debugLogTail(dataFolder()).toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    const bool ended = child.waitForFinished(kChildStateWaitMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << VelmoraProcess::debugLogTail(dataFolder()).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << QString::fromLocal8Bit(child.readAllStandardError()).toStdString();
    EXPECT_TRUE(VelmoraProcess::debugLogTail(dataFolder())
                    .contains(QStringLiteral("The batch window closes: the program ends")))
        << VelmoraProcess::debugLogTail(dataFolder()).toStdString();
}

// The batch list's Help > User Guide PDF in the program as the build ships it: the guide
// the document-management modes open lies beside the program, and it is the user guide,
// with its part on these modes.
TEST_F(DocsModeStartTest, TheBatchListsHelpOpensTheGuideShippedBesideTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(prepareLibrary({QStringLiteral("VELMORA_SCAN")}));
    DocsLibraryFixture::seedingDone();
    QStringList opened;
    const Shell::Hook previousShell = Shell::Testing::setHook([&opened](const Shell::Request& request) {
        opened << QUrl(request.target).toLocalFile();
        return true;
    });
    int exitCode = -1;
    const bool started = Globals_Code::StartUp(QStringLiteral("-BATCH"), &exitCode, BuildProgramFolder());
    Processing_Form* list = Processing_Form::instance();
    if (started && list) list->mnuHelp_UserGuide->trigger();
    Shell::Testing::setHook(previousShell);
    ASSERT_TRUE(started) << prompts().join(u'|').toStdString();
    ASSERT_NE(list, nullptr);

    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo guide(opened.first());
    EXPECT_EQ(guide.canonicalPath(), QDir(BuildProgramFolder()).canonicalPath());
    EXPECT_EQ(guide.fileName(), Main_Form::UserGuideFileName(0, false)) << "F1 in these modes opens the same file";
    const PdfReadBack::Document pdf = PdfReadBack::read(guide.filePath());
    ASSERT_TRUE(pdf.loaded) << guide.filePath().toStdString();
    EXPECT_EQ(pdf.title, QStringLiteral("Velmora User Guide"));
    EXPECT_TRUE(pdf.pageTexts.join(u'\n').contains(QStringLiteral("Document-management modes and batches")));

    list->close();
    EXPECT_TRUE(Globals_Code::ProcessEnded());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, DocsModeBatchStart,
    ::testing::Values(BatchStartCase{"BatchWithoutAGroup", "-BATCH", {}, false},
                      BatchStartCase{"NoBatchWithOnlyTheViewGroup", "-NOBATCH", {"VELMORA_VIEW"}, false},
                      BatchStartCase{"BatchAsAScanUser", "-BATCH", {"VELMORA_SCAN"}, true},
                      BatchStartCase{"NoBatchAsAProfileUser", "-NOBATCH", {"VELMORA_PROFILE"}, true}),
    [](const ::testing::TestParamInfo<BatchStartCase>& info) { return std::string(info.param.name); });

TEST_F(DocsModeStartTest, NoBatchReadsTheLibrarySettingsAsTheOtherModesDo)
{
    ASSERT_NO_FATAL_FAILURE(prepareLibrary({QStringLiteral("VELMORA_SCAN")}));
    const QString location = batches.path();
    for (const auto& [setting, value] :
         {std::pair{QStringLiteral("Batch_Location"), location},
          std::pair{QStringLiteral("Show_RotateOther"), QStringLiteral("TRUE")},
          std::pair{QStringLiteral("PerUserSubDirs"), QStringLiteral("TRUE")},
          std::pair{QStringLiteral("Edit_SaveNewVersion"), QStringLiteral("TRUE")}})
        ASSERT_TRUE(library.seed.addConfig(setting, value)) << library.seed.failure().toStdString();
    DocsLibraryFixture::seedingDone();

    ASSERT_TRUE(start(QStringLiteral("-NOBATCH"))) << prompts().join(u'|').toStdString();
    EXPECT_EQ(Startup().TarvixServerAddress, QStringLiteral("127.0.0.1"));
    JobSettings_Class* job = RequireSettings().CurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->DefOutputDirectory(), location);
    EXPECT_TRUE(Startup().ShowRotateOther);
    EXPECT_TRUE(Startup().EditSaveNewVersion);
    EXPECT_EQ(Startup().DeletedFilesFolder,
              QDir(RequireUserSettings().ApplicationDataPath()).filePath(QStringLiteral("Deleted/")) +
                  RequireSettings().Username());
    EXPECT_EQ(RequireUserSettings().DeleteDirectory(), Startup().DeletedFilesFolder);
}

// A library that names no batch folder (no row, or an empty value, which reads as "-1")
// leaves the job's own output folder as it was; start-up saves the job afterwards.
class DocsModeWithoutBatchFolder : public DocsModeStartTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DocsModeWithoutBatchFolder, KeepsTheJobsOutputFolder)
{
    ASSERT_NO_FATAL_FAILURE(prepareLibrary({QStringLiteral("VELMORA_SCAN")}));
    if (GetParam()) {
        ASSERT_TRUE(library.seed.addConfig(QStringLiteral("Batch_Location"), QString()))
            << library.seed.failure().toStdString();
    }
    DocsLibraryFixture::seedingDone();

    ASSERT_TRUE(start(QStringLiteral("-BATCH"))) << prompts().join(u'|').toStdString();
    JobSettings_Class* job = RequireSettings().CurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_NE(job->DefOutputDirectory(), QStringLiteral("-1"));
    EXPECT_TRUE(QDir(job->DefOutputDirectory()).isAbsolute()) << job->DefOutputDirectory().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Library, DocsModeWithoutBatchFolder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "EmptyValue" : "NoRow");
                         });

TEST_F(DocsModeStartTest, AWorkstationWithoutARelayHostIsToldSoAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(prepareLibrary({QStringLiteral("VELMORA_SCAN")}));
    DocsLibraryFixture::seedingDone();
    ASSERT_TRUE(Registry::deleteSubKey(Registry::Root::LocalMachine, QStringLiteral("Software\\Hummingbird"),
                                       QStringLiteral("Clusters")));

    EXPECT_FALSE(start(QStringLiteral("-BATCH -DEBUGFILE")));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Unable to determine TARVIX Server's IP address")});
    // The debug log names the missing value and the file that should hold it (the log
    // doubles the quotes of its quoted texts).
    const QString log =
        QString::fromUtf8(TempFolder::read(dataFolder() + QStringLiteral("/Debug/Debug.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to determine TARVIX Server's IP address: no \"\"Primary "
                                            "Server\"\" under HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\"
                                            "Clusters in ") +
                             Registry::storePath()))
        << log.toStdString();
    EXPECT_EQ(Processing_Form::instance(), nullptr);
    EXPECT_EQ(Main_Form::instance(), nullptr);
}

// The README's demonstration: on a workstation that knows no relay yet, the DM store tool's
// commands point it at the relay, put the library's people in and name the batch folder;
// then "-BATCH" starts to the batch list with that folder as the job's output folder.
TEST_F(DocsModeStartTest, TheDemonstrationCommandsMakeALibraryTheBatchStartUses)
{
    bool skip = false;
    const QString why = library.prepare(RelayLibrary{}, QStringLiteral("ALICE"), &skip);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    DocsLibraryFixture::seedingDone();
    ASSERT_TRUE(Registry::deleteSubKey(Registry::Root::LocalMachine, QStringLiteral("Software\\Hummingbird"),
                                       QStringLiteral("Clusters")));
    auto tool = [&](const QStringList& args) {
        QProcess child;
        child.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora-dm-store")),
                    QStringList{library.storeFolder.path()} + args);
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(5000);
            return QStringLiteral("the tool did not end");
        }
        return QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError()).trimmed() +
               (child.exitCode() == 0 ? QString() : QStringLiteral(" (exit %1)").arg(child.exitCode()));
    };
    const QString lib = DocsLibraryFixture::kLibrary;
    EXPECT_EQ(
        tool({QStringLiteral("relay"), QStringLiteral("127.0.0.1"), QString::number(library.relay->port())}),
        QStringLiteral("Relay 127.0.0.1:") + QString::number(library.relay->port()));
    EXPECT_TRUE(tool({QStringLiteral("person"), lib, QStringLiteral("alice"), QStringLiteral("Alice Archer"),
                      QStringLiteral("VELMORA_SCAN"), QStringLiteral("VELMORA_PROFILE")})
                    .startsWith(QStringLiteral("Person ALICE (")));
    EXPECT_TRUE(tool({QStringLiteral("person"), lib, QStringLiteral("BOB"), QStringLiteral("Bob Baker"),
                      QStringLiteral("VELMORA_SCAN")})
                    .startsWith(QStringLiteral("Person BOB (")));
    EXPECT_EQ(tool({QStringLiteral("setting"), lib, QStringLiteral("Batch_Location"), batches.path()}),
              QStringLiteral("Batch_Location = ") + batches.path());

    ASSERT_TRUE(start(QStringLiteral("-BATCH"))) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    ASSERT_NE(Processing_Form::instance(), nullptr);
    EXPECT_TRUE(Processing_Form::instance()->isVisible());
    EXPECT_EQ(QDir(RequireSettings().CurrentJob()->DefOutputDirectory()).canonicalPath(),
              QDir(batches.path()).canonicalPath());
}

TEST_F(DocsModeStartTest, AWorkstationWithoutTheDmClientEndsWithTheReason)
{
    ASSERT_NO_FATAL_FAILURE(prepareLibrary({QStringLiteral("VELMORA_SCAN")}));
    DocsLibraryFixture::seedingDone();
    ASSERT_TRUE(HummingbirdDm::HummingbirdDmStore::unconfigure());

    EXPECT_FALSE(start(QStringLiteral("-NOBATCH")));
    ASSERT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    const QString prefix =
        QStringLiteral("DOCS is not properly configured on this PC - program aborting with error: ");
    EXPECT_TRUE(prompts().first().startsWith(prefix)) << prompts().first().toStdString();
    EXPECT_GT(prompts().first().size(), prefix.size()) << "the reason is given";
    EXPECT_EQ(Processing_Form::instance(), nullptr);
}

TEST_F(DocsModeStartTest, AnEditOfAFileThatIsNotThereIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(prepareLibrary({QStringLiteral("VELMORA_SCAN")}));
    DocsLibraryFixture::seedingDone();

    EXPECT_FALSE(
        start(QStringLiteral("-EDIT \"") + batches.file(QStringLiteral("VELMORA-#7-V1.tif")) + u'"'));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Invalid edit file name.  Please try again.")});
    EXPECT_EQ(Main_Form::instance(), nullptr);
}
} // namespace
