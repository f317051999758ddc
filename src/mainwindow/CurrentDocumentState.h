#pragma once
// The global flags that describe where the working document came from and how far its
// output has gone. The main window's own part of the document record is its public
// members; these are the flags every subsystem reads and sets by name.

#include <QString>

#include <cstdint>

struct DocumentFlags
{
    bool SourceIsScan = false;         // came from the scanner
    bool SourceIsFolderImport = false; // came from the input-folder queue
    bool SourceIsFileImport = false;   // came from a file import or from Open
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
    int32_t FirstNewPageIndex = 0;
    int32_t BlankPagesDeleted = -1; // -1: no blank-page pass ran

    // Values of other subsystems that every load resets.
    bool SearchablePdfReady = false;
    bool OCRTextAvailable = false;
    int32_t IndexActionCounter = 0;
};

DocumentFlags& Document();
