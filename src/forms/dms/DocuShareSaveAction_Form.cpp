#include "forms/dms/DocuShareSaveAction_Form.h"

#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kSaveActionModule = QStringLiteral("DocuShareSaveAction_Form");
const QString kSaveActionPositionKey = QStringLiteral("DocuShareBrowse");

const char* const kSaveActionCaptions[DocuShareSaveAction_Form::kActions] = {
    "Create new file in an existing collection",
    "Create new version by prepending to an existing version",
    "Create new version by appending to an existing version",
    "Create a new collection, then create new file in that collection",
    "Create new version by replacing an existing version",
};

} // namespace

DocuShareSaveAction_Form::DocuShareSaveAction_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DocuShareSaveAction_Form"));
    setWindowTitle(QStringLiteral("Save To DocuShare"));
    lblChoose = new QLabel(QStringLiteral("Choose 1 of the following DocuShare options:"), this);
    lblChoose->setObjectName(QStringLiteral("lblChoose"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblChoose);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < kActions; ++i) {
        auto* option = new QRadioButton(QLatin1String(kSaveActionCaptions[i]), this);
        option->setObjectName(QStringLiteral("SaveAction_OptionButton_") + QString::number(i));
        group->addButton(option, i);
        layout->addWidget(option);
        SaveAction_OptionButton.append(option);
    }
    Next_Button = new QPushButton(QStringLiteral("&Next"), this);
    Next_Button->setObjectName(QStringLiteral("Next_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Cancel_Button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Next_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);
    connect(Next_Button, &QPushButton::clicked, this, &DocuShareSaveAction_Form::Next_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &DocuShareSaveAction_Form::Cancel_Button_Click);
}

DocuShareSaveAction_Form::~DocuShareSaveAction_Form() = default;

int32_t DocuShareSaveAction_Form::ShowDialog(int32_t fieldIndex)
{
    QList<bool> allowed(kActions, false);
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    if (zdx && fieldIndex >= 0 && fieldIndex < zdx->Fields().Count()) {
        const auto field = zdx->Fields().item_index(fieldIndex);
        allowed = {field->BrowseDocushareFolder(), field->PrependDocushareFile(),
                   field->AppendDocushareFile(), field->CreateDocushareFolder(),
                   field->ReplaceDocushareFile()};
    }
    return ShowDialogFor(allowed);
}

int32_t DocuShareSaveAction_Form::ShowDialogFor(const QList<bool>& allowed)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job) return -1;
    for (int i = 0; i < kActions; ++i) {
        QRadioButton* option = SaveAction_OptionButton[i];
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        option->setEnabled(allowed.value(i));
    }
    int32_t stored = job->LastDocuShareBrowseAction();
    // A stored action the field does not allow is forgotten.
    if (stored >= 0 && (stored >= kActions || !allowed.value(stored))) {
        stored = -1;
        job->setLastDocuShareBrowseAction(-1);
    }
    int32_t preselect = stored;
    for (int i = 0; preselect < 0 && i < kActions; ++i)
        if (allowed.value(i)) preselect = i;
    if (preselect >= 0) SaveAction_OptionButton[preselect]->setChecked(true);

    m_answered = false;
    FormControls_Code::PositionFormFromSettings(*this, kSaveActionPositionKey, false);
    ShowModal(*this);
    // However the window went away without Next or Cancel, it was not a choice.
    if (!m_answered) storeAction(-1);
    TrapQuietlyAndGoOn([this] { FormControls_Code::SaveFormPosition(*this, kSaveActionPositionKey); });
    return job->LastDocuShareBrowseAction();
}

void DocuShareSaveAction_Form::storeAction(int32_t action)
{
    m_answered = true;
    if (JobSettings_Class* job = RequireSettings().CurrentJob()) job->setLastDocuShareBrowseAction(action);
}

void DocuShareSaveAction_Form::Next_Button_Click()
{
    int32_t chosen = -1;
    for (int i = 0; i < kActions; ++i)
        if (SaveAction_OptionButton[i]->isChecked() && SaveAction_OptionButton[i]->isEnabled()) chosen = i;
    if (chosen >= 0)
        storeAction(chosen);
    else
        m_answered = true; // closes without storing
    if (isVisible()) accept();
}

void DocuShareSaveAction_Form::Cancel_Button_Click()
{
    storeAction(-1);
    if (isVisible()) QDialog::reject();
}

void DocuShareSaveAction_Form::reject()
{
    Cancel_Button_Click();
}
