/*
 * Draws annotations on a transparent widget laid over a page view and lets the mouse and keyboard
 * create, select, move, size, retype and delete them. Items live in m_model in page pixels, while
 * events and handles use viewport pixels, so positions pass through toPage and toView. A press
 * picks a drag mode in m_drag, moves go to dragTo, and the release ends in finishDrag. Shapes grow
 * in m_draft and typed text in m_editor, and both reach the model through addItem. Presses the
 * control has no use for are ignored, so that they reach the page view below.
 */
#include "platform/annotate/AnnotationView.h"

#include "platform/annotate/AnnotationPainter.h"
#include "platform/imaging/PageView.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Side of a selection handle, and how near (viewport pixels) a press must fall to a handle
// or a thin item to take it.
constexpr int kHandleSize = 7;
constexpr double kGrip = 4.0;
// A drawing drag shorter than this (page pixels) both across and down is a click.
constexpr int kMinDrag = 3;
// Where a pasted copy lands, from its original (page pixels).
constexpr int kPasteOffset = 20;

// Edges a size drag moves.
enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// The item's bounds with non-negative width and height (right = x + width).
QRect areaOf(const Annotation& item)
{
    const QRect b = item.bounds();
    // QRect::right() is one less than x + width, so the edges are worked out from the width.
    // Bounds with x 10 and width -4 give left 6, right 10 and width 4.
    const int l = std::min(b.x(), b.x() + b.width()), r = std::max(b.x(), b.x() + b.width());
    const int t = std::min(b.y(), b.y() + b.height()), bo = std::max(b.y(), b.y() + b.height());
    return QRect(l, t, r - l, bo - t);
}

// A page position on the pixel grid, as the page view's rubber band takes it.
QPoint pixelEdge(const QPointF& p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

// The corners may come in either order: (10, 10) and (4, 12) give x 4, y 10, width 6, height 2. A
// drag past its starting corner or past the opposite edge therefore flips the box and leaves no
// negative size.
QRect boxBetween(const QPoint& a, const QPoint& b)
{
    return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                 std::abs(b.y() - a.y()));
}

Annotation translated(Annotation item, int dx, int dy)
{
    // Point kinds are moved by their points and the others by their bounds. The item came by
    // value, so the caller's item stays where it was.
    if (AnnotationKinds::isPointKind(item.kind())) {
        QList<QPoint> points = item.points();
        for (QPoint& p : points)
            p += QPoint(dx, dy);
        item.setPoints(points);
    } else {
        item.setBounds(item.bounds().translated(dx, dy));
    }
    return item;
}

// Projects p onto the line through a and b and clamps the foot to the segment. For a (0, 0), b
// (10, 0) and p (13, 4), t is 1.3 and becomes 1, so the distance is taken to b: 5. When a equals
// b, t is 0 and the result is the plain distance to that point, which avoids a division by zero.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

QFont qFontOf(const AnnotationFont& f, double scale)
{
    QFont font(f.family);
    // QFont takes point sizes above zero, so a font without one keeps Qt's default size.
    if (f.pointSize > 0) font.setPointSizeF(f.pointSize * scale);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

AnnotationFont annotationFontOf(const QFont& font)
{
    AnnotationFont f;
    f.family = font.family();
    // pointSizeF() is -1 for a font sized in pixels. The default size of AnnotationFont stands in
    // then, so that no negative size gets into a style.
    f.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : f.pointSize;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}

// The pointer and unknown tool numbers give false. Their presses draw nothing, and a right press
// with them brings up no tool menu.
[[nodiscard]] bool isDrawingTool(int32_t tool)
{
    using namespace AnnotationTools;
    return tool == kText || tool == kRectangle || tool == kEllipse || tool == kLine || tool == kFreehand ||
           tool == kStamp;
}

// Texts are kept with the line breaks typed; a box shows CR LF and LF alike.
QString typedText(const QString& text)
{
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

// The widget is a child of the viewport, so ignored mouse events travel on to the page view. It
// starts out letting the mouse through until setInteractive(true). Zoom and scroll signals and the
// viewport's own events, seen through the event filter, lead to follow(), which keeps the overlay
// in step with the page.
AnnotationView::AnnotationView(PageView* page) : QWidget(page ? page->viewport() : nullptr), m_page(page)
{
    setObjectName(QStringLiteral("AnnotationView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::ClickFocus);
    // Moves without a button reach the page view's pointer signal only through here while
    // the control takes the mouse.
    setMouseTracking(true);
    if (m_page) {
        m_page->viewport()->installEventFilter(this);
        connect(m_page, &PageView::zoomChanged, this, [this] { follow(); });
        connect(m_page->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
        connect(m_page->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
    }
    follow();
    show();
}

AnnotationView::~AnnotationView()
{
    // Viewport events must stop arriving before the members that eventFilter and follow() read are
    // destroyed.
    if (m_page) m_page->viewport()->removeEventFilter(this);
}

void AnnotationView::setModel(const AnnotationModel& model)
{
    // Text being typed is dropped, not stored: the ids in m_edit and m_drag belong to the old
    // model and could hit unrelated items in the new one. The clipboard is kept, so items copied
    // from one page can be pasted after the next page's model is set.
    cancelEditing();
    m_drag = Drag{};
    m_draft.reset();
    m_model = model;
    update();
}

void AnnotationView::clearAnnotations()
{
    // Cancelled and not finished, since finishing would add the typed text as an item and announce
    // it just before it is cleared.
    cancelEditing();
    m_drag = Drag{};
    m_draft.reset();
    m_model.clearAnnotations();
    update();
}

// Switching tools stores the text being typed and drops a half-drawn shape, while a move or size
// drag goes on. The kind counts for the text and freehand tools, where it is remembered for later
// items; for other tools it is ignored.
void AnnotationView::setTool(int32_t tool, std::optional<AnnotationKind> kind)
{
    finishTextEditing();
    if (m_drag.mode == Drag::Mode::Draw) {
        // The area has to be worked out while the draft still exists, otherwise its last picture
        // would stay on the screen.
        if (m_draft) update(paintArea(*m_draft));
        m_draft.reset();
        m_drag = Drag{};
    }
    m_tool = tool;
    if (kind && tool == AnnotationTools::kText) m_textKind = *kind;
    if (kind && tool == AnnotationTools::kFreehand) m_strokeKind = *kind;
}

AnnotationStyle AnnotationView::toolStyle(int32_t tool) const
{
    return m_toolStyles.value(tool, AnnotationStyle{});
}

void AnnotationView::setToolStyle(int32_t tool, const AnnotationStyle& style)
{
    // Items drawn from now on take the new style. A draft or an open editor holds its own copy and
    // does not change.
    m_toolStyles.insert(tool, style);
}

void AnnotationView::setInteractive(bool on)
{
    // Text in the editor is stored before the mouse is given up, and a shape still being drawn is
    // dropped. The tool and the selection are left as they are.
    if (!on) {
        finishTextEditing();
        if (m_draft) update(paintArea(*m_draft));
        m_draft.reset();
        m_drag = Drag{};
    }
    m_interactive = on;
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

QList<int32_t> AnnotationView::selectedIds() const
{
    const AnnotationLayer* layer = m_model.currentLayer();
    return layer ? layer->selectedIds() : QList<int32_t>{};
}

bool AnnotationView::copySelected()
{
    const AnnotationLayer* layer = m_model.currentLayer();
    if (!layer) return false;
    QList<Annotation> copied;
    for (const Annotation& item : layer->items())
        if (item.selected()) copied << item;
    // With nothing selected the clipboard keeps its earlier contents.
    if (copied.isEmpty()) return false;
    m_clipboard = copied;
    return true;
}

bool AnnotationView::paste()
{
    if (!m_model.currentLayer() || m_clipboard.isEmpty()) return false;
    for (Annotation item : m_clipboard) {
        // Each copy is made from the clipboard item, which itself stays unmoved. An item copied at
        // (10, 10) lands at (30, 30), and a second paste lands on the same spot.
        item.setSelected(false);
        item = translated(item, kPasteOffset, kPasteOffset);
        const int32_t id = m_model.append(item);
        // An id of 0 means that the model did not take the item, so there is nothing to announce.
        if (id) Q_EMIT annotateEvent(AnnotationTools::kItemAdded, id);
    }
    update();
    return true;
}

QPointF AnnotationView::toPage(const QPoint& viewportPos) const
{
    // Positions of this widget are first mapped to the viewport, which is what the page view
    // converts from. Without a page the position is returned unchanged.
    return m_page ? m_page->widgetToImage(QPointF(mapTo(m_page->viewport(), viewportPos)))
                  : QPointF(viewportPos);
}

QPoint AnnotationView::fromPage(const QPointF& pagePos) const
{
    if (!m_page) return pagePos.toPoint();
    return mapFrom(m_page->viewport(), m_page->imageToWidget(pagePos).toPoint());
}

// ---- choosers ----

std::optional<QColor> AnnotationView::chooseColour(const QColor& initial, QWidget* owner)
{
    // A chooser set from outside replaces the dialog altogether. In both cases an empty result
    // means that nothing was chosen, and chooseToolEntry then leaves the tool's style alone.
    if (colourChooser) return colourChooser(initial, owner);
    const QColor chosen = QColorDialog::getColor(initial, owner ? owner->window() : nullptr);
    // QColorDialog reports a cancelled dialog by an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<AnnotationFont> AnnotationView::chooseFont(const AnnotationFont& initial, QWidget* owner)
{
    if (fontChooser) return fontChooser(initial, owner);
    bool ok = false;
    // The scale is 1.0 so that the dialog shows the font's own points, not the enlarged size used
    // for painting on the page.
    const QFont chosen = QFontDialog::getFont(&ok, qFontOf(initial, 1.0), owner ? owner->window() : nullptr);
    if (!ok) return std::nullopt;
    return annotationFontOf(chosen);
}

// ---- geometry ----

double AnnotationView::zoom() const
{
    // Falls back to 1.0 without a page or a usable zoom, so that callers such as itemAt can divide
    // by the result.
    return m_page && m_page->zoom() > 0 ? m_page->zoom() : 1.0;
}

// Gives null when there is no current layer or it is not active, so callers must test the result.
// Mouse and key handlers fetch the layer through here before changing items.
AnnotationLayer* AnnotationView::editableLayer()
{
    AnnotationLayer* layer = m_model.currentLayer();
    return layer && layer->active() ? layer : nullptr;
}

QRectF AnnotationView::toView(const QRectF& pageRect) const
{
    if (!m_page) return pageRect;
    // pos() is this widget's place in the viewport. Taking it off turns viewport coordinates into
    // the ones the painter and child widgets use.
    return m_page->imageToWidget(pageRect).translated(-QPointF(pos()));
}

// The area to repaint for an item, handles included whether it is selected or not. The pen margin
// is in page pixels and grows with the zoom: a stroke with pen width 5 gets 5 / 2 + 1 = 3.5 on
// each side.
QRect AnnotationView::paintArea(const Annotation& item) const
{
    // Strokes spread half their pen beyond their points; texts and shapes stay inside.
    const double pen =
        AnnotationKinds::isPointKind(item.kind()) ? std::max(item.style().penWidth, 1) / 2.0 + 1 : 1;
    const QRectF area = QRectF(areaOf(item)).adjusted(-pen, -pen, pen, pen);
    // Handles keep their size at each zoom, so their margin is added after the conversion to view
    // pixels. A handle of 7 reaches 3 pixels beyond the edge it sits on, and 2 are spare.
    const int handles = kHandleSize / 2 + 2;
    return toView(area).toAlignedRect().adjusted(-handles, -handles, handles, handles);
}

// Looks the items up in the model, so it must run before an item is removed. A change that alters
// an item's area needs a call before it and another after it. Ids that are not found are skipped.
void AnnotationView::repaintItems(const QList<int32_t>& ids)
{
    QRegion region;
    for (int32_t id : ids)
        if (const Annotation* item = m_model.item(id)) region += paintArea(*item);
    if (!region.isEmpty()) update(region);
}

double AnnotationView::textScale() const
{
    // The factor that makes screen text as tall in page pixels as burned text. With a page of 300
    // dots per inch and a screen of 96 it is about 3.125, so 12 points are painted as 37.5, which
    // is 50 pixels on the screen, the same as 12 points at 300 dots per inch.
    const double page = textDevice().dotsPerMeterY() * 0.0254;
    const double screen = logicalDpiY();
    return page > 0 && screen > 0 ? page / screen : 1.0;
}

// A device at the page's resolution, as burning the page draws on.
QImage AnnotationView::textDevice() const
{
    // One pixel is enough, as the image is used for its resolution and not drawn on here. A page
    // without an image or a resolution leaves Qt's default resolution in place.
    QImage device(1, 1, QImage::Format_RGB32);
    if (!m_page || !m_page->hasImage()) return device;
    const PixImage& page = m_page->image();
    if (page.yResolution() <= 0) return device;
    // Unit 3 counts dots per centimetre, and other units are read as dots per inch. 118 per
    // centimetre gives 11800 per metre, and 300 per inch gives 300 / 0.0254, rounded to 11811. The
    // vertical resolution serves both directions.
    const double perMetre =
        page.resolutionUnit() == 3 ? page.yResolution() * 100.0 : page.yResolution() / 0.0254;
    device.setDotsPerMeterX(int(std::lround(perMetre)));
    device.setDotsPerMeterY(int(std::lround(perMetre)));
    return device;
}

// Finds the topmost item of the current layer at a page position, or 0. Painting goes through the
// list from front to back, so searching from the back meets first what the user sees on top. Items
// of other layers are not found, and neither are those of an inactive one.
int32_t AnnotationView::itemAt(const QPointF& p) const
{
    const AnnotationLayer* layer = m_model.currentLayer();
    if (!layer || !layer->active()) return 0;
    // The grip is set in viewport pixels and tested in page pixels. At zoom 0.5 it becomes 8 and
    // at zoom 4 it becomes 1, so aiming is equally easy at each zoom.
    const double grip = kGrip / zoom();
    const QList<Annotation>& items = layer->items();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const Annotation& item = *it;
        if (AnnotationKinds::isPointKind(item.kind())) {
            const QList<QPoint>& pts = item.points();
            // A thick stroke is hit across its whole pen, a thin one within the grip. At zoom 1 a
            // pen of 20 reaches 10 and a pen of 2 reaches 4.
            const double reach = std::max(item.style().penWidth / 2.0, grip);
            // The loop below needs two points, so a stroke of a single point is tested here as a
            // segment of no length.
            if (pts.size() == 1 && distanceToSegment(p, pts[0], pts[0]) <= reach) return item.id();
            for (qsizetype i = 1; i < pts.size(); ++i)
                if (distanceToSegment(p, pts[i - 1], pts[i]) <= reach) return item.id();
        } else if (QRectF(areaOf(item)).adjusted(-grip, -grip, grip, grip).contains(p)) {
            return item.id();
        }
    }
    return 0;
}

// The order of the rectangles is a contract with kEdges in handleAt, which finds the edges to move
// by index; change both together. Sizes are in view pixels: a handle centred on x 100 starts at 97
// and is 7 wide.
QList<QRect> AnnotationView::handleRects(const Annotation& item) const
{
    // Corners first, then the middles of the edges: left-top, right-top, right-bottom,
    // left-bottom, top, right, bottom, left.
    const QRectF r = toView(QRectF(areaOf(item)));
    const std::array<QPointF, 8> centres = {r.topLeft(),
                                            r.topRight(),
                                            r.bottomRight(),
                                            r.bottomLeft(),
                                            QPointF(r.center().x(), r.top()),
                                            QPointF(r.right(), r.center().y()),
                                            QPointF(r.center().x(), r.bottom()),
                                            QPointF(r.left(), r.center().y())};
    QList<QRect> rects;
    for (const QPointF& c : centres)
        rects << QRect(int(std::lround(c.x())) - kHandleSize / 2, int(std::lround(c.y())) - kHandleSize / 2,
                       kHandleSize, kHandleSize);
    return rects;
}

// Returns the edges that the handle under the position moves, with its item in *itemId. When no
// handle is hit it returns 0 and leaves *itemId untouched, so the caller has to set it beforehand.
int AnnotationView::handleAt(const QPoint& viewportPos, int32_t* itemId) const
{
    static constexpr std::array<int, 8> kEdges = {Left | Top, Right | Top, Right | Bottom, Left | Bottom,
                                                  Top,        Right,       Bottom,         Left};
    const AnnotationLayer* layer = m_model.currentLayer();
    if (!layer || !layer->active()) return 0;
    const QList<Annotation>& items = layer->items();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (!it->selected()) continue;
        const QList<QRect> rects = handleRects(*it);
        // Corners come first in the list, so on a small box whose handles overlap a corner wins
        // over the middle of an edge.
        for (int i = 0; i < int(rects.size()); ++i) {
            // One more pixel on each side makes the handle easier to catch: 9 by 9 pixels for a
            // drawn handle of 7 by 7.
            if (rects[i].adjusted(-1, -1, 1, 1).contains(viewportPos)) {
                *itemId = it->id();
                return kEdges[size_t(i)];
            }
        }
    }
    return 0;
}

// ---- following the page view ----

bool AnnotationView::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's events are watched and still passed on. Its size can change without a zoom or
    // a scroll, and the overlay would then no longer cover it.
    if (m_page && watched == m_page->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::LayoutRequest))
        follow();
    if (m_editor && watched == m_editor) {
        // The editor's own context menu takes the focus for a while; anything else ends
        // the typing.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            finishTextEditing();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape keeps what was typed, just as leaving the editor does. Returning true stops
            // the key here, since the editor it was meant for is already closed.
            finishTextEditing();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AnnotationView::follow()
{
    if (!m_page) return;
    // The geometry is set before placeEditor, because toView takes this widget's position into
    // account. raise() keeps the overlay above other children of the viewport.
    setGeometry(m_page->viewport()->rect());
    raise();
    placeEditor();
    update();
}

// ---- painting ----

void AnnotationView::paintEvent(QPaintEvent* event)
{
    if (!m_page || !m_page->hasImage()) return;
    const QRect exposed = event->rect();
    QPainter painter(this);
    // The page's place in this widget. Up to restore() the painter works in page pixels with the
    // zoom as its scale. The outlines and handles after that are drawn in view pixels, so they
    // keep their thickness when the zoom changes.
    const QRect page = m_page->pageRect().translated(-pos());
    const double z = zoom();
    const double scale = textScale();
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(z, z);
    auto paint = [&](const Annotation& item) {
        if (!paintArea(item).intersects(exposed)) return;
        if (scale != 1.0 && AnnotationKinds::isTextKind(item.kind())) {
            // Drawn as burning draws it: the font's points at the page's resolution.
            Annotation copy = item;
            // Just the copy is enlarged. Changing the item itself would multiply its font size
            // again with each repaint.
            copy.style().font.pointSize *= scale;
            AnnotationPainter::paintItem(painter, copy);
        } else {
            AnnotationPainter::paintItem(painter, item);
        }
    };
    // Selected items are collected here and get their handles after the loop, so that no later
    // item covers them. The pointers stay good because nothing in this function changes the model.
    QList<const Annotation*> selected;
    const int32_t current = m_model.currentLayerId();
    for (int32_t layerId : m_model.layerIds()) {
        const AnnotationLayer* layer = m_model.layer(layerId);
        if (!layer->visible()) continue;
        for (const Annotation& item : layer->items()) {
            // An item whose text is being typed shows through the editor.
            if (m_editor && item.id() == m_edit.itemId) continue;
            paint(item);
            // Items of other layers may still be marked as selected, but they show no handles
            // because handleAt would not react to them.
            if (item.selected() && layerId == current) selected << &item;
        }
    }
    if (m_draft) paint(*m_draft);
    painter.restore();

    // The box being drawn shows even when the tool draws no border.
    if (m_draft && !AnnotationKinds::isPointKind(m_draft->kind())) {
        painter.setBrush(Qt::NoBrush);
        // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the scale.
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        // With a pen of one pixel drawRect puts the right and bottom lines at x + width and y +
        // height. Taking off one pixel keeps the outline inside the box.
        painter.drawRect(toView(QRectF(areaOf(*m_draft))).toAlignedRect().adjusted(0, 0, -1, -1));
    }

    // Handles on the selected items of the current layer.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Annotation* item : std::as_const(selected)) {
        if (!paintArea(*item).intersects(exposed)) continue;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.drawRect(toView(QRectF(areaOf(*item))).toAlignedRect().adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::white);
        for (const QRect& h : handleRects(*item))
            painter.drawRect(h.adjusted(0, 0, -1, -1));
    }
}

// ---- items ----

Annotation AnnotationView::newItem(int32_t tool) const
{
    using namespace AnnotationTools;
    // The rectangle tool, and a number not listed below, get this kind. The result carries a copy
    // of the tool's style but no position, which the caller must set before adding it.
    AnnotationKind kind = AnnotationKind::Rectangle;
    switch (tool) {
    case kText:
        kind = m_textKind;
        break;
    case kEllipse:
        kind = AnnotationKind::Ellipse;
        break;
    case kLine:
        kind = AnnotationKind::Line;
        break;
    case kFreehand:
        kind = m_strokeKind;
        break;
    case kStamp:
        kind = AnnotationKind::Stamp;
        break;
    default:
        break;
    }
    Annotation item(kind);
    item.setStyle(toolStyle(tool));
    return item;
}

void AnnotationView::addItem(Annotation item, int32_t layerId)
{
    // New items start unselected, so drawing several in a row does not build up a selection that a
    // later move would drag along.
    item.setSelected(false);
    const int32_t id = m_model.append(item, layerId);
    // The model answers 0 when it did not take the item. Nothing is repainted or announced then.
    if (!id) return;
    repaintItems({id});
    Q_EMIT annotateEvent(AnnotationTools::kItemAdded, id);
}

// ---- mouse ----

void AnnotationView::mousePressEvent(QMouseEvent* event)
{
    // Cleared on each press, so that a flag left by an earlier menu cannot swallow the context
    // menu of this press.
    m_menuFromPress = false;
    const QPointF p = toPage(event->position().toPoint());
    // Both are equal when no other button is held, which marks the start of a new gesture. A
    // second button pressed during a drag makes buttons() hold more than button().
    if (event->buttons() == event->button()) {
        // The first button of a gesture: whatever an earlier one left (a release that went
        // to a menu) is over.
        if (m_draft) update(paintArea(*m_draft));
        m_draft.reset();
        m_drag = Drag{};
    } else if (m_drag.mode != Drag::Mode::None && m_drag.mode != Drag::Mode::Passed) {
        // A second button during a drag of the control's own is not handed on alone.
        event->accept();
        return;
    }
    // Once a gesture has been passed on, further buttons go the same way until the last one is
    // released, so that the page view sees the gesture whole.
    if (!m_interactive || !m_page || !m_page->hasImage() || m_drag.mode == Drag::Mode::Passed) {
        m_drag.mode = Drag::Mode::Passed;
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        pressLeft(event, p);
    } else if (event->button() == Qt::RightButton && pressRight(event, p)) {
        // The menu takes the mouse: its release does not come back here.
        m_drag = Drag{};
        m_menuFromPress = true;
        event->accept();
    } else {
        m_drag.mode = Drag::Mode::Passed;
        event->ignore();
    }
}

// Decides what the left button starts: a size or move drag on an item, a stamp, or a drawing. In
// the remaining cases, such as a press beside the page, with no editable layer or with an unknown
// tool, the event is ignored and the gesture is the page view's.
void AnnotationView::pressLeft(QMouseEvent* event, const QPointF& p)
{
    m_drag = Drag{};
    m_drag.start = p;
    AnnotationLayer* layer = editableLayer();
    const bool onPage = QRectF(0, 0, m_page->image().width(), m_page->image().height()).contains(p);
    if (m_tool == AnnotationTools::kPointer && layer) {
        int32_t id = 0;
        // Handles are tried before items, because they stick out of their item and may lie over a
        // neighbour that itemAt would choose.
        const int edges = handleAt(event->position().toPoint(), &id);
        if (!edges) id = itemAt(p);
        if (id) {
            Annotation* item = layer->item(id);
            const bool add = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
            // Pressing an unselected item without Shift or Ctrl makes it the whole selection.
            // Pressing one that is already selected keeps the others selected, so that a group can
            // be dragged by one of its members.
            if (!item->selected() && !add) {
                // The ids are read before unselecting. Afterwards nobody could tell which items
                // must be repainted without handles.
                const QList<int32_t> was = layer->selectedIds();
                layer->unselectAll();
                repaintItems(was);
            }
            item->setSelected(true);
            repaintItems({id});
            m_drag.layerId = layer->id();
            if (edges) {
                m_drag.mode = Drag::Mode::Size;
                m_drag.edges = edges;
                // Sizing works on the item whose handle was caught, even when more are selected,
                // while moving takes the whole selection along. The copies are the starting
                // positions from which dragTo computes.
                m_drag.before = {*item};
            } else {
                m_drag.mode = Drag::Mode::Move;
                for (const Annotation& a : layer->items())
                    if (a.selected()) m_drag.before << a;
            }
            event->accept();
            // Sent last, when the drag is fully set up, so that a slot looking at this view finds
            // the new selection.
            Q_EMIT annotateEvent(AnnotationTools::kItemPicked, id);
            return;
        }
        // Empty page: the selection goes and the press is the page view's.
        const QList<int32_t> was = layer->selectedIds();
        layer->unselectAll();
        repaintItems(was);
    } else if (isDrawingTool(m_tool) && layer && onPage) {
        m_drag.layerId = layer->id();
        event->accept();
        if (m_tool == AnnotationTools::kStamp) {
            // The stamp is placed on the press itself. This mode makes the moves and the release
            // that follow be swallowed. The layer id was set above because placeStamp reads it
            // from m_drag.
            m_drag.mode = Drag::Mode::Used;
            placeStamp(p);
            return;
        }
        m_drag.mode = Drag::Mode::Draw;
        Annotation draft = newItem(m_tool);
        const QPoint at = pixelEdge(p);
        // Point kinds start with the same point twice, which gives a line both its ends at once.
        // dragTo replaces the second point of a line and drops the duplicate of a freehand stroke.
        if (AnnotationKinds::isPointKind(draft.kind()))
            draft.setPoints({at, at});
        else
            draft.setBounds(QRect(at, QSize(0, 0)));
        m_draft = draft;
        return;
    }
    m_drag.mode = Drag::Mode::Passed;
    event->ignore();
}

// Returns true when a menu was shown. With the pointer the item under the mouse must already be
// selected, otherwise the press goes to the page view. With a drawing tool the press must fall on
// the page, but no editable layer is needed, since that menu changes the tool and not an item.
bool AnnotationView::pressRight(QMouseEvent* event, const QPointF& p)
{
    const QPoint global = event->globalPosition().toPoint();
    AnnotationLayer* layer = editableLayer();
    if (m_tool == AnnotationTools::kPointer) {
        const int32_t id = layer ? itemAt(p) : 0;
        if (!id || !layer->item(id)->selected()) return false;
        showItemMenu(layer->id(), id, global);
        return true;
    }
    if (!isDrawingTool(m_tool)) return false;
    if (!QRectF(0, 0, m_page->image().width(), m_page->image().height()).contains(p)) return false;
    showToolMenu(global);
    return true;
}

void AnnotationView::mouseMoveEvent(QMouseEvent* event)
{
    switch (m_drag.mode) {
    case Drag::Mode::Move:
    case Drag::Mode::Size:
    case Drag::Mode::Draw:
        // The position is handed over in page pixels, so a drag keeps following the page even when
        // it is zoomed or scrolled meanwhile.
        dragTo(toPage(event->position().toPoint()));
        event->accept();
        return;
    case Drag::Mode::Used:
        event->accept();
        return;
    case Drag::Mode::None:
    case Drag::Mode::Passed:
        break;
    }
    event->ignore();
}

// Brings the draft or the dragged items to where the pointer is now. Moves and sizes are computed
// from the start of the drag and not from the previous event, so rounding does not add up: from
// 10.4 to 13.1 is 2.7, which moves by 3. The area before and the area after the change are both
// repainted.
void AnnotationView::dragTo(const QPointF& p)
{
    const int dx = int(std::lround(p.x() - m_drag.start.x()));
    const int dy = int(std::lround(p.y() - m_drag.start.y()));
    if (m_drag.mode == Drag::Mode::Draw) {
        if (!m_draft) return;
        QRegion dirty(paintArea(*m_draft));
        const QPoint at = pixelEdge(p);
        if (m_draft->kind() == AnnotationKind::Line) {
            m_draft->setPoints({m_draft->points().front(), at});
        } else if (AnnotationKinds::isPointKind(m_draft->kind())) {
            QList<QPoint> stroke = m_draft->points();
            // Drops the duplicate set by the press: (5, 5), (5, 5) becomes (5, 5), and a move to
            // (6, 5) then gives (5, 5), (6, 5). Repeated positions are skipped below, so a stroke
            // of two equal points does not come up again later.
            if (stroke.size() == 2 && stroke[0] == stroke[1]) stroke.removeLast();
            if (stroke.last() != at) stroke << at;
            m_draft->setPoints(stroke);
        } else {
            m_draft->setBounds(boxBetween(pixelEdge(m_drag.start), at));
        }
        dirty += paintArea(*m_draft);
        update(dirty);
        return;
    }
    QRegion dirty;
    for (const Annotation& before : std::as_const(m_drag.before)) {
        Annotation* item = m_model.item(before.id());
        // The model may have lost the item since the press, so it is looked up anew on each move.
        if (!item) continue;
        dirty += paintArea(*item);
        Annotation now = before;
        if (m_drag.mode == Drag::Mode::Move) {
            now = translated(before, dx, dy);
        } else {
            const QRect a = areaOf(before);
            int l = a.x(), t = a.y(), r = a.x() + a.width(), b = a.y() + a.height();
            // The caught edges move and the others stay. A box with x 10 and width 20 whose left
            // edge is dragged by 25 has edges 35 and 30, and boxBetween turns them into x 30 and
            // width 5.
            if (m_drag.edges & Left) l += dx;
            if (m_drag.edges & Right) r += dx;
            if (m_drag.edges & Top) t += dy;
            if (m_drag.edges & Bottom) b += dy;
            now.setBounds(boxBetween(QPoint(l, t), QPoint(r, b)));
        }
        // The copy has the selection state of the press; the current state of the item is what
        // counts.
        now.setSelected(item->selected());
        // An item that did not change leaves moved as it is, so a plain click on an item ends
        // without a change event.
        if (!now.sameContent(*item)) {
            *item = now;
            m_drag.moved = true;
        }
        dirty += paintArea(*item);
    }
    update(dirty);
}

void AnnotationView::mouseReleaseEvent(QMouseEvent* event)
{
    const Drag::Mode mode = m_drag.mode;
    if (mode == Drag::Mode::None || mode == Drag::Mode::Passed) {
        // A passed gesture stays passed while a button is still down. Clearing it earlier would
        // let the rest of the gesture start something here.
        if (event->buttons() == Qt::NoButton) m_drag = Drag{};
        event->ignore();
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton &&
        (mode == Drag::Mode::Move || mode == Drag::Mode::Size || mode == Drag::Mode::Draw)) {
        // The release may come at a place that no move event reported, so its position is applied
        // before the drag is closed.
        dragTo(toPage(event->position().toPoint()));
        finishDrag();
    }
    if (event->buttons() == Qt::NoButton) m_drag = Drag{};
}

void AnnotationView::finishDrag()
{
    // The drag is taken out of m_drag before events are sent, so that a slot calling back into
    // this view finds no drag in progress.
    const Drag drag = m_drag;
    m_drag = Drag{};
    if (drag.mode == Drag::Mode::Move || drag.mode == Drag::Mode::Size) {
        if (!drag.moved) return;
        // Each id is checked again just before its event, because a slot run for an earlier item
        // may have removed this one.
        for (const Annotation& before : drag.before)
            if (m_model.item(before.id())) Q_EMIT annotateEvent(AnnotationTools::kItemChanged, before.id());
        return;
    }
    if (drag.mode != Drag::Mode::Draw || !m_draft) return;
    Annotation draft = *m_draft;
    m_draft.reset();
    update(paintArea(draft));
    const QRect box = areaOf(draft);
    // Both sides must be short: 2 by 2 is dropped, while 2 by 40 is kept, as a steep line needs
    // it.
    if (box.width() < kMinDrag && box.height() < kMinDrag) return; // a click draws nothing
    if (AnnotationKinds::isTextKind(draft.kind())) {
        // A text box becomes an item once its text is typed. Until then its layer, kind, box and
        // style wait in m_edit, and finishTextEditing builds the item from them.
        Edit edit;
        edit.layerId = drag.layerId;
        edit.kind = draft.kind();
        edit.box = box;
        edit.style = draft.style();
        startEditing(edit, QString());
        return;
    }
    addItem(draft, drag.layerId);
}

void AnnotationView::placeStamp(const QPointF& p)
{
    // Without a text there is nothing to measure. The event carries the id 0, as no item belongs
    // to it.
    if (m_stampText.isEmpty()) {
        Q_EMIT annotateEvent(AnnotationTools::kStampTextMissing, 0);
        return;
    }
    Annotation stamp = newItem(AnnotationTools::kStamp);
    const AnnotationStyle& s = stamp.style();
    // The box the text needs in the tool's font as burning draws it, inside the border.
    QImage device = textDevice();
    // Measuring on a device with the page's resolution gives the size directly in page pixels, so
    // the box does not depend on the screen or the zoom.
    const QFontMetricsF metrics(qFontOf(s.font, 1.0), &device);
    const QRectF text =
        metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, typedText(m_stampText));
    const int inset = std::max(s.penWidth, 0);
    // The border takes its width on both sides and 2 pixels are spare. A text of 40.2 by 12.5 with
    // pen width 2 gives 41 + 4 + 2 = 47 by 13 + 4 + 2 = 19. The press position becomes the top
    // left corner.
    const QSize size(int(std::ceil(text.width())) + 2 * inset + 2,
                     int(std::ceil(text.height())) + 2 * inset + 2);
    stamp.setText(m_stampText);
    stamp.setBounds(QRect(pixelEdge(p), size));
    addItem(stamp, m_drag.layerId);
}

void AnnotationView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF p = toPage(event->position().toPoint());
    AnnotationLayer* layer = m_interactive && m_page && m_page->hasImage() ? editableLayer() : nullptr;
    const int32_t id =
        layer && m_tool == AnnotationTools::kPointer && event->button() == Qt::LeftButton ? itemAt(p) : 0;
    const Annotation* item = id ? layer->item(id) : nullptr;
    if (item && AnnotationKinds::isTextKind(item->kind())) {
        m_drag = Drag{};
        // The release that ends the double click still comes to this widget. This mode swallows
        // it, so that it does not reach the page view without its press.
        m_drag.mode = Drag::Mode::Used;
        Edit edit;
        edit.layerId = layer->id();
        edit.itemId = id;
        edit.kind = item->kind();
        edit.box = areaOf(*item);
        edit.style = item->style();
        startEditing(edit, item->text());
        event->accept();
        return;
    }
    // Anything else: the second press of the double click, as a press.
    m_drag = Drag{};
    mousePressEvent(event);
}

void AnnotationView::keyPressEvent(QKeyEvent* event)
{
    AnnotationLayer* layer = m_interactive ? editableLayer() : nullptr;
    if (layer && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        !layer->selectedIds().isEmpty()) {
        // The ids are copied because removing items changes the selection being walked through.
        // The repaint is requested first, while the items can still be found.
        const QList<int32_t> ids = layer->selectedIds();
        repaintItems(ids);
        for (int32_t id : ids) {
            if (m_model.removeItem(id)) Q_EMIT annotateEvent(AnnotationTools::kItemRemoved, id);
        }
        event->accept();
        return;
    }
    // With nothing selected copySelected gives false, and the key goes on to the parent.
    if (m_interactive && event->matches(QKeySequence::Copy) && copySelected()) {
        event->accept();
        return;
    }
    event->ignore();
}

void AnnotationView::contextMenuEvent(QContextMenuEvent* event)
{
    // The press that showed the control's own menu keeps the page view's away.
    if (m_menuFromPress) {
        m_menuFromPress = false;
        event->accept();
        return;
    }
    event->ignore();
}

// ---- typing in place ----

bool AnnotationView::isEditingText() const
{
    return m_editor != nullptr;
}

void AnnotationView::startEditing(const Edit& edit, const QString& text)
{
    // An earlier text must be stored before m_edit is overwritten, or it would end up in the new
    // box. An itemId of 0 in the new edit stands for an item that does not exist yet.
    finishTextEditing();
    m_edit = edit;
    auto* editor = new QPlainTextEdit(this);
    editor->setObjectName(QStringLiteral("AnnotationTextEditor"));
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = editor->palette();
    const bool opaque = edit.style.backStyle == BackStyle::Opaque;
    // An opaque box gets its own back colour. Translucent and transparent ones are both typed on a
    // clear ground, so the page shows through.
    palette.setColor(QPalette::Base, opaque ? edit.style.backColour : QColor(Qt::transparent));
    palette.setColor(QPalette::Text, edit.style.textColour);
    editor->setPalette(palette);
    editor->setPlainText(typedText(text));
    editor->moveCursor(QTextCursor::End);
    editor->installEventFilter(this);
    // placeEditor does nothing without m_editor, so it is set first. The editor then has its place
    // and font before it is shown.
    m_editor = editor;
    placeEditor();
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    // The item being edited is now left out of painting, so its old picture has to be wiped around
    // the editor too.
    update(toView(QRectF(edit.box)).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void AnnotationView::placeEditor()
{
    if (!m_editor) return;
    // The border width becomes the margin of the text, in view pixels: a pen of 3 at zoom 0.5
    // gives 1.5, rounded to 2.
    const int inset = int(std::lround(std::max(m_edit.style.penWidth, 0) * zoom()));
    m_editor->setGeometry(toView(QRectF(m_edit.box)).toAlignedRect());
    m_editor->document()->setDocumentMargin(inset);
    // The tool's font as the box will show it at this zoom.
    m_editor->setFont(qFontOf(m_edit.style.font, zoom() * textScale()));
}

// Closes the editor and keeps its text, either in the item it was opened for or as a new item. It
// does nothing when no editor is open, so other methods may call it as a precaution.
void AnnotationView::finishTextEditing()
{
    if (!m_editor) return;
    QPlainTextEdit* editor = m_editor;
    // Cleared before hide(), which takes the focus away. The event filter would otherwise see that
    // and call this method again in the middle of its work.
    m_editor = nullptr;
    const Edit edit = m_edit;
    m_edit = Edit{};
    const QString text = editor->toPlainText();
    editor->removeEventFilter(this);
    editor->hide();
    // The editor may be handling the very event that led here, so it is deleted later from the
    // event loop and not at once.
    editor->deleteLater();
    update(toView(QRectF(edit.box)).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (edit.itemId) {
        Annotation* item = m_model.item(edit.itemId);
        // The item may have been removed during typing. Stored CR LF is compared as LF, so opening
        // and closing a text without typing does not count as a change.
        if (!item || typedText(item->text()) == text) return;
        item->setText(text);
        repaintItems({edit.itemId});
        Q_EMIT annotateEvent(AnnotationTools::kItemRemoved, edit.itemId);
        return;
    }
    // An empty new box adds nothing, whereas an existing item may be emptied above and stays in
    // the model.
    if (text.isEmpty()) return;
    Annotation item(edit.kind);
    item.setStyle(edit.style);
    item.setBounds(edit.box);
    item.setText(text);
    // The layer is looked up again, since it may have gone or become inactive while the text was
    // typed. The text is dropped then.
    const AnnotationLayer* layer = m_model.layer(edit.layerId);
    if (!layer || !layer->active()) return;
    addItem(item, edit.layerId);
}

void AnnotationView::cancelEditing()
{
    if (!m_editor) return;
    QPlainTextEdit* editor = m_editor;
    // Closes the editor in the same order as finishTextEditing, for the same reasons, but leaves
    // the model alone and sends no event.
    m_editor = nullptr;
    m_edit = Edit{};
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
}

// ---- menus ----

void AnnotationView::showToolMenu(const QPoint& globalPos)
{
    using namespace AnnotationTools;
    delete m_menu;
    // The tool is fixed when the menu opens. The entries capture this value, so a choice applies
    // to this tool even if another one is selected before the click.
    const int32_t tool = m_tool;
    const AnnotationStyle style = toolStyle(tool);
    const bool text = tool == kText || tool == kStamp;
    const bool shape = tool == kRectangle || tool == kEllipse;
    const bool stroke = tool == kLine || tool == kFreehand;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("AnnotationToolMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Puts one entry into a menu: the entry number becomes the action's data, and entries of the
    // four listed attributes can show a check mark. The click hands the same numbers to
    // chooseToolEntry.
    auto add = [&](QMenu* to, const QString& caption, int entry, int attribute, int value, bool checked) {
        QAction* action = to->addAction(caption);
        action->setData(entry);
        if (attribute == kAttributePenWidth || attribute == kAttributePenStyle ||
            attribute == kAttributeBackStyle || attribute == kAttributeFillStyle) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
        connect(action, &QAction::triggered, this,
                [this, tool, entry, attribute, value] { chooseToolEntry(tool, entry, attribute, value); });
    };

    QMenu* widths = menu->addMenu(QStringLiteral("Pen Width"));
    for (int i = 0; i < 10; ++i)
        add(widths, QString::number(i), kEntryPenWidth + i, kAttributePenWidth, i,
            style.penWidth == AnnotationCodes::penWidthFromSize(i));
    if (tool == kLine) {
        static const char* const kStyles[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
        QMenu* styles = menu->addMenu(QStringLiteral("Pen Style"));
        // The codes run from 5000 to 5004 in the order of kStyles, so "Dot" carries 5002.
        // chooseToolEntry turns the code back into a pen style.
        for (int i = 0; i < 5; ++i)
            add(styles, QString::fromLatin1(kStyles[i]), kEntryPenStyle + i, kAttributePenStyle, 5000 + i,
                AnnotationCodes::codeFromPenStyle(style.penStyle) == 5000 + i);
    }
    if (text || shape) {
        QMenu* backs = menu->addMenu(QStringLiteral("Back Style"));
        const std::array<std::pair<const char*, BackStyle>, 3> kBacks = {
            {{"Opaque", BackStyle::Opaque},
             {"Translucent", BackStyle::Translucent},
             {"Transparent", BackStyle::Transparent}}};
        for (int i = 0; i < 3; ++i)
            add(backs, QString::fromLatin1(kBacks[size_t(i)].first), kEntryBackStyle + i, kAttributeBackStyle,
                int(kBacks[size_t(i)].second), style.backStyle == kBacks[size_t(i)].second);
    }
    if (stroke) {
        QMenu* fills = menu->addMenu(QStringLiteral("Fill Style"));
        const std::array<std::pair<const char*, PenFill>, 3> kFills = {
            {{"Solid", PenFill::Solid}, {"Translucent", PenFill::Translucent}, {"Invert", PenFill::Invert}}};
        for (int i = 0; i < 3; ++i)
            add(fills, QString::fromLatin1(kFills[size_t(i)].first), kEntryBackStyle + i, kAttributeFillStyle,
                int(kFills[size_t(i)].second), style.penFill == kFills[size_t(i)].second);
    }
    menu->addSeparator();
    add(menu, text ? QStringLiteral("Border Colour...") : QStringLiteral("Pen Colour..."), kEntryPenColour,
        int(ColourKind::Pen), 0, false);
    if (text) {
        add(menu, QStringLiteral("Text Colour..."), kEntryTextOrFillColour, int(ColourKind::Text), 0, false);
        add(menu, QStringLiteral("Back Colour..."), kEntryBackColour, int(ColourKind::Back), 0, false);
        add(menu, QStringLiteral("Font..."), kEntryFont, 0, 0, false);
        menu->addSeparator();
        add(menu, QStringLiteral("New Stamp Text..."), kEntryNewStampText, 0, 0, false);
    } else if (shape) {
        add(menu, QStringLiteral("Fill Colour..."), kEntryTextOrFillColour, int(ColourKind::Fill), 0, false);
    }
    m_menu = menu;
    // popup() returns at once. A choice arrives later through the triggered signal, so nothing
    // here may rely on the menu being closed.
    menu->popup(globalPos);
}

void AnnotationView::chooseToolEntry(int32_t tool, int entry, int attribute, int value)
{
    using namespace AnnotationTools;
    // Works on a copy of the style. A cancelled colour or font dialog returns before setToolStyle,
    // so the tool keeps its style and no signal is sent.
    AnnotationStyle style = toolStyle(tool);
    if (entry >= kEntryPenWidth && entry < kEntryPenWidth + 10) {
        style.penWidth = value;
    } else if (attribute == kAttributePenStyle) {
        // An unknown code leaves the tool's pen style as it was.
        static_cast<void>(AnnotationCodes::penStyleFromCode(value, style.penStyle));
    } else if (attribute == kAttributeBackStyle) {
        style.backStyle = BackStyle(value);
    } else if (attribute == kAttributeFillStyle) {
        style.penFill = PenFill(value);
    } else if (entry == kEntryPenColour || entry == kEntryTextOrFillColour || entry == kEntryBackColour) {
        // For colour entries the attribute holds the colour kind. The value from the menu is 0 and
        // is replaced by the chosen colour for the signal.
        const ColourKind kind = ColourKind(attribute);
        const std::optional<QColor> colour = chooseColour(style.colour(kind), this);
        if (!colour) return;
        style.setColour(kind, *colour);
        value = AnnotationCodes::rgbValueFromColour(*colour);
    } else if (entry == kEntryFont) {
        const std::optional<AnnotationFont> font = chooseFont(style.font, this);
        if (!font) return;
        style.font = *font;
        // The signal carries whole points, so 10.5 is reported as 11 while the style keeps 10.5.
        value = int(std::lround(font->pointSize));
    }
    setToolStyle(tool, style);
    // Sent after the style is stored, so a slot that asks for toolStyle gets the new one.
    Q_EMIT toolMenuSelect(tool, entry, 0, attribute, value);
}

void AnnotationView::showItemMenu(int32_t layerId, int32_t itemId, const QPoint& globalPos)
{
    delete m_menu;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("AnnotationItemMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* widths = menu->addMenu(QStringLiteral("Pen Width"));
    const Annotation* item = m_model.item(itemId);
    for (int i = 0; i < 10; ++i) {
        QAction* action = widths->addAction(QString::number(i));
        action->setData(AnnotationTools::kEntryPenWidth + i);
        action->setCheckable(true);
        action->setChecked(item && item->style().penWidth == AnnotationCodes::penWidthFromSize(i));
        // The ids are captured and not the item pointer: the menu outlives this call, and the item
        // may be gone by the time an entry is clicked.
        connect(action, &QAction::triggered, this, [this, layerId, itemId, i] {
            Annotation* target = m_model.item(itemId);
            if (!target) return;
            // The area of a stroke depends on its pen width, so it is repainted at the old width
            // and again at the new one. With a single call, leaving a wide pen for a thin one
            // could leave traces of the wide stroke.
            repaintItems({itemId});
            target->style().penWidth = i;
            repaintItems({itemId});
            Q_EMIT itemChanged(layerId, itemId, AnnotationTools::kAttributePenWidth);
        });
    }
    m_menu = menu;
    menu->popup(globalPos);
}
