// Zone location step by step, with the figures of the worked cases: resolution scaling,
// clamping, whole-page and corner zones, OMR resizing, margin and point alignment.

#include "indexing/ZoneLocation.h"
#include "recognition/OCR_Code_ZonePipeline.h"

#include <gtest/gtest.h>

using ZoneLocation::FieldZone;

namespace {
ZoneRect zoneRectOf(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return ZoneRect{l, r, t, b};
}
} // namespace

TEST(ZoneLocationTest, ATemplateAt300DpiIsScaledToAPageAt200)
{
    FieldZone z{300, 600, 900, 750};
    z.hrResize = ZoneLocation::ResizeRatio(300, 200);
    z.vrResize = ZoneLocation::ResizeRatio(300, 200);
    EXPECT_EQ(ZoneLocation::ScaledZone(z), zoneRectOf(200, 400, 600, 500));
    // Without alignment a side not yet scaled is taken from the template by resolution.
    EXPECT_EQ(ZoneLocation::AlignNone(ZoneRect{}, ZoneRect{}, z, 300, 300, 200, 200),
              zoneRectOf(200, 400, 600, 500));
    // Sides whose template resolution is unknown keep their value.
    EXPECT_EQ(ZoneLocation::AlignNone(zoneRectOf(1, 2, 3, 4), ZoneRect{}, z, 0, 300, 200, 200),
              zoneRectOf(1, 400, 3, 500));
    EXPECT_EQ(ZoneLocation::ResizeRatio(0, 200), 1.0);
    EXPECT_EQ(ZoneLocation::ResizeRatio(300, 0), 1.0);
}

TEST(ZoneLocationTest, TheStoredRectangleFallsBackToTheTemplateZone)
{
    const FieldZone z{10, 20, 30, 40};
    EXPECT_EQ(ZoneLocation::StoredRect(ZoneRect{}, z), zoneRectOf(10, 20, 30, 40));
    EXPECT_EQ(ZoneLocation::StoredRect(zoneRectOf(5, 6, 7, 8), z), zoneRectOf(5, 6, 7, 8));
    EXPECT_EQ(ZoneLocation::StoredRect(ZoneRect{}, FieldZone{}), ZoneRect{});
}

TEST(ZoneLocationTest, ClampingKeepsTheZoneOnThePage)
{
    // A zone whose left lies beyond the page starts 100 pixels inside the right edge.
    EXPECT_EQ(ZoneLocation::Clamp(zoneRectOf(1800, 100, 1900, 200), 1700, 2200),
              zoneRectOf(1600, 100, 1699, 200));
    EXPECT_EQ(ZoneLocation::Clamp(zoneRectOf(-5, -5, 50, 3000), 1700, 2200), zoneRectOf(0, 0, 50, 2199));
    EXPECT_EQ(ZoneLocation::Clamp(ZoneRect{}, 1700, 2200), ZoneRect{});
}

TEST(ZoneLocationTest, AZoneBesideThePageIsToldApart)
{
    // A page of 1700 x 2200: zones wholly or almost wholly off it, and zones on it.
    const struct
    {
        ZoneRect zone;
        bool beside;
    } cases[] = {
        {zoneRectOf(100, 2300, 600, 2380), true},  // below a page cut short
        {zoneRectOf(100, 2199, 600, 2279), true},  // one row of it on the page
        {zoneRectOf(100, 2170, 600, 2250), false}, // more than a quarter of its height on it
        {zoneRectOf(1800, 100, 1900, 200), true},  // right of the page
        {zoneRectOf(-400, 100, -10, 200), true},   // left of it
        {zoneRectOf(-5, -5, 50, 3000), false},     // overlapping every edge but mostly on it
        {ZoneRect{}, false},                       // no zone
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoneLocation::BesidePage(c.zone, 1700, 2200), c.beside)
            << c.zone.Left << "," << c.zone.Top << "," << c.zone.Right << "," << c.zone.Bottom;
}

TEST(ZoneLocationTest, ZonesFollowTheFitOfThePoints)
{
    // Turned 2 degrees, scaled by 1.02 and moved: the placed zone is the upright box round
    // the zone's mapped corners (the page alignment's mapping); once kept on the page no part
    // of it is left at a negative coordinate.
    OCR_Code::PageAlignment alignment;
    QTransform& t = alignment.templateToPage;
    t.translate(40, -30);
    t.rotate(-2);
    t.scale(1.02, 1.02);
    const ZoneRect r = alignment.mapZone(zoneRectOf(300, 400, 1300, 480));
    const QRectF box = t.mapRect(QRectF(QPointF(300, 400), QPointF(1300, 480)));
    EXPECT_NEAR(r.Left, box.left(), 0.5);
    EXPECT_NEAR(r.Top, box.top(), 0.5);
    EXPECT_NEAR(r.Right, box.right(), 0.5);
    EXPECT_NEAR(r.Bottom, box.bottom(), 0.5);
    alignment.templateToPage = QTransform::fromTranslate(-50, -50);
    const ZoneRect atEdge = ZoneLocation::Clamp(alignment.mapZone(zoneRectOf(10, 10, 100, 100)), 1700, 2200);
    EXPECT_EQ(atEdge.Left, 0);
    EXPECT_EQ(atEdge.Top, 0);
    EXPECT_EQ(atEdge.Right, 50);
}

TEST(ZoneLocationTest, WholePageAndCornerZones)
{
    EXPECT_EQ(ZoneLocation::WholePage(1700, 2200), zoneRectOf(1, 1, 1699, 2199));
    // A zone near the left edge and far down moves to the bottom-left corner.
    EXPECT_EQ(ZoneLocation::CornerZone(zoneRectOf(50, 1800, 250, 1900), 200, 200, 1700, 2200),
              zoneRectOf(1, 2099, 201, 2199));
    EXPECT_EQ(ZoneLocation::CornerZone(zoneRectOf(50, 50, 250, 150), 200, 200, 1700, 2200),
              zoneRectOf(1, 1, 201, 102));
    EXPECT_EQ(ZoneLocation::CornerZone(zoneRectOf(1500, 30, 1600, 80), 200, 200, 1700, 2200),
              zoneRectOf(1599, 1, 1699, 52));
    EXPECT_EQ(ZoneLocation::CornerZone(zoneRectOf(1500, 1800, 1600, 1900), 200, 200, 1700, 2200),
              zoneRectOf(1599, 2099, 1699, 2199));
    // Between half an inch and two inches from an edge it stays.
    EXPECT_EQ(ZoneLocation::CornerZone(zoneRectOf(300, 1800, 500, 1900), 200, 200, 1700, 2200),
              zoneRectOf(300, 1800, 500, 1900));
}

TEST(ZoneLocationTest, OmrZonesAreResizedAroundTheirCentre)
{
    EXPECT_EQ(ZoneLocation::ResizeOMR(zoneRectOf(100, 100, 160, 130), 40, 40), zoneRectOf(110, 95, 150, 135));
    EXPECT_EQ(ZoneLocation::ResizeOMR(zoneRectOf(100, 100, 160, 130), 0, 40), zoneRectOf(100, 100, 160, 130));
}

TEST(ZoneLocationTest, MarginAlignmentShiftsByTheFoundOffsets)
{
    FieldZone z{400, 500, 800, 600};
    int32_t ox = 0, oy = 0;
    ZoneLocation::OffsetsFromMargins(ZoneRect{130, 0, 160, 0}, z, ox, oy);
    EXPECT_EQ(ox, 130);
    EXPECT_EQ(oy, 160);
    ZoneLocation::MarginAlignment m{ox, oy, 100, 120, 300, 300};
    // Page at 300 dpi: the zone moves by the page's margins less the template's.
    EXPECT_EQ(ZoneLocation::AlignByMargins(ZoneRect{}, z, m, 300, 300), zoneRectOf(430, 540, 830, 640));
    // A page at 200 dpi: its margins are brought to the template's 300 dpi, so the zone
    // lands where the printed area moved (page margin 100 px = 150 template px).
    FieldZone at200{400, 500, 800, 600};
    at200.hrResize = at200.vrResize = 1.5;
    ZoneLocation::OffsetsFromMargins(ZoneRect{100, 0, 120, 0}, at200, ox, oy);
    EXPECT_EQ(ox, 150);
    EXPECT_EQ(oy, 180);
    const ZoneLocation::MarginAlignment m200{ox, oy, 100, 120, 300, 300};
    EXPECT_EQ(ZoneLocation::AlignByMargins(ZoneRect{}, at200, m200, 200, 200),
              zoneRectOf(300, 373, 567, 440));
    // Without a template left margin the sides across keep their values; with one, both
    // move (a page shifted sideways), whatever the field's own left margin.
    ZoneLocation::MarginAlignment across = m;
    across.leftMargin = 0;
    EXPECT_EQ(ZoneLocation::AlignByMargins(zoneRectOf(7, 0, 9, 0), z, across, 300, 300),
              zoneRectOf(7, 540, 9, 640));
    ZoneLocation::MarginAlignment shifted{135, 120, 100, 120, 300, 300}; // 35 px to the right
    EXPECT_EQ(ZoneLocation::AlignByMargins(zoneRectOf(7, 0, 9, 0), z, shifted, 300, 300),
              zoneRectOf(435, 500, 835, 600));
}

TEST(ZoneLocationTest, PointAlignmentKeepsTheZoneSize)
{
    FieldZone z{400, 500, 800, 600};
    z.hrResize = z.vrResize = 1.5;
    EXPECT_EQ(ZoneLocation::AlignByPoints(ImagePoint{430, 560}, z), zoneRectOf(287, 373, 554, 440));
    // Not mapped: the template corner.
    EXPECT_EQ(ZoneLocation::AlignByPoints(ImagePoint{}, z), zoneRectOf(267, 333, 534, 400));
}
