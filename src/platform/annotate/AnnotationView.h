#pragma once
// The annotation control of a page view: the annotations of the page (an AnnotationModel)
// drawn over the page view's viewport, following its zoom and scrolling, and edited with
// the mouse while interactive editing is on.
//
// Tools (the codes page editing and the user settings use):
//   4096 pointer: select an item with a press, move it with a drag, size it by a handle
//        (Delete removes the selected items); only the items of the current layer, and
//        only while it is active. Shift or Ctrl adds to the selection, a drag moves every
//        selected item, a double click on a text, note or stamp edits its text in place,
//        Ctrl+C copies the selected items for paste();
//   4097 text (kind Text, or StickyNote when the tool's kind says so): drag a box, then
//        type the text in place; the item is added when typing ends (click elsewhere,
//        Escape, or another tool);
//   4098 rectangle, 4099 ellipse: drag the box;
//   4102 line: drag from the first point to the second;
//   4103 freehand (kind Freehand, or Highlight): drag the stroke;
//   4104 stamp: a click places the tool's stamp text, sized to the text, at the point;
//   4105 picture: placed by the program only (append to the model); with it, as with no
//        tool (0), the mouse draws nothing and presses go to the page view.
// Every drawing tool draws with that tool's defaults (setToolStyle) on the current layer,
// which must be active; without a current active layer the tools draw nothing. A drag
// shorter than 3 page pixels both across and down is a click and draws nothing.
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
//                            Each choice is set on the tool's style before the signal.
//                            In detail (attribute, value):
//                              100..109 "Pen Width" (5, 0..9), every drawing tool;
//                              301..305 "Pen Style" (26, 5000..5004), the line tool;
//                              401..403 "Back Style" (16, 2 opaque, 3 translucent,
//                                1 transparent), the text, stamp, rectangle and ellipse
//                                tools; for the line and freehand tools, which have no
//                                back, "Fill Style" (27, 5513 solid, 5509 translucent,
//                                5507 invert);
//                              2, 3, 5 colours (the ColourKind: 2 gives 1 pen, 3 gives 2
//                                text on the text and stamp tools and 4 fill on the
//                                rectangle and ellipse tools, 5 gives 3 back; the value is
//                                the Windows RGB value); a cancelled chooser emits nothing;
//                              6 font (0, the font's size) on the text and stamp tools;
//                                a cancelled chooser emits nothing;
//                              0 "New Stamp Text..." (0, 0) on the text and stamp tools:
//                                the window asks for the text.
//   The item menu (right click on a selected item with the pointer): "Pen Width" 0..9 sets
//   the item's pen width to the index and emits itemChanged(layer, id, 5).
// Items added or changed by the program (append, setBounds, ...) raise no event unless the
// caller emits one.
//
// Presses the control does not use (interactive editing off, or the pointer tool on empty
// page) go on to the page view, so its rubber band and pointer signals keep working.
//
// Texts are drawn as burning draws them, at the page's resolution: a 24-point font on a
// 200 dpi page is as many page pixels high on the screen as on the burnt page, at every
// zoom.

#include "platform/annotate/AnnotationModel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class PageView;
class QMenu;
class QPlainTextEdit;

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
// A click with the stamp tool while there is no stamp text: nothing was placed.
constexpr int kStampTextMissing = 1020;

// Item attributes named by itemChanged and toolMenuSelect.
constexpr int kAttributePenWidth = 5;
constexpr int kAttributeBackStyle = 16;
constexpr int kAttributePenStyle = 26;
constexpr int kAttributeFillStyle = 27;

// Entries of the control's own tool menu.
constexpr int kEntryNewStampText = 0;
constexpr int kEntryPenColour = 2;
constexpr int kEntryTextOrFillColour = 3;
constexpr int kEntryBackColour = 5;
constexpr int kEntryFont = 6;
constexpr int kEntryPenWidth = 100;  // .. 109
constexpr int kEntryPenStyle = 301;  // .. 305
constexpr int kEntryBackStyle = 401; // .. 403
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
    [[nodiscard]] bool interactive() const { return m_interactive; }
    void setInteractive(bool on);

    // ---- Selection and clipboard ------------------------------------------------------------
    // Ids of the selected items of the current layer.
    QList<int32_t> selectedIds() const;
    // Copies the selected items of the current layer to the control's clipboard.
    [[nodiscard]] bool copySelected();
    [[nodiscard]] bool hasClipboard() const { return !m_clipboard.isEmpty(); }
    // Appends the clipboard's items to the current layer, a little offset, and raises
    // annotateEvent(1001) for each; false without a current layer or clipboard.
    [[nodiscard]] bool paste();

    // ---- Typing in place -------------------------------------------------------------------
    // True while a text box is being typed (a new text or note, or an item's text edited).
    [[nodiscard]] bool isEditingText() const;
    // Ends the typing as focus leaving would: a new text is added (an empty one is not),
    // an edited text is kept.
    void finishTextEditing();

    // Page position of a viewport position, and back.
    QPointF toPage(const QPoint& viewportPos) const;
    QPoint fromPage(const QPointF& pagePos) const;

    // ---- Colour and font choosers -------------------------------------------------------------
    // The tool menu's colour and font entries ask through these. Unset (the default) they
    // open QColorDialog and QFontDialog owned by the owner's window; tests set them to
    // answer at once. nullopt: cancelled.
    using ColourChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* owner)>;
    using FontChooser =
        std::function<std::optional<AnnotationFont>(const AnnotationFont& initial, QWidget* owner)>;
    static inline ColourChooser colourChooser;
    static inline FontChooser fontChooser;
    static std::optional<QColor> chooseColour(const QColor& initial, QWidget* owner);
    static std::optional<AnnotationFont> chooseFont(const AnnotationFont& initial, QWidget* owner);

Q_SIGNALS:
    void annotateEvent(int code, int32_t itemId);
    void itemChanged(int32_t layerId, int32_t itemId, int attribute);
    void toolMenuSelect(int32_t tool, int entry, int unused, int attribute, int value);

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What the mouse is doing between a press and its release.
    struct Drag
    {
        enum class Mode {
            None,
            Passed, // handed on to the page view, up to the release
            Used,   // taken by the control with nothing more to do (a stamp, a text to edit)
            Move,   // the selected items follow the pointer
            Size,   // one item's edges follow the pointer
            Draw,   // a new item is being drawn (m_draft)
        };
        Mode mode = Mode::None;
        QPointF start;      // page position of the press
        int edges = 0;      // Size: the edges that move
        bool moved = false; // Move and Size: something changed
        int32_t layerId = 0;
        QList<Annotation> before; // Move and Size: the items as they were at the press
    };
    // The text box being typed.
    struct Edit
    {
        int32_t layerId = 0;
        int32_t itemId = 0; // 0: a new item
        AnnotationKind kind = AnnotationKind::Text;
        QRect box;
        AnnotationStyle style;
    };

    void follow();
    double zoom() const;
    // The current layer when it is active (the only one the mouse edits), else nullptr.
    AnnotationLayer* editableLayer();
    // Viewport rectangle of a page rectangle.
    QRectF toView(const QRectF& pageRect) const;
    // The viewport area an item covers with its pen and selection handles.
    QRect paintArea(const Annotation& item) const;
    void repaintItems(const QList<int32_t>& ids);
    // Topmost item of the current active layer under the page position, or 0.
    int32_t itemAt(const QPointF& pagePos) const;
    // A selected item's handle under the viewport position: the edges it moves, or 0.
    int handleAt(const QPoint& viewportPos, int32_t* itemId) const;
    QList<QRect> handleRects(const Annotation& item) const;
    // How many page pixels of text a font size gives on screen for each point it gives
    // on the widget: the page's resolution over the screen's.
    double textScale() const;
    QImage textDevice() const;
    Annotation newItem(int32_t tool) const;
    void addItem(Annotation item, int32_t layerId);
    void pressLeft(QMouseEvent* event, const QPointF& pagePos);
    [[nodiscard]] bool pressRight(QMouseEvent* event, const QPointF& pagePos);
    void dragTo(const QPointF& pagePos);
    void finishDrag();
    void placeStamp(const QPointF& pagePos);
    void startEditing(const Edit& edit, const QString& text);
    void placeEditor();
    void cancelEditing();
    void showToolMenu(const QPoint& globalPos);
    void showItemMenu(int32_t layerId, int32_t itemId, const QPoint& globalPos);
    void chooseToolEntry(int32_t tool, int entry, int attribute, int value);

    QPointer<PageView> m_page;
    AnnotationModel m_model;
    int32_t m_tool = AnnotationTools::kPointer;
    AnnotationKind m_textKind = AnnotationKind::Text;
    AnnotationKind m_strokeKind = AnnotationKind::Freehand;
    QHash<int32_t, AnnotationStyle> m_toolStyles;
    QString m_stampText;
    bool m_interactive = false;
    QList<Annotation> m_clipboard;
    Drag m_drag;
    std::optional<Annotation> m_draft;
    QPointer<QPlainTextEdit> m_editor;
    Edit m_edit;
    QPointer<QMenu> m_menu;
    bool m_menuFromPress = false;
};
