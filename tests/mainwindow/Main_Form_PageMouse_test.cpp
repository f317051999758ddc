// The page view's pointer: the popup menu, the rubber band and what a finished band
// does, double-click, the wheel, the key-up, and the "Copy" submenu.

#include "forms/Form_Code.h"
#include "forms/Form_Code_MouseWheel.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "mainwindow/ZoomMouseTestSupport.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {
// Both picture helpers convert to RGB32 because QImage's == is false for images of different
// formats, even when the colours match. The clipboard may hand back another format than the page
// has.
QImage pageMousePixels(const PixImage& page, const QRect& rect)
{
    return TestPages::pixels(page).copy(rect).convertToFormat(QImage::Format_RGB32);
}

QImage pageMouseClipboard()
{
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST(PageMouseRules, TheFirstArmedActionRunsInTheirOrder)
{
    using R = Main_FormZoomRules::BandAction;
    // Each row after the first clears one more leading flag, so the action expected is that of the
    // first flag still set. With no flag set the band zooms.
    const struct
    {
        // The rows fill the flags by position: crop, erase border, erase area, copy area, ruler. A
        // change in the order of the members would silently change what each row tests.
        Main_FormZoomRules::BandFlags flags;
        R action;
    } cases[] = {
        {{}, R::Zoom},
        {{true, true, true, true, true}, R::Crop},
        {{false, true, true, true, true}, R::EraseBorder},
        {{false, false, true, true, true}, R::EraseArea},
        {{false, false, false, true, true}, R::CopyArea},
        {{false, false, false, false, true}, R::Ruler},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Main_FormZoomRules::ChooseBandAction(c.flags), c.action) << int(c.action);
}

TEST(PageMouseRules, ZoomToABandOfAQuarterAtTwentyFivePercentGivesOneHundred)
{
    // The result is the page size over the band size, times the present zoom: 2400 / 600 = 4 and 4
    // * 0.25 = 1.0. The height gives the same factor, 3200 / 800.
    EXPECT_DOUBLE_EQ(Main_FormZoomRules::ZoomToBand({2400, 3200}, {600, 800}, 0.25), 1.0);
    // The sides disagree here: 2400 / 1200 = 2 but 3200 / 400 = 8. The smaller factor is used, 2 *
    // 0.5 = 1.0, so the whole band still fits.
    EXPECT_DOUBLE_EQ(Main_FormZoomRules::ZoomToBand({2400, 3200}, {1200, 400}, 0.5), 1.0)
        << "the wider side decides";
    // A band without width has no usable factor, and the result is 0 rather than infinity or the
    // factor of the other side.
    EXPECT_DOUBLE_EQ(Main_FormZoomRules::ZoomToBand({2400, 3200}, {0, 400}, 0.5), 0.0);
}

// Rectangle left 10..20 across, top 10..20 down.
TEST(PageMouseRules, AnOutlineTouchesTheRectangleByAPointOrASegment)
{
    const struct
    {
        const char* name;
        // An outline must meet the rectangle in both directions: the line above spans its columns
        // and the line to the left spans its rows, yet neither touches. In the last row the first
        // segment stays at x = 0, while the second falls from (0, 30) by one for every two across
        // and meets the rectangle at its corner (20, 20).
        QList<QPoint> points;
        bool touches;
    } cases[] = {
        {"a point inside", {{15, 15}}, true},
        {"a point on the edge", {{20, 10}}, true},
        {"a line across, both ends outside", {{0, 15}, {30, 15}}, true},
        {"a diagonal whose box covers the rectangle", {{0, 0}, {30, 30}}, true},
        {"a line above", {{0, 5}, {30, 5}}, false},
        {"a line to the left, crossing the rows", {{5, 0}, {5, 30}}, false},
        {"single point outside", {{25, 25}}, false},
        {"no points", {}, false},
        {"the second segment crosses", {{0, 0}, {0, 30}, {30, 15}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Main_FormZoomRules::OutlineTouchesRect(c.points, 10, 10, 20, 20), c.touches) << c.name;
}

class PageMouseTest : public ZoomMouseTest
{
protected:
    // A drag on the page view from one page pixel to another, as the pointer does it.
    void drag(QPoint from, QPoint to)
    {
        QWidget* viewport = form->picImage->viewport();
        // Page pixels are mapped at each call with the zoom and scroll position of that moment, so
        // a test can drag again after the view has moved. The result is rounded to whole widget
        // pixels; at 25% the tests use corners that divide by four, such as 600, which spans 150
        // widget pixels.
        const auto at = [&](QPoint p) { return form->picImage->imageToWidget(QPointF(p)).toPoint(); };
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(from));
        // The stop halfway gives the band a move before its final corner. When from and to are
        // equal, all the events fall on one point and the drag is a plain click.
        QTest::mouseMove(viewport, at(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2)));
        QTest::mouseMove(viewport, at(to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(to));
    }
    // MouseWheel takes screen positions, so the centre is mapped out of the widget's own
    // coordinates.
    QPoint globalCentre(QWidget* w) const { return w->mapToGlobal(w->rect().center()); }
};

TEST_F(PageMouseTest, ADragZoomsToTheBandAndScrollsToItsCorner)
{
    loadPage(2400, 3200);
    showForm();
    form->mnuZoomPercentage_Click(0);
    drag({600, 800}, {1200, 1600});
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.0);
    // At a zoom of 1.0 a scroll step is one page pixel, so the band's top left corner is itself
    // the scroll position expected.
    EXPECT_EQ(form->picImage->scrollPosition(), QPoint(600, 800));
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 100.00%"));
    // Item 5 is checked although item 3 also sets 100%: a zoom reached by a band does not count as
    // that fixed percentage.
    EXPECT_EQ(checkedZoomItems(), QList<int>{5});
    EXPECT_FALSE(form->picImage->hasRubberBand());
    EXPECT_FALSE(form->mbRubberBanding);
    EXPECT_TRUE(boxes.requests().isEmpty());

    // A click without a drag changes nothing.
    drag({700, 900}, {700, 900});
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.0);
    EXPECT_EQ(form->picImage->scrollPosition(), QPoint(600, 800));
    EXPECT_EQ(checkedZoomItems(), QList<int>{5});

    // Out of zoom mode a left drag starts no band (the annotation tools would select).
    form->mbZoomMode = false;
    drag({700, 900}, {1000, 1200});
    EXPECT_FALSE(form->mbRubberBanding);
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.0);
}

TEST_F(PageMouseTest, ARightClickShowsThePopupAndNeverStartsABand)
{
    loadPage(800, 1000);
    showForm();
    // Choosing this item starts the banding state at once, before a button is pressed. The right
    // press below therefore meets a copy that is already armed.
    form->mnuCopyItems_Click(2);
    ASSERT_TRUE(form->mbRubberBanding);
    QTest::mousePress(form->picImage->viewport(), Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_TRUE(form->menus->mnuPopup->isVisible());
    EXPECT_FALSE(form->picImage->hasRubberBand());
    EXPECT_TRUE(form->mbCopyAreaPending) << "the armed copy waits for a left-button band";
    form->menus->mnuPopup->hide();
}

TEST_F(PageMouseTest, WithoutADocumentThePointerDoesNothing)
{
    showForm();
    // The handler is called directly for each button, so the check for a loaded document is tested
    // without relying on how the view passes events on.
    form->picImage_MouseDown(Qt::RightButton, {}, QPointF(5, 5));
    EXPECT_FALSE(form->menus->mnuPopup->isVisible());
    form->picImage_MouseDown(Qt::LeftButton, {}, QPointF(5, 5));
    EXPECT_FALSE(form->mbRubberBanding);
}

TEST_F(PageMouseTest, SelectedAreaGoesToTheClipboardAtTheNextBand)
{
    loadPage(800, 1000);
    showForm();
    form->mnuZoomPercentage_Click(3);
    form->menus->mnuCopyItems[2]->trigger();
    EXPECT_TRUE(form->mbCopyAreaPending);
    // Arming the copy already marks the document as changed and enables Undo All, though no band
    // has been drawn and the single Undo stays off.
    EXPECT_FALSE(undoEnabled());
    EXPECT_TRUE(undoAllEnabled());
    EXPECT_TRUE(form->doc.mbChanged);
    EXPECT_TRUE(form->doc.mbDocumentModified);
    // An empty clipboard ensures that the picture compared below comes from this band and not from
    // an earlier copy.
    QGuiApplication::clipboard()->clear();

    const QRect band(100, 60, 200, 120);
    // The drag ends at (300, 180), not at QRect's bottomRight(), which is (299, 179) and would
    // make the band one pixel too small each way.
    drag(band.topLeft(), band.topLeft() + QPoint(band.width(), band.height()));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Selected area copied to clipboard"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Information);
    EXPECT_EQ(pageMouseClipboard(), pageMousePixels(page, band));
    EXPECT_FALSE(form->mbCopyAreaPending);
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.0) << "the copy does not zoom";

    // The next band zooms again.
    drag({0, 0}, {400, 500});
    // The band is half the page each way, 800 / 400 = 2 and 1000 / 500 = 2, so 100% becomes 200%.
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 2.0);
    EXPECT_EQ(boxes.requests().size(), 1);
}

TEST_F(PageMouseTest, TheRulerMeasuresOneBandAndLeavesTheZoom)
{
    loadPage(800, 1000);
    showForm();
    form->mnuZoomPercentage_Click(3);
    form->menus->mnuRuler->trigger();
    drag({50, 70}, {250, 190});
    ASSERT_EQ(boxes.requests().size(), 1);
    // The size is the difference of the two corners, 250 - 50 and 190 - 70, not a count that
    // includes both end pixels.
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Width = 200 pixels, Height = 120 pixels"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Ruler"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Information);
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.0);
    EXPECT_FALSE(form->mbUsingRuler);
}

// Several commands armed: the copy runs first; the ruler waits for the next band.
TEST_F(PageMouseTest, OneActionPerBand)
{
    loadPage(800, 1000);
    showForm();
    form->mnuZoomPercentage_Click(3);
    // The ruler is armed before the copy on purpose: the copy still goes first, so the fixed order
    // of the actions decides and not the order of the clicks.
    form->mnuRuler_Click();
    form->mnuCopyItems_Click(2);
    drag({10, 10}, {60, 40});
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Selected area copied to clipboard"));
    EXPECT_TRUE(form->mbUsingRuler);
    drag({10, 10}, {60, 40});
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[1].prompt, QStringLiteral("Width = 50 pixels, Height = 30 pixels"));
}

// While the index panel is open a band zooms and the ruler stays armed.
TEST_F(PageMouseTest, WithTheIndexPanelOpenABandOnlyZooms)
{
    loadPage(2400, 3200);
    showForm();
    form->mnuZoomPercentage_Click(0);
    form->fraZDX->show();
    form->mnuRuler_Click();
    // With the panel open the armed ruler uses up this band: no measurement is shown, the zoom
    // stays at 25% and the ruler remains armed. Only after the flag is cleared by hand does the
    // same band zoom, 2400 / 600 * 0.25 = 1.0.
    drag({600, 800}, {1200, 1600});
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_TRUE(form->mbUsingRuler);
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 0.25) << "the ruler's band does not zoom";
    form->mbUsingRuler = false;
    drag({600, 800}, {1200, 1600});
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.0);
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 100.00%"));
}

TEST_F(PageMouseTest, FullPageAndDisplayedAreaGoToTheClipboard)
{
    loadPage(1600, 2000);
    showForm();
    form->mnuZoomPercentage_Click(3);
    form->picImage->setScrollPosition(QPoint(300, 500));
    // The position is read back because the view may limit a requested scroll to the range its
    // size allows.
    const QPoint corner = form->picImage->scrollPosition();

    form->menus->mnuCopyItems[0]->trigger();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Entire page copied to clipboard"));
    EXPECT_EQ(pageMouseClipboard(), pageMousePixels(page, QRect(0, 0, 1600, 2000)));

    form->menus->mnuCopyItems[1]->trigger();
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[1].prompt, QStringLiteral("Displayed area copied to clipboard"));
    const QSize shown = form->picImage->viewport()->size();
    // At 100% one viewport pixel shows one page pixel, so the displayed area is a rectangle of the
    // viewport's size at the scroll corner.
    EXPECT_EQ(pageMouseClipboard(), pageMousePixels(page, QRect(corner, shown)));
    EXPECT_FALSE(form->picImage->hasRubberBand());
    EXPECT_EQ(form->picImage->scrollPosition(), corner) << "the view stays where it was";
}

TEST_F(PageMouseTest, DoubleClickFitsThePageByTheUserSettings)
{
    loadPage(800, 1000);
    showForm();
    UserSettings_Class& user = RequireUserSettings();
    user.setZoomToFit(0);
    user.setFitToWindow(true);
    // The view starts at 200% and scrolled away from the corner, so both the new fit and the
    // return to (0, 0) are visible changes.
    form->mnuZoomPercentage_Click(4);
    form->picImage->setScrollPosition(QPoint(200, 300));
    QTest::mouseDClick(form->picImage->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::Width);
    EXPECT_EQ(checkedZoomItems(), QList<int>{8}) << "the check follows FitToWindow";
    EXPECT_EQ(form->picImage->scrollPosition(), QPoint(0, 0));
    EXPECT_EQ(zoomPanel(), Main_FormZoomRules::ZoomStatusText(form->picImage->zoom() * 100));

    // Not while the annotation tools are shown.
    form->mnuZoomPercentage_Click(4);
    form->menus->button(QStringLiteral("Tools"))->setChecked(true);
    // With Tools checked the handler must leave the 200% set by item 4 as it is.
    form->picImage_DblClick();
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 2.0);
}

TEST_F(PageMouseTest, TheWheelZoomsOverThePageAndTurnsPagesOverTheThumbnails)
{
    loadPages({TestPages::textPage(400, 500), TestPages::textPage(400, 500), TestPages::textPage(400, 500)});
    showForm();
    form->mnuZoomPercentage_Click(3);
    const QPoint view = globalCentre(form->fraView);
    const QPoint thumbs = globalCentre(form->fraThumb);
    ASSERT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 3"));
    // This proves that the point really hits the thumbnail frame before the page turns rely on it.
    // IsPointInFrame works in twips, while MouseWheel is given pixels.
    ASSERT_TRUE(Form_Code::IsPointInFrame(*form, *form->fraThumb, Form_Code::PixelsToTwips(thumbs.x()),
                                          Form_Code::PixelsToTwips(thumbs.y())));

    form->MouseWheel(0, 120, view.x(), view.y());
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.5);
    form->MouseWheel(0, -120, view.x(), view.y());
    form->MouseWheel(0, -120, view.x(), view.y());
    // Each turn multiplies or divides by 1.5: 1.0 goes to 1.5, back to 1.0, then to about 0.667.
    // The division is not exact in binary, hence the tolerance.
    EXPECT_NEAR(form->picImage->zoom(), 1.0 / 1.5, 1e-9);

    const struct
    {
        // The turns run in sequence from page 1. A positive one goes back and a negative one
        // forward, both stop at the first and last page, and a rotation of 0 keeps the page.
        int rotation;
        int page;
    } turns[] = {{120, 1}, {-120, 2}, {-120, 3}, {-120, 3}, {120, 2}, {0, 2}};
    for (const auto& t : turns) {
        form->MouseWheel(0, t.rotation, thumbs.x(), thumbs.y());
        EXPECT_EQ(form->doc.mnViewedPage, t.page) << t.rotation;
    }
    EXPECT_NEAR(form->picImage->zoom(), 1.0 / 1.5, 1e-9) << "the thumbnails do not zoom";

    form->fraZDX->show();
    form->MouseWheel(0, -120, thumbs.x(), thumbs.y());
    form->MouseWheel(0, 120, view.x(), view.y());
    EXPECT_EQ(form->doc.mnViewedPage, 2) << "nothing while the index panel is open";
    EXPECT_NEAR(form->picImage->zoom(), 1.0 / 1.5, 1e-9);
}

TEST_F(PageMouseTest, AWheelTurnOverThePageDoesNotScrollIt)
{
    loadPage(1600, 2000);
    showForm();
    form->mnuZoomPercentage_Click(3);
    QScrollBar* bar = form->picImage->verticalScrollBar();
    // Without room to scroll, an unchanged bar would prove nothing. The turn of -120 below is the
    // direction that normally moves a scroll area down.
    ASSERT_GT(bar->maximum(), 0);
    const int before = bar->value();
    const QPointF at(50, 50);
    QWheelEvent wheel(at, form->picImage->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form->picImage->viewport(), &wheel);
    EXPECT_EQ(bar->value(), before);
}

TEST_F(PageMouseTest, AKeyReleaseOnThePageOrAThumbnailLetsOneShotKeysActAgain)
{
    loadPage(400, 500);
    showForm();
    form->mbOneShotKeys.fill(true);
    QTest::keyRelease(form->picImage, Qt::Key_F11);
    for (bool flag : form->mbOneShotKeys)
        EXPECT_FALSE(flag);
    // The flags are set again so that the thumbnail's key release is tested by itself. Either
    // release clears the whole array, whichever key it was.
    form->mbOneShotKeys.fill(true);
    QTest::keyRelease(form->picThumb[0], Qt::Key_F12);
    for (bool flag : form->mbOneShotKeys)
        EXPECT_FALSE(flag);
}

TEST_F(PageMouseTest, TheActiveWindowReceivesTheWheel)
{
    showForm();
    form->activateWindow();
    QCoreApplication::processEvents();
    // Activation is up to the window system and may be refused, in which case the hook cannot be
    // judged and the test is skipped.
    if (!form->isActiveWindow()) GTEST_SKIP() << "the platform did not activate the window";
    EXPECT_EQ(Form_Code::HookedWindow(), form.get());
}
