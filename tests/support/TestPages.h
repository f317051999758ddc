#pragma once
// Page images for the tests: painted with QPainter on a white RGB canvas and
// turned into pages of the depth a test needs.

#include "platform/imaging/PixImage.h"

#include <QImage>
#include <QRect>

namespace TestPages {

inline constexpr double kDpi = 200;

// A white RGB canvas.
QImage canvas(int width, int height);

// Text-like lines in area: words of letters drawn with strokes 2 pixels wide, some with
// ascenders, on baselines 24 pixels apart (the same every time).
void paintText(QImage& canvas, const QRect& area);

// The image as 8-bit grey, pixel for pixel what QImage::convertToFormat(Grayscale8) gives.
// Qt converts through colour spaces, pixel by pixel; a page painted in greys only (the
// canvases here) takes each grey level's result from a table made by that same conversion.
QImage grey(const QImage& image);

// The canvas as a page of 1 (black where darker than mid grey), 8 or 24 bits at dpi.
PixImage page(const QImage& canvas, int bits, double dpi = kDpi);

// A 1-bit text page of the given size: text with a 40-pixel white margin.
PixImage textPage(int width, int height, int bits = 1);

// The page's pixels as RGB32, to compare pages of any depth pixel by pixel.
QImage pixels(const PixImage& page);

// Whether the page's pixel is black.
bool isBlack(const PixImage& page, int x, int y);

} // namespace TestPages
