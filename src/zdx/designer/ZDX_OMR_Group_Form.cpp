/*
 * Holds the dialogs for OMR groups: one group's settings, the defaults for new groups, and the
 * prompt for what happens after a group or field is drawn. They fetch the current ZDX through
 * groupFormZdx when loading and again when saving, and leave the settings alone if there is none.
 * SetupForm fills the group dialog and has to run before its ShowDialog; the other two load
 * themselves in ShowDialog. Typed values reach the ZDX on Save or Next, while Rename Fields and a
 * clicked field-prompt option take effect at once.
 */
#include "zdx/designer/ZDX_OMR_Group_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "zdx/designer/ZDX_Form.h"

#include <QButtonGroup>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Null when no settings are loaded or no ZDX is current; the callers test for it before they read
// or write a setting.
ZDX_Class* groupFormZdx()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->CurrentZDX() : nullptr;
}

QLineEdit* groupFormBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    return box;
}

QPushButton* groupFormButton(const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// An empty valid-hits box becomes "1"; false (focus on the box) for a list that is not
// whole numbers and ranges joined by ",".
[[nodiscard]] bool checkValidHits(QLineEdit* box, const QString& warning)
{
    // The box is filled before the test, so the text that is tested is also the one the caller
    // later reads from the box and stores.
    if (box->text().trimmed().isEmpty()) box->setText(QStringLiteral("1"));
    if (Common_Functions::IsValidNumberList(box->text())) return true;
    MsgBox(warning, MsgBoxStyle::Exclamation, QStringLiteral("Invalid Range"));
    box->setFocus();
    return false;
}
} // namespace

// ---- ZDX_OMR_Group_Form ----------------------------------------------------------------

ZDX_OMR_Group_Form::ZDX_OMR_Group_Form(ZDX_Form* admin, QWidget* parent) : QDialog(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("ZDX_OMR_Group_Form"));
    setWindowTitle(QStringLiteral("Group Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    GroupName_TextBox = groupFormBox(QStringLiteral("GroupName_TextBox"));
    ValidHits_TextBox = groupFormBox(QStringLiteral("ValidHits_TextBox"));
    form->addRow(QStringLiteral("Name:"), GroupName_TextBox);
    form->addRow(QStringLiteral("Valid Hits:"), ValidHits_TextBox);
    layout->addLayout(form);
    auto* members = new QGroupBox(QStringLiteral("Group Members"));
    auto* membersLayout = new QVBoxLayout(members);
    GroupMembers_ListBox = new QListWidget;
    GroupMembers_ListBox->setObjectName(QStringLiteral("GroupMembers_ListBox"));
    GroupMembers_ListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    membersLayout->addWidget(GroupMembers_ListBox);
    auto* rename = new QHBoxLayout;
    StartAt_TextBox = groupFormBox(QStringLiteral("StartAt_TextBox"));
    StartAt_TextBox->setText(QStringLiteral("1"));
    RenameFields_Button =
        groupFormButton(QStringLiteral("&Rename Fields"), QStringLiteral("RenameFields_Button"));
    rename->addWidget(new QLabel(QStringLiteral("Start At #:")));
    rename->addWidget(StartAt_TextBox);
    rename->addWidget(RenameFields_Button);
    membersLayout->addLayout(rename);
    layout->addWidget(members);
    auto* buttons = new QHBoxLayout;
    Save_Button = groupFormButton(QStringLiteral("&Save"), QStringLiteral("Save_Button"));
    Cancel_Button = groupFormButton(QStringLiteral("&Cancel"), QStringLiteral("Cancel_Button"));
    buttons->addStretch(1);
    buttons->addWidget(Save_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);

    connect(Save_Button, &QPushButton::clicked, this, [this] { Save_Button_Click(); });
    connect(RenameFields_Button, &QPushButton::clicked, this, [this] { RenameFields_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
        reject();
    });
}

// A new group is just an index at this point: the controls get defaults, and the collection is not
// touched until Save. Rows follow the order of the fields collection, and saving and renaming rely
// on row i being field i.
void ZDX_OMR_Group_Form::SetupForm(int32_t group)
{
    m_group = group;
    // Stays true until Save gets past its checks, so closing the window any other way counts as a
    // cancel.
    m_userCancelled = true;
    ZDX_Class* z = groupFormZdx();
    if (!z) return;
    GroupMembers_ListBox->clear();
    // Index() counts from 0 and the label from 1: field 0 named Total shows as 1. Total.
    for (const auto& field : z->Fields())
        GroupMembers_ListBox->addItem(QStringLiteral("%1. %2").arg(field->Index() + 1).arg(field->name()));
    if (group < z->OMRGroups().Count()) {
        const auto g = z->OMRGroups().item_index(group);
        GroupName_TextBox->setText(g->GroupName());
        // Members are field numbers counted from 1, hence the minus 1 for the row. Numbers with no
        // row are passed over: with 3 fields, member 3 selects row 2 and member 4 selects nothing,
        // and the next Save drops member 4 because the list is rebuilt from the selection.
        for (const int32_t member : g->Members())
            if (member >= 1 && member <= GroupMembers_ListBox->count())
                GroupMembers_ListBox->item(member - 1)->setSelected(true);
        ValidHits_TextBox->setText(g->ValidHits());
    } else {
        // The index counts from 0 and the name from 1: with a default name of Group, index 2 gives
        // Group3.
        GroupName_TextBox->setText(z->OMRGroupDefaultName() + QString::number(group + 1));
        ValidHits_TextBox->setText(z->OMRGroupValidHits());
    }
}

void ZDX_OMR_Group_Form::ShowDialog()
{
    TrapQuietlyAndGoOn([&] { FormControls_Code::PositionFormFromSettings(*this, objectName(), false); });
    ShowModal(*this);
}

void ZDX_OMR_Group_Form::Save_Button_Click()
{
    // Taken before checkValidHits, which may change the box, and used for the warning alone. An
    // empty box counts as 1 here just as it does there.
    const QString text =
        ValidHits_TextBox->text().trimmed().isEmpty() ? QStringLiteral("1") : ValidHits_TextBox->text();
    if (!checkValidHits(ValidHits_TextBox,
                        QStringLiteral("\"") + text +
                            QStringLiteral("\" is not a valid range.  (Example ranges include "
                                           "\"0-2\" or \"0,1,3-4\")")))
        return;
    ZDX_Class* z = groupFormZdx();
    if (!z) return;
    // A text the settings file cannot hold is refused before anything is taken.
    if (SettingsBinding::RefuseUnstorableBox(this)) return;
    ZDX_OMRGroup_Collection& groups = z->OMRGroups();
    if (m_group >= groups.Count()) {
        Err::clear();
        // A failure reported by AddNew is not enough to stop; the count decides. If it was 2 and
        // is now 3, the group exists and the save goes on; if it is still 2, there is nothing to
        // fill in.
        const int32_t before = groups.Count();
        // A group that was made but whose count could not be written yet is stored with the
        // ZDX by OK, whose save is checked; a group not made at all stops here.
        if (!groups.AddNew(before, -1) && groups.Count() == before) {
            const QString why = Err::current().description.trimmed();
            SettingsBinding::TellNotSaved(QStringLiteral("The new OMR group"),
                                          why.isEmpty() ? QStringLiteral("it could not be made") : why);
            return;
        }
        // The new group is the last one. Keeping its index makes a further Save in this window
        // edit that group instead of adding another.
        m_group = groups.Count() - 1;
    }
    m_userCancelled = false;
    const auto g = groups.item_index(m_group);
    if (!g) return;
    g->setGroupName(GroupName_TextBox->text());
    g->setValidHits(ValidHits_TextBox->text());
    // Rebuilt in full from the selection, as numbers counted from 1: rows 0 and 2 selected give
    // members 1 and 3.
    QList<int32_t> members;
    for (int i = 0; i < GroupMembers_ListBox->count(); ++i)
        if (GroupMembers_ListBox->item(i)->isSelected()) members.append(i + 1);
    g->setMembers(members);
    TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
    accept();
}

// Renames in three places, the list entry, the field and the admin window's grid, so that they
// show the same name. The fields are changed directly, and Cancel does not restore the old names.
void ZDX_OMR_Group_Form::RenameFields_Button_Click()
{
    if (StartAt_TextBox->text().trimmed().isEmpty()) StartAt_TextBox->setText(QStringLiteral("1"));
    int32_t k = StartAt_TextBox->text().trimmed().toInt();
    ZDX_Class* z = groupFormZdx();
    if (!z) return;
    // Each selected entry, top to bottom, names its field k, k + 1, ...
    for (int i = 0; i < GroupMembers_ListBox->count(); ++i) {
        QListWidgetItem* item = GroupMembers_ListBox->item(i);
        if (!item->isSelected()) continue;
        const QString name = QString::number(k);
        // The leading number stays the field's position and the new name follows it. Starting at 5
        // with rows 1 and 3 selected, the entries become 2. 5 and 4. 6.
        item->setText(QStringLiteral("%1. %2").arg(i + 1).arg(name));
        if (const auto field = z->Fields().item_index(i)) field->setName(name);
        // The grid belongs to another window and may be absent, shorter than this list or without
        // an item in column 1; in those cases just the grid update is skipped.
        if (m_admin && m_admin->Zone_Grid && i < m_admin->Zone_Grid->rowCount())
            if (QTableWidgetItem* cell = m_admin->Zone_Grid->item(i, 1)) cell->setText(name);
        // Reached for selected entries only, since the continue above skips the others, so the new
        // names run on without gaps.
        ++k;
    }
}

// ---- ZDX_GroupDefaults_Form ------------------------------------------------------------

ZDX_GroupDefaults_Form::ZDX_GroupDefaults_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZDX_GroupDefaults_Form"));
    setWindowTitle(QStringLiteral("Group Default Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    GroupName_TextBox = groupFormBox(QStringLiteral("GroupName_TextBox"));
    ValidHits_TextBox = groupFormBox(QStringLiteral("ValidHits_TextBox"));
    form->addRow(QStringLiteral("Name:"), GroupName_TextBox);
    form->addRow(QStringLiteral("Valid Hits:"), ValidHits_TextBox);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    Save_Button = groupFormButton(QStringLiteral("&Save"), QStringLiteral("Save_Button"));
    Cancel_Button = groupFormButton(QStringLiteral("&Cancel"), QStringLiteral("Cancel_Button"));
    buttons->addStretch(1);
    buttons->addWidget(Save_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);
    connect(Save_Button, &QPushButton::clicked, this, [this] { Save_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
        reject();
    });
}

// Reads the ZDX's values at each showing, so edits left in the boxes by a cancelled one do not
// return.
void ZDX_GroupDefaults_Form::ShowDialog()
{
    m_userCancelled = true;
    ScreenPointer::set(ScreenPointer::Default);
    TrapQuietlyAndGoOn([&] { FormControls_Code::PositionFormFromSettings(*this, objectName(), false); });
    if (ZDX_Class* z = groupFormZdx()) {
        GroupName_TextBox->setText(z->OMRGroupDefaultName());
        ValidHits_TextBox->setText(z->OMRGroupValidHits());
    }
    ShowModal(*this);
}

void ZDX_GroupDefaults_Form::Save_Button_Click()
{
    const QString text =
        ValidHits_TextBox->text().trimmed().isEmpty() ? QStringLiteral("1") : ValidHits_TextBox->text();
    if (!checkValidHits(
            ValidHits_TextBox,
            QStringLiteral("\"") + text +
                QStringLiteral("\" is not a valid range.  Example ranges include \"0-2\" or \"0,1,3-4")))
        return;
    m_userCancelled = false;
    if (ZDX_Class* z = groupFormZdx()) {
        // Both values reach the settings file at once.
        AutoModeScope<ZDX_Class> autoSave(*z, false, true);
        z->setOMRGroupDefaultName(GroupName_TextBox->text());
        z->setOMRGroupValidHits(ValidHits_TextBox->text());
    }
    TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
    accept();
}

// ---- ZDX_CreationPrompt_Form -----------------------------------------------------------

ZDX_CreationPrompt_Form::ZDX_CreationPrompt_Form(Kind kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    const bool group = kind == Kind::Group;
    setObjectName(group ? QStringLiteral("ZDX_GroupPrompt_Form") : QStringLiteral("ZDX_Zone_Prompt_Form"));
    setWindowTitle(group ? QStringLiteral("Group Creation Prompt Options")
                         : QStringLiteral("Field Creation Prompt Options"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(group ? QStringLiteral("Field Groups") : QStringLiteral("Template Fields"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* buttons = new QButtonGroup(this);
    struct Option
    {
        const char* caption;
        const char* tip;
    };
    // The position in the list is the number stored as the mode, so the two kinds differ: Silent
    // is 1 for groups and 2 for fields. Inserting or reordering entries would change what stored
    // modes mean.
    const QList<Option> options =
        group ? QList<Option>{{"Advanced", "Displays the ZDX Rules form for each zone created"},
                              {"Silent", "Does not prompt for zone options when zone is created"}}
              : QList<Option>{{"Advanced", "Displays the ZDX Rules form for each zone created"},
                              {"Basic", "Displays the zone naming form for each zone created"},
                              {"Silent", "Does not prompt for zone options when zone is created"}};
    const QString stem =
        group ? QStringLiteral("Group_Creation_Mode_Option_") : QStringLiteral("Zone_Creation_Mode_Option_");
    for (int i = 0; i < options.size(); ++i) {
        auto* option = new QRadioButton(QLatin1String(options[i].caption));
        option->setObjectName(stem + QString::number(i));
        option->setToolTip(QLatin1String(options[i].tip));
        buttons->addButton(option, i);
        frameLayout->addWidget(option);
        Creation_Mode_Option << option;
        // clicked comes from the user and not from setChecked, so checking the stored mode in
        // ShowDialog does not write it back. i is captured by value because the loop variable is
        // gone when the click arrives.
        if (!group) connect(option, &QRadioButton::clicked, this, [this, i] { store(i); });
    }
    layout->addWidget(frame);
    Next_Button = groupFormButton(QStringLiteral("&Next"), QStringLiteral("Next_Button"));
    QFont bold = Next_Button->font();
    bold.setBold(true);
    Next_Button->setFont(bold);
    layout->addWidget(Next_Button, 0, Qt::AlignRight);
    connect(Next_Button, &QPushButton::clicked, this, [this] { Next_Button_Click(); });
}

// One writer for both kinds: m_kind picks the setting, and the number goes through as given,
// including the -1 that chosen returns when no button is checked.
void ZDX_CreationPrompt_Form::store(int32_t mode)
{
    ZDX_Class* z = groupFormZdx();
    if (!z) return;
    if (m_kind == Kind::Group)
        z->setGroupCreationMode(mode);
    else
        z->setZoneCreationMode(mode);
}

int32_t ZDX_CreationPrompt_Form::chosen() const
{
    for (int i = 0; i < Creation_Mode_Option.size(); ++i)
        if (Creation_Mode_Option[i]->isChecked()) return i;
    return -1;
}

void ZDX_CreationPrompt_Form::ShowDialog()
{
    TrapQuietlyAndGoOn([&] { FormControls_Code::PositionFormFromSettings(*this, objectName(), false); });
    if (ZDX_Class* z = groupFormZdx()) {
        const int32_t mode = m_kind == Kind::Group ? z->GroupCreationMode() : z->ZoneCreationMode();
        // A stored mode without a button, such as 2 for the group prompt with its two options,
        // checks nothing.
        if (mode >= 0 && mode < Creation_Mode_Option.size()) Creation_Mode_Option[mode]->setChecked(true);
    }
    ShowModal(*this);
}

// Also the way out for Escape, because reject is overridden to call it. It has to finish with
// accept: calling reject from here would come straight back and never end.
void ZDX_CreationPrompt_Form::Next_Button_Click()
{
    store(chosen());
    TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
    accept();
}
