// What the main window does with the page view's annotation control's events: marks the
// document changed, widens new items a little, finishes "Using Line", scales pen widths
// chosen on items, and stores the tool attributes the operator picks in the control's own
// tool menu as user settings.
#include "mainwindow/Main_Form.h"

#include "capture/Image_Code_Layers.h"
#include "forms/InputRubberStampText_Form.h"
#include "forms/Rotate_Dialog.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/ToolbarIcons.h"
#include "platform/annotate/AnnotationView.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QLabel>
#include <QScopedValueRollback>

#include <cmath>
#include <numbers>

using MainFormSupport::stepAndGoOn;
using U = UserSettings_Class;

namespace {
const QString kEventProc = QStringLiteral("notNotate_AnnotateEvent");
// The control's tool-menu events also name a stamp-text tool of their own.
constexpr int32_t kStampTextTool = 4106;

int32_t toolOfItem(const Annotation& item)
{
    return AnnotationKinds::toolCode(item.kind());
}
} // namespace

void Main_Form::setAnnotateIcon(bool shown)
{
    QLabel* panel = m_statusPanels[static_cast<size_t>(StatusPanel::Annotate)];
    if (!shown) {
        panel->setPixmap(QPixmap());
        return;
    }
    QIcon icon = ToolbarIcons::PaletteIcon(QStringLiteral("Text"));
    // Without a palette icon of that name the panel would stay blank although the page has
    // annotations, so a drawn letter takes its place.
    if (icon.isNull()) icon = ToolbarIcons::GlyphIcon(QStringLiteral("A"));
    panel->setPixmap(icon.pixmap(16, 16));
}

void Main_Form::notNotate_AnnotateEvent(int code, int32_t itemId)
{
    // The order of the tests matters: with the palette closed just the reference line of "Using
    // Line" is of interest, then the index zone's outline is passed over, then items that arrive
    // while annotations load, and what is left counts as the operator's own edit.
    Q_UNUSED(itemId);
    if (!paletteOpen()) {
        if (mbAwaitingRotateLine && code == AnnotationTools::kItemAdded) finishRotateLine();
        return;
    }
    // A stamp needs its text before it can be placed: say where it is made.
    if (code == AnnotationTools::kStampTextMissing) {
        MsgBox(
            QStringLiteral("The rubber stamp has no text yet. Right-click the page with the stamp tool and "
                           "choose \"New Stamp Text...\", then click where the stamp goes."),
            MsgBoxStyle::Information);
        return;
    }
    // The outline of the index zone (the rectangle a field is read from, which the operator
    // may move or draw anew) is no mark: it never goes with the page. Every other item is.
    if (itemId != 0 && itemId == CurrentZoneAnnotationID) return;
    AnnotationModel& model = notNotate->model();
    // Items that appear while this flag is set come from a page being loaded, a layer being made
    // or an undo, not from the operator. They switch on the icon and the layer, but the document
    // is not marked changed; changes and removals in that time are ignored altogether.
    if (mbLoadingAnnotations) {
        if (code == AnnotationTools::kItemAdded)
            stepAndGoOn(kEventProc, [&] {
                setAnnotateIcon(true);
                if (AnnotationLayer* layer = model.currentLayer()) layer->setVisible(true);
            });
        return;
    }
    if (code == AnnotationTools::kItemChanged || code == AnnotationTools::kItemRemoved) {
        doc.mbChanged = true;
        doc.mbDocumentModified = true;
        stepAndGoOn(kEventProc, [&] { EnableSaveControls(); });
        stepAndGoOn(kEventProc, [&] {
            // The icon is judged by the current layer alone: it goes off when that layer is empty
            // or when there is no current layer.
            const AnnotationLayer* layer = model.currentLayer();
            if (!layer || layer->count() == 0) setAnnotateIcon(false);
        });
        return;
    }
    if (code != AnnotationTools::kItemAdded) return;

    stepAndGoOn(kEventProc, [&] {
        AnnotationLayer* layer = model.currentLayer();
        if (!layer) return;
        // The new item is found as the last one of the current layer; the id passed with the event
        // is not used for it.
        Annotation* last = layer->item(layer->lastItemId());
        if (!last) return;
        // New items other than rectangles are made a little larger: 10 % wider to the
        // right and their bottom edge 1 % further down.
        if (toolOfItem(*last) != AnnotationTools::kRectangle) {
            // The edges are read before any of them is set. With left 100, right 200 and bottom
            // 500 the item ends at right 210 and bottom 505. The 1 % is taken of the bottom
            // coordinate, counted from the top of the page, not of the item's height; left and top
            // stay.
            const int left = last->left(), top = last->top(), right = last->right(), bottom = last->bottom();
            last->setEdges(left, top, int(std::nearbyint(right + (right - left) * 0.1)),
                           int(std::nearbyint(bottom * 1.01)));
            mbAwaitingSelect = false;
            notNotate->update();
        }
    });
    // Stands outside the step above, whose early returns leave just the lambda, so the page is
    // marked changed even when there was no item to widen.
    pageAnnotationAdded();
}

// An item added to the page in view, drawn or placed: the page is marked changed, so that it
// is written back when the operator leaves it.
void Main_Form::pageAnnotationAdded()
{
    AnnotationModel& model = notNotate->model();
    // BrandAndCloseAnnotationTools clears this again when the annotation tools are closed.
    mbAnnotationsPending = true;
    stepAndGoOn(kEventProc, [&] { setAnnotateIcon(true); });
    stepAndGoOn(kEventProc, [&] {
        AnnotationLayer* layer = model.currentLayer();
        if (!layer) return;
        // A mark on any layer but the model's first ends the drawing: the pointer tool comes back
        // and the layer goes inactive. On the first layer the tool stays and the layer is kept
        // active, so that further marks can follow.
        if (layer->id() != model.firstLayerId()) {
            notNotate->setTool(AnnotationTools::kPointer);
            layer->setActive(false);
        } else {
            layer->setActive(true);
        }
    });
    doc.mbChanged = true;
    doc.mbDocumentModified = true;
    stepAndGoOn(kEventProc, [&] {
        // A mark placed on a hidden layer would otherwise vanish as soon as it is drawn.
        if (AnnotationLayer* layer = model.currentLayer(); layer && !layer->visible())
            layer->setVisible(true);
    });
    stepAndGoOn(kEventProc, [&] { EnableSaveControls(); });
    stepAndGoOn(kEventProc, [&] { refreshLayersList(false); });
}

// ---- "Using Line" ------------------------------------------------------------------------

void Main_Form::mnuRotateUsingLine_Click()
{
    const QString proc = QStringLiteral("mnuRotate_Click");
    AnnotationModel& model = notNotate->model();
    int32_t layer = 0;
    stepAndGoOn(proc, [&] {
        // A layer already there is used again; a new one is made only when none is found, so
        // repeated use of the command does not pile up layers.
        layer = Image_Code::FindExistingLayer(model);
        if (!layer) layer = GetNewLayer();
    });
    // 0 means that a layer was neither found nor made. Nothing has been changed by then, so the
    // command simply ends.
    if (!layer) return;
    stepAndGoOn(proc, [&] {
        // The layer has to be the current one before the line is drawn, because finishRotateLine
        // looks for the line on the current layer.
        DropResult(model.setCurrentLayer(layer), "the layer was just found or made");
        model.layer(layer)->setActive(true);
        notNotate->setTool(AnnotationTools::kLine);
        AnnotationStyle style = notNotate->toolStyle(AnnotationTools::kLine);
        style.penWidth = 1;
        style.penColour = Qt::red;
        notNotate->setToolStyle(AnnotationTools::kLine, style);
        notNotate->setInteractive(true);
        setPagePointer(2);
    });
    MsgBox(QStringLiteral(
               "Draw a reference line on the image from left to right that should be made horizontal"),
           MsgBoxStyle::Information);
    // Set only after the message is closed. From here on notNotate_AnnotateEvent hands the next
    // added item to finishRotateLine, provided that the palette is closed.
    mbAwaitingRotateLine = true;
}

// Measures the reference line, removes it and turns the page by its slope. The two early returns
// leave mbAwaitingRotateLine set, so an added item that is no usable line does not end the command
// and the next item is tried.
void Main_Form::finishRotateLine()
{
    const QString proc = kEventProc;
    AnnotationModel& model = notNotate->model();
    AnnotationLayer* layer = model.currentLayer();
    if (!layer) return;
    const Annotation* line = layer->item(layer->lastItemId());
    if (!line || line->kind() != AnnotationKind::Line || line->points().size() < 2) return;

    double angle = 0;
    // The size of the angle comes from the line's box: width 200 and height 20 give atan(0.1),
    // about 5.71 degrees. A vertical line has width 0; its angle stays 0, which avoids the
    // division and leads to the message that the rotation is skipped.
    const int width = line->right() - line->left(), height = line->bottom() - line->top();
    if (width != 0)
        angle = RotateDialogRules::FixedPoint4(std::atan(double(height) / width) * 180.0 / std::numbers::pi);
    // Read before the line is removed below, since the pointer to it must not be used after that.
    // The line is also removed before the turn, so that it is not kept as a mark of the page.
    const int y0 = line->points().at(0).y(), y1 = line->points().at(1).y();
    stepAndGoOn(proc, [&] {
        DropResult(model.removeItem(line->id()), "the line was just read from the layer");
        notNotate->update();
    });
    // y grows downwards, so y1 < y0 is a line that rises from its first point to its second and
    // takes the negative turn. The sign rests on the line having been drawn from left to right, as
    // the prompt asks.
    if (angle != 0) {
        // A turn that fails leaves the page as it was and is logged by the edit.
        if (y1 < y0)
            DropResult(RotatePage(-angle), "a page not turned is left as it was, logged");
        else if (y0 < y1)
            DropResult(RotatePage(angle), "a page not turned is left as it was, logged");
    } else {
        MsgBox(
            QStringLiteral("Skipping rotation. 0 degrees rotation was calculated using the drawn line. Try "
                           "drawing a longer line if you think this is incorrect."),
            MsgBoxStyle::Information);
    }
    // Reached after a turn and after a skipped one alike: another reference line needs the menu
    // command again.
    mbAwaitingRotateLine = false;
    stepAndGoOn(proc, [&] {
        notNotate->setTool(AnnotationTools::kPointer);
        notNotate->setInteractive(false);
    });
    SetMousePointerToCross(ScreenPointer::Default);
}

// ---- The control's tool menu ------------------------------------------------------------

void Main_Form::notNotate_ToolMenuSelect(int32_t tool, int entry, int unused, int attribute, int value)
{
    Q_UNUSED(unused);
    // With the palette closed a menu choice neither changes the tool nor reaches the user
    // settings.
    if (!paletteOpen()) return;
    const QString proc = QStringLiteral("notNotate_ToolMenuSelect");
    U& user = RequireUserSettings();
    const bool text = tool == AnnotationTools::kText, stamp = tool == AnnotationTools::kStamp;
    // The stamp-text tool is text-like for the sake of entry 0. It matches neither text nor stamp,
    // so the branches below that store fonts, pen sizes and back styles pass it by.
    const bool textLike = text || stamp || tool == kStampTextTool;
    const bool shape = tool == AnnotationTools::kRectangle || tool == AnnotationTools::kEllipse;
    const bool stroke = tool == AnnotationTools::kLine || tool == AnnotationTools::kFreehand;
    const bool ellipse = tool == AnnotationTools::kEllipse, line = tool == AnnotationTools::kLine;
    // A colour the control chose and set on the tool, stored from the tool.
    const auto storeColour = [&](ColourKind kind, int key) {
        if (key >= 0)
            user.setValue(key, AnnotationCodes::rgbValueFromColour(notNotate->toolStyle(tool).colour(kind)));
    };
    // For the entries that carry their choice in value: the attribute is set on the tool here and
    // the same value is then stored. Colours and fonts go the other way and are read back from the
    // tool.
    const auto set = [&] { setToolDefaultAttribute(tool, attribute, value); };

    stepAndGoOn(proc, [&] {
        if (textLike && entry == 0) {
            // The stamp text can come from two places: whatever the form hands to the callback,
            // and, once this call returns, the first of the recent texts in the settings.
            InputRubberStampText_Form::GetNewStampText(
                this, [this](const QString& t) { SetFormattedAnnotationStamp(t, true); });
            SetFormattedAnnotationStamp(user.StampToolRecentText(0), true);
        } else if (textLike && (entry == 2 || entry == 3 || entry == 5 || entry == 7 || entry == 8)) {
            // Leaves the lambda, and with it the method's work: there are no colour settings for
            // this tool, and without the return its choice would be stored under the keys of the
            // stamp tool. Entries 7 and 8 end in this branch too, without storing anything.
            if (tool == kStampTextTool) return;
            if (entry == 2)
                storeColour(ColourKind::Pen, text ? U::Key_TextToolPenColour : U::Key_StampToolPenColour);
            if (entry == 3)
                storeColour(ColourKind::Text, text ? U::Key_TextToolTextColour : U::Key_StampToolTextColour);
            if (entry == 5)
                storeColour(ColourKind::Back, text ? U::Key_TextToolBackColour : U::Key_StampToolBackColour);
        } else if ((text || stamp) && entry == 6) {
            // The font size is stored as a whole number of quarter points: 12.25 becomes 49. Code
            // that reads the setting has to divide by 4.
            const AnnotationFont font = notNotate->toolStyle(tool).font;
            user.setValue(text ? U::Key_TextToolFontName : U::Key_StampToolFontName, font.family);
            user.setValue(text ? U::Key_TextToolFontSize : U::Key_StampToolFontSize,
                          Common_Functions::RoundHalfEven(font.pointSize * 4));
            user.setValue(text ? U::Key_TextToolFontBold : U::Key_StampToolFontBold, font.bold);
            user.setValue(text ? U::Key_TextToolFontItalic : U::Key_StampToolFontItalic, font.italic);
            user.setValue(text ? U::Key_TextToolFontUnderline : U::Key_StampToolFontUnderline,
                          font.underline);
            user.setValue(text ? U::Key_TextToolFontStrikethrough : U::Key_StampToolFontStrikethrough,
                          font.strikeOut);
        } else if ((text || stamp) && entry >= 100 && entry <= 109) {
            set();
            user.setValue(text ? U::Key_TextToolPenSize : U::Key_StampToolPenSize, value);
        } else if ((text || stamp) && entry >= 401 && entry <= 403) {
            set();
            user.setValue(text ? U::Key_TextToolBackStyle : U::Key_StampToolBackStyle, value);
        } else if (shape && (entry == 2 || entry == 3)) {
            // Entry 3 is the fill colour for rectangles and ellipses, whereas for the text and
            // stamp tools the same number is the text colour.
            if (entry == 2)
                storeColour(ColourKind::Pen,
                            ellipse ? U::Key_EllipseToolPenColour : U::Key_RectangleToolPenColour);
            else
                storeColour(ColourKind::Fill,
                            ellipse ? U::Key_EllipseToolFillColour : U::Key_RectangleToolFillColour);
        } else if (shape && entry >= 100 && entry <= 109) {
            set();
            user.setValue(ellipse ? U::Key_EllipseToolPenSize : U::Key_RectangleToolPenSize, value);
        } else if (shape && entry >= 401 && entry <= 403) {
            set();
            user.setValue(ellipse ? U::Key_EllipseToolBackStyle : U::Key_RectangleToolBackStyle, value);
        } else if (stroke && entry == 2) {
            storeColour(ColourKind::Pen, line ? U::Key_LineToolPenColour : U::Key_FreehandPenColour);
        } else if (stroke && entry >= 100 && entry <= 109) {
            set();
            user.setValue(line ? U::Key_LineToolPenSize : U::Key_FreehandPenSize, value);
        } else if (stroke && entry >= 301 && entry <= 305) {
            // The pen styles: the Line tool keeps them where its pen style is applied from.
            set();
            // For freehand the style is set on the tool only; no setting is written.
            if (line) user.setLineToolPenStyle(value);
        } else if (stroke && entry >= 401 && entry <= 403) {
            set();
            user.setValue(line ? U::Key_LineToolPenFillStyle : U::Key_FreehandPenFillStyle, value);
        }
    });
}

// ---- An item's own attribute ------------------------------------------------------------

void Main_Form::notNotate_ItemChanged(int32_t layerId, int32_t itemId, int attribute)
{
    Q_UNUSED(layerId);
    // The width conversion at the end sets this flag. Should that change raise the event again,
    // the width already converted would be converted a second time.
    if (mbSuppressEvents) return;
    if (itemId != 0 && itemId == CurrentZoneAnnotationID) return; // the index zone's outline
    const QString proc = QStringLiteral("notNotate_ItemChanged");
    // Any attribute counts as an edit of the document, so this comes before the test that leaves
    // only the pen width to go on.
    doc.mbChanged = true;
    doc.mbDocumentModified = true;
    stepAndGoOn(proc, [&] { EnableSaveControls(); });
    stepAndGoOn(proc, [&] { refreshLayersList(false); });
    if (attribute != AnnotationTools::kAttributePenWidth) return;
    stepAndGoOn(proc, [&] {
        // The id is looked up in the whole model, not just on the current layer, and the item may
        // be gone by now.
        Annotation* item = notNotate->model().item(itemId);
        if (!item) return;
        const int32_t tool = toolOfItem(*item);
        // Items of other kinds keep the width the control gave them.
        if (tool != AnnotationTools::kFreehand && tool != AnnotationTools::kText &&
            tool != AnnotationTools::kRectangle && tool != AnnotationTools::kStamp &&
            tool != AnnotationTools::kLine)
            return;
        // The width chosen on the item is a menu index: as a pen width it goes by tens.
        const QScopedValueRollback suppress(mbSuppressEvents, true);
        item->style().penWidth = AnnotationCodes::penWidthFromSize(item->style().penWidth);
        notNotate->update();
    });
}
