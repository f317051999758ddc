#pragma once
// Keyboard movement between the cells of an editable grid. The grid is a QTableWidget
// whose header rows are the headings, so its cells (row 0, column 0 and on) are the
// editable cells. After a move that keeps the focus in the grid the window opens the
// new current cell for editing (EditGridValue(32)); a move past the grid's far corner
// (with wrap) gives the window's controls their tab stops back and moves the focus
// on with a Tab (Shift+Tab backwards) keystroke.
//
//   procedure           ordinary   at the edge, wrap on            leaving (wrap on)
//   MoveToNextCell      column+1   first column of the next row     last cell: Tab, back to the first cell
//   MoveToPreviousCell  column-1   last column of the row above     first cell: Shift+Tab
//   MoveToAboveCell     row-1      last row of the column to the left   first cell: Tab, back to the first
//   cell MoveToBelowCell     row+1      first row of the next column     last cell: Tab, back to the first
//   cell
// With wrap off a move at the edge stays in the cell.

#include <cstdint>

class QTableWidget;

// What a window with an editable grid offers the movement procedures.
class EditableGridWindow
{
public:
    virtual ~EditableGridWindow() = default;
    // Starts editing the grid's current cell as if keyCode had been typed (32: a blank).
    virtual void EditGridValue(int32_t keyCode) = 0;
    // Gives the window's other controls their tab stops back (on) or takes them away.
    virtual void SetTabStops(bool on) = 0;
};

namespace CustomGrid_Code {
void MoveToNextCell(EditableGridWindow& window, QTableWidget& grid, bool wrap);
void MoveToPreviousCell(EditableGridWindow& window, QTableWidget& grid, bool wrap);
void MoveToAboveCell(EditableGridWindow& window, QTableWidget& grid, bool wrap);
void MoveToBelowCell(EditableGridWindow& window, QTableWidget& grid, bool wrap);
} // namespace CustomGrid_Code
