#include "platform/annotate/AnnotationPainter.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace {
// The item's bounds with non-negative width and height (right = x + width).
QRect area(const Annotation& item)
{
    const QRect b = item.bounds();
    const int l = std::min(b.x(), b.x() + b.width()), r = std::max(b.x(), b.x() + b.width());
    const int t = std::min(b.y(), b.y() + b.height()), bo = std::max(b.y(), b.y() + b.height());
    return QRect(l, t, r - l, bo - t);
}

void fillBack(QPainter& p, const QRect& r, BackStyle style, const QColor& colour)
{
    if (style == BackStyle::Transparent || r.isEmpty()) return;
    p.save();
    p.setCompositionMode(style == BackStyle::Translucent ? QPainter::CompositionMode_Multiply
                                                         : QPainter::CompositionMode_SourceOver);
    p.fillRect(r, colour);
    p.restore();
}

// A solid border of the pen width along the inside of the box; other pen styles are
// stroked along the same inner band.
void drawFrame(QPainter& p, const QRect& r, const AnnotationStyle& s)
{
    const int w = std::min({s.penWidth, r.width() / 2 + 1, r.height() / 2 + 1});
    if (w <= 0 || r.isEmpty()) return;
    if (s.penStyle == Qt::SolidLine) {
        p.fillRect(QRect(r.x(), r.y(), r.width(), w), s.penColour);
        p.fillRect(QRect(r.x(), r.y() + r.height() - w, r.width(), w), s.penColour);
        if (r.height() > 2 * w) {
            p.fillRect(QRect(r.x(), r.y() + w, w, r.height() - 2 * w), s.penColour);
            p.fillRect(QRect(r.x() + r.width() - w, r.y() + w, w, r.height() - 2 * w), s.penColour);
        }
        return;
    }
    p.save();
    QPen pen(s.penColour, w, s.penStyle, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double half = w / 2.0;
    p.drawRect(QRectF(r).adjusted(half, half, -half, -half));
    p.restore();
}

void setStrokeMode(QPainter& p, PenFill fill)
{
    switch (fill) {
    case PenFill::Solid:
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    case PenFill::Translucent:
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        break;
    case PenFill::Invert:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    }
}

QFont fontOf(const AnnotationFont& f)
{
    QFont font(f.family);
    if (f.pointSize > 0) font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

void paintShape(QPainter& p, const Annotation& item)
{
    const AnnotationStyle& s = item.style();
    const QRect r = area(item);
    if (item.kind() == AnnotationKind::Rectangle) {
        fillBack(p, r, s.backStyle, s.fillColour);
        drawFrame(p, r, s);
        return;
    }
    // Ellipse: the inside, then the border inside the bounds.
    if (r.isEmpty()) return;
    p.save();
    if (s.backStyle != BackStyle::Transparent) {
        p.setCompositionMode(s.backStyle == BackStyle::Translucent ? QPainter::CompositionMode_Multiply
                                                                   : QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::NoPen);
        p.setBrush(s.fillColour);
        p.drawEllipse(r);
    }
    if (s.penWidth > 0) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(s.penColour, s.penWidth, s.penStyle));
        p.setBrush(Qt::NoBrush);
        const double half = s.penWidth / 2.0;
        p.drawEllipse(QRectF(r).adjusted(half, half, -half, -half));
    }
    p.restore();
}

void paintStroke(QPainter& p, const Annotation& item)
{
    const AnnotationStyle& s = item.style();
    const QList<QPoint>& pts = item.points();
    if (pts.isEmpty()) return;
    p.save();
    setStrokeMode(p, s.penFill);
    const bool line = item.kind() == AnnotationKind::Line;
    p.setPen(QPen(s.penColour, s.penWidth, line ? s.penStyle : Qt::SolidLine,
                  line ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (pts.size() == 1)
        p.drawPoint(pts.front());
    else
        p.drawPolyline(pts.constData(), int(pts.size()));
    p.restore();
}

void paintTextBox(QPainter& p, const Annotation& item)
{
    const AnnotationStyle& s = item.style();
    const QRect r = area(item);
    if (r.isEmpty()) return;
    fillBack(p, r, s.backStyle, s.backColour);
    drawFrame(p, r, s);
    if (item.text().isEmpty()) return;
    const int inset = std::max(s.penWidth, 0);
    const QRect inner = r.adjusted(inset, inset, -inset, -inset);
    if (inner.isEmpty()) return;
    int flags = Qt::TextWordWrap;
    switch (s.justify) {
    case TextJustify::Left:
        flags |= Qt::AlignLeft;
        break;
    case TextJustify::Right:
        flags |= Qt::AlignRight;
        break;
    case TextJustify::Centre:
        flags |= Qt::AlignHCenter;
        break;
    }
    flags |= item.kind() == AnnotationKind::Stamp ? Qt::AlignVCenter : Qt::AlignTop;
    p.save();
    p.setClipRect(inner);
    p.setFont(fontOf(s.font));
    p.setPen(s.textColour);
    p.drawText(inner, flags, item.text()); // a CR LF in the text breaks the line
    p.restore();
}

void paintPicture(QPainter& p, const Annotation& item)
{
    const QRect r = area(item);
    if (r.isEmpty() || item.image().isNull()) return;
    p.drawImage(r, item.image());
}
} // namespace

namespace AnnotationPainter {
void paintItem(QPainter& painter, const Annotation& item)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (item.kind()) {
    case AnnotationKind::Rectangle:
    case AnnotationKind::Ellipse:
        paintShape(painter, item);
        break;
    case AnnotationKind::Line:
    case AnnotationKind::Freehand:
    case AnnotationKind::Highlight:
        paintStroke(painter, item);
        break;
    case AnnotationKind::Text:
    case AnnotationKind::StickyNote:
    case AnnotationKind::Stamp:
        paintTextBox(painter, item);
        break;
    case AnnotationKind::Image:
        paintPicture(painter, item);
        break;
    }
    painter.restore();
}

void paintVisible(QPainter& painter, const AnnotationModel& model)
{
    for (int32_t id : model.layerIds()) {
        const AnnotationLayer* layer = model.layer(id);
        if (!layer->visible()) continue;
        for (const Annotation& item : layer->items())
            paintItem(painter, item);
    }
}

bool burn(const AnnotationModel& model, QImage& page, BurnDepth depth)
{
    if (page.isNull()) return false;
    const QImage::Format format = page.format();
    QImage canvas = page.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        paintVisible(painter, model);
    }
    const bool colourPage = page.depth() >= 24 && !page.isGrayscale();
    QImage result;
    if (depth == BurnDepth::Colour && !colourPage)
        result = canvas.convertToFormat(QImage::Format_RGB888);
    else if (format == QImage::Format_RGB32)
        result = canvas;
    else if (!page.colorTable().isEmpty())
        // Bitonal and palette pages: each pixel takes the nearest colour of the page's own table.
        result = canvas.convertToFormat(format, page.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
    else
        result = canvas.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
    if (result.isNull()) return false;
    result.setDotsPerMeterX(page.dotsPerMeterX());
    result.setDotsPerMeterY(page.dotsPerMeterY());
    page = result;
    return true;
}
} // namespace AnnotationPainter
