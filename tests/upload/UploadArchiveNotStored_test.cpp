// An unattended archive run (no window, as the UPLOAD start mode runs it) whose archive cannot
// take what the run writes: the archive folder gone when a row is sent, and a store that cannot
// be written at the end of the run on a full disk. Each is the row's or the run's failure,
// named with its reason in the upload log or the status, and the run does not report success.

#include "UploadRunFixture.h"
#include "support/SmallFileSystem.h"
#include "upload/UploadRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ArchiveNotStoredTest : public UploadRunTest
{
protected:
    void TearDown() override
    {
        Upload_Code::SetRunStepHook({});
        UploadRunTest::TearDown();
        disk.reset();
    }
    std::unique_ptr<SmallFileSystem> disk;
};

struct NotStored
{
    const char* name;
    // Makes the archive fail; false when the test cannot run here (skipped).
    std::function<bool(ArchiveNotStoredTest&, NotStored&)> arrange;
    const char* index;     // the index file's rows
    const char* logLine;   // what the upload log says of the first row ("" for no row)
    const char* status;    // words of the run's last status
};

class ArchiveNotStored : public ArchiveNotStoredTest, public ::testing::WithParamInterface<NotStored>
{
public:
    QString folder() const { return archiveFolder(); }
    void makeDisk() { disk = std::make_unique<SmallFileSystem>(archiveFolder(), 256); }
    SmallFileSystem* smallDisk() const { return disk.get(); }
};

TEST_P(ArchiveNotStored, IsTheRowsOrTheRunsFailureNamedWithItsReason)
{
    NotStored c = GetParam();
    document(QStringLiteral("a.tif"), "A");
    if (!c.arrange(*this, c)) GTEST_SKIP() << "a small file system cannot be mounted here";
    indexFile(c.index);
    host.visible = false;
    // As the UPLOAD start mode runs it: what a box would tell goes to the debug log.
    bool ran = false;
    {
        const UnattendedMessagesScope unattended;
        ran = run();
    }
    EXPECT_FALSE(ran) << "the run does not report success";

    if (c.logLine[0])
        EXPECT_TRUE(bytesOf(inFile(QStringLiteral("batch.log"))).startsWith(QByteArray(c.logLine)))
            << bytesOf(inFile(QStringLiteral("batch.log"))).toStdString();
    ASSERT_FALSE(host.statuses.isEmpty());
    EXPECT_TRUE(host.statuses.last().contains(QString::fromUtf8(c.status)))
        << host.statuses.last().toStdString();
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("a.tif"))), QByteArray("A")) << "the document stays";
}

INSTANTIATE_TEST_SUITE_P(
    Archive, ArchiveNotStored,
    ::testing::Values(
        // The archive folder is replaced by a file as the row is sent: it cannot be made again.
        NotStored{"FolderGoneWhenTheRowIsSent",
                  [](ArchiveNotStoredTest& t, NotStored&) {
                      const QString folder = static_cast<ArchiveNotStored&>(t).folder();
                      Upload_Code::SetRunStepHook([folder](const QString& step) {
                          if (step != QLatin1String("row sending")) return;
                          QDir(folder).removeRecursively();
                          QFile f(folder);
                          if (f.open(QIODevice::WriteOnly)) f.write("in the way");
                      });
                      return true;
                  },
                  "a.tif,One,1\r\n", "a.tif - Could not upload. Error creating folder '", "with errors"},
        // No row: the run writes the new, empty store at its end, on a full disk.
        NotStored{"StoreNotWrittenAtTheEnd",
                  [](ArchiveNotStoredTest& t, NotStored&) {
                      auto& s = static_cast<ArchiveNotStored&>(t);
                      s.makeDisk();
                      if (!s.smallDisk()->mounted()) return false;
                      return s.smallDisk()->fill();
                  },
                  "\r\n", "", "was not saved"}),
    [](const ::testing::TestParamInfo<NotStored>& info) { return std::string(info.param.name); });

} // namespace
