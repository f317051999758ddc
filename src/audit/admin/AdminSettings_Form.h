#pragma once
// The batch settings ("<title> - Settings"): the PC page holds this workstation's batch
// settings (user settings, the current job's TWAIN closing, the profile application and
// the deleted-images folder); the Enterprise page holds the settings every workstation of
// the library shares through its configuration table (the network image cache, which is
// also the current job's output folder, the rotate-other menu, saving edits as new
// versions, the secure TIFF format). Only administrators use the Enterprise page. Save
// writes everything in one order, the Enterprise page only for administrators (and says
// which library settings could not be written); Cancel writes nothing. Shown modally
// (ShowModal) from the batch list's Admin menu.

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class AdminSettings_Form : public QDialog
{
    Q_OBJECT
public:
    explicit AdminSettings_Form(QWidget* parent = nullptr);

    void DeleteImagesDirectory_Button_Click();
    void NetImageCache_Button_Click();
    void Save_Button_Click();

    QTabWidget* Settings_SSTab = nullptr; // page 0 "PC", page 1 "Enterprise"
    QGroupBox* PC_Frame = nullptr;
    QGroupBox* Enterprise_Frame = nullptr;

    QCheckBox* ShowAllUserBatches_CheckBox = nullptr;
    QCheckBox* ScanUserCanQA_CheckBox = nullptr;
    QCheckBox* CloseTwainGUIAfterScan_CheckBox = nullptr;
    QLineEdit* ProfileAppName_TextBox = nullptr;
    QCheckBox* HideSplashScreen_CheckBox = nullptr;
    QCheckBox* FitToWindow_CheckBox = nullptr;
    QCheckBox* DontFindSeparators_CheckBox = nullptr;
    QLineEdit* DeleteImagesDirectory_TextBox = nullptr;
    QPushButton* DeleteImagesDirectory_Button = nullptr;

    QLabel* NetImageCache_Label = nullptr;
    QLineEdit* NetImageCache_TextBox = nullptr;
    QPushButton* NetImageCache_Button = nullptr;
    QCheckBox* ShowRotateMenuOther_CheckBox = nullptr;
    QCheckBox* SaveNewVersion_CheckBox = nullptr;
    QCheckBox* UseSecureTIFFormat_CheckBox = nullptr;
    QCheckBox* PerUserDirectories_CheckBox = nullptr;

    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    void buildPCPage();
    void buildEnterprisePage();
    void buildBindings();
    void Form_Load();
    // Writes one enterprise setting to the library's table; a setting that could not be
    // written is remembered for the message after the save.
    void writeEnterpriseSetting(const QString& setting, const QString& value);

    // Bound to the user settings (the check boxes, then the deleted-images folder), the
    // current job and the root settings; the enterprise controls are bound through their own
    // calls (the program-wide flags, the job and the library's configuration table).
    QList<SettingsControlBinding> m_userBindings;
    QList<SettingsControlBinding> m_folderBindings;
    QList<SettingsControlBinding> m_jobBindings;
    QList<SettingsControlBinding> m_rootBindings;
    QList<SettingsControlBinding> m_enterpriseBindings;
    QStringList m_notWritten; // the enterprise settings the last save could not write
};
