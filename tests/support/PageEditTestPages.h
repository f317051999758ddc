#pragma once
// Pages of the page-edit tests, by the window and by the rules alone: text pages with specks
// in the margins, pages with text in one half, and the comparisons the tests make.

#include "platform/imaging/PixImage.h"
#include "support/TestPages.h"

#include <QImage>
#include <QPainter>
#include <QRect>

// Pages compared pixel by pixel, with their size and depth.
inline bool pageEditSame(const PixImage& a, const PixImage& b)
{
    return a.width() == b.width() && a.height() == b.height() && a.bitsPerPixel() == b.bitsPerPixel() &&
           TestPages::pixels(a) == TestPages::pixels(b);
}

// A bitonal page of text over its whole height with some specks (single pixels and 2 x 2
// spots) in its margins, at dpi.
inline PixImage pageEditTextPage(int width, int height, double dpi = TestPages::kDpi)
{
    QImage canvas = TestPages::canvas(width, height);
    TestPages::paintText(canvas, QRect(40, 40, width - 80, height - 80));
    QPainter painter(&canvas);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int i = 0; i < 6; ++i) {
        painter.drawRect(QRect(10 + 50 * i, 15, 1, 1));
        painter.drawRect(QRect(12 + 50 * i, height - 20, 2, 2));
    }
    painter.end();
    return TestPages::page(canvas, 1, dpi);
}

// A bitonal page with text only in the top or the bottom half (or both), white elsewhere.
inline PixImage pageEditHalfPage(bool topText, bool bottomText, int width = 600, int height = 800)
{
    QImage canvas = TestPages::canvas(width, height);
    if (topText) TestPages::paintText(canvas, QRect(40, 40, width - 80, height / 2 - 80));
    if (bottomText) TestPages::paintText(canvas, QRect(40, height / 2 + 40, width - 80, height / 2 - 80));
    return TestPages::page(canvas, 1);
}

// The pixels of a page's area, as RGB32.
inline QImage pageEditArea(const PixImage& page, const QRect& area)
{
    return TestPages::pixels(page).copy(area).convertToFormat(QImage::Format_RGB32);
}

// Whether every pixel of the image is white.
inline bool pageEditAllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}
