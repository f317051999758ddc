#pragma once
// Separator pages of the working document, the parts that need no window: which pages
// of a file are separator sheets (almost all white, or almost all black), what a
// separator search does with the job's and the document's flags, the question when
// every page is a separator, the warning before pages with a separator are deleted or
// replaced, and the list changes of the thumbnail commands Make and Clear Separator.
//
// The lists are those of Pages_Code (ascending separator pages, selected pages), keyed
// by the page number as text. Pages are numbered from 1.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace Separators_Code {

// Separators are black sheets when the white threshold is below 65.01 % (6501
// hundredths of a percent).
inline constexpr int32_t kBlackSeparatorLimit = 6501;
[[nodiscard]] bool UseBlackSeparator(int32_t whitePercent);

// Whether a page whose white share is sharePercent (0..100) is a separator for the
// job's threshold whitePercent (hundredths of a percent): at most the threshold for
// black separators, at least the threshold for white ones.
[[nodiscard]] bool IsSeparatorShare(double sharePercent, int32_t whitePercent);

// The white share of page `page` of file in percent, the page as the operator sees it (its
// black-outs dark), after it is reduced to 1 bit (thresholded at mid grey) when it is
// deeper. Empty when the page or its marks cannot be loaded, or it has no pixels.
std::optional<double> WhiteShare(const QString& file, int32_t page);

// Whether page `page` of file is a separator sheet for a white threshold given in percent
// (0..100): below 50 a page whose white share is at most the threshold (a black sheet),
// from 50 up one whose white share is at least it (a white sheet). False when the page
// cannot be measured.
[[nodiscard]] bool isSeparatorPage(const QString& file, int32_t page, double thresholdPercent);

// Told after each page is looked at: the page and the file's page count.
using Progress = std::function<void(int32_t page, int32_t pageCount)>;

// White shares already measured, by the fingerprint of the page as stored with the marks
// of its annotation tag (TiffFile::pageFingerprints).
using KnownShares = QHash<QByteArray, double>;

// The separator pages of file, ascending. A page that cannot be read, or has no
// pixels, is passed over; a file without pages gives none.
// With known, a page whose stored data is that of a page measured before (a page that a
// page command moved or copied unchanged) takes its share from there instead of being
// decoded again; afterwards known holds the shares of this file's pages only.
// The pages to decode are shared among `workers` threads (0: the conversion's worker
// count, Image_Code::ConversionWorkers), each over a run of consecutive pages; progress
// is still told on the calling thread, page by page in order.
QList<int32_t> FindSeparatorPages(const QString& file, int32_t whitePercent, const Progress& progress = {},
                                  KnownShares* known = nullptr, int workers = 0);

// What a separator search does before it looks at pages.
struct SearchFlags
{
    bool useBatchScanning = false;      // job
    bool useFixedPageCount = false;     // job
    bool ignoreFieldSeparators = false; // user
    bool manualSeparatorPages = false;  // the list was set by hand
    bool keepSeparator = false;         // keep the list once (Main_Form.mbKeepSeparator)
};
enum class SearchStart {
    LeaveList,      // no batch scanning, or the list is the user's: nothing changes
    FixedPageCount, // show the selection items of the thumbnail menu, clear the list
    KeepOnce,       // hide the selection items, clear the keep flag, keep the list
    Search,         // hide the selection items, clear the list and look at every page
};
SearchStart DecideSearchStart(const SearchFlags& flags);

// After a search: a document whose pages are all separators (page 1 among them) has its
// batch deleted, at once with the job's RemoveExtraSeparators, else when the operator
// answers Yes to kAllSeparatorsQuestion.
enum class AllSeparators { No, DeleteBatch, AskDeleteBatch };
AllSeparators DecideAllSeparators(const QList<int32_t>& separators, int32_t pageCount,
                                  bool removeExtraSeparators);
inline const QString kAllSeparatorsQuestion = QStringLiteral(
    "All remaining pages appear to be separators.  Do you wish to delete the remainder of this batch?");

// Puts the found pages into the separator list (cleared first) and takes each of them
// out of the selected pages.
void RecordSeparators(const QList<int32_t>& separators);

// The warning before pages first..last are deleted or replaced by `action` (the caller's
// verb, "delete" or "replace"): asked when one of them is a separator page and the
// trash-can command is not the one deleting. Reads Pages_Code::SeparatorPages; an error
// on the way is logged ("Main_Form", "ConfirmDeleteSeparator") and the check goes on.
struct DeletePrompt
{
    bool ask = false;
    QString text; // the OK/Cancel question when ask
};
DeletePrompt ConfirmDeleteSeparator(int32_t first, int32_t last, const QString& action,
                                    bool trashCanDeleting);

// Make Separator on `page`: it becomes the only separator, and the pages before it the
// selected pages (the first document).
void MakeSeparator(int32_t page);

// Clear Separator on `page`: it stops being a separator (nothing changes in that list
// when it was none), and pages 1 to page become the selected pages.
void ClearSeparator(int32_t page);

} // namespace Separators_Code
