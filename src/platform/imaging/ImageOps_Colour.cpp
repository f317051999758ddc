// ImageOps on colours and areas: counting and recolouring pixels, filling and pasting.

#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

#include <bit>

using namespace ImageOps::Support;

namespace ImageOps {

namespace {
// The colour of a raw pixel value of an 8- or 32-bit Pix.
QRgb colourOf(int depth, l_uint32 value)
{
    if (depth == 8) return qRgb(value, value, value);
    l_int32 r, g, b;
    extractRGBValues(value, &r, &g, &b);
    return qRgb(r, g, b);
}

// Calls fn(value) for every pixel of an 8- or 32-bit Pix with its raw value (grey level
// or RGB word); fn may change the value and returns true when it did.
template <typename Fn> void forEachPixel(PIX* pix, Fn&& fn)
{
    const int w = pixGetWidth(pix);
    const int h = pixGetHeight(pix);
    const l_int32 wpl = pixGetWpl(pix);
    const bool grey = pixGetDepth(pix) == 8;
    l_uint32* data = pixGetData(pix);
    for (int y = 0; y < h; ++y) {
        l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
        for (int x = 0; x < w; ++x) {
            if (!grey) {
                fn(line[x]);
                continue;
            }
            l_uint32 value = GET_DATA_BYTE(line, x);
            if (fn(value)) SET_DATA_BYTE(line, x, value);
        }
    }
}

// Black pixels of a 1-bit Pix (the bits after each line's last pixel are not counted).
qint64 countBlack(PIX* pix)
{
    const int w = pixGetWidth(pix);
    const int h = pixGetHeight(pix);
    const l_int32 wpl = pixGetWpl(pix);
    const int fullWords = w / 32;
    const l_uint32 lastMask = w % 32 ? ~(0xffffffffu >> (w % 32)) : 0;
    const l_uint32* data = pixGetData(pix);
    qint64 count = 0;
    for (int y = 0; y < h; ++y) {
        const l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
        for (int i = 0; i < fullWords; ++i)
            count += std::popcount(line[i]);
        if (lastMask) count += std::popcount(line[fullWords] & lastMask);
    }
    return count;
}
} // namespace

qint64 countColour(const PixImage& image, const QColor& colour)
{
    if (image.isNull() || !colour.isValid()) return 0;
    const QRgb wanted = colour.rgb() | 0xff000000u;
    const int depth = image.pixDepth();
    if (depth == 1) {
        const bool white = wanted == qRgb(255, 255, 255);
        if (!white && wanted != qRgb(0, 0, 0)) return 0;
        const qint64 black = countBlack(image.get());
        return white ? qint64(image.width()) * image.height() - black : black;
    }
    qint64 count = 0;
    forEachPixel(image.get(), [&](l_uint32& value) {
        if (colourOf(depth, value) == wanted) ++count;
        return false;
    });
    return count;
}

bool colourRange(PixImage& image, const QColor& low, const QColor& high, const QColor& newColour)
{
    if (image.isNull() || !low.isValid() || !high.isValid() || !newColour.isValid()) return false;
    const auto inRange = [&](QRgb c) {
        return qRed(c) >= low.red() && qRed(c) <= high.red() && qGreen(c) >= low.green() &&
               qGreen(c) <= high.green() && qBlue(c) >= low.blue() && qBlue(c) <= high.blue();
    };
    const int depth = image.pixDepth();
    PIX* pix = image.get();
    const l_uint32 replacement = pixelValue(depth, newColour);
    if (depth == 1) {
        // Only two colours: each is either recoloured as a whole or left.
        const bool white = inRange(qRgb(255, 255, 255));
        const bool black = inRange(qRgb(0, 0, 0));
        if (replacement && white) pixSetAll(pix);
        if (!replacement && black) pixClearAll(pix);
        return true;
    }
    forEachPixel(pix, [&](l_uint32& value) {
        if (!inRange(colourOf(depth, value))) return false;
        value = replacement;
        return true;
    });
    return true;
}

bool fill(PixImage& image, const QRect& rect, const QColor& colour)
{
    PixImage::quietLeptonica();
    const QRect area = rect.intersected(bounds(image));
    if (image.isNull() || area.isEmpty() || !colour.isValid()) return false;
    BOX* box = toBox(area);
    const bool ok = box && pixSetInRectArbitrary(image.get(), box, pixelValue(image.pixDepth(), colour)) == 0;
    boxDestroy(&box);
    return ok;
}

bool paste(PixImage& image, const QRect& area, const PixImage& source)
{
    PixImage::quietLeptonica();
    if (image.isNull() || source.isNull()) return false;
    const QRect target = area.intersected(bounds(image))
                             .intersected(QRect(area.topLeft(), QSize(source.width(), source.height())));
    if (target.isEmpty()) return false;
    // A copy when painting a page into itself, so that the areas cannot overlap.
    PIX* pixels = source.get() == image.get() ? pixCopy(nullptr, source.get())
                                              : atDepth(source.get(), image.pixDepth());
    if (!pixels) return false;
    const bool ok = pixRasterop(image.get(), target.x(), target.y(), target.width(), target.height(), PIX_SRC,
                                pixels, target.x() - area.x(), target.y() - area.y()) == 0;
    pixDestroy(&pixels);
    return ok;
}

} // namespace ImageOps
