#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

#include <cmath>
#include <numbers>

using namespace ImageOps::Support;

namespace ImageOps {

namespace {
// Ink is at most this share of the paper's grey level.
constexpr double kInkShareOfPaper = 0.75;

// The grey level below which a pixel of an area is ink: the level that best splits the
// area's histogram in two (Otsu), but never above kInkShareOfPaper of the paper's own level
// (the level that 90 % of the area is darker than or as dark as). An area of plain paper has
// no two classes: its split falls inside the paper's noise, and the paper's bound keeps the
// paper white. Ink is what is clearly darker than the paper around it, whatever the paper's
// grey and however thin or solid the ink.
int textThreshold(PIX* grey)
{
    l_uint32 histogram[256] = {};
    const int w = pixGetWidth(grey), h = pixGetHeight(grey), wpl = pixGetWpl(grey);
    const l_uint32* data = pixGetData(grey);
    for (int y = 0; y < h; ++y) {
        const l_uint32* line = data + static_cast<size_t>(y) * wpl;
        for (int x = 0; x < w; ++x)
            ++histogram[GET_DATA_BYTE(line, x)];
    }
    const double total = double(w) * h;
    if (total <= 0) return 127;
    double sum = 0;
    for (int v = 0; v < 256; ++v)
        sum += double(v) * histogram[v];
    double below = 0, sumBelow = 0, best = -1;
    int otsu = 127;
    for (int v = 0; v < 255; ++v) {
        below += histogram[v];
        sumBelow += double(v) * histogram[v];
        const double above = total - below;
        if (below == 0 || above == 0) continue;
        const double m0 = sumBelow / below, m1 = (sum - sumBelow) / above;
        const double between = below * above * (m0 - m1) * (m0 - m1);
        if (between > best) {
            best = between;
            otsu = v;
        }
    }
    double seen = 0;
    int paper = 255;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[v];
        if (seen >= total * 0.9) {
            paper = v;
            break;
        }
    }
    return std::min(otsu, static_cast<int>(paper * kInkShareOfPaper));
}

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

bool crop(PixImage& image, const QRect& rect, QPoint* origin)
{
    if (origin) *origin = QPoint(0, 0);
    const QRect area = rect.intersected(bounds(image));
    if (image.isNull() || area.isEmpty()) return false;
    if (area == bounds(image)) return true;
    const bool cut = apply(image, [&area](PIX* p) {
        BOX* box = toBox(area);
        PIX* out = box ? pixClipRectangle(p, box, nullptr) : nullptr;
        boxDestroy(&box);
        return out;
    });
    if (cut && origin) *origin = area.topLeft();
    return cut;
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

bool reduceForText(PixImage& image)
{
    if (image.pixDepth() == 1) return true;
    return apply(image, [](PIX* p) {
        PIX* grey = pixConvertTo8(p, 0);
        if (!grey) return static_cast<PIX*>(nullptr);
        const int threshold = textThreshold(grey);
        // pixThresholdToBinary makes black of values below the threshold.
        PIX* out = pixThresholdToBinary(grey, threshold + 1);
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
