#include "forms/CustomGrid_Code.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>

#include <functional>

namespace CustomGrid_Code {
namespace {
const QString kCustomGridCodeModule = QStringLiteral("CustomGrid_Code");

enum class Direction { Next, Previous, Above, Below };

struct Outcome
{
    int row = 0;
    int column = 0;
    bool leave = false;
    bool backwards = false;   // leave with Shift+Tab
    bool backToFirst = false; // the current cell goes back to the first cell
};

Outcome decide(Direction direction, int r, int c, int rows, int columns, bool wrap)
{
    const int lastRow = rows - 1, lastColumn = columns - 1;
    Outcome out{r, c};
    switch (direction) {
    case Direction::Next:
        if (c < lastColumn)
            out.column = c + 1;
        else if (wrap && r < lastRow)
            out = {r + 1, 0};
        else if (wrap)
            out = {r, c, true, false, true};
        break;
    case Direction::Previous:
        if (c > 0)
            out.column = c - 1;
        else if (wrap && r > 0)
            out = {r - 1, lastColumn};
        else if (wrap)
            out = {r, c, true, true, false};
        break;
    case Direction::Above:
        if (r > 0)
            out.row = r - 1;
        else if (wrap && c > 0)
            out = {lastRow, c - 1};
        else if (wrap)
            out = {r, c, true, false, true};
        break;
    case Direction::Below:
        if (r < lastRow)
            out.row = r + 1;
        else if (wrap && c < lastColumn)
            out = {0, c + 1};
        else if (wrap)
            out = {r, c, true, false, true};
        break;
    }
    return out;
}

// The Tab (or Shift+Tab) keystroke to the focused control, so that the focus moves on
// in the tab order; the grid's own Tab navigation between cells is off meanwhile.
void sendTab(QTableWidget& grid, bool backwards)
{
    QWidget* target = grid.window()->focusWidget();
    if (!target) target = &grid;
    const bool navigation = grid.tabKeyNavigation();
    grid.setTabKeyNavigation(false);
    const int key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
    grid.setTabKeyNavigation(navigation);
}

void move(const QString& procedure, Direction direction, EditableGridWindow& window, QTableWidget& grid,
          bool wrap)
{
    TrapAndGoOn(kCustomGridCodeModule, procedure, [&] {
        grid.setFocus();
        QCoreApplication::processEvents();
    });
    const int rows = grid.rowCount(), columns = grid.columnCount();
    if (rows <= 0 || columns <= 0) return;
    const Outcome out = decide(direction, std::max(grid.currentRow(), 0), std::max(grid.currentColumn(), 0),
                               rows, columns, wrap);
    if (!out.leave) {
        TrapAndGoOn(kCustomGridCodeModule, procedure, [&] { grid.setCurrentCell(out.row, out.column); });
        TrapAndGoOn(kCustomGridCodeModule, procedure, [&] { window.EditGridValue(32); });
        return;
    }
    TrapAndGoOn(kCustomGridCodeModule, procedure, [&] { window.SetTabStops(true); });
    TrapAndGoOn(kCustomGridCodeModule, procedure, [&] { sendTab(grid, out.backwards); });
    if (out.backToFirst) TrapAndGoOn(kCustomGridCodeModule, procedure, [&] { grid.setCurrentCell(0, 0); });
}
} // namespace

void MoveToNextCell(EditableGridWindow& window, QTableWidget& grid, bool wrap)
{
    move(QStringLiteral("MoveToNextCell"), Direction::Next, window, grid, wrap);
}

void MoveToPreviousCell(EditableGridWindow& window, QTableWidget& grid, bool wrap)
{
    move(QStringLiteral("MoveToPreviousCell"), Direction::Previous, window, grid, wrap);
}

void MoveToAboveCell(EditableGridWindow& window, QTableWidget& grid, bool wrap)
{
    move(QStringLiteral("MoveToAboveCell"), Direction::Above, window, grid, wrap);
}

void MoveToBelowCell(EditableGridWindow& window, QTableWidget& grid, bool wrap)
{
    move(QStringLiteral("MoveToBelowCell"), Direction::Below, window, grid, wrap);
}

} // namespace CustomGrid_Code
