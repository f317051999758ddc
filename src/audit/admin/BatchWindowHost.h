#pragma once
// What the batch windows (the batch list, the batch details window and the batch
// administration dialogs) need of the main window. The main window implements it and
// registers itself when it is made, so the batch windows reach it without including it.
// Every call acts on the one main window of the program; without a registered host the
// batch windows treat the main window as not loaded.

#include <QString>

#include <cstdint>

struct CurrentDocumentState;
class TwainControl;

class BatchWindowHost
{
public:
    virtual ~BatchWindowHost() = default;

    // The record of the working document (mcBatchName, mbQA, mbProfile, mbViewing,
    // mbProcessingDisabled, mbCalledByBatch, mbChanged ...).
    virtual CurrentDocumentState& BatchDocument() = 0;

    // "Unloading" the main window: the document is closed as the main window's unload
    // closes it (in the batch modes without the batch released when nothing is loaded),
    // the window is hidden and the record of how it was opened is reset.
    virtual void UnloadMainWindow() = 0;
    // Main_Form.gxLoadImageFile(file, batchName, 1, False, False).
    virtual void LoadBatchImage(const QString& file, const QString& batchName) = 0;
    // Main_Form.DisplayDocument(file, startPage, False).
    virtual void DisplayBatchDocument(const QString& file, int32_t startPage) = 0;
    // Main_Form.gxClearForm(False, False).
    virtual void ClearMainWindow() = 0;
    // Whether the main window shows pages.
    [[nodiscard]] virtual bool MainWindowShowsPages() const = 0;

    // Shows the main window (with the cross pointer over its page view when asked), or
    // hides it; its visibility; enables or disables it.
    virtual void ShowMainWindow(bool crossPointer) = 0;
    virtual void HideMainWindow() = 0;
    [[nodiscard]] virtual bool MainWindowVisible() const = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    // Copies the batch window's state (minimised or normal) to the main window.
    virtual void SetMainWindowMinimized(bool minimized) = 0;

    // Main_Form.SaveImage(False) with mbCalledByBatch set meanwhile; false when the
    // working document could not be written.
    [[nodiscard]] virtual bool SaveImageForBatch() = 0;
    // The main window's Import command (Main_Form.mnuImport_Click).
    virtual void ImportImages() = 0;
    // Job_Form.ShowActionsForm(action, startingPage, pagesToScan) with the main window's
    // scan and import calls; true when a scan or an import ran.
    [[nodiscard]] virtual bool ShowJobActions(const QString& action, int32_t startingPage,
                                              int32_t pagesToScan) = 0;

    // The main window's scanning control (Main_Form.twnTwain).
    virtual TwainControl& BatchTwain() = 0;
    // After a scanner was chosen: the first scan menu entry is enabled.
    virtual void EnableFirstScanMenu() = 0;
    // The main window's status bar "Source" text.
    virtual void SetSourceStatus(const QString& text) = 0;
    // The File menu entry mnuFile_Distribute is shown or hidden.
    virtual void SetDistributeMenuVisible(bool visible) = 0;
};

namespace BatchWindows {
// The registered main window; null when none is loaded.
BatchWindowHost* Host();
void SetHost(BatchWindowHost* host);
} // namespace BatchWindows
