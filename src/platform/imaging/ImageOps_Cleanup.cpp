// ImageOps that clean strokes: despeckle, thicken, thin.

#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

using namespace ImageOps::Support;

namespace ImageOps {

namespace {
constexpr int kMaxSpeckSize = 32;

// Fills the white pixels of a 1-bit Pix whose eight neighbours are all black.
[[nodiscard]] bool fillSingleHoles(PIX* pix)
{
    SEL* hole = selCreateFromString("xxx"
                                    "xOx"
                                    "xxx",
                                    3, 3, "hole");
    PIX* holes = hole ? pixHMT(nullptr, pix, hole) : nullptr;
    const bool ok = holes && pixOr(pix, pix, holes);
    selDestroy(&hole);
    pixDestroy(&holes);
    return ok;
}

// The page with its black strokes one pixel wider (grow) or narrower on each side.
PIX* strokesChanged(PIX* pix, bool grow)
{
    if (pixGetDepth(pix) == 1)
        return grow ? pixDilateBrick(nullptr, pix, 3, 3) : pixErodeBrick(nullptr, pix, 3, 3);
    // Dark is low: the minimum spreads the strokes, the maximum shrinks them.
    return pixRankFilter(pix, 3, 3, grow ? 0.0f : 1.0f);
}
} // namespace

bool despeckle(PixImage& image, int size)
{
    if (size < 1 || size > kMaxSpeckSize) return false;
    return apply(image, [size](PIX* p) -> PIX* {
        if (pixGetDepth(p) != 1) return pixMedianFilter(p, size + 2, size + 2);
        // Keep the black components wider or taller than a speck.
        PIX* kept = pixSelectBySize(p, size, size, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, nullptr);
        if (kept == p) { // a clone when nothing went: holes are filled on a copy
            pixDestroy(&kept);
            kept = pixCopy(nullptr, p);
        }
        if (kept && !fillSingleHoles(kept)) pixDestroy(&kept);
        return kept;
    });
}

bool thicken(PixImage& image)
{
    return apply(image, [](PIX* p) { return strokesChanged(p, true); });
}

bool thin(PixImage& image)
{
    return apply(image, [](PIX* p) { return strokesChanged(p, false); });
}

} // namespace ImageOps
