// One file per page, cut off part-way: the built program, started as the desktop starts it
// on a fresh data folder from the shipped settings with a job that works its input folder,
// profiles the queued letter by itself into one text-searchable PDF per page, and is killed
// (SIGKILL, as a power cut) once its first page file is written. No page is left under its
// final name in the output folder: the pages go in together or not at all, so a later try
// finds the names free and nothing stray passes for delivered.

#include "platform/imaging/ImageControl.h"
#include "startup/StartUpTestSupport.h"
#include "startup/VelmoraProcess.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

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
    // The shipped settings with the job "Pages" as the job editor saves it, the current job:
    // it works its input folder, starts profiling by itself and writes a text-searchable
    // PDF per page, without messages.
    void writeSettings()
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
            "SuppressProfileMessages=True\r\nMultiPage=False\r\nPageNumberFormat=\"_0\"\r\n"
            "ProfileFileType=\"PDF\"\r\nUseTextSearchablePDF=True\r\n";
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
    static bool waitFor(const std::function<bool()>& ready, int milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!ready()) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(2);
        }
        return true;
    }
    QString logTail() const
    {
        return QString::fromUtf8(TempFolder::read(pagesDataFolder() + QStringLiteral("/Debug/Debug.log")))
            .right(3000);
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
        120000);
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

} // namespace
