/*
 * Builds small annotation models, saves and loads them, paints them onto page images, and compares
 * the resulting ids, bytes and pixels with values worked out by hand. An item is made first and
 * then appended to a layer, which gives it its id; the finished model goes to
 * AnnotationStore::save and load, or to AnnotationPainter::burn, which changes the page image in
 * place. The tests share no state: helpers such as threeLayers, modelWith and whitePage return
 * fresh values. Id 0 means "none" throughout, for layers as for items. The tests for refused input
 * compare saves taken before and after a failed load, so they need save to give the same bytes for
 * an unchanged model.
 */
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationPainter.h"
#include "platform/annotate/AnnotationStore.h"

#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {
// ---------------------------------------------------------------- layers and items

TEST(AnnotationLayers, NewLayersJoinTheChainAndBecomeCurrent)
{
    AnnotationModel m;
    // Zero is the answer for "no layer", so a walk that begins at firstLayerId and follows
    // nextLayerId can stop on it, even in a fresh model.
    EXPECT_EQ(m.currentLayerId(), 0);
    EXPECT_EQ(m.firstLayerId(), 0);
    const int32_t a = m.createLayer(QStringLiteral("03/02/09 | 14:05:09"));
    const int32_t b = m.createLayer();
    const int32_t c = m.createLayer();
    EXPECT_EQ(m.currentLayerId(), c);
    EXPECT_EQ(m.layerCount(), 3);
    EXPECT_EQ(m.firstLayerId(), a);
    EXPECT_EQ(m.nextLayerId(a), b);
    EXPECT_EQ(m.nextLayerId(b), c);
    EXPECT_EQ(m.nextLayerId(c), 0);
    // The name comes back character for character; the bar, slashes and colons in it are not taken
    // as separators.
    EXPECT_EQ(m.layer(a)->name(), QStringLiteral("03/02/09 | 14:05:09"));
    EXPECT_TRUE(m.layer(b)->visible());
    EXPECT_TRUE(m.layer(b)->active());
}

TEST(AnnotationLayers, DeletingTheCurrentLayerLeavesNoneCurrentAndIdsAreNotReused)
{
    AnnotationModel m;
    const int32_t a = m.createLayer();
    const int32_t b = m.createLayer();
    const int32_t c = m.createLayer();
    // The target layer is given here because c, the newest layer, is the current one. The item
    // therefore sits on b and has to vanish with it, which the count of 0 below confirms.
    m.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(0, 0, 5, 5)), b);
    ASSERT_TRUE(m.setCurrentLayer(b));
    EXPECT_TRUE(m.deleteLayer(b));
    // No neighbour takes over when the current layer goes: a and c still exist, yet the current id
    // is 0. A caller has to set a layer again before appending without an id.
    EXPECT_EQ(m.currentLayerId(), 0);
    // The chain closes over the gap, so a is now followed directly by c.
    EXPECT_EQ(m.nextLayerId(a), c);
    EXPECT_EQ(m.annotationCount(), 0);
    EXPECT_FALSE(m.deleteLayer(b));
    // Deleting another layer keeps the current one.
    ASSERT_TRUE(m.setCurrentLayer(c));
    EXPECT_TRUE(m.deleteLayer(a));
    EXPECT_EQ(m.currentLayerId(), c);
    // The id of b is free by now, but a new layer must not take it; otherwise an id kept from
    // before the deletion would come to mean a different layer.
    EXPECT_NE(m.createLayer(), b);
}

TEST(AnnotationLayers, CurrentLayerRefusesUnknownIds)
{
    AnnotationModel m;
    const int32_t a = m.createLayer();
    // With only one layer in the model, a + 100 belongs to nothing. The refusal must also leave
    // the current layer as it was.
    EXPECT_FALSE(m.setCurrentLayer(a + 100));
    EXPECT_EQ(m.currentLayerId(), a);
    // Zero is accepted although no layer has that id: it is the way to make no layer current,
    // after which currentLayer() gives null.
    EXPECT_TRUE(m.setCurrentLayer(0));
    EXPECT_EQ(m.currentLayer(), nullptr);
    // Without a current layer nothing can be appended to "the current layer".
    EXPECT_EQ(m.append(Annotation(AnnotationKind::Text)), 0);
    // An unknown target is answered with 0 as well; append does not create the layer on demand.
    EXPECT_EQ(m.append(Annotation(AnnotationKind::Text), a + 100), 0);
}

TEST(AnnotationItems, IdsAreUniqueAcrossLayersAndTheChainFollowsDrawingOrder)
{
    AnnotationModel m;
    const int32_t l1 = m.createLayer();
    // append without a layer id goes to the current layer, which createLayer has just set. So i1
    // and i2 land on l1, and i3 lands on l2 after the second createLayer.
    const int32_t i1 = m.append(Annotation(AnnotationKind::Rectangle));
    const int32_t i2 = m.append(Annotation(AnnotationKind::Text));
    const int32_t l2 = m.createLayer();
    const int32_t i3 = m.append(Annotation(AnnotationKind::Line));
    EXPECT_TRUE(i1 > 0 && i2 > 0 && i3 > 0);
    EXPECT_NE(i1, i2);
    EXPECT_NE(i2, i3);
    const AnnotationLayer* first = m.layer(l1);
    EXPECT_EQ(first->firstItemId(), i1);
    EXPECT_EQ(first->nextItemId(i1), i2);
    // A chain stops at the end of its own layer: i2 is followed by 0, not by i3 on the next layer.
    EXPECT_EQ(first->nextItemId(i2), 0);
    EXPECT_EQ(first->lastItemId(), i2);
    int32_t where = 0;
    ASSERT_NE(m.item(i3, &where), nullptr);
    EXPECT_EQ(where, l2);
    EXPECT_EQ(m.item(i3)->kind(), AnnotationKind::Line);
    // At this point where still holds l2 from the lookup above, so reading 0 afterwards shows that
    // a miss overwrites it instead of leaving a stale layer id behind.
    EXPECT_EQ(m.item(9999, &where), nullptr);
    EXPECT_EQ(where, 0);

    // Ids are unique in the whole model, so removal needs no layer: i1 is found on l1 although l2
    // is current. A second removal of the same id finds nothing and says so.
    EXPECT_TRUE(m.removeItem(i1));
    EXPECT_FALSE(m.removeItem(i1));
    EXPECT_EQ(m.layer(l1)->firstItemId(), i2);
    EXPECT_EQ(m.layer(l2)->lastItemId(), i3);
}

TEST(AnnotationItems, ClearingRemovesItemsButKeepsLayersAndTheCurrentLayer)
{
    AnnotationModel m;
    m.createLayer();
    m.append(Annotation(AnnotationKind::Stamp));
    const int32_t l2 = m.createLayer();
    m.append(Annotation(AnnotationKind::Freehand));
    ASSERT_TRUE(m.hasAnnotations());
    // Clearing takes out items only: both layers remain and l2 stays current, so the next append
    // would work at once. reset() below drops the layers too, which leaves no current layer to
    // append to.
    m.clearAnnotations();
    EXPECT_FALSE(m.hasAnnotations());
    EXPECT_EQ(m.layerCount(), 2);
    EXPECT_EQ(m.currentLayerId(), l2);
    m.reset();
    EXPECT_EQ(m.layerCount(), 0);
    EXPECT_EQ(m.currentLayerId(), 0);
}

TEST(AnnotationItems, SelectionPerLayer)
{
    AnnotationModel m;
    const int32_t l1 = m.createLayer();
    const int32_t a = m.append(Annotation(AnnotationKind::Rectangle));
    const int32_t b = m.append(Annotation(AnnotationKind::Ellipse));
    const int32_t l2 = m.createLayer();
    const int32_t c = m.append(Annotation(AnnotationKind::Text));
    // This pointer into the model is fetched after the last createLayer, and no layer is added or
    // removed while it is in use.
    AnnotationLayer* first = m.layer(l1);
    EXPECT_TRUE(first->select(b));
    EXPECT_FALSE(first->select(c)); // on the other layer
    EXPECT_EQ(first->selectedIds(), QList<int32_t>{b});
    first->selectAll();
    EXPECT_TRUE(m.layer(l2)->select(c));
    // The ids come in drawing order, a before b, although b was selected first. The extra
    // parentheses keep the comma between the braces from splitting the macro's arguments.
    EXPECT_EQ(first->selectedIds(), (QList<int32_t>{a, b}));
    m.unselectAll(); // the current layer only
    EXPECT_TRUE(m.layer(l2)->selectedIds().isEmpty());
    // l2 is current, so unselectAll has emptied that layer's selection and left both items of l1
    // selected.
    EXPECT_EQ(first->selectedIds().size(), 2);
    EXPECT_TRUE(first->unselect(a));
    EXPECT_EQ(first->selectedIds(), QList<int32_t>{b});
}

// ---------------------------------------------------------------- geometry and codes

TEST(AnnotationGeometry, BoundsUseRightAndBottomEdges)
{
    // A 300 x 200 picture placed at (100, 100) lies at (100, 100)-(400, 300).
    Annotation pic(AnnotationKind::Image);
    // setEdges takes left, top, right and bottom, and the size is their difference: 400 - 100 =
    // 300 wide and 300 - 100 = 200 high.
    pic.setEdges(100, 100, 300 + 100, 200 + 100);
    EXPECT_EQ(pic.bounds(), QRect(100, 100, 300, 200));
    // right() and bottom() give the edge just past the last pixel. QRect::right() of the same box
    // would give 399, so the two must not be mixed in calculations.
    EXPECT_EQ(pic.right(), 400);
    EXPECT_EQ(pic.bottom(), 300);
}

TEST(AnnotationGeometry, PointItemsTakeTheirBoundsFromThePointsAndScaleWithThem)
{
    // A line from (10, 520) rising to (1010, 500): its box is 1000 wide and 20 high, and the
    // points keep their order (the second point is the higher one).
    Annotation line = Annotation::withPoints(AnnotationKind::Line, {QPoint(10, 520), QPoint(1010, 500)});
    // The box runs from the smallest to the largest coordinates: x from 10 to 1010 gives 1000, y
    // from 500 to 520 gives 20. No 1 is added for the far point.
    EXPECT_EQ(line.bounds(), QRect(10, 500, 1000, 20));

    Annotation stroke =
        Annotation::withPoints(AnnotationKind::Freehand, {QPoint(0, 0), QPoint(10, 20), QPoint(20, 10)});
    // The stroke's box was 20 by 20 at the origin and becomes 40 by 20 at (100, 100). Offsets in x
    // are doubled, those in y are kept, so the point (10, 20) goes to (100 + 20, 100 + 20).
    stroke.setEdges(100, 100, 140, 120); // twice as wide, as high
    EXPECT_EQ(stroke.points(), (QList<QPoint>{QPoint(100, 100), QPoint(120, 120), QPoint(140, 110)}));
    EXPECT_EQ(stroke.bounds(), QRect(100, 100, 40, 20));

    // A flat (horizontal) line only moves vertically.
    Annotation flat = Annotation::withPoints(AnnotationKind::Line, {QPoint(0, 5), QPoint(50, 5)});
    // The old box has height 0, so there is no vertical factor to scale by: the asked height of 1
    // is ignored and y just moves from 5 to 8. The width still scales, 50 to 55.
    flat.setEdges(0, 8, 55, 9);
    EXPECT_EQ(flat.points(), (QList<QPoint>{QPoint(0, 8), QPoint(55, 8)}));

    // Items placed by bounds have no points.
    Annotation rect(AnnotationKind::Rectangle);
    // For a kind placed by its bounds, setPoints has no effect on the stored points; the list
    // stays empty.
    rect.setPoints({QPoint(1, 1)});
    EXPECT_TRUE(rect.points().isEmpty());
}

TEST(AnnotationCodesTest, WindowsRgbValues)
{
    // Red sits in the lowest byte of these values and blue in the third. So 65535, which is
    // 0x00FFFF, has red and green full and is yellow, and 0x00336699 has red 0x99, green 0x66 and
    // blue 0x33. The last case would catch a swap of red and blue that black, white and the like
    // cannot show.
    const struct
    {
        int32_t value;
        QColor colour;
    } cases[] = {{0, Qt::black},       {255, Qt::red},        {65535, Qt::yellow},
                 {16711680, Qt::blue}, {16777215, Qt::white}, {0x00336699, QColor(0x99, 0x66, 0x33)}};
    for (const auto& c : cases) {
        EXPECT_EQ(AnnotationCodes::colourFromRgbValue(c.value), c.colour) << c.value;
        EXPECT_EQ(AnnotationCodes::rgbValueFromColour(c.colour), c.value) << c.value;
    }
}

TEST(AnnotationCodesTest, PenStylesAndToolCodes)
{
    // The array is in code order, so that styles[i] belongs to the code 5000 + i in the loop
    // below.
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                   Qt::DashDotDotLine};
    for (int32_t i = 0; i < 5; ++i) {
        // NoPen is not among the five expected styles, so a conversion that answers true without
        // writing its result fails the comparison.
        Qt::PenStyle s = Qt::NoPen;
        ASSERT_TRUE(AnnotationCodes::penStyleFromCode(5000 + i, s));
        EXPECT_EQ(s, styles[i]);
        EXPECT_EQ(AnnotationCodes::codeFromPenStyle(s), 5000 + i);
    }
    // The codes 4999 and 5005 lie directly beside the valid range. A refusal must leave the output
    // argument alone, so a caller can put a fallback style in it beforehand.
    Qt::PenStyle untouched = Qt::DotLine;
    EXPECT_FALSE(AnnotationCodes::penStyleFromCode(5005, untouched));
    EXPECT_FALSE(AnnotationCodes::penStyleFromCode(4999, untouched));
    EXPECT_EQ(untouched, Qt::DotLine);

    // Tool codes are not unique: Text and StickyNote share 4097, and Freehand and Highlight share
    // 4103. The kind therefore cannot be worked out from the tool code alone.
    const struct
    {
        AnnotationKind kind;
        int32_t tool;
    } tools[] = {{AnnotationKind::Text, 4097},      {AnnotationKind::StickyNote, 4097},
                 {AnnotationKind::Rectangle, 4098}, {AnnotationKind::Ellipse, 4099},
                 {AnnotationKind::Line, 4102},      {AnnotationKind::Freehand, 4103},
                 {AnnotationKind::Highlight, 4103}, {AnnotationKind::Stamp, 4104},
                 {AnnotationKind::Image, 4105}};
    for (const auto& t : tools)
        EXPECT_EQ(AnnotationKinds::toolCode(t.kind), t.tool) << t.tool;
}

TEST(AnnotationColour, OnlyTheColoursAnItemDrawsWithCount)
{
    // Geometry is set by kind, because a kind placed by bounds ignores points. The case's own
    // changes run last, on an item that already has a size.
    auto make = [](AnnotationKind kind, const std::function<void(Annotation&)>& set) {
        Annotation a(kind);
        if (AnnotationKinds::isPointKind(kind))
            a.setPoints({QPoint(0, 0), QPoint(10, 10)});
        else
            a.setEdges(0, 0, 10, 10);
        set(a);
        return a;
    };
    QImage grey(2, 1, QImage::Format_RGB32);
    grey.fill(Qt::white);
    // The copy shares its pixels with grey until setPixel writes to it; then it gets its own, and
    // grey stays white all over for the white picture case.
    QImage greyPixel = grey;
    // One pixel with three equal channels is enough for the answer true. For pictures the question
    // is therefore not just whether a hue is present: mid grey counts as colour too.
    greyPixel.setPixel(1, 0, qRgb(128, 128, 128));
    const struct
    {
        // The cases set just what they need and lean on the default style for the rest. The red
        // border case, for instance, sets no pen colour or width, so changing those defaults can
        // change the answers expected here.
        const char* what;
        Annotation item;
        bool colour;
    } cases[] = {
        {"opaque yellow rectangle without border",
         make(AnnotationKind::Rectangle,
              [](Annotation& a) {
                  a.style().backStyle = BackStyle::Opaque;
                  a.style().fillColour = Qt::yellow;
                  // Without a border the yellow fill is all that can make the answer true.
                  a.style().penWidth = 0;
              }),
         true},
        {"transparent rectangle with a white border over a yellow fill colour",
         make(AnnotationKind::Rectangle,
              [](Annotation& a) {
                  // A transparent back means the fill is not drawn, so the yellow in fillColour
                  // must not count and the white border decides.
                  a.style().backStyle = BackStyle::Transparent;
                  a.style().penColour = Qt::white;
              }),
         false},
        {"red border",
         make(AnnotationKind::Ellipse, [](Annotation& a) { a.style().backStyle = BackStyle::Transparent; }),
         true},
        {"red border of width 0",
         make(AnnotationKind::Ellipse,
              [](Annotation& a) {
                  a.style().backStyle = BackStyle::Transparent;
                  // A border of width 0 is not drawn, so the red pen colour left in the style does
                  // not count.
                  a.style().penWidth = 0;
              }),
         false},
        {"black text on white",
         make(AnnotationKind::Text,
              [](Annotation& a) {
                  a.setText(QStringLiteral("x"));
                  a.style().textColour = Qt::black;
                  // The pen is made white because the default red border would otherwise answer
                  // true on its own.
                  a.style().penColour = Qt::white;
              }),
         false},
        {"blue text",
         make(AnnotationKind::Stamp,
              [](Annotation& a) {
                  a.setText(QStringLiteral("x"));
                  // A black pen rules out the border as the source of colour, which leaves the
                  // text. The next case is the same item without text, and there the blue text
                  // colour no longer counts.
                  a.style().penColour = Qt::black;
              }),
         true},
        {"blue text colour without text",
         make(AnnotationKind::Stamp, [](Annotation& a) { a.style().penColour = Qt::black; }), false},
        {"yellow highlight", make(AnnotationKind::Highlight, [](Annotation&) {}), true},
        {"black freehand",
         make(AnnotationKind::Freehand, [](Annotation& a) { a.style().penColour = Qt::black; }), false},
        {"inverting red line",
         make(AnnotationKind::Line, [](Annotation& a) { a.style().penFill = PenFill::Invert; }), false},
        {"white picture", make(AnnotationKind::Image, [&](Annotation& a) { a.setImage(grey); }), false},
        {"picture with a grey pixel",
         make(AnnotationKind::Image, [&](Annotation& a) { a.setImage(greyPixel); }), true},
    };
    // The inverting line is expected to show no colour although its pen is red: such a pen turns
    // over the pixels beneath it instead of laying down its own colour, as the inverted stroke in
    // StrokesAndPictures shows.
    for (const auto& c : cases)
        EXPECT_EQ(c.item.showsColour(), c.colour) << c.what;
}

TEST(AnnotationColour, ColoursByKindTurnAYellowRectangleBlack)
{
    // Branding a colour layer onto a page that may not turn colour: every colour that is
    // not white becomes black.
    Annotation rect = Annotation::withBounds(AnnotationKind::Rectangle, QRect(2, 2, 6, 6));
    // The fill has to be drawn for its yellow to count, hence the opaque back before showsColour
    // is asked.
    rect.style().backStyle = BackStyle::Opaque;
    rect.style().setColour(ColourKind::Fill, AnnotationCodes::colourFromRgbValue(65535));
    rect.style().setColour(ColourKind::Pen, Qt::white);
    rect.style().setColour(ColourKind::Back, Qt::red);
    rect.style().setColour(ColourKind::Text, Qt::green);
    EXPECT_EQ(rect.style().fillColour, QColor(Qt::yellow));
    EXPECT_EQ(rect.style().colour(ColourKind::Back), QColor(Qt::red));
    EXPECT_EQ(rect.style().colour(ColourKind::Text), QColor(Qt::green));
    ASSERT_TRUE(rect.showsColour());
    // White must be skipped, or the white border would turn black along with the rest. Back and
    // text colours are changed as well, so nothing coloured is left in the style whichever parts
    // are drawn.
    for (ColourKind k : {ColourKind::Pen, ColourKind::Text, ColourKind::Back, ColourKind::Fill})
        if (rect.style().colour(k) != QColor(Qt::white)) rect.style().setColour(k, Qt::black);
    EXPECT_FALSE(rect.showsColour());
    EXPECT_EQ(rect.style().penColour, QColor(Qt::white));
    EXPECT_EQ(rect.style().fillColour, QColor(Qt::black));
}

// ---------------------------------------------------------------- save and load

QImage smallPicture()
{
    // The two coloured pixels sit in opposite corners and differ from each other, so a picture
    // that comes back mirrored or turned over does not compare equal.
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(10, 20, 30));
    img.setPixel(2, 1, qRgb(200, 100, 0));
    return img;
}

// One item of each kind, every attribute away from its default.
struct KindCase
{
    AnnotationKind kind;
    // Gives the item its place and its text or picture, which differ by kind: points for strokes,
    // edges for boxes. The style is the same for all kinds and is added by dressed.
    std::function<void(Annotation&)> shape;
};

// GoogleTest looks this function up through the type of its argument, so it has to stay in the
// same namespace as KindCase. Failure messages then name the kind instead of printing raw bytes.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << AnnotationKinds::name(c.kind).toStdString();
}

Annotation dressed(const KindCase& c)
{
    Annotation a(c.kind);
    c.shape(a);
    AnnotationStyle& s = a.style();
    s.penWidth = 30;
    s.penColour = QColor(1, 2, 3);
    s.penStyle = Qt::DashDotLine;
    s.penFill = PenFill::Invert;
    s.fillColour = QColor(4, 5, 6);
    s.backColour = QColor(7, 8, 9);
    s.backStyle = BackStyle::Translucent;
    s.textColour = QColor(10, 11, 12);
    // The size of 12.5 points would not survive being stored as a whole number.
    s.font = AnnotationFont{QStringLiteral("Times New Roman"), 12.5, true, false, true, true};
    s.justify = TextJustify::Right;
    a.setSelected(true);
    return a;
}

class AnnotationRoundTrip : public ::testing::TestWithParam<KindCase>
{
};

// Each kind is dressed, appended, saved and loaded into an empty model, then found again by the id
// it had before. Finding it by that id is itself part of the check, since load must keep ids.
TEST_P(AnnotationRoundTrip, EveryAttributeComesBack)
{
    const Annotation original = dressed(GetParam());
    AnnotationModel m;
    // The accented letters make the number of encoded bytes differ from the number of characters
    // in encodings such as UTF-8, so a mix-up of the two lengths would damage the name.
    const int32_t layer = m.createLayer(QStringLiteral("13/12/26 | Zoë Ångström"));
    // The two switches of the layer are given different values, active off and visible left on. If
    // saving or loading swapped them, both checks below would fail.
    m.layer(layer)->setActive(false);
    const int32_t id = m.append(original);

    AnnotationModel back;
    QString error;
    ASSERT_TRUE(AnnotationStore::load(AnnotationStore::save(m), back, &error)) << error.toStdString();
    ASSERT_EQ(back.layerCount(), 1);
    EXPECT_EQ(back.currentLayerId(), layer);
    const AnnotationLayer* l = back.layer(layer);
    EXPECT_EQ(l->name(), QStringLiteral("13/12/26 | Zoë Ångström"));
    EXPECT_TRUE(l->visible());
    EXPECT_FALSE(l->active());
    ASSERT_EQ(l->count(), 1);
    const Annotation* a = back.item(id);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->sameContent(original));
    // sameContent answers only yes or no; the separate comparisons below tell which attribute was
    // lost.
    EXPECT_EQ(a->style(), original.style());
    EXPECT_EQ(a->bounds(), original.bounds());
    EXPECT_EQ(a->text(), original.text());
    // QImage's comparison fails when the formats differ, even for equal colours. Bringing both
    // sides to one format compares the pixels alone. For kinds without a picture both images are
    // null, which compares equal.
    EXPECT_EQ(a->image().convertToFormat(QImage::Format_RGB32),
              original.image().convertToFormat(QImage::Format_RGB32));
}

// Nothing ties this list to the enumeration, so a new AnnotationKind needs a case added here by
// hand to be covered.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AnnotationRoundTrip,
    ::testing::Values(KindCase{AnnotationKind::Rectangle, [](Annotation& a) { a.setEdges(-5, 10, 200, 90); }},
                      KindCase{AnnotationKind::Ellipse, [](Annotation& a) { a.setEdges(0, 0, 1, 1); }},
                      KindCase{AnnotationKind::Line,
                               [](Annotation& a) {
                                   // The second point is higher than the first. Saving the
                                   // bounding box alone would lose that and turn the rising line
                                   // into a falling one.
                                   a.setPoints({QPoint(10, 520), QPoint(1010, 500)});
                               }},
                      KindCase{AnnotationKind::Freehand,
                               [](Annotation& a) {
                                   // The points run back and forth and include a negative x, so
                                   // neither sorting them nor storing them unsigned would go
                                   // unnoticed.
                                   a.setPoints({QPoint(1, 2), QPoint(3, 4), QPoint(5, 1), QPoint(-7, 8)});
                               }},
                      KindCase{AnnotationKind::Highlight,
                               [](Annotation& a) {
                                   a.setPoints({QPoint(100, 100), QPoint(400, 102)});
                               }},
                      KindCase{AnnotationKind::Text,
                               [](Annotation& a) {
                                   a.setEdges(100, 100, 320, 152);
                                   // The Windows line break has to come back as two characters; it
                                   // is the painter that deals with it, not the store.
                                   a.setText(QStringLiteral("Line one\r\nLine two"));
                               }},
                      KindCase{AnnotationKind::StickyNote,
                               [](Annotation& a) {
                                   a.setEdges(5, 5, 105, 55);
                                   // The check mark is outside Latin-1, unlike the quotes and the
                                   // umlaut, so an encoding limited to that set would lose it.
                                   a.setText(QStringLiteral("Call back «Müller» ✓"));
                               }},
                      KindCase{AnnotationKind::Stamp,
                               [](Annotation& a) {
                                   a.setEdges(1, 1, 800, 40);
                                   a.setText(QStringLiteral("Received 5/3/2009"));
                               }},
                      KindCase{AnnotationKind::Image,
                               [](Annotation& a) {
                                   a.setImage(smallPicture());
                                   a.setEdges(100, 100, 103, 102);
                               }}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a parameterised test's name,
        // so spaces in the kind's name are taken out.
        return AnnotationKinds::name(info.param.kind).remove(QLatin1Char(' ')).toStdString();
    });

// Gives a model with two items on the first layer, none on the second and one on the third. The
// second is hidden and current, so neither "last created" nor "first" is the right guess for the
// current layer after loading.
AnnotationModel threeLayers()
{
    AnnotationModel m;
    m.createLayer(QStringLiteral("first"));
    m.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(1, 2, 3, 4)));
    m.append(Annotation::withPoints(AnnotationKind::Line, {QPoint(0, 0), QPoint(9, 9)}));
    const int32_t second = m.createLayer(QStringLiteral("second"));
    m.layer(second)->setVisible(false);
    m.createLayer(QStringLiteral("third"));
    Annotation stamp = Annotation::withBounds(AnnotationKind::Stamp, QRect(0, 0, 80, 20));
    stamp.setText(QStringLiteral("APPROVED"));
    m.append(stamp);
    // EXPECT is needed here: ASSERT leaves the function with a plain return, which does not
    // compile in a function that returns a value.
    EXPECT_TRUE(m.setCurrentLayer(second));
    return m;
}

TEST(AnnotationStoreTest, ModelRoundTripKeepsOrderIdsSwitchesAndCurrentLayer)
{
    const AnnotationModel m = threeLayers();
    AnnotationModel back;
    // The target already holds a layer, so equal id lists afterwards show that load replaces the
    // content instead of adding to it.
    back.createLayer(QStringLiteral("replaced"));
    ASSERT_TRUE(AnnotationStore::load(AnnotationStore::save(m), back));
    EXPECT_EQ(back.layerIds(), m.layerIds());
    EXPECT_EQ(back.currentLayerId(), m.currentLayerId());
    for (int32_t id : m.layerIds()) {
        const AnnotationLayer* a = m.layer(id);
        const AnnotationLayer* b = back.layer(id);
        EXPECT_EQ(b->name(), a->name());
        EXPECT_EQ(b->visible(), a->visible());
        // ASSERT rather than EXPECT, because the loop below indexes b's items up to a's count and
        // would run past the end of a shorter list.
        ASSERT_EQ(b->count(), a->count());
        for (int i = 0; i < a->count(); ++i) {
            EXPECT_EQ(b->items()[i].id(), a->items()[i].id());
            EXPECT_TRUE(b->items()[i].sameContent(a->items()[i]));
        }
    }
    // Saving the loaded model gives the same bytes.
    EXPECT_EQ(AnnotationStore::save(back), AnnotationStore::save(m));
    // New layers and items get ids the loaded ones do not use.
    const int32_t layer = back.createLayer();
    // createLayer has made the new layer current, so the ellipse lands there. The original model m
    // still knows the loaded ids, and asking it shows whether a new id clashes with one of them.
    const int32_t item = back.append(Annotation(AnnotationKind::Ellipse));
    EXPECT_FALSE(m.layerIds().contains(layer));
    EXPECT_EQ(m.item(item), nullptr);
    EXPECT_EQ(back.item(item)->kind(), AnnotationKind::Ellipse);
}

TEST(AnnotationStoreTest, EmptyModelRoundTrip)
{
    // Starting from a filled model makes the zeros below meaningful: load has to clear what was
    // there. It also has to accept 0 as the saved current layer, although other ids that match no
    // layer are refused.
    AnnotationModel back = threeLayers();
    ASSERT_TRUE(AnnotationStore::load(AnnotationStore::save(AnnotationModel()), back));
    EXPECT_EQ(back.layerCount(), 0);
    EXPECT_EQ(back.currentLayerId(), 0);
}

// Loading bad bytes fails with a reason and leaves the model untouched.
void expectRefused(const QByteArray& bytes, const char* what)
{
    // The target is filled so that a load which stops halfway shows up as a difference. Comparing
    // whole saves covers names, ids, items, switches and the current layer in one step.
    AnnotationModel m = threeLayers();
    const QByteArray before = AnnotationStore::save(m);
    QString error;
    EXPECT_FALSE(AnnotationStore::load(bytes, m, &error)) << what;
    EXPECT_FALSE(error.isEmpty()) << what;
    EXPECT_EQ(AnnotationStore::save(m), before) << what;
}

// Overwrites four bytes in place, lowest byte first as in the saved form. The caller must keep at
// + 4 within the array, since nothing here checks it.
void putI32(QByteArray& b, qsizetype at, int32_t v)
{
    qToLittleEndian(v, b.data() + at);
}

TEST(AnnotationStoreTest, MalformedInputIsRefused)
{
    AnnotationModel one;
    // The one-letter name takes a single byte, at offset 18, and fixes the offsets after it. A
    // longer name would shift switches, counts and ids, and the cases below would spoil the wrong
    // fields.
    one.createLayer(QStringLiteral("L"));
    one.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(1, 2, 3, 4)));
    const QByteArray good = AnnotationStore::save(one);
    // Layout of this save: magic 0..3, version 4..5, layer count 6..9, layer id 10..13,
    // name length 14..17, name 18, switches 19, item count 20..23, item id 24..27, kind 28.
    ASSERT_EQ(good[18], 'L');
    // These two checks pin the layout the cases rely on. If the format changes, the test stops
    // here instead of passing for the wrong reason.
    ASSERT_EQ(good[28], char(AnnotationKind::Rectangle));

    const struct
    {
        const char* what;
        // Each change hits one field of an otherwise good save. 0x7fffffff is the largest int32_t,
        // so no higher id could follow it. Writing at b.size() - 4 replaces the current layer id,
        // the last field of the save, with one that no layer has.
        std::function<void(QByteArray&)> spoil;
    } cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"other magic", [](QByteArray& b) { b[0] = 'X'; }},
        {"version 0", [](QByteArray& b) { b[4] = 0; }},
        {"future version", [](QByteArray& b) { b[4] = 2; }},
        {"negative layer count", [](QByteArray& b) { putI32(b, 6, -1); }},
        {"layer count beyond the bytes", [](QByteArray& b) { putI32(b, 6, 5000); }},
        {"layer id 0", [](QByteArray& b) { putI32(b, 10, 0); }},
        {"name longer than the bytes", [](QByteArray& b) { putI32(b, 14, 0x7fffffff); }},
        {"negative name length", [](QByteArray& b) { putI32(b, 14, -4); }},
        {"unknown switches", [](QByteArray& b) { b[19] = 9; }},
        {"item count beyond the bytes", [](QByteArray& b) { putI32(b, 20, 100000); }},
        {"item id negative", [](QByteArray& b) { putI32(b, 24, -3); }},
        {"item id too large for new ids to follow", [](QByteArray& b) { putI32(b, 24, 0x7fffffff); }},
        {"layer id too large for new ids to follow", [](QByteArray& b) { putI32(b, 10, 0x7fffffff); }},
        {"kind 0", [](QByteArray& b) { b[28] = 0; }},
        {"kind after the last", [](QByteArray& b) { b[28] = 10; }},
        {"unknown current layer", [](QByteArray& b) { putI32(b, b.size() - 4, 77); }},
        {"trailing byte", [](QByteArray& b) { b.append('\0'); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so the damage does not add up from one case to the next.
        QByteArray bad = good;
        c.spoil(bad);
        expectRefused(bad, c.what);
    }
}

TEST(AnnotationStoreTest, RepeatedIdsAreRefused)
{
    // Two layers that differ only by their ids, each holding one ellipse.
    AnnotationModel one;
    one.createLayer();
    one.append(Annotation(AnnotationKind::Ellipse));
    // The copy goes on counting where one left off, so the second layer and item get new ids. one
    // itself keeps its single layer, which is needed below to measure the size of a layer.
    AnnotationModel two = one;
    two.createLayer();
    two.append(Annotation(AnnotationKind::Ellipse));
    const QByteArray good = AnnotationStore::save(two);
    // Header: magic, version, layer count; a layer starts with its id, an empty name's
    // length, its switches and its item count, then the item id.
    const qsizetype header = 4 + 2 + 4;
    // A save of one layer is the 10 header bytes, the layer, and 4 bytes for the current layer id;
    // taking off both ends leaves the layer. Both layers are the same size because their names are
    // empty and their ellipses have the default style.
    const qsizetype layerBytes = AnnotationStore::save(one).size() - header - 4;
    const qsizetype firstLayer = header, secondLayer = header + layerBytes;
    // Within a layer come 4 bytes of id, 4 of name length, none for the empty name, 1 of switches
    // and 4 of item count. The item id therefore starts 13 bytes in, at offset 23 for the first
    // layer.
    const qsizetype itemOffset = 4 + 4 + 1 + 4;
    // The good bytes have to load first, or the refusals below would prove nothing about the ids.
    ASSERT_TRUE(AnnotationStore::load(good, two));

    QByteArray sameLayer = good;
    // Four bytes are exchanged for four, so the length and the later offsets stay as they were.
    sameLayer.replace(secondLayer, 4, good.mid(firstLayer, 4));
    expectRefused(sameLayer, "repeated layer id");
    QByteArray sameItem = good;
    sameItem.replace(secondLayer + itemOffset, 4, good.mid(firstLayer + itemOffset, 4));
    expectRefused(sameItem, "repeated item id");
    // The untouched bytes load.
    EXPECT_TRUE(AnnotationStore::load(good, two));
}

TEST(AnnotationStoreTest, EveryTruncationIsRefused)
{
    Annotation pic(AnnotationKind::Image);
    pic.setImage(smallPicture());
    pic.setEdges(0, 0, 3, 2);
    AnnotationModel m = threeLayers();
    // The picture goes to the second layer, which threeLayers left current and hidden. With it the
    // save also holds image data, so the cuts below fall inside pictures as well as inside texts,
    // points and counts.
    m.append(pic);
    const QByteArray good = AnnotationStore::save(m);
    // Runs through each shorter length from 0 to one byte short of the whole. ASSERT stops at the
    // first length that loads, and the message gives that length.
    for (qsizetype n = 0; n < good.size(); ++n) {
        AnnotationModel target;
        QString error;
        ASSERT_FALSE(AnnotationStore::load(good.left(n), target, &error)) << n;
        ASSERT_EQ(target.layerCount(), 0) << n;
    }
}

TEST(AnnotationStoreTest, FlippedBytesNeverCrash)
{
    const QByteArray good = AnnotationStore::save(threeLayers());
    AnnotationModel untouched;
    untouched.createLayer(QStringLiteral("before"));
    const QByteArray untouchedBytes = AnnotationStore::save(untouched);
    // The seed is fixed and the standard fixes the numbers mt19937 yields from it, so a failing
    // round can be run again and gives the same bytes.
    std::mt19937 random(20261213);
    int loaded = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = good;
        // Between one and four bytes are overwritten. A position may come up twice and a new value
        // may equal the old one, so a round can change fewer bytes than this number.
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
            bad[qsizetype(random() % bad.size())] = char(random() & 0xFF);
        // Each round loads into a copy; untouched keeps its one layer and serves as the starting
        // state for the next round.
        AnnotationModel target = untouched;
        QString error;
        if (AnnotationStore::load(bad, target, &error)) {
            ++loaded;
            // Whatever loads is a consistent model that saves again, and saves the same.
            AnnotationModel again;
            // The comparison is with the loaded model's own save, not with the damaged bytes.
            const QByteArray saved = AnnotationStore::save(target);
            ASSERT_TRUE(AnnotationStore::load(saved, again)) << round;
            EXPECT_EQ(AnnotationStore::save(again), saved) << round;
        } else {
            ++refused;
            // A refusal gives its reason and leaves the model as it was.
            EXPECT_FALSE(error.isEmpty()) << round;
            EXPECT_EQ(AnnotationStore::save(target), untouchedBytes) << round;
        }
    }
    // Both outcomes must come up, or the rounds checked only one side: a flip in a name,
    // a position or a text still loads, a flip in the header or a count does not.
    EXPECT_GT(loaded, 300);
    EXPECT_GT(refused, 300);
}

// ---------------------------------------------------------------- burning into the page

QImage whitePage(QImage::Format format = QImage::Format_RGB32, QSize size = QSize(100, 80))
{
    QImage page(size, format);
    if (format == QImage::Format_Mono) {
        // Index 0 is white and index 1 is black, so filling with 0 gives a white page. On a 1-bit
        // image fill and setPixel take such an index, not a colour.
        page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        page.fill(0);
    } else {
        page.fill(Qt::white);
    }
    // The value is 200 / 0.0254 rounded. Several tests read it back after burning, since the page
    // has to keep its resolution even when its format changes.
    page.setDotsPerMeterX(7874); // 200 dpi
    page.setDotsPerMeterY(7874);
    return page;
}

// The pixels that differ between two pages of the same size.
QList<QPoint> changedPixels(const QImage& before, const QImage& after)
{
    // Both pages are brought to one format so that they are compared by colour and not by how a
    // pixel is stored. The loops use the first page's size, so the second must be the same.
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    // Points are listed row by row, left to right; the picture check in StrokesAndPictures expects
    // this order.
    QList<QPoint> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) out.append(QPoint(x, y));
    return out;
}

AnnotationModel modelWith(const Annotation& item)
{
    AnnotationModel m;
    // The layer has to come first: without a current layer append answers 0, the item is not
    // stored and the burn would paint nothing.
    m.createLayer();
    m.append(item);
    return m;
}

TEST(AnnotationBurn, OpaqueRectangleChangesExactlyThePixelsUnderIt)
{
    Annotation rect =
        Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 20, 20, 20)); // (10,20)-(30,40)
    rect.style().backStyle = BackStyle::Opaque;
    rect.style().fillColour = Qt::red;
    rect.style().penWidth = 2;
    rect.style().penColour = Qt::blue;
    const QImage before = whitePage();
    QImage page = before;
    ASSERT_TRUE(AnnotationPainter::burn(modelWith(rect), page));
    EXPECT_EQ(page.format(), QImage::Format_RGB32);
    EXPECT_EQ(page.dotsPerMeterX(), 7874);

    const QList<QPoint> changed = changedPixels(before, page);
    // Both red and blue differ from the white page, so all 400 pixels of the box must count as
    // changed. Together with the containment check this proves that exactly the box was painted.
    EXPECT_EQ(changed.size(), 20 * 20);
    for (const QPoint& p : changed)
        EXPECT_TRUE(QRect(10, 20, 20, 20).contains(p)) << p.x() << "," << p.y();
    // Border of two pixels on the inside, fill within.
    EXPECT_EQ(page.pixel(10, 20), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(11, 21), qRgb(0, 0, 255));
    // The box ends before x = 30 and y = 40, so (29, 39) is its last pixel. The border takes
    // columns 10, 11, 28 and 29, and the fill runs from 12 to 27.
    EXPECT_EQ(page.pixel(29, 39), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(12, 22), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(27, 37), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(9, 20), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(30, 39), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(29, 40), qRgb(255, 255, 255));
}

TEST(AnnotationBurn, BordersWiderThanTheBoxStayInsideIt)
{
    const QImage before = whitePage();
    const QRect boxes[] = {QRect(10, 10, 3, 3), QRect(20, 10, 1, 8), QRect(30, 10, 8, 1),
                           QRect(40, 10, 2, 2)};
    for (const QRect& box : boxes) {
        Annotation rect = Annotation::withBounds(AnnotationKind::Rectangle, box);
        rect.style().backStyle = BackStyle::Transparent;
        // A pen of 20 is wider than each box, so the border has to cover the whole box and no
        // more: 9, 8, 8 and 4 pixels. The boxes one pixel wide or high leave no room for an inside
        // at all.
        rect.style().penWidth = 20;
        rect.style().penColour = Qt::black;
        QImage page = before;
        ASSERT_TRUE(AnnotationPainter::burn(modelWith(rect), page));
        const QList<QPoint> changed = changedPixels(before, page);
        EXPECT_EQ(changed.size(), box.width() * box.height()) << box.x();
        for (const QPoint& p : changed)
            EXPECT_TRUE(box.contains(p)) << box.x() << ": " << p.x() << "," << p.y();
    }
}

TEST(AnnotationBurn, TranslucentRectangleTintsPaperAndKeepsPrint)
{
    Annotation rect = Annotation::withBounds(AnnotationKind::Rectangle, QRect(0, 0, 50, 50));
    rect.style().backStyle = BackStyle::Translucent;
    rect.style().fillColour = Qt::yellow;
    rect.style().penWidth = 0;
    QImage page = whitePage();
    // One black pixel stands for print under the mark. White paper takes the yellow as it is,
    // while black stays black, so the mark darkens the page but does not cover it.
    page.setPixel(20, 20, qRgb(0, 0, 0));
    ASSERT_TRUE(AnnotationPainter::burn(modelWith(rect), page));
    EXPECT_EQ(page.pixel(10, 10), qRgb(255, 255, 0));
    EXPECT_EQ(page.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(60, 60), qRgb(255, 255, 255));
}

TEST(AnnotationBurn, HiddenLayersAreNotBurntAndTheModelStays)
{
    Annotation rect = Annotation::withBounds(AnnotationKind::Rectangle, QRect(0, 0, 10, 10));
    rect.style().backStyle = BackStyle::Opaque;
    AnnotationModel m = modelWith(rect);
    m.currentLayer()->setVisible(false);
    const QImage before = whitePage();
    QImage page = before;
    // Painting nothing is still a success: the answer is true and the page stays as it was. Only
    // the null image further down makes burn answer false.
    ASSERT_TRUE(AnnotationPainter::burn(m, page));
    EXPECT_TRUE(changedPixels(before, page).isEmpty());
    // Burning reads the model and leaves the item in it, so the same model can be burnt again.
    EXPECT_EQ(m.annotationCount(), 1);
    QImage null;
    EXPECT_FALSE(AnnotationPainter::burn(m, null));
}

TEST(AnnotationBurn, BitonalPagesStayBitonalUnlessColourIsAllowed)
{
    Annotation black = Annotation::withBounds(AnnotationKind::Rectangle, QRect(5, 5, 10, 10));
    black.style().backStyle = BackStyle::Opaque;
    black.style().fillColour = Qt::black;
    black.style().penWidth = 0;
    Annotation red = Annotation::withBounds(AnnotationKind::Rectangle, QRect(40, 5, 10, 10));
    red.style().backStyle = BackStyle::Opaque;
    red.style().fillColour = Qt::red;
    red.style().penWidth = 0;
    AnnotationModel m = modelWith(black);
    m.append(red);

    const QImage before = whitePage(QImage::Format_Mono);
    QImage mono = before;
    ASSERT_TRUE(AnnotationPainter::burn(m, mono, AnnotationPainter::BurnDepth::PageDepth));
    EXPECT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(mono.dotsPerMeterY(), 7874);
    EXPECT_EQ(mono.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(mono.pixel(14, 14), qRgb(0, 0, 0));
    // The box covers 5 to 14 in both directions, so (15, 15) is the first pixel beyond its corner.
    EXPECT_EQ(mono.pixel(15, 15), qRgb(255, 255, 255));
    for (const QPoint& p : changedPixels(before, mono))
        EXPECT_TRUE(QRect(5, 5, 10, 10).contains(p) || QRect(40, 5, 10, 10).contains(p));

    QImage colour = before;
    ASSERT_TRUE(AnnotationPainter::burn(m, colour, AnnotationPainter::BurnDepth::Colour));
    // A depth of 24 means three bytes per pixel; Format_RGB32 would report 32. The page was 1-bit
    // before, so allowing colour really changes the format here.
    EXPECT_EQ(colour.depth(), 24);
    EXPECT_EQ(colour.pixel(45, 10), qRgb(255, 0, 0));
    EXPECT_EQ(colour.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(colour.pixel(60, 60), qRgb(255, 255, 255));

    QImage grey = whitePage(QImage::Format_Grayscale8);
    // No depth is given in this call, and the grey page keeps its format.
    ASSERT_TRUE(AnnotationPainter::burn(m, grey));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(grey.pixel(10, 10)), 0);
}

// On a 1-bit page a mark comes out as a 1-bit printer prints it: a colour at least half as
// dark as the page's dark colour solid, a lighter one as dots of the dark colour whose share
// grows with its darkness; never gone, and the page's own pixels as they were. Both bit
// orders and both orders of the page's two colours.
TEST(AnnotationBurn, LightMarksOnABitonalPageComeOutAsAPatternOfDots)
{
    struct Case
    {
        const char* name;
        QColor colour;
        // The bounds fit a mark's darkness divided by 127.5, the halfway point from which it is
        // solid. Yellow gives (255 - 226) / 127.5 = 0.23, cyan 76 / 127.5 = 0.60 and pale yellow
        // 11 / 127.5 = 0.09. Red and magenta lie beyond the halfway point and so come out full.
        double least, most; // share of dark pixels in the mark's area
    };
    const Case cases[] = {
        {"yellow", Qt::yellow, 0.18, 0.30}, // luma 226: about a quarter
        {"cyan", Qt::cyan, 0.50, 0.70},     // luma 179
        {"pale yellow", QColor(255, 255, 160), 0.05, 0.15}, // luma 244
        {"red", Qt::red, 1.0, 1.0},         // luma 76: solid, as before
        {"magenta", Qt::magenta, 1.0, 1.0}, // luma 105
        {"black", Qt::black, 1.0, 1.0},
        {"white", Qt::white, 0.0, 0.0},
    };
    const struct
    {
        QImage::Format format;
        // Tells which colour has index 0. With black first, white is index 1, so the fill and the
        // printed line below swap their indexes, and the painter must go by the colour table
        // instead of taking a set bit for black.
        bool blackFirst;
    } pages[] = {{QImage::Format_Mono, false}, {QImage::Format_MonoLSB, false}, {QImage::Format_Mono, true}};
    for (const auto& pageKind : pages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pageKind.format == QImage::Format_Mono ? " Mono" : " MonoLSB") +
                         (pageKind.blackFirst ? " black first" : ""));
            QImage before(QSize(64, 48), pageKind.format);
            before.setColorTable(pageKind.blackFirst ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                                     : QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)});
            before.fill(pageKind.blackFirst ? 1 : 0);
            before.setDotsPerMeterX(7874);
            before.setDotsPerMeterY(7874);
            // A line of print across the mark: it stays black under it.
            for (int x = 0; x < 64; ++x)
                before.setPixel(x, 20, pageKind.blackFirst ? 0 : 1);
            Annotation marker = Annotation::withBounds(AnnotationKind::Rectangle, QRect(8, 8, 48, 32));
            marker.style().backStyle = BackStyle::Translucent;
            marker.style().fillColour = c.colour;
            marker.style().penWidth = 0;
            QImage page = before;
            ASSERT_TRUE(AnnotationPainter::burn(modelWith(marker), page, AnnotationPainter::BurnDepth::PageDepth));
            EXPECT_EQ(page.format(), pageKind.format);
            // The order of the two colours has to survive too: swapping the table while keeping
            // the bits would turn the page into its negative.
            EXPECT_EQ(page.colorTable(), before.colorTable());
            EXPECT_EQ(page.dotsPerMeterX(), 7874);
            int dark = 0, all = 0;
            for (int y = 8; y < 40; ++y)
                for (int x = 8; x < 56; ++x) {
                    // The printed line is black already and would raise the share of dark pixels.
                    // Without it 48 * 31 = 1488 pixels are counted.
                    if (y == 20) continue;
                    ++all;
                    dark += qGray(page.pixel(x, y)) < 128;
                }
            const double share = double(dark) / all;
            EXPECT_GE(share, c.least);
            EXPECT_LE(share, c.most);
            for (int x = 0; x < 64; ++x)
                EXPECT_EQ(page.pixel(x, 20), qRgb(0, 0, 0)) << "the print at " << x;
            for (const QPoint& p : changedPixels(before, page))
                EXPECT_TRUE(QRect(8, 8, 48, 32).contains(p)) << p.x() << "," << p.y();
            // The same every time: a page branded twice over the same mark is the same page.
            QImage again = before;
            // Equal pages here mean that the dots depend on neither chance nor an earlier burn.
            ASSERT_TRUE(AnnotationPainter::burn(modelWith(marker), again, AnnotationPainter::BurnDepth::PageDepth));
            EXPECT_EQ(again, page);
        }
    }
}

// On a grey page a colour takes the grey its luma gives, as a grey printer prints it: a
// yellow highlight is a light grey that shows, not near-white; greys keep their value.
TEST(AnnotationBurn, ColoursOnAGreyPageTakeTheGreyOfTheirLuma)
{
    // The greys follow the weights 0.299, 0.587 and 0.114: yellow is 0.886 * 255 = 225.9, so 226.
    // Qt's own qGray weighs the channels differently and would make yellow 215, so a conversion
    // through it fails here.
    const struct
    {
        QColor colour;
        int grey;
    } cases[] = {{Qt::yellow, 226}, {Qt::cyan, 179}, {Qt::red, 76}, {QColor(128, 128, 128), 128}, {Qt::white, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString());
        QImage page = whitePage(QImage::Format_Grayscale8);
        page.setPixel(20, 20, qRgb(0, 0, 0));
        Annotation marker = Annotation::withBounds(AnnotationKind::Rectangle, QRect(8, 8, 48, 32));
        marker.style().backStyle = BackStyle::Translucent;
        marker.style().fillColour = c.colour;
        marker.style().penWidth = 0;
        ASSERT_TRUE(AnnotationPainter::burn(modelWith(marker), page, AnnotationPainter::BurnDepth::PageDepth));
        EXPECT_EQ(page.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(page.dotsPerMeterX(), 7874);
        // Reading back through qGray is exact, because a pixel of a grey page has three equal
        // channels and the weights then cancel out.
        EXPECT_EQ(qGray(page.pixel(30, 30)), c.grey);
        EXPECT_EQ(qGray(page.pixel(20, 20)), 0) << "the print under the mark";
        EXPECT_EQ(qGray(page.pixel(70, 70)), 255);
    }
}

TEST(AnnotationBurn, StrokesAndPictures)
{
    const QImage before = whitePage();

    // A one-pixel horizontal line touches its own row only.
    Annotation line = Annotation::withPoints(AnnotationKind::Line, {QPoint(10, 50), QPoint(60, 50)});
    // Only the colour is set; that the line is one pixel thick comes from the default pen width.
    line.style().penColour = Qt::red;
    QImage page = before;
    ASSERT_TRUE(AnnotationPainter::burn(modelWith(line), page));
    EXPECT_EQ(page.pixel(30, 50), qRgb(255, 0, 0));
    for (const QPoint& p : changedPixels(before, page))
        EXPECT_EQ(p.y(), 50);

    // An inverting freehand stroke turns print white and paper black.
    Annotation invert = Annotation::withPoints(AnnotationKind::Freehand, {QPoint(0, 10), QPoint(99, 10)});
    invert.style().penFill = PenFill::Invert;
    invert.style().penWidth = 1;
    page = before;
    // The stroke crosses one black pixel on white paper, so both directions of the inversion can
    // be read from neighbours: (40, 10) turns white and (41, 10) turns black.
    page.setPixel(40, 10, qRgb(0, 0, 0));
    ASSERT_TRUE(AnnotationPainter::burn(modelWith(invert), page));
    EXPECT_EQ(page.pixel(40, 10), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(41, 10), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(41, 20), qRgb(255, 255, 255));

    // A highlight keeps the print under it.
    Annotation marker = Annotation::withPoints(AnnotationKind::Highlight, {QPoint(10, 40), QPoint(80, 40)});
    // A pen of 10 centred on y = 40 covers the row tested below, while y = 60 is well clear of it.
    // The yellow comes from the default style.
    marker.style().penWidth = 10;
    page = before;
    page.setPixel(50, 40, qRgb(0, 0, 0));
    ASSERT_TRUE(AnnotationPainter::burn(modelWith(marker), page));
    EXPECT_EQ(page.pixel(30, 40), qRgb(255, 255, 0));
    EXPECT_EQ(page.pixel(50, 40), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(30, 60), qRgb(255, 255, 255));

    // A picture at its own size lands pixel for pixel.
    Annotation pic(AnnotationKind::Image);
    pic.setImage(smallPicture());
    // The edges are 3 apart in x and 2 in y, the size of the picture, so no scaling can blend its
    // pixels.
    pic.setEdges(70, 60, 73, 62);
    page = before;
    ASSERT_TRUE(AnnotationPainter::burn(modelWith(pic), page));
    EXPECT_EQ(page.pixel(70, 60), qRgb(10, 20, 30));
    EXPECT_EQ(page.pixel(72, 61), qRgb(200, 100, 0));
    const QList<QPoint> changed = changedPixels(before, page);
    // The picture's other four pixels are white like the page, so only the two coloured ones count
    // as changed. They are expected in row order, as changedPixels lists them.
    EXPECT_EQ(changed, (QList<QPoint>{QPoint(70, 60), QPoint(72, 61)}));
}

TEST(AnnotationBurn, EllipsesAndTextBoxesStayInsideTheirBounds)
{
    const QImage before = whitePage(QImage::Format_RGB32, QSize(200, 120));
    Annotation ellipse = Annotation::withBounds(AnnotationKind::Ellipse, QRect(10, 10, 60, 40));
    ellipse.style().backStyle = BackStyle::Opaque;
    ellipse.style().fillColour = Qt::green;
    ellipse.style().penWidth = 3;
    ellipse.style().penColour = Qt::black;
    Annotation text = Annotation::withBounds(AnnotationKind::Text, QRect(90, 10, 100, 40));
    // At 14 points this sentence is far too long for one line in a box 100 pixels wide, so the
    // check that no pixel falls outside the bounds puts the text under real strain.
    text.setText(QStringLiteral("Scanned By: tester   On: 13/12/2026 11:30"));
    text.style().font.pointSize = 14;
    text.style().textColour = Qt::black;
    text.style().penWidth = 0;
    Annotation stamp = Annotation::withBounds(AnnotationKind::Stamp, QRect(10, 70, 180, 40));
    stamp.setText(QStringLiteral("APPROVED"));
    stamp.style().backColour = Qt::black;
    stamp.style().textColour = Qt::white;
    stamp.style().font.pointSize = 8;
    AnnotationModel m = modelWith(ellipse);
    m.append(text);
    m.append(stamp);

    QImage page = before;
    ASSERT_TRUE(AnnotationPainter::burn(m, page));
    EXPECT_EQ(page.pixel(40, 30), qRgb(0, 255, 0));     // centre of the ellipse
    // The ellipse touches its box only at the middle of each side, so the corners must keep the
    // colour of the paper.
    EXPECT_EQ(page.pixel(11, 11), qRgb(255, 255, 255)); // corner of its box, outside the curve
    EXPECT_EQ(page.pixel(11, 78), qRgb(0, 0, 0));       // stamp back
    int textPixels = 0, stampLetters = 0;
    for (const QPoint& p : changedPixels(before, page)) {
        const bool inside =
            ellipse.bounds().contains(p) || text.bounds().contains(p) || stamp.bounds().contains(p);
        EXPECT_TRUE(inside) << p.x() << "," << p.y();
        if (text.bounds().contains(p)) ++textPixels;
    }
    // The stamp's white letters equal the white page and would not appear among the changed
    // pixels. They are counted directly instead, as light pixels within the stamp's box on its
    // black back.
    for (int y = 70; y < 110; ++y)
        for (int x = 10; x < 190; ++x)
            if (qGray(page.pixel(x, y)) > 128) ++stampLetters;
    // The limits are low because the exact number of pixels depends on the font the machine
    // supplies.
    EXPECT_GT(textPixels, 50);
    EXPECT_GT(stampLetters, 20);
}
TEST(AnnotationBurn, WindowsLineBreaksStartNewLines)
{
    // Burns one stamp on a page of its own and returns the page, so that texts are compared by the
    // pixels they leave and no letter positions need to be known.
    auto burnt = [](const QString& text) {
        Annotation stamp = Annotation::withBounds(AnnotationKind::Stamp, QRect(0, 0, 200, 100));
        stamp.setText(text);
        stamp.style().font.pointSize = 8;
        QImage page = whitePage(QImage::Format_RGB32, QSize(200, 100));
        EXPECT_TRUE(AnnotationPainter::burn(modelWith(stamp), page));
        return page;
    };
    const QImage crlf = burnt(QStringLiteral("Line one\r\nLine two"));
    // A carriage return drawn as a character of its own, or counted as a second line break, would
    // make the two pages differ.
    EXPECT_EQ(crlf, burnt(QStringLiteral("Line one\nLine two")));
    // Guards the comparison above: if line breaks were drawn as spaces, those two pages would
    // still be equal, but this one would then be equal as well.
    EXPECT_NE(crlf, burnt(QStringLiteral("Line one Line two")));
}
} // namespace
