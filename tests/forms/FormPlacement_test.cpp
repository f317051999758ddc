// Saved window positions: where a window is placed from its keys, which keys a save
// writes, and the centring rules.

#include "FormsTestSupport.h"
#include "forms/Debug_Form.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"
#include "foundation/Debug_Code.h"
#include "settings/RootSettings.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdlib>
#include <gtest/gtest.h>

using namespace Form_Code;

namespace {
// Checks how windows are placed and how their place is saved: first the conversion and decision
// helpers, then placing and saving through a settings file, and last centring over another window
// and finding windows by name. The file holds twips under a key followed by one of these suffixes,
// while widgets work in pixels, so most expected values pass through TwipsToPixels or
// PixelsToTwips. Tests of the FormPosition fixture either load keys, place a window and compare
// it, or move a window, save it and read the keys back. Most windows are never shown, as placing
// works on them beforehand.
const QString kSuffixes[] = {QStringLiteral("_Left"), QStringLiteral("_Top"), QStringLiteral("_State"),
                             QStringLiteral("_Width"), QStringLiteral("_Height")};

// A sizeable window of a known size.
struct SizeableWindow : QWidget
{
    SizeableWindow()
    {
        // This name serves as the settings key when a caller passes an empty one.
        setObjectName(QStringLiteral("Sizeable_Form"));
        resize(300, 200);
    }
};

// A window whose size is fixed.
struct FixedWindow : QWidget
{
    FixedWindow()
    {
        setObjectName(QStringLiteral("Fixed_Form"));
        // Sets the minimum and maximum to the same size, which is how the window comes to count as
        // not sizeable.
        setFixedSize(300, 200);
    }
};
} // namespace

TEST(TwipsConversion, OneMeasureBothWays)
{
    const double tpp = TwipsPerPixel();
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // An inch has 1440 twips, so at 96 dots an inch a pixel is 15 twips and 100 pixels are 1500.
    EXPECT_DOUBLE_EQ(tpp, 1440.0 / dpi);
    EXPECT_EQ(PixelsToTwips(100), std::lround(100 * tpp));
    // Pixels have to survive the way to twips and back, for example 640 to 9600 to 640 at 15 twips
    // a pixel. Otherwise a window would creep a little with every save and restore.
    for (int px : {0, 1, 17, 640, 2000})
        EXPECT_EQ(TwipsToPixels(PixelsToTwips(px)), px) << px;
}

TEST(ChooseFormPosition, UnsetOrBeyondTheOneScreenIsCentred)
{
    const struct
    {
        // All but screens are in twips, and -1 in saved means never set. With an extent of 12000,
        // a saved 30000 falls back to the centred 4000 on one screen but stays 30000 on two. A
        // negative centred value, as for a window larger than the screen, becomes 0.
        int32_t saved, centred, extent, screens, expected;
    } cases[] = {
        {-1, 4000, 12000, 1, 4000},     // never saved
        {-1, -600, 12000, 1, 0},        // centred, but not above or left of the screen
        {-1, 4000, 12000, 2, 4000},     // never saved, several screens
        {30000, 4000, 12000, 1, 4000},  // beyond the only screen
        {30000, 4000, 12000, 2, 30000}, // on the second screen
        {12000, 4000, 12000, 1, 12000}, // at the edge is not beyond it
        {1500, 4000, 12000, 1, 1500},   {-3000, 4000, 12000, 2, -3000}, // a screen left of the first
        {0, 4000, 12000, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFormPosition(c.saved, c.centred, c.extent, c.screens), c.expected)
            << c.saved << " " << c.screens;
}

TEST(SizeableWindow, FixedSizeAndLayoutConstraintAreNotSizeable)
{
    SizeableWindow sizeable;
    FixedWindow fixed;
    // Here the layout fixes the size; nothing sets a size on the dialog itself.
    QDialog constrained;
    (new QVBoxLayout(&constrained))->setSizeConstraint(QLayout::SetFixedSize);
    // Only the window flag marks this one as fixed, so the check has to look at flags as well as
    // sizes and layouts.
    QDialog hinted(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_TRUE(IsSizeableWindow(sizeable));
    EXPECT_FALSE(IsSizeableWindow(fixed));
    EXPECT_FALSE(IsSizeableWindow(constrained));
    EXPECT_FALSE(IsSizeableWindow(hinted));
}

class FormPosition : public PositionTest
{
protected:
    // Loads a fresh set of keys, written as file lines joined by CR LF. A test that changes one
    // value passes its complete set again.
    void useKeys(const QByteArray& keys) { useSettings(keys, QByteArray()); }
    // Halves the difference in twips and converts afterwards, so the rounding agrees with the code
    // under test. At 15 twips a pixel, a 300 pixel window on an 800 pixel screen gives (12000 -
    // 4500) / 2 = 3750 twips, or 250 pixels.
    QPoint centredOnScreen(const QWidget& w) const
    {
        const QRect s = screenRect();
        return {TwipsToPixels((PixelsToTwips(s.width()) - PixelsToTwips(w.width())) / 2),
                TwipsToPixels((PixelsToTwips(s.height()) - PixelsToTwips(w.height())) / 2)};
    }
};

TEST_F(FormPosition, FirstTimeWindowIsCentredWithItsDesignedSizeAndNoKeyIsCreated)
{
    // Kept to show at the end that placing a window leaves the settings file unchanged byte for
    // byte.
    const QByteArray before = TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg")));
    SizeableWindow w;
    FormControls_Code::PositionFormFromSettings(w, QStringLiteral("Fresh"), true);
    EXPECT_EQ(w.pos(), centredOnScreen(w));
    // Restoring the size was asked for, but with no saved size the designed one stays.
    EXPECT_EQ(w.size(), QSize(300, 200));
    EXPECT_FALSE(w.isMaximized());
    for (const QString& suffix : kSuffixes)
        EXPECT_FALSE(hasKey(QStringLiteral("Fresh") + suffix)) << suffix.toStdString();
    EXPECT_EQ(TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))), before);
}

TEST_F(FormPosition, WindowWithALayoutIsCentredWithTheSizeItWillShowWith)
{
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* label = new QLabel(QStringLiteral("text"), &w);
    // The dialog itself is given no size; this label alone decides how large the layout makes it.
    label->setFixedSize(400, 250);
    layout->addWidget(label);
    FormControls_Code::PositionFormFromSettings(w, QStringLiteral("Fresh"), false);
    // Placing has to settle the layout's size before the window is shown, as the centre is worked
    // out from it.
    const QSize designed = w.size();
    EXPECT_GE(designed.width(), 400);
    EXPECT_EQ(w.pos(), centredOnScreen(w));
    w.show();
    // If showing changed the size, the window would no longer sit in the centre.
    EXPECT_EQ(w.size(), designed);
}

TEST_F(FormPosition, LeftBeyondTheOnlyScreenIsCentredButKeptWithTwoScreens)
{
    useKeys("Far_Left=30000\r\nFar_Top=600\r\nFar_State=0");
    {
        SizeableWindow w;
        // The case needs a screen narrower than 30000 twips, which is 2000 pixels at 15 twips
        // each; on a wider one the saved place would be valid.
        ASSERT_GT(30000, PixelsToTwips(screenRect().width()));
        FormControls_Code::PositionFormFromSettings(w, QStringLiteral("Far"), false);
        // Each direction is judged on its own: the left edge is centred while the saved top is
        // kept.
        EXPECT_EQ(w.x(), centredOnScreen(w).x());
        EXPECT_EQ(w.y(), TwipsToPixels(600));
    }
    // The number of screens comes from this setting, so the case needs no second screen on the
    // test machine.
    useKeys("ScreenCount=2\r\nFar_Left=30000\r\nFar_Top=600\r\nFar_State=0");
    SizeableWindow w;
    FormControls_Code::PositionFormFromSettings(w, QStringLiteral("Far"), false);
    EXPECT_EQ(w.x(), TwipsToPixels(30000));
    EXPECT_EQ(w.y(), TwipsToPixels(600));
}

TEST_F(FormPosition, AWindowSavedNearTheEdgeOfTheOnlyScreenIsShownWhole)
{
    // Saved when the window was smaller: its far edges would now hang off the screen.
    const QRect s = screenRect();
    // With these values a window of 300 x 200 would hang 200 pixels off the right edge and 150 off
    // the bottom.
    const int32_t left = PixelsToTwips(s.width() - 100);
    const int32_t top = PixelsToTwips(s.height() - 50);
    useKeys(QStringLiteral("Edge_Left=%1\r\nEdge_Top=%2\r\nEdge_State=0").arg(left).arg(top).toUtf8());
    {
        SizeableWindow w;
        FormControls_Code::PositionFormFromSettings(w, QStringLiteral("Edge"), false);
        // Moved in just far enough that the frame's far edges touch the screen's, instead of being
        // centred.
        EXPECT_EQ(w.frameGeometry().right(), s.right());
        EXPECT_EQ(w.frameGeometry().bottom(), s.bottom());
    }
    {
        // A stored size smaller than the window's controls need: placed with the size it
        // will be shown with.
        QDialog grown;
        auto* label = new QLabel(QStringLiteral("text"), &grown);
        label->setMinimumSize(200, 300);
        (new QVBoxLayout(&grown))->addWidget(label);
        // Smaller than the label's minimum height of 300, so placing has to use the grown height;
        // with 100 the bottom would still end up off the screen.
        grown.resize(100, 100);
        FormControls_Code::PositionFormFromSettings(grown, QStringLiteral("Edge"), false);
        EXPECT_GE(grown.height(), 300);
        EXPECT_EQ(grown.frameGeometry().bottom(), s.bottom());
    }
    // With a second screen the place is kept: it may be on that screen.
    useKeys(QStringLiteral("ScreenCount=2\r\nEdge_Left=%1\r\nEdge_Top=%2\r\nEdge_State=0")
                .arg(left)
                .arg(top)
                .toUtf8());
    SizeableWindow w;
    FormControls_Code::PositionFormFromSettings(w, QStringLiteral("Edge"), false);
    // The same values that were moved in above are now used as they stand, although the window
    // passes the edge.
    EXPECT_EQ(w.pos(), QPoint(TwipsToPixels(left), TwipsToPixels(top)));
}

TEST_F(FormPosition, SavedSizeIsRestoredOnlyForASizeableNormalWindowWhenAsked)
{
    // At 15 twips a pixel the saved size is 400 x 300, clearly different from the designed 300 x
    // 200.
    const QByteArray keys =
        "Pos_Left=1500\r\nPos_Top=900\r\nPos_State=0\r\nPos_Width=6000\r\nPos_Height=4500";
    useKeys(keys);
    // The saved size applies only where the window is sizeable and the caller asks for it; the
    // position is restored in all three cases.
    const struct
    {
        bool fixed;
        bool restoreSize;
        QSize expected;
    } cases[] = {
        {false, true, {TwipsToPixels(6000), TwipsToPixels(4500)}},
        {false, false, {300, 200}},
        {true, true, {300, 200}},
    };
    for (const auto& c : cases) {
        // The cast gives both branches the common type QWidget*, and the pointer deletes the
        // window at the end of each pass.
        std::unique_ptr<QWidget> w(c.fixed ? static_cast<QWidget*>(new FixedWindow) : new SizeableWindow);
        FormControls_Code::PositionFormFromSettings(*w, QStringLiteral("Pos"), c.restoreSize);
        EXPECT_EQ(w->pos(), QPoint(TwipsToPixels(1500), TwipsToPixels(900))) << c.fixed << c.restoreSize;
        EXPECT_EQ(w->size(), c.expected) << c.fixed << c.restoreSize;
    }
}

TEST_F(FormPosition, SavedStatesMaximisedRestoresMaximisedAndMinimisedRestoresNormal)
{
    // State 2 stands for maximised and 1 for minimised.
    useKeys("Max_Left=1500\r\nMax_Top=900\r\nMax_State=2\r\nMax_Width=6000\r\nMax_Height=4500\r\n"
            "Min_Left=1500\r\nMin_Top=900\r\nMin_State=1");
    SizeableWindow maximised;
    FormControls_Code::PositionFormFromSettings(maximised, QStringLiteral("Max"), true);
    EXPECT_TRUE(maximised.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(maximised.size(), QSize(300, 200)) << "a maximised window's saved size is not applied";

    SizeableWindow minimised;
    // Minimised beforehand, so the check shows that placing clears the state and does not merely
    // leave it alone.
    minimised.setWindowState(Qt::WindowMinimized);
    FormControls_Code::PositionFormFromSettings(minimised, QStringLiteral("Min"), true);
    // The mask ignores other state flags, such as the active one.
    EXPECT_EQ(minimised.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
}

TEST_F(FormPosition, EmptyKeyUsesTheWindowsName)
{
    // There is no state key here; the position is used without it.
    useKeys("Sizeable_Form_Left=750\r\nSizeable_Form_Top=450");
    SizeableWindow w;
    FormControls_Code::PositionFormFromSettings(w, QString(), false);
    EXPECT_EQ(w.pos(), QPoint(TwipsToPixels(750), TwipsToPixels(450)));
    w.move(20, 30);
    // Saving with an empty key has to use the same name as placing, or the window would not find
    // its place again.
    FormControls_Code::SaveFormPosition(w, QString());
    // At 15 twips a pixel, 20 pixels are stored as 300.
    EXPECT_EQ(savedValue(QStringLiteral("Sizeable_Form_Left")), PixelsToTwips(20));
    EXPECT_EQ(savedValue(QStringLiteral("Sizeable_Form_Top")), PixelsToTwips(30));
}

TEST_F(FormPosition, SaveWritesPositionStateAndTheSizeOfASizeableWindow)
{
    SizeableWindow w;
    w.move(150, 90);
    w.resize(320, 240);
    FormControls_Code::SaveFormPosition(w, QStringLiteral("Saved"));
    EXPECT_EQ(savedValue(QStringLiteral("Saved_Left")), PixelsToTwips(150));
    EXPECT_EQ(savedValue(QStringLiteral("Saved_Top")), PixelsToTwips(90));
    // State 0 is a normal window.
    EXPECT_EQ(savedValue(QStringLiteral("Saved_State")), 0);
    EXPECT_EQ(savedValue(QStringLiteral("Saved_Width")), PixelsToTwips(320));
    EXPECT_EQ(savedValue(QStringLiteral("Saved_Height")), PixelsToTwips(240));

    // And a window placed from those keys comes back where it was.
    SizeableWindow again;
    FormControls_Code::PositionFormFromSettings(again, QStringLiteral("Saved"), true);
    // Holds to the pixel because the conversion to twips and back loses nothing.
    EXPECT_EQ(again.geometry(), QRect(150, 90, 320, 240));
}

TEST_F(FormPosition, FixedSizeWindowWritesNoWidthOrHeight)
{
    FixedWindow w;
    w.move(15, 25);
    FormControls_Code::SaveFormPosition(w, QStringLiteral("Fixed"));
    EXPECT_TRUE(hasKey(QStringLiteral("Fixed_Left")));
    EXPECT_TRUE(hasKey(QStringLiteral("Fixed_State")));
    // A saved size would have no use, since placing ignores it for a fixed window.
    EXPECT_FALSE(hasKey(QStringLiteral("Fixed_Width")));
    EXPECT_FALSE(hasKey(QStringLiteral("Fixed_Height")));
}

TEST_F(FormPosition, MinimisedWindowWritesNothingAndMaximisedWritesState2)
{
    SizeableWindow minimised;
    minimised.setWindowState(Qt::WindowMinimized);
    FormControls_Code::SaveFormPosition(minimised, QStringLiteral("Mini"));
    // With nothing written, a place saved earlier under the same key stays as it was.
    for (const QString& suffix : kSuffixes)
        EXPECT_FALSE(hasKey(QStringLiteral("Mini") + suffix)) << suffix.toStdString();

    SizeableWindow maximised;
    maximised.showMaximized();
    // Fatal, because the saved state means nothing if the platform did not maximise the window.
    ASSERT_TRUE(maximised.isMaximized());
    FormControls_Code::SaveFormPosition(maximised, QStringLiteral("Maxi"));
    // The same 2 that makes PositionFormFromSettings restore a window maximised.
    EXPECT_EQ(savedValue(QStringLiteral("Maxi_State")), 2);
    EXPECT_TRUE(hasKey(QStringLiteral("Maxi_Left")));
}

TEST(FormPositionWithoutSettings, CentresAndWritesNothing)
{
    // Checks the starting point: a settings object still loaded from another test would make this
    // one meaningless.
    ASSERT_EQ(SettingsIfLoaded(), nullptr);
    SizeableWindow w;
    FormControls_Code::PositionFormFromSettings(w, QStringLiteral("Loose"), true);
    // The formula of centredOnScreen written out, since this test has no fixture; 300 is the width
    // of a SizeableWindow.
    EXPECT_EQ(w.x(), TwipsToPixels((PixelsToTwips(screenRect().width()) - PixelsToTwips(300)) / 2));
    FormControls_Code::SaveFormPosition(w, QStringLiteral("Loose")); // no settings: nothing to write to
}

TEST_F(FormPosition, DebugWindowKeepsItsPlaceUnderDebug)
{
    useKeys("Debug_Left=1500\r\nDebug_Top=300\r\nDebug_State=0\r\nDebug_Width=12000\r\nDebug_Height=6000");
    Debug_Code::PositionDebugWindow(); // no window: nothing happens
    // Placing works on the window that exists, so it has to be started before the second call.
    Debug_Code::StartDebugWindow();
    // The cast also checks that the window is a Debug_Form, whose SavePosition is needed below.
    auto* form = dynamic_cast<Debug_Form*>(Debug_Code::window());
    ASSERT_NE(form, nullptr);
    Debug_Code::PositionDebugWindow();
    EXPECT_EQ(form->pos(), QPoint(TwipsToPixels(1500), TwipsToPixels(300)));
    // The saved size is applied here as well: 12000 x 6000 twips are 800 x 400 pixels at 15 twips
    // each.
    EXPECT_EQ(form->size(), QSize(TwipsToPixels(12000), TwipsToPixels(6000)));

    form->move(45, 60);
    form->SavePosition();
    // SavePosition takes no key, so reading these names shows that it writes under Debug.
    EXPECT_EQ(savedValue(QStringLiteral("Debug_Left")), PixelsToTwips(45));
    EXPECT_EQ(savedValue(QStringLiteral("Debug_Top")), PixelsToTwips(60));
    EXPECT_EQ(savedValue(QStringLiteral("Debug_Width")), PixelsToTwips(form->width()));
}

class CentreOverForm : public ::testing::Test
{
protected:
    QWidget main;
    QWidget window;
};

TEST_F(CentreOverForm, CentresAndKeepsTheWindowBelowAndRightOfTheMainWindowsCorner)
{
    const QRect s = screenRect();
    // The cases place windows from (100, 100) and need this much room; on a smaller screen the
    // second could be centred on the screen instead.
    ASSERT_GE(s.width(), 640);
    ASSERT_GE(s.height(), 480);
    const struct
    {
        // In the first case 100 + (400 - 200) / 2 and 100 + (300 - 100) / 2 both give 200. In the
        // second, centring would put x at 50, left of the main window, so the corner goes to (105,
        // 173) at 15 twips a pixel. In the third, that same offset would push the window past the
        // screen's right edge.
        QRect main;
        QSize window;
        QPoint expected;
    } cases[] = {
        // Smaller than the main window: centred over it.
        {{100, 100, 400, 300}, {200, 100}, {200, 200}},
        // Larger: its corner is moved in from the main window's corner by 80 and 1,100 twips.
        {{100, 100, 200, 150}, {300, 200}, {100 + TwipsToPixels(80), 100 + TwipsToPixels(1100)}},
        // Larger and pushed off the screen: centred on the screen.
        {{s.width() - 250, s.height() - 150, 200, 150},
         {300, 200},
         {(s.width() - 300) / 2, (s.height() - 200) / 2}},
    };
    for (const auto& c : cases) {
        // Both windows are reused, so each pass sets the main window's place and the other's size
        // again.
        main.setGeometry(c.main);
        window.resize(c.window);
        CentreFormOverForm(window, main);
        EXPECT_EQ(window.pos(), c.expected) << c.main.x() << "," << c.main.y();
    }
}

TEST(LoadedForms, FoundByNameWithoutRegardToCaseAndNeverCreated)
{
    // The number of top-level widgets shows whether a question about a form created one.
    const auto before = QApplication::topLevelWidgets().size();
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("Sample_Form")));
    EXPECT_FALSE(IsFormVisible(QStringLiteral("Sample_Form")));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before) << "asking loads nothing";
    {
        QWidget w;
        w.setObjectName(QStringLiteral("Sample_Form"));
        EXPECT_TRUE(IsFormLoaded(QStringLiteral("sample_FORM")));
        // A window that exists but was not shown is loaded without being visible.
        EXPECT_FALSE(IsFormVisible(QStringLiteral("SAMPLE_form")));
        w.show();
        EXPECT_TRUE(IsFormVisible(QStringLiteral("sample_form")));
        // Having a parent makes this a control inside the window and not a top-level one, so the
        // search by name passes it over.
        QWidget child(&w);
        child.setObjectName(QStringLiteral("Child_Form"));
        EXPECT_FALSE(IsFormLoaded(QStringLiteral("Child_Form"))) << "controls are not windows";
    }
    // The window was destroyed at the end of the block, so its name is no longer found.
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("Sample_Form")));
}
