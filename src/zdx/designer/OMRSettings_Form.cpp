/*
 * Edits a chosen set of a ZDX's fields as rows of a grid and writes the cells back on Apply or OK.
 * ShowSettings keeps the field indexes, rebuilds the grid and runs the dialog modally. Apply and
 * OK first copy the filled bulk boxes into the grid with ApplyAllZones, then SaveSettings moves
 * the grid into the fields, so the grid is the one source of what is stored. The order of the
 * Column enum ties the header labels, the row values and the reads in SaveSettings together.
 * m_userCancelled stays true until an Apply or OK has gone through.
 */
#include "zdx/designer/OMRSettings_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/DefineZones_Code.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kOMRSettingsModule = QStringLiteral("OMRSettings_Form");

// Both patterns accept an empty text, so a box can stay blank to leave its column alone. The
// validator only limits what is typed; ApplyAllZones tests the text again before using it. The box
// has no parent yet and gets one when the constructor puts it in a layout.
QLineEdit* omrAdjustBox(const QString& name, bool signedValue)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    // setValidator takes no ownership, so the validator is made a child of the box and is deleted
    // with it.
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(signedValue ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*")), box));
    return box;
}

// Commits a cell edit in progress (the grid's editor holds the focus while one runs).
void commitGridEdit(QTableWidget& grid)
{
    QWidget* editor = QApplication::focusWidget();
    // With the focus nowhere, on the grid itself or outside it, no cell editor is running and
    // there is nothing to commit.
    if (!editor || editor == &grid || !grid.isAncestorOf(editor)) return;
    // commitData is a protected slot, so it is called by name through the meta object. The direct
    // connection finishes the call before returning, so the caller finds the new text in the item
    // at once.
    QMetaObject::invokeMethod(&grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
}

// Looks the ZDX up at each call instead of keeping a pointer, and gives null when the settings are
// not loaded or have no current ZDX. AddRow then adds nothing and SaveSettings has nothing to
// write.
ZDX_Class* omrSettingsZdx()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->CurrentZDX() : nullptr;
}
} // namespace

OMRSettings_Form::OMRSettings_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OMRSettings_Form"));
    setWindowTitle(QStringLiteral("Velmora - Adjust OMR Zone Settings"));
    auto* layout = new QVBoxLayout(this);
    Zone_Grid = new QTableWidget(0, ColumnCount);
    Zone_Grid->setObjectName(QStringLiteral("Zone_Grid"));
    // The labels stand in the order of the Column enum, and AddRow lists its values in that order
    // too, so a new column has to go in at the same place in all three.
    Zone_Grid->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Field Name"),
                                          QStringLiteral("Hit Value"), QStringLiteral("Miss Value"),
                                          QStringLiteral("Quest. %"), QStringLiteral("Border %"),
                                          QStringLiteral("Box Width"), QStringLiteral("Box Height"),
                                          QStringLiteral("Min Fill %"), QStringLiteral("Max Fill %")});
    Zone_Grid->verticalHeader()->hide();
    // This sets all columns, so it has to come before the call that lets the name column stretch,
    // which it would otherwise undo.
    Zone_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Zone_Grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    layout->addWidget(Zone_Grid, 1);

    auto* all = new QGroupBox(QStringLiteral("Adjust All Zones"));
    auto* allGrid = new QGridLayout(all);
    OMRZone_Width_Textbox = omrAdjustBox(QStringLiteral("OMRZone_Width_Textbox"), false);
    OMRZone_Height_Textbox = omrAdjustBox(QStringLiteral("OMRZone_Height_Textbox"), false);
    OMRZone_MinFill_Textbox = omrAdjustBox(QStringLiteral("OMRZone_MinFill_Textbox"), false);
    OMRZone_MaxFill_Textbox = omrAdjustBox(QStringLiteral("OMRZone_MaxFill_Textbox"), false);
    OMRZone_Questionable_Textbox = omrAdjustBox(QStringLiteral("OMRZone_Questionable_Textbox"), false);
    OMRZone_Border_Textbox = omrAdjustBox(QStringLiteral("OMRZone_Border_Textbox"), true);
    const QList<QPair<const char*, QLineEdit*>> boxes = {
        {"Width", OMRZone_Width_Textbox},
        {"Height", OMRZone_Height_Textbox},
        {"Hit Fill Min %", OMRZone_MinFill_Textbox},
        {"Hit Fill Max %", OMRZone_MaxFill_Textbox},
        {"Questionable Fill %", OMRZone_Questionable_Textbox},
        {"Border %", OMRZone_Border_Textbox}};
    for (int i = 0; i < boxes.size(); ++i) {
        allGrid->addWidget(new QLabel(QLatin1String(boxes[i].first)), 0, i);
        allGrid->addWidget(boxes[i].second, 1, i);
    }
    layout->addWidget(all);

    auto* buttons = new QHBoxLayout;
    Apply_Button = new QPushButton(QStringLiteral("&Apply"));
    Apply_Button->setObjectName(QStringLiteral("Apply_Button"));
    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    buttons->addStretch(1);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in one of the
    // boxes would then press one of them.
    for (QPushButton* b : {Apply_Button, OK_Button, Cancel_Button}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    resize(820, 420);

    // Apply leaves the window open. After a save that went through, a later Cancel still leaves
    // UserCancelled() false, because the values are already in the fields. With an empty grid
    // nothing changes, not even the flag.
    connect(Apply_Button, &QPushButton::clicked, this, [this] {
        ScreenPointer::Scope hourglass;
        setEnabled(false);
        if (Zone_Grid->rowCount() > 0) {
            ApplyAllZones();
            if (SaveSettings()) m_userCancelled = false;
        }
        setEnabled(true);
    });
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        {
            // The inner block ends the hourglass before the position is saved and the dialog
            // closes. A refused save leaves through the return, with m_userCancelled as it was.
            ScreenPointer::Scope hourglass;
            if (Zone_Grid->rowCount() > 0) {
                ApplyAllZones();
                // Rows not taken were told of: the window stays open on them.
                if (!SaveSettings()) return;
            }
            m_userCancelled = false;
        }
        // The position is saved on OK only; Cancel leaves the stored one alone. The trap keeps a
        // failure here from stopping the close.
        TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
        accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        // A running edit is committed to the grid (its window is closing anyway).
        commitGridEdit(*Zone_Grid);
        reject();
    });
}

void OMRSettings_Form::ShowSettings(const QList<int32_t>& fieldIndexes)
{
    m_fields = fieldIndexes;
    // The form may still hold false from an earlier showing. Starting from true makes closing by
    // Escape or the title bar count as cancelled.
    m_userCancelled = true;
    TrapQuietlyAndGoOn([&] { FormControls_Code::PositionFormFromSettings(*this, objectName(), true); });
    ResetZoneGrid();
    ShowModal(*this);
}

// Drops all rows, and with them any unsaved cell edits, and reads each kept index from the ZDX
// again. A grid left without rows is disabled, and Apply and OK then skip both ApplyAllZones and
// SaveSettings.
void OMRSettings_Form::ResetZoneGrid()
{
    Zone_Grid->setRowCount(0);
    for (const int32_t index : std::as_const(m_fields))
        AddRow(index);
    Zone_Grid->setEnabled(Zone_Grid->rowCount() > 0);
    // The start is on the name, because the number column can be neither selected nor edited.
    if (Zone_Grid->rowCount() > 0) Zone_Grid->setCurrentCell(0, ColName);
}

// Appends one row at the end of the grid. Without a ZDX, or for an index it has no field for, no
// row is added.
void OMRSettings_Form::AddRow(int32_t fieldIndex)
{
    // Showing a field's row.
    TrapAndGoOn(kOMRSettingsModule, QStringLiteral("AddRow"), [&] {
        ZDX_Class* z = omrSettingsZdx();
        const auto field = z ? z->Fields().item_index(fieldIndex) : nullptr;
        if (!field) return;
        const int row = Zone_Grid->rowCount();
        Zone_Grid->insertRow(row);
        // The loop below uses the position in this list as the column. A field with index 0 is
        // shown as No. 1, and a zone from 100 to 140 shows the width 40.
        const QStringList values = {QString::number(field->Index() + 1),
                                    field->name(),
                                    field->HitValue(),
                                    field->MissValue(),
                                    QString::number(field->HitFillQuestionablePercentage()),
                                    QString::number(field->ZoneOMRBorderPercentage()),
                                    QString::number(field->ZoneRight() - field->ZoneLeft()),
                                    QString::number(field->ZoneBottom() - field->ZoneTop()),
                                    QString::number(field->HitFillMinimumPercentage()),
                                    QString::number(field->HitFillMaximumPercentage())};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(values[c]);
            // Enabled as the only flag means not selectable and not editable; the other items keep
            // the default flags, which allow editing.
            if (c == ColNumber) item->setFlags(Qt::ItemIsEnabled);
            Zone_Grid->setItem(row, c, item);
        }
    });
}

// An item that was never set reads as an empty text, so the callers need no null test.
QString OMRSettings_Form::cell(int row, int column) const
{
    const QTableWidgetItem* item = Zone_Grid->item(row, column);
    return item ? item->text() : QString();
}

// Changes grid texts only; the fields follow when SaveSettings runs. With 40 in the width box and
// the others empty, each row gets 40 as its box width and keeps its other cells. The boxes are not
// cleared, so the next Apply writes them again over cells edited in between.
void OMRSettings_Form::ApplyAllZones()
{
    // Comes first, so that a cell still being edited is in the grid before SaveSettings reads it,
    // and so that its late text cannot replace a value written by the loop.
    commitGridEdit(*Zone_Grid);
    const QList<QPair<QLineEdit*, int>> boxes = {{OMRZone_Width_Textbox, ColWidth},
                                                 {OMRZone_Height_Textbox, ColHeight},
                                                 {OMRZone_MinFill_Textbox, ColMinFill},
                                                 {OMRZone_MaxFill_Textbox, ColMaxFill},
                                                 {OMRZone_Questionable_Textbox, ColQuestionable},
                                                 {OMRZone_Border_Textbox, ColBorder}};
    for (int row = 0; row < Zone_Grid->rowCount(); ++row)
        for (const auto& [box, column] : boxes)
            if (DefineZones_Code::IsUnsignedWholeNumber(box->text()))
                Zone_Grid->item(row, column)->setText(box->text().trimmed());
}

// Takes the grid into the fields row by row, each row in its own trap, and returns false when a
// text was refused or a row failed. Rows that went well stay written even then. Without a ZDX the
// result is true, so OK can still close the window.
bool OMRSettings_Form::SaveSettings()
{
    using DefineZones_Code::IsUnsignedWholeNumber;
    ZDX_Class* z = omrSettingsZdx();
    if (!z) return true;
    // A text the settings file cannot hold is refused before anything is taken.
    if (SettingsBinding::RefuseUnstorableBox(this, {Zone_Grid})) return false;
    // Removes any older error, so that the description read after the loop comes from this run.
    Err::clear();
    bool taken = true;
    for (int row = 0; row < Zone_Grid->rowCount() && row < m_fields.size(); ++row) {
        // Trap stands to the left of &&, so each row is run. With taken first, one failed row
        // would keep the rows after it from being written.
        taken = Trap(kOMRSettingsModule, QStringLiteral("SaveSettings"),
                     [&] {
                         const auto field = z->Fields().item_index(m_fields[row]);
                         // A field that is no longer there is passed over and does not count as a
                         // failure.
                         if (!field) return;
                         // The centre of the box before any change.
                         int32_t left = field->ZoneLeft(), right = field->ZoneRight();
                         int32_t top = field->ZoneTop(), bottom = field->ZoneBottom();
                         field->setName(cell(row, ColName));
                         field->setHitValue(cell(row, ColHit));
                         field->setMissValue(cell(row, ColMiss));
                         // A number cell that fails the test leaves the stored value as it is,
                         // here and in the cells below.
                         if (IsUnsignedWholeNumber(cell(row, ColQuestionable)))
                             field->setHitFillQuestionablePercentage(
                                 cell(row, ColQuestionable).trimmed().toInt());
                         if (IsUnsignedWholeNumber(cell(row, ColBorder)))
                             field->setZoneOMRBorderPercentage(cell(row, ColBorder).trimmed().toInt());
                         if (IsUnsignedWholeNumber(cell(row, ColWidth))) {
                             // The helper changes both local edges, so both are written back. The
                             // width touches the horizontal edges only, the height the vertical
                             // ones.
                             DefineZones_Code::ResizeAroundCentre(left, right,
                                                                  cell(row, ColWidth).trimmed().toInt());
                             field->setZoneLeft(left);
                             field->setZoneRight(right);
                         }
                         if (IsUnsignedWholeNumber(cell(row, ColHeight))) {
                             DefineZones_Code::ResizeAroundCentre(top, bottom,
                                                                  cell(row, ColHeight).trimmed().toInt());
                             field->setZoneTop(top);
                             field->setZoneBottom(bottom);
                         }
                         // Both fill limits are cut at 100: a typed 250 is stored as 100.
                         if (IsUnsignedWholeNumber(cell(row, ColMinFill)))
                             field->setHitFillMinimumPercentage(
                                 std::min(100, cell(row, ColMinFill).trimmed().toInt()));
                         if (IsUnsignedWholeNumber(cell(row, ColMaxFill)))
                             field->setHitFillMaximumPercentage(
                                 std::min(100, cell(row, ColMaxFill).trimmed().toInt()));
                     }) &&
                taken;
    }
    if (!taken) {
        const QString why = Err::current().description.trimmed();
        SettingsBinding::TellNotSaved(QStringLiteral("The OMR settings"),
                                      why.isEmpty() ? QStringLiteral("a row could not be taken") : why);
    }
    return taken;
}
