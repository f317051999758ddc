#include "audit/admin/RefreshRate_Form.h"

#include "audit/admin/Processing_Form.h"
#include "forms/DialogButtons.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/KeyFilter.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kRefreshRateModule = QStringLiteral("RefreshRate_Form");
// The box takes three digits; the up-down control steps it within them.
constexpr int kMostMinutes = 999;
} // namespace

RefreshRate_Form::RefreshRate_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(kRefreshRateModule);
    setWindowTitle(QStringLiteral("Grid Refresh Rate"));
    auto* layout = new QVBoxLayout(this);

    auto* row = new QHBoxLayout;
    Minutes_Label = new QLabel(QStringLiteral("Minutes:"), this);
    Minutes_Label->setObjectName(QStringLiteral("Minutes_Label"));
    Minutes_TextBox = new QLineEdit(this);
    Minutes_TextBox->setObjectName(QStringLiteral("Minutes_TextBox"));
    Minutes_TextBox->setMaxLength(3);
    Minutes_Label->setBuddy(Minutes_TextBox);
    Minutes_UpDown = new QSpinBox(this);
    Minutes_UpDown->setObjectName(QStringLiteral("Minutes_UpDown"));
    Minutes_UpDown->setRange(0, kMostMinutes);
    // Only the arrows of the up-down control show: the box beside it holds the number.
    Minutes_UpDown->setFixedWidth(Minutes_UpDown->sizeHint().height());
    row->addWidget(Minutes_Label);
    row->addWidget(Minutes_TextBox);
    row->addWidget(Minutes_UpDown);
    row->addStretch();
    layout->addLayout(row);

    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Save"), QStringLiteral("Save_Button"));
    Save_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    Save_Button->setToolTip(QStringLiteral("Accept changes, close this screen"));
    Cancel_Button->setToolTip(QStringLiteral("Ignore changes, close this screen"));
    Save_Button->setDefault(true);
    Save_Button->setEnabled(false);
    layout->addLayout(buttons.row);

    InstallKeyFilter(Minutes_TextBox,
                     [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, true); });
    connect(Minutes_TextBox, &QLineEdit::textChanged, this, &RefreshRate_Form::Minutes_TextBox_Change);
    connect(Minutes_UpDown, &QSpinBox::valueChanged, this,
            [this](int minutes) { Minutes_TextBox->setText(QString::number(minutes)); });
    connect(Save_Button, &QPushButton::clicked, this, &RefreshRate_Form::Save_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);

    m_bindings << SettingsBinding::Number(Minutes_TextBox, UserSettings_Class::Key_RefreshRate, QString());
    TrapAndGoOn(kRefreshRateModule, QStringLiteral("Form_Load"), [this] {
        SettingsBinding::LoadAll(m_bindings, RequireUserSettings());
        Minutes_TextBox_Change();
    });
}

void RefreshRate_Form::Minutes_TextBox_Change()
{
    const QString text = Minutes_TextBox->text();
    if (!Common_Functions::IsWholeNumber(text)) {
        Save_Button->setEnabled(false);
        return;
    }
    int32_t minutes = 0;
    // IsWholeNumber said it is one: the value is read.
    DropResult(Common_Functions::WholeNumberValue(text, &minutes), "the text was just found a whole number");
    if (minutes < 0) {
        // The change this makes comes back here and enables Save.
        Minutes_TextBox->setText(QStringLiteral("0"));
        return;
    }
    Save_Button->setEnabled(true);
    if (minutes <= kMostMinutes && Minutes_UpDown->value() != minutes) {
        const QSignalBlocker quiet(Minutes_UpDown);
        Minutes_UpDown->setValue(minutes);
    }
}

void RefreshRate_Form::Save_Button_Click()
{
    // A box that holds no whole number cannot be saved (the button is off meanwhile).
    if (!Save_Button->isEnabled()) return;
    const QString proc = QStringLiteral("Save_Button_Click");
    Err::clear(); // the reason told is this save's, never an earlier error's
    bool saved = false;
    const bool ran = Trap(kRefreshRateModule, proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        SettingsBinding::SaveAll(m_bindings, user);
        saved = user.Save();
        // The batch list counts down from the new rate at once.
        if (Processing_Form* list = Processing_Form::instance())
            list->mnMinutesToRefresh = static_cast<int16_t>(user.RefreshRate());
    });
    // A rate the settings file did not take keeps the window open with it.
    if (!ran || !saved) {
        const QString reason = Err::current().description;
        SettingsBinding::TellNotSaved(QStringLiteral("The grid refresh rate"),
                                      reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason);
        return;
    }
    accept();
}
