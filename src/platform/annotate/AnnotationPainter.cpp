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

// A colour's grey as a grey scanner or printer gives it: the luma of its gamma-encoded values
// (yellow a light grey). A grey keeps its value.
int luma(QRgb p)
{
    return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114 + 500) / 1000;
}

QImage toGrey(const QImage& canvas)
{
    QImage out(canvas.size(), QImage::Format_Grayscale8);
    if (out.isNull()) return out;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        uchar* grey = out.scanLine(y);
        for (int x = 0; x < canvas.width(); ++x)
            grey[x] = uchar(luma(in[x]));
    }
    return out;
}

// The drawn page back on a bitonal page's two colours, as a 1-bit printer puts colour on
// paper: the page's own two colours stay as they are, a colour at least half as dark as
// the page's dark one comes out solid, and a lighter one (a yellow highlight, a pale note)
// as a pattern of dark dots whose share grows with its darkness, so that no mark vanishes
// and the print under a translucent mark stays readable.
QImage toBitonal(const QImage& canvas, QImage::Format format, const QList<QRgb>& table)
{
    // An ordered (Bayer) threshold matrix: each pixel decided on its own, the same every time.
    static constexpr int kThreshold[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    const int darkIndex = luma(table.at(0)) <= luma(table.at(1)) ? 0 : 1, lightIndex = 1 - darkIndex;
    const QRgb dark = table.at(darkIndex) | 0xff000000u, light = table.at(lightIndex) | 0xff000000u;
    const int darkGrey = luma(dark), lightGrey = luma(light);
    QImage out(canvas.size(), format);
    if (out.isNull()) return out;
    out.setColorTable(table);
    out.fill(uint(lightIndex));
    const bool msbFirst = format == QImage::Format_Mono;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        uchar* bits = out.scanLine(y);
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb p = in[x] | 0xff000000u;
            bool isDark;
            if (p == dark || p == light || lightGrey == darkGrey) {
                isDark = p == dark || (p != light && luma(p) * 2 < darkGrey + lightGrey);
            } else {
                // How far the colour lies from the page's light colour towards its dark one.
                const double darkness =
                    std::clamp(double(lightGrey - luma(p)) / double(lightGrey - darkGrey), 0.0, 1.0);
                isDark = darkness >= 0.5 || kThreshold[y & 7][x & 7] < darkness * 2 * 64;
            }
            if (!isDark) continue; // the line was filled with the light colour
            const uchar bit = msbFirst ? uchar(0x80 >> (x & 7)) : uchar(1 << (x & 7));
            bits[x >> 3] = uchar(bits[x >> 3] ^ bit);
        }
    }
    return out;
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
    else if (format == QImage::Format_Grayscale8)
        result = toGrey(canvas);
    else if (page.colorTable().size() == 2 && (format == QImage::Format_Mono || format == QImage::Format_MonoLSB))
        result = toBitonal(canvas, format, page.colorTable());
    else if (!page.colorTable().isEmpty())
        // Palette pages: each pixel takes the nearest colour of the page's own table.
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
