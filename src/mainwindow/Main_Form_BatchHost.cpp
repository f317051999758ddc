// What the batch windows ask of the main window (BatchWindowHost): the main window
// registers itself as their host when it is made, so the batch list, the batch details
// window and the batch dialogs reach its document, its scanner and its commands without
// knowing the window.
#include "mainwindow/Main_Form.h"

#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchImage.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "foundation/Debug_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormMenus.h"

#include <QAction>
#include <QDateTime>
#include <QScopedValueRollback>

CurrentDocumentState& Main_Form::BatchDocument()
{
    return doc;
}

void Main_Form::UnloadMainWindow()
{
    // The steps of the window's close, without the operator: a close that is held back
    // (the batch details window is loaded: the window only hides) leaves it loaded.
    const bool keepOpen = TrapOr(QStringLiteral("Main_Form"), QStringLiteral("Form_QueryUnload"), true,
                                 [this] { return Form_QueryUnload(); });
    if (keepOpen) return;
    hide();
    Form_Unload();
}

void Main_Form::resetBatchRecord()
{
    doc.mcBatchName.clear();
    doc.mbQA = doc.mbProfile = doc.mbViewing = false;
    doc.mbProcessingDisabled = false;
    doc.mbCalledByBatch = false;
}

void Main_Form::LoadBatchImage(const QString& file, const QString& batchName)
{
    gxLoadImageFile(file, batchName, 1, false, false);
}

void Main_Form::DisplayBatchDocument(const QString& file, int32_t startPage)
{
    DisplayDocument(file, startPage, false);
}

void Main_Form::ClearMainWindow()
{
    gxClearForm(false, false);
}

bool Main_Form::MainWindowShowsPages() const
{
    return isDocumentLoaded();
}

void Main_Form::ShowMainWindow(bool crossPointer)
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (crossPointer) SetMousePointerToCross(ScreenPointer::Cross);
}

void Main_Form::HideMainWindow()
{
    hide();
}

bool Main_Form::MainWindowVisible() const
{
    return isVisible();
}

void Main_Form::SetMainWindowEnabled(bool enabled)
{
    setEnabled(enabled);
}

void Main_Form::SetMainWindowMinimized(bool minimized)
{
    // Only a window in sight follows: a hidden one would be shown by a change of state.
    if (!isVisible() || isMinimized() == minimized) return;
    if (minimized)
        showMinimized();
    else
        showNormal();
}

bool Main_Form::SaveImageForBatch()
{
    {
        const QScopedValueRollback calledByBatch(doc.mbCalledByBatch, true);
        SaveImage(false);
    }
    // The working file is what the batch image is copied from: the page in view must be
    // in it.
    return SaveAnyChanges();
}

void Main_Form::ImportImages()
{
    mnuImport_Click();
}

bool Main_Form::ShowJobActions(const QString& action, int32_t startingPage, int32_t pagesToScan)
{
    return showJobWindow(action, startingPage, pagesToScan, false);
}

TwainControl& Main_Form::BatchTwain()
{
    return twnTwain();
}

void Main_Form::EnableFirstScanMenu()
{
    if (QAction* first = menus->mnuScan.value(0)) first->setEnabled(true);
}

void Main_Form::SetSourceStatus(const QString& text)
{
    setStatusPanelText(StatusPanel::Source, text);
}

void Main_Form::SetDistributeMenuVisible(bool visible)
{
    menus->mnuFile_Distribute->setVisible(visible);
}

HeldBatchWrite Main_Form::storeHeldBatch(const QString& batch, const QString& imageSource)
{
    BatchTable_Class& table = RequireBatchTable();
    // The columns this write does not change are the batch's own, read while it is held:
    // never what an earlier write (of this batch or another) left in the record.
    if (const BatchRead read = table.GetBatch(batch); read != BatchRead::Found) {
        HeldBatchWrite none;
        none.image = BatchImage::CurrentPath(batch);
        none.reason =
            read == BatchRead::NotRead ? table.LastFailure() : QStringLiteral("the library has no row of it");
        Debug_Code::LogError(
            QStringLiteral("Main_Form"), QStringLiteral("storeHeldBatch"),
            QStringLiteral("The batch ") + batch +
                QStringLiteral(" could not be read (%1): nothing was written").arg(none.reason));
        return none;
    }
    table.setBatch_ID(batch);
    // The last word of the page-count panel ("Pages: 4").
    const QStringList words = statusPanelText(StatusPanel::Count).split(u' ', Qt::SkipEmptyParts);
    table.setPages(words.isEmpty() ? QString() : words.last());
    const QDateTime now = QDateTime::currentDateTime();
    table.setScanDate(now.toString(QStringLiteral("yyyy/MM/dd")));
    table.setScanTime(now.toString(QStringLiteral("h:mm:ss")));
    const UserTable_Class* users = Docs().UserTable.get();
    table.setInUseBy(users ? users->CurrentUserID() : QString());
    const HeldBatchWrite written =
        table.WriteHeld(batch, false, false, BatchImageStep{BatchImageStep::Replace, imageSource, QString()});
    if (Processing_Form* list = Processing_Form::instance()) TrapQuietlyAndGoOn([&] { list->lxUpdateCurrentRow(); });
    return written;
}

void Main_Form::loadForBatchWindow(const QString& working)
{
    Batch_Form* batch = Batch_Form::instance();
    if (!batch) return;
    const bool countedBefore = !batch->countPanel().isEmpty();
    clearForReload(false);
    gxLoadImageFile(working, batch->batchName(), 1);
    if (batch->viewAfterScan() && !countedBefore) ShowMainWindow(false);
    setStatusPanelText(StatusPanel::Source, batch->sourcePanel());
    batch->setCountPanel(statusPanelText(StatusPanel::Count));
    batch->setSaveEnabled(true);
    batch->setViewEnabled(true);
}

void Main_Form::followCompanionWindows()
{
    const StartupGlobals& s = Startup();
    QList<QWidget*> companions;
    if (s.IsBatchMode && s.BatchFormLoaded)
        companions << Batch_Form::instance() << Processing_Form::instance();
    else if (doc.mbQA || doc.mbProfile)
        companions << Processing_Form::instance();
    const bool minimized = isMinimized();
    for (QWidget* window : companions) {
        if (!window || !window->isVisible()) continue;
        if (minimized && !window->isMinimized())
            window->showMinimized();
        else if (!minimized && window->isMinimized())
            window->showNormal();
    }
}
