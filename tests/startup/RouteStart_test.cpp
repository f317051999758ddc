// The ROUTE start mode: "velmora -ROUTE <route>" opens the Routing Admin window on that
// route, whose load presses Run Routing once: routing counts down to its first pass at
// once, unattended, and no message box stops it.
#include "mainwindow/Main_Form.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/MsgBoxRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RouteStartTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        RoutingState() = RoutingGlobals{};
        hook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            if (auto* route = qobject_cast<Route_Form*>(&window)) {
                routeShown = route->cmbRoutingName->currentText();
                status = route->txtJobStatusValue->text();
                active = RoutingState().RoutingActive;
                timerOn = route->Polling_Timer->isActive();
                lockHeld = route->HoldsRouteLock();
                modeWhenShown = RequireSettings().RouteMode;
            }
            return 0;
        });
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(hook);
        StartUpRunTest::TearDown();
        RoutingState() = RoutingGlobals{};
    }
    // The shipped settings with the routes "Night" and "_Default".
    void shipRoutes()
    {
        QFile shipped(program.file("Default.cfg"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray cfg = shipped.readAll();
        shipped.close();
        ASSERT_FALSE(cfg.contains("[Routing]"));
        cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Night\"\r\n\r\n[Routing_Night]\r\nPollingInterval="
               "60\r\n";
        QFile::remove(program.file("Default.cfg"));
        program.write(QStringLiteral("Default.cfg"), cfg);
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook hook;
    QStringList modals;
    QString routeShown, status;
    bool active = false, timerOn = false, lockHeld = false, modeWhenShown = true;
};

TEST_F(RouteStartTest, OpensTheRoutingWindowOnTheStartsRouteAndStartsRouting)
{
    shipRoutes();
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE \"night\""), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program goes on as in its base mode";
    EXPECT_EQ(modals.count(QStringLiteral("Route_Form")), 1);
    EXPECT_EQ(routeShown, QStringLiteral("Night"));
    EXPECT_EQ(status, QStringLiteral("Waiting..2 Secs"));
    EXPECT_TRUE(active);
    EXPECT_TRUE(timerOn);
    EXPECT_TRUE(lockHeld);
    EXPECT_FALSE(modeWhenShown) << "the start mode runs once";
    EXPECT_EQ(RequireUserSettings().LastRoutingName(), QStringLiteral("Night"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_FALSE(RoutingState().RoutingActive) << "closing the window stopped routing";
}

} // namespace
