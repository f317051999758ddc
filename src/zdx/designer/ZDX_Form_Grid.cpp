// ZDX_Form: the Fields tab (the field grid and its menu) and the Groups tab. The grid's
// table rows are the fields in order, then the blank "(New)" row; its headings are the
// table's header. The Properties column's "edit" opens the field rule editor on its row;
// the Groups tab's Edit and New open the group dialog.
#include "zdx/designer/ZDX_Form.h"

#include "forms/InputBox_Dialog.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "zdx/designer/ZDX_Field_Form.h"
#include "zdx/designer/ZDX_OMR_Group_Form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kGridModule = QStringLiteral("ZDX_Form");
// The order is the on-screen order, so the header labels in buildFieldsTab must follow it.
// GridColumns comes last and so equals the number of columns, 5; it sizes the table and ends the
// column loops. EnableRow works from GridDefaultColumn to the end, so a new column placed there is
// greyed and cleared along with the rest.
enum GridColumn {
    GridNumberColumn,
    GridNameColumn,
    GridDefaultColumn,
    GridMandatoryColumn,
    GridPropertiesColumn,
    GridColumns
};
// Display text for the number column. Code tells the blank row by kBlankRole or by its position,
// not by this text.
const QString kNewRow = QStringLiteral("(New)");
const QString kEditLink = QStringLiteral("edit");
const QColor kEditLinkColour(0, 0, 255);
const QColor kBlankRowColour(0xF0, 0xF0, 0xF0);
// Holds true on the cells of the "(New)" row from the Default column rightwards, false on those of
// a field row. EnableRow writes it, and Zone_Grid_ItemChanged reads it from the Default cell to
// decide whether typing has to create a field first.
constexpr int kBlankRole = Qt::UserRole + 7;

// "Yes" or "No" from a drop-down list in the Mandatory column.
class MandatoryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The view passes itself in as the parent and disposes of the editor when editing ends, so
    // nothing here keeps a pointer to the box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("Mandatory_ComboBox"));
        box->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        return box;
    }
    // An empty cell starts the list at "Yes". The box is not editable, so a text that is not in
    // the list leaves it at its first entry, also "Yes".
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        static_cast<QComboBox*>(editor)->setCurrentText(text.isEmpty() ? QStringLiteral("Yes") : text);
    }
    // Writing to the model raises cellChanged, which is how a choice in the list reaches the field
    // through Zone_Grid_ItemChanged. ApplyRowData compares with the exact text "Yes", so the
    // captions here and there must agree.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

// A cell without an item reads as empty text, so callers need no null test of their own.
QString cell(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}
} // namespace

// Builds the grid with no rows; ResetZoneGrid fills it. The returned box has no parent yet, so the
// caller must place it in one. The row, selection and key handlers connected here share
// mbGridEditing, which tells the user's edits from the form's own writes.
QWidget* ZDX_Form::buildFieldsTab()
{
    auto* box = new QGroupBox(QStringLiteral("Fields"));
    box->setObjectName(QStringLiteral("Tab_Frame_1"));
    Tab_Frame[1] = box;
    auto* layout = new QVBoxLayout(box);
    Zone_Grid = new QTableWidget(0, GridColumns);
    Zone_Grid->setObjectName(QStringLiteral("Zone_Grid"));
    Zone_Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Field Name"),
                                          QStringLiteral("Default Value (or list of values)"),
                                          QStringLiteral("Mandatory"), QStringLiteral("Properties")});
    Zone_Grid->verticalHeader()->setVisible(false);
    Zone_Grid->setColumnWidth(GridNumberColumn, 56);
    Zone_Grid->setColumnWidth(GridNameColumn, 160);
    Zone_Grid->setColumnWidth(GridMandatoryColumn, 80);
    Zone_Grid->setColumnWidth(GridPropertiesColumn, 80);
    Zone_Grid->horizontalHeader()->setSectionResizeMode(GridDefaultColumn, QHeaderView::Stretch);
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // deleted with the grid.
    Zone_Grid->setItemDelegateForColumn(GridMandatoryColumn, new MandatoryDelegate(Zone_Grid));
    // These triggers include a change of the current cell, so moving to an editable cell opens its
    // editor at once. Cells that must not be typed into are kept shut by leaving ItemIsEditable
    // out of their flags.
    Zone_Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Zone_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Zone_Grid);

    Field_Menu = new QMenu(this);
    Field_Menu->setObjectName(QStringLiteral("Field_Menu"));
    // The command number is captured by value because the connection outlives this call. The
    // numbers are the case labels of the switch in fieldMenuCommand, and
    // DeleteField_MenuItem_Click passes 3 directly, so renumbering has to be done in all three
    // places.
    const auto add = [&](const char* name, const char* caption, int command) {
        QAction* action = Field_Menu->addAction(QLatin1String(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, command] { fieldMenuCommand(command); });
        return action;
    };
    InsertField_MenuItem = add("InsertField_MenuItem", "&Insert a new field", 0);
    DuplicateField_MenuItem = add("DuplicateField_MenuItem", "D&uplicate field", 1);
    DuplicateFields_MenuItem = add("DuplicateFields_MenuItem", "Duplicate field&s", 2);
    Field_Menu->addSeparator();
    DeleteField_MenuItem = add("DeleteField_MenuItem", "&Delete field", 3);
    ClearField_MenuItem = add("ClearField_MenuItem", "&Reset field settings", 4);
    Field_Menu->addSeparator();
    MoveFieldUp_MenuItem = add("MoveFieldUp_MenuItem", "&Move field up", 5);
    MoveFieldDown_MenuItem = add("MoveFieldDown_MenuItem", "Move &field down", 6);

    // cellChanged also fires for setText calls made by the form, so code that fills cells raises
    // mbGridEditing first; without it, text being shown would be written back to the fields.
    connect(Zone_Grid, &QTableWidget::cellChanged, this,
            [this](int row, int column) { Zone_Grid_ItemChanged(row, column); });
    // Moves within one row are ignored. The flag matters too: removing or rebuilding rows moves
    // the current cell, and reacting to that would delete rows in the middle of the change.
    connect(Zone_Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        // Leaving the last field row with its name and default cleared drops it.
        if (previousRow != row && !mbGridEditing)
            DropResult(RemoveSecondLastRowIfBlank(), "whether a blank row went matters only to Apply's loop");
    });
    // The Properties column's "edit" opens the field's rules, by a click or by Enter.
    connect(Zone_Grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // The field count is also the index of the "(New)" row: with 3 fields they are rows 0 to 2
        // and the blank row is 3.
        if (row == GridFieldCount()) {
            // A click on any cell of the "(New)" row opens its name editor at once, so every
            // key typed next goes into the new field's name. Moving to the name cell opens
            // it by itself unless that cell was current already.
            Zone_Grid->setCurrentCell(row, GridNameColumn);
            // Focus on a widget inside the grid, other than the grid itself, means that an editor
            // is already open, so it is not opened a second time.
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == Zone_Grid || !Zone_Grid->isAncestorOf(focus))
                Zone_Grid->editItem(Zone_Grid->item(row, GridNameColumn));
            return;
        }
        if (column != GridPropertiesColumn || row < 0 || row >= GridFieldCount()) return;
        // MSHFlexGridButtonEdit works on the grid's current row, so the clicked row has to be made
        // current first. Passing Key_Return makes a click take the same path as the Enter key.
        Zone_Grid->setCurrentCell(row, column);
        MSHFlexGridButtonEdit(Qt::Key_Return);
    });
    // Sends the grid's key presses through eventFilter, which picks out Enter in the Properties
    // column.
    Zone_Grid->installEventFilter(this);
    connect(Zone_Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // rowAt gives -1 below the last row, and then no menu is shown.
        const int row = Zone_Grid->rowAt(at.y());
        if (row < 0) return;
        // The open editor is closed first, so its text is in the grid before the menu is set up.
        // The clicked row then becomes current, because fieldMenuCommand acts on the current row
        // and is not told which row was clicked.
        EndGridEdit();
        Zone_Grid->setCurrentCell(row, GridNameColumn);
        Zone_Grid->selectRow(row);
        EnableFieldMenu(row);
        Field_Menu->popup(Zone_Grid->viewport()->mapToGlobal(at));
    });
    return box;
}

// Lays out the list with its three buttons and connects them; RefreshOMRGroups fills the list. As
// with the Fields tab, the returned box still needs a parent from the caller.
QWidget* ZDX_Form::buildGroupsTab()
{
    auto* box = new QGroupBox(QStringLiteral("Field Group Settings"));
    box->setObjectName(QStringLiteral("Tab_Frame_2"));
    Tab_Frame[2] = box;
    auto* layout = new QVBoxLayout(box);
    auto* frame = new QGroupBox(QStringLiteral("Groups"));
    frame->setObjectName(QStringLiteral("OMRGroup_Frame"));
    auto* inner = new QHBoxLayout(frame);
    OMRGroup_ListBox = new QListWidget;
    OMRGroup_ListBox->setObjectName(QStringLiteral("OMRGroup_ListBox"));
    inner->addWidget(OMRGroup_ListBox, 1);
    const auto groupButton = [](const char* caption, const char* name) {
        auto* button = new QPushButton(QLatin1String(caption));
        button->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so Enter could press one of them while it has
        // the focus; this turns that off.
        button->setAutoDefault(false);
        return button;
    };
    EditGroup_Button = groupButton("&Edit", "EditGroup_Button");
    NewGroup_Button = groupButton("&New", "NewGroup_Button");
    DeleteGroup_Button = groupButton("&Delete", "DeleteGroup_Button");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(EditGroup_Button);
    buttons->addWidget(NewGroup_Button);
    buttons->addWidget(DeleteGroup_Button);
    buttons->addStretch(1);
    inner->addLayout(buttons);
    layout->addWidget(frame);
    // Selecting a group turns Edit and Delete on. Losing the selection does not turn them off, so
    // their handlers test for a selection themselves.
    connect(OMRGroup_ListBox, &QListWidget::itemSelectionChanged, this, [this] {
        if (OMRGroup_ListBox->selectedItems().isEmpty()) return;
        EditGroup_Button->setEnabled(true);
        DeleteGroup_Button->setEnabled(true);
    });
    connect(OMRGroup_ListBox, &QListWidget::itemDoubleClicked, this, [this] {
        if (EditGroup_Button->isEnabled()) EditGroup_Button_Click();
    });
    connect(EditGroup_Button, &QPushButton::clicked, this, [this] { EditGroup_Button_Click(); });
    connect(NewGroup_Button, &QPushButton::clicked, this, [this] { NewGroup_Button_Click(); });
    connect(DeleteGroup_Button, &QPushButton::clicked, this, [this] {
        const int index = firstSelectedGroup();
        ZDX_Class* z = zdx();
        if (!z || index < 0) return;
        if (MsgBox(QStringLiteral("Are you sure?"), MsgBoxStyle::YesNo | MsgBoxStyle::Question,
                   QStringLiteral("Delete OMR Group")) != MsgBoxResult::Yes)
            return;
        // The settings are marked changed after Delete has returned, so a deletion that fails does
        // not mark them.
        if (!Trap(kGridModule, QStringLiteral("DeleteGroup_Button_Click"), [&] {
                z->OMRGroups().Delete(index);
                mbSettingsChanged = true;
            }))
            MsgBox(QStringLiteral("The OMR group could not be deleted."), MsgBoxStyle::Exclamation);
        // Runs after a failure as well, so the list shows what the collection now holds.
        RefreshOMRGroups();
    });
    return box;
}

// Rebuilds the list from the ZDX, which also drops the selection. A group named G whose formatted
// members are x and y is shown as "G - x, y". With no ZDX the list stays empty and Edit and Delete
// are off.
void ZDX_Form::RefreshOMRGroups()
{
    TrapQuietlyAndGoOn([&] {
        OMRGroup_ListBox->clear();
        ZDX_Class* z = zdx();
        if (z) {
            ZDX_OMRGroup_Collection& groups = z->OMRGroups();
            for (int i = 0; i < groups.Count(); ++i) {
                const auto group = groups.item_index(i);
                if (!group) continue;
                OMRGroup_ListBox->addItem(group->GroupName() + QStringLiteral(" - ") +
                                          group->FormattedMembers(2).join(QStringLiteral(", ")));
            }
        }
        // The buttons follow whether there are groups, not whether one is selected. A click on
        // Edit or Delete with no selection does nothing, as firstSelectedGroup returns -1.
        EditGroup_Button->setEnabled(OMRGroup_ListBox->count() > 0);
        DeleteGroup_Button->setEnabled(EditGroup_Button->isEnabled());
        NewGroup_Button->setFocus();
    });
}

// Returns the list row of the first selected group, or -1 when none is selected. Callers must test
// for -1 before using it as an index.
int ZDX_Form::firstSelectedGroup() const
{
    for (int i = 0; i < OMRGroup_ListBox->count(); ++i)
        if (OMRGroup_ListBox->item(i)->isSelected()) return i;
    return -1;
}

// Takes the index of an existing group, or the group count to make a new one. SetupForm has to
// load the group before the dialog is shown. A cancelled dialog leaves both the changed mark and
// the list as they were.
void ZDX_Form::showGroupDialog(int group)
{
    ZDX_OMR_Group_Form dialog(this, this);
    dialog.SetupForm(group);
    dialog.ShowDialog();
    if (dialog.UserCancelled()) return;
    mbSettingsChanged = true;
    RefreshOMRGroups();
}

void ZDX_Form::EditGroup_Button_Click()
{
    const int group = firstSelectedGroup();
    if (group >= 0) showGroupDialog(group);
}

// The count is one past the last index: with groups 0 to 2 the dialog is given 3, which stands for
// a group that does not exist yet.
void ZDX_Form::NewGroup_Button_Click()
{
    ZDX_Class* z = zdx();
    if (z) showGroupDialog(z->OMRGroups().Count());
}

// Takes the "(New)" row off the row count: 4 rows mean 3 fields. The lower bound covers the empty
// table, where 0 rows would otherwise give -1. It counts grid rows, so it can differ from the
// number of fields in the ZDX until Resize brings them together.
int ZDX_Form::GridFieldCount() const
{
    return std::max(Zone_Grid->rowCount() - 1, 0);
}

// Throws away the grid's rows and reads them again from the fields. Cell text not yet taken into a
// field is lost, so callers that care run ApplyAllRowData first. With no ZDX just the "(New)" row
// is shown.
void ZDX_Form::ResetZoneGrid()
{
    // Showing the fields: a failure is logged and the grid shows what it could.
    TrapAndGoOn(kGridModule, QStringLiteral("ResetZoneGrid"), [&] {
        mbGridEditing = true;
        Zone_Grid->setRowCount(0);
        if (ZDX_Class* z = zdx()) {
            for (const auto& field : z->Fields())
                AddRow(field->Name(), field->Default(), field->IsMandatory());
        }
        // The closing blank row, which GridFieldCount relies on when it takes one off the row
        // count.
        AddRow(QString(), QString(), false);
        // Still under mbGridEditing, so this change of row does not set off the removal of a blank
        // field row.
        Zone_Grid->setCurrentCell(0, GridNameColumn);
    });
    // Outside the trap, so a failure while filling the grid does not leave the user's later edits
    // ignored.
    mbGridEditing = false;
}

// Appends a row at the end; an empty name makes it a "(New)" row, and the other two arguments are
// then unused. The flag is put back to its former value, not to false, because ResetZoneGrid calls
// this with it already raised and needs it to stay so.
void ZDX_Form::AddRow(const QString& name, const QString& defaultValue, bool mandatory)
{
    const bool wasEditing = mbGridEditing;
    mbGridEditing = true;
    TrapAndGoOn(kGridModule, QStringLiteral("AddRow"), [&] {
        const int row = Zone_Grid->rowCount();
        Zone_Grid->insertRow(row);
        // Each cell gets an item straight away, since EnableRow and later code use item(row,
        // column) without a null test.
        for (int c = 0; c < GridColumns; ++c)
            Zone_Grid->setItem(row, c, new QTableWidgetItem);
        Zone_Grid->item(row, GridNumberColumn)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (!name.isEmpty()) {
            Zone_Grid->item(row, GridNameColumn)->setText(name);
            Zone_Grid->item(row, GridDefaultColumn)->setText(defaultValue);
            Zone_Grid->item(row, GridMandatoryColumn)
                ->setText(mandatory ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
        EnableRow(row, !name.isEmpty());
    });
    mbGridEditing = wasEditing;
}

// Turns a row into a field row or back into a "(New)" row. The name cell is left alone and stays
// editable in both states, as typing there is what creates a field. Turning a row off clears its
// cells from the Default column on. Row 0 is numbered 1.
void ZDX_Form::EnableRow(int row, bool enable)
{
    const bool wasEditing = mbGridEditing;
    mbGridEditing = true;
    TrapAndGoOn(kGridModule, QStringLiteral("EnableRow"), [&] {
        Zone_Grid->item(row, GridNumberColumn)->setText(enable ? QString::number(row + 1) : kNewRow);
        for (int c = GridDefaultColumn; c < GridColumns; ++c) {
            QTableWidgetItem* item = Zone_Grid->item(row, c);
            item->setData(kBlankRole, !enable);
            item->setBackground(enable ? QBrush() : QBrush(kBlankRowColour));
            item->setFlags(enable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                  : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!enable) item->setText(QString());
        }
        // A field just made from the "(New)" row has no Mandatory text yet, so it starts as "No";
        // a row filled by AddRow keeps its value.
        if (enable && cell(*Zone_Grid, row, GridMandatoryColumn).isEmpty())
            Zone_Grid->item(row, GridMandatoryColumn)->setText(QStringLiteral("No"));
        // "edit" is a link to the field's rules, never typed over.
        QTableWidgetItem* properties = Zone_Grid->item(row, GridPropertiesColumn);
        // Must come after the loop above, which has just made this cell editable along with its
        // neighbours.
        properties->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        properties->setTextAlignment(Qt::AlignCenter);
        QFont font = Zone_Grid->font();
        font.setBold(enable);
        font.setUnderline(enable);
        properties->setFont(font);
        properties->setForeground(enable ? QBrush(kEditLinkColour) : QBrush());
        if (enable) properties->setText(kEditLink);
    });
    mbGridEditing = wasEditing;
}

// Receives cell changes from the user and passes the row to its field. In the "(New)" row it first
// creates the field, then enables the row, adds a fresh blank row, and lastly writes the typed
// name into the field through ApplyRowData.
void ZDX_Form::Zone_Grid_ItemChanged(int row, int column)
{
    if (mbGridEditing) return;
    // A cell that could not be taken into its field now is taken again, and checked, by
    // Apply and OK (SaveZDX).
    TrapAndGoOn(kGridModule, QStringLiteral("UpdateZoneGrid"), [&] {
        ZDX_Class* z = zdx();
        if (!z) return;
        const QTableWidgetItem* defaultCell = Zone_Grid->item(row, GridDefaultColumn);
        // The mark is still true here even though a name has been typed, because it changes in
        // EnableRow and not with the text.
        const bool blankRow = defaultCell && defaultCell->data(kBlankRole).toBool();
        if (blankRow) {
            // A name typed into the "(New)" row makes it a field, with a new "(New)" row below.
            if (column != GridNameColumn || cell(*Zone_Grid, row, GridNameColumn).isEmpty()) return;
            // A field that could not be made leaves the row a "(New)" row, and says so.
            if (!z->Fields().AddNew(z->Fields().Count(), -1)) {
                const bool wasEditing = mbGridEditing;
                mbGridEditing = true;
                Zone_Grid->item(row, GridNameColumn)->setText(QString());
                mbGridEditing = wasEditing;
                MsgBox(QStringLiteral("The new field could not be made."), MsgBoxStyle::Exclamation);
                return;
            }
            // The row has to be enabled before the next blank one is added, so that it is numbered
            // and its mark cleared. With 3 fields, a name typed in row 3 turns it into field
            // number 4, and row 4 becomes "(New)".
            EnableRow(row, true);
            if (row == Zone_Grid->rowCount() - 1) AddRow(QString(), QString(), false);
        }
        DropResult(ApplyRowData(row), "logged; Apply and OK take every row again and check it");
    });
}

// Copies one grid row into the field of the same index and returns false if that failed. An index
// with no field, or no ZDX, changes nothing and counts as taken.
bool ZDX_Form::ApplyRowData(int index)
{
    return Trap(kGridModule, QStringLiteral("ApplyRowData"), [&] {
        ZDX_Class* z = zdx();
        if (!z || index < 0 || index >= z->Fields().Count()) return;
        const auto field = z->Fields().item_index(index);
        // Outer spaces are dropped on the way to the field, so " Total " is stored as "Total"; the
        // cell itself keeps what was typed.
        const QString name = cell(*Zone_Grid, index, GridNameColumn).trimmed();
        const QString value = cell(*Zone_Grid, index, GridDefaultColumn).trimmed();
        const bool mandatory = cell(*Zone_Grid, index, GridMandatoryColumn) == u"Yes";
        // An unchanged row stops here, so running over the whole grid does not mark the settings
        // changed when nothing was edited.
        if (name == field->Name() && value == field->Default() && mandatory == field->IsMandatory()) return;
        field->setName(name);
        field->setDefault(value);
        field->setIsMandatory(mandatory);
        mbSettingsChanged = true;
    });
}

bool ZDX_Form::ApplyAllRowData()
{
    bool taken = true;
    // ApplyRowData stands on the left of && so that it still runs after an earlier row has failed.
    // The other way round, the first failure would skip the remaining rows.
    for (int i = 0; i < GridFieldCount(); ++i)
        taken = ApplyRowData(i) && taken;
    return taken;
}

// Drops the last field row if its name and default are both empty, and tells the caller whether it
// did. The Mandatory value is not looked at, and a cell holding just a space counts as filled.
// Blank rows further up are not touched while a filled row follows them.
bool ZDX_Form::RemoveSecondLastRowIfBlank()
{
    bool removed = false;
    // A blank row that could not be dropped stays a blank row: OK refuses an unnamed field.
    TrapAndGoOn(kGridModule, QStringLiteral("RemoveSecondLastRowIfBlank"), [&] {
        // With 4 rows the "(New)" row is 3 and the last field row 2. With no fields the result is
        // -1 and nothing is removed.
        const int row = Zone_Grid->rowCount() - 2; // the last field row
        if (row < 0) return;
        if (!cell(*Zone_Grid, row, GridNameColumn).isEmpty() ||
            !cell(*Zone_Grid, row, GridDefaultColumn).isEmpty())
            return;
        ZDX_Class* z = zdx();
        // The field goes before its grid row, so if the deletion fails the row stays and the two
        // still match. A row that has no field behind it is simply removed.
        if (z && z->Fields().Count() > row) {
            z->Fields().Delete(row, -1, false);
            mbSettingsChanged = true;
        }
        const bool wasEditing = mbGridEditing;
        mbGridEditing = true;
        Zone_Grid->removeRow(row);
        mbGridEditing = wasEditing;
        removed = true;
    });
    return removed;
}

// Callers use this before reading cells, as text in an open editor is not in its cell yet. Taking
// the focus away from the editor makes it commit, which raises cellChanged and so runs
// Zone_Grid_ItemChanged.
void ZDX_Form::EndGridEdit()
{
    // Commits an open cell editor into its cell (and so into its field).
    if (QWidget* editor = Zone_Grid->focusWidget();
        editor && editor != Zone_Grid && Zone_Grid->isAncestorOf(editor))
        Zone_Grid->setFocus();
    Zone_Grid->setCurrentCell(Zone_Grid->currentRow(), Zone_Grid->currentColumn());
    // Lets pending events run before the caller goes on, so handlers of this form may run inside
    // this call.
    QCoreApplication::processEvents();
}

// Sets the menu for the given row: on the "(New)" row everything is off, on a field row everything
// is on except moves that would leave the grid. PartnerOffset is the distance to the partner
// field: negative above, positive below, 0 for none.
void ZDX_Form::EnableFieldMenu(int row)
{
    ZDX_Class* z = zdx();
    const int n = GridFieldCount();
    const bool fieldRow = row >= 0 && row < n;
    for (QAction* a :
         {InsertField_MenuItem, DuplicateField_MenuItem, DuplicateFields_MenuItem, DeleteField_MenuItem,
          ClearField_MenuItem, MoveFieldUp_MenuItem, MoveFieldDown_MenuItem})
        a->setEnabled(fieldRow);
    if (!fieldRow || !z) return;
    const auto field = z->Fields().item_index(row);
    const int p = field ? field->PartnerOffset() : 0;
    // 1-based grid rows as the Part counts them: row + 1.
    MoveFieldUp_MenuItem->setEnabled(row + 1 + std::min(0, p) > 1);
    // Here the lower of the two counts. With 4 fields, row 2 and its partner at +1 give 3 + 1 = 4,
    // not below 4, so Move down is off.
    MoveFieldDown_MenuItem->setEnabled(row + 1 + std::max(0, p) < n);
}

// Shows the result of a field command. The groups are listed again too, because they refer to
// fields by number. The row is held within the grid: after the last of 3 fields is deleted, row 2
// is the "(New)" row and becomes current.
void ZDX_Form::afterFieldCommand(int row)
{
    RefreshOMRGroups();
    ResetZoneGrid();
    Zone_Grid->setCurrentCell(std::clamp(row, 0, Zone_Grid->rowCount() - 1), GridNameColumn);
}

void ZDX_Form::DeleteField_MenuItem_Click()
{
    fieldMenuCommand(3);
}

// Runs one menu command on the current row; on the "(New)" row it does nothing. The cells go into
// the fields first, then the command changes the fields, and the grid is rebuilt from them.
// Leaving the command early, as on a cancelled prompt, gives no failure message but still rebuilds
// the grid.
void ZDX_Form::fieldMenuCommand(int command)
{
    ZDX_Class* z = zdx();
    const int row = Zone_Grid->currentRow();
    if (!z || row < 0 || row >= GridFieldCount()) return;
    // The grid is drawn again from the fields after the command: rows not taken into their
    // fields would be lost, so the command is not made.
    if (!ApplyAllRowData()) {
        MsgBox(QStringLiteral("The field rows could not be taken into the ZDX; nothing was changed."),
               MsgBoxStyle::Exclamation);
        return;
    }
    // Brings the field list to the grid's length, so that a row number can be used as a field
    // index below.
    z->Fields().Resize(GridFieldCount());
    ZDX_Fields_Collection& fields = z->Fields();
    int target = row;
    bool done = true;
    // Clears an older error, whose description would otherwise appear in the failure message
    // below.
    Err::clear();
    const bool ran = Trap(kGridModule, QStringLiteral("FieldMenu"), [&] {
        const auto field = fields.item_index(row);
        switch (command) {
        case 0: // Insert
            done = fields.Insert(row);
            // The new field takes the current row's index. It needs a name, because AddRow shows a
            // field with an empty name as a "(New)" row.
            if (done) fields.item_index(row)->setName(QStringLiteral("(new)"));
            break;
        case 1: { // Duplicate, with its partner
            const int p = field->PartnerOffset();
            // Starts at whichever of the pair comes first. Row 4 with its partner at -1 copies
            // fields 3 and 4; with the partner at +1 it copies 4 and 5. Copies go to the end of
            // the list, so the source indexes do not shift.
            const int first = p < 0 ? row + p : row;
            const int count = p != 0 ? 2 : 1;
            for (int i = 0; i < count; ++i)
                done = fields.AddNew(fields.Count(), first + i) && done;
            break;
        }
        case 2: { // Duplicate fields
            const QString answer = InputBox(this, QStringLiteral("Enter the number of fields to copy"),
                                            QStringLiteral("Duplicate Fields"), QStringLiteral("1"));
            if (answer.isEmpty()) return;
            bool ok = false;
            const int number = answer.trimmed().toInt(&ok);
            if (!ok) {
                MsgBox(QStringLiteral("Invalid number of fields entered!"), MsgBoxStyle::Critical);
                return;
            }
            // The number counts from the current row: with 5 fields and row 3 current, at most 2
            // can be copied.
            if (number < 1 || number > GridFieldCount() - row) {
                MsgBox(QStringLiteral("There are not that many fields left to copy!"), MsgBoxStyle::Critical);
                return;
            }
            int first = row;
            int count = number;
            // Widens the range so that a pair is not split at its start. Row 3, number 2 and a
            // partner at -1 give fields 2 to 4, so count becomes 3.
            if (field->PartnerOffset() < 0) {
                first += field->PartnerOffset();
                ++count;
            }
            const auto last = fields.item_index(first + count - 1);
            // Does the same at the far end: if field 4 has its partner below it, count becomes 4
            // and field 5 is copied too.
            if (last && last->PartnerOffset() > 0) ++count;
            // The first copy lands at the old end of the list, and that row is selected
            // afterwards.
            target = fields.Count();
            // Taken before the loop, since AddNew makes the list longer; the loop could otherwise
            // run on into its own copies.
            const int end = fields.Count();
            for (int i = 0; i < count && first + i < end; ++i)
                done = fields.AddNew(fields.Count(), first + i) && done;
            break;
        }
        case 3: { // Delete
            const int references = field->ReferenceCount();
            // Groups number the fields from 1, hence row + 1.
            const bool inGroup = z->OMRGroups().FieldIsReferenced(row + 1);
            if (references > 0 || inGroup) {
                QString text = QStringLiteral("This Index is referenced by ");
                if (references > 0)
                    text += QString::number(references) + QStringLiteral(" other Index") +
                            (references > 1 ? QStringLiteral("es") : QString());
                if (references > 0 && inGroup) text += QStringLiteral(" and ");
                if (inGroup) text += QStringLiteral(" at least one OMR group");
                text += QStringLiteral(".  Continue with Delete?");
                if (MsgBox(text, MsgBoxStyle::YesNo | MsgBoxStyle::Question,
                           QStringLiteral("Delete Index")) != MsgBoxResult::Yes)
                    return;
            }
            fields.Delete(row, -1, false);
            break;
        }
        case 4: // Reset
            done = fields.ClearField(row);
            break;
        case 5:
        case 6: { // Move up, down
            const int offset = command == 5 ? -1 : 1;
            target = row + offset;
            if (fields.MoveWillBreakReferences(row, offset))
                MsgBox(QStringLiteral(
                           "Cannot move zone without breaking references.  Please check the previous zone "
                           "references for these zones"),
                       MsgBoxStyle::OKOnly, QStringLiteral("Velmora"));
            else
                done = fields.MoveField(row, offset);
            break;
        }
        default:
            return;
        }
        // Cancelled prompts and invalid numbers have returned before this point, so they do not
        // mark the settings changed.
        mbSettingsChanged = true;
    });
    // The grid shows the fields as they now are; a command that was not made says so.
    if (!ran || !done) {
        const QString why = Err::current().description.trimmed();
        MsgBox(QStringLiteral("The field command could not be completed") +
                   (why.isEmpty() ? QString() : QStringLiteral(": ") + why) + u'.',
               MsgBoxStyle::Exclamation);
    }
    afterFieldCommand(target);
}

// Opens the rule editor on the current row, then shows the fields again. Keys other than the two
// Enter keys, and the "(New)" row, are ignored. m_currentIndex carries the field index into the
// editor and brings back the one it ended on.
void ZDX_Form::MSHFlexGridButtonEdit(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    ZDX_Class* z = zdx();
    const int row = Zone_Grid->currentRow();
    if (!z || row < 0 || row >= GridFieldCount()) return;
    // The rules are not opened over fields that do not hold what the grid shows.
    if (!Trap(kGridModule, QStringLiteral("MSHFlexGridButtonEdit"), [&] {
            // The order matters: the open editor commits into its cell, the list is brought to the
            // grid's length, and then the cells are copied. A row that fails is raised as an error
            // so that the trap stops the editor from opening.
            EndGridEdit();
            m_currentIndex = row;
            // The field list follows the grid's field rows, and the rows' cells reach their
            // fields (the editor's Next and Previous reach the other fields too).
            if (z->Fields().Count() != GridFieldCount()) z->Fields().Resize(GridFieldCount());
            if (!ApplyAllRowData())
                Err::raise(Err::RefusedOperation, kGridModule,
                           QStringLiteral("The field rows could not be taken"));
        })) {
        MsgBox(QStringLiteral(
                   "The field's rules cannot be opened: the field rows could not be taken into the ZDX."),
               MsgBoxStyle::Exclamation);
        return;
    }
    // Keeps the grid from being edited while the rule editor works on the same fields. It is
    // enabled again outside the trap, so a failure in the editor does not leave it disabled.
    Zone_Grid->setEnabled(false);
    OCR_Code::ZoneReading().OCRFieldIndex = m_currentIndex;
    // The Admin window stays shown under the modal editor: hiding a window that runs
    // modally would end its modal run, closing it with the session's unsaved changes.
    TrapQuietlyAndGoOn([&] {
        ZDX_Field_Form rules(this, this);
        rules.ShowDialog();
    });
    Zone_Grid->setEnabled(true);
    // The editor may have moved to another field with Next or Previous: that one stays
    // selected.
    // (A save in the editor marked the ZDX changed; a cancelled edit leaves it as it was.)
    TrapAndGoOn(kGridModule, QStringLiteral("MSHFlexGridButtonEdit"), [&] {
        // Holds the index within the grid's field rows: with 4 fields, 6 becomes 3. With no fields
        // the result is 0.
        const int current = std::clamp(m_currentIndex, 0, std::max(GridFieldCount() - 1, 0));
        // Every row shows its field again: the editor may have saved any of them, and a
        // stale row would be written back over its field by the next Apply.
        bool partner = false;
        const bool wasEditing = mbGridEditing;
        // Without this, the first setText below would send a half-refreshed row back to its field,
        // old default and all.
        mbGridEditing = true;
        for (int r = 0; r < GridFieldCount() && r < z->Fields().Count(); ++r) {
            const auto field = z->Fields().item_index(r);
            if (!field) continue;
            Zone_Grid->item(r, GridNameColumn)->setText(field->Name());
            Zone_Grid->item(r, GridDefaultColumn)->setText(field->Default());
            Zone_Grid->item(r, GridMandatoryColumn)
                ->setText(field->IsMandatory() ? QStringLiteral("Yes") : QStringLiteral("No"));
            partner = partner || (r == current && field->PartnerOffset() != 0);
        }
        mbGridEditing = wasEditing;
        if (partner) ResetZoneGrid(); // the partner field's row too
        // Stops on the Properties cell, so Enter opens the editor again. The grid has to be given
        // the focus back, as a disabled widget loses it.
        Zone_Grid->setCurrentCell(current, GridPropertiesColumn);
        Zone_Grid->setFocus();
    });
}

// Handles Enter on an "edit" cell. Returning true ends the key press here, so it does not go on to
// the grid or to the dialog, where Enter can press the default button. Other events take the usual
// QDialog path.
bool ZDX_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Zone_Grid && event->type() == QEvent::KeyPress &&
        Zone_Grid->currentColumn() == GridPropertiesColumn) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MSHFlexGridButtonEdit(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
