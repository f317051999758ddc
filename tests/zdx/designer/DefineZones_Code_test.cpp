// The zone designer's arithmetic: zone lists in and out, the field order of a reorder, the
// zoom of an area drag, the pixel counts of "move all fields", boxes resized around their
// centre, the manual OMR box layout and the boxes of detected marks.

#include "zdx/designer/DefineZones_Code.h"

#include "support/Text.h"

#include <gtest/gtest.h>

namespace {
using namespace DefineZones_Code;

TEST(DefineZonesCode, ZoneListsSkipEmptyAndNullItemsAndWriteSixNumbers)
{
    struct Case
    {
        const char* list;
        QList<ZoneEdges> zones;
    } cases[] = {
        {"", {}},
        {"0,0,0,0:", {}},
        {"0,0,0,0", {}},
        {"10,20,110,70,300,300:", {{10, 20, 110, 70}}},
        {"::5,6,7,8:0,0,0,0:1,2,3,4,99:", {{5, 6, 7, 8}, {1, 2, 3, 4}}},
        {"1,2,3:x,2,3,4:4,3,2,1:", {{4, 3, 2, 1}}}, // unreadable items are passed over
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseZoneList(q(c.list)), c.zones) << c.list;

    EXPECT_EQ(ZoneListItem({10, 20, 110, 70}, 200, 199.5), q("10,20,110,70,200,200:"));
    EXPECT_EQ(ZoneListItem({1, 2, 3, 4}, 300.5, 72.4), q("1,2,3,4,300,72:"))
        << "halves go to the even neighbour";
}

TEST(DefineZonesCode, ReorderPutsClickedFieldsAfterThoseBeforeTheLowestClicked)
{
    // Fields 1..10, 6, 4 and 8 clicked: 1, 2, 3, 6, 4, 8, 5, 7, 9, 10 (as 0-based positions).
    EXPECT_EQ(BuildNewFieldOrder({6, 4, 8}, 10), (QList<int32_t>{0, 1, 2, 5, 3, 7, 4, 6, 8, 9}));
    EXPECT_EQ(BuildNewFieldOrder({1, 2, 3}, 3), (QList<int32_t>{0, 1, 2}));
    EXPECT_EQ(BuildNewFieldOrder({3, 1}, 3), (QList<int32_t>{2, 0, 1}));
    EXPECT_EQ(BuildNewFieldOrder({}, 2), (QList<int32_t>{0, 1}));
    EXPECT_EQ(BuildNewFieldOrder({7, 2, 2, 0}, 3), (QList<int32_t>{0, 1, 2}))
        << "out of range and repeats ignored";

    // A second click takes a field out of the order: 6, 4, 6, 8, 6 gives 4, 8, 6.
    QList<int32_t> order;
    for (const int32_t n : {6, 4, 6, 8, 6})
        ToggleReorderNumber(order, n);
    EXPECT_EQ(order, (QList<int32_t>{4, 8, 6}));

    EXPECT_FALSE(ReorderComplete(2, 3));
    EXPECT_TRUE(ReorderComplete(3, 3));
    EXPECT_FALSE(ReorderComplete(0, 0)) << "an empty layer has nothing to reorder";
}

TEST(DefineZonesCode, AreaZoomShowsTheBandAcrossTheView)
{
    EXPECT_DOUBLE_EQ(AreaZoomFactor({2480, 3508}, {620, 877}, 0.2), 0.8);
    EXPECT_DOUBLE_EQ(AreaZoomFactor({1000, 1000}, {100, 500}, 1.0), 2.0) << "the smaller ratio";
    EXPECT_DOUBLE_EQ(AreaZoomFactor({1000, 1000}, {0, 500}, 0.5), 0.5) << "an empty band keeps the zoom";
}

TEST(DefineZonesCode, PixelCountsAndUnsignedWholeNumbers)
{
    struct Case
    {
        const char* text;
        bool pixels;
        int32_t value;
        bool unsignedWhole;
    } cases[] = {
        {"5", true, 5, true},     {"-3", true, -3, false},  {"0", true, 0, true},
        {"2.5", false, 0, false}, {"", false, 0, false},    {"-", false, 0, false},
        {"1e3", false, 0, false}, {" 12 ", true, 12, true}, {"abc", false, 0, false},
        {"--4", false, 0, false},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(ParsePixelCount(q(c.text), &v), c.pixels) << c.text;
        if (c.pixels) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(IsUnsignedWholeNumber(q(c.text)), c.unsignedWhole) << c.text;
    }
}

TEST(DefineZonesCode, BoxesResizeAroundTheirCentre)
{
    struct Case
    {
        int32_t low, high, size, newLow, newHigh;
    } cases[] = {
        {100, 140, 50, 95, 145},
        {100, 140, 41, 100, 140}, // an odd size loses one pixel
        {100, 140, 0, 120, 120},
        {140, 100, 20, 150, 170}, // swapped sides: the centre is taken from the low side
    };
    for (const Case& c : cases) {
        int32_t low = c.low, high = c.high;
        ResizeAroundCentre(low, high, c.size);
        EXPECT_EQ(low, c.newLow) << c.low << "," << c.high << " to " << c.size;
        EXPECT_EQ(high, c.newHigh) << c.low << "," << c.high << " to " << c.size;
    }
}

TEST(DefineZonesCode, ManualBoxLayoutCentresBoxesInTheirCells)
{
    // 2 rows and 4 columns over 100,200 - 500,300 with 40 x 40 boxes.
    const QList<BoxCell> cells = ManualBoxLayout(100, 200, 500, 300, 2, 4, 40, 40, false);
    ASSERT_EQ(cells.size(), 8);
    EXPECT_EQ(cells[0].box, (ZoneEdges{130, 205, 170, 245}));
    QList<int32_t> centresX, centresY;
    for (const BoxCell& c : cells) {
        if (c.row == 1) centresX << (c.box.left + c.box.right) / 2;
        if (c.column == 1) centresY << (c.box.top + c.box.bottom) / 2;
    }
    EXPECT_EQ(centresX, (QList<int32_t>{150, 250, 350, 450}));
    EXPECT_EQ(centresY, (QList<int32_t>{225, 275}));
    // Row by row, or column by column.
    EXPECT_EQ(cells[1].column, 2);
    EXPECT_EQ(cells[1].row, 1);
    const QList<BoxCell> byColumn = ManualBoxLayout(100, 200, 500, 300, 2, 4, 40, 40, true);
    EXPECT_EQ(byColumn[1].column, 1);
    EXPECT_EQ(byColumn[1].row, 2);

    // Width 75 with 3 columns: offsets 12, 38 and 62 (halves to the even neighbour).
    const QList<BoxCell> narrow = ManualBoxLayout(0, 0, 75, 10, 1, 3, 10, 10, false);
    ASSERT_EQ(narrow.size(), 3);
    EXPECT_EQ(narrow[0].box.left, 7);
    EXPECT_EQ(narrow[1].box.left, 33);
    EXPECT_EQ(narrow[2].box.left, 57);

    EXPECT_TRUE(ManualBoxLayout(0, 0, 10, 10, 0, 3, 1, 1, false).isEmpty());
}

TEST(DefineZonesCode, ASplitIntoOneStripIsNoSplit)
{
    EXPECT_EQ(EffectiveSplit(1, 1, 4), 0);
    EXPECT_EQ(EffectiveSplit(1, 2, 4), 1);
    EXPECT_EQ(EffectiveSplit(2, 3, 1), 0);
    EXPECT_EQ(EffectiveSplit(2, 3, 2), 2);
    EXPECT_EQ(EffectiveSplit(0, 3, 3), 0);
}

TEST(DefineZonesCode, DetectedMarksGiveBoxesTenPercentLargerInsideTheArea)
{
    // Area 100, 200, 500, 300; the marks relative to its top-left corner.
    struct Case
    {
        const char* text;
        int32_t l, t, w, h;
        bool made;
        ZoneEdges box;
    } cases[] = {
        {"o", 20, 10, 40, 30, true, {120, 210, 164, 243}}, // 1.1 x 40 = 44, 1.1 x 30 = 33
        {"[", 20, 10, 25, 25, true, {120, 210, 148, 238}}, // 27.5 and 27.5 round to even
        {"]", 60, 10, 20, 20, false, {}},                  // the closing half of a pair
        {")", 60, 10, 20, 20, false, {}},
        {"", 60, 10, 20, 20, false, {}},                    // a block's end
        {"o", 2, 50, 7, 20, false, {}},                     // left + width 9: the crop's edge
        {"o", 50, 0, 20, 9, false, {}},                     // top + height 9
        {"o", 3, 50, 7, 20, true, {103, 250, 111, 272}},    // left + width 10 counts
        {"o", 370, 60, 30, 40, true, {470, 260, 500, 300}}, // grown past the area: kept inside
    };
    for (const Case& c : cases) {
        ZoneEdges box;
        EXPECT_EQ(AutoDetectedBox(100, 200, 500, 300, q(c.text), c.l, c.t, c.w, c.h, &box), c.made)
            << c.text << c.l;
        if (c.made) {
            EXPECT_EQ(box, c.box) << c.text << c.l;
        }
    }
}
} // namespace
