// Where the field editor's recognition test reads a zone: whole page, corner anchoring on an
// A4 page at 300 dpi, OMR centring (halves to even), clamping, the template resolution with
// its fall-back, the cut-out at the page's resolution, the fill, and the designer's zone.

#include "platform/imaging/PixImage.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/CaptureSettingsTest.h"
#include "support/Text.h"
#include "zdx/designer/FieldTestZone.h"

#include <QImage>

#include <gtest/gtest.h>

namespace FieldTestZone {
// For the failure messages.
std::ostream& operator<<(std::ostream& os, const Edges& e)
{
    // GoogleTest finds this operator through argument-dependent lookup, so it has to live in the
    // namespace of Edges; elsewhere a failed comparison would print raw bytes.
    return os << e.left << "," << e.top << "," << e.right << "," << e.bottom;
}
} // namespace FieldTestZone

namespace {

using TestZoneEdges = FieldTestZone::Edges;
using FieldTestZone::PageGeometry;
using FieldTestZone::PlacingRules;

// Width and height in pixels, then the two resolutions. The cases below expect placed edges to
// stay one pixel inside, from 1 to 2479 across and from 1 to 3507 down.
constexpr PageGeometry kA4At300{2480, 3508, 300, 300};

struct PlacingCase
{
    const char* name;
    TestZoneEdges drawn;
    PlacingRules rules;
    // The edges expected back from PlaceZone, in the same page pixels as the drawn ones.
    TestZoneEdges read;
};

class FieldTestPlacing : public ::testing::TestWithParam<PlacingCase>
{
};

TEST_P(FieldTestPlacing, ZoneReadOnAnA4PageAt300Dpi)
{
    const PlacingCase& c = GetParam();
    // The zone is compared as a whole, so a rule that moves one axis correctly but disturbs the
    // other still fails.
    EXPECT_EQ(FieldTestZone::PlaceZone(c.drawn, kA4At300, c.rules), c.read);
}

// Anchoring needs a corner, so both axes must be near an edge. A zone at 2000 to 2300 near the far
// right moves to 2179 to 2479 and keeps its width of 300, while one near the left but 300 pixels
// down stays where it was drawn.
PlacingRules corner()
{
    PlacingRules r;
    r.cornerAnchored = true;
    return r;
}
PlacingRules whole()
{
    PlacingRules r;
    r.wholePage = true;
    return r;
}
PlacingRules omr(int w, int h)
{
    PlacingRules r;
    r.omr = true;
    r.omrWidth = w;
    r.omrHeight = h;
    return r;
}

// Half an inch is 150 pixels, two inches 600.
const PlacingCase kPlacingCases[] = {
    {"AsDrawn", {100, 100, 400, 200}, {}, {100, 100, 400, 200}},
    {"NearLeftNearTop", {100, 100, 400, 200}, corner(), {1, 1, 301, 102}},
    {"FarLeftFarTop", {2000, 3300, 2300, 3400}, corner(), {2179, 3407, 2479, 3507}},
    {"NearLeftFarTop", {100, 3300, 400, 3400}, corner(), {1, 3407, 301, 3507}},
    {"FarLeftNearTop", {2000, 100, 2300, 200}, corner(), {2179, 1, 2479, 102}},
    {"NearLeftMiddleStays", {100, 300, 400, 400}, corner(), {100, 300, 400, 400}},
    {"MiddleNearTopStays", {300, 100, 500, 200}, corner(), {300, 100, 500, 200}},
    {"WholePage", {100, 100, 400, 200}, whole(), {1, 1, 2479, 3507}},
    {"WholePageAnchoredKeepsInside",
     {0, 0, 0, 0},
     [] {
         // Both rules at once: the drawn zone is empty and plays no part, and anchoring must not
         // push the whole-page zone over the border.
         PlacingRules r = whole();
         r.cornerAnchored = true;
         return r;
     }(),
     {1, 1, 2479, 3507}},
    {"OmrCentreHalfGoesToEven", {100, 100, 141, 141}, omr(40, 40), {100, 100, 140, 140}},
    {"OmrCentreHalfUpToEven", {100, 100, 143, 143}, omr(40, 40), {102, 102, 142, 142}},
    {"OmrOddSizeRoundsEachSide", {100, 100, 140, 140}, omr(21, 21), {110, 110, 130, 130}},
    {"OmrWithoutAdjustedSizeAsDrawn", {100, 100, 141, 141}, omr(40, 0), {100, 100, 141, 141}},
    {"ClampedIntoThePage", {-20, 0, 2600, 3600}, {}, {1, 1, 2479, 3507}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FieldTestPlacing, ::testing::ValuesIn(kPlacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The size is scaled by itself, not taken from the rounded edges: 126 - 25 = 101 becomes 50.5 and
// then 50, whereas the edges 63 and 12 would give 51.
TEST(FieldTestZoneGeometry, CropRectangleScalesTemplatePixelsToThePage)
{
    // A 200-dpi template zone on a 100-dpi page; halves go to the even neighbour.
    EXPECT_EQ(FieldTestZone::CropRectangle({25, 75, 126, 176}, 200, 200, 100, 100), QRect(12, 38, 50, 50));
    EXPECT_EQ(FieldTestZone::CropRectangle({300, 150, 603, 453}, 300, 300, 200, 200),
              QRect(200, 100, 202, 202));
    EXPECT_EQ(FieldTestZone::CropRectangle({100, 100, 400, 200}, 300, 300, 300, 300),
              QRect(100, 100, 300, 100));
    // A template resolution of zero cannot be scaled from, so the result is a null rectangle.
    EXPECT_EQ(FieldTestZone::CropRectangle({100, 100, 400, 200}, 0, 300, 300, 300), QRect());
}

TEST(FieldTestZoneGeometry, FillCountsPureBlackPixels)
{
    // 40 by 10 gives 400 pixels, of which the loop blackens 100, hence 25.00. Counting the nearly
    // black pixel as well would show 25.25.
    QImage canvas(40, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            canvas.setPixel(x, y, qRgb(0, 0, 0));
    canvas.setPixel(20, 5, qRgb(1, 1, 1)); // dark but not black
    EXPECT_EQ(FieldTestZone::FillPercentText(PixImage::fromQImage(canvas)), q("25.00"));
    // An empty image has no pixels to divide by and must still give a figure.
    EXPECT_EQ(FieldTestZone::FillPercentText(PixImage()), q("0.00"));
}

TEST(FieldTestZoneGeometry, TheDesignersLastZoneWinsAndNegativeSidesBecomeZero)
{
    TestZoneEdges zone;
    EXPECT_FALSE(FieldTestZone::ZoneFromDesigner(QString(), &zone));
    // A zone whose four edges are all zero counts as none drawn, even though the record is well
    // formed.
    EXPECT_FALSE(FieldTestZone::ZoneFromDesigner(q("0,0,0,0,300,300:"), &zone));
    ASSERT_TRUE(FieldTestZone::ZoneFromDesigner(q("10,20,110,70,300,300:-5,40,-1,90,300,300:"), &zone));
    // Negative edges are raised to zero one by one, so -5 and -1 both become 0 and the zone ends
    // up without width. The parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(zone, (TestZoneEdges{0, 40, 0, 90}));
    ASSERT_TRUE(FieldTestZone::ZoneFromDesigner(q("10,20,110,70,300,300:"), &zone));
    EXPECT_EQ(zone, (TestZoneEdges{10, 20, 110, 70}));
}

class FieldTestZoneRules : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        ASSERT_TRUE(zdx->Fields().AddNew(0, -1));
        // A borrowed pointer: the collection owns the field, so it must stay in the collection
        // while a test uses it.
        field = zdx->Fields().item_index(0).get();
    }
    ZDX_Class* zdx = nullptr;
    ZDX_Field_Class* field = nullptr;
};

TEST_F(FieldTestZoneRules, AZeroPageResolutionFallsBackToTheFirstPage)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
    // The collection counts from 0 but the resolution functions take page numbers from 1, so item
    // 1 is page 2. The first page's two resolutions differ to show that each axis falls back to
    // its own value.
    zdx->TemplatePages().item_index(0)->setHorizontalResolution(300);
    zdx->TemplatePages().item_index(0)->setVerticalResolution(250);
    zdx->TemplatePages().item_index(1)->setHorizontalResolution(200);
    zdx->TemplatePages().item_index(1)->setVerticalResolution(200);
    EXPECT_EQ(FieldTestZone::TemplateHorizontalResolution(*zdx, 2), 200);
    EXPECT_EQ(FieldTestZone::TemplateHorizontalResolution(*zdx, 3), 300) << "page 3 has none";
    EXPECT_EQ(FieldTestZone::TemplateVerticalResolution(*zdx, 3), 250);
    EXPECT_EQ(FieldTestZone::TemplateHorizontalResolution(*zdx, 9), 300) << "no such page";
    zdx->TemplatePages().item_index(0)->setHorizontalResolution(0);
    // With the first page at zero too there is nothing left to fall back to, and zero reaches the
    // caller.
    EXPECT_EQ(FieldTestZone::TemplateHorizontalResolution(*zdx, 3), 0);
}

TEST_F(FieldTestZoneRules, TheFieldsSettingsChooseThePlacing)
{
    EXPECT_FALSE(FieldTestZone::PlacingRulesOf(*zdx, *field).wholePage);
    field->setBarcodeLocatedAnywhere(true);
    EXPECT_FALSE(FieldTestZone::PlacingRulesOf(*zdx, *field).wholePage) << "only for a barcode field";
    field->setUseZoneAsBCRZone(true);
    EXPECT_TRUE(FieldTestZone::PlacingRulesOf(*zdx, *field).wholePage);
    field->setUseZoneAsBCRZone(false);

    field->setUseDiscover(true);
    // Size 2 searches the whole page and size 1 anchors to the corner, both only while discovery
    // is on.
    field->setSearchZoneSize(2);
    EXPECT_TRUE(FieldTestZone::PlacingRulesOf(*zdx, *field).wholePage);
    EXPECT_FALSE(FieldTestZone::PlacingRulesOf(*zdx, *field).cornerAnchored);
    field->setSearchZoneSize(1);
    EXPECT_TRUE(FieldTestZone::PlacingRulesOf(*zdx, *field).cornerAnchored);
    field->setUseDiscover(false);
    // The search size is still 1 here, so the switch alone turns the anchoring off.
    EXPECT_FALSE(FieldTestZone::PlacingRulesOf(*zdx, *field).cornerAnchored);
    // A second way to anchoring that does not depend on discovery.
    field->setZoneLocatedRelativeToCorner(true);
    EXPECT_TRUE(FieldTestZone::PlacingRulesOf(*zdx, *field).cornerAnchored);

    // OMR: the field's adjusted size, or the field defaults' with the template level defaults.
    field->setUseZoneAsOMRZone(true);
    // All four sizes differ, so a swapped width and height or a value from the wrong source shows
    // up.
    field->setZoneOMRAdjustedWidth(40);
    field->setZoneOMRAdjustedHeight(30);
    zdx->FieldDefaults().setZoneOMRAdjustedWidth(60);
    zdx->FieldDefaults().setZoneOMRAdjustedHeight(50);
    PlacingRules r = FieldTestZone::PlacingRulesOf(*zdx, *field);
    EXPECT_TRUE(r.omr);
    EXPECT_EQ(r.omrWidth, 40);
    EXPECT_EQ(r.omrHeight, 30);
    field->setUseFormLevelOMRZoneDefaults(true);
    r = FieldTestZone::PlacingRulesOf(*zdx, *field);
    EXPECT_EQ(r.omrWidth, 60);
    EXPECT_EQ(r.omrHeight, 50);
}

} // namespace
