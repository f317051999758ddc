// The annotation control over a real page view: drawing with each tool, picking, moving,
// sizing and deleting with the pointer, typing in place, stamps, the control's tool and item
// menus, and presses handed on to the page view. The mouse goes through the page view's
// window as the operator's would, so the page view and the control share it as they do in
// the program.

#include "platform/annotate/AnnotationPainter.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/PageView.h"
#include "support/TestPages.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace AnnotationTools;

// One annotate event as the control raised it.
struct CanvasEvent
{
    // First argument of the signal, one of the event codes such as kItemAdded.
    int code;
    // Second argument, the item concerned; 0 when the event is about no item, as with a missing
    // stamp text.
    int32_t id;
    // Lets whole lists of events be compared in one EXPECT_EQ, order included.
    bool operator==(const CanvasEvent&) const = default;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// CanvasEvent. A failed comparison then prints code and id pairs instead of raw bytes.
void PrintTo(const CanvasEvent& e, std::ostream* os)
{
    *os << "(" << e.code << ", " << e.id << ")";
}

// Sets up a shown page view with the control on it and one layer to draw on. The helpers take page
// positions and turn them into window positions, so a test can state its numbers in page pixels
// whatever the zoom and scroll.
class AnnotationViewTest : public ::testing::Test
{
protected:
    // The window must be exposed and active before a test starts, since the mouse events go to its
    // native window and typing needs the keyboard focus. The spies come last, so nothing done
    // during the set-up is counted as an event or a press.
    void SetUp() override
    {
        page = std::make_unique<PageView>();
        // This size limits which page positions the mouse can reach: at zoom 1 without scrolling,
        // positions used by a test have to stay well inside 620 x 480.
        page->resize(620, 480);
        page->setImage(TestPages::page(TestPages::canvas(2400, 1800), 24));
        view = new AnnotationView(page.get());
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        layer = view->model().createLayer(QStringLiteral("layer"));
        view->setInteractive(true);
        events = std::make_unique<QSignalSpy>(view, &AnnotationView::annotateEvent);
        pagePresses = std::make_unique<QSignalSpy>(page.get(), &PageView::mousePressed);
    }

    // The two choosers are static and would carry over into the next test, so they are emptied
    // here. Menus are closed and the spies dropped while the page view still exists, as the view
    // and its signals go away with it.
    void TearDown() override
    {
        AnnotationView::colourChooser = {};
        AnnotationView::fontChooser = {};
        for (QMenu* menu : view->findChildren<QMenu*>())
            menu->close();
        events.reset();
        pagePresses.reset();
        page.reset();
    }

    // Zoom and scroll position (the page pixel at the viewport's top-left).
    void showAt(double zoom, QPoint scroll)
    {
        page->setZoom(zoom);
        page->setScrollPosition(scroll);
        // Lets the pending layout, scroll and paint events run, so that positions worked out
        // afterwards fit the new zoom and scroll.
        QCoreApplication::processEvents();
    }

    QWindow* window() const { return page->windowHandle(); }
    // Window position of a page position.
    QPoint inWindow(const QPointF& pagePos) const
    {
        // fromPage gives a position in the viewport, whereas the events are sent to the window of
        // the whole page view, so the viewport's own offset has to be added.
        return page->viewport()->mapTo(page.get(), view->fromPage(pagePos));
    }
    // Sent to the window and not to a widget, so Qt picks the receiver as it does for a real
    // mouse; this is what makes the sharing between control and page view testable.
    void press(const QPointF& p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(window(), button, keys, inWindow(p));
    }
    void moveTo(const QPointF& p) { QTest::mouseMove(window(), inWindow(p)); }
    void release(const QPointF& p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(window(), button, {}, inWindow(p));
    }
    void click(const QPointF& p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(window(), button, keys, inWindow(p));
    }
    // Goes through exactly one point halfway before the end. The freehand tests count on it: they
    // expect the stroke to hold the start, this middle and the end.
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        moveTo((from + to) / 2);
        moveTo(to);
        release(to);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers keys = {}) { QTest::keyClick(window(), k, keys); }
    // Typed into whatever has the keyboard focus.
    void type(const QString& text)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on and fails at its
        // own checks.
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Turns the recorded signals into a list in the order they came. Clearing the spy starts a new
    // list, which the tests do between steps.
    QList<CanvasEvent> raised() const
    {
        QList<CanvasEvent> list;
        for (const QList<QVariant>& args : *events)
            list << CanvasEvent{args.at(0).toInt(), args.at(1).value<int32_t>()};
        return list;
    }
    // Needs the fixture's layer to be in the model. A test that replaces the model has to ask the
    // model itself instead.
    const AnnotationLayer& items() const { return *view->model().layer(layer); }
    const Annotation* item(int32_t id) const { return view->model().item(id); }
    // Puts the item straight into the model, which raises no annotate event, so the event lists in
    // the tests hold only what the pointer and keys caused.
    int32_t addRect(const QRect& r)
    {
        return view->model().append(Annotation::withBounds(AnnotationKind::Rectangle, r), layer);
    }
    // Reads the colour from a picture of the viewport with the control drawn over the page; the
    // position has to be in view at the current scroll.
    QColor shown(const QPointF& p) const
    {
        return page->viewport()->grab().toImage().pixelColor(view->fromPage(p));
    }
    // Asks for a visible menu, because a closed one of the same name may still be among the view's
    // children when the next is opened.
    QMenu* openMenu(const QString& name) const
    {
        for (QMenu* menu : view->findChildren<QMenu*>(name))
            if (menu->isVisible()) return menu;
        return nullptr;
    }

    // Owns the control through Qt's parent and child tie, so resetting it ends both.
    std::unique_ptr<PageView> page;
    AnnotationView* view = nullptr; // the page view's
    // Id of the layer made in SetUp, which is the current one when a test begins.
    int32_t layer = 0;
    std::unique_ptr<QSignalSpy> events;
    std::unique_ptr<QSignalSpy> pagePresses;
};

// ---------------------------------------------------------------- drawing

struct CanvasToolCase
{
    const char* name;
    int32_t tool;
    // Needed beside the tool because one tool can draw two kinds: kFreehand makes strokes and
    // highlights, kText makes texts and sticky notes.
    AnnotationKind kind;
};

struct CanvasZoomCase
{
    const char* name;
    double zoom;
    // The page pixel shown at the viewport's top-left corner.
    QPoint scroll;
};

const CanvasToolCase kCanvasTools[] = {
    {"Rectangle", kRectangle, AnnotationKind::Rectangle},
    {"Ellipse", kEllipse, AnnotationKind::Ellipse},
    {"Line", kLine, AnnotationKind::Line},
    {"Freehand", kFreehand, AnnotationKind::Freehand},
    {"Highlight", kFreehand, AnnotationKind::Highlight},
    {"Text", kText, AnnotationKind::Text},
    {"Sticky", kText, AnnotationKind::StickyNote},
};

const CanvasZoomCase kCanvasZooms[] = {
    {"Zoom100", 1.0, QPoint(0, 0)},
    {"Zoom50Scrolled", 0.5, QPoint(400, 300)},
    {"Zoom200Scrolled", 2.0, QPoint(300, 200)},
};

// Runs each tool with each zoom: seven tool cases and three zooms give 21 tests.
class AnnotationViewDrawing : public AnnotationViewTest,
                              public ::testing::WithParamInterface<std::tuple<CanvasToolCase, CanvasZoomCase>>
{
};

// Drags the same viewport distance at each zoom and checks the item in page pixels, then checks
// the screen at that place. This catches a mapping that is right in the model but wrong in the
// painting, or the reverse.
TEST_P(AnnotationViewDrawing, TheItemLandsOnTheDraggedPagePixelsInTheToolsStyle)
{
    const auto& [tool, zoom] = GetParam();
    showAt(zoom.zoom, zoom.scroll);
    // Page positions under fixed viewport offsets, whole pixels at every zoom.
    const QPoint a = zoom.scroll + (QPointF(60, 50) / zoom.zoom).toPoint();
    // At zoom 0.5 scrolled to (400, 300) the offsets double: a is (520, 400) and b is (920, 640).
    // At zoom 2 scrolled to (300, 200) they halve: a is (330, 225) and b is (430, 285).
    const QPoint b = zoom.scroll + (QPointF(260, 170) / zoom.zoom).toPoint();
    // The point drag() passes on its way, (720, 520) in the half-size case. The coordinates add up
    // to even numbers, so halving loses nothing.
    const QPoint mid = (a + b) / 2;

    AnnotationStyle style;
    // Strokes get a broad pen so that the point looked at later lies well within the ink; shapes
    // and texts get none, so no border gets in the way.
    style.penWidth = AnnotationKinds::isPointKind(tool.kind) ? 8 : 0;
    style.penColour = QColor(200, 0, 0);
    style.penFill = PenFill::Solid;
    // Fill and back share one green, so the colour check at the end can expect the same ink for
    // shapes and for text boxes.
    style.fillColour = QColor(0, 160, 0);
    style.backColour = QColor(0, 160, 0);
    style.backStyle = BackStyle::Opaque;
    view->setToolStyle(tool.tool, style);
    view->setTool(tool.tool, tool.kind);

    drag(a, b);
    if (AnnotationKinds::isTextKind(tool.kind)) {
        ASSERT_TRUE(view->isEditingText());
        EXPECT_TRUE(events->isEmpty()) << "added only when typing ends";
        type(QStringLiteral("Note"));
        // Escape ends the typing and keeps the text; it does not throw it away.
        key(Qt::Key_Escape);
        EXPECT_FALSE(view->isEditingText());
    }

    ASSERT_EQ(items().count(), 1);
    const Annotation& drawn = items().items().front();
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemAdded, drawn.id()}}));
    EXPECT_EQ(drawn.kind(), tool.kind);
    EXPECT_EQ(drawn.style(), style);
    EXPECT_FALSE(drawn.selected());
    // Built from a size, since a QRect made from two corners includes the second and would be one
    // pixel wider and higher. At zoom 1 the drag from (60, 50) to (260, 170) gives 200 x 120.
    const QRect box(a, QSize(b.x() - a.x(), b.y() - a.y()));
    EXPECT_EQ(drawn.bounds(), box);
    switch (tool.kind) {
    case AnnotationKind::Line:
        EXPECT_EQ(drawn.points(), (QList<QPoint>{a, b}));
        break;
    case AnnotationKind::Freehand:
    case AnnotationKind::Highlight:
        // One point for the press and one for each move; the release at b adds no second b.
        EXPECT_EQ(drawn.points(), (QList<QPoint>{a, mid, b}));
        break;
    case AnnotationKind::Text:
    case AnnotationKind::StickyNote:
        EXPECT_EQ(drawn.text(), QStringLiteral("Note"));
        break;
    default:
        break;
    }

    // Shown where it lies on the page at this zoom and scroll: its ink inside, the page
    // outside.
    // Strokes: on the stroke; shapes: the middle; texts: the bottom-right corner, clear of
    // the text.
    QPointF inside = QPointF(a + b) / 2;
    if (AnnotationKinds::isPointKind(tool.kind)) inside = QPointF(a + mid) / 2;
    // Six screen pixels in from the corner at any zoom, which is 12 page pixels at half size and 3
    // at double size.
    if (AnnotationKinds::isTextKind(tool.kind)) inside = QPointF(b) - QPointF(6, 6) / zoom.zoom;
    const QColor ink = AnnotationKinds::isPointKind(tool.kind) ? style.penColour : style.fillColour;
    EXPECT_EQ(shown(inside).name(), ink.name());
    // Eight screen pixels beyond the end of the drag there must be bare paper, so an item drawn
    // too large or shifted down and right is noticed.
    EXPECT_EQ(shown(QPointF(b) + QPointF(8, 8) / zoom.zoom).name(), QColor(Qt::white).name());
}

INSTANTIATE_TEST_SUITE_P(ToolsAndZooms, AnnotationViewDrawing,
                         ::testing::Combine(::testing::ValuesIn(kCanvasTools),
                                            ::testing::ValuesIn(kCanvasZooms)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants unique names, so the table names have no spaces; one result
                             // is Highlight_Zoom50Scrolled.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(AnnotationViewTest, ClicksAndShortDragsDrawNothing)
{
    for (int32_t tool : {kRectangle, kEllipse, kLine, kFreehand, kText}) {
        SCOPED_TRACE(tool);
        view->setTool(tool);
        click(QPointF(100, 100));
        // Two pixels each way is still too short to count as a drag.
        drag(QPointF(100, 100), QPointF(102, 102));
        EXPECT_FALSE(view->isEditingText());
    }
    // Three pixels one way is enough: a flat line is still a line.
    view->setTool(kLine);
    drag(QPointF(100, 100), QPointF(140, 100));
    // Also the check for the loop above: had any click or short drag there added an item, the
    // count would be higher than one.
    ASSERT_EQ(items().count(), 1);
    EXPECT_EQ(items().items().front().points(), (QList<QPoint>{QPoint(100, 100), QPoint(140, 100)}));
}

// Goes through the three ways a model can have no layer to draw on. In each, no item, no editor
// and no event may come of the mouse, and the page view must get the presses instead.
TEST_F(AnnotationViewTest, NothingIsDrawnWithoutACurrentActiveLayerAndThePressGoesToThePageView)
{
    enum class Layer { None, Inactive, NoneCurrent };
    for (Layer state : {Layer::None, Layer::Inactive, Layer::NoneCurrent}) {
        SCOPED_TRACE(int(state));
        // Takes the place of the fixture's model, so the layer made in SetUp is gone from here on.
        AnnotationModel model;
        if (state != Layer::None) model.createLayer();
        if (state == Layer::Inactive) model.currentLayer()->setActive(false);
        // Layer id 0 means no current layer and is accepted as such, although the model does have
        // a layer.
        if (state == Layer::NoneCurrent) ASSERT_TRUE(model.setCurrentLayer(0));
        view->setModel(model);
        pagePresses->clear();
        for (int32_t tool : {kRectangle, kLine, kFreehand, kText}) {
            view->setTool(tool);
            drag(QPointF(100, 100), QPointF(200, 180));
        }
        // With a text set, a silent click can only be due to the layer; without one the click
        // would report the missing text.
        view->setStampText(QStringLiteral("PAID"));
        view->setTool(kStamp);
        click(QPointF(100, 100));
        EXPECT_FALSE(view->isEditingText());
        EXPECT_EQ(view->model().annotationCount(), 0);
        EXPECT_TRUE(events->isEmpty());
        // Four drags and one stamp click, each with a single press.
        EXPECT_EQ(pagePresses->count(), 5);
    }
}

TEST_F(AnnotationViewTest, TypingEndsWhenFocusLeavesOrAnotherToolIsChosenAndAnEmptyTextAddsNothing)
{
    view->setTool(kText);
    drag(QPointF(100, 100), QPointF(300, 150));
    ASSERT_TRUE(view->isEditingText());
    auto* editor = view->findChild<QPlainTextEdit*>(QStringLiteral("AnnotationTextEditor"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hasFocus());
    // A QRect from two corners includes the second, which gives 201 x 51 for this drag, so one
    // pixel is taken off to match the box of 200 x 50.
    EXPECT_EQ(
        editor->geometry(),
        QRect(view->fromPage(QPointF(100, 100)), view->fromPage(QPointF(300, 150))).adjusted(0, 0, -1, -1));
    type(QStringLiteral("First"));
    // Return starts a new line in the text; it does not end the typing.
    key(Qt::Key_Return);
    type(QStringLiteral("Second"));
    // A press elsewhere takes the focus: the text is added, and the press draws a new box.
    drag(QPointF(400, 300), QPointF(500, 350));
    // Just the first text so far: the second box is open for typing, but its item is not added
    // until that ends.
    ASSERT_EQ(items().count(), 1);
    EXPECT_EQ(items().items().front().text(), QStringLiteral("First\nSecond"));
    EXPECT_EQ(items().items().front().bounds(), QRect(100, 100, 200, 50));
    ASSERT_TRUE(view->isEditingText());
    type(QStringLiteral("Third"));
    // Choosing a tool ends the typing as losing the focus does, and the text typed so far is
    // added.
    view->setTool(kPointer);
    EXPECT_FALSE(view->isEditingText());
    ASSERT_EQ(items().count(), 2);
    EXPECT_EQ(items().items().back().text(), QStringLiteral("Third"));
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemAdded, items().items().front().id()},
                                            {kItemAdded, items().items().back().id()}}));

    // Nothing typed: nothing added.
    view->setTool(kText);
    drag(QPointF(100, 380), QPointF(300, 430));
    ASSERT_TRUE(view->isEditingText());
    // Escape would keep a typed text, so it is the empty text that leaves the count at two.
    key(Qt::Key_Escape);
    EXPECT_FALSE(view->isEditingText());
    EXPECT_EQ(items().count(), 2);
    EXPECT_EQ(events->count(), 2);
}

// The editor's font must cover as many screen pixels as the text will on the page. On a 96 dpi
// screen 24 points at 200 dpi become 24 * 200 / 96 = 50 points at full size, 25 at half size and
// 100 at double size.
TEST_F(AnnotationViewTest, TheEditorTypesInTheToolFontAsTheBoxWillShowIt)
{
    AnnotationStyle style;
    style.font.family = QStringLiteral("DejaVu Serif");
    style.font.pointSize = 24;
    style.font.italic = true;
    view->setToolStyle(kText, style);
    view->setTool(kText);
    for (double zoom : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        showAt(zoom, QPoint(0, 0));
        drag(QPointF(50, 50), QPointF(200, 150));
        auto* editor = view->findChild<QPlainTextEdit*>(QStringLiteral("AnnotationTextEditor"));
        ASSERT_TRUE(editor);
        // The box of 150 x 100 page pixels becomes 75 x 50 on the screen at half size and 300 x
        // 200 at double size.
        EXPECT_EQ(editor->geometry(), QRect(view->fromPage(QPointF(50, 50)), QSize(150, 100) * zoom));
        // 24 points on the 200 dpi page, as screen points at the zoom.
        EXPECT_NEAR(editor->font().pointSizeF(), 24 * 200.0 / view->logicalDpiY() * zoom, 0.01);
        EXPECT_EQ(editor->font().family(), style.font.family);
        EXPECT_TRUE(editor->font().italic());
        // Nothing was typed, so no item is added and the next zoom starts on an empty page again.
        key(Qt::Key_Escape);
    }
}

// ---------------------------------------------------------------- stamps

TEST_F(AnnotationViewTest, AStampClickPlacesTheTextInABoxSizedToItsFontAtTheClick)
{
    AnnotationStyle style;
    style.penWidth = 2;
    style.font.pointSize = 24;
    style.backStyle = BackStyle::Opaque;
    view->setToolStyle(kStamp, style);
    view->setTool(kStamp);
    // The first click comes without a text, to show that it places nothing and reports the lack of
    // a text with id 0.
    view->setStampText(QString());
    click(QPointF(200, 150));
    EXPECT_EQ(items().count(), 0) << "no stamp text, no stamp";

    view->setStampText(QStringLiteral("RECEIVED"));
    click(QPointF(200, 150));
    ASSERT_EQ(items().count(), 1);
    const Annotation& stamp = items().items().front();
    EXPECT_EQ(stamp.kind(), AnnotationKind::Stamp);
    EXPECT_EQ(stamp.text(), QStringLiteral("RECEIVED"));
    EXPECT_EQ(stamp.style(), style);
    EXPECT_EQ(stamp.bounds().topLeft(), QPoint(200, 150));
    // The click without a text said so; the one with a text added the stamp.
    EXPECT_EQ(raised(),
              (QList<CanvasEvent>{{AnnotationTools::kStampTextMissing, 0}, {kItemAdded, stamp.id()}}));

    // The box holds the text in the tool's font at the page's resolution, as burning
    // draws it: one line, inside the border, with a pixel of room on each side.
    QImage device(1, 1, QImage::Format_RGB32);
    // The font metrics take their resolution from this one-pixel image and not from the screen.
    // 200 dpi is about 7874 dots per metre, at which 24 points are about 67 pixels.
    device.setDotsPerMeterX(int(std::lround(200 / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(200 / 0.0254)));
    QFont font(style.font.family);
    font.setPointSizeF(24);
    const QFontMetricsF metrics(font, &device);
    // The 4 is the pen of 2 pixels on both sides. The upper limit of 12 leaves a few pixels of
    // play for rounding but would catch a box that is not fitted to its text.
    EXPECT_GE(stamp.bounds().width(), metrics.horizontalAdvance(stamp.text()) + 4);
    EXPECT_LT(stamp.bounds().width(), metrics.horizontalAdvance(stamp.text()) + 12);
    EXPECT_GE(stamp.bounds().height(), metrics.height() + 4);
    // Less than two line heights, so the text was laid out as a single line.
    EXPECT_LT(stamp.bounds().height(), 2 * metrics.height());
}

// ---------------------------------------------------------------- pointer

TEST_F(AnnotationViewTest, ThePointerPicksMovesAndDeletesTheTopmostItemOfTheCurrentLayer)
{
    const int32_t below = addRect(QRect(100, 100, 100, 60));
    // Overlaps the first item from (150, 120) to the first one's lower right corner, and lies on
    // top because it was appended later. The click at (170, 140) is inside both.
    const int32_t above = addRect(QRect(150, 120, 100, 60));
    view->setTool(kPointer);

    // A click picks the topmost item: picked, nothing changed.
    click(QPointF(170, 140));
    EXPECT_EQ(view->selectedIds(), QList<int32_t>{above});
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, above}}));
    EXPECT_TRUE(pagePresses->isEmpty());

    // A drag moves it by the page pixels dragged.
    events->clear();
    drag(QPointF(170, 140), QPointF(200, 175));
    // The drag went 30 right and 35 down, which takes (150, 120) to (180, 155).
    EXPECT_EQ(item(above)->bounds(), QRect(180, 155, 100, 60));
    EXPECT_EQ(item(below)->bounds(), QRect(100, 100, 100, 60));
    // The press picks the item again even though it was selected already; the change is reported
    // after it.
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, above}, {kItemChanged, above}}));

    // Another item: the first is unselected; with Shift both stay selected.
    click(QPointF(110, 110));
    EXPECT_EQ(view->selectedIds(), QList<int32_t>{below});
    // (270, 200) lies within the upper item only at its new place, 180 to 280 across and 155 to
    // 215 down.
    click(QPointF(270, 200), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedIds(), (QList<int32_t>{below, above}));
    // Dragging one of them moves them both.
    events->clear();
    drag(QPointF(110, 110), QPointF(100, 100));
    // Both move by 10 left and 10 up. Only the item under the press is reported as picked, but
    // each moved item is reported as changed.
    EXPECT_EQ(item(below)->bounds(), QRect(90, 90, 100, 60));
    EXPECT_EQ(item(above)->bounds(), QRect(170, 145, 100, 60));
    EXPECT_EQ(raised(),
              (QList<CanvasEvent>{{kItemPicked, below}, {kItemChanged, below}, {kItemChanged, above}}));

    // Delete removes the selected items, one event each.
    events->clear();
    key(Qt::Key_Delete);
    EXPECT_EQ(view->model().annotationCount(), 0);
    // The removals are reported in the order of the layer, the lower item first.
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemRemoved, below}, {kItemRemoved, above}}));
    EXPECT_TRUE(pagePresses->isEmpty());

    // Backspace as well.
    const int32_t third = addRect(QRect(300, 300, 40, 40));
    click(QPointF(320, 320));
    events->clear();
    key(Qt::Key_Backspace);
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemRemoved, third}}));
}

TEST_F(AnnotationViewTest, HandlesSizeTheSelectedItemAtEveryZoom)
{
    view->setTool(kPointer);
    for (double zoom : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        showAt(zoom, QPoint(0, 0));
        // Takes away the item of the previous zoom but leaves the layer, which the next line
        // appends to.
        view->clearAnnotations();
        const int32_t id = addRect(QRect(40, 40, 60, 40));
        // The item has to be selected first, since the handles belong to a selected item.
        click(QPointF(70, 60));
        events->clear();
        // Bottom-right corner: right and bottom follow.
        drag(QPointF(100, 80), QPointF(120, 100));
        // The corner handle sits at left plus width and top plus height, here (100, 80). Moving it
        // 20 each way makes 60 x 40 into 80 x 60.
        EXPECT_EQ(item(id)->bounds(), QRect(40, 40, 80, 60));
        // Left edge's middle: only the left edge moves.
        drag(QPointF(40, 70), QPointF(20, 90));
        // The handle is halfway down the left edge, at 40 + 60 / 2 = 70. The 20 pixels the mouse
        // also goes down are ignored; the left edge goes from 40 to 20 and the width from 80 to
        // 100.
        EXPECT_EQ(item(id)->bounds(), QRect(20, 40, 100, 60));
        // Top-left corner past the bottom-right one: the box turns round, never negative.
        drag(QPointF(20, 40), QPointF(140, 110));
        // The lower right corner stays at (120, 100) while the dragged one ends at (140, 110). The
        // box now runs between these two, so it starts at (120, 100) and measures 20 x 10.
        EXPECT_EQ(item(id)->bounds(), QRect(120, 100, 20, 10));
        // Three drags, each a pick and a change. The pick of the first click was cleared before
        // them.
        EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, id},
                                                {kItemChanged, id},
                                                {kItemPicked, id},
                                                {kItemChanged, id},
                                                {kItemPicked, id},
                                                {kItemChanged, id}}));
    }
}

TEST_F(AnnotationViewTest, LinesArePickedAlongTheirStrokeAndMoveWithTheirPoints)
{
    const int32_t line = view->model().append(
        Annotation::withPoints(AnnotationKind::Line, {QPoint(100, 100), QPoint(300, 200)}), layer);
    view->setTool(kPointer);
    // Inside the box but far from the stroke: empty page.
    click(QPointF(280, 110));
    // At x = 280 the stroke is at y = 190, 80 pixels below the click, though the click is within
    // the line's bounding box.
    EXPECT_TRUE(view->selectedIds().isEmpty());
    EXPECT_EQ(pagePresses->count(), 1);
    drag(QPointF(200, 150), QPointF(210, 170));
    // The press at (200, 150) is the middle of the stroke; both ends move by the 10 right and 20
    // down of the drag.
    EXPECT_EQ(item(line)->points(), (QList<QPoint>{QPoint(110, 120), QPoint(310, 220)}));
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, line}, {kItemChanged, line}}));
}

TEST_F(AnnotationViewTest, OnlyTheCurrentActiveLayerIsEdited)
{
    const int32_t first = addRect(QRect(100, 100, 100, 100));
    // A new layer becomes the current one, so the rectangle is now on a layer the pointer does not
    // work on.
    view->model().createLayer(QStringLiteral("second"));
    view->setTool(kPointer);
    // The item of another layer is not the pointer's: the press is the page view's.
    click(QPointF(150, 150));
    EXPECT_TRUE(events->isEmpty());
    EXPECT_EQ(pagePresses->count(), 1);
    EXPECT_FALSE(item(first)->selected());
    // Back on its layer, but the layer is inactive: the same.
    ASSERT_TRUE(view->model().setCurrentLayer(layer));
    view->model().layer(layer)->setActive(false);
    click(QPointF(150, 150));
    EXPECT_TRUE(events->isEmpty());
    EXPECT_EQ(pagePresses->count(), 2);
    // The same click now picks the item, which shows that the two clicks before it failed because
    // of the layer and not because of their position.
    view->model().layer(layer)->setActive(true);
    click(QPointF(150, 150));
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, first}}));
}

TEST_F(AnnotationViewTest, APressOnEmptyPageUnselectsAndGoesToThePageView)
{
    const int32_t id = addRect(QRect(100, 100, 50, 50));
    view->setTool(kPointer);
    click(QPointF(120, 120));
    ASSERT_TRUE(item(id)->selected());
    QSignalSpy releases(page.get(), &PageView::mouseReleased);
    QSignalSpy doubles(page.get(), &PageView::mouseDoubleClicked);
    click(QPointF(300, 250));
    EXPECT_FALSE(item(id)->selected());
    ASSERT_EQ(pagePresses->count(), 1);
    EXPECT_EQ(pagePresses->at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    // The third argument is the position in page pixels, not in the window.
    EXPECT_EQ(pagePresses->at(0).at(2).toPointF(), QPointF(300, 250));
    EXPECT_EQ(releases.count(), 1);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, inWindow(QPointF(300, 250)));
    EXPECT_EQ(doubles.count(), 1);
    // Keys the control does not use go on to the page view as well.
    QSignalSpy keys(page.get(), &PageView::keyReleased);
    key(Qt::Key_F5);
    key(Qt::Key_Delete);
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.at(0).at(0).toInt(), int(Qt::Key_F5));
    // With nothing selected, Delete has nothing to remove, so it is passed on like any other
    // unused key.
    EXPECT_EQ(keys.at(1).at(0).toInt(), int(Qt::Key_Delete));
    // Only the first click's pick: unselecting an item raises no event.
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, id}}));
}

TEST_F(AnnotationViewTest, ADoubleClickOnATextEditsItInPlace)
{
    Annotation note = Annotation::withBounds(AnnotationKind::StickyNote, QRect(100, 100, 200, 80));
    note.setText(QStringLiteral("Check"));
    const int32_t id = view->model().append(note, layer);
    const int32_t box = addRect(QRect(400, 100, 100, 100));
    view->setTool(kPointer);

    QTest::mouseDClick(window(), Qt::LeftButton, {}, inWindow(QPointF(150, 150)));
    ASSERT_TRUE(view->isEditingText());
    auto* editor = view->findChild<QPlainTextEdit*>(QStringLiteral("AnnotationTextEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Check"));
    // The keys are added after the existing text, so the cursor has to stand at its end when the
    // editor opens.
    type(QStringLiteral(" me"));
    key(Qt::Key_Escape);
    EXPECT_EQ(item(id)->text(), QStringLiteral("Check me"));
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, id}, {kItemRemoved, id}}));

    // Unchanged: no event. A double click on a shape edits nothing.
    events->clear();
    QTest::mouseDClick(window(), Qt::LeftButton, {}, inWindow(QPointF(150, 150)));
    key(Qt::Key_Escape);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, inWindow(QPointF(450, 150)));
    EXPECT_FALSE(view->isEditingText());
    // A double click consists of two presses. On the note the first picks it and the second opens
    // the editor, hence one pick; on the rectangle both presses simply pick.
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemPicked, id}, {kItemPicked, box}, {kItemPicked, box}}));
}

TEST_F(AnnotationViewTest, CtrlCCopiesTheSelectedItemsForPaste)
{
    const int32_t id = addRect(QRect(100, 100, 50, 50));
    view->setTool(kPointer);
    EXPECT_FALSE(view->hasClipboard());
    click(QPointF(120, 120));
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(view->hasClipboard());
    events->clear();
    ASSERT_TRUE(view->paste());
    ASSERT_EQ(items().count(), 2);
    const Annotation& pasted = items().items().back();
    EXPECT_NE(pasted.id(), id);
    // A pasted copy is set off by 20 pixels right and down, so it does not hide the original.
    EXPECT_EQ(pasted.bounds(), QRect(120, 120, 50, 50));
    EXPECT_EQ(raised(), (QList<CanvasEvent>{{kItemAdded, pasted.id()}}));
}

// ---------------------------------------------------------------- painting

TEST_F(AnnotationViewTest, ADragRepaintsTheItemsOldAndNewPlaceOnly)
{
    const int32_t id = addRect(QRect(100, 100, 40, 40));
    view->setTool(kPointer);
    click(QPointF(120, 120));
    // Carries out the repaint that selecting the item caused, so that it is not counted with that
    // of the drag.
    QApplication::processEvents();

    // Adds up the regions of the paint events sent to the control. It returns false so that the
    // events still reach the control and the painting goes on as usual.
    struct PaintRecorder : QObject
    {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } recorder;
    view->installEventFilter(&recorder);
    press(QPointF(120, 120));
    moveTo(QPointF(130, 125));
    // The paint events must be delivered while the recorder is still installed; the release comes
    // after its removal, so its own repaint is left out.
    QApplication::processEvents();
    view->removeEventFilter(&recorder);
    release(QPointF(130, 125));

    EXPECT_EQ(item(id)->bounds(), QRect(110, 105, 40, 40));
    // Guards against a drag that repaints nothing at all.
    ASSERT_FALSE(recorder.painted.isEmpty());
    // Covers the old place from (100, 100) and the new one up to (150, 145), with 10 pixels around
    // them for the handles that stick out over the edges.
    const QRect around = QRect(view->fromPage(QPointF(100, 100)), view->fromPage(QPointF(150, 145)))
                             .adjusted(-10, -10, 10, 10);
    EXPECT_TRUE(around.contains(recorder.painted.boundingRect()))
        << "painted " << recorder.painted.boundingRect().x() << "," << recorder.painted.boundingRect().y()
        << " " << recorder.painted.boundingRect().width() << "x" << recorder.painted.boundingRect().height();
}

TEST_F(AnnotationViewTest, SelectedItemsShowHandlesAndTextsShowAsBurntAtThePagesResolution)
{
    Annotation text = Annotation::withBounds(AnnotationKind::Text, QRect(100, 100, 400, 120));
    text.setText(QStringLiteral("Checked"));
    // Without a border, the dark pixels counted below are those of the letters.
    text.style().penWidth = 0;
    text.style().textColour = Qt::black;
    text.style().font.pointSize = 24;
    view->model().append(text, layer);
    QApplication::processEvents();

    // The text's ink on the screen at 100 % against the page with it burnt in.
    auto dark = [](const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128) ++n;
        return n;
    };
    const QImage screen = page->viewport()->grab().toImage();
    // At full size one page pixel is one screen pixel, so the same 400 x 120 area can be counted
    // on both pictures.
    const int onScreen = dark(screen, QRect(view->fromPage(QPointF(100, 100)), QSize(400, 120)));
    QImage burnt = TestPages::pixels(page->image());
    ASSERT_TRUE(AnnotationPainter::burn(view->model(), burnt));
    const int onPage = dark(burnt, QRect(100, 100, 400, 120));
    // Without a least amount of ink, two blank pictures would agree and pass the next check.
    ASSERT_GT(onPage, 200);
    // Counts may differ by a fifth, as screen and burnt text need not match pixel by pixel, but a
    // wrong font size would go beyond that.
    EXPECT_NEAR(onScreen, onPage, onPage / 5);

    // Selected: handles at the corners, drawn by the view.
    view->setTool(kPointer);
    click(QPointF(300, 200));
    const QImage handles = page->viewport()->grab().toImage();
    for (const QPointF& corner : {QPointF(100, 100), QPointF(500, 100), QPointF(500, 220), QPointF(100, 220)})
        EXPECT_EQ(handles.pixelColor(view->fromPage(corner) + QPoint(2, 2)).name(), QColor(Qt::white).name());
    // A handle is white within and black at its edge: two pixels inside the corner is still white,
    // three pixels outside it is the dark outline.
    EXPECT_EQ(handles.pixelColor(view->fromPage(QPointF(100, 100)) + QPoint(-3, -3)).name(),
              QColor(Qt::black).name());
}

TEST_F(AnnotationViewTest, AHighlightTintsThePaperAndKeepsThePrintOnTheScreen)
{
    QImage sheet = TestPages::canvas(2400, 1800);
    // The painter is a temporary that ends with this statement, so the square is finished before
    // the sheet is handed to the page view.
    QPainter(&sheet).fillRect(QRect(200, 200, 40, 40), Qt::black);
    page->setImage(TestPages::page(sheet, 24));
    Annotation marker =
        Annotation::withPoints(AnnotationKind::Highlight, {QPoint(150, 220), QPoint(300, 220)});
    // The stroke runs along y = 220 and is 20 wide, so it covers about 210 to 230 and crosses the
    // black square between x = 200 and 240.
    marker.style().penWidth = 20;
    marker.style().penColour = Qt::yellow;
    marker.style().penFill = PenFill::Translucent;
    view->model().append(marker, layer);
    for (double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        showAt(zoom, QPoint(100, 100));
        // Three places in turn: marker on bare paper turns yellow, marker over the square stays
        // black, and paper 30 pixels below the middle of the stroke stays white.
        EXPECT_EQ(shown(QPointF(170, 220)).name(), QColor(Qt::yellow).name());
        EXPECT_EQ(shown(QPointF(220, 220)).name(), QColor(Qt::black).name());
        EXPECT_EQ(shown(QPointF(170, 250)).name(), QColor(Qt::white).name());
    }
}

// ---------------------------------------------------------------- menus

struct CanvasMenuCase
{
    const char* name;
    int32_t tool;
    // The number stored as data in the menu's action, by which the test finds it and the signal
    // reports it.
    int entry;
    // What the entry changes, as the signal's fourth argument gives it.
    int attribute;
    // The new setting, as the signal's fifth argument gives it.
    int value;
    // What the tool's style holds after the choice.
    std::function<bool(const AnnotationStyle&)> holds;
};

class AnnotationViewToolMenu : public AnnotationViewTest, public ::testing::WithParamInterface<CanvasMenuCase>
{
};

// Differs from a default font in several settings, so the comparison shows that the whole font is
// taken over; its size of 40 is also the value reported for the font entry.
const AnnotationFont kCanvasChosenFont{QStringLiteral("DejaVu Serif"), 40, true, false, true, false};

// Opens the tool's menu with a right click, triggers one entry and checks both results: the signal
// with its five arguments and the style the tool now has.
TEST_P(AnnotationViewToolMenu, TheChoiceIsSetOnTheToolAndReported)
{
    const CanvasMenuCase& c = GetParam();
    // Answers at once in place of a dialog, which would wait for an operator.
    AnnotationView::colourChooser = [](const QColor&, QWidget*) { return QColor(0x12, 0x34, 0x56); };
    AnnotationView::fontChooser = [](const AnnotationFont&, QWidget*) { return kCanvasChosenFont; };
    QSignalSpy chosen(view, &AnnotationView::toolMenuSelect);
    view->setTool(c.tool);
    click(QPointF(200, 200), Qt::RightButton);
    QMenu* menu = openMenu(QStringLiteral("AnnotationToolMenu"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(pagePresses->isEmpty()) << "the page view's own menu stays away";
    QAction* entry = nullptr;
    // Searches the submenus too. Data must be valid before it is compared, because an action
    // without data reads as 0, which is a real entry of the text and stamp menus; entries that
    // merely open a submenu are passed over.
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->data().isValid() && a->data().toInt() == c.entry && !a->menu()) entry = a;
    ASSERT_TRUE(entry) << "no entry " << c.entry;
    entry->trigger();
    menu->close();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<int32_t>(), c.tool);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), c.entry);
    EXPECT_EQ(chosen.at(0).at(2).toInt(), 0);
    EXPECT_EQ(chosen.at(0).at(3).toInt(), c.attribute);
    EXPECT_EQ(chosen.at(0).at(4).toInt(), c.value);
    EXPECT_TRUE(c.holds(view->toolStyle(c.tool)));
    EXPECT_EQ(view->model().annotationCount(), 0);
}

// The chosen colour with red in the lowest byte: 0x12 red, 0x34 green and 0x56 blue give 0x563412.
const int kCanvasChosenRgb = 0x563412;

// The meaning of an entry depends on the tool: 402 sets the back style of a stamp but the pen fill
// of a freehand stroke, and 3 is the fill colour of a rectangle but the text colour of a text. The
// width entries are 100 plus the width, so 109 sets 9.
INSTANTIATE_TEST_SUITE_P(
    Entries, AnnotationViewToolMenu,
    ::testing::Values(
        CanvasMenuCase{"RectanglePenWidth3", kRectangle, 103, 5, 3,
                       [](const AnnotationStyle& s) { return s.penWidth == 3; }},
        CanvasMenuCase{"TextPenWidth0", kText, 100, 5, 0,
                       [](const AnnotationStyle& s) { return s.penWidth == 0; }},
        CanvasMenuCase{"FreehandPenWidth9", kFreehand, 109, 5, 9,
                       [](const AnnotationStyle& s) { return s.penWidth == 9; }},
        CanvasMenuCase{"LineDashDot", kLine, 304, 26, 5003,
                       [](const AnnotationStyle& s) { return s.penStyle == Qt::DashDotLine; }},
        CanvasMenuCase{"TextOpaque", kText, 401, 16, 2,
                       [](const AnnotationStyle& s) { return s.backStyle == BackStyle::Opaque; }},
        CanvasMenuCase{"StampTranslucent", kStamp, 402, 16, 3,
                       [](const AnnotationStyle& s) { return s.backStyle == BackStyle::Translucent; }},
        CanvasMenuCase{"EllipseTransparent", kEllipse, 403, 16, 1,
                       [](const AnnotationStyle& s) { return s.backStyle == BackStyle::Transparent; }},
        CanvasMenuCase{"FreehandTranslucentPen", kFreehand, 402, 27, 5509,
                       [](const AnnotationStyle& s) { return s.penFill == PenFill::Translucent; }},
        CanvasMenuCase{"LineInvertingPen", kLine, 403, 27, 5507,
                       [](const AnnotationStyle& s) { return s.penFill == PenFill::Invert; }},
        CanvasMenuCase{"RectanglePenColour", kRectangle, 2, 1, kCanvasChosenRgb,
                       [](const AnnotationStyle& s) { return s.penColour == QColor(0x12, 0x34, 0x56); }},
        CanvasMenuCase{"RectangleFillColour", kRectangle, 3, 4, kCanvasChosenRgb,
                       [](const AnnotationStyle& s) { return s.fillColour == QColor(0x12, 0x34, 0x56); }},
        CanvasMenuCase{"TextTextColour", kText, 3, 2, kCanvasChosenRgb,
                       [](const AnnotationStyle& s) { return s.textColour == QColor(0x12, 0x34, 0x56); }},
        CanvasMenuCase{"StampBackColour", kStamp, 5, 3, kCanvasChosenRgb,
                       [](const AnnotationStyle& s) { return s.backColour == QColor(0x12, 0x34, 0x56); }},
        CanvasMenuCase{"LinePenColour", kLine, 2, 1, kCanvasChosenRgb,
                       [](const AnnotationStyle& s) { return s.penColour == QColor(0x12, 0x34, 0x56); }},
        CanvasMenuCase{"TextFont", kText, 6, 0, 40,
                       [](const AnnotationStyle& s) { return s.font == kCanvasChosenFont; }},
        CanvasMenuCase{"StampNewText", kStamp, 0, 0, 0,
                       [](const AnnotationStyle& s) { return s == AnnotationStyle{}; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnnotationViewTest, EachToolsMenuOffersItsOwnEntries)
{
    struct Offer
    {
        int32_t tool;
        QList<int> entries;
    };
    const QList<int> widths = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    // The lists are compared in order, so moving an entry within a menu means changing its list
    // here too.
    const QList<Offer> offers = {
        {kText, widths + QList<int>{401, 402, 403, 2, 3, 5, 6, 0}},
        {kStamp, widths + QList<int>{401, 402, 403, 2, 3, 5, 6, 0}},
        {kRectangle, widths + QList<int>{401, 402, 403, 2, 3}},
        {kEllipse, widths + QList<int>{401, 402, 403, 2, 3}},
        {kLine, widths + QList<int>{301, 302, 303, 304, 305, 401, 402, 403, 2}},
        {kFreehand, widths + QList<int>{401, 402, 403, 2}},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.tool);
        view->setTool(offer.tool);
        click(QPointF(200, 200), Qt::RightButton);
        QMenu* menu = openMenu(QStringLiteral("AnnotationToolMenu"));
        ASSERT_TRUE(menu);
        QList<int> entries;
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->data().isValid()) entries << a->data().toInt();
        EXPECT_EQ(entries, offer.entries);
        // Closed before the next tool is tried, so that openMenu cannot find this one again.
        menu->close();
    }
    // The pointer has no tool menu: the right click is the page view's (its page popup).
    view->setTool(kPointer);
    click(QPointF(200, 200), Qt::RightButton);
    EXPECT_FALSE(openMenu(QStringLiteral("AnnotationToolMenu")));
    // One press in all, that of the pointer; the six right clicks that opened tool menus were kept
    // from the page view.
    ASSERT_EQ(pagePresses->count(), 1);
    EXPECT_EQ(pagePresses->at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
}

TEST_F(AnnotationViewTest, ACancelledChooserChangesNothingAndReportsNothing)
{
    // An empty optional is what a chooser gives back when the operator cancels.
    AnnotationView::colourChooser = [](const QColor&, QWidget*) { return std::optional<QColor>(); };
    AnnotationView::fontChooser = [](const AnnotationFont&, QWidget*) {
        return std::optional<AnnotationFont>();
    };
    QSignalSpy chosen(view, &AnnotationView::toolMenuSelect);
    view->setTool(kText);
    // Entry 2 asks for the pen colour and entry 6 for the font, so both choosers are tried.
    for (int wanted : {2, 6}) {
        click(QPointF(200, 200), Qt::RightButton);
        QMenu* menu = openMenu(QStringLiteral("AnnotationToolMenu"));
        ASSERT_TRUE(menu);
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->data().isValid() && a->data().toInt() == wanted) a->trigger();
        menu->close();
    }
    EXPECT_EQ(chosen.count(), 0);
    // No style was set on this tool in the test, so it must still equal a default one.
    EXPECT_EQ(view->toolStyle(kText), AnnotationStyle{});
}

TEST_F(AnnotationViewTest, TheItemMenuSetsThePenWidthOfTheItemUnderThePointer)
{
    const int32_t id = addRect(QRect(100, 100, 100, 100));
    const int32_t other = addRect(QRect(300, 100, 100, 100));
    QSignalSpy changed(view, &AnnotationView::itemChanged);
    view->setTool(kPointer);
    // Not selected: no item menu, the page view's right click.
    click(QPointF(150, 150), Qt::RightButton);
    EXPECT_FALSE(openMenu(QStringLiteral("AnnotationItemMenu")));
    EXPECT_EQ(pagePresses->count(), 1);

    click(QPointF(150, 150));
    click(QPointF(150, 150), Qt::RightButton);
    QMenu* menu = openMenu(QStringLiteral("AnnotationItemMenu"));
    ASSERT_TRUE(menu);
    // Still the one press from before the item was selected: neither the picking click nor the
    // right click that opened the menu was passed on.
    EXPECT_EQ(pagePresses->count(), 1);
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->data().isValid() && a->data().toInt() == 104) a->trigger();
    menu->close();
    EXPECT_EQ(item(id)->style().penWidth, 4);
    // The other item keeps the default width of 1, so the entry acts on the item and not on the
    // layer.
    EXPECT_EQ(item(other)->style().penWidth, 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<int32_t>(), layer);
    EXPECT_EQ(changed.at(0).at(1).value<int32_t>(), id);
    EXPECT_EQ(changed.at(0).at(2).toInt(), kAttributePenWidth);
}

// ---------------------------------------------------------------- interactive off

TEST_F(AnnotationViewTest, InteractiveOffLeavesEveryPressToThePageViewsRubberBand)
{
    const int32_t id = addRect(QRect(100, 100, 100, 100));
    page->setRubberBandOnDrag(true);
    QSignalSpy bands(page.get(), &PageView::rubberBandFinished);
    // A drawing tool and the pointer are both tried, since the first would otherwise draw on this
    // drag and the second would pick and move the item under it.
    for (int32_t tool : {kRectangle, kPointer}) {
        SCOPED_TRACE(tool);
        view->setInteractive(false);
        view->setTool(tool);
        bands.clear();
        drag(QPointF(120, 120), QPointF(260, 230));
        ASSERT_EQ(bands.count(), 1);
        // The band is reported in page pixels: from (120, 120) to (260, 230) is 140 x 110.
        EXPECT_EQ(bands.at(0).at(0).toRect(), QRect(120, 120, 140, 110));
        click(QPointF(150, 150), Qt::RightButton);
        EXPECT_FALSE(openMenu(QStringLiteral("AnnotationToolMenu")));
        EXPECT_FALSE(openMenu(QStringLiteral("AnnotationItemMenu")));
    }
    // After both rounds the only item is the one added at the start, neither moved nor selected.
    EXPECT_EQ(items().count(), 1);
    EXPECT_EQ(item(id)->bounds(), QRect(100, 100, 100, 100));
    EXPECT_FALSE(item(id)->selected());
    EXPECT_TRUE(events->isEmpty());

    // On again, the pointer on empty page still leaves the band to the page view.
    view->setInteractive(true);
    bands.clear();
    drag(QPointF(300, 250), QPointF(380, 290));
    ASSERT_EQ(bands.count(), 1);
    // The drag starts outside the item, so the pointer finds nothing to take hold of and the page
    // view draws its band of 80 x 40.
    EXPECT_EQ(bands.at(0).at(0).toRect(), QRect(300, 250, 80, 40));
    EXPECT_TRUE(events->isEmpty());

    // The pointer moving with no button down is the page view's too.
    QSignalSpy moves(page.get(), &PageView::mouseMoved);
    moveTo(QPointF(150, 140));
    ASSERT_EQ(moves.count(), 1);
    // No button is held, which tells this move from the moves of a drag.
    EXPECT_EQ(moves.at(0).at(0).value<Qt::MouseButtons>(), Qt::NoButton);
    EXPECT_EQ(moves.at(0).at(2).toPointF(), QPointF(150, 140));
}

} // namespace
