// The shared progress window and Globals_Code's wrappers around it.

#include "foundation/CancelFlags.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/imaging/PageView.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Tests drive one progress window that the whole program shares, reached through static accessors.
// A caller puts the maximum and caption into the statics mnMax and mcCaption; loading the window
// reads them, and unloading, closing or losing the owning main window clears them again. The
// wrappers in Globals_Code either load the window, reuse the loaded one or leave it alone, and a
// click on Cancel only raises flags in Cancel(). Since all of this outlives a test, the fixture
// resets it around each one.
const QString kDefaultCaption = QStringLiteral("Rotating Document(s) ... Please Wait");

class StatusDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override { Cancel() = CancelFlags(); }
    void TearDown() override
    {
        // The window goes before the main window that may own it. The statics are then cleared by
        // hand, because unload() does nothing when no window is loaded and a test may have set
        // them without loading one.
        StatusDisplay_Form::unload();
        main.reset();
        StatusDisplay_Form::mnMax = 0;
        StatusDisplay_Form::mcCaption.clear();
        Cancel() = CancelFlags();
    }
    // Only looks: null when no window is loaded, so a test can check for absence without creating
    // one.
    static StatusDisplay_Form* form() { return StatusDisplay_Form::loaded(); }
    // Goes through instance(), so it loads the window if there is none; use it only once a window
    // is meant to exist.
    static int pixels(int twips) { return StatusDisplay_Form::instance().twipsToPixels(twips); }
    // isVisibleTo leaves out whether the window itself is on screen, and answers for the button
    // alone. The window must be loaded, as form() is dereferenced.
    static bool cancelShown() { return form()->cmdCancelOperation->isVisibleTo(form()); }

    std::unique_ptr<Main_Form> main;
};
} // namespace

// ---- the window

TEST_F(StatusDisplayTest, WithoutCallerSettingsTheWindowShowsTheDefaultsAndNoCancel)
{
    ASSERT_EQ(form(), nullptr);
    StatusDisplay_Form& f = StatusDisplay_Form::instance();
    EXPECT_EQ(form(), &f);
    EXPECT_TRUE(f.isVisible()); // loading shows it
    EXPECT_EQ(f.windowTitle(), kDefaultCaption);
    // The static was empty, so the load also writes the default caption back into it.
    EXPECT_EQ(StatusDisplay_Form::mcCaption, kDefaultCaption);
    // mnMax is still 0 here, which counts as not set and leaves the bar's range alone.
    EXPECT_EQ(f.prgProgress->maximum(), 100); // the bar's own maximum
    EXPECT_FALSE(cancelShown());
    EXPECT_EQ(f.height(), pixels(StatusDisplay_Form::kPlainHeightTwips));
    EXPECT_EQ(&StatusDisplay_Form::instance(), &f); // one shared window
    for (const char* name : {"prgProgress", "lblCurrentPage", "lblOf", "lblEndPage", "cmdCancelOperation"})
        EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(StatusDisplayTest, HeightsAreTwipsAtTheScreensLogicalResolution)
{
    StatusDisplay_Form& f = StatusDisplay_Form::instance();
    const double dpi = f.logicalDpiY();
    // An inch has 1440 twips, so 1440 must give exactly the DPI. At 96 DPI, 1035 twips make 69
    // pixels and 1605 make 107.
    EXPECT_EQ(f.twipsToPixels(1440), qRound(dpi));
    EXPECT_EQ(f.twipsToPixels(1035), qRound(1035 * dpi / 1440));
    EXPECT_LT(f.twipsToPixels(1035), f.twipsToPixels(1605));
}

TEST_F(StatusDisplayTest, CaptionAndMaximumAreTakenAtLoad)
{
    // Both statics have to be set before the first instance() call, since that call is what reads
    // them.
    StatusDisplay_Form::mnMax = 7;
    StatusDisplay_Form::mcCaption = "Deskewing Document(s) ... Please Wait";
    StatusDisplay_Form& f = StatusDisplay_Form::instance();
    EXPECT_EQ(f.prgProgress->maximum(), 7);
    EXPECT_EQ(f.windowTitle(), "Deskewing Document(s) ... Please Wait");
    EXPECT_FALSE(cancelShown());
}

// One caption with what it should lead to. The flag fields hold the state after Cancel was
// clicked, or the untouched state where no Cancel is offered.
struct CancelCase
{
    const char* caption;
    bool cancelShown;
    // One field for two flags, because both are expected to change together.
    bool ocrFlags; // OCRAborted and CancelOCR
    bool profilingFlag;
};

class StatusDisplayCancel : public StatusDisplayTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(StatusDisplayCancel, OnlyTheTwoCancellableCaptionsOfferCancelAndEachSetsItsOwnFlags)
{
    const CancelCase& c = GetParam();
    StatusDisplay_Form::mcCaption = c.caption;
    StatusDisplay_Form& f = StatusDisplay_Form::instance();
    EXPECT_EQ(cancelShown(), c.cancelShown);
    EXPECT_EQ(f.height(), pixels(c.cancelShown ? StatusDisplay_Form::kCancelHeightTwips
                                               : StatusDisplay_Form::kPlainHeightTwips));
    EXPECT_EQ(f.cmdCancelOperation->text(), "&Cancel");
    // click() would also work on a hidden button, so it is limited to the captions that offer
    // Cancel; the other rows check that the flags keep their reset values.
    if (c.cancelShown) f.cmdCancelOperation->click();
    EXPECT_EQ(Cancel().OCRAborted, c.ocrFlags);
    EXPECT_EQ(Cancel().CancelOCR, c.ocrFlags);
    EXPECT_EQ(Cancel().CancelProfiling, c.profilingFlag);
    EXPECT_EQ(form(), &f); // the window stays; the operation ends at its next step
    EXPECT_TRUE(f.isVisible());
}

// The second row has the phrase inside a longer caption, so the match is on a part of the text.
// "Preparing Pages" without the brackets shows that a near miss is not enough.
INSTANTIATE_TEST_SUITE_P(
    Captions, StatusDisplayCancel,
    ::testing::Values(CancelCase{"PDF Conversion In Progress", true, true, false},
                      CancelCase{"Document 3: PDF Conversion In Progress ... Please Wait", true, true, false},
                      CancelCase{"Preparing Page(s) ... Please Wait", true, false, true},
                      CancelCase{"pdf conversion in progress", false, false, false}, // case matters
                      CancelCase{"Preparing Pages ... Please Wait", false, false, false},
                      CancelCase{"Importing Document(s) ... Please Wait", false, false, false}));

TEST_F(StatusDisplayTest, CancelWithAnOrdinaryCaptionSetsNoFlag)
{
    // The handler is called directly because the button is hidden under the default caption.
    StatusDisplay_Form::instance().cmdCancelOperation_Click();
    EXPECT_FALSE(Cancel().OCRAborted || Cancel().CancelOCR || Cancel().CancelProfiling);
}

TEST_F(StatusDisplayTest, TheNextUseAfterAnUnloadStartsFromTheDefaults)
{
    StatusDisplay_Form::mnMax = 12;
    StatusDisplay_Form::mcCaption = "PDF Conversion In Progress";
    // QPointer turns null when its object is destroyed, so it tells a deleted window from one that
    // is merely no longer registered.
    QPointer<StatusDisplay_Form> first = &StatusDisplay_Form::instance();
    // 9 fits the maximum of 12 and is therefore accepted; finding it again in the next window
    // would mean the old bar was reused.
    first->prgProgress->setValue(9);

    StatusDisplay_Form::unload();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(StatusDisplay_Form::mnMax, 0);
    EXPECT_TRUE(StatusDisplay_Form::mcCaption.isEmpty());
    StatusDisplay_Form::unload(); // unloading an unloaded window does nothing

    StatusDisplay_Form& next = StatusDisplay_Form::instance();
    EXPECT_EQ(next.windowTitle(), kDefaultCaption);
    EXPECT_EQ(next.prgProgress->maximum(), 100);
    EXPECT_NE(next.prgProgress->value(), 9);
    EXPECT_FALSE(cancelShown());
}

TEST_F(StatusDisplayTest, ClosingTheWindowUnloadsIt)
{
    StatusDisplay_Form::mnMax = 5;
    StatusDisplay_Form::mcCaption = "Importing Document(s) ... Please Wait";
    QPointer<StatusDisplay_Form> f = &StatusDisplay_Form::instance();
    f->close();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(StatusDisplay_Form::mnMax, 0);
    EXPECT_TRUE(StatusDisplay_Form::mcCaption.isEmpty());
    // No event loop runs in the test, so the deferred deletion has to be delivered by hand before
    // the pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(StatusDisplay_Form::instance().windowTitle(), kDefaultCaption); // a fresh window
}

TEST_F(StatusDisplayTest, AWindowOwnedByTheMainWindowGoesWithIt)
{
    main = std::make_unique<Main_Form>();
    StatusDisplay_Form::mcCaption = "Importing Document(s) ... Please Wait";
    StatusDisplay_Form::instance().showOwnedBy(main.get());
    EXPECT_EQ(form()->parentWidget(), main.get());
    // Having a parent must not turn it into a child widget embedded in the main window.
    EXPECT_TRUE(form()->isWindow());
    EXPECT_TRUE(form()->isVisible());
    // Destroying the parent deletes the progress window without unload() or close(), and the
    // statics must still be cleared on that path.
    main.reset();
    EXPECT_EQ(form(), nullptr);
    EXPECT_TRUE(StatusDisplay_Form::mcCaption.isEmpty());
}

TEST_F(StatusDisplayTest, TheWindowIsCentredOverTheMainWindowAndKeptOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main = std::make_unique<Main_Form>();
    // Half the screen's size and near its top left corner, which leaves room to centre the window
    // without it being pushed back inside.
    main->setGeometry(screen.left() + 40, screen.top() + 30, screen.width() / 2, screen.height() / 2);
    main->show();
    const QRect over = main->frameGeometry();
    {
        const QRect r = StatusDisplay_Form::instance().frameGeometry();
        // Placement works in twips: a pixel or two of rounding either way.
        EXPECT_LE(std::abs(r.center().x() - over.center().x()), 2);
        EXPECT_LE(std::abs(r.center().y() - over.center().y()), 2);
    }
    // Unloaded so that the next instance() works out a new position from where the main window is
    // then.
    StatusDisplay_Form::unload();

    // A main window hanging off the bottom-right corner: the progress window stays inside.
    main->move(screen.right() - 50, screen.bottom() - 20);
    // The main window's centre is now off the screen, so centring alone would put this window
    // outside.
    const QRect r = StatusDisplay_Form::instance().frameGeometry();
    EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y();
}

// ---- Globals_Code wrappers

TEST_F(StatusDisplayTest, ShowHideAndUnload)
{
    Globals_Code::HideStatusDisplay(); // nothing loaded: nothing to hide, nothing loaded
    EXPECT_EQ(form(), nullptr);
    Globals_Code::ShowStatusDisplay();
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(form()->isVisible());
    // Hiding keeps the window loaded, unlike UnloadStatusDisplay below.
    Globals_Code::HideStatusDisplay();
    ASSERT_NE(form(), nullptr);
    EXPECT_FALSE(form()->isVisible());
    Globals_Code::ShowStatusDisplay();
    EXPECT_TRUE(form()->isVisible());
    Globals_Code::UnloadStatusDisplay();
    EXPECT_EQ(form(), nullptr);
}

TEST_F(StatusDisplayTest, ProgressValue)
{
    EXPECT_EQ(Globals_Code::GetStatusProgressValue(), 0);
    EXPECT_EQ(form(), nullptr); // reading does not load the window
    StatusDisplay_Form::mnMax = 10;
    // Setting a value loads and shows the window, where reading one does not. The maximum of 10
    // was set first, so 4 lies in range.
    Globals_Code::SetStatusProgressValue(4);
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(form()->prgProgress->value(), 4);
    EXPECT_EQ(Globals_Code::GetStatusProgressValue(), 4);
}

TEST_F(StatusDisplayTest, TwoStepStatus)
{
    Globals_Code::ShowTwoStepStatus("Locating Separator Pages ... Please Wait");
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(form()->windowTitle(), "Locating Separator Pages ... Please Wait");
    EXPECT_EQ(form()->prgProgress->maximum(), 2);
    EXPECT_EQ(form()->prgProgress->value(), 0);
    EXPECT_FALSE(form()->lblCurrentPage->isVisibleTo(form())); // no page labels for steps
    EXPECT_FALSE(cancelShown());
}

TEST_F(StatusDisplayTest, ANewCaptionAndMaximumReachAWindowThatIsStillLoaded)
{
    StatusDisplay_Form::mnMax = 50;
    StatusDisplay_Form& f = StatusDisplay_Form::instance();
    f.prgProgress->setValue(40);
    // The old value of 40 does not fit the new maximum of 2, so the bar must start again at 0. The
    // new caption also has to bring up Cancel and its height on the window already loaded.
    Globals_Code::ShowTwoStepStatus("PDF Conversion In Progress");
    EXPECT_EQ(form(), &f);
    EXPECT_EQ(f.windowTitle(), "PDF Conversion In Progress");
    EXPECT_EQ(f.prgProgress->maximum(), 2);
    EXPECT_EQ(f.prgProgress->value(), 0);
    EXPECT_TRUE(cancelShown());
    EXPECT_EQ(f.height(), pixels(StatusDisplay_Form::kCancelHeightTwips));
    Globals_Code::SetStatusProgressValue(2); // within the new maximum
    EXPECT_EQ(Globals_Code::GetStatusProgressValue(), 2);
}

TEST_F(StatusDisplayTest, StatusWithPause)
{
    Globals_Code::ShowStatusWithPause("Uploading to TRIM ... Please Wait", 6);
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(form()->windowTitle(), "Uploading to TRIM ... Please Wait");
    EXPECT_EQ(form()->prgProgress->maximum(), 6);
    // The count starts at 1 here, not at 0 as in the two-step status.
    EXPECT_EQ(form()->prgProgress->value(), 1);
}

TEST_F(StatusDisplayTest, PageProgressNeedsADisplayedDocument)
{
    // Neither without a main window nor with one that shows no document.
    for (int round = 0; round < 2; ++round) {
        // The first round runs with no main window; the second creates one that stays without a
        // document.
        if (round == 1) {
            main = std::make_unique<Main_Form>();
            ASSERT_FALSE(main->isDocumentLoaded());
        }
        Globals_Code::ShowPageStatus(9, "Deskewing Document(s) ... Please Wait");
        TempFolder tmp;
        const QString tiff = tmp.file("three.tif");
        // A real file of three pages, so that an unreadable file cannot be the reason why nothing
        // is shown.
        ASSERT_TRUE(TiffTestFiles::writeBilevel(tiff, {1, 2, 3}));
        Globals_Code::ShowFilePageStatus(tiff, "Importing Document(s) ... Please Wait");
        Globals_Code::UpdateStatusPage(3);
        EXPECT_EQ(form(), nullptr) << round;
        EXPECT_EQ(StatusDisplay_Form::mnMax, 0) << round;
        EXPECT_TRUE(StatusDisplay_Form::mcCaption.isEmpty()) << round;

        // A window another caller loaded is neither stepped nor closed.
        StatusDisplay_Form& f = StatusDisplay_Form::instance();
        // A marker within the default range of 100, different from the page 7 passed next, so a
        // step would be noticed.
        f.prgProgress->setValue(5);
        Globals_Code::UpdateStatusPage(7);
        EXPECT_EQ(f.prgProgress->value(), 5);
        EXPECT_EQ(f.lblCurrentPage->text(), "1");
        Globals_Code::CloseStatusDisplayIfDocumentLoaded();
        EXPECT_EQ(form(), &f);
        // The next round expects to start with no window loaded.
        StatusDisplay_Form::unload();
    }
}

TEST_F(StatusDisplayTest, ViewerPointerAndIndexPanel)
{
    Globals_Code::SetViewerMousePointer(QCursor(Qt::WaitCursor)); // no main window: nothing happens
    EXPECT_FALSE(Globals_Code::IsZDXPanelVisible());

    main = std::make_unique<Main_Form>();
    Globals_Code::SetViewerMousePointer(QCursor(Qt::WaitCursor));
    EXPECT_EQ(main->picImage->viewport()->cursor().shape(), Qt::WaitCursor);
    Globals_Code::SetViewerMousePointer(Qt::CrossCursor);
    EXPECT_EQ(main->picImage->viewport()->cursor().shape(), Qt::CrossCursor);

    EXPECT_FALSE(Globals_Code::IsZDXPanelVisible());
    // isVisible() would be false for a panel inside an unshown window, so the answer has to come
    // from the panel's own setting.
    main->fraZDX->setVisible(true); // switched on while the main window is not shown yet
    EXPECT_TRUE(Globals_Code::IsZDXPanelVisible());
    main->show();
    EXPECT_TRUE(Globals_Code::IsZDXPanelVisible());
    main->fraZDX->setVisible(false);
    EXPECT_FALSE(Globals_Code::IsZDXPanelVisible());
}
