/*
 * Checks in-place page operations (turn, mirror, resize, crop, recolour, despeckle, deskew and
 * others) on small pages built in memory. A test paints a picture with QPainter, converts it to a
 * page of 1, 8 or 24 bits, runs the operation, and then compares size, depth, resolution, black
 * counts or whole pixels with values worked out by hand. Because an operation overwrites the page
 * it is given and reports success as a bool, tests that reuse a page keep the original and hand
 * over a copy. One shared table of operations drives the two general tests, on depth and
 * resolution and on empty pages; the later tests take the operations singly.
 */
#include "platform/imaging/ImageOps.h"

#include "support/TestPages.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace TestPages;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Counts pure black, not dark pixels in general. Dark grey or dark red is missed at 8 and 24 bits,
// but counted at 1 bit, where the conversion has already made it black.
qint64 blackCount(const PixImage& page)
{
    return ImageOps::countColour(page, kBlack);
}

// An asymmetric little page: a black L in the top-left corner, a dark grey pixel and a
// dark red pixel elsewhere (1 bit: both black), so every turn and mirror is told apart.
PixImage asymmetric(int bits)
{
    // The sides differ, so a quarter turn that forgot to swap width and height shows up in the
    // size alone.
    QImage image = canvas(7, 5);
    QPainter painter(&image);
    painter.fillRect(0, 0, 3, 1, Qt::black);
    painter.fillRect(0, 1, 1, 2, Qt::black);
    painter.fillRect(5, 3, 1, 1, QColor(100, 100, 100));
    painter.fillRect(6, 0, 1, 1, QColor(120, 0, 0));
    // The return expression is evaluated before local destructors run, so without this the painter
    // would still be active on the image while page reads it.
    painter.end();
    return page(image, bits);
}

// The page turned by hand, clockwise by the given quarter turns.
QImage turnedByHand(const QImage& in, int quarters)
{
    // Expects quarters from 0 to 3. A value such as 4 would get an unswapped canvas here but the
    // swapped coordinates of the default branch below, and so write outside the image.
    const int w = in.width();
    const int h = in.height();
    // QImage treats pictures of different formats as unequal, so this format has to agree with the
    // one pixels returns, or the comparisons would fail on identical colours.
    QImage out = quarters % 2 ? QImage(h, w, QImage::Format_RGB32) : QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = in.pixel(x, y);
            switch (quarters) {
            case 0:
                out.setPixel(x, y, c);
                break;
            // Clockwise, a row becomes a column counted from the right: on a 7 x 5 page the corner
            // (0, 0) goes to (4, 0), the top right of the 5 x 7 result.
            case 1:
                out.setPixel(h - 1 - y, x, c);
                break;
            case 2:
                out.setPixel(w - 1 - x, h - 1 - y, c);
                break;
            // Three quarters clockwise, which is one anticlockwise: on a 7 x 5 page (0, 0) goes to
            // (0, 6), the bottom left.
            default:
                out.setPixel(y, w - 1 - x, c);
                break;
            }
        }
    return out;
}

// Every operation, with arguments that change a page.
struct Operation
{
    const char* name;
    // Changes the page in place and returns whether it succeeded. Given an empty page it must
    // return false and leave the page empty.
    std::function<bool(PixImage&)> run;
    // Set for an operation that ends at 300 dpi instead of keeping the resolution the page came
    // with.
    bool setsResolution = false;
};

// Built on the first call and returned by reference, so both general tests walk the same list. A
// new operation added here is covered by both, but its arguments must visibly change a skewed text
// page with a speck at (20, 20), since a result with unchanged pixels fails.
const std::vector<Operation>& operations()
{
    static const std::vector<Operation> ops = {
        {"negate", [](PixImage& p) { return ImageOps::negate(p); }},
        {"mirror", [](PixImage& p) { return ImageOps::mirror(p); }},
        {"rotate 90", [](PixImage& p) { return ImageOps::rotate(p, 90); }},
        {"rotate -2", [](PixImage& p) { return ImageOps::rotate(p, -2); }},
        {"rotate 33", [](PixImage& p) { return ImageOps::rotate(p, 33); }},
        {"resize up", [](PixImage& p) { return ImageOps::resize(p, p.width() * 3 / 2, p.height() * 2); }},
        {"resize down", [](PixImage& p) { return ImageOps::resize(p, p.width() / 3, p.height() / 2); }},
        {"crop", [](PixImage& p) { return ImageOps::crop(p, QRect(10, 10, 100, 80)); }},
        {"autoBorderCrop", [](PixImage& p) { return ImageOps::autoBorderCrop(p, 0.7, 2); }},
        {"convertTo1Bit", [](PixImage& p) { return ImageOps::convertTo1Bit(p, 3); }},
        {"colourRange", [](PixImage& p) { return ImageOps::colourRange(p, kBlack, kBlack, Qt::white); }},
        {"fill", [](PixImage& p) { return ImageOps::fill(p, QRect(5, 5, 50, 50), Qt::black); }},
        {"paste",
         [](PixImage& p) {
             // The 24-bit source goes onto pages of each depth. Its area covers the speck at (20,
             // 20), so the paste changes the page whether the green ends up black or white at 1
             // bit.
             return ImageOps::paste(p, QRect(0, 0, 60, 60), PixImage::blank(60, 60, 24, QColor(10, 200, 10)));
         }},
        {"despeckle 1", [](PixImage& p) { return ImageOps::despeckle(p, 1); }},
        {"despeckle 3", [](PixImage& p) { return ImageOps::despeckle(p, 3); }},
        {"thicken", [](PixImage& p) { return ImageOps::thicken(p); }},
        {"thin", [](PixImage& p) { return ImageOps::thin(p); }},
        {"deskew", [](PixImage& p) { return ImageOps::deskew(p, 0); }},
        {"deskew fax", [](PixImage& p) { return ImageOps::deskew(p, 1); }},
        {"lowResolutionEnhancement", [](PixImage& p) { return ImageOps::lowResolutionEnhancement(p); }, true},
    };
    return ops;
}

TEST(ImageOps, EveryOperationKeepsTheDepthAndResolution)
{
    for (const int bits : {1, 8, 24}) {
        // Slightly skewed, so that deskew turns it, and with a speck for despeckle.
        PixImage original = textPage(400, 300, bits);
        ASSERT_TRUE(ImageOps::rotate(original, 2));
        // Painted after the turn so that it is exactly one pixel, the size "despeckle 1" has to
        // remove; turned with the page it could blur or vanish.
        ASSERT_TRUE(ImageOps::fill(original, QRect(20, 20, 1, 1), Qt::black));
        for (const Operation& op : operations()) {
            SCOPED_TRACE(std::string(op.name) + " on " + std::to_string(bits) + " bits");
            // A fresh copy for each operation, so the order of the table has no influence and the
            // original stays available for the comparison below.
            PixImage page = original;
            ASSERT_TRUE(op.run(page));
            const bool toBilevel = std::string(op.name) == "convertTo1Bit";
            const int expectedBits = toBilevel ? 1 : bits;
            EXPECT_EQ(page.bitsPerPixel(), expectedBits);
            const double dpi = op.setsResolution ? 300 : kDpi;
            EXPECT_DOUBLE_EQ(page.xResolution(), dpi);
            EXPECT_DOUBLE_EQ(page.yResolution(), dpi);
            // Converting a page that already has 1 bit is the one combination allowed to change
            // nothing.
            if (!toBilevel || bits != 1) {
                EXPECT_NE(pixels(page), pixels(original)) << "the operation did nothing";
            }
        }
    }
}

TEST(ImageOps, EmptyPageIsRefused)
{
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        PixImage empty;
        EXPECT_FALSE(op.run(empty));
        EXPECT_TRUE(empty.isNull());
    }
    // Counting has no way to report failure, so an empty page simply gives 0. For paste, an empty
    // source is refused just like an empty target.
    EXPECT_EQ(ImageOps::countColour(PixImage(), kBlack), 0);
    PixImage page = textPage(100, 100);
    EXPECT_FALSE(ImageOps::paste(page, QRect(0, 0, 10, 10), PixImage()));
}

TEST(ImageOps, QuarterTurnsAreExact)
{
    const struct
    {
        double degrees;
        // Positive degrees turn anticlockwise, so this is -degrees / 90, wrapped into 0 to 3: 90
        // gives -1, hence 3, and 450 gives -5, hence 3 as well. Angles of a full turn or more are
        // thus reduced first.
        int clockwiseQuarters;
    } cases[] = {{90, 3}, {180, 2}, {270, 1}, {-90, 1}, {-180, 2}, {-270, 3}, {450, 3}, {360, 0}, {0, 0}};
    for (const int bits : {1, 8, 24}) {
        const PixImage original = asymmetric(bits);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.degrees) + " degrees, " + std::to_string(bits) + " bits");
            PixImage page = original;
            ASSERT_TRUE(ImageOps::rotate(page, c.degrees));
            EXPECT_EQ(page.bitsPerPixel(), bits);
            // Exact equality, not a tolerance: a multiple of 90 degrees must move pixels without
            // blending them, at each depth.
            EXPECT_EQ(pixels(page), turnedByHand(pixels(original), c.clockwiseQuarters));
        }
    }
}

TEST(ImageOps, PositiveAnglesTurnAnticlockwise)
{
    // A mark in the top-left corner of a page wider than high: where it lands tells the
    // direction of the turn ("Left 90" passes +90).
    const struct
    {
        double degrees;
        QPoint markCorner; // 0 or 1 across, 0 or 1 down
    } cases[] = {{90, {0, 1}}, {-90, {1, 0}}, {180, {1, 1}}, {270, {1, 0}}, {-270, {0, 1}}};
    for (const int bits : {1, 8, 24}) {
        QImage image = canvas(60, 40);
        QPainter(&image).fillRect(0, 0, 10, 10, Qt::black);
        const PixImage original = TestPages::page(image, bits);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.degrees) + " degrees, " + std::to_string(bits) + " bits");
            PixImage page = original;
            ASSERT_TRUE(ImageOps::rotate(page, c.degrees));
            const int right = page.width() - 1, bottom = page.height() - 1;
            for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                // Probes two pixels in from each corner, well inside the 10 x 10 mark if it landed
                // there. Testing the four corners also proves that the mark is nowhere else among
                // them.
                const int x = corner.x() ? right - 2 : 2, y = corner.y() ? bottom - 2 : 2;
                EXPECT_EQ(isBlack(page, x, y), corner == c.markCorner)
                    << "corner " << corner.x() << "," << corner.y();
            }
        }
    }
}

TEST(ImageOps, TurningThereAndBackGivesThePageBack)
{
    // Neither 333 nor 201 is a multiple of 8, so packed 1-bit rows end inside a byte both before
    // and after the turn. Padding bits that slipped into the picture would break the equality.
    const PixImage original = textPage(333, 201);
    PixImage page = original;
    ASSERT_TRUE(ImageOps::rotate(page, 90));
    ASSERT_TRUE(ImageOps::rotate(page, -90));
    EXPECT_EQ(pixels(page), pixels(original));
}

TEST(ImageOps, OtherAnglesTurnAnticlockwiseOnAGrownWhiteCanvas)
{
    // A bar from the centre to the right edge.
    for (const int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        QImage image = canvas(300, 200);
        QPainter(&image).fillRect(150, 95, 150, 10, Qt::black);
        // The qualifier is needed: the variable being declared is already in scope in its own
        // initializer and hides the function of the same name.
        PixImage page = TestPages::page(image, bits);
        const qint64 before = blackCount(page);
        ASSERT_TRUE(ImageOps::rotate(page, 30));
        const double a = 30 * std::numbers::pi / 180;
        // The bounding box of the turned page: about 300 * 0.866 + 200 * 0.5 = 359.8 wide and 150
        // + 173.2 = 323.2 high. The margin of 2 leaves room for rounding.
        EXPECT_NEAR(page.width(), 300 * std::cos(a) + 200 * std::sin(a), 2);
        EXPECT_NEAR(page.height(), 300 * std::sin(a) + 200 * std::cos(a), 2);
        // Anticlockwise on screen: the bar's outer end went up and to the right.
        const int cx = page.width() / 2;
        const int cy = page.height() / 2;
        // The bar reaches 150 pixels from the centre, so a probe at 120 stays clear of its end. At
        // 30 degrees that is about 104 across and 60 up; the same point mirrored below the centre
        // must be white, which rules out a clockwise turn.
        const int r = 120;
        EXPECT_TRUE(isBlack(page, cx + int(r * std::cos(a)), cy - int(r * std::sin(a))));
        EXPECT_FALSE(isBlack(page, cx + int(r * std::cos(a)), cy + int(r * std::sin(a))));
        // The corners are white, and the bar is all there.
        for (const QPoint corner : {QPoint(0, 0), QPoint(page.width() - 1, page.height() - 1)})
            EXPECT_FALSE(isBlack(page, corner.x(), corner.y()));
        // At 1 bit a pixel is either black or white, so the bar's 1500 black pixels can be
        // compared directly, within 10 percent. Blended edge pixels at the other depths would not
        // count as pure black.
        if (bits == 1) {
            EXPECT_NEAR(double(blackCount(page)) / before, 1.0, 0.1);
        }
    }
}

TEST(ImageOps, MirrorAndNegate)
{
    for (const int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        const PixImage original = asymmetric(bits);
        PixImage page = original;
        ASSERT_TRUE(ImageOps::mirror(page));
        // This flips left and right and leaves the rows where they are, so a top-to-bottom flip
        // would fail on the L in the top-left corner.
        EXPECT_EQ(pixels(page), pixels(original).mirrored(true, false));
        // Starts again from the original; otherwise negate would be judged on the mirrored page.
        page = original;
        ASSERT_TRUE(ImageOps::negate(page));
        QImage inverted = pixels(original);
        inverted.invertPixels();
        EXPECT_EQ(pixels(page), inverted);
    }
}

TEST(ImageOps, CropIsClippedToThePage)
{
    const PixImage original = asymmetric(24); // 7 x 5
    const struct
    {
        QRect rect;
        bool ok;
        // For a refused crop this is the whole page, so the same comparison below also proves that
        // a failure leaves the page untouched. For (-5, -5) with size 8 x 7, columns -5 to 2 and
        // rows -5 to 1 are asked for, and 3 x 2 pixels remain.
        QRect kept; // the part of the original left
    } cases[] = {
        {QRect(1, 1, 3, 2), true, QRect(1, 1, 3, 2)},     {QRect(-5, -5, 8, 7), true, QRect(0, 0, 3, 2)},
        {QRect(5, 3, 100, 100), true, QRect(5, 3, 2, 2)}, {QRect(-1, -1, 20, 20), true, QRect(0, 0, 7, 5)},
        {QRect(7, 0, 5, 5), false, QRect(0, 0, 7, 5)},    {QRect(2, 2, 0, 3), false, QRect(0, 0, 7, 5)},
        {QRect(-9, -9, 5, 5), false, QRect(0, 0, 7, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1,%2 %3x%4")
                         .arg(c.rect.x())
                         .arg(c.rect.y())
                         .arg(c.rect.width())
                         .arg(c.rect.height())
                         .toStdString());
        PixImage page = original;
        EXPECT_EQ(ImageOps::crop(page, c.rect), c.ok);
        EXPECT_EQ(pixels(page), pixels(original).copy(c.kept));
        EXPECT_DOUBLE_EQ(page.xResolution(), kDpi);
    }
}

TEST(ImageOps, ResizeGivesExactlyTheSizeAsked)
{
    const struct
    {
        // The sizes need not keep the proportions: 1000 x 31 stretches the width 2.5 times while
        // cutting the height to about a tenth.
        int width, height;
    } sizes[] = {{123, 77}, {401, 299}, {1000, 31}, {1, 1}, {650, 433}};
    for (const int bits : {1, 8, 24}) {
        const PixImage original = textPage(400, 300, bits);
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + ", " +
                         std::to_string(bits));
            PixImage page = original;
            ASSERT_TRUE(ImageOps::resize(page, s.width, s.height));
            EXPECT_EQ(page.width(), s.width);
            EXPECT_EQ(page.height(), s.height);
            EXPECT_EQ(page.bitsPerPixel(), bits);
            EXPECT_DOUBLE_EQ(page.xResolution(), kDpi);
        }
    }
}

TEST(ImageOps, BilevelResizeKeepsTheInk)
{
    // Strokes neither grow bolder nor break up: the black area follows the scale.
    const PixImage original = textPage(400, 300);
    const qint64 ink = blackCount(original);
    const struct
    {
        double scale;
        double tolerance;
    } cases[] = {{2, 0.03}, {1.5, 0.03}, {3, 0.03}, {2.5, 0.03}, {0.5, 0.3}, {0.8, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        PixImage page = original;
        ASSERT_TRUE(ImageOps::resize(page, qRound(400 * c.scale), qRound(300 * c.scale)));
        // Area grows with the square of the scale, so at 1.5 the ink should be 2.25 times as much.
        // Shrinking gets a wider margin, because a thin stroke gains or loses a large share of its
        // area with a single pixel.
        EXPECT_NEAR(double(blackCount(page)) / (ink * c.scale * c.scale), 1.0, c.tolerance);
    }
}

TEST(ImageOps, HugeOrEmptySizesAreRefused)
{
    const struct
    {
        // The large sizes probe separate limits. 65537 x 10 is a small area, so the side alone
        // must be refused. 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic,
        // and 40000 x 40000 is 1.6 billion, which still fits an int but is too much.
        int width, height;
    } sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {100000, 100000}, {65537, 10}, {65536, 65536}, {40000, 40000}};
    for (const int bits : {1, 8, 24}) {
        const PixImage original = textPage(100, 80, bits);
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + ", " +
                         std::to_string(bits));
            PixImage page = original;
            EXPECT_FALSE(ImageOps::resize(page, s.width, s.height));
            EXPECT_EQ(pixels(page), pixels(original));
        }
    }
    // A resolution that would need a giant page.
    PixImage page = textPage(1000, 1000);
    // Going from 1 to 300 dots per inch would ask for 300000 x 300000 pixels. The refusal must
    // leave the page at its old size.
    page.setResolution(1, 1);
    EXPECT_FALSE(ImageOps::lowResolutionEnhancement(page));
    EXPECT_EQ(page.width(), 1000);
}

TEST(ImageOps, CountColourCountsExactly)
{
    QImage image = canvas(50, 40);
    {
        // The inner block destroys the painter before the image is converted below.
        QPainter painter(&image);
        painter.fillRect(0, 0, 10, 10, Qt::black);            // 100
        painter.fillRect(20, 0, 5, 4, QColor(100, 100, 100)); // 20
        painter.fillRect(30, 30, 3, 7, QColor(120, 0, 0));    // 21
        painter.fillRect(40, 30, 2, 2, QColor(121, 0, 0));    // 4
    }
    // The marks do not overlap, so 100 + 20 + 21 + 4 = 145 pixels are not white and 1855 of the
    // 2000 are. The two dark reds differ by a single step, which shows that a count takes no near
    // matches.
    const qint64 all = 50 * 40;
    const struct
    {
        int bits;
        QColor colour;
        qint64 count;
    } cases[] = {
        {24, kBlack, 100},
        {24, QColor(100, 100, 100), 20},
        {24, QColor(120, 0, 0), 21},
        {24, QColor(121, 0, 0), 4},
        {24, kWhite, all - 145},
        {24, QColor(0, 0, 1), 0},
        {8, kBlack, 100},
        {8, QColor(100, 100, 100), 20},
        {8, QColor(100, 0, 0), 0}, // grey pages hold no colour
        {8, kWhite, all - 145},
        {1, kBlack, 145}, // dark grey and dark red fall to black
        {1, kWhite, all - 145},
        {1, QColor(100, 100, 100), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + c.colour.name().toStdString());
        EXPECT_EQ(ImageOps::countColour(page(image, c.bits), c.colour), c.count);
    }
}

TEST(ImageOps, ColourRangeRecoloursOnlyTheRange)
{
    QImage image = canvas(40, 30);
    {
        QPainter painter(&image);
        painter.fillRect(0, 0, 10, 10, QColor(250, 10, 10));  // in range
        painter.fillRect(10, 0, 10, 10, QColor(200, 10, 10)); // red too low
        painter.fillRect(20, 0, 10, 10, QColor(250, 30, 10)); // green too high
        painter.fillRect(30, 0, 5, 5, QColor(240, 0, 20));    // on the limits
    }
    PixImage rgb = page(image, 24);
    // The limits are tested channel by channel and include their end values. (240, 0, 20) sits on
    // the lower limit for red and green and the upper one for blue, so its 25 pixels join the 100
    // of the first block.
    ASSERT_TRUE(ImageOps::colourRange(rgb, QColor(240, 0, 0), QColor(255, 20, 20), Qt::blue));
    EXPECT_EQ(ImageOps::countColour(rgb, Qt::blue), 125);
    EXPECT_EQ(ImageOps::countColour(rgb, QColor(200, 10, 10)), 100);
    EXPECT_EQ(ImageOps::countColour(rgb, QColor(250, 30, 10)), 100);

    PixImage grey = page(image, 8);
    const qint64 whites = ImageOps::countColour(grey, kWhite);
    ASSERT_TRUE(ImageOps::colourRange(grey, QColor(230, 230, 230), kWhite, QColor(20, 20, 20)));
    // Equal counts work here because none of the red marks becomes a grey of 230 or more, or a
    // grey of exactly 20.
    EXPECT_EQ(ImageOps::countColour(grey, QColor(20, 20, 20)), whites);
    EXPECT_EQ(ImageOps::countColour(grey, kWhite), 0);

    // 1 bit: white in the range becomes black; black outside it stays.
    PixImage bits = textPage(100, 80);
    ASSERT_TRUE(ImageOps::colourRange(bits, QColor(200, 200, 200), kWhite, kBlack));
    EXPECT_EQ(blackCount(bits), 100 * 80);
    // By now the page is entirely black, so nothing lies in the range. That still counts as
    // success, and the black stays.
    ASSERT_TRUE(ImageOps::colourRange(bits, QColor(200, 200, 200), kWhite, kWhite));
    EXPECT_EQ(blackCount(bits), 100 * 80);
}

TEST(ImageOps, FillIsClippedToThePage)
{
    for (const int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        PixImage page = PixImage::blank(30, 20, bits, Qt::white);
        EXPECT_TRUE(ImageOps::fill(page, QRect(-5, -5, 10, 10), Qt::black));
        EXPECT_TRUE(ImageOps::fill(page, QRect(28, 15, 10, 10), Qt::black));
        // The first area keeps 5 x 5 pixels in the top-left corner, the second columns 28 and 29
        // in rows 15 to 19, which makes 25 + 10.
        EXPECT_EQ(blackCount(page), 25 + 10);
        // Column 30 is one past the last, so nothing of the area is on the page. Unlike a partly
        // clipped fill, this returns false.
        EXPECT_FALSE(ImageOps::fill(page, QRect(30, 0, 5, 5), Qt::black));
        EXPECT_EQ(blackCount(page), 35);
    }
}

TEST(ImageOps, PastePutsTheSourceAtTheAreaClipped)
{
    // Source: 20 x 10, white with a black pixel at (0, 0) and a dark red block at its right.
    QImage sourceImage = canvas(20, 10);
    {
        QPainter painter(&sourceImage);
        painter.fillRect(0, 0, 1, 1, Qt::black);
        painter.fillRect(15, 0, 5, 10, QColor(120, 0, 0));
    }
    const PixImage source = page(sourceImage, 24);
    const struct
    {
        // Its top-left corner says where the source's (0, 0) goes; its size only cuts the source
        // and never scales it. An area of 5 x 5 therefore takes source columns 0 to 4 and misses
        // the red block, which starts at column 15.
        QRect area;
        qint64 black; // on the 1-bit target, black before: none
        QPoint firstBlack;
    } cases[] = {
        {QRect(10, 10, 20, 10), 1 + 50, QPoint(10, 10)},
        {QRect(10, 10, 5, 5), 1, QPoint(10, 10)},      // the area clips the source
        {QRect(95, 5, 20, 10), 1, QPoint(95, 5)},      // the page clips it (100 wide): the block is off
        {QRect(-15, 0, 20, 10), 5 * 10, QPoint(0, 0)}, // from the left: only the block is on the page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.x());
        PixImage target = PixImage::blank(100, 50, 1, Qt::white);
        ASSERT_TRUE(ImageOps::paste(target, c.area, source));
        EXPECT_EQ(target.bitsPerPixel(), 1);
        // The dark red block turns black on the 1-bit target. With the area at x = -15, source
        // columns 15 to 19 land on columns 0 to 4, giving 5 x 10 black pixels without the single
        // black one.
        EXPECT_EQ(blackCount(target), c.black);
        EXPECT_TRUE(isBlack(target, c.firstBlack.x(), c.firstBlack.y()));
    }
    PixImage target = PixImage::blank(100, 50, 1, Qt::white);
    EXPECT_FALSE(ImageOps::paste(target, QRect(100, 0, 20, 10), source));

    // A white canvas over a border strip of a grey page.
    PixImage grey = PixImage::blank(60, 40, 8, Qt::black);
    // The source may have fewer bits than the target: its white arrives as full white, 60 x 10 =
    // 600 pixels, and the page stays at 8 bits.
    ASSERT_TRUE(ImageOps::paste(grey, QRect(0, 30, 60, 10), PixImage::blank(60, 10, 1, Qt::white)));
    EXPECT_EQ(ImageOps::countColour(grey, kWhite), 600);
    EXPECT_EQ(grey.bitsPerPixel(), 8);
}

TEST(ImageOps, ConvertTo1BitThresholdsOrDithers)
{
    QImage image = canvas(100, 60);
    {
        QPainter painter(&image);
        painter.fillRect(0, 0, 20, 20, QColor(100, 0, 0));       // dark red: black
        painter.fillRect(20, 0, 20, 20, QColor(255, 255, 200));  // pale yellow: white
        painter.fillRect(0, 30, 100, 30, QColor(128, 128, 128)); // mid grey
    }
    PixImage thresholded = page(image, 24);
    // Mode 3 cuts at a fixed threshold and mode 4, used further down, dithers.
    ASSERT_TRUE(ImageOps::convertTo1Bit(thresholded, 3));
    EXPECT_EQ(thresholded.bitsPerPixel(), 1);
    EXPECT_DOUBLE_EQ(thresholded.xResolution(), kDpi);
    EXPECT_TRUE(isBlack(thresholded, 5, 5));
    EXPECT_FALSE(isBlack(thresholded, 25, 5));
    PixImage band = thresholded;
    ASSERT_TRUE(ImageOps::crop(band, QRect(0, 30, 100, 30)));
    const qint64 solid = blackCount(band);
    // 128 lies in the middle of the scale, so either side of the threshold is accepted, but the
    // 100 x 30 band must not be mixed.
    EXPECT_TRUE(solid == 0 || solid == 3000) << "a threshold makes an even grey all one colour";

    PixImage dithered = page(image, 24);
    ASSERT_TRUE(ImageOps::convertTo1Bit(dithered, 4));
    EXPECT_EQ(dithered.bitsPerPixel(), 1);
    ASSERT_TRUE(ImageOps::crop(dithered, QRect(0, 30, 100, 30)));
    // Dithering renders the mid grey as a mix, so about half of the 3000 pixels should be black.
    EXPECT_NEAR(double(blackCount(dithered)) / 3000, 0.5, 0.1);

    PixImage bilevel = textPage(100, 100);
    const QImage before = pixels(bilevel);
    // A page that already has 1 bit passes through unchanged and still reports success, even in
    // the dithering mode.
    EXPECT_TRUE(ImageOps::convertTo1Bit(bilevel, 4));
    EXPECT_EQ(pixels(bilevel), before);
}

// A 1-bit page with specks of several sizes, a 5 x 5 block and a block with a pinhole.
struct SpeckPage
{
    PixImage page;
    SpeckPage()
    {
        QImage image = canvas(120, 60);
        QPainter painter(&image);
        painter.fillRect(10, 10, 1, 1, Qt::black); // single pixel
        painter.fillRect(20, 10, 2, 1, Qt::black); // 2 x 1
        painter.fillRect(30, 10, 2, 2, Qt::black); // 2 x 2
        painter.fillRect(40, 10, 3, 3, Qt::black); // 3 x 3
        painter.fillRect(50, 10, 5, 5, Qt::black); // 5 x 5 block
        painter.fillRect(70, 10, 9, 9, Qt::black); // block with a pinhole
        painter.fillRect(74, 14, 1, 1, Qt::white);
        painter.fillRect(90, 10, 9, 9, Qt::black); // block with a 2 x 1 hole
        painter.fillRect(94, 14, 2, 1, Qt::white);
        painter.end();
        // Inside the struct the member hides the function of the same name, hence the qualifier.
        page = TestPages::page(image, 1);
    }
};

TEST(ImageOps, DespeckleRemovesSpecksUpToItsSize)
{
    const struct
    {
        // The speck size also bounds the width and height removed: size 2 takes away the 2 x 1 and
        // 2 x 2 specks but leaves the 3 x 3 one.
        int size;
        bool single, twoByOne, twoByTwo, threeByThree;
    } cases[] = {
        {1, false, true, true, true},
        {2, false, false, false, true},
        {3, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        PixImage page = SpeckPage().page;
        ASSERT_TRUE(ImageOps::despeckle(page, c.size));
        EXPECT_EQ(page.bitsPerPixel(), 1);
        EXPECT_EQ(isBlack(page, 10, 10), c.single);
        EXPECT_EQ(isBlack(page, 21, 10), c.twoByOne);
        EXPECT_EQ(isBlack(page, 31, 11), c.twoByTwo);
        EXPECT_EQ(isBlack(page, 41, 11), c.threeByThree);
        PixImage block = page;
        ASSERT_TRUE(ImageOps::crop(block, QRect(50, 10, 5, 5)));
        EXPECT_EQ(blackCount(block), 25) << "the 5 x 5 block stays whole";
        // Holes do not follow the size: the one-pixel hole is filled even at size 1, while the 2 x
        // 1 hole survives even at size 3.
        EXPECT_TRUE(isBlack(page, 74, 14)) << "the pinhole is filled";
        EXPECT_FALSE(isBlack(page, 94, 14)) << "a larger hole stays";
    }
    PixImage page = SpeckPage().page;
    // Sizes 0 and 33 fall outside the accepted range and are refused.
    EXPECT_FALSE(ImageOps::despeckle(page, 0));
    EXPECT_FALSE(ImageOps::despeckle(page, 33));
}

TEST(ImageOps, DespeckleOnGreyUsesAMedian)
{
    for (const int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        PixImage page = TestPages::page(canvas(120, 60), bits);
        ASSERT_TRUE(ImageOps::fill(page, QRect(10, 10, 1, 1), Qt::black));
        ASSERT_TRUE(ImageOps::fill(page, QRect(40, 10, 3, 3), Qt::black));
        ASSERT_TRUE(ImageOps::fill(page, QRect(70, 10, 9, 9), Qt::black));
        PixImage fine = page;
        // A median takes the middle value of a neighbourhood, so a mark covering less than half of
        // it disappears. In a 3 x 3 neighbourhood, for example, a lone black pixel is 1 value of
        // 9, whereas the centre of a 3 x 3 mark sees nothing but black.
        ASSERT_TRUE(ImageOps::despeckle(fine, 1));
        EXPECT_FALSE(isBlack(fine, 10, 10));
        EXPECT_TRUE(isBlack(fine, 41, 11));
        ASSERT_TRUE(ImageOps::despeckle(page, 3));
        EXPECT_FALSE(isBlack(page, 41, 11));
        EXPECT_TRUE(isBlack(page, 74, 14));
    }
}

TEST(ImageOps, ThickenAndThinByOnePixel)
{
    for (const int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        PixImage page = PixImage::blank(30, 30, bits, Qt::white);
        ASSERT_TRUE(ImageOps::fill(page, QRect(10, 10, 5, 5), Qt::black));
        PixImage thick = page;
        ASSERT_TRUE(ImageOps::thicken(thick));
        // One pixel is added on each side, corners included: 7 x 7 = 49. Growing only across and
        // down would give 45 and leave (9, 9) white.
        EXPECT_EQ(blackCount(thick), 49);
        EXPECT_TRUE(isBlack(thick, 9, 9));
        PixImage thinned = page;
        ASSERT_TRUE(ImageOps::thin(thinned));
        // One pixel is lost on each side, which leaves the 3 x 3 core from (11, 11) to (13, 13).
        EXPECT_EQ(blackCount(thinned), 9);
        EXPECT_TRUE(isBlack(thinned, 11, 11));
    }
}

// 400 x 300: a black frame 20 pixels wide, white margins, text in (100, 80)-(299, 219),
// and a speck in the white margin. The frame's top edge may reach only part of the way
// across (topShare percent, plus the right edge's 20 pixels).
QImage framedCanvas(int topShare = 100)
{
    QImage image = canvas(400, 300);
    QPainter painter(&image);
    // With a topShare of 70 this paints 280 pixels; the right edge adds 20 more, so 300 of the 400
    // pixels in the top rows are dark, or 75 percent.
    painter.fillRect(0, 0, 400 * topShare / 100, 20, Qt::black);
    painter.fillRect(0, 280, 400, 20, Qt::black);
    painter.fillRect(0, 0, 20, 300, Qt::black);
    painter.fillRect(380, 0, 20, 300, Qt::black);
    // Lies outside the text area, so a crop of the white margins ends at the text only if it
    // ignores this speck.
    painter.fillRect(60, 50, 2, 2, Qt::black);
    // An image can have just one active painter, so this one is finished before paintText draws on
    // the same image.
    painter.end();
    paintText(image, QRect(100, 80, 200, 140));
    return image;
}

// The bounding box of the black pixels of a canvas.
QRect inkBounds(const QImage& image, const QRect& within)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. If no pixel
    // is darker than mid grey it stays empty, which the caller must check.
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ImageOps, AutoBorderCropRemovesFramesAndMargins)
{
    const QImage framed = framedCanvas();
    // The search is confined to the text area, as the frame and the speck would otherwise widen
    // the box.
    const QRect text = inkBounds(framed, QRect(100, 80, 200, 140));
    ASSERT_FALSE(text.isEmpty());
    const QRect inside(20, 20, 360, 260);
    const QRect whole(0, 0, 400, 300);
    const struct
    {
        const char* name;
        QImage image;
        // The share of dark pixels an edge row or column needs to count as black border. A top
        // edge that is 75 percent dark goes at 0.7 and stays at 0.8, where the kept area begins at
        // row 0.
        double tolerance;
        // 0 removes white margins, 1 black borders and 2 both. Mode 0 on the framed page finds
        // black at the very edge and so removes nothing.
        int mode;
        QRect kept;
    } cases[] = {
        {"both", framed, 0.7, 2, text},
        {"both, tolerance 0.8", framed, 0.8, 2, text},
        {"black only", framed, 0.7, 1, inside},
        {"white only stops at the frame", framed, 0.7, 0, whole},
        {"white only on a page without frame", framed.copy(inside), 0.7, 0, text.translated(-20, -20)},
        {"top edge 75% dark, tolerance 0.7", framedCanvas(70), 0.7, 1, inside},
        {"top edge 75% dark, tolerance 0.8", framedCanvas(70), 0.8, 1, QRect(20, 0, 360, 280)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int bits : {1, 8, 24}) {
            SCOPED_TRACE(bits);
            PixImage page = TestPages::page(c.image, bits);
            ASSERT_TRUE(ImageOps::autoBorderCrop(page, c.tolerance, c.mode));
            EXPECT_EQ(page.bitsPerPixel(), bits);
            EXPECT_EQ(QSize(page.width(), page.height()), c.kept.size());
            // The canvas is cropped first and converted afterwards, so this relies on the
            // conversion giving a pixel the same result wherever it stands.
            EXPECT_EQ(pixels(page), pixels(TestPages::page(c.image.copy(c.kept), bits)));
        }
    }
}

TEST(ImageOps, AutoBorderCropLeavesBlankPagesAlone)
{
    for (const QColor colour : {kWhite, kBlack}) {
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE(colour.name().toStdString() + " mode " + std::to_string(mode));
            PixImage page = PixImage::blank(200, 100, 1, colour);
            // On a page of one colour the whole area looks like border. Cropping it all away would
            // leave nothing, so the page keeps its size and the call still succeeds.
            EXPECT_TRUE(ImageOps::autoBorderCrop(page, 0.7, mode));
            EXPECT_EQ(page.width(), 200);
            EXPECT_EQ(page.height(), 100);
        }
    }
    PixImage page = textPage(100, 100);
    // A tolerance of 0 or above 1 and a mode other than 0 to 2 are refused, with the page left as
    // it was.
    EXPECT_FALSE(ImageOps::autoBorderCrop(page, 0, 2));
    EXPECT_FALSE(ImageOps::autoBorderCrop(page, 1.5, 2));
    EXPECT_FALSE(ImageOps::autoBorderCrop(page, 0.7, 3));
    EXPECT_EQ(page.width(), 100);
}

TEST(ImageOps, DeskewStraightensAPageTurnedByAKnownAngle)
{
    const struct
    {
        int bits;
        double degrees;
    } cases[] = {{1, 3.0}, {1, -2.0}, {1, 5.5}, {1, -6.5}, {1, 0.7}, {8, 4.0}, {24, -3.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees, " + std::to_string(c.bits) + " bits");
        PixImage page = textPage(900, 1100, c.bits);
        ASSERT_TRUE(ImageOps::rotate(page, c.degrees));
        const QSize size(page.width(), page.height());
        // A value that no correction could give, so a deskew that failed to report its angle would
        // be noticed.
        double applied = 99;
        ASSERT_TRUE(ImageOps::deskew(page, 0, &applied));
        // The angle reported is the correction, not the skew, and has the same direction as in
        // rotate: a page turned by 3 degrees reports about -3.
        EXPECT_NEAR(applied, -c.degrees, 0.2);
        // Unlike rotate, deskew does not grow the canvas, so the size is the one the page had
        // after the first turn.
        EXPECT_EQ(QSize(page.width(), page.height()), size);
        EXPECT_EQ(page.bitsPerPixel(), c.bits);
        EXPECT_FALSE(isBlack(page, 0, 0)) << "corners come in white";
        // Measured again, it is straight.
        double again = 99;
        ASSERT_TRUE(ImageOps::deskew(page, 0, &again));
        EXPECT_NEAR(again, 0, 0.2);
    }
}

TEST(ImageOps, DeskewLevelsARuledLineWhicheverWayThePageLeans)
{
    // Text with a ruled line below it: after turning and deskewing, the line's two ends
    // stand at the same height (a turn the wrong way would double the slope).
    const auto lineRow = [](const PixImage& page, int x, int fromY, int toY) {
        // Gives the mean row of the black pixels in one column, so a line in rows 1000 to 1002
        // gives 1001 whatever its thickness. The range is clipped to the page, and -1 means that
        // no black was found.
        int sum = 0, count = 0;
        for (int y = std::max(fromY, 0); y < std::min(toY, page.height()); ++y)
            if (isBlack(page, x, y)) sum += y, ++count;
        return count ? double(sum) / count : -1.0;
    };
    const struct
    {
        int bits;
        double degrees;
    } cases[] = {{1, 3.0}, {1, -2.0}, {1, 0.7}, {8, 4.0}, {24, -3.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees, " + std::to_string(c.bits) + " bits");
        QImage image = canvas(900, 1100);
        paintText(image, QRect(40, 40, 820, 880));
        QPainter(&image).fillRect(100, 1000, 700, 3, Qt::black);
        PixImage page = TestPages::page(image, c.bits);
        ASSERT_TRUE(ImageOps::rotate(page, c.degrees));
        // The turn grows the canvas evenly around the centre, so this shift maps old coordinates
        // to new ones. At 3 degrees it is about 28 across and 22 down. The rows searched, 965 to
        // 1049 of the original, surround the line at 1000 and stay below the text, which ends
        // before 920.
        const int dx = (page.width() - 900) / 2, dy = (page.height() - 1100) / 2;
        ASSERT_TRUE(ImageOps::deskew(page, 0));
        const double left = lineRow(page, dx + 200, dy + 965, dy + 1050);
        const double right = lineRow(page, dx + 700, dy + 965, dy + 1050);
        ASSERT_GE(left, 0);
        ASSERT_GE(right, 0);
        // The probes are 500 columns apart, so 3 rows correspond to about 0.34 degrees. Left
        // uncorrected, even the 0.7 degree case would differ by about 6 rows.
        EXPECT_NEAR(left, right, 3);
    }
}

TEST(ImageOps, DeskewOfAFaxPageMeasuresOnSquarePixels)
{
    // Turned by 3 degrees at 200 x 200 dpi, then sent at 200 x 100 dpi.
    PixImage page = textPage(900, 1100);
    ASSERT_TRUE(ImageOps::rotate(page, 3.0));
    // Halving the height also halves the slope: 3 degrees look like about 1.5 when pixels are
    // taken as square. Reporting -3 therefore requires the two resolutions to be taken into
    // account.
    ASSERT_TRUE(ImageOps::resize(page, page.width(), page.height() / 2));
    // Has to follow the resize, which keeps the old resolution and would leave the page marked as
    // having square pixels.
    page.setResolution(200, 100);
    const QSize size(page.width(), page.height());
    double applied = 0;
    ASSERT_TRUE(ImageOps::deskew(page, 1, &applied));
    EXPECT_NEAR(applied, -3.0, 0.3);
    EXPECT_EQ(QSize(page.width(), page.height()), size);
    EXPECT_EQ(page.bitsPerPixel(), 1);
    EXPECT_DOUBLE_EQ(page.yResolution(), 100);
}

TEST(ImageOps, DeskewLeavesPagesWithoutTextAlone)
{
    PixImage dot = PixImage::blank(600, 800, 1, Qt::white);
    ASSERT_TRUE(ImageOps::fill(dot, QRect(300, 400, 3, 3), Qt::black));
    // Copied by value, since deskew needs a page it can change and the elements of the list are
    // const.
    for (PixImage page :
         {PixImage::blank(600, 800, 1, Qt::white), PixImage::blank(600, 800, 24, Qt::white), dot}) {
        const QImage before = pixels(page);
        double applied = 99;
        EXPECT_TRUE(ImageOps::deskew(page, 0, &applied));
        // Exactly 0, not merely close: finding nothing to measure counts as success, and the
        // pixels must not be resampled.
        EXPECT_EQ(applied, 0);
        EXPECT_EQ(pixels(page), before);
    }
    PixImage page = textPage(100, 100);
    EXPECT_FALSE(ImageOps::deskew(page, 2));
}

TEST(ImageOps, LowResolutionEnhancementScalesTo300Dpi)
{
    const struct
    {
        double x, y;
        // As in TIFF, 2 means per inch and 3 per centimetre: 78.74 per centimetre times 2.54 is
        // 200 per inch, so that case scales like the first.
        int unit;
        // Each direction has its own factor: at 204 x 98 the width becomes 400 * 300 / 204 = 588
        // and the height 300 * 300 / 98 = 918, which also makes the pixels square. Pages at 300 or
        // more, a hair below it, or without a resolution keep their size.
        int width, height; // expected, from 400 x 300
        double dpi;        // the resolution afterwards
    } cases[] = {
        {200, 200, 2, 600, 450, 300},     {204, 98, 2, 588, 918, 300},
        {78.74, 78.74, 3, 600, 450, 300}, {300, 300, 2, 400, 300, 300},
        {600, 600, 2, 400, 300, 600},     {299.9994, 299.9994, 2, 400, 300, 299.9994},
        {0, 0, 2, 400, 300, 0},
    };
    for (const int bits : {1, 8, 24}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.y) + ", " + std::to_string(bits));
            PixImage page = textPage(400, 300, bits);
            page.setResolution(c.x, c.y);
            page.setResolutionUnit(c.unit);
            ASSERT_TRUE(ImageOps::lowResolutionEnhancement(page));
            EXPECT_EQ(page.width(), c.width);
            EXPECT_EQ(page.height(), c.height);
            EXPECT_EQ(page.bitsPerPixel(), bits);
            // A width other than 400 marks the cases that were scaled. Those must end at 300 per
            // inch in both directions, even when they came in per centimetre.
            if (c.width != 400) {
                EXPECT_DOUBLE_EQ(page.xResolution(), 300);
                EXPECT_DOUBLE_EQ(page.yResolution(), 300);
                EXPECT_EQ(page.resolutionUnit(), 2);
            } else {
                EXPECT_DOUBLE_EQ(page.xResolution(), c.dpi);
            }
        }
    }
}

} // namespace
