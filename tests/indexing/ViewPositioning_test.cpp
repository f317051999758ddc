// Where the page view stands for a field: default positions, the zone's scroll by its
// template left, tall zones, Discover without a border, OMR groups keeping the view still,
// and the hidden-zone rerouting that leaves the view alone.

#include "indexing/ViewPositioning.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace VP = ViewPositioning;

namespace {

// A view that zooms as the menu does on an A4 page at 200 dpi in a 1000-pixel-wide window.
class RecordingViewPort : public VP::ViewPort
{
public:
    void zoom(int32_t index) override
    {
        zooms << index;
        factor = index == VP::ZoomFitToWidth    ? 0.6
                 : index == VP::ZoomFitToWindow ? 0.3
                 : index == VP::Zoom50          ? 0.5
                                                : factor;
    }
    double zoomFactor() const override { return factor; }
    void setScrollX(int32_t x) override { scrollX = x; }
    void setScrollY(int32_t y) override { scrollYValue = y; }
    int32_t scrollY() const override { return scrollYValue; }
    void setVisible(bool on) override { visible = on; }
    int32_t heightTwips() const override { return 9000; }

    QList<int32_t> zooms;
    double factor = 1.0;
    int32_t scrollX = -1, scrollYValue = -1;
    bool visible = true;
};

VP::Context positioningContext(ZoneRect zone)
{
    VP::Context c;
    c.zone = zone;
    c.pageWidth = 1700;
    c.pageHeight = 2200;
    return c;
}

} // namespace

TEST(ViewPositioningDefaults, TheTableOfDefaultPositions)
{
    const struct
    {
        int32_t position;
        bool fitToWindow;
        QList<int32_t> zooms;
        int32_t x, y;
    } cases[] = {
        {0, false, {7}, -1, -1},  {0, true, {8}, -1, -1},     {1, false, {8}, -1, -1},
        {2, false, {7}, -1, -1},  {3, false, {1}, 0, 0},      {4, false, {1}, 850, 0},
        {5, false, {1}, 0, 1100}, {6, false, {1}, 850, 1100}, {7, false, {}, -1, -1},
    };
    for (const auto& k : cases) {
        RecordingViewPort view;
        VP::ApplyDefaultPosition(k.position, k.fitToWindow, 1700, 2200, view);
        EXPECT_EQ(view.zooms, k.zooms) << k.position;
        EXPECT_EQ(view.scrollX, k.x) << k.position;
        EXPECT_EQ(view.scrollYValue, k.y) << k.position;
    }
}

TEST(ViewPositioningZones, HiddenZonesTakeTheDefaultAndShownZonesScrollByTheirTemplateLeft)
{
    // A hidden zone with position 4: 50 %, the right half of the top.
    {
        RecordingViewPort view;
        VP::Field f{true, true};
        VP::Context c = positioningContext(ZoneRect{100, 400, 100, 160});
        c.defaultPosition = 4;
        const VP::Result r = VP::Position(f, c, view);
        EXPECT_FALSE(r.outline);
        EXPECT_EQ(view.zooms, QList<int32_t>{1});
        EXPECT_EQ(view.scrollX, 850);
        EXPECT_EQ(view.scrollYValue, 0);
        EXPECT_TRUE(view.visible);
    }
    // Template left 30: 5 view units left of the zone; 200: 50 units.
    for (const auto& [templateLeft, expectedX] : {std::pair{30, 55}, std::pair{200, 10}}) {
        RecordingViewPort view;
        VP::Field f;
        f.hasZone = true;
        f.templateLeft = templateLeft;
        const VP::Result r = VP::Position(f, positioningContext(ZoneRect{100, 400, 1000, 1060}), view);
        EXPECT_TRUE(r.outline);
        EXPECT_EQ(view.zooms, QList<int32_t>{7});
        EXPECT_EQ(view.scrollX, expectedX) << templateLeft; // 100 x 0.6 - 5 or - 50
        // A short zone: the first vertical formula, 1000 x 0.6 - 0.6 x 9000 x 290 / 5580.
        EXPECT_EQ(view.scrollYValue, 319);
        EXPECT_TRUE(view.visible);
    }
}

TEST(ViewPositioningZones, TallZonesFitTheWindowDiscoverWithoutBorderIsNotOutlinedAndReroutingKeepsTheView)
{
    RecordingViewPort tall;
    VP::Field f;
    f.hasZone = true;
    VP::Position(f, positioningContext(ZoneRect{0, 1700, 100, 1400}), tall);
    EXPECT_EQ(tall.zooms, (QList<int32_t>{7, 8}));

    // Between 7/16 and 9/16 of the page: 50 units above the zone's top.
    RecordingViewPort middle;
    VP::Position(f, positioningContext(ZoneRect{0, 1700, 600, 1700}), middle);
    EXPECT_EQ(middle.scrollYValue, 310);

    RecordingViewPort discover;
    VP::Field d = f;
    d.useDiscover = true;
    const VP::Result r = VP::Position(d, positioningContext(ZoneRect{100, 400, 1000, 1060}), discover);
    EXPECT_FALSE(r.outline);
    EXPECT_EQ(discover.scrollX, 55);
    d.showSearchBorder = true;
    RecordingViewPort bordered;
    EXPECT_TRUE(VP::Position(d, positioningContext(ZoneRect{100, 400, 1000, 1060}), bordered).outline);

    RecordingViewPort kept;
    VP::Context c = positioningContext(ZoneRect{100, 400, 1000, 1060});
    c.keepViewForReroute = true;
    EXPECT_FALSE(VP::Position(f, c, kept).outline);
    EXPECT_TRUE(kept.zooms.isEmpty());
    EXPECT_EQ(kept.scrollX, -1);
    EXPECT_EQ(kept.scrollYValue, -1);
}

TEST(ViewPositioningGroups, TheFirstFieldOfAGroupPositionsOnTheGroupTheNextKeepsTheView)
{
    VP::Field f;
    f.hasZone = true;
    f.inGroup = true;
    f.templateLeft = 300;
    f.groupLeft = 250;
    f.groupTop = 800;
    f.groupBottom = 1000;
    RecordingViewPort view;
    view.factor = 0.6;
    VP::Context c = positioningContext(ZoneRect{300, 340, 900, 940});
    c.currentGroup = "Colours";
    VP::Result r = VP::Position(f, c, view);
    EXPECT_TRUE(view.zooms.isEmpty());
    EXPECT_EQ(view.scrollX, 100);      // the group's left, 250 x 0.6 - 50
    EXPECT_EQ(view.scrollYValue, 335); // 800 x 0.6 - 0.6 x 9000 x 150 / 5580, rounded
    EXPECT_EQ(r.lastPositionedGroup, "Colours");

    // The second field of the same group: Fit To Width and the horizontal scroll only.
    RecordingViewPort next;
    next.factor = 0.6;
    next.scrollYValue = 77;
    c.lastPositionedGroup = r.lastPositionedGroup;
    c.zone = ZoneRect{300, 340, 960, 1000};
    r = VP::Position(f, c, next);
    EXPECT_EQ(next.zooms, QList<int32_t>{7});
    EXPECT_EQ(next.scrollX, 100);
    EXPECT_EQ(next.scrollYValue, 77);
    EXPECT_EQ(r.lastPositionedGroup, "Colours");

    // A group taller than a quarter of the page: the view follows the field and no group
    // is remembered.
    f.groupBottom = 800 + 600;
    RecordingViewPort follow;
    follow.factor = 0.6;
    c.lastPositionedGroup.clear();
    c.zone = ZoneRect{300, 340, 1200, 1240};
    r = VP::Position(f, c, follow);
    EXPECT_EQ(follow.scrollX, 130); // the field's own left, 300 x 0.6 - 50
    EXPECT_EQ(r.lastPositionedGroup, QString());
}
