/*
 * Carries window places between the settings store and the screen, lays editor widgets over grid
 * cells, fits column widths, and answers small questions about buttons and trees. SaveFormPosition
 * and PositionFormFromSettings are two halves of one round trip: they must agree on key, suffixes
 * and units, and Form_Code does the placing. Stored positions and column widths are handled in
 * twips and turned into pixels just before they reach a widget. The placing, saving, editing and
 * sizing steps run inside Trap or TrapAndGoOn, so an error ends that step and not the caller.
 */
#include "forms/FormControls_Code.h"

#include "forms/Form_Code.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

namespace FormControls_Code {
namespace {
const QString kFormControlsCodeModule = QStringLiteral("FormControls_Code");
const QString kSection = QStringLiteral("Settings");

// The saving and the restoring side both build their key here, so they stay in step. A window with
// neither a key nor an objectName gets bare names such as "_Left", shared with other such windows.
QString keyFor(const QWidget& window, const QString& key)
{
    return key.isEmpty() ? window.objectName() : key;
}

// The rectangle of the grid's current cell in the coordinates of the editor's parent.
[[nodiscard]] bool currentCellRect(const QTableWidget& grid, const QWidget& editor, QRect* rect)
{
    const int row = grid.currentRow();
    const int column = grid.currentColumn();
    // Row and column are -1 while the grid has no current cell; the editor is then left as it was.
    if (row < 0 || column < 0) return false;
    // visualRect answers in viewport coordinates, so the corner travels through global coordinates
    // to the editor's parent. An editor without a parent is a window of its own and keeps the
    // global point.
    QRect cell = grid.visualRect(grid.model()->index(row, column));
    const QPoint global = grid.viewport()->mapToGlobal(cell.topLeft());
    const QWidget* parent = editor.parentWidget();
    cell.moveTopLeft(parent ? parent->mapFromGlobal(global) : global);
    *rect = cell;
    return true;
}

QString cellText(const QTableWidget& grid)
{
    const QTableWidgetItem* item = grid.item(grid.currentRow(), grid.currentColumn());
    // A cell that was never given an item has a null one and reads as empty.
    return item ? item->text() : QString();
}

[[nodiscard]] bool showsHorizontalScrollBar(const QTreeWidget& view)
{
    if (view.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) return false;
    // Works from the widths, not from the bar's own visibility, so the answer follows a column
    // width set a moment ago.
    return view.header()->length() > view.viewport()->width();
}
} // namespace

void PositionFormFromSettings(QWidget& window, const QString& key, bool restoreSize)
{
    const QString k = keyFor(window, key);
    // -1 stands for "not saved". Each read has its own trap, so one that raises an error leaves
    // its starting value here and the others still run.
    int32_t left = -1, top = -1, state = 0, height = -1, width = -1, screens = 1;
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (root) {
        SettingsStore_Class& store = root->MainStore();
        const auto read = [&](const char* suffix, int32_t def, int32_t& out) {
            // A position never saved must not enter the file by being read (the main
            // store's registry fallback writes what it reads).
            TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("PositionFormFromSettings"),
                        [&] { out = store.PeekLongSetting(kSection, k + QString::fromLatin1(suffix), def); });
        };
        read("_Left", -1, left);
        read("_Top", -1, top);
        read("_State", 0, state);
        read("_Height", -1, height);
        read("_Width", -1, width);
        TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("PositionFormFromSettings"), [&] { screens = root->ScreenCount(); });
    }
    // The size goes first because PlaceFormOnScreen centres and fits the window by the size it has
    // then. Placing has a trap of its own, so it still happens when the resize fails.
    TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("PositionFormFromSettings"), [&] {
        // SaveFormPosition stores the size of a maximised window too; taking it with state 2 would
        // make the maximised size the normal one. Each dimension is set separately, so a missing
        // key leaves that dimension alone.
        if (state == 0 && restoreSize && Form_Code::IsSizeableWindow(window)) {
            if (height >= 0) window.resize(window.width(), Form_Code::TwipsToPixels(height));
            if (width >= 0) window.resize(Form_Code::TwipsToPixels(width), window.height());
        }
    });
    TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("PositionFormFromSettings"),
                [&] { Form_Code::PlaceFormOnScreen(window, left, top, state, screens); });
}

void SaveFormPosition(QWidget& window, const QString& key)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root || window.isMinimized()) return;
    const QString k = keyFor(window, key);
    TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("SaveFormPosition"), [&] {
        SettingsStore_Class& store = root->MainStore();
        // x() and y() include the frame and pair with move(), while height() and width() exclude
        // it and pair with resize(). Mixing them would shift or grow the window at each reopening.
        store.SaveLongSetting(kSection, k + QStringLiteral("_Left"), Form_Code::PixelsToTwips(window.x()));
        store.SaveLongSetting(kSection, k + QStringLiteral("_Top"), Form_Code::PixelsToTwips(window.y()));
        store.SaveLongSetting(kSection, k + QStringLiteral("_State"), window.isMaximized() ? 2 : 0);
        if (Form_Code::IsSizeableWindow(window)) {
            store.SaveLongSetting(kSection, k + QStringLiteral("_Height"),
                                  Form_Code::PixelsToTwips(window.height()));
            store.SaveLongSetting(kSection, k + QStringLiteral("_Width"),
                                  Form_Code::PixelsToTwips(window.width()));
        }
    });
}

void MSHFlexGridTextEdit(QTableWidget& grid, QLineEdit& box, int32_t keyCode, int32_t offsetX,
                         int32_t offsetY)
{
    Q_UNUSED(keyCode);
    TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("MSHFlexGridTextEdit"), [&] {
        QRect cell;
        if (!currentCellRect(grid, box, &cell)) return;
        const QString text = cellText(grid);
        box.setText(text);
        // At 96 dpi a pixel is 15 twips, so 8 twips round to 1 pixel: the box ends one pixel short
        // of the cell's right and bottom edges.
        const int inset = Form_Code::TwipsToPixels(8);
        box.setGeometry(cell.left() + offsetX, cell.top() + offsetY, cell.width() - offsetX - inset,
                        cell.height() - offsetY - inset);
        box.show();
        box.raise();
        box.setFocus();
        // Pending show and focus events run before the caret is placed, so they cannot move it
        // afterwards. Their handlers may also change the text, hence the fresh length below.
        QCoreApplication::processEvents();
        box.setCursorPosition(static_cast<int>(box.text().size()));
    });
}

void MSHFlexGridComboEdit(QTableWidget& grid, QComboBox& box, int32_t keyCode)
{
    Q_UNUSED(keyCode);
    TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("MSHFlexGridComboEdit"), [&] {
        QRect cell;
        if (!currentCellRect(grid, box, &cell)) return;
        const QString text = cellText(grid);
        if (text.isEmpty()) {
            if (box.count() > 0) box.setCurrentIndex(0);
        } else if (box.isEditable()) {
            box.setEditText(text);
        } else {
            // On a list that cannot be edited this selects the matching item; without a match the
            // former selection stays.
            box.setCurrentText(text);
        }
        box.move(cell.topLeft());
        box.resize(cell.width() - Form_Code::TwipsToPixels(8), box.height());
        box.show();
        box.raise();
        box.setFocus();
    });
}

bool MSHFlexGrid_AutoResizeColumns(QTableWidget& grid, int32_t margin, int32_t firstRow, int32_t firstColumn,
                                   int32_t lastColumn, int32_t rowLimit, bool skipHidden, bool spreadExtra)
{
    return Trap(kFormControlsCodeModule, QStringLiteral("MSHFlexGrid_AutoResizeColumns"), [&] {
        const int columns = grid.columnCount();
        QList<int32_t> widths;
        for (int c = 0; c < columns; ++c)
            widths << Form_Code::PixelsToTwips(grid.isColumnHidden(c) ? 0 : grid.columnWidth(c));
        // A last column beyond the grid is cut back to the final one, so the indexes into widths
        // stay valid.
        const int last = lastColumn == -1 ? columns - 1 : std::min(lastColumn, columns - 1);
        QList<int> taking;
        for (int c = std::max(firstColumn, 0); c <= last; ++c)
            if (!skipHidden || widths[c] != 0) taking << c;

        const QWidget* owner = grid.parentWidget() ? grid.parentWidget()->window() : grid.window();
        const QFontMetrics metrics(owner->font());
        const auto widen = [&](int c, const QString& text) {
            const int32_t needed =
                static_cast<int32_t>(metrics.horizontalAdvance(text) * Form_Code::TwipsPerPixel()) + margin;
            // Columns only grow here. At 96 dpi a text 60 pixels wide with margin 120 needs 60 *
            // 15 + 120 = 1020 twips: a column of 900 becomes 1020, one of 1200 stays.
            if (needed > widths[c]) widths[c] = needed;
        };
        for (int c : taking) {
            if (firstRow <= 0 && !grid.horizontalHeader()->isHidden()) {
                const QTableWidgetItem* heading = grid.horizontalHeaderItem(c);
                // Without a heading item Qt shows the column's number counted from 1, so that
                // number is measured.
                widen(c, heading ? heading->text() : QString::number(c + 1));
            }
            for (int r = std::max(firstRow, 0); r < grid.rowCount() && (rowLimit <= 0 || r < rowLimit); ++r) {
                const QTableWidgetItem* item = grid.item(r, c);
                if (item) widen(c, item->text());
            }
        }

        int32_t available = Form_Code::PixelsToTwips(
            grid.width() - 5 - (grid.verticalHeader()->isHidden() ? 0 : grid.verticalHeader()->width()));
        if (Form_Code::HasVerticalScrollBar(grid)) available -= Form_Code::GetScrollBarWidth();
        if (spreadExtra && !taking.isEmpty()) {
            int32_t used = 0;
            // Columns outside the chosen range take up room as well, so they count as used.
            for (int32_t w : widths)
                used += w;
            const int32_t free = available - used;
            // Needs more than one twip per column, so a negative or tiny rest changes nothing.
            // With 1000 free over 3 columns each gets 333 and 1 is left over.
            if (free > taking.size()) {
                const int32_t share = free / static_cast<int32_t>(taking.size());
                for (int c : taking)
                    widths[c] += share;
            }
        }
        for (int c = 0; c < columns; ++c)
            if (!grid.isColumnHidden(c)) grid.setColumnWidth(c, Form_Code::TwipsToPixels(widths[c]));
    });
}

void ListView_SetFullColumnWidth(QTreeWidget& listView, int32_t column, int32_t extraWidth,
                                 int32_t minimumWidth)
{
    TrapAndGoOn(kFormControlsCodeModule, QStringLiteral("ListView_SetFullColumnWidth"), [&] {
        const int index = column - 1;
        const int columns = listView.columnCount();
        if (index < 0 || index >= columns)
            Err::raise(Err::InvalidProcedureCall, kFormControlsCodeModule, QStringLiteral("No column %1").arg(column));
        // Lays the items out now, so the scroll bar check below sees the present contents.
        listView.doItemsLayout();
        int32_t sum = extraWidth;
        for (int c = 0; c < columns; ++c)
            if (c != index) sum += Form_Code::PixelsToTwips(listView.columnWidth(c));
        if (Form_Code::HasVerticalScrollBar(listView)) sum += Form_Code::GetScrollBarWidth();
        // A view of 6000 twips whose other columns take 3000, with extraWidth 60 and no vertical
        // bar, leaves 2940. The minimum wins over a smaller rest.
        const int32_t width = std::max(Form_Code::PixelsToTwips(listView.width()) - sum, minimumWidth);
        listView.setColumnWidth(index, Form_Code::TwipsToPixels(width));
        const int minimum = Form_Code::TwipsToPixels(minimumWidth);
        // The width above came from the view's outer width, but the columns must fit its viewport,
        // which a frame makes narrower; the difference is trimmed a pixel at a time.
        while (listView.columnWidth(index) > minimum && showsHorizontalScrollBar(listView))
            listView.setColumnWidth(index, listView.columnWidth(index) - 1);
    });
}

bool CursorOverEnabledButton(const QWidget& button, int32_t x, int32_t y)
{
    const QRect r = button.geometry();
    // A button with left 10 and width 80 accepts x from 10 to 90.
    const bool over = x >= r.left() && x <= r.left() + r.width() && y >= r.top() && y <= r.top() + r.height();
    return over && button.isEnabled();
}

bool TreeNodeExists(const QTreeWidget& tree, const QString& key)
{
    // The iterator takes only a non-const tree, hence the cast; nothing is changed. It visits
    // items at every depth, and an empty key matches an item that has no key.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        if ((*it)->data(0, TreeNodeKeyRole).toString() == key) return true;
    return false;
}

int32_t CountCheckedListItems(const QTreeWidget& listView)
{
    int32_t count = 0;
    // Partly checked items and children are not counted.
    for (int i = 0; i < listView.topLevelItemCount(); ++i)
        if (listView.topLevelItem(i)->checkState(0) == Qt::Checked) ++count;
    return count;
}

} // namespace FormControls_Code
