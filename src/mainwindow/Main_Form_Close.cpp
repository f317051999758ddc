// Closing the document and the window, and the answer to a second start.
#include "mainwindow/Main_Form.h"

#include "capture/Pages_Code.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/CurrentDocumentState.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/imaging/PageView.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QTimer>

using MainFormSupport::currentJob;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kUnprofiledQuestion =
    QStringLiteral("Do you want save these unprofiled scanned pages for reuse later on?") + kCrLf +
    QStringLiteral("Otherwise the images will be discarded and you'll need to rescan them later on.");

// Closing trusts no step: a failing one is passed over and the next runs.
template <typename F> void ignoring(F&& f)
{
    TrapQuietly(std::forward<F>(f));
}

UserSettings_Class& userSettings()
{
    return RequireSettings().UserSettings();
}

void reportDocumentsProcessed()
{
    DocumentFlags& d = Document();
    JobSettings_Class* job = currentJob();
    if (d.DocumentsProcessed >= 1 && job && job->DisplayOutputDocumentCountAtJobCompletion()) {
        MsgBox(QString::number(d.DocumentsProcessed) + QStringLiteral(" Documents Processed"),
               MsgBoxStyle::Information);
        d.DocumentsProcessed = 0;
    }
}
} // namespace

bool Main_Form::CloseDocument()
{
    Debug_Code::LogMessage(QStringLiteral("Close Document"), Debug_Code::Info);
    DocumentFlags& d = Document();
    d.SeparatorsCleanedUp = false;
    if (!isDocumentLoaded()) return true;

    if (Startup().IsNoDocsMode && !(d.AllPagesOutput && d.DocumentSaved)) {
        if (d.SourceIsScan) {
            const QString question =
                userSettings().UseBatchScanningInterface()
                    ? kUnprofiledQuestion
                    : QStringLiteral("Do you want to save the changes you made to this document?");
            const int answer = MsgBox(question, MsgBoxStyle::YesNoCancel);
            if (answer == MsgBoxResult::Cancel) return false;
            if (answer == MsgBoxResult::Yes) {
                mbCloseSaveSucceeded = false;
                SaveImage(false);
                // The pages are about to be deleted: a save that was cancelled or failed
                // keeps the document open instead.
                if (!mbCloseSaveSucceeded) return false;
            }
        } else {
            reportDocumentsProcessed();
        }
    }

    gxClearForm(true, false);
    QCoreApplication::processEvents();
    mbZoomMode = true;
    ignoring([&] { Common_Functions::DeleteFileIfExists(userSettings().TempFilePath(0)); });
    ignoring([&] { Globals_Code::ClearCacheOutputFolder(); });
    fraZDX->hide();
    d.IsBusy = false;
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Viewer"));
    reportDocumentsProcessed();
    ignoring([&] {
        if (!userSettings().UseJobButtonInterface()) activateWindow();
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

bool Main_Form::Form_QueryUnload()
{
    DocumentFlags& d = Document();
    const StartupGlobals& s = Startup();
    ignoring([&] { saveWindowPosition(); });

    bool closeFirst = true;
    ignoring([&] {
        closeFirst = !(userSettings().UseBatchScanningInterface() && !d.SourceIsScan &&
                       !d.SourceIsFileImport && !d.SourceIsFolderImport);
    });
    if (closeFirst && !CloseDocument()) return true;

    ignoring([&] { SetMousePointerToHourglass(); });

    if (s.IsEditMode || s.IsNoDocsMode || mbQA) {
        const bool loaded = isDocumentLoaded();
        const bool unsaved = loaded && (mbChanged || mbDocumentModified) && !mbDontPrompt;
        const bool unprofiledScan =
            s.IsNoDocsMode && d.SourceIsScan && !(d.AllPagesOutput && d.DocumentSaved);
        QString question;
        int icon = 0;
        if (unsaved) {
            question = unprofiledScan ? kUnprofiledQuestion
                                      : QStringLiteral("Do you want to save the changes you made?");
            icon = unprofiledScan ? 0 : MsgBoxStyle::Information;
        } else if (unprofiledScan && loaded) {
            question = kUnprofiledQuestion;
        }
        if (!question.isEmpty()) {
            const int answer = MsgBox(question, MsgBoxStyle::YesNoCancel + icon);
            if (answer == MsgBoxResult::Cancel) {
                SetMousePointerToCross(ScreenPointer::Default);
                return true;
            }
            if (answer == MsgBoxResult::Yes) {
                mbCloseSaveSucceeded = false;
                mbSaveOnClose = true;
                mbClosingDown = true;
                ignoring([&] { SaveImage(false); });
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
    }

    ignoring([&] { Globals_Code::DeleteCacheFiles({}); });
    mbQA = mbProfile = mbViewing = false;
    mcOriginalFileName.clear();
    menus->mbThumbPopupAllowed = true;
    mnImageCount = 0;
    mbDocumentModified = false;
    ignoring([&] { saveWindowPosition(); });
    ignoring([&] {
        Common_Functions::ClearCollection(&Pages_Code::SelectedPages());
        Common_Functions::ClearCollection(&Pages_Code::SeparatorPages());
    });
    moPageQAd.reset();
    if (mcBatchName.isEmpty() && !s.BatchFormLoaded)
        ignoring([&] { Common_Functions::DeleteFileIfExists(userSettings().TempFilePath(0)); });
    if (isVisible()) ScreenPointer::set(ScreenPointer::Default);
    return false;
}

void Main_Form::Form_Unload()
{
    ignoring([&] { QCoreApplication::processEvents(); });
    ignoring([&] { Globals_Code::SaveDebugWindowPosition(); });
    ignoring([&] { userSettings().Save(false); });
    ignoring([&] { RequireSettings().Save(false); });
    ignoring([&] { Globals_Code::EndProcess(0); });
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
