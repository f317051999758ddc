// The quadrant keys: zoom by resolution and orientation, corners in clockwise order.

#include "capture/Image_Code_Quadrant.h"
#include "platform/imaging/PageView.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {
// Blank one-bit pages of a given size and resolution are put into a shown PageView, and
// CycleQuadrantView is stepped over them. The caller owns the quadrant number; each call moves it
// on, from 4 back to 1, and sets zoom and scroll position, which the tests read back.
PixImage page(int width, int height, double dpi)
{
    PixImage image = PixImage::blank(width, height, 1, Qt::white);
    image.setResolution(dpi, dpi);
    return image;
}
} // namespace

TEST(QuadrantView, ZoomFollowsResolutionAndOrientation)
{
    struct Case
    {
        int width, height;
        double dpi, zoom;
    };
    const Case cases[] = {{3400, 4400, 400, 0.27}, {4400, 3400, 400, 0.19}, {2480, 3508, 300, 0.36},
                          {3508, 2480, 300, 0.33}, {1700, 2200, 200, 0.53}, {2200, 1700, 200, 0.46},
                          {1240, 1754, 150, 0.8}}; // other resolutions keep the zoom
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        PageView view;
        view.resize(800, 600);
        view.show();
        view.setImage(page(c.width, c.height, c.dpi));
        // This starting zoom differs from the zoom of each listed resolution except 150 dpi, where
        // it must remain.
        view.setZoom(0.8);
        int32_t quadrant = 0;
        Image_Code::CycleQuadrantView(view, quadrant);
        EXPECT_EQ(quadrant, 1);
        EXPECT_DOUBLE_EQ(view.zoom(), c.zoom);
    }
}

TEST(QuadrantView, CornersComeClockwiseFromTheTopRight)
{
    PageView view;
    view.resize(800, 600);
    view.show();
    view.setImage(page(2480, 3508, 300));
    QApplication::processEvents();
    // Starting at the last quadrant makes the first step prove the wrap to 1.
    int32_t quadrant = 4;
    const int expected[] = {1, 2, 3, 4, 1};
    QPoint corners[4];
    for (int step = 0; step < 5; ++step) {
        Image_Code::CycleQuadrantView(view, quadrant);
        QApplication::processEvents();
        EXPECT_EQ(quadrant, expected[step]);
        // The fifth step only checks the number, as the array holds four corners.
        if (step < 4) corners[step] = view.scrollPosition();
    }
    EXPECT_GT(corners[0].x(), 0);
    EXPECT_EQ(corners[0].y(), 0);
    EXPECT_EQ(corners[1].x(), corners[0].x());
    EXPECT_GT(corners[1].y(), 0);
    EXPECT_EQ(corners[2].x(), 0);
    EXPECT_EQ(corners[2].y(), corners[1].y());
    EXPECT_EQ(corners[3], QPoint(0, 0));
}
