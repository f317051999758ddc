// A start mode changes what one run does, never the workstation's stored settings: after a
// VIEW start (which runs on the user's own settings file) and its close, a plain start
// runs on the workstation's settings and its job as before.
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/ini/ProfileFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "support/TiffTestFiles.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {
class StartModeSettingsTest : public FreshStartTest
{
protected:
    QString workstationFile() const { return dataFolder() + QStringLiteral("/Velmora.cfg"); }
    TempFolder files;
};

TEST_F(StartModeSettingsTest, AViewStartLeavesTheWorkstationOnItsOwnSettings)
{
    // A first plain start makes the workstation's file from the shipped one.
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(exitProgram());
    const QByteArray before = TempFolder::read(workstationFile());
    ASSERT_FALSE(before.isEmpty());

    const QString page = files.file(QStringLiteral("page.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(page, {1}));
    ASSERT_TRUE(start(QStringLiteral("-VIEW \"") + page + u'"'));
    EXPECT_FALSE(RequireSettings().UseMachineSettings()) << "a VIEW start runs on the user's own file";
    ASSERT_NO_FATAL_FAILURE(exitProgram());
    EXPECT_FALSE(TempFolder::read(workstationFile()).contains("UseWorkstationSettings=False"))
        << "the VIEW start wrote its choice into the workstation's file";
    EXPECT_EQ(ProfileFile::ReadString(workstationFile(), QStringLiteral("Settings"),
                                      QStringLiteral("UseWorkstationSettings"), QStringLiteral("<none>")),
              before.contains("UseWorkstationSettings=True") ? QStringLiteral("True")
                                                             : QStringLiteral("<none>"));

    ASSERT_TRUE(start());
    VelmoraSettings_Class& root = RequireSettings();
    EXPECT_TRUE(root.UseMachineSettings());
    EXPECT_EQ(root.UserFilepath(), workstationFile());
    JobSettings_Class* job = root.CurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->name(), QStringLiteral("Scan Documents")) << "the shipped job, not the user file's";
}
} // namespace
