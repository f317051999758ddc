// Keyboard movement between grid cells, the cell editors, and column sizing of grids
// and list views.

#include "forms/CustomGrid_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"
#include "support/LoggedTest.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// The sizes below are worked out by hand for the test screen's 96 dots an inch, where a
// pixel is 15 twips.
constexpr double kTwipsPerPixel = 15.0;

// A window with an editable grid between two other controls, recording what the grid
// movement asks of it.
class GridWindow : public QWidget, public EditableGridWindow
{
public:
    // The controls are created in the order before, grid, after, which Qt also takes as the Tab
    // order. Leaving the grid forward therefore reaches the button, and leaving it backward the
    // line edit.
    GridWindow()
    {
        before = new QLineEdit(this);
        grid = new QTableWidget(3, 3, this); // a heading row and column, and 3 x 3 cells
        after = new QPushButton(QStringLiteral("OK"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        // Turned on so that the tests can see whether it is on again after the focus has left the
        // grid.
        grid->setTabKeyNavigation(true);
    }
    // Only notes the key code and opens no editor, so a test can see that a move asked for exactly
    // one edit.
    void EditGridValue(int32_t keyCode) override { edits << keyCode; }
    // Keeps each call in order, so an extra call with false would show as well as a missing one.
    void SetTabStops(bool on) override { tabStops << on; }

    QLineEdit* before;
    QTableWidget* grid;
    QPushButton* after;
    QList<int32_t> edits;
    QList<bool> tabStops;
};

enum class Move { Next, Previous, Above, Below };

// Picks the grid function for a move, so that one parameterised test can cover all four
// directions.
void move(Move m, GridWindow& w, bool wrap)
{
    switch (m) {
    case Move::Next:
        return CustomGrid_Code::MoveToNextCell(w, *w.grid, wrap);
    case Move::Previous:
        return CustomGrid_Code::MoveToPreviousCell(w, *w.grid, wrap);
    case Move::Above:
        return CustomGrid_Code::MoveToAboveCell(w, *w.grid, wrap);
    case Move::Below:
        return CustomGrid_Code::MoveToBelowCell(w, *w.grid, wrap);
    }
}

// One move with its start, its expected end and where the focus goes. The cells are written column
// first, the reverse of the row-first order of QTableWidget.
struct MoveCase
{
    Move move;
    bool wrap;
    QPoint from; // (column, row) of the table's cells
    QPoint to;
    // LeavesForward expects the focus on the control after the grid, LeavesBackward on the one
    // before it, and Stays on the grid itself.
    enum { Stays, LeavesForward, LeavesBackward } focus;
};

class GridMovement : public ::testing::TestWithParam<MoveCase>
{
};
} // namespace

TEST_P(GridMovement, MovesWrapsOrLeavesTheGrid)
{
    const MoveCase& c = GetParam();
    GridWindow w;
    w.show();
    // setCurrentCell takes the row first, hence y before x.
    w.grid->setCurrentCell(c.from.y(), c.from.x());
    move(c.move, w, c.wrap);
    EXPECT_EQ(QPoint(w.grid->currentColumn(), w.grid->currentRow()), c.to);
    // Staying includes the moves that are blocked: without wrapping, {2, 1} stays at {2, 1} and
    // the cell still opens for editing.
    if (c.focus == MoveCase::Stays) {
        EXPECT_EQ(w.edits, QList<int32_t>{32}) << "the new current cell opens for editing";
        EXPECT_TRUE(w.tabStops.isEmpty());
        // focusWidget() gives the window's own focus child, so the check does not depend on the
        // window being active on the desktop.
        EXPECT_EQ(w.focusWidget(), w.grid);
    } else {
        EXPECT_TRUE(w.edits.isEmpty());
        // When the focus leaves, the window is asked once to turn its tab stops on, and no cell is
        // opened.
        EXPECT_EQ(w.tabStops, QList<bool>{true});
        // The casts are needed because the two controls have different pointer types.
        EXPECT_EQ(w.focusWidget(), c.focus == MoveCase::LeavesForward ? static_cast<QWidget*>(w.after)
                                                                      : static_cast<QWidget*>(w.before));
        EXPECT_TRUE(w.grid->tabKeyNavigation()) << "the grid's own Tab navigation is back";
    }
}

// The cells of a four-row grid (a heading row and three rows of cells) are rows 0 to 2 here.
INSTANTIATE_TEST_SUITE_P(
    CustomGrid, GridMovement,
    ::testing::Values(
        MoveCase{Move::Next, true, {0, 0}, {1, 0}, MoveCase::Stays},
        MoveCase{Move::Next, true, {2, 1}, {0, 2}, MoveCase::Stays},         // last column of row 2 -> row 3
        MoveCase{Move::Next, true, {2, 2}, {0, 0}, MoveCase::LeavesForward}, // last cell: leaves, back to the
                                                                             // first
        MoveCase{Move::Next, false, {2, 1}, {2, 1}, MoveCase::Stays},
        MoveCase{Move::Next, false, {2, 2}, {2, 2}, MoveCase::Stays},
        MoveCase{Move::Previous, true, {1, 1}, {0, 1}, MoveCase::Stays},
        MoveCase{Move::Previous, true, {0, 1}, {2, 0}, MoveCase::Stays},
        MoveCase{Move::Previous, true, {0, 0}, {0, 0}, MoveCase::LeavesBackward},
        MoveCase{Move::Previous, false, {0, 1}, {0, 1}, MoveCase::Stays},
        MoveCase{Move::Above, true, {1, 2}, {1, 1}, MoveCase::Stays},
        MoveCase{Move::Above, true, {1, 0}, {0, 2}, MoveCase::Stays}, // top row -> last row, column left
        MoveCase{Move::Above, true, {0, 0}, {0, 0}, MoveCase::LeavesForward},
        MoveCase{Move::Above, false, {1, 0}, {1, 0}, MoveCase::Stays},
        MoveCase{Move::Below, true, {1, 0}, {1, 1}, MoveCase::Stays},
        MoveCase{Move::Below, true, {1, 2}, {2, 0}, MoveCase::Stays}, // last row -> first row, next column
        MoveCase{Move::Below, true, {2, 2}, {0, 0}, MoveCase::LeavesForward},
        MoveCase{Move::Below, false, {1, 2}, {1, 2}, MoveCase::Stays}));

TEST(GridMovementEdge, EmptyGridDoesNothing)
{
    GridWindow w;
    // The three columns remain, so only the missing rows make the grid empty.
    w.grid->setRowCount(0);
    CustomGrid_Code::MoveToNextCell(w, *w.grid, true);
    EXPECT_TRUE(w.edits.isEmpty());
    EXPECT_TRUE(w.tabStops.isEmpty());
}

TEST(CellEditors, TextEditorLiesOverTheCurrentCellWithTheCaretAtTheEnd)
{
    GridWindow w;
    auto* editor = new QLineEdit(&w);
    // Hidden first, so the visibility check below proves that the edit call shows it.
    editor->hide();
    w.resize(400, 300);
    // Showing the window lays out the grid; before that, the cell's rectangle would not be final.
    w.show();
    w.grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("abc")));
    w.grid->setCurrentCell(1, 1);
    // The 2 and 3 are offsets in pixels from the cell's corner, as the position check below shows.
    FormControls_Code::MSHFlexGridTextEdit(*w.grid, *editor, 32, 2, 3);
    EXPECT_EQ(editor->text(), QStringLiteral("abc"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(w.focusWidget(), editor);
    // Three is the length of "abc", so typing goes on at its end.
    EXPECT_EQ(editor->cursorPosition(), 3);
    const QRect cell = w.grid->visualRect(w.grid->model()->index(1, 1));
    // The cell's rectangle is relative to the grid's viewport while the editor is a child of the
    // window, so the corner has to be mapped before the two can be compared.
    const QPoint cellInWindow = w.grid->viewport()->mapTo(&w, cell.topLeft());
    EXPECT_EQ(editor->pos(), cellInWindow + QPoint(2, 3));
    // The width below is worked out for this measure, so another resolution stops the test here.
    ASSERT_EQ(Form_Code::TwipsPerPixel(), kTwipsPerPixel);
    // 8 twips of border are about half a pixel, which rounds to 1.
    EXPECT_EQ(editor->width(), cell.width() - 2 - 1);
}

TEST(CellEditors, ComboEditorTakesTheCellTextOrItsFirstItem)
{
    GridWindow w;
    auto* combo = new QComboBox(&w);
    combo->addItems({QStringLiteral("first"), QStringLiteral("second")});
    combo->hide();
    w.show();
    // The text matches the second item, so simply leaving the combo at its first item would fail.
    w.grid->setItem(0, 2, new QTableWidgetItem(QStringLiteral("second")));
    w.grid->setCurrentCell(0, 2);
    FormControls_Code::MSHFlexGridComboEdit(*w.grid, *combo, 32);
    EXPECT_EQ(combo->currentText(), QStringLiteral("second"));
    EXPECT_TRUE(combo->isVisible());
    // This cell has no item and so no text; the combo has to go back to its first entry instead of
    // keeping "second" from the call before.
    w.grid->setCurrentCell(0, 1);
    FormControls_Code::MSHFlexGridComboEdit(*w.grid, *combo, 32);
    EXPECT_EQ(combo->currentIndex(), 0);
}

// Starts each test with three narrow columns and four rows, so that a column wider than 20 pixels
// was widened by the test or by the sizing.
class ColumnSizing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setColumnCount(3);
        grid.setRowCount(4);
        // The style's own minimum section width could otherwise widen the narrow columns and spoil
        // the expected widths.
        grid.horizontalHeader()->setMinimumSectionSize(1);
        grid.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        for (int c = 0; c < 3; ++c)
            grid.setColumnWidth(c, 20);
        grid.resize(600, 200);
    }
    // The width of a text in pixels, in the font the sizing measures with.
    int textPixels(const QString& text) const
    {
        // Takes the font of the grid's window and not of the grid; measuring with another font
        // would give other widths.
        return QFontMetrics(grid.window()->font()).horizontalAdvance(text);
    }
    void set(int row, int column, const char* text)
    {
        // The table takes ownership of the item and deletes the one it replaces.
        grid.setItem(row, column, new QTableWidgetItem(QString::fromUtf8(text)));
    }
    QTableWidget grid;
};

TEST_F(ColumnSizing, ColumnsTakeTheirWidestTextPlusMarginWithinTheRowLimit)
{
    set(0, 0, "short");
    set(1, 0, "a much longer text");
    set(3, 1, "text beyond the row limit");
    // Far wider than its heading needs, to show that sizing only widens.
    grid.setColumnWidth(2, 500);
    ASSERT_EQ(Form_Code::TwipsPerPixel(), kTwipsPerPixel);
    // The limit of 3 covers rows 0 to 2, so the long text in row 3 does not count.
    ASSERT_TRUE(FormControls_Code::MSHFlexGrid_AutoResizeColumns(grid, 200, 0, 0, -1, 3, false, false));
    // A margin of 200 twips is 13 1/3 pixels: 13 more than the text.
    EXPECT_EQ(grid.columnWidth(0), textPixels(QStringLiteral("a much longer text")) + 13);
    EXPECT_EQ(grid.columnWidth(1), textPixels(QStringLiteral("B")) + 13)
        << "row 3 lies beyond the limit; the heading counts";
    EXPECT_EQ(grid.columnWidth(2), 500) << "a wide column is never narrowed";
}

TEST_F(ColumnSizing, HiddenColumnsStayOutAndTheFreeWidthIsShared)
{
    set(0, 0, "x");
    set(0, 1, "y");
    set(0, 2, "z");
    // A width of 0 is what hides the column here; sizing must leave it at 0 although it has text
    // and a heading.
    grid.setColumnWidth(1, 0);
    ASSERT_TRUE(FormControls_Code::MSHFlexGrid_AutoResizeColumns(grid, 100, 1, 0, -1, 0, true, true));
    EXPECT_EQ(grid.columnWidth(1), 0);
    // The width to be shared: the grid's 600 pixels less 5 and the row heading.
    const int available = grid.width() - 5 - grid.verticalHeader()->width();
    const int used = grid.columnWidth(0) + grid.columnWidth(2);
    // The total may miss the target by a pixel or two, as widths are rounded between twips and
    // pixels.
    EXPECT_LE(used, available + 1);
    EXPECT_GE(used, available - 2);
    // The two visible columns get equal shares of the width.
    EXPECT_EQ(grid.columnWidth(0), grid.columnWidth(2));
}

TEST(ListViewColumn, TakesTheWidthTheOtherColumnsLeaveButNotLessThanTheMinimum)
{
    QTreeWidget view;
    view.setColumnCount(3);
    // Otherwise the header would stretch the last column and it would not keep its 60 pixels.
    view.header()->setStretchLastSection(false);
    view.resize(600, 200);
    view.show();
    view.setColumnWidth(0, 60);
    view.setColumnWidth(2, 60);
    ASSERT_EQ(Form_Code::TwipsPerPixel(), kTwipsPerPixel);
    // Columns count from 1 in this call, so 2 is the tree's column 1, the one left without a width
    // above.
    FormControls_Code::ListView_SetFullColumnWidth(view, 2, 75, 1000);
    // 600 pixels less the other two columns (120) and 75 twips (5 pixels).
    const int expected = 475;
    // 600 - 120 - 5 gives 475 before the view's frame is taken off, so the column may end up
    // slightly narrower.
    EXPECT_LE(view.columnWidth(1), expected);
    EXPECT_LE(view.header()->length(), view.viewport()->width()) << "no horizontal scroll bar";
    EXPECT_GE(view.columnWidth(1), expected - 4) << "narrowed only as far as the frame needs";

    // Now 150 - 120 - 5 leaves only 25 pixels, less than the minimum of 1000 twips, which is 66.7
    // and rounds to 67.
    view.resize(150, 200);
    FormControls_Code::ListView_SetFullColumnWidth(view, 2, 75, 1000);
    EXPECT_EQ(view.columnWidth(1), 67) << "the minimum (1000 twips) wins over the scroll bar";
}

TEST(ControlTests, ButtonShapeFrameAndPointTests)
{
    QWidget window;
    window.move(200, 100);
    auto* button = new QPushButton(&window);
    // Covers x from 10 to 60 and y from 10 to 30. The points below count both far edges as inside,
    // although QRect::right() would give 59.
    button->setGeometry(10, 10, 50, 20);
    const struct
    {
        int x, y;
        bool over;
    } points[] = {{10, 10, true},  {60, 30, true}, {35, 20, true},
                  {61, 30, false}, {9, 15, false}, {30, 31, false}};
    for (const auto& p : points)
        EXPECT_EQ(FormControls_Code::CursorOverEnabledButton(*button, p.x, p.y), p.over) << p.x << "," << p.y;
    button->setEnabled(false);
    // The same point was inside before; only the disabled state makes the difference.
    EXPECT_FALSE(FormControls_Code::CursorOverEnabledButton(*button, 35, 20));

    auto* control = new QWidget(&window);
    control->setGeometry(20, 30, 100, 40);
    auto* shape = new QFrame(&window);
    shape->setFrameShape(QFrame::Box);
    shape->setLineWidth(3);
    // The shape goes around the control by its line width of 3 on each side: 20 - 3 = 17, 30 - 3 =
    // 27, 100 + 6 = 106 and 40 + 6 = 46.
    Form_Code::SurroundWithShape(*control, *shape);
    EXPECT_EQ(shape->geometry(), QRect(17, 27, 106, 46));

    ASSERT_EQ(Form_Code::TwipsPerPixel(), kTwipsPerPixel);
    const QPoint origin = Form_Code::GetFrameScreenOrigin(window, *control);
    const QPoint global = control->mapToGlobal(QPoint(0, 0));
    // The origin is on the screen and in twips, hence the factor of 15 on the global pixel
    // position.
    EXPECT_EQ(origin, QPoint(global.x() * 15, global.y() * 15));
    const int w = 1500, h = 600; // the control's 100 x 40 pixels
    EXPECT_TRUE(Form_Code::IsPointInFrame(window, *control, origin.x(), origin.y()));
    // The far corner still belongs to the frame; one twip more, as in the next check, is outside.
    EXPECT_TRUE(Form_Code::IsPointInFrame(window, *control, origin.x() + w, origin.y() + h));
    EXPECT_FALSE(Form_Code::IsPointInFrame(window, *control, origin.x() + w + 1, origin.y()));
    EXPECT_FALSE(Form_Code::IsPointInFrame(window, *control, origin.x(), origin.y() - 1));
}

TEST(ControlTests, TreeKeysAndCheckedItems)
{
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("Top")});
    top->setData(0, FormControls_Code::TreeNodeKeyRole, QStringLiteral("k1"));
    // Lies below another node, so finding its key shows that the search goes deeper than the top
    // level.
    auto* child = new QTreeWidgetItem(top, {QStringLiteral("Child")});
    child->setData(0, FormControls_Code::TreeNodeKeyRole, QStringLiteral("k2"));
    EXPECT_TRUE(FormControls_Code::TreeNodeExists(tree, QStringLiteral("k2")));
    EXPECT_FALSE(FormControls_Code::TreeNodeExists(tree, QStringLiteral("k3")));

    QTreeWidget list;
    // Items 1 and 3 are checked, which gives the expected count of 2.
    for (int i = 0; i < 4; ++i) {
        auto* item = new QTreeWidgetItem(&list, {QString::number(i)});
        item->setCheckState(0, i % 2 ? Qt::Checked : Qt::Unchecked);
    }
    EXPECT_EQ(FormControls_Code::CountCheckedListItems(list), 2);
}

TEST(ControlTests, ScrollBarsOfAShownList)
{
    QListWidget list;
    list.resize(200, 100);
    list.show();
    // An empty list needs no scroll bar, which gives the check after filling it something to
    // differ from.
    EXPECT_FALSE(Form_Code::HasVerticalScrollBar(list));
    for (int i = 0; i < 50; ++i)
        list.addItem(QStringLiteral("item %1 with a rather long text that needs more than the width").arg(i));
    // Lays the items out at once; Qt would otherwise put it off until events are handled, and the
    // scroll bars would still be those of the empty list.
    list.doItemsLayout();
    EXPECT_TRUE(Form_Code::HasVerticalScrollBar(list));
    EXPECT_TRUE(Form_Code::HasHorizontalScrollBar(list));
    QWidget plain;
    // A widget that has no scroll bars at all has to give false and not fail.
    EXPECT_FALSE(Form_Code::HasVerticalScrollBar(plain));
    EXPECT_GT(Form_Code::GetScrollBarWidth(), 0);
}

TEST(ControlTests, ButtonTextAlignmentBits)
{
    QPushButton button(QStringLiteral("Text"));
    Form_Code::AlignButtonText(button, Form_Code::ButtonStyle::Left, Form_Code::ButtonStyle::Centre);
    // The bits are read back from a property on the button. They hold VCentre beside Left,
    // although the call names only Left and Centre.
    EXPECT_EQ(button.property("buttonStyleBits").toInt(),
              Form_Code::ButtonStyle::Left | Form_Code::ButtonStyle::VCentre);
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("left")));
    // Applied to the same button, so this checks that the alignment can be changed later.
    Form_Code::AlignButtonText(button, Form_Code::ButtonStyle::Right, Form_Code::ButtonStyle::Left);
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("right")));
}
