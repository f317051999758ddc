#include "platform/imaging/PageView_Render.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>

namespace {
void quietLeptonica()
{
    static const bool quiet = [] {
        setMsgSeverity(L_SEVERITY_NONE);
        return true;
    }();
    (void)quiet;
}

struct PixDeleter
{
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// Pages in one of the forms PixImage keeps (1, 8 or 32 bits, no colour map) are used as
// they are; anything else is converted first.
PIX* usablePix(const PixImage& page, PixPtr& converted)
{
    PIX* pix = page.get();
    if (!pix) return nullptr;
    const l_int32 d = pixGetDepth(pix);
    if ((d == 1 || d == 8 || d == 32) && !pixGetColormap(pix)) return pix;
    converted.reset(PixImage::normalised(pixClone(pix)));
    return converted.get();
}

QImage toQImage(PIX* pix)
{
    return pix ? PixImage(pix).toQImage() : QImage();
}

int roundUp(int value, int step)
{
    return (value + step - 1) / step * step;
}

PIX* scaleToGrey(PIX* pix, int factor)
{
    switch (factor) {
    case 2:
        return pixScaleToGray2(pix);
    case 3:
        return pixScaleToGray3(pix);
    case 4:
        return pixScaleToGray4(pix);
    case 6:
        return pixScaleToGray6(pix);
    case 8:
        return pixScaleToGray8(pix);
    default:
        return pixScaleToGray16(pix);
    }
}

// The bilevel page reduced by factor to grey, covering the whole page. Leptonica's
// reductions drop right-hand columns to keep their output widths aligned (to 8 pixels for
// factors 3 and 6) and refuse pages smaller than that, so the page is padded with white
// first and the result cut back to the page's extent.
QImage greyReduction(PIX* pix, int factor)
{
    const int w = pixGetWidth(pix);
    const int h = pixGetHeight(pix);
    const int padRight = roundUp(w, 16 * factor) - w;
    const int padBottom = roundUp(h, factor) - h;
    PixPtr padded;
    PIX* source = pix;
    if (padRight > 0 || padBottom > 0) {
        padded.reset(pixAddBorderGeneral(pix, 0, padRight, 0, padBottom, 0));
        if (!padded) return QImage();
        source = padded.get();
    }
    QImage grey = toQImage(scaleToGrey(source, factor));
    if (grey.isNull()) return grey;
    const QSize covered((w + factor - 1) / factor, (h + factor - 1) / factor);
    if (grey.size() != covered) grey = grey.copy(QRect(QPoint(0, 0), covered));
    return grey;
}
} // namespace

namespace PageViewRender {
int greyFactor(double scale)
{
    for (const int factor : {16, 8, 6, 4, 3})
        if (1.0 / factor >= scale) return factor;
    return 2;
}

QImage reduced(const PixImage& page, QSize size, bool scaleToGrey)
{
    quietLeptonica();
    if (size.isEmpty()) return QImage();
    PixPtr converted;
    PIX* pix = usablePix(page, converted);
    if (!pix) return QImage();
    const int w = pixGetWidth(pix);
    const int h = pixGetHeight(pix);
    const double sx = static_cast<double>(size.width()) / w;
    const double sy = static_cast<double>(size.height()) / h;
    const bool bilevel = pixGetDepth(pix) == 1;
    const bool sample = bilevel && !scaleToGrey;

    QImage out;
    if (bilevel && scaleToGrey)
        out = greyReduction(pix, greyFactor(std::max(sx, sy)));
    else if (sample)
        out = toQImage(pixScaleBySampling(pix, static_cast<l_float32>(sx), static_cast<l_float32>(sy)));
    else
        out = toQImage(pixScaleAreaMap(pix, static_cast<l_float32>(sx), static_cast<l_float32>(sy)));
    if (out.isNull()) out = fullSize(page); // reductions Leptonica refuses (a few pixels left)
    if (out.isNull()) return out;
    // Leptonica rounds sizes its own way: the last step to the exact size is Qt's.
    if (out.size() != size)
        out = out.scaled(size, Qt::IgnoreAspectRatio,
                         sample ? Qt::FastTransformation : Qt::SmoothTransformation);
    return out;
}

QImage fullSize(const PixImage& page)
{
    PixPtr converted;
    PIX* pix = usablePix(page, converted);
    if (!pix) return QImage();
    if (pix == page.get()) return page.toQImage();
    PixImage copy(pixClone(pix));
    copy.setResolution(page.xResolution(), page.yResolution());
    copy.setResolutionUnit(page.resolutionUnit());
    return copy.toQImage();
}

PixImage copyRect(const PixImage& page, const QRect& rect)
{
    quietLeptonica();
    const QRect part = rect.intersected(QRect(0, 0, page.width(), page.height()));
    if (page.isNull() || part.isEmpty()) return PixImage();
    BOX* box = boxCreate(part.x(), part.y(), part.width(), part.height());
    PIX* pix = box ? pixClipRectangle(page.get(), box, nullptr) : nullptr;
    boxDestroy(&box);
    if (!pix) return PixImage();
    PixImage copy(pix);
    copy.setResolution(page.xResolution(), page.yResolution());
    copy.setResolutionUnit(page.resolutionUnit());
    return copy;
}
} // namespace PageViewRender
