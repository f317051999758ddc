// Profiling in stand-alone mode: the run started by the Profile menu item, its thumbnail
// twin, the "Profile" button and F4. Each document is copied into the work file, named,
// written into the cache output folder and handed to its destination; only then do its
// pages leave the working document.

#include "mainwindow/Main_Form.h"

#include "audit/Audit_Code_Writers.h"
#include "capture/CompanionFiles.h"
#include "capture/IndexFile_Class.h"
#include "capture/InputQueue_Pickup.h"
#include "capture/Pages_Code.h"
#include "capture/PollingRules.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/DmClientWindows.h"
#include "forms/FTP_Form.h"
#include "forms/InternalOCR_Form.h"
#include "forms/NamingPrompts_Dialogs.h"
#include "forms/OCRCorrections_Form.h"
#include "forms/OmniPageOCR_Form.h"
#include "forms/PrintBarcode_Form.h"
#include "forms/ZDX_RouteTo_Form.h"
#include "forms/dms/DocuShareDialogs.h"
#include "forms/dms/TrimDialogs.h"
#include "foundation/AppError.h"
#include "foundation/CancelFlags.h"
#include "foundation/Collection.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Crypt_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSplitRules.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "mainwindow/UnattendedQueueRun.h"
#include "output/OutputGlobals.h"
#include "output/OutputPaths.h"
#include "output/PDF_Code_TiffToText.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_AuditStamp.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_Email.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_Pages.h"
#include "output/Profile_Code_Placing.h"
#include "output/WorkingFileJournal.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TempBeside.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/admin/Upload_Form.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

#include <functional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

namespace {
const QString kMainFormProfileModule = QStringLiteral("Main_Form");
const QString kCrLf = QStringLiteral("\r\n");

void log(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

QList<int32_t> pagesIn(const Collection& list)
{
    QList<int32_t> pages;
    for (int32_t i = 1; i <= list.Count(); ++i)
        pages << list.Item(i).toInt();
    return pages;
}

Collection pageList(const QList<int32_t>& pages)
{
    Collection list;
    for (const int32_t p : pages)
        list.Add(p, QString::number(p));
    return list;
}

// The current job; the run checked at its start that there is one.
JobSettings_Class& RequireJob()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) Err::raise(91, QStringLiteral("Profile_Code"), QStringLiteral("No current job"));
    return *job;
}

QString upperType(JobSettings_Class& job)
{
    return job.IntegrationType().trimmed().toUpper();
}

// The job's image base number, one on, stored at once.
void incrementImageBaseNumber(JobSettings_Class& job)
{
    if (job.ImageBaseNumber() <= 0) return;
    job.setAutoSave(true);
    job.setImageBaseNumber(job.ImageBaseNumber() + 1);
    job.setAutoSave(false);
}

// What the ZDX destination asks of the window: the index panel frame, the route window,
// e-mail and the work-audit rows.
class WindowZdxHost : public Profile_Code::ZDXHost
{
public:
    WindowZdxHost(JobSettings_Class& job, QWidget* panel, QWidget* owner)
        : m_job(job), m_panel(panel), m_owner(owner)
    {
    }
    void SetIndexPanelEnabled(bool on) override
    {
        if (m_panel) m_panel->setEnabled(on);
    }
    [[nodiscard]] bool ChooseRouteJob(int32_t routeReason, QString* jobName) override
    {
        VelmoraSettings_Class& root = RequireSettings();
        ZDX_RouteTo_Form window(root.CurrentZDX(), routeReason, JobsSettings_Collection::RouteToNames(),
                                m_owner);
        ShowModal(window);
        if (window.UserCancelled()) return false;
        *jobName = window.RouteToJob();
        return true;
    }
    // The upload run over the index file just written, in the Upload Admin window loaded
    // but never shown.
    [[nodiscard]] bool RunUpload(const QString& uploadType, const QString& indexFile) override
    {
        Upload_Form upload(m_owner);
        return upload.RunHidden(uploadType, indexFile);
    }
    [[nodiscard]] bool SendEmail(const QString& file) override { return Globals_Code::SendEmails(file); }
    // The work-audit writers show (or, in an unattended run, log and count) their own failures.
    void RemoveCurrentWork(const QString& input) override
    {
        DropResult(Audit_Code::RemoveFileFromCurrentWorkAudit(m_job.name(), QStringLiteral("QVX"),
                                                              RequireSettings().ComputerName(),
                                                              Network_Code::GetLoggedOnUserName(), input),
                   "the audit writer shows its own failure");
    }
    void AddDeletedWork(const QString& target, const QString& captureDate) override
    {
        DropResult(Audit_Code::AuditDeletedWorkAddEvent(m_job.name(), QStringLiteral("QVX"),
                                                        RequireSettings().ComputerName(),
                                                        Network_Code::GetLoggedOnUserName(), target, now(),
                                                        captureDate),
                   "the audit writer shows its own failure");
    }
    void AddRoutedWork(const QString& source, const QString& captureDate, const QString& routeJob,
                       const QString& routedPath) override
    {
        DropResult(Audit_Code::AuditRoutedWorkAddEvent(m_job.name(), QStringLiteral("QVX"),
                                                       RequireSettings().ComputerName(),
                                                       Network_Code::GetLoggedOnUserName(), source, now(),
                                                       captureDate, routeJob, routedPath),
                   "the audit writer shows its own failure");
    }

private:
    static QString now()
    {
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    }
    JobSettings_Class& m_job;
    QPointer<QWidget> m_panel;
    QWidget* m_owner;
};

// What the destinations ask of the window.
// The input file a document's audit row names: the queued work file in the job's input
// folder, or the file the operator imported or opened; none for scanned pages.
struct AuditInput
{
    QString fileName;
    QString folder;
};

AuditInput auditInputOf(const CurrentDocumentState& doc, JobSettings_Class& job)
{
    const QString work = Profiling().CurrentWorkFile;
    if (doc.SourceIsFolderImport && !work.isEmpty())
        return {work, OutputPaths::Join(job.DefInputDirectory(), Startup().InputSubFolder)};
    const QString opened = Startup().OpenedFilePath;
    if (!opened.isEmpty()) {
        const QFileInfo file(opened);
        return {file.fileName(), file.absolutePath()};
    }
    return {};
}

class WindowDestinationHost : public Profile_Code::DestinationHost
{
public:
    WindowDestinationHost(JobSettings_Class& job, NamingPrompts& prompts, std::function<void()> cancelled,
                          AuditInput input, QWidget* zdxPanel = nullptr, QWidget* owner = nullptr,
                          bool wholeWorkFile = false)
        : m_job(job), m_prompts(prompts), m_cancelled(std::move(cancelled)), m_input(std::move(input)),
          m_zdx(job, zdxPanel, owner), m_owner(owner), m_wholeWorkFile(wholeWorkFile)
    {
    }
    Profile_Code::ZDXHost& Zdx() override { return m_zdx; }
    // How the DocuShare profile dialog pages the document in view.
    void setViewer(DocuShareViewerLink viewer) { m_viewer = std::move(viewer); }
    [[nodiscard]] bool WriteAuditRow(const Profile_Code::DocumentAuditRow& row) override
    {
        return Audit_Code::AuditEvent(eventFor(row));
    }
    // The delivery is recorded with the working file (what the next start takes out of it
    // when the document went in) and, for a queued work file that goes out whole as this
    // document, in the pickup journal, so that a restart finishes it instead of profiling
    // the file again.
    void RecordDelivery(const QString& target, const QStringList& files,
                        const Profile_Code::DocumentAuditRow* row) override
    {
        QStringList auditLines;
        if (row) auditLines = Audit_Code::EventLines(eventFor(*row));
        const QStringList details =
            Main_Form::DeliveryDetails(target, files, m_job.ImageBaseNumber(), auditLines);
        QString error;
        if (!WorkingFileJournal::AddDeliveryDetails(RequireUserSettings().TempFilePath(0), details, &error))
            Debug_Code::LogError(kMainFormProfileModule, QStringLiteral("RecordDelivery"), error);
        const ProfilingGlobals& state = Profiling();
        const QString jobFolder = Main_Form::QueueJobFolder();
        if (state.QueueRunning && !state.CurrentWorkFile.isEmpty() &&
            FileSystem::FileExists(FileSystem::BuildPath(jobFolder, state.CurrentWorkFile))) {
            // A document that is part of the queued file names the pages it takes out of
            // it (the queued file holds what the working file holds, see
            // beginDeliveryRecord): a restart takes them out instead of profiling them again.
            WorkingFileJournal::Delivery record;
            const bool part =
                !m_wholeWorkFile &&
                WorkingFileJournal::ReadDelivery(RequireUserSettings().TempFilePath(0), &record) &&
                !record.removedPages.isEmpty() && record.removedPages.size() < record.pagesBefore;
            if (!InputQueue_Pickup::RecordDelivery(jobFolder, state.CurrentWorkFile,
                                                   part ? details + Main_Form::QueuedPartLines(record) : details))
                Debug_Code::LogError(kMainFormProfileModule, QStringLiteral("RecordDelivery"),
                                     QStringLiteral("The delivery of ") + target +
                                         QStringLiteral(" could not be recorded in the pickup journal of ") +
                                         jobFolder + QStringLiteral(" (work file ") + state.CurrentWorkFile +
                                         QStringLiteral(")"));
        }
        Main_Form::atProfileStep(QStringLiteral("GoingIn"));
    }
    Audit_Code::AuditEventData eventFor(const Profile_Code::DocumentAuditRow& row) const
    {
        UserSettings_Class& user = RequireUserSettings();
        Audit_Code::AuditEventData e;
        e.jobName = user.LastSettingName();
        e.moduleType = QStringLiteral("QVX");
        e.otherDestination = row.integrationType;
        e.inputFileName = m_input.fileName;
        e.inputFolder = m_input.folder;
        e.outputFileName = row.outputFileName;
        e.outputFolder = row.outputFolder;
        e.outputEmailAddress = row.emailAddress;
        e.outputFtpServer = row.ftpServer;
        e.numberOfPages = row.pageCount;
        e.outputFileSize = int32_t(row.outputFileSize);
        e.fileDate = row.fileDate;
        e.elapsedTime = row.duration;
        e.processedBy = Network_Code::GetLoggedOnUserName();
        e.keyStrokes = Startup().IndexActionCounter;
        e.workstation = RequireSettings().ComputerName();
        e.operatorName = e.processedBy;
        e.indexFile = row.indexFile;
        e.indexFile2 = row.indexFile2;
        e.zoneErrors = row.zoneErrors;
        return e;
    }
    [[nodiscard]] bool ChooseInsertTarget(const SaveFileRequest& request, QString* chosenPath) override
    {
        return m_prompts.SaveFile(request, chosenPath);
    }
    void InsertTargetCancelled() override
    {
        if (m_cancelled) m_cancelled();
    }
    [[nodiscard]] bool TransferFiles(const Profile_Code::FtpPutRequest& put) override
    {
        return FTP_Form::TransferFiles(put.server, put.port, put.user, put.password, put.remoteFolder,
                                       put.localFolder, put.file, put.security);
    }
    int32_t ShowTrimProfileDialog(bool trimContext, const QString& path) override
    {
        const int32_t outcome = TrimDialogs::ShowProfileDialog(trimContext, path, m_owner);
        // The main window takes the focus back and what waited behind the dialog runs.
        if (m_owner) m_owner->activateWindow();
        QCoreApplication::processEvents();
        return outcome;
    }
    int32_t ShowDocuShareProfileDialog(const QString& path) override
    {
        const int32_t outcome = DocuShareDialogs::ShowProfileDialog(path, m_owner, m_viewer);
        if (m_owner) m_owner->activateWindow();
        QCoreApplication::processEvents();
        return outcome;
    }
    void ShowRecordBarcodeSheet(const QString& barcodeName, const QString& databaseId) override
    {
        const ProfilingGlobals& state = Profiling();
        QString why;
        const std::optional<QString> value =
            TRIM_Code::BuildTRIMUri(QStringLiteral("R"), databaseId, state.SavedRecordUri, &why);
        if (!value) {
            Debug_Code::LogError(kMainFormProfileModule, QStringLiteral("SaveToEDRMS"),
                                 QStringLiteral("No barcode cover sheet for the record ") +
                                     state.SavedRecordNumber + QStringLiteral(": ") + why);
            return;
        }
        PrintBarcode_Form::DisplayBarcode(barcodeName, *value, state.SavedRecordNumber, m_owner);
    }

private:
    JobSettings_Class& m_job;
    NamingPrompts& m_prompts;
    std::function<void()> m_cancelled;
    AuditInput m_input;
    WindowZdxHost m_zdx;
    QWidget* m_owner = nullptr;
    bool m_wholeWorkFile = false;
    DocuShareViewerLink m_viewer;
};
} // namespace

namespace {
Main_Form::StepHook& stepHook()
{
    static Main_Form::StepHook hook;
    return hook;
}
} // namespace

void Main_Form::SetStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

void Main_Form::atProfileStep(const QString& step)
{
    if (stepHook()) stepHook()(step);
}

QString Main_Form::QueueJobFolder()
{
    UserSettings_Class& user = RequireUserSettings();
    return FileSystem::BuildPath(user.WorkFlowFolder(), user.LastSettingName());
}

QStringList Main_Form::DeliveryDetails(const QString& target, const QStringList& files, int32_t baseNumber,
                                       const QStringList& auditLines)
{
    QStringList details{QStringLiteral("Target=") + target,
                        QStringLiteral("BaseNumber=") + QString::number(baseNumber)};
    for (const QString& file : files)
        details << QStringLiteral("Output=") + file;
    for (const QString& line : auditLines)
        details << QStringLiteral("Audit.") + line;
    return details;
}

Main_Form::RecordedOutputs Main_Form::SettleRecordedOutputs(const QStringList& details, bool markedDelivered,
                                                            QStringList* outputsOut, QStringList* removedOut)
{
    int32_t baseNumber = -1;
    QStringList outputs, auditLines;
    for (const QString& line : details) {
        if (line.startsWith(QLatin1String("BaseNumber=")))
            baseNumber = line.mid(11).toInt();
        else if (line.startsWith(QLatin1String("Output=")))
            outputs << line.mid(7);
        else if (line.startsWith(QLatin1String("Audit.")))
            auditLines << line.mid(6);
    }
    if (outputsOut) *outputsOut = outputs;
    QStringList present;
    for (const QString& output : outputs)
        if (FileSystem::FileExists(output)) present << output;
    // A destination that writes no file of its own is in once it said so.
    const bool complete = outputs.isEmpty() ? markedDelivered : present.size() == outputs.size();
    if (!complete) {
        // The document never went in whole: pages of it that went in under the recorded
        // names go, so that they are not there twice.
        for (const QString& output : present) {
            log(QStringLiteral("Removing part of an unfinished delivery: ") + output);
            Common_Functions::DeleteFileIfExists(output);
            if (removedOut) *removedOut << output;
        }
        return RecordedOutputs::NotMade;
    }
    if (!auditLines.isEmpty()) {
        const Audit_Code::AuditEventData row = Audit_Code::EventFromLines(auditLines);
        bool holds = false;
        if (Audit_Code::CompletedWorkHolds(row, &holds) && !holds)
            DropResult(Audit_Code::AuditEvent(row), "the audit writer shows its own failure");
    }
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (job && baseNumber > 0 && job->ImageBaseNumber() == baseNumber) incrementImageBaseNumber(*job);
    return RecordedOutputs::Complete;
}

void Main_Form::FinishRecordedDelivery()
{
    const QString proc = QStringLiteral("FinishRecordedDelivery");
    const QString jobFolder = QueueJobFolder();
    InputQueueDelivery delivery;
    if (!InputQueue_Pickup::RecordedDelivery(jobFolder, &delivery)) return;
    const QString work = FileSystem::BuildPath(jobFolder, delivery.workName);
    const bool finished = step(proc, [&] {
        if (!FileSystem::FileExists(work)) return; // delivered and tidied up: only the record was left
        WorkingFileJournal::Delivery part;
        if (QueuedPartOf(delivery.details, &part)) {
            // One document of the file: its pages leave the file once it is in; the rest of
            // the file is taken as work again.
            if (SettleRecordedOutputs(delivery.details, false) != RecordedOutputs::Complete) {
                log(QStringLiteral("A document of ") + work +
                    QStringLiteral(
                        " was not delivered before the program ended; its pages are profiled again"));
                return;
            }
            if (WorkingFileJournal::StateOf(work, part) != WorkingFileJournal::PagesState::AllThere) return;
            QString error;
            if (WorkingFileJournal::RemoveDeliveredPages(work, part, &error))
                log(QStringLiteral("A document of ") + work +
                    QStringLiteral(
                        " was delivered before the program ended; its pages were taken out of it"));
            else
                Debug_Code::LogError(kMainFormProfileModule, proc,
                                     QStringLiteral("The delivered pages could not be taken out of ") + work +
                                         QStringLiteral(": ") + error);
            return;
        }
        QString target;
        for (const QString& line : delivery.details)
            if (line.startsWith(QLatin1String("Target="))) target = line.mid(7);
        if (SettleRecordedOutputs(delivery.details, false) != RecordedOutputs::Complete) {
            log(QStringLiteral("The document of ") + work +
                QStringLiteral(" was not delivered before the program ended; it is profiled again"));
            return;
        }
        log(QStringLiteral("Finishing the delivery of ") + work + QStringLiteral(" as ") + target +
            QStringLiteral(", begun before the program ended"));
        JobSettings_Class* job = CurrentJobIfLoaded();
        if (job && job->UpdateAuditDatabase())
            DropResult(Audit_Code::RemoveFileFromCurrentWorkAudit(
                           job->name(), QStringLiteral("QVX"), RequireSettings().ComputerName(),
                           Network_Code::GetLoggedOnUserName(), QStringLiteral("*")),
                       "the audit writer shows its own failure");
        // The index and zone-exception files that came with the work file, then the file.
        const QString base = FileSystem::GetBaseName(work);
        for (const QString& name : QDir(jobFolder).entryList(QDir::Files | QDir::Hidden)) {
            if (name == delivery.workName || InputQueue_Pickup::IsHousekeepingFile(name)) continue;
            if (FileSystem::GetBaseName(name) == base && !PollingRules::IsLoadableWorkFile(name))
                Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(jobFolder, name));
        }
        Common_Functions::DeleteFileIfExists(work);
        if (FileSystem::FileExists(work))
            Debug_Code::LogError(kMainFormProfileModule, proc,
                                 QStringLiteral("The delivered work file ") + work +
                                     QStringLiteral(" could not be removed; it will be profiled again"));
    });
    if (!finished) {
        // Cleared, the record would let the work file be profiled and delivered again: it
        // stays, and the next pickup finishes the delivery.
        Debug_Code::LogError(kMainFormProfileModule, proc,
                             QStringLiteral("The delivery of ") + work +
                                 QStringLiteral(" begun before the program ended could not be finished; its "
                                                "record stays for the next pickup"));
        return;
    }
    InputQueue_Pickup::ClearDelivery(jobFolder);
}

void Main_Form::connectProfileCommands()
{
    // The PDF conversion shows its pages in the page-progress window, whose Cancel stops it.
    // Questionable words of an OCR run are offered in the corrections dialog.
    OCRCorrections_Form::Install();
    PDF_Code::SetConversionProgress(
        {[](int32_t pages, const QString& caption) { Globals_Code::ShowPageStatus(pages, caption); },
         [](int32_t page) { Globals_Code::UpdateStatusPage(page); },
         [] { Globals_Code::UnloadStatusDisplay(); }});
    connect(menus->mnuProfile, &QAction::triggered, this, [this] { StartProfiling(false); });
    connect(menus->mnuProfileThumb, &QAction::triggered, this, [this] { StartProfiling(false); });
}

bool Main_Form::StartProfiling(bool forced)
{
    if (IsProcessingLocked) return false;
    {
        const QScopedValueRollback<int16_t> lock(IsProcessingLocked, int16_t(1));
        const QScopedValueRollback profiling(m_profilingRun, true);
        const UnattendedQueueRun unattended(queueRunsUnattended(), UnattendedQueueRun::Boxes::Kept);
        m_profileAwaitsOperator = false;
        const bool ran = Trap(QStringLiteral("Profile_Code"), QStringLiteral("ProfileDocument"),
                              [&] { ProfileDocument(forced); });
        if (!ran) {
            // A run that raised gives the window back as the closing steps would.
            doc.IsBusy = false;
            SetMousePointerToCross(ScreenPointer::Cross);
            menus->mnuProfile->setEnabled(true);
        }
        // In a queue that works by itself, a document the run stopped at is set aside and
        // the queue goes on; nobody is there to answer for it.
        if (unattended.unattended() && isDocumentLoaded() && !m_profileAwaitsOperator &&
            !fraZDX->isVisibleTo(this) && (!ran || Profiling().StopPolling))
            setAsideQueuedDocument(unattended.keptMessages());
    }
    return !Profiling().MoreDocumentsPending;
}

class Main_Form::AuditStampWindow : public Profile_Code::AuditStampHost
{
public:
    explicit AuditStampWindow(Main_Form& main) : m_main(main) {}
    void processEvents() override { QCoreApplication::processEvents(); }
    void showProgress(int32_t maximum, const QString& caption, int32_t value) override
    {
        StatusDisplay_Form::mnMax = maximum;
        StatusDisplay_Form::mcCaption = caption;
        StatusDisplay_Form* form = StatusDisplay_Form::loaded();
        if (form)
            form->applyMaxAndCaption();
        else
            form = &StatusDisplay_Form::instance();
        form->prgProgress->setValue(value);
        form->showOwnedBy(&m_main);
        QCoreApplication::processEvents();
    }
    void setProgress(int32_t value) override
    {
        if (StatusDisplay_Form* form = StatusDisplay_Form::loaded()) form->prgProgress->setValue(value);
    }
    void stampEnded(bool stamped) override
    {
        m_main.setEnabled(true);
        StatusDisplay_Form::unload();
        if (!stamped) return;
        m_main.setUndoEnabled(false);
        m_main.setUndoAllEnabled(true);
    }
    int32_t& pageNumberOffset() override { return Indexing().PageNumberOffset; }

private:
    Main_Form& m_main;
};

void Main_Form::ProfileDocument(bool forced)
{
    const QString proc = QStringLiteral("ProfileDocument");
    if (!isDocumentLoaded()) return;
    JobSettings_Class* current = CurrentJobIfLoaded();
    if (!current) return;
    JobSettings_Class& job = *current;
    UserSettings_Class& user = RequireUserSettings();
    ProfilingGlobals& state = Profiling();
    ProfileRunState run;
    // The work file holds copies of pages that are delivered or still in the working
    // document: it goes when the run ends, whichever way it ends.
    const auto dropWorkFile = qScopeGuard([&run] {
        if (!run.WorkFilePath.isEmpty())
            TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(run.WorkFilePath); });
    });
    run.CacheOutputFolder = user.CacheOutputFolder();
    state.SavedRecordNumberText.clear();
    state.SavedRecordNumber.clear();
    state.SavedRecordUri.clear();

    if (!user.UseBatchScanningInterface()) {
        SaveImage(true);
        return;
    }
    run.StartTime = QDateTime::currentDateTime();
    if (Startup().IndexingBusy) return;
    // A document waiting in the index panel is profiled by its Submit.
    if (fraZDX->isVisibleTo(this) && !forced && indexPanel->Submit_Button->isEnabled()) return;
    if (doc.DocumentOpenedFromFile && Startup().IsNoDocsMode) {
        const QAction* select = menus->button(QStringLiteral("Select"));
        const bool selectEnabled = select && select->isEnabled();
        MsgBox(QStringLiteral(
                   "The current document was opened for viewing only. If you really want to process") +
                   kCrLf +
                   (selectEnabled
                        ? QStringLiteral("this document use F2, select your jobtype, reload it, and then F4 "
                                         "to profile it.")
                        : QStringLiteral("this document , save it first, use F2, select your jobtype, "
                                         "reload it, and then F4 to profile it.")),
               MsgBoxStyle::Exclamation);
        return;
    }

    SetMousePointerToHourglass();
    doc.IsBusy = true;
    stepAndGoOn(proc, [&] {
        menus->mnuProfile->setEnabled(false);
        menus->RegoInfo_MenuItem->setEnabled(false);
    });
    state.EmailFileList.clear();
    run.SubFolder.clear();
    // Profiling outputs the pages of the working file: an edit that cannot be written
    // into it stops the run before anything is output.
    bool ok = SaveAnyChangesOrTell(QStringLiteral("nothing was profiled"));
    // The marks just written may hide a barcode or a separator sheet the split went by.
    if (ok) splitAgainIfMarksChanged();
    if (ok && upperType(job) == QLatin1String("EMAIL")) Startup().EmailAfterProfile = true;

    if (ok && !CheckForceQA()) {
        ok = false;
        m_profileAwaitsOperator = true; // the pages wait to be checked
    }
    // A ZDX document's first pass opens the index panel and stops here; Submit profiles it.
    if (ok) {
        run.ZDXName = job.ZDXName();
        ok = SetupZDX(run.ZDXName);
        if (!ok && fraZDX->isVisibleTo(this)) m_profileAwaitsOperator = true; // to be indexed
    }
    if (ok) {
        log(QStringLiteral("testing to see if output directory actually exists"));
        if (!FileSystem::FolderExists(job.DefOutputDirectory())) {
            MsgBox(QStringLiteral("Unable to properly access your output directory ") +
                       job.DefOutputDirectory() +
                       QStringLiteral(", please confirm your output directory setting, profiling aborted"),
                   MsgBoxStyle::Critical);
            ok = false;
        }
    }
    run.JobWorkFolder = FileSystem::BuildPath(user.WorkFlowFolder(), user.LastSettingName());

    if (ok) {
        SetMousePointerToCross(ScreenPointer::Cross);
        const QString type = upperType(job);
        do {
            state.MoreDocumentsPending = false;
            run.AutoRun = job.UseAutoNaming() && job.UseAutoProfiling() && !job.UseMD5_AsFilename() &&
                          Startup().IsNoDocsMode && !(type == QLatin1String("ZDX") && job.UseBatchScanning());
            run.ContinueRun = false;
            SetMousePointerToHourglass();
            ok = SaveAnyChangesOrTell(QStringLiteral("the next document was not profiled"));
            if (!ok) break;
            ok = CheckNoSelectedImages(run.AutoRun, run.DocumentsDone);
            if (!ok) break;
            run.IncludeAfterSeparator = false;
            ok = CheckPagesAfterSeparator(run.FirstSeparator, run.IncludeAfterSeparator);
            if (!ok) break;
            run.WorkFilePath = FileSystem::BuildPath(user.CachePath(), QStringLiteral("~Velmoraprofile.tif"));
            Common_Functions::DeleteFileIfExists(run.WorkFilePath);
            if (job.OCREachDocument() && type != QLatin1String("ZDX") && !state.DocumentOCRDone &&
                MsgBox(QStringLiteral("Do you want to OCR this document?"), MsgBoxStyle::YesNo) ==
                    MsgBoxResult::Yes) {
                if (job.OCREngine() != 0) {
                    OmniPageOCR_Form form(doc.mcFileName, this);
                    form.Show();
                } else {
                    InternalOCR_Form form(doc.mcFileName, this);
                    form.Show();
                }
            }
            state.OCRTextAtProfile = Startup().OCRTextAvailable;
            run.DocumentTime = QDateTime::currentDateTime();
            {
                AuditStampWindow stampWindow(*this);
                ok = Profile_Code::ApplyAuditStamp(run.DocumentTime, stampWindow);
            }
            if (!ok) break;
            log(QStringLiteral("Checking to see if we are profiling the whole file"));
            run.SelectedMode = false;
            if (state.BatchHeaderFound && job.DiscardBatchHeaderPage()) {
                Delete_Pressed(1, 1, false);
                log(QStringLiteral("Discarded Batch (1) Header Page"));
                state.BatchHeaderFound = false;
            }
            switch (Profile_Code::ChoosePages(job.UseBatchScanning(), Pages_Code::SelectedPages().Count(),
                                              ImageFiles::pageCount(doc.mcFileName),
                                              Pages_Code::SeparatorPages().Count())) {
            case Profile_Code::PageChoice::Selected:
                ok = PreparePages(true, false, run);
                break;
            case Profile_Code::PageChoice::EverySelectedNoSeparator:
                ok = PreparePages(false, false, run);
                break;
            case Profile_Code::PageChoice::AllPages:
                ok = PreparePages(false, true, run);
                break;
            }
            if (!ok) break;
            log(QStringLiteral("Calculating the output file size"));
            if (Startup().IsNoDocsMode) {
                ok = ProcessNoDocsDocument(run);
            } else {
                ok = ProcessDocsDocument(run);
            }
        } while (ok && run.ContinueRun && !state.MoreDocumentsPending);
        if (ok && run.ContinueRun && state.MoreDocumentsPending) {
            Profile_Timer->setInterval(50);
            Profile_Timer->start();
        }
    }
    endProfiling(ok);
}

void Main_Form::endProfiling(bool succeeded)
{
    const QString proc = QStringLiteral("ProfileDocument");
    if (succeeded) {
        log(QStringLiteral("Finished the profiling code"));
    } else {
        log(QStringLiteral("Exiting profiling code"));
        doc.ManualSeparatorPages = false;
        // A run that ended by handing the input queue on for its next file did not fail.
        if (!(m_pollingResume && m_pollingResume->isActive())) Profiling().StopPolling = true;
    }
    stepAndGoOn(proc, [&] {
        // The recovery's page counter names the page a run stopped at while it went
        // through the pages; a run that ended stopped at none.
        UserSettings_Class& user = RequireUserSettings();
        const AutoModeScope saving(user, false, true);
        user.setLastPageProcessed(0);
    });
    stepAndGoOn(proc, [&] {
        if (isDocumentLoaded()) return;
        Globals_Code::ClearCacheOutputFolder();
        // Without a document Undo All is off: the undo copy of the delivered pages goes too.
        Common_Functions::DeleteFileIfExists(RequireUserSettings().UndoFilePath());
    });
    stepAndGoOn(proc, [&] {
        menus->mnuProfile->setEnabled(true);
        setUndoEnabled(false);
        setUndoAllEnabled(isDocumentLoaded());
    });
    SetMousePointerToCross(ScreenPointer::Cross);
    doc.IsBusy = false;
}

bool Main_Form::CheckForceQA()
{
    JobSettings_Class& job = RequireJob();
    if (!job.ForceQA() || !Startup().IsNoDocsMode) return true;
    const int32_t marked = doc.moPageQAd ? doc.moPageQAd->Count() : 0;
    const bool automatic = job.UseAutoProfiling();
    if (job.UseBatchScanning()) {
        if (automatic && marked == 1 && !picThumb[2]->isVisibleTo(this)) doc.AllPagesQAd = true;
        if (!automatic && marked == 1 && Pages_Code::SelectedPages().Count() == 1)
            doc.DocumentPagesQAd = true;
    }
    if ((!automatic && !doc.DocumentPagesQAd) || (automatic && !doc.AllPagesQAd)) {
        MsgBox(QStringLiteral("Profiling is disabled, until the ") +
                   (automatic ? QStringLiteral("whole batch") : QStringLiteral("first document")) +
                   QStringLiteral(" is QA'ed"),
               MsgBoxStyle::Information);
        return false;
    }
    return true;
}

bool Main_Form::CheckPagesAfterSeparator(int32_t& firstSeparator, bool& includeAfter)
{
    if (RequireUserSettings().IgnoreFieldSeparators() || Pages_Code::SeparatorPages().Count() == 0)
        return true;
    firstSeparator = Pages_Code::FirstSeparatorPage();
    const QList<int32_t> selected = pagesIn(Pages_Code::SelectedPages());
    const bool after =
        std::any_of(selected.begin(), selected.end(), [&](int32_t p) { return p > firstSeparator; });
    if (!after) return true;
    const int answer =
        MsgBox(QStringLiteral(
                   "You have selected pages after the separator page.  Do you wish to profile these pages?"),
               MsgBoxStyle::YesNoCancel + MsgBoxStyle::Question);
    if (answer == MsgBoxResult::Cancel) return false;
    if (answer == MsgBoxResult::Yes) includeAfter = true;
    return true;
}

bool Main_Form::CheckNoSelectedImages(bool autoRun, int32_t documentsDone)
{
    log(QStringLiteral("checking state of separator pages and selected pages"));
    const QString proc = QStringLiteral("CheckNoSelectedImages");
    JobSettings_Class& job = RequireJob();
    ProfilingGlobals& state = Profiling();
    const int32_t selected = Pages_Code::SelectedPages().Count();
    const int32_t firstSeparator = Pages_Code::FirstSeparatorPage();
    const bool polledJob = state.QueueRunning && (job.UseAutoProfiling() || job.AutoStartJob());
    if (selected > 0) {
        if (upperType(job) != QLatin1String("NONE") && selected != 1 && firstSeparator != 2 &&
            ImageFiles::pageCount(doc.mcFileName) >= 2 && !job.MultiPage()) {
            MsgBox(QStringLiteral("Only 1 page must be selected for when saving a ") +
                       job.ProfileFileType().toUpper() +
                       QStringLiteral(" file and using the other output destination"),
                   MsgBoxStyle::OKOnly);
            if (polledJob) state.StopPolling = true;
            return false;
        }
        return isDocumentLoaded();
    }
    bool failed = false;
    if (!autoRun) {
        MsgBox(firstSeparator == 1
                   ? QStringLiteral("There are no pages before the first separator page, please "
                                    "delete it and try to profile again")
                   : QStringLiteral("There are no pages selected for Profiling"),
               MsgBoxStyle::Exclamation);
        Output().ProfileAborted = true;
        if (polledJob) {
            state.StopPolling = true;
            return false;
        }
    } else if (documentsDone == 0) {
        if (job.UseBatchScanning()) {
            MsgBox(QStringLiteral("There are no pages selected for Profiling! Please select manually"),
                   MsgBoxStyle::Exclamation);
            if (state.QueueRunning && job.UseAutoProfiling()) {
                state.StopPolling = true;
                return false;
            }
        }
    } else {
        // The automatic run has output its last document.
        const QString type = upperType(job);
        if (!job.SuppressProfileMessages() && type != QLatin1String("ZDX") &&
            type != QLatin1String("TRIM43") && type != QLatin1String("TRIM50"))
            MsgBox(QString::number(documentsDone) + QStringLiteral(" Document profiled ") +
                       state.SavedRecordNumberText,
                   MsgBoxStyle::Information);
        if (Startup().EmailAfterProfile) {
            // The run's documents in one message (the list starts with its separator).
            const QStringList files = state.EmailFileList.split(u';', Qt::SkipEmptyParts);
            if (!Globals_Code::SendEmails(files.join(u';')))
                failed = true;
            else if (job.DeleteAfterSave())
                for (const QString& file : files)
                    Profile_Code::RemoveDeliveredFile(proc, file); // one that stays is named in the log
        }
        if (!failed) doc.AllPagesQAd = false;
    }
    // Polling hand-over. Only once no document is loaded: the queued work file is the one
    // copy of pages that are still in the window.
    if (!failed && state.QueueRunning && state.QueueKeepPolling && !isDocumentLoaded()) {
        if (firstSeparator != 1 && !state.CurrentWorkFile.isEmpty()) {
            const QString queued =
                FileSystem::BuildPath(FileSystem::BuildPath(RequireUserSettings().WorkFlowFolder(),
                                                            RequireUserSettings().LastSettingName()),
                                      state.CurrentWorkFile);
            // Its documents are delivered: a queued file that stays would be taken and
            // delivered again, so the queue halts here with the file named.
            if (!Common_Functions::RemoveFileOrName(kMainFormProfileModule, proc, queued)) {
                Debug_Code::LogMessage(QStringLiteral("The input queue stops at ") + queued +
                                           QStringLiteral(": its documents are delivered and it could not be removed"),
                                       Debug_Code::SevereWarning);
                Profiling().StopPolling = true;
                return false;
            }
        }
        DoPolling();
        return isDocumentLoaded();
    }
    return false;
}

bool Main_Form::PreparePages(bool selectedMode, bool allPages, ProfileRunState& run)
{
    const QString proc = QStringLiteral("PreparePages");
    JobSettings_Class& job = RequireJob();
    UserSettings_Class& user = RequireUserSettings();
    if (selectedMode) {
        run.SelectedMode = true;
    } else {
        run.FirstSeparator = 0;
        Pages_Code::SetSeparatorPages(Collection());
    }
    if (allPages) log(QStringLiteral("Profiling all pages"));
    const int32_t pageCount = ImageFiles::pageCount(doc.mcFileName);
    const int32_t selectedCount = Pages_Code::SelectedPages().Count();
    run.PageArray = Profile_Code::BuildSelectedPageArray(Pages_Code::SelectedPages(), pageCount,
                                                         run.IncludeAfterSeparator, run.FirstSeparator);
    log(QStringLiteral("Building a temporary output file"));
    Common_Functions::DeleteFileIfExists(run.WorkFilePath);

    // Which pages are written: discarded leading pages are left out.
    QList<int32_t> pages;
    const int32_t discard = job.DiscardNumberOfPages();
    for (int32_t i = 1; i <= pageCount; ++i) {
        if (!allPages && run.PageArray.value(i - 1) == 0) continue;
        if (job.DiscardFirstPage() && discard >= i && Output().IndexOutcome != IndexOutcomeCode::Route) {
            if (discard >= pageCount || (!allPages && discard >= selectedCount)) {
                MsgBox(QStringLiteral("Unable to discard the first page of documents that only have ") +
                           QString::number(discard) + QStringLiteral(" page(s)!") + kCrLf +
                           QStringLiteral(
                               "Please alter the job type settings or process documents with at least") +
                           kCrLf + QString::number(discard + 1) + QStringLiteral(" pages per document."),
                       MsgBoxStyle::Critical);
                return false;
            }
            continue;
        }
        pages << i;
    }
    run.PageCount = allPages ? pageCount : int32_t(pages.size());

    Cancel().CancelProfiling = false;
    Globals_Code::ShowPageStatus(int32_t(pages.size()), StatusDisplay_Form::kPreparingPagesText);
    QString error;
    const bool written =
        Profile_Code::WriteWorkFile(doc.mcFileName, pages, run.WorkFilePath, QDateTime::currentDateTime(),
                                    &error, [&](int32_t, int32_t page) {
                                        // The crash-recovery counter, stored before each page.
                                        stepAndGoOn(proc, [&] {
                                            user.setAutoSave(true);
                                            user.setLastPageProcessed(page);
                                            user.setAutoSave(false);
                                        });
                                        {
                                            const QScopedValueRollback busy(Startup().IndexingBusy, true);
                                            QCoreApplication::processEvents();
                                        }
                                        Globals_Code::UpdateStatusPage(page);
                                        return !Cancel().CancelProfiling;
                                    });
    // Past the pages: a stop from here on stopped at no page.
    stepAndGoOn(proc, [&] {
        const AutoModeScope saving(user, false, true);
        user.setLastPageProcessed(0);
    });
    Globals_Code::UnloadStatusDisplay();
    if (!written) {
        if (!error.isEmpty()) {
            Debug_Code::LogError(QStringLiteral("Profile_Code"), proc, error);
            MsgBox(QStringLiteral("Fatal error during document preparation, error = ") + error,
                   MsgBoxStyle::Critical);
        }
        return false;
    }
    log(QStringLiteral("Completed build of temporary output file"));
    if (selectedMode) {
        if (job.UseBatchScanning() && !job.UseFixedPageCount())
            doc.AllPagesOutput = selectedCount + Pages_Code::SeparatorPages().Count() == pageCount;
        log(QStringLiteral("Outputting the selected pages"));
    } else {
        doc.AllPagesOutput = true;
        log(allPages ? QStringLiteral("Outputting all pages as one document")
                     : QStringLiteral("Outputting based on no separators"));
    }
    return true;
}

bool Main_Form::ProcessNoDocsDocument(ProfileRunState& run)
{
    const QString proc = QStringLiteral("ProcessNoDocsDocument");
    JobSettings_Class& job = RequireJob();
    UserSettings_Class& user = RequireUserSettings();
    OutputGlobals& out = Output();
    ProfilingGlobals& state = Profiling();
    NamingPrompts_Dialogs prompts(this);
    Profile_Code::NamingContext naming{job, prompts, user.BarcodeText(), &doc};

    QString barcodeText, chosenFolder, chosenFileName;
    const bool named =
        run.AutoRun
            ? Profile_Code::ProcessAutoProfiling(naming, barcodeText, run.DocumentTime, run.WorkFilePath,
                                                 run.SubFolder, run.CacheOutputFolder)
            : Profile_Code::ProcessNonAutoProfiling(naming, barcodeText, run.DocumentTime, chosenFolder,
                                                    chosenFileName, run.WorkFilePath, run.SubFolder,
                                                    run.CacheOutputFolder);
    if (!named) return false;
    QDir().mkpath(run.CacheOutputFolder);

    log(QStringLiteral("Checking if we are outputting as TIF or something else"));
    const QString fileType = job.ProfileFileType().trimmed();
    const Profile_Code::OutputKind kind = Profile_Code::OutputKindOf(fileType, job.CreateText());
    if (kind == Profile_Code::OutputKind::Unavailable) {
        MsgBox(QStringLiteral("Error creating output ") + fileType.toUpper() +
                   QStringLiteral(": this output type is not available in this version"),
               MsgBoxStyle::OKOnly);
        out.ProfileAborted = true;
        return false;
    }
    const int32_t outcome = out.IndexOutcome;
    const bool pdf = kind == Profile_Code::OutputKind::Pdf || kind == Profile_Code::OutputKind::SearchablePdf;
    const bool convert = pdf && job.MultiPage() && outcome != IndexOutcomeCode::Delete &&
                         outcome != IndexOutcomeCode::Route && outcome != IndexOutcomeCode::Email;
    if (convert) log(QStringLiteral("Converting output TIF to ") + fileType.toUpper());
    QString written;
    int64_t size = 0;
    QString error;
    Profile_Code::PdfConverter converter;
    if (convert)
        converter = [&job](const QString& tiff, const QString& pdfPath, QString* why) {
            const bool converted =
                PDF_Code::TiffToText(tiff, pdfPath, Profile_Code::OutputFormatFlags(job), job.OCREngine(),
                                     job.UsePDFA(), job.CorrectPDFOCRText(), false, false);
            if (!converted && why)
                *why = QStringLiteral("The PDF conversion of ") + tiff + QStringLiteral(" failed");
            return converted;
        };
    if (!Profile_Code::BuildOutputFile(run.WorkFilePath, run.CacheOutputFolder, out.OutputFileName, converter,
                                       &written, &size, &error)) {
        Debug_Code::LogError(QStringLiteral("Profile_Code"), proc, error);
        if (convert) {
            MsgBox(QStringLiteral("Error creating output ") + fileType.toUpper() + QStringLiteral(": ") +
                       Profile_Code::WithExtension(
                           FileSystem::BuildPath(run.CacheOutputFolder, out.OutputFileName),
                           QStringLiteral("pdf")),
                   MsgBoxStyle::OKOnly);
            out.ProfileAborted = true;
        } else {
            MsgBox(QStringLiteral("Unable to copy ") + run.WorkFilePath + kCrLf + QStringLiteral(" to ") +
                       FileSystem::BuildPath(run.CacheOutputFolder, out.OutputFileName) + kCrLf + kCrLf +
                       QStringLiteral(". Reason = ") + error,
                   MsgBoxStyle::Critical);
            Startup().IndexingBusy = false;
        }
        return false;
    }
    if (convert && job.UseMD5_AsFilename()) {
        // The PDF is named after its own digest.
        log(QStringLiteral("Calculating file MD5 hash value"));
        const QString converted = FileSystem::BuildPath(run.CacheOutputFolder, written);
        const QString digest = Crypt_Code::GetFileMD5String(converted);
        log(QStringLiteral("Applying MD5 hash value to the filename"));
        const QString md5Name = digest + u'.' + fileType.toLower();
        if (digest.isEmpty() || !Common_Functions::MoveFileOver(
                                    converted, FileSystem::BuildPath(run.CacheOutputFolder, md5Name))) {
            Debug_Code::LogMessage(QStringLiteral("Md5 calculation failed"), Debug_Code::SevereWarning);
            MsgBox(QStringLiteral("Error calculating Md5 hash value!"), MsgBoxStyle::Critical);
            out.ProfileAborted = false;
            return false;
        }
        written = md5Name;
    }
    if (convert) {
        out.ProfileAborted = false;
        log(QStringLiteral("Finished TIF to ") + fileType.toUpper() + QStringLiteral(" conversion"));
    }
    out.OutputFileSize = int32_t(size);
    // A TIFF document keeps the name it was written under ("TIFF" as the type still gives a
    // ".tif" file); an unconverted PDF job names its pages for the destination's page output.
    const QString outputName = convert || kind == Profile_Code::OutputKind::Tiff
                                   ? written
                                   : Profile_Code::WithExtension(out.OutputFileName, fileType);

    log(QStringLiteral("Calculating date & time for use in the Audit Database"));
    // The document's time is the operator's: from when work on it began (its pages came
    // in, or the document before it went out), through any index entry, to now.
    const QDateTime workStarted =
        doc.WorkStarted.isValid() ? std::min(doc.WorkStarted, run.StartTime) : run.StartTime;
    const int32_t duration = int32_t(workStarted.secsTo(QDateTime::currentDateTime()));

    // The confirmation is shown once the destination has stored the document.
    const QString type = upperType(job);
    const bool quiet = job.SuppressProfileMessages() || type == QLatin1String("ZDX") ||
                       type == QLatin1String("TRIM43") || type == QLatin1String("TRIM50");
    bool confirm = false;
    if (job.UseAutoNaming())
        confirm = !quiet && (type == QLatin1String("NONE") || type == QLatin1String("EMAIL")) &&
                  !job.UseAutoProfiling();
    else
        confirm = !quiet;

    Profile_Code::DestinationInput in;
    in.promptFolder = chosenFolder.isEmpty() ? out.OutputDirectory : chosenFolder;
    in.promptFileName = chosenFileName;
    in.workingFolder = run.CacheOutputFolder;
    in.fileName = outputName;
    in.subFolder = run.SubFolder;
    in.documentTime = run.DocumentTime;
    in.zdxName = run.ZDXName;
    in.pageCount = run.PageCount;
    in.duration = duration;
    in.outputFileSize = size;
    // The text of the operator's OCR of this document goes beside it in its output folder,
    // named as the records dialogs look for it there; the destinations clean it up.
    if (Startup().OCRTextAvailable) {
        log(QStringLiteral("Copying Adhoc OCR Output to filename.txt"));
        in.ocrTextPath = TRIM_Code::OcrTextFileOf(
            Profile_Code::TargetPath(job, in.promptFolder, run.SubFolder, out.OutputFileName));
        const QString adHoc = InternalOCR_Form::AdHocOCRTextPath();
        // A text that cannot be put there is named in the log by the copy and stays where
        // the OCR left it; the document goes on without it.
        stepAndGoOn(proc, [&] {
            QDir().mkpath(QFileInfo(in.ocrTextPath).absolutePath());
            Common_Functions::DeleteFileIfExists(in.ocrTextPath);
            if (Common_Functions::CopyFileOver(adHoc, in.ocrTextPath))
                Common_Functions::DeleteFileIfExists(adHoc);
        });
    }
    WindowDestinationHost host(
        job, prompts,
        [this] {
            doc.mbKeepSeparator = false;
            lxFindSeparators();
            setUndoEnabled(false);
            setUndoAllEnabled(true);
            menus->mnuProfile->setEnabled(true);
            doc.IsBusy = false;
        },
        auditInputOf(doc, job), fraZDX, this, doc.AllPagesOutput);
    host.setViewer({[this] { return statusPanelText(StatusPanel::Count); },
                    [this] { return doc.mnViewedPage; },
                    [this](int32_t page, bool useOffset) { JumpToPage(page, useOffset); }});
    // E-mail after profiling: the document is stored in its output folder and sent before
    // the dispatcher records it; a failed send keeps the document's pages. The automatic
    // run stores each document now and mails them together once it has profiled the last.
    // Before anything of the document goes out, the record beside the working file names
    // the pages that leave it once the document is delivered: a start after a crash takes
    // them out rather than offering them to be delivered again.
    const QString working = doc.mcFileName;
    if (!beginDeliveryRecord(run, outputName)) return false;
    // A delivery that did not happen leaves no record behind.
    auto notDelivered = qScopeGuard([&working] { WorkingFileJournal::ClearDelivery(working); });
    QString stored;
    const QString emailTarget = Profile_Code::TargetPath(job, in.promptFolder, run.SubFolder, outputName);
    if (Startup().EmailAfterProfile && !run.AutoRun &&
        !Profile_Code::SendEmailMessage(job, naming, run.CacheOutputFolder, outputName, emailTarget, false,
                                        &stored, false, &in.emailRecipients)) {
        state.StopPolling = true;
        doc.ManualSeparatorPages = false;
        return true;
    }
    if (Startup().EmailAfterProfile && run.AutoRun) {
        // Kept in the output folder before closing the document empties the cache output
        // folder; under a free name, as every file the run writes.
        QString kept = emailTarget;
        QString reason;
        const QString written = FileSystem::BuildPath(run.CacheOutputFolder, outputName);
        if (!Profile_Code::PlaceNewFile(naming, written, kept, Profile_Code::PlaceMode::Move, &reason)) {
            if (!reason.isEmpty()) Profile_Code::ReportUnwrittenFile(proc, kept, reason);
            state.StopPolling = true;
            doc.ManualSeparatorPages = false;
            return true;
        }
        stored = kept;
        // Mailed with the run's other documents once it ends, to the job's recipients.
        in.emailRecipients = Globals_Code::RecipientsText(job.EmailTo(), job.EmailCC());
    }
    in.storedPath = stored;
    // The barcode values of a batch split by barcodes go on into the job's own CSV file.
    if (job.UseBatchScanning() && job.CreateBarcodeCSVOutput() && job.FixedPageCount() == -1) {
        const QString csv =
            OutputPaths::Join(job.DefOutputDirectory(), run.SubFolder,
                              RequireUserSettings().LastSettingName() + QStringLiteral(".csv"));
        if (!Main_FormSplitRules::AppendBarcodeIndexFile(RequireUserSettings().CachePath(), csv))
            Debug_Code::LogMessage(QStringLiteral("Failed to copy barcode file contents"), Debug_Code::Error);
    }
    // The destinations that file through the DM client use its profile form.
    if (type == QLatin1String("POWERDOCS40") || type == QLatin1String("DOCSOPEN39X"))
        InstallDmClientWindows();
    QString target;
    if (!Profile_Code::SaveToEDRMS(job, naming, host, doc, in, &target)) {
        state.StopPolling = true;
        doc.ManualSeparatorPages = false;
        return true;
    }
    // Delivered: from here the record stays until the pages have left the working file.
    notDelivered.dismiss();
    stepAndGoOn(proc, [&] {
        QString error;
        if (!WorkingFileJournal::MarkDelivered(working, &error))
            Debug_Code::LogError(kMainFormProfileModule, proc, error);
    });
    atProfileStep(QStringLiteral("Delivered"));
    if (confirm)
        MsgBox(QStringLiteral("Document stored in ") + QDir::toNativeSeparators(target),
               MsgBoxStyle::Information);

    // Work on the next document of the run begins now, with no keys spent on it yet.
    doc.WorkStarted = QDateTime::currentDateTime();
    Startup().IndexActionCounter = 0;
    state.DocumentOCRDone = false;
    doc.DocumentsProcessed += 1;
    log(QStringLiteral("Clearing up any old annotations from viewer"));
    TrapQuietlyAndGoOn([&] {
        notNotate->setModel(AnnotationModel());
        notTMP.reset();
    });
    if (!CleanUpSeparatorPages(run)) return false;
    TidyUpNoDocs(run, outputName, target);
    // The delivered pages have left the working file and the job's number has moved on past
    // the document: the record of its delivery goes. (Pages that could not be taken out keep
    // it, so that the next start takes them out.)
    if (WorkingFileJournal::Delivery record;
        WorkingFileJournal::ReadDelivery(working, &record) &&
        WorkingFileJournal::StateOf(working, record) != WorkingFileJournal::PagesState::AllThere)
        WorkingFileJournal::ClearDelivery(working);
    return true;
}

Profile_Code::CleanUpPlan Main_Form::cleanUpPlan(const ProfileRunState& run, int32_t pageCount,
                                                 bool* wholeFile) const
{
    // Whether this was the last document is decided by the pages that would be left, not
    // by the sizes of the two lists: a selection that also holds a separator page must not
    // take unprofiled pages with it.
    const Profile_Code::CleanUpPlan plan =
        Profile_Code::PlanCleanUp(run.PageArray, pagesIn(Pages_Code::SeparatorPages()), pageCount);
    if (wholeFile) *wholeFile = !run.SelectedMode || plan.pagesLeft <= 0;
    return plan;
}

QStringList Main_Form::QueuedPartLines(const WorkingFileJournal::Delivery& record)
{
    return {QStringLiteral("QueuedPart=") + QString::number(record.pagesBefore) + u';' +
            QString::number(record.sizeBefore) + u';' +
            WorkingFileJournal::PageListText(record.removedPages)};
}

bool Main_Form::QueuedPartOf(const QStringList& details, WorkingFileJournal::Delivery* part)
{
    for (const QString& line : details) {
        if (!line.startsWith(QLatin1String("QueuedPart="))) continue;
        const QStringList fields = line.mid(11).split(u';');
        if (fields.size() != 3) return false;
        part->pagesBefore = fields[0].toInt();
        part->sizeBefore = fields[1].toLongLong();
        // A line that names pages is a part, even one whose page does not read (as 0).
        DropResult(WorkingFileJournal::PageListFromText(fields[2], &part->removedPages),
                   "a page that does not read stands as 0 and the line is still a part");
        return !part->removedPages.isEmpty();
    }
    return false;
}

bool Main_Form::syncQueuedWorkFile()
{
    const QString proc = QStringLiteral("syncQueuedWorkFile");
    const ProfilingGlobals& state = Profiling();
    if (!state.QueueRunning || !doc.SourceIsFolderImport || state.CurrentWorkFile.isEmpty()) return true;
    const QString queued = FileSystem::BuildPath(QueueJobFolder(), state.CurrentWorkFile);
    const QString working = doc.mcFileName;
    if (!FileSystem::FileExists(queued) || FileSystem::IsSameFile(queued, working)) return true;
    if (QFileInfo(queued).size() == QFileInfo(working).size() &&
        ImageFiles::pageCount(queued) == ImageFiles::pageCount(working) &&
        Crypt_Code::GetFileMD5String(queued) == Crypt_Code::GetFileMD5String(working))
        return true;
    TempBeside temp(queued);
    QString error;
    if (temp.created(&error) && Common_Functions::CopyFileOver(working, temp.path()) && temp.commit(&error))
        return true;
    Debug_Code::LogError(kMainFormProfileModule, proc,
                         QStringLiteral("The queued file ") + queued +
                             QStringLiteral(" could not be brought up to date with the working file: ") +
                             error);
    return false;
}

bool Main_Form::beginDeliveryRecord(const ProfileRunState& run, const QString& outputName)
{
    const QString working = doc.mcFileName;
    const int32_t pagesBefore = ImageFiles::pageCount(working);
    bool whole = true;
    const Profile_Code::CleanUpPlan plan = cleanUpPlan(run, pagesBefore, &whole);
    // A queued file split into documents holds what is left of it: the pages delivered
    // before are out of it, and the pages of this document are where the record says.
    if (!syncQueuedWorkFile()) {
        MsgBox(
            QStringLiteral("The document ") + outputName +
                QStringLiteral(" was not delivered: the queued file it comes from could not be brought up to "
                               "date with the pages already delivered from it."),
            MsgBoxStyle::Critical);
        Profiling().StopPolling = true;
        return false;
    }
    WorkingFileJournal::Delivery record;
    record.pagesBefore = pagesBefore;
    record.sizeBefore = QFileInfo(working).size();
    if (!whole) record.removedPages = plan.removedPages;
    record.outputName = outputName;
    QString error;
    if (WorkingFileJournal::BeginDelivery(working, record, &error)) return true;
    Debug_Code::LogError(kMainFormProfileModule, QStringLiteral("ProcessNoDocsDocument"), error);
    MsgBox(QStringLiteral("The document ") + outputName +
               QStringLiteral(" was not delivered: what is being delivered could not be recorded.") + kCrLf +
               kCrLf + error,
           MsgBoxStyle::Critical);
    Profiling().StopPolling = true;
    return false;
}

void Main_Form::closeDeliveredDocument(const QString& proc)
{
    // Every page of it is delivered: a close that did not complete is named, and the run
    // takes the document as delivered all the same.
    if (!CloseDocument())
        Debug_Code::LogError(QStringLiteral("Profile_Code"), proc,
                             QStringLiteral("The delivered document ") + doc.mcFileName +
                                 QStringLiteral(" stays in view: its close did not complete"));
}

bool Main_Form::CleanUpSeparatorPages(ProfileRunState& run)
{
    const QString proc = QStringLiteral("CleanUpSeparatorPages");
    JobSettings_Class& job = RequireJob();
    const QString working = doc.mcFileName;
    bool whole = true;
    const Profile_Code::CleanUpPlan plan = cleanUpPlan(run, ImageFiles::pageCount(working), &whole);
    if (whole) run.SelectedMode = false;
    log(QStringLiteral(
        "Document processed, removing from viewer, positioning to next document if available"));
    if (!run.SelectedMode) {
        if (upperType(job) == QLatin1String("ZDX")) {
            fraZDX->hide();
            Profiling().DocumentIndexed = false;
        }
        doc.SeparatorsCleanedUp = true;
        doc.AllPagesOutput = true;
        closeDeliveredDocument(proc);
        run.DocumentClosed = true;
        return true;
    }

    QString error;
    if (!Profile_Code::RemovePages(working, plan.removedPages, &error)) {
        Debug_Code::LogError(QStringLiteral("Profile_Code"), proc, error);
        MsgBox(QStringLiteral("The profiled pages could not be removed from the working document: ") + error,
               MsgBoxStyle::Critical);
        Profiling().StopPolling = true;
        return false;
    }
    if (!plan.takenSeparators.isEmpty()) doc.ManualSeparatorPages = true;
    Pages_Code::SetSeparatorPages(pageList(plan.separatorsAfter));
    Pages_Code::SetSelectedPages(pageList(plan.selectedAfter));

    if (!FileSystem::FileExists(working)) {
        // Nothing is left: the document is closed and the run goes on with what comes next.
        doc.ManualSeparatorPages = false;
        doc.AllPagesOutput = true;
        closeDeliveredDocument(proc);
        run.DocumentClosed = true;
        return true;
    }
    // The input file follows: it holds the pages left, not those delivered. One that cannot
    // be written still holds the delivered pages too, and is named, so that nobody takes it
    // for work still to do; the queue stops here.
    QString input;
    bool followed = true;
    if (!step(proc, [&] {
            input = Startup().InputFilePath;
            if (!input.isEmpty() && FileSystem::FileExists(input))
                followed = Common_Functions::CopyExistingFile(working, input, false);
        }))
        followed = false;
    if (!followed) {
        const QString text = QStringLiteral("The pages left of the document could not be written back to ") + input +
                             QStringLiteral(": it still holds the pages just delivered as well. Take those out of "
                                            "it before it is profiled again.");
        Debug_Code::LogError(QStringLiteral("Profile_Code"), proc, text);
        MsgBox(text, MsgBoxStyle::Critical);
        Profiling().StopPolling = true;
    }
    // The renumbered separators stand for the reload.
    doc.mbKeepSeparator = true;
    gxLoadImageFile(working, QString(), 1, false, false);
    if (!FileSystem::FileExists(working)) {
        doc.ManualSeparatorPages = false;
        closeDeliveredDocument(proc);
        run.DocumentClosed = true;
        return true;
    }
    {
        const QScopedValueRollback busy(Startup().IndexingBusy, true);
        QCoreApplication::processEvents();
    }
    if (job.ForceQA())
        stepAndGoOn(proc, [&] {
            fraZDX->hide();
            picImage->setFocus();
        });
    run.DocumentClosed = false;
    return true;
}

void Main_Form::TidyUpNoDocs(ProfileRunState& run, const QString& outputName, const QString& delivered)
{
    const QString proc = QStringLiteral("TidyUpNoDocs");
    log(QStringLiteral("Document processed, tidying up the loose ends"));
    JobSettings_Class& job = RequireJob();
    ProfilingGlobals& state = Profiling();
    const QString type = upperType(job);
    if (run.AutoRun) {
        incrementImageBaseNumber(job);
        run.DocumentsDone += 1;
        QString kept = delivered;
        const QString left = FileSystem::BuildPath(run.CacheOutputFolder, outputName);
        if (FileSystem::FileExists(left)) {
            // The destination left the document in the cache: it is kept in the output
            // folder, under a free name.
            kept = FileSystem::BuildPath(job.DefOutputDirectory(), outputName);
            NamingPrompts_Dialogs prompts(this);
            Profile_Code::NamingContext naming{job, prompts, RequireUserSettings().BarcodeText(), &doc};
            QString reason;
            if (!Profile_Code::PlaceNewFile(naming, left, kept, Profile_Code::PlaceMode::Move, &reason)) {
                if (!reason.isEmpty()) Profile_Code::ReportUnwrittenFile(proc, kept, reason);
                kept = left;
            }
        }
        state.EmailFileList += u';' + kept;
        run.ContinueRun = job.UseBatchScanning();
    } else if (job.UseAutoNaming() && (!job.UseAutoProfiling() || job.UseFixedPageCount() ||
                                       (type == QLatin1String("ZDX") && !job.UseFixedPageCount()))) {
        run.DocumentsDone = 1;
        incrementImageBaseNumber(job);
    }
    if (!run.DocumentClosed) return;
    // One that cannot be removed stays and is named in the log.
    stepAndGoOn(proc, [&] {
        // The index and zone-exception files that came with the input file.
        const QString base = FileSystem::BuildPath(run.JobWorkFolder, Startup().InputFileBaseName);
        if (Startup().InputFileBaseName.isEmpty()) return;
        // (A verifying source may have brought either kind.)
        for (const bool xml : {false, true}) {
            const QString index = CompanionFiles::OfBase(
                base, IndexFile_Class::IndexExtension(
                          IndexFile_Class::SourceToIndexFileType(job.InputSource(), xml)));
            if (!index.isEmpty()) Profile_Code::RemoveDeliveredFile(proc, index);
        }
        if (job.ImportZoneExceptions())
            Profile_Code::RemoveDeliveredFile(
                proc, CompanionFiles::OfBase(base, CompanionFiles::ZoneExceptionsExtension));
    });
    stepAndGoOn(proc, [&] {
        if (Startup().InputFilePath.isEmpty()) return;
        if (job.UpdateAuditDatabase())
            DropResult(Audit_Code::RemoveFileFromCurrentWorkAudit(
                           job.name(), QStringLiteral("QVX"), RequireSettings().ComputerName(),
                           Network_Code::GetLoggedOnUserName(), QStringLiteral("*")),
                       "the audit writer shows its own failure");
        if (!state.CurrentWorkFile.isEmpty()) {
            const QString work = FileSystem::BuildPath(run.JobWorkFolder, state.CurrentWorkFile);
            Common_Functions::DeleteFileIfExists(work);
            if (!FileSystem::FileExists(work)) InputQueue_Pickup::ClearDelivery(run.JobWorkFolder);
        }
        // The next queued file (after this run, when one is waiting).
        if (state.QueueRunning && state.QueueKeepPolling) DoPolling();
    });
}
