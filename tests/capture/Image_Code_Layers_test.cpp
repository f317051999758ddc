// The helpers over every annotation layer of a page: switches of all layers and of the
// same layers as another page's, deleting, finding, the last item, unselecting, an
// item's rectangle, and the name of a new layer.
#include "capture/Image_Code_Layers.h"
#include "support/LoggedTest.h"

#include <gtest/gtest.h>

namespace {

// The layer helpers are run against one small annotation model, and the switches, ids and
// selections they leave are read back. SetUp gives each test three layers with two items on the
// middle one, and switches() turns the state of the layers into a short text that can be compared
// in one go. Within a test the calls build on each other, so a later expectation depends on what
// earlier calls left behind. The layer name test needs no model and stands outside the fixture.
class ImageCodeLayersTest : public LoggedTest
{
protected:
    // Three layers a, b, c (c current), two items on b.
    void SetUp() override
    {
        LoggedTest::SetUp();
        a = model.createLayer(QStringLiteral("a"));
        b = model.createLayer(QStringLiteral("b"));
        // New items go onto the current layer, which is the one created last. Both items are
        // therefore appended before c is created; after it they would land on c.
        first = model.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 20, 30, 40)));
        second = model.append(Annotation::withPoints(AnnotationKind::Line, {QPoint(5, 6), QPoint(50, 60)}));
        c = model.createLayer(QStringLiteral("c"));
    }
    // Gives two letters per layer in the order of layerIds, V for visible and A for active, with a
    // dash for a switch that is off. "-A V- VA" means a hidden but active, b visible but inactive,
    // c both.
    QString switches() const
    {
        QString text;
        for (int32_t id : model.layerIds())
            text += QString(model.layer(id)->visible() ? u'V' : u'-') +
                    (model.layer(id)->active() ? u'A' : u'-') + u' ';
        return text.trimmed();
    }
    AnnotationModel model;
    int32_t a = 0, b = 0, c = 0, first = 0, second = 0;
};

TEST_F(ImageCodeLayersTest, AllLayersTakeTheValueAndTheCurrentOneTheOppositeWhenExcepted)
{
    EXPECT_TRUE(Image_Code::SetAllLayersActiveAndVisible(model, false, true));
    EXPECT_EQ(switches(), QStringLiteral("-- -- VA")) << "only the current layer visible and active";
    EXPECT_TRUE(Image_Code::SetAllLayersActiveAndVisible(model, true, false));
    EXPECT_EQ(switches(), QStringLiteral("VA VA VA"));
    // Only the visible switch is touched here, so the A left by the call before must survive.
    EXPECT_TRUE(Image_Code::SetAllLayersVisible(model, false, false));
    EXPECT_EQ(switches(), QStringLiteral("-A -A -A"));
    EXPECT_TRUE(Image_Code::SetAllLayersActive(model, true, true));
    EXPECT_EQ(switches(), QStringLiteral("-A -A --"));
    // Layer 0 stands for no current layer, and setting it succeeds.
    ASSERT_TRUE(model.setCurrentLayer(0));
    EXPECT_TRUE(Image_Code::SetAllLayersActiveAndVisible(model, false, true));
    EXPECT_EQ(switches(), QStringLiteral("-- -- --")) << "no current layer: none is excepted";
}

TEST_F(ImageCodeLayersTest, TheSameLayersWalkBothChainsUntilTheShorterEnds)
{
    AnnotationModel print;
    const int32_t p1 = print.createLayer();
    const int32_t p2 = print.createLayer();
    // Each source layer has a different switch off, so a helper that mixed up the two switches or
    // the positions would be noticed.
    model.layer(a)->setVisible(false);
    model.layer(b)->setActive(false);
    EXPECT_TRUE(Image_Code::SetSameLayersVisible(model, print));
    EXPECT_FALSE(print.layer(p1)->visible());
    EXPECT_TRUE(print.layer(p2)->visible());
    EXPECT_TRUE(Image_Code::SetSameLayersActive(model, print));
    EXPECT_TRUE(print.layer(p1)->active());
    EXPECT_FALSE(print.layer(p2)->active());
    // The longer target keeps what lies beyond the source's end.
    AnnotationModel one;
    one.createLayer();
    one.layer(one.firstLayerId())->setVisible(false);
    EXPECT_TRUE(Image_Code::SetSameLayersVisible(one, model));
    // Layer a took the hidden state from the single layer of the source, b is still inactive from
    // the change further up, and c was not reached.
    EXPECT_EQ(switches(), QStringLiteral("-A V- VA"));
}

TEST_F(ImageCodeLayersTest, FindingDeletingAndTheLastItem)
{
    // The search starts at the first layer and not at the current one, which is c here.
    EXPECT_EQ(Image_Code::FindExistingLayer(model), a);
    model.layer(a)->setVisible(false);
    EXPECT_EQ(Image_Code::FindExistingLayer(model), b) << "the first visible layer";

    EXPECT_EQ(Image_Code::GetLastAnnotationID(model, b), second);
    EXPECT_EQ(Image_Code::GetLastAnnotationID(model), 0) << "the current layer c is empty";
    ASSERT_TRUE(model.setCurrentLayer(b));
    EXPECT_EQ(Image_Code::GetLastAnnotationID(model), second);
    // An unknown layer gives 0, the same answer as an empty layer, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(Image_Code::GetLastAnnotationID(model, 999), 0);

    EXPECT_TRUE(Image_Code::DeleteAllLayers(model));
    EXPECT_EQ(model.layerCount(), 0);
    EXPECT_EQ(Image_Code::FindExistingLayer(model), 0);
    EXPECT_EQ(Image_Code::GetLastAnnotationID(model), 0);
}

TEST_F(ImageCodeLayersTest, DeselectingWorksOnlyWithThePointerTool)
{
    model.layer(b)->selectAll();
    // The call returns true although it unselects nothing: being skipped for another tool is not a
    // failure.
    EXPECT_TRUE(Image_Code::DeselectAnnotations(model, 4098, b));
    EXPECT_EQ(model.layer(b)->selectedIds().size(), 2) << "another tool leaves the selection";
    EXPECT_TRUE(Image_Code::DeselectAnnotations(model, 4096, b));
    EXPECT_TRUE(model.layer(b)->selectedIds().isEmpty());

    model.layer(b)->selectAll();
    ASSERT_TRUE(model.setCurrentLayer(b));
    EXPECT_TRUE(Image_Code::DeselectAnnotations(model, 4096));
    EXPECT_TRUE(model.layer(b)->selectedIds().isEmpty()) << "0 is the current layer";

    // The log is emptied so that the text found below can only come from the call with the unknown
    // layer.
    clearLog();
    EXPECT_FALSE(Image_Code::DeselectAnnotations(model, 4096, 999));
    EXPECT_TRUE(texts().join(u'\n').contains(QLatin1String("There is no layer 999")))
        << texts().join(u'\n').toStdString();
}

TEST_F(ImageCodeLayersTest, TheRectangleOfAnItemAsAZone)
{
    const ZoneRect box = Image_Code::GetAnnotationRect(model, b, first);
    // The zone holds left, right, top and bottom in that order, with right and bottom as start
    // plus size: 10 + 30 = 40 and 20 + 40 = 60. QRect::right() would give 39.
    EXPECT_EQ(box, (ZoneRect{10, 40, 20, 60}));
    const ZoneRect line = Image_Code::GetAnnotationRect(model, b, second);
    EXPECT_EQ(line.Left, 5);
    EXPECT_EQ(line.Top, 6);
    clearLog();
    // The item exists but lies on b, so asking for it on a gives an empty zone and a log line.
    EXPECT_EQ(Image_Code::GetAnnotationRect(model, a, first), ZoneRect{});
    EXPECT_TRUE(texts().join(u'\n').contains(QLatin1String("holds no annotation")))
        << texts().join(u'\n').toStdString();
}

TEST(ImageCodeLayerName, DateAndTimeOrTheLibraryUser)
{
    // Day, month, minute and second have one digit here, so the result shows the zero padding and
    // that the day comes before the month.
    const QDateTime when(QDate(2009, 2, 3), QTime(14, 5, 9));
    EXPECT_EQ(Image_Code::NewLayerName(when, std::nullopt), QStringLiteral("03/02/09 | 14:05:09"));
    EXPECT_EQ(Image_Code::NewLayerName(when, QStringLiteral("Ann Smith")),
              QStringLiteral("03/02/09 | Ann Smith"));
    EXPECT_EQ(Image_Code::NewLayerName(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 7)), std::nullopt),
              QStringLiteral("31/12/24 | 00:00:07"));
}

} // namespace
