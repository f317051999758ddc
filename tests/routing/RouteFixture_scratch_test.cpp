/*
 * Checks that a route given to the fixture reads back through the loaded settings.
 */
#include "routing/RouteTest.h"
#include "settings/Route_Class.h"
#include <gtest/gtest.h>
TEST_F(RouteTest, Scratch)
{
    useRoute("PollingInterval=7", {{"A", "IncludeKeyWords=\"X\""}});
    Route_Class* r = SettingsIfLoaded()->CurrentRoute();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->PollingInterval(), 7);
    EXPECT_EQ(r->SourcePath(), source.path());
    // UNMATCHED is expected last, though only A was passed.
    EXPECT_EQ(r->RoutingRules().names(), (QStringList{"A", "UNMATCHED"}));
}
