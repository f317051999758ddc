#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

#include <cmath>
#include <numbers>

using namespace ImageOps::Support;

namespace ImageOps {

namespace {
// The resolution OCR works best at.
constexpr double kOcrDpi = 300.0;

// The page's resolution in dots per inch (0 when it has none).
double dpi(const PixImage& image, double value)
{
    switch (image.resolutionUnit()) {
    case 2:
        return value;
    case 3:
        return value * 2.54;
    default:
        return 0; // no unit: the values give the aspect ratio only
    }
}
} // namespace

bool negate(PixImage& image)
{
    return apply(image, [](PIX* p) { return pixInvert(nullptr, p); });
}

bool mirror(PixImage& image)
{
    return apply(image, [](PIX* p) { return pixFlipLR(nullptr, p); });
}

bool rotate(PixImage& image, double degrees)
{
    if (!std::isfinite(degrees)) return false;
    const double quarters = std::round(degrees / 90.0);
    if (std::abs(degrees / 90.0 - quarters) < 1e-9) {
        // Leptonica counts quarter turns clockwise; ours go the other way.
        const int quads = (static_cast<int>(std::fmod(-quarters, 4.0)) + 4) % 4;
        const double x = image.xResolution(), y = image.yResolution();
        if (!apply(image, [quads](PIX* p) { return pixRotateOrth(p, quads); })) return false;
        // A quarter turn swaps the page's sides, and so its resolutions (fax pages have
        // different ones across and down).
        if (quads % 2) image.setResolution(y, x);
        return true;
    }
    // Leptonica turns clockwise for a positive angle.
    const double radians = -std::remainder(degrees, 360.0) * std::numbers::pi / 180.0;
    return apply(image, [radians](PIX* p) { return rotated(p, radians, true); });
}

bool resize(PixImage& image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0) return false;
    if (width == image.width() && height == image.height()) return true;
    return apply(image, [width, height](PIX* p) { return scaled(p, width, height); });
}

bool crop(PixImage& image, const QRect& rect)
{
    const QRect area = rect.intersected(bounds(image));
    if (image.isNull() || area.isEmpty()) return false;
    if (area == bounds(image)) return true;
    return apply(image, [&area](PIX* p) {
        BOX* box = toBox(area);
        PIX* out = box ? pixClipRectangle(p, box, nullptr) : nullptr;
        boxDestroy(&box);
        return out;
    });
}

bool convertTo1Bit(PixImage& image, int dither)
{
    if (image.pixDepth() == 1) return true;
    return apply(image, [dither](PIX* p) {
        PIX* grey = pixConvertTo8(p, 0);
        PIX* out = !grey ? nullptr : dither == 4 ? pixDitherToBinary(grey) : pixThresholdToBinary(grey, 128);
        pixDestroy(&grey);
        return out;
    });
}

bool lowResolutionEnhancement(PixImage& image)
{
    if (image.isNull()) return false;
    const double x = dpi(image, image.xResolution());
    const double y = dpi(image, image.yResolution());
    if (x <= 0 || y <= 0) return true;
    // Resolutions read from files are not always whole numbers (299.9994).
    if (x >= kOcrDpi - 0.5 && y >= kOcrDpi - 0.5) return true;
    const double width = std::round(image.width() * kOcrDpi / x);
    const double height = std::round(image.height() * kOcrDpi / y);
    if (width > kMaxSide || height > kMaxSide) return false;
    if (!resize(image, static_cast<int>(width), static_cast<int>(height))) return false;
    image.setResolutionUnit(2);
    image.setResolution(kOcrDpi, kOcrDpi);
    return true;
}

} // namespace ImageOps
