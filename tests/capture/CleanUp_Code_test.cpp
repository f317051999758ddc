/*
 * Draws synthetic pages in memory, runs the clean-up steps on them and checks pixels, sizes and
 * angles against values worked out separately. A test goes either through CleanPage, with the
 * wanted steps switched on in a CleanUpSettings, or straight to one step such as CropBorder or
 * OrientByOCR. Both ways change the page in place, so a test that needs the untouched page later
 * copies it first. What a step learns on one page reaches the next through CleanUpState, so the
 * tests about runs of pages pass one state along in page order. Expected pages are compared as RGB
 * pixels, which makes the depth of the page irrelevant.
 */
#include "capture/CleanUp_Code.h"
#include "platform/imaging/ImageOps.h"
#include "support/LoggedTest.h"
#include "support/TestPages.h"

#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace CleanUp_Code;

namespace {

// A text page of 1700 x 2200 pixels (letter size at 200 dpi) as an RGB canvas.
QImage cleanUpChainCanvas()
{
    // The text keeps 150 pixels clear of each edge so that turning does not push it off the page.
    // At 3 degrees a corner of the text area, 700 across and 950 down from the centre, moves to
    // about 749 and 985, still inside the half page of 850 by 1100.
    QImage canvas = TestPages::canvas(1700, 2200);
    TestPages::paintText(canvas, QRect(150, 150, 1400, 1900));
    return canvas;
}

// The canvas turned anticlockwise by degrees about its centre by QPainter (not by the
// library under test), white around it, as a 1-bit page.
PixImage cleanUpChainTurned(const QImage& canvas, double degrees)
{
    QImage turned = TestPages::canvas(canvas.width(), canvas.height());
    QPainter painter(&turned);
    // QPainter applies the last call to the coordinates first, so these three lines read from the
    // bottom up: move the centre to the origin, turn, move it back. In another order the page
    // would swing about its top left corner.
    painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    painter.rotate(-degrees); // QPainter turns clockwise on screen for positive angles
    painter.translate(-canvas.width() / 2.0, -canvas.height() / 2.0);
    painter.drawImage(0, 0, canvas);
    // Painting has to be finished before the picture is read for the conversion to 1 bit.
    painter.end();
    return TestPages::page(turned, 1);
}

// The skew of the page's text lines in degrees (anticlockwise positive), measured by
// projection profiles: the angle whose row sums of black pixels along lines of that
// slope are the most peaked (largest sum of squares), searched in steps of 0.01 degree.
double cleanUpChainProfileSkew(const PixImage& page, double range = 3.5)
{
    // One byte per pixel lets the loop below test row[x] directly, whatever depth the page has.
    const QImage image = page.toQImage().convertToFormat(QImage::Format_Grayscale8);
    // The black pixels of every second column, column by column: along a column x * slope
    // is the same for each pixel, so a pixel's line is its row plus the column's offset.
    std::vector<std::pair<int, std::vector<int>>> columns;
    for (int x = 0; x < image.width(); x += 2)
        columns.emplace_back(x, std::vector<int>());
    // Rows are visited from the top, so each column's list of y values is ascending. The score
    // below relies on that when it takes front() and back() as the smallest and largest. Only even
    // x are stored, hence the index x / 2.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); x += 2)
            if (row[x] < 128) columns[x / 2].second.push_back(y);
    }
    // Nearly the same number of pixels is shared out at each angle, so the sum of squares grows as
    // they gather in fewer rows. Ten pixels in one row score 100, the same ten spread over two
    // rows score 50.
    const auto score = [&](double degrees) {
        // A line turned anticlockwise by degrees rises to the right: y falls as x grows.
        const double slope = std::tan(degrees * std::numbers::pi / 180.0);
        // Offsets can be negative, so they are shifted by half a height into an array of two
        // heights. For 1700 x 2200 pixels at 3.5 degrees the offset reaches about 104, and with
        // the shift of 1100 the rows used run from about 996 to 3303 of 4401.
        std::vector<int> rows(image.height() * 2 + 1, 0);
        const int shift = image.height() / 2;
        const int last = static_cast<int>(rows.size()) - 1;
        for (const auto& [x, ys] : columns) {
            if (ys.empty()) continue;
            const int offset = static_cast<int>(std::lround(x * slope)) + shift;
            // If the first and last pixel of a column land inside the array, so do those between
            // them, and the inner loop needs no test of its own. Other columns are tested pixel by
            // pixel, and what falls outside is not counted.
            if (offset + ys.front() >= 0 && offset + ys.back() <= last) {
                for (const int y : ys)
                    ++rows[y + offset];
            } else {
                for (const int y : ys)
                    if (y + offset >= 0 && y + offset <= last) ++rows[y + offset];
            }
        }
        double sum = 0;
        for (int r : rows)
            sum += double(r) * r;
        return sum;
    };
    const auto best = [&](double from, double to, double stepSize) {
        double bestAngle = from, bestScore = -1;
        // The small allowance keeps the last angle in the search although repeated adding of
        // stepSize rounds. The strict comparison below keeps the lowest angle when several score
        // the same.
        for (double a = from; a <= to + 1e-9; a += stepSize) {
            const double s = score(a);
            if (s > bestScore) bestScore = s, bestAngle = a;
        }
        return bestAngle;
    };
    // Searching coarsely and then finely takes 71 and 21 scores for the default range, where steps
    // of 0.01 throughout would take 701. The fine pass may go 0.1 degree past the range.
    const double coarse = best(-range, range, 0.1);
    return best(coarse - 0.1, coarse + 0.1, 0.01);
}

QByteArray cleanUpChainBytes(const PixImage& page)
{
    const QImage image = TestPages::pixels(page); // RGB32: no padding bits in the rows
    // This constructor copies the bytes, so the result stays valid after the local image is gone.
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

qint64 cleanUpChainBlack(const PixImage& page)
{
    return ImageOps::countColour(page, QColor(Qt::black));
}

} // namespace

// ---- Deskew

class CleanUpChainDeskew : public testing::TestWithParam<double>
{
};

// The profile measure is first tried on the turned page, where the answer is known. If it could
// not see the turn, a reading near zero after the clean-up would prove nothing.
TEST_P(CleanUpChainDeskew, TurnedPageIsStraightenedToWithinATenthOfADegree)
{
    const double skew = GetParam();
    const QImage canvas = cleanUpChainCanvas();
    PixImage page = cleanUpChainTurned(canvas, skew);
    ASSERT_NEAR(cleanUpChainProfileSkew(page), skew, 0.05) << "the measure itself must see the turn";

    CleanUpSettings settings;
    settings.IEDeskew = true;
    CleanUpState state;
    ASSERT_TRUE(CleanPage(page, 1, settings, state, ChainKind::Scan, "Main_Form", "ApplyImageEnhancement"));

    // Straightening must not enlarge the page to hold its turned corners, nor leave a 1-bit page
    // in a deeper format.
    EXPECT_EQ(page.width(), canvas.width());
    EXPECT_EQ(page.height(), canvas.height());
    EXPECT_EQ(page.bitsPerPixel(), 1);
    EXPECT_NEAR(cleanUpChainProfileSkew(page), 0.0, 0.1);
}

// Both directions are covered, from 0.3 up to 3 degrees. The largest stays below the 3.5 degrees
// that the profile search covers, so a page left as it was would still be measured correctly.
INSTANTIATE_TEST_SUITE_P(Angles, CleanUpChainDeskew,
                         testing::Values(0.3, -0.3, 0.5, -0.8, 1.0, -1.5, 2.0, -2.2, 2.7, 3.0, -3.0));

TEST(CleanUpChainDeskewReport, ReportedAngleUndoesTheTurn)
{
    for (double skew : {0.4, -1.2, 2.5}) {
        PixImage page = cleanUpChainTurned(cleanUpChainCanvas(), skew);
        // The start value of 99 is far from each expected answer, so the check fails if DeskewPage
        // does not write the angle. What it reports is the correction and not the skew: a page
        // turned by 0.4 gives about -0.4.
        double angle = 99;
        ASSERT_TRUE(DeskewPage(page, 0, false, &angle));
        EXPECT_NEAR(angle, -skew, 0.1) << skew;
    }
}

// Pages whose skew cannot be told come back exactly as they went in.
struct UnsureCase
{
    const char* name;
    // A plain function pointer is enough because the lambdas in the list below capture nothing.
    QImage (*draw)();
};

class CleanUpChainUnsure : public testing::TestWithParam<UnsureCase>
{
};

// Each page goes once through ImageOps::deskew and once through DeskewPage, both times from a new
// copy of the original. Being unsure counts as success: the call returns true, writes an angle of
// exactly 0 over the 99 and leaves the pixels identical, not merely similar.
TEST_P(CleanUpChainUnsure, PageIsLeftAsItIs)
{
    const PixImage original = TestPages::page(GetParam().draw(), 1);
    for (bool direct : {true, false}) {
        PixImage page = original;
        double angle = 99;
        if (direct)
            ASSERT_TRUE(ImageOps::deskew(page, ImageOps::NormalPage, &angle));
        else
            ASSERT_TRUE(DeskewPage(page, 0, false, &angle));
        EXPECT_EQ(angle, 0) << (direct ? "deskew" : "chain");
        EXPECT_EQ(cleanUpChainBytes(page), cleanUpChainBytes(original)) << (direct ? "deskew" : "chain");
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, CleanUpChainUnsure,
                         testing::Values(UnsureCase{"Blank", [] { return TestPages::canvas(1700, 2200); }},
                                         UnsureCase{"ScatteredDots",
                                                    [] {
                                                        QImage c = TestPages::canvas(1700, 2200);
                                                        QPainter p(&c);
                                                        // A fixed seed gives the same 40 dots on every run.
                                                        // The unsigned arithmetic wraps at 32 bits, and the
                                                        // shift drops the low bits, which vary least in such
                                                        // a generator. With x from 100 to 1599 and y from
                                                        // 100 to 2099, each dot of 6 pixels lies wholly on
                                                        // the page.
                                                        quint32 s = 7;
                                                        for (int i = 0; i < 40; ++i) {
                                                            s = s * 1103515245u + 12345u;
                                                            const int x = 100 + int((s >> 8) % 1500u);
                                                            s = s * 1103515245u + 12345u;
                                                            const int y = 100 + int((s >> 8) % 2000u);
                                                            p.fillRect(x, y, 6, 6, Qt::black);
                                                        }
                                                        return c;
                                                    }},
                                         UnsureCase{"OneShortTurnedWord",
                                                    [] {
                                                        QImage c = TestPages::canvas(1700, 2200);
                                                        QPainter p(&c);
                                                        p.translate(850, 1100);
                                                        // Two strokes of 20 and 14 pixels stand on a common
                                                        // base line, turned anticlockwise by 2 degrees. The
                                                        // word is only 11 pixels wide, so its base line
                                                        // rises by about 0.4 pixel, too little to tell a
                                                        // skew from.
                                                        p.rotate(-2);
                                                        p.fillRect(0, 0, 3, 20, Qt::black);
                                                        p.fillRect(8, 6, 3, 14, Qt::black);
                                                        return c;
                                                    }},
                                         UnsureCase{"AllBlack",
                                                    [] {
                                                        QImage c = TestPages::canvas(800, 1000);
                                                        c.fill(Qt::black);
                                                        return c;
                                                    }}),
                         [](const testing::TestParamInfo<UnsureCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return std::string(info.param.name);
                         });

// ---- Despeckle

struct SpeckCase
{
    const char* name;
    int speck; // side of the square specks in pixels
    bool oneByOne, threeByThree;
    // True if the filters switched on are expected to remove specks of this size.
    bool gone;
};

class CleanUpChainSpecks : public testing::TestWithParam<SpeckCase>
{
};

TEST_P(CleanUpChainSpecks, SpecksGoAndTextStays)
{
    const SpeckCase& c = GetParam();
    QImage text = TestPages::canvas(1200, 1200);
    TestPages::paintText(text, QRect(100, 100, 1000, 400));
    // The comparison page is made before the specks are painted into the same canvas.
    const PixImage clean = TestPages::page(text, 1);
    {
        // The block ends the painter before the canvas is converted. The specks start at y = 600,
        // well below the text area, which ends at 500. They lie 41 pixels apart across and 37
        // down, so none touches another or a letter and each is judged alone. The start of a row
        // shifts with y % 5: 20 for y = 600, 22 for 637, 24 for 674.
        QPainter p(&text);
        for (int y = 600; y < 1150; y += 37)
            for (int x = 20 + (y % 5); x < 1180; x += 41)
                p.fillRect(x, y, c.speck, c.speck, Qt::black);
    }
    PixImage page = TestPages::page(text, 1);
    ASSERT_GT(cleanUpChainBlack(page), cleanUpChainBlack(clean));

    CleanUpSettings settings;
    settings.IEDespeckle1 = c.oneByOne;
    settings.IEDespeckle3 = c.threeByThree;
    CleanUpState state;
    ASSERT_TRUE(CleanPage(page, 1, settings, state, ChainKind::Import, "Main_Form", "Cleanup_Image"));

    // Removal is checked byte for byte, which also catches a filter that nibbles at the letters.
    // Where the specks are too large for the filter, it is enough that more black is left than the
    // text alone has.
    if (c.gone)
        EXPECT_EQ(cleanUpChainBytes(page), cleanUpChainBytes(clean)) << "only the text is left, untouched";
    else
        EXPECT_GT(cleanUpChainBlack(page), cleanUpChainBlack(clean)) << "specks larger than the filter stay";
}

// The cases pair a speck size with a filter: specks as large as the filter go, specks of 2 x 2 go
// with both filters on, and specks of 3 x 3 survive when only the single pixel filter runs.
INSTANTIATE_TEST_SUITE_P(Cases, CleanUpChainSpecks,
                         testing::Values(SpeckCase{"SinglePixelsByOne", 1, true, false, true},
                                         SpeckCase{"ThreeByThreeByThree", 3, false, true, true},
                                         SpeckCase{"TwoByTwoByBoth", 2, true, true, true},
                                         SpeckCase{"ThreeByThreeByOneStay", 3, true, false, false}),
                         [](const testing::TestParamInfo<SpeckCase>& info) {
                             return std::string(info.param.name);
                         });

// A lone black pixel is just what the filters remove on a 1-bit page. At 8 bits the call still
// returns true, but the pixel has to stay.
TEST(CleanUpChainSpecksDepth, DeeperPagesAreNotDespeckled)
{
    QImage text = TestPages::canvas(400, 400);
    text.setPixel(200, 200, qRgb(0, 0, 0));
    PixImage page = TestPages::page(text, 8);
    const QByteArray before = cleanUpChainBytes(page);
    ASSERT_TRUE(DespecklePage(page, true, true));
    EXPECT_EQ(cleanUpChainBytes(page), before);
}

// ---- Borders

struct BorderCase
{
    const char* name;
    int left, top, right, bottom; // dark band widths
    int bits;
};

class CleanUpChainBorders : public testing::TestWithParam<BorderCase>
{
};

TEST_P(CleanUpChainBorders, DarkEdgesGoWithoutClippingText)
{
    const BorderCase& c = GetParam();
    QImage canvas = TestPages::canvas(1400, 1800);
    // The text begins 150 pixels from the edges, and the widest band below is 60, so white always
    // separates border and text.
    const QRect textArea(150, 150, 1100, 1500);
    TestPages::paintText(canvas, textArea);
    // Counted before the bands are painted, this is the number of black pixels that must remain
    // after the crop.
    const qint64 textBlack = cleanUpChainBlack(TestPages::page(canvas, 1));
    {
        QPainter p(&canvas);
        p.fillRect(0, 0, c.left, canvas.height(), Qt::black);
        p.fillRect(0, 0, canvas.width(), c.top, Qt::black);
        p.fillRect(canvas.width() - c.right, 0, c.right, canvas.height(), Qt::black);
        p.fillRect(0, canvas.height() - c.bottom, canvas.width(), c.bottom, Qt::black);
    }
    PixImage page = TestPages::page(canvas, c.bits);

    CleanUpSettings settings;
    settings.IECropBorder = true;
    settings.IECropBorderPixels = 0;
    CleanUpState state;
    ASSERT_TRUE(CleanPage(page, 1, settings, state, ChainKind::Scan, "Main_Form", "ApplyImageEnhancement"));

    // The count needs a 1-bit page, but the size checks below are for the page as the chain left
    // it, so a copy is converted.
    PixImage bits = page;
    ASSERT_TRUE(ImageOps::convertTo1Bit(bits, 0));
    EXPECT_EQ(cleanUpChainBlack(bits), textBlack) << "every text pixel kept, every border pixel gone";
    // The upper limits make sure the bands are gone, the lower ones that the crop did not eat into
    // the text area. For bands of 30 on all sides the width must lie between 1080 and 1340 and the
    // height between 1460 and 1740.
    EXPECT_LE(page.width(), canvas.width() - c.left - c.right);
    EXPECT_LE(page.height(), canvas.height() - c.top - c.bottom);
    EXPECT_GE(page.width(), textArea.width() - 20);
    EXPECT_GE(page.height(), textArea.height() - 40);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanUpChainBorders,
    testing::Values(BorderCase{"AllEdges", 30, 30, 30, 30, 1}, BorderCase{"LeftOnly", 60, 0, 0, 0, 1},
                    BorderCase{"TopAndRight", 0, 25, 45, 0, 1}, BorderCase{"GreyPage", 40, 20, 40, 20, 8}),
    [](const testing::TestParamInfo<BorderCase>& info) { return std::string(info.param.name); });

// Crop modes other than the automatic one, on a page whose parts are known.
struct CropCase
{
    const char* name;
    int width, height, dpi;
    QRect text;  // area painted with text
    QRect black; // area painted black
    int mode;
    QRect kept; // the part of the page that must remain
};

class CleanUpChainCropModes : public testing::TestWithParam<CropCase>
{
};

TEST_P(CleanUpChainCropModes, KeepsThePartTheModeGives)
{
    const CropCase& c = GetParam();
    QImage canvas = TestPages::canvas(c.width, c.height);
    if (!c.text.isEmpty()) TestPages::paintText(canvas, c.text);
    // The temporary painter ends with this statement, so the canvas is free to be read on the next
    // line. Black is painted after the text and covers it where the two overlap.
    if (!c.black.isEmpty()) QPainter(&canvas).fillRect(c.black, Qt::black);
    PixImage page = TestPages::page(canvas, 1, c.dpi);
    ASSERT_TRUE(CropBorder(page, c.mode, 9990));
    // A wrong size ends the test here. With the right size, the pixels are then compared with the
    // same rectangle cut from the canvas, which shows a crop taken at the wrong place.
    ASSERT_EQ(QSize(page.width(), page.height()), c.kept.size());
    const QImage expected = canvas.copy(c.kept);
    EXPECT_EQ(TestPages::pixels(page), TestPages::pixels(TestPages::page(expected, 1, c.dpi)));
}

// Mode -2 drops a blank half: with text only down to y = 340 of 800, the upper 400 rows are kept.
// Mode -1 drops a black half and a strip beyond it: 450 + 25 = 475 at 300 dpi, 400 - 20 = 380 at
// 240 dpi, a twelfth of an inch both times. A positive mode takes that many pixels off each side,
// so 15 leaves 600 - 30 = 570 by 770. Mode -4 keeps the page whole despite the black band along
// its top.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanUpChainCropModes,
    testing::Values(
        CropCase{"LowerHalfBlankKeepsUpper",
                 600,
                 800,
                 200,
                 QRect(40, 40, 520, 300),
                 {},
                 -2,
                 QRect(0, 0, 600, 400)},
        CropCase{"UpperHalfBlankKeepsLower",
                 600,
                 800,
                 200,
                 QRect(40, 460, 520, 300),
                 {},
                 -2,
                 QRect(0, 400, 600, 400)},
        CropCase{
            "NeitherBlankKeepsWhole", 600, 800, 200, QRect(40, 40, 520, 700), {}, -2, QRect(0, 0, 600, 800)},
        CropCase{"LeftHalfBlackKeepsRightPast25", 900, 600, 300, QRect(500, 40, 360, 500),
                 QRect(0, 0, 450, 600), -1, QRect(475, 0, 425, 600)},
        CropCase{"BottomHalfBlackKeepsTopShortOfMiddle", 600, 800, 240, QRect(40, 40, 520, 300),
                 QRect(0, 400, 600, 400), -1, QRect(0, 0, 600, 380)},
        CropCase{"FixedPixels", 600, 800, 200, QRect(40, 40, 520, 700), {}, 15, QRect(15, 15, 570, 770)},
        CropCase{"MinusFourCropsNothing", 600, 800, 200, QRect(40, 40, 520, 700), QRect(0, 0, 600, 10), -4,
                 QRect(0, 0, 600, 800)}),
    [](const testing::TestParamInfo<CropCase>& info) { return std::string(info.param.name); });

TEST(CleanUpChainErase, BandsAlongEveryEdgeTurnWhite)
{
    QImage canvas = TestPages::canvas(300, 400);
    canvas.fill(Qt::black);
    PixImage page = TestPages::page(canvas, 1);
    ASSERT_TRUE(EraseBorder(page, 12));
    // On a page that starts all black, what is left is 276 x 376 = 103776 pixels. The four probes
    // below then pin the edges of the bands: columns 0 to 11 are white and 12 is black, row 387 is
    // black and 388, which is 400 - 12, is white.
    EXPECT_EQ(cleanUpChainBlack(page), qint64(300 - 24) * (400 - 24));
    EXPECT_FALSE(TestPages::isBlack(page, 11, 200));
    EXPECT_TRUE(TestPages::isBlack(page, 12, 200));
    EXPECT_FALSE(TestPages::isBlack(page, 150, 388));
    EXPECT_TRUE(TestPages::isBlack(page, 150, 387));
}

// ---- Blank pages

struct BlankCase
{
    const char* name;
    int blackPixels; // scattered single black pixels on a 1000 x 1000 page
    bool withText;
    int threshold; // hundredths of a percent
    bool blank;
};

class CleanUpChainBlank : public testing::TestWithParam<BlankCase>
{
};

// The verdict must not depend on depth, so the same canvas is tested at 1, 8 and 24 bits.
TEST_P(CleanUpChainBlank, FoundAtTheJobsThreshold)
{
    const BlankCase& c = GetParam();
    QImage canvas = TestPages::canvas(1000, 1000);
    // The positions repeat only after 1000 steps, since 37 and 53 share no factor with 1000. So
    // 900 steps blacken 900 different pixels, 0.09 percent of the million on the page.
    for (int i = 0; i < c.blackPixels; ++i)
        canvas.setPixel((i * 37) % 1000, (i * 53) % 1000, qRgb(0, 0, 0));
    if (c.withText) TestPages::paintText(canvas, QRect(100, 100, 800, 60));
    for (int bits : {1, 8, 24})
        EXPECT_EQ(IsBlankPage(TestPages::page(canvas, bits), c.threshold), c.blank) << bits << " bits";
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanUpChainBlank,
                         testing::Values(BlankCase{"White", 0, false, 9990, true},
                                         BlankCase{"FewSpecksUnderDefault", 900, false, 9990, true},
                                         BlankCase{"SpecksOverDefault", 1100, false, 9990, false},
                                         BlankCase{"FewSpecksStrictThreshold", 900, false, 9995, false},
                                         BlankCase{"TextLineUnderLooseThreshold", 0, true, 9000, true},
                                         BlankCase{"TextLineAtDefault", 0, true, 9990, false}),
                         [](const testing::TestParamInfo<BlankCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CleanUpChainBlankRatio, AlmostAllWhiteOrBlack)
{
    // A page that is nearly all black counts as blank too: 2 white pixels in 100 are few enough, 3
    // are not, and at the other end 99 are needed. A total of zero gives false, so there is no
    // division to go wrong.
    const struct
    {
        qint64 white, total;
        bool result;
    } cases[] = {{99, 100, true}, {98, 100, false}, {3, 100, false},
                 {2, 100, true},  {0, 100, true},   {5, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsBlankByWhiteRatio(c.white, c.total), c.result) << c.white << "/" << c.total;
}

// ---- Rotation rules and orientation

TEST(CleanUpChainRotation, PageRuleSelectsPages)
{
    // Rule 0 takes in page 5 although the count is 1. With a count of 2, rule 1 covers pages 1 and
    // 2, rule 2 begins at page 3, and rule 3 does not apply to page 1.
    const struct
    {
        int rule, count, page;
        bool applies;
    } cases[] = {{0, 1, 5, true},  {1, 2, 1, true}, {1, 2, 2, true}, {1, 2, 3, false},
                 {2, 2, 2, false}, {2, 2, 3, true}, {3, 2, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FixedRotationApplies(c.rule, c.count, c.page), c.applies)
            << c.rule << " " << c.count << " " << c.page;
}

TEST(CleanUpChainRotation, FixedTurnsInOrder)
{
    const PixImage page = TestPages::textPage(300, 200);
    // The turns add up. Left and right together cancel out, left and the half turn make 90 + 180 =
    // 270. The page is wider than high, so a quarter turn that is missing or surplus already shows
    // in the size.
    const struct
    {
        bool left, right, half;
        double expected; // anticlockwise degrees
    } cases[] = {{true, false, false, 90},
                 {false, true, false, -90},
                 {true, true, false, 0},
                 {false, false, true, 180},
                 {true, false, true, 270}};
    for (const auto& c : cases) {
        CleanUpSettings s;
        s.IERotateLeft90 = c.left;
        s.IERotateRight90 = c.right;
        s.IERotate180 = c.half;
        PixImage turned = page;
        ASSERT_TRUE(RotateFixed(turned, 1, s));
        PixImage expected = page;
        ASSERT_TRUE(ImageOps::rotate(expected, c.expected));
        EXPECT_EQ(TestPages::pixels(turned), TestPages::pixels(expected)) << c.expected;
    }
}

// The orientation decision with a scripted reader: the shares it gives upright and turned.
struct OrientCase
{
    const char* name;
    ChainKind kind;
    int bits;
    // A lower share is a better reading. The number of entries is also the number of reads the
    // decision may take.
    std::vector<double> shares; // what the reader answers, in turn
    int32_t orientation;        // CaptureOrientation afterwards
    bool turned;                // the page ends up turned by 180 degrees
};

class CleanUpChainOrientation : public testing::TestWithParam<OrientCase>
{
};

TEST_P(CleanUpChainOrientation, DecidesAsTheSharesSay)
{
    const OrientCase& c = GetParam();
    const PixImage page = TestPages::textPage(300, 200, c.bits);
    size_t reads = 0;
    // Asking for more readings than the case lists makes at() throw, which fails the test. Asking
    // for fewer is caught by the count of reads below.
    const RejectShareReader reader = [&](const PixImage&) { return c.shares.at(reads++); };
    CleanUpState state;
    PixImage work = page;
    ASSERT_TRUE(OrientByOCR(work, state, c.kind, reader));
    EXPECT_EQ(reads, c.shares.size());
    EXPECT_EQ(state.CaptureOrientation, c.orientation);
    PixImage expected = page;
    if (c.turned) ASSERT_TRUE(ImageOps::rotate(expected, 180));
    EXPECT_EQ(TestPages::pixels(work), TestPages::pixels(expected));
}

// A good first reading settles the matter without a second: 3 is good enough, 60 and 20 are not.
// Otherwise the page is also read upside down and the lower share wins. Equal shares leave the
// orientation at -1 and the page unturned. A scan rounds 5.6 to 6 and so needs the second reading,
// while an import accepts 5.6 as it is. A colour page is not read at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanUpChainOrientation,
    testing::Values(OrientCase{"ReadsWellUpright", ChainKind::Scan, 1, {3}, 0, false},
                    OrientCase{"ReadsWellTurned", ChainKind::Scan, 1, {60, 2}, 180, true},
                    OrientCase{"TurnedReadsWorse", ChainKind::Scan, 1, {20, 40}, 0, false},
                    OrientCase{"TurnedReadsBetter", ChainKind::Scan, 1, {40, 20}, 180, true},
                    OrientCase{"NothingEitherWay", ChainKind::Scan, 1, {101, 101}, -1, false},
                    OrientCase{"ScanRoundsFivePointSixUp", ChainKind::Scan, 1, {5.6, 5.6}, -1, false},
                    OrientCase{"ImportTakesFivePointSix", ChainKind::Import, 1, {5.6}, 0, false},
                    OrientCase{"ColourPageUntested", ChainKind::Scan, 24, {}, -1, false}),
    [](const testing::TestParamInfo<OrientCase>& info) { return std::string(info.param.name); });

TEST(CleanUpChainOrientationRun, LaterPagesFollowTheFirstDecisionWithoutReading)
{
    int reads = 0;
    // The first reading is poor and the second good, so the first page is decided as upside down.
    // A third call would show up in the count of reads below.
    const RejectShareReader reader = [&](const PixImage&) { return ++reads == 1 ? 50.0 : 1.0; };
    CleanUpState state;
    PixImage first = TestPages::textPage(300, 200);
    ASSERT_TRUE(OrientByOCR(first, state, ChainKind::Scan, reader));
    ASSERT_EQ(state.CaptureOrientation, 180);
    // The second page has another shape, so its result cannot be mistaken for the first page's.
    const PixImage second = TestPages::textPage(200, 300);
    PixImage work = second;
    ASSERT_TRUE(OrientByOCR(work, state, ChainKind::Scan, reader));
    EXPECT_EQ(reads, 2);
    PixImage expected = second;
    ASSERT_TRUE(ImageOps::rotate(expected, 180));
    EXPECT_EQ(TestPages::pixels(work), TestPages::pixels(expected));
}

// ---- Duplicate separators

TEST(CleanUpChainSeparators, DuplexRunOfDarkPagesKeepsTheFirstAndTheRearStateAlternates)
{
    // CleanPage returns false for a page that is to be left out. The one state passes through all
    // four calls, because a dark page is a duplicate only in view of the page before it.
    CleanUpSettings s;
    s.UseBatchScanning = s.UseBlackSeparator = s.UseDuplex = s.RemoveExtraSeparators = true;
    s.DuplexFlipRearPage = true;
    QImage darkCanvas = TestPages::canvas(200, 300);
    darkCanvas.fill(Qt::black);
    const PixImage dark = TestPages::page(darkCanvas, 1);
    const PixImage content = TestPages::textPage(200, 300);
    CleanUpState state;
    const PixImage pages[] = {content, dark, dark, content};
    const bool kept[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        PixImage page = pages[i];
        const bool stateBefore = state.DuplexFlipState;
        EXPECT_EQ(CleanPage(page, i + 1, s, state, ChainKind::Scan, "Main_Form", "ApplyImageEnhancement"),
                  kept[i])
            << "page " << i + 1;
        // The duplex state has to change on the dropped page as well. Otherwise front and rear
        // would be mixed up from there on.
        EXPECT_NE(state.DuplexFlipState, stateBefore) << "page " << i + 1;
    }
    EXPECT_EQ(state.RemovedSeparatorCount, 1);
}

TEST(CleanUpChainSeparators, DarkFirstPageIsDroppedAndWithoutDuplexAScanKeepsIt)
{
    QImage darkCanvas = TestPages::canvas(200, 300);
    darkCanvas.fill(Qt::black);
    const PixImage dark = TestPages::page(darkCanvas, 1);
    CleanUpSettings s;
    s.UseBatchScanning = s.UseBlackSeparator = s.RemoveExtraSeparators = true;
    // Each row starts with a new state, so the dark page is the first page seen. It is dropped for
    // a duplex scan and for an import, and kept for a scan without duplex.
    for (const auto& [kind, duplex, kept] :
         {std::tuple{ChainKind::Scan, true, false}, std::tuple{ChainKind::Scan, false, true},
          std::tuple{ChainKind::Import, false, false}}) {
        s.UseDuplex = duplex;
        CleanUpState state;
        PixImage page = dark;
        EXPECT_EQ(CleanPage(page, 1, s, state, kind, "Main_Form", "Cleanup_Image"), kept);
    }
}

// ---- Split

TEST(CleanUpChainSplit, PartsAtThePercentage)
{
    QImage canvas = TestPages::canvas(400, 600);
    TestPages::paintText(canvas, QRect(10, 10, 380, 580));
    const PixImage page = TestPages::page(canvas, 1);
    // The percentage is taken of the height for a horizontal split and of the width otherwise: 30
    // percent of 400 gives parts of 120 and 280. Reverse keeps the cut where it is and only hands
    // the parts back in the other order.
    const struct
    {
        int percent;
        bool horizontal, reverse;
        QRect first, second;
    } cases[] = {{50, true, false, QRect(0, 0, 400, 300), QRect(0, 300, 400, 300)},
                 {30, false, false, QRect(0, 0, 120, 600), QRect(120, 0, 280, 600)},
                 {50, true, true, QRect(0, 300, 400, 300), QRect(0, 0, 400, 300)}};
    for (const auto& c : cases) {
        const auto [first, second] = SplitImage(page, c.percent, c.horizontal, c.reverse);
        EXPECT_EQ(TestPages::pixels(first), TestPages::pixels(TestPages::page(canvas.copy(c.first), 1)));
        EXPECT_EQ(TestPages::pixels(second), TestPages::pixels(TestPages::page(canvas.copy(c.second), 1)));
    }
}

TEST(CleanUpChainBlankSheet, BlankSheetWithDarkEdgeAndSpecksTestsBlankAfterTheChain)
{
    for (const auto& [left, right] : {std::pair{50, 0}, std::pair{30, 40}}) {
        QImage canvas = TestPages::canvas(1200, 1600);
        {
            QPainter p(&canvas);
            // A band of width 0 paints nothing, so the first row has a dark edge on the left only.
            // Even that edge is 50 of 1200 columns, about 4 percent of the page, which is why the
            // blank test fails before the clean-up.
            p.fillRect(0, 0, left, canvas.height(), Qt::black);
            p.fillRect(canvas.width() - right, 0, right, canvas.height(), Qt::black);
            for (int i = 0; i < 60; ++i)
                p.fillRect(100 + (i * 131) % 1000, 100 + (i * 197) % 1400, 2, 2, Qt::black);
        }
        PixImage page = TestPages::page(canvas, 1);
        ASSERT_FALSE(IsBlankPage(page, 9990));
        CleanUpSettings settings;
        settings.IECropBorder = true;
        settings.IEDeskew = true;
        settings.IEDespeckle3 = true;
        CleanUpState state;
        ASSERT_TRUE(
            CleanPage(page, 1, settings, state, ChainKind::Scan, "Main_Form", "ApplyImageEnhancement"));
        EXPECT_TRUE(IsBlankPage(page, 9990)) << left << " " << right;
        // Exactly the bands are cut off: 1200 - 50 = 1150 in the first row, 1200 - 30 - 40 = 1130
        // in the second. The specks lie at least 50 pixels from the bands and must not hold the
        // crop back.
        EXPECT_EQ(page.width(), 1200 - left - right);
        EXPECT_EQ(page.height(), 1600);
    }
}

TEST(CleanUpChainDeskewFax, SidewaysPageIsStraightenedByTheFaxType)
{
    const double skew = 1.5;
    PixImage page = cleanUpChainTurned(cleanUpChainCanvas(), skew);
    ASSERT_TRUE(ImageOps::rotate(page, 90)); // text lines run up the page
    const PixImage sideways = page;
    CleanUpSettings settings;
    settings.IEDeskew = true;
    settings.IEDeskewType = QStringLiteral("Fax");
    CleanUpState state;
    ASSERT_TRUE(CleanPage(page, 1, settings, state, ChainKind::Scan, "Main_Form", "ApplyImageEnhancement"));
    // The profile measure sums along lines that are nearly level, so the page has to be turned
    // back before it can be measured.
    ASSERT_TRUE(ImageOps::rotate(page, -90));
    EXPECT_NEAR(cleanUpChainProfileSkew(page), 0.0, 0.1);

    // The normal type cannot see the sideways lines and leaves the page alone.
    PixImage normal = sideways;
    settings.IEDeskewType = QStringLiteral("Normal");
    ASSERT_TRUE(CleanPage(normal, 1, settings, state, ChainKind::Scan, "Main_Form", "ApplyImageEnhancement"));
    ASSERT_TRUE(ImageOps::rotate(normal, -90));
    // The original 1.5 degrees must still be there, which shows that the type setting made the
    // difference and not the page.
    EXPECT_NEAR(cleanUpChainProfileSkew(normal), skew, 0.1);
}
