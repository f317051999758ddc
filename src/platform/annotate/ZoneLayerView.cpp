/*
 * Lays a transparent graphics view over a page view's viewport, on which zones are drawn,
 * selected, moved and sized with the mouse. Scene units are page pixels: follow() matches scale
 * and origin to the page view, so element rectangles stay untouched by zooming and scrolling.
 * m_elements holds each element's data by id and m_order the stacking, oldest first; changes go
 * into the element, then restyle() carries them to its scene items. A press fixes the kind of drag
 * in m_drag, moves apply it and the release signals the outcome. Id 0 stands for no element.
 */
#include "platform/annotate/ZoneLayerView.h"

#include "platform/imaging/PageView.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMenu>
#include <QMouseEvent>
#include <QPen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// How near (viewport pixels) a press must fall to an edge to resize rather than move.
constexpr double kZoneLayerEdgeGrip = 4.0;
// Alpha of a translucent back.
constexpr int kZoneLayerTranslucentAlpha = 90;
} // namespace

ZoneLayerView::ZoneLayerView(PageView* page) : QGraphicsView(page ? page->viewport() : nullptr), m_page(page)
{
    setObjectName(QStringLiteral("ZoneLayerView"));
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // follow() alone decides which part of the scene shows; an anchor would let Qt scroll the view
    // by itself on a change of scale or size.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // The page lies beneath this widget, so neither the view nor its viewport may paint a
    // background over it.
    setStyleSheet(QStringLiteral("background: transparent"));
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    // Moves with no button down must arrive too, since mouseMoveEvent() sets the resize cursors
    // from them.
    setMouseTracking(true);
    if (m_page) {
        m_page->viewport()->installEventFilter(this);
        // Zooming and scrolling shift the page without resizing the viewport, so the event filter
        // would not notice them.
        connect(m_page, &PageView::zoomChanged, this, [this] { follow(); });
        connect(m_page->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
        connect(m_page->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
    }
    follow();
    show();
}

ZoneLayerView::~ZoneLayerView()
{
    if (m_page) m_page->viewport()->removeEventFilter(this);
}

// Only watches: the event is passed to the base class in every case, so the page view's viewport
// still gets its own resize and show handling.
bool ZoneLayerView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_page && watched == m_page->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::LayoutRequest))
        follow();
    return QGraphicsView::eventFilter(watched, event);
}

void ZoneLayerView::follow()
{
    if (!m_page) return;
    const QRect area = m_page->viewport()->rect();
    setGeometry(area);
    // The zoom is a divisor below, so a zero or negative one counts as 1.
    const double zoom = m_page->zoom() > 0 ? m_page->zoom() : 1.0;
    const QPoint origin = m_page->pageRect().topLeft();
    setTransform(QTransform::fromScale(zoom, zoom));
    // Puts page pixel (0, 0) where the page view draws it. With zoom 0.5 and the page's corner at
    // (20, 10) in the viewport, the scene rectangle starts at (-40, -20), and an 800 pixel wide
    // viewport spans 1600 page pixels.
    setSceneRect(QRectF(-origin.x() / zoom, -origin.y() / zoom, area.width() / zoom, area.height() / zoom));
    raise();
}

QPointF ZoneLayerView::toPage(const QPoint& viewportPos) const
{
    return mapToScene(viewportPos);
}

QPoint ZoneLayerView::fromPage(const QPointF& pagePos) const
{
    return mapFromScene(pagePos);
}

// Turns a rectangle with negative width or height into the same area with positive ones: (50, 40)
// sized -20 x 10 becomes (30, 40) sized 20 x 10. Edges are taken as x + width, because
// QRect::right() is one less.
QRect ZoneLayerView::normalised(const QRect& r)
{
    const int l = std::min(r.x(), r.x() + r.width());
    const int t = std::min(r.y(), r.y() + r.height());
    return QRect(l, t, std::abs(r.width()), std::abs(r.height()));
}

int32_t ZoneLayerView::addRect(const QRect& rect, const QColor& outline, const QString& text)
{
    const int32_t id = m_nextId++;
    Element e;
    e.rect = rect;
    e.outline = outline;
    e.text = text;
    e.item = scene()->addRect(QRectF());
    // As a child of the rectangle item the label moves and is deleted with it; ignoring
    // transformations keeps its letters the same size at every zoom.
    e.label = new QGraphicsSimpleTextItem(e.item);
    e.label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    m_elements.insert(id, e);
    // Must come before restyle(), which takes the stacking value from the id's place in m_order.
    m_order.append(id);
    restyle(id);
    return id;
}

// Copies one element's data and selection state to its scene items. An unknown id is ignored,
// which setSelected() relies on when it passes 0 for no selection.
void ZoneLayerView::restyle(int32_t id)
{
    auto it = m_elements.find(id);
    if (it == m_elements.end()) return;
    Element& e = *it;
    const QRect r = normalised(e.rect);
    e.item->setRect(QRectF(r));
    e.item->setZValue(m_order.indexOf(id));
    QPen pen(e.outline);
    // A cosmetic pen is measured in screen pixels, so the outline stays 1 or 2 pixels wide at any
    // zoom.
    pen.setCosmetic(true);
    pen.setWidth(m_selected == id ? 2 : 1);
    if (m_selected == id) pen.setStyle(Qt::DashLine);
    e.item->setPen(pen);
    if (e.back == BackStyle::Translucent) {
        QColor fill = e.fill;
        // Replaces whatever alpha the fill colour was given; the stored colour keeps its own.
        fill.setAlpha(kZoneLayerTranslucentAlpha);
        e.item->setBrush(fill);
    } else {
        e.item->setBrush(Qt::NoBrush);
    }
    e.label->setText(e.text);
    e.label->setBrush(e.outline);
    e.label->setPos(r.topLeft());
}

// An unknown id yields the rectangle of a default element, not an error; the other getters that
// read m_elements behave alike.
QRect ZoneLayerView::rect(int32_t id) const
{
    return m_elements.value(id).rect;
}

void ZoneLayerView::setRect(int32_t id, const QRect& rect)
{
    if (!m_elements.contains(id)) return;
    m_elements[id].rect = normalised(rect);
    restyle(id);
}

QString ZoneLayerView::text(int32_t id) const
{
    return m_elements.value(id).text;
}

void ZoneLayerView::setText(int32_t id, const QString& text)
{
    if (!m_elements.contains(id)) return;
    m_elements[id].text = text;
    restyle(id);
}

QColor ZoneLayerView::outline(int32_t id) const
{
    return m_elements.value(id).outline;
}

void ZoneLayerView::setOutline(int32_t id, const QColor& colour)
{
    if (!m_elements.contains(id)) return;
    m_elements[id].outline = colour;
    restyle(id);
}

ZoneLayerView::BackStyle ZoneLayerView::backStyle(int32_t id) const
{
    return m_elements.value(id).back;
}

QColor ZoneLayerView::fillColour(int32_t id) const
{
    return m_elements.value(id).fill;
}

void ZoneLayerView::setBackStyle(int32_t id, BackStyle style, const QColor& fill)
{
    if (!m_elements.contains(id)) return;
    m_elements[id].back = style;
    m_elements[id].fill = fill;
    restyle(id);
}

bool ZoneLayerView::removeElement(int32_t id)
{
    auto it = m_elements.find(id);
    if (it == m_elements.end()) return false;
    delete it->item; // takes the label with it
    m_elements.erase(it);
    m_order.removeAll(id);
    if (m_selected == id) m_selected = 0;
    // A drag left pointing at the removed id would make the next mouse move insert an empty
    // element under it, through operator[] on m_elements.
    if (m_drag.id == id) m_drag = Drag{};
    return true;
}

void ZoneLayerView::clearElements()
{
    for (const Element& e : std::as_const(m_elements))
        delete e.item;
    m_elements.clear();
    m_order.clear();
    m_selected = 0;
    m_drag = Drag{};
}

bool ZoneLayerView::isSelected(int32_t id) const
{
    return id != 0 && m_selected == id;
}

// At most one element is selected, so selecting one replaces the other. Selecting an unknown id,
// or deselecting one that is not selected, changes nothing. No signal is raised here; the mouse
// handlers emit it.
void ZoneLayerView::setSelected(int32_t id, bool on)
{
    const int32_t before = m_selected;
    if (on && m_elements.contains(id))
        m_selected = id;
    else if (!on && m_selected == id)
        m_selected = 0;
    if (before != m_selected) {
        restyle(before);
        restyle(m_selected);
    }
}

void ZoneLayerView::setTool(Tool tool)
{
    m_tool = tool;
    viewport()->setCursor(tool == Tool::Rectangle ? Qt::CrossCursor : Qt::ArrowCursor);
}

int32_t ZoneLayerView::elementAt(const QPointF& pagePos) const
{
    // The grip is in viewport pixels but compared in page pixels: at zoom 0.5, 4 becomes 8.
    const double grip = kZoneLayerEdgeGrip / (transform().m11() > 0 ? transform().m11() : 1.0);
    // Runs from the newest element to the oldest, so the one on top wins where several overlap.
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        const QRectF r = QRectF(normalised(m_elements.value(*it).rect)).adjusted(-grip, -grip, grip, grip);
        if (r.contains(pagePos)) return *it;
    }
    return 0;
}

// Expects a point elementAt() has found on this element, as each axis is tested by itself. For a
// zone at (100, 100) sized 200 x 50 at zoom 1, (102, 125) gives Left, (298, 148) gives Right and
// Bottom, and (200, 125) gives All, a move. Left and Top win when both opposite edges are in
// reach.
int ZoneLayerView::edgesAt(int32_t id, const QPointF& p) const
{
    const double grip = kZoneLayerEdgeGrip / (transform().m11() > 0 ? transform().m11() : 1.0);
    const QRect r = normalised(rect(id));
    int edges = None;
    if (std::abs(p.x() - r.x()) <= grip)
        edges |= Left;
    else if (std::abs(p.x() - (r.x() + r.width())) <= grip)
        edges |= Right;
    if (std::abs(p.y() - r.y()) <= grip)
        edges |= Top;
    else if (std::abs(p.y() - (r.y() + r.height())) <= grip)
        edges |= Bottom;
    return edges == None ? All : edges;
}

void ZoneLayerView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = toPage(event->position().toPoint());
    if (event->button() != Qt::LeftButton) {
        // The right button on an element is the context menu's; elsewhere it is handed on.
        const bool menu =
            event->button() == Qt::RightButton && !m_commands.isEmpty() && !m_passThrough && elementAt(p);
        if (!menu) Q_EMIT mousePressed(event->button(), p);
        event->accept();
        return;
    }
    m_drag = Drag{};
    m_drag.active = true;
    m_drag.start = p;
    int32_t hit = m_passThrough ? 0 : elementAt(p);
    // The rectangle tool draws inside other elements (an omit region inside a field, a
    // group around fields); only an element's edge or corner still resizes it.
    if (hit && m_tool == Tool::Rectangle && edgesAt(hit, p) == All) hit = 0;
    if (hit) {
        m_drag.id = hit;
        m_drag.edges = edgesAt(hit, p);
        // Moves are reckoned from this rectangle and the press point, not from the previous move,
        // so rounding does not add up during a drag.
        m_drag.startRect = rect(hit);
        setSelected(hit, true);
        Q_EMIT elementSelected(hit, true);
    } else if (!m_passThrough && m_tool == Tool::Rectangle) {
        // Rounds down to the page pixel under the pointer, also left of or above the page, where a
        // plain cast would round towards zero.
        const QPoint corner(int(std::floor(p.x())), int(std::floor(p.y())));
        m_drag.drawing = true;
        // Only the right and bottom edges follow the pointer; dragging up or left works because
        // the move normalises the result. From (100, 100) to (80, 130) gives (80, 100) sized 20 x
        // 30.
        m_drag.edges = Right | Bottom;
        m_drag.startRect = QRect(corner, QSize(0, 0));
        m_drag.id = addRect(m_drag.startRect, Qt::red);
    } else {
        // Marks the whole drag as handed on, so its moves are signalled with mouseMoved() and
        // change no element.
        m_drag.passed = true;
        if (m_selected) {
            const int32_t was = m_selected;
            setSelected(was, false);
            Q_EMIT elementSelected(was, false);
        }
        Q_EMIT mousePressed(Qt::LeftButton, p);
    }
    event->accept();
}

void ZoneLayerView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = toPage(event->position().toPoint());
    if (!m_drag.active || m_drag.passed) {
        if (m_drag.passed) Q_EMIT mouseMoved(event->buttons(), p);
        if (!m_drag.active && !m_passThrough) {
            // Resize cursors over edges, the tool's own cursor elsewhere.
            const int32_t hit = elementAt(p);
            const int edges = hit ? edgesAt(hit, p) : None;
            Qt::CursorShape shape = m_tool == Tool::Rectangle ? Qt::CrossCursor : Qt::ArrowCursor;
            if (edges == All)
                shape = Qt::SizeAllCursor;
            else if (edges == (Left | Top) || edges == (Right | Bottom))
                shape = Qt::SizeFDiagCursor;
            else if (edges == (Right | Top) || edges == (Left | Bottom))
                shape = Qt::SizeBDiagCursor;
            else if (edges & (Left | Right))
                shape = Qt::SizeHorCursor;
            else if (edges & (Top | Bottom))
                shape = Qt::SizeVerCursor;
            viewport()->setCursor(shape);
        }
        event->accept();
        return;
    }
    const int dx = int(std::lround(p.x() - m_drag.start.x()));
    const int dy = int(std::lround(p.y() - m_drag.start.y()));
    const QRect s = m_drag.startRect;
    int l = s.x(), t = s.y(), r = s.x() + s.width(), b = s.y() + s.height();
    if (m_drag.edges == All) {
        l += dx, r += dx, t += dy, b += dy;
    } else {
        if (m_drag.edges & Left) l += dx;
        if (m_drag.edges & Right) r += dx;
        if (m_drag.edges & Top) t += dy;
        if (m_drag.edges & Bottom) b += dy;
    }
    // An edge dragged past its opposite flips the rectangle: with x 10 and width 30, moving the
    // left edge by 45 gives left 55 and right 40, stored as x 40 and width 15.
    m_elements[m_drag.id].rect = normalised(QRect(l, t, r - l, b - t));
    restyle(m_drag.id);
    event->accept();
}

void ZoneLayerView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = toPage(event->position().toPoint());
    const Drag drag = m_drag;
    // Cleared before any signal goes out, so a slot that changes elements meets no drag in
    // progress.
    m_drag = Drag{};
    if (event->button() == Qt::LeftButton && drag.active && !drag.passed && m_elements.contains(drag.id)) {
        if (drag.drawing) {
            const QRect r = rect(drag.id);
            // A drag along one axis alone also leaves a zero side and is dropped like a click.
            if (r.width() <= 0 || r.height() <= 0)
                static_cast<void>(
                    removeElement(drag.id)); // a click, not a rectangle; the id is there (checked above)
            else
                Q_EMIT elementDrawn(drag.id);
        } else {
            // Also raised after a press and release without movement, so it does not prove that
            // the rectangle changed.
            Q_EMIT elementMoved(drag.id);
        }
    }
    // Sent for every release, after the element's own signal, even when the press was not
    // signalled with mousePressed().
    Q_EMIT mouseReleased(event->button(), p);
    event->accept();
}

void ZoneLayerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int32_t hit = m_passThrough ? 0 : elementAt(toPage(event->position().toPoint()));
    if (hit && event->button() == Qt::LeftButton) Q_EMIT elementDoubleClicked(hit);
    // The second press of a double-click acts as a press too.
    mousePressEvent(event);
}

void ZoneLayerView::contextMenuEvent(QContextMenuEvent* event)
{
    const int32_t hit = m_passThrough ? 0 : elementAt(toPage(event->pos()));
    if (m_commands.isEmpty() || !hit) return;
    QMenu menu(this);
    for (const auto& command : std::as_const(m_commands))
        menu.addAction(command.second)->setData(command.first);
    // Returns null when the menu is closed without a choice, and then nothing is signalled.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen) Q_EMIT contextCommand(chosen->data().toInt(), hit);
}
