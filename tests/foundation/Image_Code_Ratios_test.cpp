/*
 * Checks two ratio tests on integer pairs, with values exactly on, just inside and just outside
 * their limits, and their error for a zero divisor.
 */
#include "capture/Image_Code_Ratios.h"

#include "foundation/AppError.h"

#include <gtest/gtest.h>

using namespace Image_Code;

TEST(ImageRatioTests, ThresholdsAreInclusive)
{
    struct Case
    {
        int32_t a, b;
        bool atLeast99, atMost2;
    };
    // Negative pairs go by their quotient, so -99/-100 counts as 99 %. 989999/1000000 is 98.9999
    // %, which must not be rounded up to 99.
    const Case cases[] = {
        {99, 100, true, false},
        {198, 200, true, false},
        {98, 100, false, false},
        {100, 100, true, false},
        {150, 100, true, false},
        {2, 100, false, true},
        {4, 200, false, true},
        {3, 100, false, false},
        {0, 5, false, true},
        {-1, 100, false, true},
        {-99, -100, true, false},
        {989999, 1000000, false, false}, // just under 99 %
        {20001, 1000000, false, false},  // just over 2 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
        EXPECT_EQ(IsRatioAtLeast99Pct(c.a, c.b), c.atLeast99);
        EXPECT_EQ(IsRatioAtMost2Pct(c.a, c.b), c.atMost2);
    }
}

TEST(ImageRatioTests, ZeroDivisorRaisesDivisionByZero)
{
    for (auto* test : {&IsRatioAtLeast99Pct, &IsRatioAtMost2Pct}) {
        try {
            // Returning normally is a failure too, hence the explicit one after the call.
            test(5, 0);
            ADD_FAILURE() << "no error raised";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), Err::DivisionByZero);
        }
    }
}
