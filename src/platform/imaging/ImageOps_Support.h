#pragma once
// Helpers shared by the ImageOps source files (not for use elsewhere).

#include "platform/imaging/PixImage.h"

#include <QColor>
#include <QRect>
#include <leptonica/allheaders.h>

#include <utility>

namespace ImageOps::Support {

// Whether a Pix of this size and Leptonica depth stays within the limits in ImageOps.h.
[[nodiscard]] bool fits(qint64 width, qint64 height, int depth);

// Puts result (owned, may be null) in place of the page's pixels, normalised, keeping the
// resolution. False (page unchanged) when result is null.
[[nodiscard]] bool replacePixels(PixImage& image, PIX* result);

// Runs op on the page's Pix and puts the Pix it returns in its place (see replacePixels).
template <typename Op> bool apply(PixImage& image, Op&& op)
{
    PixImage::quietLeptonica();
    if (image.isNull()) return false;
    return replacePixels(image, std::forward<Op>(op)(image.get()));
}

// The page's area as a rectangle.
inline QRect bounds(const PixImage& image)
{
    return QRect(0, 0, image.width(), image.height());
}

// A Leptonica box for rect (owned by the caller).
inline BOX* toBox(const QRect& rect)
{
    return boxCreate(rect.x(), rect.y(), rect.width(), rect.height());
}

// The pixel value that stands for colour on a Pix of this depth (1, 8 or 32).
l_uint32 pixelValue(int depth, const QColor& colour);

// A copy of pix at depth 1 (mid-grey threshold), 8 or 32; a clone when it has that depth.
PIX* atDepth(PIX* pix, int depth);

// pix turned clockwise by radians about its centre, white brought in. grow: the canvas
// grows to hold the whole turned page; otherwise it keeps its size. 1 bit stays 1 bit.
PIX* rotated(PIX* pix, double radians, bool grow);

// pix resampled to exactly width x height; 1 bit through grey and a threshold.
PIX* scaled(PIX* pix, int width, int height);

} // namespace ImageOps::Support
