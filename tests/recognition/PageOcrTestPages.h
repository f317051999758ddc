#pragma once
// Pages of known text for the page OCR tests: lines of words drawn with QPainter at 300 dpi
// in a given font, each word with the box of its ink on the straight page, as 1-bit or
// grey pages, straight, skewed by a few degrees or upside down, written as TIFF files.

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>

namespace PageOcrTestPages {

inline constexpr double kDpi = 300;

struct DrawnWord
{
    QString text;
    QRect box; // ink of the word on the straight page
};

struct Page
{
    PixImage image;
    QList<DrawnWord> words;
};

inline QStringList pageOcrWords()
{
    return QString::fromLatin1(
               "invoice number account payment received thank you for your order please find "
               "enclosed copy statement customer service department delivery address total "
               "amount due within thirty days from date shown above contract agreement between "
               "parties signed witness company limited street")
        .split(QLatin1Char(' '));
}

// Lines of up to six words from the list (as many as fit) at the given font, 300 dpi, on an A5-sized page;
// skew in degrees (anticlockwise), upsideDown turns the whole page by 180 degrees.
inline Page textPage(const QString& family, int pointSize, int bits, double skew = 0, bool upsideDown = false,
                     int lineCount = 8)
{
    const int width = 1748, height = 2480; // A5 at 300 dpi
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QFont font(family);
    font.setPixelSize(static_cast<int>(pointSize * kDpi / 72.0 + 0.5));
    const QFontMetrics metrics(font);
    Page page;
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, bits != 1);
        painter.setRenderHint(QPainter::TextAntialiasing, bits != 1);
        if (skew != 0) {
            painter.translate(width / 2.0, height / 2.0);
            painter.rotate(-skew);
            painter.translate(-width / 2.0, -height / 2.0);
        }
        if (upsideDown) {
            painter.translate(width, height);
            painter.rotate(180);
        }
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QStringList words = pageOcrWords();
        int next = 0;
        int baseline = 200;
        for (int line = 0; line < lineCount; ++line) {
            int x = 150;
            for (int w = 0; w < 6; ++w) {
                const QString word = words[next % words.size()];
                if (x + metrics.horizontalAdvance(word) > width - 150) break; // the line is full
                ++next;
                painter.drawText(x, baseline, word);
                const QRect ink = metrics.tightBoundingRect(word).translated(x, baseline);
                page.words.append(DrawnWord{word, ink});
                x += metrics.horizontalAdvance(word + QLatin1Char(' '));
            }
            baseline += metrics.lineSpacing() * 2;
        }
    }
    QImage image = bits == 1 ? canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                             : canvas.convertToFormat(QImage::Format_Grayscale8);
    page.image = PixImage::fromQImage(image);
    page.image.setResolution(kDpi, kDpi);
    return page;
}

// A white page at 300 dpi.
inline PixImage blankPage(int bits)
{
    PixImage page = PixImage::blank(1748, 2480, bits, Qt::white);
    page.setResolution(kDpi, kDpi);
    return page;
}

// Writes the pages as one TIFF file.
inline bool writeTiff(const QString& path, const QList<PixImage>& pages)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        ImageFiles::SaveOptions options;
        options.compression =
            pages[i].bitsPerPixel() == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
        options.append = i > 0;
        if (!ImageFiles::writePage(path, pages[i], {}, options)) return false;
    }
    return true;
}
} // namespace PageOcrTestPages
