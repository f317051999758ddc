// Zooming the page view: the steps and their limits, the zoom submenu and its check
// marks, "Other Zoom", the fit modes, and the "Zoom" status panel.

#include "forms/InputZoom_Form.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "mainwindow/ZoomMouseTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Answers "Other Zoom" by typing a value and pressing "&Zoom", or cancels for an empty value.
ModalHook zoomOtherAnswer(const QString& typed, float* shownValue = nullptr)
{
    // The hook copies the text but keeps the bare pointer, so the float behind it has to outlive
    // the hook.
    return [typed, shownValue](QWidget& window) {
        auto* dialog = dynamic_cast<InputZoom_Form*>(&window);
        // A window that is not the zoom dialog is turned away, so an unexpected box cannot pass
        // for an accepted zoom.
        if (!dialog) return int(QDialog::Rejected);
        // This is read before any typing, so it gives the value the dialog opened with and not the
        // one entered below.
        if (shownValue) *shownValue = InputZoomRules::Zoom(dialog->txtValue->text()).value;
        // An empty text stands for Cancel, so this helper cannot press "&Zoom" on an empty field.
        if (typed.isEmpty()) {
            dialog->cmdCancel->click();
        } else {
            // Without the clear, the keys would go into the prefilled number, for example 5000
            // typed beside 66.
            dialog->txtValue->clear();
            QTest::keyClicks(dialog->txtValue, typed);
            dialog->cmdOK->click();
        }
        return dialog->result();
    };
}
} // namespace

TEST(ZoomRules, StepsStayWithinOneAndOneThousandPercent)
{
    namespace R = Main_FormZoomRules;
    // The upper limit holds for steps in: 800 * 1.5 = 1200 is cut to 1000, and 5000 comes down to
    // 1000. A step out from 5000 is not cut and gives 3333.33. At the lower end 1.2 / 1.5 = 0.8 is
    // raised to 1.
    const struct
    {
        double from, in, out;
    } cases[] = {{100, 150, 100 / 1.5},    {800, 1000, 800 / 1.5}, {1000, 1000, 1000 / 1.5},
                 {5000, 1000, 5000 / 1.5}, {1.2, 1.8, 1},          {1, 1.5, 1}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(R::ZoomInPercent(c.from), c.in) << c.from;
        EXPECT_DOUBLE_EQ(R::ZoomOutPercent(c.from), c.out) << c.from;
    }
}

TEST(ZoomRules, StatusPanelShowsTwoDecimals)
{
    namespace R = Main_FormZoomRules;
    EXPECT_EQ(R::ZoomStatusText(66), QStringLiteral("Zoom factor: 66.00%"));
    EXPECT_EQ(R::ZoomStatusText(37.5), QStringLiteral("Zoom factor: 37.50%"));
    EXPECT_EQ(R::ZoomStatusText(1000), QStringLiteral("Zoom factor: 1000.00%"));
    // 66.666... is rounded to 66.67, not cut off to 66.66.
    EXPECT_EQ(R::ZoomStatusText(100.0 / 1.5), QStringLiteral("Zoom factor: 66.67%"));
}

TEST(ZoomRules, AZoomIsRefusedOnlyWhenTheViewStayedWhereItWas)
{
    namespace R = Main_FormZoomRules;
    // The arguments are the zoom before, the zoom the view has now and the zoom asked for. A
    // refusal needs the first two equal and the third different.
    EXPECT_TRUE(R::ZoomRefused(0.5, 0.5, 2.0));
    EXPECT_FALSE(R::ZoomRefused(0.5, 0.5, 0.5)) << "asked for the zoom it has";
    EXPECT_FALSE(R::ZoomRefused(0.5, 2.0, 2.0));
    EXPECT_FALSE(R::ZoomRefused(0.5, 1.5, 2.0)) << "the view went part of the way";
}

TEST_F(ZoomMouseTest, ZoomItemsZoomCheckOneItemAndShowTheZoom)
{
    loadPage(800, 1000);
    // The view counts in factors and the panel in percent, so item 2 sets 0.66 and shows 66.00%.
    const struct
    {
        int item;
        double zoom;
        const char* panel;
    } cases[] = {{0, 0.25, "Zoom factor: 25.00%"},
                 {1, 0.5, "Zoom factor: 50.00%"},
                 {2, 0.66, "Zoom factor: 66.00%"},
                 {3, 1.0, "Zoom factor: 100.00%"},
                 {4, 2.0, "Zoom factor: 200.00%"}};
    for (const auto& c : cases) {
        // Undo is switched on in each round, so that finding it off below proves that the zoom
        // item did it.
        form->menus->mnuUndo->setEnabled(true);
        form->menus->mnuZoomPercentage[c.item]->trigger();
        EXPECT_DOUBLE_EQ(form->picImage->zoom(), c.zoom) << c.item;
        EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::None) << c.item;
        EXPECT_EQ(zoomPanel(), QString::fromLatin1(c.panel)) << c.item;
        EXPECT_EQ(checkedZoomItems(), QList<int>{c.item}) << c.item;
        EXPECT_FALSE(undoEnabled()) << c.item;
    }
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(ZoomMouseTest, FitItemsFollowTheViewAndRememberTheChoice)
{
    loadPage(800, 1000);
    showForm();
    UserSettings_Class& user = RequireUserSettings();
    form->menus->mnuZoomPercentage[7]->trigger();
    EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::Width);
    // The stored choice has its own numbering, apart from the menu index: item 7 is kept as 0 and
    // item 8 as 2.
    EXPECT_EQ(user.ZoomToFit(), 0);
    EXPECT_EQ(checkedZoomItems(), QList<int>{7});
    EXPECT_EQ(zoomPanel(), Main_FormZoomRules::ZoomStatusText(form->picImage->zoom() * 100));
    // Kept for the comparison below. The page is 800 by 1000, so fitting its height as well calls
    // for a smaller zoom than fitting its width alone.
    const double widthZoom = form->picImage->zoom();

    form->menus->mnuZoomPercentage[8]->trigger();
    EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::Window);
    EXPECT_EQ(user.ZoomToFit(), 2);
    EXPECT_EQ(checkedZoomItems(), QList<int>{8});
    EXPECT_LT(form->picImage->zoom(), widthZoom) << "a tall page is smaller fitted into the window";
    EXPECT_EQ(zoomPanel(), Main_FormZoomRules::ZoomStatusText(form->picImage->zoom() * 100));
    // The comparison is exact, so the text has to carry the fitted zoom in full and not the two
    // decimals of the panel.
    EXPECT_EQ(form->zoomPercent().toDouble(), form->picImage->zoom() * 100);
    EXPECT_FALSE(undoEnabled());
}

// A fit mode zooms with the window's size; the panel used to keep the zoom of the size
// the window had before.
TEST_F(ZoomMouseTest, AfterAResizeTheZoomPanelShowsTheFittedZoom)
{
    loadPage(800, 1000);
    showForm();
    form->mnuZoomPercentage_Click(8);
    const double before = form->picImage->zoom();
    form->resize(form->width() + 300, form->height() + 300);
    // The pending events of the resize are handled here, before the new zoom is read.
    QCoreApplication::processEvents();
    // If the zoom had not changed, a panel left at the old value would pass the next check.
    ASSERT_NE(form->picImage->zoom(), before) << "the larger window fits the page larger";
    EXPECT_EQ(zoomPanel(), Main_FormZoomRules::ZoomStatusText(form->picImage->zoom() * 100));
    EXPECT_DOUBLE_EQ(form->zoomPercent().toDouble(), form->picImage->zoom() * 100)
        << "the next step starts from the zoom shown";

    // A zoom the program set stays as it is.
    form->mnuZoomPercentage_Click(1);
    // Item 1 set a fixed 50 %, which ends the fit mode, so a new window size must not alter the
    // zoom.
    form->resize(form->width() - 200, form->height() - 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 50.00%"));
}

TEST_F(ZoomMouseTest, StepsZoomByOneAndAHalfBetweenOneAndOneThousandPercent)
{
    loadPage(800, 1000);
    // Starting at exactly 100 % makes the first step 150 %.
    form->mnuZoomPercentage_Click(3);
    form->menus->mnuUndo->setEnabled(true);
    form->ZoomIn();
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 1.5);
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 150.00%"));
    EXPECT_EQ(checkedZoomItems(), QList<int>{5}) << "a step zoom is an \"Other\" zoom";
    EXPECT_FALSE(undoEnabled());
    // The steps run 225, 337.5, 506.25, 759.38, and the fifth is held at 1000. The other five show
    // that the limit stays put.
    for (int i = 0; i < 10; ++i)
        form->ZoomIn();
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 10.0);
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 1000.00%"));

    form->ZoomOut();
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 666.67%"));
    // From 666.67 the seventeenth step would fall to about 0.68 and is held at 1, and the
    // remaining steps stay there.
    for (int i = 0; i < 30; ++i)
        form->ZoomOut();
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 0.01);
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 1.00%"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(ZoomMouseTest, TheFirstStepStartsFromTheFittedZoom)
{
    loadPage(800, 1000);
    showForm();
    form->mnuZoomPercentage_Click(8);
    // Read before the step, because the step leaves the fit mode and the fitted zoom is gone
    // afterwards.
    const double fitted = form->picImage->zoom();
    form->ZoomIn();
    EXPECT_NEAR(form->picImage->zoom(), fitted * 1.5, 1e-9);
    EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::None);
}

TEST_F(ZoomMouseTest, OtherZoomAcceptsUpTo5000ButTheStepStaysAt1000)
{
    loadPage(800, 1000);
    // A known zoom of 66 % gives the dialog a value to open with that can be checked.
    form->mnuZoomPercentage_Click(2);
    float shown = 0;
    MsgBoxTesting::setModalHook(zoomOtherAnswer(QStringLiteral("5000"), &shown));
    // Switched on first, so that the check below sees "Other" switch it off.
    form->menus->mnuUndoAll->setEnabled(true);
    form->menus->mnuZoomPercentage[5]->trigger();
    EXPECT_FLOAT_EQ(shown, 66) << "the dialog opens with the current zoom";
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 50.0);
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 5000.00%"));
    EXPECT_EQ(checkedZoomItems(), QList<int>{5});
    EXPECT_TRUE(undoEnabled()) << "after \"Other\" Undo is enabled";
    EXPECT_FALSE(undoAllEnabled()) << "and Undo All disabled";

    form->ZoomOut();
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 3333.33%")) << "a step out starts from 5000";
    // 3333.33 * 1.5 would be 5000 again, but a step in ends at 1000, so here it makes the page
    // smaller.
    form->ZoomIn();
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 10.0);

    MsgBoxTesting::setModalHook(zoomOtherAnswer(QStringLiteral("800")));
    form->mnuZoomPercentage_Click(5);
    form->ZoomIn();
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 1000.00%")) << "800 % in gives 1000 %, not 1200 %";
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(ZoomMouseTest, ACancelledOtherZoomLeavesTheZoomAndNoCheckMark)
{
    loadPage(800, 1000);
    form->mnuZoomPercentage_Click(4);
    MsgBoxTesting::setModalHook(zoomOtherAnswer(QString()));
    form->mnuZoomPercentage_Click(5);
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 2.0);
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 200.00%"));
    // Item 4 loses its check mark too, although its 200 % is still the zoom in force.
    EXPECT_TRUE(checkedZoomItems().isEmpty());
    EXPECT_EQ(form->zoomPercent(), QStringLiteral("200"));
}

TEST_F(ZoomMouseTest, OtherZoomWithTwoDecimals)
{
    loadPage(800, 1000);
    MsgBoxTesting::setModalHook(zoomOtherAnswer(QStringLiteral("37.25")));
    form->mnuZoomPercentage_Click(5);
    // 37.25 has an exact binary form, so the typed value reaches the view as 0.3725 without a
    // rounding step of its own.
    EXPECT_DOUBLE_EQ(form->picImage->zoom(), 0.3725);
    EXPECT_EQ(zoomPanel(), QStringLiteral("Zoom factor: 37.25%"));
    EXPECT_EQ(form->zoomPercent(), QStringLiteral("37.25"));
}
