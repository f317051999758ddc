// "ZDX Route To": the operator's choice of the job type a document is routed to, the
// ZDX's default reroute job chosen beforehand by the reason of the route, and the
// automatic route once the window is seen.

#include "forms/ZDX_RouteTo_Form.h"
#include "settings/ZDX_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/StateWait.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Clicks through the reroute window against a fixed list of three jobs and reads the result from
// UserCancelled and RouteToJob. The answer counts as cancelled until a route has been made, by the
// button or by the automatic reroute, which runs only after the window is shown.
class ZdxRouteToFormTest : public CaptureSettingsTest
{
protected:
    QStringList jobs{"Accounts", "Exceptions", "Registration"};
    MsgBoxRecorder boxes;
};

TEST_F(ZdxRouteToFormTest, ChosenJobIsRoutedToAndCancelKeepsTheAnswerCancelled)
{
    // Without a ZDX there is no default job, so nothing is chosen when the window opens.
    ZDX_RouteTo_Form window(nullptr, 0, jobs);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ZDX Route To"));
    EXPECT_TRUE(window.UserCancelled());
    window.Route_Button->click();
    EXPECT_EQ(boxes.prompts(), QStringList{"Please select a job type first!"});
    EXPECT_TRUE(window.UserCancelled());

    // Rows count from 0, so row 1 is "Exceptions".
    window.Job_ListBox->setCurrentRow(1);
    window.Route_Button->click();
    EXPECT_FALSE(window.UserCancelled());
    EXPECT_EQ(window.RouteToJob(), QStringLiteral("Exceptions"));

    ZDX_RouteTo_Form cancelled(nullptr, 0, jobs);
    cancelled.Job_ListBox->setCurrentRow(0);
    cancelled.Cancel_Button->click();
    EXPECT_TRUE(cancelled.UserCancelled());
}

TEST_F(ZdxRouteToFormTest, DefaultRerouteJobIsChosenByTheReasonOfTheRoute)
{
    ZDX_Class* zdx = root->CurrentZDX();
    ASSERT_NE(zdx, nullptr);
    // Written in lower case to show that the job is found in the list without regard to case.
    zdx->setDefaultRerouteDataExceptionJobType(QStringLiteral("exceptions"));
    zdx->setDefaultRerouteRegoExceptionJobType(QStringLiteral("Registration"));
    // Reasons 0 and 1 both lead to the data exception job; only 2 leads to the registration one.
    for (int reason : {0, 1, 2}) {
        ZDX_RouteTo_Form window(zdx, reason, jobs);
        ASSERT_NE(window.Job_ListBox->currentItem(), nullptr) << reason;
        EXPECT_EQ(window.Job_ListBox->currentItem()->text(),
                  reason == 2 ? QStringLiteral("Registration") : QStringLiteral("Exceptions"));
    }
}

TEST_F(ZdxRouteToFormTest, AutomaticRerouteRoutesOnceTheWindowIsShown)
{
    ZDX_Class* zdx = root->CurrentZDX();
    zdx->setDefaultRerouteDataExceptionJobType(QStringLiteral("Exceptions"));
    zdx->setAutoRerouteExceptions(true);
    ZDX_RouteTo_Form window(zdx, 1, jobs);
    window.show();
    // The wait processes events, which the automatic route needs to run; the window hiding itself
    // is the sign that it has.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kStateWaitMs));
    EXPECT_FALSE(window.UserCancelled());
    EXPECT_EQ(window.RouteToJob(), QStringLiteral("Exceptions"));
    EXPECT_TRUE(boxes.prompts().isEmpty());
}

} // namespace
