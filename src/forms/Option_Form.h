#pragma once
// The options window ("Options"): viewer behaviour, mail transport, job-button behaviour,
// the data folder, the work-audit database and the passwords, in six tabs. "&Save"
// checks, stores and saves the settings and closes; "&Cancel" closes without storing.
// "&Initialise Database" makes or re-makes the built-in audit database at once, and
// "Change P&asswords..." opens the password settings after the administrator password.
//
// The window does not know the main window: what it needs of it comes in a
// MainWindowLink. Shown modally (ShowModal); its place is kept under "AdminSettings".

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QList>

#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct CurrentDocumentState;

// What the options window reads and changes of the main window.
struct OptionFormMainWindowLink
{
    CurrentDocumentState* document = nullptr; // mbProfile, IsBusy, mcBatchName
    // Enables the main window and loads a file into it (batch name, page 1).
    std::function<void(const QString& file, const QString& batchName)> reloadDocument;
    std::function<void(bool)> setEmailButtonVisible;
};

class Option_Form : public QDialog
{
    Q_OBJECT
public:
    using MainWindowLink = OptionFormMainWindowLink;

    explicit Option_Form(MainWindowLink link = {}, QWidget* parent = nullptr);

    void done(int result) override;

    // The page count of "Default Number Of Pages To Scan (1-999)": blank counts as 255,
    // a text that is not a whole number as -1.
    static int32_t DefaultPagesToScan(const QString& text);

    static constexpr const char* PositionKey = "AdminSettings";

    QTabWidget* tabOptions = nullptr; // "Audit", "Config", "Email", "Jobs", "Security", "Viewer"
    // Viewer
    QCheckBox* chkHideSplashScreen = nullptr;
    QCheckBox* chkFitToWindow = nullptr;
    QCheckBox* chkMinimiseViewerDuringScan = nullptr;
    QCheckBox* chkShowStartupHints = nullptr;
    QCheckBox* chkRefreshThumbnails = nullptr; // hidden, checked
    // Jobs
    QCheckBox* chkUseBatchScanningInterface = nullptr;
    QCheckBox* chkUseJobButtonInterface = nullptr;
    QCheckBox* chkMoveToNextJobButton = nullptr;
    QCheckBox* chkUseJobButtonMenuPage = nullptr;
    QCheckBox* chkCorrectOCRDuringSave = nullptr;
    QLineEdit* txtDefaultPagesToScan = nullptr;
    QGroupBox* fraKodak = nullptr; // hidden: nothing shows it
    QLineEdit* txtKodakINIPath = nullptr;
    QList<QLineEdit*> txtKodakKeyName;
    QPushButton* Browse_Kodak_Button = nullptr;
    // Config
    QCheckBox* chkUseWorkstationSettings = nullptr;
    QLineEdit* txtAppDataPath = nullptr;
    QPushButton* AppPath_Config_Button = nullptr;
    QPushButton* AllUsers_Config_Button = nullptr;
    QPushButton* CurrentUser_Config_Button = nullptr;
    QPushButton* Browse_Config_Button = nullptr;
    // Email
    QCheckBox* chkUseSMTPEmail = nullptr;
    QGroupBox* fraSMTP = nullptr; // "SMTP Mail Settings"
    QLineEdit* txtSMTPHost = nullptr;
    QLineEdit* txtSMTPLogin = nullptr;
    QLineEdit* txtSMTPPassword = nullptr;
    QLineEdit* txtSMTPSendersName = nullptr;
    QLineEdit* txtSMTPReplyAddress = nullptr;
    // Names the SMTP boxes still empty while they keep the toolbar's "Email" button hidden.
    QLabel* lblSMTPMissing = nullptr;
    QCheckBox* chkMailAllowPlainText = nullptr;
    QLineEdit* txtMailCAFile = nullptr;
    // Audit
    QGroupBox* fraAuditFolder = nullptr;
    QLineEdit* txtAuditDirectory = nullptr;
    QPushButton* AppPath_Audit_Button = nullptr;
    QPushButton* AllUsers_Audit_Button = nullptr;
    QPushButton* CurrentUser_Audit_Button = nullptr;
    QPushButton* Browse_Audit_Button = nullptr;
    QPushButton* InitialiseAuditDatabase_Button = nullptr;
    QGroupBox* fraODBC = nullptr;
    QCheckBox* chkAuditUseODBC = nullptr;
    QLabel* lblDSN = nullptr;
    QLineEdit* txtAuditDSN = nullptr;
    QLabel* lblODBCUser = nullptr;
    QLineEdit* txtAuditODBCUser = nullptr;
    QLabel* lblODBCPassword = nullptr;
    QLineEdit* txtAuditODBCPassword = nullptr;
    // Security
    QPushButton* SetAdminPassword_Button = nullptr;

    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    void Save_Button_Click();
    void Cancel_Button_Click();
    void SetAdminPassword_Button_Click();
    void Browse_Audit_Button_Click();
    void InitialiseAuditDatabase_Button_Click();

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViewerTab();
    void buildJobsTab();
    void buildConfigTab();
    void buildEmailTab();
    void buildAuditTab();
    void buildSecurityTab();
    // Every bound control and the stored property it shows: the workstation's record,
    // saved first, and the user's, loaded and saved in their tables' order.
    void bindSettings();
    void Form_Load();
    void applyAuditRule();
    void applyJobRules();
    void applySMTPHint();
    void Browse_Config_Button_Click();
    void Browse_Kodak_Button_Click();
    [[nodiscard]] bool askAdminPassword();
    [[nodiscard]] bool reinitialiseAuditDatabase(const QString& database, const QString& backupName);

    MainWindowLink m_link;
    QList<SettingsControlBinding> m_rootBindings;
    QList<SettingsControlBinding> m_userBindings;
};
