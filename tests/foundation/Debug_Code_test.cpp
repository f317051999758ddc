#include "foundation/Debug_Code.h"

#include <gtest/gtest.h>

TEST(DebugCodeSmoke, NothingLoggedOutsideDebugMode)
{
    Debug_Code::Reset();
    Debug_Code::LogMessage(QStringLiteral("x"), 1);
    EXPECT_TRUE(Debug_Code::lines().empty());
}
