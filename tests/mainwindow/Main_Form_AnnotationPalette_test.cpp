// The annotation palette of the main window: opened and closed with "Tools", its tools
// given to the page view's annotation control with their stored settings, the attribute
// menus and the stamp texts and presets stored in the user settings (and back after a
// restart), the control's events, "Using Line", and the batch-scanning refusal.
//
// Items are added as the control adds them: appended to the current layer, then the
// control's annotate event.

#include "forms/InputRubberStampText_Form.h"
#include "mainwindow/Main_FormAnnotationMenus.h"
#include "mainwindow/Main_FormMenus.h"
#include "pageedit/StampText_Code.h"
#include "platform/annotate/AnnotationStore.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PageView.h"
#include "platform/ini/ProfileFile.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "support/MainFormTestBase.h"
#include "support/PageEditTestPages.h"
#include "support/TestPages.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace {
using U = UserSettings_Class;

// The keys leave out the "tbrToolbar1_" prefix of the object names, which button() puts in front.
// The loops over this list check that the whole palette is enabled, disabled or released together,
// so a new palette button belongs here too.
const QStringList kAllButtons = {"Select", "Highlight",   "Freehand", "Line",  "Rectangle", "Text",
                                 "Sticky", "RubberStamp", "Picture",  "Brand", "Layers"};
} // namespace

class AnnotationPaletteTest : public MainFormTestBase
{
protected:
    AnnotationPaletteTest() : MainFormTestBase(MsgBoxResult::OK) {}

    // The base builds the window first; then the job is chosen and the choosers are swapped.
    // Derived fixtures call this before their own steps.
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        // A failed ASSERT inside the base SetUp returns from that function alone, so the failure
        // has to be asked for here before the window is used.
        if (HasFatalFailure()) return;
        // jobKeys is read here and not in the constructor, so a derived fixture can choose its job
        // simply by assigning the field in its own constructor, which has run by then.
        useJob(jobKeys);
        previousColour = std::exchange(AnnotationView::colourChooser,
                                       [this](const QColor& current, QWidget*) -> std::optional<QColor> {
                                           // Recorded before the answer is looked at, so a test
                                           // can also see which colour a cancelled chooser was
                                           // opened with.
                                           shownColours << current;
                                           if (!nextColour.isValid()) return std::nullopt;
                                           return nextColour;
                                       });
        previousFont =
            std::exchange(AnnotationView::fontChooser,
                          [this](const AnnotationFont& shown, QWidget*) -> std::optional<AnnotationFont> {
                              shownFonts << shown;
                              if (!nextFont) return std::nullopt;
                              // The answer starts as a copy of the font shown and nextFont changes
                              // just the fields it cares about. Fields it leaves alone, such as
                              // bold in the font test, go back to the program as they were shown.
                              AnnotationFont font = shown;
                              nextFont(font);
                              return font;
                          });
    }
    // The choosers are restored while the fixture still exists, before the base takes the window
    // down; left in place, they would point to a destroyed object in the next test.
    void TearDown() override
    {
        AnnotationView::colourChooser = previousColour;
        AnnotationView::fontChooser = previousFont;
        MainFormTestBase::TearDown();
    }

    // Answers of the modal windows, in order; then they are cancelled.
    std::deque<std::function<int(QWidget&)>> modalAnswers;
    // Called with each modal window the base intercepts, and returns the dialog result. One queued
    // answer serves one window; with the queue empty the window is cancelled, and tests use that
    // for their "Cancel" steps.
    int answerModal(QWidget& window) override
    {
        if (modalAnswers.empty()) return int(QDialog::Rejected);
        // The answer is moved out and taken off the queue before it runs. A second modal window
        // opened from inside it would therefore get the next answer, and the running function is
        // not destroyed under itself.
        auto answer = std::move(modalAnswers.front());
        modalAnswers.pop_front();
        return answer(window);
    }

    void loadPages(const QList<PixImage>& pages) { loadPageImages(pages); }
    QAction* tools() const { return form->menus->button(QStringLiteral("Tools")); }
    // Finds the action by its object name and gives null for an unknown key. click() uses the
    // result without a check, so a misspelt key crashes the test instead of failing it.
    QAction* button(const QString& key) const
    {
        return form->tbrToolbar1->findChild<QAction*>(QStringLiteral("tbrToolbar1_") + key);
    }
    // The operator presses "Tools" (enabled as a document in view leaves it).
    void openPalette()
    {
        // trigger() does nothing on a disabled action, so the button is enabled before it is
        // pressed.
        tools()->setEnabled(true);
        // "Tools" is a toggle: pressed on an open palette it would close it. The palette must
        // therefore be closed on entry. As these ASSERTs leave this helper alone, a test that must
        // stop on failure checks HasFatalFailure() or wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(tools()->isChecked());
        tools()->trigger();
        ASSERT_TRUE(tools()->isChecked());
    }
    // The operator clicks a palette button.
    void click(const QString& key) { button(key)->trigger(); }
    // An item the control added to the current layer, with its event.
    int32_t addItem(const Annotation& item)
    {
        // An id of 0 counts as a failed append. The check is an EXPECT because ASSERT macros
        // return without a value and cannot be used in a function that returns one.
        const int32_t id = form->notNotate->model().append(item);
        EXPECT_NE(id, 0);
        // The event runs the window's handler before this call returns, and the handler may change
        // or remove the item: a text item comes back wider, and the line drawn for "Using Line" is
        // gone. Look the item up again by its id instead of relying on the annotation passed in.
        Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
        return id;
    }
    // Searches the whole window by object name and gives null when nothing matches.
    QAction* menuItem(const QString& name) const { return form->findChild<QAction*>(name); }
    // Several buttons share one control tool (Freehand and Highlight, Text and Sticky), so this
    // shows the look given by whichever of them was applied last.
    AnnotationStyle toolStyle(int32_t tool) const { return form->notNotate->toolStyle(tool); }
    static QColor rgb(int32_t value) { return AnnotationCodes::colourFromRgbValue(value); }
    // The settings saved, the window closed, and the program started again on the same
    // data folder: a new root settings object read from the file and a new window.
    void restart()
    {
        // Saved before anything is torn down, since what comes back later is read from the file.
        // References to the settings fetched before restart() must not be used after it.
        ASSERT_TRUE(RequireUserSettings().Save(false));
        // The window goes first, while the settings it works with are still installed.
        form.reset();
        // The global pointer is cleared before the object behind it is destroyed, so that nothing
        // can reach a dead settings object in between.
        InstallSettings(nullptr);
        root.reset();
        // Without this, Load() could be served from the cached profile in memory, and the test
        // would not show that the values reached the file.
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        // The file name must be set before Load(). It lies in the same temporary folder as before,
        // which makes this a restart and not a fresh installation.
        root->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
        // Created last, when the loaded settings are installed, because the window's menus take
        // their check marks from them. The new window has no document yet, so the caller loads
        // one.
        form = std::make_unique<Main_Form>();
    }

    // Job settings as "Key=Value" text, with several keys separated by \r\n. SetUp hands it to
    // useJob().
    QByteArray jobKeys = "UseBatchScanning=False";
    QColor nextColour;                             // the colour chooser's answer (invalid: cancel)
    std::function<void(AnnotationFont&)> nextFont; // the font chooser's choice (none: cancel)
    // The colours and fonts the choosers were opened with, in the order of the calls, cancelled
    // ones included.
    QList<QColor> shownColours;
    QList<AnnotationFont> shownFonts;
    AnnotationView::ColourChooser previousColour;
    AnnotationView::FontChooser previousFont;
};

TEST_F(AnnotationPaletteTest, ToolsOpensThePaletteAndLettingGoClosesIt)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    for (const QString& key : kAllButtons) {
        // A fatal check, because the next line uses the pointer.
        ASSERT_NE(button(key), nullptr) << key.toStdString();
        EXPECT_FALSE(button(key)->isEnabled()) << key.toStdString();
    }
    // Zoom mode is the counterpart of an open palette: on while it is closed, off while it is
    // open, and on again once it is let go.
    EXPECT_TRUE(form->mbZoomMode);

    openPalette();
    for (const QString& key : kAllButtons)
        EXPECT_TRUE(button(key)->isEnabled()) << key.toStdString();
    EXPECT_TRUE(form->menus->mnuShowTool->isChecked());
    EXPECT_FALSE(form->mbZoomMode);
    EXPECT_TRUE(form->notNotate->interactive());
    EXPECT_NE(form->notNotate->model().currentLayer(), nullptr) << "a layer to draw on";

    click(QStringLiteral("Rectangle"));
    // A tool is put in use before the palette is closed, so that the pointer tool and the raised
    // buttons checked below are an effect of closing it.
    ASSERT_EQ(form->notNotate->tool(), AnnotationTools::kRectangle);

    // Let go: the buttons are disabled and up, the tool off, the view in zoom mode.
    tools()->trigger();
    for (const QString& key : kAllButtons) {
        EXPECT_FALSE(button(key)->isEnabled()) << key.toStdString();
        EXPECT_FALSE(button(key)->isChecked()) << key.toStdString();
    }
    EXPECT_FALSE(form->menus->mnuShowTool->isChecked());
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);
    EXPECT_FALSE(form->notNotate->interactive());
    EXPECT_TRUE(form->mbZoomMode);

    // "Show Tool Palette" flips the button and runs the same command.
    form->menus->mnuShowTool->trigger();
    // The menu item and the toolbar button have to agree whichever of the two is used. Above, the
    // item followed the button; here the button follows the item.
    EXPECT_TRUE(tools()->isChecked());
    EXPECT_TRUE(button(QStringLiteral("Select"))->isEnabled());
    form->menus->mnuShowTool->trigger();
    EXPECT_FALSE(tools()->isChecked());
    EXPECT_FALSE(button(QStringLiteral("Select"))->isEnabled());
}

TEST_F(AnnotationPaletteTest, DuringIndexingThePaletteStaysClosed)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    // The visible indexing panel is what makes the palette refuse to open.
    form->fraZDX->show();
    form->mbAwaitingRotateLine = true;
    openPalette();
    // The whole list is compared, so one message and no other must have appeared. openPalette()
    // also expects "Tools" to stay pressed here, although the palette buttons remain disabled.
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("The annotation toolbar is disabled during ZDX Indexing!")});
    EXPECT_FALSE(button(QStringLiteral("Select"))->isEnabled());
    EXPECT_FALSE(form->mbAwaitingRotateLine) << "a pending \"Using Line\" is cancelled";
}

// Each tool: the control's tool and the look its stored settings give it.
TEST_F(AnnotationPaletteTest, EachToolGetsItsStoredSettings)
{
    // The settings are written before a button is clicked, since the click hands them to the
    // control. Text and Sticky get different values on purpose: they share one control tool, and a
    // mix-up of their settings would show.
    UserSettings_Class& user = RequireUserSettings();
    user.setFreehandPenSize(3);
    // Colours are stored as one number with red in the lowest byte: 65280 is 255 * 256, which is
    // pure green, while 255 alone is red.
    user.setFreehandPenColour(65280);
    user.setHighlightPenSize(60);
    user.setLineToolPenStyle(5002);
    user.setLineToolPenSize(2);
    user.setRectangleToolBackStyle(3);
    user.setTextToolFontName(QStringLiteral("DejaVu Sans"));
    user.setTextToolFontSize(48);
    user.setTextToolFontBold(true);
    user.setStickyPenSize(2);
    user.setStampToolPenSize(4);
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();

    // One row for each button: its key, the control tool it should choose and the look expected.
    // Freehand and Highlight share a tool, as do Text and Sticky, so a look is checked straight
    // after its own click, before a later row replaces it.
    const struct
    {
        const char* key;
        int32_t tool;
        std::function<void(const AnnotationStyle&)> check;
    } cases[] = {
        {"Freehand", AnnotationTools::kFreehand,
         [](const AnnotationStyle& s) {
             // The stored size 3 is drawn 30 wide, as sizes above one are multiplied by ten.
             // Highlight and Sticky below use their stored numbers unchanged.
             EXPECT_EQ(s.penWidth, 30);
             EXPECT_EQ(s.penColour, QColor(0, 255, 0));
             EXPECT_EQ(s.penFill, PenFill::Solid);
         }},
        {"Highlight", AnnotationTools::kFreehand,
         [](const AnnotationStyle& s) {
             EXPECT_EQ(s.penWidth, 60) << "the width as stored";
             EXPECT_EQ(s.penColour, QColor(255, 0, 0));
             EXPECT_EQ(s.penFill, PenFill::Translucent);
         }},
        {"Line", AnnotationTools::kLine,
         [](const AnnotationStyle& s) {
             EXPECT_EQ(s.penWidth, 20);
             EXPECT_EQ(s.penStyle, Qt::DotLine);
             EXPECT_EQ(s.penFill, PenFill::Solid) << "the stored 5000 draws solid";
         }},
        {"Rectangle", AnnotationTools::kRectangle,
         [](const AnnotationStyle& s) {
             EXPECT_EQ(s.penWidth, 1);
             EXPECT_EQ(s.penColour, QColor(255, 255, 255));
             EXPECT_EQ(s.fillColour, QColor(255, 255, 0));
             EXPECT_EQ(s.backStyle, BackStyle::Translucent);
         }},
        {"Text", AnnotationTools::kText,
         [](const AnnotationStyle& s) {
             EXPECT_EQ(s.textColour, QColor(0, 0, 255));
             EXPECT_EQ(s.backColour, QColor(255, 255, 255));
             EXPECT_EQ(s.backStyle, BackStyle::Translucent);
             EXPECT_EQ(s.font.family, QStringLiteral("DejaVu Sans"));
             EXPECT_EQ(s.font.pointSize, 12) << "a quarter of the size stored, as the font dialog shows it";
             EXPECT_TRUE(s.font.bold);
         }},
        {"Sticky", AnnotationTools::kText,
         [](const AnnotationStyle& s) {
             EXPECT_EQ(s.penWidth, 2) << "a Sticky border width is not scaled";
             EXPECT_EQ(s.font.pointSize, 6);
             EXPECT_FALSE(s.font.bold);
         }},
        {"RubberStamp", AnnotationTools::kStamp,
         [](const AnnotationStyle& s) {
             EXPECT_EQ(s.penWidth, 40);
             EXPECT_EQ(s.backStyle, BackStyle::Opaque);
             EXPECT_EQ(s.textColour, QColor(0, 0, 255));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        click(key);
        EXPECT_EQ(form->notNotate->tool(), c.tool);
        EXPECT_EQ(form->mcCurrentTool, key);
        EXPECT_EQ(form->mcLastButtonKey, key);
        c.check(toolStyle(c.tool));
        // The palette buttons behave as one exclusive group: after a click the clicked one is down
        // and the others are up.
        for (const QString& other : kAllButtons)
            EXPECT_EQ(button(other)->isChecked(), other == key) << other.toStdString();
    }
    // Text, Sticky and RubberStamp wait for the text placed next.
    form->mbAwaitingSelect = false;
    // The last row of the loop was RubberStamp, so the flag was reset by hand. Line must leave it
    // false, while Sticky must set it.
    click(QStringLiteral("Line"));
    EXPECT_FALSE(form->mbAwaitingSelect);
    click(QStringLiteral("Sticky"));
    EXPECT_TRUE(form->mbAwaitingSelect);

    click(QStringLiteral("Select"));
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);
    EXPECT_TRUE(button(QStringLiteral("Select"))->isChecked());
    EXPECT_FALSE(button(QStringLiteral("Sticky"))->isChecked());
}

// These are static conversions that need neither window nor settings, so the test runs without the
// fixture.
TEST(AnnotationPenWidth, SizesAboveOneGoByTens)
{
    // Pairs of stored size and drawn width. 0 and 1 stay as they are; from 2 on the size is
    // multiplied by ten, so 2 gives 20 and 9 gives 90.
    const int sizes[][2] = {{0, 0}, {1, 1}, {2, 20}, {5, 50}, {9, 90}};
    for (const auto& s : sizes)
        EXPECT_EQ(AnnotationCodes::penWidthFromSize(s[0]), s[1]) << s[0];
    // These functions turn a menu index into the code that is stored. Pen styles count up from
    // 5000, so index 4 gives 5004. Back styles do not follow the index: 0 gives 2, and the menu
    // rows in the next test store 1 for index 1 and 3 for index 2.
    EXPECT_EQ(Main_Form::FillStyleCode(1), 5509);
    EXPECT_EQ(Main_Form::BackStyleCode(0), 2);
    EXPECT_EQ(Main_Form::LinePenStyleCode(4), 5004);
    EXPECT_EQ(Main_Form::BackStyleCode(3), 0) << "any other index gives 0";
}

// The option items: stored, given to the control, the tool chosen, only the chosen item
// checked; and all of it back after a restart.
TEST_F(AnnotationPaletteTest, AttributeMenuChoicesAreStoredAndComeBackAfterARestart)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    // The rows run in order on the same window and settings, so the last row for a setting decides
    // what the part after the restart expects: Freehand goes 5, 1, 0 and comes back as 0, and the
    // rectangle's back style goes 3, 1 and comes back as 1. A row added or moved here can change
    // those expectations.
    const struct
    {
        const char* item;
        int storeKey;
        // The number as written to the settings. It can differ from the look the control gets:
        // size 5 is stored as 5 but drawn 50 wide.
        int32_t stored;
        int32_t tool;
        const char* button;
        std::function<void(const AnnotationStyle&)> check;
    } cases[] = {
        {"mnuFreehandPenSize_5", U::Key_FreehandPenSize, 5, AnnotationTools::kFreehand, "Freehand",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penWidth, 50); }},
        {"mnuFreehandPenSize_1", U::Key_FreehandPenSize, 1, AnnotationTools::kFreehand, "Freehand",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penWidth, 1); }},
        {"mnuFreehandPenSize_0", U::Key_FreehandPenSize, 0, AnnotationTools::kFreehand, "Freehand",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penWidth, 0); }},
        {"HighlighLineWidth_MenuItem_1", U::Key_HighlightPenSize, 40, AnnotationTools::kFreehand, "Highlight",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penWidth, 40); }},
        {"HighlightStyle_MenuItem_2", U::Key_HighlightPenFillStyle, 5507, AnnotationTools::kFreehand,
         "Highlight", [](const AnnotationStyle& s) { EXPECT_EQ(s.penFill, PenFill::Invert); }},
        {"mnuLinePenStyle_1", U::Key_LineToolPenStyle, 5001, AnnotationTools::kLine, "Line",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penStyle, Qt::DashLine); }},
        {"mnuLineFillStyle_1", U::Key_LineToolPenFillStyle, 5509, AnnotationTools::kLine, "Line",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penFill, PenFill::Translucent); }},
        {"mnuRectangleBackStyle_2", U::Key_RectangleToolBackStyle, 3, AnnotationTools::kRectangle,
         "Rectangle", [](const AnnotationStyle& s) { EXPECT_EQ(s.backStyle, BackStyle::Translucent); }},
        {"mnuRectangleBackStyle_1", U::Key_RectangleToolBackStyle, 1, AnnotationTools::kRectangle,
         "Rectangle", [](const AnnotationStyle& s) { EXPECT_EQ(s.backStyle, BackStyle::Transparent); }},
        {"mnuTextPenSize_3", U::Key_TextToolPenSize, 3, AnnotationTools::kText, "Text",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penWidth, 30); }},
        {"mnuStickyPenSize_4", U::Key_StickyPenSize, 4, AnnotationTools::kText, "Sticky",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penWidth, 4) << "Sticky widths are applied as stored"; }},
        {"mnuRubberStampPenSize_2", U::Key_StampToolPenSize, 2, AnnotationTools::kStamp, "RubberStamp",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.penWidth, 20); }},
        {"mnuRubberStampBackStyle_1", U::Key_StampToolBackStyle, 1, AnnotationTools::kStamp, "RubberStamp",
         [](const AnnotationStyle& s) { EXPECT_EQ(s.backStyle, BackStyle::Transparent); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = menuItem(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        // Read by its key, past the typed getter, so that the raw stored number is compared and
        // not a converted one.
        EXPECT_EQ(RequireUserSettings().value(c.storeKey).toInt(), c.stored);
        EXPECT_EQ(form->notNotate->tool(), c.tool);
        c.check(toolStyle(c.tool));
        EXPECT_TRUE(button(QString::fromLatin1(c.button))->isChecked());
        // Only the chosen item of its submenu is checked.
        const QString stem = QString::fromLatin1(c.item).section(u'_', 0, -2);
        // The stem is the object name without its last part: "mnuFreehandPenSize_5" gives
        // "mnuFreehandPenSize". Actions with the same stem form one submenu. A name without an
        // underscore gives an empty stem and is passed over.
        for (QAction* sibling : form->findChildren<QAction*>())
            if (sibling->objectName().section(u'_', 0, -2) == stem) {
                EXPECT_EQ(sibling->isChecked(), sibling == item) << sibling->objectName().toStdString();
            }
    }

    restart();
    // The new window starts without a document, so one is loaded before the palette is opened
    // again.
    ASSERT_NO_FATAL_FAILURE(loadBilevel(QStringLiteral("doc2.tif"), seeds(1)));
    // Fetched only now, because restart() has put a new root settings object in place of the old
    // one.
    UserSettings_Class& user = RequireUserSettings();
    EXPECT_EQ(user.FreehandPenSize(), 0);
    EXPECT_EQ(user.HighlightPenSize(), 40);
    EXPECT_EQ(user.RectangleToolBackStyle(), 1);
    EXPECT_EQ(user.StampToolBackStyle(), 1);
    openPalette();
    click(QStringLiteral("Rectangle"));
    EXPECT_EQ(toolStyle(AnnotationTools::kRectangle).backStyle, BackStyle::Transparent);
    EXPECT_TRUE(menuItem(QStringLiteral("mnuRectangleBackStyle_1"))->isChecked());
    // Highlight, Line and Sticky have not been clicked since the restart, so these check marks can
    // come from the stored settings alone.
    EXPECT_TRUE(menuItem(QStringLiteral("HighlighLineWidth_MenuItem_1"))->isChecked());
    EXPECT_TRUE(menuItem(QStringLiteral("mnuLinePenStyle_1"))->isChecked());
    EXPECT_TRUE(menuItem(QStringLiteral("mnuStickyPenSize_4"))->isChecked());
    click(QStringLiteral("Text"));
    // Text and Sticky share the control's text tool, and Sticky's width 4 was the later choice.
    // Clicking Text must apply its own stored 3 again, drawn as 30.
    EXPECT_EQ(toolStyle(AnnotationTools::kText).penWidth, 30);
}

TEST_F(AnnotationPaletteTest, ColourItemsStoreTheChosenColour)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    UserSettings_Class& user = RequireUserSettings();

    // In the stored form this colour is 0 + 128 * 256 + 255 * 65536 = 16744448, with red in the
    // lowest byte.
    nextColour = QColor(0, 128, 255);
    menuItem(QStringLiteral("mnuRectangleFillColour"))->trigger();
    // value(0) gives an invalid colour when the chooser was not opened, so a missing call fails
    // this check instead of crashing.
    EXPECT_EQ(shownColours.value(0), QColor(255, 255, 0)) << "the chooser starts at the stored colour";
    EXPECT_EQ(user.RectangleToolFillColour(), AnnotationCodes::rgbValueFromColour(nextColour));
    EXPECT_EQ(toolStyle(AnnotationTools::kRectangle).fillColour, nextColour);
    EXPECT_TRUE(button(QStringLiteral("Rectangle"))->isChecked());

    // "Back Colour" of Text also makes the text's back translucent, and stores it.
    user.setTextToolBackStyle(2);
    nextColour = QColor(255, 0, 0);
    menuItem(QStringLiteral("mnuTextBackColour"))->trigger();
    // Pure red is 255 in the stored form. A result of 16711680 would mean that red and blue had
    // been swapped.
    EXPECT_EQ(user.TextToolBackColour(), 255);
    // The style was set to 2, opaque, just before, so the 3 must come from choosing the colour.
    EXPECT_EQ(user.TextToolBackStyle(), 3);
    EXPECT_EQ(toolStyle(AnnotationTools::kText).backStyle, BackStyle::Translucent);

    // Cancelled: the colour stays as stored.
    nextColour = QColor();
    // The highlight colour is used for the cancelled case because no earlier step touched it. Even
    // when cancelled, the freehand tool ends up with the stored red.
    menuItem(QStringLiteral("mnuHighlightColour"))->trigger();
    EXPECT_EQ(user.HighlightPenColour(), 255);
    EXPECT_EQ(toolStyle(AnnotationTools::kFreehand).penColour, QColor(255, 0, 0));
}

TEST_F(AnnotationPaletteTest, FontDialogShowsAQuarterOfTheStoredSize)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    // Size, family, italic and underline are changed; bold is left alone and must therefore still
    // be false in the settings afterwards.
    nextFont = [](AnnotationFont& f) {
        f.pointSize = 12;
        f.family = QStringLiteral("DejaVu Serif");
        f.italic = true;
        f.underline = true;
    };
    menuItem(QStringLiteral("mnuTextFont"))->trigger();
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(shownFonts.size(), 1);
    EXPECT_EQ(shownFonts[0].pointSize, 6) << "the default 24 shows as 6 points";
    UserSettings_Class& user = RequireUserSettings();
    // The 12 points chosen in the dialog are stored as 12 * 4 = 48 and divided by four again for
    // drawing. The same rule shows the default 24 as 6 points.
    EXPECT_EQ(user.TextToolFontSize(), 48);
    EXPECT_EQ(user.TextToolFontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(user.TextToolFontItalic());
    EXPECT_TRUE(user.TextToolFontUnderline());
    EXPECT_FALSE(user.TextToolFontBold());
    EXPECT_EQ(toolStyle(AnnotationTools::kText).font.pointSize, 12) << "the text is drawn at the size chosen";
    EXPECT_TRUE(button(QStringLiteral("Text"))->isChecked());

    // Cancelled: the stored font stays.
    nextFont = nullptr;
    // With no nextFont the chooser answers "cancel", and the stamp keeps its default size and
    // family.
    menuItem(QStringLiteral("mnuRubberStampFont"))->trigger();
    EXPECT_EQ(user.StampToolFontSize(), 24);
    EXPECT_EQ(user.StampToolFontName(), QStringLiteral("Arial"));
}

TEST_F(AnnotationPaletteTest, PresetsWriteTheSettingsAndChooseTheTool)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    UserSettings_Class& user = RequireUserSettings();
    // Both values are moved away from what the preset writes, so that the 1 and the 24 below prove
    // that the preset overwrote them.
    user.setStampToolPenSize(5);
    user.setStampToolFontSize(40);

    menuItem(QStringLiteral("mnuRubberStampCustomised_0"))->trigger(); // "Black Out"
    EXPECT_EQ(user.StampToolBackColour(), 0);
    EXPECT_EQ(user.StampToolPenColour(), 0);
    // White, with the three bytes full: 255 + 65280 + 16711680 = 16777215. Together with the back
    // colour 0 this gives white text on black.
    EXPECT_EQ(user.StampToolTextColour(), 16777215);
    EXPECT_EQ(user.StampToolBackStyle(), 2);
    EXPECT_EQ(user.StampToolPenSize(), 1);
    EXPECT_EQ(user.StampToolFontSize(), 24);
    const AnnotationStyle stamp = toolStyle(AnnotationTools::kStamp);
    EXPECT_EQ(stamp.backColour, QColor(0, 0, 0));
    EXPECT_EQ(stamp.textColour, QColor(255, 255, 255));
    EXPECT_EQ(stamp.backStyle, BackStyle::Opaque);
    EXPECT_EQ(stamp.penWidth, 1);
    // The preset's stored size 24 is drawn at 24 / 4 = 6 points, and its pen size 1 stays 1, since
    // sizes up to one are not multiplied.
    EXPECT_EQ(stamp.font.pointSize, 6);
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kStamp);

    menuItem(QStringLiteral("mnuRectangleCustomised_2"))->trigger(); // "Yellow Highlight"
    // Yellow is full red and full green: 255 + 255 * 256 = 65535.
    EXPECT_EQ(user.RectangleToolPenColour(), 65535);
    EXPECT_EQ(user.RectangleToolFillColour(), 65535);
    EXPECT_EQ(user.RectangleToolBackStyle(), 3);
    EXPECT_EQ(user.RectangleToolPenSize(), 1);
    const AnnotationStyle rectangle = toolStyle(AnnotationTools::kRectangle);
    EXPECT_EQ(rectangle.fillColour, QColor(255, 255, 0));
    EXPECT_EQ(rectangle.backStyle, BackStyle::Translucent);
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kRectangle);
    EXPECT_TRUE(button(QStringLiteral("Rectangle"))->isChecked());
    EXPECT_FALSE(button(QStringLiteral("RubberStamp"))->isChecked());
}

// ---- Stamp texts ---------------------------------------------------------------------

TEST(StampTexts, TokensCaptionsAndPlaceholders)
{
    // Day, month and time parts have one digit on purpose: the expanded date must come out without
    // leading zeros (5/3/2009), the time with them (08:07:06), and two spaces stand between the
    // two.
    const QDateTime fifthOfMarch(QDate(2009, 3, 5), QTime(8, 7, 6));
    using namespace StampText_Code;
    EXPECT_EQ(ExpandTokens(QStringLiteral("Received %d%"), fifthOfMarch),
              QStringLiteral("Received 5/3/2009"));
    // Tokens are recognised in either case: %T% works here as %d% did above.
    EXPECT_EQ(ExpandTokens(QStringLiteral("At %T%"), fifthOfMarch), QStringLiteral("At 08:07:06  5/3/2009"));
    EXPECT_EQ(MenuCaption(QStringLiteral("Received %d%")), QStringLiteral("Received <dd/mm/yyyy>"));
    // The line break becomes "...", which makes this 39 characters long. A caption longer than 27
    // is cut to 25 characters and gets "..." behind it, 28 in all.
    EXPECT_EQ(MenuCaption(QStringLiteral("Line one\r\nLine two that is rather long")),
              QStringLiteral("Line one...Line two that ..."));
    const QString exactly27 = QStringLiteral("123456789012345678901234567");
    // 27 characters is the longest text that is shown in full.
    EXPECT_EQ(MenuCaption(exactly27), exactly27);
    EXPECT_EQ(MenuCaption(exactly27 + u'8').size(), 28);
    EXPECT_EQ(TokensToPlaceholders(QStringLiteral("On %D% at %t%")),
              QStringLiteral("On <dd/mm/yyyy> at <hh:mm:ss dd/mm/yyyy>"));
    // Placeholders are also matched without regard to case, and come back as lower-case tokens. A
    // text stored with %D% and passed through both conversions therefore ends up with %d%.
    EXPECT_EQ(PlaceholdersToTokens(QStringLiteral("On <DD/MM/YYYY> at <hh:mm:ss dd/mm/yyyy>")),
              QStringLiteral("On %d% at %t%"));
}

TEST_F(AnnotationPaletteTest, RecentStampTextsAndTheirMenu)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    UserSettings_Class& user = RequireUserSettings();
    Main_FormAnnotationMenus& m = *form->annotationMenus;
    for (const char* text : {"Paid", "approved", "Checked", "Filed", "Copy"})
        user.AddStampToolRecentText(QString::fromLatin1(text));
    // A new text goes to the top, so after five additions the first one, "Paid", is at index 4 and
    // "approved" at index 3.
    ASSERT_EQ(user.StampToolRecentText(4), QStringLiteral("Paid"));

    // A recent text taken into use moves to the top (compared without regard to case).
    form->SetFormattedAnnotationStamp(QStringLiteral("Approved"), true);
    // "approved" moves from index 3 to the top and takes the new spelling; it is not added a
    // second time. The sixth place is therefore still empty.
    const QStringList expected = {"Approved", "Copy", "Filed", "Checked", "Paid", ""};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(user.StampToolRecentText(i), expected[i]) << i;
    EXPECT_EQ(form->notNotate->stampText(), QStringLiteral("Approved"));
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kStamp) << "the stamp tool is chosen";
    EXPECT_TRUE(m.mnuRubberStampTextRecent[0]->isChecked());
    EXPECT_TRUE(m.mnuRubberStampTextSep->isVisible());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.mnuRubberStampTextRecent[i]->text(), expected[i]) << i;
    // Places without a text keep their menu item, but it is hidden.
    EXPECT_FALSE(m.mnuRubberStampTextRecent[5]->isVisible());

    // A recent item.
    m.mnuRubberStampTextRecent[3]->trigger();
    // Index 3 held "Checked" at the time of the click. Using a recent text moves it to the top
    // just as a new one would.
    EXPECT_EQ(user.StampToolRecentText(0), QStringLiteral("Checked"));
    EXPECT_EQ(m.mnuRubberStampTextRecent[0]->text(), QStringLiteral("Checked"));

    // A date token is filled in with the moment; the menu shows its placeholder.
    form->SetFormattedAnnotationStamp(QStringLiteral("Received %d%"), true);
    // The control gets the finished date, while the settings keep the token. The same recent entry
    // therefore gives the new date when it is used on another day.
    EXPECT_EQ(form->notNotate->stampText(),
              QStringLiteral("Received ") + QDate::currentDate().toString(QStringLiteral("d/M/yyyy")));
    EXPECT_EQ(m.mnuRubberStampTextRecent[0]->text(), QStringLiteral("Received <dd/mm/yyyy>"));

    // A 31st text pushes the oldest out.
    for (int i = 0; i < 30; ++i)
        user.AddStampToolRecentText(QStringLiteral("Text %1").arg(i));
    form->SetFormattedAnnotationStamp(QStringLiteral("Newest"), true);
    // The list has 30 places. "Newest" is at index 0 and "Text 29" at 1, down to "Text 1" at 29;
    // "Text 0" would be at 30 and has dropped out.
    EXPECT_EQ(user.StampToolRecentText(0), QStringLiteral("Newest"));
    EXPECT_EQ(user.StampToolRecentText(29), QStringLiteral("Text 1"));

    // "Clear Selected" removes the first; "Clear All" empties the list and goes to Select.
    m.mnuRubberStampTextClearSelected->trigger();
    // The text that moves up to the first place also becomes the stamp text in use.
    EXPECT_EQ(user.StampToolRecentText(0), QStringLiteral("Text 29"));
    EXPECT_EQ(form->notNotate->stampText(), QStringLiteral("Text 29"));
    m.mnuRubberStampTextClearAll->trigger();
    // Checks the whole length of the list, so that no text is left behind in a place the menu does
    // not show.
    for (int i = 0; i < U::StampTextCount; ++i)
        EXPECT_TRUE(user.StampToolRecentText(i).isEmpty()) << i;
    EXPECT_TRUE(form->notNotate->stampText().isEmpty());
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);
    EXPECT_FALSE(m.mnuRubberStampTextSep->isVisible());
    EXPECT_FALSE(m.mnuRubberStampTextRecent[0]->isVisible());
}

TEST_F(AnnotationPaletteTest, ClearSelectedOnOneTextLeavesTheStampEmpty)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    form->SetFormattedAnnotationStamp(QStringLiteral("Only"), false);
    // Select is chosen first, so that the pointer tool checked at the end shows that clearing the
    // text did not bring the stamp tool back.
    click(QStringLiteral("Select"));
    form->annotationMenus->mnuRubberStampTextClearSelected->trigger();
    EXPECT_TRUE(RequireUserSettings().StampToolRecentText(0).isEmpty());
    EXPECT_TRUE(form->notNotate->stampText().isEmpty());
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer) << "an empty text chooses no stamp";
}

TEST_F(AnnotationPaletteTest, NewRubberStampDialog)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    UserSettings_Class& user = RequireUserSettings();
    user.AddStampToolRecentText(QStringLiteral("Seen %D%"));

    // A blank text is refused and the dialog stays; then a text with both placeholders.
    QString shown;
    // This answer runs inside the trigger() call below, while the dialog is open. "shown" is
    // captured by reference so that it can be checked after the dialog has closed.
    modalAnswers.push_back([&](QWidget& window) {
        auto* dialog = qobject_cast<InputRubberStampText_Form*>(&window);
        EXPECT_NE(dialog, nullptr);
        // An EXPECT with an early return takes the place of an ASSERT here, because the lambda
        // returns the dialog's result.
        if (!dialog) return int(QDialog::Rejected);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Rubber Stamp"));
        // In a Qt button text "&&" stands for one visible ampersand; a single "&" would mark a
        // shortcut key.
        EXPECT_EQ(dialog->TimeDate_Button->text(), QStringLiteral("Time && Date"));
        shown = dialog->txtStampText->toPlainText();
        dialog->txtStampText->setPlainText(QStringLiteral("   "));
        dialog->OK_Button->click();
        // Rejected is also a dialog's result before anything has been accepted, so an OK that had
        // closed it would show here as Accepted.
        EXPECT_EQ(dialog->result(), int(QDialog::Rejected)) << "still open";
        dialog->txtStampText->setPlainText(QStringLiteral("  Sent "));
        // textCursor() returns a copy, so the moved cursor has to be set again. setPlainText()
        // leaves the cursor at the start, and without this step the date would be inserted before
        // "Sent".
        QTextCursor end = dialog->txtStampText->textCursor();
        end.movePosition(QTextCursor::End);
        dialog->txtStampText->setTextCursor(end);
        dialog->Date_Button->click();
        dialog->txtStampText->insertPlainText(QStringLiteral(" at "));
        dialog->TimeDate_Button->click();
        dialog->OK_Button->click();
        return dialog->result();
    });
    form->annotationMenus->mnuRubberStampTextNew->trigger();
    // An empty queue proves that the dialog was opened; otherwise the checks made inside the
    // answer would be skipped unnoticed.
    EXPECT_TRUE(modalAnswers.empty());
    EXPECT_EQ(shown, QStringLiteral("Seen <dd/mm/yyyy>")) << "the stored token shows as its placeholder";
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.requests().first().prompt, QStringLiteral("Stamp Text must not be blank!"));
    EXPECT_EQ(boxes.requests().first().title, QStringLiteral("Stamp Text is Blank"));
    EXPECT_EQ(boxes.requests().first().style, MsgBoxStyle::Exclamation);
    // The blanks in front of "Sent" are trimmed and the two inserted placeholders are stored as
    // tokens, so the date and time are filled in when the stamp is used.
    EXPECT_EQ(user.StampToolRecentText(0), QStringLiteral("Sent %d% at %t%"));
    // The older entry moves down one place and keeps its capital token; showing it in the dialog
    // did not rewrite it.
    EXPECT_EQ(user.StampToolRecentText(1), QStringLiteral("Seen %D%"));
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kStamp);
    EXPECT_FALSE(form->notNotate->stampText().contains(u'%'));

    // Cancel takes no text.
    form->annotationMenus->mnuRubberStampTextNew->trigger();
    // No answer is queued for this second dialog, so it is cancelled, and the list must be
    // unchanged.
    EXPECT_EQ(user.StampToolRecentText(0), QStringLiteral("Sent %d% at %t%"));
}

// ---- Right click on the palette ----------------------------------------------------------

TEST_F(AnnotationPaletteTest, RightClickPopsUpTheToolsMenu)
{
    form->resize(1000, 760);
    form->show();
    // The window must really be on screen, because mouse events are sent to a button's widget and
    // the visibility of popup menus is checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    const auto rightClick = [this](const QString& key) {
        // The right click has to go to the widget the toolbar made for the action, as a QAction
        // itself takes no mouse events.
        QWidget* widget = form->tbrToolbar1->widgetForAction(button(key));
        EXPECT_NE(widget, nullptr);
        if (!widget) return;
        QTest::mouseClick(widget, Qt::RightButton, {}, widget->rect().center());
    };
    // Disabled buttons pop up nothing.
    rightClick(QStringLiteral("Rectangle"));
    EXPECT_FALSE(form->annotationMenus->mnuRectangle->isVisible());
    openPalette();
    rightClick(QStringLiteral("Rectangle"));
    EXPECT_TRUE(form->annotationMenus->mnuRectangle->isVisible());
    // The popup is closed again so that the loop below starts with no menu visible.
    form->annotationMenus->mnuRectangle->hide();
    for (const QString& key :
         {QStringLiteral("Select"), QStringLiteral("Picture"), QStringLiteral("Layers")}) {
        rightClick(key);
        // Looks through every menu of the window and not just the palette's, so that a click which
        // opens some other menu fails too.
        for (QMenu* menu : form->findChildren<QMenu*>())
            EXPECT_FALSE(menu->isVisible()) << key.toStdString() << " " << menu->objectName().toStdString();
    }
}

// ---- The control's events ----------------------------------------------------------------

TEST_F(AnnotationPaletteTest, NewItemsAreWidenedExceptRectangles)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    click(QStringLiteral("Text"));
    // Loading and opening the palette are over, so the flags are cleared here and what is set
    // afterwards comes from the added item.
    form->doc.mbChanged = false;
    form->doc.mbDocumentModified = false;
    auto* annotatePanel = form->findChild<QLabel*>(QStringLiteral("staStatus_Annotate"));
    ASSERT_NE(annotatePanel, nullptr);
    EXPECT_TRUE(annotatePanel->pixmap().isNull());

    // Right and bottom of an annotation are left plus width and top plus height, so this item
    // starts as 100, 100, 300, 150. As a new item its right edge goes to 320, and its bottom down
    // by 1 %, 1.5 rounded to 2, to 152.
    const int32_t text = addItem(Annotation::withBounds(AnnotationKind::Text, QRect(100, 100, 200, 50)));
    const Annotation* item = form->notNotate->model().item(text);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(QList<int>({item->left(), item->top(), item->right(), item->bottom()}),
              QList<int>({100, 100, 320, 152}));
    // Choosing Text set this flag, and the placed text clears it. The rectangle below leaves it
    // set.
    EXPECT_FALSE(form->mbAwaitingSelect);
    EXPECT_TRUE(form->mbAnnotationsPending);
    EXPECT_TRUE(form->doc.mbChanged);
    EXPECT_TRUE(form->doc.mbDocumentModified);
    EXPECT_FALSE(annotatePanel->pixmap().isNull());

    // Both flags are put to the opposite of what the text item left, to tell apart what the
    // rectangle sets (pending annotations) and what it leaves alone (the waiting flag).
    form->mbAnnotationsPending = false;
    form->mbAwaitingSelect = true;
    const int32_t box = addItem(Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 20, 100, 50)));
    EXPECT_EQ(form->notNotate->model().item(box)->bounds(), QRect(10, 20, 100, 50));
    EXPECT_TRUE(form->mbAnnotationsPending);
    EXPECT_TRUE(form->mbAwaitingSelect);

    // Removing the last items empties the panel's picture.
    ASSERT_TRUE(form->notNotate->model().removeItem(text));
    // Both items are taken from the model first and one event follows, so the picture has to
    // depend on what is left in the model and not on the id in the event.
    ASSERT_TRUE(form->notNotate->model().removeItem(box));
    Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemRemoved, box);
    EXPECT_TRUE(annotatePanel->pixmap().isNull());
}

TEST_F(AnnotationPaletteTest, TheIndexZonesOutlineIsNoMarkButEveryItemDrawnBesideItIs)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    form->doc.mbChanged = false;
    form->doc.mbDocumentModified = false;
    // The outline the index panel shows round a field's zone, moved and sized by the operator.
    form->showZoneOutline(QRect(40, 40, 300, 80));
    QRect outline;
    // Makes sure that an outline exists, so that the id read next belongs to a real item on the
    // layer.
    ASSERT_TRUE(form->zoneOutline(outline));
    const int32_t zone = form->CurrentZoneAnnotationID;
    // Both kinds of event are sent for the outline, a moved item and a changed attribute. Each
    // must be recognised by the outline's id and must leave the page unmarked.
    Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemChanged, zone);
    Q_EMIT form->notNotate->itemChanged(form->notNotate->model().currentLayerId(), zone,
                                        AnnotationTools::kAttributePenWidth);
    EXPECT_FALSE(form->doc.mbChanged) << "the zone's outline never goes with the page";
    EXPECT_FALSE(form->doc.mbDocumentModified);
    // A mark drawn while the outline is shown is a mark like any other.
    const int32_t id = addItem(Annotation::withBounds(AnnotationKind::Text, QRect(100, 100, 200, 50)));
    EXPECT_TRUE(form->doc.mbChanged);
    EXPECT_TRUE(form->doc.mbDocumentModified);
    EXPECT_EQ(form->notNotate->model().item(id)->bounds(), QRect(100, 100, 220, 52)) << "widened as a new item";
}

TEST_F(AnnotationPaletteTest, PenWidthChosenOnAnItemGoesByTens)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    AnnotationModel& model = form->notNotate->model();
    // Rectangle, Line and Highlight widths are multiplied by ten above one, so 3 becomes 30 and 1
    // stays 1. An ellipse keeps the number chosen. A highlight item is scaled here, although the
    // stored width of the Highlight tool is not.
    const struct
    {
        AnnotationKind kind;
        int chosen, width;
    } cases[] = {{AnnotationKind::Rectangle, 3, 30},
                 {AnnotationKind::Line, 1, 1},
                 {AnnotationKind::Highlight, 2, 20},
                 {AnnotationKind::Ellipse, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(AnnotationKinds::name(c.kind).toStdString());
        // Point kinds such as a line are built from points, the others from a rectangle.
        Annotation a = AnnotationKinds::isPointKind(c.kind)
                           ? Annotation::withPoints(c.kind, {QPoint(10, 10), QPoint(50, 60)})
                           : Annotation::withBounds(c.kind, QRect(10, 10, 40, 40));
        // The item already carries the number chosen when the event arrives; the handler then
        // replaces it with the scaled width.
        a.style().penWidth = c.chosen;
        const int32_t id = model.append(a);
        form->doc.mbChanged = false;
        Q_EMIT form->notNotate->itemChanged(model.currentLayerId(), id, AnnotationTools::kAttributePenWidth);
        EXPECT_EQ(model.item(id)->style().penWidth, c.width);
        EXPECT_TRUE(form->doc.mbChanged);
        // The handler must leave the flag off, otherwise later events of the operator would be
        // ignored, as the last part of this test shows.
        EXPECT_FALSE(form->mbSuppressEvents);
    }
    // While the program itself changes an item, the event does nothing.
    const int32_t id = model.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(0, 0, 9, 9)));
    model.item(id)->style().penWidth = 3;
    form->doc.mbChanged = false;
    form->mbSuppressEvents = true;
    Q_EMIT form->notNotate->itemChanged(model.currentLayerId(), id, AnnotationTools::kAttributePenWidth);
    EXPECT_EQ(model.item(id)->style().penWidth, 3);
    EXPECT_FALSE(form->doc.mbChanged);
}

TEST_F(AnnotationPaletteTest, TheControlsToolMenuChoicesAreStored)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    UserSettings_Class& user = RequireUserSettings();
    // Sends the event of the control's own tool menu: tool, menu entry, a zero, the attribute and
    // its value.
    const auto toolMenu = [this](int32_t tool, int entry, int attribute, int value) {
        Q_EMIT form->notNotate->toolMenuSelect(tool, entry, 0, attribute, value);
    };
    toolMenu(AnnotationTools::kRectangle, 104, AnnotationTools::kAttributePenWidth, 4);
    EXPECT_EQ(user.RectangleToolPenSize(), 4);
    EXPECT_EQ(toolStyle(AnnotationTools::kRectangle).penWidth, 4)
        << "values are stored as the control gives them";
    // The ellipse has settings of its own but no palette button, so the control's menu is tested
    // for it here.
    toolMenu(AnnotationTools::kEllipse, 403, AnnotationTools::kAttributeBackStyle, 1);
    EXPECT_EQ(user.EllipseToolBackStyle(), 1);
    toolMenu(AnnotationTools::kText, 402, AnnotationTools::kAttributeBackStyle, 3);
    EXPECT_EQ(user.TextToolBackStyle(), 3);
    toolMenu(AnnotationTools::kLine, 303, AnnotationTools::kAttributePenStyle, 5002);
    EXPECT_EQ(user.LineToolPenStyle(), 5002);
    EXPECT_EQ(toolStyle(AnnotationTools::kLine).penStyle, Qt::DotLine);

    // A colour the control chose is read back from the tool.
    AnnotationStyle stamp = form->notNotate->toolStyle(AnnotationTools::kStamp);
    stamp.textColour = QColor(0, 255, 0);
    // The tool's style has to be set before the event, because the event carries zeros for a
    // colour and the program reads the colour from the tool.
    form->notNotate->setToolStyle(AnnotationTools::kStamp, stamp);
    toolMenu(AnnotationTools::kStamp, 3, 0, 0);
    EXPECT_EQ(user.StampToolTextColour(), 65280);
    // A font the control chose (its dialog shows points) is stored at four times its size.
    stamp.font.pointSize = 10;
    form->notNotate->setToolStyle(AnnotationTools::kStamp, stamp);
    toolMenu(AnnotationTools::kStamp, 6, 0, 10);
    // 10 points are stored as 10 * 4 = 40, the same rule the palette's font dialog follows.
    EXPECT_EQ(user.StampToolFontSize(), 40);

    // Closed palette: nothing is stored.
    tools()->trigger();
    // The event is complete and would store 7 with the palette open, so the unchanged 4 below
    // shows that it was ignored.
    toolMenu(AnnotationTools::kRectangle, 107, AnnotationTools::kAttributePenWidth, 7);
    EXPECT_EQ(user.RectangleToolPenSize(), 4);
}

// ---- "Using Line" ---------------------------------------------------------------------------

TEST_F(AnnotationPaletteTest, UsingLineTurnsThePageByTheDrawnLine)
{
    // Both lines run 1000 pixels across and 20 up or down, and the arc tangent of 20 / 1000 is
    // 1.1458 degrees. The y axis points down, so a line that rises to the right has the smaller
    // second y and gives a negative angle.
    const struct
    {
        QPoint first, second;
        double angle;
    } cases[] = {
        {QPoint(50, 320), QPoint(1050, 300), -1.1458}, // rises to the right
        {QPoint(50, 300), QPoint(1050, 320), 1.1458},  // falls to the right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // Each case starts from a freshly loaded page, since the case before it has turned the
        // last one.
        ASSERT_NO_FATAL_FAILURE(loadPages({pageEditTextPage(1200, 800)}));
        const PixImage before = form->picImageControl.image();
        PixImage expected = before;
        // The expected page is turned directly by the angle given with four decimals. The angle
        // calculated from the drawn line must lead to the same pixels.
        ASSERT_TRUE(ImageOps::rotate(expected, c.angle));
        // The recorder keeps the messages of the earlier case, so new ones are counted from here.
        const qsizetype asked = boxes.requests().size();

        form->menus->mnuRotate[4]->trigger();
        ASSERT_EQ(boxes.requests().size(), asked + 1);
        EXPECT_EQ(boxes.requests().last().prompt,
                  QStringLiteral("Draw a reference line on the image from left to right that should be made "
                                 "horizontal"));
        EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Information);
        ASSERT_TRUE(form->mbAwaitingRotateLine);
        // The palette is not opened in this test: "Using Line" chooses the line tool by itself.
        EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kLine);

        addItem(Annotation::withPoints(AnnotationKind::Line, {c.first, c.second}));
        EXPECT_TRUE(pageEditSame(form->picImageControl.image(), expected));
        EXPECT_FALSE(form->mbAwaitingRotateLine);
        // The reference line is a means to an end and must not stay on the page as an annotation.
        EXPECT_EQ(form->notNotate->model().annotationCount(), 0) << "the line is removed";
        EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);
        EXPECT_TRUE(form->doc.mbChanged);
    }
}

TEST_F(AnnotationPaletteTest, UsingLineWithAHorizontalLineLeavesThePage)
{
    ASSERT_NO_FATAL_FAILURE(loadPages({pageEditTextPage(1200, 800)}));
    const PixImage before = form->picImageControl.image();
    form->menus->mnuRotate[4]->trigger();
    // Both ends have the same y, so the angle is 0. The page stays as it is, and the waiting state
    // ends as well; otherwise the next line drawn would be taken for a reference line.
    addItem(Annotation::withPoints(AnnotationKind::Line, {QPoint(50, 300), QPoint(1050, 300)}));
    EXPECT_EQ(boxes.prompts().last(),
              QStringLiteral("Skipping rotation. 0 degrees rotation was calculated using the drawn line. Try "
                             "drawing a longer line if you think this is incorrect."));
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Information);
    EXPECT_TRUE(pageEditSame(form->picImageControl.image(), before));
    EXPECT_FALSE(form->mbAwaitingRotateLine);
}

// ---- Batch scanning -------------------------------------------------------------------------

class BatchScanningPaletteTest : public AnnotationPaletteTest
{
protected:
    // Assigning the key here is early enough, because the inherited SetUp reads it after
    // construction.
    BatchScanningPaletteTest() { jobKeys = "UseBatchScanning=True"; }
};

// A tool on a page outside the document being profiled is refused, and every refusal says
// why and how pages come into the document.
TEST_F(BatchScanningPaletteTest, AToolOnAnUnselectedPageIsRefusedSayingHowToSelectIt)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(3));
    openPalette();
    const QString warning = QStringLiteral(
        "Warning: In Batch Scanning mode, annotations can only be added to \r\nimages selected in the "
        "current document (i.e. those highlighted with yellow borders!)");
    // Counts the refusals by their common beginning. The text behind it differs with the job's
    // settings, so the whole message is not compared.
    const auto warnings = [&] {
        qsizetype n = 0;
        for (const QString& prompt : boxes.prompts())
            n += prompt.startsWith(warning);
        return n;
    };
    // The selection is replaced by one that holds page 1 alone, which puts pages 2 and 3 outside
    // the current document.
    Pages_Code::SetSelectedPages(Collection());
    Pages_Code::SelectedPages().Add(1, QStringLiteral("1"));
    click(QStringLiteral("Rectangle"));
    ASSERT_EQ(form->notNotate->tool(), AnnotationTools::kRectangle) << "page 1 is selected";

    // The thumbnail of page 2: the tool chosen again there is refused, with the warning and
    // how the next pages come up.
    form->picThumb_Click(1);
    ASSERT_EQ(form->doc.mnViewedPage, 2);
    ASSERT_EQ(warnings(), 1);
    EXPECT_TRUE(boxes.prompts().last().contains(QStringLiteral("Profile it (F4)")))
        << boxes.prompts().last().toStdString();
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Exclamation);
    // The page change applies the tool in use again. The refusal then falls back to the pointer,
    // so that nothing can be drawn on the page.
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);

    // Every further click of a tool is refused with the same reason.
    click(QStringLiteral("Line"));
    EXPECT_EQ(warnings(), 2);
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);
    EXPECT_FALSE(button(QStringLiteral("Line"))->isChecked());
    click(QStringLiteral("Line"));
    EXPECT_EQ(warnings(), 3);
    form->picThumb_Click(2);
    // Going to page 3 tries the last tool once more, although the pointer is in use by now, and so
    // one more warning appears.
    EXPECT_EQ(warnings(), 4);

    // Back on the selected page the last tool is chosen again.
    form->picThumb_Click(0);
    EXPECT_EQ(warnings(), 4);
    // Rectangle comes back and not Line, because a refused click does not count as the last tool
    // chosen.
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kRectangle);

    // Where thumbnails select pages (a fixed page count), the refusal says how.
    useJob("UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=1");
    // The job now has a fixed page count, so the same refusal on page 2 ends with different
    // advice.
    form->picThumb_Click(1);
    click(QStringLiteral("Line"));
    EXPECT_TRUE(boxes.prompts().last().contains(QStringLiteral("Ctrl+click a thumbnail")))
        << boxes.prompts().last().toStdString();
}

// ---- The main toolbar and the page popup ------------------------------------------------------

TEST_F(AnnotationPaletteTest, AMainToolbarCommandPutsTheSelectToolBack)
{
    // Two pages, so that "NextPage" has a page to go to.
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    openPalette();
    click(QStringLiteral("Freehand"));
    ASSERT_EQ(form->notNotate->tool(), AnnotationTools::kFreehand);
    form->menus->button(QStringLiteral("NextPage"))->trigger();
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);
    EXPECT_EQ(form->mcCurrentTool, QStringLiteral("Select"));
    EXPECT_TRUE(button(QStringLiteral("Select"))->isChecked());
    EXPECT_FALSE(button(QStringLiteral("Freehand"))->isChecked());
}

TEST_F(AnnotationPaletteTest, PasteAnnotationPutsTheCopiedItemOnTheLayer)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    AnnotationModel& model = form->notNotate->model();
    // Appended without the control's event and followed by a cleared flag, so the change checked
    // at the end comes from the paste.
    const int32_t id = model.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 10, 50, 50)));
    ASSERT_TRUE(model.currentLayer()->select(id));
    ASSERT_TRUE(form->notNotate->copySelected());
    form->doc.mbChanged = false;
    // Enabled by hand, because trigger() on a disabled item would do nothing.
    form->menus->mnuPasteAnnotation->setEnabled(true);
    form->menus->mnuPasteAnnotation->trigger();
    EXPECT_EQ(model.annotationCount(), 2);
    EXPECT_TRUE(form->doc.mbChanged);
    EXPECT_TRUE(boxes.prompts().isEmpty());
}

// A pasted annotation is written back with its page, also when the palette was closed
// after the copy.
TEST_F(AnnotationPaletteTest, APastedAnnotationStaysWithItsPage)
{
    // Both cases run in the same window: first with the palette open, then with it closed between
    // copy and paste.
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "palette closed before the paste" : "palette open");
        loadBilevel(QStringLiteral("doc.tif"), seeds(2));
        openPalette();
        ASSERT_FALSE(HasFatalFailure());
        AnnotationModel& model = form->notNotate->model();
        const int32_t id = addItem(Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 10, 50, 50)));
        ASSERT_TRUE(model.currentLayer()->select(id));
        ASSERT_TRUE(form->notNotate->copySelected());
        // The drawn item is saved before the paste, so the page counts as unchanged. The paste
        // must mark it as changed by itself, or the pasted item would be lost on leaving the page.
        ASSERT_TRUE(form->SaveAnyChanges()); // the drawn item is in the document
        ASSERT_FALSE(form->doc.mbChanged);
        if (closeFirst) {
            tools()->trigger();
            ASSERT_FALSE(tools()->isChecked());
        }
        form->menus->mnuPasteAnnotation->setEnabled(true);
        form->menus->mnuPasteAnnotation->trigger();
        ASSERT_EQ(model.annotationCount(), 2);
        // Leaving page 1 writes its annotations back and returning reads them again, so the 2
        // below is what was kept and not what is still in memory.
        form->JumpToPage(2, false);
        form->JumpToPage(1, false);
        EXPECT_EQ(form->notNotate->model().annotationCount(), 2);
        // openPalette() expects a closed palette, so it is closed here for the next round.
        if (tools()->isChecked()) tools()->trigger();
    }
}

TEST_F(AnnotationPaletteTest, PictureIsPlacedAtOneHundredAndTheSelectToolChosen)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    const QString picture = tmp.file(QStringLiteral("picture.tif"));
    ASSERT_TRUE(ImageFiles::writePage(picture, TestPages::page(TestPages::canvas(300, 200), 1, 200), {}, {}));
    // The file dialog is answered by selecting the file and reporting Accepted. The answer runs
    // inside the click on "Picture" below.
    modalAnswers.push_back([&](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Insert Picture"));
        dialog->selectFile(picture);
        return int(QDialog::Accepted);
    });
    click(QStringLiteral("Picture"));
    AnnotationModel& model = form->notNotate->model();
    ASSERT_EQ(model.annotationCount(), 1);
    const Annotation& placed = model.currentLayer()->items().first();
    EXPECT_EQ(placed.kind(), AnnotationKind::Image);
    // The top left corner is at 100, 100 and the picture measures 300 by 200 pixels, so the edges
    // are 400 and 300.
    EXPECT_EQ(QList<int>({placed.left(), placed.top(), placed.right(), placed.bottom()}),
              QList<int>({100, 100, 400, 300}));
    EXPECT_EQ(placed.style().backStyle, BackStyle::Transparent);
    EXPECT_EQ(form->mcCurrentTool, QStringLiteral("Select"));
    EXPECT_FALSE(button(QStringLiteral("Picture"))->isChecked());

    // Cancelled: nothing added, back to Select all the same.
    click(QStringLiteral("Picture"));
    // No answer is queued for the second click, so its file dialog is cancelled.
    EXPECT_EQ(model.annotationCount(), 1);
    EXPECT_EQ(form->mcCurrentTool, QStringLiteral("Select"));
}

// A placed picture is a change of its page like a drawn item: it is still there after the
// operator goes to another page and back, and in the saved file.
TEST_F(AnnotationPaletteTest, APlacedPictureStaysWithItsPage)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    openPalette();
    ASSERT_FALSE(HasFatalFailure());
    const QString picture = tmp.file(QStringLiteral("picture.tif"));
    ASSERT_TRUE(ImageFiles::writePage(picture, TestPages::page(TestPages::canvas(120, 80), 1, 200), {}, {}));
    modalAnswers.push_back([&](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog) return int(QDialog::Rejected);
        dialog->selectFile(picture);
        return int(QDialog::Accepted);
    });
    // Cleared before the click, so that the flag checked below is set by the placed picture.
    form->doc.mbChanged = false;
    click(QStringLiteral("Picture"));
    ASSERT_EQ(form->notNotate->model().annotationCount(), 1);
    EXPECT_TRUE(form->doc.mbChanged);

    form->JumpToPage(2, false);
    // Page 2 has no annotations of its own, which shows that the picture belongs to its page and
    // not to the view.
    EXPECT_EQ(form->notNotate->model().annotationCount(), 0);
    form->JumpToPage(1, false);
    ASSERT_EQ(form->notNotate->model().annotationCount(), 1);
    const Annotation& kept = form->notNotate->model().currentLayer()->items().first();
    EXPECT_EQ(kept.kind(), AnnotationKind::Image);
    EXPECT_EQ(kept.bounds(), QRect(100, 100, 120, 80));
    // Kind and bounds alone would not show whether the pixels were kept with the page, so the
    // image itself is checked too.
    EXPECT_FALSE(kept.image().isNull());
}

// A picture larger than the page's annotations can keep is refused with a message: placed,
// it would make every annotation of the page unreadable once the page is written back.
TEST_F(AnnotationPaletteTest, APictureTooLargeToKeepIsRefused)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    openPalette();
    ASSERT_FALSE(HasFatalFailure());
    // This rectangle stands for the annotations already on the page, which must survive the
    // refused picture.
    addItem(Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 10, 50, 50)));
    const QString picture = tmp.file(QStringLiteral("wide.tif"));
    // One pixel wider than the limit and just 8 high, so a single side over the limit must be
    // enough for a refusal.
    ASSERT_TRUE(ImageFiles::writePage(
        picture, PixImage::blank(AnnotationStore::kMaxImageSide + 1, 8, 1, Qt::white), {}, {}));
    modalAnswers.push_back([&](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog) return int(QDialog::Rejected);
        dialog->selectFile(picture);
        return int(QDialog::Accepted);
    });
    const qsizetype shown = boxes.prompts().size();
    click(QStringLiteral("Picture"));
    ASSERT_EQ(boxes.prompts().size(), shown + 1);
    EXPECT_TRUE(boxes.prompts().last().contains(picture)) << boxes.prompts().last().toStdString();
    // The rectangle alone: the refused picture was not added.
    EXPECT_EQ(form->notNotate->model().annotationCount(), 1);
    EXPECT_EQ(form->mcCurrentTool, QStringLiteral("Select"));

    // The page's own annotation is written back and read again.
    form->JumpToPage(2, false);
    form->JumpToPage(1, false);
    EXPECT_EQ(form->notNotate->model().annotationCount(), 1);
}

// ---- Markup tools during profiling ----------------------------------------------------------

class MarkupToolsPaletteTest : public AnnotationPaletteTest
{
protected:
    // Two job keys in one text, separated by a line break as in the job file.
    MarkupToolsPaletteTest() { jobKeys = "UseBatchScanning=False\r\nEnableMarkupToolsDuringProfiling=True"; }
};

TEST_F(MarkupToolsPaletteTest, UndoAllReloadsWithThePaletteOpen)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    // The undo file is made before the command runs, as "Undo All" goes back to it.
    Globals_Code::CreateUndoFile();
    // Set by hand to show that the command ends with the flag cleared.
    form->doc.IsBusy = true;
    form->mnuUndoAll_Click();
    // Nothing in this test presses "Tools"; under this job the reload opens the palette itself.
    EXPECT_TRUE(tools()->isChecked());
    EXPECT_TRUE(button(QStringLiteral("Select"))->isEnabled());
    EXPECT_FALSE(form->doc.IsBusy);
}

// ---- Drawing with the mouse on the page view ---------------------------------------------

class PaletteDrawingTest : public AnnotationPaletteTest
{
protected:
    // Goes further than the parent fixture: the window is shown and active, a page is loaded at
    // 100 % in the top left corner and the palette is open. The order matters, because page
    // positions can be turned into window positions only once the view has its final size, zoom
    // and scroll position.
    void SetUp() override
    {
        AnnotationPaletteTest::SetUp();
        if (HasFatalFailure()) return;
        form->resize(1000, 760);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        // The window must be active for the keyboard focus, which the typed text needs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_NO_FATAL_FAILURE(loadPages({pageEditTextPage(1200, 800)}));
        // At 100 % one page pixel is one pixel of the view, so the dragged positions can be
        // compared exactly.
        form->mnuZoomPercentage_Click(3); // 100 %
        form->picImage->setScrollPosition(QPoint(0, 0));
        // Lets pending layout and scroll events run before positions are calculated from the view.
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(openPalette());
    }
    // Window position of a page pixel.
    QPoint inWindow(const QPointF& pagePos) const
    {
        // fromPage() gives a position in the view's viewport. The mouse events are sent to the
        // whole window, so the position is mapped on to the form.
        return form->picImage->viewport()->mapTo(form.get(), form->notNotate->fromPage(pagePos));
    }
    // Sends the events to the native window, so Qt finds the widget under the pointer as it does
    // for a real mouse. The stop halfway gives the control a move while the button is down, before
    // the end point is reached.
    void drag(const QPointF& from, const QPointF& to)
    {
        QWindow* window = form->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
        QTest::mouseMove(window, inWindow((from + to) / 2));
        QTest::mouseMove(window, inWindow(to));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to));
    }
    QList<Annotation> items() const { return form->notNotate->model().currentLayer()->items(); }
    // An annotation's right and bottom are left plus width and top plus height; QRect::right() and
    // bottom() would give one less.
    static QList<int> edges(const Annotation& a) { return {a.left(), a.top(), a.right(), a.bottom()}; }
};

// A click with the stamp tool before any stamp text exists places nothing and says where the
// text is made; with a text the same click places the stamp.
TEST_F(PaletteDrawingTest, AStampWithoutTextSaysWhereToMakeIt)
{
    form->SetFormattedAnnotationStamp(QString(), false);
    click(QStringLiteral("RubberStamp"));
    ASSERT_EQ(form->notNotate->tool(), AnnotationTools::kStamp);
    // Emptied once more on the control itself, so the click below meets a tool without text
    // whatever choosing the tool has set.
    form->notNotate->setStampText(QString());
    const qsizetype before = boxes.requests().size();
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, inWindow(QPointF(200, 200)));
    // Nothing may be placed, not even a stamp without text, and exactly one message must say why.
    EXPECT_TRUE(items().isEmpty());
    ASSERT_EQ(boxes.requests().size(), before + 1);
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("The rubber stamp has no text yet. Right-click the page with the stamp tool and "
                             "choose \"New Stamp Text...\", then click where the stamp goes."));

    form->notNotate->setStampText(QStringLiteral("APPROVED"));
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, inWindow(QPointF(200, 200)));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().first().text(), QStringLiteral("APPROVED"));
}

// Each tool draws where the operator dragged, with its stored look; the window then makes
// every new item but a rectangle a little larger (its bottom 1 % lower, rounded halves to
// even: 250 gives 252, 450 gives 454).
TEST_F(PaletteDrawingTest, EachToolDrawsAtTheDraggedPixels)
{
    // Set before the click, because choosing the tool is what hands the stored colour to the
    // control. 255 is red in the stored form.
    RequireUserSettings().setRectangleToolFillColour(255);
    click(QStringLiteral("Rectangle"));
    drag(QPointF(100, 100), QPointF(300, 150));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().last().kind(), AnnotationKind::Rectangle);
    // The rectangle keeps exactly the dragged edges, while the highlight and the text below come
    // out larger.
    EXPECT_EQ(edges(items().last()), QList<int>({100, 100, 300, 150}));
    EXPECT_EQ(items().last().style().fillColour, QColor(255, 0, 0));
    EXPECT_TRUE(form->doc.mbChanged);

    click(QStringLiteral("Highlight"));
    drag(QPointF(400, 200), QPointF(600, 250));
    ASSERT_EQ(items().size(), 2);
    EXPECT_EQ(items().last().kind(), AnnotationKind::Highlight);
    EXPECT_EQ(edges(items().last()), QList<int>({400, 200, 620, 252}));
    // The stored highlight width 40 is used as it is; multiplied by ten like the other pens it
    // would be 400.
    EXPECT_EQ(items().last().style().penWidth, 40);

    click(QStringLiteral("Text"));
    drag(QPointF(100, 400), QPointF(300, 450));
    ASSERT_TRUE(form->notNotate->isEditingText());
    // The keys go to the widget with the focus, which is the open text editor.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Noted"));
    click(QStringLiteral("Select")); // another tool ends the typing
    // The text counts as an item only once the typing has ended, so the count is checked after the
    // tool change.
    ASSERT_EQ(items().size(), 3);
    EXPECT_EQ(items().last().kind(), AnnotationKind::Text);
    EXPECT_EQ(items().last().text(), QStringLiteral("Noted"));
    EXPECT_EQ(edges(items().last()), QList<int>({100, 400, 320, 454}));
    EXPECT_FALSE(form->mbAwaitingSelect);

    form->SetFormattedAnnotationStamp(QStringLiteral("PAID"), true);
    ASSERT_EQ(form->notNotate->tool(), AnnotationTools::kStamp);
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, inWindow(QPointF(700, 500)));
    ASSERT_EQ(items().size(), 4);
    EXPECT_EQ(items().last().kind(), AnnotationKind::Stamp);
    EXPECT_EQ(items().last().text(), QStringLiteral("PAID"));
    // Only the corner at the click is checked, since the size of a stamp depends on the font.
    EXPECT_EQ(items().last().left(), 700);
    EXPECT_EQ(items().last().top(), 500);
    EXPECT_TRUE(form->mbAnnotationsPending);
}

// "Using Line" drawn with the mouse on the page view while the palette is closed.
TEST_F(PaletteDrawingTest, UsingLineDrawnWithTheMouseTurnsThePage)
{
    // SetUp opened the palette, so this press closes it.
    tools()->trigger(); // the palette closed
    ASSERT_FALSE(button(QStringLiteral("Select"))->isEnabled());
    PixImage expected = form->picImageControl.image();
    // The drag runs 1000 pixels to the right and 20 up, which gives the same -1.1458 degrees as in
    // the test with the event.
    ASSERT_TRUE(ImageOps::rotate(expected, -1.1458));
    form->menus->mnuRotate[4]->trigger();
    // The mouse has to reach the annotation control although the palette is closed, as "Using
    // Line" makes the page ready for drawing by itself.
    drag(QPointF(100, 320), QPointF(1100, 300));
    EXPECT_TRUE(pageEditSame(form->picImageControl.image(), expected));
    EXPECT_FALSE(form->mbAwaitingRotateLine);
    EXPECT_EQ(form->notNotate->model().annotationCount(), 0);
}

TEST_F(AnnotationPaletteTest, AnItemOnALaterLayerEndsDrawingOnThatLayer)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    AnnotationModel& model = form->notNotate->model();
    const int32_t first = model.currentLayerId();
    click(QStringLiteral("Rectangle"));
    addItem(Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 10, 50, 50)));
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kRectangle) << "the first layer stays in use";
    EXPECT_TRUE(model.layer(first)->active());

    // The new layer becomes the current one, so the next item goes there and not on the first
    // layer.
    const int32_t second = model.createLayer(QStringLiteral("second"));
    // Hidden on purpose, so that the visibility checked at the end is an effect of the added item.
    model.layer(second)->setVisible(false);
    addItem(Annotation::withBounds(AnnotationKind::Rectangle, QRect(70, 10, 50, 50)));
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);
    EXPECT_FALSE(model.layer(second)->active());
    EXPECT_TRUE(model.layer(second)->visible()) << "a hidden layer is shown";
}

TEST_F(AnnotationPaletteTest, WhileLayersLoadAnAddedItemOnlyShowsTheIcon)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    form->doc.mbChanged = false;
    // Stands for the time in which the program puts stored annotations on the page. Items added
    // then are not the operator's work, so they must neither mark the page as changed nor be
    // widened a second time.
    form->mbLoadingAnnotations = true;
    // Hidden so that the test can see the event show the layer again even while loading.
    form->notNotate->model().currentLayer()->setVisible(false);
    const int32_t id = addItem(Annotation::withBounds(AnnotationKind::Text, QRect(100, 100, 200, 50)));
    form->mbLoadingAnnotations = false;
    EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("staStatus_Annotate"))->pixmap().isNull());
    EXPECT_TRUE(form->notNotate->model().currentLayer()->visible());
    EXPECT_FALSE(form->doc.mbChanged);
    EXPECT_EQ(form->notNotate->model().item(id)->bounds(), QRect(100, 100, 200, 50)) << "not widened";
}

TEST_F(AnnotationPaletteTest, ReleasingTheButtonsOfAClosedPaletteNeedsForce)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    // Set directly, because a click on a disabled button would have no effect. setChecked() does
    // not emit triggered(), so the button's command is not run through that signal.
    button(QStringLiteral("Layers"))->setChecked(true);
    form->DisableAndUnpressToolbarButtons(false);
    EXPECT_TRUE(button(QStringLiteral("Layers"))->isChecked()) << "untouched";
    // With the palette closed, only the forced call releases the buttons; the call without force
    // before it changed nothing.
    form->DisableAndUnpressToolbarButtons(true);
    EXPECT_FALSE(button(QStringLiteral("Layers"))->isChecked());

    // "Picture" is disabled but stays as it is.
    openPalette();
    // Pressed without its command, so that no file dialog opens.
    button(QStringLiteral("Picture"))->setChecked(true);
    // The palette is open this time, so the call takes effect without force.
    form->DisableAndUnpressToolbarButtons(false);
    EXPECT_TRUE(button(QStringLiteral("Picture"))->isChecked());
    EXPECT_FALSE(button(QStringLiteral("Picture"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("Select"))->isEnabled());
}

TEST_F(AnnotationPaletteTest, BrandPressesItsButtonAndReleasesTheToolInUse)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    openPalette();
    // Line is pressed first, so that there is a button for Brand to release.
    click(QStringLiteral("Line"));
    click(QStringLiteral("Brand"));
    EXPECT_FALSE(button(QStringLiteral("Line"))->isChecked());
}
