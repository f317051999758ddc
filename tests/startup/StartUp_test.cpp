// The start routine run headless on a fresh data tree: folders, seeded settings, the
// audit database, crash recovery, and the main window's shut-down.
#include "forms/Print_Dialog.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/ini/ProfileFile.h"
#include "platform/print/PagePrinter.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "platform/system/FileLocks.h"
#include "platform/system/InstanceChannel.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/ChannelTestSupport.h"
#include "startup/Globals_Code.h"
#include "startup/StartUpTestSupport.h"
#include "startup/StartupWindows.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfReadBack.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDateTime>
#include <QDirIterator>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>

#include <QStandardPaths>
#include <atomic>
#include <future>

#include <gtest/gtest.h>

namespace {
// The data folder start-up uses by default. Under Qt's standard paths it follows XDG_DATA_HOME,
// apart from the settings home below.
QString commonFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pellinor/Velmora");
}

// Where the user's own settings file lives, used when the workstation's settings are not. It has
// the same tail as commonFolder() but a different root.
QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pellinor/Velmora");
}

// Makes the parent folders too, because tests place files before the first start has made any. A
// failed open leaves just this helper; the calling test is marked failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString readText(const QString& path)
{
    return QString::fromUtf8(TempFolder::read(path));
}

// Each test begins with neither data nor settings folder, puts in place what an earlier run would
// have left, calls start() and then looks at the disk, the recorded messages and the main window.
// The base fixture supplies the program folder and closes modal windows.
class StartUpTest : public StartUpRunTest<>
{
protected:
    // Both trees go before anything else, so that a test which writes no settings file of its own
    // gets a true first start.
    void SetUp() override
    {
        QDir(commonFolder()).removeRecursively();
        QDir(userFolder()).removeRecursively();
        StartUpRunTest::SetUp();
    }
    // True means the program goes on running, false that it is to end with exitCode. Setting -1
    // first proves that a 0 or 1 seen later came from this very call.
    bool start(const QString& commandLine = QString())
    {
        exitCode = -1;
        return Globals_Code::StartUp(commandLine, &exitCode, program.path());
    }
    QString data(const QString& name) const { return commonFolder() + u'/' + name; }
    // A working file left behind by a run that did not finish.
    void leaveWorkingFile(int pages)
    {
        // Start-up has not run yet at this point, so the Cache folder has to be made here.
        QDir().mkpath(data("Cache"));
        // One seed makes one page: for 3 pages the list is 1, 2, 3. The page count is what the
        // recovery question later quotes.
        QList<int> seeds;
        for (int i = 0; i < pages; ++i)
            seeds << i + 1;
        ASSERT_TRUE(TiffTestFiles::writeBilevel(data("Cache/Velmoratmp.tif"), seeds));
    }

    // Questions are answered Yes unless a test queues another answer, so a working file left
    // behind is recovered by default.
    MsgBoxRecorder boxes{MsgBoxResult::Yes};
    int exitCode = -1;
};

// Nothing is prepared here, so all that is checked below comes from the shipped Default.cfg and
// from start-up itself. No message may appear on the way; the one modal window is the greeting.
TEST_F(StartUpTest, FirstStartSeedsSettingsMakesFoldersAndDatabaseAndShowsTheMainWindow)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();

    const QString cfg = readText(data("Velmora.cfg"));
    EXPECT_TRUE(cfg.contains(QStringLiteral("Scan Documents"))) << "seeded from Default.cfg";
    EXPECT_TRUE(cfg.contains(QStringLiteral("PctWhiteBP=9970")));
    EXPECT_TRUE(cfg.contains(QStringLiteral("[ROUTE DEFAULTS]")));
    ASSERT_NE(RequireSettings().CurrentJob(), nullptr);
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Scan Documents"));

    // Nested names such as Routing/Input are listed too, since start-up has to make the parent
    // folders along with them.
    for (const char* folder :
         {"Cache", "Deleted", "Output", "Input", "Samples", "WorkFlow", "Backups", "Recovery", "Reports",
          "Pictures", "Routing/Input", "Routing/Outbound", "Routing/Output", "Routing/Audit",
          "Routing/Errors", "Upload/Archiver", "Cache/Output", "Templates"})
        EXPECT_TRUE(QFileInfo(data(QLatin1StringView(folder))).isDir()) << folder;
    EXPECT_TRUE(QFileInfo::exists(data("Velmora_Audit.db")));
    EXPECT_EQ(RequireSettings().UserSettings().DeleteDirectory(), data("Deleted"));

    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Velmora - Viewer"));
    EXPECT_TRUE(Startup().IsNoDocsMode);
    EXPECT_EQ(modals, QStringList{QStringLiteral("StartupHints_Form")}) << "a new user is greeted";
}

// The scanner control knows nothing of windows here; that two dialogs turn up in modals shows that
// start-up connected them.
TEST_F(StartUpTest, StartUpInstallsTheScannerDialogs)
{
    ASSERT_TRUE(start());
    // Drops the greeting a first start records, so that the list below holds the scanner dialogs
    // alone.
    modals.clear();
    auto scanner = std::make_shared<ScriptedScanner>(ScriptedScanner::documentScanner());
    TwainControl twain([scanner] { return scanner; });
    // Both dialogs are answered with Cancel.
    EXPECT_FALSE(twain.SelectSource());
    // The fixture's modal hook returns 0, which is QDialog::Rejected, so choosing a source counts
    // as cancelled and not as a failure of the scanner.
    EXPECT_EQ(twain.ErrorNumber(), Twain::ErrorSelectCancelled);
    ASSERT_TRUE(twain.OpenSession());
    // Asks for the options dialog before the scan. Rejecting that dialog makes Acquire fail, this
    // time with the general error number.
    twain.setShowUI(true);
    EXPECT_FALSE(twain.Acquire());
    EXPECT_EQ(twain.ErrorNumber(), Twain::ErrorTwain);
    EXPECT_EQ(modals,
              (QStringList{QStringLiteral("SelectSource_Form"), QStringLiteral("ScannerOptions_Form")}));
}

// A first start shows the hints as its one modal window, so an empty list means that the stored
// switch was read in time.
TEST_F(StartUpTest, HintsStayAwayOnceTurnedOff)
{
    writeFile(data("Velmora.cfg"), "[Settings]\r\nShowStartupHints=False\r\n");
    ASSERT_TRUE(start());
    EXPECT_TRUE(modals.isEmpty());
}

// The file names a job but has no section for it. Start-up must neither fill the gap with the
// shipped jobs nor fall back to another job: Mine is still the current one.
TEST_F(StartUpTest, AnExistingSettingsFileIsNotReplacedBySeeding)
{
    writeFile(data("Velmora.cfg"), "[Settings]\r\nSettingNames=\"Mine\"\r\nLastSettingName=\"Mine\"\r\n");
    ASSERT_TRUE(start());
    const QString cfg = readText(data("Velmora.cfg"));
    EXPECT_FALSE(cfg.contains(QStringLiteral("Scan Documents")));
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Mine"));
}

// Among what is cleared: the copy of the document a save or profiling run that failed
// (a full disk) left, and its undelivered output; each is named in the log.
TEST_F(StartUpTest, StartUpClearsTheCacheButKeepsTheWorkingFileForRecovery)
{
    const QStringList left = {"Cache/~Velmoratmp3.tif", "Cache/barcode_indexes.csv",
                              "Cache/~Velmoraprofile.tif", "Cache/Output/out.pdf"};
    for (const QString& name : left)
        writeFile(data(name), "x");
    leaveWorkingFile(2);
    boxes.queueAnswer(MsgBoxResult::No); // do not recover: it is deleted after the question
    // The switch makes the log go to Debug/Debug.log in the data folder, which is read back below
    // to find the removals.
    ASSERT_TRUE(start(QStringLiteral("-DEBUGFILE")));
    // Empty although the working file is spared by the clearing: the queued No removes it from
    // here as well.
    EXPECT_EQ(QDir(data("Cache")).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(data("Cache/Output")).entryList(QDir::Files), QStringList());
    const QString log = readText(data("Debug/Debug.log"));
    for (const QString& name : left)
        EXPECT_TRUE(log.contains(QStringLiteral("Removed ") + data(name))) << name.toStdString();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(
        QStringLiteral("An unfinished scan/import job has been detected!")));
}

TEST_F(StartUpTest, ARecoveredWorkingFileMovesToTheRecoveryFolderAndOpens)
{
    leaveWorkingFile(3);
    // Taken before the start, because the file is moved away during it and the question quotes its
    // time to the minute.
    const QString written =
        QFileInfo(data("Cache/Velmoratmp.tif")).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    // The recovered file is named after the minute of the move. Should the clock pass from 09:59
    // to 10:00 during the start, the name may carry either, so both ends are noted and either is
    // accepted.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm"));
    ASSERT_TRUE(start());
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm"));

    ASSERT_EQ(boxes.requests().size(), 1);
    const MsgBoxRequest& box = boxes.requests()[0];
    EXPECT_EQ(box.title, QStringLiteral("Velmora File Recovery"));
    EXPECT_EQ(box.prompt,
              QStringLiteral("An unfinished scan/import job has been detected!\r\n(3 pages of the job "
                             "Scan Documents, from ") +
                  written + QStringLiteral(")\r\n\r\nRecover this file?"));
    const QStringList recovered = QDir(data("Recovery")).entryList(QDir::Files);
    // An assertion that stops the test, as the next check reads the first entry.
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(recovered[0] == before + QStringLiteral(".tif") ||
                recovered[0] == after + QStringLiteral(".tif"))
        << recovered[0].toStdString();

    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 3"));
    EXPECT_TRUE(QFileInfo::exists(data("Cache/Velmoratmp.tif")))
        << "the recovered file became the working document";
}

TEST_F(StartUpTest, TheRecoveryQuestionNamesThePagesAndWhereProfilingStoppedAndNoKeepsThemInDeleted)
{
    // With no job named in the file, the question speaks of the job _Default. The stored page
    // number adds the sentence about page 7 and is quoted as it stands, although the file left
    // behind has a single page.
    writeFile(data("Velmora.cfg"), "[Settings]\r\nLastPageProcessed=7\r\n");
    leaveWorkingFile(1);
    // Kept for the comparison at the end, since the file will have left the Cache by then.
    const QByteArray pages = TempFolder::read(data("Cache/Velmoratmp.tif"));
    const QString written =
        QFileInfo(data("Cache/Velmoratmp.tif")).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    boxes.queueAnswer(MsgBoxResult::No);
    ASSERT_TRUE(start());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(
        boxes.requests()[0].prompt,
        QStringLiteral(
            "An unfinished scan/import job has been detected!\r\n(It stopped processing at page 7, "
            "despeckling\r\nthe page with a 3 x 3 filter might help)\r\n(1 page of the job _Default, from ") +
            written + QStringLiteral(")\r\n\r\nRecover this file?"));
    EXPECT_FALSE(QFileInfo::exists(data("Cache/Velmoratmp.tif")));
    EXPECT_EQ(QDir(data("Recovery")).entryList(QDir::Files), QStringList());
    // Refused, the pages are kept in the Deleted folder as a discarded document's are.
    const QStringList kept = QDir(data("Deleted")).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // The name in the Deleted folder is not fixed here, but the content must match the working
    // file byte for byte.
    EXPECT_EQ(TempFolder::read(data("Deleted/") + kept[0]), pages);
}

TEST_F(StartUpTest, APollingJobsWorkingFileIsLeftToItsJobAfterTheMessage)
{
    // LastSettingName picks the job and its own section turns polling on; together they make
    // start-up treat the working file as an import folder's and not as a scan to be recovered by
    // hand.
    writeFile(data("Velmora.cfg"),
              "[Settings]\r\nSettingNames=\"Poll\"\r\nLastSettingName=\"Poll\"\r\n\r\n[Settings_Poll]\r\n"
              "EnableInputQueuePolling=True\r\n");
    leaveWorkingFile(1);
    ASSERT_TRUE(start());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(
        QStringLiteral("An unfinished import folder job has been detected!")));
    EXPECT_TRUE(boxes.requests()[0].prompt.endsWith(QStringLiteral(
        "The file will be automatically recovered when that import folder job is restarted.")));
    // The file leaves the Cache even though the user is told about it and not asked.
    EXPECT_FALSE(QFileInfo::exists(data("Cache/Velmoratmp.tif")));
}

TEST_F(StartUpTest, ADataFolderThatCannotBeMadeEndsStartUpWithOneMessage)
{
    // The data path lies below a plain file, so no folder can be made there.
    QDir().mkpath(commonFolder());
    // An empty plain file stands where a folder would be needed, so making anything below it fails
    // whatever rights the test runs with.
    writeFile(program.file("blocker"), "");
    // The settings file itself stays in the usual data folder and can be read; just the path it
    // names is unusable.
    writeFile(data("Velmora.cfg"),
              "[Settings]\r\nAppDataPath=\"" + program.file("blocker/data").toUtf8() + "\"\r\n");
    EXPECT_FALSE(start());
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(boxes.requests().size(), 1);
    const QString text = boxes.requests()[0].prompt;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Failed to create or modify the following folders:\r\n\t")));
    // Two of the folders are looked for in the same text, as the failures are gathered into one
    // message instead of a box for each.
    EXPECT_TRUE(text.contains(program.file("blocker/data/Cache")));
    EXPECT_TRUE(text.contains(program.file("blocker/data/Routing/Errors")));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("\r\n Please check that you have the correct user permissions")));
    EXPECT_EQ(Main_Form::instance(), nullptr);
}

// The request is refused by the main window, which listens on the same channel once start-up is
// over. To the user it looks like a second copy being started, hence the message.
TEST_F(StartUpTest, ASecondStartIsAnsweredByTheRunningMainWindow)
{
    ASSERT_TRUE(start());
    const QString file = program.file("Default.cfg");
    EXPECT_EQ(ChannelTestSupport::send(QStringLiteral("[PRINT(\"") + file + QStringLiteral("\")]"),
                                       InstanceChannel::socketPath()),
              InstanceClient::Result::Refused);
    // The message may come up only after the answer has gone out, so waiting events are run before
    // the boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("You are already running a copy of Velmora!"));
    EXPECT_EQ(Main_Form::instance()->isVisible(), true);
}

// Another program starts this one to print a file: the request reaches the splash window
// while start-up waits, the print window prints the file, and the run ends without showing
// the main window.
TEST_F(StartUpTest, APrintRequestDuringTheWaitPrintsTheFileWithoutTheMainWindow)
{
    // Far longer than the sender needs, so that the request and not the timer ends the wait. The
    // time check near the end relies on this gap.
    StartupWindows::setSplashWaitForTests(20000);
    const QString file = program.file("page.tif");
    ASSERT_TRUE(TiffTestFiles::writeBilevel(file, {1, 2}));
    leaveWorkingFile(3); // an unfinished scan must survive the print run
    const QString pdf = program.file("printed.pdf");
    // Sends the print to a PDF file that can be read back, so no printer is needed.
    PagePrinter::setOutputFileForTests(pdf);
    QStringList shown;
    // Stands in for the fixture's hook, which would reject every window. It lists the windows by
    // class name and must be put back before the test's own variables go out of scope.
    const ModalHook before = MsgBoxTesting::setModalHook([&](QWidget& window) {
        shown << QString::fromLatin1(window.metaObject()->className());
        if (auto* print = qobject_cast<Print_Dialog*>(&window)) {
            // A print request offers only the annotation choice.
            EXPECT_FALSE(print->fraPrintRange->isVisibleTo(print));
            // isVisibleTo asks whether the frame would show together with its dialog, so the check
            // does not depend on the dialog being on screen.
            EXPECT_FALSE(print->fraImageSize->isVisibleTo(print));
            print->Print_Button->click();
            return print->result();
        }
        // The system's print dialog is accepted so that printing goes ahead. Another window would
        // be rejected, yet still land in the list and fail the comparison below.
        return int(qobject_cast<QPrintDialog*>(&window) ? QDialog::Accepted : QDialog::Rejected);
    });
    // Shared between two threads: the test sets it, the sender reads it.
    std::atomic<bool> stop = false;
    // The request needs a thread of its own, as start() does not return until the wait and the
    // print are over. NotRunning just means that nobody listens yet, so it tries again every 10
    // ms; any other answer ends the loop.
    auto sender = std::async(std::launch::async, [&] {
        while (!stop) {
            const auto result =
                InstanceClient::send(QStringLiteral("[print(\"") + file + QStringLiteral("\")]"),
                                     kStateWaitMs, InstanceChannel::socketPath());
            if (result != InstanceClient::Result::NotRunning) return result;
            QThread::msleep(10);
        }
        return InstanceClient::Result::NotRunning;
    });
    const QDateTime began = QDateTime::currentDateTime();
    const bool goesOn = start();
    // Lets the sender finish if it never met a listener. Without this the get() below would wait
    // forever.
    stop = true;
    MsgBoxTesting::setModalHook(before);
    PagePrinter::setOutputFileForTests(QString());
    EXPECT_EQ(sender.get(), InstanceClient::Result::Accepted);
    // The run is over once the file is printed, so start-up reports that the program does not go
    // on, with an exit code of success.
    EXPECT_FALSE(goesOn);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Print_Dialog"), QStringLiteral("QPrintDialog")}));
    EXPECT_EQ(PdfReadBack::read(pdf).pageSizes.size(), 2) << "both pages of the file";
    EXPECT_EQ(QDir(data("Recovery")).entryList(QDir::Files).size(), 1) << "the unfinished scan is kept";
    EXPECT_FALSE(QFileInfo::exists(data("Cache/Velmoratmp.tif"))) << "the print run leaves no working file";
    // 15 seconds lies well below the wait of 20 set above, so a start that sat the wait out would
    // fail here.
    EXPECT_LT(began.secsTo(QDateTime::currentDateTime()), 15) << "the request ends the wait";
    EXPECT_TRUE(Startup().PrintRequested);
    EXPECT_EQ(Startup().PrintRequestFile, file);
    EXPECT_EQ(Startup().EditDocumentPath, file);
    EXPECT_EQ(Main_Form::instance(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(file)) << "printing never consumes the file";
}

// The test itself plays the first instance by holding the lock. Start-up waits the short time set
// by the fixture, then gives up without a message and without a main window.
TEST_F(StartUpTest, ASecondPlainStartEndsQuietlyWhileTheFirstRuns)
{
    InstanceLock first;
    ASSERT_TRUE(first.tryLock());
    EXPECT_FALSE(start());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_EQ(Main_Form::instance(), nullptr);
}

// A full runtime folder is no sign of another instance: the instance lock cannot be
// written there, and start-up goes on (the data folder's lock deciding), says why in the
// log, and treats the data as another instance's may be. Before, the program ended at once
// without a word, as if a first copy ran.
TEST_F(StartUpTest, AStartWhoseInstanceLockCannotBeWrittenGoesOn)
{
    const QString folder = InstanceChannel::folder();
    ASSERT_FALSE(folder.isEmpty());
    // A small file system is mounted over the runtime folder and filled, so that writing the lock
    // fails for lack of room. Where the machine does not allow the mount, the test is skipped.
    SmallFileSystem runtime(folder, 64);
    if (!runtime.mounted()) GTEST_SKIP() << runtime.failure().toStdString();
    ASSERT_TRUE(runtime.fill());
    // The log level together with debug mode makes start-up keep its lines in memory, where the
    // loop below searches them.
    writeFile(program.file("override.ini"), "[Debug]\r\nLog Level=16\r\n");
    Debug_Code::setIsDebugMode(true);
    ASSERT_TRUE(start());
    EXPECT_NE(Main_Form::instance(), nullptr);
    EXPECT_FALSE(RequireUserSettings().InstanceCacheFolder().isEmpty())
        << "what this start cannot tell, it treats as shared: its working files go in a folder of its own";
    bool said = false;
    for (const Debug_Code::LogLine& line : Debug_Code::lines())
        said = said || line.text.startsWith(QStringLiteral("Cannot tell from the instance lock"));
    EXPECT_TRUE(said);
}

// A SCAN or IMPORT start would scan into the running instance's working file: it waits
// and ends as a plain start does, and says that its job was not started.
TEST_F(StartUpTest, AScanStartBesideARunningInstanceIsRefusedAndLeavesItsWorkAlone)
{
    InstanceLock first;
    ASSERT_TRUE(first.tryLock());
    leaveWorkingFile(2); // the running instance's document
    // The file beside the working document belongs to the running instance as well and has to
    // outlast each refused start.
    writeFile(data("Cache/Velmoratmp.tif~"), "");
    const QByteArray document = TempFolder::read(data("Cache/Velmoratmp.tif"));
    for (const char* commandLine : {"-SCAN \"Colour Scan\"", "-IMPORT \"Import Files\"", "-SCAN"}) {
        SCOPED_TRACE(commandLine);
        // The recorder goes on counting through the rounds, so each round compares with the number
        // it began with.
        const qsizetype shown = boxes.requests().size();
        EXPECT_FALSE(start(QString::fromLatin1(commandLine)));
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(Main_Form::instance(), nullptr);
        ASSERT_EQ(boxes.requests().size(), shown + 1);
        const QString prompt = boxes.requests().back().prompt;
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("You are already running a copy of Velmora!")));
        // Takes the text between the first two quotes: -SCAN "Colour Scan" gives Colour Scan. The
        // bare -SCAN has no quotes and gives an empty name, so there is no job to look for in the
        // message.
        const QString job = QString::fromLatin1(commandLine).section(u'"', 1, 1);
        if (!job.isEmpty()) {
            EXPECT_TRUE(prompt.contains(u'"' + job + QStringLiteral("\" was not started")))
                << prompt.toStdString();
        }
        EXPECT_EQ(TempFolder::read(data("Cache/Velmoratmp.tif")), document);
        EXPECT_TRUE(QFileInfo::exists(data("Cache/Velmoratmp.tif~")));
        // Gives up what this round's start took, so that the next begins afresh; the lock held by
        // the test stays in place.
        Globals_Code::ReleaseGlobals();
    }
}

// Without a private runtime folder (the channel's folder name is taken by a plain file)
// the lock in the data folder still tells a second start about the first, also one on
// another computer sharing the folder; where that lock cannot be had either, the start
// treats the data as another instance's.
struct BesideCase
{
    const char* name;
    const char* commandLine;
    // Alone leaves the data folder's lock free, HolderRuns has the test hold it, and LockUnusable
    // puts a folder in its place.
    enum { Alone, HolderRuns, LockUnusable } other;
    // Expected both as the result of start() and as the presence of a main window.
    bool started;
    bool cleansUp; // empties the cache and offers the working file for recovery
    int boxes;     // messages shown
};

class DataFolderLockTest : public StartUpTest, public ::testing::WithParamInterface<BesideCase>
{
protected:
    void SetUp() override
    {
        StartUpTest::SetUp();
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        // A plain file takes the name the channel wants for its folder, so no instance lock can be
        // kept there and the data folder's lock has to decide.
        runtime.write(QStringLiteral("Velmora"), "not a folder");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // The base releases what start-up took while the changed environment still holds; the variable
    // is put back after that.
    void TearDown() override
    {
        StartUpTest::TearDown();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }
    TempFolder runtime;
    QByteArray previousRuntime;
};

TEST_P(DataFolderLockTest, TheRunningInstancesWorkIsLeftAlone)
{
    const BesideCase& c = GetParam();
    // Makes sure the instance lock is really out of play, as otherwise the cases would not be
    // testing the data folder's lock.
    ASSERT_TRUE(InstanceChannel::lockPath().isEmpty()) << "the runtime folder must be unusable here";
    leaveWorkingFile(2);
    writeFile(data("Cache/~Velmoratmp3.tif"), "x");
    // Made in all cases but locked in one; making the object alone does not count as holding the
    // lock.
    FileLocks::FolderLock first(data("Velmora.lock"));
    if (c.other == BesideCase::HolderRuns) {
        ASSERT_EQ(first.tryLock(), FileLocks::FolderLock::State::Held);
    } else if (c.other == BesideCase::LockUnusable) {
        // With a folder under the lock's name no lock file can be opened, so start-up cannot tell
        // whether anyone else is there.
        ASSERT_TRUE(QDir().mkpath(data("Velmora.lock")));
    }
    // Meant for the recovery question: with No the working file goes, which is what the Cache
    // check expects when cleansUp is set.
    boxes.queueAnswer(MsgBoxResult::No);

    EXPECT_EQ(start(QString::fromLatin1(c.commandLine)), c.started);
    EXPECT_EQ(Main_Form::instance() != nullptr, c.started);
    if (!c.started) {
        EXPECT_EQ(exitCode, 0) << "ends quietly";
    }
    // The stray copy and the working file share one fate: both go when the start is sure to be
    // alone, and both stay when another instance runs or may be running.
    EXPECT_EQ(QFileInfo::exists(data("Cache/~Velmoratmp3.tif")), !c.cleansUp);
    EXPECT_EQ(QFileInfo::exists(data("Cache/Velmoratmp.tif")), !c.cleansUp);
    EXPECT_EQ(boxes.requests().size(), c.boxes);
}

// The one box differs in meaning: AloneCleansUp gets the recovery question, the scan start beside
// a holder is told of the running copy. CannotTellGoesOnWithoutCleanUp opens the main window but
// asks nothing and leaves the Cache as it was.
INSTANTIATE_TEST_SUITE_P(
    WithoutRuntimeFolder, DataFolderLockTest,
    ::testing::Values(
        BesideCase{"AloneCleansUp", "", BesideCase::Alone, true, true, 1},
        BesideCase{"PlainStartEndsBesideAHolder", "", BesideCase::HolderRuns, false, false, 0},
        BesideCase{"ScanStartEndsBesideAHolder", "-SCAN", BesideCase::HolderRuns, false, false, 1},
        BesideCase{"CannotTellGoesOnWithoutCleanUp", "", BesideCase::LockUnusable, true, false, 0}),
    [](const ::testing::TestParamInfo<BesideCase>& info) { return std::string(info.param.name); });

// A VIEW start reads and writes the user's own settings file in the settings folder
// (XDG config home), but its working folders, audit database and recovered files are
// the data folders every start uses (XDG data home).
TEST_F(StartUpTest, AViewStartKeepsOnlySettingsUnderTheConfigHome)
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The whole config home is emptied, not just the program's part, so that whatever the walk
    // below finds was put there by this start.
    QDir(configHome).removeRecursively();
    leaveWorkingFile(2);
    ASSERT_TRUE(start(QStringLiteral("-VIEW")));
    ASSERT_TRUE(RequireSettings().ViewMode);

    EXPECT_EQ(RequireSettings().UserFilepath(), userFolder() + QStringLiteral("/Velmora.cfg"));
    EXPECT_TRUE(QFileInfo::exists(userFolder() + QStringLiteral("/Velmora.cfg")));
    EXPECT_TRUE(readText(userFolder() + QStringLiteral("/Velmora.cfg"))
                    .contains(QStringLiteral("AppDataPath=\"") + commonFolder() + u'"'))
        << "the user's file names the data home as its data folder";
    QStringList underConfig;
    for (QDirIterator it(configHome, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        const QString name = entry.fileName();
        // Settings files and the lock files the settings engine keeps beside them.
        static const QRegularExpression settingsFile(QStringLiteral("\\.(cfg|ini)(\\.lock)?$"));
        // Folders are judged by name and files by ending: Velmora.cfg and Velmora.cfg.lock pass,
        // while a Cache folder or Velmora_Audit.db would be listed with its path.
        if (!(entry.isDir() ? name == QStringLiteral("Pellinor") || name == QStringLiteral("Velmora")
                            : settingsFile.match(name).hasMatch()))
            underConfig << QDir(configHome).relativeFilePath(entry.filePath());
    }
    EXPECT_EQ(underConfig, QStringList()) << "only settings belong under the config home";

    UserSettings_Class& user = RequireUserSettings();
    EXPECT_EQ(user.ApplicationDataPath(), commonFolder());
    EXPECT_EQ(user.CachePath(), data("Cache"));
    for (const char* folder : {"Cache", "Deleted", "Recovery", "Routing/Errors", "Templates"})
        EXPECT_TRUE(QFileInfo(data(QLatin1StringView(folder))).isDir()) << folder;
    EXPECT_TRUE(QFileInfo::exists(data("Velmora_Audit.db")));
    ASSERT_EQ(boxes.requests().size(), 1) << "the working file of the data folders is offered";
    // The recorder's standing answer is Yes, so the working file was recovered into the data
    // folder although the settings came from the user's file.
    EXPECT_EQ(QDir(data("Recovery")).entryList(QDir::Files).size(), 1);
}

TEST_F(StartUpTest, APrintRequestAfterTheWaitIsRefused)
{
    ASSERT_TRUE(start());
    // The main window answers now; the request changes nothing.
    const QString file = program.file("Default.cfg");
    EXPECT_EQ(ChannelTestSupport::send(QStringLiteral("[PRINT(\"") + file + QStringLiteral("\")]"),
                                       InstanceChannel::socketPath()),
              InstanceClient::Result::Refused);
    // The refusal must also leave the start-up record alone, or the running program would look
    // like one started for printing.
    EXPECT_FALSE(Startup().PrintRequested);
}

// "Hide Splash Screen" belongs to the user settings: it is read from the file that holds
// them, the user's own when the workstation's settings are not in use.
struct SplashCase
{
    const char* name;
    // Lines put below [Settings] in the workstation's file; userKeys does the same for the user's
    // own file. Each line needs its own line end.
    QByteArray mainKeys;
    QByteArray userKeys;
    bool hidden;
};

class HideSplashTest : public StartUpTest, public ::testing::WithParamInterface<SplashCase>
{
};

TEST_P(HideSplashTest, TheSwitchIsReadWhereTheUserSettingsLive)
{
    QDir().mkpath(commonFolder());
    QDir().mkpath(userFolder());
    writeFile(data("Velmora.cfg"), "[Settings]\r\n" + GetParam().mainKeys);
    writeFile(userFolder() + QStringLiteral("/Velmora.cfg"), "[Settings]\r\n" + GetParam().userKeys);
    // The choice is seen in the log and not on the window, as the splash is gone once start()
    // returns; level and debug mode make the lines available.
    writeFile(program.file("override.ini"), "[Debug]\r\nLog Level=16\r\n");
    Debug_Code::setIsDebugMode(true);
    ASSERT_TRUE(start());
    QStringList logged;
    for (const Debug_Code::LogLine& line : Debug_Code::lines())
        logged << line.text;
    // Both lines are checked, so a start that logged neither or both would fail too.
    EXPECT_EQ(logged.contains(QStringLiteral("Hiding Splash Form")), GetParam().hidden);
    EXPECT_EQ(logged.contains(QStringLiteral("Showing Splash Form")), !GetParam().hidden);
}

// In the third case the workstation's file hands over to the user's own and also asks for hiding.
// The user's file says nothing about it, so the splash is shown: the request in the first file
// must not count.
INSTANTIATE_TEST_SUITE_P(
    Stores, HideSplashTest,
    ::testing::Values(SplashCase{"WorkstationFile", "Hide Splash Screen=True\r\n", "", true},
                      SplashCase{"UsersOwnFile", "UseWorkstationSettings=False\r\n",
                                 "Hide Splash Screen=True\r\n", true},
                      SplashCase{"MainFileIgnoredForAUsersOwnSettings",
                                 "UseWorkstationSettings=False\r\nHide Splash Screen=True\r\n", "", false}),
    [](const ::testing::TestParamInfo<SplashCase>& info) { return std::string(info.param.name); });

struct OverrideCase
{
    // Kept as text, since it is pasted into override.ini just as a person would type it.
    const char* logLevel;
    int32_t threshold;
};

class OverrideIniTest : public StartUpTest, public ::testing::WithParamInterface<OverrideCase>
{
};

TEST_P(OverrideIniTest, LogLevelIsClampedAndRoundedToAPowerOfTwo)
{
    // Line Cache stands in the same section and is checked as well, so an odd level must not keep
    // the next key from being read.
    writeFile(program.file("override.ini"),
              QByteArray("[Debug]\r\nLog Level=") + GetParam().logLevel + "\r\nLine Cache=75\r\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(Debug_Code::threshold(), GetParam().threshold);
    EXPECT_EQ(Debug_Code::lineCountMax(), 75);
}

// Below the range, 0 and -5 become 1; above it, 40 becomes 16. Of the values between two powers,
// 12 goes up to 16 and 3 up to 4, while 8 is one already and stays.
INSTANTIATE_TEST_SUITE_P(Levels, OverrideIniTest,
                         ::testing::Values(OverrideCase{"0", 1}, OverrideCase{"-5", 1},
                                           OverrideCase{"40", 16}, OverrideCase{"12", 16},
                                           OverrideCase{"3", 4}, OverrideCase{"8", 8}));

// The folder named does not exist yet, so start-up has to make it and put both the settings file
// and the working folders there. The usual data folder must get no settings file.
TEST_F(StartUpTest, OverrideIniMovesTheCommonDataFolder)
{
    TempFolder elsewhere;
    // The path is written in quotes, which have to be taken off before it is used. Left on, it
    // would no longer begin with a slash and would count as relative to the current folder.
    writeFile(program.file("override.ini"),
              "[Folder Paths]\r\nCommon Data=\"" + elsewhere.file("shared").toUtf8() + "\"\r\n");
    ASSERT_TRUE(start());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.file("shared/Velmora.cfg")));
    EXPECT_TRUE(QFileInfo(elsewhere.file("shared/Cache")).isDir());
    EXPECT_FALSE(QFileInfo::exists(data("Velmora.cfg")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("\""))))
        << "quotes taken as a folder name";
}
} // namespace
