#pragma once
// The decisions of the thumbnail strip and of page navigation that need no window: which
// pages the five boxes show, where a jump scrolls the strip, the state of the page
// buttons, the mark of a border box, the selection a Shift click makes, the forced-QA
// bookkeeping, the check of the page-number box and the proportions of a thumbnail.

#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace Main_FormThumbnailRules {
// Thumbnail boxes in the strip.
inline constexpr int kBoxes = 5;

// The page shown in box 0 for a strip asked to start at startPage in a document of
// pages pages: never so late that a box stays empty while earlier pages exist.
int32_t StripStart(int32_t startPage, int32_t pages);

// Boxes a strip of a document of pages pages uses (0 to 5).
int UsedBoxes(int32_t pages);

// The scroll bar's range for a document: shown with values 1 to pages - 4 when there
// are more pages than boxes, hidden otherwise.
struct ScrollRange
{
    bool visible = false;
    int32_t maximum = 1;
};
ScrollRange ScrollBarRange(int32_t pages);

// Where a jump to a page that no box shows scrolls: the new value of the scroll bar (or
// -1 when the bar is hidden and the strip stays) and the page that is then clicked.
struct JumpScroll
{
    int32_t value = -1;
    int32_t page = 0;
};
// currentValue is the bar's value before the jump.
JumpScroll ScrollForJump(int32_t page_number, int32_t pages, bool barVisible, int32_t barMaximum,
                         int32_t currentValue, bool use_offset);

// The page buttons for the page in view of a document of pages pages.
struct PageButtons
{
    bool previous = false;
    bool next = false;
};
PageButtons PageButtonsFor(int32_t viewedPage, int32_t pages);

// What the page-number box holds.
enum class PageNumberText { Empty, NotANumber, NotPositive, Number };
// Only plain digits make a number ("4+", " 4", "4.0" do not).
PageNumberText CheckPageNumber(const QString& text, int32_t* number = nullptr);

// The mark of a border box (same order as Main_Form::ThumbMark).
enum class Mark { ButtonFace, Yellow, Red, Green };

// What the colour of one box depends on. separatorSeen is carried from box to box of one
// strip (false for box 0).
struct MarkInputs
{
    int box = 0;
    int32_t page = 0;
    bool qaMode = false;
    bool pageQAd = false;
    bool batchForProfiling = false; // a batch name and profile mode
    bool UseBatchScanning = false;
    bool UseFixedPageCount = false;
    bool noDocsMode = false;
    bool selected = false;      // the page is in the selected-page list
    bool separator = false;     // the page is in the separator list
    int32_t firstSeparator = 0; // 0: the separator list is empty
    Mark previousBoxMark = Mark::ButtonFace;
};
// The mark of the box; updates separatorSeen.
Mark BorderMark(const MarkInputs& in, bool& separatorSeen);

// A Shift click on page clicked when the last page of the selected list is last (0 for
// an empty list): the pages to add (ascending) or to remove.
struct ShiftChange
{
    QList<int32_t> add;
    QList<int32_t> remove;
};
ShiftChange ShiftSelection(int32_t last, int32_t clicked);

// The forced-QA bookkeeping after a page was marked QA'd.
struct ForcedQAInputs
{
    bool UseAutoProfiling = false;
    bool UseFixedPageCount = false;
    int32_t pages = 0;          // pages of the working file
    int32_t qaCount = 0;        // entries of the QA'd pages
    int32_t firstSeparator = 0; // 0: no separator page
    int32_t selectedCount = 0;  // entries of the selected-page list
    std::function<bool(int32_t)> isQAd;
};
struct ForcedQAOutcome
{
    bool endedEarly = false;     // nothing more changes (fixed count off, no document complete)
    bool setAllPagesQAd = false; // AllPagesQAd is written with allPagesQAd
    bool allPagesQAd = false;
    bool setDocumentPagesQAd = false;
    bool documentPagesQAd = false;
    // The message to show while "&Profile" is still disabled (empty: none).
    QString message;
};
ForcedQAOutcome ForcedQA(const ForcedQAInputs& in);

// The size of a page's thumbnail in a cell: as large as fits, in the page's shape on
// paper, so a fax page of 204 x 98 dpi is drawn as tall as it is printed (its width
// counts as width x vertical / horizontal resolution). Resolutions of 0 count as equal.
QSize ThumbnailSize(int width, int height, double xResolution, double yResolution, QSize cell);
} // namespace Main_FormThumbnailRules
