#pragma once
// The annotation control of a page view: the annotations of the page (an AnnotationModel)
// drawn over the page view's viewport, following its zoom and scrolling, and edited with
// the mouse while interactive editing is on.
//
// Tools (the codes page editing and the user settings use):
//   4096 pointer: select an item with a press, move it with a drag, size it by a handle
//        (Delete removes the selected items);
//   4097 text (kind Text, or StickyNote when the tool's kind says so): drag a box, then
//        type the text in place; the item is added when typing ends (click elsewhere,
//        Escape, or another tool);
//   4098 rectangle, 4099 ellipse: drag the box;
//   4102 line: drag from the first point to the second;
//   4103 freehand (kind Freehand, or Highlight): drag the stroke;
//   4104 stamp: a click places the tool's stamp text, sized to the text, at the point;
//   4105 picture: placed by the program only (append to the model).
// Every drawing tool draws with that tool's defaults (setToolStyle) on the current layer,
// which must be active; without a current active layer the tools draw nothing.
//
// Events, as the main window answers them:
//   annotateEvent(1001, id)  an item was added by the operator (or pasted);
//   annotateEvent(1002, id)  an item was moved or sized; (1003, id) one was deleted or its
//                            text edited; (1015, id) an item was picked (selected).
//   itemChanged(layer, id, attribute) an attribute of one item was changed through the
//                            item's own menu (attribute 5 pen width).
//   toolMenuSelect(tool, entry, 0, attribute, value) the operator chose an entry of the
//                            control's own tool menu (right click on the page while a
//                            drawing tool is chosen): entries 100..109 pen width (value the
//                            width index), 301..305 pen style, 401..403 back style (2, 3, 1),
//                            2/3/5 colour of kind pen/text or fill/back (the colour is set
//                            on the tool first), 6 font, 0 a new stamp text.
// Items added or changed by the program (append, setBounds, ...) raise no event unless the
// caller emits one.
//
// Presses the control does not use (interactive editing off, or the pointer tool on empty
// page) go on to the page view, so its rubber band and pointer signals keep working.

#include "platform/annotate/AnnotationModel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class PageView;

namespace AnnotationTools {
constexpr int32_t kPointer = 4096;
constexpr int32_t kText = 4097;
constexpr int32_t kRectangle = 4098;
constexpr int32_t kEllipse = 4099;
constexpr int32_t kLine = 4102;
constexpr int32_t kFreehand = 4103;
constexpr int32_t kStamp = 4104;
constexpr int32_t kPicture = 4105;

// Annotate event codes.
constexpr int kItemAdded = 1001;
constexpr int kItemChanged = 1002;
constexpr int kItemRemoved = 1003;
constexpr int kItemPicked = 1015;

// Item attributes named by itemChanged and toolMenuSelect.
constexpr int kAttributePenWidth = 5;
constexpr int kAttributeBackStyle = 16;
constexpr int kAttributePenStyle = 26;
constexpr int kAttributeFillStyle = 27;
} // namespace AnnotationTools

class AnnotationView : public QWidget
{
    Q_OBJECT
public:
    // Lays the control over the page view's viewport; it lives as long as the page view.
    explicit AnnotationView(PageView* page);
    ~AnnotationView() override;

    PageView* pageView() const { return m_page; }

    // ---- The annotations ---------------------------------------------------------------
    // Changes made through model() are shown at the next repaint; call update() after them.
    AnnotationModel& model() { return m_model; }
    const AnnotationModel& model() const { return m_model; }
    // Replaces the annotations (loading a page's saved layers); no events.
    void setModel(const AnnotationModel& model);
    // Removes every item of every layer (layers stay); no events.
    void clearAnnotations();

    // ---- Tools -------------------------------------------------------------------------
    int32_t tool() const { return m_tool; }
    // kind: for 4097 Text or StickyNote, for 4103 Freehand or Highlight; ignored otherwise.
    void setTool(int32_t tool, std::optional<AnnotationKind> kind = std::nullopt);
    // The look the tool gives its next item (pen width as pixels of the page).
    AnnotationStyle toolStyle(int32_t tool) const;
    void setToolStyle(int32_t tool, const AnnotationStyle& style);
    // The text the stamp tool places.
    QString stampText() const { return m_stampText; }
    void setStampText(const QString& text) { m_stampText = text; }

    // ---- Interactive editing -------------------------------------------------------------
    // Off: the control only shows the annotations and every press goes to the page view.
    bool interactive() const { return m_interactive; }
    void setInteractive(bool on);

    // ---- Selection and clipboard ------------------------------------------------------------
    // Ids of the selected items of the current layer.
    QList<int32_t> selectedIds() const;
    // Copies the selected items of the current layer to the control's clipboard.
    bool copySelected();
    bool hasClipboard() const { return !m_clipboard.isEmpty(); }
    // Appends the clipboard's items to the current layer, a little offset, and raises
    // annotateEvent(1001) for each; false without a current layer or clipboard.
    bool paste();

    // ---- Colour and font choosers ----------------------------------------------------------
    // The dialogs that choose a tool's colour or font (the control's tool menu and the
    // window's attribute menus): a colour (an invalid colour: cancelled) and a font (false:
    // cancelled; the font is changed only when chosen). Defaults: QColorDialog and
    // QFontDialog owned by owner. Tests put in their own; an empty function puts back the
    // default. Each setter returns the chooser it replaces.
    using ColourChooser = std::function<QColor(const QColor& current, QWidget* owner)>;
    using FontChooser = std::function<bool(AnnotationFont& font, QWidget* owner)>;
    static ColourChooser setColourChooser(ColourChooser chooser);
    static FontChooser setFontChooser(FontChooser chooser);
    static QColor chooseColour(const QColor& current, QWidget* owner);
    static bool chooseFont(AnnotationFont& font, QWidget* owner);

    // Page position of a viewport position, and back.
    QPointF toPage(const QPoint& viewportPos) const;
    QPoint fromPage(const QPointF& pagePos) const;

Q_SIGNALS:
    void annotateEvent(int code, int32_t itemId);
    void itemChanged(int32_t layerId, int32_t itemId, int attribute);
    void toolMenuSelect(int32_t tool, int entry, int unused, int attribute, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void follow();

    QPointer<PageView> m_page;
    AnnotationModel m_model;
    int32_t m_tool = AnnotationTools::kPointer;
    AnnotationKind m_textKind = AnnotationKind::Text;
    AnnotationKind m_strokeKind = AnnotationKind::Freehand;
    QHash<int32_t, AnnotationStyle> m_toolStyles;
    QString m_stampText;
    bool m_interactive = false;
    QList<Annotation> m_clipboard;
};
