/*
 * Builds a tabbed settings dialog whose controls are tied to their storage by lists of bindings
 * instead of load and save code for each control. The constructor creates the widgets, then the
 * bindings, which hold pointers to those widgets, and loads last. Loading and saving walk the same
 * five lists, and each binding runs under a guard, so one setting that raises does not stop the
 * rest. A save first moves the values into the settings objects and, for administrators, into the
 * library's table; one call on the root settings then stores them. The dialog closes only if every
 * part of that succeeded.
 */
#include "audit/admin/AdminSettings_Form.h"

#include "audit/admin/BatchWindowHost.h"
#include "audit/library/ConfigTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "forms/DialogButtons.h"
#include "forms/Form_Code.h"
#include "forms/Form_Code_TextBoxes.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Serves both as the module name handed to the trap calls and as the dialog's object name.
const QString kAdminSettingsModule = QStringLiteral("AdminSettings_Form");

// Hands back the same pointer with its own type, so a control can be created, named and assigned
// in one expression. Without a tip the tooltip is left unset. Both texts are read as Latin-1, so
// other characters must not be put in these literals.
template <typename Widget>
Widget* adminSettingsNamed(Widget* widget, const char* name, const char* tip = nullptr)
{
    widget->setObjectName(QString::fromLatin1(name));
    if (tip) widget->setToolTip(QString::fromLatin1(tip));
    return widget;
}

// The guard used while loading. It keeps its own copy of the procedure name, so it may outlive the
// caller's string. Unlike the save guard below it records no outcome, so the load is never told
// that a step failed.
SettingsBinding::Guard adminSettingsStep(const QString& proc)
{
    return [proc](const std::function<void()>& step) { TrapAndGoOn(kAdminSettingsModule, proc, step); };
}

// A save's step: one that raised is logged and the save goes on with the next, but the save
// as a whole then reports that not everything was stored.
SettingsBinding::Guard adminSettingsSaveStep(const QString& proc, bool& allStored)
{
    // The flag is held by reference, so the guard must not outlive the caller's variable. It is
    // only ever set to false here: with steps that fail, succeed and succeed, the result stays
    // false.
    return [proc, &allStored](const std::function<void()>& step) {
        if (!Trap(kAdminSettingsModule, proc, step)) allStored = false;
    };
}

// An enterprise setting as the configuration table holds a Boolean: "TRUE" or "FALSE".
QString enterpriseBoolean(bool on)
{
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Without a user table the answer is no, so the shared settings stay closed when nobody can be
// identified. It is asked afresh at load and again at save instead of being remembered.
[[nodiscard]] bool isAdministrator()
{
    const UserTable_Class* users = Docs().UserTable.get();
    return users && users->IsAdministrator();
}
} // namespace

void AdminSettings_Form::writeEnterpriseSetting(const QString& setting, const QString& value)
{
    DocsGlobals& docs = Docs();
    // The table object is made on first need and left in the program's globals, so later writes
    // use the same one.
    if (!docs.ConfigTable) docs.ConfigTable = std::make_unique<ConfigTable_Class>();
    // A refused write comes back as false and raises nothing, so the save guard does not notice
    // it. This list is the only trace, and Save_Button_Click uses it for its message and to decide
    // whether the dialog may close.
    if (!docs.ConfigTable->gxSetValue(setting, value)) m_notWritten << setting;
}

AdminSettings_Form::AdminSettings_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(kAdminSettingsModule);
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Settings"));
    auto* layout = new QVBoxLayout(this);
    Settings_SSTab = adminSettingsNamed(new QTabWidget(this), "Settings_SSTab");
    layout->addWidget(Settings_SSTab);
    // The order of these two calls fixes the tab numbers: PC becomes 0 and Enterprise 1. Form_Load
    // enables the Enterprise tab by that number, so a page added in between would have to change
    // it there too.
    buildPCPage();
    buildEnterprisePage();

    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Save"), QStringLiteral("Save_Button"));
    Save_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    layout->addLayout(buttons.row);
    connect(Save_Button, &QPushButton::clicked, this, &AdminSettings_Form::Save_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after both pages are built, because the Browse buttons are null until then.
    connect(DeleteImagesDirectory_Button, &QPushButton::clicked, this,
            &AdminSettings_Form::DeleteImagesDirectory_Button_Click);
    connect(NetImageCache_Button, &QPushButton::clicked, this,
            &AdminSettings_Form::NetImageCache_Button_Click);

    buildBindings();
    Form_Load();
}

void AdminSettings_Form::buildPCPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PC_Page"));
    auto* outer = new QVBoxLayout(page);
    PC_Frame = adminSettingsNamed(new QGroupBox(QStringLiteral("Settings For This PC"), page), "PC_Frame");
    outer->addWidget(PC_Frame);
    // The grid is installed on the frame at once, so the controls below can be created without a
    // parent: adding them to the grid makes them children of the frame, which then deletes them.
    auto* grid = new QGridLayout(PC_Frame);

    ShowAllUserBatches_CheckBox = adminSettingsNamed(new QCheckBox(QStringLiteral("Show all Users Batches")),
                                                     "ShowAllUserBatches_CheckBox");
    ScanUserCanQA_CheckBox =
        adminSettingsNamed(new QCheckBox(QStringLiteral("Scan User can QA")), "ScanUserCanQA_CheckBox");
    CloseTwainGUIAfterScan_CheckBox = adminSettingsNamed(
        new QCheckBox(QStringLiteral("Close TWAIN Interface After Scan")), "CloseTwainGUIAfterScan_CheckBox");
    HideSplashScreen_CheckBox =
        adminSettingsNamed(new QCheckBox(QStringLiteral("Hide Splash Screen")), "HideSplashScreen_CheckBox");
    FitToWindow_CheckBox =
        adminSettingsNamed(new QCheckBox(QStringLiteral("Display Images As Fit To Window")),
                           "FitToWindow_CheckBox", "Fit To Window (ticked) or Fit To Width (unticked)");
    DontFindSeparators_CheckBox = adminSettingsNamed(
        new QCheckBox(QStringLiteral("Don't Search For Separator Pages")), "DontFindSeparators_CheckBox",
        "Don't automatically find separator pages, I'll do it manually");
    // One counter runs through the whole grid: three check boxes take rows 0 to 2, the application
    // name row 3, the next three boxes rows 4 to 6 and the deleted-images folder row 7. Only the
    // last control of a row moves it on.
    int row = 0;
    for (QCheckBox* box :
         {ShowAllUserBatches_CheckBox, ScanUserCanQA_CheckBox, CloseTwainGUIAfterScan_CheckBox})
        grid->addWidget(box, row++, 0, 1, 3);

    auto* appLabel =
        adminSettingsNamed(new QLabel(QStringLiteral("Profile  Application Name")), "ProfileAppName_Label");
    ProfileAppName_TextBox = adminSettingsNamed(new QLineEdit, "ProfileAppName_TextBox");
    appLabel->setBuddy(ProfileAppName_TextBox);
    grid->addWidget(appLabel, row, 0);
    grid->addWidget(ProfileAppName_TextBox, row++, 1, 1, 2);

    for (QCheckBox* box : {HideSplashScreen_CheckBox, FitToWindow_CheckBox, DontFindSeparators_CheckBox})
        grid->addWidget(box, row++, 0, 1, 3);

    const char* deletedTip = "Choose a network directory where deleted batches will be copied";
    auto* deletedLabel = adminSettingsNamed(new QLabel(QStringLiteral("Deleted Images Directory")),
                                            "DeleteImagesDirectory_Label", deletedTip);
    DeleteImagesDirectory_TextBox =
        adminSettingsNamed(new QLineEdit, "DeleteImagesDirectory_TextBox", deletedTip);
    DeleteImagesDirectory_Button = adminSettingsNamed(new QPushButton(QStringLiteral("Browse...")),
                                                      "DeleteImagesDirectory_Button", deletedTip);
    deletedLabel->setBuddy(DeleteImagesDirectory_TextBox);
    grid->addWidget(deletedLabel, row, 0);
    grid->addWidget(DeleteImagesDirectory_TextBox, row, 1);
    grid->addWidget(DeleteImagesDirectory_Button, row++, 2);
    // The middle column takes all spare width, so the text boxes grow with the window while labels
    // and Browse buttons keep their size.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 260);
    outer->addStretch();
    // Adding the page hands it to the tab widget; until this call it has no parent.
    Settings_SSTab->addTab(page, QStringLiteral("PC"));
}

// Built for every user, administrator or not, so the bindings have valid controls in both cases.
// Form_Load decides afterwards who may use them.
void AdminSettings_Form::buildEnterprisePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Enterprise_Page"));
    auto* outer = new QVBoxLayout(page);
    Enterprise_Frame = adminSettingsNamed(new QGroupBox(QStringLiteral("Enterprise-Wide Settings"), page),
                                          "Enterprise_Frame");
    outer->addWidget(Enterprise_Frame);
    auto* grid = new QGridLayout(Enterprise_Frame);

    const char* cacheTip = "Choose a network directory that all Ostrel users can access";
    NetImageCache_Label = adminSettingsNamed(new QLabel(QStringLiteral("Network Image Cache")),
                                             "NetImageCache_Label", cacheTip);
    NetImageCache_TextBox = adminSettingsNamed(new QLineEdit, "NetImageCache_TextBox", cacheTip);
    NetImageCache_Button =
        adminSettingsNamed(new QPushButton(QStringLiteral("Browse...")), "NetImageCache_Button", cacheTip);
    NetImageCache_Label->setBuddy(NetImageCache_TextBox);
    grid->addWidget(NetImageCache_Label, 0, 0);
    grid->addWidget(NetImageCache_TextBox, 0, 1);
    grid->addWidget(NetImageCache_Button, 0, 2);

    ShowRotateMenuOther_CheckBox =
        adminSettingsNamed(new QCheckBox(QStringLiteral("Show Rotate Other Menu Options")),
                           "ShowRotateMenuOther_CheckBox", "Display Rotate Other option form");
    SaveNewVersion_CheckBox =
        adminSettingsNamed(new QCheckBox(QStringLiteral("Save Edits As New Version")),
                           "SaveNewVersion_CheckBox", "Save edit changes as a new version");
    UseSecureTIFFormat_CheckBox =
        adminSettingsNamed(new QCheckBox(QStringLiteral("Use Secure TIF Format")),
                           "UseSecureTIFFormat_CheckBox", "TIF images will be viewable by Ostrel only.");
    PerUserDirectories_CheckBox = adminSettingsNamed(
        new QCheckBox(QStringLiteral("Per User Sub Directories")), "PerUserDirectories_CheckBox");
    // Row 0 already holds the folder line, so the four check boxes fill rows 1 to 4.
    int row = 1;
    for (QCheckBox* box : {ShowRotateMenuOther_CheckBox, SaveNewVersion_CheckBox, UseSecureTIFFormat_CheckBox,
                           PerUserDirectories_CheckBox})
        grid->addWidget(box, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 260);
    outer->addStretch();
    Settings_SSTab->addTab(page, QStringLiteral("Enterprise"));
}

void AdminSettings_Form::buildBindings()
{
    using namespace SettingsBinding;
    using U = UserSettings_Class;
    using J = JobSettings_Class;
    // Each list is loaded from and saved to one settings object, so a control belongs in the list
    // of the object that holds its key. The user settings have two lists only so that the folder
    // can be saved after the job and root settings.
    m_userBindings << Check(ShowAllUserBatches_CheckBox, U::Key_ShowAllUsersBatches)
                   << Check(ScanUserCanQA_CheckBox, U::Key_ScanUserCanQA)
                   << Check(HideSplashScreen_CheckBox, U::Key_HideSplashScreen)
                   << Check(FitToWindow_CheckBox, U::Key_FitToWindow)
                   << Check(DontFindSeparators_CheckBox, U::Key_IgnoreFieldSeparators);
    m_folderBindings << Text(DeleteImagesDirectory_TextBox, U::Key_DeleteDirectory, TextRule::Trimmed);
    m_jobBindings << Check(CloseTwainGUIAfterScan_CheckBox, J::Key_CloseTwainAfterScan);
    // The casts below are unchecked: this list must only ever be passed the root settings object,
    // as Form_Load and Save_Button_Click do. With any other settings object the behaviour would be
    // undefined.
    m_rootBindings << Custom(
        ProfileAppName_TextBox,
        [this](SettingsObject& o) {
            ProfileAppName_TextBox->setText(static_cast<VelmoraSettings_Class&>(o).ProfileAppName());
        },
        [this](SettingsObject& o) {
            static_cast<VelmoraSettings_Class&>(o).setProfileAppName(
                ProfileAppName_TextBox->text().trimmed());
        });

    // The enterprise settings: each shown from the program-wide value start-up read from the
    // library, and on save made the program's value and written to the library's table.
    const auto job = [] { return RequireSettings().CurrentJob(); };
    // These bindings ignore the object passed to them and reach their values themselves. The
    // current job is looked up on each call instead of being captured, so a job that changed or
    // went away between load and save leaves no stale pointer behind.
    m_enterpriseBindings
        << Custom(
               NetImageCache_TextBox,
               [this, job](SettingsObject&) {
                   // With no current job the box simply stays empty.
                   if (JobSettings_Class* j = job()) NetImageCache_TextBox->setText(j->DefOutputDirectory());
               },
               [this, job](SettingsObject&) {
                   const QString folder = NetImageCache_TextBox->text();
                   // The library's table is written even when there is no job; the job's own
                   // folder follows only if there is one. A refused write does not keep the job
                   // from taking the new folder.
                   writeEnterpriseSetting(QStringLiteral("Batch_Location"), folder);
                   if (JobSettings_Class* j = job()) j->setDefOutputDirectory(folder);
               })
        << Custom(
               ShowRotateMenuOther_CheckBox,
               [this](SettingsObject&) {
                   ShowRotateMenuOther_CheckBox->setChecked(Startup().ShowRotateOther);
               },
               [this](SettingsObject&) {
                   // The running program takes the new value first and the table is written from
                   // it, so the flag applies in this session even if the library refuses the
                   // write.
                   Startup().ShowRotateOther = ShowRotateMenuOther_CheckBox->isChecked();
                   writeEnterpriseSetting(QStringLiteral("Show_RotateOther"),
                                          enterpriseBoolean(Startup().ShowRotateOther));
               })
        << Custom(
               SaveNewVersion_CheckBox,
               [this](SettingsObject&) { SaveNewVersion_CheckBox->setChecked(Startup().EditSaveNewVersion); },
               [this](SettingsObject&) {
                   Startup().EditSaveNewVersion = SaveNewVersion_CheckBox->isChecked();
                   writeEnterpriseSetting(QStringLiteral("Edit_SaveNewVersion"),
                                          enterpriseBoolean(Startup().EditSaveNewVersion));
               })
        << Custom(
               UseSecureTIFFormat_CheckBox,
               [this, job](SettingsObject&) {
                   if (JobSettings_Class* j = job())
                       UseSecureTIFFormat_CheckBox->setChecked(j->UseSecureTIFFormat());
               },
               [this, job](SettingsObject&) {
                   JobSettings_Class* j = job();
                   // Leaving before the write matters: without a job the load never set this box,
                   // so it would still be unticked and "FALSE" would replace the library's value
                   // for everyone.
                   if (!j) return;
                   j->setUseSecureTIFFormat(UseSecureTIFFormat_CheckBox->isChecked());
                   // Written from the value read back from the job, not from the check box, so the
                   // table gets what the job actually holds.
                   writeEnterpriseSetting(QStringLiteral("UseSecureTIFFormat"),
                                          enterpriseBoolean(j->UseSecureTIFFormat()));
               })
        // Shown only: the flag is the library's, and this workstation does not change it.
        << Custom(
               PerUserDirectories_CheckBox,
               [this](SettingsObject&) { PerUserDirectories_CheckBox->setChecked(Startup().PerUserSubDirs); },
               [](SettingsObject&) {});
}

// Fills the controls first and sets the access rights last. Runs once, from the constructor, after
// the bindings exist.
void AdminSettings_Form::Form_Load()
{
    const QString proc = QStringLiteral("Form_Load");
    // Placing the window has its own trap, so a failure here cannot keep the settings from
    // loading. If the main form is not loaded, the dialog is not moved.
    TrapAndGoOn(kAdminSettingsModule, proc, [this] {
        if (QWidget* main = Form_Code::LoadedForm(QStringLiteral("Main_Form")))
            Form_Code::CentreFormOverForm(*this, *main);
    });
    VelmoraSettings_Class& root = RequireSettings();
    SettingsBinding::LoadAll(m_userBindings, root.UserSettings(), adminSettingsStep(proc));
    SettingsBinding::LoadAll(m_folderBindings, root.UserSettings(), adminSettingsStep(proc));
    // Without a current job the TWAIN box keeps its unticked state, and the save skips this list
    // in the same way, so that state is never written.
    if (JobSettings_Class* job = root.CurrentJob())
        SettingsBinding::LoadAll(m_jobBindings, *job, adminSettingsStep(proc));
    SettingsBinding::LoadAll(m_rootBindings, root, adminSettingsStep(proc));
    // Loaded for every user; only saving is limited to administrators.
    SettingsBinding::LoadAll(m_enterpriseBindings, root, adminSettingsStep(proc));
    TrapAndGoOn(kAdminSettingsModule, proc, [this] {
        // Read-only stops typing but not text set by code, so the folders still change through the
        // Browse buttons and the bindings.
        DeleteImagesDirectory_TextBox->setReadOnly(true);
        NetImageCache_TextBox->setReadOnly(true);
        // The library's shared settings are the administrators' to change.
        const bool admin = isAdministrator();
        Settings_SSTab->setTabEnabled(1, admin);
        // The controls are disabled one by one in addition to the tab. The element type has to be
        // spelled out because the list mixes check boxes, a label, a text box and a button, from
        // which no common type can be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ShowRotateMenuOther_CheckBox, SaveNewVersion_CheckBox, UseSecureTIFFormat_CheckBox,
                 NetImageCache_Label, NetImageCache_TextBox, NetImageCache_Button})
            w->setEnabled(admin);
        Settings_SSTab->setCurrentIndex(0);
    });
}

void AdminSettings_Form::DeleteImagesDirectory_Button_Click()
{
    TrapAndGoOn(kAdminSettingsModule, QStringLiteral("DeleteImagesDirectory_Button_Click"), [this] {
        UserSettings_Class& user = RequireUserSettings();
        // The folder handed over is the stored one, not the text in the box, so a second Browse
        // before saving is still given the old folder. The choice goes to the box only; the
        // settings change on Save.
        DropResult(Form_Code::FolderDialogForTextBox(*DeleteImagesDirectory_TextBox, user.DeleteDirectory(),
                                                     user.CachePath(), QStringLiteral("Browse for Folder"), this),
                   "a cancelled choice leaves the box as it was");
    });
}

void AdminSettings_Form::NetImageCache_Button_Click()
{
    TrapAndGoOn(kAdminSettingsModule, QStringLiteral("NetImageCache_Button_Click"), [this] {
        // Having no current job is allowed here: an empty folder is passed in place of the job's.
        JobSettings_Class* job = RequireSettings().CurrentJob();
        DropResult(Form_Code::FolderDialogForTextBox(*NetImageCache_TextBox,
                                                     job ? job->DefOutputDirectory() : QString(),
                                                     RequireUserSettings().CachePath(),
                                                     QStringLiteral("Browse for Folder"), this),
                   "a cancelled choice leaves the box as it was");
    });
}

void AdminSettings_Form::Save_Button_Click()
{
    const QString proc = QStringLiteral("Save_Button_Click");
    // A text the settings file cannot hold is refused before anything is written, naming its
    // box; every edit stays on screen.
    if (SettingsBinding::RefuseUnstorableBox(this)) return;
    // Two flags keep two kinds of failure apart: this one covers steps that raised, while
    // libraryStored further down covers writes the library's table refused. Either one keeps the
    // dialog open.
    bool allStored = true;
    const SettingsBinding::Guard step = adminSettingsSaveStep(proc, allStored);
    VelmoraSettings_Class& root = RequireSettings();
    UserSettings_Class& user = root.UserSettings();
    JobSettings_Class* job = root.CurrentJob();
    // The check boxes of the user settings and the job, then the two boxes, in that order.
    SettingsBinding::SaveAll(m_userBindings, user, step);
    if (job) SettingsBinding::SaveAll(m_jobBindings, *job, step);
    SettingsBinding::SaveAll(m_rootBindings, root, step);
    SettingsBinding::SaveAll(m_folderBindings, user, step);
    // Runs under a plain trap instead of the save guard, so a menu that could not be updated is
    // not reported as a setting that was not stored. Without a host window there is nothing to
    // update.
    TrapAndGoOn(kAdminSettingsModule, proc, [&] {
        if (BatchWindowHost* host = BatchWindows::Host())
            host->SetDistributeMenuVisible(user.UseWaterMarking());
    });
    // The library's shared settings are written by administrators only: the controls of
    // anybody else hold what this workstation read at its start, and writing them back would
    // undo what an administrator has changed since.
    bool libraryStored = true;
    if (isAdministrator()) {
        // Cleared on each attempt; otherwise a setting refused the first time and written on the
        // second would still be reported and would keep the dialog open.
        m_notWritten.clear();
        // A binding that raises here clears allStored through the guard, whereas a refused table
        // write only adds a name to m_notWritten.
        SettingsBinding::SaveAll(m_enterpriseBindings, root, step);
        libraryStored = m_notWritten.isEmpty();
        // The message has its own trap, so trouble in showing it cannot prevent the settings from
        // being stored below.
        TrapAndGoOn(kAdminSettingsModule, proc, [&] {
            if (m_notWritten.isEmpty()) return;
            MsgBox(QStringLiteral("These settings could not be saved in the library: ") +
                       m_notWritten.join(QStringLiteral(", ")) +
                       QStringLiteral(". The reason is in the log; please save them again."),
                   MsgBoxStyle::Exclamation);
        });
    }
    Err::clear(); // the reason told is this save's, never an earlier error's
    // Raising and returning false both end up as not saved. The call is made even if earlier steps
    // failed, so the values that were taken are still stored.
    const bool saved = TrapOr(kAdminSettingsModule, proc, false, [&] { return root.Save(false); });
    // What was not stored keeps the window open with the edits on screen.
    if (!saved || !allStored) {
        // A failed store takes precedence over a failed step. If the store failed without a
        // description, the reason becomes "the settings file was not written"; if it succeeded but
        // a step raised, the text about the control is used.
        const QString reason = !saved ? Err::current().description
                                      : QStringLiteral("a setting could not be taken from its control");
        SettingsBinding::TellNotSaved(QStringLiteral("The settings"),
                                      reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason);
        return;
    }
    // Only the library refused something, and the user has already been told which settings, so
    // the dialog stays open without a second message. The root settings are stored by now;
    // pressing Save again repeats the whole sequence.
    if (!libraryStored) return;
    accept();
}
