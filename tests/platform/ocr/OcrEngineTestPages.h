#pragma once
// Pages of known text for the OCR tests: words drawn with QPainter at 300 dpi, each with
// the box its ink really covers (found from the pixels), as 1-bit or grey PixImages,
// straight or turned by a few degrees.

#include "platform/imaging/PixImage.h"

#include <QFontDatabase>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cmath>

namespace OcrEngineTestPages {

struct DrawnWord
{
    QString text;
    QRect box;      // ink of the word on the straight page
    QPointF centre; // centre of the ink on the page as drawn (turned when skewed)
    int line;       // from 0
};

struct Page
{
    PixImage image;
    QList<DrawnWord> words;
    QList<QStringList> lines;
    QTransform turn; // straight page -> drawn page
};

inline const QStringList& wordList()
{
    static const QStringList words =
        QString::fromLatin1(
            "the quick brown fox jumps over lazy dog invoice number account payment received thank "
            "you for your order please find enclosed copy of statement customer service department "
            "delivery address total amount due within thirty days from date shown above contract "
            "agreement between parties signed witness company limited street road city county "
            "reference letter dated regarding application insurance policy claim form section "
            "page report annual meeting board directors minutes members present apologies "
            "business matters arising finance budget approved general manager sales figures "
            "quarter market price product quality supply chain warehouse stock record entry")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words;
}

// Lines of words from the list, the same for the same seed.
inline QList<QStringList> textLines(int lineCount, int wordsPerLine, unsigned seed)
{
    QList<QStringList> lines;
    unsigned state = seed * 2654435761u + 1;
    for (int l = 0; l < lineCount; ++l) {
        QStringList line;
        for (int w = 0; w < wordsPerLine; ++w) {
            state = state * 1103515245u + 12345u;
            line.append(wordList().at(int((state >> 16) % unsigned(wordList().size()))));
        }
        lines.append(line);
    }
    return lines;
}

// One of the fonts that fonts-dejavu-core installs ("DejaVu Sans", "DejaVu Serif",
// "DejaVu Sans Mono"), loaded from its file so the test does not depend on font set-up.
inline QFont font(const QString& family, double points, bool bold = false)
{
    static const bool loaded = [] {
        for (const char* file :
             {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf", "DejaVuSans-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") +
                                              QLatin1String(file));
        return true;
    }();
    Q_UNUSED(loaded);
    QFont f(family);
    f.setPixelSize(int(std::lround(points * 300.0 / 72.0)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The ink box of the dark pixels of image inside area (empty when none).
inline QRect inkBox(const QImage& image, const QRect& area)
{
    const QRect a = area.intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x) {
            if (qGray(row[x]) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws the lines at top-left origin (300 dpi), lineSpacing times the font's height apart.
// bits 1 or 8; degrees turns the whole page about its centre (anticlockwise positive).
inline Page render(const QList<QStringList>& lines, const QFont& f, int bits, double degrees = 0,
                   QSize size = QSize(2000, 0), QPoint origin = QPoint(150, 150), double lineSpacing = 1.6)
{
    const QFontMetrics fm(f);
    const int step = int(std::lround(fm.height() * lineSpacing));
    if (size.height() <= 0) size.setHeight(origin.y() * 2 + step * int(lines.size()));
    QImage straight(size, QImage::Format_RGB32);
    straight.fill(Qt::white);
    Page page;
    page.lines = lines;
    struct Placed
    {
        QString text;
        QRect area;
        int line;
    };
    QList<Placed> placed;
    {
        QPainter p(&straight);
        p.setFont(f);
        p.setPen(Qt::black);
        for (int l = 0; l < lines.size(); ++l) {
            const int baseline = origin.y() + fm.ascent() + l * step;
            int x = origin.x();
            for (const QString& word : lines[l]) {
                p.drawText(QPoint(x, baseline), word);
                const int advance = fm.horizontalAdvance(word);
                placed.append(
                    {word, QRect(x - 2, baseline - fm.ascent() - 2, advance + 4, fm.height() + 4), l});
                x += advance + fm.horizontalAdvance(QLatin1Char(' '));
            }
        }
    }
    QImage drawn = straight;
    if (degrees != 0) {
        // Screen y runs down: an anticlockwise turn on screen is a negative QTransform angle.
        page.turn.translate(size.width() / 2.0, size.height() / 2.0);
        page.turn.rotate(-degrees);
        page.turn.translate(-size.width() / 2.0, -size.height() / 2.0);
        drawn.fill(Qt::white);
        QPainter p(&drawn);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(page.turn);
        p.drawImage(0, 0, straight);
    }
    for (const Placed& w : placed) {
        const QRect ink = inkBox(straight, w.area);
        page.words.append({w.text, ink, page.turn.map(QRectF(ink).center()), w.line});
    }
    QImage converted = bits == 1 ? drawn.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                 : drawn.convertToFormat(QImage::Format_Grayscale8);
    converted.setDotsPerMeterX(11811);
    converted.setDotsPerMeterY(11811);
    page.image = PixImage::fromQImage(converted);
    page.image.setResolution(300, 300);
    return page;
}

// A strip of text wider than the OCR engine takes (its page coordinates are 16 bits): the
// engine fails on it, as it fails on any page it cannot read. 1 bit, 300 dpi.
inline PixImage unreadableStrip()
{
    QImage strip(33000, 160, QImage::Format_Grayscale8);
    strip.fill(255);
    {
        QPainter p(&strip);
        p.setFont(font(QStringLiteral("DejaVu Sans"), 12));
        p.drawText(QPoint(40, 100), QStringLiteral("a till receipt far too long to read"));
    }
    QImage mono = strip.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    mono.setDotsPerMeterX(11811);
    mono.setDotsPerMeterY(11811);
    PixImage page = PixImage::fromQImage(mono);
    page.setResolution(300, 300);
    return page;
}

} // namespace OcrEngineTestPages
