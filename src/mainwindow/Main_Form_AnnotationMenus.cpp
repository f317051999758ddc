// The attribute menus of the annotation palette's tools: option lists (pen sizes, widths,
// styles), colour items and font items. Each choice is stored in the user settings at
// once, given to the annotation control and chooses the tool, so its next item is drawn
// with it.
#include "mainwindow/Main_Form.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "mainwindow/Main_FormAnnotationMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/annotate/AnnotationView.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QMenu>

#include <cmath>
#include <optional>

using MainFormSupport::stepAndGoOn;
using U = UserSettings_Class;
using M = Main_FormAnnotationMenus;

namespace {

// The window is the Qt parent, so it owns the menu and deletes it with itself. The object name is
// set to the name of the member that holds the menu, so the menu can be looked up by that name.
// The menu is not added to a menu bar or a button here.
QMenu* popupMenu(QWidget* window, const QString& name, const QString& caption)
{
    auto* menu = new QMenu(caption, window);
    menu->setObjectName(name);
    return menu;
}

// The constructor argument makes the parent menu the owner, because QMenu::addMenu shows a menu
// without taking ownership of it.
QMenu* submenu(QMenu* parent, const QString& name, const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(name);
    // The entry seen in the parent menu is a separate QAction that belongs to the submenu. It gets
    // the same name, so a lookup finds either the menu or its entry, depending on the type asked
    // for.
    menu->menuAction()->setObjectName(name);
    parent->addMenu(menu);
    return menu;
}

// QMenu::addAction appends the action and the menu owns it, so the order of the calls is the order
// on screen.
QAction* item(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// A checkable item array in a submenu, named name_0, name_1, ...
QList<QAction*> options(QMenu* parent, const QString& name, const QString& caption,
                        const QStringList& captions)
{
    QMenu* menu = submenu(parent, name, caption);
    QList<QAction*> items;
    for (int i = 0; i < captions.size(); ++i) {
        // The position i is used three times: as the suffix of the object name, as the place in
        // the returned list and, through connectAnnotationMenus, as the index the click handler
        // receives. Item 3 of mnuLinePenSize is named mnuLinePenSize_3 and calls its handler with
        // 3. Reordering the captions therefore changes what each one does.
        QAction* action = item(menu, name + u'_' + QString::number(i), captions.at(i));
        // No QActionGroup is made, so Qt does not keep the items exclusive. SetToolAttribute sets
        // the marks so that only the chosen item is checked.
        action->setCheckable(true);
        items << action;
    }
    return items;
}

// Gives the ten captions "0" to "9". Each caption equals its own index, which is also what
// penSizeItemClick stores, so the number shown is the number kept in the settings.
QStringList sizeCaptions()
{
    QStringList captions;
    for (int i = 0; i <= 9; ++i)
        captions << QString::number(i);
    return captions;
}

// The order must match the table in FillStyleCode, which turns the position into the code: Solid
// is 0 and gives 5513, Translucent is 1 and gives 5509, Invert is 2 and gives 5507.
const QStringList kFillStyles = {QStringLiteral("Solid"), QStringLiteral("Translucent"),
                                 QStringLiteral("Invert")};
// The order must match the table in BackStyleCode: Opaque is 0 and gives 2, Transparent is 1 and
// gives 1, Translucent is 2 and gives 3.
const QStringList kBackStyles = {QStringLiteral("Opaque"), QStringLiteral("Transparent"),
                                 QStringLiteral("Translucent")};
// The position in this list is what the two Customised click handlers receive, so Red Highlight
// reaches them as 1. The rectangle and the rubber stamp menus share the list.
const QStringList kPresets = {QStringLiteral("Black Out"), QStringLiteral("Red Highlight"),
                              QStringLiteral("Yellow Highlight"), QStringLiteral("White Out")};

// Puts the presets straight into the tool's menu below a separator instead of in a submenu. They
// are not checkable, unlike the items from options(): a preset is a command, and no mark shows
// which one was used last.
QList<QAction*> presets(QMenu* menu, const QString& name)
{
    menu->addSeparator();
    QList<QAction*> items;
    for (int i = 0; i < kPresets.size(); ++i)
        items << item(menu, name + u'_' + QString::number(i), kPresets.at(i));
    return items;
}

} // namespace

// Builds the six tool menus and fills the members through which the rest of the form reaches them.
// Nothing is connected or checked here. connectAnnotationMenus walks these lists and pointers, so
// it must run after this constructor, and an item added here does nothing until it is connected
// there.
Main_FormAnnotationMenus::Main_FormAnnotationMenus(QWidget* window)
{
    // One list serves the six pen size and border size submenus; the highlight widths have
    // captions of their own.
    const QStringList sizes = sizeCaptions();

    mnuHighlight = popupMenu(window, QStringLiteral("mnuHighlight"), QStringLiteral("Highlight"));
    // The three positions are turned into the widths 20, 40 and 60 by
    // HighlighLineWidth_MenuItem_Click. This is not a pen size list, and its setting holds the
    // width instead of the index.
    HighlighLineWidth_MenuItem =
        options(mnuHighlight, QStringLiteral("HighlighLineWidth_MenuItem"), QStringLiteral("Linewidth"),
                {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    mnuHighlightColour = item(mnuHighlight, QStringLiteral("mnuHighlightColour"), QStringLiteral("Colour"));
    HighlightStyle_MenuItem = options(mnuHighlight, QStringLiteral("HighlightStyle_MenuItem"),
                                      QStringLiteral("Style"), kFillStyles);

    mnuFreehand = popupMenu(window, QStringLiteral("mnuFreehand"), QStringLiteral("Freehand"));
    mnuFreehandPenSize =
        options(mnuFreehand, QStringLiteral("mnuFreehandPenSize"), QStringLiteral("Pen Size"), sizes);
    mnuFreehandPenColour =
        item(mnuFreehand, QStringLiteral("mnuFreehandPenColour"), QStringLiteral("Pen Colour"));
    mnuFreehandPenFillStyle = options(mnuFreehand, QStringLiteral("mnuFreehandPenFillStyle"),
                                      QStringLiteral("Pen Fill Style"), kFillStyles);

    mnuLine = popupMenu(window, QStringLiteral("mnuLine"), QStringLiteral("Line"));
    mnuLinePenSize = options(mnuLine, QStringLiteral("mnuLinePenSize"), QStringLiteral("Pen Size"), sizes);
    mnuLinePenColour = item(mnuLine, QStringLiteral("mnuLinePenColour"), QStringLiteral("Pen Colour"));
    // The captions draw the line patterns in text. There are five, matching the range 0 to 4 that
    // LinePenStyleCode accepts; a sixth would get the code 0 unless that range grew too.
    mnuLinePenStyle = options(mnuLine, QStringLiteral("mnuLinePenStyle"), QStringLiteral("Pen Style"),
                              {QStringLiteral("___________"), QStringLiteral("_ _ _ _ _ _ _ "),
                               QStringLiteral("................"), QStringLiteral("_._._._._._._"),
                               QStringLiteral("_.._.._.._.._")});
    // The first caption differs from kFillStyles, but the positions mean the same to
    // FillStyleCode, so Opaque here and Solid elsewhere both give 5513.
    mnuLineFillStyle =
        options(mnuLine, QStringLiteral("mnuLineFillStyle"), QStringLiteral("Pen Fill Style"),
                {QStringLiteral("Opaque"), QStringLiteral("Translucent"), QStringLiteral("Invert")});

    mnuRectangle = popupMenu(window, QStringLiteral("mnuRectangle"), QStringLiteral("Rectangle"));
    mnuRectanglePenSize =
        options(mnuRectangle, QStringLiteral("mnuRectanglePenSize"), QStringLiteral("Border Size"), sizes);
    mnuRectanglePenColour =
        item(mnuRectangle, QStringLiteral("mnuRectanglePenColour"), QStringLiteral("Border Colour"));
    mnuRectangleFillColour =
        item(mnuRectangle, QStringLiteral("mnuRectangleFillColour"), QStringLiteral("Fill Colour"));
    mnuRectangleBackStyle = options(mnuRectangle, QStringLiteral("mnuRectangleBackStyle"),
                                    QStringLiteral("Back Style"), kBackStyles);
    mnuRectangleCustomised = presets(mnuRectangle, QStringLiteral("mnuRectangleCustomised"));

    mnuText = popupMenu(window, QStringLiteral("mnuText"), QStringLiteral("Text"));
    mnuTextPenSize = options(mnuText, QStringLiteral("mnuTextPenSize"), QStringLiteral("Border Size"), sizes);
    mnuTextPenColour = item(mnuText, QStringLiteral("mnuTextPenColour"), QStringLiteral("Border Colour"));
    mnuTextColour = item(mnuText, QStringLiteral("mnuTextColour"), QStringLiteral("Text Colour"));
    mnuTextBackColour = item(mnuText, QStringLiteral("mnuTextBackColour"), QStringLiteral("Back Colour"));
    mnuTextFont = item(mnuText, QStringLiteral("mnuTextFont"), QStringLiteral("Font"));

    // Has the same kinds of items as the Text menu, and both act on the kText tool. They are kept
    // as separate menus because each has its own settings and its own palette button.
    mnuSticky = popupMenu(window, QStringLiteral("mnuSticky"), QStringLiteral("Sticky"));
    mnuStickyPenSize =
        options(mnuSticky, QStringLiteral("mnuStickyPenSize"), QStringLiteral("Border Size"), sizes);
    mnuStickyPenColour =
        item(mnuSticky, QStringLiteral("mnuStickyPenColour"), QStringLiteral("Border Colour"));
    mnuStickyTextColour =
        item(mnuSticky, QStringLiteral("mnuStickyTextColour"), QStringLiteral("Text Colour"));
    mnuStickyBackColour =
        item(mnuSticky, QStringLiteral("mnuStickyBackColour"), QStringLiteral("Back Colour"));
    mnuStickyFont = item(mnuSticky, QStringLiteral("mnuStickyFont"), QStringLiteral("Font"));

    mnuRubberStamp = popupMenu(window, QStringLiteral("mnuRubberStamp"), QStringLiteral("RubberStamp"));
    // Built with submenu() instead of options(), because it mixes plain commands with the
    // checkable list of recent texts.
    mnuRubberStampText =
        submenu(mnuRubberStamp, QStringLiteral("mnuRubberStampText"), QStringLiteral("Text"));
    mnuRubberStampTextNew =
        item(mnuRubberStampText, QStringLiteral("mnuRubberStampTextNew"), QStringLiteral("New"));
    mnuRubberStampTextClearSelected =
        item(mnuRubberStampText, QStringLiteral("mnuRubberStampTextClearSelected"),
             QStringLiteral("Clear Selected"));
    mnuRubberStampTextClearAll =
        item(mnuRubberStampText, QStringLiteral("mnuRubberStampTextClearAll"), QStringLiteral("Clear All"));
    // Unlike the separator in presets(), this one is kept in a member and named, so it can be
    // reached on its own, apart from the entries around it.
    mnuRubberStampTextSep = mnuRubberStampText->addSeparator();
    mnuRubberStampTextSep->setObjectName(QStringLiteral("mnuRubberStampTextSep"));
    // All the slots for recent texts are made in advance, without a caption and hidden. As the
    // actions exist from the start, connectAnnotationMenus can connect each slot once, and showing
    // a text later needs only a caption and visibility on an existing action.
    for (int i = 0; i < UserSettings_Class::StampTextCount; ++i) {
        QAction* recent = item(mnuRubberStampText,
                               QStringLiteral("mnuRubberStampTextRecent_") + QString::number(i), QString());
        recent->setCheckable(true);
        recent->setVisible(false);
        mnuRubberStampTextRecent << recent;
    }
    mnuRubberStampPenSize = options(mnuRubberStamp, QStringLiteral("mnuRubberStampPenSize"),
                                    QStringLiteral("Border Size"), sizes);
    mnuRubberStampPenColour =
        item(mnuRubberStamp, QStringLiteral("mnuRubberStampPenColour"), QStringLiteral("Border Colour"));
    mnuRubberStampTextColour =
        item(mnuRubberStamp, QStringLiteral("mnuRubberStampTextColour"), QStringLiteral("Text Colour"));
    mnuRubberStampBackColour =
        item(mnuRubberStamp, QStringLiteral("mnuRubberStampBackColour"), QStringLiteral("Back Colour"));
    mnuRubberStampBackStyle = options(mnuRubberStamp, QStringLiteral("mnuRubberStampBackStyle"),
                                      QStringLiteral("Back Style"), kBackStyles);
    mnuRubberStampFont = item(mnuRubberStamp, QStringLiteral("mnuRubberStampFont"), QStringLiteral("Font"));
    mnuRubberStampCustomised = presets(mnuRubberStamp, QStringLiteral("mnuRubberStampCustomised"));
}

// ---- Codes --------------------------------------------------------------------------------

int32_t Main_Form::FillStyleCode(int index)
{
    static constexpr int32_t codes[] = {5513, 5509, 5507};
    return index >= 0 && index < 3 ? codes[index] : 0;
}

// The codes are not the index plus one: the first two are swapped against the menu order, so
// Opaque at 0 gives 2 and Transparent at 1 gives 1. An index outside 0 to 2 gives 0.
int32_t Main_Form::BackStyleCode(int index)
{
    static constexpr int32_t codes[] = {2, 1, 3};
    return index >= 0 && index < 3 ? codes[index] : 0;
}

// The five codes are consecutive, so the index is simply added: the dotted entry at 2 gives 5002.
// An index outside 0 to 4 gives 0.
int32_t Main_Form::LinePenStyleCode(int index)
{
    return index >= 0 && index < 5 ? 5000 + index : 0;
}

// Changes one attribute by reading the tool's whole style, altering one field of the local copy
// and writing the copy back, so the other fields keep their values. The settings are not touched;
// callers store the value themselves.
void Main_Form::setToolDefaultAttribute(int32_t tool, int attribute, int32_t value)
{
    AnnotationStyle style = notNotate->toolStyle(tool);
    switch (attribute) {
    case AnnotationTools::kAttributePenWidth:
        style.penWidth = value;
        break;
    case AnnotationTools::kAttributeBackStyle:
        // The code is checked before the cast, because a cast to BackStyle would accept a number
        // that names no back style. A rejected code leaves the back style as it was, and the style
        // is then written back unchanged.
        if (AnnotationCodes::isBackStyle(value)) style.backStyle = BackStyle(value);
        break;
    case AnnotationTools::kAttributePenStyle:
        DropResult(AnnotationCodes::penStyleFromCode(value, style.penStyle), "an unknown code leaves the pen style as it was");
        break;
    case AnnotationTools::kAttributeFillStyle:
        style.penFill = AnnotationCodes::penFillFromCode(value);
        break;
    default:
        // An attribute without a case leaves before setToolStyle, so the control is not touched at
        // all.
        return;
    }
    notNotate->setToolStyle(tool, style);
}

// The common end of the option clicks: marks the menu, updates the tool's style, then presses the
// palette button. It does not write the setting, so the caller must do that first. The value comes
// back unchanged.
int32_t Main_Form::SetToolAttribute(const QList<QAction*>& items, int index, int32_t tool, int attribute,
                                    int32_t value, const QString& buttonKey)
{
    const QString module = QStringLiteral("Main_Form");
    const QString proc = QStringLiteral("SetToolAttribute");
    // The menu's check marks, the tool's style in the view and its button: what is shown.
    TrapAndGoOn(module, proc, [&] {
        // Every item is set, not just the clicked one. Qt has already toggled the clicked item by
        // the time its handler runs, so choosing the item that was checked would otherwise leave
        // the menu with no mark.
        for (int i = 0; i < items.size(); ++i)
            items.at(i)->setChecked(i == index);
    });
    TrapAndGoOn(module, proc, [&] { setToolDefaultAttribute(tool, attribute, value); });
    // Comes last, so the tool is chosen when its style already holds the new value.
    TrapAndGoOn(module, proc, [&] { tbrToolbar1_ButtonClick(buttonKey); });
    return value;
}

// ---- The three patterns -----------------------------------------------------------------

// A pen size: the index is stored, the control gets the width by the pen width rule.
void Main_Form::penSizeItemClick(const QList<QAction*>& items, int index, int32_t tool, int sizeKey,
                                 const QString& buttonKey)
{
    // Stored before SetToolAttribute presses the button, as in valueItemClick. The setting keeps
    // the menu index and not the width, so code that reads it back has to apply penWidthFromSize
    // again.
    RequireUserSettings().setValue(sizeKey, index);
    SetToolAttribute(items, index, tool, AnnotationTools::kAttributePenWidth,
                     AnnotationCodes::penWidthFromSize(index), buttonKey);
}

// A width or style: the value is stored before the tool is chosen, so the tool's settings
// applied on choosing it hold the new value.
void Main_Form::valueItemClick(const QList<QAction*>& items, int index, int32_t tool, int attribute,
                               int32_t value, int storeKey, const QString& buttonKey)
{
    // Here the setting and the control get the same number. For the Large highlight width that is
    // 60 in both, while the index 2 serves only to set the check marks.
    RequireUserSettings().setValue(storeKey, value);
    SetToolAttribute(items, index, tool, attribute, value, buttonKey);
}

// Lets the user choose a colour, starting from the stored one, then updates the tool's style and
// the setting and presses the button. The kind comes in as an int and is cast back to ColourKind,
// so it must be the number of one of its values.
void Main_Form::colourItemClick(int32_t tool, int kind, int storeKey, const QString& buttonKey)
{
    const QString proc = QStringLiteral("mnuColour_Click");
    U& user = RequireUserSettings();
    stepAndGoOn(proc, [&] {
        const QColor stored = AnnotationCodes::colourFromRgbValue(user.value(storeKey).toInt());
        const std::optional<QColor> chosen = AnnotationView::chooseColour(stored, this);
        AnnotationStyle style = notNotate->toolStyle(tool);
        // When no colour comes back from the dialog, the stored one is applied instead. This
        // matters where two buttons share a tool, as Highlight and Freehand share kFreehand: the
        // tool then gets the colour that belongs to this button.
        style.setColour(ColourKind(kind), chosen.value_or(stored));
        notNotate->setToolStyle(tool, style);
        // The colour is read back from the tool's style instead of being taken from the dialog, so
        // the setting records what the control holds.
        user.setValue(storeKey, AnnotationCodes::rgbValueFromColour(
                                    notNotate->toolStyle(tool).colour(ColourKind(kind))));
    });
    // A back colour for the Text tool also switches its back style to Translucent, in the setting
    // as well as in the control. This must be done before the button click below, so that the tool
    // is chosen with both in place.
    if (buttonKey == QLatin1String("Text") && kind == int(ColourKind::Back)) {
        user.setTextToolBackStyle(int32_t(BackStyle::Translucent));
        setToolDefaultAttribute(tool, AnnotationTools::kAttributeBackStyle, int32_t(BackStyle::Translucent));
    } else if (buttonKey == QLatin1String("Sticky") && kind == int(ColourKind::Back)) {
        // For Sticky only the control's style is changed; no back style setting is written here,
        // in contrast to the Text branch.
        setToolDefaultAttribute(tool, AnnotationTools::kAttributeBackStyle, int32_t(BackStyle::Translucent));
    }
    tbrToolbar1_ButtonClick(buttonKey);
}

// A font: the dialog shows a quarter of the stored size (the control's size), and the
// chosen point size is stored four times over.
void Main_Form::fontItemClick(int32_t tool, const std::array<int, 6>& keys, const QString& buttonKey)
{
    const QString proc = QStringLiteral("mnuFont_Click");
    U& user = RequireUserSettings();
    // The keys are unpacked by position, so each row of the fonts table in connectAnnotationMenus
    // must list them in this order. They are all ints, and the compiler would not notice two that
    // were swapped.
    const int nameKey = keys[0], sizeKey = keys[1], boldKey = keys[2], italicKey = keys[3],
              underlineKey = keys[4], strikeKey = keys[5];
    stepAndGoOn(proc, [&] {
        AnnotationFont font;
        font.family = user.value(nameKey).toString();
        // Dividing by 4.0 keeps the fraction for the rounding, which sends halves to the even
        // number: a stored 42 is 10.5 and shows as 10, a stored 46 is 11.5 and shows as 12.
        font.pointSize = Common_Functions::RoundHalfEven(user.value(sizeKey).toInt() / 4.0);
        font.bold = user.value(boldKey).toBool();
        font.italic = user.value(italicKey).toBool();
        font.underline = user.value(underlineKey).toBool();
        font.strikeOut = user.value(strikeKey).toBool();
        // Without a choice, font keeps the values read from the settings and goes through the same
        // steps below, so the tool gets this button's own font.
        if (const std::optional<AnnotationFont> chosen = AnnotationView::chooseFont(font, this))
            font = *chosen;
        user.setValue(boldKey, font.bold);
        user.setValue(italicKey, font.italic);
        user.setValue(nameKey, font.family);
        // The setting holds whole quarters of a point. A chosen size of 10.3 is 41.2 quarters and
        // is stored as 41.
        const int32_t size = Common_Functions::RoundHalfEven(font.pointSize * 4);
        // Worked out again from the rounded quarters, so the control and the setting stand for the
        // same size: 41 gives 10.25 and not the 10.3 that was chosen.
        font.pointSize = size / 4.0;
        AnnotationStyle style = notNotate->toolStyle(tool);
        style.font = font;
        notNotate->setToolStyle(tool, style);
        user.setValue(sizeKey, size);
        user.setValue(strikeKey, font.strikeOut);
        user.setValue(underlineKey, font.underline);
    });
    tbrToolbar1_ButtonClick(buttonKey);
}

// ---- The handlers --------------------------------------------------------------------------

void Main_Form::HighlighLineWidth_MenuItem_Click(int index)
{
    // The positions 0, 1 and 2 give the widths 20, 40 and 60. The width goes through
    // valueItemClick, so it is stored as it is, without the pen width rule of the numbered sizes.
    valueItemClick(annotationMenus->HighlighLineWidth_MenuItem, index, AnnotationTools::kFreehand,
                   AnnotationTools::kAttributePenWidth, 20 + 20 * index, U::Key_HighlightPenSize,
                   QStringLiteral("Highlight"));
}

void Main_Form::HighlightStyle_MenuItem_Click(int index)
{
    // The highlighter has no tool of its own: it sets the style of kFreehand, as the freehand
    // handlers do. The settings keys and the button name are what keep the two apart.
    valueItemClick(annotationMenus->HighlightStyle_MenuItem, index, AnnotationTools::kFreehand,
                   AnnotationTools::kAttributeFillStyle, FillStyleCode(index), U::Key_HighlightPenFillStyle,
                   QStringLiteral("Highlight"));
}

void Main_Form::mnuFreehandPenSize_Click(int index)
{
    // Changes the same kFreehand style as the Highlight menu, so the tool holds the attributes of
    // whichever of the two was applied last, while each keeps its own in the settings.
    penSizeItemClick(annotationMenus->mnuFreehandPenSize, index, AnnotationTools::kFreehand,
                     U::Key_FreehandPenSize, QStringLiteral("Freehand"));
}

void Main_Form::mnuFreehandPenFillStyle_Click(int index)
{
    valueItemClick(annotationMenus->mnuFreehandPenFillStyle, index, AnnotationTools::kFreehand,
                   AnnotationTools::kAttributeFillStyle, FillStyleCode(index), U::Key_FreehandPenFillStyle,
                   QStringLiteral("Freehand"));
}

void Main_Form::mnuLinePenSize_Click(int index)
{
    penSizeItemClick(annotationMenus->mnuLinePenSize, index, AnnotationTools::kLine, U::Key_LineToolPenSize,
                     QStringLiteral("Line"));
}

void Main_Form::mnuLinePenStyle_Click(int index)
{
    // The setting receives the code, for example 5003 for the fourth entry, and not the index.
    // setToolDefaultAttribute translates the code into the pen style.
    valueItemClick(annotationMenus->mnuLinePenStyle, index, AnnotationTools::kLine,
                   AnnotationTools::kAttributePenStyle, LinePenStyleCode(index), U::Key_LineToolPenStyle,
                   QStringLiteral("Line"));
}

void Main_Form::mnuLineFillStyle_Click(int index)
{
    valueItemClick(annotationMenus->mnuLineFillStyle, index, AnnotationTools::kLine,
                   AnnotationTools::kAttributeFillStyle, FillStyleCode(index), U::Key_LineToolPenFillStyle,
                   QStringLiteral("Line"));
}

void Main_Form::mnuRectanglePenSize_Click(int index)
{
    penSizeItemClick(annotationMenus->mnuRectanglePenSize, index, AnnotationTools::kRectangle,
                     U::Key_RectangleToolPenSize, QStringLiteral("Rectangle"));
}

void Main_Form::mnuRectangleBackStyle_Click(int index)
{
    // The Back Style item Opaque, index 0, stores 2 and passes 2 on, which setToolDefaultAttribute
    // checks with isBackStyle before using it.
    valueItemClick(annotationMenus->mnuRectangleBackStyle, index, AnnotationTools::kRectangle,
                   AnnotationTools::kAttributeBackStyle, BackStyleCode(index), U::Key_RectangleToolBackStyle,
                   QStringLiteral("Rectangle"));
}

void Main_Form::mnuTextPenSize_Click(int index)
{
    penSizeItemClick(annotationMenus->mnuTextPenSize, index, AnnotationTools::kText, U::Key_TextToolPenSize,
                     QStringLiteral("Text"));
}

void Main_Form::mnuStickyPenSize_Click(int index)
{
    // Sticky notes are drawn with kText, so this changes the same tool style as
    // mnuTextPenSize_Click. Only the setting and the button differ.
    penSizeItemClick(annotationMenus->mnuStickyPenSize, index, AnnotationTools::kText, U::Key_StickyPenSize,
                     QStringLiteral("Sticky"));
}

void Main_Form::mnuRubberStampPenSize_Click(int index)
{
    penSizeItemClick(annotationMenus->mnuRubberStampPenSize, index, AnnotationTools::kStamp,
                     U::Key_StampToolPenSize, QStringLiteral("RubberStamp"));
}

void Main_Form::mnuRubberStampBackStyle_Click(int index)
{
    valueItemClick(annotationMenus->mnuRubberStampBackStyle, index, AnnotationTools::kStamp,
                   AnnotationTools::kAttributeBackStyle, BackStyleCode(index), U::Key_StampToolBackStyle,
                   QStringLiteral("RubberStamp"));
}

// Links each menu item to its handler. It needs annotationMenus to be fully built and should run
// once only: Qt adds a further connection on each call, and a second run would make every click
// act twice.
void Main_Form::connectAnnotationMenus()
{
    M& m = *annotationMenus;
    // Connects a whole item list to one handler that takes an index. The index is captured by
    // value, so each connection keeps its own number. The length comes from the list, so the
    // recent text slots follow StampTextCount without a change here.
    const auto onArray = [this](const QList<QAction*>& items, void (Main_Form::*handler)(int)) {
        for (int i = 0; i < items.size(); ++i)
            connect(items.at(i), &QAction::triggered, this, [this, handler, i] { (this->*handler)(i); });
    };
    onArray(m.HighlighLineWidth_MenuItem, &Main_Form::HighlighLineWidth_MenuItem_Click);
    onArray(m.HighlightStyle_MenuItem, &Main_Form::HighlightStyle_MenuItem_Click);
    onArray(m.mnuFreehandPenSize, &Main_Form::mnuFreehandPenSize_Click);
    onArray(m.mnuFreehandPenFillStyle, &Main_Form::mnuFreehandPenFillStyle_Click);
    onArray(m.mnuLinePenSize, &Main_Form::mnuLinePenSize_Click);
    onArray(m.mnuLinePenStyle, &Main_Form::mnuLinePenStyle_Click);
    onArray(m.mnuLineFillStyle, &Main_Form::mnuLineFillStyle_Click);
    onArray(m.mnuRectanglePenSize, &Main_Form::mnuRectanglePenSize_Click);
    onArray(m.mnuRectangleBackStyle, &Main_Form::mnuRectangleBackStyle_Click);
    onArray(m.mnuTextPenSize, &Main_Form::mnuTextPenSize_Click);
    onArray(m.mnuStickyPenSize, &Main_Form::mnuStickyPenSize_Click);
    onArray(m.mnuRubberStampPenSize, &Main_Form::mnuRubberStampPenSize_Click);
    onArray(m.mnuRubberStampBackStyle, &Main_Form::mnuRubberStampBackStyle_Click);
    onArray(m.mnuRubberStampTextRecent, &Main_Form::mnuRubberStampTextRecent_Click);
    onArray(m.mnuRubberStampCustomised, &Main_Form::mnuRubberStampCustomised_Click);
    onArray(m.mnuRectangleCustomised, &Main_Form::mnuRectangleCustomised_Click);

    // The colour items: tool, colour kind, the setting, the palette button.
    struct ColourItem
    {
        // A pointer to a member, not to an action: the table is static and does not depend on a
        // particular menus object. The action is looked up in m when the connections are made.
        QAction* M::*item;
        int32_t tool;
        ColourKind kind;
        int storeKey;
        // Must be the palette button's exact name. colourItemClick also compares it with "Text"
        // and "Sticky" to decide on the back style, so a different spelling would skip that step.
        const char* buttonKey;
    };
    static const ColourItem colours[] = {
        {&M::mnuHighlightColour, AnnotationTools::kFreehand, ColourKind::Pen, U::Key_HighlightPenColour,
         "Highlight"},
        {&M::mnuFreehandPenColour, AnnotationTools::kFreehand, ColourKind::Pen, U::Key_FreehandPenColour,
         "Freehand"},
        {&M::mnuLinePenColour, AnnotationTools::kLine, ColourKind::Pen, U::Key_LineToolPenColour, "Line"},
        {&M::mnuRectanglePenColour, AnnotationTools::kRectangle, ColourKind::Pen,
         U::Key_RectangleToolPenColour, "Rectangle"},
        {&M::mnuRectangleFillColour, AnnotationTools::kRectangle, ColourKind::Fill,
         U::Key_RectangleToolFillColour, "Rectangle"},
        {&M::mnuTextPenColour, AnnotationTools::kText, ColourKind::Pen, U::Key_TextToolPenColour, "Text"},
        {&M::mnuTextColour, AnnotationTools::kText, ColourKind::Text, U::Key_TextToolTextColour, "Text"},
        {&M::mnuTextBackColour, AnnotationTools::kText, ColourKind::Back, U::Key_TextToolBackColour, "Text"},
        {&M::mnuStickyPenColour, AnnotationTools::kText, ColourKind::Pen, U::Key_StickyPenColour, "Sticky"},
        {&M::mnuStickyTextColour, AnnotationTools::kText, ColourKind::Text, U::Key_StickyTextColour,
         "Sticky"},
        {&M::mnuStickyBackColour, AnnotationTools::kText, ColourKind::Back, U::Key_StickyBackColour,
         "Sticky"},
        {&M::mnuRubberStampPenColour, AnnotationTools::kStamp, ColourKind::Pen, U::Key_StampToolPenColour,
         "RubberStamp"},
        {&M::mnuRubberStampTextColour, AnnotationTools::kStamp, ColourKind::Text, U::Key_StampToolTextColour,
         "RubberStamp"},
        {&M::mnuRubberStampBackColour, AnnotationTools::kStamp, ColourKind::Back, U::Key_StampToolBackColour,
         "RubberStamp"},
    };
    // The lambda copies the row and does not refer to the loop variable, so it stays valid after
    // this function has returned.
    for (const ColourItem& c : colours)
        connect(m.*c.item, &QAction::triggered, this, [this, c] {
            colourItemClick(c.tool, int(c.kind), c.storeKey, QString::fromLatin1(c.buttonKey));
        });

    // The font items: tool, the font settings (name, size, bold, italic, underline,
    // strikethrough), the palette button.
    struct FontItem
    {
        QAction* M::*item;
        int32_t tool;
        // The order is fixed by fontItemClick: name, size, bold, italic, underline, strikethrough.
        std::array<int, 6> keys;
        const char* buttonKey;
    };
    // The Text and Sticky rows name the same tool with different keys, so each button restores its
    // own font to the shared kText style.
    static const FontItem fonts[] = {
        {&M::mnuTextFont,
         AnnotationTools::kText,
         {U::Key_TextToolFontName, U::Key_TextToolFontSize, U::Key_TextToolFontBold,
          U::Key_TextToolFontItalic, U::Key_TextToolFontUnderline, U::Key_TextToolFontStrikethrough},
         "Text"},
        {&M::mnuStickyFont,
         AnnotationTools::kText,
         {U::Key_StickyFontName, U::Key_StickyFontSize, U::Key_StickyFontBold, U::Key_StickyFontItalic,
          U::Key_StickyFontUnderline, U::Key_StickyFontStrikethrough},
         "Sticky"},
        {&M::mnuRubberStampFont,
         AnnotationTools::kStamp,
         {U::Key_StampToolFontName, U::Key_StampToolFontSize, U::Key_StampToolFontBold,
          U::Key_StampToolFontItalic, U::Key_StampToolFontUnderline, U::Key_StampToolFontStrikethrough},
         "RubberStamp"},
    };
    for (const FontItem& f : fonts)
        connect(m.*f.item, &QAction::triggered, this,
                [this, f] { fontItemClick(f.tool, f.keys, QString::fromLatin1(f.buttonKey)); });

    // These three are single commands and take no index. The small lambdas also drop the checked
    // flag that QAction::triggered passes along.
    connect(m.mnuRubberStampTextNew, &QAction::triggered, this, [this] { mnuRubberStampTextNew_Click(); });
    connect(m.mnuRubberStampTextClearSelected, &QAction::triggered, this,
            [this] { mnuRubberStampTextClearSelected_Click(); });
    connect(m.mnuRubberStampTextClearAll, &QAction::triggered, this,
            [this] { mnuRubberStampTextClearAll_Click(); });
}
