/*
 * Draws repeatable test pages and reads their pixels back. A page starts as a white RGB32 canvas,
 * gets text-like strokes from a generator with a fixed start, and is then brought to the wanted
 * depth and wrapped as a PixImage. Grey conversion takes a quick way through lookup tables and
 * falls back to Qt's own conversion for an image the tables do not cover.
 */
#include "support/TestPages.h"

#include <QColorSpace>
#include <QPainter>

#include <array>

namespace TestPages {

namespace {
// What Qt's conversion makes of each grey level of an opaque image of that format.
std::array<uchar, 256> greyLevels(QImage::Format format)
{
    // One row holds all 256 levels, pixel i being grey i, so a single conversion fills the whole
    // table.
    QImage levels(256, 1, format);
    for (int i = 0; i < 256; ++i)
        levels.setPixel(i, 0, qRgb(i, i, i));
    const QImage converted = levels.convertToFormat(QImage::Format_Grayscale8);
    std::array<uchar, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = converted.constScanLine(0)[i];
    return table;
}
} // namespace

QImage grey(const QImage& image)
{
    const QImage::Format format = image.format();
    // The tables were made from images without a colour space, so they hold only for such images
    // in these two formats.
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32) || image.colorSpace().isValid())
        return image.convertToFormat(QImage::Format_Grayscale8);
    static const std::array<uchar, 256> rgb32 = greyLevels(QImage::Format_RGB32);
    static const std::array<uchar, 256> argb32 = greyLevels(QImage::Format_ARGB32);
    const std::array<uchar, 256>& table = format == QImage::Format_RGB32 ? rgb32 : argb32;
    QImage out(image.size(), QImage::Format_Grayscale8);
    // A new QImage does not take over the resolution of the source, so it is copied.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = in[x];
            // Blue stands for the grey level once red and green are seen to equal it; the first
            // pixel that differs drops the work done so far.
            const int level = qBlue(p);
            // Colours and (for ARGB32) see-through pixels go through Qt's own conversion.
            if (qRed(p) != level || qGreen(p) != level ||
                (format == QImage::Format_ARGB32 && qAlpha(p) != 255))
                return image.convertToFormat(QImage::Format_Grayscale8);
            o[x] = table[level];
        }
    }
    return out;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void paintText(QImage& canvas, const QRect& area)
{
    QPainter painter(&canvas);
    quint32 state = 12345;
    const auto next = [&state](int n) {
        // The arithmetic wraps at 32 bits and the upper half is used, as the low bits of such a
        // generator repeat quickly. An added, removed or reordered call to next() changes all text
        // drawn after it.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<quint32>(n));
    };
    // An area with top 40 and bottom 159 gets baselines at 56, 80, 104, 128 and 152. The first
    // offset of 16 leaves room for ascenders, which rise 14 pixels.
    for (int base = area.top() + 16; base <= area.bottom(); base += 24) {
        int x = area.left();
        while (x + 12 <= area.right()) {
            const int letters = 2 + next(6);
            // A letter is 5 to 8 pixels wide, so the check for 10 keeps it inside the area.
            for (int i = 0; i < letters && x + 10 <= area.right(); ++i) {
                const int w = 5 + next(4);
                const int top = base - (next(4) == 0 ? 14 : 9);
                painter.fillRect(x, top, 2, base - top, Qt::black);
                painter.fillRect(x + w - 2, base - 9, 2, 9, Qt::black);
                painter.fillRect(x, base - 9, w, 2, Qt::black);
                if (next(2)) painter.fillRect(x, base - 2, w, 2, Qt::black);
                x += w + 2;
            }
            x += 8;
        }
    }
}

PixImage page(const QImage& canvas, int bits, double dpi)
{
    QImage image = canvas;
    // ThresholdDither cuts at a fixed level instead of scattering dots. A depth other than 1 or 8
    // leaves the canvas as it is.
    if (bits == 1)
        image = canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    else if (bits == 8)
        image = grey(canvas);
    PixImage result = PixImage::fromQImage(image);
    result.setResolution(dpi, dpi);
    return result;
}

PixImage textPage(int width, int height, int bits)
{
    QImage image = canvas(width, height);
    paintText(image, QRect(40, 40, width - 80, height - 80));
    return page(image, bits);
}

QImage pixels(const PixImage& page)
{
    return page.toQImage().convertToFormat(QImage::Format_RGB32);
}

bool isBlack(const PixImage& page, int x, int y)
{
    // The whole page is converted for this one pixel; to look at many, call pixels() once.
    return qGray(page.toQImage().pixel(x, y)) < 128;
}

} // namespace TestPages
