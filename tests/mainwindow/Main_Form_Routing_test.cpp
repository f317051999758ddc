// The Routing Admin window from the main window: Run "Run &Routing" opens it to run a
// route, nothing edited; Admin "&Routing" opens it unrestricted. Run Routing in it starts
// the countdown, and closing it stops routing.
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "support/MainFormTestBase.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The text begins with a line break so that its first section starts on a line of its own after
// any settings before it. Night is the last route used, and the window is expected to open with it
// chosen.
const QByteArray kRouteSettings =
    "\r\n[Routing]\r\nRoutingNames=\"Night;_Default\"\r\nLastRoutingName=\"Night\"\r\n"
    "\r\n[Routing_Night]\r\nPollingInterval=30\r\n";

class MainFormRoutingTest : public MainFormTestBase
{
protected:
    // The settings are set in the constructor because GoogleTest runs it before SetUp().
    MainFormRoutingTest() { settingsBeforeForm = kRouteSettings; }
    void TearDown() override
    {
        MainFormTestBase::TearDown();
        RoutingState() = RoutingGlobals{};
    }
    // Runs inside the trigger() call that opened the window. The test's act works on the live
    // Route_Form, and the window's own result is then passed back; other windows are rejected.
    int answerModal(QWidget& window) override
    {
        shown << window.objectName();
        if (auto* route = qobject_cast<Route_Form*>(&window)) {
            if (act) act(*route);
            return route->result();
        }
        return int(QDialog::Rejected);
    }
    std::function<void(Route_Form&)> act;
    QStringList shown;
};

TEST_F(MainFormRoutingTest, RunRoutingOpensTheWindowToRunARouteAndItsButtonStartsTheCountdown)
{
    // Each flag starts at the opposite of what is expected, so the test also fails if act never
    // runs.
    bool listEnabled = false, saveShown = true, routeTabEnabled = true, monitorSet = false;
    QString route, statusAfterRun;
    bool activeAfterRun = false;
    act = [&](Route_Form& w) {
        monitorSet = RoutingState().Monitor == &w;
        route = w.cmbRoutingName->currentText();
        listEnabled = w.cmbRoutingName->isEnabled();
        saveShown = !w.cmdSave->isHidden();
        routeTabEnabled = w.fraRouteOptions[4]->isEnabled();
        w.cmdStartRouting->click();
        statusAfterRun = w.txtJobStatusValue->text();
        activeAfterRun = RoutingState().RoutingActive;
        // click() does nothing on a disabled button, so Exit is enabled first to make sure the
        // window closes.
        w.CmdExit->setEnabled(true);
        w.CmdExit->click();
    };
    QAction* item = form->menus->mnuRun[2];
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    EXPECT_EQ(shown, QStringList{QStringLiteral("Route_Form")});
    EXPECT_TRUE(monitorSet) << "the window is the engine's monitor while it exists";
    EXPECT_EQ(route, QStringLiteral("Night"));
    EXPECT_TRUE(listEnabled);
    EXPECT_FALSE(saveShown);
    EXPECT_FALSE(routeTabEnabled);
    // The first wait shown is 2 seconds, not the route's PollingInterval of 30. The text was read
    // straight after the click, before the countdown could move on.
    EXPECT_EQ(statusAfterRun, QStringLiteral("Waiting..2 Secs"));
    EXPECT_TRUE(activeAfterRun);
    EXPECT_FALSE(RoutingState().RoutingActive) << "closing the window stops routing";
    EXPECT_EQ(RoutingState().Monitor, nullptr);
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

TEST_F(MainFormRoutingTest, AdminRoutingOpensTheWindowUnrestricted)
{
    bool saveShown = false, routeTabEnabled = false;
    // The values are copied while the window is open, because the checks run only after trigger()
    // has returned.
    act = [&](Route_Form& w) {
        saveShown = !w.cmdSave->isHidden();
        routeTabEnabled = w.fraRouteOptions[4]->isEnabled();
    };
    form->menus->Admin_MenuItem[4]->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Route_Form")});
    EXPECT_TRUE(saveShown);
    EXPECT_TRUE(routeTabEnabled);
}

} // namespace
