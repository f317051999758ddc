/*
 * Runs the modal dialog that collects how an OMR group is divided into boxes and stores the
 * choices. The constructor builds the controls, ShowSettings loads them and shows the dialog, and
 * the OK handler closes it only when SaveSettings returns true. Afterwards a caller reads
 * UserCancelled first and then the accessors, which look at the controls themselves. Most values
 * live in the user settings, but the template-level box size lives in the field defaults of the
 * current ZDX. Radio button positions double as the values tested and stored, so their order must
 * not change.
 */
#include "zdx/designer/DefineOMRGroupZones_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Restoring and saving the window position must use the same key. The position is saved on OK
// only, so a cancelled dialog keeps the earlier one.
const QString kDefineOMRGroupZonesPositionKey = QStringLiteral("DefineOMRGroupZones_Form");
// The module name these settings have always been logged under.
const QString kDefineOMRGroupZonesLogModule = QStringLiteral("OutputImageOptions_Form");

// The validator restrains typing only; setText bypasses it. An empty box also matches the pattern,
// which is why SaveSettings fills blanks before reading numbers.
QLineEdit* omrLayoutBox(const QString& name, const QString& text, bool digitsOnly)
{
    auto* box = new QLineEdit(text);
    box->setObjectName(name);
    // The box is the validator's parent, so the two are destroyed together.
    if (digitsOnly)
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    return box;
}

// Button i gets the name suffix _i, the group id i and place i in the returned list, so callers
// can work by index. Nothing is checked here; that is left to the constructor and ShowSettings.
QList<QRadioButton*> omrLayoutOptions(QGroupBox* frame, const QString& stem, const QStringList& captions)
{
    auto* group = new QButtonGroup(frame);
    auto* layout = new QHBoxLayout(frame);
    QList<QRadioButton*> out;
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i]);
        option->setObjectName(stem + QStringLiteral("_%1").arg(i));
        group->addButton(option, i);
        layout->addWidget(option);
        out << option;
    }
    return out;
}

// Null when no settings are loaded or no ZDX is current; callers then skip the template-level
// size. Otherwise the pointer refers to the ZDX's own defaults, so setting through it changes them
// directly.
ZDX_Field_Class* omrLayoutFieldDefaults()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    return z ? &z->FieldDefaults() : nullptr;
}
} // namespace

DefineOMRGroupZones_Form::DefineOMRGroupZones_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DefineOMRGroupZones_Form"));
    setWindowTitle(QStringLiteral("Velmora - Define Group Zone OMR Boxes"));
    auto* layout = new QVBoxLayout(this);

    auto* byType = new QGroupBox(QStringLiteral("Define Zones By"));
    DefineOMRGroupZonesByType_OptionButton =
        omrLayoutOptions(byType, QStringLiteral("DefineOMRGroupZonesByType_OptionButton"),
                         {QStringLiteral("Manual Setup"), QStringLiteral("Auto Detection")});
    layout->addWidget(byType);

    auto* split = new QGroupBox(QStringLiteral("Split Group Into"));
    DefineOMRGroupLayoutBy_OptionButton =
        omrLayoutOptions(split, QStringLiteral("DefineOMRGroupLayoutBy_OptionButton"),
                         {QStringLiteral("Disabled"), QStringLiteral("Rows"), QStringLiteral("Columns")});
    layout->addWidget(split);

    auto* zoneLayout = new QGroupBox(QStringLiteral("Zone Layout"));
    auto* zoneForm = new QFormLayout(zoneLayout);
    GroupRows_TextBox = omrLayoutBox(QStringLiteral("GroupRows_TextBox"), QStringLiteral("1"), true);
    GroupColumns_TextBox = omrLayoutBox(QStringLiteral("GroupColumns_TextBox"), QStringLiteral("1"), true);
    zoneForm->addRow(QStringLiteral("Rows:"), GroupRows_TextBox);
    zoneForm->addRow(QStringLiteral("Columns:"), GroupColumns_TextBox);
    layout->addWidget(zoneLayout);

    auto* sizes = new QGroupBox(QStringLiteral("OMR Box Size"));
    auto* sizesLayout = new QVBoxLayout(sizes);
    auto* sizeChoice = new QGroupBox;
    sizeChoice->setFlat(true);
    OMRBoxSizes_OptionButton = omrLayoutOptions(
        sizeChoice, QStringLiteral("OMRBoxSizes_OptionButton"),
        {QStringLiteral("Set OMR Box Size"), QStringLiteral("Use Template Level OMR Box Size Defaults")});
    sizesLayout->addWidget(sizeChoice);
    auto* sizeForm = new QFormLayout;
    BoxHeight_TextBox = omrLayoutBox(QStringLiteral("BoxHeight_TextBox"), QStringLiteral("40"), true);
    BoxWidth_TextBox = omrLayoutBox(QStringLiteral("BoxWidth_TextBox"), QStringLiteral("40"), true);
    OMRDefaultBoxHeight_TextBox =
        omrLayoutBox(QStringLiteral("OMRDefaultBoxHeight_TextBox"), QStringLiteral("0"), true);
    OMRDefaultBoxWidth_TextBox =
        omrLayoutBox(QStringLiteral("OMRDefaultBoxWidth_TextBox"), QStringLiteral("0"), true);
    sizeForm->addRow(QStringLiteral("Height:"), BoxHeight_TextBox);
    sizeForm->addRow(QStringLiteral("Width:"), BoxWidth_TextBox);
    sizeForm->addRow(QStringLiteral("Template Height:"), OMRDefaultBoxHeight_TextBox);
    sizeForm->addRow(QStringLiteral("Template Width:"), OMRDefaultBoxWidth_TextBox);
    sizesLayout->addLayout(sizeForm);
    layout->addWidget(sizes);

    auto* values = new QGroupBox(QStringLiteral("OMR Box Default Value(s)"));
    auto* valuesForm = new QFormLayout(values);
    BoxHit_TextBox = omrLayoutBox(QStringLiteral("BoxHit_TextBox"), QStringLiteral("1"), false);
    BoxMiss_TextBox = omrLayoutBox(QStringLiteral("BoxMiss_TextBox"), QStringLiteral("0"), false);
    valuesForm->addRow(QStringLiteral("Hit:"), BoxHit_TextBox);
    valuesForm->addRow(QStringLiteral("Miss:"), BoxMiss_TextBox);
    layout->addWidget(values);
    // The "Define Zones By" frame is left out on purpose: disabling it too would leave no way back
    // from auto detection.
    m_manualFrames = {split, zoneLayout, sizes, values};

    auto* buttons = new QHBoxLayout;
    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    buttons->addStretch(1);
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);

    // These are checked before the signals are connected, so enableManual does not run yet; the
    // frames start enabled, which fits manual setup. The split choice stays unchecked until
    // ShowSettings finds a usable stored value.
    DefineOMRGroupZonesByType_OptionButton[0]->setChecked(true);
    OMRBoxSizes_OptionButton[0]->setChecked(true);
    // One switch toggles both buttons, so enableManual runs twice; it only reads the current
    // state, so the repeat changes nothing.
    for (QRadioButton* option : DefineOMRGroupZonesByType_OptionButton)
        connect(option, &QRadioButton::toggled, this, [this] { enableManual(); });
    // The cancelled flag is cleared only after a successful save. The position save is trapped
    // separately because it is a convenience that should not keep the dialog open.
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (SaveSettings()) {
            m_userCancelled = false;
            TrapQuietlyAndGoOn(
                [&] { FormControls_Code::SaveFormPosition(*this, kDefineOMRGroupZonesPositionKey); });
            accept();
        }
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        m_userCancelled = true;
        reject();
    });
}

void DefineOMRGroupZones_Form::enableManual()
{
    const bool manual = DefineOMRGroupZonesByType_OptionButton[0]->isChecked();
    for (QGroupBox* frame : m_manualFrames)
        frame->setEnabled(manual);
}

bool DefineOMRGroupZones_Form::AutoDetectGroups() const
{
    return DefineOMRGroupZonesByType_OptionButton[1]->isChecked();
}

bool DefineOMRGroupZones_Form::UseTemplateSizes() const
{
    return OMRBoxSizes_OptionButton[1]->isChecked();
}

// Text that is not a number reads as 0. SaveSettings turns a blank into 1 but leaves a typed 0
// alone, and ManualBoxLayout yields no cells for a count below 1.
int32_t DefineOMRGroupZones_Form::GroupRows() const
{
    return GroupRows_TextBox->text().toInt();
}

int32_t DefineOMRGroupZones_Form::GroupColumns() const
{
    return GroupColumns_TextBox->text().toInt();
}

void DefineOMRGroupZones_Form::ShowSettings()
{
    // Reset on every showing, because closing the window or pressing Esc does not go through the
    // Cancel button's handler and must still count as cancelled.
    m_userCancelled = true;
    TrapQuietlyAndGoOn(
        [&] { FormControls_Code::PositionFormFromSettings(*this, kDefineOMRGroupZonesPositionKey, false); });
    // If reading fails part way, the boxes not yet reached keep their previous text, which on a
    // first showing is the constructor's, such as 40 for height and width.
    TrapQuietlyAndGoOn([&] {
        UserSettings_Class& user = RequireUserSettings();
        // The zone mode is not a stored setting, so each showing starts at manual. The box size
        // choice is not reset and carries over while the same dialog object is reused.
        DefineOMRGroupZonesByType_OptionButton[0]->setChecked(true);
        // SaveSettings stores -1 when no split button is checked; the range test skips that and
        // other values outside 0 to 2, leaving the buttons as they were.
        const int32_t layoutBy = user.DefineOMRGroupLayoutBy();
        if (layoutBy >= 0 && layoutBy < DefineOMRGroupLayoutBy_OptionButton.size())
            DefineOMRGroupLayoutBy_OptionButton[layoutBy]->setChecked(true);
        GroupRows_TextBox->setText(QString::number(user.DefaultGroupRows()));
        GroupColumns_TextBox->setText(QString::number(user.DefaultGroupColumns()));
        BoxHeight_TextBox->setText(QString::number(user.DefaultOMR_BoxHeight()));
        BoxWidth_TextBox->setText(QString::number(user.DefaultOMR_BoxWidth()));
        BoxHit_TextBox->setText(user.DefaultOMR_BoxHitValue());
        BoxMiss_TextBox->setText(user.DefaultOMR_BoxMissValue());
        if (ZDX_Field_Class* defaults = omrLayoutFieldDefaults()) {
            OMRDefaultBoxHeight_TextBox->setText(QString::number(defaults->ZoneOMRAdjustedHeight()));
            OMRDefaultBoxWidth_TextBox->setText(QString::number(defaults->ZoneOMRAdjustedWidth()));
        }
    });
    // Called explicitly because setChecked emits no toggled signal when manual was already
    // checked.
    enableManual();
    ShowModal(*this);
}

bool DefineOMRGroupZones_Form::SaveSettings()
{
    // A text the settings file cannot hold is refused before anything is taken.
    if (SettingsBinding::RefuseUnstorableBox(this)) return false;
    // Drops any earlier error, so the reason shown at the end can only come from this save.
    Err::clear();
    // result records a refused template size, taken a failed store. Either makes the method return
    // false, but only the second brings the "not saved" message.
    bool result = true;
    bool taken = true;
    // Blank counts become 1, a single row or column. Blank sizes become 0, which the checks below
    // treat as not set.
    const auto fill = [](QLineEdit* box, const char* text) {
        if (box->text().trimmed().isEmpty()) box->setText(QLatin1String(text));
    };
    fill(GroupColumns_TextBox, "1");
    fill(GroupRows_TextBox, "1");
    fill(BoxHeight_TextBox, "0");
    fill(BoxWidth_TextBox, "0");
    fill(OMRDefaultBoxHeight_TextBox, "0");
    fill(OMRDefaultBoxWidth_TextBox, "0");
    // The template-level size is what a manual layout with the template defaults uses, so
    // it is checked and stored for that choice.
    if (!AutoDetectGroups() && UseTemplateSizes()) {
        if (OMRDefaultBoxHeight_TextBox->text().toInt() == 0 ||
            OMRDefaultBoxWidth_TextBox->text().toInt() == 0) {
            MsgBox(QStringLiteral(
                       "Template Default Values for OMR Adjusted Width and Height have not been set!"),
                   MsgBoxStyle::Critical);
            result = false;
        } else if (ZDX_Field_Class* defaults = omrLayoutFieldDefaults()) {
            // Without a current ZDX this branch is skipped and taken stays true, so the user
            // settings can still be saved.
            taken = Trap(kDefineOMRGroupZonesLogModule, QStringLiteral("SaveSettings"), [&] {
                defaults->setZoneOMRAdjustedHeight(OMRDefaultBoxHeight_TextBox->text().toInt());
                defaults->setZoneOMRAdjustedWidth(OMRDefaultBoxWidth_TextBox->text().toInt());
            });
        }
    }
    // Applies in every mode, since these sizes are stored whatever the choices are. A digit string
    // too long for an int also reads as 0 and is refused here.
    if ((BoxHeight_TextBox->text().toInt() == 0 || BoxWidth_TextBox->text().toInt() == 0)) {
        MsgBox(QStringLiteral("Box Width and Height have not been set!"), MsgBoxStyle::Critical);
        return false;
    }
    // The Trap call stands to the left of && so that it runs even when storing the template size
    // failed; with the operands swapped, a false taken would skip it.
    taken = Trap(kDefineOMRGroupZonesLogModule, QStringLiteral("SaveSettings"),
                 [&] {
                     UserSettings_Class& user = RequireUserSettings();
                     user.setDefaultGroupRows(GroupRows_TextBox->text().toInt());
                     user.setDefaultGroupColumns(GroupColumns_TextBox->text().toInt());
                     user.setDefaultOMR_BoxHeight(BoxHeight_TextBox->text().toInt());
                     user.setDefaultOMR_BoxWidth(BoxWidth_TextBox->text().toInt());
                     user.setDefaultOMR_BoxHitValue(BoxHit_TextBox->text());
                     user.setDefaultOMR_BoxMissValue(BoxMiss_TextBox->text());
                     // Stays -1 when no button is checked; otherwise 0 is disabled, 1 rows and 2
                     // columns, the numbering EffectiveSplit expects.
                     int32_t layoutBy = -1;
                     for (int i = 0; i < DefineOMRGroupLayoutBy_OptionButton.size(); ++i)
                         if (DefineOMRGroupLayoutBy_OptionButton[i]->isChecked()) layoutBy = i;
                     user.setDefineOMRGroupLayoutBy(layoutBy);
                 }) &&
            taken;
    if (!taken) {
        // The error may carry no description, so a general reason stands in for an empty one.
        const QString why = Err::current().description.trimmed();
        SettingsBinding::TellNotSaved(QStringLiteral("The OMR group layout"),
                                      why.isEmpty() ? QStringLiteral("a value could not be taken") : why);
        return false;
    }
    return result;
}
