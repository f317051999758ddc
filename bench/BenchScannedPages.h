#pragma once
// Pages that look scanned, for the clean-up and page-editing benchmarks: lines of
// word-like marks turned by a small angle about the page centre, and specks. Each page
// is made from its own seed, so a run always times the same pages.

#include <QPainter>
#include <QtGlobal>

namespace BenchScannedPages {

// The page's pseudo-random numbers: next(n) gives 0 .. n - 1.
class Random
{
public:
    explicit Random(quint32 seed) : m_state(977u * (seed + 1)) {}
    int operator()(int n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % quint32(n));
    }

private:
    quint32 m_state;
};

// Lines of word-like marks (300 dpi A4 spacing) turned by degrees about the centre.
inline void drawTurnedTextLines(QPainter& painter, int width, int height, double degrees, Random& next)
{
    painter.save();
    painter.translate(width / 2.0, height / 2.0);
    painter.rotate(-degrees);
    painter.translate(-width / 2.0, -height / 2.0);
    for (int base = 350; base < 3150; base += 50) {
        for (int x = 300; x < 2150;) {
            const int w = 14 + next(8);
            const int top = base - (next(4) == 0 ? 34 : 22);
            painter.fillRect(x, top, 3, base - top, Qt::black);
            painter.fillRect(x + w - 3, base - 22, 3, 22, Qt::black);
            painter.fillRect(x, base - 22, w, 3, Qt::black);
            x += w + (next(5) == 0 ? 20 : 5);
        }
    }
    painter.restore();
}

// Specks of one or two pixels, kept 120 pixels from the edges.
inline void drawSpecks(QPainter& painter, int width, int height, int count, Random& next)
{
    for (int i = 0; i < count; ++i) {
        const int size = 1 + next(2);
        painter.fillRect(120 + next(width - 240), 120 + next(height - 240), size, size, Qt::black);
    }
}

} // namespace BenchScannedPages
