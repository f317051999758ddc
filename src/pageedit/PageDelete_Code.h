#pragma once
// Deleting and moving pages of the working document, the parts that need no window: the
// page lists after a page is deleted, which pages a blank-page pass tests and when a page
// counts as blank, its report, and the checks and the new page order of a move.
//
// Pages are numbered from 1. The page lists are those of Pages_Code (separator pages
// ascending, selected pages in their own order), keyed by the page number as text.

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

class Collection;

namespace PageDelete_Code {

// The selected pages after page was deleted from a batch-scanning document: every entry
// equal to page goes; when one went, every entry above page moves down by one in its
// place; an emptied list is cleared. Nothing changes without batch scanning, for an
// empty list, or when page was not selected.
void RemovePageFromSelected(Collection& selected, int32_t page, bool useBatchScanning);

// The separator pages after page was deleted from a batch-scanning document, when page is
// not after the last separator: page goes from the list and every page above it moves
// down by one. Nothing changes without batch scanning, for an empty list, or for a page
// after the last separator.
enum class SeparatorChange { None, Shifted, Removed };
SeparatorChange RemovePageFromSeparators(Collection& separators, int32_t page, bool useBatchScanning);

// ---- Blank pages

// The range of a page command: page i is in it when (single == 0 and i <= limit) or i ==
// single.
[[nodiscard]] bool InPageRange(int32_t page, int32_t limit, int32_t single);

// The centred part of a width x height page that the blank test looks at, given the
// job's horizontal and vertical area percents; the whole page when either percent is
// 100. Sides are rounded to the nearest pixel, halves to the even one.
QRect BlankTestArea(int32_t width, int32_t height, int32_t horizontalPercent, int32_t verticalPercent);

// A test area with white pixels of area pixels is blank when its white share is at least
// whitePercent hundredths of a percent (9900: 99.00 %). An empty area is never blank.
[[nodiscard]] bool IsBlankShare(qint64 white, qint64 area, int32_t whitePercent);

// The report after a blank-page pass outside a capture: the text and the message style
// (information, or a warning when no page was deleted).
struct BlankReport
{
    QString text;
    int style = 0;
};
BlankReport BlankPagesReport(int32_t deleted);

// ---- Moving pages

// The message that refuses a move of count pages from start to target in a document of
// total pages, and its style; empty text when the move may run. A target inside the
// moved block (after its first page and before its last) is refused: the block has no
// place relative to itself.
struct MoveCheck
{
    QString text;
    int style = 0;
};
MoveCheck CheckMove(int32_t start, int32_t count, int32_t target, int32_t total);

// The old page numbers in their new order after the move (start, count and target
// passed CheckMove). Moving back, the block's first page becomes page target; moving
// on, the block follows the page that was page target (a target past the last page puts
// it at the end).
QList<int> MovedPageOrder(int32_t total, int32_t start, int32_t count, int32_t target);

inline const QString kStartEqualsTarget = QStringLiteral("Starting Page must not equal Move To Page");
inline const QString kBlockTooLong =
    QStringLiteral("Starting Page + Number Of Pages must be <= Total Number Of Pages");
inline const QString kTargetInsideBlock =
    QStringLiteral("Move to Page Number must not lie inside the pages being moved");

} // namespace PageDelete_Code
