// Kills of a polling run: the built program, started as the desktop starts it on a fresh
// data folder from the shipped settings with a job that works its input folder and
// profiles each queued file by itself, ended by SIGKILL (as a power cut) and started again.
//
// One file per page, cut off part-way: the run is killed once its first page file is
// written. No page is left under its final name in the output folder: the pages go in
// together or not at all, so a later try finds the names free and nothing stray passes for
// delivered.
//
// Kills while documents are delivered: the run is killed a handful of times just after a
// document reached the output folder (the moments drawn from a seeded generator), and
// started again each time. Every queued file comes out exactly once, as one output file and
// one row of the work-audit database: a delivery the kill cut short is finished at the
// restart, never repeated.
//
// A kill once a document is out: its pages are all done, so the next start's notice of the
// unfinished run names no page at which processing stopped.
//
// The hidden folder a killed run wrote its pages in is removed at the next start; an
// operator's own hidden folders and the page folder of a process that still runs stay.

#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/SystemInfo.h"
#include "startup/Globals_Code.h"
#include "startup/StartUpTestSupport.h"
#include "startup/VelmoraProcess.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include "platform/db/DbConnection.h"
#include "platform/db/DbRecordset.h"

#include <iostream>
#include <random>

#include <csignal>
#include <functional>
#include <sys/types.h>

#include <gtest/gtest.h>

namespace {

QString pagesDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pellinor/Velmora");
}

// Every file under the folder, hidden ones and those in hidden folders included.
QStringList everyFileUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

class PageFilesKillTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        QDir(pagesDataFolder()).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
             QStringLiteral("/Pellinor/Velmora"))
            .removeRecursively();
        StartUpRunTest::SetUp();
        in = work.file(QStringLiteral("in"));
        out = work.file(QStringLiteral("out"));
        QDir().mkpath(in);
        QDir().mkpath(out);
    }
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        StartUpRunTest::TearDown();
    }
    // The output of the job "Pages": a text-searchable PDF per page.
    static constexpr const char* kPagePdfs = "MultiPage=False\r\nPageNumberFormat=\"_0\"\r\nProfileFileType="
                                             "\"PDF\"\r\nUseTextSearchablePDF=True\r\n";
    // The shipped settings with the job "Pages" as the job editor saves it, the current job:
    // it works its input folder, starts profiling by itself and writes its output (the
    // job's keys output), without messages.
    void writeSettings(const QByteArray& output = kPagePdfs)
    {
        QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        const QByteArray names =
            "SettingNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation\"";
        ASSERT_TRUE(cfg.contains(names));
        cfg.replace(names, names.chopped(1) + ";Pages\"");
        cfg.replace("LastSettingName=\"Scan Documents\"",
                    "LastSettingName=\"Pages\"\r\nShowStartupHints=False");
        cfg +=
            "\r\n[Settings_Pages]\r\nScanner=\"NONE\"\r\nEnableScannerProcessing=False\r\n"
            "EnableInputQueuePolling=True\r\nKeepPolling=True\r\nPollingInterval=1\r\nAutoStartJob=True\r\n"
            "DefInputDirectory=\"" +
            in.toUtf8() + "\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
            "\"\r\nUseBatchScanning=True\r\nUseAutoNaming=True\r\nUseAutoProfiling=True\r\n"
            "SuppressProfileMessages=True\r\n" +
            output;
        QDir().mkpath(pagesDataFolder());
        QFile file(pagesDataFolder() + QStringLiteral("/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }
    // A letter of printed pages, queued in the input folder.
    void queueLetter(int pages)
    {
        ImageControl control;
        control.setSaveFileName(in + QStringLiteral("/letter.tif"));
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        for (int i = 0; i < pages; ++i) {
            control.assignImage(TestPages::textPage(1700, 2200));
            control.setAppendOnSave(i > 0);
            ASSERT_TRUE(control.save()) << control.lastError().toStdString();
        }
    }
    // Queued single-page files "doc_NN.tif", each as wide as no other (its mark in the output).
    void queueFiles(int count)
    {
        ImageControl control;
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        for (int i = 0; i < count; ++i) {
            control.setSaveFileName(in + QStringLiteral("/doc_%1.tif").arg(i, 2, 10, QLatin1Char('0')));
            control.assignImage(TestPages::textPage(widthOf(i), 600));
            control.setAppendOnSave(false);
            ASSERT_TRUE(control.save()) << control.lastError().toStdString();
        }
    }
    static int widthOf(int file) { return 600 + 8 * file; }
    // The job's files waiting in its work folder (not its journal or list of errors).
    static QStringList workWaiting()
    {
        const QString folder = pagesDataFolder() + QStringLiteral("/WorkFlow/Pages");
        return QDir(folder)
            .entryList(QDir::Files, QDir::Name)
            .filter(QRegularExpression(QStringLiteral("\\.tif$")));
    }
    // Started again after a kill, the program tells the operator of the polling job's
    // unfinished working file and, once the operator has read it, drops that file (the
    // queued file is the job's copy). Offscreen nobody reads the notice: the test drops the
    // file as the notice's OK would.
    static void readRecoveryNotice()
    {
        QFile::remove(pagesDataFolder() + QStringLiteral("/Cache/Velmoratmp.tif"));
    }
    void startRun()
    {
        readRecoveryNotice();
        VelmoraProcess::startChild(
            child, {QStringLiteral("-DEBUGFILE"), QStringLiteral("-IMPORT"), QStringLiteral("Pages")});
    }
    void killRun() { VelmoraProcess::killChild(child); }
    static bool waitFor(const std::function<bool()>& ready, int milliseconds)
    {
        return VelmoraProcess::waitUntil(ready, milliseconds);
    }
    QString logTail() const { return VelmoraProcess::debugLogTail(pagesDataFolder()); }

    QStringList tiffOutputs() const
    {
        return QDir(out).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    }
    // Up to rounds runs, each killed a moment (up to maxPauseMs, drawn from random) after a
    // document reached the output folder, until enough outputs are there. Returns the kills.
    int killAfterDeliveries(int rounds, int enough, int maxPauseMs, std::mt19937& random)
    {
        int kills = 0;
        for (int round = 0; round < rounds && tiffOutputs().size() < enough; ++round) {
            const qsizetype before = tiffOutputs().size();
            startRun();
            if (HasFatalFailure()) return kills;
            // A document reaches the output folder: the kill comes a moment after.
            const bool delivered = waitFor(
                [&] { return child.state() == QProcess::NotRunning || tiffOutputs().size() > before; },
                kChildStateWaitMs);
            EXPECT_TRUE(delivered) << logTail().toStdString() << child.readAllStandardError().toStdString()
                                   << child.readAllStandardOutput().toStdString();
            EXPECT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
            if (!delivered || child.state() != QProcess::Running) return kills;
            QThread::msleep(std::uniform_int_distribution<int>(0, maxPauseMs)(random));
            killRun();
            if (HasFatalFailure()) return kills;
            ++kills;
        }
        return kills;
    }
    // The last run works off what is left; it is done when nothing waits anywhere and at
    // least expected outputs are there. It is ended once an extra document would have come.
    void finishLastRun(int expected)
    {
        startRun();
        if (HasFatalFailure()) return;
        const bool done = waitFor(
            [&] {
                return child.state() == QProcess::NotRunning ||
                       (QDir(in).entryList(QDir::Files).isEmpty() && workWaiting().isEmpty() &&
                        tiffOutputs().size() >= expected);
            },
            240000);
        ASSERT_TRUE(done) << logTail().toStdString();
        ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
        QThread::msleep(500); // an extra document would have come by now
        killRun();
    }

    QProcess child;
    TempFolder work;
    QString in, out;
};

TEST_F(PageFilesKillTest, KilledWhilePagesAreWrittenLeavesNoPageUnderItsFinalName)
{
    writeSettings();
    queueLetter(6);
    if (HasFatalFailure()) return;

    child.setProcessEnvironment(VelmoraProcess::environment());
    child.start(VelmoraProcess::program(),
                {QStringLiteral("-DEBUGFILE"), QStringLiteral("-IMPORT"), QStringLiteral("Pages")});
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    // The first page file of the letter, wherever the run writes it.
    const bool writing = waitFor(
        [&] {
            if (child.state() == QProcess::NotRunning) return true;
            for (const QString& file : everyFileUnder(out))
                if (file.endsWith(QLatin1String(".pdf"))) return true;
            return false;
        },
        kChildStateWaitMs);
    ASSERT_TRUE(writing) << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(30000));
    const QStringList written = everyFileUnder(out);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_LT(written.filter(QStringLiteral(".pdf")).size(), 6)
        << "killed part-way: " << written.join(u',').toStdString();

    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList())
        << "no page under its final name: " << written.join(u',').toStdString();
}

TEST_F(PageFilesKillTest, KillsWhileDocumentsAreDeliveredLeaveEachDocumentOnceInOutputAndAudit)
{
    constexpr int kFiles = 14;
    constexpr int kKills = 6;
    writeSettings("MultiPage=True\r\nProfileFileType=\"TIF\"\r\nUpdateAuditDatabase=True\r\n");
    queueFiles(kFiles);
    if (HasFatalFailure()) return;
    auto outputs = [&] { return tiffOutputs(); };

    std::mt19937 random(20261215);
    const int kills = killAfterDeliveries(kKills, kFiles, 25, random);
    if (HasFailure()) return;
    ASSERT_GE(kills, 3);
    finishLastRun(kFiles);
    if (HasFatalFailure()) return;

    // Each queued file is in the output folder once: the widths of the pages tell which.
    const QStringList written = outputs();
    QList<int> widths;
    ImageControl control;
    for (const QString& name : written) {
        ASSERT_TRUE(control.load(out + u'/' + name, 1)) << name.toStdString();
        widths << control.width();
    }
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(widths.count(widthOf(i)), 1) << "doc_" << i << " in " << written.join(u',').toStdString();
    EXPECT_EQ(written.size(), kFiles) << written.join(u',').toStdString();

    // ... and has one row in the work-audit database, naming a file that is there.
    QString database;
    QDirIterator it(pagesDataFolder(), {QStringLiteral("Velmora_Audit.db")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext()) database = it.next();
    ASSERT_FALSE(database.isEmpty());
    Db::Connection audit;
    Db::ConnectionSettings source;
    source.database = database;
    ASSERT_TRUE(audit.open(source)) << audit.lastError().toStdString();
    const Db::Recordset rows =
        audit.query(QStringLiteral("select Output_Filename from Completed_Work where Job_Type = 'Pages'"));
    ASSERT_FALSE(rows.isNull()) << audit.lastError().toStdString();
    QStringList recorded;
    for (int r = 0; r < rows.rowCount(); ++r)
        recorded << rows.row(r)[0].toString();
    recorded.sort();
    EXPECT_EQ(recorded, written);
}

// One queued file split into documents of a page each (the job's fixed page count): kills
// just after a document of it reached the output folder, and starts again each time. The
// pages delivered before a kill are out of the queued file when the queue takes it again:
// every page is in the output folder once, nothing of the file is left to be offered.
TEST_F(PageFilesKillTest, KillsWhileAFileSplitIntoDocumentsIsDeliveredLeaveEachPageOnce)
{
    constexpr int kPages = 7;
    constexpr int kKills = 5;
    writeSettings(
        "MultiPage=True\r\nProfileFileType=\"TIF\"\r\nUseFixedPageCount=True\r\nFixedPageCount=1\r\n"
        "UpdateAuditDatabase=True\r\n");
    {
        ImageControl control;
        control.setSaveFileName(in + QStringLiteral("/letter.tif"));
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        for (int i = 0; i < kPages; ++i) {
            control.assignImage(TestPages::textPage(widthOf(i), 600));
            control.setAppendOnSave(i > 0);
            ASSERT_TRUE(control.save()) << control.lastError().toStdString();
        }
    }
    std::mt19937 random(20261217);
    const int kills = killAfterDeliveries(kKills, kPages - 1, 40, random);
    if (HasFailure()) return;
    ASSERT_GE(kills, 3);
    std::cout << "[ kills    ] " << kills << " kills after a document of the split file was out" << std::endl;
    finishLastRun(kPages);
    if (HasFatalFailure()) return;

    const QStringList written = tiffOutputs();
    QList<int> widths;
    ImageControl control;
    for (const QString& name : written) {
        const int pages = ImageFiles::pageCount(out + u'/' + name);
        for (int p = 1; p <= pages; ++p) {
            ASSERT_TRUE(control.load(out + u'/' + name, p)) << name.toStdString();
            widths << control.width();
        }
    }
    for (int i = 0; i < kPages; ++i)
        EXPECT_EQ(widths.count(widthOf(i)), 1)
            << "page " << i + 1 << " in " << written.join(u',').toStdString();
    EXPECT_EQ(widths.size(), kPages) << written.join(u',').toStdString();
    EXPECT_EQ(workWaiting(), QStringList());
    EXPECT_TRUE(everyFileUnder(pagesDataFolder() + QStringLiteral("/WorkFlow/Pages/Errors")).isEmpty());
}

TEST_F(PageFilesKillTest, AKillOnceTheDocumentIsOutNamesNoPageAtTheNextStart)
{
    writeSettings("MultiPage=True\r\nProfileFileType=\"TIF\"\r\n");
    queueLetter(3);
    if (HasFatalFailure()) return;
    startRun();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor(
        [&] {
            return child.state() == QProcess::NotRunning ||
                   !QDir(out).entryList({QStringLiteral("*.tif")}, QDir::Files).isEmpty();
        },
        kChildStateWaitMs))
        << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
    killRun();
    if (HasFatalFailure()) return;

    // The stored page counter: no page was being worked on.
    const QString settings =
        QString::fromUtf8(TempFolder::read(pagesDataFolder() + QStringLiteral("/Velmora.cfg")));
    const QRegularExpressionMatch counter =
        QRegularExpression(QStringLiteral("(?m)^LastPageProcessed=\"?(\\d+)")).match(settings);
    EXPECT_TRUE(!counter.hasMatch() || counter.captured(1) == QLatin1String("0"))
        << counter.captured(0).toStdString();

    // The next start tells of the unfinished run (when the working file was still there)
    // without a page.
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
    for (const MsgBoxRequest& request : boxes.requests())
        if (request.title == QStringLiteral("Velmora File Recovery")) {
            EXPECT_FALSE(request.prompt.contains(QStringLiteral("stopped processing at page")))
                << request.prompt.toStdString();
        }
}

TEST_F(PageFilesKillTest, TheNextStartRemovesThePageFolderOfAKilledRunAndNothingElse)
{
    writeSettings();
    queueLetter(6);
    if (HasFatalFailure()) return;
    startRun();
    if (HasFatalFailure()) return;
    // Killed once its first page file is written aside.
    ASSERT_TRUE(waitFor(
        [&] {
            if (child.state() == QProcess::NotRunning) return true;
            return !everyFileUnder(out).filter(QStringLiteral(".pdf")).isEmpty();
        },
        kChildStateWaitMs))
        << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
    killRun();
    if (HasFatalFailure()) return;
    const QStringList left = QDir(out).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 1) << left.join(u',').toStdString();
    ASSERT_TRUE(left.first().startsWith(QLatin1String(".~Velmora-pages-"))) << left.first().toStdString();

    // Beside it: hidden folders of the operator's, one of them named like a page folder, and
    // the page folder of a process that runs, with its record, as a live run leaves it.
    const auto putFile = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("operator's");
    };
    putFile(out + QStringLiteral("/.~Velmora-pages-mine/page_1.pdf"));
    putFile(out + QStringLiteral("/.scans/page_1.pdf"));
    QProcess live;
    live.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(live.waitForStarted(10000));
    const QString liveName =
        QStringLiteral(".~Velmora-pages-%1-%2-1").arg(SystemInfo::computerName()).arg(live.processId());
    const QString liveFolder = out + u'/' + liveName;
    putFile(liveFolder + QStringLiteral("/page_1.pdf"));
    const QString liveRecord =
        pagesDataFolder() + QStringLiteral("/Cache/Staging/") + liveName.mid(2) + QStringLiteral(".path");
    putFile(liveRecord);
    {
        QFile record(liveRecord);
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(liveFolder.toUtf8());
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-DEBUGFILE"), &exitCode, program.path()));
    live.kill();
    live.waitForFinished(5000);

    const QStringList after = QDir(out).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(after.contains(left.first())) << after.join(u',').toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/.~Velmora-pages-mine/page_1.pdf")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/.scans/page_1.pdf")));
    EXPECT_TRUE(QFileInfo::exists(liveFolder + QStringLiteral("/page_1.pdf")));
    EXPECT_TRUE(QFileInfo::exists(liveRecord));
    const QString log =
        QString::fromUtf8(TempFolder::read(pagesDataFolder() + QStringLiteral("/Debug/Debug.log")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Removed the folder of unfinished pages ") + out + u'/' + left.first()))
        << logTail().toStdString();
}

} // namespace
