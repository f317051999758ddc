#pragma once
// Hand-printed numbers for the ICR tests and the benchmark: digits drawn as a person prints
// them with a pen (strokes on a grid per digit, slanted and set unevenly, the pen straying
// by a chosen amount).

#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

namespace HandPrintPages {

// Digits as a person prints them with a pen: strokes on a 0..1 grid per character.
inline QList<QPolygonF> handDigit(QChar d)
{
    switch (d.unicode()) {
    case '0':
        return {QPolygonF(
            {{0.5, 0}, {0.1, 0.2}, {0.05, 0.6}, {0.3, 1}, {0.7, 1}, {0.95, 0.6}, {0.9, 0.2}, {0.5, 0}})};
    case '1':
        return {QPolygonF({{0.3, 0.2}, {0.55, 0}, {0.55, 1}})};
    case '2':
        return {QPolygonF({{0.1, 0.25}, {0.4, 0}, {0.8, 0.05}, {0.9, 0.35}, {0.1, 1}, {0.95, 1}})};
    case '3':
        return {
            QPolygonF({{0.1, 0.1}, {0.5, 0}, {0.85, 0.2}, {0.45, 0.48}, {0.9, 0.7}, {0.55, 1}, {0.1, 0.9}})};
    case '4':
        return {QPolygonF({{0.65, 1}, {0.65, 0}, {0.05, 0.7}, {0.95, 0.7}})};
    case '5':
        return {
            QPolygonF({{0.85, 0}, {0.2, 0}, {0.15, 0.45}, {0.6, 0.4}, {0.9, 0.7}, {0.6, 1}, {0.1, 0.92}})};
    case '6':
        return {QPolygonF({{0.8, 0.05},
                           {0.45, 0.1},
                           {0.15, 0.5},
                           {0.15, 0.85},
                           {0.45, 1},
                           {0.8, 0.85},
                           {0.82, 0.62},
                           {0.5, 0.5},
                           {0.15, 0.65}})};
    case '7':
        return {QPolygonF({{0.05, 0}, {0.95, 0}, {0.4, 1}})};
    case '8':
        return {QPolygonF({{0.5, 0.46},
                           {0.2, 0.36},
                           {0.15, 0.15},
                           {0.35, 0},
                           {0.65, 0},
                           {0.85, 0.15},
                           {0.8, 0.36},
                           {0.5, 0.46},
                           {0.15, 0.62},
                           {0.1, 0.85},
                           {0.3, 1},
                           {0.7, 1},
                           {0.9, 0.85},
                           {0.85, 0.62},
                           {0.5, 0.46}})};
    case '9':
        return {QPolygonF({{0.88, 0.22},
                           {0.6, 0},
                           {0.25, 0.02},
                           {0.08, 0.25},
                           {0.3, 0.48},
                           {0.7, 0.44},
                           {0.88, 0.22},
                           {0.85, 0.65},
                           {0.55, 1}})};
    default:
        return {};
    }
}

// A hand-printed number: each digit 0.2 inch high, a pen of 1/60 inch, slightly uneven.
inline void drawHandNumber(QPainter& p, const QString& digits, QPointF at, int dpi, int seed,
                           double wobble = 0)
{
    const double h = 0.2 * dpi, w = 0.13 * dpi, gap = 0.06 * dpi;
    p.setPen(QPen(Qt::black, dpi / 60.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < digits.size(); ++i) {
        const double jitterY = ((seed * 7 + i * 13) % 5 - 2) * dpi / 300.0;
        const double slant = ((seed + i) % 3 - 1) * 0.04;
        const QPointF origin(at.x() + i * (w + gap), at.y() + jitterY);
        for (const QPolygonF& stroke : handDigit(digits[i])) {
            QPainterPath path;
            for (int k = 0; k < stroke.size(); ++k) {
                // wobble: how far (in parts of the digit's width) the pen strays from each point.
                const double dx = wobble * w * (((seed * 31 + i * 17 + k * 7) % 11) / 5.0 - 1.0);
                const double dy = wobble * w * (((seed * 13 + i * 29 + k * 3) % 11) / 5.0 - 1.0);
                const QPointF pt(origin.x() + stroke[k].x() * w + (1 - stroke[k].y()) * slant * h + dx,
                                 origin.y() + stroke[k].y() * h + dy);
                if (k == 0)
                    path.moveTo(pt);
                else
                    path.lineTo(pt);
            }
            p.drawPath(path);
        }
    }
}

} // namespace HandPrintPages
