// Closing the document and the window, and the answer to a second start. Closing trusts
// no step: a failing one is passed over (TrapQuietly) and the next runs.
#include "mainwindow/Main_Form.h"

#include "capture/Pages_Code.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormDocumentRules.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/imaging/PageView.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QTimer>

namespace Rules = Main_FormDocumentRules;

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
} // namespace

Main_FormDocumentRules::CloseInputs Main_Form::closeInputs() const
{
    Rules::CloseInputs in;
    in.isDocumentLoaded = isDocumentLoaded();
    in.IsNoDocsMode = Startup().IsNoDocsMode;
    in.IsEditMode = Startup().IsEditMode;
    if (VelmoraSettings_Class* root = SettingsIfLoaded())
        in.UseBatchScanningInterface = root->UserSettings().UseBatchScanningInterface();
    in.mbDontPrompt = mbDontPrompt;
    return in;
}

bool Main_Form::CloseDocument()
{
    Debug_Code::LogMessage(QStringLiteral("Close Document"), Debug_Code::Info);
    CurrentDocumentState& d = doc;
    d.SeparatorsCleanedUp = false;
    if (!isDocumentLoaded()) return true;

    if (Startup().IsNoDocsMode && !(d.AllPagesOutput && d.DocumentSaved)) {
        const Rules::CloseQuestion question = Rules::DocumentCloseQuestion(doc, closeInputs());
        if (question.asked()) {
            const int answer = MsgBox(question.prompt, question.style);
            if (answer == MsgBoxResult::Cancel) return false;
            if (answer == MsgBoxResult::Yes) {
                mbCloseSaveSucceeded = false;
                SaveImage(false);
                // The pages are about to be deleted: a save that was cancelled or failed
                // keeps the document open instead.
                if (!mbCloseSaveSucceeded) return false;
            }
        } else {
            reportDocumentsProcessed(d);
        }
    }

    gxClearForm(true, false);
    QCoreApplication::processEvents();
    mbZoomMode = true;
    TrapQuietly([&] { Common_Functions::DeleteFileIfExists(RequireUserSettings().TempFilePath(0)); });
    TrapQuietly([&] { Globals_Code::ClearCacheOutputFolder(); });
    fraZDX->hide();
    d.IsBusy = false;
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Viewer"));
    reportDocumentsProcessed(d);
    TrapQuietly([&] {
        if (!RequireUserSettings().UseJobButtonInterface()) activateWindow();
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
    const StartupGlobals& s = Startup();
    TrapQuietly([&] { saveWindowPosition(); });

    bool closeFirst = true;
    TrapQuietly(
        [&] { closeFirst = Rules::WindowClosesDocumentFirst(doc, closeInputs().UseBatchScanningInterface); });
    if (closeFirst && !CloseDocument()) return true;

    TrapQuietly([&] { SetMousePointerToHourglass(); });

    {
        const Rules::CloseQuestion question = Rules::WindowCloseQuestion(doc, closeInputs());
        if (question.asked()) {
            const int answer = MsgBox(question.prompt, question.style);
            if (answer == MsgBoxResult::Cancel) {
                SetMousePointerToCross(ScreenPointer::Default);
                return true;
            }
            if (answer == MsgBoxResult::Yes) {
                mbCloseSaveSucceeded = false;
                mbSaveOnClose = true;
                mbClosingDown = true;
                TrapQuietly([&] { SaveImage(false); });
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

    TrapQuietly([&] { Globals_Code::DeleteCacheFiles({}); });
    doc.mbQA = doc.mbProfile = doc.mbViewing = false;
    doc.mcOriginalFileName.clear();
    menus->mbThumbPopupAllowed = true;
    doc.mnImageCount = 0;
    doc.mbDocumentModified = false;
    TrapQuietly([&] { saveWindowPosition(); });
    TrapQuietly([&] {
        Common_Functions::ClearCollection(&Pages_Code::SelectedPages());
        Common_Functions::ClearCollection(&Pages_Code::SeparatorPages());
    });
    doc.moPageQAd.reset();
    if (doc.mcBatchName.isEmpty() && !s.BatchFormLoaded)
        TrapQuietly([&] { Common_Functions::DeleteFileIfExists(RequireUserSettings().TempFilePath(0)); });
    if (isVisible()) ScreenPointer::set(ScreenPointer::Default);
    return false;
}

void Main_Form::Form_Unload()
{
    TrapQuietly([&] { QCoreApplication::processEvents(); });
    TrapQuietly([&] { Globals_Code::SaveDebugWindowPosition(); });
    TrapQuietly([&] { RequireUserSettings().Save(false); });
    TrapQuietly([&] { RequireSettings().Save(false); });
    TrapQuietly([&] { Globals_Code::EndProcess(0); });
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
