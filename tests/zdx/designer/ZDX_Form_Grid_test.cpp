// The ZDX Admin window's field grid: typing in the "(New)" row makes a field, blank last
// rows go with their fields, the field menu's commands, unnamed fields refused on save,
// and a fresh start reads the fields back.

#include "forms/InputBox_Dialog.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Text.h"
#include "zdx/designer/ZDX_Form.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <deque>

namespace {

// Drives a ZDX_Form directly and checks the outcome on both sides, in the grid's cells and in the
// field collection of the current ZDX. Tests that need existing fields seed them with named()
// before they construct the form, then act through type(), rightClick() or real input events.
// Message boxes are answered Yes by the recorder, while input boxes take their text from the
// answers queue through the modal hook.
class ZdxFieldGridTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // One queued answer is used up per input box. With the queue empty, or for another kind of
        // window, the hook returns Rejected, so a dialog no test prepared for ends as a cancel
        // instead of waiting for an operator.
        previous = MsgBoxTesting::setModalHook([this](QWidget& window) {
            auto* input = qobject_cast<InputBox_Dialog*>(&window);
            if (!input || answers.empty()) return int(QDialog::Rejected);
            input->txtInput->setText(answers.front());
            answers.pop_front();
            return int(QDialog::Accepted);
        });
        // The pointer is borrowed from root, so a test that replaces root has to fetch it again.
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
    }
    void TearDown() override
    {
        // The hook captures this fixture, so the earlier one goes back before the fixture is
        // destroyed.
        MsgBoxTesting::setModalHook(previous);
        CaptureSettingsTest::TearDown();
    }
    static void type(ZDX_Form& w, int row, int column, const QString& text)
    {
        // Making the cell current first matters because leaving a row has an effect of its own.
        // The text is then set on the item without opening an editor, and the item must already
        // exist.
        w.Zone_Grid->setCurrentCell(row, column);
        w.Zone_Grid->item(row, column)->setText(text);
    }
    static QStringList column(const ZDX_Form& w, int c)
    {
        QStringList out;
        // A cell without an item reads as a null string, which compares equal to an empty one, so
        // a missing item and a blank cell look the same to the tests.
        for (int r = 0; r < w.Zone_Grid->rowCount(); ++r)
            out << (w.Zone_Grid->item(r, c) ? w.Zone_Grid->item(r, c)->text() : QString());
        return out;
    }
    // The right click on a row: the row current and the menu enabled for it.
    static void rightClick(ZDX_Form& w, int row)
    {
        w.Zone_Grid->setCurrentCell(row, 1);
        w.EnableFieldMenu(row);
    }
    QString lastPrompt() const { return boxes.prompts().isEmpty() ? QString() : boxes.prompts().last(); }
    void named(const QStringList& names)
    {
        // Resizing first gives each index below a field to name.
        zdx->Fields().Resize(int32_t(names.size()));
        for (int i = 0; i < names.size(); ++i)
            zdx->Fields().item_index(i)->setName(names[i]);
    }

    MsgBoxRecorder boxes{MsgBoxResult::Yes};
    ModalHook previous;
    std::deque<QString> answers;
    ZDX_Class* zdx = nullptr;
};

TEST_F(ZdxFieldGridTest, TypingInTheNewRowMakesFieldsThatAFreshStartReadsBack)
{
    ZDX_Form w;
    EXPECT_EQ(column(w, 0), QStringList{q("(New)")});
    type(w, 0, 1, q("Invoice"));
    EXPECT_EQ(zdx->Fields().Count(), 1);
    EXPECT_EQ(column(w, 0), (QStringList{q("1"), q("(New)")}));
    EXPECT_EQ(column(w, 3), (QStringList{q("No"), QString()}));
    // The surrounding spaces are deliberate: the value must read back as "INV-" after the restart.
    type(w, 0, 2, q(" INV- "));
    type(w, 0, 3, q("Yes"));
    // Row 1 is the "(New)" row by now, since Invoice took row 0 and pushed it down.
    type(w, 1, 1, q("Amount"));
    EXPECT_EQ(column(w, 0), (QStringList{q("1"), q("2"), q("(New)")}));
    EXPECT_TRUE(w.ZDX_NeedsSaving());
    w.Apply_Button->click();
    EXPECT_FALSE(w.ZDX_NeedsSaving());

    // Copied out now, because the store that knows the name goes away with root.
    const QString file = root->MainStore().FileName();
    // The settings are uninstalled before their object is destroyed, and the cache is dropped so
    // that Load has to go to the file rather than to remembered contents.
    InstallSettings(nullptr);
    root.reset();
    ProfileFile::DropCache();
    root = std::make_unique<VelmoraSettings_Class>();
    root->MainStore().setFileName(file);
    ASSERT_TRUE(root->Load());
    InstallSettings(root.get());
    zdx = root->CurrentZDX();
    ASSERT_EQ(zdx->Fields().Count(), 2);
    EXPECT_EQ(zdx->Fields().item_index(0)->Name(), q("Invoice"));
    EXPECT_EQ(zdx->Fields().item_index(0)->Default(), q("INV-")) << "trimmed";
    EXPECT_TRUE(zdx->Fields().item_index(0)->IsMandatory());
    EXPECT_EQ(zdx->Fields().item_index(1)->Name(), q("Amount"));
    ZDX_Form again;
    EXPECT_EQ(column(again, 1), (QStringList{q("Invoice"), q("Amount"), QString()}));
}

// A name typed right after a click on a cell of the "(New)" row reaches the new field whole,
// from the first key on, whichever of the row's cells was clicked.
TEST_F(ZdxFieldGridTest, ANameTypedAfterAClickOnTheNewRowKeepsEveryKey)
{
    named({q("Invoice")});
    ZDX_Form w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The grid must be on the visible tab to receive a real mouse click.
    for (int i = 0; i < w.ZDX_SSTab->count(); ++i)
        if (w.ZDX_SSTab->tabText(i) == u"Fields") w.ZDX_SSTab->setCurrentIndex(i);
    QTableWidget& grid = *w.Zone_Grid;
    // Columns 0 and 2 are not the name column, yet the text typed after clicking them must still
    // arrive in column 1.
    const struct
    {
        int column;
        const char* name;
    } clicks[] = {{0, "CustomerName"}, {1, "Address"}, {2, "Reference"}, {1, "Town"}};
    QStringList names{q("Invoice")};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.column);
        // Each name adds a row, so the "(New)" row is looked up every round: 1, 2, 3, then 4.
        const int row = grid.rowCount() - 1;
        ASSERT_EQ(grid.item(row, 0)->text(), q("(New)"));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualItemRect(grid.item(row, c.column)).center());
        QWidget* typedInto = QApplication::focusWidget();
        ASSERT_NE(typedInto, nullptr);
        QTest::keyClicks(typedInto, q(c.name));
        // Focus is asked for again because typing may have opened an editor that took it from the
        // clicked widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits its text when events run
        names << q(c.name);
        EXPECT_EQ(column(w, 1).mid(0, names.size()), names);
        EXPECT_EQ(zdx->Fields().names(), names);
    }
}

TEST_F(ZdxFieldGridTest, ClearedLastRowsGoAndUnnamedFieldsAreRefused)
{
    named({q("A"), q("B"), q("C")});
    ZDX_Form w;
    type(w, 2, 1, QString());
    w.Zone_Grid->setCurrentCell(0, 1); // leaving the row
    EXPECT_EQ(zdx->Fields().Count(), 2);
    EXPECT_EQ(column(w, 0), (QStringList{q("1"), q("2"), q("(New)")}));

    // Spaces alone count as no name. Row 0 is not a last row, so its field stays and Apply has to
    // refuse it.
    type(w, 0, 1, q("   "));
    w.Apply_Button->click();
    EXPECT_EQ(lastPrompt(), q("All fields must be named before this ZDX can be saved"));
    type(w, 0, 1, q("A2"));
    // The number of requests is compared because lastPrompt() would still return the earlier
    // refusal.
    const qsizetype before = boxes.requests().size();
    w.Apply_Button->click();
    EXPECT_EQ(boxes.requests().size(), before);
    EXPECT_EQ(zdx->Fields().item_index(0)->Name(), q("A2"));
}

TEST_F(ZdxFieldGridTest, FieldMenuCommands)
{
    named({q("A"), q("B"), q("C"), q("D")});
    ZDX_Form w;
    w.EnableFieldMenu(0);
    EXPECT_FALSE(w.MoveFieldUp_MenuItem->isEnabled());
    EXPECT_TRUE(w.MoveFieldDown_MenuItem->isEnabled());
    // Four fields fill rows 0 to 3, which makes row 4 the "(New)" row.
    w.EnableFieldMenu(4);
    EXPECT_FALSE(w.DeleteField_MenuItem->isEnabled()) << "the (New) row";

    // Duplicate fields: 4 from the second is too many, 3 copies B to D.
    rightClick(w, 1);
    answers = {q("4")};
    w.DuplicateFields_MenuItem->trigger();
    EXPECT_EQ(lastPrompt(), q("There are not that many fields left to copy!"));
    answers = {q("x")};
    w.DuplicateFields_MenuItem->trigger();
    EXPECT_EQ(lastPrompt(), q("Invalid number of fields entered!"));
    answers = {q("3")};
    w.DuplicateFields_MenuItem->trigger();
    // The copies are appended after the last field, not placed beside their sources: 4 + 3 gives 7
    // fields, the first copy at index 4.
    EXPECT_EQ(zdx->Fields().names(), (QStringList{q("A"), q("B"), q("C"), q("D"), q("B"), q("C"), q("D")}));
    EXPECT_EQ(w.Zone_Grid->currentRow(), 4) << "the first copy";

    rightClick(w, 0);
    w.MoveFieldDown_MenuItem->trigger();
    EXPECT_EQ(zdx->Fields().names().mid(0, 2), (QStringList{q("B"), q("A")}));
    EXPECT_EQ(w.Zone_Grid->currentRow(), 1);

    // Row 1 holds A after the move, and the inserted field takes that place and pushes A to row 2.
    rightClick(w, 1);
    w.InsertField_MenuItem->trigger();
    EXPECT_EQ(zdx->Fields().names().mid(0, 3), (QStringList{q("B"), q("(new)"), q("A")}));

    rightClick(w, 1);
    w.DeleteField_MenuItem->trigger();
    EXPECT_EQ(zdx->Fields().names().mid(0, 2), (QStringList{q("B"), q("A")}));
    EXPECT_EQ(column(w, 1).mid(0, 2), (QStringList{q("B"), q("A")}));

    // Clearing must empty the default but keep the name, so the field gets a default to lose.
    zdx->Fields().item_index(0)->setDefault(q("x"));
    rightClick(w, 0);
    w.ClearField_MenuItem->trigger();
    EXPECT_EQ(zdx->Fields().item_index(0)->Name(), q("B"));
    EXPECT_EQ(zdx->Fields().item_index(0)->Default(), QString());
    EXPECT_EQ(zdx->Fields().Count(), w.GridFieldCount());
}

} // namespace
