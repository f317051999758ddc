// "Select Pages": how each select type sets the window up, how the two page values keep
// each other consistent, the checks of typed numbers, and what the caller reads after
// OK, Cancel or closing.

#include "FormsTestSupport.h"
#include "forms/SelectPages_Form.h"
#include "support/MsgBoxRecorder.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Sends a bare focus-out event straight to the box, so the form's leave handling runs without a
// shown window or a real change of focus. sendEvent returns only after the handlers have run,
// which lets the caller check the result at once.
void selectPagesLeave(QLineEdit* box)
{
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &out);
}

// Types through key events, so the box's key filter sees every character; setText would go around
// it. An empty text sends no keys and leaves the box merely cleared.
void selectPagesRetype(QLineEdit* box, const QString& text)
{
    box->clear();
    QTest::keyClicks(box, text);
}

// Looks for the word in the style sheet text, so a warning colour set through the palette would go
// unnoticed here.
bool selectPagesRed(const QLineEdit* box)
{
    return box->styleSheet().contains(QStringLiteral("red"));
}
} // namespace

TEST(SelectPagesForm, SetupByTypeGivesCaptionsLabelsLimitsAndStatus)
{
    // One setup call followed by what the form must show for it. A null status means the text is
    // not compared.
    struct Case
    {
        const char* type;
        int first, last, count;
        bool single;
        const char* frame;
        const char* firstLabel;
        const char* lastLabel;
        bool lastShown;
        int firstMax, lastMax;
        int firstValue, lastValue;
        const char* status;
    };
    // The status counts both ends: 2 to 4 is 4 - 2 + 1 = 3 pages. The type is matched without
    // regard to case, while the window title keeps the caller's spelling, so "delete" is titled
    // "delete" over a frame reading "Select pages to Delete". Insert keeps 4 and 1 although the
    // second is smaller, because it is a count of pages.
    const Case cases[] = {
        {"Delete", 2, 4, 10, false, "Select pages to Delete", "First page:", "Last page:", true, 10, 10, 2, 4,
         "3 pages will be deleted."},
        {"delete", 5, 5, 10, false, "Select pages to Delete", "First page:", "Last page:", true, 10, 10, 5, 5,
         "1 page will be deleted."},
        {"Insert", 4, 1, 10, false, "Select Insert details", "Insert before page:", "Pages to insert:", false,
         10, 999, 4, 1, nullptr},
        {"Replace", 3, 3, 10, true, "Select pages to Replace", "First page:", "Last page:", false, 10, 10, 3,
         3, "1 page will be replaced."},
        {"REPLACE", 3, 5, 10, false, "Select pages to Replace", "First page:", "Last page:", true, 10, 10, 3,
         5, "3 pages will be replaced."},
        // Values beyond the limits take the nearest limit.
        {"Delete", 12, 14, 10, false, "Select pages to Delete", "First page:", "Last page:", true, 10, 10, 10,
         10, "1 page will be deleted."},
    };
    for (const Case& c : cases) {
        SelectPages_Form form;
        form.SetupForm(QString::fromLatin1(c.type), c.first, c.last, c.count, c.single);
        const std::string name =
            std::string(c.type) + " " + std::to_string(c.first) + "-" + std::to_string(c.last);
        EXPECT_EQ(form.windowTitle(), QString::fromLatin1(c.type)) << name;
        EXPECT_EQ(form.Select_Frame->title(), QString::fromLatin1(c.frame)) << name;
        EXPECT_EQ(form.FirstPage_Label->text(), QString::fromLatin1(c.firstLabel)) << name;
        EXPECT_EQ(form.LastPage_Label->text(), QString::fromLatin1(c.lastLabel)) << name;
        // The form is never shown, so isVisible would be false for every widget. isHidden tells
        // whether the setup itself hid this one.
        for (QWidget* w :
             {static_cast<QWidget*>(form.LastPage_Label), static_cast<QWidget*>(form.LastPage_TextBox),
              static_cast<QWidget*>(form.LastPage_UpDown), static_cast<QWidget*>(form.Status_Label)})
            EXPECT_EQ(!w->isHidden(), c.lastShown) << name << " " << w->objectName().toStdString();
        EXPECT_EQ(form.FirstPage_UpDown->Min(), 1) << name;
        EXPECT_EQ(form.LastPage_UpDown->Min(), 1) << name;
        EXPECT_EQ(form.FirstPage_UpDown->Max(), c.firstMax) << name;
        EXPECT_EQ(form.LastPage_UpDown->Max(), c.lastMax) << name;
        EXPECT_EQ(form.FirstPageSelected(), c.firstValue) << name;
        EXPECT_EQ(form.LastPageSelected(), c.lastValue) << name;
        EXPECT_EQ(form.FirstPage_TextBox->text(), QString::number(c.firstValue)) << name;
        EXPECT_EQ(form.LastPage_TextBox->text(), QString::number(c.lastValue)) << name;
        if (c.status) {
            EXPECT_EQ(form.Status_Label->text(), QString::fromLatin1(c.status)) << name;
        }
        // No button has been pressed yet, so a caller who reads the form right after the setup
        // finds it cancelled.
        EXPECT_TRUE(form.UserCancelled()) << name;
    }
}

TEST(SelectPagesForm, TheUpDownsKeepTheRangeInOrder)
{
    SelectPages_Form form;
    form.SetupForm(QStringLiteral("Delete"), 2, 3, 10, false);
    // From 2 the first click reaches the last page, 3, and the second goes past it to 4.
    form.FirstPage_UpDown->Up_Button->click();
    form.FirstPage_UpDown->Up_Button->click();
    EXPECT_EQ(form.FirstPageSelected(), 4);
    EXPECT_EQ(form.LastPageSelected(), 4) << "the last page follows a first page moved past it";
    EXPECT_EQ(form.LastPage_TextBox->text(), QStringLiteral("4"));
    EXPECT_EQ(form.Status_Label->text(), QStringLiteral("1 page will be deleted."));
    // The first page stands at 4 here, so setting the last to 2 pulls it down. The 7 that follows
    // then makes 2 to 7, six pages.
    form.LastPage_UpDown->setValue(2);
    EXPECT_EQ(form.FirstPageSelected(), 2) << "the first page follows a last page moved before it";
    form.LastPage_UpDown->setValue(7);
    EXPECT_EQ(form.Status_Label->text(), QStringLiteral("6 pages will be deleted."));
    // Four clicks from 7 would give 11; the limit of 10 swallows the last one.
    form.LastPage_UpDown->Up_Button->click();
    form.LastPage_UpDown->Up_Button->click();
    form.LastPage_UpDown->Up_Button->click();
    form.LastPage_UpDown->Up_Button->click();
    EXPECT_EQ(form.LastPageSelected(), 10) << "the up arrow stops at the page count";

    // Single page only: the last page moves with the first both ways.
    form.SetupForm(QStringLiteral("Replace"), 5, 5, 10, true);
    // In a range, lowering the first page leaves the last where it is, which would give 4 to 5 and
    // two pages here. The single flag must move both.
    form.FirstPage_UpDown->Down_Button->click();
    EXPECT_EQ(form.FirstPageSelected(), 4);
    EXPECT_EQ(form.LastPageSelected(), 4);
    EXPECT_EQ(form.Status_Label->text(), QStringLiteral("1 page will be replaced."));

    // Insert: the count is no page and is not held to the position.
    form.SetupForm(QStringLiteral("Insert"), 2, 1, 10, false);
    // 8 is above the count of 1, and 500 is above the page count of 10 but within the limit of
    // 999, so neither value may move the other.
    form.FirstPage_UpDown->setValue(8);
    EXPECT_EQ(form.LastPageSelected(), 1);
    form.LastPage_UpDown->setValue(500);
    EXPECT_EQ(form.FirstPageSelected(), 8);
    EXPECT_EQ(form.LastPageSelected(), 500);
}

TEST(SelectPagesForm, TypedNumbersOutsideTheLimitsTurnRedUntilTheBoxIsLeft)
{
    // One form serves all cases, so each case starts from the values the previous one left.
    SelectPages_Form form;
    form.SetupForm(QStringLiteral("Delete"), 2, 4, 10, false);
    struct Case
    {
        bool firstBox;
        const char* typed;
        const char* shown; // what the key filter let in
        bool valid;
        int firstAfter, lastAfter; // after leaving the box
    };
    // The order of the rows matters. Starting at 2 to 4, the refused 0 makes the first page 4, the
    // value of the last; later "a1" gives 1 to 4, and the emptied last box then falls back to 1.
    // With 1 to 9 reached, typing 10 in the first box lifts the last to 10, and a 3 in the last
    // box pulls the first down to 3.
    const Case cases[] = {
        {true, "0", "0", false, 4, 4},    // the other box's value
        {true, "11", "11", false, 4, 4},  // above the page count
        {true, "3", "3", true, 3, 4},     // taken
        {true, "a1", "1", true, 1, 4},    // letters never reach the box
        {false, "", "", false, 1, 1},     // empty: the first page's value
        {false, "12", "12", false, 1, 1}, // above the page count
        {false, "9", "9", true, 1, 9},    // taken
        {true, "10", "10", true, 10, 10}, // the last page follows
        {false, "3-", "3", true, 3, 3},   // the first page follows
    };
    for (const Case& c : cases) {
        QLineEdit* box = c.firstBox ? form.FirstPage_TextBox : form.LastPage_TextBox;
        selectPagesRetype(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown)) << c.typed;
        // Checked while the number is still in the box: the red colour and the blocked OK go
        // together and both come from typing alone.
        EXPECT_EQ(selectPagesRed(box), !c.valid) << c.typed;
        EXPECT_EQ(form.OK_Button->isEnabled(), c.valid) << c.typed;
        // Leaving settles the box: a valid number is taken, any other is replaced, and the text,
        // the colour and OK must all agree with the value again.
        selectPagesLeave(box);
        EXPECT_EQ(form.FirstPageSelected(), c.firstAfter) << c.typed;
        EXPECT_EQ(form.LastPageSelected(), c.lastAfter) << c.typed;
        EXPECT_EQ(box->text(), QString::number(c.firstBox ? c.firstAfter : c.lastAfter)) << c.typed;
        EXPECT_FALSE(selectPagesRed(box)) << c.typed;
        EXPECT_TRUE(form.OK_Button->isEnabled()) << c.typed;
    }
}

// The one test here that looks up a stored window position, so it runs on the position fixture
// instead of as a plain TEST.
class SelectPagesDialogTest : public PositionTest
{
};

TEST_F(SelectPagesDialogTest, OkCancelAndClosingAreWhatTheCallerReads)
{
    // The same form goes through all three rounds, so every SetupForm has to undo the outcome of
    // the round before.
    SelectPages_Form form;
    {
        // OK with a number still in the box counts it.
        form.SetupForm(QStringLiteral("Delete"), 2, 2, 6, false);
        // The answer has to exist before ShowModal is called, since that call returns only when
        // the dialog is done.
        ModalAnswer answer([](QWidget& w) {
            auto& d = static_cast<SelectPages_Form&>(w);
            // click() moves no focus, so the box gets no focus-out event and OK itself has to take
            // the typed 5.
            selectPagesRetype(d.LastPage_TextBox, QStringLiteral("5"));
            d.OK_Button->click();
            return d.result();
        });
        EXPECT_EQ(ShowModal(form), int(QDialog::Accepted));
        EXPECT_FALSE(form.UserCancelled());
        EXPECT_EQ(form.FirstPageSelected(), 2);
        EXPECT_EQ(form.LastPageSelected(), 5);
    }
    {
        // Each setup starts cancelled again; Cancel keeps it so.
        form.SetupForm(QStringLiteral("Delete"), 1, 1, 6, false);
        // Read before the dialog is shown again: the round above ended with OK, so only the setup
        // can have set this back.
        EXPECT_TRUE(form.UserCancelled());
        ModalAnswer answer([](QWidget& w) {
            auto& d = static_cast<SelectPages_Form&>(w);
            d.Cancel_Button->click();
            return d.result();
        });
        ShowModal(form);
        EXPECT_TRUE(form.UserCancelled());
    }
    {
        // Closing the window is no OK.
        form.SetupForm(QStringLiteral("Insert"), 3, 2, 6, false);
        ModalAnswer answer([](QWidget& w) {
            // QDialog turns the closing of a visible window into reject(), so calling it directly
            // stands for the title bar's close button.
            static_cast<QDialog&>(w).reject();
            return 0;
        });
        ShowModal(form);
        EXPECT_TRUE(form.UserCancelled());
        // Cancelling does not clear the values. A caller must ask UserCancelled before using them.
        EXPECT_EQ(form.FirstPageSelected(), 3);
        EXPECT_EQ(form.LastPageSelected(), 2);
    }
    // The form is still alive here, so the key was written while it was in use and not by its
    // destructor.
    EXPECT_TRUE(hasKey(QStringLiteral("SelectPages_Form_Left")))
        << "the position is kept under the form's name";
}
