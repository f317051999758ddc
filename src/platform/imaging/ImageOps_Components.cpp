// ImageOps that measure the black components of a page.

#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

#include <algorithm>

using namespace ImageOps::Support;

namespace ImageOps {

namespace {

// The share of the columns (top / bottom) or rows (left / right) of a component's own
// 1-bit image that hold a black pixel within `depth` pixels of that side.
void measureSides(PIX* part, Component& c)
{
    const int w = pixGetWidth(part), h = pixGetHeight(part);
    if (w <= 0 || h <= 0) return;
    // Each band is an eighth of its side, at least 2 pixels and never more than the side itself:
    // height 40 gives 5 rows, 10 gives 2, 1 gives 1. The upper limit keeps h - 1 - y and w - 1 - x
    // from going below zero.
    const int depthY = std::min(h, std::max(2, h / 8)), depthX = std::min(w, std::max(2, w / 8));
    int top = 0, bottom = 0, left = 0, right = 0;
    l_uint32* data = pixGetData(part);
    const int wpl = pixGetWpl(part);
    auto black = [&](int x, int y) { return GET_DATA_BIT(data + static_cast<size_t>(y) * wpl, x) != 0; };
    for (int x = 0; x < w; ++x) {
        bool t = false, b = false;
        // One pass serves both ends and stops once both have a hit. On low components the bands
        // overlap: at height 3 the middle row counts for top and bottom alike.
        for (int y = 0; y < depthY && !(t && b); ++y) {
            t = t || black(x, y);
            b = b || black(x, h - 1 - y);
        }
        top += t;
        bottom += b;
    }
    for (int y = 0; y < h; ++y) {
        bool l = false, r = false;
        for (int x = 0; x < depthX && !(l && r); ++x) {
            l = l || black(x, y);
            r = r || black(w - 1 - x, y);
        }
        left += l;
        right += r;
    }
    // An upright bar 4 pixels wide in the middle of a plus sign 40 wide gives a top cover of 4 /
    // 40 = 0.1.
    c.topCover = double(top) / w;
    c.bottomCover = double(bottom) / w;
    c.leftCover = double(left) / h;
    c.rightCover = double(right) / h;
}

} // namespace

bool blackComponents(const PixImage& image, QList<Component>* components, qint64 minPixels, int maxComponents,
                     bool* truncated)
{
    if (truncated) *truncated = false;
    if (!components) return false;
    // Cleared before the page is checked, so a failed call leaves no results of an earlier one.
    components->clear();
    PixImage::quietLeptonica();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
    PIX* bin = atDepth(image.get(), 1);
    if (!bin) return false;
    PIXA* parts = nullptr;
    BOXA* boxes = pixConnComp(bin, &parts, 8);
    pixDestroy(&bin);
    if (!boxes || !parts) {
        boxaDestroy(&boxes);
        pixaDestroy(&parts);
        return false;
    }
    // Box i and part i describe the same component.
    const int n = boxaGetCount(boxes);
    for (int i = 0; i < n; ++i) {
        // Only components kept so far count towards the limit, but the next one sets truncated
        // before its size is known, even if minPixels would have dropped it.
        if (components->size() >= maxComponents) {
            if (truncated) *truncated = true;
            break;
        }
        l_int32 x = 0, y = 0, w = 0, h = 0;
        if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) != 0) continue;
        // The clone holds its own reference, so each pass must release it.
        PIX* part = pixaGetPix(parts, i, L_CLONE);
        if (!part) continue;
        l_int32 count = 0;
        pixCountPixels(part, &count, nullptr);
        if (count >= minPixels) {
            Component c;
            c.box = QRect(x, y, w, h);
            c.pixels = count;
            measureSides(part, c);
            components->append(c);
        }
        pixDestroy(&part);
    }
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    return true;
}

} // namespace ImageOps
