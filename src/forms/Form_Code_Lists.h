#pragma once
// List-box, combo-box and control-array helpers. List positions count from 0; a
// CompareMode of TextCompare compares texts without regard to case. An empty QStringList
// or QList stands for an unallocated list.
//
// Selecting an item of a single-selection list makes it the current item; in a
// multi-selection list it is added to the selection (and becomes the current item).

#include "foundation/CompareMode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QAbstractButton;
class QAction;
class QComboBox;
class QListWidget;
class QTreeWidget;

namespace Form_Code {

// Empties the box when clearFirst is set, then adds the texts in order, skipping empty
// texts unless includeEmpty is set.
void FillComboBox(QComboBox& box, const QStringList& texts, bool clearFirst, bool includeEmpty);
void FillListBox(QListWidget& box, const QStringList& texts, bool clearFirst, bool includeEmpty);
QStringList GetComboItems(const QComboBox& box);
QStringList GetListItems(const QListWidget& box);
// The texts, or positions, of the selected items in list order.
QStringList GetSelectedListItems(const QListWidget& box);
QList<int32_t> GetSelectedListIndexes(const QListWidget& box);

// Selects the first item equal to text; true when found.
[[nodiscard]] bool SelectListItem(QListWidget& box, const QString& text, CompareMode mode);
// SelectListItem for each text, from the last to the first; true when every text was found.
[[nodiscard]] bool SelectListItems(QListWidget& box, const QStringList& texts, CompareMode mode);
// Selects the items at the positions, from the last position in the list to the first;
// stops with false at the first position that is not an item's. Errors are logged.
[[nodiscard]] bool ListBox_CheckIndexes(QListWidget& box, const QList<int32_t>& positions);
// Removes the current item, if there is one.
void ListBox_RemoveSelected(QListWidget& box);

// Selects the first item equal to text; when there is none and text is not blank, adds
// text and selects it; a blank text selects nothing. An editable combo box then shows
// text as typed.
void SelectOrAddComboItem(QComboBox& box, const QString& text, CompareMode mode);
void SelectOrAddListItem(QListWidget& box, const QString& text, CompareMode mode);
// The first item equal to text (true); else the first equal to altText without regard to
// case when altText is given; else, for defaultIndex 0 on an editable box, no item and
// the box shows text; else the item at defaultIndex (-1: none). False unless text was
// found. A defaultIndex that is no item's selects the first item.
[[nodiscard]] bool SelectComboItem(QComboBox& box, const QString& text, const QString& altText,
                                   int32_t defaultIndex, CompareMode mode);

// Control arrays.
void SetAllChecked(const QList<QAction*>& items, bool checked);
int32_t GetSelectedOptionIndex(const QList<QAbstractButton*>& options, int32_t defaultIndex);
// Every option off, then the one at index on (none when index is negative or beyond the array).
void SetSelectedOption(const QList<QAbstractButton*>& options, int32_t index);

// The same for arrays of a button type (QList<QRadioButton*>).
// Gives the list's columns these shares (in per cent) of its visible width, now and
// whenever the list is resized, so that the shares hold once the window is laid out.
void KeepColumnShares(QTreeWidget& list, const QList<int32_t>& percents);

template <typename Button> int32_t GetSelectedOptionIndex(const QList<Button*>& options, int32_t defaultIndex)
{
    return GetSelectedOptionIndex(QList<QAbstractButton*>(options.begin(), options.end()), defaultIndex);
}
template <typename Button> void SetSelectedOption(const QList<Button*>& options, int32_t index)
{
    SetSelectedOption(QList<QAbstractButton*>(options.begin(), options.end()), index);
}

} // namespace Form_Code
