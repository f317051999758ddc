// What the operator meets when the disk under the working document or the settings is
// full: the real start-up on the shipped settings, the main window's own menus, and a
// small file system that fills up. A write that did not happen is said in a box, and what
// the operator had stays as it was.

#include "capture/Pages_Code.h"
#include "foundation/Collection.h"
#include "platform/system/FileSystem.h"
#include "foundation/SystemFolders_Class.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace unsaved_work_told {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The working document's cache folder is a small file system that fills up once the
// document is loaded.
class FullCacheRoad : public ShippedProfileTestBase
{
protected:
    void TearDown() override
    {
        if (disk) disk->makeRoom();
        ShippedProfileTestBase::TearDown();
        disk.reset();
    }
    // Starts on the shipped settings, mounts the small disk on the cache folder, loads the
    // pages into it, then fills the disk. False (skipped) where it cannot be mounted.
    bool startOnAFullCache(const QList<int>& pages)
    {
        startWithJob(QByteArray(), "Full Cache", "UseBatchScanning=True\r\nUseAutoNaming=True\r\n");
        if (HasFatalFailure()) return false;
        disk = std::make_unique<SmallFileSystem>(cacheFolder(), 4096);
        if (!disk->mounted()) {
            skipped = disk->failure();
            return false;
        }
        loadPages(pages);
        if (HasFatalFailure()) return false;
        main().show();
        EXPECT_TRUE(disk->fill());
        return true;
    }
    std::unique_ptr<SmallFileSystem> disk;
    QString skipped;
};

// Insert/Append Separator puts the sheet into the working file and marks it. A sheet that
// cannot be written must not leave a separator mark on a page of the document (that page
// would be dropped from the output as a separator): the operator is told, and the
// document keeps its pages and marks.
TEST_F(FullCacheRoad, ASeparatorSheetThatCannotBeWrittenMarksNothingAndIsTold)
{
    if (!startOnAFullCache({10, 11, 12})) {
        if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
        return;
    }
    const QString sheet = FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(),
                                                QStringLiteral("Samples/def_sep.tif"));
    QDir().mkpath(QFileInfo(sheet).absolutePath());
    ASSERT_TRUE(TiffTestFiles::writeBilevel(sheet, {90}));
    const int before = int(prompts().size());

    main().menus->mnuAppendSeparator->trigger();

    const QStringList shown = prompts().mid(before);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The separator page could not be put into the document")))
        << shown[0].toStdString();
    EXPECT_EQ(Pages_Code::SeparatorPages().Count(), 0) << "no page of the document is taken for a separator";
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original) << "the document keeps its pages";
}

// A page turn first writes the edit in view into the working file (Undo goes back to the
// file). When it cannot, the operator is told and the page is not turned: the edit stays
// in view for another try.
TEST_F(FullCacheRoad, ATurnWhoseEditCannotBeWrittenFirstIsToldAndLeavesThePage)
{
    if (!startOnAFullCache({20, 21})) {
        if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
        return;
    }
    main().menus->mnuMirror->trigger();
    ASSERT_TRUE(main().doc.mbChanged);
    const QSize shape(main().picImageControl.width(), main().picImageControl.height());
    ASSERT_NE(shape.width(), shape.height());
    const int before = int(prompts().size());

    main().menus->mnuRotate[0]->trigger();

    const QStringList shown = prompts().mid(before);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("so the page was not turned"))) << shown[0].toStdString();
    EXPECT_EQ(QSize(main().picImageControl.width(), main().picImageControl.height()), shape)
        << "the page in view is not turned";
    EXPECT_TRUE(main().doc.mbChanged) << "the mirrored page stays changed in view";
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
}

// The data and settings folders are small file systems that fill up while the program
// runs.
class FullSettingsDiskRoad : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        QString why;
        disks = SmallDataFolders(32768, &why);
        if (disks.empty()) GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override
    {
        for (const auto& disk : disks)
            disk->makeRoom();
        ShippedProfileTestBase::TearDown();
        disks.clear();
    }
    std::vector<std::unique_ptr<SmallFileSystem>> disks;
};

// File > Exit stores the settings of the session as the program ends. On a full disk that
// store fails: the operator is told that the settings were not saved (before, the program
// ended as if they were), and the settings file is left whole as it was.
TEST_F(FullSettingsDiskRoad, ExitOnAFullDiskSaysTheSettingsWereNotSaved)
{
    startWithJob(QByteArray(), "Full Disk", "UseBatchScanning=True\r\n");
    if (HasFatalFailure()) return;
    main().show();
    const QString settingsFile = RequireSettings().MainStore().FileName();
    const QByteArray stored = readBytes(settingsFile);
    ASSERT_FALSE(stored.isEmpty());
    main().menus->mnuZoomPercentage[7]->trigger(); // Fit to Width, a setting of the user's
    for (const auto& disk : disks)
        ASSERT_TRUE(disk->fill());
    const int before = int(prompts().size());

    main().close();

    const QList<MsgBoxRequest> requests = boxes.requests().mid(boxesAtStart + before);
    ASSERT_EQ(requests.size(), 1) << prompts().mid(before).join(u'\n').toStdString();
    EXPECT_EQ(requests[0].title, QStringLiteral("Settings Not Saved"));
    EXPECT_TRUE(requests[0].prompt.contains(QStringLiteral("could not be saved"))) << requests[0].prompt.toStdString();
    EXPECT_EQ(readBytes(settingsFile), stored) << "the settings file stays whole as it was";
}

// Start-up writes what it settled (keys read with their defaults, the user settings) in one
// write as the program opens. When that write fails on a full disk, the operator of an
// interactive start is told once that the settings are held for this session only (before,
// only the error log knew), and the settings file stays whole as it was.
TEST_F(FullSettingsDiskRoad, AStartOnAFullDiskSaysTheSettingsAreHeldForTheSession)
{
    // The settings file the start will read: the shipped one with the job, already in place.
    QFile shipped(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray cfg = shipped.readAll();
    const QString settingsFile = FileSystem::BuildPath(
        FileSystem::BuildPath(SystemFolders_Class().CommonApplicationData(), VelmoraSettings_Class::ProductSubPath()),
        QStringLiteral("Velmora.cfg"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
    {
        QFile out(settingsFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(cfg), cfg.size());
    }
    for (const auto& disk : disks)
        ASSERT_TRUE(disk->fill());
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr);

    const QList<MsgBoxRequest> requests = boxes.requests();
    const auto told = std::count_if(requests.begin(), requests.end(), [](const MsgBoxRequest& r) {
        return r.title == QStringLiteral("Settings Not Saved");
    });
    EXPECT_EQ(told, 1) << boxes.prompts().join(u'\n').toStdString();
    EXPECT_EQ(readBytes(settingsFile), cfg) << "the settings file stays whole as it was";
}

} // namespace unsaved_work_told
