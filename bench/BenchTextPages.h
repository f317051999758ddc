#pragma once
// Pages of known text for the OCR benchmarks: A4 at 300 dpi, lines of words from a fixed
// list in one of three DejaVu fonts at 10 to 13 pt, some turned up to 3 degrees, the same
// for the same page number; and the word recall of what an OCR run found on them.

#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cmath>

namespace BenchTextPages {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

inline const QStringList& words()
{
    static const QStringList list =
        QString::fromLatin1(
            "the quick brown fox jumps over lazy dog invoice number account payment received thank "
            "you for your order please find enclosed copy of statement customer service department "
            "delivery address total amount due within thirty days from date shown above contract "
            "agreement between parties signed witness company limited street road city county "
            "reference letter dated regarding application insurance policy claim form section "
            "page report annual meeting board directors minutes members present apologies "
            "business matters arising finance budget approved general manager sales figures "
            "quarter market price product quality supply chain warehouse stock record entry "
            "2023 March 14 Order No 58213 Tel 0161 Ltd Mr Mrs Smith Jones London Manchester")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

// The turn of page p (from 0), -3 .. 3 degrees; 0 for a straight page.
inline double degreesOf(int p)
{
    return (p % 7 - 3) * 1.0;
}

// Page p (from 0) drawn black on white (RGB32); the words drawn are appended to *drawn.
inline QImage draw(int p, QStringList* drawn)
{
    static const bool fonts = [] {
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") +
                                              QLatin1String(file));
        return true;
    }();
    Q_UNUSED(fonts);
    static const char* families[] = {"DejaVu Serif", "DejaVu Sans", "DejaVu Sans Mono"};
    QFont font(QString::fromLatin1(families[p % 3]));
    const double points = 10 + p % 4; // 10 to 13 pt
    font.setPixelSize(int(std::lround(points * 300 / 72)));
    const QFontMetrics fm(font);

    QImage straight(kWidth, kHeight, QImage::Format_RGB32);
    straight.fill(Qt::white);
    unsigned state = unsigned(p) * 2654435761u + 7;
    {
        QPainter painter(&straight);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int step = int(std::lround(fm.height() * 1.25));
        for (int baseline = 250 + fm.ascent(); baseline < kHeight - 250; baseline += step) {
            int x = 250;
            for (;;) {
                state = state * 1103515245u + 12345u;
                const QString word = words().at(int((state >> 16) % unsigned(words().size())));
                const int advance = fm.horizontalAdvance(word);
                if (x + advance > kWidth - 250) break;
                painter.drawText(QPoint(x, baseline), word);
                drawn->append(word);
                x += advance + fm.horizontalAdvance(QLatin1Char(' '));
            }
        }
    }
    const double degrees = degreesOf(p);
    if (degrees == 0) return straight;
    QImage turned = straight;
    turned.fill(Qt::white);
    {
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(kWidth / 2.0, kHeight / 2.0);
        painter.rotate(-degrees);
        painter.translate(-kWidth / 2.0, -kHeight / 2.0);
        painter.drawImage(0, 0, straight);
    }
    return turned;
}

// Words found / words drawn, counted per page by text.
struct Recall
{
    qint64 found = 0;
    qint64 drawn = 0;
    void add(const QStringList& drawnWords, const QStringList& foundWords)
    {
        QHash<QString, int> want;
        for (const QString& w : drawnWords)
            ++want[w];
        for (const QString& w : foundWords) {
            auto it = want.find(w);
            if (it != want.end() && *it > 0) {
                --*it;
                ++found;
            }
        }
        drawn += drawnWords.size();
    }
    double value() const { return drawn ? double(found) / double(drawn) : 0; }
};

} // namespace BenchTextPages
