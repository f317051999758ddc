#include "platform/imaging/ImageOps_Support.h"

#include "platform/imaging/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImageOps::Support {

namespace {
// 1-bit pages are turned by shearing up to about 7.5 degrees, which covers deskewing: it
// moves whole pixels and loses none. Larger angles go through grey (area mapping) and a
// threshold, which keeps the strokes smooth where shearing would leave steps.
constexpr double kMaxShearRadians = 0.13;

// A 1-bit page enlarged (both ways at least as large): each new pixel is black when the
// bilinear mix of the four old pixels around its centre is at least half black. The
// centres of old and new pixels line up, so strokes keep their width (Leptonica's
// interpolation samples on old pixel edges when doubling, which makes every stroke a
// pixel bolder), and the steps along slanted edges are smoothed.
PIX* enlargedBilevel(PIX* pix, int width, int height)
{
    const int ws = pixGetWidth(pix);
    const int hs = pixGetHeight(pix);
    PIX* out = pixCreate(width, height, 1);
    if (!out) return nullptr;
    // Weights in 1/4096.
    constexpr int kOne = 4096;
    // Where a new pixel's centre falls among the old ones: the old pixel at or before it
    // and the weight of the one after it. A centre that falls exactly on the edge between
    // two old pixels is nudged past it: it takes the colour after the edge, so that a
    // stroke gets its leading edge and loses its trailing one, and keeps its width.
    struct Sample
    {
        int first, second, weight;
    };
    const auto sample = [](int i, int newSize, int oldSize) {
        const double nudge = 2.0 / kOne;
        const double at = std::clamp((i + 0.5) * oldSize / newSize - 0.5 + nudge, 0.0, oldSize - 1.0);
        const int first = static_cast<int>(at);
        return Sample{first, std::min(first + 1, oldSize - 1),
                      static_cast<int>(std::lround((at - first) * kOne))};
    };
    std::vector<Sample> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] = sample(x, width, ws);
    const l_int32 wpls = pixGetWpl(pix);
    const l_int32 wpld = pixGetWpl(out);
    const l_uint32* src = pixGetData(pix);
    l_uint32* dst = pixGetData(out);
    for (int y = 0; y < height; ++y) {
        const Sample row = sample(y, height, hs);
        const l_uint32* above = src + static_cast<qsizetype>(row.first) * wpls;
        const l_uint32* below = src + static_cast<qsizetype>(row.second) * wpls;
        l_uint32* line = dst + static_cast<qsizetype>(y) * wpld;
        for (int x = 0; x < width; ++x) {
            const Sample& c = columns[static_cast<size_t>(x)];
            const int top =
                GET_DATA_BIT(above, c.first) * (kOne - c.weight) + GET_DATA_BIT(above, c.second) * c.weight;
            const int bottom =
                GET_DATA_BIT(below, c.first) * (kOne - c.weight) + GET_DATA_BIT(below, c.second) * c.weight;
            if (top * (kOne - row.weight) + bottom * row.weight >= kOne * kOne / 2) SET_DATA_BIT(line, x);
        }
    }
    return out;
}

// A 1-bit page scaled: enlarged as above, otherwise reduced through grey (area mapping)
// and a threshold, so that thin strokes are not simply dropped.
PIX* bilevelScaled(PIX* pix, int width, int height)
{
    if (width >= pixGetWidth(pix) && height >= pixGetHeight(pix)) return enlargedBilevel(pix, width, height);
    PIX* grey = pixConvert1To8(nullptr, pix, 255, 0);
    PIX* greyScaled = grey ? pixScaleToSize(grey, width, height) : nullptr;
    PIX* out = greyScaled ? pixThresholdToBinary(greyScaled, 128) : nullptr;
    pixDestroy(&grey);
    pixDestroy(&greyScaled);
    return out;
}

// A 1-bit page turned through grey.
PIX* bilevelRotatedViaGrey(PIX* pix, l_float32 radians)
{
    PIX* grey = pixConvert1To8(nullptr, pix, 255, 0);
    PIX* turned = grey ? pixRotateAMGray(grey, radians, 255) : nullptr;
    PIX* out = turned ? pixThresholdToBinary(turned, 128) : nullptr;
    pixDestroy(&grey);
    pixDestroy(&turned);
    return out;
}
} // namespace

bool fits(qint64 width, qint64 height, int depth)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    const qint64 lineBytes = (width * depth + 31) / 32 * 4;
    return lineBytes * height <= kMaxPixelBytes;
}

bool replacePixels(PixImage& image, PIX* result)
{
    PIX* out = PixImage::normalised(result);
    if (!out) return false;
    if (out == image.get()) {
        // Leptonica handed back the page itself (a clone): nothing changed.
        pixDestroy(&out);
        return true;
    }
    image.reset(out);
    return true;
}

l_uint32 pixelValue(int depth, const QColor& colour)
{
    const QRgb rgb = colour.rgb();
    if (depth == 1) return qGray(rgb) < 128 ? 1 : 0;
    if (depth == 8) return static_cast<l_uint32>(qGray(rgb));
    l_uint32 value = 0;
    composeRGBPixel(qRed(rgb), qGreen(rgb), qBlue(rgb), &value);
    return value;
}

PIX* atDepth(PIX* pix, int depth)
{
    if (pixGetDepth(pix) == depth) return pixClone(pix);
    switch (depth) {
    case 1:
        return pixConvertTo1(pix, 128);
    case 8:
        return pixConvertTo8(pix, 0);
    case 32:
        return pixConvertTo32(pix);
    default:
        return nullptr;
    }
}

PIX* rotated(PIX* pix, double radians, bool grow)
{
    const int w = pixGetWidth(pix);
    const int h = pixGetHeight(pix);
    const int depth = pixGetDepth(pix);
    const bool viaGrey = depth == 1 && std::abs(radians) > kMaxShearRadians;
    qint64 outWidth = w;
    qint64 outHeight = h;
    if (grow) {
        const double c = std::abs(std::cos(radians));
        const double s = std::abs(std::sin(radians));
        outWidth = static_cast<qint64>(std::ceil(w * c + h * s));
        outHeight = static_cast<qint64>(std::ceil(w * s + h * c));
    }
    if (!fits(outWidth, outHeight, viaGrey ? 8 : depth)) return nullptr;

    const auto angle = static_cast<l_float32>(radians);
    PIX* base = grow ? pixEmbedForRotation(pix, angle, L_BRING_IN_WHITE, w, h) : pixClone(pix);
    if (!base) return nullptr;
    PIX* out = nullptr;
    if (depth != 1)
        out = pixRotate(base, angle, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
    else if (viaGrey)
        out = bilevelRotatedViaGrey(base, angle);
    else
        out = pixRotateShearCenter(base, angle, L_BRING_IN_WHITE);
    pixDestroy(&base);
    return out;
}

PIX* scaled(PIX* pix, int width, int height)
{
    const int depth = pixGetDepth(pix);
    if (!fits(width, height, depth == 1 ? 8 : depth)) return nullptr;
    if (depth == 1 && !fits(pixGetWidth(pix), pixGetHeight(pix), 8)) return nullptr;
    PIX* out = depth == 1 ? bilevelScaled(pix, width, height) : pixScaleToSize(pix, width, height);
    if (out && (pixGetWidth(out) != width || pixGetHeight(out) != height)) pixDestroy(&out);
    return out;
}

} // namespace ImageOps::Support
