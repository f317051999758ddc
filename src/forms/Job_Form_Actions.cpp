// The job editor's actions beside scanning and importing: "&Reload" (the working document
// again with the saved job), "Clear" (the job's workflow folder) and "Load" (files from a
// disc into the job's input folder).

#include "forms/Job_Form.h"

#include "audit/Audit_Code_Writers.h"
#include "forms/Dialog_Class.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "output/OutputPaths.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "foundation/AppError.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {
const QString kJobFormActionsModule = QStringLiteral("Job_Form");

// The file types "Load" copies (upper-case extensions).
const QStringList& loadableExtensions()
{
    // Built on the first call and shared by later ones. The match is exact, so each spelling that
    // should load needs its own entry.
    static const QStringList types = {QStringLiteral("TIF"), QStringLiteral("PDF"), QStringLiteral("BMP"),
                                      QStringLiteral("GIF"), QStringLiteral("JPG"), QStringLiteral("TXT"),
                                      QStringLiteral("PNG")};
    return types;
}

} // namespace

// The steps run in a fixed order: the page edits are written, the job is saved, and only then is
// the document loaded again. A step that returns false ends the click with the window still open
// and adds no message here; the message at the end is for a body that Trap reports as failed.
void Job_Form::cmdReLoad_Click()
{
    // A message box opened by one of the steps runs its own event loop, so a second click could
    // arrive while the first is still working; the flag turns it away. The rollback restores the
    // flag on each way out.
    if (m_actionProcessing) return;
    const QScopedValueRollback busy(m_actionProcessing, true);
    if (!Trap(kJobFormActionsModule, QStringLiteral("cmdReLoad_Click"), [&] {
            // The two calls are treated differently when unset: without a save call this step is
            // skipped, without a reload call the click ends below, after the job has been saved.
            if (m_saveDocument && !m_saveDocument()) return;
            if (!SaveSettings_Click(false)) return;
            if (!m_reload || !m_reload()) return;
            m_scanned = true;
            // Reached only after a successful reload, so a failed one leaves the window open with
            // the job already stored.
            accept();
        }))
        MsgBox(QStringLiteral("The document was not reloaded: ") + Err::current().description, MsgBoxStyle::Critical);
}

// Works on the job selected in the list and on its stored settings, not on the edited copy: an
// unsaved change to the audit setting has no effect here.
void Job_Form::cmdClearImportCache_Click()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    const QString jobName = lstSettings->currentText();
    if (!user || jobName.isEmpty()) return;
    const bool ran = Trap(kJobFormActionsModule, QStringLiteral("cmdClearImportCache_Click"), [&] {
        if (MsgBox(QStringLiteral("Are you sure you want to clear this job types workflow sub directory?"),
                   MsgBoxStyle::YesNo + MsgBoxStyle::Question) != MsgBoxResult::Yes)
            return;
        // Set only after the question has been answered, and kept until the body ends.
        const ScreenPointer::Scope hourglass;
        const QString workFlow = user->WorkFlowFolder();
        const QString folder = FileSystem::BuildPath(workFlow, jobName);
        // Only a folder strictly inside the workflow folder is cleared: a job name read
        // from an older or hand-edited settings file may name the folder itself or one
        // outside it.
        if (!OutputPaths::StaysInside(workFlow, folder)) {
            Debug_Code::LogError(kJobFormActionsModule, QStringLiteral("cmdClearImportCache_Click"),
                                 QStringLiteral("Refused to clear ") + folder +
                                     QStringLiteral(": it is not a folder inside the workflow folder ") +
                                     workFlow);
            MsgBox(QStringLiteral("The workflow subdirectory of job ") + jobName +
                       QStringLiteral(" is not inside the workflow folder, nothing was cleared."),
                   MsgBoxStyle::Critical);
            return;
        }
        const QString failure = QStringLiteral(
            "\nFiles might be in use or this user account does not have permissions\nto delete files "
            "from the workflow subdirectory for this job.");
        // The parents are made too, so a job that had no workflow folder yet ends with an empty
        // one and the listing below has a folder to read.
        QDir().mkpath(FileSystem::BuildPath(folder, QStringLiteral("lock")));
        const QStringList locks = {FileSystem::BuildPath(folder, QStringLiteral("lock/enhanced.lck")),
                                   FileSystem::BuildPath(folder, QStringLiteral("lock/importdirname.txt"))};
        // The results are ignored because removing a file that does not exist also returns false;
        // the existence test below decides instead.
        for (const QString& lock : locks)
            QFile::remove(lock);
        // A lock file left behind is reported but does not stop the clearing, so the operator can
        // get this message and the next one.
        if (QFileInfo::exists(locks[0]) || QFileInfo::exists(locks[1]))
            MsgBox(QStringLiteral("Failed to clear out the \\workflow lock subdirectory for this job!") +
                       failure,
                   MsgBoxStyle::Critical);
        QDir dir(folder);
        // Takes only the files directly in the folder: subfolders, "lock" among them, stay.
        // Without the Hidden and System filters, dot files would be neither removed nor noticed by
        // the check below.
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& file : files)
            dir.remove(file);
        // The folder is listed afresh, so one file that could not be removed is enough to stop
        // here, and the audit rows are kept while files remain.
        if (!dir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty()) {
            MsgBox(QStringLiteral("Failed to clear out the \\workflow subdirectory for this job!") + failure,
                   MsgBoxStyle::Critical);
            return;
        }
        VelmoraSettings_Class* root = SettingsIfLoaded();
        auto job = user->Jobs().Item(jobName);
        if (!root || !job) return;
        // Whether the job keeps audit rows is its own setting: one not read is said.
        if (!job->isLoaded() && !job->Load()) {
            MsgBox(QStringLiteral("The folder was cleared, but the job ") + jobName +
                       QStringLiteral(" could not be read, so its current-work audit rows were not removed: ") +
                       Err::current().description,
                   MsgBoxStyle::Exclamation);
            return;
        }
        // The job name, this computer and the logged-on user are passed together, which keeps the
        // removal to this operator's rows at this workstation.
        if (job->UpdateAuditDatabase())
            DropResult(Audit_Code::RemoveFileFromCurrentWorkAudit(job->name(), QStringLiteral("QVX"),
                                                                  root->ComputerName(),
                                                                  Network_Code::GetLoggedOnUserName(),
                                                                  QStringLiteral("*")),
                       "the writer shows its failure with the rows it did not remove");
    });
    if (!ran)
        MsgBox(QStringLiteral("The workflow subdirectory was not cleared: ") + Err::current().description,
               MsgBoxStyle::Critical);
}

QString Job_Form::LoadStartFolder()
{
    // Discs are mounted under the media folder; without one the chooser starts at home.
    const QString media = QStringLiteral("/media");
    // A missing path and a plain file both fail isDir(), so either one leads to the home folder.
    return QFileInfo(media).isDir() ? media : QDir::homePath();
}

// Copies into the input folder of the stored current job; a folder typed on the Import tab counts
// only once it has been saved.
void Job_Form::cmdLoadCD_Click()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    JobSettings_Class* job = root ? root->CurrentJob() : nullptr;
    if (!job) return;
    const bool loadRan = Trap(kJobFormActionsModule, QStringLiteral("cmdLoadCD_Click"), [&] {
        const ScreenPointer::Scope hourglass;
        Dialog_Class dialog;
        const QString source =
            dialog.BrowseForFolder(this, QStringLiteral("Select Load Directory"), LoadStartFolder(), false);
        if (source.isEmpty()) return;
        const QString target = job->DefInputDirectory();
        int32_t loaded = 0;
        QStringList notLoaded;
        // Subfolders of the chosen folder are not entered. An empty folder gives an empty list and
        // ends with "0  files loaded".
        const QFileInfoList files = QDir(source).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : files) {
            // suffix() is the part after the last dot, so "scan.v2.tif" gives "TIF" and is copied,
            // while "photo.jpeg" gives "JPEG" and is passed over, appearing in neither the count
            // nor the list of failures.
            if (!loadableExtensions().contains(file.suffix().toUpper())) continue;
            // Written beside the target and renamed over it: a failed copy (logged) leaves
            // the file that was there, and is named below.
            if (Common_Functions::CopyFileOver(file.absoluteFilePath(),
                                               FileSystem::BuildPath(target, file.fileName())))
                ++loaded;
            else
                notLoaded << file.fileName();
        }
        // With five files of which three have a listed type and one of those fails, the count is 2
        // and the message names the one that failed.
        if (notLoaded.isEmpty())
            MsgBox(QString::number(loaded) + QStringLiteral("  files loaded"), MsgBoxStyle::Information);
        else
            MsgBox(QString::number(loaded) + QStringLiteral("  files loaded; these could not be copied to ") + target +
                       QStringLiteral(": ") + notLoaded.join(QStringLiteral(", ")),
                   MsgBoxStyle::Exclamation);
    });
    // Files copied before the failure stay in the input folder.
    if (!loadRan)
        MsgBox(QStringLiteral("The files were not loaded: ") + Err::current().description, MsgBoxStyle::Critical);
}
