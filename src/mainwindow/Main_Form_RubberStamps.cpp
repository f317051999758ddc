// The rubber stamp's texts (the 30 most recent, the first in use, with their date tokens
// filled in when taken into use) and the colour presets of the RubberStamp and Rectangle
// menus.
#include "mainwindow/Main_Form.h"

#include "forms/InputRubberStampText_Form.h"
#include "mainwindow/Main_FormAnnotationMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "pageedit/StampText_Code.h"
#include "platform/annotate/AnnotationView.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QDateTime>

using MainFormSupport::stepAndGoOn;

// The text is stored in the recent list with its tokens unexpanded, and only the copy given to the
// annotation view has them filled in. A text picked again later therefore gets the date of that
// moment, not of its first use.
void Main_Form::SetFormattedAnnotationStamp(const QString& text, bool pressButton)
{
    const QString proc = QStringLiteral("SetFormattedAnnotationStamp");
    stepAndGoOn(proc, [&] { RequireUserSettings().AddStampToolRecentText(text); });
    const QString expanded = StampText_Code::ExpandTokens(text, QDateTime::currentDateTime());
    stepAndGoOn(proc, [&] { notNotate->setStampText(expanded); });
    // An empty expansion leaves the tool choice alone, and a button already checked is not pressed
    // a second time.
    stepAndGoOn(proc, [&] {
        const QAction* stamp = paletteButton(QStringLiteral("RubberStamp"));
        if (!expanded.isEmpty() && pressButton && stamp && !stamp->isChecked())
            tbrToolbar1_ButtonClick(QStringLiteral("RubberStamp"));
    });
    // Comes last because the menu is rebuilt from the stored list, which must already have taken
    // the text.
    RefreshRecentStampMenu();
}

// Menu entry i mirrors stored text i; an entry without a text is blanked and hidden, so the menu
// shrinks and grows with the list.
void Main_Form::RefreshRecentStampMenu()
{
    stepAndGoOn(QStringLiteral("RefreshRecentStampMenu"), [&] {
        Main_FormAnnotationMenus& m = *annotationMenus;
        UserSettings_Class& user = RequireUserSettings();
        m.mnuRubberStampTextSep->setVisible(false);
        for (int i = 0; i < m.mnuRubberStampTextRecent.size(); ++i) {
            QAction* recent = m.mnuRubberStampTextRecent.at(i);
            const QString text = user.StampToolRecentText(i);
            recent->setText(text.isEmpty() ? QString() : StampText_Code::MenuCaption(text));
            recent->setVisible(!text.isEmpty());
            recent->setChecked(false);
        }
        // The caption just set in the loop tells whether there is any text: the first entry is
        // ticked as the one in use, and the separator shows only with it. value(0) yields a null
        // pointer on an empty list, so at least one recent action must exist.
        const bool first = !m.mnuRubberStampTextRecent.value(0)->text().isEmpty();
        m.mnuRubberStampTextRecent.value(0)->setChecked(first);
        m.mnuRubberStampTextSep->setVisible(first);
    });
}

void Main_Form::ClearAllRecentStampTexts()
{
    stepAndGoOn(QStringLiteral("ClearAllRecentStampTexts"), [&] {
        RequireUserSettings().ClearStampToolRecentText(false);
        SetFormattedAnnotationStamp(QString(), true);
    });
}

// The text is read after the clearing, so whatever then stands at index 0 becomes the stamp in
// use, with its tokens expanded anew.
void Main_Form::ClearSelectedRecentStampText()
{
    stepAndGoOn(QStringLiteral("ClearSelectedRecentStampText"), [&] {
        UserSettings_Class& user = RequireUserSettings();
        user.ClearStampToolRecentText(true);
        SetFormattedAnnotationStamp(user.StampToolRecentText(0), true);
    });
}

void Main_Form::mnuRubberStampTextNew_Click()
{
    // The callback captures this window, which must still exist when the text arrives.
    InputRubberStampText_Form::GetNewStampText(
        this, [this](const QString& text) { SetFormattedAnnotationStamp(text, true); });
}

void Main_Form::mnuRubberStampTextClearSelected_Click()
{
    ClearSelectedRecentStampText();
}

void Main_Form::mnuRubberStampTextClearAll_Click()
{
    ClearAllRecentStampTexts();
    // Clearing everything leaves no text to stamp, so the toolbar moves to Select.
    tbrToolbar1_ButtonClick(QStringLiteral("Select"));
}

void Main_Form::mnuRubberStampTextRecent_Click(int index)
{
    SetFormattedAnnotationStamp(RequireUserSettings().StampToolRecentText(index), true);
}

namespace {
// The presets by index: "Black Out", "Red Highlight", "Yellow Highlight", "White Out".
struct StampPreset
{
    // Colours are RGB values with red in the lowest byte: 65535 is 255 + 255 * 256, full red and
    // green, hence yellow.
    int32_t backColour, penColour, textColour, backStyle;
};
// Rows are picked by menu index, so their order must follow the menu; the click handler's bound of
// 4 has to change with the number of rows.
constexpr StampPreset kStampPresets[] = {
    {0, 0, 16777215, 2},
    {255, 0, 0, 3},
    {65535, 0, 0, 3},
    {16777215, 0, 0, 2},
};
struct RectanglePreset
{
    // One colour serves both pen and fill.
    int32_t colour, backStyle;
};
constexpr RectanglePreset kRectanglePresets[] = {{0, 2}, {255, 3}, {65535, 3}, {16777215, 2}};
constexpr int32_t kPresetPenSize = 1;
constexpr int32_t kPresetFontSize = 24;
} // namespace

// The preset goes into the user settings first and the tool style is then built from them. Index 1
// stores back colour 255, pen and text 0, back style 3. An index outside 0 to 3 keeps the stored
// colours and back style, yet still resets pen and font size.
void Main_Form::mnuRubberStampCustomised_Click(int index)
{
    const QString proc = QStringLiteral("mnuRubberStampCustomised_Click");
    UserSettings_Class& user = RequireUserSettings();
    stepAndGoOn(proc, [&] {
        if (index >= 0 && index < 4) {
            const StampPreset& p = kStampPresets[index];
            user.setStampToolBackColour(p.backColour);
            user.setStampToolPenColour(p.penColour);
            user.setStampToolTextColour(p.textColour);
            user.setStampToolBackStyle(p.backStyle);
        }
        user.setStampToolPenSize(kPresetPenSize);
        user.setStampToolFontSize(kPresetFontSize);
        // Starting from the tool's current style keeps the fields not assigned here.
        AnnotationStyle style = notNotate->toolStyle(AnnotationTools::kStamp);
        style.penWidth = user.StampToolPenSize();
        style.backColour = AnnotationCodes::colourFromRgbValue(user.StampToolBackColour());
        style.penColour = AnnotationCodes::colourFromRgbValue(user.StampToolPenColour());
        notNotate->setToolStyle(AnnotationTools::kStamp, style);
    });
    applyPresetBackStyle(AnnotationTools::kStamp, RequireUserSettings().StampToolBackStyle(),
                         QStringLiteral("RubberStamp"));
}

// Works as the stamp handler does: index 2 stores 65535 as pen and fill colour with back style 3,
// while an unknown index resets only the pen size.
void Main_Form::mnuRectangleCustomised_Click(int index)
{
    const QString proc = QStringLiteral("mnuRectangleCustomised_Click");
    UserSettings_Class& user = RequireUserSettings();
    stepAndGoOn(proc, [&] {
        if (index >= 0 && index < 4) {
            const RectanglePreset& p = kRectanglePresets[index];
            user.setRectangleToolPenColour(p.colour);
            user.setRectangleToolFillColour(p.colour);
            user.setRectangleToolBackStyle(p.backStyle);
        }
        user.setRectangleToolPenSize(kPresetPenSize);
        AnnotationStyle style = notNotate->toolStyle(AnnotationTools::kRectangle);
        style.penWidth = kPresetPenSize;
        style.penColour = AnnotationCodes::colourFromRgbValue(user.RectangleToolPenColour());
        style.fillColour = AnnotationCodes::colourFromRgbValue(user.RectangleToolFillColour());
        notNotate->setToolStyle(AnnotationTools::kRectangle, style);
    });
    applyPresetBackStyle(AnnotationTools::kRectangle, RequireUserSettings().RectangleToolBackStyle(),
                         QStringLiteral("Rectangle"));
}

// The stored back style given to the tool (none when it is not one of 1, 2, 3), then the
// tool chosen, which applies the rest of its settings.
void Main_Form::applyPresetBackStyle(int32_t tool, int32_t backStyle, const QString& buttonKey)
{
    if (AnnotationCodes::isBackStyle(backStyle))
        stepAndGoOn(QStringLiteral("applyPresetBackStyle"),
                    [&] { setToolDefaultAttribute(tool, AnnotationTools::kAttributeBackStyle, backStyle); });
    // Pressed even when the button is already checked, since the press is what applies the
    // remaining settings.
    tbrToolbar1_ButtonClick(buttonKey);
}
