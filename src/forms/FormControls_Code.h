#pragma once
// Saved window positions, cell editors over grids, and column sizing of list views
// and grids.
//
// A window's position is kept in [Settings] of the main settings file under its key
// and the suffixes "_Left", "_Top", "_State" (0 normal, 2 maximised) and, for a sizeable
// window (Form_Code::IsSizeableWindow), "_Width" and "_Height"; all in twips. Left and
// top are the window's frame position, width and height its size inside the frame.
//
// Grids are QTableWidgets whose header rows are the headings: the horizontal header is
// the heading row and the vertical header the heading column, so every cell of the
// table is an editable cell.

#include <QString>
#include <cstdint>
#include <qnamespace.h>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QTreeWidget;
class QWidget;

namespace FormControls_Code {

// Restores the window's position (and, with restoreSize, the size of a sizeable window
// saved in the normal state) from the settings under key (the window's objectName when
// key is empty); a window without saved keys is centred on the screen. Nothing is
// written. Without a root settings object every key reads as unset.
void PositionFormFromSettings(QWidget& window, const QString& key, bool restoreSize);
// Stores the window's position under key (the window's objectName when key is empty);
// nothing for a minimised window.
void SaveFormPosition(QWidget& window, const QString& key);

// Puts the current cell's text into box and lays box over the cell (offsets in pixels
// inside the cell), shows it, gives it the focus and puts the caret after the text.
void MSHFlexGridTextEdit(QTableWidget& grid, QLineEdit& box, int32_t keyCode, int32_t offsetX,
                         int32_t offsetY);
// Sets the combo's text to the current cell's text (or selects its first item for an
// empty cell), lays it over the cell, shows it and gives it the focus.
void MSHFlexGridComboEdit(QTableWidget& grid, QComboBox& box, int32_t keyCode);
// Widens columns firstColumn to lastColumn (-1: the last) to their widest text in
// table rows from firstRow on (below rowLimit when it is above 0) plus margin (twips),
// the heading included when firstRow is 0; with skipHidden, columns of width 0 stay
// out; with spreadExtra the free width is shared among those columns. False when an
// error was logged.
[[nodiscard]] bool MSHFlexGrid_AutoResizeColumns(QTableWidget& grid, int32_t margin, int32_t firstRow,
                                                 int32_t firstColumn, int32_t lastColumn, int32_t rowLimit,
                                                 bool skipHidden, bool spreadExtra);

// The list view's column (from 1) takes the width the other columns leave, less
// extraWidth (twips), but not less than minimumWidth (twips), and no wider than lets
// the columns fit without a horizontal scroll bar.
void ListView_SetFullColumnWidth(QTreeWidget& listView, int32_t column, int32_t extraWidth,
                                 int32_t minimumWidth);

// The button's enabled state when (x, y), in the coordinates of the button's parent,
// lies on it (edges included); false otherwise.
[[nodiscard]] bool CursorOverEnabledButton(const QWidget& button, int32_t x, int32_t y);
// The role of a tree item's column 0 that holds its key.
constexpr int TreeNodeKeyRole = Qt::UserRole;
// True when an item of the tree holds that key (exact match).
[[nodiscard]] bool TreeNodeExists(const QTreeWidget& tree, const QString& key);
// The number of top-level items whose column 0 is checked.
int32_t CountCheckedListItems(const QTreeWidget& listView);

} // namespace FormControls_Code
