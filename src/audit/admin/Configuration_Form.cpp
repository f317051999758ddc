/*
 * Lets the operator choose between blank and barcode separators and stores the choice in the
 * current job's and the user's settings. The constructor builds the controls, connects their
 * signals, describes each stored value as a binding and then loads the bindings through Form_Load,
 * so the handlers already run while values are loaded. The percentage lives in three controls kept
 * in step: the visible text box, the spin box beside it and a hidden box with the percentage times
 * 100, from which the job's value is saved. OK checks the input, writes the bindings, may reload
 * the work file and closes. Cancel writes nothing, and both ways out pass through done, which
 * enables the main window again.
 */
#include "audit/admin/Configuration_Form.h"

#include "audit/admin/BatchWindowHost.h"
#include "forms/DialogButtons.h"
#include "forms/Form_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/Form_Code_TextBoxes.h"
#include "forms/KeyFilter.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

namespace {
const QString kConfigurationModule = QStringLiteral("Configuration_Form");

// Returns the widget it was given, so that a control can be created, named and assigned in one
// expression.
template <typename Widget> Widget* configurationNamed(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Guard for loading: a binding that raises is logged and the next one is still loaded. The
// procedure name is captured by value because the guard is called after this function has
// returned.
SettingsBinding::Guard configurationStep(const QString& proc)
{
    return [proc](const std::function<void()>& step) { TrapAndGoOn(kConfigurationModule, proc, step); };
}

// A save's step (each choice is written to the settings file as it is set): one that raised
// is logged and the save goes on with the next, but the save then reports that not
// everything was stored.
SettingsBinding::Guard configurationSaveStep(const QString& proc, bool& allStored)
{
    // The flag is held by reference, so the guard must not outlive the caller's variable. It is
    // only ever set to false here, so a later step that succeeds cannot hide an earlier failure.
    return [proc, &allStored](const std::function<void()>& step) {
        if (!Trap(kConfigurationModule, proc, step)) allStored = false;
    };
}

// The value box holds the percentage times 100, which may carry decimals ("1250.5"): the
// job keeps its whole number.
QString wholeHundredths(const QString& text)
{
    double value = 0;
    // Text that is no number goes back unchanged. Otherwise halves go to the even neighbour:
    // "1250.5" gives "1250" and "1251.5" gives "1252".
    if (!Common_Functions::StoredNumberValue(text, &value)) return text;
    return QString::number(Common_Functions::RoundHalfEven(value));
}
} // namespace

Configuration_Form::Configuration_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(kConfigurationModule);
    setWindowTitle(QStringLiteral("Separator Page Configuration"));
    auto* layout = new QVBoxLayout(this);

    chkUseBlank =
        configurationNamed(new QCheckBox(QStringLiteral("Use blank separators"), this), "chkUseBlank");
    layout->addWidget(chkUseBlank);

    fraSeparator =
        configurationNamed(new QGroupBox(QStringLiteral("Separator Details:"), this), "fraSeparator");
    auto* details = new QGridLayout(fraSeparator);
    lblPct = configurationNamed(new QLabel(QStringLiteral("Percent white space for separator:")), "lblPct");
    txtPct = configurationNamed(new QLineEdit, "txtPct");
    txtPct->setMaxLength(10);
    lblPct->setBuddy(txtPct);
    spnUpDown = configurationNamed(new QSpinBox, "spnUpDown");
    // The spin box counts hundredths of a percent: 0 to 10000 is 0 to 100 percent, and one arrow
    // click moves it by 100, a whole percent.
    spnUpDown->setRange(0, 10000);
    spnUpDown->setSingleStep(100);
    // Only the arrows of the up-down control show: the percent box beside it holds the number.
    spnUpDown->setFixedWidth(spnUpDown->sizeHint().height());
    // This box is in no layout, so it gets its parent here; the label, percent box and spin box
    // get theirs when the group's layout takes them.
    txtPctValue = configurationNamed(new QLineEdit(fraSeparator), "txtPctValue");
    txtPctValue->hide();
    auto* pctRow = new QHBoxLayout;
    pctRow->setSpacing(0);
    pctRow->addWidget(txtPct);
    pctRow->addWidget(spnUpDown);
    details->addWidget(lblPct, 0, 0);
    details->addLayout(pctRow, 0, 1);
    ChkUseBlackSeparator =
        configurationNamed(new QCheckBox(QStringLiteral("Use Black Separator Page")), "ChkUseBlackSeparator");
    details->addWidget(ChkUseBlackSeparator, 1, 0, 1, 2);
    layout->addWidget(fraSeparator);

    chkUseBarcode =
        configurationNamed(new QCheckBox(QStringLiteral("Use barcode separators"), this), "chkUseBarcode");
    layout->addWidget(chkUseBarcode);
    auto* barcodeRow = new QHBoxLayout;
    lblBarcode = configurationNamed(new QLabel(QStringLiteral("Barcode text:"), this), "lblBarcode");
    txtBarcode = configurationNamed(new QLineEdit(this), "txtBarcode");
    lblBarcode->setBuddy(txtBarcode);
    barcodeRow->addWidget(lblBarcode);
    barcodeRow->addWidget(txtBarcode, 1);
    layout->addLayout(barcodeRow);

    chkRefresh =
        configurationNamed(new QCheckBox(QStringLiteral("Refresh displayed thumbnails"), this), "chkRefresh");
    layout->addWidget(chkRefresh);

    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("&OK"), QStringLiteral("cmdOK"));
    cmdOK = buttons.accept;
    cmdCancel = buttons.cancel;
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    layout->addLayout(buttons.row);

    InstallKeyFilter(txtPct, [](int32_t key, QLineEdit& box) {
        return Form_Code::FilterKeyDecimal(key, box.text(), true);
    });
    connect(txtPct, &QLineEdit::textChanged, this, &Configuration_Form::txtPct_Change);
    // An arrow click only writes the percent box. Its change signal then runs txtPct_Change, which
    // refreshes the hidden box.
    connect(spnUpDown, &QSpinBox::valueChanged, this,
            [this](int hundredths) { txtPct->setText(Form_Code::HundredthsAsPercentText(hundredths)); });
    connect(chkUseBlank, &QCheckBox::toggled, this, &Configuration_Form::chkUseBlank_Click);
    connect(chkUseBarcode, &QCheckBox::toggled, this, &Configuration_Form::chkUseBarcode_Click);
    connect(cmdOK, &QPushButton::clicked, this, &Configuration_Form::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    using namespace SettingsBinding;
    using J = JobSettings_Class;
    SettingsControlBinding pct =
        Number(txtPctValue, J::Key_SeperatorPageWhitePercent, QString(), wholeHundredths);
    // The binding's own load is replaced so that the visible box is filled: a stored 1250 shows as
    // 12.5 percent. The hidden box follows through txtPct_Change, which is why the signals must be
    // connected before Form_Load runs.
    pct.load = [this](SettingsObject& o) {
        const int32_t hundredths = o.value(J::Key_SeperatorPageWhitePercent).toInt();
        txtPct->setText(Form_Code::HundredthsAsPercentText(hundredths));
    };
    m_jobBindings << pct
                  // Always offered unchosen: the dialog opens with blank separators.
                  << Custom(
                         chkUseBarcode, [this](SettingsObject&) { chkUseBarcode->setChecked(false); },
                         [this](SettingsObject& o) {
                             // As loading always clears the box, OK with the separator kind
                             // untouched stores false, whatever was stored before.
                             o.setValue(J::Key_UseBarcodeAsFileName, QVariant(chkUseBarcode->isChecked()));
                         })
                  // Shown only: black separator pages follow from the percentage.
                  << Custom(
                         ChkUseBlackSeparator,
                         [this](SettingsObject& o) {
                             // The cast holds because this list is only loaded and saved with the
                             // current job.
                             ChkUseBlackSeparator->setChecked(
                                 static_cast<JobSettings_Class&>(o).UseBlackSeparator());
                         },
                         [](SettingsObject&) {});
    // The barcode text belongs to the user, not the job, so it is loaded and saved even when there
    // is no current job.
    m_userBindings << Text(txtBarcode, UserSettings_Class::Key_BarcodeText);

    Form_Load();
}

void Configuration_Form::Form_Load()
{
    const QString proc = QStringLiteral("Form_Load");
    TrapAndGoOn(kConfigurationModule, proc, [this] {
        if (QWidget* main = Form_Code::LoadedForm(QStringLiteral("Main_Form")))
            Form_Code::CentreFormOverForm(*this, *main);
    });
    VelmoraSettings_Class& root = RequireSettings();
    // Without a current job the percentage and the black separator box stay as they were built.
    if (JobSettings_Class* job = root.CurrentJob())
        SettingsBinding::LoadAll(m_jobBindings, *job, configurationStep(proc));
    SettingsBinding::LoadAll(m_userBindings, root.UserSettings(), configurationStep(proc));
    TrapAndGoOn(kConfigurationModule, proc, [this] {
        chkUseBlank->setChecked(true);
        // Called directly as well, because the check box signals only when its state really
        // changes.
        showSeparatorKind(false);
        chkRefresh->setChecked(true);
        BatchWindowHost* host = BatchWindows::Host();
        // A reload is offered only while a host exists and its document has mbProfile set. The box
        // stays checked even when disabled, so cmdOK_Click tests both states.
        chkRefresh->setEnabled(host && host->BatchDocument().mbProfile);
    });
}

void Configuration_Form::showSeparatorKind(bool barcode)
{
    txtPct->setEnabled(!barcode);
    spnUpDown->setEnabled(!barcode);
    txtBarcode->setEnabled(barcode);
}

void Configuration_Form::chkUseBlank_Click()
{
    // Setting the other box below raises its toggled signal at once; the flag makes that nested
    // call return here. Unchecking blank thus checks barcode, disables the percentage and enables
    // the barcode text, and one of the two kinds stays chosen.
    if (m_settingKind) return;
    const QScopedValueRollback setting(m_settingKind, true);
    const bool blank = chkUseBlank->isChecked();
    chkUseBarcode->setChecked(!blank);
    showSeparatorKind(!blank);
}

void Configuration_Form::chkUseBarcode_Click()
{
    // The mirror of chkUseBlank_Click, sharing its flag so that neither handler answers a change
    // made by the other.
    if (m_settingKind) return;
    const QScopedValueRollback setting(m_settingKind, true);
    const bool barcode = chkUseBarcode->isChecked();
    chkUseBlank->setChecked(!barcode);
    showSeparatorKind(barcode);
}

void Configuration_Form::txtPct_Change()
{
    Form_Code::CopyPercentToValue(*txtPct, *txtPctValue);
    // Without the blocker, a change of the spin box made by the check would come back through
    // valueChanged and rewrite the text the operator is still typing.
    const QSignalBlocker quiet(spnUpDown);
    Form_Code::CheckPercentageMatches(*txtPct, *spnUpDown);
}

void Configuration_Form::cmdOK_Click()
{
    const QString proc = QStringLiteral("cmdOK_Click");
    // Nothing is written while the percentage is no percentage from 0 to 100.
    if (chkUseBlank->isChecked() && !Form_Code::CheckValidPercentage(*txtPct, *spnUpDown)) return;
    // Nor while a box holds a text the settings file cannot hold: it is named, and every edit
    // stays on screen.
    if (SettingsBinding::RefuseUnstorableBox(this)) return;
    VelmoraSettings_Class& root = RequireSettings();
    bool allStored = true;
    Err::clear(); // the reason told is this save's, never an earlier error's
    {
        // The choices are written to the settings file as they are set.
        const AutoModeScope rootSaving(root, false, true);
        // Optional because there may be no job, and declared outside the if so that the job's
        // scope lasts until the user's settings are saved too.
        std::optional<AutoModeScope<SettingsObject>> jobSaving;
        JobSettings_Class* job = root.CurrentJob();
        if (job) {
            jobSaving.emplace(*job, false, true);
            SettingsBinding::SaveAll(m_jobBindings, *job, configurationSaveStep(proc, allStored));
        }
        const AutoModeScope<SettingsObject> userSaving(root.UserSettings(), false, true);
        SettingsBinding::SaveAll(m_userBindings, root.UserSettings(), configurationSaveStep(proc, allStored));
    }
    if (!allStored) {
        // Copied before the message is shown, so that nothing done there can replace the error.
        // The dialog then stays open for another try, while the steps that succeeded remain
        // written.
        const QString reason = Err::current().description;
        SettingsBinding::TellNotSaved(windowTitle(),
                                      reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason);
        return;
    }
    TrapAndGoOn(kConfigurationModule, proc, [this] {
        BatchWindowHost* host = BatchWindows::Host();
        // This return leaves only the lambda, so the dialog is still accepted. A failed reload
        // does not keep it open either, as the settings are already stored by then.
        if (!host || !chkRefresh->isChecked() || !chkRefresh->isEnabled()) return;
        // The work file is loaded again, so that its thumbnails show the new separators.
        host->SetMainWindowEnabled(true);
        CurrentDocumentState& doc = host->BatchDocument();
        doc.mbProfile = true;
        host->LoadBatchImage(RequireUserSettings().TempFilePath(0), doc.mcBatchName);
    });
    accept();
}

void Configuration_Form::done(int result)
{
    // Trapped so that an error while enabling the main window cannot keep the dialog from closing.
    TrapAndGoOn(kConfigurationModule, QStringLiteral("Form_Unload"), [] {
        if (BatchWindowHost* host = BatchWindows::Host()) host->SetMainWindowEnabled(true);
    });
    QDialog::done(result);
}
