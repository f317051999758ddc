// List-box, combo-box and option-button helpers.

#include "forms/Form_Code_Lists.h"
#include "support/LoggedTest.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Form_Code;

namespace {
// Checks the list helpers against real Qt widgets, reading back items, selection, current row and
// shown text after each call. The box tests run from filling, through selecting by text or
// position, to adding and removing entries; the rest cover option buttons, checkable actions and
// column widths. Several cases pin down what happens on failure: whether a missing text or
// position stops the work, is skipped or falls back to another item.
QStringList strings(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

// Each test gets a new fixture and so an empty list. The base class gives access to the log, which
// the negative-position check needs.
class ListBoxTest : public LoggedTest
{
protected:
    // The selection mode is chosen per test, since it decides whether selecting one item drops the
    // others.
    void fill(std::initializer_list<const char*> items, QAbstractItemView::SelectionMode mode)
    {
        list.setSelectionMode(mode);
        FillListBox(list, strings(items), true, true);
    }
    QListWidget list;
};
} // namespace

TEST(FillBoxes, ClearFirstAndEmptyTexts)
{
    const struct
    {
        bool clearFirst, includeEmpty;
        QStringList expected;
    } cases[] = {
        {true, false, strings({"a", "b"})},
        {true, true, strings({"a", "", "b"})},
        {false, false, strings({"old", "a", "b"})},
        {false, true, strings({"old", "a", "", "b"})},
    };
    // Both box types start with \"old\" and must give the same result, so the two fill helpers are
    // held to one rule for clearing and for empty texts.
    for (const auto& c : cases) {
        QListWidget list;
        QComboBox combo;
        list.addItem(QStringLiteral("old"));
        combo.addItem(QStringLiteral("old"));
        FillListBox(list, strings({"a", "", "b"}), c.clearFirst, c.includeEmpty);
        FillComboBox(combo, strings({"a", "", "b"}), c.clearFirst, c.includeEmpty);
        EXPECT_EQ(GetListItems(list), c.expected) << c.clearFirst << c.includeEmpty;
        EXPECT_EQ(GetComboItems(combo), c.expected) << c.clearFirst << c.includeEmpty;
    }
    QListWidget list;
    FillListBox(list, QStringList(), true, true);
    EXPECT_TRUE(GetListItems(list).isEmpty());
}

TEST_F(ListBoxTest, SelectedItemsComeInListOrder)
{
    fill({"a", "b", "c", "d"}, QAbstractItemView::MultiSelection);
    EXPECT_TRUE(GetSelectedListItems(list).isEmpty());
    EXPECT_TRUE(GetSelectedListIndexes(list).isEmpty());
    // Selected in the order 3, 1 on purpose: the helpers must still return 1 before 3.
    list.item(3)->setSelected(true);
    list.item(1)->setSelected(true);
    EXPECT_EQ(GetSelectedListItems(list), strings({"b", "d"}));
    EXPECT_EQ(GetSelectedListIndexes(list), (QList<int32_t>{1, 3}));
}

TEST_F(ListBoxTest, SelectByTextUnderEachCompareMode)
{
    fill({"abc", "ABC", "def"}, QAbstractItemView::SingleSelection);
    EXPECT_TRUE(SelectListItem(list, QStringLiteral("ABC"), BinaryCompare));
    EXPECT_EQ(list.currentRow(), 1);
    // Row 1 is current and matches exactly, yet the search starts from the top and takes \"abc\"
    // at row 0, as case no longer counts.
    EXPECT_TRUE(SelectListItem(list, QStringLiteral("ABC"), TextCompare));
    EXPECT_EQ(list.currentRow(), 0) << "the first equal item";
    EXPECT_EQ(GetSelectedListIndexes(list), QList<int32_t>{0}) << "a single-selection list keeps one";
    EXPECT_FALSE(SelectListItem(list, QStringLiteral("DEF"), BinaryCompare));
}

TEST_F(ListBoxTest, SelectSeveralTextsReportsAMissingOneAndSelectsTheRest)
{
    fill({"a", "b", "c"}, QAbstractItemView::MultiSelection);
    // \"A\" finds \"a\", \"x\" finds nothing and makes the result false, and \"c\" is still
    // handled after the miss.
    EXPECT_FALSE(SelectListItems(list, strings({"A", "x", "c"}), TextCompare));
    EXPECT_EQ(GetSelectedListItems(list), strings({"a", "c"}));
    // Adds to the selection already there: \"a\" and \"c\" stay selected beside \"b\".
    EXPECT_TRUE(SelectListItems(list, strings({"b"}), BinaryCompare));
    EXPECT_EQ(GetSelectedListItems(list), strings({"a", "b", "c"}));
}

TEST_F(ListBoxTest, CheckIndexesWorksFromTheLastPositionBack)
{
    fill({"a", "b", "c", "d", "e"}, QAbstractItemView::MultiSelection);
    EXPECT_FALSE(ListBox_CheckIndexes(list, {1, 7}));
    EXPECT_TRUE(GetSelectedListIndexes(list).isEmpty()) << "7 is checked first, so nothing is selected";
    // The list of positions is walked from its end, so 1 is selected before 7 fails. A failure
    // stops the walk but does not undo earlier selections.
    EXPECT_FALSE(ListBox_CheckIndexes(list, {7, 1}));
    EXPECT_EQ(GetSelectedListIndexes(list), QList<int32_t>{1});
    list.clearSelection();
    EXPECT_TRUE(ListBox_CheckIndexes(list, {4, 0, 2}));
    EXPECT_EQ(GetSelectedListIndexes(list), (QList<int32_t>{0, 2, 4}));
    // No positions means nothing could fail, so the result is true.
    EXPECT_TRUE(ListBox_CheckIndexes(list, {}));

    // Empties the log so that the count below covers only the call with -1.
    clearLog();
    EXPECT_FALSE(ListBox_CheckIndexes(list, {-1}));
    EXPECT_EQ(texts().size(), 1) << "a negative position is an error, logged";
}

TEST_F(ListBoxTest, RemoveSelectedRemovesTheCurrentItemOnly)
{
    fill({"a", "b", "c"}, QAbstractItemView::SingleSelection);
    // Filling the list makes no row current, so there is nothing to remove yet.
    ListBox_RemoveSelected(list);
    EXPECT_EQ(list.count(), 3) << "no current item";
    list.setCurrentRow(1);
    ListBox_RemoveSelected(list);
    EXPECT_EQ(GetListItems(list), strings({"a", "c"}));
}

TEST(SelectOrAdd, ComboFindsWithoutCaseAndKeepsTheTextAsTyped)
{
    QComboBox box;
    box.setEditable(true);
    box.addItem(QStringLiteral("abc"));
    // The match ignores case, so no item is added and index 0 is chosen, but the edit field keeps
    // \"ABC\" rather than the item's \"abc\".
    SelectOrAddComboItem(box, QStringLiteral("ABC"), TextCompare);
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.currentText(), QStringLiteral("ABC"));

    // With case counting, \"abc\" is no match, so \"ABC\" becomes a second item.
    SelectOrAddComboItem(box, QStringLiteral("ABC"), BinaryCompare);
    EXPECT_EQ(GetComboItems(box), strings({"abc", "ABC"}));
    EXPECT_EQ(box.currentIndex(), 1);

    // The field still shows the blank text as given, spaces included, although no item is
    // selected.
    for (const char* blank : {"", "   "}) {
        SelectOrAddComboItem(box, QString::fromUtf8(blank), BinaryCompare);
        EXPECT_EQ(box.count(), 2) << "a blank text adds nothing";
        EXPECT_EQ(box.currentIndex(), -1) << "and selects nothing";
        EXPECT_EQ(box.currentText(), QString::fromUtf8(blank));
    }
}

TEST(SelectOrAdd, ListAddsANewTextAndSelectsIt)
{
    QListWidget list;
    list.addItem(QStringLiteral("abc"));
    SelectOrAddListItem(list, QStringLiteral("ABC"), TextCompare);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.currentRow(), 0);
    SelectOrAddListItem(list, QStringLiteral("xyz"), TextCompare);
    EXPECT_EQ(GetListItems(list), strings({"abc", "xyz"}));
    EXPECT_EQ(list.currentRow(), 1);
    // A blank text also clears the current row, which was 1 before this call.
    SelectOrAddListItem(list, QStringLiteral(" "), TextCompare);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentRow(), -1);
}

TEST(SelectComboItem, FallsBackToTheAlternativeThenTheDefault)
{
    const struct
    {
        const char* text;
        const char* alt;
        int32_t defaultIndex;
        bool editable;
        // True only when the first text itself is found; landing on the alternative or the default
        // still counts as false.
        bool result;
        int index;
        const char* shows;
    } cases[] = {
        {"TWO", "", 0, true, true, 1, "two"},     {"four", "THREE", 0, true, false, 2, "three"},
        {"four", "five", 2, true, false, -1, ""}, // an alternative nobody has selects none
        {"four", "", 0, true, false, -1, "four"}, // an editable box shows the text
        {"four", "", 0, false, false, 0, "one"},  // a drop-down list takes item 0
        {"four", "", 2, true, false, 2, "three"}, {"four", "", -1, false, false, -1, ""},
        {"four", "", 7, false, false, 0, "one"}, // no such item: the first
    };
    for (const auto& c : cases) {
        QComboBox box;
        box.setEditable(c.editable);
        box.addItems(strings({"one", "two", "three"}));
        // Starting at 1 means that an expected index of 0, 2 or -1 has to be set by the call.
        box.setCurrentIndex(1);
        // The default is used only when the alternative is empty: \"four\" with \"five\" and
        // default 2 ends at -1, while \"four\" with \"\" and default 2 ends at 2. In an editable
        // box, default 0 leaves no item selected and shows \"four\"; in a drop-down list it
        // selects \"one\".
        EXPECT_EQ(SelectComboItem(box, QString::fromUtf8(c.text), QString::fromUtf8(c.alt), c.defaultIndex,
                                  TextCompare),
                  c.result)
            << c.text << "/" << c.alt << "/" << c.defaultIndex;
        EXPECT_EQ(box.currentIndex(), c.index) << c.text << "/" << c.alt << "/" << c.defaultIndex;
        EXPECT_EQ(box.currentText(), QString::fromUtf8(c.shows))
            << c.text << "/" << c.alt << "/" << c.defaultIndex;
    }
}

TEST(ControlArrays, OptionsAndCheckedMenuItems)
{
    QWidget parent;
    QList<QRadioButton*> options;
    // The shared parent makes the radio buttons exclusive among themselves and also owns them.
    for (int i = 0; i < 3; ++i)
        options << new QRadioButton(&parent);
    // 9 is no valid index here, so getting it back shows that no option was on.
    EXPECT_EQ(GetSelectedOptionIndex(options, 9), 9);
    SetSelectedOption(options, 2);
    EXPECT_EQ(GetSelectedOptionIndex(options, 9), 2);
    SetSelectedOption(options, 0);
    EXPECT_EQ(GetSelectedOptionIndex(options, 9), 0);
    EXPECT_FALSE(options[2]->isChecked());
    // Qt does not let the checked button of an exclusive group be switched off by
    // setChecked(false), so clearing them all takes more than that call.
    SetSelectedOption(options, -1);
    EXPECT_EQ(GetSelectedOptionIndex(options, 9), 9) << "every option off, even exclusive ones";

    QList<QAction*> items;
    for (int i = 0; i < 3; ++i) {
        items << new QAction(&parent);
        items.back()->setCheckable(true);
    }
    SetAllChecked(items, true);
    for (QAction* a : items)
        EXPECT_TRUE(a->isChecked());
    SetAllChecked(items, false);
    for (QAction* a : items)
        EXPECT_FALSE(a->isChecked());
}

// A list sized before its window is laid out keeps the column shares once it has its
// real width (the record lists of the records dialogs showed their first column elided).
TEST(ColumnShares, HoldAfterTheListIsLaidOut)
{
    QTreeWidget list;
    list.setColumnCount(2);
    // Called before the list has its final size, so widths worked out only once at this point
    // would be wrong later.
    KeepColumnShares(list, {23, 77});
    list.resize(800, 300);
    list.show();
    // Lets the pending show and layout events run, so that the viewport has its real width when it
    // is read.
    QCoreApplication::processEvents();
    const int width = list.viewport()->width();
    ASSERT_GT(width, 600);
    // Shares are percentages of the viewport, not of the whole widget, and are rounded down: a
    // viewport of 798 gives 183 and 614.
    EXPECT_EQ(list.columnWidth(0), width * 23 / 100);
    EXPECT_EQ(list.columnWidth(1), width * 77 / 100);
    // A second resize shows that the shares are applied again and not just at the first layout.
    list.resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(0), list.viewport()->width() * 23 / 100);
}
