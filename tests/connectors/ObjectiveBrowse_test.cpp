// The Objective browse button of a ZDX field, up to the windows the window layer installs:
// it logs on by the ZDX's Objective version (a refused log-on is shown and ends the browse),
// answers what the window chose, refuses workflow browsing under 6.3, and ends every 6.3
// browse logged off while a 7.0 connection stays.

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/ObjectiveTestStore.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using Objective::ObjectiveStore;

namespace {

// The windows as the window layer installs them, answering a fixed choice and noting the
// version they were opened for.
class ChosenWindows : public Objective70_Code::BrowseWindows
{
public:
    // The suffix is added only while the 6.3 library is loaded, so the recorded text shows whether
    // the window opened inside a 6.3 session. A 7.0 browse records plain "folders 7.0".
    QString browseFolders(QWidget*, int32_t, const QString& version) override
    {
        opened << q("folders ") + version + (Objective63_Code::Library() ? q(" logged on") : QString());
        return choice;
    }
    QString browseGroupsOrUsers(QWidget*, int32_t, const QString& version) override
    {
        opened << q("groups or users ") + version;
        return choice;
    }
    QString browseWorkflows(QWidget*, int32_t) override
    {
        opened << q("workflows");
        return choice;
    }
    QString choice;
    QStringList opened;
};

// Fixture with one ZDX named Forms that holds one field and a login the store accepts. Each test
// varies only the version, the button type, the password or the window's answer.
class ObjectiveBrowse : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // The 7.0 connection belongs to the process, so one left by an earlier test could be
        // reused and the log-on counts below would come out too low.
        Objective70_Code::DisconnectObjective70();
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\n");
        ZDX_Class& z = *root->CurrentZDX();
        z.setObjectiveServer(q("Objective"));
        z.setObjectivePort(q("8008"));
        z.setObjectiveUserid(q(ObjectiveTestStore::kLogin));
        z.setObjectivePassword(q(ObjectiveTestStore::kPassword));
        // The new field is the one browse() reaches at index 0.
        ASSERT_TRUE(z.Fields().AddNew(0, -1));
        Objective70_Code::SetBrowseWindows(&windows);
    }
    void TearDown() override
    {
        // The window layer holds a plain pointer to a member of this fixture, so it must be
        // cleared before the fixture is destroyed. TearDown also runs when an ASSERT in SetUp
        // fails.
        Objective70_Code::SetBrowseWindows(nullptr);
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        CaptureSettingsTest::TearDown();
    }
    // Sets version and button type on the current ZDX and its only field, then browses field 0
    // with no parent widget. An empty optional means the field keeps its value.
    std::optional<QString> browse(const QString& version, int type)
    {
        root->CurrentZDX()->setObjectiveVersion(version);
        root->CurrentZDX()->Fields().item_index(0)->setObjectiveBrowseButtonType(type);
        return Objective70_Code::BrowseObjective(0, nullptr);
    }

    ObjectiveTestStore objective;
    ChosenWindows windows;
    MsgBoxRecorder boxes;
};

} // namespace

TEST_F(ObjectiveBrowse, EachTypeOpensItsWindowAndAnswersTheChoice)
{
    windows.choice = q("fA7");
    EXPECT_EQ(browse(q("7.0"), 1), q("fA7"));
    EXPECT_EQ(browse(q("7.0"), 2), q("fA7"));
    EXPECT_EQ(browse(q("7.0"), 3), q("fA7"));
    EXPECT_EQ(browse(q("7.0"), 4), q("fA7"));
    // Type 1 opens folders, types 2 and 3 both open groups or users, and type 4 opens workflows.
    EXPECT_EQ(windows.opened,
              (QStringList{q("folders 7.0"), q("groups or users 7.0"), q("groups or users 7.0"), q("workflows")}));
    EXPECT_TRUE(Objective70_Code::IsConnected()) << "the 7.0 connection stays";
    // Four browses share one log-on because server, port, user and password do not change between
    // them.
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBConnectObjective")), 1);

    windows.choice.clear();
    EXPECT_EQ(browse(q("7.0"), 1), std::nullopt) << "nothing chosen keeps the field";
    // Type 0 has no window, so the answer is empty whatever the choice holds.
    EXPECT_EQ(browse(q("7.0"), 0), std::nullopt);
    EXPECT_EQ(browse(q("5.0"), 1), std::nullopt) << "another version does nothing";
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

TEST_F(ObjectiveBrowse, SixDotThreeLogsOffAfterEveryBrowseAndHasNoWorkflows)
{
    windows.choice = q("fA7");
    EXPECT_EQ(browse(q("6.3"), 1), q("fA7"));
    EXPECT_EQ(windows.opened, QStringList{q("folders 6.3 logged on")});
    // The window saw the library loaded and it is gone now, so the log-off comes after the window
    // has answered.
    EXPECT_EQ(Objective63_Code::Library(), nullptr);
    EXPECT_EQ(browse(q("6.3"), 4), std::nullopt);
    EXPECT_EQ(boxes.prompts(), QStringList{q("Workflow browsing not available with Objective 6.3!")});
    // The refused workflow browse also logs on and off: one pair of calls for the folder browse
    // and one for the refusal make two of each.
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBConnectObjective")), 2);
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBDisconnectObjective")), 2);
}

TEST_F(ObjectiveBrowse, ARefusedLogOnIsShownAndOpensNothing)
{
    // browse() does not touch the password, so this one serves both versions below.
    root->CurrentZDX()->setObjectivePassword(q("wrong"));
    windows.choice = q("fA7");
    EXPECT_EQ(browse(q("7.0"), 1), std::nullopt);
    EXPECT_EQ(browse(q("6.3"), 1), std::nullopt);
    EXPECT_TRUE(windows.opened.isEmpty());
    // Stops the test here if a box is missing, since the next lines index into the list.
    ASSERT_EQ(boxes.prompts().size(), 2);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(q("Login error: ")));
    EXPECT_TRUE(boxes.prompts()[1].startsWith(q("Login error: ")));
}
