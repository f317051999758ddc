// File import: the job's import-file action, the File menu's "Import Image", and what an
// import does to the working document (conversion into cache file 1, the clean-up chain,
// the pages appended or inserted, the document loaded).

#include "mainwindow/Main_Form.h"

#include "audit/Audit_Code_Writers.h"
#include "audit/admin/Batch_Form.h"
#include "capture/CaptureGlobals.h"
#include "capture/CleanUp_Code.h"
#include "capture/CompanionFiles.h"
#include "capture/Image_Code_ImportBatch.h"
#include "capture/Image_Code_SystemTiff.h"
#include "forms/Import_Form.h"
#include "forms/Progress_Dialog.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "output/ProfileGlobals.h"
#include "output/WorkingFileJournal.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileSystem.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QToolBar>

namespace {
const QString kFormModule = QStringLiteral("Import_Form");
const QString kImportProc = QStringLiteral("Import_Button_Click");
constexpr int32_t kFileImportBit = 1;

template <typename F> [[nodiscard]] bool importStep(F&& f)
{
    return Trap(kFormModule, kImportProc, std::forward<F>(f));
}

// importStep for a step whose failure is logged and passed over: showing a state, a
// control, a clean-up that leaves nothing wrong. Never for a step that writes the document.
template <typename F> void importStepAndGoOn(F&& f)
{
    TrapAndGoOn(kFormModule, kImportProc, std::forward<F>(f));
}

[[nodiscard]] bool cleansImports(JobSettings_Class* job)
{
    return job && (job->ImageEnhancementEnabled() & kFileImportBit) != 0;
}
} // namespace

void Main_Form::connectImportCommands()
{
    connect(menus->mnuImport, &QAction::triggered, this, [this] { mnuImport_Click(); });
}

bool Main_Form::showImportWindow(bool* cancelled)
{
    Import_Form dialog(this);
    dialog.setImportCall([this](Import_Form::ImportRequest& request) {
        bool cutShort = false;
        const bool imported = importIntoDocument(request.file, request.chosen, request.insertBefore,
                                                 request.combined, &cutShort);
        if (cutShort) request.cutShort << request.chosen.front();
        return imported;
    });
    dialog.ShowDialog(std::max(1, doc.mnViewedPage), isDocumentLoaded());
    if (cancelled) *cancelled = dialog.UserCancelled();
    return dialog.Imported();
}

bool Main_Form::FileImport()
{
    const QString proc = QStringLiteral("FileImport");
    const QString module = QStringLiteral("ScanImport_Code");
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) {
        Debug_Code::LogError(QStringLiteral("ScanImport_Code"), proc,
                             QStringLiteral("There is no current job"));
        return false;
    }
    UserSettings_Class& user = RequireUserSettings();
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    Capture().CaptureSource = CaptureSourceType::FileImport;
    if (!PromptForJobOutputSettings()) {
        SetMousePointerToCross(ScreenPointer::Cross);
        if (user.UseJobButtonInterface() && !isDocumentLoaded()) JobButton_Timer->start();
        return false;
    }
    TrapAndGoOn(module, proc, [&] {
        ProfilingGlobals& profiling = Profiling();
        profiling.QueueRunning = false;
        profiling.StopPolling = true;
        profiling.QueueKeepPolling = false;
        profiling.OutputFileList.clear();
        doc.BlankPagesDeleted = -1;
        Startup().InputFilePath.clear();
        doc.InsertTargetFile.clear();
        Capture().Cleanup.reset();
    });

    bool cancelled = true;
    bool imported = false;
    // A window that stopped on an error is no Cancel: the operator hears why.
    if (!Trap(module, proc, [&] { imported = showImportWindow(&cancelled); }))
        MsgBox(QStringLiteral("The import stopped: ") + Err::current().description, MsgBoxStyle::Critical);
    if (cancelled) {
        if (!isDocumentLoaded()) JobButton_Timer->start();
        return false;
    }
    if (imported) {
        TrapAndGoOn(module, proc, [&] { deleteBlankPagesAfterImport(); });
        doc.SourceIsFileImport = true;
        TrapAndGoOn(module, proc, [&] {
            if (isDocumentLoaded() && JobButtons_Frame->isVisible()) {
                menus->tbrToolbar->show();
                JobButtons_Frame->hide();
            }
        });
    }
    doc.DocumentOpenedFromFile = false;
    // A file chosen but not imported (refused or unreadable) is no success.
    return imported;
}

void Main_Form::mnuImport_Click()
{
    if (!CurrentJobIfLoaded()) {
        MsgBox(QStringLiteral("Please choose a job before importing images."), MsgBoxStyle::Exclamation);
        return;
    }
    const QString proc = QStringLiteral("mnuImport_Click");
    doc.ManualSeparatorPages = false;
    bool imported = false;
    if (!MainFormSupport::step(proc, [&] { imported = showImportWindow(nullptr); }))
        MsgBox(QStringLiteral("The import stopped: ") + Err::current().description, MsgBoxStyle::Critical);
    // The job's page order was applied to the imported pages by the clean-up chain; the
    // pages that were there before keep their order.
    if (imported) TrapQuietlyAndGoOn([&] { deleteBlankPagesAfterImport(); });
}

void Main_Form::deleteBlankPagesAfterImport()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!cleansImports(job) || !job->IEDeleteBlankPages() || !isDocumentLoaded()) return;
    doc.ManualSeparatorPages = false;
    CaptureGlobals& capture = Capture();
    capture.CaptureInProgress = true;
    // Blank pages that stay are seen in the document; the failure is logged.
    TrapAndGoOn(QStringLiteral("ScanImport_Code"), QStringLiteral("FileImport"), [&] { mnuDeleteBlankPages_Click(); });
    capture.CaptureInProgress = false;
}

bool Main_Form::importIntoDocument(const QString& file, const QStringList& chosen, int32_t insertBefore,
                                   bool combined, bool* cutShort)
{
    VelmoraSettings_Class& root = RequireSettings();
    UserSettings_Class& user = root.UserSettings();
    JobSettings_Class* job = CurrentJobIfLoaded();
    StartupGlobals& s = Startup();
    if (!job || chosen.isEmpty()) return false;
    const QString first = chosen.front();
    const QString working = user.TempFilePath(0);
    const QString imported = user.TempFilePath(1);
    const bool newDocument = !isDocumentLoaded();

    importStepAndGoOn([&] { s.InputSubFolder = FileSystem::GetFileName(FileSystem::GetParentFolderName(first)); });
    // The page in view goes into the working document first: the document is read again
    // once the pages are in, and an edit not written would be lost then.
    bool pageWritten = false;
    importStepAndGoOn([&] { pageWritten = SaveAnyChangesOrTell(QStringLiteral("nothing was imported")); });
    if (!pageWritten) return false;
    importStepAndGoOn([&] { Globals_Code::CreateUndoFile(); });
    importStepAndGoOn([&] {
        if (QAction* tools = menus->button(QStringLiteral("Tools")); tools && tools->isChecked()) {
            tools->setChecked(false);
            tbrToolbar_ButtonClick(QStringLiteral("Tools"));
        }
    });

    // A file that is plainly no image (empty, unreadable...) is refused with that reason
    // before any converter sees it.
    if (const QString refusal = combined ? QString() : Image_Code::ImportRefusalReason(file);
        !refusal.isEmpty()) {
        const QString text = QStringLiteral("Failed to import ") + FileSystem::GetFileName(file) +
                             QStringLiteral(".  ") + refusal.left(1).toUpper() + refusal.mid(1);
        Debug_Code::LogError(kFormModule, kImportProc, text + QStringLiteral(": ") + file);
        MsgBox(text, MsgBoxStyle::Critical);
        return false;
    }

    // The file in the system's form in cache file 1; the working document is not touched
    // until the pages are ready.
    bool converted = false;
    Image_Code::ConversionNotes notes;
    bool cancelled = false;
    importStepAndGoOn([&] {
        Common_Functions::DeleteFileIfExists(imported);
        Progress_Dialog progress(this);
        converted = Image_Code::ConvertToTif(file, imported, job->PDFImportResolution(), picTMP, 0, QString(),
                                             combined ? QString() : FileSystem::GetFileName(first), &progress,
                                             &notes);
        cancelled = !converted && progress.UserCancelled();
    });
    if (!converted || TiffFile::pageCount(imported) < 1) {
        Common_Functions::DeleteFileIfExists(imported);
        if (combined) Common_Functions::DeleteFileIfExists(file);
        if (cancelled) {
            // The operator stopped the conversion: the document is as it was, nothing to tell.
            Debug_Code::LogMessage(QStringLiteral("Import of %1 cancelled").arg(file), Debug_Code::Info);
            return false;
        }
        const QString text = QStringLiteral("Failed to import ") + FileSystem::GetFileName(file) +
                             QStringLiteral(".  The file is not a supported image format or is corrupt");
        Debug_Code::LogError(kFormModule, kImportProc, text + QStringLiteral(": ") + file);
        MsgBox(text, MsgBoxStyle::Critical);
        return false;
    }
    if (combined) Common_Functions::DeleteFileIfExists(file);

    if (cleansImports(job)) {
        int pagesLeft = 0;
        bool cleaned = false;
        importStepAndGoOn([&] {
            cleaned = CleanUp_Code::Cleanup_Image(
                imported, true, CleanUp_Code::CleanUpSettings::FromJob(*job), Capture().Cleanup,
                QStringLiteral("Main_Form"), job->PageOrder(), &pagesLeft);
        });
        if (cleaned && pagesLeft < 1) {
            Common_Functions::DeleteFileIfExists(imported);
            MsgBox(QStringLiteral("After image enhancement was applied there were no pages remaining in the "
                                  "imported file"),
                   MsgBoxStyle::Exclamation);
            return false;
        }
    }

    // The pages go into the working document in one step: it is replaced only by the
    // complete file with every page in place.
    const int32_t pages = TiffFile::pageCount(imported);
    const int32_t before = newDocument ? 0 : std::max(0, TiffFile::pageCount(working));
    const bool deletesSources =
        job->DeleteFileAfterImporting() && !(s.BatchFormLoaded && Batch_Form::instance());
    const int32_t position = insertBefore > 0 ? std::min(insertBefore, before + 1) : before + 1;
    QString error;
    bool stored = false;
    {
        const bool progress = before > 0;
        if (progress) {
            StatusDisplay_Form::mnMax = pages;
            StatusDisplay_Form::mcCaption = QStringLiteral("Importing Document(s) ... Please Wait");
            StatusDisplay_Form::instance().showOwnedBy(this);
            QCoreApplication::processEvents();
        }
        // A new document starts on an empty working file; one that could not be removed
        // holds an earlier document's pages, which the import would be added to.
        const bool emptied =
            !newDocument || Common_Functions::RemoveFileOrName(kFormModule, kImportProc, working);
        if (!emptied) {
            error = QStringLiteral("The working file ") + QDir::toNativeSeparators(working) +
                    QStringLiteral(" holds the pages of an earlier document and could not be removed.");
        }
        // Files deleted once their pages are in: recorded with the working file first, so
        // that a start after a crash in between knows the pages are still in their files
        // too and removes the files only when it keeps the pages.
        if (!emptied) {
        } else if (deletesSources) {
            WorkingFileJournal::PendingImport record;
            record.sources = chosen;
            record.pagesBefore = before;
            record.pagesAfter = before + pages;
            record.firstPage = position;
            if (!WorkingFileJournal::RecordImport(working, record, &error)) {
                Debug_Code::LogError(kFormModule, kImportProc, error);
                error = QStringLiteral("The files to delete after importing could not be recorded: ") + error;
            } else {
                stored = TiffFile::insertPages(imported, working, position, &error);
                if (!stored) WorkingFileJournal::ClearImport(working);
            }
        } else {
            stored = TiffFile::insertPages(imported, working, position, &error);
        }
        if (progress) {
            Globals_Code::SetStatusProgressValue(pages);
            StatusDisplay_Form::unload();
        }
    }
    if (!stored) {
        const QString text =
            QStringLiteral(
                "The imported pages could not be added to the document; it is unchanged.\r\n\r\n") +
            error;
        Debug_Code::LogError(kFormModule, kImportProc, text);
        MsgBox(text, MsgBoxStyle::Critical);
        return false;
    }
    Common_Functions::DeleteFileIfExists(imported);

    DropResult(importStep([&] {
        if (!newDocument) return;
        s.OpenedFilePath = first;
        s.InputFileName = FileSystem::GetFileName(first);
        s.InputFileBaseName = CompanionFiles::BaseName(first);
        if (!job->UpdateAuditDatabase()) return;
        DropResult(Audit_Code::AuditCurrentWorkAddEvent(
                       job->name(), QStringLiteral("QVX"), root.ComputerName(), Network_Code::GetLoggedOnUserName(),
                       first, QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                       Image_Code::GetImageDateText(picTMP, first)),
                   "the audit writer shows its own failure");
    }), "the pages are in; the audit writer tells its own failure");
    if (!newDocument) s.OpenedFilePath.clear();

    importStepAndGoOn([&] {
        if (QAction* undoAll = menus->button(QStringLiteral("UndoAll"))) undoAll->setEnabled(true);
        doc.FirstNewPageIndex = position - 1;
        if (s.BatchFormLoaded && Batch_Form::instance()) {
            loadForBatchWindow(working);
            return;
        }
        // Scanned pages the file's pages joined are still scanned pages.
        clearForReload(false);
        gxLoadImageFile(working, s.IsBatchMode ? doc.mcBatchName : QString(), 1);
    });
    if (deletesSources) {
        // Only now that every page is in the working document. A file that stays is named
        // to the operator: its pages would come in again with the next import of the folder.
        const bool removed = importStep([&] {
            atProfileStep(QStringLiteral("ImportedPagesIn"));
            for (const QString& path : chosen) {
                if (!QFileInfo::exists(path)) continue;
                if (QFile::remove(path))
                    doc.SourceFilesDeleted = true; // closing asks before these pages go
                else
                    Debug_Code::LogError(kFormModule, kImportProc, QStringLiteral("Unable to delete ") + path);
            }
            WorkingFileJournal::ClearImport(working);
        });
        QStringList kept;
        for (const QString& path : chosen)
            if (QFileInfo::exists(path)) kept << QDir::toNativeSeparators(path);
        if (!kept.isEmpty() || !removed)
            MsgBox(QStringLiteral("The pages were imported, but the imported files could not all be deleted") +
                       (kept.isEmpty() ? QStringLiteral(": ") + Err::current().description
                                       : QStringLiteral(":\r\n\r\n") + kept.join(QStringLiteral("\r\n"))),
                   MsgBoxStyle::Exclamation);
    }
    importStepAndGoOn([&] {
        if (s.IsEditMode || doc.mbQA || s.IsNoDocsMode) {
            const bool allowed = !job->DisableSave();
            menus->mnuSaveImage->setEnabled(allowed);
            if (QAction* save = menus->button(QStringLiteral("Save"))) save->setEnabled(allowed);
        }
        if (s.IsNoDocsMode && isDocumentLoaded()) lxSetMenus(QStringLiteral("NODOCS_OPEN"));
    });
    importStepAndGoOn([&] { OpenMarkupToolsForProfiling(); });
    importStepAndGoOn([&] {
        setUndoEnabled(false);
        setUndoAllEnabled(true);
    });
    if (cutShort) *cutShort = notes.cutShort;
    return isDocumentLoaded();
}
