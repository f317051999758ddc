// The job editor's actions beside scanning and importing: "&Reload" (the working document
// again with the saved job), "Clear" (the job's workflow folder) and "Load" (files from a
// disc into the job's input folder).

#include "forms/Job_Form.h"

#include "audit/Audit_Code_Writers.h"
#include "forms/Dialog_Class.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {
const QString kJobFormActionsModule = QStringLiteral("Job_Form");

// The file types "Load" copies (upper-case extensions).
const QStringList& loadableExtensions()
{
    static const QStringList types = {QStringLiteral("TIF"), QStringLiteral("PDF"), QStringLiteral("BMP"),
                                      QStringLiteral("GIF"), QStringLiteral("JPG"), QStringLiteral("TXT"),
                                      QStringLiteral("PNG")};
    return types;
}

// Copies source over target: the copy is written beside the target first and takes its
// name only when complete, so a failed copy leaves the file that was there.
bool replaceFileWithCopy(const QString& source, const QString& target, QString* error)
{
    const QString part = target + QStringLiteral(".~tmp");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        *error = QStringLiteral("cannot copy to ") + part;
        return false;
    }
    const QString aside = target + QStringLiteral(".~old");
    const bool existed = QFileInfo::exists(target);
    QFile::remove(aside);
    if (existed && !QFile::rename(target, aside)) {
        QFile::remove(part);
        *error = QStringLiteral("cannot replace ") + target;
        return false;
    }
    if (!QFile::rename(part, target)) {
        if (existed) QFile::rename(aside, target);
        QFile::remove(part);
        *error = QStringLiteral("cannot write ") + target;
        return false;
    }
    if (existed) QFile::remove(aside);
    return true;
}

// Clears the flag on every way out.
struct JobActionBusyScope
{
    explicit JobActionBusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~JobActionBusyScope() { m_flag = false; }
    JobActionBusyScope(const JobActionBusyScope&) = delete;
    JobActionBusyScope& operator=(const JobActionBusyScope&) = delete;
    bool& m_flag;
};

// The hourglass over the window while an action runs.
struct JobActionHourglass
{
    JobActionHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~JobActionHourglass() { QApplication::restoreOverrideCursor(); }
    JobActionHourglass(const JobActionHourglass&) = delete;
    JobActionHourglass& operator=(const JobActionHourglass&) = delete;
};
} // namespace

void Job_Form::cmdReLoad_Click()
{
    if (m_actionProcessing) return;
    const JobActionBusyScope busy(m_actionProcessing);
    Trap(kJobFormActionsModule, QStringLiteral("cmdReLoad_Click"), [&] {
        if (m_saveDocument && !m_saveDocument()) return;
        if (!SaveSettings_Click(false)) return;
        if (!m_reload || !m_reload()) return;
        m_scanned = true;
        accept();
    });
}

void Job_Form::cmdClearImportCache_Click()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    const QString jobName = lstSettings->currentText();
    if (!user || jobName.isEmpty()) return;
    Trap(kJobFormActionsModule, QStringLiteral("cmdClearImportCache_Click"), [&] {
        if (MsgBox(QStringLiteral("Are you sure you want to clear this job types workflow sub directory?"),
                   MsgBoxStyle::YesNo + MsgBoxStyle::Question) != MsgBoxResult::Yes)
            return;
        const JobActionHourglass hourglass;
        const QString folder = FileSystem::BuildPath(user->WorkFlowFolder(), jobName);
        const QString failure = QStringLiteral(
            "\nFiles might be in use or this user account does not have permissions\nto delete files "
            "from the workflow subdirectory for this job.");
        QDir().mkpath(FileSystem::BuildPath(folder, QStringLiteral("lock")));
        const QStringList locks = {FileSystem::BuildPath(folder, QStringLiteral("lock/enhanced.lck")),
                                   FileSystem::BuildPath(folder, QStringLiteral("lock/importdirname.txt"))};
        for (const QString& lock : locks)
            QFile::remove(lock);
        if (QFileInfo::exists(locks[0]) || QFileInfo::exists(locks[1]))
            MsgBox(QStringLiteral("Failed to clear out the \\workflow lock subdirectory for this job!") +
                       failure,
                   MsgBoxStyle::Critical);
        QDir dir(folder);
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& file : files)
            dir.remove(file);
        if (!dir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty()) {
            MsgBox(QStringLiteral("Failed to clear out the \\workflow subdirectory for this job!") + failure,
                   MsgBoxStyle::Critical);
            return;
        }
        VelmoraSettings_Class* root = SettingsIfLoaded();
        auto job = user->Jobs().Item(jobName);
        if (!root || !job) return;
        if (!job->isLoaded()) job->Load();
        if (job->UpdateAuditDatabase())
            Audit_Code::RemoveFileFromCurrentWorkAudit(
                job->name(), QStringLiteral("QVX"), root->ComputerName(), Network_Code::GetLoggedOnUserName(),
                QStringLiteral("*"));
    });
}

QString Job_Form::LoadStartFolder()
{
    // Discs are mounted under the media folder; without one the chooser starts at home.
    const QString media = QStringLiteral("/media");
    return QFileInfo(media).isDir() ? media : QDir::homePath();
}

void Job_Form::cmdLoadCD_Click()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    JobSettings_Class* job = root ? root->CurrentJob() : nullptr;
    if (!job) return;
    Trap(kJobFormActionsModule, QStringLiteral("cmdLoadCD_Click"), [&] {
        const JobActionHourglass hourglass;
        Dialog_Class dialog;
        const QString source =
            dialog.BrowseForFolder(this, QStringLiteral("Select Load Directory"), LoadStartFolder(), false);
        if (source.isEmpty()) return;
        const QString target = job->DefInputDirectory();
        int32_t loaded = 0;
        const QFileInfoList files = QDir(source).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : files) {
            if (!loadableExtensions().contains(file.suffix().toUpper())) continue;
            QString error;
            if (replaceFileWithCopy(file.absoluteFilePath(), FileSystem::BuildPath(target, file.fileName()),
                                    &error))
                ++loaded;
            else
                Debug_Code::LogError(kJobFormActionsModule, QStringLiteral("cmdLoadCD_Click"), error);
        }
        MsgBox(QString::number(loaded) + QStringLiteral("  files loaded"), MsgBoxStyle::Information);
    });
}
