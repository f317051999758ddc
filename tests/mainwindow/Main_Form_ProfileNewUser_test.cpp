// Profiling from the main window on the shipped settings, started as a new user starts the
// program: an output folder on a full file system names the file that could not be
// written and why, and keeps every page; and a run leaves no work file, and no undo copy
// once the document is gone, in the cache folder.

#include "capture/Pages_Code.h"
#include "platform/imaging/TiffFile.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "support/PageLists.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kWorkFile = QStringLiteral("~Velmoraprofile.tif");
const QString kUndoFile = QStringLiteral("Velmoratmp.tif~");

// A job of the operator's own that splits every two pages.
QByteArray splittingJob(const QByteArray& keys)
{
    return "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\nUseAutoNaming=True\r\n"
           "SuppressProfileMessages=False\r\n" +
           keys;
}

// The output folder is a file system of its own that is full (a small tmpfs, filled up):
// mounting needs root, so elsewhere the tests are skipped.
class FullOutputDiskTest : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        full = files.file(QStringLiteral("full"));
        disk = std::make_unique<SmallFileSystem>(full, 64);
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
        ASSERT_TRUE(disk->fill());
    }
    void TearDown() override
    {
        disk.reset();
        ShippedProfileTestBase::TearDown();
    }
    QStringList outputFiles() const
    {
        QStringList names = QDir(full).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(QFileInfo(disk->fillerPath()).fileName());
        return names;
    }

    QString full;
    std::unique_ptr<SmallFileSystem> disk;
};

struct FullDiskCase
{
    const char* name;
    QByteArray keys;
    const char* unwritten; // the file the message names
};

class FullOutputDiskCases : public FullOutputDiskTest, public ::testing::WithParamInterface<FullDiskCase>
{
};

TEST_P(FullOutputDiskCases, NamesTheFileAndTheReasonAndKeepsEveryPage)
{
    const FullDiskCase& c = GetParam();
    startWithJob(QByteArray(), "Full Disk",
                 splittingJob("DefOutputDirectory=\"" + full.toUtf8() + "\"\r\n" + c.keys));
    loadPages({10, 11, 12, 13});
    pressProfile();

    const QStringList shown = prompts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    const QString named = QStringLiteral("The document could not be stored as ") +
                          QDir::toNativeSeparators(full + u'/' + QLatin1String(c.unwritten)) +
                          QStringLiteral("\r\n\r\nReason = ");
    EXPECT_TRUE(shown[0].startsWith(named)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Disk full")) ||
                shown[0].contains(QStringLiteral("No space left on device")))
        << shown[0].toStdString();
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original) << "every page stays";
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2}));
    EXPECT_TRUE(outputFiles().isEmpty())
        << "nothing half-written stays: " << outputFiles().join(u',').toStdString();
    EXPECT_TRUE(main().menus->mnuProfile->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Output, FullOutputDiskCases,
    ::testing::Values(FullDiskCase{"OneFile", "MultiPage=True", "Image_1.tif"},
                      FullDiskCase{"AFilePerPage", "MultiPage=False\r\nPageNumberFormat=\"000\"",
                                   "Image_1001.tif"}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// One file per page on a disk with room for the first page file but not the second: the
// operator is told which page could not be stored and why, no page is left under its final
// name (nor aside), and every page stays. With room again, F4 delivers the pages under the
// same names, not as a sub-version beside a stray first page.
TEST_F(FullOutputDiskTest, APageThatDoesNotFitLeavesNoPageAndTheRetryTakesTheSameNames)
{
    startWithJob(QByteArray(), "Full Disk",
                 splittingJob("DefOutputDirectory=\"" + full.toUtf8() +
                              "\"\r\nMultiPage=False\r\nPageNumberFormat=\"000\""));
    loadPages({10, 11});
    // Room for page 1's file, not for both: the page files measured as they will be written.
    const QString scratch = files.file(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    QList<qint64> blocks;
    for (int page : {1, 2}) {
        const QString single = scratch + QStringLiteral("/page%1.tif").arg(page);
        ASSERT_TRUE(TiffFile::writePages(workingFile(), {page}, single));
        blocks << (QFileInfo(single).size() + 4095) / 4096;
    }
    QFile filler(disk->fillerPath());
    ASSERT_TRUE(filler.resize(filler.size() - (blocks[0] + blocks[1] - 1) * 4096));
    pressProfile();

    const QStringList shown = prompts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The document could not be stored as ") +
                                    QDir::toNativeSeparators(full + QStringLiteral("/Image_1002.tif"))))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Disk full")) ||
                shown[0].contains(QStringLiteral("No space left on device")))
        << shown[0].toStdString();
    EXPECT_TRUE(outputFiles().isEmpty())
        << "no page under a final name: " << outputFiles().join(u',').toStdString();
    EXPECT_EQ(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(disk->fillerPath()).fileName()})
        << "nothing aside stays either";
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original) << "every page stays";

    // Room again: the same names.
    ASSERT_TRUE(filler.remove());
    pressProfile();
    EXPECT_EQ(outputFiles(),
              (QStringList{QStringLiteral("Image_1001.tif"), QStringLiteral("Image_1002.tif")}))
        << prompts().join(u'\n').toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(full + QStringLiteral("/Image_1001.tif")), original.mid(0, 1));
    EXPECT_EQ(TiffTestFiles::fingerprints(full + QStringLiteral("/Image_1002.tif")), original.mid(1, 1));
    EXPECT_FALSE(main().isDocumentLoaded());
}

// After profiling the cache holds no work file, whatever the run's end, and no undo copy
// once no document is left (Undo All is off then); while pages stay, the undo copy stays
// for Undo All.
struct LeftoversCase
{
    const char* name;
    QByteArray keys;
    int pagesLeft;
};

class ProfileLeftoversTest : public ShippedProfileTestBase,
                             public ::testing::WithParamInterface<LeftoversCase>
{
};

TEST_P(ProfileLeftoversTest, TheCacheKeepsOnlyWhatTheOperatorStillNeeds)
{
    const LeftoversCase& c = GetParam();
    startWithJob(QByteArray(), "Leftovers", splittingJob(c.keys));
    loadPages({10, 11, 12, 13});
    // A page turned first, as an operator does: Undo All can take it back.
    main().menus->mnuRotate[2]->trigger();
    ASSERT_TRUE(cacheFiles().contains(kUndoFile)) << cacheFiles().join(u',').toStdString();
    pressProfile();

    EXPECT_FALSE(cacheFiles().contains(kWorkFile)) << cacheFiles().join(u',').toStdString();
    const bool documentLeft = c.pagesLeft > 0;
    EXPECT_EQ(main().isDocumentLoaded(), documentLeft);
    EXPECT_EQ(cacheFiles().contains(kUndoFile), documentLeft) << cacheFiles().join(u',').toStdString();
    if (documentLeft) {
        EXPECT_TRUE(main().menus->mnuUndoAll->isEnabled());
        // The turned page 1 went with the first document, or stays with all the others.
        const QList<QByteArray> left = TiffTestFiles::fingerprints(workingFile());
        EXPECT_EQ(left.size(), c.pagesLeft);
        EXPECT_EQ(left.mid(left.size() - 2), original.mid(2));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProfileLeftoversTest,
    ::testing::Values(LeftoversCase{"AutomaticRunDeliversEveryPage", "UseAutoProfiling=True", 0},
                      LeftoversCase{"OneDocumentOfTwo", "", 2},
                      LeftoversCase{"OutputFolderRefusesTheDocument", "DefOutputDirectory=\"/proc\"", 4}),
    [](const ::testing::TestParamInfo<LeftoversCase>& info) { return std::string(info.param.name); });

} // namespace
