// Lines and frames on zones drawn by the test: straight thin lines go while thick strokes
// and short bars stay; a field's printed frame is cut away, straight or turned, and what it
// holds is kept; a grey zone is made 1 bit with its text and without dots on the paper.

#include "platform/imaging/ImageOps.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage linesCanvas(int width, int height, const std::function<void(QPainter&)>& draw, double degrees = 0)
{
    QImage canvas(width, height, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    if (degrees != 0) {
        p.translate(width / 2.0, height / 2.0);
        p.rotate(degrees);
        p.translate(-width / 2.0, -height / 2.0);
    }
    draw(p);
    p.end();
    return canvas;
}

PixImage linesBilevel(const QImage& canvas)
{
    PixImage image = PixImage::fromQImage(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    image.setResolution(300, 300);
    image.setResolutionUnit(2);
    return image;
}

// A framed field: a 3-pixel frame with the value inside, as a form prints it; `dashed`
// draws its top and bottom as dashes with gaps wider than a scan's breaks.
void framedValue(QPainter& p, const QRect& frame, const QString& value, bool dashed = false)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int x = frame.left(); x < frame.right(); x += dashed ? 65 : frame.width()) {
        const int length = std::min(dashed ? 45 : frame.width(), frame.right() + 1 - x);
        p.drawRect(QRect(x, frame.top(), length, 3));
        p.drawRect(QRect(x, frame.bottom() - 2, length, 3));
    }
    p.drawRect(QRect(frame.left(), frame.top(), 3, frame.height()));
    p.drawRect(QRect(frame.right() - 2, frame.top(), 3, frame.height()));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(frame.adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, value);
}

qint64 blackIn(const PixImage& image)
{
    return ImageOps::countColour(image, Qt::black);
}

} // namespace

TEST(ImageOpsLinesTest, LongThinLinesGoAndStrokesStay)
{
    // A frame of 4-pixel lines and, inside it, a solid block 20 pixels thick and a short bar.
    const PixImage page = linesBilevel(linesCanvas(900, 260, [](QPainter& p) {
        p.fillRect(QRect(50, 50, 800, 4), Qt::black);   // top rule
        p.fillRect(QRect(50, 200, 800, 4), Qt::black);  // bottom rule
        p.fillRect(QRect(50, 50, 4, 154), Qt::black);   // left rule
        p.fillRect(QRect(300, 90, 200, 20), Qt::black); // thick: no line
        p.fillRect(QRect(600, 120, 40, 3), Qt::black);  // short: no line
    }));
    PixImage cleaned = page;
    ASSERT_TRUE(ImageOps::removeLines(cleaned, 100, 6));
    EXPECT_EQ(blackIn(cleaned), 200 * 20 + 40 * 3);
    EXPECT_EQ(cleaned.xResolution(), 300);
    // Nothing to remove with a minimum longer than every line.
    PixImage same = page;
    ASSERT_TRUE(ImageOps::removeLines(same, 1000, 6));
    EXPECT_EQ(blackIn(same), blackIn(page));
}

TEST(ImageOpsLinesTest, AFramesInsideIsKeptStraightOrTurned)
{
    // The zone is the frame with a margin of paper and a bit of the label beside it; the
    // value alone must remain, whole, whichever way the scan turned the page.
    struct Case
    {
        double degrees;
        bool dashed = false;
    };
    const Case cases[] = {{0}, {1.2}, {-2}, {0, true}, {1.2, true}};
    const QRect frame(30, 25, 640, 90);
    const PixImage valueOnly = linesBilevel(linesCanvas(700, 140, [&](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(frame.adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Birch Lane 196"));
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        SCOPED_TRACE(c.dashed ? "dashed" : "solid");
        PixImage zone = linesBilevel(linesCanvas(
            700, 140, [&](QPainter& p) { framedValue(p, frame, QStringLiteral("Birch Lane 196"), c.dashed); },
            c.degrees));
        ImageOps::FrameFound found;
        ASSERT_TRUE(ImageOps::removeFrame(zone, &found));
        EXPECT_TRUE(found.frame);
        EXPECT_NEAR(found.degrees, c.degrees, 0.3);
        // The inside: within the frame's lines, most of the frame's own area.
        EXPECT_LT(zone.width(), frame.width());
        EXPECT_GT(zone.width(), frame.width() - 30);
        EXPECT_LT(zone.height(), frame.height());
        EXPECT_GT(zone.height(), frame.height() - 30);
        // No line is left along any side, and the value's ink is all there.
        QList<ImageOps::Component> parts;
        ASSERT_TRUE(ImageOps::blackComponents(zone, &parts, 20));
        for (const ImageOps::Component& part : parts) {
            EXPECT_LT(part.box.width(), zone.width() / 2) << "a line is left across the zone";
            EXPECT_LT(part.box.height(), zone.height() * 3 / 4) << "a line is left down the zone";
        }
        EXPECT_NEAR(double(blackIn(zone)), double(blackIn(valueOnly)), blackIn(valueOnly) * 0.12);
    }
}

TEST(ImageOpsLinesTest, ZonesWithoutAFrameKeepTheirText)
{
    // Plain text, and a tick box's mark without a frame: nothing is cut away.
    const PixImage text = linesBilevel(linesCanvas(500, 80, [](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(48);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 500, 80), Qt::AlignCenter, QStringLiteral("lllIII 1111"));
    }));
    PixImage zone = text;
    ImageOps::FrameFound found;
    ASSERT_TRUE(ImageOps::removeFrame(zone, &found));
    EXPECT_FALSE(found.frame);
    EXPECT_EQ(zone.width(), text.width());
    EXPECT_EQ(blackIn(zone), blackIn(text));
    // Too small to hold a frame: as it was.
    PixImage tiny =
        linesBilevel(linesCanvas(8, 8, [](QPainter& p) { p.fillRect(QRect(0, 0, 8, 1), Qt::black); }));
    ASSERT_TRUE(ImageOps::removeFrame(tiny));
    EXPECT_EQ(blackIn(tiny), 8);
}

TEST(ImageOpsLinesTest, AnEmptyPrintedTickBoxComesOutEmpty)
{
    // A printed 60-pixel box, empty and ticked: the frame counts for nothing either way.
    auto tickBox = [](bool ticked) {
        return linesBilevel(linesCanvas(80, 80, [ticked](QPainter& p) {
            p.setPen(QPen(Qt::black, 3));
            p.drawRect(QRect(10, 10, 60, 60));
            if (ticked) {
                p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(22, 42, 36, 58);
                p.drawLine(36, 58, 62, 20);
            }
        }));
    };
    PixImage empty = tickBox(false);
    ASSERT_TRUE(ImageOps::removeFrame(empty));
    EXPECT_LT(double(blackIn(empty)) / (empty.width() * empty.height()), 0.02);
    PixImage ticked = tickBox(true);
    ASSERT_TRUE(ImageOps::removeFrame(ticked));
    EXPECT_GT(double(blackIn(ticked)) / (ticked.width() * ticked.height()), 0.08);
}

TEST(ImageOpsLinesTest, GreyPaperBecomesWhiteAndTextStaysWhole)
{
    // Light grey paper with noise and a darker band at one edge (a scanner's), and text:
    // the reduction keeps the text's ink and leaves the paper white.
    QImage canvas(600, 120, QImage::Format_Grayscale8);
    QRandomGenerator random(7);
    for (int y = 0; y < canvas.height(); ++y) {
        uchar* line = canvas.scanLine(y);
        for (int x = 0; x < canvas.width(); ++x) {
            const int paper = x < 20 ? 90 : 215;
            line[x] = static_cast<uchar>(std::clamp(paper + int(random.bounded(31)) - 15, 0, 255));
        }
    }
    QImage ink(canvas.size(), QImage::Format_Grayscale8);
    ink.fill(Qt::white);
    {
        QPainter p(&ink);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(44);
        p.setFont(font);
        p.setPen(QColor(60, 60, 60));
        p.drawText(QRect(40, 0, 560, 120), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Chapel Close 84"));
    }
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qGray(ink.pixel(x, y)) < 128) canvas.setPixel(x, y, qRgb(60, 60, 60));
    PixImage grey = PixImage::fromQImage(canvas);
    PixImage reduced = grey;
    ASSERT_TRUE(ImageOps::reduceForText(reduced));
    EXPECT_EQ(reduced.bitsPerPixel(), 1);
    const PixImage inkOnly =
        PixImage::fromQImage(ink.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    // Paper away from the edge: no dots.
    PixImage paper = reduced;
    ASSERT_TRUE(ImageOps::crop(paper, QRect(40, 0, 560, 6)));
    EXPECT_LT(blackIn(paper), 20);
    // The text: as much ink as was drawn, within a few percent.
    PixImage text = reduced;
    ASSERT_TRUE(ImageOps::crop(text, QRect(30, 0, 570, 120)));
    EXPECT_NEAR(double(blackIn(text)), double(blackIn(inkOnly)), blackIn(inkOnly) * 0.1);
}

TEST(ImageOpsLinesTest, IsolatedSpecksGoAndTheTextsOwnDotsStay)
{
    // "376.98: i" with specks of 1 to 3 pixels scattered away from it.
    auto zone = [](bool specks) {
        return linesBilevel(linesCanvas(600, 100, [specks](QPainter& p) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(36);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(20, 0, 400, 100), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("376.98: i,"));
            if (!specks) return;
            for (const QRect& r :
                 {QRect(500, 20, 3, 3), QRect(560, 70, 2, 1), QRect(5, 5, 1, 1), QRect(300, 90, 3, 2)})
                p.fillRect(r, Qt::black);
        }));
    };
    const PixImage clean = zone(false);
    PixImage specked = zone(true);
    ASSERT_TRUE(ImageOps::removeIsolatedSpecks(specked, 10));
    EXPECT_EQ(blackIn(specked), blackIn(clean));
}

TEST(ImageOpsLinesTest, AScannersDarkEdgeIsPaintedWhiteInPlace)
{
    // A dark band down the left edge and a word beside it: the band goes, the page keeps its
    // size and the word its place.
    QImage canvas = linesCanvas(400, 200, [](QPainter& p) {
        p.fillRect(QRect(0, 0, 25, 200), QColor(40, 40, 40));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(60, 60, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("INVOICE"));
    });
    PixImage page = linesBilevel(canvas);
    PixImage word = page;
    ASSERT_TRUE(ImageOps::fill(word, QRect(0, 0, 25, 200), Qt::white));
    ASSERT_TRUE(ImageOps::whitenDarkEdges(page, 0.5));
    EXPECT_EQ(page.width(), 400);
    EXPECT_EQ(page.height(), 200);
    EXPECT_EQ(blackIn(page), blackIn(word));
    // A page without an edge is left as it is.
    PixImage plain = word;
    ASSERT_TRUE(ImageOps::whitenDarkEdges(plain, 0.5));
    EXPECT_EQ(blackIn(plain), blackIn(word));
}

TEST(ImageOpsLinesTest, SpecksThinnerThanTheStrokesGoEvenBesideTheText)
{
    // A full stop is as thick as the strokes of its text; a speck of two pixels right after
    // the last character is no full stop.
    auto zone = [](const std::function<void(QPainter&, const QRect&)>& speck) {
        return linesBilevel(linesCanvas(500, 100, [&](QPainter& p) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(44);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::black);
            QRect drawn;
            p.drawText(QRect(20, 0, 300, 100), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("INV-5."),
                       &drawn);
            speck(p, drawn);
        }));
    };
    const PixImage clean = zone([](QPainter&, const QRect&) {});
    PixImage specked = zone([](QPainter& p, const QRect& drawn) {
        p.fillRect(QRect(drawn.right() + 6, drawn.center().y() + 10, 2, 2), Qt::black);
    });
    ASSERT_GT(blackIn(specked), blackIn(clean));
    ASSERT_TRUE(ImageOps::removeIsolatedSpecks(specked, 10));
    EXPECT_EQ(blackIn(specked), blackIn(clean)) << "the speck stayed, or the full stop went";
}

TEST(ImageOpsLinesTest, ARoundSpeckLevelWithTheMiddleOfTheTextGoesAndASmallHyphenStays)
{
    // Small print, whose hyphen is no bigger than the largest speck: a speck level with the
    // middle of the characters, just before the first or just after the last, is read as a
    // hyphen or a raised dot; the hyphen itself is long and flat, and the colon's dots stand
    // one above the other.
    auto zone = [](bool specks) {
        return linesBilevel(linesCanvas(400, 60, [specks](QPainter& p) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(20);
            p.setFont(font);
            p.setPen(Qt::black);
            QRect drawn;
            p.drawText(QRect(30, 0, 300, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ORD-92:30"),
                       &drawn);
            if (!specks) return;
            const QFontMetrics metrics(font);
            const int middle = drawn.top() + metrics.ascent() - metrics.capHeight() / 2;
            const int right = drawn.left() + metrics.horizontalAdvance(QStringLiteral("ORD-92:30"));
            p.fillRect(QRect(drawn.left() - 6, middle - 1, 3, 3), Qt::black);
            p.fillRect(QRect(right + 4, middle - 1, 3, 3), Qt::black);
        }));
    };
    const PixImage clean = zone(false);
    PixImage cleaned = clean;
    ASSERT_TRUE(ImageOps::removeIsolatedSpecks(cleaned, 10));
    EXPECT_EQ(blackIn(cleaned), blackIn(clean)) << "the hyphen or the colon went";
    PixImage specked = zone(true);
    ASSERT_GT(blackIn(specked), blackIn(clean));
    ASSERT_TRUE(ImageOps::removeIsolatedSpecks(specked, 10));
    EXPECT_EQ(blackIn(specked), blackIn(clean)) << "a speck stayed";
}

TEST(ImageOpsLinesTest, AFlatCrossInATickBoxIsNoFrameLine)
{
    // A tick box of 48 pixels at 300 dpi whose zone cut its top line off, with a flat cross
    // drawn in it: the cross's arms run across two thirds of the box, as far as a frame's
    // line, but the box's bottom line runs the whole way. The cross is the box's mark and
    // stays; the box's lines go.
    const auto cross = [](QPainter& p) {
        p.setPen(QPen(Qt::black, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(12, 12, 38, 30);
        p.drawLine(10, 28, 38, 14);
    };
    const PixImage crossOnly = linesBilevel(linesCanvas(48, 47, cross));
    PixImage zone = linesBilevel(linesCanvas(48, 47, [&](QPainter& p) {
        p.fillRect(QRect(0, 0, 2, 46), Qt::black);  // left
        p.fillRect(QRect(46, 0, 2, 46), Qt::black); // right
        p.fillRect(QRect(0, 44, 48, 3), Qt::black); // bottom
        cross(p);
    }));
    ImageOps::FrameFound found;
    ASSERT_TRUE(ImageOps::removeFrame(zone, &found));
    EXPECT_TRUE(found.frame);
    EXPECT_GT(double(blackIn(zone)), 0.8 * double(blackIn(crossOnly)));
    EXPECT_LT(double(blackIn(zone)), 1.1 * double(blackIn(crossOnly)));
}

// A comb of cells, the lines between them as long and as heavy as its sides: the frame is
// its outer lines, and the marks in the first and last cells stay.
TEST(ImageOpsLinesTest, ACombsFirstAndLastCellsAreKept)
{
    const auto marks = [](QPainter& p) {
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRect(40 + 80 * i, 70, 30, 60), Qt::black);
    };
    const PixImage marksOnly = linesBilevel(linesCanvas(440, 160, marks));
    PixImage zone = linesBilevel(linesCanvas(440, 160, [&](QPainter& p) {
        p.setPen(QPen(Qt::black, 4));
        p.drawRect(QRect(20, 20, 400, 120));
        for (int i = 1; i < 5; ++i)
            p.drawLine(20 + 80 * i, 20, 20 + 80 * i, 140);
        marks(p);
    }));
    ImageOps::FrameFound found;
    ASSERT_TRUE(ImageOps::removeFrame(zone, &found));
    EXPECT_TRUE(found.frame);
    EXPECT_EQ(blackIn(zone), blackIn(marksOnly));
}
