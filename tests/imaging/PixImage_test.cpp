/*
 * Checks that page images pass between Qt's QImage and Leptonica's PIX with their pixels, bit
 * depth and resolution intact. Images drawn in Qt or built with pixCreate go in through fromQImage
 * or normalised, and the results are read back through toQImage, TestPages::pixels or Leptonica's
 * own calls. Colour counts as 24 bits per pixel in bitsPerPixel but as 32 in the storage depth
 * that normalised is tested on. The tests share no state, so their order does not matter.
 */
#include "platform/imaging/PixImage.h"

#include "support/TestPages.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

namespace {

// A canvas with a black block, a red block and a grey band, so every depth has
// something to lose.
QImage sample()
{
    QImage image = TestPages::canvas(37, 23); // odd width: lines end inside a byte
    QPainter painter(&image);
    painter.fillRect(2, 3, 9, 5, Qt::black);
    painter.fillRect(20, 2, 10, 6, QColor(200, 30, 40));
    painter.fillRect(0, 15, 37, 4, QColor(90, 90, 90));
    // A loop that stops one column or row early, or drops the 5 bits left over after four full
    // bytes, loses this pixel.
    painter.fillRect(36, 22, 1, 1, Qt::black); // the very last pixel
    return image;
}

TEST(PixImage, QImageRoundTripKeepsPixelsDepthAndResolution)
{
    const QImage source = sample();
    const struct
    {
        QImage::Format format;
        int bits;
    } cases[] = {
        {QImage::Format_Mono, 1},        {QImage::Format_MonoLSB, 1}, {QImage::Format_Grayscale8, 8},
        {QImage::Format_RGB32, 24},      {QImage::Format_ARGB32, 24}, {QImage::Format_RGB888, 24},
        {QImage::Format_Grayscale16, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        QImage in = source.convertToFormat(c.format, Qt::ThresholdDither);
        // QImage holds whole dots per metre: 300 dpi becomes 11811, which is 299.9994 dpi when
        // turned back, so the exact 300 below needs rounding to whole dpi. The two axes differ so
        // that a swap shows.
        in.setDotsPerMeterX(qRound(300 / 0.0254));
        in.setDotsPerMeterY(qRound(150 / 0.0254));
        const PixImage page = PixImage::fromQImage(in);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.bitsPerPixel(), c.bits);
        EXPECT_EQ(page.width(), 37);
        EXPECT_EQ(page.height(), 23);
        EXPECT_DOUBLE_EQ(page.xResolution(), 300);
        EXPECT_DOUBLE_EQ(page.yResolution(), 150);
        const QImage out = page.toQImage();
        // Both sides go to RGB32 because the page may come back in another format than it went in,
        // as 16-bit grey does after being held in 8 bits.
        EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32), in.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(out.dotsPerMeterX(), in.dotsPerMeterX());
        EXPECT_EQ(out.dotsPerMeterY(), in.dotsPerMeterY());
        // And back again: the same page.
        EXPECT_EQ(TestPages::pixels(PixImage::fromQImage(out)), TestPages::pixels(page));
    }
}

TEST(PixImage, DepthFollowsTheFormatNotTheContent)
{
    // Only greys, in formats of every kind.
    QImage grey = TestPages::canvas(20, 10);
    grey.setPixel(3, 3, qRgb(0, 0, 0));
    grey.setPixel(4, 3, qRgb(99, 99, 99));
    const struct
    {
        QImage image;
        int bits;
    } cases[] = {
        {grey, 24},
        {grey.convertToFormat(QImage::Format_RGB888), 24},
        {grey.convertToFormat(QImage::Format_Indexed8), 8},
        {grey.convertToFormat(QImage::Format_Grayscale8), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image.format());
        const PixImage page = PixImage::fromQImage(c.image);
        EXPECT_EQ(page.bitsPerPixel(), c.bits);
        // The comparison is with the unconverted grey image in each case, so a grey shifted by one
        // level fails too.
        EXPECT_EQ(TestPages::pixels(page), grey);
    }
}

TEST(PixImage, MonoImageWithBlackAtIndexZeroGivesBlackOnes)
{
    QImage mono(10, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1); // white
    mono.setPixel(3, 1, 0);
    const PixImage page = PixImage::fromQImage(mono);
    ASSERT_EQ(page.bitsPerPixel(), 1);
    // Starts at a value no 1-bit pixel can have, so the checks cannot pass on a leftover.
    l_uint32 value = 9;
    // Leptonica reads a set bit as black when a 1-bit image has no colour map, so index 0 of this
    // image has to arrive as 1.
    pixGetPixel(page.get(), 3, 1, &value);
    EXPECT_EQ(value, 1u);
    pixGetPixel(page.get(), 4, 1, &value);
    EXPECT_EQ(value, 0u);
}

TEST(PixImage, NormalisedGivesTheThreeForms)
{
    // Pixel (1, 1) gets index 1 and so shows c1; the others stay at index 0 and show c0. The pix
    // owns the map once it is set.
    const auto withMap = [](int depth, QRgb c0, QRgb c1) {
        PIX* pix = pixCreate(8, 4, depth);
        PIXCMAP* map = pixcmapCreate(depth);
        pixcmapAddColor(map, qRed(c0), qGreen(c0), qBlue(c0));
        pixcmapAddColor(map, qRed(c1), qGreen(c1), qBlue(c1));
        pixSetColormap(pix, map);
        pixSetPixel(pix, 1, 1, 1);
        return pix;
    };
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // A black/white map gives bit 1 the opposite of its plain meaning, so dropping that map means
    // inverting the bits. The pixels of the two images without a map start at 0, which is black
    // above 1 bit.
    const struct
    {
        const char* name;
        PIX* pix;
        int depth;
        QRgb pixel11; // the colour at (1, 1) afterwards
    } cases[] = {
        {"1 bit, map white/black", withMap(1, white, black), 1, black},
        {"1 bit, map black/white", withMap(1, black, white), 1, white},
        {"1 bit, map with colour", withMap(1, white, qRgb(200, 0, 0)), 32, qRgb(200, 0, 0)},
        {"8 bit, grey map", withMap(8, white, qRgb(77, 77, 77)), 8, qRgb(77, 77, 77)},
        {"4 bit, no map", pixCreate(8, 4, 4), 8, black},
        {"16 bit, no map", pixCreate(8, 4, 16), 8, black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixImage page(PixImage::normalised(c.pix));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.pixDepth(), c.depth);
        EXPECT_EQ(pixGetColormap(page.get()), nullptr);
        EXPECT_EQ(page.toQImage().pixel(1, 1), c.pixel11);
    }
}

TEST(PixImage, ResetKeepsTheResolutionInThePix)
{
    PixImage page = TestPages::page(sample(), 8, 240);
    // A pix fresh from pixCreate has resolution 0, so the 240 has to be written into it from the
    // page's former state.
    page.reset(pixCreate(5, 5, 8));
    EXPECT_DOUBLE_EQ(page.xResolution(), 240);
    EXPECT_EQ(pixGetXRes(page.get()), 240);
    EXPECT_EQ(pixGetYRes(page.get()), 240);
}

TEST(PixImage, BlankRefusesBadSizes)
{
    EXPECT_TRUE(PixImage::blank(0, 10, 1, Qt::white).isNull());
    EXPECT_TRUE(PixImage::blank(10, 10, 4, Qt::white).isNull());
    // This asks for 10,000,000,000 pixels, more than a 32-bit size can count.
    EXPECT_TRUE(PixImage::blank(100000, 100000, 24, Qt::white).isNull());
    const PixImage black = PixImage::blank(10, 3, 1, Qt::black);
    EXPECT_EQ(black.toQImage().pixel(9, 2), qRgb(0, 0, 0));
}

} // namespace
