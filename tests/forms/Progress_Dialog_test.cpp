// The progress window: the bar in plain and pessimistic mode, Cancel while working,
// and Close once the bar is full.

#include "FormsTestSupport.h"
#include "forms/Form_Code.h"
#include "forms/Progress_Dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Shows a Progress_Dialog, feeds it status values through UpdateStatus or Complete, and reads its
// widgets back. Reaching the caller's maximum completes the run: Cancel turns into Close, and the
// window then either closes itself or waits for a click. One dialog object may be shown several
// times, so some tests check that a new ShowDialog resets what the previous run left behind.
// GoogleTest builds a new fixture for each test, so no dialog state passes from one test to the
// next.
class Progress : public PositionTest
{
protected:
    // Shows the window; the box "Close progress window upon completion." ticked and
    // no close delay unless told otherwise.
    void show(int32_t statusMax, bool pessimistic, bool autoClose = true, bool enableCancel = true)
    {
        dialog.ShowDialog(QStringLiteral("Exporting"), autoClose, QStringLiteral("Starting"), enableCancel,
                          statusMax, pessimistic, 0, true);
    }
    QProgressBar& bar() { return *dialog.Status_ProgressBar; }
    Progress_Dialog dialog;
};
} // namespace

TEST_F(Progress, ShowDialogSetsTheWindowUpAndShowsTheFirstStatus)
{
    dialog.ShowDialog(QStringLiteral("Exporting"), false, QStringLiteral("Starting"), false, 10, false, 5,
                      false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal()) << "the caller's work goes on";
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Exporting"));
    EXPECT_EQ(dialog.Status_Label->text(), QStringLiteral("Starting"));
    EXPECT_EQ(bar().value(), 0);
    EXPECT_EQ(bar().maximum(), 10);
    EXPECT_FALSE(dialog.Cancel_Button->isEnabled());
    EXPECT_EQ(dialog.Cancel_Button->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(dialog.AutoClose_CheckBox->isHidden());
    EXPECT_FALSE(dialog.AutomaticallyClose());
    EXPECT_EQ(dialog.AutoClose_CheckBox->text(), QStringLiteral("Close progress window upon completion."));
}

// The maximum is first raised to at least 1, then doubled in pessimistic mode: 0 gives 1 or 2, -5
// gives 1, and 10 gives 10 or 20.
TEST_F(Progress, BarMaximumIsAtLeastOneAndDoubledWhenPessimistic)
{
    const struct
    {
        int32_t statusMax;
        bool pessimistic;
        int maximum;
    } cases[] = {{0, false, 1}, {0, true, 2}, {-5, false, 1}, {10, false, 10}, {10, true, 20}};
    for (const auto& c : cases) {
        // The same window is shown again without being closed, so each call has to replace the
        // maximum of the case before.
        show(c.statusMax, c.pessimistic);
        EXPECT_EQ(bar().maximum(), c.maximum) << c.statusMax << " " << c.pessimistic;
    }
}

TEST_F(Progress, PessimisticBarMovesAtHalfSpeedAndFillsAtTheCallersMaximum)
{
    show(10, true);
    dialog.UpdateStatus(QStringLiteral("Page 6"), 6);
    // The maximum is 20 here, so a value of 6 reads 6/20 = 30%, not 60%.
    EXPECT_EQ(bar().text(), QStringLiteral("30%"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Status_Label->text(), QStringLiteral("Page 6"));
    // 10 is only half of the doubled maximum of 20, yet it is the caller's own maximum, so the run
    // counts as complete and the bar jumps to full.
    dialog.UpdateStatus(QStringLiteral("Page 10"), 10);
    EXPECT_EQ(bar().value(), bar().maximum());
    EXPECT_EQ(bar().text(), QStringLiteral("100%"));
    EXPECT_EQ(dialog.Cancel_Button->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(dialog.isVisible()) << "the ticked box closes the window";
}

TEST_F(Progress, CancelWhileWorkingKeepsTheWindowAndSetsUserCancelled)
{
    show(10, false);
    dialog.UpdateStatus(QStringLiteral("Page 3"), 3);
    EXPECT_FALSE(dialog.UserCancelled());
    // The click only raises a flag. The work belongs to the caller, who has to ask UserCancelled
    // and stop by itself, which is why the window stays up.
    dialog.Cancel_Button->click();
    EXPECT_TRUE(dialog.UserCancelled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Cancel_Button->text(), QStringLiteral("&Cancel"));

    show(10, false);
    EXPECT_FALSE(dialog.UserCancelled()) << "a new run starts uncancelled";
}

TEST_F(Progress, UntickedBoxWaitsForCloseAndCloseHidesTheWindow)
{
    show(4, false, false, false);
    // Captured inside the answer, because the button has to be checked while the call is still
    // waiting and not after it has returned.
    bool closeReady = false;
    ModalAnswer answer([&](QWidget&) {
        closeReady =
            dialog.Cancel_Button->text() == QStringLiteral("&Close") && dialog.Cancel_Button->isEnabled();
        dialog.show();
        dialog.Cancel_Button->click();
        return dialog.result();
    });
    dialog.UpdateStatus(QStringLiteral("Page 3"), 3);
    // 3 of 4 does not fill the bar, so UpdateStatus returns without waiting for anyone.
    EXPECT_EQ(answer.count(), 0);
    dialog.Complete(QStringLiteral("Done"));
    EXPECT_EQ(answer.count(), 1) << "the call waited for the operator";
    EXPECT_TRUE(closeReady) << "Cancel became an enabled Close";
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.UserCancelled()) << "Close after completion is no cancel";
    EXPECT_EQ(dialog.Status_Label->text(), QStringLiteral("Done"));
    EXPECT_TRUE(hasKey(QStringLiteral("Progress_Dialog_Left"))) << "the place is kept when complete";
}

TEST_F(Progress, ValueOutsideTheBarIsLoggedAndLeavesTheBar)
{
    show(10, false);
    dialog.UpdateStatus(QStringLiteral("Page 4"), 4);
    // Empties the log so that the single entry expected below can come only from the value 40,
    // which is beyond the maximum of 10.
    clearLog();
    dialog.UpdateStatus(QStringLiteral("Page 40"), 40);
    EXPECT_EQ(bar().value(), 4);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith(QStringLiteral("1|Progress_Dialog.UpdateStatus: ")));
}

TEST_F(Progress, UnloadKeepsThePlaceUnderTheBlankKeyToo)
{
    {
        // The inner scope destroys the dialog before the check, and that is what saves its
        // position. The key here has a blank between the words, unlike the underscore key checked
        // after Complete, and the value is kept in twips, not pixels.
        Progress_Dialog other;
        other.move(60, 70);
    }
    EXPECT_EQ(savedValue(QStringLiteral("Progress Dialog_Left")), Form_Code::PixelsToTwips(60));
}
