#pragma once
// The record of the working document: what the main window shows and every capture,
// editing and output road reads or sets. The main window owns the one record; code
// below the windows is handed it. Names are those the whole program uses for them.
//
// The page lists of the document are Pages_Code's; the values of index entry, OCR and
// PDF output that a load resets are in StartupGlobals.

#include "foundation/Collection.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

struct CurrentDocumentState
{
    // ---- The document shown ---------------------------------------------------------
    QString mcFileName;                  // the working file; after any load the cache's Velmoratmp.tif
    QString mcOriginalFileName;          // the file the document came from; empty after a clear
    QString mcBatchName;                 // the batch argument of the last load (empty: none)
    QString mcDocName;                   // the library document in EDIT mode
    int32_t mnViewedPage = 0;            // 1-based page in the page view
    int16_t mnLastSelectedThumb = -1;    // thumbnail box (0..4) of the viewed page; -1 none
    std::optional<Collection> moPageQAd; // pages marked QA'd; none after a clear
    bool mbChanged = false;              // the viewed page has edits not yet written back
    bool mbDocumentModified = false;     // changed since it was loaded
    bool mbReadOnly = false;             // EDIT mode: the document may not be changed
    bool mbKeepSeparator = false;        // the next display keeps (and shifts) the separators
    bool mbDeleteBatch = false;          // every remaining page is a separator: end the batch
    bool mbDontUnlock = false;           // closing keeps the batch lock

    // ---- How it was opened from a batch window ----------------------------------------
    bool mbQA = false;      // opened for QA: pages must be marked QA'd
    bool mbProfile = false; // opened for profiling
    bool mbViewing = false; // opened with View
    bool mbProcessingDisabled = false;
    bool mbCalledByBatch = false;

    // ---- The scan in progress (a load or a close leaves these alone) ------------------
    int32_t mnImageCount = 0;   // pages stored so far by the scan session
    QString ActionName;         // "APPEND", "INSERT", "REPLACE", "DELETE" or empty
    int32_t mnStart = 0;        // first page of the range to insert, replace or delete
    int32_t mnNumPages = 0;     // pages in that range
    int32_t mnOldPageCount = 0; // page count before the scan
    int32_t mnInsertStart = 0;  // page at which scanned pages were inserted
    bool mbScanningMode = false;
    int32_t FirstNewPageIndex = 0; // 0-based index of the first page this scan or import added

    // ---- Where it came from and how far its output has gone ---------------------------
    bool SourceIsScan = false;         // came from the scanner
    bool SourceIsFolderImport = false; // came from the input-folder queue
    bool SourceIsFileImport = false;   // came from a file import or from Open
    bool SourceFilesDeleted = false;   // imported files deleted after the import: its pages exist only here
    bool DocumentChanged = false;      // pages were deleted, or an import started
    bool DocumentSaved = false;        // saved or profiled at least once
    bool AllPagesOutput = false;       // every page has been output
    bool DocumentOpenedFromFile = false;
    bool ManualSeparatorPages = false; // the separator list was changed by hand
    QString InsertTargetFile;          // existing file an inserting destination writes into
    bool IsBusy = false;               // a main-window command is running
    int32_t DocumentsProcessed = 0;    // documents profiled in this stand-alone run
    bool SeparatorsCleanedUp = false;
    bool AllPagesQAd = false;
    bool DocumentPagesQAd = false;
    int32_t BlankPagesDeleted = -1; // -1: no blank-page pass ran
    // When work on the document began: its first load after a clear, or the delivery of
    // the document before it in the same pages. Its audit row's elapsed time runs from here.
    QDateTime WorkStarted;
};
