#include "settings/ZDX_Alignment.h"
#include "settings/ZDX_TemplatePages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using Point_Code::Points;

ImagePoint pt(int32_t x, int32_t y)
{
    return Point_Code::MakePoint(x, y);
}

// A similarity transform of image pixels: turned counter-clockwise on the screen by
// degrees about the origin, scaled, then shifted. Exact, in doubles.
struct ZdxAlignTransform
{
    double dx, dy, degrees, scale;

    void apply(double x, double y, double* ox, double* oy) const
    {
        const double a = degrees * M_PI / 180.0;
        *ox = dx + scale * (x * std::cos(a) + y * std::sin(a));
        *oy = dy + scale * (-x * std::sin(a) + y * std::cos(a));
    }
    ImagePoint rounded(ImagePoint p) const
    {
        double x = 0, y = 0;
        apply(p.X, p.Y, &x, &y);
        return pt(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
    }
};

// Anchors of a form with registration points near three corners and one in the middle.
const Points kZdxAlignAnchors{pt(150, 120), pt(2300, 140), pt(180, 3100), pt(1250, 1600)};
// Zone corners spread over the page, the anchors' hull and beyond it.
const Points kZdxAlignCorners{pt(300, 300), pt(2000, 900), pt(1200, 2900), pt(2400, 3300), pt(60, 60)};
} // namespace

TEST(ZdxAlignmentAngles, LineAngleMeasuresCounterClockwiseWithTheYAxisTurnedUp)
{
    struct Case
    {
        ImagePoint to;
        double yUp, yDown;
    };
    const Case cases[] = {
        {pt(10, 0), 360, 360},  {pt(0, -10), 90, 270}, {pt(-10, 0), 180, 180},   {pt(0, 10), 270, 90},
        {pt(10, -10), 45, 315}, {pt(10, 10), 315, 45}, {pt(-10, -10), 135, 225}, {pt(0, 0), 270, 90},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Point_Code::LineAngle(pt(0, 0), c.to, true), c.yUp, 1e-9) << c.to.X << "," << c.to.Y;
        EXPECT_NEAR(Point_Code::LineAngle(pt(0, 0), c.to, false), c.yDown, 1e-9) << c.to.X << "," << c.to.Y;
    }
    EXPECT_NEAR(Point_Code::RadiansToDegrees(Point_Code::DegreesToRadians(33.5)), 33.5, 1e-12);
    EXPECT_NEAR(Point_Code::Slope(pt(0, 0), pt(10, -5), true), 0.5, 1e-12);
    EXPECT_NEAR(Point_Code::Slope(pt(0, 0), pt(10, -5), false), -0.5, 1e-12);
    EXPECT_THROW(Point_Code::Slope(pt(3, 0), pt(3, 9), true), AppError);
}

TEST(ZdxAlignmentMapping, WorkedExamplesOfTwoAndThreePoints)
{
    // The page is shifted by (+10, -5) and turned 0.974 degrees counter-clockwise.
    const Points two{pt(100, 100), pt(1100, 100)};
    const Points twoFound{pt(110, 95), pt(1110, 78)};
    EXPECT_NEAR(Point_Code::MeanScale(two, twoFound), 1000.1445 / 1000.0, 1e-6);
    EXPECT_NEAR(Point_Code::MappedAngle(two[0], two[1], pt(100, 1100), twoFound[0], twoFound[1]), -89.02607,
                1e-5);
    EXPECT_EQ(Point_Code::MapTemplatePoint(two, twoFound, pt(100, 1100)), pt(127, 1095));

    const Points three{pt(100, 100), pt(1100, 100), pt(100, 1500)};
    EXPECT_EQ(Point_Code::MapTemplatePoint(three, {pt(110, 95), pt(1110, 78), pt(134, 1494)}, pt(600, 800)),
              pt(622, 786));
    // Only the first pair counts when the third point was not found.
    EXPECT_EQ(Point_Code::MapTemplatePoint(three, {pt(110, 95), pt(1110, 78), pt(0, 0)}, pt(600, 800)),
              pt(622, 787));
}

TEST(ZdxAlignmentMapping, KnownTransformsMapZoneCornersAndBack)
{
    const ZdxAlignTransform cases[] = {
        {0, 0, 0, 1},         // identity
        {37, -22, 0, 1},      // shift only
        {0, 0, 1.5, 1},       // small turn counter-clockwise
        {0, 0, -2.25, 1},     // small turn clockwise
        {12, 30, 0, 0.98},    // shrunk (a page scanned slightly small)
        {-15, 8, 0, 1.04},    // grown
        {40, 25, -0.8, 1.02}, // all at once
        {200, 3400, 90, 1},   // a quarter turn (page fed sideways)
    };
    for (const ZdxAlignTransform& t : cases) {
        Points found;
        for (const ImagePoint& a : kZdxAlignAnchors)
            found.push_back(t.rounded(a));
        for (const ImagePoint& corner : kZdxAlignCorners) {
            double wantX = 0, wantY = 0;
            t.apply(corner.X, corner.Y, &wantX, &wantY);
            const ImagePoint mapped = Point_Code::MapTemplatePoint(kZdxAlignAnchors, found, corner);
            // Found positions are whole pixels: a corner far from the anchors moves by a
            // pixel or two with their rounding.
            EXPECT_NEAR(mapped.X, wantX, 2.0) << t.dx << " " << t.dy << " " << t.degrees << " " << t.scale;
            EXPECT_NEAR(mapped.Y, wantY, 2.0) << t.dx << " " << t.dy << " " << t.degrees << " " << t.scale;
            // The page's positions, read as the template, map the result back.
            const ImagePoint back = Point_Code::MapTemplatePoint(found, kZdxAlignAnchors, mapped);
            EXPECT_NEAR(back.X, corner.X, 3.0) << t.degrees << " " << t.scale;
            EXPECT_NEAR(back.Y, corner.Y, 3.0) << t.degrees << " " << t.scale;
        }
        if (t.degrees == 0 && t.scale == 1) {
            for (const ImagePoint& corner : kZdxAlignCorners)
                EXPECT_EQ(Point_Code::MapTemplatePoint(kZdxAlignAnchors, found, corner),
                          pt(corner.X + int32_t(t.dx), corner.Y + int32_t(t.dy)))
                    << "a pure shift maps exactly";
        }
    }
}

TEST(ZdxAlignmentMapping, PointSetsWithoutATransformGiveNotMapped)
{
    const ImagePoint p = pt(500, 700);
    struct Case
    {
        const char* what;
        Points templatePoints, found;
    };
    const Case cases[] = {
        {"no points", {}, {}},
        {"a single point", {pt(100, 100)}, {pt(110, 105)}},
        {"no found array", {pt(100, 100), pt(900, 100)}, {}},
        {"a found array shorter than the template", {pt(100, 100), pt(900, 100)}, {pt(110, 105)}},
        {"one point found", {pt(100, 100), pt(900, 100), pt(100, 900)}, {pt(110, 105), pt(0, 0), pt(0, 0)}},
        {"a found position on an edge counts as not found",
         {pt(100, 100), pt(900, 100)},
         {pt(110, 105), pt(905, 0)}},
        {"two found points on one template anchor",
         {pt(0, 0), pt(0, 0), pt(100, 900)},
         {pt(110, 105), pt(905, 110), pt(0, 0)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Point_Code::MapTemplatePoint(c.templatePoints, c.found, p), pt(0, 0)) << c.what;
    EXPECT_EQ(Point_Code::MeanScale({pt(100, 100), pt(900, 100)}, {pt(110, 105), pt(0, 0)}), 0.0);
    EXPECT_THROW(Point_Code::MeanScale({pt(5, 5), pt(5, 5)}, {pt(110, 105), pt(905, 110)}), AppError);
}

TEST(ZdxAlignmentHelpers, FoundIndexesAndMeansOfPointArrays)
{
    EXPECT_EQ(Point_Code::FoundPointIndexes({0, 1, 2}, {pt(110, 95), pt(0, 0), pt(5, 0)}), QList<int32_t>{0});
    EXPECT_EQ(Point_Code::FoundPointIndexes({2, 0}, {pt(110, 95), pt(0, 0), pt(5, 6)}),
              (QList<int32_t>{2, 0}));
    EXPECT_TRUE(Point_Code::FoundPointIndexes({0, 1}, {}).isEmpty()) << "no found array: nothing found";
    EXPECT_EQ(Point_Code::PointCount({}), 0);

    EXPECT_EQ(Point_Code::MeanPoint({pt(1, 1), pt(2, 2)}), pt(1, 1)) << "3 \\ 2 = 1";
    EXPECT_EQ(Point_Code::MeanPoint({pt(-1, -1), pt(-2, -2)}), pt(-1, -1)) << "truncated toward zero";
    EXPECT_EQ(Point_Code::MeanPoint({}), pt(0, 0));
    EXPECT_EQ(Point_Code::SumPoints({pt(3, -4), pt(5, 6)}), pt(8, 2));
    EXPECT_THROW(Point_Code::SumPoints({pt(INT32_MAX, 0), pt(1, 0)}), AppError);
    EXPECT_NEAR(Point_Code::Distance(pt(0, 0), pt(3, -4)), 5.0, 1e-12);
}

TEST(ZdxAlignmentPoints, TemplateArrayAndRotationEstimateFromAPagesPoints)
{
    ZDX_TemplatePage_Class page;
    const ImagePoint anchors[] = {pt(100, 100), pt(101, 900), pt(900, 500)};
    for (const ImagePoint& a : anchors) {
        // Detached points, kept in memory only.
        auto point = std::make_shared<ZDX_Point_Class>();
        point->setIndex(page.points().Count());
        point->setPointEnabled(true);
        page.points().add(point);
        point->setposX(a.X);
        point->setposY(a.Y);
    }
    page.points().item_index(2)->setPointEnabled(false);
    EXPECT_EQ(Point_Code::PointsFromCollection(page.points()),
              (Points{pt(100, 100), pt(101, 900), pt(900, 500)}))
        << "every point, enabled or not, in Index order";
    EXPECT_EQ(Point_Code::FoundPointIndexes(page.points().Indexes(), {pt(110, 100), pt(0, 0), pt(905, 495)}),
              (QList<int32_t>{0, 2}));

    // Points 0 and 1 lie one above the other on the template; on the page the lower one
    // moved 20 pixels right: the line turned by the difference of the two directions.
    const Points found{pt(110, 100), pt(130, 900), pt(0, 0)};
    const double want = std::atan(20.0 / 800.0) * 180 / M_PI - std::atan(1.0 / 800.0) * 180 / M_PI;
    EXPECT_NEAR(Point_Code::SuggestedRotation(page.points(), found, {0, 1}, {}), want, 1e-9);
    EXPECT_EQ(Point_Code::SuggestedRotation(page.points(), found, {0}, {}), 0.0) << "fewer than two points";
}

TEST(ZdxAlignmentFit, PointsThatDisagreeAreLeftOutOfTheFit)
{
    // Four marks near the corners of a 300 dpi page; the page turned 1.5 degrees, scaled by
    // 1.02 and moved. Found positions are rounded to whole pixels, as recognition gives them.
    const Points anchors = {pt(150, 150), pt(2200, 160), pt(140, 3300), pt(2100, 3310)};
    const ZdxAlignTransform page{40, -25, 1.5, 1.02};
    Points truth;
    for (const ImagePoint& a : anchors)
        truth.append(page.rounded(a));
    auto moved = [&](std::initializer_list<std::pair<int, ImagePoint>> changes) {
        Points p = truth;
        for (const auto& [k, at] : changes)
            p[k] = at;
        return p;
    };
    const struct
    {
        const char* name;
        Points found;
        bool ok;
        QList<int32_t> agreeing;
    } cases[] = {
        {"all four right", truth, true, {0, 1, 2, 3}},
        {"a label matched 30 px left of one mark",
         moved({{1, pt(truth[1].X - 30, truth[1].Y)}}),
         true,
         {0, 2, 3}},
        {"one mark not found", moved({{2, pt(0, 0)}}), true, {0, 1, 3}},
        {"two marks wrong: the pair that puts the others nearest wins",
         moved({{1, pt(truth[1].X, truth[1].Y - 10)}, {3, pt(truth[3].X - 25, truth[3].Y)}}),
         true,
         {0, 2}},
        {"two marks cut off the page, a label matched for one of them: the pair that needs the "
         "smaller change of scale and turn wins",
         moved({{0, pt(-1, 312)}, {1, pt(0, 0)}}),
         true,
         {2, 3}},
        {"nothing agrees with a likely page",
         {pt(150, 150), pt(900, 3000), pt(2000, 100), pt(0, 0)},
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Point_Code::PointFit fit = Point_Code::FitPoints(anchors, c.found, 4.0);
        EXPECT_EQ(fit.ok, c.ok);
        EXPECT_EQ(fit.agreeing, c.agreeing);
        if (!fit.ok) continue;
        EXPECT_NEAR(fit.transform.scale(), 1.02, 0.002);
        EXPECT_NEAR(fit.transform.degrees(), 1.5, 0.05);
        // A zone corner in the middle of the page lands where the page put it.
        double x = 0, y = 0;
        page.apply(1200, 1700, &x, &y);
        const Point_Code::Similarity& t = fit.transform;
        EXPECT_NEAR(t.a * 1200 - t.b * 1700 + t.tx, x, 1.5);
        EXPECT_NEAR(t.b * 1200 + t.a * 1700 + t.ty, y, 1.5);
    }
}
