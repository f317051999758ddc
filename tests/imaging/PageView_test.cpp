/*
 * Drives a page view and its reduction helper with synthetic pages whose correct result can be
 * worked out by arithmetic. Small helpers build striped, single-block or noise pages; a test hands
 * one to the view, changes it through setters or Qt input events, then reads the result back
 * through the mapping functions, a grab of the viewport or signal spies. Two coordinate systems
 * meet throughout: image pixels for scroll positions and bands, widget pixels for the viewport.
 * Tests on the shared fixture count on its frameless 400 x 300 size, and a window must be exposed
 * before sizes taken from it mean anything.
 */
#include "platform/annotate/ZoneLayerView.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PageView_Render.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The alpha byte is set because pixels read from an RGB32 image come back opaque; a bare 0xffffff
// would not compare equal.
constexpr QRgb kWhitePixel = 0xffffffff;

// A bilevel page of 1-pixel black stripes on the even columns: half black, so any
// averaging reduction gives mid grey and sampling gives pure black or white.
PixImage stripedBilevel(int w, int h)
{
    // A new QImage holds undefined pixels, so it is filled before drawing. The colour table makes
    // index 0 white and index 1 black, hence fill(0) for a white page and setPixel with 1 for a
    // stripe.
    QImage mono(w, h, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2)
            mono.setPixel(x, y, 1);
    return PixImage::fromQImage(mono);
}

// A white colour page with one red block, to find where the page is drawn.
PixImage pageWithBlock(QSize size, QRect block)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter ends with this statement, so the drawing is complete before the image
    // is converted on the next line.
    QPainter(&image).fillRect(block, Qt::red);
    return PixImage::fromQImage(image);
}

// Pixels that differ from their neighbours in every form a page can take.
PixImage noisePage(int bits, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // One step right changes the sum by 37 plus at most 12 either way, one step down by 91
            // plus at most 12, so after the modulo a neighbour still differs. For example (0,0)
            // gives 0, (1,0) gives 37, (0,1) gives 91 and (1,1) gives 129.
            const int v = (x * 37 + y * 91 + (x * y) % 13) % 256;
            image.setPixel(x, y, qRgb(v, (v * 3) % 256, 255 - v));
        }
    if (bits == 1) {
        // Threshold dithering decides each pixel by its own value; a diffusing dither would spread
        // error into its neighbours.
        QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        return PixImage::fromQImage(mono);
    }
    if (bits == 8) return PixImage::fromQImage(image.convertToFormat(QImage::Format_Grayscale8));
    // Depths other than 1 and 8 pass the 32-bit image on. The band test calls this with 24 and
    // expects the part to report 24 bits.
    return PixImage::fromQImage(image);
}

// Puts images of different depths into one format, so they can be compared as a whole and single
// pixels match qRgb values and kWhitePixel.
QImage rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Leaves a margin for smoothing but not for a real blend: half red and half white has green near
// 128 and is not counted as red.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Gives each test a fresh view. With no frame the viewport is the full 400 x 300 while no scroll
// bar shows, and the literal coordinates in the tests are derived from that size.
class PageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setFrameShape(QFrame::NoFrame);
        view.resize(400, 300);
        view.show();
        // A fatal failure here makes the framework skip the test body, so no test goes on to
        // measure a window that was not laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Only the viewport is grabbed, not the scroll bars, so a pixel position in the result is the
    // same widget position that imageToWidget returns. This takes one device pixel per widget
    // pixel.
    QImage grabViewport() { return rgb(view.viewport()->grab().toImage()); }

    PageView view;
};

// ---- fit computations ----

struct FitCase
{
    const char* name;
    QSize page;
    // The room before a scroll bar is taken off; fitZoom gets the bar's thickness separately and
    // must decide whether to subtract it.
    QSize available;
    PageView::FitMode mode;
    // Written as a quotient in the cases, so the side that limits the zoom can be read from it.
    double zoom;
};

class FitZoomTest : public ::testing::TestWithParam<FitCase>
{
};

// A fixed thickness handed to fitZoom, which keeps the expected values independent of the widget
// style in use.
constexpr int kBar = 16;

// fitZoom is called on the class without a widget, so this checks the arithmetic alone; the widget
// fit test checks that a real view applies it.
TEST_P(FitZoomTest, GivesTheZoom)
{
    const FitCase& c = GetParam();
    EXPECT_NEAR(PageView::fitZoom(c.page, c.available, c.mode, kBar), c.zoom, 1e-9) << c.name;
}

using Fit = PageView::FitMode;
// The smaller of the two side ratios wins: 1280/3508 is 0.365 and 1000/2480 is 0.403, so the width
// limits the first landscape page. In width mode that page becomes about 905 high, which fits in
// 1000 without a bar; in 800 it does not, so the bar's 16 pixels come off the width. Thumbnails
// lose 8 pixels per side length for the frame. Names may hold only letters and digits because they
// become test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitZoomTest,
    ::testing::Values(
        FitCase{"PortraitWindow", {2480, 3508}, {1280, 1000}, Fit::Window, 1000.0 / 3508},
        FitCase{"LandscapeWindowWidthBound", {3508, 2480}, {1280, 1000}, Fit::Window, 1280.0 / 3508},
        FitCase{"LandscapeWindowHeightBound", {3508, 2480}, {2000, 1000}, Fit::Window, 1000.0 / 2480},
        FitCase{
            "PortraitWidthNeedsScrollBar", {2480, 3508}, {1280, 1000}, Fit::Width, (1280.0 - kBar) / 2480},
        FitCase{"LandscapeWidthFitsWithoutBar", {3508, 2480}, {1280, 1000}, Fit::Width, 1280.0 / 3508},
        FitCase{
            "LandscapeWidthTallerThanView", {3508, 2480}, {1280, 800}, Fit::Width, (1280.0 - kBar) / 3508},
        FitCase{"SmallPageEnlarged", {100, 50}, {400, 300}, Fit::Window, 4.0},
        FitCase{"TinyPageCappedAtMaxZoom", {2, 2}, {1000, 1000}, Fit::Window, PageView::kMaxZoom},
        FitCase{"ThumbnailLeavesFrameMargin", {2480, 3508}, {120, 160}, Fit::Fitted, (160.0 - 8) / 3508},
        FitCase{"ThumbnailLandscape", {3508, 2480}, {120, 160}, Fit::Fitted, (120.0 - 8) / 3508},
        FitCase{"NoFitIsHundredPercent", {2480, 3508}, {100, 100}, Fit::None, 1.0},
        FitCase{"EmptyViewportGivesSmallestZoom", {2480, 3508}, {0, 0}, Fit::Window, PageView::kMinZoom}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct WidgetFitCase
{
    const char* name;
    QSize page;
    // The outer size given to the widget. The checks read the viewport instead, since a frame and
    // a scroll bar can take room from it.
    QSize widget;
    PageView::FitMode mode;
};

class WidgetFitTest : public ::testing::TestWithParam<WidgetFitCase>
{
};

// The widget applies the fit to its real viewport, including the room the scroll bar takes.
TEST_P(WidgetFitTest, PageFillsTheViewportAsTheModeSays)
{
    const WidgetFitCase& c = GetParam();
    PageView view;
    view.resize(c.widget);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The mode is set before there is a page, so the fit has to happen when the image arrives.
    // Processing events afterwards lets scroll bar visibility and the viewport size settle before
    // they are read.
    view.setFitMode(c.mode);
    view.setImage(PixImage::blank(c.page.width(), c.page.height(), 1, Qt::white));
    QCoreApplication::processEvents();

    const QSize zoomed = view.zoomedSize();
    const QSize viewport = view.viewport()->size();
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible()) << c.name;
    if (c.mode == Fit::Width) {
        EXPECT_EQ(zoomed.width(), viewport.width()) << c.name;
        // The bar must show exactly when it is needed. At a width near 400 the 3508 x 1000 page is
        // about 114 high and fits in 300, while the 3508 x 2480 page is about 283 high and
        // overflows 150.
        EXPECT_EQ(view.verticalScrollBar()->isVisible(), zoomed.height() > viewport.height()) << c.name;
    } else {
        EXPECT_FALSE(view.verticalScrollBar()->isVisible()) << c.name;
        EXPECT_LE(zoomed.width(), viewport.width()) << c.name;
        EXPECT_LE(zoomed.height(), viewport.height()) << c.name;
        // Fitting inside is not enough, as a tiny page would do that too; one side has to reach
        // the viewport's edge, give or take a pixel of rounding.
        EXPECT_TRUE(zoomed.width() >= viewport.width() - 1 || zoomed.height() >= viewport.height() - 1)
            << c.name;
    }

    // Resizing refits.
    const double before = view.zoom();
    // Twice the widget size should give about twice the zoom. The factor 1.5 leaves room for
    // rounding and for a frame and bar that do not grow along with the widget.
    view.resize(c.widget * 2);
    QCoreApplication::processEvents();
    EXPECT_GT(view.zoom(), before * 1.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetFitTest,
    ::testing::Values(WidgetFitCase{"PortraitWindow", {2480, 3508}, {400, 300}, Fit::Window},
                      WidgetFitCase{"LandscapeWindow", {3508, 2480}, {300, 400}, Fit::Window},
                      WidgetFitCase{"PortraitWidth", {2480, 3508}, {400, 300}, Fit::Width},
                      WidgetFitCase{"LandscapeWidthWide", {3508, 1000}, {400, 300}, Fit::Width},
                      WidgetFitCase{"LandscapeWidthTall", {3508, 2480}, {400, 150}, Fit::Width}),
    [](const ::testing::TestParamInfo<WidgetFitCase>& info) { return std::string(info.param.name); });

TEST_F(PageViewTest, NewImageKeepsZoomAndFitAndScrollsToTheTop)
{
    view.setImage(PixImage::blank(2000, 3000, 8, Qt::white));
    view.setZoom(0.5);
    view.setScrollPosition(QPoint(400, 900));
    // At zoom 0.5 this page is 500 x 500, still larger than the viewport, so a scroll position
    // other than zero would be possible. Reading (0, 0) therefore shows a reset and not just a
    // clamp to a smaller page.
    view.setImage(PixImage::blank(1000, 1000, 8, Qt::white));
    EXPECT_DOUBLE_EQ(view.zoom(), 0.5);
    EXPECT_EQ(view.scrollPosition(), QPoint(0, 0));

    view.setFitMode(Fit::Window);
    // The width limits here: 400/3000 is 0.133 against 300/600, which is 0.5. The fit mode must
    // survive the change of image and be applied to the new page.
    view.setImage(PixImage::blank(3000, 600, 1, Qt::white));
    EXPECT_EQ(view.fitMode(), Fit::Window);
    EXPECT_NEAR(view.zoom(), 400.0 / 3000, 1e-9);
}

TEST_F(PageViewTest, ZoomKeepsTheCentreAndRejectsNonsense)
{
    // Watching starts before the image is set, so the zero count below also shows that a new view
    // is at zoom 1.0 and that setting an image leaves it there silently.
    QSignalSpy zoomSpy(&view, &PageView::zoomChanged);
    view.setImage(PixImage::blank(2000, 3000, 8, Qt::white));
    view.setZoom(1.0); // unchanged: no signal
    EXPECT_EQ(zoomSpy.count(), 0);
    view.setScrollPosition(QPoint(800, 1200));
    // The image point under this fixed widget point is compared before and after zooming. One
    // image pixel of slack covers scroll positions that move in whole widget pixels.
    const QPointF middle = view.viewport()->rect().center();
    const QPointF centre = view.widgetToImage(middle);
    view.setZoom(2.0);
    EXPECT_EQ(zoomSpy.count(), 1);
    const QPointF after = view.widgetToImage(middle);
    EXPECT_NEAR(after.x(), centre.x(), 1.0);
    EXPECT_NEAR(after.y(), centre.y(), 1.0);

    // Zero, negative, NaN and infinite zooms are ignored and leave 2.0 in place. Finite positive
    // values out of range, as in the calls after the loop, are clamped to the limits instead.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        view.setZoom(bad);
        EXPECT_DOUBLE_EQ(view.zoom(), 2.0) << bad;
    }
    view.setZoom(1e9);
    EXPECT_DOUBLE_EQ(view.zoom(), PageView::kMaxZoom);
    view.setZoom(1e-9);
    EXPECT_DOUBLE_EQ(view.zoom(), PageView::kMinZoom);
    // Even at the smallest zoom the 2000 x 3000 page keeps a size of a few pixels and does not
    // vanish.
    EXPECT_EQ(view.zoomedSize(), QSize(2, 3));
}

// ---- coordinates ----

TEST_F(PageViewTest, MappingRoundTripsAtZoomsAndScrollPositions)
{
    view.setImage(PixImage::blank(2000, 3000, 1, Qt::white));
    for (double zoom : {0.1, 0.25, 0.5, 1.0, 1.7, 3.0}) {
        view.setZoom(zoom);
        for (QPoint scroll : {QPoint(0, 0), QPoint(100, 200), QPoint(1300, 2500), QPoint(1999, 2999)}) {
            view.setScrollPosition(scroll);
            // The last point lies outside the page on purpose: mapping has to stay linear there
            // and must not clip, or a drag that leaves the page could not be followed.
            const QPointF imagePoints[] = {{0, 0}, {13.5, 7.25}, {1999, 2999}, {-5, 4000}};
            for (QPointF p : imagePoints) {
                const QPointF back = view.widgetToImage(view.imageToWidget(p));
                EXPECT_NEAR(back.x(), p.x(), 1e-9);
                EXPECT_NEAR(back.y(), p.y(), 1e-9);
            }
            // Rectangles go through their own overloads, so a size that was scaled wrongly or not
            // at all would show here even when the points are right.
            const QRectF r(10, 20, 300, 400);
            const QRectF rBack = view.widgetToImage(view.imageToWidget(r));
            EXPECT_NEAR(rBack.width(), r.width(), 1e-9);
            EXPECT_NEAR(rBack.y(), r.y(), 1e-9);

            // The page point at the viewport's top-left is the scroll position (to within a
            // widget pixel), held back where the page ends; a page narrower than the
            // viewport is centred instead.
            const QSize zoomed = view.zoomedSize();
            const QSize vp = view.viewport()->size();
            const QPointF topLeft = view.widgetToImage(QPointF(0, 0));
            // In image pixels: 1/zoom is the width of one widget pixel, and the half allows for
            // rounding. At zoom 0.1 this comes to 10.5, at 3.0 to about 0.83.
            const double tolerance = 1.0 / zoom + 0.5;
            // Checks one axis. shown, reported and wanted are in image pixels, page and viewport
            // in widget pixels, which is why differences of the latter are divided by the zoom.
            const auto check = [&](double shown, double reported, int wanted, int page, int viewport) {
                if (page > viewport) {
                    // The position stops where the page's end meets the viewport's end. At zoom
                    // 0.25 the page is 500 wide; with a viewport of 400 the limit is 100 / 0.25 =
                    // 400, so a wanted 1300 ends at 400.
                    const double expected = std::min<double>(wanted, (page - viewport) / zoom);
                    EXPECT_NEAR(shown, expected, tolerance) << zoom << " " << wanted;
                    EXPECT_NEAR(reported, expected, tolerance) << zoom << " " << wanted;
                } else {
                    // A centred page starts to the right of the viewport's edge, so the image
                    // position at the edge is negative. At zoom 0.1 the page is 200 wide in 400,
                    // which gives -100 / 0.1 = -1000. The integer division matches a page placed
                    // on whole pixels.
                    EXPECT_NEAR(shown, -((viewport - page) / 2) / zoom, tolerance) << zoom << " " << wanted;
                }
            };
            check(topLeft.x(), view.scrollPosition().x(), scroll.x(), zoomed.width(), vp.width());
            check(topLeft.y(), view.scrollPosition().y(), scroll.y(), zoomed.height(), vp.height());
        }
    }
}

TEST_F(PageViewTest, SmallPageIsCentred)
{
    view.setImage(PixImage::blank(200, 100, 8, Qt::white));
    view.setZoom(1.0);
    // Half the spare room goes on each side: (400 - 200) / 2 and (300 - 100) / 2 are both 100.
    EXPECT_EQ(view.pageRect(), QRect(100, 100, 200, 100));
    EXPECT_EQ(view.imageToWidget(QPointF(0, 0)), QPointF(100, 100));
    EXPECT_EQ(view.widgetToImage(QPointF(300, 200)), QPointF(200, 100));
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

// ---- drawing ----

struct PlacementCase
{
    double zoom;
    // In image pixels, as asked for; the view may hold it back when the page has no room to scroll
    // that far.
    QPoint scroll;
};

// The page appears where the mapping says: the red block's corners are red just inside
// and not red just outside.
TEST_F(PageViewTest, GrabShowsThePageInThePlaceTheMappingGives)
{
    const QRect block(300, 200, 100, 80);
    view.setImage(pageWithBlock({1000, 800}, block));
    // These cover scrolled and unscrolled pages, enlarged and reduced. At 0.3 the page is 300 x
    // 240 and centred at (50, 30), so the block lands at (140, 90) with a size of 30 x 24. At 2.0,
    // scrolled to (280, 180), it lands at (40, 40).
    const PlacementCase cases[] = {{1.0, {0, 0}},    {1.0, {250, 150}}, {2.0, {280, 180}},
                                   {0.5, {100, 50}}, {0.3, {0, 0}},     {3.0, {290, 190}}};
    for (const PlacementCase& c : cases) {
        view.setZoom(c.zoom);
        view.setScrollPosition(c.scroll);
        const QImage shot = grabViewport();
        const QRect onScreen = view.imageToWidget(QRectF(block)).toRect();
        // At zoom 1.0 unscrolled, the block reaches x = 400 while a vertical scroll bar can take
        // the last columns. Inner points are thus picked from the visible part, and outer points
        // are skipped when they fall off the grab.
        const QRect visible = onScreen & shot.rect();
        ASSERT_FALSE(visible.isEmpty()) << c.zoom;
        // Two pixels inward and, below, three pixels outward stay clear of the edge, where
        // smoothing mixes red with white.
        const QPoint inside[] = {visible.topLeft() + QPoint(2, 2), visible.bottomRight() - QPoint(2, 2)};
        for (QPoint p : inside)
            EXPECT_TRUE(isRed(shot.pixel(p))) << c.zoom << " " << p.x() << "," << p.y();
        const QPoint outside[] = {onScreen.topLeft() - QPoint(3, 3), onScreen.bottomRight() + QPoint(3, 3)};
        for (QPoint p : outside)
            if (shot.rect().contains(p)) {
                EXPECT_FALSE(isRed(shot.pixel(p))) << c.zoom << " " << p.x() << "," << p.y();
            }
    }
}

TEST_F(PageViewTest, BackgroundAroundAPageAndSelectionFrame)
{
    view.setImage(PixImage::blank(200, 100, 24, Qt::white));
    QImage shot = grabViewport();
    // The page is centred at (100, 100), so (5, 5) is well outside it and serves as the reference
    // for the surroundings. (98, 150) is two pixels left of the page, just where the selection
    // frame appears later.
    const QRgb background = shot.pixel(5, 5);
    EXPECT_NE(background, kWhitePixel);
    EXPECT_EQ(shot.pixel(150, 150), kWhitePixel);
    EXPECT_EQ(shot.pixel(98, 150), background);

    view.setSelectedFrame(true);
    shot = grabViewport();
    const QRgb highlight = view.palette().color(QPalette::Highlight).rgb();
    EXPECT_EQ(shot.pixel(98, 150), highlight);  // left of the page
    // The page covers rows 100 to 199, so row 201 is the second one below it. The frame is drawn
    // outside the page and must leave both the page and the distant background as they were.
    EXPECT_EQ(shot.pixel(200, 201), highlight); // below it
    EXPECT_EQ(shot.pixel(150, 150), kWhitePixel);
    EXPECT_EQ(shot.pixel(5, 5), background);
}

TEST_F(PageViewTest, BilevelPageBelowHundredPercentIsGreyOnlyWithTheFlag)
{
    // At 0.25 this is 300 x 250 and fits the viewport, so the whole page is examined.
    view.setImage(stripedBilevel(1200, 1000));
    view.setZoom(0.25);
    ASSERT_TRUE(view.scaleToGrey());

    // Collects the distinct grey levels over the page, so one stray pixel is enough to fail. Two
    // pixels are trimmed on each side to keep blending with the background out of the set.
    const auto greys = [&] {
        const QImage shot = grabViewport();
        const QRect page = view.pageRect().adjusted(2, 2, -2, -2);
        QSet<int> levels;
        for (int y = page.top(); y <= page.bottom(); ++y)
            for (int x = page.left(); x <= page.right(); ++x)
                levels.insert(qGray(shot.pixel(x, y)));
        return levels;
    };
    QSet<int> levels = greys();
    ASSERT_FALSE(levels.isEmpty());
    for (int level : levels)
        EXPECT_TRUE(level > 60 && level < 200) << level; // half-black stripes give mid grey

    view.setScaleToGrey(false);
    levels = greys();
    for (int level : levels)
        EXPECT_TRUE(level == 0 || level == 255) << level;

    // At 100 % the stripes are drawn as they are.
    view.setScaleToGrey(true);
    view.setZoom(1.0);
    view.setScrollPosition(QPoint(0, 0));
    const QImage shot = grabViewport();
    // Column 100 is even and therefore black, and column 101 is white. Any smoothing or half-pixel
    // offset at 100 % would turn both into grey.
    const QPoint at = view.imageToWidget(QPointF(100, 100)).toPoint();
    EXPECT_EQ(qGray(shot.pixel(at)), 0);
    EXPECT_EQ(qGray(shot.pixel(at + QPoint(1, 0))), 255);
}

struct ReduceCase
{
    QSize page;
    QSize size;
    // True asks for averaging to grey, false for a reduction without it.
    bool grey;
};

// Leptonica's grey reductions keep their output widths aligned and drop the page's last
// columns to do so (up to 47 at a sixth). A narrow black band down the right edge must
// still show, and odd and tiny sizes come out exactly as asked.
TEST(PageViewRenderTest, ReductionsHaveTheSizeAskedAndKeepTheRightEdge)
{
    const ReduceCase cases[] = {
        {{2480, 3508}, {707, 1000}, true}, // a third, then smooth scaling
        {{2480, 3508}, {413, 584}, true},  // a sixth
        {{2481, 3509}, {620, 877}, true},  // a quarter
        {{2480, 3508}, {150, 212}, true},  // a sixteenth, thumbnail
        {{2480, 3508}, {707, 1000}, false}, {{37, 41}, {10, 11}, true}, {{5, 5}, {1, 1}, true},
        {{100, 7}, {30, 2}, true},
    };
    for (const ReduceCase& c : cases) {
        // The band is 3 display pixels wide.
        const int band = std::min(c.page.width() / 3, 3 * c.page.width() / c.size.width() + 1);
        QImage mono(c.page, QImage::Format_Mono);
        mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        mono.fill(0);
        for (int y = 0; y < c.page.height(); ++y)
            for (int x = c.page.width() - band; x < c.page.width(); ++x)
                mono.setPixel(x, y, 1);
        const QImage out = rgb(PageViewRender::reduced(PixImage::fromQImage(mono), c.size, c.grey));
        ASSERT_EQ(out.size(), c.size) << c.page.width() << " to " << c.size.width();
        // Narrow results are checked for size only; with a width of 1 the columns read below would
        // lie outside the image.
        if (c.size.width() < 100) continue;
        const int y = c.size.height() / 2;
        int darkest = 255;
        // The darkest of the last three columns counts, so a small shift from rounding is accepted
        // but a lost band is not. The sixth column from the right must stay pure white, which
        // shows the band was not smeared or stretched either.
        for (int x = c.size.width() - 3; x < c.size.width(); ++x)
            darkest = std::min(darkest, qGray(out.pixel(x, y)));
        EXPECT_LT(darkest, 60) << c.page.width() << " to " << c.size.width();
        EXPECT_EQ(qGray(out.pixel(c.size.width() - 6, y)), 255) << c.page.width() << " to " << c.size.width();
    }
    // A null page or an empty target size gives a null image, so callers can test the result and
    // need not check their input first.
    EXPECT_TRUE(PageViewRender::reduced(PixImage(), {10, 10}, true).isNull());
    EXPECT_TRUE(PageViewRender::reduced(stripedBilevel(10, 10), {0, 10}, true).isNull());
}

TEST_F(PageViewTest, GreyAndColourPagesAreReducedSmoothly)
{
    // Alternate columns average out: black and white to grey, yellow and blue to grey too.
    struct Case
    {
        int bits;
        QRgb even, odd;
    };
    // Each channel averages to 127.5 in both pairs. At 0.25 one shown pixel covers four columns,
    // two of each colour, so sampling instead of averaging would land far outside the tolerance of
    // 30.
    for (const Case& c :
         {Case{8, qRgb(0, 0, 0), qRgb(255, 255, 255)}, Case{24, qRgb(255, 255, 0), qRgb(0, 0, 255)}}) {
        QImage image(400, 300, QImage::Format_RGB32);
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 300; ++y)
                image.setPixel(x, y, x % 2 ? c.odd : c.even);
        view.setImage(
            PixImage::fromQImage(c.bits == 8 ? image.convertToFormat(QImage::Format_Grayscale8) : image));
        // Makes sure the page really has the depth under test, since the input for the colour case
        // is a 32-bit image.
        ASSERT_EQ(view.image().bitsPerPixel(), c.bits);
        view.setZoom(0.25);
        const QRgb shown = grabViewport().pixel(view.pageRect().center());
        EXPECT_NEAR(qRed(shown), 128, 30) << c.bits;
        EXPECT_NEAR(qGreen(shown), 128, 30) << c.bits;
        EXPECT_NEAR(qBlue(shown), 128, 30) << c.bits;
    }
}

TEST_F(PageViewTest, RedrawSwitchHoldsPaintingUntilSwitchedOn)
{
    struct PaintCounter : QObject
    {
        int paints = 0;
        // Returning false lets events go on to the viewport, so counting does not alter the
        // painting.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    view.setImage(PixImage::blank(1000, 1000, 8, Qt::white));
    // Paints still pending from showing the view and setting the image are delivered before the
    // filter goes in; otherwise they would be counted as paints during the pause.
    QCoreApplication::processEvents();
    view.viewport()->installEventFilter(&counter);

    view.setRedraw(false);
    // Image, zoom, rubber band and selection frame are changed in turn, each of which alters what
    // is shown, so a setter that bypasses the switch is caught.
    view.setImage(pageWithBlock({800, 600}, {10, 10, 50, 50}));
    view.setZoom(0.5);
    view.startRubberBand({0, 0});
    view.moveRubberBand({100, 100});
    view.setSelectedFrame(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    view.setRedraw(true);
    QCoreApplication::processEvents();
    // Exactly one: the changes held back must lead to a repaint, and they must be merged into a
    // single one.
    EXPECT_EQ(counter.paints, 1);
    view.viewport()->removeEventFilter(&counter);
}

TEST_F(PageViewTest, RenderToFitsThePageKeepingItsAspect)
{
    view.setImage(pageWithBlock({400, 200}, {0, 0, 200, 100})); // red top-left quarter
    QImage target(300, 300, QImage::Format_RGB32);
    // Blue marks what renderTo leaves alone; the strips above and below the page must still be
    // blue afterwards.
    target.fill(Qt::blue);
    {
        // The inner scope ends the painter before the target's pixels are read.
        QPainter painter(&target);
        view.renderTo(painter, QRectF(0, 0, 300, 300));
    }
    // 400 x 200 into 300 x 300: 300 x 150 at y = 75.
    EXPECT_EQ(target.pixel(150, 70), qRgb(0, 0, 255));
    // The scale is the smaller of 300/400 and 300/200, so 0.75. The red quarter covers x 0 to 150
    // and y 75 to 150, the page ends at y = 225, and the points checked lie a few pixels to either
    // side of these edges.
    EXPECT_TRUE(isRed(target.pixel(5, 80)));
    EXPECT_TRUE(isRed(target.pixel(145, 145)));
    EXPECT_EQ(target.pixel(155, 80), kWhitePixel);
    EXPECT_EQ(target.pixel(295, 220), kWhitePixel);
    EXPECT_EQ(target.pixel(150, 230), qRgb(0, 0, 255));
}

// ---- rubber band ----

struct BandCase
{
    const char* name;
    QPoint from;
    QPoint to;
    // The expected result in image pixels, empty when the band encloses no part of the page.
    QRect rect;
};

TEST_F(PageViewTest, RubberBandRectIsNormalisedAndClipped)
{
    view.setImage(PixImage::blank(100, 50, 1, Qt::white));
    // The end point is exclusive: from 10 to 20 is a width of 10. In overBottomRight the end is
    // cut to the page's 100 x 50, which leaves 100 - 90 and 50 - 40. A band without width is empty
    // even though it has height.
    const BandCase cases[] = {
        {"forward", {10, 10}, {20, 30}, QRect(10, 10, 10, 20)},
        {"backward", {20, 30}, {10, 10}, QRect(10, 10, 10, 20)},
        {"mixed", {20, 10}, {10, 30}, QRect(10, 10, 10, 20)},
        {"overTopLeft", {-5, -5}, {15, 8}, QRect(0, 0, 15, 8)},
        {"overBottomRight", {90, 40}, {500, 500}, QRect(90, 40, 10, 10)},
        {"wholePageAndMore", {-10, -10}, {110, 60}, QRect(0, 0, 100, 50)},
        {"outside", {200, 200}, {300, 300}, QRect()},
        {"noWidth", {10, 10}, {10, 30}, QRect()},
        {"point", {10, 10}, {10, 10}, QRect()},
    };
    for (const BandCase& c : cases) {
        // Each start replaces the band of the previous case, with no cancel in between.
        view.startRubberBand(c.from);
        view.moveRubberBand(c.to);
        // A band exists from its start on, even when its rectangle is empty, so hasRubberBand and
        // rubberBandRect answer different questions.
        EXPECT_TRUE(view.hasRubberBand());
        EXPECT_EQ(view.rubberBandRect(), c.rect) << c.name;
        EXPECT_EQ(view.rubberBandImage().isNull(), c.rect.isEmpty()) << c.name;
    }
    view.cancelRubberBand();
    EXPECT_FALSE(view.hasRubberBand());
    EXPECT_TRUE(view.rubberBandRect().isEmpty());
    view.moveRubberBand({5, 5}); // no band to move
    EXPECT_FALSE(view.hasRubberBand());
}

TEST_F(PageViewTest, RubberBandImageHasTheSourcePixels)
{
    for (int bits : {1, 8, 24}) {
        // The width of 173 is no multiple of 8 and the band starts at column 37, inside a byte of
        // a bilevel row. Copying whole bytes would therefore give shifted pixels.
        PixImage page = noisePage(bits, {173, 91});
        // The two resolutions differ and the second has a fraction, so a swapped or rounded value
        // would show in the part.
        page.setResolution(300, 299.5);
        view.setImage(page);
        view.startRubberBand({160, 85});
        view.moveRubberBand({37, 13});
        const QRect r = view.rubberBandRect();
        // The band is drawn from bottom right to top left: 160 - 37 = 123 and 85 - 13 = 72.
        ASSERT_EQ(r, QRect(37, 13, 123, 72));
        const PixImage part = view.rubberBandImage();
        ASSERT_FALSE(part.isNull());
        EXPECT_EQ(part.bitsPerPixel(), bits);
        EXPECT_EQ(rgb(part.toQImage()), rgb(page.toQImage()).copy(r)) << bits;
        EXPECT_DOUBLE_EQ(part.yResolution(), 299.5);

        // The band's starting corner is still (160, 85), so on a page of 173 x 91 what remains is
        // 13 x 6.
        view.moveRubberBand({400, 400}); // clipped at the page's edges
        EXPECT_EQ(rgb(view.rubberBandImage().toQImage()), rgb(page.toQImage()).copy(160, 85, 13, 6)) << bits;
    }
}

TEST_F(PageViewTest, RubberBandIsDrawnAndErased)
{
    view.setImage(PixImage::blank(400, 300, 24, Qt::white));
    view.startRubberBand({50, 50});
    view.moveRubberBand({150, 120});
    QImage shot = grabViewport();
    const QPoint corner = view.imageToWidget(QPointF(50, 50)).toPoint();
    // Counts dark pixels along the top edge of the band. A dashed line leaves gaps, so more than
    // 20 out of 100 is asked for, not a full row.
    int dark = 0;
    for (int x = corner.x(); x < corner.x() + 100; ++x)
        dark += qGray(shot.pixel(x, corner.y())) < 50;
    EXPECT_GT(dark, 20); // dashes along the top edge
    view.cancelRubberBand();
    shot = grabViewport();
    // After the cancel the same row must be pure white, so no dash may be left behind.
    for (int x = corner.x(); x < corner.x() + 100; ++x)
        ASSERT_EQ(shot.pixel(x, corner.y()), kWhitePixel);
}

// ---- pointer, keys, drops ----

QPoint widgetPoint(const PageView& view, QPointF imagePos)
{
    return view.imageToWidget(imagePos).toPoint();
}

TEST_F(PageViewTest, MouseSignalsCarryImagePositions)
{
    view.setImage(PixImage::blank(1000, 800, 8, Qt::white));
    view.setZoom(2.0);
    view.setScrollPosition(QPoint(50, 40));
    // Scrolling by (50, 40) at zoom 2 moves the page by twice that. The positions expected below
    // depend on this offset, so the test stops here if it is wrong.
    ASSERT_EQ(view.pageRect().topLeft(), QPoint(-100, -80));

    QSignalSpy pressed(&view, &PageView::mousePressed);
    QSignalSpy moved(&view, &PageView::mouseMoved);
    QSignalSpy released(&view, &PageView::mouseReleased);
    QSignalSpy doubled(&view, &PageView::mouseDoubleClicked);

    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::RightButton, Qt::ShiftModifier, QPoint(30, 20));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(pressed[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    // Widget (30, 20) is (130, 100) from the page's corner, and half of that at zoom 2 is (65,
    // 50). The move to (130, 220) gives (115, 150) in the same way.
    EXPECT_EQ(pressed[0][2].toPointF(), QPointF(65, 50));

    QTest::mouseMove(vp, QPoint(130, 220));
    ASSERT_GE(moved.count(), 1);
    // A move carries the set of buttons held down, while a press or release carries the one button
    // that changed.
    EXPECT_EQ(moved.last()[0].value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::RightButton));
    EXPECT_EQ(moved.last()[2].toPointF(), QPointF(115, 150));

    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(130, 220));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(released[0][2].toPointF(), QPointF(115, 150));

    QTest::mouseDClick(vp, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 100));
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled[0][1].value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    EXPECT_EQ(doubled[0][2].toPointF(), QPointF(150, 90));
    EXPECT_FALSE(view.hasRubberBand()); // drags draw no band unless asked
}

TEST_F(PageViewTest, DragDrawsTheRubberBandWhenAsked)
{
    view.setImage(PixImage::blank(1000, 800, 1, Qt::white));
    view.setZoom(2.0);
    view.setScrollPosition(QPoint(100, 100));
    view.setRubberBandOnDrag(true);
    QSignalSpy finished(&view, &PageView::rubberBandFinished);
    QWidget* vp = view.viewport();

    QTest::mousePress(vp, Qt::LeftButton, {}, widgetPoint(view, {110, 120}));
    QTest::mouseMove(vp, widgetPoint(view, {180, 200}));
    // Whole image points at zoom 2 give 180 - 110 = 70 and 200 - 120 = 80, in image pixels and not
    // in widget pixels.
    EXPECT_EQ(view.rubberBandRect(), QRect(110, 120, 70, 80));
    EXPECT_EQ(finished.count(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, widgetPoint(view, {200, 190}));
    ASSERT_EQ(finished.count(), 1);
    // The release point counts, not the last move: 200 - 110 = 90 and 190 - 120 = 70.
    EXPECT_EQ(finished[0][0].toRect(), QRect(110, 120, 90, 70));
    EXPECT_TRUE(view.hasRubberBand()); // stays until the program cancels it

    // A click without a drag leaves no band and reports nothing.
    QTest::mouseClick(vp, Qt::LeftButton, {}, widgetPoint(view, {150, 150}));
    // The click also removes the finished band of the drag before it, which would otherwise still
    // be there.
    EXPECT_FALSE(view.hasRubberBand());
    EXPECT_EQ(finished.count(), 1);

    // Escape during a drag cancels it.
    QTest::mousePress(vp, Qt::LeftButton, {}, widgetPoint(view, {110, 120}));
    QTest::mouseMove(vp, widgetPoint(view, {150, 150}));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.hasRubberBand());
    // The button is still down when Escape is pressed, so its release arrives later and must not
    // report a band that was cancelled.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, widgetPoint(view, {160, 160}));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(PageViewTest, KeyReleasesAreReportedOncePerKey)
{
    QSignalSpy keys(&view, &PageView::keyReleased);
    QKeyEvent pageDown(QEvent::KeyRelease, Qt::Key_PageDown, Qt::ShiftModifier);
    // The last argument marks this as an auto-repeat, which is what a key held down keeps sending.
    // It must not be reported, so three releases give two signals.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&view, &pageDown);
    QCoreApplication::sendEvent(&view, &repeat);
    QTest::keyClick(&view, Qt::Key_A);
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys[0][0].toInt(), int(Qt::Key_PageDown));
    EXPECT_EQ(keys[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(keys[1][0].toInt(), int(Qt::Key_A));
}

TEST_F(PageViewTest, DropsOfFilesAreReportedWhenEnabled)
{
    view.setImage(PixImage::blank(200, 100, 8, Qt::white));
    EXPECT_FALSE(view.dropEnabled());
    view.setDropEnabled(true);
    EXPECT_TRUE(view.dropEnabled());
    QSignalSpy entered(&view, &PageView::dragEntered);
    QSignalSpy dropped(&view, &PageView::dropped);

    QMimeData files;
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/a.tif")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))};
    files.setUrls(urls);
    QDragEnterEvent enter(QPoint(150, 120), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    // Drag events go to the viewport because a scroll area receives them there. sendEvent delivers
    // at once, so acceptance and the spies can be read straight after it.
    QCoreApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered[0][0].value<QList<QUrl>>(), urls);

    QDropEvent drop(QPointF(150, 120), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].value<QList<QUrl>>(), urls);
    EXPECT_EQ(dropped[0][1].toPointF(), QPointF(50, 20)); // page at (100, 100)

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent plain(QPoint(150, 120), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &plain);
    // A drag without file addresses is refused on entering and raises no dragEntered signal, even
    // with drops enabled.
    EXPECT_FALSE(plain.isAccepted());
    EXPECT_EQ(entered.count(), 1);
}

// What the view does with a drag of one of its pieces of data at a point: whether the
// drag was accepted as it entered, and then dropped there.
bool dragAndDrop(PageView& target, const QMimeData* data)
{
    // With a 200 x 100 page centred at (100, 100) this point is on the page.
    const QPoint at(150, 120);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.viewport(), &enter);
    // The drop is sent even when the entry was refused, which a real drag would not do. The drop
    // handler must therefore make its own check, and callers see the result in the count of
    // pageDropped.
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.viewport(), &drop);
    return enter.isAccepted();
}

TEST_F(PageViewTest, PagesAreTakenOnlyFromTheViewsThePageDropFilterNames)
{
    view.setImage(PixImage::blank(200, 100, 8, Qt::white));
    QSignalSpy pages(&view, &PageView::pageDropped);
    PageView left, right;
    left.setObjectName(QStringLiteral("left"));
    right.setObjectName(QStringLiteral("right"));
    // The drag data only refers to its view and does not keep it alive; the end of this test
    // relies on that.
    const PageViewDragData fromLeft(&left), fromRight(&right);
    EXPECT_TRUE(fromLeft.hasFormat(QString::fromLatin1(PageViewDragData::kFormat)));
    EXPECT_EQ(fromLeft.source(), &left);

    EXPECT_FALSE(dragAndDrop(view, &fromLeft)) << "no filter, no page";
    // The filter is asked with the view the page comes from, so the receiver decides by source.
    // Setting it opens the view to pages only, and files stay refused because dropEnabled is still
    // false.
    view.setPageDropFilter(
        [](const PageView& source) { return source.objectName() == QLatin1String("left"); });
    EXPECT_FALSE(view.dropEnabled()) << "taking pages is not taking files";
    EXPECT_TRUE(dragAndDrop(view, &fromLeft));
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages[0][0].value<PageView*>(), &left);
    EXPECT_FALSE(dragAndDrop(view, &fromRight));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.tif"))});
    EXPECT_FALSE(dragAndDrop(view, &files));
    EXPECT_EQ(pages.count(), 1);

    // A page whose view went away while it was dragged is not taken.
    auto gone = std::make_unique<PageView>();
    // It has the name the filter accepts, so the refusal below can only come from the missing
    // source and not from the name.
    gone->setObjectName(QStringLiteral("left"));
    const PageViewDragData fromGone(gone.get());
    gone.reset();
    EXPECT_EQ(fromGone.source(), nullptr);
    EXPECT_FALSE(dragAndDrop(view, &fromGone));
    EXPECT_EQ(pages.count(), 1);
}

TEST_F(PageViewTest, APageDragStartsPastTheDragDistanceAndEndsTheBandOfItsPress)
{
    view.setImage(PixImage::blank(300, 200, 8, Qt::white));
    view.setRubberBandOnDrag(true);
    QWidget* vp = view.viewport();
    const QPoint press = widgetPoint(view, {50, 50});
    // The drag distance is in widget pixels, so it is divided by the zoom to get image pixels.
    // With a distance of 10, the first point tested is 9 widget pixels from the press and the
    // second is 11.
    const double nearBy = (QApplication::startDragDistance() - 1) / view.zoom();
    EXPECT_FALSE(view.pastDragDistance({80, 50})) << "no button held";
    QTest::mousePress(vp, Qt::LeftButton, {}, press);
    EXPECT_FALSE(view.pastDragDistance({50 + nearBy, 50}));
    EXPECT_TRUE(view.pastDragDistance({50 + nearBy + 2 / view.zoom(), 50}));
    QTest::mouseMove(vp, widgetPoint(view, {120, 90}));
    // The move has started a band, so there is something for the page drag to end.
    ASSERT_TRUE(view.hasRubberBand());

    QSignalSpy started(&view, &PageView::pageDragStarted);
    QSignalSpy finished(&view, &PageView::rubberBandFinished);
    // Starting the page drag hands out data naming this view, drops the band and forgets the
    // press. That is why pastDragDistance turns false although the pointer is far away, and why
    // the later release finishes no band.
    view.startPageDrag();
    ASSERT_EQ(started.count(), 1);
    const auto* data = started[0][0].value<const PageViewDragData*>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->source(), &view);
    EXPECT_FALSE(view.hasRubberBand());
    EXPECT_FALSE(view.pastDragDistance({120, 90}));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, widgetPoint(view, {130, 100}));
    EXPECT_EQ(finished.count(), 0) << "the press became the drag";
}

// ---- thumbnails and bad input ----

TEST_F(PageViewTest, FittedThumbnailShowsWholePageCentredWithoutScrollBars)
{
    PageView thumb;
    thumb.resize(120, 160);
    thumb.setFitMode(Fit::Fitted);
    thumb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thumb));
    // The last page is extremely narrow: at 152/2000 it is only about 4 pixels wide, and it must
    // still be centred with its frame in view.
    for (QSize page : {QSize(2480, 3508), QSize(3508, 2480), QSize(50, 2000)}) {
        thumb.setImage(PixImage::blank(page.width(), page.height(), 1, Qt::white));
        QCoreApplication::processEvents();
        EXPECT_FALSE(thumb.horizontalScrollBar()->isVisible());
        EXPECT_FALSE(thumb.verticalScrollBar()->isVisible());
        const QRect viewport = thumb.viewport()->rect();
        const QRect pageRect = thumb.pageRect();
        // The selection frame lies outside the page, so the fit has to leave room for it on every
        // side or it would be cut off.
        const QRect withFrame = pageRect.adjusted(-PageView::kFrameWidth, -PageView::kFrameWidth,
                                                  PageView::kFrameWidth, PageView::kFrameWidth);
        EXPECT_TRUE(viewport.contains(withFrame)) << page.width();
        // One pixel of difference is allowed because an odd remainder cannot be split evenly.
        EXPECT_LE(std::abs(pageRect.center().x() - viewport.center().x()), 1) << page.width();
        EXPECT_LE(std::abs(pageRect.center().y() - viewport.center().y()), 1) << page.width();
    }
    // Wheel and keys cannot move the page.
    QTest::keyClick(&thumb, Qt::Key_PageDown);
    EXPECT_EQ(thumb.scrollPosition(), QPoint(0, 0));

    // Leaving the fitted mode brings the scroll bars back when needed.
    thumb.setZoom(1.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(thumb.verticalScrollBar()->isVisible());
}

TEST_F(PageViewTest, EmptyAndHugeInputGiveCleanResults)
{
    QSignalSpy finished(&view, &PageView::rubberBandFinished);
    view.setZoom(0.5);
    view.setImage(PixImage());
    EXPECT_FALSE(view.hasImage());
    EXPECT_EQ(view.zoomedSize(), QSize(0, 0));
    EXPECT_FALSE(grabViewport().isNull());
    // A band can be started without a page, but it encloses nothing, so both its rectangle and its
    // image are empty. The mouse drag below likewise ends without a report.
    view.startRubberBand({0, 0});
    view.moveRubberBand({10, 10});
    EXPECT_TRUE(view.rubberBandRect().isEmpty());
    EXPECT_TRUE(view.rubberBandImage().isNull());
    view.setRubberBandOnDrag(true);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(finished.count(), 0);
    // No pixel of the target is read; with no page, renderTo just has to return.
    QImage target(10, 10, QImage::Format_RGB32);
    QPainter painter(&target);
    view.renderTo(painter, QRectF(0, 0, 10, 10));
    painter.end();

    // A 1 x 1 page fills the viewport at the largest zoom; a very large page shrinks to a
    // few pixels, both drawn without trouble.
    view.setFitMode(Fit::Window);
    view.setImage(PixImage::blank(1, 1, 1, Qt::black));
    // Filling the viewport would need a zoom of 300, so the limit applies here.
    EXPECT_DOUBLE_EQ(view.zoom(), PageView::kMaxZoom);
    QImage shot = grabViewport();
    EXPECT_EQ(qGray(shot.pixel(view.pageRect().center())), 0);

    view.setImage(PixImage::blank(16000, 12000, 1, Qt::white));
    // The height decides: 292/12000 is about 0.0243, which makes the page about 389 x 292 with the
    // frame's margin left free.
    view.setFitMode(Fit::Fitted);
    shot = grabViewport();
    EXPECT_EQ(shot.pixel(view.pageRect().center()), kWhitePixel);
    view.setFitMode(Fit::None);
    view.setZoom(PageView::kMaxZoom);
    // Close to the far corner at the largest zoom, the page's widget coordinates are at their most
    // extreme, so an overflow in placing or clipping the page would show as a wrong pixel.
    view.setScrollPosition(QPoint(15990, 11990));
    shot = grabViewport();
    EXPECT_EQ(shot.pixel(5, 5), kWhitePixel);
    view.clear();
    EXPECT_FALSE(view.hasImage());
}

// A zone layer laid over the page view goes with the view, and before the view is torn
// down: its own teardown still reaches a whole page view (not a half-destroyed one whose
// page view parts are gone, as when the layer went with the viewport).
TEST(PageViewTeardown, AZoneLayerGoesFirstWhileThePageViewIsWhole)
{
    // Created on the heap so that the test decides when it is torn down. The layer gets the view
    // as its parent and is not deleted by the test itself.
    auto* view = new PageView;
    view->resize(200, 150);
    view->setImage(pageWithBlock(QSize(300, 200), QRect(10, 10, 20, 20)));
    auto* layer = new ZoneLayerView(view);
    layer->addRect(QRect(5, 5, 50, 40), Qt::blue, QStringLiteral("Zone"));
    QObject* viewObject = view;
    bool layerGone = false;
    const char* viewClassThen = "";
    QObject::connect(layer, &QObject::destroyed, [&] {
        layerGone = true;
        // metaObject is virtual, and during destruction it answers for the class whose destructor
        // is running. Once the PageView part is gone it would name a base class, so the name
        // recorded here tells how much of the view was left. The text belongs to static class data
        // and outlives the view.
        viewClassThen = viewObject->metaObject()->className();
    });
    delete view;
    EXPECT_TRUE(layerGone);
    EXPECT_STREQ(viewClassThen, "PageView");
}
} // namespace
