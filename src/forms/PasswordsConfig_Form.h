#pragma once
// The password settings ("Password Configuration"): per module, no password, the
// administrator password or a password of its own, and the "Change..." buttons that set
// the administrator password and the modules' own passwords. "&Ok" stores the choices
// and saves the user settings; "&Cancel" leaves the choices (a password already changed
// stays changed in the user settings object, unsaved).
//
// Shown modally (ShowModal); takes its place from the settings key of its own name.

#include "jobconfig/ModulePasswords.h"

#include <QDialog>
#include <QList>

class QGroupBox;
class QPushButton;
class QRadioButton;
class UserSettings_Class;

class PasswordsConfig_Form : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordsConfig_Form(UserSettings_Class& user, QWidget* parent = nullptr);

    void done(int result) override;

    // One frame per module, in the order of ModulePasswords::Modules().
    QList<QGroupBox*> fraModule;
    QList<QRadioButton*> optNone;
    QList<QRadioButton*> optUseAdmin;
    QList<QRadioButton*> optSeparate;
    QList<QPushButton*> cmdChange;
    QGroupBox* fraAdmin = nullptr;
    QPushButton* cmdAdminChange = nullptr;
    QPushButton* Ok_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    void showProtections();
    void enableChangeButtons();
    void changePassword(int module); // -1: the administrator password
    void Ok_Button_Click();
    ModulePasswords::Protection chosen(int module) const;

    UserSettings_Class& m_user;
};
