/*
 * Gives an annotation its starting style, its geometry and a test for visible colour. Geometry
 * lives in one of two places: point kinds keep a point list and derive their box from it, the
 * other kinds store the box itself. Moving or resizing goes through setBounds, which hides that
 * difference from callers. Boxes are measured edge to edge, so the right edge is x plus width
 * throughout.
 */
#include "platform/annotate/Annotation.h"

#include <algorithm>
#include <cmath>

namespace AnnotationKinds {
// Codes are shared: Text and StickyNote both give 4097, Freehand and Highlight both 4103, so a
// code alone does not lead back to one kind.
int32_t toolCode(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::Text:
    case AnnotationKind::StickyNote:
        return 4097;
    case AnnotationKind::Rectangle:
        return 4098;
    case AnnotationKind::Ellipse:
        return 4099;
    case AnnotationKind::Line:
        return 4102;
    case AnnotationKind::Freehand:
    case AnnotationKind::Highlight:
        return 4103;
    case AnnotationKind::Stamp:
        return 4104;
    case AnnotationKind::Image:
        return 4105;
    }
    return 0;
}

bool isPointKind(AnnotationKind kind)
{
    return kind == AnnotationKind::Line || kind == AnnotationKind::Freehand ||
           kind == AnnotationKind::Highlight;
}

bool isTextKind(AnnotationKind kind)
{
    return kind == AnnotationKind::Text || kind == AnnotationKind::StickyNote ||
           kind == AnnotationKind::Stamp;
}

QString name(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::Rectangle:
        return QStringLiteral("Rectangle");
    case AnnotationKind::Ellipse:
        return QStringLiteral("Ellipse");
    case AnnotationKind::Line:
        return QStringLiteral("Line");
    case AnnotationKind::Freehand:
        return QStringLiteral("Freehand");
    case AnnotationKind::Highlight:
        return QStringLiteral("Highlight");
    case AnnotationKind::Text:
        return QStringLiteral("Text");
    case AnnotationKind::StickyNote:
        return QStringLiteral("Sticky note");
    case AnnotationKind::Stamp:
        return QStringLiteral("Stamp");
    case AnnotationKind::Image:
        return QStringLiteral("Image");
    }
    return QString();
}
} // namespace AnnotationKinds

Annotation::Annotation(AnnotationKind kind) : m_kind(kind)
{
    // Sets only what differs from the style's own defaults; kinds not listed keep those unchanged.
    switch (kind) {
    case AnnotationKind::Highlight:
        m_style.penWidth = 40;
        m_style.penColour = Qt::yellow;
        m_style.penFill = PenFill::Translucent;
        break;
    case AnnotationKind::StickyNote:
        m_style.backColour = QColor(255, 255, 160);
        m_style.backStyle = BackStyle::Opaque;
        m_style.penColour = Qt::black;
        break;
    case AnnotationKind::Stamp:
        m_style.justify = TextJustify::Centre;
        m_style.backStyle = BackStyle::Opaque;
        break;
    case AnnotationKind::Image:
        m_style.penWidth = 0;
        break;
    default:
        break;
    }
}

Annotation Annotation::withBounds(AnnotationKind kind, const QRect& bounds)
{
    Annotation a(kind);
    a.setBounds(bounds);
    return a;
}

Annotation Annotation::withPoints(AnnotationKind kind, const QList<QPoint>& points)
{
    Annotation a(kind);
    a.setPoints(points);
    return a;
}

// For point kinds the box is recomputed on each call. Its size is the difference of the extremes,
// so x values 10 and 30 give a width of 20, and a single point or a straight vertical line has
// width 0 yet keeps a valid position.
QRect Annotation::bounds() const
{
    if (!AnnotationKinds::isPointKind(m_kind)) return m_bounds;
    if (m_points.isEmpty()) return QRect();
    int minX = m_points.front().x(), maxX = minX, minY = m_points.front().y(), maxY = minY;
    for (const QPoint& p : m_points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRect(minX, minY, maxX - minX, maxY - minY);
}

void Annotation::setBounds(const QRect& bounds)
{
    if (!AnnotationKinds::isPointKind(m_kind)) {
        m_bounds = bounds;
        return;
    }
    // Taken before the loop, because bounds() follows the points and would shift while they are
    // being rewritten.
    const QRect old = this->bounds();
    if (m_points.isEmpty()) return;
    // Map each point from the old box into the new one; a flat side only moves.
    auto map = [](int v, int oldStart, int oldSize, int newStart, int newSize) {
        // Also avoids a division by zero, as with the width of a vertical line.
        if (oldSize == 0) return newStart + (v - oldStart);
        // For example, 15 in a box starting at 10 with size 20, mapped to start 100 and size 40,
        // becomes 100 + 5 * 40 / 20 = 110.
        return newStart + int(std::lround(double(v - oldStart) * newSize / oldSize));
    };
    for (QPoint& p : m_points)
        p = QPoint(map(p.x(), old.x(), old.width(), bounds.x(), bounds.width()),
                   map(p.y(), old.y(), old.height(), bounds.y(), bounds.height()));
}

void Annotation::setEdges(int left, int top, int right, int bottom)
{
    // For a point kind with a flat side, that side keeps size 0, so right() or bottom() may then
    // differ from the edge passed in.
    setBounds(QRect(left, top, right - left, bottom - top));
}

int Annotation::right() const
{
    // QRect::right() would give x + width - 1, one less than the edge setEdges takes.
    const QRect b = bounds();
    return b.x() + b.width();
}

int Annotation::bottom() const
{
    const QRect b = bounds();
    return b.y() + b.height();
}

void Annotation::setPoints(const QList<QPoint>& points)
{
    // Other kinds ignore the call, so withPoints on a Rectangle yields an annotation without
    // points.
    if (AnnotationKinds::isPointKind(m_kind)) m_points = points;
}

bool Annotation::sameContent(const Annotation& other) const
{
    // Selection counts as content: two annotations that differ only in being selected are not the
    // same.
    return m_kind == other.m_kind && bounds() == other.bounds() && m_points == other.m_points &&
           m_style == other.m_style && m_text == other.m_text && m_image == other.m_image &&
           m_selected == other.m_selected;
}

namespace {
[[nodiscard]] bool blackOrWhite(const QColor& c)
{
    // The mask drops alpha, so only the red, green and blue parts decide.
    const QRgb v = c.rgb() & 0xFFFFFF;
    return v == 0 || v == 0xFFFFFF;
}

[[nodiscard]] bool pictureShowsColour(const QImage& image)
{
    if (image.isNull()) return false;
    // One 32-bit format lets every scan line be read as QRgb, whatever the picture's own depth.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb v = line[x] & 0xFFFFFF;
            // Any grey counts as colour too; the scan stops at the first such pixel.
            if (v != 0 && v != 0xFFFFFF) return true;
        }
    }
    return false;
}
} // namespace

// Tells whether anything drawn needs more than pure black and white. Parts that leave no mark are
// left out: a pen of width 0, a transparent background, an empty text. A new Highlight, being
// yellow, gives true.
bool Annotation::showsColour() const
{
    const AnnotationStyle& s = m_style;
    switch (m_kind) {
    case AnnotationKind::Rectangle:
    case AnnotationKind::Ellipse:
        return (s.penWidth > 0 && !blackOrWhite(s.penColour)) ||
               (s.backStyle != BackStyle::Transparent && !blackOrWhite(s.fillColour));
    case AnnotationKind::Line:
    case AnnotationKind::Freehand:
    case AnnotationKind::Highlight:
        // An inverting pen's own colour is disregarded, and unlike for the boxed kinds the pen
        // width is not consulted.
        return s.penFill != PenFill::Invert && !blackOrWhite(s.penColour);
    case AnnotationKind::Text:
    case AnnotationKind::StickyNote:
    case AnnotationKind::Stamp:
        return (s.penWidth > 0 && !blackOrWhite(s.penColour)) ||
               (s.backStyle != BackStyle::Transparent && !blackOrWhite(s.backColour)) ||
               (!m_text.isEmpty() && !blackOrWhite(s.textColour));
    case AnnotationKind::Image:
        return pictureShowsColour(m_image);
    }
    return false;
}
