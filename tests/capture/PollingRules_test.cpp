// The decisions of input-queue polling that need no window: what an empty queue leads to,
// which work files load, the job an empty queue cascades to, when a queue run cannot start,
// what the pickup reads of a stored job, and when it fetches FTP files.

#include "capture/PollingRules.h"
#include "support/CaptureSettingsTest.h"

#include <gtest/gtest.h>

namespace PR = PollingRules;

// A cancelled folder choice stops the run whatever the other flags say. Otherwise a run that is
// not kept going reports the empty queue, and one that is kept going waits, unless auto profiling
// and the stop request are both set.
TEST(PollingRules, WhatAnEmptyQueueLeadsTo)
{
    const struct
    {
        bool keep, autoProfiling, stop, cancelled;
        PR::EmptyQueueStep step;
    } cases[] = {
        {false, false, false, false, PR::EmptyQueueStep::Report},
        {false, true, true, false, PR::EmptyQueueStep::Report},
        {true, false, false, false, PR::EmptyQueueStep::Wait},
        {true, false, true, false, PR::EmptyQueueStep::Wait}, // the waiting window decides
        {true, true, false, false, PR::EmptyQueueStep::Wait},
        {true, true, true, false, PR::EmptyQueueStep::Stop},
        {true, false, false, true, PR::EmptyQueueStep::Stop}, // the folder choice was cancelled
        {false, false, false, true, PR::EmptyQueueStep::Stop},
    };
    // The flags are printed with a failure because the cases have no names.
    for (const auto& c : cases)
        EXPECT_EQ(PR::AfterEmptyQueue(c.keep, c.autoProfiling, c.stop, c.cancelled), c.step)
            << c.keep << c.autoProfiling << c.stop << c.cancelled;
}

TEST(PollingRules, WorkFileKindsAndCascades)
{
    // The extension is compared without regard to case.
    for (const char* name : {"a.tif", "A.TIF", "b.pdf", "c.Jpg", "d.bmp", "e.gif", "f.png"})
        EXPECT_TRUE(PR::IsLoadableWorkFile(QString::fromUtf8(name))) << name;
    // The match is exact, so the longer spellings .tiff and .jpeg do not load. A name without a
    // dot has no extension, and in dir.tif/x the extension belongs to the folder, not to the file.
    for (const char* name : {"a.tiff", "a.jpeg", "a", "a.txt", "tif", "dir.tif/x"})
        EXPECT_FALSE(PR::IsLoadableWorkFile(QString::fromUtf8(name))) << name;

    // An empty result means there is no job to go on to. The "(None)" entry in either case and a
    // blank name both lead there, while a real job name comes back unchanged.
    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("(None)")), QString());
    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("(none)")), QString());
    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("  ")), QString());
    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("Second Job")), QStringLiteral("Second Job"));
}

TEST(PollingRules, AQueueRunIsRefusedForAJobThatDoesNotPollOrOverALoadedDocument)
{
    const QString notPolling = QStringLiteral("This option is not currently enabled on the Profiling tab");
    const QString loaded = QStringLiteral(
        "This option is inactive when images are displayed!\r\nPlease process the current documents and "
        "then try again");
    // An empty text means the run may start. When both reasons apply, the job that does not poll
    // is named first, so the loaded document is mentioned just for a job that could otherwise run.
    EXPECT_EQ(PR::QueueRunRefusal(true, false), QString());
    EXPECT_EQ(PR::QueueRunRefusal(false, false), notPolling);
    EXPECT_EQ(PR::QueueRunRefusal(false, true), notPolling);
    EXPECT_EQ(PR::QueueRunRefusal(true, true), loaded);
}

TEST(PollingRules, FtpFilesAreFetchedOnlyFromANamedServer)
{
    EXPECT_TRUE(PR::FetchesFtpFiles(true, QStringLiteral("ftp.example.org")));
    EXPECT_FALSE(PR::FetchesFtpFiles(false, QStringLiteral("ftp.example.org")));
    // With the option on, the server name still has to be a real one: blanks and the placeholder
    // text, with or without spaces around it, count as not filled in.
    for (const char* server : {"", "  ", "<Enter_Servername>", " <Enter_Servername> "})
        EXPECT_FALSE(PR::FetchesFtpFiles(true, QString::fromUtf8(server))) << server;
}

// The pickup reads the job as it is stored: the sub-folder depth from the two folder
// options, the index files' extension from the index source (and the ZDX for source 1).
class PollingRulesJobTest : public CaptureSettingsTest
{
};

// Each case adds its keys to a common job text, so the fields checked at the end must come out the
// same whatever the folder and index options are.
TEST_F(PollingRulesJobTest, ThePickupReadsTheStoredJob)
{
    const struct
    {
        const char* keys;
        bool zdxXml;
        int32_t maxDepth;
        const char* indexExtension;
    } cases[] = {
        {"", false, 0, ""},
        {"IncludeSubDirectories=True", false, 1, ""},
        {"IncludeSubDirectories=True\r\nIncludeMultiLevelSubDirectories=True", false, -1, ""},
        {"IncludeMultiLevelSubDirectories=True", false, 0, ""},
        {"InputSource=1", false, 0, "txt"},
        {"InputSource=1", true, 0, "xml"},
        {"InputSource=2", true, 0, "txt"},
        {"InputSource=3", false, 0, "xml"},
        {"InputSource=4", false, 0, "xst"},
    };
    for (const auto& c : cases) {
        useJob(
            QByteArray("DefInputDirectory=\"/queue/in\"\r\nFilesToImport=\"*.tif|*.pdf\"\r\n"
                       "FilesToDelete=\"*.tmp\"\r\nTreatUnsupportedFilesAs=3\r\nPDFImportResolution=150\r\n"
                       "ImportZoneExceptions=True\r\nPromptForNextFile=True\r\n") +
            c.keys);
        // The job folder is handed in by the caller and not read from the stored job. The ZDX flag
        // matters for source 1, where it turns txt into xml; source 2 stays at txt with the flag
        // set.
        const InputQueueJob q = PR::QueueJobFor(*root->CurrentJob(), QStringLiteral("/work/Scan"), c.zdxXml);
        EXPECT_EQ(q.maxDepth, c.maxDepth) << c.keys;
        EXPECT_EQ(q.indexExtension, QString::fromUtf8(c.indexExtension)) << c.keys << " " << c.zdxXml;
        EXPECT_EQ(q.inputFolder, QStringLiteral("/queue/in"));
        EXPECT_EQ(q.jobFolder, QStringLiteral("/work/Scan"));
        EXPECT_EQ(q.filesToImport, QStringLiteral("*.tif|*.pdf"));
        EXPECT_EQ(q.filesToDelete, QStringLiteral("*.tmp"));
        EXPECT_EQ(q.treatUnsupportedAs, 3);
        EXPECT_EQ(q.pdfImportResolution, 150);
        EXPECT_TRUE(q.importZoneExceptions);
        EXPECT_TRUE(q.promptForNextFile);
        // The job text sets the prompt for the next file but not the one for the next sub-folder,
        // so this shows that an absent key reads as off and that the two are not mixed up.
        EXPECT_FALSE(q.promptForNextSubFolder);
    }
}
