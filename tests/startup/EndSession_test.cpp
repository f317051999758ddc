// A desktop logout or a `kill` ends the program in order: the built program, started as
// the desktop starts it on a fresh data folder, is sent SIGTERM or SIGHUP, closes its
// window and ends with success. The next start offers recovery only when the window held
// scanned pages not yet output, and then as a plain interrupted run (no page at which
// processing stopped). A modal window open at the signal (the polling wait of a job
// whose input folder is empty) is dismissed and the close goes on as from an empty window.
#include "foundation/Debug_Code.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ini/ProfileFile.h"
#include "startup/Globals_Code.h"
#include "startup/StartUpTestSupport.h"
#include "startup/VelmoraProcess.h"
#include "support/MsgBoxRecorder.h"
#include "support/SaneTestConfig.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <sys/types.h>

#include <gtest/gtest.h>

namespace {
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pellinor/Velmora");
}

QString dataFile(const QString& name)
{
    return dataFolder() + u'/' + name;
}

QString logText()
{
    return QString::fromUtf8(TempFolder::read(dataFile(QStringLiteral("Debug/Debug.log"))));
}

// The shipped settings with changes: lines put at the top of sections (a section that
// is not there is added).
QByteArray shippedSettingsWith(const QList<QPair<QByteArray, QByteArray>>& sectionLines)
{
    QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
    for (const auto& [section, given] : sectionLines) {
        // The file's lines end in CR LF.
        const QByteArray lines = QByteArray(given).replace("\n", "\r\n") + "\r\n";
        const QByteArray header = '[' + section + "]\r\n";
        const qsizetype at = cfg.indexOf(header);
        if (at < 0)
            cfg += "\r\n" + header + lines;
        else
            cfg.insert(at + header.size(), lines);
        EXPECT_TRUE(cfg.contains(header + lines) || cfg.endsWith(header + lines)) << section.constData();
    }
    return cfg;
}

// Whether a process catches a signal (its handler is in place), from /proc.
bool catchesSignal(qint64 pid, int signalNumber)
{
    const QByteArray status = TempFolder::read(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signalNumber - 1) & 1) != 0;
        }
    return false;
}

bool waitFor(const std::function<bool()>& ready, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!ready()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

struct EndCase
{
    const char* name;
    int signalNumber;
    enum Start { Plain, HintsOff, ViewFile, ScanButton, PollingWait } start;
    bool recoveryOffered;
};

class EndSessionTest : public StartUpRunTest<::testing::TestWithParam<EndCase>>
{
protected:
    void SetUp() override
    {
        QDir(dataFolder()).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
             QStringLiteral("/Pellinor/Velmora"))
            .removeRecursively();
        StartUpRunTest::SetUp();
    }
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        StartUpRunTest::TearDown();
    }
    void seed(const QByteArray& cfg) const
    {
        QDir().mkpath(dataFolder());
        QFile file(dataFile(QStringLiteral("Velmora.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }

    QProcess child;
    TempFolder files;
};

TEST_P(EndSessionTest, TheProgramClosesInOrder)
{
    const EndCase& c = GetParam();
    QStringList arguments{QStringLiteral("-DEBUGFILE")};
    // The recovery page counter of an earlier profiling run, which a plain interrupted
    // run must not name.
    const QByteArray earlierRun = "LastPageProcessed=10\n";
    switch (c.start) {
    case EndCase::Plain:
        break;
    case EndCase::HintsOff:
        seed(shippedSettingsWith({{"Settings", earlierRun + "ShowStartupHints=False"}}));
        break;
    case EndCase::ViewFile: {
        const QString file = files.file(QStringLiteral("viewed.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(file, {1, 2, 3}));
        arguments << QStringLiteral("-VIEW") << file;
        seed(shippedSettingsWith({{"Settings", earlierRun}}));
        break;
    }
    case EndCase::PollingWait: {
        // The button of the job "Queue" opens its input folder, which is empty: the job
        // waits a minute between looks.
        const QString in = files.file(QStringLiteral("in"));
        const QString out = files.file(QStringLiteral("out"));
        QDir().mkpath(in);
        QDir().mkpath(out);
        QByteArray cfg = shippedSettingsWith({{"Settings", "ShowStartupHints=False"}});
        const QByteArray buttons =
            "JobButtonNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation\"";
        ASSERT_TRUE(cfg.contains(buttons));
        cfg.replace(buttons, "JobButtonNames=\"Queue\"");
        const QByteArray names =
            "SettingNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation\"";
        ASSERT_TRUE(cfg.contains(names));
        cfg.replace(names, names.chopped(1) + ";Queue\"");
        cfg.replace("LastSettingName=\"Scan Documents\"", "LastSettingName=\"Queue\"");
        cfg += "\r\n[Settings_Queue]\r\nScanner=\"NONE\"\r\nEnableScannerProcessing=False\r\n"
               "EnableImportFileProcessing=False\r\nEnableInputQueuePolling=True\r\nKeepPolling="
               "True\r\nPollingInterval=60\r\n"
               "DefInputDirectory=\"" +
               in.toUtf8() + "\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nUseBatchScanning=True\r\nUseAutoNaming=True\r\nUseAutoProfiling=True\r\n";
        seed(cfg);
        arguments << QStringLiteral("BUTTON") << QStringLiteral("1");
        break;
    }
    case EndCase::ScanButton:
        // The first job button scans two sheets of the test scanner's feeder.
        seed(shippedSettingsWith(
            {{"Settings", earlierRun + "ShowStartupHints=False\nUseJobButtonInterface=True\n"
                                       "JobButtonNames=\"Scan Documents\""},
             {"Settings_Scan Documents", "PagesToScan=2\nDisplayScanCount=False"}}));
        arguments << QStringLiteral("BUTTON") << QStringLiteral("1");
        break;
    }
    if (HasFatalFailure()) return;

    child.setProcessEnvironment(VelmoraProcess::environment());
    child.start(VelmoraProcess::program(), arguments);
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    const QString workFile = dataFile(QStringLiteral("Cache/Velmoratmp.tif"));
    const bool ready = waitFor(
        [&] {
            if (child.state() == QProcess::NotRunning) return true;
            if (!logText().contains(QStringLiteral("Velmora Viewer Window initialisation completed")))
                return false;
            if ((c.start == EndCase::ViewFile || c.start == EndCase::ScanButton) &&
                !(ImageFiles::pageCount(workFile) >= 2 &&
                  logText().contains(QStringLiteral("Finished loading image file"))))
                return false;
            // The wait opened once the window runs on its own.
            if (c.start == EndCase::PollingWait &&
                logText().lastIndexOf(QStringLiteral("The input folder is empty: waiting for work")) <
                    logText().indexOf(QStringLiteral("Velmora Viewer Window initialisation completed")))
                return false;
            // The scanner library may have set SIGTERM back to its default for a while.
            return catchesSignal(child.processId(), c.signalNumber);
        },
        kChildStateWaitMs);
    ASSERT_TRUE(ready) << logText().right(3000).toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logText().right(3000).toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), c.signalNumber), 0);
    ASSERT_TRUE(child.waitForFinished(kChildStateWaitMs)) << logText().right(3000).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << QString::fromLocal8Bit(child.readAllStandardError()).toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral(" received: the program closes")))
        << logText().right(3000).toStdString();
    EXPECT_EQ(QFileInfo::exists(workFile), c.recoveryOffered);
    if (c.start == EndCase::PollingWait) {
        // The wait closed as its close box closes it (its place is kept), long before its
        // minute was up, and the window's own close saved the settings.
        const QString settings = QString::fromUtf8(TempFolder::read(dataFile(QStringLiteral("Velmora.cfg"))));
        EXPECT_TRUE(settings.contains(QStringLiteral("Polling_Left="))) << settings.toStdString();
        EXPECT_TRUE(
            logText().contains(QStringLiteral("The session ends: closing the window without questions")))
            << logText().right(3000).toStdString();
    }

    // The next start.
    const int leftPages = ImageFiles::pageCount(workFile);
    const QString written = QFileInfo(workFile).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    MsgBoxRecorder boxes{MsgBoxResult::No};
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
    QStringList recovery;
    for (const MsgBoxRequest& request : boxes.requests())
        if (request.title == QStringLiteral("Velmora File Recovery")) recovery << request.prompt;
    if (c.recoveryOffered) {
        EXPECT_EQ(recovery,
                  QStringList{QStringLiteral("An unfinished scan/import job has been detected!\r\n(%1 "
                                             "pages of the job Scan Documents, from %2)\r\n\r\nRecover "
                                             "this file?")
                                  .arg(leftPages)
                                  .arg(written)});
    } else {
        EXPECT_EQ(recovery, QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndSessionTest,
    ::testing::Values(EndCase{"TermOnAFreshStart", SIGTERM, EndCase::Plain, false},
                      EndCase{"HangUpOnAnEmptyWindow", SIGHUP, EndCase::HintsOff, false},
                      EndCase{"TermWithAViewedFile", SIGTERM, EndCase::ViewFile, false},
                      EndCase{"TermWithScannedPagesNotOutput", SIGTERM, EndCase::ScanButton, true},
                      EndCase{"TermDuringAPollingWait", SIGTERM, EndCase::PollingWait, false},
                      EndCase{"HangUpDuringAPollingWait", SIGHUP, EndCase::PollingWait, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The power goes while a batch is being scanned, after an earlier batch was profiled
// to its last page: the next start offers the pages as a plain interrupted run. The
// finished profiling run stopped at no page, so none is named as the one where
// processing stopped.
class InterruptedRunTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        sane.use();
        QDir(dataFolder()).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
             QStringLiteral("/Pellinor/Velmora"))
            .removeRecursively();
        StartUpRunTest::SetUp();
    }
    void TearDown() override
    {
        StartUpRunTest::TearDown();
        sane.restore();
    }
    SaneTestConfig sane;
};

TEST_F(InterruptedRunTest, AScanCutShortAfterAFinishedProfilingRunNamesNoPage)
{
    QDir().mkpath(dataFolder());
    {
        QFile file(dataFile(QStringLiteral("Velmora.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(shippedSettingsWith(
            {{"Settings",
              "ShowStartupHints=False\nUseJobButtonInterface=True\nJobButtonNames=\"Scan Documents\""},
             {"Settings_Scan Documents",
              "PagesToScan=25\nDisplayScanCount=False\nUseFixedPageCount=True\nFixedPageCount=10"}}));
    }
    MsgBoxRecorder boxes{MsgBoxResult::No};
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->JobButtons_Frame->isVisibleTo(main); }, kStateWaitMs));
    main->Job_Button[0]->click();
    const QString workFile = dataFile(QStringLiteral("Cache/Velmoratmp.tif"));
    ASSERT_EQ(ImageFiles::pageCount(workFile), 10) << boxes.prompts().join(u'|').toStdString();
    // F4: the ten pages go out as one document, and the window is empty again.
    main->menus->mnuProfile->trigger();
    ASSERT_EQ(QDir(dataFile(QStringLiteral("Output"))).entryList(QDir::Files).size(), 1)
        << boxes.prompts().join(u'|').toStdString();
    ASSERT_FALSE(main->isDocumentLoaded());

    // The next batch's pages are coming into the working file when the power goes.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(workFile, {1, 2}));
    const QString written = QFileInfo(workFile).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    Globals_Code::ReleaseGlobals();
    ProfileFile::DropCache();
    const qsizetype before = boxes.requests().size();
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
    QStringList recovery;
    for (const MsgBoxRequest& request : boxes.requests().mid(before))
        if (request.title == QStringLiteral("Velmora File Recovery")) recovery << request.prompt;
    EXPECT_EQ(recovery,
              QStringList{QStringLiteral("An unfinished scan/import job has been detected!\r\n(2 pages "
                                         "of the job Scan Documents, from ") +
                          written + QStringLiteral(")\r\n\r\nRecover this file?")});
}
} // namespace
