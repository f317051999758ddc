// Patch codes: four parallel bars, two wide (0.20 in) and two narrow (0.08 in), with narrow
// spaces between them and bars at least 2 in long. The six orders of wide and narrow bars,
// read from the page's leading edge inwards, are the six patch codes. A patch is read only
// where its pattern is whole: white between its bars and white beyond them.

#include "platform/barcode/BarcodeEngines.h"
#include "platform/imaging/PixImage.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Barcode {
namespace {
struct Bar
{
    QRect box;        // in area pixels
    double thickness; // black pixels / length
    double length;    // along the bar
    double centre;    // across the bars
    double from, to;  // the bar's extent along its length
};

// Wide bars in reading order (1 = wide) and the patch each order stands for.
struct Pattern
{
    std::array<int, 4> wide;
    const char* name;
};
const Pattern kPatterns[] = {
    {{1, 1, 0, 0}, "1"}, {{1, 0, 0, 1}, "2"}, {{1, 0, 1, 0}, "3"},
    {{0, 1, 1, 0}, "4"}, {{0, 0, 1, 1}, "6"}, {{0, 1, 0, 1}, "T"},
};

// Bars of one direction: horizontal bars when across is the y axis.
std::vector<Bar> barsOf(BOXA* boxes, PIXA* parts, bool horizontal, double minThick, double maxThick)
{
    std::vector<Bar> bars;
    l_int32* tab = makePixelSumTab8();
    const int n = boxaGetCount(boxes);
    for (int i = 0; i < n; ++i) {
        l_int32 x, y, w, h;
        if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) != 0) continue;
        if ((w >= h) != horizontal) continue;
        const int longSide = std::max(w, h), shortSide = std::min(w, h);
        if (shortSide < minThick || longSide < 4 * minThick) continue;
        PIX* part = pixaGetPix(parts, i, L_CLONE);
        l_int32 count = 0;
        pixCountPixels(part, &count, tab);
        pixDestroy(&part);
        const double thickness = double(count) / longSide;
        if (thickness < minThick || thickness > maxThick || longSide < 4 * thickness) continue;
        Bar b;
        b.box = QRect(x, y, w, h);
        b.thickness = thickness;
        b.length = longSide;
        b.centre = horizontal ? y + h / 2.0 : x + w / 2.0;
        b.from = horizontal ? x : y;
        b.to = horizontal ? x + w : y + h;
        bars.push_back(b);
    }
    LEPT_FREE(tab);
    std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.centre < b.centre; });
    return bars;
}

// Next bar of a patch: parallel, of about the same length and place, a narrow space away.
[[nodiscard]] bool follows(const Bar& a, const Bar& b)
{
    const double overlap = std::min(a.to, b.to) - std::max(a.from, b.from);
    if (overlap < 0.7 * std::min(a.length, b.length)) return false;
    if (std::min(a.length, b.length) < 0.7 * std::max(a.length, b.length)) return false;
    const double gap = b.centre - a.centre - (a.thickness + b.thickness) / 2;
    const double thin = std::min(a.thickness, b.thickness);
    return gap >= 0.3 * thin && gap <= 1.8 * thin;
}

// Share of dark pixels in a rectangle of the area (outside the area counts as white).
double darkShare(const GreyImage& img, QRect r)
{
    const qint64 all = qint64(r.width()) * r.height();
    r = r.intersected(QRect(0, 0, img.width, img.height));
    if (all <= 0) return 0;
    qint64 dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.at(x, y) < 128) ++dark;
    return double(dark) / double(all);
}

void findPatches(const GreyImage& img, BOXA* boxes, PIXA* parts, bool horizontal, double minThick,
                 double maxThick, Results* out)
{
    const std::vector<Bar> bars = barsOf(boxes, parts, horizontal, minThick, maxThick);
    std::vector<bool> used(bars.size(), false);
    for (size_t i = 0; i < bars.size(); ++i) {
        if (used[i]) continue;
        std::vector<size_t> chain{i};
        for (size_t j = i + 1; j < bars.size() && chain.size() < 4; ++j) {
            const Bar& last = bars[chain.back()];
            if (bars[j].centre - last.centre > 4 * std::max(last.thickness, bars[j].thickness)) break;
            if (!used[j] && follows(last, bars[j])) chain.push_back(j);
        }
        if (chain.size() != 4) continue;
        std::array<double, 4> t;
        for (int k = 0; k < 4; ++k)
            t[k] = bars[chain[k]].thickness;
        std::array<double, 4> sorted = t;
        std::sort(sorted.begin(), sorted.end());
        // Two narrow bars alike, two wide bars alike, wide about 2.5 times narrow.
        if (sorted[2] < 1.7 * sorted[1] || sorted[1] > 1.5 * sorted[0] || sorted[3] > 1.5 * sorted[2] ||
            sorted[2] > 4 * sorted[1])
            continue;
        const double narrow = (sorted[0] + sorted[1]) / 2;
        bool spacesFit = true;
        for (int k = 0; k < 3; ++k) {
            const Bar &a = bars[chain[k]], &b = bars[chain[k + 1]];
            const double gap = b.centre - a.centre - (a.thickness + b.thickness) / 2;
            if (gap < 0.45 * narrow || gap > 1.8 * narrow) spacesFit = false;
        }
        if (!spacesFit) continue;
        // The pattern must be whole: only the four bars, with white between them and white
        // beyond them, over the middle of the bars. Runs of four bars inside a linear code
        // (a Code 128 of large modules) look alike once its thinnest bars are left out, but
        // have bars in their spaces or close beside them: a linear code's spaces are at
        // most four modules, so the white beyond a patch reaches further than two wide
        // bars and a narrow one.
        const Bar &first = bars[chain.front()], &lastBar = bars[chain.back()];
        const double wideBar = (sorted[2] + sorted[3]) / 2;
        const int depth = int(std::lround(2 * wideBar + narrow));
        double from = first.from, to = first.to;
        for (size_t k : chain) {
            from = std::max(from, bars[k].from);
            to = std::min(to, bars[k].to);
        }
        const int m0 = int(from + 0.2 * (to - from)), m1 = int(to - 0.2 * (to - from));
        const auto across = [&](int start, int extent) {
            return horizontal ? QRect(m0, start, m1 - m0, extent) : QRect(start, m0, extent, m1 - m0);
        };
        const auto lead = [&](const Bar& b) { return horizontal ? b.box.top() : b.box.left(); };
        const auto trail = [&](const Bar& b) { return horizontal ? b.box.bottom() : b.box.right(); };
        bool whole = darkShare(img, across(lead(first) - depth, depth)) <= 0.03 &&
                     darkShare(img, across(trail(lastBar) + 1, depth)) <= 0.03;
        for (int k = 0; k < 3 && whole; ++k) {
            const int gapFrom = trail(bars[chain[k]]) + 1, gapTo = lead(bars[chain[k + 1]]);
            whole = gapTo <= gapFrom || darkShare(img, across(gapFrom, gapTo - gapFrom)) <= 0.03;
        }
        if (!whole) continue;

        QRect box;
        for (size_t k : chain)
            box |= bars[k].box;
        box.translate(img.left, img.top);
        // Read away from the nearest page edge across the bars.
        int orientation;
        if (horizontal)
            orientation = box.center().y() * 2 < img.pageHeight ? 0 : 180;
        else
            orientation = box.center().x() * 2 < img.pageWidth ? 90 : 270;
        std::array<int, 4> wide;
        for (int k = 0; k < 4; ++k)
            wide[k] = t[k] >= sorted[2] ? 1 : 0;
        if (orientation == 180 || orientation == 270) std::reverse(wide.begin(), wide.end());
        for (const Pattern& p : kPatterns) {
            if (p.wide != wide) continue;
            Result r;
            r.text = QStringLiteral("PATCH ") + QLatin1String(p.name);
            r.typeName = typeName(PatchCode);
            r.symbology = PatchCode;
            r.angle = orientation;
            r.box = box;
            r.reader = kPatchReader;
            out->push_back(r);
            for (size_t k : chain)
                used[k] = true;
            break;
        }
    }
}
} // namespace

Results readPatchCodes(const GreyImage& img)
{
    Results out;
    if (img.width <= 0 || img.height <= 0) return out;
    PixImage::quietLeptonica();
    PIX* bin = pixCreate(img.width, img.height, 1);
    if (!bin) return out;
    l_uint32* data = pixGetData(bin);
    const int wpl = pixGetWpl(bin);
    for (int y = 0; y < img.height; ++y) {
        l_uint32* line = data + size_t(y) * size_t(wpl);
        const uint8_t* row = img.pixels.data() + size_t(y) * size_t(img.width);
        for (int x = 0; x < img.width; ++x)
            if (row[x] < 128) SET_DATA_BIT(line, x);
    }
    // A narrow bar is 0.08 in; with the resolution known, allow half to twice that, and wide
    // bars (0.20 in) up to 1.5 times.
    const double minThick = img.dpi > 0 ? std::max(3.0, 0.04 * img.dpi) : 3.0;
    const double maxThick = img.dpi > 0 ? 0.3 * img.dpi : 1e9;
    PIXA* parts = nullptr;
    BOXA* boxes = pixConnComp(bin, &parts, 8);
    if (boxes && parts) {
        findPatches(img, boxes, parts, true, minThick, maxThick, &out);
        findPatches(img, boxes, parts, false, minThick, maxThick, &out);
    }
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    pixDestroy(&bin);
    return out;
}
} // namespace Barcode
