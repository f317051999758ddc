// ImageOps for ruled lines: straight lines removed, and the printed frame of a field found,
// its inside kept and its lines removed.

#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace ImageOps::Support;

namespace ImageOps {

namespace {

// The runs of pix (1 bit) at least minLength long one way and at most maxThickness across
// (owned; null when there are none or on failure). With gap, a printed line as a scan gives
// it is found too: broken by gaps of up to `gap` pixels along it and stepping a pixel across
// where it is not quite straight; the mask then covers the line and a pixel either side.
PIX* lineMask(PIX* pix, int minLength, int maxThickness, bool horizontal, int gap = 0)
{
    if (minLength < 2 || maxThickness < 1) return nullptr;
    PIX* source = nullptr;
    if (gap > 0) {
        PIX* bridged = horizontal ? pixCloseSafeBrick(nullptr, pix, gap + 1, 1)
                                  : pixCloseSafeBrick(nullptr, pix, 1, gap + 1);
        source = bridged ? (horizontal ? pixDilateBrick(nullptr, bridged, 1, 3)
                                       : pixDilateBrick(nullptr, bridged, 3, 1))
                         : nullptr;
        pixDestroy(&bridged);
        maxThickness += 2;
    } else {
        source = pixClone(pix);
    }
    if (!source) return nullptr;
    PIX* lines = horizontal ? pixOpenBrick(nullptr, source, minLength, 1)
                            : pixOpenBrick(nullptr, source, 1, minLength);
    pixDestroy(&source);
    if (!lines) return nullptr;
    // Parts of the runs thicker than maxThickness are strokes or solid areas, not lines.
    const int thick = maxThickness + 1;
    PIX* solid = horizontal ? pixOpenBrick(nullptr, lines, 1, thick) : pixOpenBrick(nullptr, lines, thick, 1);
    if (solid) pixSubtract(lines, lines, solid);
    pixDestroy(&solid);
    return lines;
}

// A 1-bit copy of pix to change (mid-grey threshold for grey and colour); owned.
PIX* bilevelCopy(PIX* pix)
{
    return pixGetDepth(pix) == 1 ? pixCopy(nullptr, pix) : atDepth(pix, 1);
}

// The boxes of the black components of pix (1 bit, 8-connected).
QList<QRect> componentBoxes(PIX* pix)
{
    QList<QRect> out;
    BOXA* boxes = pixConnComp(pix, nullptr, 8);
    const int n = boxes ? boxaGetCount(boxes) : 0;
    for (int i = 0; i < n; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) == 0) out.append(QRect(x, y, w, h));
    }
    boxaDestroy(&boxes);
    return out;
}

// Paints the rectangle white on pix (1 bit).
void clearRect(PIX* pix, const QRect& rect)
{
    BOX* box = toBox(rect);
    if (box) pixClearInRect(pix, box);
    boxDestroy(&box);
}

// Clears the black components of pix (1 bit) that touch its edge and fit in maxSide x
// maxSide pixels, and those along an edge they touch no thicker than `thin` across it.
void clearEdgeBits(PIX* pix, int maxSide, int thin)
{
    const int w = pixGetWidth(pix), h = pixGetHeight(pix);
    const int near = std::max(1, thin / 2);
    for (const QRect& b : componentBoxes(pix)) {
        const bool atLeft = b.left() <= near, atTop = b.top() <= near;
        const bool atRight = b.right() + 1 >= w - near, atBottom = b.bottom() + 1 >= h - near;
        const bool small = b.width() <= maxSide && b.height() <= maxSide;
        const bool strip = ((atTop || atBottom) && b.height() <= thin && b.width() > b.height()) ||
                           ((atLeft || atRight) && b.width() <= thin && b.height() > b.width());
        if (((atLeft || atTop || atRight || atBottom) && small) || strip) clearRect(pix, b);
    }
}

// A run of black along a row or column: its length and how much of it is ink of its own.
struct Run
{
    int length = 0, ink = 0;
    int pieces = 0;     // stretches of ink along it
    int piece = 0;      // the length of the last one
    int dashes = 0;     // those at least as long as a dash
    bool inInk = false; // the last pixel was ink
};

// For each row (horizontal) or column of pix (1 bit), the longest run of black along it
// once a pixel either side across it is taken in and gaps of up to `gap` pixels along it are
// closed, counting only runs that look like a line: nearly all ink of their own (kLineInk),
// or a dashed line, many short pieces (kDashes or more) that are mostly ink (kDashedInk).
// The strokes of a cross, a tick or letters that the closing joins are a few pieces with
// the paper between them. With `dash` (the shortest dash) only dashed lines count: nearly
// all their pieces (kDashShare) that long, which the feet and bars of letters never are.
// Columns count only rows from..to-1; rows count every column.
constexpr double kLineInk = 0.75;
constexpr double kDashedInk = 0.55;
constexpr int kDashes = 4;
constexpr double kDashShare = 0.8;
// How much shorter than its opposite a frame's line may run.
constexpr double kOppositeLines = 0.75;
std::vector<Run> longestRuns(PIX* pix, bool horizontal, int gap, int from, int to, int dash = 0)
{
    const int w = pixGetWidth(pix), h = pixGetHeight(pix);
    std::vector<Run> runs(static_cast<size_t>(horizontal ? h : w), Run{});
    PIX* wide = horizontal ? pixDilateBrick(nullptr, pix, 1, 3) : pixDilateBrick(nullptr, pix, 3, 1);
    PIX* closed = wide ? (horizontal ? pixCloseSafeBrick(nullptr, wide, gap + 1, 1)
                                     : pixCloseSafeBrick(nullptr, wide, 1, gap + 1))
                       : nullptr;
    if (!closed) {
        pixDestroy(&wide);
        return runs;
    }
    const int wpl = pixGetWpl(closed);
    const l_uint32* closedData = pixGetData(closed);
    const l_uint32* inkData = pixGetData(wide);
    const auto step = [dash](Run& run, Run& best, bool black, bool ink) {
        if (black) {
            ++run.length;
            if (ink) {
                ++run.ink;
                if (!run.inInk) {
                    ++run.pieces;
                    run.piece = 0;
                }
                if (++run.piece == dash) ++run.dashes;
            }
            run.inInk = ink;
        } else {
            run = Run{};
        }
        const bool dashed = run.pieces >= kDashes && run.ink >= kDashedInk * run.length;
        const bool line = dash > 0 ? dashed && run.dashes >= kDashShare * run.pieces
                                   : run.ink >= kLineInk * run.length || dashed;
        if (run.length > best.length && line) best = run;
    };
    if (horizontal) {
        for (int y = 0; y < h; ++y) {
            const l_uint32* line = closedData + static_cast<size_t>(y) * wpl;
            const l_uint32* ink = inkData + static_cast<size_t>(y) * wpl;
            Run run;
            for (int x = 0; x < w; ++x)
                step(run, runs[size_t(y)], GET_DATA_BIT(line, x), GET_DATA_BIT(ink, x));
        }
    } else {
        std::vector<Run> run(static_cast<size_t>(w), Run{});
        for (int y = std::max(0, from); y < std::min(h, to); ++y) {
            const l_uint32* line = closedData + static_cast<size_t>(y) * wpl;
            const l_uint32* ink = inkData + static_cast<size_t>(y) * wpl;
            for (int x = 0; x < w; ++x)
                step(run[size_t(x)], runs[size_t(x)], GET_DATA_BIT(line, x), GET_DATA_BIT(ink, x));
        }
    }
    pixDestroy(&closed);
    pixDestroy(&wide);
    return runs;
}

// The resolution a line thickness is reckoned at (300 dpi when the page has none).
double linesDpi(const PixImage& image)
{
    const double y = image.yResolution() > 0 ? image.yResolution() : image.xResolution();
    if (y <= 0 || image.resolutionUnit() == 1) return 300;
    return image.resolutionUnit() == 3 ? y * 2.54 : y;
}

// The usual width of the strokes on pix (1 bit): the median length of its black runs across,
// counted over runs of at least one pixel; 0 without ink.
int strokeWidth(PIX* pix)
{
    const int w = pixGetWidth(pix), h = pixGetHeight(pix), wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    std::vector<int> runs;
    for (int y = 0; y < h; ++y) {
        const l_uint32* line = data + static_cast<size_t>(y) * wpl;
        int run = 0;
        for (int x = 0; x <= w; ++x) {
            if (x < w && GET_DATA_BIT(line, x)) {
                ++run;
                continue;
            }
            if (run > 0) runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty()) return 0;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

} // namespace

bool removeLines(PixImage& image, int minLength, int maxThickness)
{
    PixImage::quietLeptonica();
    if (image.isNull()) return false;
    if (minLength < 2 || maxThickness < 1) return true;
    return apply(image, [&](PIX* p) {
        PIX* bits = bilevelCopy(p);
        if (!bits) return static_cast<PIX*>(nullptr);
        for (const bool horizontal : {true, false}) {
            PIX* lines = lineMask(bits, minLength, maxThickness, horizontal);
            if (lines) pixSubtract(bits, bits, lines);
            pixDestroy(&lines);
        }
        return bits;
    });
}

bool removeFrame(PixImage& image, FrameFound* found)
{
    if (found) *found = FrameFound{};
    PixImage::quietLeptonica();
    if (image.isNull()) return false;
    const int w0 = image.width(), h0 = image.height();
    if (w0 < kFrameMinSide || h0 < kFrameMinSide) return true;
    const double dpi = linesDpi(image);
    const int maxThickness = std::max(2, static_cast<int>(std::lround(dpi / 40.0)));

    PIX* bits = bilevelCopy(image.get());
    if (!bits) return false;
    // A frame is only found straight: a turned page's lines are measured and turned back
    // first (a long field's frame tells its own skew well).
    double turned = 0;
    {
        PixImage probe(pixClone(bits));
        const double angle = w0 >= 4 * kFrameMinSide ? skewAngle(probe, NormalPage) : 0;
        if (std::abs(angle) >= kFrameStraightenFrom) {
            PIX* straight = rotated(bits, -angle * std::numbers::pi / 180.0, false);
            if (straight) {
                pixDestroy(&bits);
                bits = straight;
                turned = angle;
            }
        }
    }
    const int w = pixGetWidth(bits), h = pixGetHeight(bits);
    // The frame's lines: thin bands along which ink runs across most of the zone. A scan
    // breaks a thin line into dashes and a turned one steps a pixel at a time (more so once
    // turned back), so gaps of up to twice a line's thickness along it are bridged and a
    // pixel either side across it is taken in. The text between them never makes such a
    // band: a row through it runs as far, but so do the rows above and below.
    const int bridge = 2 * maxThickness;
    // A dashed frame's gaps are wider: they are bridged, in a second look, where the first
    // found no line, for a line of dashes only.
    const int dashGap = 4 * maxThickness, dash = 3 * maxThickness;
    // Across a small box (a tick box) only small gaps are bridged: the strokes of a mark
    // come as close to its sides as a scan's breaks.
    const auto acrossGap = [&](int gap) { return std::min(gap, std::max(2, w / 12)); };
    // A band of rows (or columns): its first and last, and its longest run; first < 0 for none.
    struct Band
    {
        int first = -1, last = -1, length = 0;
    };
    auto bandsOf = [&](bool horizontal, int from, int to, double share, int outer, bool dashed) {
        const int extent = horizontal ? w : to - from;
        const int across = horizontal ? acrossGap(bridge) : bridge;
        const std::vector<Run> runs = dashed ? longestRuns(bits, horizontal, dashGap, from, to, dash)
                                             : longestRuns(bits, horizontal, across, from, to);
        // The band of each outer part with the most ink: the frame's line, rather than the
        // strokes of a cross that reach as far between the frame's sides; of bands alike, the
        // outermost (a comb's lines between its cells run as far as its sides; what is left of
        // a line inside goes with the other long lines).
        Band first, last;
        int firstInk = 0, lastInk = 0;
        const int n = int(runs.size());
        const auto long_ = [&](int k) { return runs[size_t(k)].length >= share * extent; };
        for (int i = 0; i < n;) {
            if (!long_(i)) {
                ++i;
                continue;
            }
            int j = i, ink = runs[size_t(i)].ink, length = runs[size_t(i)].length;
            while (j + 1 < n && long_(j + 1)) {
                ink = std::max(ink, runs[size_t(++j)].ink);
                length = std::max(length, runs[size_t(j)].length);
            }
            // The band was widened by a pixel either side.
            if (j - i + 1 - 2 <= maxThickness) {
                if ((i + j) / 2 < outer && ink > firstInk) {
                    first = {i, j, length};
                    firstInk = ink;
                } else if ((i + j) / 2 >= n - outer && ink >= lastInk) {
                    last = {i, j, length};
                    lastInk = ink;
                }
            }
            i = j + 1;
        }
        return std::pair{first, last};
    };
    auto frameBands = [&](bool horizontal, int from, int to, double share, int outer) {
        auto bands = bandsOf(horizontal, from, to, share, outer, false);
        if (bands.first.first < 0 || bands.second.first < 0) {
            const auto dashed = bandsOf(horizontal, from, to, share, outer, true);
            if (bands.first.first < 0) bands.first = dashed.first;
            if (bands.second.first < 0) bands.second = dashed.second;
        }
        // A frame's opposite lines run alike: one much shorter than the other is a mark's
        // strokes (a flat cross in a box whose top the zone cut off), not the frame.
        auto& [a, b] = bands;
        if (a.first >= 0 && b.first >= 0) {
            if (a.length < kOppositeLines * b.length) a = Band{};
            if (b.length < kOppositeLines * a.length) b = Band{};
        }
        return bands;
    };
    int top = 0, bottom = h - 1, left = 0, right = w - 1;
    bool any = false;
    const auto [topBand, bottomBand] = frameBands(true, 0, h, 0.6, std::max(2, h * 35 / 100));
    if (topBand.first >= 0) {
        top = topBand.last + 1;
        any = true;
    }
    if (bottomBand.first >= 0) {
        bottom = bottomBand.first - 1;
        any = true;
    }
    // Its sides run from its top line to its bottom line (the whole height of the zone where
    // there are none), in the outer part of the zone.
    if (bottom - top + 1 >= kFrameMinSide / 2) {
        const auto [leftBand, rightBand] = frameBands(false, top, bottom + 1, 0.9, std::max(2, w * 3 / 10));
        if (leftBand.first >= 0) {
            left = leftBand.last + 1;
            any = true;
        }
        if (rightBand.first >= 0) {
            right = rightBand.first - 1;
            any = true;
        }
    }
    // Any other long line inside goes too (a comb's, a rule under the value).
    const int shortest = std::max(8, static_cast<int>(std::lround(dpi / 8.0)));
    PIX* across = lineMask(bits, std::max(shortest, w / 2), maxThickness, true, acrossGap(maxThickness));
    PIX* down =
        lineMask(bits, std::max(shortest, (bottom - top + 1) * 9 / 10), maxThickness, false, maxThickness);
    if (across) pixSubtract(bits, bits, across);
    if (down) pixSubtract(bits, bits, down);
    pixDestroy(&across);
    pixDestroy(&down);

    // The inside, a little in from the lines (their ragged edges), unless too little of the
    // zone would be left: then only the lines go.
    QRect inside(0, 0, w, h);
    if (any) {
        const int inset = std::max(1, maxThickness / 2);
        const QRect candidate(
            QPoint(left > 0 ? left + inset : 0, top > 0 ? top + inset : 0),
            QPoint(right < w - 1 ? right - inset : w - 1, bottom < h - 1 ? bottom - inset : h - 1));
        if (candidate.width() >= w / 4 && candidate.height() >= h / 4 && candidate.width() >= 4 &&
            candidate.height() >= 4)
            inside = candidate;
    }
    PIX* result = bits;
    if (inside != QRect(0, 0, w, h)) {
        BOX* box = toBox(inside);
        result = box ? pixClipRectangle(bits, box, nullptr) : nullptr;
        boxDestroy(&box);
        pixDestroy(&bits);
    }
    // What is left of the lines at the inside's edge: small bits, and thin strips along it
    // (a line the cut only grazed, or one just outside a zone drawn inside the frame).
    if (result) clearEdgeBits(result, maxThickness * 2, maxThickness);
    if (found) {
        found->frame = any;
        found->inside = inside;
        found->degrees = turned;
    }
    return replacePixels(image, result);
}

bool removeIsolatedSpecks(PixImage& image, int maxSide)
{
    PixImage::quietLeptonica();
    if (image.isNull()) return false;
    if (maxSide < 1) return true;
    return apply(image, [maxSide](PIX* p) {
        PIX* bits = bilevelCopy(p);
        if (!bits) return static_cast<PIX*>(nullptr);
        QList<QRect> marks, specks;
        for (const QRect& b : componentBoxes(bits))
            (b.width() <= maxSide && b.height() <= maxSide ? specks : marks).append(b);
        // A full stop or a comma is as thick as the strokes of its text; a dot much thinner
        // is a speck wherever it lies.
        const int thinnest = std::max(1, strokeWidth(bits) * 3 / 5);
        // A small dot near a character is part of the text. Above a character (the dot of an i) it may be up
        // to half the character's height over it; beside one it is an apostrophe, upright at the top of the
        // letters, a full stop or a comma, level with the lowest third of the character, one of the two dots
        // of a colon, one above the other, or a hyphen, long and flat. A round dot level with the middle of a
        // character and alone is a speck (read as a hyphen or a raised dot).
        auto partnered = [&specks](const QRect& dot, int height) {
            for (const QRect& other : specks) {
                if (other == dot || other.right() < dot.left() - 1 || other.left() > dot.right() + 1)
                    continue;
                const int gap = std::max(other.top() - (dot.bottom() + 1), dot.top() - (other.bottom() + 1));
                if (gap > 0 && gap <= height) return true;
            }
            return false;
        };
        // Whether a mark stands close on each side of the dot, level with it.
        auto between = [&marks](const QRect& dot) {
            bool left = false, right = false;
            for (const QRect& m : marks) {
                if (m.bottom() < dot.top() || m.top() > dot.bottom()) continue;
                const int reach = std::max(2, m.height() * 3 / 5);
                if (m.right() < dot.left() && dot.left() - (m.right() + 1) <= reach) left = true;
                if (m.left() > dot.right() && m.left() - (dot.right() + 1) <= reach) right = true;
            }
            return left && right;
        };
        auto besideText = [&marks, &partnered, &between](const QRect& dot) {
            for (const QRect& m : marks) {
                const int reach = std::max(2, m.height() * 3 / 5);
                const int gap = std::max(dot.left() - (m.right() + 1), m.left() - (dot.right() + 1));
                if (gap > reach) continue;
                if (gap <= 0) {
                    const int top = m.top() - m.height() / 2, bottom = m.bottom() + m.height() * 2 / 5;
                    if (dot.bottom() >= top && dot.top() <= bottom) return true;
                    continue;
                }
                // An apostrophe: upright, level with the top of the letters, a letter on either side.
                const bool apostrophe = dot.height() * 2 >= dot.width() * 3 &&
                                        dot.top() <= m.top() + m.height() / 4 &&
                                        dot.bottom() < m.top() + m.height() * 2 / 3;
                if (apostrophe && between(dot)) return true;
                const int centre = dot.top() + dot.height() / 2;
                if (dot.top() > m.bottom() + m.height() * 2 / 5 || centre < m.top() + m.height() / 3)
                    continue;
                const bool hyphen = dot.width() >= 2 * dot.height() && dot.width() * 4 >= m.height();
                if (centre >= m.top() + m.height() * 2 / 3 || hyphen || partnered(dot, m.height() * 3 / 5))
                    return true;
            }
            return false;
        };
        for (const QRect& dot : specks) {
            const bool thin = dot.width() < thinnest && dot.height() < thinnest;
            if (!thin && besideText(dot)) continue;
            clearRect(bits, dot);
        }
        return bits;
    });
}

} // namespace ImageOps
