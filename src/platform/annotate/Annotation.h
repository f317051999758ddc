#pragma once
// One annotation item: its kind, where it lies on the page (image pixels), its drawing
// attributes, and its text or picture.
//
// Geometry: shapes, texts, notes, stamps and pictures are placed by their bounds;
// lines (two points) and freehand strokes and highlights (two or more points) by their
// points, and their bounds are the box around the points. Bounds follow page editing's
// (left, top, right, bottom) with right = x + width and bottom = y + height, so a
// 300 x 200 picture at (100, 100) has the bounds (100, 100)-(400, 300) and covers the
// pixels 100..399 across. Setting the bounds of a point item maps its points into the
// new box.

#include "platform/annotate/AnnotationStyle.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

// Stable numbers: they are written into saved annotations.
enum class AnnotationKind : uint8_t {
    Rectangle = 1,
    Ellipse = 2,
    Line = 3,
    Freehand = 4,
    Highlight = 5, // a freehand stroke with a wide translucent pen
    Text = 6,
    StickyNote = 7, // a text box on an opaque note
    Stamp = 8,      // rubber stamp: a text box, centred
    Image = 9,      // a picture placed on the page
};

namespace AnnotationKinds {
constexpr AnnotationKind kFirst = AnnotationKind::Rectangle;
constexpr AnnotationKind kLast = AnnotationKind::Image;
// The annotation tool code of a kind (4097 text, 4098 rectangle, 4099 ellipse, 4102 line,
// 4103 freehand, 4104 stamp, 4105 picture). Highlights draw with the freehand tool and
// sticky notes with the text tool, so they share those codes.
int32_t toolCode(AnnotationKind kind);
// Kinds placed by points (line, freehand, highlight) rather than by bounds.
[[nodiscard]] bool isPointKind(AnnotationKind kind);
// Kinds that carry a text (text, sticky note, stamp).
[[nodiscard]] bool isTextKind(AnnotationKind kind);
// "Rectangle", "Sticky note", ... for logs and test names.
QString name(AnnotationKind kind);
} // namespace AnnotationKinds

class Annotation
{
public:
    // A kind with its usual look (highlights translucent and wide, stamps centred, notes
    // opaque); bounds or points are set afterwards.
    explicit Annotation(AnnotationKind kind = AnnotationKind::Rectangle);
    static Annotation withBounds(AnnotationKind kind, const QRect& bounds);
    static Annotation withPoints(AnnotationKind kind, const QList<QPoint>& points);

    // 0 until the item is appended to a layer; then unique within its model.
    int32_t id() const { return m_id; }
    AnnotationKind kind() const { return m_kind; }

    QRect bounds() const;
    void setBounds(const QRect& bounds);
    // Edges as page editing reads and writes them.
    void setEdges(int left, int top, int right, int bottom);
    int left() const { return bounds().x(); }
    int top() const { return bounds().y(); }
    int right() const;
    int bottom() const;

    // Line: the first and second point; freehand and highlight: the stroke. Empty for the
    // kinds placed by bounds.
    const QList<QPoint>& points() const { return m_points; }
    void setPoints(const QList<QPoint>& points);

    const AnnotationStyle& style() const { return m_style; }
    AnnotationStyle& style() { return m_style; }
    void setStyle(const AnnotationStyle& style) { m_style = style; }

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }

    [[nodiscard]] bool selected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }

    // True when the item puts a colour other than black or white on the page: only the
    // colours it draws with count (the border when it has one, the inside or back box
    // unless transparent, the text when there is one, the pen of a stroke unless it
    // inverts), and for a picture any pixel that is not black or white. Branding uses
    // it to decide whether a page must become colour.
    [[nodiscard]] bool showsColour() const;

    // Same kind, place, look, text, picture and selection (ids not compared).
    [[nodiscard]] bool sameContent(const Annotation& other) const;

private:
    friend class AnnotationLayer;
    friend class AnnotationModel;
    friend class AnnotationStoreReader;

    int32_t m_id = 0;
    AnnotationKind m_kind;
    QRect m_bounds; // kinds placed by bounds
    QList<QPoint> m_points;
    AnnotationStyle m_style;
    QString m_text;
    QImage m_image;
    bool m_selected = false;
};
