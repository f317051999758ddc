#pragma once
// The decisions of the working document's life cycle, apart from the window: each takes
// the document's record and the few other values it reads, and says what the window is
// to do (which menu state, which question, what the panels show). The main window
// gathers the inputs, calls these and carries the answer out.

#include "foundation/CurrentDocumentState.h"

#include <QDateTime>
#include <QString>

#include <functional>

#include <cstdint>

namespace Main_FormDocumentRules {

// ---- Loading -------------------------------------------------------------------------

struct LoadMenuInputs
{
    int32_t pageCount = 0;     // pages of the working file after the conversion
    bool sourceIsJpeg = false; // the loaded file is a JPEG
    bool IsEditMode = false;
    bool IsNoDocsMode = false;
    bool mbEditDocumentRights = true; // the library user may edit the document
    bool EditDocumentLocked = false;
};

struct LoadMenuDecision
{
    QString token;           // the menu state token after the load
    bool mbReadOnly = false; // the document opens read-only
};

// The menu state at the end of a load, and whether an EDIT document is read-only.
LoadMenuDecision LoadMenuState(const CurrentDocumentState& doc, const LoadMenuInputs& in);

// What a load does once the display found that every remaining page is a separator
// and the deletion was agreed.
enum class DeleteBatchAction {
    None,                 // nothing: the load goes on
    CloseDocument,        // stand-alone mode: close the document and stop
    DeleteBatchAndUnload, // batch modes: delete the batch row, unload the window and stop
};
DeleteBatchAction AfterDisplay(const CurrentDocumentState& doc, bool open_only, bool IsNoDocsMode);

// Whether the input file goes with the document that a deleted batch closes: only a file
// taken from a workflow folder.
[[nodiscard]] bool DeletesInputFile(const QString& InputFilePath);

// Whether the load shows the conversion in a progress window (with Cancel for a TIFF):
// every PDF, and a TIFF (file type 1) of at least kLargeTiffBytes. A smaller TIFF is
// converted before the window could be seen.
inline constexpr qint64 kLargeTiffBytes = 4 * 1024 * 1024;
[[nodiscard]] bool ShowsConversionProgress(int32_t fileType, qint64 fileBytes);
// The count panel while page 1 of an opened TIFF is shown and its other pages still
// convert: the page count to come, marked as not there yet (no page number is read from it).
QString ConvertingCountPanelText(int32_t pageCount);

// ---- Displaying ----------------------------------------------------------------------

// Whether the display starts the QA marks afresh (an empty collection): always, but for a
// document in QA mode that already has its marks.
[[nodiscard]] bool StartsNewQAMarks(const CurrentDocumentState& doc);

// Text of the status panels "Count" and "Name".
QString CountPanelText(int32_t pageCount);
QString NamePanelText(const CurrentDocumentState& doc);

// ---- Closing -------------------------------------------------------------------------

struct CloseInputs
{
    bool isDocumentLoaded = false;
    bool IsNoDocsMode = false;
    bool IsEditMode = false;
    bool UseBatchScanningInterface = false;
    bool mbDontPrompt = false; // the window's close does not ask to save
};

// A question with the buttons Yes, No and Cancel; no question when prompt is empty.
struct CloseQuestion
{
    QString prompt;
    int style = 0; // MsgBox style: the buttons and the icon
    [[nodiscard]] bool asked() const { return !prompt.isEmpty(); }
};

// The question of closing the document, before its pages are deleted.
CloseQuestion DocumentCloseQuestion(const CurrentDocumentState& doc, const CloseInputs& in);

// Whether closing the window closes the document first, with its questions: always, but
// with the batch-scanning interface for a document that was neither scanned nor imported.
[[nodiscard]] bool WindowClosesDocumentFirst(const CurrentDocumentState& doc, bool UseBatchScanningInterface);

// The question of closing the window, once the document was closed (or kept).
CloseQuestion WindowCloseQuestion(const CurrentDocumentState& doc, const CloseInputs& in);

// EDIT mode's name of the edited library document: its number (the library's rule for
// the number in a document path), "." and its version, the text after the "-V" that follows
// the number up to the next "-", folder separator or extension ("12.3" for
// ".../LIB-#12-V3.tif").
QString EditDocumentName(const QString& editDocumentPath);

// Where discarded pages are kept in the Deleted folder: "Discarded pages <yyyyMMdd-HHmmss>.tif",
// with "-2", "-3", ... after the time while a name is taken (exists says).
QString DiscardedDocumentPath(const QString& deletedFolder, const QDateTime& now,
                              const std::function<bool(const QString&)>& exists);

} // namespace Main_FormDocumentRules
