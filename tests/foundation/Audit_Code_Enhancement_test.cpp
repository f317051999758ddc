/*
 * Checks which bit of an integer flag word turns enhancement on for a source number. Sources 1 to
 * 3 each meet their own bit alone, the other two together and all three, so a swapped bit fails.
 */
#include "audit/Audit_Code_Enhancement.h"

#include <gtest/gtest.h>

TEST(AuditEnhancementTests, EachSourceHasItsOwnFlagBit)
{
    struct Case
    {
        int32_t source, flags;
        bool enabled;
    };
    const Case cases[] = {
        {1, 4, true},  {1, 3, false}, {1, 7, true},    // scan: bit value 4
        {2, 1, true},  {2, 6, false}, {2, 7, true},    // file import: bit value 1
        {3, 2, true},  {3, 5, false}, {3, 7, true},    // folder import: bit value 2
        {0, 7, false}, {4, 7, false}, {-1, -1, false}, // other sources
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " flags " << c.flags);
        EXPECT_EQ(Audit_Code::EnhancementEnabledForSource(c.source, c.flags), c.enabled);
    }
}
