#pragma once
// A drawing layer of rectangle elements over a page view: a transparent graphics view laid
// on the page view's viewport that follows its zoom and scrolling, so elements live in
// page pixels. Elements carry an outline colour, a back style (transparent, or translucent
// with a fill colour), a text shown in their top-left corner and a selected state; they
// are numbered by id in creation order.
//
// Tools: with the pointer a press on an element selects it and a drag moves it, or
// resizes it when the press falls on an edge or corner; with the rectangle tool a press on
// an element's edge or corner resizes it and a drag anywhere else, inside other elements
// too, draws a new element. A press that is not
// used by either (the pointer on empty page, or any press while pass-through is on) is
// handed on through the mouse signals, in page pixels, for the owner's own rubber bands.
// The right button asks for the context menu of the owner's commands.

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

class PageView;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

class ZoneLayerView : public QGraphicsView
{
    Q_OBJECT
public:
    enum class Tool { Pointer, Rectangle };
    enum class BackStyle { Transparent, Translucent };

    // Lays the layer over the page view's viewport; it lives as long as the page view,
    // which deletes it first thing in its own destructor.
    explicit ZoneLayerView(PageView* page);
    ~ZoneLayerView() override;

    PageView* pageView() const { return m_page; }

    // ---- Elements (rectangles in page pixels: left, top, right, bottom edges) ----------
    // A new element on top of the others; returns its id (1, 2, ... in creation order).
    int32_t addRect(const QRect& rect, const QColor& outline, const QString& text = QString());
    int32_t count() const { return int32_t(m_order.size()); }
    // Ids in creation order.
    QList<int32_t> elements() const { return m_order; }
    int32_t lastElement() const { return m_order.isEmpty() ? 0 : m_order.last(); }
    [[nodiscard]] bool contains(int32_t id) const { return m_elements.contains(id); }
    QRect rect(int32_t id) const;
    void setRect(int32_t id, const QRect& rect);
    QString text(int32_t id) const;
    void setText(int32_t id, const QString& text);
    QColor outline(int32_t id) const;
    void setOutline(int32_t id, const QColor& colour);
    BackStyle backStyle(int32_t id) const;
    QColor fillColour(int32_t id) const;
    void setBackStyle(int32_t id, BackStyle style, const QColor& fill);
    [[nodiscard]] bool removeElement(int32_t id);
    void clearElements();

    [[nodiscard]] bool isSelected(int32_t id) const;
    // Selecting one element clears the others. Emits nothing.
    void setSelected(int32_t id, bool on);
    int32_t selectedElement() const { return m_selected; }

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    // While on, every press goes to the mouse signals and no element is touched.
    void setPassThrough(bool on) { m_passThrough = on; }
    [[nodiscard]] bool passThrough() const { return m_passThrough; }

    // The context menu's commands (id and caption); none: no menu.
    void setContextCommands(const QList<QPair<int, QString>>& commands) { m_commands = commands; }
    // A page position's element (the topmost), or 0.
    int32_t elementAt(const QPointF& pagePos) const;

    // Page position of a viewport position, and back.
    QPointF toPage(const QPoint& viewportPos) const;
    QPoint fromPage(const QPointF& pagePos) const;

Q_SIGNALS:
    // The element was selected by the mouse (or unselected, selected false).
    void elementSelected(int32_t id, bool selected);
    // A drag moved or resized the element (emitted on release, also when nothing changed).
    void elementMoved(int32_t id);
    // A new element was drawn with the rectangle tool.
    void elementDrawn(int32_t id);
    void elementDoubleClicked(int32_t id);
    void contextCommand(int command, int32_t id);
    // Presses the layer does not use, with everything up to the release.
    void mousePressed(Qt::MouseButton button, const QPointF& pagePos);
    void mouseMoved(Qt::MouseButtons buttons, const QPointF& pagePos);
    // Every release of a button on the layer, after the layer has handled it.
    void mouseReleased(Qt::MouseButton button, const QPointF& pagePos);

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Element
    {
        QRect rect;
        QColor outline;
        QString text;
        BackStyle back = BackStyle::Transparent;
        QColor fill = Qt::black;
        QGraphicsRectItem* item = nullptr;
        QGraphicsSimpleTextItem* label = nullptr;
    };
    // Which edges a drag moves: all four for a move.
    enum Edge { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    struct Drag
    {
        bool active = false;
        bool drawing = false; // a new element
        bool passed = false;  // handed on through the mouse signals
        int32_t id = 0;
        int edges = None;
        QPointF start;
        QRect startRect;
    };

    void follow();
    void restyle(int32_t id);
    int edgesAt(int32_t id, const QPointF& pagePos) const;
    static QRect normalised(const QRect& edges);

    QPointer<PageView> m_page;
    QMap<int32_t, Element> m_elements;
    QList<int32_t> m_order;
    int32_t m_nextId = 1;
    int32_t m_selected = 0;
    Tool m_tool = Tool::Pointer;
    bool m_passThrough = false;
    Drag m_drag;
    QList<QPair<int, QString>> m_commands;
};
