// Closing the document and the window, and the answer to a second start. Closing trusts
// no step: a failing one is passed over (TrapQuietly) and the next runs.
#include "mainwindow/Main_Form.h"
#include "zdx/entry/IndexPanel.h"

#include "audit/Audit_Code_Writers.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/Pages_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/qas/QAS_Code.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormDocumentRules.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/imaging/PageView.h"
#include "platform/system/FileSystem.h"
#include "recognition/Dictionary_Code.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QThread>
#include <QTimer>

namespace DocumentRules = Main_FormDocumentRules;

namespace {
void reportDocumentsProcessed(CurrentDocumentState& d)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (d.DocumentsProcessed >= 1 && job && job->DisplayOutputDocumentCountAtJobCompletion()) {
        MsgBox(QString::number(d.DocumentsProcessed) + QStringLiteral(" Documents Processed"),
               MsgBoxStyle::Information);
        d.DocumentsProcessed = 0;
    }
}

// The records systems' connections of this session go, what waited on them runs, and the
// address look-up's interface is shut down when a look-up started it. Every close does
// this, the one of a session that ends included.
void closeFormConnections()
{
    if (Objective70_Code::IsConnected()) {
        TrapQuietlyAndGoOn([] { Objective70_Code::DisconnectObjective70(); });
        QCoreApplication::processEvents();
    }
    if (!Startup().ConnectedTRIMDatabase.isEmpty()) {
        TrapQuietlyAndGoOn([] {
            if (!TRIM_Code::DisconnectFromTRIM())
                Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("closeFormConnections"),
                                     QStringLiteral("The TRIM connection did not close cleanly"));
        });
        QCoreApplication::processEvents();
    }
    TrapQuietlyAndGoOn([] { QAS_Code::QAS_Terminate(); });
}

// Removes a file the closed document is done with (its working file, the original copy of a
// batch given back). True when it is gone; one that stays is named in the log, and what it
// leaves behind is said by the caller.
[[nodiscard]] bool removeFileOfClosedDocument(const QString& procedure, const QString& path)
{
    return Common_Functions::RemoveFileOrName(QStringLiteral("Main_Form"), procedure, path);
}

// The working file of a closed document that could not be removed: its pages are offered
// as an unfinished job at the next start.
void tellWorkingFileStays(const QString& path)
{
    MsgBox(QStringLiteral("The working file ") + QDir::toNativeSeparators(path) +
               QStringLiteral(" could not be removed. The next start offers its pages as an unfinished job: "
                              "they are those of the document just closed, so recover them only if that "
                              "document was not output. The details are in the error log."),
           MsgBoxStyle::Exclamation, QStringLiteral("Working File Not Removed"));
}

// Words that could not be written stay in the cache for the next save; the operator hears
// of it, also when the save stopped on an error of its own.
void saveSpellingDictionariesOrTell()
{
    bool saved = false;
    TrapAndGoOn(QStringLiteral("Main_Form"), QStringLiteral("SaveSpellingDictionaries"),
                [&] { saved = Dictionary_Code::SaveSpellingDictionaries(); });
    if (!saved)
        MsgBox(QStringLiteral("The words added to the spelling dictionaries could not all be saved. They are "
                              "kept for the next save; the details are in the error log."),
               MsgBoxStyle::Exclamation, QStringLiteral("Dictionaries Not Saved"));
}
} // namespace

Main_FormDocumentRules::CloseInputs Main_Form::closeInputs() const
{
    DocumentRules::CloseInputs in;
    in.isDocumentLoaded = isDocumentLoaded();
    in.IsNoDocsMode = Startup().IsNoDocsMode;
    in.IsEditMode = Startup().IsEditMode;
    if (VelmoraSettings_Class* root = SettingsIfLoaded())
        in.UseBatchScanningInterface = root->UserSettings().UseBatchScanningInterface();
    in.mbDontPrompt = mbDontPrompt;
    return in;
}

bool Main_Form::closeFolderImportBatch(const QString& imageDate)
{
    StartupGlobals& s = Startup();
    JobSettings_Class* job = CurrentJobIfLoaded();
    CustomMsgBox2_Dialog question(this);
    const int32_t answer = question.ShowDialog(
        QStringLiteral(
            "Do you want to keep this batch to work on later, or release it to another operator, or "
            "permanently delete the batch?"),
        QStringLiteral("&Keep;&Release;&Delete;&Cancel").split(u';'), 0, -1, 3,
        job && job->DisableDelete() ? 11 : -1);
    if (answer == 4 || answer < 1 || answer > 4) return false;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    const QString input = s.InputFilePath;
    auto originalCopyAndCurrentWork = [&] {
        if (!job) return;
        if (job->OutputOriginalDocument()) {
            // The batch was not output: its original copy goes with it.
            QString copy;
            if (!Trap(QStringLiteral("Main_Form"), QStringLiteral("closeFolderImportBatch"),
                      [&] { copy = RequireSettings().OriginalCopyPath(FileSystem::GetFileName(input)); }) ||
                !removeFileOfClosedDocument(QStringLiteral("closeFolderImportBatch"), copy))
                MsgBox(QStringLiteral("The original copy of ") + FileSystem::GetFileName(input) +
                           (copy.isEmpty() ? QString() : QStringLiteral(", ") + QDir::toNativeSeparators(copy) + u',') +
                           QStringLiteral(" could not be removed. The batch was not output: that copy must not "
                                          "go out with another document. The details are in the error log."),
                       MsgBoxStyle::Exclamation, QStringLiteral("Original Copy Not Removed"));
        }
        if (job->UpdateAuditDatabase() && !input.isEmpty())
            TrapQuietlyAndGoOn([&] {
                DropResult(Audit_Code::RemoveFileFromCurrentWorkAudit(job->name(), QStringLiteral("QVX"),
                                                                      RequireSettings().ComputerName(),
                                                                      Network_Code::GetLoggedOnUserName(), input),
                           "the audit writer shows its own failure");
            });
    };
    switch (answer) {
    case 1:
        // The pages left replace the input file. When they cannot be written the close
        // stops here: the working file is the only copy of them.
        if (!SaveCurrentImage(input)) {
            MsgBox(QStringLiteral("The batch could not be kept: its pages could not be written to ") + input,
                   MsgBoxStyle::Critical);
            return false;
        }
        break;
    case 2: {
        QString target = job ? job->DefInputDirectory() : QString();
        if (!s.InputSubFolder.isEmpty()) target = FileSystem::BuildPath(target, s.InputSubFolder);
        const QString moved = FileSystem::BuildPath(target, FileSystem::GetFileName(input));
        if (!Common_Functions::MoveFileOver(input, target)) {
            // Not released: the batch stays open here, with its pages, for another try.
            Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("closeFolderImportBatch"),
                                 QStringLiteral("Failed to Release file ") + input + QStringLiteral(" to ") + target);
            MsgBox(QStringLiteral("Failed to Release file ") + input + QStringLiteral(" to ") + target +
                       QStringLiteral(". The batch stays open."),
                   MsgBoxStyle::Critical, QStringLiteral("File Move Error"));
            return false;
        }
        bool dated = false;
        TrapQuietlyAndGoOn([&] {
            dated = DateTime_Code::SetFileCreationDateTime(moved, Image_Code::GetImageDate(picTMP, moved));
        });
        if (!dated)
            MsgBox(QStringLiteral("Failed to set file creation time for file ") + moved,
                   MsgBoxStyle::Critical, QStringLiteral("Error setting Creation Time"));
        originalCopyAndCurrentWork();
        break;
    }
    case 3:
        TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(input); });
        if (!input.isEmpty() && QFileInfo::exists(input)) {
            // Not deleted: the batch stays open, and nothing records it as deleted.
            Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("closeFolderImportBatch"),
                                 QStringLiteral("The batch file ") + input + QStringLiteral(" could not be deleted"));
            MsgBox(QStringLiteral("The batch could not be deleted: ") + input +
                       QStringLiteral(" could not be removed. The batch stays open."),
                   MsgBoxStyle::Critical);
            return false;
        }
        originalCopyAndCurrentWork();
        if (job && job->UpdateAuditDatabase() && !input.isEmpty())
            TrapQuietlyAndGoOn([&] {
                DropResult(Audit_Code::AuditDeletedWorkAddEvent(
                               job->name(), QStringLiteral("QVX"), RequireSettings().ComputerName(),
                               Network_Code::GetLoggedOnUserName(), input,
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                               imageDate),
                           "the audit writer shows its own failure");
            });
        break;
    default:
        break;
    }
    StopFolderWalk();
    return true;
}

bool Main_Form::KeepDiscardedPages(const QString& imageDate, QString* keptPath, QString* reasonOut)
{
    QString working, folder;
    // Without the names nothing can be kept, and "nothing to keep" would let the pages go.
    if (!Trap(QStringLiteral("Main_Form"), QStringLiteral("KeepDiscardedPages"), [&] {
            working = RequireUserSettings().TempFilePath(0);
            folder = RequireUserSettings().DeleteDirectory();
        })) {
        if (reasonOut)
            *reasonOut = QStringLiteral("The discarded pages could not be kept: the working file or the Deleted "
                                        "folder could not be named (") +
                         Err::current().description + u')';
        return false;
    }
    if (working.isEmpty() || !FileSystem::FileExists(working)) return true; // nothing to keep
    const QString kept = DocumentRules::DiscardedDocumentPath(
        folder, QDateTime::currentDateTime(), [](const QString& path) { return QFileInfo::exists(path); });
    QString reason;
    bool moved = false;
    TrapQuietlyAndGoOn([&] {
        Common_Functions::MakeDirectoryTree(folder, true);
        moved = !kept.isEmpty() && Common_Functions::MoveFileOver(working, kept, &reason);
    });
    if (!moved) {
        if (reasonOut)
            *reasonOut = QStringLiteral("The discarded pages could not be kept in ") + folder +
                         (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')');
        return false;
    }
    if (keptPath) *keptPath = kept;
    Debug_Code::LogMessage(QStringLiteral("Discarded pages kept as ") + kept, Debug_Code::Info);
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (job && job->UpdateAuditDatabase())
        TrapQuietlyAndGoOn([&] {
            DropResult(Audit_Code::AuditDeletedWorkAddEvent(
                           job->name(), QStringLiteral("QVX"), RequireSettings().ComputerName(),
                           Network_Code::GetLoggedOnUserName(), kept,
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")), imageDate),
                       "the audit writer shows its own failure");
        });
    return true;
}

bool Main_Form::keepDiscardedDocument(const QString& imageDate)
{
    const QString proc = QStringLiteral("keepDiscardedDocument");
    QString reason;
    if (KeepDiscardedPages(imageDate, nullptr, &reason)) return true;
    const QString text = reason + QStringLiteral(", so the document stays open.");
    Debug_Code::LogError(QStringLiteral("Main_Form"), proc, text);
    MsgBox(text, MsgBoxStyle::Critical);
    return false;
}

bool Main_Form::CloseDocument()
{
    Debug_Code::LogMessage(QStringLiteral("Close Document"), Debug_Code::Info);
    CurrentDocumentState& d = doc;
    // The image date of the shown page, for the audit row of a deleted batch.
    QString imageDate;
    if (isDocumentLoaded())
        TrapQuietlyAndGoOn([&] { imageDate = Image_Code::GetImageDateText(picTMP, picImageControl.fileName()); });
    d.SeparatorsCleanedUp = false;
    if (!isDocumentLoaded()) return true;
    if (fraZDX->isVisibleTo(this)) {
        Debug_Code::LogMessage(QStringLiteral("Pressing ZDX Halt Button"), 8);
        indexPanel->Halt_Button_Click();
    }

    if (Startup().IsNoDocsMode && !(d.AllPagesOutput && d.DocumentSaved)) {
        const DocumentRules::CloseQuestion question =
            DocumentRules::DocumentCloseQuestion(doc, closeInputs());
        if (question.asked()) {
            const int answer = MsgBox(question.prompt, question.style);
            if (answer == MsgBoxResult::Cancel) return false;
            if (answer == MsgBoxResult::Yes) {
                mbCloseSaveSucceeded = false;
                SaveImage(false);
                // The pages are about to be deleted: a save that was cancelled or failed
                // keeps the document open instead.
                if (!mbCloseSaveSucceeded) return false;
            } else if (!keepDiscardedDocument(imageDate)) {
                // Pages that exist nowhere else are discarded only into the Deleted folder.
                return false;
            }
        } else if (d.SourceIsFolderImport || (!d.AllPagesOutput && (d.DocumentSaved || d.DocumentChanged))) {
            if (d.SourceIsFolderImport && !closeFolderImportBatch(imageDate)) return false;
            // Writing the unprofiled pages back over an imported file comes with import's
            // record of the opened file.
            reportDocumentsProcessed(d);
        }
    }

    gxClearForm(true, false);
    QCoreApplication::processEvents();
    // The annotation tool buttons are released and the layers window goes with the document.
    TrapQuietlyAndGoOn([&] { DisableAndUnpressToolbarButtons(false); });
    TrapQuietlyAndGoOn([&] { unloadLayersWindow(); });
    TrapQuietlyAndGoOn([&] {
        if (QAction* tools = menus->button(QStringLiteral("Tools"))) {
            tools->setChecked(false);
            tools->setEnabled(false);
        }
    });
    mbZoomMode = true;
    {
        QString working;
        if (!Trap(QStringLiteral("Main_Form"), QStringLiteral("CloseDocument"),
                  [&] { working = RequireUserSettings().TempFilePath(0); }) ||
            !removeFileOfClosedDocument(QStringLiteral("CloseDocument"), working))
            tellWorkingFileStays(working);
    }
    TrapQuietlyAndGoOn([&] { Globals_Code::ClearCacheOutputFolder(); });
    fraZDX->hide();
    d.IsBusy = false;
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Viewer"));
    reportDocumentsProcessed(d);
    TrapQuietlyAndGoOn([&] {
        // The job-button panel comes back under the job-button interface.
        if (RequireUserSettings().UseJobButtonInterface())
            JobButton_Timer->start();
        else
            activateWindow();
    });
    return true;
}

void Main_Form::closeEvent(QCloseEvent* event)
{
    // Nothing is deleted after a step that failed: the window stays with its document.
    const bool keepOpen = TrapOr(QStringLiteral("Main_Form"), QStringLiteral("Form_QueryUnload"), true,
                                 [this] { return Form_QueryUnload(); });
    if (keepOpen) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

bool Main_Form::holdsUnprofiledPages() const
{
    // A file opened for viewing is still where it came from; scanned pages and the
    // pages of an import live in the working file alone until they are output.
    const CurrentDocumentState& d = doc;
    return isDocumentLoaded() && !(d.AllPagesOutput && d.DocumentSaved) &&
           (d.SourceIsScan || d.SourceIsFolderImport || (d.SourceIsFileImport && !d.DocumentOpenedFromFile));
}

bool Main_Form::isBusyForEndSession() const
{
    return doc.IsBusy || Startup().IndexingBusy || QApplication::activeModalWidget() != nullptr ||
           QThread::currentThread()->loopLevel() > 1;
}

void Main_Form::EndSession()
{
    Debug_Code::LogMessage(QStringLiteral("The session ends: closing the window without questions"),
                           Debug_Code::Info);
    mbEndingSession = true;
    close();
    // In the batch modes the batch windows are the program's windows: the batch details
    // window goes first (it releases the batch it edits), then the batch list, whose
    // close ends the program.
    if (!Startup().IsBatchMode) return;
    if (Batch_Form* details = Batch_Form::instance()) TrapQuietlyAndGoOn([&] { details->EndSession(); });
    if (Processing_Form* list = Processing_Form::instance()) TrapQuietlyAndGoOn([&] { list->close(); });
}

void Main_Form::endSessionUnload()
{
    const StartupGlobals& s = Startup();
    TrapQuietlyAndGoOn([&] { saveWindowPosition(); });
    // Kept unless it is known that no page waits in it: a working file deleted wrongly
    // loses pages, one kept wrongly is offered for recovery.
    bool keep = true;
    TrapQuietlyAndGoOn([&] { keep = holdsUnprofiledPages(); });
    QString workFile;
    TrapQuietlyAndGoOn([&] { workFile = RequireUserSettings().TempFilePath(0); });
    TrapQuietlyAndGoOn([&] {
        // No page was being processed: the recovery at the next start names none.
        UserSettings_Class& user = RequireUserSettings();
        const AutoModeScope saving(user, false, true);
        user.setLastPageProcessed(0);
    });
    closeFormConnections();
    if (keep)
        Debug_Code::LogMessage(QStringLiteral("Unprofiled pages stay in ") + workFile +
                                   QStringLiteral(" for recovery at the next start"),
                               Debug_Code::Info);
    TrapQuietlyAndGoOn([&] {
        Globals_Code::DeleteCacheFiles(keep ? QStringList{FileSystem::GetFileName(workFile)} : QStringList{});
    });
    saveSpellingDictionariesOrTell();
    if (!keep && doc.mcBatchName.isEmpty() && !s.BatchFormLoaded)
        // Nobody is there to be told at the session's end: the log names a file that stays.
        DropResult(removeFileOfClosedDocument(QStringLiteral("EndSession"), workFile),
                   "a working file that stays is logged and offered for recovery at the next start");
    // A batch opened from the batch list (QA, profiling) is given back as a close gives it
    // back; the batch details window releases its own.
    if (s.IsBatchMode && !s.BatchFormLoaded && !doc.mbDontUnlock && !doc.mcBatchName.isEmpty())
        TrapAndGoOn(QStringLiteral("Main_Form"), QStringLiteral("EndSession"), [&] {
            BatchTable_Class& table = RequireBatchTable();
            if (!table.ReleaseBatch(doc.mcBatchName, false))
                Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("EndSession"),
                                     QStringLiteral("The batch ") + doc.mcBatchName +
                                         QStringLiteral(" is still held here: ") + table.LastFailure());
        });
    TrapQuietlyAndGoOn([&] {
        Common_Functions::ClearCollection(&Pages_Code::SelectedPages());
        Common_Functions::ClearCollection(&Pages_Code::SeparatorPages());
    });
    doc.moPageQAd.reset();
}

bool Main_Form::openedFromBatchList() const
{
    return (doc.mbQA || doc.mbProfile || !doc.mcBatchName.isEmpty() || doc.mbProcessingDisabled) &&
           !Startup().BatchFormLoaded;
}

bool Main_Form::Form_QueryUnload()
{
    const StartupGlobals& s = Startup();
    if (mbEndingSession) {
        endSessionUnload();
        return false;
    }
    TrapQuietlyAndGoOn([&] { saveWindowPosition(); });

    // While the batch details window is loaded the working file holds the pages of its
    // batch until its Save stores them: the window only goes out of sight (below) and the
    // document stays.
    Batch_Form* batchWindow = s.BatchFormLoaded ? Batch_Form::instance() : nullptr;
    bool closeFirst = true;
    TrapQuietlyAndGoOn([&] {
        closeFirst = DocumentRules::WindowClosesDocumentFirst(doc, closeInputs().UseBatchScanningInterface);
    });
    // Its close removes the working file, and says so when it cannot.
    const bool documentClosedHere = closeFirst && !batchWindow && isDocumentLoaded();
    if (closeFirst && !batchWindow && !CloseDocument()) return true;

    TrapQuietlyAndGoOn([&] { SetMousePointerToHourglass(); });

    {
        const DocumentRules::CloseQuestion question = DocumentRules::WindowCloseQuestion(doc, closeInputs());
        int answer = MsgBoxResult::No;
        if (question.asked()) {
            answer = MsgBox(question.prompt, question.style);
            if (answer == MsgBoxResult::Cancel) {
                SetMousePointerToCross(ScreenPointer::Default);
                return true;
            }
            if (answer == MsgBoxResult::Yes) {
                mbCloseSaveSucceeded = false;
                mbSaveOnClose = true;
                mbClosingDown = true;
                TrapQuietlyAndGoOn([&] { SaveImage(false); });
                const bool saved = mbCloseSaveSucceeded;
                mbSaveOnClose = false;
                mbClosingDown = false;
                // A save that did not happen leaves the window open with its document:
                // the steps below would delete the working file.
                if (!saved) {
                    SetMousePointerToCross(ScreenPointer::Default);
                    return true;
                }
            }
        }
        // Not saved (or nothing to ask): the edited document is closed in the library
        // without a new version.
        if (answer != MsgBoxResult::Yes && s.IsEditMode)
            TrapAndGoOn(QStringLiteral("Main_Form"), QStringLiteral("Form_QueryUnload"), [] {
                HummingbirdDm::Document* document = Docs().DocsLibrary.get();
                if (document && !document->Close())
                    Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("Form_QueryUnload"),
                                         QStringLiteral("The edited document could not be closed in the library"));
            });
    }

    // Edits of the page in view go into the batch's working file.
    if (s.BatchFormLoaded && doc.mbChanged) {
        // A page that cannot be written keeps the window open with it: the batch window's
        // Save would otherwise store the batch without the edit.
        bool written = false;
        if (!Trap(QStringLiteral("Main_Form"), QStringLiteral("Form_QueryUnload"),
                  [&] { written = SaveAnyChangesOrTell(QStringLiteral("the window stays open")); }))
            MsgBox(QStringLiteral("The changes to the page in view could not be written into the document, so "
                                  "the window stays open.\r\nThe details are in the error log."),
                   MsgBoxStyle::Critical);
        if (!written) {
            SetMousePointerToCross(ScreenPointer::Default);
            return true;
        }
        doc.mbChanged = false;
    }
    closeFormConnections();
    TrapQuietlyAndGoOn([&] {
        QStringList keep;
        if (batchWindow) keep << FileSystem::GetFileName(RequireUserSettings().TempFilePath(0));
        Globals_Code::DeleteCacheFiles(keep);
    });
    saveSpellingDictionariesOrTell();
    // A document opened from the batch list gives the list back.
    if (openedFromBatchList())
        if (Processing_Form* list = Processing_Form::instance()) list->setEnabled(true);
    doc.mbQA = doc.mbProfile = doc.mbViewing = false;
    doc.mcOriginalFileName.clear();
    mbThumbMenuAllowed = true;
    doc.mnImageCount = 0;
    doc.mbDocumentModified = false;
    TrapQuietlyAndGoOn([&] { saveWindowPosition(); });
    TrapQuietlyAndGoOn([&] {
        Common_Functions::ClearCollection(&Pages_Code::SelectedPages());
        Common_Functions::ClearCollection(&Pages_Code::SeparatorPages());
    });
    doc.moPageQAd.reset();
    if (doc.mcBatchName.isEmpty() && !s.BatchFormLoaded) {
        QString working;
        if ((!Trap(QStringLiteral("Main_Form"), QStringLiteral("Form_QueryUnload"),
                   [&] { working = RequireUserSettings().TempFilePath(0); }) ||
             !removeFileOfClosedDocument(QStringLiteral("Form_QueryUnload"), working)) &&
            !documentClosedHere)
            tellWorkingFileStays(working);
    } else if (s.IsBatchMode && s.BatchFormLoaded) {
        // The window stays loaded for the batch details window's next scan.
        if (batchWindow) batchWindow->enableViewAfterScan();
        SetMousePointerToCross(ScreenPointer::Default);
        hide();
        return true;
    } else if (s.IsBatchMode && !doc.mbDontUnlock && !doc.mcBatchName.isEmpty()) {
        // A lock the library did not let go stays: the operator is told, and the next close
        // of the batch (or an administrator's Unlock) lets it go.
        // ReleaseOrSay tells of a lock kept; a failure before it got that far is told here.
        if (!Trap(QStringLiteral("Main_Form"), QStringLiteral("Form_QueryUnload"), [&] {
                DropResult(RequireBatchTable().ReleaseOrSay(doc.mcBatchName),
                           "a lock kept is told to the operator there");
            }))
            MsgBox(QStringLiteral("The batch ") + doc.mcBatchName +
                       QStringLiteral(" may still be held by this workstation. The details are in the error log."),
                   MsgBoxStyle::Exclamation);
        if (Processing_Form* list = Processing_Form::instance())
            TrapQuietlyAndGoOn([&] { list->lxUpdateCurrentRow(); });
    }
    // The edit is over: the connection to the SQL relay goes (the batch modes keep it for
    // the batch window).
    if (s.IsEditMode && !s.IsBatchMode) TrapQuietlyAndGoOn([] { Docs_Code::CloseTarvixConnection(); });
    if (isVisible()) ScreenPointer::set(ScreenPointer::Default);
    return false;
}

void Main_Form::Form_Unload()
{
    TrapQuietlyAndGoOn([&] { QCoreApplication::processEvents(); });
    if (Startup().IsBatchMode) {
        // The batch modes go back to the batch details window when it is loaded, else to
        // the batch list; the program goes on. A later load starts from a fresh record.
        resetBatchRecord();
        // At the session's end the batch windows close after this one (EndSession).
        if (mbEndingSession) return;
        TrapQuietlyAndGoOn([] {
            QWidget* back =
                Startup().BatchFormLoaded ? static_cast<QWidget*>(Batch_Form::instance()) : nullptr;
            if (!back) back = Processing_Form::instance();
            if (back) {
                back->show();
                back->activateWindow();
            }
        });
        return;
    }
    TrapQuietlyAndGoOn([&] { Globals_Code::SaveDebugWindowPosition(); });
    // The settings of this session are stored as the program ends; what could not be
    // stored is told, so that the operator knows to set it again.
    const QString proc = QStringLiteral("Form_Unload");
    bool userSaved = false;
    bool rootSaved = false;
    DropResult(Trap(QStringLiteral("Main_Form"), proc, [&] { userSaved = RequireUserSettings().Save(false); }),
               "userSaved stays false and is told below");
    DropResult(Trap(QStringLiteral("Main_Form"), proc, [&] { rootSaved = RequireSettings().Save(false); }),
               "rootSaved stays false and is told below");
    if (!userSaved || !rootSaved) {
        const QString what = !userSaved && !rootSaved ? QStringLiteral("your settings and the program's settings")
                             : !userSaved             ? QStringLiteral("your settings")
                                                      : QStringLiteral("the program's settings");
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                             QStringLiteral("The changes to ") + what + QStringLiteral(" could not be saved"));
        MsgBox(QStringLiteral("The changes made in this session to ") + what +
                   QStringLiteral(" could not be saved. The details are in the error log."),
               MsgBoxStyle::Critical, QStringLiteral("Settings Not Saved"));
    }
    TrapQuietlyAndGoOn([&] { Globals_Code::EndProcess(0); });
}

bool Main_Form::Form_LinkExecute(const QString& command)
{
    Q_UNUSED(command)
    // The sender gets its refusal at once; the message follows once the answer is out.
    QTimer::singleShot(0, this, [] {
        MsgBox(QStringLiteral("You are already running a copy of Velmora!"), MsgBoxStyle::Critical);
    });
    return false;
}
