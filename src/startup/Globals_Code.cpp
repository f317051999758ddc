// The start routine: data folders, settings, working folders, the work-audit
// database, the splash wait, crash recovery and the main window.
#include "startup/Globals_Code.h"
#include "settings/Globals_Code_Shared.h"

#include "audit/Audit_Code_Database.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/AuditTable_Class.h"
#include "audit/library/ConfigTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/Security_Class.h"
#include "audit/library/UserTable_Class.h"
#include "connectors/common/ConnectorProgress.h"
#include "forms/Debug_Form.h"
#include "forms/DmClientWindows.h"
#include "forms/FTP_Form.h"
#include "forms/ScannerOptions_Form.h"
#include "forms/SelectEmails_Form.h"
#include "forms/SelectSource_Form.h"
#include "forms/SendEmail_Form.h"
#include "forms/dms/DocuShareClientWindows.h"
#include "forms/dms/DocuShareDialogs.h"
#include "forms/dms/MeridioClientWindows.h"
#include "forms/dms/ObjectiveBrowseWindows.h"
#include "forms/dms/ObjectiveLoginDialog.h"
#include "forms/dms/OdmaClientWindows.h"
#include "forms/dms/QasSearchWindow.h"
#include "forms/dms/TRIMActions_Form.h"
#include "forms/dms/TrimClientWindows.h"
#include "forms/dms/WorkSite8XFolderBrowse.h"
#include "foundation/AppError.h"
#include "foundation/CancelFlags.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/FastINI_Class.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/StartupGlobals.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/Trap.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "output/Profile_Code_Placing.h"
#include "output/WorkingFileJournal.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ini/ProfileFile.h"
#include "platform/system/EventWait.h"
#include "platform/system/FileLocks.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/InstanceChannel.h"
#include "platform/system/TerminationSignals.h"
#include "recognition/OCR_Code_CaptureOrientation.h"
#include "routing/engine/RoutingFtp.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/EventHandler_Class.h"
#include "startup/StartupCommandLine.h"
#include "startup/StartupWindows.h"
#include "upload/Email_Code_Download.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace Globals_Code {
namespace {
const QString kGlobalsCodeModule = QStringLiteral("Globals_Code");
const QString kCrLf = QStringLiteral("\r\n");
// Held in each data folder in use, for as long as the program runs.
const QString kDataFolderLock = QStringLiteral("Velmora.lock");
using FileLocks::FolderLock;

// A mail download shows its progress in the shared progress window.
class StatusWindowDownloadProgress : public Email_Code::DownloadProgress
{
public:
    void Show(const QString& caption, int32_t steps) override { ShowPageStatus(steps, caption); }
    void Step(int32_t position) override { UpdateStatusPage(position); }
    void Close() override { UnloadStatusDisplay(); }
};

// An upload writer shows its progress in the shared progress window: shown with the bar at
// 0 and given a moment to paint, moved on, unloaded.
class StatusWindowConnectorProgress : public Connector_Code::ConnectorProgress
{
public:
    void Show(const QString& caption, int32_t maximum) override
    {
        StatusDisplay_Form::mnMax = maximum;
        StatusDisplay_Form::mcCaption = caption;
        if (StatusDisplay_Form* form = StatusDisplay_Form::loaded()) form->applyMaxAndCaption();
        SetStatusProgressValue(0);
        ShowStatusDisplay();
        QCoreApplication::processEvents();
        QThread::msleep(500);
        QCoreApplication::processEvents();
    }
    void SetValue(int32_t value) override
    {
        SetStatusProgressValue(value);
        QCoreApplication::processEvents();
    }
    void Close() override { UnloadStatusDisplay(); }
};

struct Owned
{
    std::unique_ptr<VelmoraSettings_Class> settings;
    std::unique_ptr<SystemFolders_Class> systemFolders;
    QPointer<Main_Form> mainForm;
    // The batch window of the BATCH and NOBATCH modes.
    QPointer<Processing_Form> processingForm;
    std::unique_ptr<InstanceLock> lock;
    // The locks of the data folders this instance uses (the common data folder first).
    std::vector<std::unique_ptr<FolderLock>> dataLocks;
    int instanceWaitMs = 1000;
    // The start-up sequence has returned (the window runs on its own).
    bool startUpDone = false;
    // A signal asked the program to end; the timer tries until the window can close.
    QPointer<QTimer> endSessionTimer;
    // The event loop of the program (not one inside a command or a modal window) is
    // waiting for events: what runs now runs between commands.
    bool idleAtTopLevel = false;
};

Owned& owned()
{
    static Owned o;
    return o;
}

void log(const QString& text, int32_t level)
{
    Debug_Code::LogMessage(text, level);
}

// Every step of Main traps its own failure, logs it and lets start-up go on.
template <typename F> void step(F&& f)
{
    TrapAndGoOn(kGlobalsCodeModule, QStringLiteral("Main"), std::forward<F>(f));
}

// A path written in double quotes in a hand-edited file means the path inside them.
QString withoutQuotes(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) return text.mid(1, text.size() - 2);
    return text;
}

void processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The changes start-up makes to the settings file (the shipped settings a first start
// begins with, keys read with their defaults written, the user settings and the job
// saved) are held in memory and reach the disk together, in one write, when start-up has
// made them all (or leaves early); a start that changes nothing writes nothing.
class StartupSettingsWrites
{
public:
    explicit StartupSettingsWrites(const QString& file)
        : m_file(file), m_batch(std::make_unique<ProfileFile::Batch>(file))
    {
    }
    // A start that leaves early writes what it changed on its way out; a failure is logged
    // by commit (the early leave has its own message).
    ~StartupSettingsWrites()
    {
        if (m_batch) DropResult(commit(nullptr), "an early leave; commit logged the failed write");
    }
    StartupSettingsWrites(const StartupSettingsWrites&) = delete;
    StartupSettingsWrites& operator=(const StartupSettingsWrites&) = delete;
    const QString& file() const { return m_file; }
    // False (logged, with the reason in *why) when the file could not be written.
    [[nodiscard]] bool commit(QString* why)
    {
        if (!m_batch) return true;
        QString reason;
        const bool written = m_batch->commit(&reason);
        m_batch.reset();
        if (!written)
            Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                 QStringLiteral("Failed to save the settings: ") + reason);
        if (why) *why = reason;
        return written;
    }

private:
    QString m_file;
    std::unique_ptr<ProfileFile::Batch> m_batch;
};

// The user settings and, with the batch-scanning buttons, the current job are saved as
// start-up left them; then start-up's changes to the settings file go to disk. When they
// do not, the operator of a start that has one is told that the settings are held for
// this session only; a start that runs by itself (-ROUTE, -UPLOAD, -IMPORT, -SCAN) has it
// in its log and goes on.
void SaveStartupSettings(StartupSettingsWrites& writes)
{
    bool saved = false;
    if (!Trap(kGlobalsCodeModule, QStringLiteral("Main"), [&] {
            saved = RequireUserSettings().Save(false);
            if (!saved)
                Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                     QStringLiteral("The user settings could not be saved"));
            if (RequireUserSettings().UseBatchScanningInterface())
                if (JobSettings_Class* job = RequireSettings().CurrentJob(); job && !job->Save()) {
                    saved = false;
                    Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                         QStringLiteral("The job ") + job->name() +
                                             QStringLiteral(" could not be saved"));
                }
        }))
        saved = false;
    QString why;
    if (!writes.commit(&why)) saved = false;
    if (saved) return;
    const VelmoraSettings_Class& root = RequireSettings();
    if (root.RouteMode || root.UploadMode || root.ImportMode || root.ScanMode) return;
    MsgBox(QStringLiteral("The settings could not be saved to ") + QDir::toNativeSeparators(writes.file()) +
               (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')') +
               QStringLiteral(". The program goes on with them for this session; changes made now may "
                              "not be kept. The details are in the error log."),
           MsgBoxStyle::Exclamation, QStringLiteral("Settings Not Saved"));
}

[[nodiscard]] bool MoveToRecovery(const QString& workFile, QString* kept, const QString& title);

QString pagesText(int32_t pages)
{
    return QString::number(std::max(pages, 0)) +
           (pages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
}

// A delivery of a document of the working file that the end of the last run cut short,
// finished or undone before the file is offered back: the pages of a document that went
// out whole leave the working file (they are never offered, so never delivered, again);
// the part of a document that did not go in whole is removed (its pages stay in the file).
// Returns what the operator is told (empty when there is nothing to tell); each is logged.
QString SettleWorkingFileDelivery(const QString& workFile)
{
    const QString proc = QStringLiteral("SettleWorkingFileDelivery");
    WorkingFileJournal::Delivery record;
    const bool recorded = WorkingFileJournal::ReadDelivery(workFile, &record);
    if (!recorded) {
        WorkingFileJournal::ClearDelivery(workFile);
        return {};
    }
    QString text;
    QStringList outputs, removed;
    const Main_Form::RecordedOutputs settled =
        Main_Form::SettleRecordedOutputs(record.details, record.delivered, &outputs, &removed);
    const QString name = record.outputName.isEmpty() ? QStringLiteral("being profiled") : record.outputName;
    const int32_t pages =
        record.removedPages.isEmpty() ? record.pagesBefore : int32_t(record.removedPages.size());
    const QString as = outputs.isEmpty() ? QString()
                                         : QStringLiteral(" as ") +
                                               QDir::toNativeSeparators(outputs.join(QStringLiteral(", ")));
    if (settled == Main_Form::RecordedOutputs::Complete) {
        switch (WorkingFileJournal::StateOf(workFile, record)) {
        case WorkingFileJournal::PagesState::AllThere: {
            QString error;
            if (WorkingFileJournal::RemoveDeliveredPages(workFile, record, &error)) {
                text = QStringLiteral("The document ") + name + QStringLiteral(" was delivered") + as +
                       QStringLiteral(" before Velmora ended; its ") + pagesText(pages) +
                       QStringLiteral(
                           " were taken out of the unfinished file, so they are not delivered again.");
            } else {
                Debug_Code::LogError(kGlobalsCodeModule, proc, error);
                text = QStringLiteral("The document ") + name + QStringLiteral(" was delivered") + as +
                       QStringLiteral(" before Velmora ended, but its ") + pagesText(pages) +
                       QStringLiteral(" could not be taken out of the unfinished file (") + error +
                       QStringLiteral("): do not profile them again.");
            }
            break;
        }
        case WorkingFileJournal::PagesState::Gone:
            log(QStringLiteral("The document ") + name + QStringLiteral(" was delivered") + as +
                    QStringLiteral(" and its pages had left the working file before Velmora ended"),
                Debug_Code::Info);
            break;
        case WorkingFileJournal::PagesState::Missing:
        case WorkingFileJournal::PagesState::Different:
            Debug_Code::LogError(
                kGlobalsCodeModule, proc,
                QStringLiteral("The document ") + name + QStringLiteral(" was delivered") + as +
                    QStringLiteral(", but the working file is not the one it was taken from; "
                                   "it is left as it is"));
            break;
        }
    } else if (!removed.isEmpty()) {
        text = QStringLiteral("The document ") + name +
               QStringLiteral(" was being delivered when Velmora ended; what of it was written (") +
               QDir::toNativeSeparators(removed.join(QStringLiteral(", "))) +
               QStringLiteral(") was removed, and its pages are offered again.");
    }
    if (!text.isEmpty()) log(text, Debug_Code::Info);
    WorkingFileJournal::ClearDelivery(workFile);
    return text;
}

// The working file of an earlier run goes without being offered (the document-management
// starts): a delivery it recorded is settled first, and imported files not yet deleted stay.
void dropWorkingFile(const QString& workFile)
{
    SettleWorkingFileDelivery(workFile);
    Common_Functions::DeleteFileIfExists(workFile);
    WorkingFileJournal::ClearImport(workFile);
}

// Crash recovery: a working file left by a run that did not finish. True when it was
// moved into the recovery folder (path in *recovered) to be opened once the window shows.
[[nodiscard]] bool RecoverWorkingFile(QString* recovered)
{
    const QString workFile = RequireUserSettings().TempFilePath(0);
    const QString title = QStringLiteral("Velmora File Recovery");
    const QString delivered = SettleWorkingFileDelivery(workFile);
    // Imported files still to be deleted, whose pages are in the working file.
    WorkingFileJournal::PendingImport import;
    const bool pendingImport = WorkingFileJournal::ReadImport(workFile, &import) &&
                               WorkingFileJournal::ImportLanded(workFile, import);
    if (!pendingImport) WorkingFileJournal::ClearImport(workFile);
    QStringList sources;
    for (const QString& source : import.sources)
        if (pendingImport && QFileInfo::exists(source)) sources << source;
    if (!QFileInfo::exists(workFile)) {
        if (!delivered.isEmpty()) MsgBox(delivered, MsgBoxStyle::Information, title);
        return false;
    }
    const int32_t lastPage = RequireUserSettings().LastPageProcessed();
    QString pagePart;
    if (lastPage != 0)
        pagePart = kCrLf + QStringLiteral("(It stopped processing at page ") + QString::number(lastPage) +
                   QStringLiteral(", despeckling") + kCrLf +
                   QStringLiteral("the page with a 3 x 3 filter might help)");
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (job && job->EnableInputQueuePolling()) {
        MsgBox(QStringLiteral("An unfinished import folder job has been detected!") + pagePart + kCrLf +
                   kCrLf +
                   QStringLiteral(
                       "The file will be automatically recovered when that import folder job is restarted."),
               MsgBoxStyle::Information, title);
        // The session ended while the message showed: the file waits for the next start.
        if (Startup().ProcessEndRequested) return false;
        Common_Functions::DeleteFilesQuietly(workFile);
        // Imported files not yet deleted are then the pages' one copy: they stay.
        WorkingFileJournal::ClearImport(workFile);
        return false;
    }
    // What the pages are: how many, of which job, from when.
    const int32_t pages = ImageFiles::pageCount(workFile);
    const QString what =
        kCrLf + QStringLiteral("(") + pagesText(pages) +
        (job ? QStringLiteral(" of the job ") + job->name() : QString()) + QStringLiteral(", from ") +
        QFileInfo(workFile).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm")) + u')';
    QString deliveredPart, importPart;
    if (!delivered.isEmpty()) deliveredPart = kCrLf + kCrLf + delivered;
    if (!sources.isEmpty()) {
        QStringList names;
        for (const QString& source : sources)
            names << QDir::toNativeSeparators(source);
        importPart =
            kCrLf + kCrLf +
            (sources.size() == 1
                 ? QStringLiteral("The imported pages came from ") + names.first() +
                       QStringLiteral(", which is still there: recovering them removes it, "
                                      "as the job deletes files after importing; "
                                      "not recovering them leaves it where it is.")
                 : QStringLiteral("The imported pages came from ") + names.join(QStringLiteral(", ")) +
                       QStringLiteral(", which are still there: recovering them removes "
                                      "those files, as the job deletes files after "
                                      "importing; not recovering them leaves them where "
                                      "they are."));
    }
    const int answer =
        MsgBox(QStringLiteral("An unfinished scan/import job has been detected!") + pagePart + what +
                   deliveredPart + importPart + kCrLf + kCrLf + QStringLiteral("Recover this file?"),
               MsgBoxStyle::Question + MsgBoxStyle::YesNo, title);
    // The session ended while the question was open: nobody answered, the file stays.
    if (Startup().ProcessEndRequested) return false;
    if (answer == MsgBoxResult::Yes && !sources.isEmpty()) {
        // The pages are kept: the import's deletion of its files is finished first, so
        // that the pages are never both recovered and still waiting to be imported.
        QStringList gone, kept;
        for (const QString& source : sources) {
            if (QFile::remove(source) || !QFileInfo::exists(source))
                gone << QDir::toNativeSeparators(source);
            else
                kept << QDir::toNativeSeparators(source);
        }
        WorkingFileJournal::ClearImport(workFile);
        QString text;
        if (!gone.isEmpty())
            text = QStringLiteral("Removed ") + gone.join(QStringLiteral(", ")) +
                   QStringLiteral(": its pages are in the recovered file.");
        if (!kept.isEmpty()) {
            if (!text.isEmpty()) text += kCrLf;
            text += QStringLiteral("Could not remove ") + kept.join(QStringLiteral(", ")) +
                    QStringLiteral(": its pages are in the recovered file too; do not import it again.");
            Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("RecoverWorkingFile"), text);
        } else {
            log(text, Debug_Code::Info);
        }
        MsgBox(text, kept.isEmpty() ? MsgBoxStyle::Information : MsgBoxStyle::Exclamation, title);
    }
    if (answer != MsgBoxResult::Yes && !sources.isEmpty() && import.pagesBefore == 0) {
        // The pages are all those of the imported files, which stay: they are the one copy.
        WorkingFileJournal::ClearImport(workFile);
        Common_Functions::DeleteFilesQuietly(workFile);
        log(QStringLiteral("The unfinished file was not recovered; its pages are those of ") +
                sources.join(QStringLiteral(", ")) + QStringLiteral(", which stay where they are"),
            Debug_Code::Info);
        return false;
    }
    if (answer != MsgBoxResult::Yes && !sources.isEmpty()) {
        // The imported pages stay in their files alone; the pages that were there before
        // them are kept as refused pages are.
        QString error;
        if (WorkingFileJournal::RemoveImportedPages(workFile, import, &error))
            log(QStringLiteral("The imported pages of ") + sources.join(QStringLiteral(", ")) +
                    QStringLiteral(" were taken out of the unfinished file; the files stay where they are"),
                Debug_Code::Info);
        else
            Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("RecoverWorkingFile"), error);
    }
    WorkingFileJournal::ClearImport(workFile);
    if (answer != MsgBoxResult::Yes) {
        // Refused pages are kept in the Deleted folder, as a discarded document is.
        QString reason;
        if (!Main_Form::KeepDiscardedPages(QString(), nullptr, &reason)) {
            Debug_Code::LogError(QStringLiteral("Globals_Code"), QStringLiteral("RecoverWorkingFile"),
                                 reason);
            MsgBox(reason + QStringLiteral("; they stay in ") + workFile, MsgBoxStyle::Critical, title);
        }
        return false;
    }
    return MoveToRecovery(workFile, recovered, title);
}

// Moves the working file into the recovery folder under the present time; two files in
// one minute get numbered names. When the move fails the file stays where it is and is
// named in *kept, after a message.
[[nodiscard]] bool MoveToRecovery(const QString& workFile, QString* kept, const QString& title)
{
    const QString folder =
        FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(), QStringLiteral("Recovery"));
    Common_Functions::MakeDirectoryTree(folder, false);
    const QString target =
        FileSystem::BuildPath(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")) +
                                          QStringLiteral(".tif"));
    // Two recoveries within one minute must not overwrite the first: number the second.
    QString free = target;
    for (int n = 2; QFileInfo::exists(free); ++n)
        free = target.chopped(4) + QStringLiteral("_%1.tif").arg(n);
    if (!Common_Functions::MoveFileOver(workFile, free)) {
        // The pages stay where they are and open from there, rather than being lost to
        // the next clean-up of the cache.
        log(QStringLiteral("Could not move the unfinished work file to ") + free, Debug_Code::SevereWarning);
        MsgBox(QStringLiteral("The unfinished file could not be moved to ") + folder +
                   QStringLiteral(". It is opened from the cache folder instead; save it before closing."),
               MsgBoxStyle::Exclamation, title);
        *kept = workFile;
        return true;
    }
    *kept = free;
    return true;
}

// A settings file that could not be read whole: the operator learns what was left out
// and where the file is kept as it was, and start-up goes on with what was read.
void ReportDamagedSettingsFile(const QString& file)
{
    const QStringList damage = ProfileFile::Damage(file);
    if (damage.isEmpty()) return;
    QString copy, error;
    const bool kept = ProfileFile::KeepDamagedCopy(file, &copy, &error);
    QString text = QStringLiteral("The settings file ") + file +
                   QStringLiteral(" is damaged. These parts of it could not be read and were left out:");
    for (const QString& part : damage)
        text += kCrLf + u'\t' + part;
    text += kCrLf + kCrLf;
    if (kept) {
        text += QStringLiteral("The file as it was is kept as ") + copy + u'.' + kCrLf +
                QStringLiteral("Velmora starts with the settings that could be read: check the jobs and "
                               "settings before going on.");
        log(QStringLiteral("Damaged settings file ") + file + QStringLiteral(" kept as ") + copy,
            Debug_Code::SevereWarning);
    } else {
        text += QStringLiteral("It could not be kept aside (") + error +
                QStringLiteral("), so Velmora leaves it as it is and saves no settings into it.");
        log(error, Debug_Code::SevereWarning);
    }
    MsgBox(text, MsgBoxStyle::Exclamation, QStringLiteral("Velmora"));
}

// Takes (or takes again) the lock in a data folder. A folder reached by two spellings
// has one lock.
FolderLock::State LockDataFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = FileSystem::BuildPath(canonical.isEmpty() ? folder : canonical, kDataFolderLock);
    auto& locks = owned().dataLocks;
    auto it = std::find_if(locks.begin(), locks.end(), [&](const auto& l) { return l->path() == path; });
    if (it == locks.end()) it = locks.insert(locks.end(), std::make_unique<FolderLock>(path));
    const FolderLock::State state = (*it)->tryLock();
    if (state == FolderLock::State::Unknown)
        log(QStringLiteral("Cannot tell whether another instance uses the data folder ") + folder +
                QStringLiteral(": ") + (*it)->lastError(),
            Debug_Code::SevereWarning);
    else if (state == FolderLock::State::HeldElsewhere)
        log((*it)->lastError(), Debug_Code::Detail);
    return state;
}

// True while another instance may be using this one's data: it holds the instance lock
// or the lock of a data folder (a SCAN or IMPORT start beside it), or a data folder's
// lock could not be had at all. Its cache and working file are then left alone.
[[nodiscard]] bool AnotherInstanceMayRun()
{
    const InstanceLock* lock = owned().lock.get();
    if (lock && !lock->lockPath().isEmpty() && !lock->isLocked()) return true;
    const auto& locks = owned().dataLocks;
    return std::any_of(locks.begin(), locks.end(), [](const auto& l) { return !l->isLocked(); });
}

// The file InitialiseGlobals names for the compacted copy of an image, in the cache.
QString CompactedImageFile()
{
    return FileSystem::BuildPath(RequireUserSettings().CachePath(),
                                 QStringLiteral("Compacted_Image_Tmp.tif"));
}

// Beside an instance that may be running, this one keeps its working files (the working
// file of scanned pages, the numbered page files, the undo file, the cache's output
// folder and every other file named in the cache) in a folder of its own inside the cache:
// what it deletes or writes there is never the other instance's. That instance's names
// stay as they are. False, after a message, when the folder cannot be made: start-up
// ends rather than work among the other instance's files.
[[nodiscard]] bool UseInstanceCacheFolder()
{
    UserSettings_Class& user = RequireUserSettings();
    const QString cache = user.CachePath();
    QTemporaryDir folder(FileSystem::BuildPath(
        cache, QStringLiteral("Instance-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    QString reason = folder.errorString();
    if (folder.isValid()) {
        folder.setAutoRemove(false);
        user.setInstanceCacheFolder(QFileInfo(folder.path()).fileName());
        Common_Functions::MakeDirectoryTree(user.CacheOutputFolder(), false);
        if (QFileInfo(user.CacheOutputFolder()).isDir()) {
            Startup().CompactedImagePath = CompactedImageFile();
            log(QStringLiteral("This instance keeps its working files in ") + user.CachePath(),
                Debug_Code::Info);
            return true;
        }
        reason = QStringLiteral("the folder ") + user.CacheOutputFolder() + QStringLiteral(" cannot be made");
        QDir(user.CachePath()).removeRecursively();
        user.setInstanceCacheFolder(QString());
    }
    Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                         QStringLiteral("No working folder of its own in ") + cache + QStringLiteral(": ") +
                             reason);
    MsgBox(QStringLiteral("Velmora is already running, and this copy could not make a working folder of "
                          "its own in ") +
               cache + QStringLiteral(" (") + reason + QStringLiteral(").") + kCrLf + kCrLf +
               QStringLiteral("The running copy's files are left as they are. Velmora must now close."),
           MsgBoxStyle::Critical, QStringLiteral("Velmora"));
    return false;
}

// At the end, an instance that worked in a cache folder of its own removes it with what
// it holds, but for a working file that is still there: those pages may exist nowhere
// else, so the file and its folder stay (and the log says where).
void ReleaseInstanceCacheFolder()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user || user->InstanceCacheFolder().isEmpty()) return;
    // A clean-up: what could not be removed is logged, and the working file stays.
    TrapAndGoOn(kGlobalsCodeModule, QStringLiteral("ReleaseGlobals"), [&] {
        const QString folder = user->CachePath();
        const QString workFile = user->TempFilePath(0);
        if (!QFileInfo::exists(workFile)) {
            if (!QDir(folder).removeRecursively())
                Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("ReleaseGlobals"),
                                     QStringLiteral("Could not remove ") + folder);
            return;
        }
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                                 QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.absoluteFilePath() == QFileInfo(workFile).absoluteFilePath() ||
                WorkingFileJournal::RecordFileNames(workFile).contains(entry.fileName()))
                continue;
            const bool removed = entry.isDir() && !entry.isSymLink()
                                     ? QDir(entry.absoluteFilePath()).removeRecursively()
                                     : QFile::remove(entry.absoluteFilePath());
            if (!removed)
                Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("ReleaseGlobals"),
                                     QStringLiteral("Could not remove ") + entry.absoluteFilePath());
        }
        log(QStringLiteral("Pages are left in ") + workFile, Debug_Code::Info);
    });
    user->setInstanceCacheFolder(QString());
}

// Dismisses the modal window on top, as its Cancel or close box would: its loop returns
// (a message box gives its cancel-like answer). The windows under it go on later tries.
void dismissModalWindow()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    log(QStringLiteral("The session ends: the window \"") + modal->windowTitle() +
            QStringLiteral("\" is dismissed"),
        Debug_Code::Info);
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

// One attempt to end the session: the main window closes in order once it is not in the
// middle of a command or a modal window. Until then each attempt dismisses the modal
// window on top, and the loops that wait for the operator or for work (a polling wait, a
// prompt asked again) end at their next look, as they do when the program ends; before
// the window runs, start-up ends at its next step (nothing is done on a dismissed
// window's answer), and a main window already made is closed in order when start-up has
// returned (a job its first events started, such as a polling wait, ends first).
void tryEndSession()
{
    Main_Form* main = owned().mainForm.data();
    if (!main || !owned().startUpDone) {
        Startup().ProcessEndRequested = true;
        dismissModalWindow();
        if (!main) {
            if (owned().endSessionTimer) owned().endSessionTimer->stop();
            QCoreApplication::exit(0);
        }
        return;
    }
    Startup().ProcessEndRequested = true;
    dismissModalWindow();
    if (!owned().idleAtTopLevel || main->isBusyForEndSession()) {
        // A profiling run stops at its next page.
        Cancel().CancelProfiling = true;
        return;
    }
    if (owned().endSessionTimer) owned().endSessionTimer->stop();
    main->EndSession();
    if (owned().mainForm && owned().mainForm->isVisible()) {
        // The window did not close: the program ends all the same, and what the working
        // file holds waits for the recovery at the next start.
        log(QStringLiteral("The main window did not close: ending"), Debug_Code::SevereWarning);
        EndProcess(0);
    }
}

void EndSessionOnSignal(int signalNumber)
{
    log(TerminationSignals::signalName(signalNumber) + QStringLiteral(" received: the program closes"),
        Debug_Code::Info);
    if (owned().endSessionTimer && owned().endSessionTimer->isActive()) return;
    if (!owned().endSessionTimer) {
        owned().endSessionTimer = new QTimer(qApp);
        owned().endSessionTimer->setInterval(100);
        QObject::connect(owned().endSessionTimer, &QTimer::timeout, [] { tryEndSession(); });
        // Every round of an event loop starts awake; only the program's own loop (level
        // 1) says, before it waits, that it is between commands. A timer that fires in a
        // command's own processing of events finds the flag off.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, owned().endSessionTimer,
                             [] {
                                 owned().idleAtTopLevel =
                                     QThread::currentThread()->loopLevel() == 1 && EventWait::depth() == 0;
                             });
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, owned().endSessionTimer,
                             [] { owned().idleAtTopLevel = false; });
        }
    }
    owned().endSessionTimer->start();
    tryEndSession();
}

// The document-management set-up of every library mode: the relay's host, the library
// name, the database type and the library's shared settings. Until the library name is
// known, any failure ends the program with its reason. False when start-up ends.
[[nodiscard]] bool DocsSetUp()
{
    StartupGlobals& s = Startup();
    VelmoraSettings_Class& root = RequireSettings();
    UserSettings_Class& user = RequireUserSettings();
    const auto fatal = [](const QString& reason) {
        MsgBox(QStringLiteral("DOCS is not properly configured on this PC - program aborting with error: ") +
                   reason,
               MsgBoxStyle::Critical);
        StartupWindows::HideSplash();
        ScreenPointer::set(ScreenPointer::Default);
        return false;
    };
    try {
        user.setIgnoreFieldSeparators(false);
        root.LockAddAuditStamp = false;
        root.LockForceQA = false;
        if (JobSettings_Class* job = root.CurrentJob()) job->setUseBatchScanning(true);
        s.TarvixServerAddress = Docs_Code::ReadRelaySettings().host;
        if (s.TarvixServerAddress.isEmpty()) {
            Debug_Code::LogError(QStringLiteral("Globals_Code"), QStringLiteral("DocsSetUp"),
                                 QStringLiteral("Unable to determine TARVIX Server's IP address: no ") +
                                     Docs_Code::RelayServerSettingName());
            MsgBox(QStringLiteral("Unable to determine TARVIX Server's IP address"), MsgBoxStyle::Critical);
            StartupWindows::HideSplash();
            return false;
        }
        QString why;
        if (!HummingbirdDm::CreateApplication(&why))
            return fatal(why.isEmpty() ? QStringLiteral("the DM client is not set up") : why);
        Globals_Code::GetDocsLibraryName(QString());
        // No library name: the look-up said so and ended the program.
        if (ProcessEnded()) {
            StartupWindows::HideSplash();
            return false;
        }
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"));
        return fatal(Err::current().description);
    }

    step([] { Docs_Code::ProbeDatabaseType(); });
    // The library's shared settings, read before any is used. One that could not be read
    // (the library refused the read or did not answer) is not one the library lacks: the
    // start ends, naming them, rather than run on a guess. A station that took its own
    // output folder for the library's batch folder would write batch images where no other
    // station finds them and find none of the library's; the other settings decide where
    // deleted pages go and in what form images are written.
    bool settingsRead = true;
    step([&] {
        DocsGlobals& docs = Docs();
        docs.ConfigTable = std::make_unique<ConfigTable_Class>();
        ConfigTable_Class& config = *docs.ConfigTable;
        const QStringList names = {QStringLiteral("Batch_Location"), QStringLiteral("Show_RotateOther"),
                                   QStringLiteral("Edit_SaveNewVersion"),
                                   QStringLiteral("UseSecureTIFFormat"), QStringLiteral("PerUserSubDirs")};
        QHash<QString, QString> values;
        QStringList notRead;
        QString firstWhy;
        for (const QString& name : names) {
            QString why;
            if (!config.gxGetValue(name, &why)) {
                notRead << name;
                if (firstWhy.isEmpty()) firstWhy = why;
            }
            values.insert(name, config.Value());
        }
        if (!notRead.isEmpty()) {
            settingsRead = false;
            Debug_Code::LogError(
                kGlobalsCodeModule, QStringLiteral("Main"),
                QStringLiteral("The library's settings %1 could not be read (%2): the start ends")
                    .arg(notRead.join(QStringLiteral(", ")), firstWhy));
            MsgBox(QStringLiteral("The library's settings could not be read: ") +
                       notRead.join(QStringLiteral(", ")) + QStringLiteral(" (") + firstWhy +
                       QStringLiteral(").\r\n\r\nThe program ends rather than work without them.  Please "
                                      "start it again once the library answers."),
                   MsgBoxStyle::Critical);
            return;
        }
        QString location = values.value(QStringLiteral("Batch_Location"));
        location.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        // A UNC path keeps its leading pair of backslashes.
        if (location.startsWith(u'\\') && !location.startsWith(QStringLiteral("\\\\")))
            location.prepend(u'\\');
        // A library without a batch folder ("" for no row, "-1" for an empty value) leaves the
        // job's own output folder: start-up saves the job, and such a value would replace it.
        if (location.isEmpty() || location == QLatin1String("-1")) {
            log(QStringLiteral("The library names no Batch_Location: the job's output folder stays"),
                Debug_Code::SevereWarning);
        } else if (JobSettings_Class* job = root.CurrentJob()) {
            job->setDefOutputDirectory(location);
        }
        const auto on = [&](const char* name) {
            return values.value(QString::fromLatin1(name)) == QLatin1String("TRUE");
        };
        s.ShowRotateOther = on("Show_RotateOther");
        s.EditSaveNewVersion = on("Edit_SaveNewVersion");
        if (JobSettings_Class* job = root.CurrentJob()) job->setUseSecureTIFFormat(on("UseSecureTIFFormat"));
        s.PerUserSubDirs = on("PerUserSubDirs");
    });
    if (!settingsRead) {
        StartupWindows::HideSplash();
        ScreenPointer::set(ScreenPointer::Default);
        return false;
    }
    step([&] {
        QString deleted = FileSystem::BuildPath(user.ApplicationDataPath(), QStringLiteral("Deleted"));
        if (s.PerUserSubDirs) deleted = FileSystem::BuildPath(deleted, root.Username());
        s.DeletedFilesFolder = deleted;
        user.setDeleteDirectory(deleted);
    });
    step([&] { dropWorkingFile(user.TempFilePath(0)); });
    return true;
}

// BATCH and NOBATCH: the user's right to batch work, then the batch window, with the main
// window loaded behind it and not shown. False when start-up ends.
[[nodiscard]] bool BatchSetUp()
{
    StartupGlobals& s = Startup();
    s.IsBatchMode = true;
    s.IsEditMode = false;
    if (!Globals_Code::CheckDocsUserRights(QStringLiteral("Batch"))) {
        StartupWindows::HideSplash();
        return false;
    }
    if (!RequireUserSettings().HideSplashScreen()) QThread::msleep(750);
    StartupWindows::HideSplash();
    step([] {
        owned().processingForm = new Processing_Form;
        owned().processingForm->show();
    });
    step([] {
        owned().mainForm = new Main_Form;
        StartupWindows::HandOverChannel(*owned().mainForm);
    });
    return true;
}

// EDIT: the document named on the command line (or by a print request) is the edited
// library document; the user's right to edit, the document's security and whether it may
// be changed. Without a document the start is not an edit. False when start-up ends.
[[nodiscard]] bool EditSetUp()
{
    StartupGlobals& s = Startup();
    VelmoraSettings_Class& root = RequireSettings();
    s.IsBatchMode = false;
    // The document path of the command line is the edited document from the start.
    s.EditDocumentPath = root.DocumentPath;
    if (s.PrintRequested) {
        s.EditDocumentPath = s.PrintRequestFile;
        root.EditMode = true;
    }
    if (!root.EditMode || s.EditDocumentPath.isEmpty()) {
        s.IsEditMode = false;
        return true;
    }
    s.IsEditMode = true;
    if (!QFileInfo(s.EditDocumentPath).isFile()) {
        MsgBox(QStringLiteral("Invalid edit file name.  Please try again."), MsgBoxStyle::Critical);
        StartupWindows::HideSplash();
        return false;
    }
    step([&] { Globals_Code::GetDocsLibraryName(s.EditDocumentPath); });
    if (ProcessEnded()) {
        StartupWindows::HideSplash();
        return false;
    }
    if (!Globals_Code::CheckDocsUserRights(QStringLiteral("Edit"))) {
        StartupWindows::HideSplash();
        return false;
    }
    step([&] {
        DocsGlobals& docs = Docs();
        docs.AuditTable = std::make_unique<AuditTable_Class>();
        docs.Security = std::make_unique<Security_Class>();
        docs.Security->gxGetSecurityPerson(s.EditDocumentPath);
    });
    step([&] {
        if (!Docs_Code::IsDocumentEditable(s.EditDocumentPath)) s.EditDocumentLocked = true;
    });
    return true;
}
} // namespace

int Main(int argc, char** argv)
{
    // "--help" and an unknown option are answered before the application, and any
    // window, exists.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const QString program =
            argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QStringLiteral("velmora");
        const StartupCommandLine::Verdict verdict = StartupCommandLine::Check(arguments);
        if (verdict.action == StartupCommandLine::Action::Help) {
            std::fputs(StartupCommandLine::Usage(program).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (verdict.action == StartupCommandLine::Action::Refuse) {
            std::fputs(StartupCommandLine::RefusalText(program, verdict.option).toLocal8Bit().constData(),
                       stderr);
            return StartupCommandLine::kUsageExitCode;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // A logout or a kill ends the program in order, as a close of its window does.
    TerminationSignals endSignals;
    if (!endSignals.isActive())
        log(QStringLiteral("The program cannot close in order on a signal: ") + endSignals.lastError(),
            Debug_Code::SevereWarning);
    QObject::connect(&endSignals, &TerminationSignals::terminationRequested, &EndSessionOnSignal);
    QObject::connect(&endSignals, &TerminationSignals::handlerRestored, [](int signalNumber) {
        log(QStringLiteral("The handler of ") + TerminationSignals::signalName(signalNumber) +
                QStringLiteral(" had been replaced (by a scanner library) and is back"),
            Debug_Code::Detail);
    });
    QStringList parts;
    for (const QString& arg : app.arguments().mid(1))
        if (!arg.isEmpty()) parts << (arg.contains(u' ') || arg.contains(u'\t') ? u'"' + arg + u'"' : arg);
    int exitCode = 0;
    if (!StartUp(parts.join(u' '), &exitCode) || ProcessEnded()) {
        // The session ended once the window was made: it closes in order, as it does on a
        // signal that comes later.
        if (ProcessEnded() && owned().mainForm && owned().mainForm->isVisible()) owned().mainForm->EndSession();
        ReleaseGlobals();
        return exitCode;
    }
    owned().startUpDone = true;
    const int result = QApplication::exec();
    ReleaseGlobals();
    return result;
}

bool StartUp(const QString& commandLine, int* exitCode, const QString& programFolder)
{
    *exitCode = 0;
    Startup() = StartupGlobals{};
    Startup().ProcessEndRequested = false;
    const QString title = QStringLiteral("Velmora");
    auto end = [&](int code) {
        ScreenPointer::set(ScreenPointer::Default);
        *exitCode = code;
        return false;
    };

    Debug_Form::InstallAsLogWindow();
    // The scanner's source-selection and settings dialogs.
    SelectSource_Form::Install();
    ScannerOptions_Form::Install();
    // Files sent by e-mail go straight out or through the e-mail dialog.
    SendEmail_Form::Install();
    // Mail downloads: the progress window, and the dialog that chooses the messages.
    static StatusWindowDownloadProgress downloadProgress;
    Email_Code::setDownloadWindows(&downloadProgress, SelectEmails_Form::Chooser());
    // Routing's FTP sources and outputs go through the FTP window's transfer.
    Routing_Code::SetFtpTransfer([](const Profile_Code::FtpPutRequest& r) {
        return FTP_Form::TransferFiles(r.server, r.port, r.user, r.password, r.remoteFolder, r.localFolder,
                                       r.file, r.security, r.temporaryName, r.naming);
    });
    // Upload writers: the progress window.
    static StatusWindowConnectorProgress connectorProgress;
    Connector_Code::setConnectorProgress(&connectorProgress);
    // The TRIM Context browse of record actions: the Insert Action window.
    TRIMActions_Form::Install();
    // The Objective browse of ZDX fields: the folder tree and the group, user and workflow choosers.
    InstallObjectiveBrowseWindows();
    // The Objective 7.0 log-on asks for a login through the password window.
    ObjectiveLoginDialog::Install();
    // The clean-up chain tests page orientation by reading the page.
    OCR_Code::InstallCaptureOrientation();
    // A field's output value fills the field and group tokens of its prefix and suffix.
    ZDX_Code::InstallFieldTokenExpansion();
    // The root settings parse the command line ("-DEBUG" opens the log window here).
    owned().settings = std::make_unique<VelmoraSettings_Class>(commandLine);
    InstallSettings(owned().settings.get());
    if (!programFolder.isEmpty()) RequireSettings().setApplicationPath(programFolder);
    step([] { Debug_Code::ShowDebugUserAndComputer(); });
    step([] {
        log(QStringLiteral("Creating SystemFolders_Class"), Debug_Code::Info);
        owned().systemFolders = std::make_unique<SystemFolders_Class>();
        Globals().SystemFolders = owned().systemFolders.get();
    });
    step([] {
        log(QStringLiteral("Checking if Override.ini file exists"), Debug_Code::Info);
        if (QFileInfo::exists(
                FileSystem::BuildPath(RequireSettings().ApplicationPath(), QStringLiteral("override.ini"))))
            ReadOverrideIni();
    });

    const QString common = RequireSettings().CommonDataFolder();
    step([&] { Common_Functions::MakeDirectoryTree(common, false); });
    if (QFileInfo(common).isDir()) {
        log(QStringLiteral("Common Data Folder = ") + common, Debug_Code::Info);
    } else {
        MsgBox(QStringLiteral("Error: Could not determine the Windows CommonDataFolder location!"),
               MsgBoxStyle::Critical);
        log(QStringLiteral("Common Data Folder = ") + common, Debug_Code::SevereWarning);
        return end(1);
    }
    if (!owned().systemFolders || !owned().systemFolders->HasWritePermissions(common)) {
        MsgBox(QStringLiteral("Error: The user does not have enough permissions on the ") + kCrLf + kCrLf +
                   common + kCrLf + kCrLf + QStringLiteral(" folder and it's sub folders to run Velmora!") +
                   kCrLf + kCrLf +
                   QStringLiteral(
                       "Please ensure this user has read, write and modify permisions on this folder and "
                       "it's sub folders.") +
                   kCrLf + QStringLiteral("The application must now close."),
               MsgBoxStyle::Critical, title);
        return end(1);
    }

    WaitForPreviousInstance();
    if (Startup().ProcessEndRequested) return end(0);
    ScreenPointer::set(ScreenPointer::Hourglass);

    const QString cfg = FileSystem::BuildPath(common, QStringLiteral("Velmora.cfg"));
    step([&] {
        RequireSettings().MainStore().setFileName(cfg);
        RequireSettings().MainStore().setUseRegistry(true);
    });
    StartupSettingsWrites settingsWrites(cfg);
    step([&] {
        // A first start begins with the settings shipped beside the program.
        const QString seed =
            FileSystem::BuildPath(RequireSettings().ApplicationPath(), QStringLiteral("Default.cfg"));
        if (!QFileInfo::exists(seed) || QFileInfo::exists(cfg) || RequireSettings().UpgradingFromVersion3())
            return;
        QString why;
        if (!ProfileFile::Seed(cfg, seed, &why))
            Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                 QStringLiteral("Failed to copy ") + seed + QStringLiteral(" to ") + cfg +
                                     QStringLiteral(": ") + why);
        else if (!RequireSettings().MainStore().INIFile().Load())
            Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                 QStringLiteral("The settings file ") + cfg +
                                     QStringLiteral(" could not be read after it was made from ") + seed);
    });
    step([&] { ReportDamagedSettingsFile(cfg); });

    std::unique_ptr<EventHandler_Class> upgradeListener;
    step([&] {
        if (RequireSettings().UpgradingFromVersion3())
            upgradeListener = std::make_unique<EventHandler_Class>(RequireSettings());
    });
    step([] { Startup().SplashWaitOver = false; });
    StartupWindows::LoadSplash();
    // The TRIM Context SDK's pick-one lists and record search dialog.
    InstallTrimClientWindows();
    // The DocuShare client's server list and collection chooser.
    InstallDocuShareClientWindows();
    // ODMA's document picker and the QAS address search.
    InstallOdmaClientWindows();
    InstallQasSearchWindow();
    // The WorkSite client's folder-browse window.
    InstallWorkSiteClientWindows();
    // The DocuShare connector's save-action window and document picker.
    InstallDocuShareWindows();
    // The Meridio module's category, container and keyword windows.
    InstallMeridioClientWindows();
    step([] {
        // Read through the store that will hold the user settings: the user's own file
        // when the workstation's settings are not in use.
        if (RequireSettings().UserSettingsStore().BooleanSetting(
                QStringLiteral("Settings"), QStringLiteral("Hide Splash Screen"), false, false)) {
            log(QStringLiteral("Hiding Splash Form"), Debug_Code::Detail);
        } else {
            log(QStringLiteral("Showing Splash Form"), Debug_Code::Detail);
            StartupWindows::ShowSplash();
        }
    });
    step([] { SeedSettingDefaults(); });
    step([] {
        log(QStringLiteral("Starting settings load"), Debug_Code::Info);
        // A part that could not be read is logged by the load; a damaged file is reported
        // to the operator (ReportDamagedSettingsFile).
        if (!RequireSettings().Load())
            Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                 QStringLiteral("The settings were not all loaded"));
        Debug_Code::PositionDebugWindow();
        log(QStringLiteral("Finished settings load"), Debug_Code::Info);
    });
    // The user's own settings file, when the user settings live there.
    step([&] {
        const QString userFile = RequireSettings().UserFilepath();
        if (QFileInfo(userFile).absoluteFilePath() != QFileInfo(cfg).absoluteFilePath())
            ReportDamagedSettingsFile(userFile);
    });
    upgradeListener.reset();
    step([] { InitialiseGlobals(); });
    if (!CreateApplicationFolders()) return end(1);
    // The user settings may keep the working folders in a data folder of their own.
    step([] { LockDataFolder(RequireUserSettings().ApplicationDataPath()); });
    // The names of the temporary files copies make where a file system gives no nameless
    // ones are recorded there while they exist; those an ended run left go now (a running
    // copy's stay: each record names its process).
    step([] {
        FileOps::setTemporaryRecordFolder(
            FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(), QStringLiteral("Temporaries")));
        QStringList removed, kept;
        FileOps::removeLeftTemporaries(&removed, &kept);
        for (const QString& file : removed)
            log(QStringLiteral("Removed ") + file + QStringLiteral(", a temporary file of a copy an ended run left"),
                Debug_Code::Info);
        for (const QString& why : kept)
            log(QStringLiteral("A temporary file of a copy an ended run left is kept: ") + why,
                Debug_Code::Warning);
    });
    // Beside a running instance the cache is that instance's work: it is left alone, and so
    // are the folders of pages its runs write aside.
    if (AnotherInstanceMayRun()) {
        log(QStringLiteral("Another instance is running: its cache files are left as they are"),
            Debug_Code::Info);
        if (!UseInstanceCacheFolder()) return end(1);
    } else {
        step([] {
            // What an earlier session left in the cache (a copy of a document a failed save
            // or profiling run wrote there, an output it did not deliver) goes, each logged.
            UserSettings_Class& user = RequireUserSettings();
            QStringList left;
            for (const QString& folder : {user.CachePath(), user.CacheOutputFolder()})
                for (const QFileInfo& file :
                     QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                    left << file.absoluteFilePath();
            DeleteCacheFiles(QStringList{QStringLiteral("Velmoratmp.tif")} +
                             WorkingFileJournal::RecordFileNames(user.TempFilePath(0)));
            for (const QString& file : left)
                if (!QFileInfo::exists(file))
                    log(QStringLiteral("Removed ") + file +
                            QStringLiteral(", left in the cache by an earlier session"),
                        Debug_Code::Info);
        });
        // The hidden folders of pages a killed run left beside its output.
        step([] { Profile_Code::SweepPageStaging(Profile_Code::PageStagingRecordsFolder()); });
    }
    // Each table that could not be made is told to the operator by the step itself.
    step([] { DropResult(Audit_Code::PrepareAuditDatabase(), "each table not made is told by the step"); });

    while (!Startup().SplashWaitOver && !Startup().ProcessEndRequested) {
        processEvents();
        QThread::msleep(10);
    }
    // The session ended during the wait.
    if (Startup().ProcessEndRequested) return end(0);
    log(QStringLiteral("DDE received"), Debug_Code::Detail);
    processEvents();
    ScreenPointer::set(ScreenPointer::Hourglass);

    StartupGlobals& s = Startup();
    VelmoraSettings_Class& root = RequireSettings();
    const bool docsMode = root.EditMode || root.BatchMode || root.NoBatchMode;
    if (!docsMode) {
        step([&] {
            processEvents();
            s.IsBatchMode = false;
            s.IsEditMode = false;
            s.DocsRestrictedMode = false;
            s.IsNoDocsMode = true;
        });
        // A print request makes the named file the document to print (the edit set-up of
        // the library modes is not part of stand-alone start-up).
        if (s.PrintRequested) s.EditDocumentPath = s.PrintRequestFile;
    } else {
        if (root.NoBatchMode) s.DocsRestrictedMode = true;
        // The DM client's profile form, open dialog and profile display.
        InstallDmClientWindows();
        if (!DocsSetUp()) return end(1);
        if (root.BatchMode || root.NoBatchMode) {
            if (!BatchSetUp()) return end(1);
            SaveStartupSettings(settingsWrites);
            log(QStringLiteral("Global: Parameters initialised"), Debug_Code::Info);
            ScreenPointer::set(ScreenPointer::Default);
            return true;
        }
        if (!EditSetUp()) return end(1);
    }

    bool recoveredFile = false;
    QString recoveryPath;
    if (s.IsNoDocsMode) {
        step([&] {
            s.DeletedFilesFolder =
                FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(), QStringLiteral("Deleted"));
            RequireUserSettings().setDeleteDirectory(s.DeletedFilesFolder);
            if (!s.PrintRequested && !AnotherInstanceMayRun())
                recoveredFile = RecoverWorkingFile(&recoveryPath);
        });
    } else if (s.IsEditMode) {
        bool found = true;
        step([&] {
            if (s.DeletedFilesFolder.isEmpty())
                s.DeletedFilesFolder = FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(),
                                                             QStringLiteral("Deleted"));
            RequireUserSettings().setDeleteDirectory(s.DeletedFilesFolder);
            dropWorkingFile(RequireUserSettings().TempFilePath(0));
            found = QFileInfo(s.EditDocumentPath).isFile();
        });
        if (!found) {
            MsgBox(QStringLiteral("Invalid file name: ") + s.EditDocumentPath, MsgBoxStyle::Critical);
            StartupWindows::HideSplash();
            return end(1);
        }
    }
    StartupWindows::HideSplash();
    SaveStartupSettings(settingsWrites);
    log(QStringLiteral("Global: Parameters initialised"), Debug_Code::Info);

    if (s.PrintRequested) {
        // A print run: the main window loads the file without showing itself, the print
        // window prints it, and the program ends. An unfinished working file is kept in the
        // recovery folder first, since the load replaces the working file. A run that
        // printed nothing ends with a failure, so the sender is not told the file was printed.
        // The unfinished pages must be out of the way before the load replaces them: when they
        // could not be moved, nothing is printed and they stay where they are.
        bool workKept = false;
        step([&] {
            const QString workFile = RequireUserSettings().TempFilePath(0);
            QString kept;
            if (AnotherInstanceMayRun()) {
                workKept = true;
                return;
            }
            SettleWorkingFileDelivery(workFile);
            workKept = !QFileInfo::exists(workFile) ||
                       (MoveToRecovery(workFile, &kept, QStringLiteral("Velmora File Recovery")) && kept != workFile);
        });
        if (!workKept) {
            Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                 QStringLiteral("Print request for ") + s.PrintRequestFile +
                                     QStringLiteral(" not printed: the unfinished work file could not be kept aside"));
            return end(1);
        }
        bool printed = false;
        step([&] {
            Main_Form printForm;
            printForm.gxLoadImageFile(s.PrintRequestFile, QString(), 1, false, true);
            if (printForm.isDocumentLoaded()) printed = printForm.ShowPrintDialog();
            log(QStringLiteral("Print request for ") + s.PrintRequestFile +
                    (printed ? QStringLiteral(" printed") : QStringLiteral(" not printed")),
                printed ? Debug_Code::Info : Debug_Code::SevereWarning);
        });
        step([] { Common_Functions::DeleteFileIfExists(RequireUserSettings().TempFilePath(0)); });
        return end(printed ? 0 : 1);
    }

    // The session ended during the recovery question.
    if (Startup().ProcessEndRequested) return end(0);
    step([&] {
        owned().mainForm = new Main_Form;
        owned().mainForm->show();
        StartupWindows::HandOverChannel(*owned().mainForm);
        processEvents();
    });
    if (!owned().mainForm || !owned().mainForm->isVisible()) {
        MsgBox(QStringLiteral("Failed to Launch the Main Viewer.  Velmora can not start.") + kCrLf + kCrLf +
                   QStringLiteral(
                       "Please reboot your computer.  If this fails then please re-install Velmora from the "
                       "CD.  And finally if the problem is still not resolved then please apply any "
                       "avaialble Windows critical updates."),
               MsgBoxStyle::Critical, QStringLiteral("Velmora Failed to Start"));
        return end(1);
    }
    Main_Form& main = *owned().mainForm;
    if (recoveredFile) {
        step([&] {
            main.OpenImage(recoveryPath);
            if (!main.ReloadImage())
                Debug_Code::LogError(kGlobalsCodeModule, QStringLiteral("Main"),
                                     QStringLiteral("The recovered file ") + recoveryPath +
                                         QStringLiteral(" could not be shown again; it stays in ") + recoveryPath);
            if (RequireUserSettings().UseJobButtonInterface() && main.isDocumentLoaded())
                main.JobButtons_Frame->hide();
        });
    }
    step([&] {
        // VIEW mode: the file named on the command line opens once the window shows.
        if (RequireSettings().ViewMode && !RequireSettings().AutoStartViewModeFilename.isEmpty())
            main.OpenImage(RequireSettings().AutoStartViewModeFilename);
    });
    step([&] {
        if (RequireUserSettings().ShowStartupHints() && s.IsNoDocsMode &&
            RequireUserSettings().UseBatchScanningInterface()) {
            ScreenPointer::set(ScreenPointer::Default);
            // The job-button panel shows behind the hints: its timer is let run first (a
            // second at most).
            if (main.JobButton_Timer->isActive()) {
                QEventLoop wait;
                QObject::connect(main.JobButton_Timer, &QTimer::timeout, &wait, &QEventLoop::quit);
                QTimer::singleShot(1000, &wait, &QEventLoop::quit);
                wait.exec();
            }
            StartupWindows::ShowStartupHints(&main);
        }
    });
    ScreenPointer::set(ScreenPointer::Default);
    return true;
}

void ReleaseGlobals()
{
    owned().startUpDone = false;
    owned().idleAtTopLevel = false;
    delete owned().endSessionTimer.data();
    StartupWindows::Release();
    delete owned().mainForm.data();
    owned().mainForm = nullptr;
    delete owned().processingForm.data();
    owned().processingForm = nullptr;
    // The library's objects and the relay connection of the document-management modes.
    ResetDocs();
    ReleaseInstanceCacheFolder();
    InstallSettings(nullptr);
    Globals().SystemFolders = nullptr;
    owned().settings.reset();
    owned().systemFolders.reset();
    owned().lock.reset();
    owned().dataLocks.clear();
    ScreenPointer::set(ScreenPointer::Default);
}

void WaitForPreviousInstance()
{
    // A second stand-alone start (SCAN and IMPORT ones too) waits for the first to end,
    // and ends when it does not; the library modes have their own rules.
    // An instance is known by two locks: the per-user one beside the instance channel, and
    // one in the data folder itself, which also sees an instance on another computer that
    // shares the folder. When neither can tell, start-up goes on but treats the data as
    // another instance's (no cache clean-up, no recovery of the working file).
    VelmoraSettings_Class& root = RequireSettings();
    if (!owned().lock) owned().lock = std::make_unique<InstanceLock>();
    InstanceLock& lock = *owned().lock;
    const bool channel = !lock.lockPath().isEmpty();
    if (!channel)
        log(QStringLiteral("No private runtime folder: only the lock in the data folder tells whether "
                           "another instance runs"),
            Debug_Code::SevereWarning);
    const QString dataFolder = root.CommonDataFolder();
    // One attempt at both locks: false while another instance holds either of them.
    auto attempt = [&] {
        bool channelFree = !channel || lock.tryLock();
        if (!channelFree && !lock.heldElsewhere()) {
            // A lock that cannot be written (a full runtime folder) is no sign of another
            // instance: the data folder's lock decides, and the data is treated as shared.
            log(QStringLiteral("Cannot tell from the instance lock whether another instance runs: ") +
                    lock.lastError(),
                Debug_Code::SevereWarning);
            channelFree = true;
        }
        const bool dataFree = LockDataFolder(dataFolder) != FolderLock::State::HeldElsewhere;
        return channelFree && dataFree;
    };
    if (!root.NoDocsMode) {
        attempt();
        return;
    }
    bool free = attempt();
    for (int i = 0; i < 5 && !free; ++i) {
        QThread::msleep(static_cast<unsigned long>(owned().instanceWaitMs));
        free = attempt();
    }
    if (!free) {
        log(QStringLiteral("Another instance of the program is running: ending"), Debug_Code::Info);
        // A SCAN or IMPORT start would scan into the running copy's working file: it is
        // refused like a plain start, and since it was asked to do something, says so.
        if (root.ScanMode || root.ImportMode) {
            const QString job =
                root.ScanMode ? root.AutoStartScanModeJobType : root.AutoStartImportModeJobType;
            MsgBox(QStringLiteral("You are already running a copy of Velmora!") + kCrLf + kCrLf +
                       (job.isEmpty()
                            ? QStringLiteral("Nothing was scanned or imported: use the Velmora window "
                                             "that is open.")
                            : QStringLiteral("The job \"") + job +
                                  QStringLiteral("\" was not started: start it in the Velmora "
                                                 "window that is open.")),
                   MsgBoxStyle::Exclamation, QStringLiteral("Velmora"));
        }
        Startup().ProcessEndRequested = true;
    }
}

void setInstanceWaitForTests(int milliseconds)
{
    owned().instanceWaitMs = milliseconds;
}

void ReadOverrideIni()
{
    // Values it does not give keep their defaults.
    TrapAndGoOn(kGlobalsCodeModule, QStringLiteral("ReadOverrideIni"), [] {
        log(QStringLiteral("Getting Override.ini contents"), Debug_Code::Info);
        FastINI_Class ini;
        ini.setFilePath(
            FileSystem::BuildPath(RequireSettings().ApplicationPath(), QStringLiteral("override.ini")));
        const int32_t level = std::clamp(
            ini.GetLongSetting(QStringLiteral("Debug"), QStringLiteral("Log Level"), 8, false), 1, 16);
        Debug_Code::SetLogLevel(static_cast<int32_t>(std::lround(std::log2(level))));
        Debug_Code::SetLineCountMax(
            ini.GetLongSetting(QStringLiteral("Debug"), QStringLiteral("Line Cache"), 200, false));
        const QString appPath =
            withoutQuotes(ini.GetSetting(QStringLiteral("Folder Paths"), QStringLiteral("Application Path"),
                                         RequireSettings().ApplicationPath(), false));
        RequireSettings().setApplicationPath(appPath);
        log(QStringLiteral("Application Path = ") + appPath, Debug_Code::Info);
        const QString common =
            withoutQuotes(ini.GetSetting(QStringLiteral("Folder Paths"), QStringLiteral("Common Data"),
                                         RequireSettings().CommonDataFolder(), false));
        RequireSettings().setCommonDataFolder(common);
        log(QStringLiteral("Common Data Folder = ") + common, Debug_Code::Info);
    });
}

void SeedSettingDefaults()
{
    FastINI_Class& ini = RequireSettings().MainStore().INIFile();
    ini.SaveLongSetting(QStringLiteral("JOB DEFAULTS"), QStringLiteral("TreatUnsupportedFilesAs"), -1);
    ini.SaveLongSetting(QStringLiteral("ROUTE DEFAULTS"), QStringLiteral("TreatUnsupportedFilesAs"), -1);
    ini.SaveLongSetting(QStringLiteral("JOB DEFAULTS"), QStringLiteral("PctWhiteBP"), 9970);
}

void InitialiseGlobals()
{
    StartupGlobals& s = Startup();
    s.ScannerChanged = true;
    s.EmailAfterProfile = s.PerUserSubDirs = s.TrashCanDeleting = s.IndexingBusy = s.IsNoDocsMode = false;
    s.DocuShareServerAddress.clear();
    s.DocuShareUserName.clear();
    s.InputSubFolder.clear();
    s.PdfKeywords.clear();
    s.PdfBookmark.clear();
    s.ObjectiveConnectionKey.clear();
    s.ConnectedTRIMDatabase.clear();
    s.TempPageFileCounter = 1;
    s.CompactedImagePath = CompactedImageFile();
}

bool CreateApplicationFolders()
{
    QStringList failed;
    UserSettings_Class& user = RequireUserSettings();
    const QString data = user.ApplicationDataPath();
    QStringList folders;
    const QStringList names =
        QStringLiteral("Cache;Deleted;Output;Input;Samples;WorkFlow;Backups;Recovery;Reports;"
                       "Pictures;Routing/Input;Routing/Outbound;Routing/Output;Routing/Audit;"
                       "Routing/Errors;Upload/Archiver")
            .split(u';');
    for (const QString& name : names)
        folders << FileSystem::BuildPath(data, name);
    folders << user.CachePath() << Startup().DeletedFilesFolder << user.CacheOutputFolder()
            << user.ZDXTemplatePath();
    const QString proc = QStringLiteral("CreateApplicationFolders");
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty()) continue;
        const bool usable = TrapOr(kGlobalsCodeModule, proc, false, [&] {
            Common_Functions::MakeDirectoryTree(folder, false);
            return QFileInfo(folder).isDir() && Globals().SystemFolders->HasWritePermissions(folder);
        });
        if (!usable) failed << folder;
    }
    // The sample pages: a copy that failed is logged and the samples are simply missing.
    TrapAndGoOn(kGlobalsCodeModule, proc, [&] {
        const QString appPath = RequireSettings().ApplicationPath();
        if (data != appPath) {
            for (const char* sample : {"def_sep.tif", "sample.tif", "separator_sample.tif"}) {
                const QString from =
                    FileSystem::BuildPath(appPath, QStringLiteral("Samples/") + QLatin1StringView(sample));
                const QString to =
                    FileSystem::BuildPath(data, QStringLiteral("Samples/") + QLatin1StringView(sample));
                if (!QFileInfo::exists(to) && QFileInfo::exists(from) && !QFile::copy(from, to))
                    Debug_Code::LogError(kGlobalsCodeModule, proc,
                                         QStringLiteral("Failed to copy ") + from + QStringLiteral(" to ") +
                                             to);
            }
            // The audit database itself is made by the audit start-up step, from the
            // template beside the program when there is one.
        }
    });
    if (failed.isEmpty()) return true;
    QString text = QStringLiteral("Failed to create or modify the following folders:");
    for (const QString& folder : failed)
        text += kCrLf + u'\t' + folder;
    text += kCrLf + QStringLiteral(" Please check that you have the correct user permissions");
    MsgBox(text, MsgBoxStyle::Critical, QStringLiteral("Velmora"));
    return false;
}

} // namespace Globals_Code
