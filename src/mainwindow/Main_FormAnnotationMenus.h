#pragma once
// The attribute menus of the annotation palette's tools (popped up by a right click on a
// tool button) and the RubberStamp menu's stamp texts and presets. Each item has the
// control name as its objectName; items of an array are named name_0, name_1, ...

#include <QList>

class QAction;
class QMenu;
class QWidget;

struct Main_FormAnnotationMenus
{
    // Builds every menu as a top-level popup of the window (none is in the menu bar).
    explicit Main_FormAnnotationMenus(QWidget* window);

    // "Highlight": "Linewidth" (Small, Medium, Large), "Colour", "Style".
    QMenu* mnuHighlight = nullptr;
    QList<QAction*> HighlighLineWidth_MenuItem;
    QAction* mnuHighlightColour = nullptr;
    QList<QAction*> HighlightStyle_MenuItem;

    // "Freehand": "Pen Size" 0..9, "Pen Colour", "Pen Fill Style".
    QMenu* mnuFreehand = nullptr;
    QList<QAction*> mnuFreehandPenSize;
    QAction* mnuFreehandPenColour = nullptr;
    QList<QAction*> mnuFreehandPenFillStyle;

    // "Line": "Pen Size", "Pen Colour", "Pen Style", "Pen Fill Style".
    QMenu* mnuLine = nullptr;
    QList<QAction*> mnuLinePenSize;
    QAction* mnuLinePenColour = nullptr;
    QList<QAction*> mnuLinePenStyle;
    QList<QAction*> mnuLineFillStyle;

    // "Rectangle": "Border Size", "Border Colour", "Fill Colour", "Back Style", presets.
    QMenu* mnuRectangle = nullptr;
    QList<QAction*> mnuRectanglePenSize;
    QAction* mnuRectanglePenColour = nullptr;
    QAction* mnuRectangleFillColour = nullptr;
    QList<QAction*> mnuRectangleBackStyle;
    QList<QAction*> mnuRectangleCustomised;

    // "Text": "Border Size", "Border Colour", "Text Colour", "Back Colour", "Font".
    QMenu* mnuText = nullptr;
    QList<QAction*> mnuTextPenSize;
    QAction* mnuTextPenColour = nullptr;
    QAction* mnuTextColour = nullptr;
    QAction* mnuTextBackColour = nullptr;
    QAction* mnuTextFont = nullptr;

    // "Sticky": as "Text".
    QMenu* mnuSticky = nullptr;
    QList<QAction*> mnuStickyPenSize;
    QAction* mnuStickyPenColour = nullptr;
    QAction* mnuStickyTextColour = nullptr;
    QAction* mnuStickyBackColour = nullptr;
    QAction* mnuStickyFont = nullptr;

    // "RubberStamp": "Text" (the stamp texts), "Border Size", "Border Colour", "Text Colour",
    // "Back Colour", "Back Style", "Font", presets.
    QMenu* mnuRubberStamp = nullptr;
    QMenu* mnuRubberStampText = nullptr;
    QAction* mnuRubberStampTextNew = nullptr;
    QAction* mnuRubberStampTextClearSelected = nullptr;
    QAction* mnuRubberStampTextClearAll = nullptr;
    QAction* mnuRubberStampTextSep = nullptr;
    QList<QAction*> mnuRubberStampTextRecent; // one item per recent stamp text (30)
    QList<QAction*> mnuRubberStampPenSize;
    QAction* mnuRubberStampPenColour = nullptr;
    QAction* mnuRubberStampTextColour = nullptr;
    QAction* mnuRubberStampBackColour = nullptr;
    QList<QAction*> mnuRubberStampBackStyle;
    QAction* mnuRubberStampFont = nullptr;
    QList<QAction*> mnuRubberStampCustomised;
};
