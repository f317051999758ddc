#pragma once
// The page as the page view shows it: reduced to a display size, and as a QImage for
// drawing at 100 % and above.

#include "platform/imaging/PixImage.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace PageViewRender {
// The Leptonica grey reduction factor (2, 3, 4, 6, 8 or 16) for a bilevel page shown at
// scale: the largest whose reduction is not smaller than the scale (2 above 1/2, 16
// below 1/16); the rest of the way is smooth scaling.
int greyFactor(double scale);

// The page reduced to size: bilevel pages through a grey reduction when scaleToGrey is
// set and by sampling when not, grey and colour pages by area averaging. A null image for
// an empty page or an empty size.
QImage reduced(const PixImage& page, QSize size, bool scaleToGrey);

// The whole page as a QImage (Format_Mono, Format_Grayscale8 or Format_RGB32), also for
// pages that are not in one of the three usual forms.
QImage fullSize(const PixImage& page);

// A copy of the pixels in rect (clipped to the page) with the page's resolution; null
// when nothing of the page is inside.
PixImage copyRect(const PixImage& page, const QRect& rect);
} // namespace PageViewRender
