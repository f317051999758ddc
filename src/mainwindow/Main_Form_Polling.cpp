// Input-queue polling: the job action "import folder", "Open Queue", the polling loop and
// its waiting window, the pickup of the next queued file (InputQueue_Pickup does the file
// work), loading it as the working document, and the profile timer that profiles it.

#include "mainwindow/Main_Form.h"

#include "audit/Audit_Code_Writers.h"
#include "capture/CaptureGlobals.h"
#include "capture/CleanUp_Code.h"
#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/InputQueue_Pickup.h"
#include "capture/PollingRules.h"
#include "forms/ChooseFromList_Form.h"
#include "forms/Dialog_Class.h"
#include "forms/FTP_Form.h"
#include "forms/Import_Form.h"
#include "forms/Job_Form.h"
#include "forms/Polling_Form.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/UnattendedQueueRun.h"
#include "output/ProfileGlobals.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TempBeside.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "upload/Email_Code_Download.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <optional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

namespace {
// Module name handed to the error log by the functions below.
const QString kMainFormPollingModule = QStringLiteral("Main_Form");
} // namespace

// Wires the polling entry points once for the window: the menu action and its shortcut, the
// profile timer, and the resume timer that setAsideQueuedDocument and DoPolling start when the
// queue has to go on later.
void Main_Form::connectPolling()
{
    connect(menus->mnuOpenQueue, &QAction::triggered, this, [this] { mnuOpenQueue_Click(); });
    // The item is never shown, and the key of a hidden item does not fire: the window holds it.
    auto* openQueueKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    openQueueKey->setObjectName(QStringLiteral("OpenQueue_Shortcut"));
    connect(openQueueKey, &QShortcut::activated, this, [this] { OpenQueue_Key(); });
    connect(Profile_Timer, &QTimer::timeout, this, [this] { Profile_Timer_Timer(); });
    // Single shot with a zero interval: a start() does not poll at once but on the next turn of
    // the event loop, after the code that asked for it has returned.
    m_pollingResume = new QTimer(this);
    m_pollingResume->setObjectName(QStringLiteral("PollingResume_Timer"));
    m_pollingResume->setSingleShot(true);
    m_pollingResume->setInterval(0);
    connect(m_pollingResume, &QTimer::timeout, this, [this] { resumePolling(); });
}

// Builds the pickup on first use and keeps it for later runs. StopFolderWalk and DoPolling test
// m_queuePickup directly instead of calling this, so asking about a stop does not create one.
InputQueue_Pickup& Main_Form::queuePickup()
{
    if (!m_queuePickup) m_queuePickup = std::make_unique<InputQueue_Pickup>(m_queueImage);
    return *m_queuePickup;
}

void Main_Form::StopFolderWalk()
{
    if (m_queuePickup) m_queuePickup->StopFolderWalk();
}

// Tells whether a queue run must not start, and informs the user itself, so callers just return.
// It is asked again at each level (StartFolderImport, FolderImport, mnuOpenQueue_Click), as each
// can be entered on its own. A false result also means a current job exists, which
// mnuOpenQueue_Click relies on when it uses the job without a null test.
bool Main_Form::queueRunRefused()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) {
        Debug_Code::LogMessage(QStringLiteral("No current job: the input queue does not open"),
                               Debug_Code::Warning);
        return true;
    }
    // An empty text means the run may start; otherwise the text is what the user gets to read.
    // Without a job there is just a log entry and no box.
    const QString refusal = PollingRules::QueueRunRefusal(job->EnableInputQueuePolling(), isDocumentLoaded());
    if (refusal.isEmpty()) return false;
    MsgBox(refusal, MsgBoxStyle::Exclamation);
    return true;
}

// Prepares a fresh run and opens the queue. mnuOpenQueue_Click returns only when DoPolling has
// ended, so the loaded state read afterwards tells whether a queued document came into view. The
// output settings are asked for only once the run is not refused.
bool Main_Form::FolderImport()
{
    const QString proc = QStringLiteral("FolderImport");
    SetMousePointerToHourglass();
    Capture().CaptureSource = CaptureSourceType::FolderImport;
    bool result = false;
    if (!queueRunRefused() && PromptForJobOutputSettings()) {
        stepAndGoOn(proc, [&] {
            // The error count starts at zero for this run; GetWork adds the pickup's errors to it
            // and setAsideQueuedDocument adds one for each document it moves away.
            Capture().ImportErrorCount = 0;
            Capture().Cleanup.reset();
            Profiling().OutputFileList.clear();
            doc.DocumentOpenedFromFile = false;
        });
        mnuOpenQueue_Click();
        result = isDocumentLoaded();
    }
    SetMousePointerToCross(ScreenPointer::Cross);
    return result;
}

bool Main_Form::StartFolderImport()
{
    // The refusals first: a job that does not poll has no input folder to check.
    if (queueRunRefused() || !ValidJobFolders()) return false;
    // Zeroed before the run, since reportQueueDocumentCount shows this number when the queue runs
    // empty.
    doc.DocumentsProcessed = 0;
    runFolderImport();
    return isDocumentLoaded();
}

void Main_Form::mnuOpenQueue_Click()
{
    if (queueRunRefused()) return;
    // Nothing can come from a missing input folder: it is offered for creation, or named.
    if (!Globals_Code::ValidateFolderPath(CurrentJobIfLoaded()->DefInputDirectory(),
                                          QStringLiteral("Input Directory")))
        return;
    ProfilingGlobals& state = Profiling();
    // Both flags must be set before DoPolling: it reads QueueRunning at its start to decide
    // whether the run is unattended, and a StopPolling left over from an earlier halt would count
    // as a stop as soon as the queue is found empty.
    state.QueueRunning = true;
    state.StopPolling = false;
    doc.BlankPagesDeleted = -1;
    if (m_jobWindow) m_jobWindow->cmdExit_Click();
    SetMousePointerToHourglass();
    DoPolling();
    SetMousePointerToCross(ScreenPointer::Cross);
}

// When the menu item is enabled the key goes through its action, so both take the same path.
// Otherwise queueRunRefused gives the reason, and if it has none the key press is only noted in
// the log.
void Main_Form::OpenQueue_Key()
{
    if (Main_FormMenus::itemEnabled(menus->mnuOpenQueue)) {
        menus->mnuOpenQueue->trigger();
        return;
    }
    if (!queueRunRefused())
        Debug_Code::LogMessage(QStringLiteral("Ctrl+O: \"Open Queue\" is switched off here"),
                               Debug_Code::Info);
}

// True only while the queue is running and its job starts by itself. The same job opened outside a
// queue run still gets its message boxes.
bool Main_Form::queueRunsUnattended() const
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return Profiling().QueueRunning && job && job->AutoStartJob();
}

// Takes a queued document that could not be profiled out of the queue. Either its file is moved
// aside, the document is closed and polling resumes, or the file cannot be moved and the queue
// halts with the document left as it is.
void Main_Form::setAsideQueuedDocument(const QStringList& reasons)
{
    const QString proc = QStringLiteral("setAsideQueuedDocument");
    ProfilingGlobals& state = Profiling();
    const QString jobFolder = QueueJobFolder();
    // With an empty CurrentWorkFile this would not name a file, which is why the name is tested
    // before the path is used below.
    const QString queued = FileSystem::BuildPath(jobFolder, state.CurrentWorkFile);
    const QString reason = QStringLiteral("could not be profiled: ") +
                           (reasons.isEmpty() ? QStringLiteral("the profiling of the document stopped")
                                              : reasons.join(QStringLiteral("; ")));
    QString moved;
    // What is left of the queued file goes aside: pages already delivered from it (or
    // taken out in the window) are not in the working file any more.
    if (!state.CurrentWorkFile.isEmpty() && FileSystem::FileExists(queued) && syncQueuedWorkFile())
        stepAndGoOn(proc, [&] { moved = InputQueue_Pickup::SetAside(jobFolder, queued, reason); });
    // Still empty when there is no current work file, when it is gone from the job folder, when
    // syncQueuedWorkFile refuses, or when SetAside did not report a new place.
    if (moved.isEmpty()) {
        // Left where it is, the document would be tried again and again: the queue halts
        // here, with the document and the reason in the log (and in Errors.txt when the
        // file could not be moved there).
        Debug_Code::LogMessage(QStringLiteral("The input queue stops at ") +
                                   (state.CurrentWorkFile.isEmpty() ? doc.mcOriginalFileName : queued) +
                                   QStringLiteral(": it ") + reason,
                               Debug_Code::SevereWarning);
        state.StopPolling = true;
        return;
    }
    Capture().ImportErrorCount += 1;
    stepAndGoOn(proc, [&] {
        // Its pages are in the Errors folder now: the document closes without a question.
        doc.AllPagesOutput = true;
        doc.DocumentSaved = true;
        doc.ManualSeparatorPages = false;
        if (!CloseDocument())
            Debug_Code::LogError(kMainFormPollingModule, proc,
                                 QStringLiteral("The document set aside stays in view: its close did not complete"));
    });
    // The name now points at a file that has left the job folder. The next pickup goes through the
    // timer because this may run inside a profiling run, and it is asked for only once the
    // document is closed, as DoPolling returns at once while one is loaded.
    state.CurrentWorkFile.clear();
    state.StopPolling = false;
    if (!isDocumentLoaded() && state.QueueRunning) m_pollingResume->start();
}

// The flags are read when the timer fires, not when it was started: a run that ended in between is
// not started again.
void Main_Form::resumePolling()
{
    const ProfilingGlobals& state = Profiling();
    if (state.QueueRunning && state.QueueKeepPolling) DoPolling();
}

// Reports once per batch: the count goes back to zero after the box, so the waiting loop in
// DoPolling, which calls this on each pass, stays quiet until more documents are processed. With
// the display option off, the count is left untouched.
void Main_Form::reportQueueDocumentCount()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job || doc.DocumentsProcessed <= 0 || !job->DisplayOutputDocumentCountAtJobCompletion()) return;
    MsgBox(QString::number(doc.DocumentsProcessed) + QStringLiteral(" Documents Processed"),
           MsgBoxStyle::Information);
    doc.DocumentsProcessed = 0;
}

// Looks for work until a file is loaded, a file fails, the queue ends or the user stops it. Each
// pass asks GetWork for a name and hands it to ProcessFile; without a name, PollingRules decides
// between reporting, stopping and waiting. Profiling is not run from here but left to
// Profile_Timer. While a document is loaded the call does nothing.
void Main_Form::DoPolling()
{
    const QString proc = QStringLiteral("DoPolling");
    if (isDocumentLoaded()) return;
    // A loop runs already: it looks again by itself.
    if (m_pollingLoop) return;
    // Inside a profiling run (its tidy-up asks for the next file): the run ends first.
    if (m_profilingRun) {
        // Asks again on each turn of the event loop until the profiling run has ended.
        m_pollingResume->start();
        return;
    }
    // The waiting window and processEvents below handle events inside this loop, so a menu click
    // or the resume timer can call DoPolling again; the flag makes that inner call return. The
    // rollback resets it on every way out, including the early returns.
    const QScopedValueRollback looping(m_pollingLoop, true);
    const UnattendedQueueRun unattended(queueRunsUnattended());
    ProfilingGlobals& state = Profiling();
    bool pickedUp = false;
    bool profilingDue = false;
    bool backToPanel = false;
    for (;;) {
        // Fetched anew on each pass, because the waiting branch may switch to a cascaded job and
        // events handled while waiting may change or unload the current one.
        JobSettings_Class* job = CurrentJobIfLoaded();
        if (!job || mbClosingDown || Startup().ProcessEndRequested) {
            state.QueueRunning = state.QueueKeepPolling = false;
            return;
        }
        state.QueueKeepPolling = job->KeepPolling();
        const QString name = GetWork();
        if (!name.isEmpty()) {
            pickedUp = true;
            doc.SourceIsFolderImport = true;
            // Set before ProcessFile, which replaces it with the TIFF's name after a conversion.
            // Setting it afterwards would bring back the name of a file that no longer exists.
            state.CurrentWorkFile = name;
            // True has two meanings, told apart by isDocumentLoaded: a document is in view and the
            // loop ends, or an empty file was removed and the loop goes on. False ends the loop
            // and, through QueueKeepPolling, keeps resumePolling from starting it again.
            if (ProcessFile(name)) {
                state.QueueKeepPolling = job->KeepPolling();
                if (job->AutoStartJob() && isDocumentLoaded()) profilingDue = true;
                // A file without pages was dropped: the next one.
                if (!isDocumentLoaded()) continue;
            } else {
                state.QueueKeepPolling = false;
            }
            break;
        }
        const bool cancelled = m_queuePickup && m_queuePickup->stopRequested();
        // A break inside a case leaves only the switch and reaches the break below it, which ends
        // the loop; only a wait that was not stopped continues with another pass.
        switch (PollingRules::AfterEmptyQueue(job->KeepPolling(), job->UseAutoProfiling(), state.StopPolling,
                                              cancelled)) {
        case PollingRules::EmptyQueueStep::Report:
            state.CurrentWorkFile.clear();
            MsgBox(QStringLiteral("There is no more work queued for processing in the input directory!"),
                   MsgBoxStyle::Exclamation);
            state.QueueRunning = state.QueueKeepPolling = false;
            reportQueueDocumentCount();
            backToPanel = true;
            break;
        case PollingRules::EmptyQueueStep::Stop:
            state.CurrentWorkFile.clear();
            state.QueueRunning = state.QueueKeepPolling = false;
            if (cancelled) backToPanel = true;
            break;
        case PollingRules::EmptyQueueStep::Wait: {
            if (job->UseAutoProfiling()) state.CurrentWorkFile.clear();
            // A job can name another to take over when its own queue is empty. The last setting
            // name is changed first, so that CurrentJob() is then asked under the new name; the
            // ZDX name is stored only if that job's integration type is ZDX, in any letter case.
            const QString cascade = PollingRules::CascadeTarget(job->CascadedJobName());
            if (!cascade.isEmpty()) {
                stepAndGoOn(proc, [&] {
                    state.MoreDocumentsPending = true;
                    UserSettings_Class& user = RequireUserSettings();
                    const AutoModeScope saving(user, false, true);
                    user.setLastSettingName(cascade);
                    if (JobSettings_Class* next = RequireSettings().CurrentJob();
                        next &&
                        next->IntegrationType().compare(QStringLiteral("ZDX"), Qt::CaseInsensitive) == 0)
                        user.setLastZDXName(next->ZDXName());
                });
            }
            Polling_Form wait(this);
            wait.setWindowTitle(QApplication::applicationName() +
                                QStringLiteral(" - Searching For Files To Process"));
            wait.onStop = [this] { SetMousePointerToCross(ScreenPointer::Cross); };
            Debug_Code::LogMessage(QStringLiteral("The input folder is empty: waiting for work"),
                                   Debug_Code::Info);
            // Blocks until the waiting window closes. StopPolling, which may have been set
            // meanwhile, then decides between ending the run and looking again.
            ShowModal(wait);
            if (state.StopPolling) {
                state.CurrentWorkFile.clear();
                state.QueueRunning = state.QueueKeepPolling = false;
                SetMousePointerToCross(ScreenPointer::Cross);
                backToPanel = true;
                break;
            }
            // Pending events are handled and the loop rests for a tenth of a second, so an empty
            // folder is not searched without pause.
            QCoreApplication::processEvents();
            QThread::msleep(100);
            reportQueueDocumentCount();
            continue;
        }
        }
        break;
    }
    if (pickedUp) {
        // An auto-start job with a document in view is profiled 30 ms from now, once this loop has
        // returned and released its flag. Otherwise the timer is stopped and given its long
        // interval of 10 seconds, so an earlier start cannot profile a document the user is to
        // handle.
        if (profilingDue) {
            Profile_Timer->setInterval(30);
            Profile_Timer->start();
        } else {
            Profile_Timer->stop();
            Profile_Timer->setInterval(10000);
        }
        return;
    }
    if (backToPanel)
        stepAndGoOn(proc, [&] {
            if (RequireUserSettings().UseJobButtonInterface()) JobButton_Timer->start();
        });
}

// Fills the job's input folder from e-mail and FTP, as far as the job asks for them. GetWork
// passes it to the pickup as a hook, so the pickup decides when it runs.
bool Main_Form::DownloadFromOtherSources()
{
    const QString proc = QStringLiteral("DownloadFromOtherSources");
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return false;
    // The queue running by itself: a fetch that fails is logged and left, never a box.
    std::optional<UnattendedMessagesScope> unattended;
    // Held in an optional so that it covers both fetches until the function returns, yet is not
    // created at all for an attended run.
    if (queueRunsUnattended()) unattended.emplace();
    bool result = false;
    stepAndGoOn(proc, [&] {
        if (!job->DownloadEmails()) return;
        result = true;
        Email_Code::FetchEmails(job->DefInputDirectory(), false, job->UseSubjectAsAttachmentFilenamePrefix(),
                                job->POP3Server(), job->POP3User(), job->POP3Password(),
                                job->SelectEmailsToDownload());
    });
    stepAndGoOn(proc, [&] {
        const QString server = job->FTPImportServer().trimmed();
        if (!PollingRules::FetchesFtpFiles(job->ImportFTPFiles(), server)) return;
        Ftp::Security security;
        // TLS is required unless the job allows plain transfer; even then it is used when the
        // server offers it.
        security.tls = job->FTPImportAllowPlain() ? Ftp::TlsPolicy::WhenOffered : Ftp::TlsPolicy::Required;
        security.caFile = job->FTPImportCAFile();
        result = FTP_Form::TransferFiles(server, job->FTPImportPort(), job->FTPImportUser(),
                                         job->FTPImportPassword(), job->FTPImportFolder(),
                                         job->DefInputDirectory(), QString(), security);
    });
    return result;
}

// Gets the next file name from the pickup and records its origin in the startup globals. The
// pickup reaches windows, settings and audit only through the hooks built here, and gets them with
// each call. An empty result means no file, whether the queue is empty, there is no job or the
// user declined.
QString Main_Form::GetWork()
{
    const QString proc = QStringLiteral("GetWork");
    SetMousePointerToHourglass();
    JobSettings_Class* job = CurrentJobIfLoaded();
    StartupGlobals& s = Startup();
    QString name;
    InputQueueFile picked;
    if (job) {
        stepAndGoOn(proc, [&] {
            UserSettings_Class& user = RequireUserSettings();
            // The ZDX settings matter only for input source 1; for other sources the pointer stays
            // null and the XML flag passed below is false.
            ZDX_Class* zdx = job->InputSource() == 1 ? RequireSettings().CurrentZDX() : nullptr;
            InputQueueJob q = PollingRules::QueueJobFor(
                *job, FileSystem::BuildPath(user.WorkFlowFolder(), user.LastSettingName()),
                zdx && zdx->OutputZDXAsXML());

            InputQueueHooks hooks;
            hooks.downloadFromOtherSources = [this] { return DownloadFromOtherSources(); };
            hooks.saveLastImportSubFolder = [job](const QString& folder) {
                job->setLastImportSubFolder(folder);
                // Unattended: a folder not stored is named in the log; the next run starts
                // from the folder stored before.
                if (!job->Save())
                    Debug_Code::LogError(kMainFormPollingModule, QStringLiteral("saveLastImportSubFolder"),
                                         QStringLiteral("The last import sub folder ") + folder +
                                             QStringLiteral(" could not be saved in the job ") + job->name());
            };
            // The pointer becomes a cross while the user chooses and an hourglass again
            // afterwards, as the pickup is still working. The chosen folder is written only on OK,
            // so a cancel leaves the caller's value alone.
            hooks.chooseNextFolder = [this](const QStringList& folders, QString* chosen) {
                SetMousePointerToCross(ScreenPointer::Cross);
                ChooseFromList_Form chooser(this);
                const bool ok = chooser.ShowDialog(QStringLiteral("Choose Next Folder to Import"),
                                                   QStringLiteral("Select a sub folder from this list"),
                                                   folders, QStringList(), QList<int32_t>(), false);
                SetMousePointerToHourglass();
                if (ok) *chosen = chooser.SelectedValue();
                return ok;
            };
            hooks.originalCopyPath = [](const QString& inputName) {
                return RequireSettings().OriginalCopyPath(inputName);
            };
            // The hook stays unset when the job keeps no audit database.
            if (job->UpdateAuditDatabase())
                hooks.auditWorkInProgress = [job](const QString& tiff, const QString& imageDate) {
                    DropResult(Audit_Code::AuditCurrentWorkAddEvent(
                                   job->name(), QStringLiteral("QVX"), RequireSettings().ComputerName(),
                                   Network_Code::GetLoggedOnUserName(), tiff,
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                                   imageDate),
                               "the audit writer shows (or logs and counts) its own failure");
                };
            hooks.showError = [](const QString& text, const QString& title) {
                MsgBox(text, MsgBoxStyle::Critical, title);
            };
            hooks.chooseInputFiles = [this](const QString& folder, QStringList* files) {
                SetMousePointerToCross(ScreenPointer::Cross);
                Dialog_Class dialog;
                dialog.setTitle(QStringLiteral("Import Image"));
                dialog.setInitialPath(folder);
                for (const auto& [description, mask] : Import_Form::FileFilters())
                    dialog.AddFileType(description, mask, false);
                dialog.setDefaultFilter(0);
                dialog.setDefaultExtension(QStringLiteral(".tif"));
                dialog.setFilePath(QString());
                const bool chosen =
                    dialog.OpenFiles(this, OpenFileFlags::AllowMultiSelect | OpenFileFlags::FileMustExist |
                                               OpenFileFlags::PathMustExist | OpenFileFlags::Explorer |
                                               OpenFileFlags::LongNames);
                SetMousePointerToHourglass();
                if (chosen) *files = Image_Code::GetMultiFilenames(dialog.FilePath());
                return chosen;
            };
            hooks.confirm = [](const QString& text, const QString& title) {
                return MsgBox(text, MsgBoxStyle::OKCancel, title) == MsgBoxResult::OK;
            };
            FinishRecordedDelivery();
            InputQueue_Pickup& pickup = queuePickup();
            // The pickup outlives a single call, so only the growth of its count is added: with 3
            // errors before and 5 after, the import count rises by 2.
            const int32_t errorsBefore = pickup.errorCount();
            name = pickup.GetWork(q, hooks, &picked);
            Capture().ImportErrorCount += pickup.errorCount() - errorsBefore;
        });
    }
    // Nothing was picked up: the fields of the previous file are cleared, so later code does not
    // take it for the current one.
    if (name.isEmpty()) {
        s.InputFileName.clear();
        s.InputFileBaseName.clear();
        s.InputFilePath.clear();
        s.InputSubFolder.clear();
        s.OpenedFilePath.clear();
        return QString();
    }
    s.InputFileName = picked.InputFileName;
    s.InputFileBaseName = picked.InputFileBaseName;
    s.InputFilePath = picked.InputFilePath;
    // Replaced only when the pickup knows the sub folder; otherwise the earlier value stays.
    if (picked.subFolderKnown) s.InputSubFolder = picked.InputSubFolder;
    s.OpenedFilePath.clear();
    doc.DocumentOpenedFromFile = false;
    return name;
}

// Turns a file in the job's work folder into the loaded document: converts it to TIFF if needed,
// cleans it up, drops it if it has no pages, loads it and sets up undo. False means the file could
// not be used and DoPolling ends its loop; true does not promise a document, so the caller must
// check.
bool Main_Form::ProcessFile(const QString& fileName)
{
    const QString proc = QStringLiteral("ProcessFile");
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return false;
    UserSettings_Class& user = RequireUserSettings();
    QString path =
        FileSystem::BuildPath(FileSystem::BuildPath(user.WorkFlowFolder(), user.LastSettingName()), fileName);
    doc.mcOriginalFileName = fileName;
    if (!FileSystem::FileExists(path)) return false;
    if (!PollingRules::IsLoadableWorkFile(fileName)) {
        MsgBox(QStringLiteral("Unsupported import file type ") + path, MsgBoxStyle::Critical);
        return false;
    }
    stepAndGoOn(proc, [&] { Common_Functions::DeleteFileIfExists(user.TempFilePath(0)); });
    doc.ManualSeparatorPages = false;

    // Only the extension tif, in any case, is taken as it is: "A.TIF" skips this block, while a
    // "tiff" or "pdf" extension that passed the check above is converted to a tif beside it.
    if (FileSystem::GetExtensionName(path).toLower() != QLatin1String("tif")) {
        // Converted beside it under a temporary name; the file itself goes only once its
        // TIFF is whole.
        const QString tiff = Common_Functions::ChangeFileExtension(path, QStringLiteral("tif"));
        bool converted = false;
        stepAndGoOn(proc, [&] {
            TempBeside temp(tiff);
            QString error;
            // The chain stops at the first failure, so the temporary file gets the TIFF's name
            // only after a complete conversion; in all other cases converted stays false and the
            // source is kept.
            converted = temp.created(&error) &&
                        Image_Code::ConvertToTif(path, temp.path(), job->PDFImportResolution(), picTMP) &&
                        temp.commit(&error);
            if (!error.isEmpty()) Debug_Code::LogError(kMainFormPollingModule, proc, error);
        });
        if (!converted) {
            MsgBox(QStringLiteral("The file ") + path +
                       QStringLiteral(" could not be converted into a TIFF; it is ") +
                       QStringLiteral("left in the work folder."),
                   MsgBoxStyle::Critical);
            return false;
        }
        // Left beside its TIFF, the file would be converted and profiled again: when it
        // cannot go, its TIFF goes instead and the file waits in the work folder, named.
        if (!Common_Functions::RemoveFileOrName(kMainFormPollingModule, proc, path)) {
            Common_Functions::DeleteFileIfExists(tiff);
            const QString text =
                QStringLiteral("The file ") + path +
                QStringLiteral(" could not be removed from the work folder after its conversion "
                               "into a TIFF; it is left there and nothing of it was profiled.");
            Debug_Code::LogError(kMainFormPollingModule, proc, text);
            if (!queueRunsUnattended()) MsgBox(text, MsgBoxStyle::Critical);
            return false;
        }
        // From here on the queue must know the TIFF, because setAsideQueuedDocument builds the
        // path of the file to move from this name.
        Profiling().CurrentWorkFile = FileSystem::GetFileName(tiff);
        path = tiff;
    }

    // Tests a single bit: values such as 2, 3 or 6 turn the clean-up on, 1 or 4 do not.
    const bool cleanUp = (job->ImageEnhancementEnabled() & 2) != 0;
    if (cleanUp)
        stepAndGoOn(proc, [&] {
            DropResult(CleanUp_Code::Cleanup_Image(path, false, CleanUp_Code::CleanUpSettings::FromJob(*job),
                                                   Capture().Cleanup, kMainFormPollingModule, job->PageOrder()),
                       "a failed pass is logged and leaves the file as it was");
            // Stays true while gxLoadImageFile runs and is set back to false before the blank
            // pages are deleted below.
            if (job->IEDeleteBlankPages()) doc.ManualSeparatorPages = true;
        });
    // Counted after the clean-up, which works on the file itself, and before loading, so a file
    // without pages never reaches the view.
    if (ImageFiles::pageCount(path) <= 0) {
        Debug_Code::LogMessage(QStringLiteral("The work file has no pages and is removed: ") + path,
                               Debug_Code::Warning);
        if (!Common_Functions::RemoveFileOrName(kMainFormPollingModule, proc, path)) {
            // Left in the work folder it would be taken again at once: the queue stops here.
            Debug_Code::LogError(kMainFormPollingModule, proc,
                                 QStringLiteral("The work file without pages could not be removed: ") + path);
            return false;
        }
        // Success without a document: DoPolling takes the next file.
        return true;
    }
    gxLoadImageFile(path);
    if (cleanUp && job->IEDeleteBlankPages())
        stepAndGoOn(proc, [&] {
            doc.ManualSeparatorPages = false;
            // Marks a capture as running just for the deletion; the former value returns when this
            // step ends.
            const QScopedValueRollback capturing(Capture().CaptureInProgress, true);
            mnuDeleteBlankPages_Click();
        });
    stepAndGoOn(proc, [&] {
        if (notNotate->model().layerCount() > 0) notNotate->setInteractive(false);
    });
    stepAndGoOn(proc, [&] {
        JobSettings_Class* markupJob = CurrentJobIfLoaded();
        if (markupJob && markupJob->EnableMarkupToolsDuringProfiling()) {
            OpenMarkupToolsForProfiling();
            // Asked again because the document may be gone once the markup tools have opened. With
            // a document, the undo file keeps the state before any markup, so "undo all" is
            // available while the single undo is still off. Without one, the undo and temporary
            // files are deleted and both are off.
            if (isDocumentLoaded()) {
                Globals_Code::CreateUndoFile();
                setUndoEnabled(false);
                setUndoAllEnabled(true);
            } else {
                Common_Functions::DeleteFileIfExists(RequireUserSettings().UndoFilePath());
                Common_Functions::DeleteFileIfExists(RequireUserSettings().TempFilePath(0));
                setUndoEnabled(false);
                setUndoAllEnabled(false);
            }
        } else {
            setUndoEnabled(false);
            setUndoAllEnabled(false);
        }
        // Loading, clean-up and blank page removal do not count as changes by the user.
        doc.mbChanged = false;
    });
    stepAndGoOn(proc, [&] {
        raise();
        activateWindow();
    });
    return true;
}

// Starts the profiling that DoPolling scheduled. The timer is stopped first so it cannot fire
// again while StartProfiling runs; a false result starts it again for another try after the same
// interval. While the index panel is visible, no profiling is started and the timer stays off.
void Main_Form::Profile_Timer_Timer()
{
    Profile_Timer->stop();
    Debug_Code::LogMessage(QStringLiteral("Profile T-Event Processing"), Debug_Code::Info);
    if (isDocumentLoaded() && !fraZDX->isVisibleTo(this)) {
        if (!StartProfiling(false)) Profile_Timer->start();
    }
    // Checked after the attempt, since profiling may have closed the document or halted the queue;
    // this cancels the retry just started.
    if (Profiling().StopPolling || !isDocumentLoaded()) Profile_Timer->stop();
}
