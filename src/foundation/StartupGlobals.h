#pragma once
// The start modes and start-up state that Globals_Code.Main sets once, and the shared
// program flags it initialises. Read by the whole program afterwards.

#include <QString>

#include <cstdint>

struct StartupGlobals
{
    // Start modes, set by the start routine and not changed afterwards.
    bool IsNoDocsMode = false;       // stand-alone mode
    bool IsBatchMode = false;        // BATCH or NOBATCH mode
    bool IsEditMode = false;         // a library document is being edited
    bool DocsRestrictedMode = false; // a library mode that is neither EDIT nor BATCH
    bool EditDocumentLocked = false;
    bool BatchFormLoaded = false;

    // The print request of a second start, and the end of the start-up wait.
    bool PrintRequested = false;
    QString PrintRequestFile;
    bool SplashWaitOver = false;

    QString EditDocumentPath;
    QString DeletedFilesFolder;

    // Library settings (read only in the library modes).
    QString TarvixServerAddress;
    bool DocsNotOracle = false;
    bool ShowRotateOther = false;
    bool EditSaveNewVersion = false;
    bool PerUserSubDirs = false;

    // Program flags that start-up initialises (InitialiseGlobals).
    bool ScannerChanged = false;
    bool EmailAfterProfile = false;
    bool TrashCanDeleting = false;
    bool AdminDialogOpen = false; // the job window is open from Admin > Jobs
    bool IndexingBusy = false;
    QString DocuShareServerAddress;
    QString DocuShareUserName;
    // The current input file (its sub-folder below the job's input folder, its base name
    // without folder and extension, and its full path).
    QString InputSubFolder;
    QString InputFileBaseName;
    QString InputFilePath;
    // The current input file's name without its folder: from the input queue with the
    // extension "tif", from the import window with its own.
    QString InputFileName;
    // A file opened or imported directly (Open, the import window with no document
    // loaded); empty for a document from the input queue.
    QString OpenedFilePath;
    // A document fetched from a document-management system for import (empty: none).
    QString ImportedDMSDocument;
    // The ODMA id of the document last imported through ODMA (empty: none); profiling's ODMA
    // destination saves the profiled document back to it and empties it.
    QString LastODMADocID;
    QString PdfKeywords;
    QString PdfBookmark;
    // Index, OCR and PDF state of the working document that every load resets.
    bool ZDXLoaded = false;            // the index panel holds the current ZDX's fields
    bool FirstDocumentOfBatch = false; // no document of this run has been indexed yet
    int32_t IndexActionCounter = 0;
    bool OCRTextAvailable = false;
    bool SearchablePdfReady = false;
    QString ObjectiveConnectionKey;
    QString ConnectedTRIMDatabase;
    int32_t TempPageFileCounter = 1;
    QString CompactedImagePath;

    // Set by EndProcess (and by start-up when it decides to end).
    bool ProcessEndRequested = false;

    // Set at the first activation of the main window; never cleared.
    bool MainWindowActivated = false;
};

StartupGlobals& Startup();

namespace Globals_Code {
// Ends the program once its event loop runs (the main window's shut-down).
void EndProcess(int code);
// True once EndProcess was called.
[[nodiscard]] bool ProcessEnded();
} // namespace Globals_Code
