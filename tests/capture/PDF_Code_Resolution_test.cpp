// The resolution of a page image guessed from its size in pixels.

#include "capture/PDF_Code_Resolution.h"
#include "support/LoggedTest.h"

#include <gtest/gtest.h>

using namespace PDF_Code;

namespace {
class ResolutionTest : public LoggedTest
{
};

struct Case
{
    int32_t width, height;
    int32_t dpi;
    const char* line; // the INFO line logged for a match
};
} // namespace

TEST_F(ResolutionTest, PageSizesOfTheFirstTableGiveTheirResolution)
{
    const Case cases[] = {
        {1700, 2200, 200, "Papersize estimated as Letter ,portrait ,200 ,dpi"},
        {2200, 1700, 200, "Papersize estimated as Letter ,landscape ,200  ,dpi"},
        {2480, 3508, 300, "Papersize estimated as A4 ,portrait ,300 ,dpi"},
        {879, 1240, 150, "Papersize estimated as A5 ,portrait ,150 ,dpi"},
        {4200, 2550, 300, "Papersize estimated as Legal ,landscape ,300  ,dpi"},
        {3307, 4677, 400, "Papersize estimated as A4 ,portrait ,400 ,dpi"},
        {1000, 1000, 0, nullptr},
        {0, 0, 0, nullptr},
        {-1700, -2200, 0, nullptr},
        {4296, 3024, 0, nullptr}, // B4 is in the other table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        clearLog();
        EXPECT_EQ(EstimateImageResolution(c.height, c.width), c.dpi);
        EXPECT_EQ(logged(),
                  c.line ? QStringList{QStringLiteral("8|") + QString::fromLatin1(c.line)} : QStringList());
    }
}

TEST_F(ResolutionTest, BoundsAreInclusiveAndRoundHalvesToEven)
{
    // Letter at 200 dpi: 2200 x 1700 pixels, height from 2172 (2172.5 rounded to even) to
    // 2213. Letter at 400 dpi: width from 3358 (3357.5 rounded to even).
    const Case cases[] = {
        {1700, 2172, 200, nullptr}, {1700, 2171, 0, nullptr},   {1700, 2213, 200, nullptr},
        {1700, 2214, 0, nullptr},   {3358, 4400, 400, nullptr}, {3357, 4400, 0, nullptr},
        {4148, 2550, 300, nullptr}, {4147, 2550, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimateImageResolution(c.height, c.width), c.dpi) << c.width << " x " << c.height;
}

TEST_F(ResolutionTest, SecondTableKnowsOnlyB5AndB4)
{
    const Case cases[] = {
        {3024, 4296, 300, "Papersize estimated as B4 ,portrait ,300 ,dpi"},
        {2016, 1432, 200, "Papersize estimated as B5 ,landscape ,200  ,dpi"},
        {1700, 2200, 0, nullptr}, // Letter is in the first table
        {1074, 1512, 0, nullptr}, // B5 at 150 dpi is not tried
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        clearLog();
        EXPECT_EQ(EstimateImageResolution1(c.height, c.width), c.dpi);
        EXPECT_EQ(logged(),
                  c.line ? QStringList{QStringLiteral("8|") + QString::fromLatin1(c.line)} : QStringList());
    }
}
