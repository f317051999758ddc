#pragma once
// Tick-box pages for the OMR tests and the benchmark: 0.25 inch boxes drawn with a pen of
// 1/100 inch, one per row with a label beside it, each left empty or marked as an operator
// marks it (ticked, crossed, filled, half-filled, or smudged: a pencil rub and two specks),
// grey like a scan, at the resolution asked for.

#include "platform/imaging/PixImage.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace TickBoxPages {

enum class Mark { Empty, Ticked, Crossed, Filled, HalfFilled, Smudged };

inline const char* markName(Mark m)
{
    switch (m) {
    case Mark::Empty:
        return "empty";
    case Mark::Ticked:
        return "ticked";
    case Mark::Crossed:
        return "crossed";
    case Mark::Filled:
        return "filled";
    case Mark::HalfFilled:
        return "half-filled";
    case Mark::Smudged:
        return "smudged";
    }
    return "";
}

inline constexpr Mark kAllMarks[] = {Mark::Empty,  Mark::Ticked,     Mark::Crossed,
                                     Mark::Filled, Mark::HalfFilled, Mark::Smudged};

// A form of tick boxes (0.25 inch squares drawn with a pen of 1/100 inch), one row per
// mark, the marks made with a pen as an operator's, grey like a scan. Zones in page pixels.
struct TickForm
{
    PixImage page;
    QList<QRect> boxes;
    QList<Mark> marks;
};

inline TickForm drawTickForm(int dpi, const QList<Mark>& marks, double shift = 0)
{
    const auto px = [dpi](double inches) { return inches * dpi; };
    QImage canvas(qRound(px(4)), qRound(px(0.5 + 0.45 * marks.size())), QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    TickForm form;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(px(0.12)));
    p.setFont(font);
    for (int i = 0; i < marks.size(); ++i) {
        const QRectF box(px(0.5 + shift), px(0.3 + 0.45 * i), px(0.25), px(0.25));
        p.setPen(QPen(Qt::black, px(0.01)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        p.drawText(QPointF(box.right() + px(0.15), box.bottom() - px(0.05)),
                   QStringLiteral("Option %1").arg(i + 1));
        const QRectF in = box.adjusted(px(0.04), px(0.04), -px(0.04), -px(0.04));
        QPen pen(Qt::black, px(0.025), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        switch (marks[i]) {
        case Mark::Empty:
            break;
        case Mark::Ticked: {
            p.setPen(pen);
            QPainterPath tick;
            tick.moveTo(in.left(), in.center().y());
            tick.lineTo(in.left() + in.width() * 0.4, in.bottom());
            tick.lineTo(in.right(), in.top());
            p.drawPath(tick);
            break;
        }
        case Mark::Crossed:
            p.setPen(pen);
            p.drawLine(in.topLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomLeft());
            break;
        case Mark::Filled:
            p.fillRect(box, Qt::black);
            break;
        case Mark::HalfFilled:
            p.fillRect(QRectF(box.left(), box.top(), box.width() / 2, box.height()), Qt::black);
            break;
        case Mark::Smudged: {
            // A pencil rub across the box and a few specks.
            p.fillRect(box.adjusted(-px(0.05), px(0.05), px(0.05), -px(0.05)), QColor(225, 225, 225));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(in.left() + in.width() * 0.3, in.top() + in.height() * 0.6), 0.8, 0.8);
            p.drawEllipse(QPointF(in.left() + in.width() * 0.7, in.top() + in.height() * 0.3), 0.8, 0.8);
            break;
        }
        }
        form.boxes.append(box.toAlignedRect());
        form.marks.append(marks[i]);
    }
    p.end();
    form.page = PixImage::fromQImage(canvas);
    form.page.setResolution(dpi, dpi);
    return form;
}

} // namespace TickBoxPages
