/*
 * Shows one frame per module with three ways to protect it, and changes the admin password or a
 * module's own. The radio buttons alone hold the protection choices until OK, which reads them
 * all, applies them to the user settings together and saves. A new password takes a shorter path:
 * it goes to the user settings as soon as Password_Form returns it, and Cancel here does not take
 * it back. The lists of module controls share one index, the module's number.
 */
#include "forms/PasswordsConfig_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Password_Form.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/UserSettings_Class.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kPasswordsConfigModule = QStringLiteral("PasswordsConfig_Form");
using ModulePasswords::Protection;
} // namespace

// Keeps a reference to user, which must therefore outlive the window.
PasswordsConfig_Form::PasswordsConfig_Form(UserSettings_Class& user, QWidget* parent)
    : QDialog(parent), m_user(user)
{
    setObjectName(kPasswordsConfigModule);
    setWindowTitle(QStringLiteral("Password Configuration"));
    auto* layout = new QVBoxLayout(this);

    fraAdmin = new QGroupBox(QStringLiteral("Admin Password"), this);
    fraAdmin->setObjectName(QStringLiteral("fraAdmin"));
    auto* adminRow = new QHBoxLayout(fraAdmin);
    adminRow->addStretch();
    cmdAdminChange = new QPushButton(QStringLiteral("Change..."), fraAdmin);
    cmdAdminChange->setObjectName(QStringLiteral("cmdAdminChange"));
    adminRow->addWidget(cmdAdminChange);
    // -1 stands for the admin password; the module numbers start at 0.
    connect(cmdAdminChange, &QPushButton::clicked, this, [this] { changePassword(-1); });
    layout->addWidget(fraAdmin);

    const auto& modules = ModulePasswords::Modules();
    // The lists are filled in the order of Modules(), while showProtections indexes them by the
    // entry's module value. Position and value must agree: the entry at position 2 has to be the
    // module numbered 2.
    for (int i = 0; i < ModulePasswords::ModuleCount; ++i) {
        const QString n = QString::number(i);
        auto* frame = new QGroupBox(QString::fromLatin1(modules[static_cast<size_t>(i)].frameName), this);
        frame->setObjectName(QStringLiteral("fraModule_") + n);
        auto* row = new QHBoxLayout(frame);
        auto* none = new QRadioButton(QStringLiteral("None"), frame);
        none->setObjectName(QStringLiteral("optNone_") + n);
        auto* useAdmin = new QRadioButton(QStringLiteral("Use Admin"), frame);
        useAdmin->setObjectName(QStringLiteral("optUseAdmin_") + n);
        auto* separate = new QRadioButton(QStringLiteral("Separate Password"), frame);
        separate->setObjectName(QStringLiteral("optSeparate_") + n);
        auto* change = new QPushButton(QStringLiteral("Change..."), frame);
        change->setObjectName(QStringLiteral("cmdChange_") + n);
        row->addWidget(none);
        row->addWidget(useAdmin);
        row->addWidget(separate);
        row->addStretch();
        row->addWidget(change);
        // The three buttons have the frame as parent, so Qt keeps them exclusive within their own
        // module. clicked comes from the operator's click and not from setChecked, which is why
        // showProtections refreshes the Change buttons itself.
        for (QRadioButton* option : {none, useAdmin, separate})
            connect(option, &QRadioButton::clicked, this, &PasswordsConfig_Form::enableChangeButtons);
        // i is captured by value, because the loop variable is gone by the time of the click.
        connect(change, &QPushButton::clicked, this, [this, i] { changePassword(i); });
        fraModule << frame;
        optNone << none;
        optUseAdmin << useAdmin;
        optSeparate << separate;
        cmdChange << change;
        layout->addWidget(frame);
    }

    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Ok"), QStringLiteral("Ok_Button"));
    Ok_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    connect(Ok_Button, &QPushButton::clicked, this, &PasswordsConfig_Form::Ok_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons.row);

    // Comes after the loop because showProtections indexes the lists filled there.
    TrapAndGoOn(kPasswordsConfigModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, kPasswordsConfigModule, false);
        showProtections();
    });
}

void PasswordsConfig_Form::done(int result)
{
    TrapAndGoOn(kPasswordsConfigModule, QStringLiteral("Form_Unload"),
                [this] { FormControls_Code::SaveFormPosition(*this, kPasswordsConfigModule); });
    QDialog::done(result);
}

void PasswordsConfig_Form::showProtections()
{
    for (const auto& entry : ModulePasswords::Modules()) {
        const int i = static_cast<int>(entry.module);
        switch (ModulePasswords::ProtectionOf(m_user, entry.module)) {
        case Protection::UseAdmin:
            optUseAdmin[i]->setChecked(true);
            break;
        case Protection::SeparatePassword:
            optSeparate[i]->setChecked(true);
            break;
        case Protection::None:
            optNone[i]->setChecked(true);
            break;
        }
    }
    enableChangeButtons();
}

void PasswordsConfig_Form::enableChangeButtons()
{
    // Follows the choice on the screen, not the saved one, so a separate password can be typed
    // before OK stores the protection.
    for (int i = 0; i < ModulePasswords::ModuleCount; ++i) cmdChange[i]->setEnabled(optSeparate[i]->isChecked());
}

// None is the fallback, so it is also the answer when no button of the frame is checked.
Protection PasswordsConfig_Form::chosen(int module) const
{
    if (optUseAdmin[module]->isChecked()) return Protection::UseAdmin;
    if (optSeparate[module]->isChecked()) return Protection::SeparatePassword;
    return Protection::None;
}

void PasswordsConfig_Form::changePassword(int module)
{
    const QString proc = module < 0 ? QStringLiteral("cmdAdminChange_Click") : QStringLiteral("cmdChange_Click");
    // Drops an older error, so the description shown on failure belongs to this change.
    Err::clear();
    // A password the settings could not take is said, never passed over as changed.
    if (!Trap(kPasswordsConfigModule, proc, [&] {
        const QString userName =
            module < 0 ? QString::fromLatin1(ModulePasswords::AdminUserName)
                       : QString::fromLatin1(ModulePasswords::Modules()[static_cast<size_t>(module)].userName);
        // Serves one change and lives to the end of the lambda, which keeps the NewPassword()
        // reference valid for the calls below.
        Password_Form form(this);
        // A blank current password: the operator is not asked for it again.
        if (!form.ChangePassword(userName, QString(), QStringLiteral("Enter Current Password"),
                                 QStringLiteral("Enter New Password")))
            return;
        // Reached only with an accepted password. A cancelled change has already left the lambda
        // without an error, so no message follows it.
        if (module < 0)
            m_user.setAdminPassword(form.NewPassword());
        else
            ModulePasswords::setPassword(m_user, static_cast<ModulePasswords::Module>(module), form.NewPassword());
    }))
        SettingsBinding::TellNotSaved(QStringLiteral("The new password"), Err::current().description);
}

void PasswordsConfig_Form::Ok_Button_Click()
{
    Err::clear();
    // The false passed here is the result when the body fails with an error, so that case and a
    // Save that returns false are handled alike below.
    const bool saved = TrapOr(kPasswordsConfigModule, QStringLiteral("Ok_Button_Click"), false, [this] {
        std::array<Protection, ModulePasswords::ModuleCount> choices{};
        for (int i = 0; i < ModulePasswords::ModuleCount; ++i) choices[static_cast<size_t>(i)] = chosen(i);
        // Must come before Save, which would otherwise store the settings without the new choices.
        ModulePasswords::ApplyProtections(m_user, choices);
        return m_user.Save();
    });
    // Not stored: the window stays open with the choices on it.
    if (!saved) {
        SettingsBinding::TellNotSaved(QStringLiteral("The password settings"), Err::current().description);
        return;
    }
    // Closes the window through done, so its place is stored as well.
    accept();
}
