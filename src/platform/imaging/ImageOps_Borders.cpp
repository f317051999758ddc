// ImageOps::autoBorderCrop: removing dark scanner edges and white margins; and the dark
// edges painted white where the page must keep its size.

#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

#include <optional>

using namespace ImageOps::Support;

namespace ImageOps {

namespace {
// Dark spots up to this size are specks, not content, in a white margin.
constexpr int kSpeckSize = 3;
// Peeling rows may expose columns to peel and the other way round; a few rounds settle it.
constexpr int kMaxRounds = 8;

// The page's dark pixels (1 = darker than mid grey) and the content among them (the dark
// pixels without specks), both 1 bit.
struct Masks
{
    PIX* dark = nullptr;
    PIX* content = nullptr;
    ~Masks()
    {
        pixDestroy(&dark);
        pixDestroy(&content);
    }
};

// Dark pixels per row (rows) or per column of the part of mask inside box.
NUMA* countLines(PIX* mask, const QRect& box, bool rows)
{
    BOX* b = toBox(box);
    PIX* part = b ? pixClipRectangle(mask, b, nullptr) : nullptr;
    NUMA* counts = !part ? nullptr : rows ? pixCountPixelsByRow(part, nullptr) : pixCountPixelsByColumn(part);
    boxDestroy(&b);
    pixDestroy(&part);
    return counts;
}

// box without the border rows (rows) or columns at its two ends; an empty rectangle when
// it is border through and through, nothing when Leptonica failed.
std::optional<QRect> peel(const Masks& masks, const QRect& box, double tolerance, int mode, bool rows)
{
    NUMA* dark = mode != WhiteBorders ? countLines(masks.dark, box, rows) : nullptr;
    NUMA* content = mode != BlackBorders ? countLines(masks.content, box, rows) : nullptr;
    if ((mode != WhiteBorders && !dark) || (mode != BlackBorders && !content)) {
        numaDestroy(&dark);
        numaDestroy(&content);
        return std::nullopt;
    }
    const double lineLength = rows ? box.width() : box.height();
    const auto isBorder = [&](int i) {
        l_float32 n = 0;
        if (dark && numaGetFValue(dark, i, &n) == 0 && n >= tolerance * lineLength) return true;
        return content && numaGetFValue(content, i, &n) == 0 && n == 0;
    };
    const int lines = rows ? box.height() : box.width();
    int first = 0;
    while (first < lines && isBorder(first))
        ++first;
    int last = lines - 1;
    while (last > first && isBorder(last))
        --last;
    numaDestroy(&dark);
    numaDestroy(&content);
    if (first >= lines) return QRect();
    return rows ? QRect(box.x(), box.y() + first, box.width(), last - first + 1)
                : QRect(box.x() + first, box.y(), last - first + 1, box.height());
}
} // namespace

namespace {
// What autoBorderCrop keeps of the page: the box within its borders (an empty rectangle when
// the page is border through and through); nothing when Leptonica failed.
std::optional<QRect> keptArea(const PixImage& image, double tolerance, int mode)
{
    Masks masks;
    masks.dark = atDepth(image.get(), 1);
    if (!masks.dark) return std::nullopt;
    if (mode != BlackBorders) {
        masks.content = pixSelectBySize(masks.dark, kSpeckSize, kSpeckSize, 8, L_SELECT_IF_EITHER,
                                        L_SELECT_IF_GT, nullptr);
        if (!masks.content) return std::nullopt;
    }
    QRect box = bounds(image);
    for (int round = 0; round < kMaxRounds; ++round) {
        std::optional<QRect> next = peel(masks, box, tolerance, mode, true);
        if (next && !next->isEmpty()) next = peel(masks, *next, tolerance, mode, false);
        if (!next || next->isEmpty()) return next;
        if (*next == box) break;
        box = *next;
    }
    return box;
}
} // namespace

bool autoBorderCrop(PixImage& image, double tolerance, int mode, QPoint* origin, const QRect& keep)
{
    if (origin) *origin = QPoint(0, 0);
    PixImage::quietLeptonica();
    if (image.isNull() || !(tolerance > 0 && tolerance <= 1) || mode < WhiteBorders || mode > AllBorders)
        return false;
    std::optional<QRect> box = keptArea(image, tolerance, mode);
    if (!box) return false;
    // What must stay widens the part kept; on a page of nothing but border it is all kept.
    const QRect held = keep.intersected(bounds(image));
    if (!held.isEmpty()) *box = box->isEmpty() ? held : box->united(held);
    // Nothing but border. A blank sheet still loses its dark scanner edges (so that it tests
    // blank afterwards); a page that is border through and through stays as it is.
    if (box->isEmpty()) return mode == AllBorders ? autoBorderCrop(image, tolerance, BlackBorders, origin) : true;
    return *box == bounds(image) || crop(image, *box, origin);
}

bool whitenDarkEdges(PixImage& image, double tolerance)
{
    PixImage::quietLeptonica();
    if (image.isNull() || !(tolerance > 0 && tolerance <= 1)) return false;
    const std::optional<QRect> box = keptArea(image, tolerance, BlackBorders);
    if (!box) return false;
    const QRect page = bounds(image);
    if (box->isEmpty() || *box == page) return true;
    const QRect outside[] = {
        QRect(0, 0, page.width(), box->top()),
        QRect(0, box->bottom() + 1, page.width(), page.height() - box->bottom() - 1),
        QRect(0, box->top(), box->left(), box->height()),
        QRect(box->right() + 1, box->top(), page.width() - box->right() - 1, box->height())};
    // A fill fails only when memory runs out; the edges are then not all white.
    for (const QRect& r : outside)
        if (!r.isEmpty() && !fill(image, r, Qt::white)) return false;
    return true;
}

} // namespace ImageOps
