#pragma once
// The decisions of the scan session that need no window: the job's scanner, the pages an
// earlier batch left in the session page file, where the pages of a manual-duplex session
// go (and the file rewritten so), how a failed acquisition ends, the start position of the
// first pass, and the texts the session shows.

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

class JobSettings_Class;
class TwainControl;

namespace ScanSessionRules {

// The job's scanner is made the current source: the control's own current source is
// read first, and the job's is chosen when it is another. The job keeps its scanner
// whatever the control had. False when no source is selected afterwards.
[[nodiscard]] bool SelectJobScanner(TwainControl& twain, JobSettings_Class& job);

// Pages an earlier batch could not store stay in the session page file. A new session
// starts that file afresh, so they are moved aside first, under a name of their own in
// its folder ("Unstored scan pages " and the time, then "-2", "-3" ... while the name is
// taken). keptAs: where they went, empty when there was nothing to keep. False when the
// file could not be moved (the session must not start).
[[nodiscard]] bool MoveUnstoredPagesAside(const QString& sessionFile, const QDateTime& now, QString* keptAs);

// A job scans in manual duplex (fronts, then the turned stack) when the scanner has
// it, the job uses it and the job does not scan on a multi-function device.
[[nodiscard]] bool IsManualDuplex(bool scannerHasManualDuplex, bool useManualDuplex, bool useNMFD);

// The position of the first front page of a manual-duplex session: S is a page count
// for APPEND or a new document (the fronts follow it), and the first page itself for
// INSERT and REPLACE.
int32_t FirstFrontPage(const QString& actionName, int32_t start);

// The page order (old page numbers, 1-based) that turns a file holding F1 .. Fn at
// firstFront and then Bn .. B1 into F1 B1 F2 B2 .. Fn Bn; pages before and after the
// two passes keep their places. Empty when the file cannot hold both passes there.
QList<int> InterleavedPageOrder(int32_t pageCount, int32_t firstFront, int32_t fronts);

// Rewrites file in that order in one pass, copying the pages as they are. False, with the
// reason, when the file does not hold both passes there or could not be rewritten.
[[nodiscard]] bool InterleaveManualDuplexPages(const QString& file, int32_t firstFront, int32_t fronts,
                                               QString* error);

// Takes pages first .. first + count - 1 out of file, copying the others as they are; a
// file left without pages is removed. Nothing to do (count below 1, no pages) is success.
[[nodiscard]] bool RemovePageRange(const QString& file, int32_t first, int32_t count, QString* error);

// The start position of the first pass: the first page when it is not 0, else the page
// count the status bar's "Count" panel shows (the number after its last blank; 0 when
// there is none).
int32_t StartPosition(int32_t firstPage, const QString& countPanelText);

// The zero-based index of the first new page: the range's first page for INSERT and
// REPLACE, else the pages of the file shown; never below 0.
int32_t FirstNewPageIndex(const QString& actionName, int32_t start, int32_t shownPageCount);

// What a failed acquisition leads to, by the control's condition code and error number
// and the source text ("Scanner: " and the scanner's name).
enum class AcquireFailure {
    Ignore,         // the session goes on with its next step
    IgnoreLogged,   // the same, after a log line (LogText)
    EndWithMessage, // the session ends after "Unable to acquire" with the code
    EndQuietly,     // the session ends without a message
};
AcquireFailure ClassifyAcquireFailure(int32_t conditionCode, int32_t errorNumber, const QString& sourceText);
// The log line of a condition code the source overcame itself (5 and 11).
QString OvercomeLogText(int32_t conditionCode);

// The message of a failed acquisition.
QString UnableToAcquireText(int32_t conditionCode);

// The five-line message of a scanner that reports itself offline.
QString OfflineText();

// The end-of-scan summary: pages scanned, blank pages deleted (-1: no blank-page pass)
// and duplicate separator pages removed.
QString ScanSummaryText(int32_t scanned, int32_t blankDeleted, int32_t separatorsRemoved);

} // namespace ScanSessionRules
