// The job editor's job list (New, Copy, Delete), loading the current job into the tabs and
// the save with its validations.

#include "forms/ItemDelete.h"
#include "forms/ItemNamePrompt.h"
#include "forms/Job_Form.h"
#include "forms/SettingsControlBinding.h"

#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "jobconfig/OutputFileTypeRule.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/ItemNameRules.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/NamedCollection.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "zdx/model/ZDX_Code_Tokens.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <type_traits>

namespace {
const QString kJobsModule = QStringLiteral("Job_Form");

// Null stands both for settings that are not loaded and for a missing current job, so callers need
// one test only.
JobSettings_Class* currentJobOrNull()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->CurrentJob() : nullptr;
}

// Clears a flag on every way out.
struct FlagScope
{
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    // A copy would clear the flag when it is destroyed, while the original is still in scope.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& m_flag;
};
} // namespace

// Fills the tabs from a working copy of the current job. Afterwards m_edit is either the copy
// being edited or, when there is no readable job, empty.
void Job_Form::LoadSettings()
{
    TrapAndGoOn(kJobsModule, QStringLiteral("LoadSettings"), [&] {
        JobSettings_Class* job = currentJobOrNull();
        if (!job) {
            // An empty m_edit makes SaveSettings_Click store nothing. A copy left over from the
            // previous job would otherwise be written into whichever job is current at the next
            // save.
            m_edit.reset();
            return;
        }
        // A job of the list is read from the settings file when it is first shown. One that
        // could not be read is not shown for editing: a save would store defaults over it.
        if (!job->isLoaded() && !job->Load()) {
            m_edit.reset();
            MsgBox(QStringLiteral("The job ") + job->name() + QStringLiteral(" could not be read from the settings file: ") +
                       Err::current().description,
                   MsgBoxStyle::Critical);
            return;
        }
        // The tabs edit a copy; Save writes it into the job.
        auto edit = std::make_unique<JobSettings_Class>(job->name());
        // The copy runs from job to m_edit here and in the opposite direction in
        // SaveSettings_Click.
        CopyJobValues(*job, *edit);
        m_edit = std::move(edit);
        // Cleared before the tabs load, so that a true value found further down comes from this
        // load.
        m_newDayNumbering = false;
        // m_loading stays true while the tabs are filled and the mode is applied. It is false
        // again before the scanner controls are enabled and before the save below.
        const FlagScope loading(m_loading);
        prepareScanner(*m_edit);
        loadCaptureTabs(*m_edit);
        loadOutputTabs(*m_edit);
        loadDestinations(*m_edit);
        // Must stay last, because the loaders before it put the job's own values into the
        // controls.
        applyDocumentManagementMode();
    });
    // Reached on the early returns too, so the scanner controls are also brought up to date when
    // no job could be shown.
    EnableScannerControls();
    // A date-named job shown on a new day numbers from 1 again: that is stored at once.
    if (m_newDayNumbering) {
        // Reset before the save so that one new day leads to one save. The argument false skips
        // the folder checks, as the operator has only opened the job and not asked to save it.
        m_newDayNumbering = false;
        DropResult(SaveSettings_Click(false), "the save tells its own failure; the numbering is stored at the next save");
    }
}

// Changes no setting. On a refusal it shows the reason, puts the focus on the box to correct and
// returns false, which ends the save before anything is copied.
bool Job_Form::validateBeforeSave()
{
    // A custom paper size needs both sizes.
    if (txtCustomHeight->isEnabled() &&
        (txtCustomHeight->text().trimmed().isEmpty() || txtCustomWidth->text().trimmed().isEmpty())) {
        MsgBox(QStringLiteral("Invalid Custom Paper Size"), MsgBoxStyle::Critical);
        txtCustomHeight->setFocus();
        return false;
    }
    // The base file name must make a file name once its placeholders are filled in.
    static const QRegularExpression refused(QStringLiteral("[<>\\\\/*?|:\"]"));
    // Two stages: a name without refused characters passes at once, and only a name containing one
    // is converted and tested again, since the character may belong to a placeholder that
    // conversion replaces. With automatic naming off the name is not tested.
    if (chkAutoNaming->isChecked() && refused.match(txtImageBaseFilename->text()).hasMatch()) {
        const QString converted =
            ZDX_Code::ReplaceSystemVariables(txtImageBaseFilename->text(), QDateTime::currentDateTime(),
                                             QStringLiteral("filename"), 0, QString(), -1, QString());
        if (refused.match(converted).hasMatch()) {
            MsgBox(QStringLiteral(
                       "Invalid Syntax or Characters in Base Filename.  Invalid characters include < > \\ / "
                       "* ? \" | :  \n\n After a Test Conversion the File Name = '") +
                       converted + QStringLiteral("'."),
                   MsgBoxStyle::Critical);
            txtImageBaseFilename->setFocus();
            return false;
        }
    }
    return true;
}

// Values travel from the controls into m_edit, from there into the job and then into the settings
// file. The result is true when everything was written or when there is no job to store, and false
// when the save was refused, failed or was already running. Callers use it to decide whether to go
// on.
bool Job_Form::SaveSettings_Click(bool checkFolders)
{
    Debug_Code::LogMessage(QStringLiteral("Save Button Clicked"), Debug_Code::Info);
    // Turns away a second call that arrives while a save is still in progress, for instance with
    // one of its messages open.
    if (m_saving) return false;
    JobSettings_Class* job = currentJobOrNull();
    if (!job || !m_edit) return true; // no job to store
    // A text the settings file cannot hold is refused before anything is stored.
    if (SettingsBinding::RefuseUnstorableBox(this)) return false;
    const FlagScope saving(m_saving);
    bool saved = false;
    // Cleared so that the description reported after the Trap call belongs to this save.
    Err::clear();
    const bool ran = Trap(kJobsModule, QStringLiteral("SaveSettings_Click"), [&] {
        // Each plain return inside this block leaves saved at false, which is how a refusal
        // reaches the caller.
        if (!validateBeforeSave()) return;
        // The pointer needs no test here: a current job was found above, and that is possible only
        // with the settings loaded.
        VelmoraSettings_Class& root = *SettingsIfLoaded();
        UserSettings_Class& user = root.UserSettings();
        // This choice belongs to the user settings and not to the job, which is one reason why
        // both are saved below.
        user.setDisplaySetup(Hide_Setup_Checkbox->isChecked());
        m_edit->setUseTwainSettings(ChkShowTWAIN->isChecked());
        // The folder checks warn; the job is saved as typed.
        if (checkFolders && Globals_Code::ValidateFolderPath(txtImportPath->text().trimmed(),
                                                             QStringLiteral("Input Directory")))
            DropResult(Globals_Code::ValidateFolderPath(txtOutputPath->text().trimmed(),
                                                        QStringLiteral("Output Directory")),
                       "the check warns; the job is saved as typed");
        if (lstIntegrationType->currentText() == QLatin1String("ZDX") &&
            ZDX_ComboBox->currentText().isEmpty()) {
            MsgBox(
                QStringLiteral(
                    "This job type has a partially configured ZDX type setting! Please correct this problem"),
                MsgBoxStyle::Critical);
            return;
        }
        const QString type = FileFormat_ComboBox->currentText();
        // The second OCR engine option must be chosen for these three types; other types pass with
        // either choice.
        if ((type == QLatin1String("RTF") || type == QLatin1String("TXT") || type == QLatin1String("XLS")) &&
            !optOCREngine[1]->isChecked()) {
            MsgBox(QStringLiteral(
                       "RTF, TXT and XLS file output formats are currently only supported through the "
                       "Omnipage OCR engine."),
                   MsgBoxStyle::Critical);
            return;
        }
        // Index 0 and -1 (nothing selected) both skip the check; the comparison starts with the
        // second entry of the list.
        if (checkFolders && Upload_ComboBox->currentIndex() >= 1) {
            if (auto upload = user.Uploads().Item(Upload_ComboBox->currentText())) {
                // Upper case makes the comparison with the two tab names independent of how the
                // tab was typed.
                const QString tab = upload->EDRMSTab().toUpper();
                const QString output = txtOutputPath->text().trimmed();
                if ((tab == QLatin1String("VELMORA ARCHIVER") || tab == QLatin1String("VELMARCHIVE")) &&
                    Common_Functions::IsSamePath(output, upload->VelmArchiveDiscPath(), TextCompare))
                    MsgBox(QStringLiteral(
                               "Warning: The Job Output Folder and Upload Velmora Archiver Disc path both "
                               "point to the same folder '") +
                               output + QStringLiteral("'\n\nPlease change the output path before saving."),
                           MsgBoxStyle::Exclamation, QStringLiteral("Invalid Output Path"));
            }
        }
        // The tabs are read only after the refusals above. The job itself is still untouched at
        // this point.
        saveCaptureTabs(*m_edit);
        saveOutputTabs(*m_edit);
        saveDestinations(*m_edit);
        // Mail after profiling belongs to an e-mail job only.
        if (m_edit->IntegrationType().compare(QLatin1String("EMAIL"), Qt::CaseInsensitive) != 0)
            Startup().EmailAfterProfile = false;
        // The spaces are part of the pattern, so VRS must stand as a separate word inside the
        // scanner name: "Model VRS TWAIN" matches, "ModelVRS TWAIN" does not.
        static const QRegularExpression vrs(QStringLiteral(" VRS "),
                                            QRegularExpression::CaseInsensitiveOption);
        if (vrs.match(txtScanner->text()).hasMatch() && m_edit->UseColour() != 0) {
            MsgBox(QStringLiteral("VRS TWAIN driver selected, switching Velmora to B&W scanning modc."),
                   MsgBoxStyle::Exclamation);
            // Both are set because saveCaptureTabs has already read the box; changing the box
            // alone would leave the old colour value in m_edit.
            Colour_ComboBox->setCurrentIndex(0);
            m_edit->setUseColour(0);
        }
        // The first change to the job itself, placed after the checks and the colour correction so
        // that a refused save leaves the job as it was.
        CopyJobValues(*m_edit, *job);
        // A job or user settings that did not reach the settings file is no save: the
        // operator hears of it and the action that asked for the save does not go on.
        const auto unsaved = [&](const QString& what) {
            // An empty text stands for the job, any other text for the user settings; the choice
            // also picks the store whose file name is shown.
            const SettingsStore_Class* store = what.isEmpty() ? job->SettingsStore() : user.SettingsStore();
            MsgBox((what.isEmpty() ? QStringLiteral("The job ") + job->name() : what) +
                       QStringLiteral(" could not be saved to the settings file ") +
                       (store ? store->FileName() : QString()) +
                       QStringLiteral(".\n\nCheck that the file and its folder can be written; the edits are "
                                      "still in this window."),
                   MsgBoxStyle::Critical, QStringLiteral("Settings Not Saved"));
        };
        // The user settings are written only once the job has been. If the second write fails, the
        // result is false although the job is already in the file.
        if (!job->Save()) return unsaved(QString());
        if (!user.Save()) return unsaved(QStringLiteral("The user settings"));
        saved = true;
    });
    // Only an error that broke off the block is told here; refusals and failed writes have shown
    // their own message.
    if (!ran) SettingsBinding::TellNotSaved(QStringLiteral("The job ") + job->name(), Err::current().description);
    if (saved && Scan_Button->isEnabled() && isVisible()) Scan_Button->setFocus();
    Debug_Code::LogMessage(QStringLiteral("Save Finished"), Debug_Code::Info);
    return saved;
}

// An empty copyFromName creates a fresh job, any other value names the job to copy. True means
// that the job was added and is selected in the list.
bool Job_Form::AddJob(const QString& copyFromName)
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user) return false;
    bool added = false;
    Err::clear();
    const bool ran = Trap(kJobsModule, QStringLiteral("AddJob"), [&] {
        JobsSettings_Collection& jobs = user->Jobs();
        QString proposal;
        // Only a copy starts with a proposed name. The existing names go into both the proposal
        // and the prompt.
        if (!copyFromName.isEmpty()) proposal = ItemNameRules::ProposeCopyName(copyFromName, jobs.jobnames());
        const QString name = ItemNamePrompt::AskNewItemName(this, QStringLiteral("Enter a name for the Job"),
                                                            QStringLiteral("Save Job Type As"), proposal,
                                                            QStringLiteral("Job"), jobs.jobnames());
        // No name means no job: the function ends without a message and returns false.
        if (name.isEmpty()) return;
        if (!jobs.AddNew(name, copyFromName)) {
            SettingsBinding::TellNotSaved(QStringLiteral("The job ") + name, Err::current().description);
            return;
        }
        // The new job holds in memory what its section now holds; one not read back is logged.
        if (auto made = jobs.Item(name); made && !made->Load())
            Debug_Code::LogError(kJobsModule, QStringLiteral("AddJob"),
                                 QStringLiteral("The new job ") + name + QStringLiteral(" could not be read back: ") +
                                     Err::current().description);
        lstSettings->addItem(name);
        // The new entry sits at the end: with three jobs before, the count is now 4 and the index
        // 3. The handler is then called directly.
        lstSettings->setCurrentIndex(lstSettings->count() - 1);
        lstSettings_Click();
        added = true;
    });
    if (!ran) SettingsBinding::TellNotSaved(QStringLiteral("The new job"), Err::current().description);
    return added;
}

void Job_Form::New_Button_Click()
{
    // The saved page count is dropped only when a job was really added; after a cancelled prompt
    // it stays.
    if (AddJob(QString())) m_savedPagesToScan.clear();
}

void Job_Form::Copy_Button_Click()
{
    // Only the name is handed over, not the working copy in m_edit.
    if (JobSettings_Class* job = currentJobOrNull())
        DropResult(AddJob(job->name()), "AddJob tells its own failure");
}

void Job_Form::Delete_Button_Click()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    // Taken before the removal, because the current text changes with the list and the failure
    // messages still need the deleted job's name.
    const QString name = lstSettings->currentText();
    if (!user || name.isEmpty()) return;
    Err::clear();
    if (!Trap(kJobsModule, QStringLiteral("Delete_Button_Click"), [&] {
        if (!ItemDelete::ConfirmItemDelete(QStringLiteral("jobtype"), name)) return;
        // A job whose deletion was not written stays in the collection and in the list.
        if (!user->Jobs().Remove(name, true)) {
            SettingsBinding::TellNotSaved(QStringLiteral("The job ") + name, Err::current().description,
                                          true);
            return;
        }
        const int at = lstSettings->currentIndex();
        lstSettings->removeItem(at);
        // Selects the entry before the deleted one: after deleting index 3 it is 2. After deleting
        // index 0, max(0, -1) gives 0, the job that moved up.
        lstSettings->setCurrentIndex(std::max(0, at - 1));
        lstSettings_Click();
    }))
        SettingsBinding::TellNotSaved(QStringLiteral("The job ") + name, Err::current().description, true);
}
