// The list chooser, the two message windows with the caller's buttons, and the
// shortcut-key help window.

#include "FormsTestSupport.h"
#include "forms/ChooseFromList_Form.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/CustomMsgBox_Dialog.h"
#include "forms/Form_Code.h"
#include "forms/Form_Code_Lists.h"
#include "forms/ShortcutKeys_Form.h"
#include "foundation/AppError.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The empty second entry is left out of the list box, so positions count the shown rows only: Beta
// is row 1 and Gamma row 2, though they stand at 2 and 3 here.
QStringList items()
{
    return {QStringLiteral("Alpha"), QString(), QStringLiteral("Beta"), QStringLiteral("Gamma"),
            QStringLiteral("Delta")};
}

// click() runs the connected handlers before it returns, so the result already holds the button's
// answer.
int pressed(QPushButton* button, QDialog& dialog)
{
    button->click();
    return dialog.result();
}
} // namespace

TEST(ChooseFromList, SingleChoiceShowsTheCallersTextsAndReturnsThePick)
{
    ChooseFromList_Form form;
    QString title, frame, tooltip;
    // Both start at the opposite of what is expected, so the checks also fail if the answer never
    // ran.
    bool singleShown = false, multiShown = true;
    QStringList listed, preselected;
    // The window is read while it is up and compared after ShowDialog has returned.
    ModalAnswer answer([&](QWidget&) {
        title = form.windowTitle();
        frame = form.Items_Frame->title();
        tooltip = form.SingleSelect_ListBox->toolTip();
        singleShown = !form.SingleSelect_ListBox->isHidden();
        multiShown = !form.MultiSelect_ListBox->isHidden();
        listed = Form_Code::GetListItems(*form.SingleSelect_ListBox);
        // Taken before the row is changed below, so it shows the preselection alone.
        preselected = form.SelectedNames();
        // While the window is up its arrow lies on the application's override stack; it has to be
        // gone again when ShowDialog returns.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        form.SingleSelect_ListBox->setCurrentRow(2);
        return pressed(form.OK_Button, form);
    });
    EXPECT_TRUE(form.ShowDialog(QStringLiteral("Pick a job"), QStringLiteral("The jobs"), items(),
                                {QStringLiteral("gamma")}, {}, false));
    EXPECT_EQ(title, QStringLiteral("Pick a job - Velmora"));
    EXPECT_EQ(frame, QStringLiteral("Pick a job")) << "no frame caption: the caption";
    EXPECT_EQ(tooltip, QStringLiteral("The jobs"));
    EXPECT_TRUE(singleShown);
    EXPECT_FALSE(multiShown);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                                   QStringLiteral("Delta")}));
    EXPECT_EQ(preselected, QStringList{QStringLiteral("Gamma")})
        << "names preselected without regard to case";
    EXPECT_FALSE(form.UserCancelled());
    EXPECT_EQ(form.SelectedValue(), QStringLiteral("Gamma"));
    // The row in the list box, not the position in the list the caller passed, where Gamma is at
    // 3.
    EXPECT_EQ(form.SelectedIndexes(), QList<int32_t>{2});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back";
}

TEST(ChooseFromList, MultipleChoiceWithPreselectedPositionsAndCancel)
{
    ChooseFromList_Form form;
    ModalAnswer answer([&](QWidget&) {
        // isVisibleTo asks whether the list would show along with the form, so the answer does not
        // depend on the form being on screen.
        EXPECT_TRUE(form.MultiSelect_ListBox->isVisibleTo(&form));
        EXPECT_EQ(form.ActiveListBox(), form.MultiSelect_ListBox);
        return pressed(form.Cancel_Button, form);
    });
    // Names and positions add up: Alpha by name gives row 0, and 3 and 1 give Delta and Beta. The
    // selection comes back in list order, whatever order was passed.
    EXPECT_FALSE(form.ShowDialog(QStringLiteral("Pick"), QString(), items(), {QStringLiteral("Alpha")},
                                 {3, 1}, true, QStringLiteral("Jobs")));
    EXPECT_TRUE(form.UserCancelled());
    EXPECT_EQ(form.Items_Frame->title(), QStringLiteral("Jobs"));
    // The selection can still be read after Cancel, so a caller has to go by the return value or
    // UserCancelled.
    EXPECT_EQ(form.SelectedNames(),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Delta")}));
    EXPECT_EQ(form.SelectedIndexes(), (QList<int32_t>{0, 1, 3}));
    // Both calls add to the selection. Gamma joins as row 2, and row 0, which is already selected,
    // stays selected instead of being toggled.
    form.SelectNames({QStringLiteral("GAMMA")});
    form.SelectIndexes({0});
    EXPECT_EQ(form.SelectedIndexes(), (QList<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ChooseFromList, DoubleClickActsAsOkAndAClickOnNothingDisablesOk)
{
    ChooseFromList_Form form;
    // Starts true so that the check after the dialog fails unless the click really switched OK
    // off.
    bool okAfterEmptyClick = true;
    ModalAnswer answer([&](QWidget&) {
        // The positions of rows and the height of the viewport are reliable only once the window
        // has been laid out and exposed.
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QListWidget* list = form.SingleSelect_ListBox;
        // Three pixels above the lower edge; the next line makes sure that the four rows do not
        // reach down to it.
        const QPoint below(5, list->viewport()->height() - 3);
        EXPECT_FALSE(list->indexAt(below).isValid());
        // Item views get their mouse events on the viewport, so a click sent to the list itself
        // would miss the rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        okAfterEmptyClick = form.OK_Button->isEnabled();
        const QPoint onItem = list->visualItemRect(list->item(1)).center();
        // The single click has to bring OK back before the double click ends the dialog.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onItem);
        EXPECT_TRUE(form.OK_Button->isEnabled());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onItem);
        // No button is pressed here; the double click alone has set the result.
        return form.result();
    });
    EXPECT_TRUE(form.ShowDialog(QStringLiteral("Pick"), QString(), items(), {}, {}, false));
    EXPECT_FALSE(okAfterEmptyClick);
    EXPECT_EQ(form.SelectedValue(), QStringLiteral("Beta"));
    EXPECT_FALSE(form.isVisible());
}

// The form was neither filled nor shown, and asking for its choice still gives an empty text and
// list.
TEST(ChooseFromList, NoCurrentItemGivesAnEmptyValue)
{
    ChooseFromList_Form form;
    EXPECT_EQ(form.SelectedValue(), QString());
    EXPECT_TRUE(form.SelectedNames().isEmpty());
}

TEST(CustomMsgBox, ButtonsAnswerOneToThreeAndClosingLeavesTheResult)
{
    // 7 is the value the caller's variable holds beforehand and no button gives it, so finding it
    // again proves that closing wrote nothing.
    const struct
    {
        const char* press; // nullptr: closed from the title bar
        int32_t result;
    } cases[] = {{"Left_Button", 1}, {"Middle_Button", 2}, {"Right_Button", 3}, {nullptr, 7}};
    for (const auto& c : cases) {
        CustomMsgBox_Dialog box;
        QStringList captions;
        ModalAnswer answer([&](QWidget&) {
            captions = {box.Left_Button->text(), box.Middle_Button->text(), box.Right_Button->text()};
            // The button is looked up by object name, so the names in the table must match those
            // set on the widgets.
            if (c.press) return pressed(box.findChild<QPushButton*>(QString::fromUtf8(c.press)), box);
            // QDialog's close handling rejects only a visible window, which is why it is shown
            // first.
            box.show();
            box.close();
            return box.result();
        });
        int32_t result = 7;
        // The answer comes back through result, passed by reference, so the variable has to be set
        // before the call.
        box.gxMsgBox(QStringLiteral("Print which pages?"), QStringLiteral("&Selected"),
                     QStringLiteral("&All"), QStringLiteral("&Cancel"), result, 48);
        EXPECT_EQ(result, c.result) << (c.press ? c.press : "closed");
        EXPECT_EQ(captions, (QStringList{QStringLiteral("&Selected"), QStringLiteral("&All"),
                                         QStringLiteral("&Cancel")}));
        EXPECT_EQ(box.windowTitle(), QApplication::applicationName());
        EXPECT_EQ(box.Message_Label->text(), QStringLiteral("Print which pages?"));
        EXPECT_FALSE(box.isVisible());
    }
}

TEST(CustomMsgBox, OnlyCriticalExclamationAndInformationShowAnIcon)
{
    // Values without an icon, 0 and -1 among them, must simply leave the icon out.
    const struct
    {
        int32_t icon;
        bool shown;
    } cases[] = {{16, true}, {48, true}, {64, true}, {32, false}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        CustomMsgBox_Dialog box;
        ModalAnswer answer([&](QWidget&) { return pressed(box.Right_Button, box); });
        int32_t result = 0;
        box.gxMsgBox(QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                     result, c.icon);
        // Both are needed: one catches an icon area shown without a picture, the other a picture
        // loaded into a hidden one.
        EXPECT_EQ(!box.Icon_Image->isHidden(), c.shown) << c.icon;
        EXPECT_EQ(!box.Icon_Image->pixmap().isNull(), c.shown) << c.icon;
    }
}

// Four captions for four buttons; the caption at index i belongs to cmdButton[i].
class CustomMsgBox2 : public ::testing::Test
{
protected:
    const QStringList captions{QStringLiteral("&Keep"), QStringLiteral("&Release"), QStringLiteral("&Delete"),
                               QStringLiteral("&Cancel")};
};

TEST_F(CustomMsgBox2, EnabledButtonsAreBitsAndClosingGivesTheCancelButtonPlusOne)
{
    CustomMsgBox2_Dialog box;
    QList<bool> enabled;
    QStringList shown;
    bool cursorArrow = false;
    ModalAnswer answer([&](QWidget&) {
        for (QPushButton* b : box.cmdButton) {
            enabled << b->isEnabled();
            shown << b->text();
        }
        // Tests the pointer before using it, so a missing override cursor fails the check below
        // instead of crashing.
        cursorArrow =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::ArrowCursor;
        box.show();
        box.close();
        return box.result();
    });
    // The last argument is a bit for each button: 5 is 1 + 4, so buttons 0 and 2 are enabled.
    // Button 2 is the cancel button, and closing the window therefore returns 2 + 1 = 3. The 0
    // before it makes the first button the default.
    EXPECT_EQ(box.ShowDialog(QStringLiteral("Release the batch?"), captions, 32, 0, 2, 5), 3);
    EXPECT_EQ(enabled, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(shown, captions);
    EXPECT_TRUE(cursorArrow);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Velmora"));
    EXPECT_TRUE(box.Icon_Image->isHidden()) << "style 32 shows no icon";
    EXPECT_TRUE(box.cmdButton[0]->isDefault());
    EXPECT_FALSE(box.cmdButton[2]->isDefault());
}

TEST_F(CustomMsgBox2, ItsPointerLeavesTheOverrideStackAlsoWhenTheWindowFails)
{
    CustomMsgBox2_Dialog box;
    // The exception is thrown while the window is up. The lambda needs its return type spelled out
    // because it has no return statement.
    ModalAnswer failing([&](QWidget&) -> int {
        Err::raise(Err::RefusedOperation, QStringLiteral("test"), QStringLiteral("failed"));
    });
    // The error must reach the caller unchanged, with the pointer already taken off on the way
    // out.
    EXPECT_THROW(box.ShowDialog(QStringLiteral("?"), captions, 32, 0, 3, -1), AppError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CustomMsgBox2, AButtonGivesItsNumberPlusOneAndEscapePressesTheCancelButton)
{
    for (int i = 0; i < 4; ++i) {
        CustomMsgBox2_Dialog box;
        ModalAnswer answer([&](QWidget&) { return pressed(box.cmdButton[i], box); });
        // With -1 all bits are set and all four buttons are enabled. That matters here, since
        // click() on a disabled button does nothing.
        EXPECT_EQ(box.ShowDialog(QStringLiteral("?"), captions, 16, 1, 3, -1), i + 1);
        EXPECT_FALSE(box.Icon_Image->isHidden());
    }

    CustomMsgBox2_Dialog box;
    ModalAnswer escape([&](QWidget&) {
        box.show();
        QTest::keyClick(&box, Qt::Key_Escape);
        // Checked inside the answer, so it is the key itself that closes the window and not the
        // end of the modal run.
        EXPECT_FALSE(box.isVisible());
        return box.result();
    });
    // Button 1 is the cancel button here, so Escape returns 1 + 1 = 2.
    EXPECT_EQ(box.ShowDialog(QStringLiteral("?"), captions, 64, 0, 1, -1), 2);

    // A disabled cancel button does not answer Escape.
    CustomMsgBox2_Dialog disabled;
    // 7 enables buttons 0 to 2 only, while the cancel button is 3. QDialog would normally reject
    // on Escape, so the window has to hold that back and wait for an enabled button; button 0 then
    // gives 1.
    ModalAnswer stays([&](QWidget&) {
        disabled.show();
        QTest::keyClick(&disabled, Qt::Key_Escape);
        EXPECT_TRUE(disabled.isVisible());
        return pressed(disabled.cmdButton[0], disabled);
    });
    EXPECT_EQ(disabled.ShowDialog(QStringLiteral("?"), captions, 64, 0, 3, 7), 1);
}

TEST(ShortcutKeys, ListsEveryKeyWithItsTooltipAndCloses)
{
    // Created with new because the window deletes itself when closed. The QPointer turns null at
    // that moment, which the end of the test relies on.
    QPointer<ShortcutKeys_Form> form = new ShortcutKeys_Form;
    EXPECT_EQ(form->windowTitle(), QApplication::applicationName() + QStringLiteral(" - Shortcut Keys"));
    QStringList frames;
    for (QGroupBox* f : form->fraKeys)
        frames << f->title();
    EXPECT_EQ(frames, (QStringList{QStringLiteral("Func"), QStringLiteral("Page"), QStringLiteral("Arrows"),
                                   QStringLiteral("Control"), QStringLiteral("Numpad")}));
    // Stops the test if entries are missing, since the rows below index up to 30, the last of the
    // 31.
    ASSERT_EQ(form->lblDescription.size(), 31);
    EXPECT_EQ(form->cmdKey.size(), 34) << "Shift+Delete, Ctl+P and Ctl+Z have two buttons each";

    // A sample from every frame, including the first and last entry. entry is the index into
    // lblDescription, so a key added in between shifts the rows after it.
    const struct
    {
        int entry;
        const char* frame;
        const char* description;
        const char* tooltip;
    } rows[] = {
        {0, "Func", "Help", "Help"},
        {9, "Func", "View Quadrant", ""},
        {11, "Func", "Rotate Page +90", "Rotate page in viewer right90 degrees"},
        {14, "Page", "Delete Blank Pages", "Shift  Delete to remove all blank pages from the document(s)"},
        {22, "Arrows", "* Prev Page", "Go to the previous page in the image viewer"},
        {23, "Control", "Print", "Launches Print Dialog"},
        {30, "Numpad", "* Zoom In", "Zoom In on the current page in the image viewer"},
    };
    for (const auto& r : rows) {
        QLabel* label = form->lblDescription[r.entry];
        EXPECT_EQ(label->text(), QString::fromUtf8(r.description));
        EXPECT_EQ(label->toolTip(), QString::fromUtf8(r.tooltip)) << r.description;
        // The label has to sit directly in its group box; a container in between would make this
        // cast give null.
        EXPECT_EQ(qobject_cast<QGroupBox*>(label->parentWidget())->title(), QString::fromUtf8(r.frame));
    }
    QStringList pageKeys;
    // Index 1 is the Page frame, as the order of the titles above has shown.
    for (QPushButton* b : form->fraKeys[1]->findChildren<QPushButton*>())
        pageKeys << b->text();
    EXPECT_TRUE(pageKeys.contains(QStringLiteral("S")));
    EXPECT_TRUE(pageKeys.contains(QStringLiteral("Del")));
    EXPECT_EQ(form->lblNote->text(),
              QStringLiteral("(* These keys may not function in ZDX mode, due to data entry requirements)"));
    EXPECT_EQ(
        form->lblTooltipNote->text(),
        QStringLiteral("Simply put your mouse over a description to view additional tooltip information"));

    form->show();
    form->cmdClose->click();
    // The window goes by deferred deletion, and no event loop is running here to carry it out, so
    // the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "Close unloads the window";
}

class SharedDialogPositions : public PositionTest
{
};

TEST_F(SharedDialogPositions, EachWindowKeepsItsPlaceUnderItsKey)
{
    {
        // The windows are moved without being shown and store their places as they are destroyed,
        // so this block has to end before anything is read.
        ChooseFromList_Form chooser;
        chooser.move(30, 40);
        CustomMsgBox_Dialog box1;
        box1.move(31, 41);
        CustomMsgBox2_Dialog box2;
        box2.move(32, 42);
        auto* keys = new ShortcutKeys_Form;
        keys->move(33, 43);
        // Deleting by hand does for this window what the end of the block does for the others.
        delete keys;
    }
    using Form_Code::PixelsToTwips;
    // Positions are stored in twips, so the pixel values are converted before comparing. The key
    // starts with a name of the window's own, which for the message windows is not the class name.
    EXPECT_EQ(savedValue(QStringLiteral("ChooseFromList_Form_Left")), PixelsToTwips(30));
    EXPECT_EQ(savedValue(QStringLiteral("MsgBox1_Left")), PixelsToTwips(31));
    EXPECT_EQ(savedValue(QStringLiteral("MsgBox2_Top")), PixelsToTwips(42));
    EXPECT_EQ(savedValue(QStringLiteral("ShortcutKeys_Top")), PixelsToTwips(43));
    EXPECT_FALSE(hasKey(QStringLiteral("MsgBox1_Width"))) << "the message windows have a fixed size";

    // A new window takes up the stored place when it is constructed, as neither of these is ever
    // shown.
    CustomMsgBox_Dialog again;
    EXPECT_EQ(again.pos(), QPoint(31, 41));
    ShortcutKeys_Form keys;
    EXPECT_EQ(keys.pos(), QPoint(33, 43));
}
