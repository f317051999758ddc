/*
 * Builds the Options window as six tab pages and moves the settings between its boxes and two
 * records, the workstation's root settings and the user's settings. The constructor builds the
 * pages, then the binding lists that tie boxes to setting keys, then runs Form_Load, which fills
 * the boxes and applies the rules that enable or clear dependent ones. The Save button checks the
 * input first, stores the root record before the user's, and closes the window only when both were
 * saved. The audit page can also create or replace the audit database file, behind the Admin
 * password and apart from the Save button.
 */
#include "forms/Option_Form.h"

#include "audit/Audit_Code_Database.h"
#include "forms/Dialog_Class.h"
#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/PasswordsConfig_Form.h"
#include "forms/Password_Form.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kOptionModule = QStringLiteral("Option_Form");
// Both indexes follow the order in which the constructor calls the page builders: Audit is added
// first and gets 0, Config second and gets 1. Moving those calls means changing these constants,
// or Form_Load opens the wrong page.
constexpr int kAuditTab = 0;
constexpr int kConfigTab = 1;

// Like the two helpers below, this gives the new widget to its owner as a Qt child, so the owner
// deletes it and the window's members are plain pointers that must not be deleted by hand. Names
// and captions are read as Latin-1, so text outside that set would come out wrong.
QCheckBox* optionCheck(QWidget* owner, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), owner);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLineEdit* optionText(QWidget* owner, const char* name)
{
    auto* box = new QLineEdit(owner);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* optionButton(QWidget* owner, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), owner);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A binding step of the window trapped and logged under the window's routine; a failing
// step leaves the next ones to run. *failed (when given) is set by a step that failed: a
// save with one is no save.
SettingsBinding::Guard optionStep(const QString& proc, bool* failed = nullptr)
{
    // The guard keeps the bare pointer, so the flag must outlive it. The flag is set on a failure
    // and never cleared here, which lets the save pass the same one to both of its SaveAll calls.
    return [proc, failed](const std::function<void()>& step) {
        if (!Trap(kOptionModule, proc, step) && failed) *failed = true;
    };
}

// An SMTP text box: stored trimmed, with every double quote made an apostrophe (the keys
// refuse a typed quote; this catches a pasted one).
SettingsControlBinding smtpText(QLineEdit* box, int key)
{
    // The load comes unchanged from the plain text binding; only the save is replaced, to add the
    // quote rule.
    SettingsControlBinding b = SettingsBinding::Text(box, key, SettingsBinding::TextRule::Trimmed);
    b.save = [box, key](SettingsObject& o) {
        // For example, a pasted text of "Sales" in double quotes, with a blank at each end, is
        // stored as 'Sales' in apostrophes without the blanks. The box itself is not changed.
        o.setValue(key, QVariant(box->text().trimmed().replace(u'"', u'\'')));
    };
    return b;
}

VelmoraSettings_Class& rootOf(SettingsObject& o)
{
    // The cast is unchecked, so it holds only for bindings in m_rootBindings, which Form_Load and
    // the save run against the root record. A binding in m_userBindings that called this would
    // treat the user's record as the wrong type.
    return static_cast<VelmoraSettings_Class&>(o);
}

QString applicationTitle()
{
    return QApplication::applicationName();
}
} // namespace

// The order of the steps matters. The builders create the widgets, the security page wires buttons
// made by the config and audit pages, bindSettings copies widget pointers into its lambdas, and
// Form_Load runs those lambdas. A step moved ahead of one it relies on would use widgets that do
// not exist yet.
Option_Form::Option_Form(MainWindowLink link, QWidget* parent) : QDialog(parent), m_link(std::move(link))
{
    setObjectName(kOptionModule);
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    tabOptions = new QTabWidget(this);
    tabOptions->setObjectName(QStringLiteral("tabOptions"));
    layout->addWidget(tabOptions);
    buildAuditTab();
    buildConfigTab();
    buildEmailTab();
    buildJobsTab();
    buildSecurityTab();
    buildViewerTab();
    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("&Save"), QStringLiteral("Save_Button"));
    Save_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    connect(Save_Button, &QPushButton::clicked, this, &Option_Form::Save_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &Option_Form::Cancel_Button_Click);
    layout->addLayout(buttons.row);
    bindSettings();
    Form_Load();
}

// Fills two lists, one for each settings record, which Form_Load hands to LoadAll and the save to
// SaveAll. A new option needs its widget made in a page builder and its binding added to the list
// of the record that holds its key. No setting is read or written here; the lambdas run later.
void Option_Form::bindSettings()
{
    using namespace SettingsBinding;
    using U = UserSettings_Class;
    using V = VelmoraSettings_Class;
    // The workstation's record: where the settings live, and the Kodak values, stored only
    // from their frame while it shows (a hidden frame leaves what is stored, and the
    // defaults, as they are).
    const auto whileKodakShows = [this](SettingsControlBinding b) {
        // The capture copies the binding's own save before the assignment replaces it, so the
        // wrapper calls the earlier one and not itself.
        b.save = [this, save = b.save](SettingsObject& o) {
            if (fraKodak->isVisibleTo(this)) save(o);
        };
        return b;
    };
    // The index picks the key name in the root record and has to match the box's place in
    // txtKodakKeyName, which the jobs page fills in the same order. The lambdas hold the box
    // pointer by value, so they stay valid after this method returns.
    const auto kodakKey = [](QLineEdit* box, int32_t index) {
        return Custom(
            box, [box, index](SettingsObject& o) { box->setText(rootOf(o).KodakKeyName(index)); },
            [box, index](SettingsObject& o) { rootOf(o).setKodakKeyName(box->text(), index); });
    };
    m_rootBindings = {
        Custom(
            chkUseWorkstationSettings,
            [this](SettingsObject& o) {
                chkUseWorkstationSettings->setChecked(rootOf(o).UseMachineSettings());
            },
            [this](SettingsObject& o) {
                rootOf(o).setUseMachineSettings(chkUseWorkstationSettings->isChecked());
            }),
        whileKodakShows(Text(txtKodakINIPath, V::Key_KodakINI_Path)),
        whileKodakShows(kodakKey(txtKodakKeyName[0], 0)),
        whileKodakShows(kodakKey(txtKodakKeyName[1], 1)),
    };

    // The job-button interface is offered only under the batch-scanning interface.
    SettingsControlBinding jobButtons = Check(chkUseJobButtonInterface, U::Key_UseJobButtonInterface);
    // Reads the batch box and not its stored setting, so the batch binding has to be loaded first.
    // With the batch box unticked, a stored true still shows as an unticked, disabled box.
    jobButtons.load = [this](SettingsObject& o) {
        chkUseJobButtonInterface->setEnabled(chkUseBatchScanningInterface->isChecked());
        chkUseJobButtonInterface->setChecked(o.value(U::Key_UseJobButtonInterface).toBool() &&
                                             chkUseJobButtonInterface->isEnabled());
    };
    // Turning the menu page on shows it first: the panel starts again at page one.
    SettingsControlBinding menuPage = Check(chkUseJobButtonMenuPage, U::Key_UseJobButtonMenuPage);
    menuPage.save = [this, save = menuPage.save](SettingsObject& o) {
        auto& user = static_cast<UserSettings_Class&>(o);
        // Read before the save below overwrites it, since the page goes back only on a change from
        // off to on. With the option already on, saving again leaves the stored page where it was.
        const bool before = user.UseJobButtonMenuPage();
        save(o);
        if (chkUseJobButtonMenuPage->isChecked() && !before) user.setJobButtonPage(0);
    };
    // The batch-scanning box stands before jobButtons because that binding's load looks at the
    // box's tick. Keep this order when adding or moving entries.
    m_userBindings = {
        Text(txtAppDataPath, U::Key_ApplicationDataPath),
        Check(chkShowStartupHints, U::Key_ShowStartupHints),
        Check(chkUseBatchScanningInterface, U::Key_UseBatchScanningInterface),
        jobButtons,
        Check(chkMoveToNextJobButton, U::Key_MoveToNextJobButton),
        menuPage,
        Check(chkCorrectOCRDuringSave, U::Key_CorrectOCRDuringSave),
        // Checked by the save before anything is stored; an empty box leaves the count.
        Number(txtDefaultPagesToScan, U::Key_PagesToScan_Default, QString()),
        Check(chkFitToWindow, U::Key_FitToWindow),
        Check(chkMinimiseViewerDuringScan, U::Key_MinimiseViewerDuringScan),
        Check(chkHideSplashScreen, U::Key_HideSplashScreen),
        Check(chkUseSMTPEmail, U::Key_UseSMTPEmail),
        smtpText(txtSMTPHost, U::Key_SMTPHost),
        smtpText(txtSMTPLogin, U::Key_SMTPLogin),
        smtpText(txtSMTPPassword, U::Key_SMTPPassword),
        smtpText(txtSMTPSendersName, U::Key_SMTPSendersName),
        smtpText(txtSMTPReplyAddress, U::Key_SMTPReplyAddress),
        Check(chkMailAllowPlainText, U::Key_MailAllowPlainText),
        Text(txtMailCAFile, U::Key_MailCAFile, TextRule::Trimmed),
        Text(txtAuditDirectory, U::Key_AuditDirectory),
        Check(chkAuditUseODBC, U::Key_AuditUseODBC),
        Text(txtAuditDSN, U::Key_AuditODBC_DSN),
        Text(txtAuditODBCUser, U::Key_AuditODBC_User),
        Text(txtAuditODBCPassword, U::Key_AuditODBC_Password),
    };
}

void Option_Form::buildViewerTab()
{
    auto* page = new QWidget(tabOptions);
    auto* box = new QVBoxLayout(page);
    chkHideSplashScreen = optionCheck(page, "chkHideSplashScreen", "Hide Startup Splash Screen");
    chkFitToWindow = optionCheck(page, "chkFitToWindow", "Display Images As Fit To Window");
    chkMinimiseViewerDuringScan = optionCheck(page, "chkMinimiseViewerDuringScan", "Minimise Viewer During Scan");
    chkShowStartupHints = optionCheck(page, "chkShowStartupHints", "Show Startup Hints Screen");
    chkRefreshThumbnails = optionCheck(page, "chkRefreshThumbnails", "Refresh displayed thumbnails");
    // Ticked and then hidden, so the operator cannot change it. What decides whether the save
    // reloads the document is therefore its enabled state, which Form_Load sets from the linked
    // document.
    chkRefreshThumbnails->setChecked(true);
    chkRefreshThumbnails->hide();
    for (QCheckBox* c : {chkHideSplashScreen, chkFitToWindow, chkMinimiseViewerDuringScan, chkShowStartupHints,
                         chkRefreshThumbnails})
        box->addWidget(c);
    box->addStretch();
    tabOptions->addTab(page, QStringLiteral("Viewer"));
}

// Lays out the scanning options and sets up the chain between them: the batch box governs the
// job-button box, which in turn governs the next-button and menu-page boxes through applyJobRules.
void Option_Form::buildJobsTab()
{
    auto* page = new QWidget(tabOptions);
    auto* box = new QVBoxLayout(page);
    chkUseBatchScanningInterface = optionCheck(page, "chkUseBatchScanningInterface", "Use Batch Scanning Interface");
    chkUseJobButtonInterface = optionCheck(page, "chkUseJobButtonInterface", "Use Job Button Interface");
    chkMoveToNextJobButton =
        optionCheck(page, "chkMoveToNextJobButton", "Automatically Move To The Next Job Button");
    chkUseJobButtonMenuPage = optionCheck(page, "chkUseJobButtonMenuPage", "Show Menu Page");
    chkCorrectOCRDuringSave = optionCheck(page, "chkCorrectOCRDuringSave", "Manually Correct OCR ");
    for (QCheckBox* c : {chkUseBatchScanningInterface, chkUseJobButtonInterface, chkMoveToNextJobButton,
                         chkUseJobButtonMenuPage, chkCorrectOCRDuringSave})
        box->addWidget(c);
    chkMoveToNextJobButton->setContentsMargins(20, 0, 0, 0);
    chkUseJobButtonMenuPage->setContentsMargins(20, 0, 0, 0);
    auto* pages = new QFormLayout;
    txtDefaultPagesToScan = optionText(page, "txtDefaultPagesToScan");
    // Sends the box's key presses through eventFilter, which lets the digit filter refuse
    // characters. Pasted text does not come as single typed characters, so the save still checks
    // the range itself.
    txtDefaultPagesToScan->installEventFilter(this);
    pages->addRow(QStringLiteral("Default Number Of Pages To Scan (1-999)"), txtDefaultPagesToScan);
    box->addLayout(pages);
    fraKodak = new QGroupBox(QStringLiteral("Kodak (Only required to use some Kodak Hardware Functionality)"), page);
    fraKodak->setObjectName(QStringLiteral("fraKodak"));
    auto* kodak = new QFormLayout(fraKodak);
    txtKodakINIPath = optionText(fraKodak, "txtKodakINIPath");
    Browse_Kodak_Button = optionButton(fraKodak, "Browse_Kodak_Button", "...");
    auto* iniRow = new QHBoxLayout;
    iniRow->addWidget(txtKodakINIPath);
    iniRow->addWidget(Browse_Kodak_Button);
    kodak->addRow(QStringLiteral("Driver INI Path"), iniRow);
    // Appending in index order makes the list position equal the index in the root record: box 0
    // is tied to key name 0 and box 1 to key name 1 in bindSettings.
    for (int i = 0; i < 2; ++i) {
        QLineEdit* key = optionText(fraKodak, i == 0 ? "txtKodakKeyName_0" : "txtKodakKeyName_1");
        txtKodakKeyName << key;
        kodak->addRow(QStringLiteral("Key Name (%1)").arg(i), key);
    }
    connect(Browse_Kodak_Button, &QPushButton::clicked, this, &Option_Form::Browse_Kodak_Button_Click);
    // An explicit hide also makes isVisibleTo answer false, and that is what the save wrapper in
    // bindSettings tests before it stores the Kodak values.
    fraKodak->hide();
    box->addWidget(fraKodak);
    box->addStretch();
    // Listens to clicked, which the operator's click raises and setChecked does not. Loading the
    // settings therefore does not run this, and the load of the job-button binding sets the
    // enabled state for itself.
    connect(chkUseBatchScanningInterface, &QCheckBox::clicked, this, [this](bool on) {
        chkUseJobButtonInterface->setEnabled(on);
        if (!on) chkUseJobButtonInterface->setChecked(false);
        applyJobRules();
    });
    // Listens to toggled, so the dependent boxes follow a change made in code as well, such as the
    // untick just above when the batch box is turned off.
    connect(chkUseJobButtonInterface, &QCheckBox::toggled, this, &Option_Form::applyJobRules);
    // The hint depends on a box of this page as well as on those of the email page, so both pages
    // are connected to the same method.
    connect(chkUseBatchScanningInterface, &QCheckBox::toggled, this, &Option_Form::applySMTPHint);
    tabOptions->addTab(page, QStringLiteral("Jobs"));
}

// Builds the page for where the settings and the data live. Only the browse button is connected
// here; the three folder buttons get their handlers at the end of buildSecurityTab, where the
// folders are looked up once for this page and the audit page together.
void Option_Form::buildConfigTab()
{
    auto* page = new QWidget(tabOptions);
    auto* box = new QVBoxLayout(page);
    chkUseWorkstationSettings = optionCheck(page, "chkUseWorkstationSettings",
                                          "Use Workstation Based Settings Rather Than Per User Settings");
    box->addWidget(chkUseWorkstationSettings);
    auto* frame = new QGroupBox(QStringLiteral("Default Application Data Directory"), page);
    auto* grid = new QVBoxLayout(frame);
    auto* row = new QHBoxLayout;
    txtAppDataPath = optionText(frame, "txtAppDataPath");
    Browse_Config_Button = optionButton(frame, "Browse_Config_Button", "...");
    row->addWidget(txtAppDataPath);
    row->addWidget(Browse_Config_Button);
    grid->addLayout(row);
    auto* buttons = new QHBoxLayout;
    AppPath_Config_Button = optionButton(frame, "AppPath_Config_Button", "A&pplication Directory");
    AllUsers_Config_Button = optionButton(frame, "AllUsers_Config_Button", "A&ll Users Data Directory");
    CurrentUser_Config_Button = optionButton(frame, "CurrentUser_Config_Button", "Current &User Data Directory");
    for (QPushButton* b : {AppPath_Config_Button, AllUsers_Config_Button, CurrentUser_Config_Button})
        buttons->addWidget(b);
    grid->addLayout(buttons);
    box->addWidget(frame);
    box->addStretch();
    connect(Browse_Config_Button, &QPushButton::clicked, this, &Option_Form::Browse_Config_Button_Click);
    tabOptions->addTab(page, QStringLiteral("Config"));
}

// Builds the mail page. Ticking the SMTP box enables the frame, and any change to that box or to
// the five connected text boxes recalculates the hint below the frame.
void Option_Form::buildEmailTab()
{
    auto* page = new QWidget(tabOptions);
    auto* box = new QVBoxLayout(page);
    chkUseSMTPEmail = optionCheck(page, "chkUseSMTPEmail", "Use SMTP Email rather than Outlook Mail");
    box->addWidget(chkUseSMTPEmail);
    fraSMTP = new QGroupBox(QStringLiteral("SMTP Mail Settings"), page);
    fraSMTP->setObjectName(QStringLiteral("fraSMTP"));
    auto* form = new QFormLayout(fraSMTP);
    txtSMTPHost = optionText(fraSMTP, "txtSMTPHost");
    txtSMTPLogin = optionText(fraSMTP, "txtSMTPLogin");
    txtSMTPPassword = optionText(fraSMTP, "txtSMTPPassword");
    txtSMTPPassword->setEchoMode(QLineEdit::Password);
    txtSMTPSendersName = optionText(fraSMTP, "txtSMTPSendersName");
    txtSMTPReplyAddress = optionText(fraSMTP, "txtSMTPReplyAddress");
    form->addRow(QStringLiteral("SMTP Host:"), txtSMTPHost);
    form->addRow(QStringLiteral("Login:"), txtSMTPLogin);
    form->addRow(QStringLiteral("Pwd:"), txtSMTPPassword);
    form->addRow(QStringLiteral("From Name:"), txtSMTPSendersName);
    form->addRow(QStringLiteral("Reply Address:"), txtSMTPReplyAddress);
    for (QLineEdit* t :
         {txtSMTPHost, txtSMTPLogin, txtSMTPPassword, txtSMTPSendersName, txtSMTPReplyAddress}) {
        // Each of these five boxes is watched twice: the filter refuses typed double quotes, and
        // textChanged also catches pasted or loaded text, so the hint keeps up with every way the
        // text can change.
        t->installEventFilter(this);
        connect(t, &QLineEdit::textChanged, this, &Option_Form::applySMTPHint);
    }
    // How mail connections are secured (also used for POP3 polling).
    chkMailAllowPlainText =
        optionCheck(fraSMTP, "chkMailAllowPlainText", "Allow Plain Text When The Server Offers No TLS");
    txtMailCAFile = optionText(fraSMTP, "txtMailCAFile");
    txtMailCAFile->setPlaceholderText(QStringLiteral("(the system's authorities)"));
    form->addRow(chkMailAllowPlainText);
    form->addRow(QStringLiteral("Trusted CA File (PEM):"), txtMailCAFile);
    box->addWidget(fraSMTP);
    lblSMTPMissing = new QLabel(page);
    lblSMTPMissing->setObjectName(QStringLiteral("lblSMTPMissing"));
    lblSMTPMissing->setWordWrap(true);
    lblSMTPMissing->hide();
    box->addWidget(lblSMTPMissing);
    box->addStretch();
    // The signal comes only when the tick changes. A box that starts unticked and loads as
    // unticked sends nothing, so Form_Load sets the frame's state itself.
    connect(chkUseSMTPEmail, &QCheckBox::toggled, fraSMTP, &QWidget::setEnabled);
    connect(chkUseSMTPEmail, &QCheckBox::toggled, this, &Option_Form::applySMTPHint);
    tabOptions->addTab(page, QStringLiteral("Email"));
}

// Builds the page for the two ways to hold the audit data, a database file in a folder or an ODBC
// source. applyAuditRule enables the boxes of one way and disables those of the other.
void Option_Form::buildAuditTab()
{
    auto* page = new QWidget(tabOptions);
    auto* box = new QVBoxLayout(page);
    fraAuditFolder = new QGroupBox(QStringLiteral("Audit Database Directory"), page);
    fraAuditFolder->setObjectName(QStringLiteral("fraAuditFolder"));
    auto* folder = new QVBoxLayout(fraAuditFolder);
    auto* row = new QHBoxLayout;
    txtAuditDirectory = optionText(fraAuditFolder, "txtAuditDirectory");
    Browse_Audit_Button = optionButton(fraAuditFolder, "Browse_Audit_Button", "...");
    row->addWidget(txtAuditDirectory);
    row->addWidget(Browse_Audit_Button);
    folder->addLayout(row);
    auto* buttons = new QHBoxLayout;
    AppPath_Audit_Button = optionButton(fraAuditFolder, "AppPath_Audit_Button", "A&pplication Directory");
    AllUsers_Audit_Button = optionButton(fraAuditFolder, "AllUsers_Audit_Button", "A&ll Users Data Directory");
    CurrentUser_Audit_Button =
        optionButton(fraAuditFolder, "CurrentUser_Audit_Button", "Current &User Data Directory");
    for (QPushButton* b : {AppPath_Audit_Button, AllUsers_Audit_Button, CurrentUser_Audit_Button})
        buttons->addWidget(b);
    folder->addLayout(buttons);
    InitialiseAuditDatabase_Button =
        optionButton(fraAuditFolder, "InitialiseAuditDatabase_Button", "&Initialise Database");
    folder->addWidget(InitialiseAuditDatabase_Button, 0, Qt::AlignLeft);
    box->addWidget(fraAuditFolder);

    fraODBC = new QGroupBox(QStringLiteral("ODBC"), page);
    fraODBC->setObjectName(QStringLiteral("fraODBC"));
    auto* odbc = new QFormLayout(fraODBC);
    chkAuditUseODBC = optionCheck(fraODBC, "chkAuditUseODBC", "Use ODBC");
    odbc->addRow(chkAuditUseODBC);
    lblDSN = new QLabel(QStringLiteral("DSN"), fraODBC);
    txtAuditDSN = optionText(fraODBC, "txtAuditDSN");
    lblODBCUser = new QLabel(QStringLiteral("User"), fraODBC);
    txtAuditODBCUser = optionText(fraODBC, "txtAuditODBCUser");
    lblODBCPassword = new QLabel(QStringLiteral("Password"), fraODBC);
    txtAuditODBCPassword = optionText(fraODBC, "txtAuditODBCPassword");
    txtAuditODBCPassword->setEchoMode(QLineEdit::Password);
    odbc->addRow(lblDSN, txtAuditDSN);
    odbc->addRow(lblODBCUser, txtAuditODBCUser);
    odbc->addRow(lblODBCPassword, txtAuditODBCPassword);
    box->addWidget(fraODBC);
    box->addStretch();
    // Raised by the operator's click and not by the loading of the box, which is why Form_Load
    // calls applyAuditRule once the bindings have run.
    connect(chkAuditUseODBC, &QCheckBox::clicked, this, &Option_Form::applyAuditRule);
    connect(Browse_Audit_Button, &QPushButton::clicked, this, &Option_Form::Browse_Audit_Button_Click);
    connect(InitialiseAuditDatabase_Button, &QPushButton::clicked, this,
            &Option_Form::InitialiseAuditDatabase_Button_Click);
    tabOptions->addTab(page, QStringLiteral("Audit"));
}

// Adds the password button's page, then connects the folder buttons of the config and audit pages.
// It has to run after those two builders, since it uses their buttons and text boxes, and it needs
// the root settings to be available already.
void Option_Form::buildSecurityTab()
{
    auto* page = new QWidget(tabOptions);
    auto* box = new QVBoxLayout(page);
    SetAdminPassword_Button = optionButton(page, "SetAdminPassword_Button", "Change P&asswords...");
    box->addWidget(SetAdminPassword_Button, 0, Qt::AlignLeft);
    box->addStretch();
    connect(SetAdminPassword_Button, &QPushButton::clicked, this, &Option_Form::SetAdminPassword_Button_Click);
    tabOptions->addTab(page, QStringLiteral("Security"));

    // The data-folder buttons of both tabs.
    VelmoraSettings_Class& root = RequireSettings();
    // The three folders are looked up once, while the window is built, and copied into the button
    // handlers. A later change to the settings does not alter what the buttons fill in while this
    // window is open.
    const QString appPath = root.ApplicationPath();
    const QString allUsers = root.CommonDataFolder();
    // Derived from the path that Velmora.cfg has in the user's data folder, so the settings class
    // decides which data folder belongs to that file, and the rule is not repeated here.
    const QString currentUser = VelmoraSettings_Class::DataFolderOfSettingsFile(
        FileSystem::BuildPath(root.UserDataFolder(), QStringLiteral("Velmora.cfg")));
    const auto fill = [this](QPushButton* button, QLineEdit* box, QString path) {
        // A click changes only the text box; the folder is stored later, as if the operator had
        // typed it. The path is captured by value because the local strings are gone when the
        // button is pressed.
        connect(button, &QPushButton::clicked, this, [box, path] { box->setText(path); });
    };
    fill(AppPath_Config_Button, txtAppDataPath, appPath);
    fill(AllUsers_Config_Button, txtAppDataPath, allUsers);
    fill(CurrentUser_Config_Button, txtAppDataPath, currentUser);
    fill(AppPath_Audit_Button, txtAuditDirectory, appPath);
    fill(AllUsers_Audit_Button, txtAuditDirectory, allUsers);
    fill(CurrentUser_Audit_Button, txtAuditDirectory, currentUser);
}

void Option_Form::applySMTPHint()
{
    // The email page is built before the jobs page, and its signals are connected before the jobs
    // page's boxes exist. A signal that came that early finds one of these pointers unset and is
    // ignored.
    if (!lblSMTPMissing || !chkUseBatchScanningInterface) return;
    // The save hides the toolbar's "Email" button while SMTP mail under the batch-scanning
    // interface lacks any of the five settings: the hint names the ones still empty.
    const struct
    {
        const QLineEdit* box;
        const char* caption;
    } settings[] = {{txtSMTPHost, "SMTP Host"},
                    {txtSMTPLogin, "Login"},
                    {txtSMTPPassword, "Pwd"},
                    {txtSMTPSendersName, "From Name"},
                    {txtSMTPReplyAddress, "Reply Address"}};
    // Blanks count as empty here because the save trims these texts: a host of three spaces would
    // be stored as nothing.
    QStringList missing;
    for (const auto& s : settings)
        if (s.box->text().trimmed().isEmpty()) missing << QLatin1String(s.caption);
    // For example, with both boxes ticked and only the host and login empty, the label ends in
    // "SMTP Host, Login". Unticking either box, or filling in both texts, clears the label and
    // hides it.
    const bool hidden =
        chkUseSMTPEmail->isChecked() && chkUseBatchScanningInterface->isChecked() && !missing.isEmpty();
    lblSMTPMissing->setText(hidden ? QStringLiteral("The toolbar's Email button stays hidden until these are "
                                                    "filled in: ") +
                                         missing.join(QStringLiteral(", "))
                                   : QString());
    lblSMTPMissing->setVisible(hidden);
}

// Fills the boxes and then applies the rules between them. Each binding is trapped on its own
// through optionStep, so a setting that cannot be read leaves its own box unfilled and the
// remaining ones still load.
void Option_Form::Form_Load()
{
    TrapAndGoOn(kOptionModule, QStringLiteral("Form_Load"), [this] {
        const StartupGlobals& start = Startup();
        // In batch or edit mode the window opens on the Config page, otherwise on the Audit page.
        tabOptions->setCurrentIndex(start.IsBatchMode || start.IsEditMode ? kConfigTab : kAuditTab);
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
        VelmoraSettings_Class& root = RequireSettings();
        SettingsBinding::LoadAll(m_rootBindings, root, optionStep(QStringLiteral("Form_Load")));
        SettingsBinding::LoadAll(m_userBindings, root.UserSettings(),
                                 optionStep(QStringLiteral("Form_Load")));
        // Needed even though the job-button box is connected to the same method. If that box stays
        // unticked no toggled signal comes, while the two dependent boxes may have just loaded a
        // stored tick; this call clears and disables them.
        applyJobRules();
        fraSMTP->setEnabled(chkUseSMTPEmail->isChecked());
        applySMTPHint();
        // With no linked document, or one whose mbProfile is false, the box is disabled and the
        // save skips the reload.
        chkRefreshThumbnails->setEnabled(m_link.document && m_link.document->mbProfile);
        applyAuditRule();
    });
}

// accept and reject both end here, so the window's position is kept whether the options were saved
// or dropped. A failure to store the position is trapped and does not keep the window from
// closing.
void Option_Form::done(int result)
{
    TrapAndGoOn(kOptionModule, QStringLiteral("Form_Unload"),
                [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    QDialog::done(result);
}

// Returning true swallows the key, which happens when the filter answers 0 for its character. Keys
// that carry no text, such as the arrows, skip the filters and go on to the dialog's own handling.
bool Option_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty()) {
            // Only the first UTF-16 unit of the key's text is tested, which suits a filter for
            // typed characters.
            const int32_t code = text.at(0).unicode();
            if (watched == txtDefaultPagesToScan) return Form_Code::FilterKeyDigits(code, true) == 0;
            for (QLineEdit* t : {txtSMTPHost, txtSMTPLogin, txtSMTPPassword, txtSMTPSendersName, txtSMTPReplyAddress})
                if (watched == t) return Form_Code::FilterKeyNoQuotes(code, true) == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With the job-button interface off, both dependent boxes are unticked and disabled; with it on,
// they are only enabled. Turning the interface off and on again therefore leaves them unticked,
// and the operator has to tick them anew.
void Option_Form::applyJobRules()
{
    const bool buttons = chkUseJobButtonInterface->isChecked();
    for (QCheckBox* c : {chkMoveToNextJobButton, chkUseJobButtonMenuPage}) {
        if (!buttons) c->setChecked(false);
        c->setEnabled(buttons);
    }
}

// The two groups are switched in opposite directions, so the folder box and the initialise button
// can be used only while ODBC is unticked, and the DSN, user and password boxes only while it is
// ticked. It changes no text, so values typed for the other way are kept.
void Option_Form::applyAuditRule()
{
    const bool odbc = chkAuditUseODBC->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{txtAuditDirectory, AllUsers_Audit_Button, CurrentUser_Audit_Button,
                                                      AppPath_Audit_Button, InitialiseAuditDatabase_Button})
        w->setEnabled(!odbc);
    for (QWidget* w : std::initializer_list<QWidget*>{lblDSN, txtAuditDSN, lblODBCUser, txtAuditODBCUser,
                                                      lblODBCPassword, txtAuditODBCPassword})
        w->setEnabled(odbc);
}

// Turns the box's text into a number for the range check in the save, and does not store it. An
// empty or blank box gives 255, "12" gives 12, and "abc" gives -1. Values such as 0 or 1000 are
// returned as they are, for the caller to refuse.
int32_t Option_Form::DefaultPagesToScan(const QString& text)
{
    int32_t count = -1;
    // A failure leaves -1, which the caller refuses as no count.
    TrapAndGoOn(kOptionModule, QStringLiteral("DefaultPagesToScan"), [&] {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            count = 255;
            return;
        }
        bool ok = false;
        const int value = t.toInt(&ok);
        count = ok ? value : -1;
    });
    return count;
}

// Runs in three stages: refuse bad input, tell the operator about changes that need a restart,
// then store. The checks come first so that a refusal leaves both records untouched. Each early
// return keeps the window open with the edits in place.
void Option_Form::Save_Button_Click()
{
    const QString proc = QStringLiteral("Save_Button_Click");
    bool stop = false;
    {
        const ScreenPointer::Scope hourglass;
        VelmoraSettings_Class& root = RequireSettings();
        UserSettings_Class& user = root.UserSettings();
        // A text the settings file cannot hold is refused before anything is stored.
        if (SettingsBinding::RefuseUnstorableBox(this)) return;
        // A folder that could not be checked is not stored either.
        if (!Trap(kOptionModule, proc, [&] {
                // A return inside the lambda would leave only the lambda, so the flag carries the
                // refusal out. A folder found invalid and a check that broke off with an error
                // both end the save.
                if (!Globals_Code::ValidateFolderPath(txtAppDataPath->text(),
                                                      QStringLiteral("Application Data Directory")))
                    stop = true;
            }))
            stop = true;
        if (stop) return;
        const int32_t pages = DefaultPagesToScan(txtDefaultPagesToScan->text());
        // An empty box passes as 255, and its binding then leaves the stored count alone, so 255
        // serves only to get through this test.
        if (pages < 1 || pages > 999) {
            MsgBox(QStringLiteral("Invalid number of pages to scan specified!"), MsgBoxStyle::Critical);
            return;
        }
        const QString restart =
            QStringLiteral("\nPlease shutdown ") + applicationTitle() + QStringLiteral(" and restart it!");
        TrapAndGoOn(kOptionModule, proc, [&] {
            // Has to run before the bindings are saved: until then the record still holds the old
            // folder, and afterwards both sides would be the same and no change would be seen.
            if (txtAppDataPath->text() != user.ApplicationDataPath())
                MsgBox(QStringLiteral("The change you made to the default data directory requires a restart.") +
                           restart,
                       MsgBoxStyle::Exclamation);
        });
        TrapAndGoOn(kOptionModule, proc, [&] {
            // The same rule as for the folder: the box is compared while the root record still has
            // its earlier value.
            if (chkUseWorkstationSettings->isChecked() != root.UseMachineSettings())
                MsgBox(QStringLiteral("The change you made to workstation settings requires a restart.") + restart,
                       MsgBoxStyle::Exclamation);
        });
        TrapAndGoOn(kOptionModule, proc, [&] {
            if (chkRefreshThumbnails->isChecked() && chkRefreshThumbnails->isEnabled() && m_link.document) {
                m_link.document->mbProfile = true;
                // The reload is a callback that the owner of the window may leave unset, so it is
                // tested first, as the document pointer is above.
                if (m_link.reloadDocument) m_link.reloadDocument(user.TempFilePath(0), m_link.document->mcBatchName);
            }
        });
        // Every step of the save counts: one that failed leaves the window open with the
        // operator's edits, and says what was not stored.
        Err::clear();
        // One flag runs through four steps: root bindings, root file, user bindings, user file. A
        // step starts only if nothing before it failed, so a root file that could not be written
        // keeps the user's bindings from being applied. Within one set of bindings, a failing
        // entry still lets the others run.
        bool failed = false;
        SettingsBinding::SaveAll(m_rootBindings, root, optionStep(proc, &failed));
        if (!failed && !TrapOr(kOptionModule, proc, false, [&] { return root.Save(false); })) failed = true;
        if (!failed) SettingsBinding::SaveAll(m_userBindings, user, optionStep(proc, &failed));
        if (!failed && !TrapOr(kOptionModule, proc, false, [&] { return user.Save(); })) failed = true;
        if (failed) {
            // The error was cleared before the first step, so the description given here belongs
            // to this save and not to an earlier trapped error.
            SettingsBinding::TellNotSaved(QStringLiteral("The options"), Err::current().description);
            return;
        }
        TrapAndGoOn(kOptionModule, proc, [&] {
            if (m_link.setEmailButtonVisible)
                m_link.setEmailButtonVisible(
                    !(user.UseSMTPEmail() && !user.SMTPConfigured() && user.UseBatchScanningInterface()));
        });
        // Reached only after a successful save. The earlier returns leave the document marked as
        // it was, since the window is still open.
        if (m_link.document) m_link.document->IsBusy = false;
    }
    accept();
}

// The option boxes write to the settings only in the save, so leaving this way needs no undoing.
// An audit directory that the Initialise Database button has already stored stays stored.
void Option_Form::Cancel_Button_Click()
{
    if (m_link.document) m_link.document->IsBusy = false;
    reject();
}

// The one gate in front of both the password window and the audit database. The callers stop
// without a message of their own when it answers false.
bool Option_Form::askAdminPassword()
{
    Password_Form password(this);
    return password.EnterPassword(QStringLiteral("Admin"), RequireUserSettings().AdminPassword(),
                                  QStringLiteral("Enter Password"), 3);
}

// The password window works directly on the user's record and not on this window's boxes, so what
// it does is independent of Save and Cancel here.
void Option_Form::SetAdminPassword_Button_Click()
{
    TrapAndGoOn(kOptionModule, QStringLiteral("SetAdminPassword_Button_Click"), [this] {
        if (!askAdminPassword()) return;
        PasswordsConfig_Form passwords(RequireUserSettings(), this);
        ShowModal(passwords);
    });
}

// Browsing starts from the folder in the box, or from the stored one when the box is empty. An
// empty answer leaves the box as it was.
void Option_Form::Browse_Config_Button_Click()
{
    TrapAndGoOn(kOptionModule, QStringLiteral("Browse_Config_Button_Click"), [this] {
        const QString start = txtAppDataPath->text().isEmpty() ? RequireUserSettings().ApplicationDataPath()
                                                               : txtAppDataPath->text();
        Dialog_Class dialog;
        const QString chosen =
            dialog.BrowseForFolder(this, QStringLiteral("Choose the default data directory"), start, true);
        if (!chosen.isEmpty()) txtAppDataPath->setText(chosen);
    });
}

void Option_Form::Browse_Audit_Button_Click()
{
    TrapAndGoOn(kOptionModule, QStringLiteral("Browse_Audit_Button_Click"), [this] {
        const QString start = txtAuditDirectory->text().isEmpty() ? RequireUserSettings().AuditDirectory()
                                                                  : txtAuditDirectory->text();
        Dialog_Class dialog;
        const QString chosen = dialog.BrowseForFolder(this, QStringLiteral("Choose the Audit Directory"), start, true);
        if (chosen.isEmpty()) return;
        txtAuditDirectory->setText(chosen);
        // The chosen folder is not stored yet, so the stored path still points to the old one.
        // Only its file name is taken: with a stored path of /a/audit.db and a choice of /b, the
        // file looked for is /b/audit.db.
        const QString database =
            FileSystem::BuildPath(chosen, QFileInfo(RequireUserSettings().AuditDatabasePath()).fileName());
        // This only informs; the chosen folder stays in the box either way, and the database is
        // made only by the Initialise Database button.
        if (!FileSystem::FileExists(database))
            MsgBox(QStringLiteral("There is no existing audit database file in this directory. Press Initialise "
                                  "Database to create it!"),
                   MsgBoxStyle::Exclamation);
    });
}

void Option_Form::Browse_Kodak_Button_Click()
{
    TrapAndGoOn(kOptionModule, QStringLiteral("Browse_Kodak_Button_Click"), [this] {
        const QString common = SystemFolders_Class().ProgramFilesCommonFiles();
        const QString kodak = FileSystem::BuildPath(common, QStringLiteral("Kodak"));
        Dialog_Class dialog;
        dialog.setTitle(QStringLiteral("Browse for Kodak Driver INI file"));
        dialog.AddFileType(QStringLiteral("INI Files"), QStringLiteral("*.ini"), false);
        dialog.setDefaultExtension(QStringLiteral("ini"));
        // Starts in the folder of the INI file already named if that file exists, else in the
        // Kodak folder under the common program files if there is one, else in the common folder
        // itself.
        dialog.setInitialPath(FileSystem::FileExists(txtKodakINIPath->text())
                                  ? QFileInfo(txtKodakINIPath->text()).absolutePath()
                              : FileSystem::FolderExists(kodak) ? kodak
                                                                : common);
        if (dialog.OpenFile(this, Dialog_Class::FolderOpenFlags())) txtKodakINIPath->setText(dialog.FilePath());
    });
}

// Makes a missing audit database or, once confirmed, replaces an existing one. The order is folder
// check, storing the folder, password, then the work on the file. Each refusal returns from the
// lambda, which still counts as having run, so the message at the end is kept for trapped errors.
void Option_Form::InitialiseAuditDatabase_Button_Click()
{
    const QString proc = QStringLiteral("InitialiseAuditDatabase_Button_Click");
    const bool ran = Trap(kOptionModule, proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        const QString folder = txtAuditDirectory->text();
        if (!FileSystem::FolderExists(folder)) {
            MsgBox(QStringLiteral("Audit Directory specified does not exist! Please reselect a valid audit directory"),
                   MsgBoxStyle::Critical);
            return;
        }
        // Works from the folder in the box, which may not be stored yet. It is saved on its own
        // here, ahead of the Save button, because the database path used below is asked from the
        // user's record.
        if (folder != user.AuditDirectory()) {
            const QString before = user.AuditDirectory();
            user.setAuditDirectory(folder);
            Err::clear();
            if (!user.Save()) {
                // The database is not made where the settings do not point.
                user.setAuditDirectory(before);
                SettingsBinding::TellNotSaved(QStringLiteral("The audit directory"), Err::current().description);
                return;
            }
        }
        const QString database = user.AuditDatabasePath();
        // The time down to the second goes in front of the file name, so backups made at different
        // times stand side by side. The name is only prepared here; the copy is made later, and
        // only if the operator wants one.
        const QString backupName = FileSystem::BuildPath(
            user.BackupPath(), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                                   QStringLiteral("_") + QFileInfo(database).fileName());
        // Asked before any database file is created, moved or replaced.
        if (!askAdminPassword()) return;
        const QString title = QStringLiteral("Velmora");
        const QString templatePath = user.AuditTemplatePath();
        if (!FileSystem::FileExists(database)) {
            // A new database: the template's copy, or the tables made afresh where no
            // template ships.
            if (!Audit_Code::InitialiseMissingDatabase(database, templatePath, false) ||
                !FileSystem::FileExists(database)) {
                MsgBox(QStringLiteral("Unable to copy ") + templatePath + QStringLiteral(" to ") + database,
                       MsgBoxStyle::Critical, title);
                return;
            }
            // True means failure here, the reverse of the table functions used in
            // reinitialiseAuditDatabase. This path passes false and empty ODBC values, as it has
            // just made a database file.
            if (Audit_Code::UpgradeAuditDatabase(database, false, QString(), QString(), QString()))
                MsgBox(QStringLiteral("Unable to upgrade audit database: ") + database, MsgBoxStyle::Critical, title);
            else
                MsgBox(QStringLiteral("The audit datebase has been initialised"), MsgBoxStyle::Information, title);
            return;
        }
        if (MsgBox(QStringLiteral(" Are you sure you want re-initialise the audit database?"), MsgBoxStyle::YesNo,
                   title) != MsgBoxResult::Yes)
            return;
        // The method tells the operator about its own failures and answers false on a cancel too,
        // so only success is reported here.
        const bool ok = reinitialiseAuditDatabase(database, backupName);
        if (ok)
            MsgBox(QStringLiteral("The audit datebase has been re-initialised."), MsgBoxStyle::Information, title);
    });
    if (!ran)
        MsgBox(QStringLiteral("Unable to initialise audit database: ") + Err::current().description,
               MsgBoxStyle::Critical);
}

// Replaces the database in an order that can be undone: optional backup, old file renamed, new
// file made, old file deleted. Until the new file exists, the old one can be put back by a rename.
// The result is false if the operator cancels or if any step reports a failure.
bool Option_Form::reinitialiseAuditDatabase(const QString& database, const QString& backupName)
{
    UserSettings_Class& user = RequireUserSettings();
    const QString title = QStringLiteral("Velmora");
    // Cancel ends everything before a file is touched, Yes makes the copy first, and No goes on
    // without one.
    const int backup = MsgBox(QStringLiteral(" Do you want to a make a backup copy first?"), MsgBoxStyle::YesNoCancel);
    if (backup == MsgBoxResult::Cancel) return false;
    if (backup == MsgBoxResult::Yes) {
        QDir().mkpath(QFileInfo(backupName).absolutePath());
        // QFile::copy does not overwrite, so a file already at that name would make the copy fail.
        QFile::remove(backupName);
        if (!QFile::copy(database, backupName)) {
            // No backup, no re-initialising: the operator asked for a copy first.
            MsgBox(QStringLiteral("Unable to copy ") + database + QStringLiteral(" to ") + backupName,
                   MsgBoxStyle::Critical, title);
            return false;
        }
    }
    const ScreenPointer::Scope hourglass;
    // The old database waits beside the new one until the new one exists.
    const QString aside = database + QStringLiteral(".~old");
    // QFile::rename does not overwrite either; a file left under this name by an interrupted run
    // would block the rename.
    QFile::remove(aside);
    if (!QFile::rename(database, aside)) {
        MsgBox(QStringLiteral("Unable to initialise audit database: ") + database, MsgBoxStyle::Critical, title);
        return false;
    }
    const QString templatePath = user.AuditTemplatePath();
    // The answer is kept for later, while the file's presence decides whether the old database
    // goes back. If a file was made but the call answered false, the tables are skipped and the
    // failure is told at the end.
    bool ok = Audit_Code::InitialiseMissingDatabase(database, templatePath, false);
    if (!FileSystem::FileExists(database)) {
        // Nothing stands at the database path at this point, so the rename can give the old file
        // its name back.
        QFile::rename(aside, database);
        MsgBox(QStringLiteral("Unable to copy ") + templatePath + QStringLiteral(" to ") + database,
               MsgBoxStyle::Critical, title);
        return false;
    }
    // From here on the old contents exist only in the backup, if one was asked for, so nothing
    // that needs the old file may come after this line.
    QFile::remove(aside);
    if (ok) {
        const bool odbc = user.AuditUseODBC();
        const QString dsn = user.AuditODBC_DSN(), login = user.AuditODBC_User(), pwd = user.AuditODBC_Password();
        // Pairs each table function with the message for its failure, so the loop below treats the
        // three alike. A further table needs only a new row, provided its function has the same
        // parameters and answers true on success.
        struct Table
        {
            bool (*create)(const QString&, bool, const QString&, const QString&, const QString&);
            const char* failure;
        };
        const Table tables[] = {
            {&Audit_Code::CreateCompletedWorkTable, "Failed to create Completed_Work Table!"},
            {&Audit_Code::CreateCurrentWorkTable, "Failed to create Current_Work Table!"},
            {&Audit_Code::CreateDeletedWorkTable, "Failed to create Deleted_Work Table!"},
        };
        // A failure does not end the loop. If the second table fails, its message is shown, the
        // third is still tried and the upgrade still runs, so the operator learns of each failing
        // part in one go.
        for (const Table& t : tables)
            if (!t.create(database, odbc, dsn, login, pwd)) {
                MsgBox(QString::fromLatin1(t.failure), MsgBoxStyle::Critical, title);
                ok = false;
            }
        // As in the button's handler, true means that the upgrade failed.
        if (Audit_Code::UpgradeAuditDatabase(database, odbc, dsn, login, pwd)) {
            MsgBox(QStringLiteral("Unable to upgrade audit database: ") + database, MsgBoxStyle::Critical, title);
            ok = false;
        }
    }
    // Closes with one general message after the specific ones, and also covers the case where the
    // first call answered false and no table was tried.
    if (!ok)
        MsgBox(QStringLiteral("Unable to initialise audit database: ") + database, MsgBoxStyle::Critical, title);
    return ok;
}
