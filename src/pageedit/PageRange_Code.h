#pragma once
// Page-range edit commands, the parts that need no window: which pages a range answer
// selects, the value questions of Erase Border, Remove Border and Resize, the paper-size
// table of the resize rule, and the rebuild of a TIFF that changes only the pages in
// range.
//
// The rebuild decodes and encodes again only the pages an operation changed; every other
// page (out of range, or left as it was by the operation) is copied with its compressed
// data as it is. The result is written beside the destination and replaces it only when
// every page was written: a cancelled or failed rebuild leaves no destination file.
// Pages are numbered from 1.

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class ImageControl;

namespace PageRange_Code {

// ---- The range question

// Buttons of the range question, split at ";"; the fourth is the cancel button.
inline const QString kRangeButtons = QStringLiteral("Current;&1st Doc;&All Docs;&Cancel");
enum RangeAnswer : int32_t { Current = 1, FirstDoc = 2, AllDocs = 3, CancelRange = 4 };

// Pages 1..limit, or only page single when single is not 0.
struct PageRange
{
    int32_t limit = 0;
    int32_t single = 0;
    [[nodiscard]] bool contains(int32_t page) const
    {
        return single != 0 ? page == single : page >= 1 && page <= limit;
    }
};

// The range of an answer of the range question: "Current" the page in view, "1st Doc"
// the selected pages of a batch-scanning job (every page when none are selected or the
// job does not scan in batches), "All Docs" every page; none for "&Cancel" (or any other
// answer).
std::optional<PageRange> RangeForAnswer(int32_t answer, int32_t pageCount, int32_t viewedPage,
                                        bool useBatchScanning, int32_t selectedCount);

// The range question's prompt of a range rotation by angle (degrees as the menu passes them).
QString RotatePrompt(double angle);

// ---- Value questions

inline const QString kTooLargeMessage = QStringLiteral("Error: Value is too large, try a smaller numnber!");
inline const QString kNotWholeMessage = QStringLiteral("Please enter a whole numeric value only");
inline const QString kNotWholeTitle = QStringLiteral("Invalid value");

inline const QString kErasePrompt = QStringLiteral("0 = disabled, > 0 = erase by this many pixels");
inline const QString kEraseTitle = QStringLiteral("Erase Border - how many pixels?");
inline const QString kRemovePrompt =
    QStringLiteral("Use -3 for aggressive auto cropping, -2 for half page white cropping, -1 for half page "
                   "black cropping, 0 for auto cropping, otherwise > 0 for manual cropping");
inline const QString kRemoveTitle = QStringLiteral("Remove Border - How many pixels?");
inline const QString kResizePrompt =
    QStringLiteral("Enter the resize % (e.g. 50, 200) or resize papersize (e.g. A0-A5, Legal, Letter)");
inline const QString kResizeTitle = QStringLiteral("Resize Factor?");

// What to do with an answer to a value question.
enum class Verdict {
    Accept,   // value holds the answer
    Cancel,   // empty answer: the command ends with no change
    AskAgain, // asked again without a message (the reason is in note, for the log)
    TooLarge, // kTooLargeMessage, then asked again
    NotWhole, // kNotWholeMessage, then asked again
};
struct ValueVerdict
{
    Verdict verdict = Verdict::Cancel;
    int32_t value = 0;
    QString note;
};

// Erase Border: "-1", or digits only, no larger than the page's width and height. 0 and -1
// erase nothing; every other value erases that many pixels along each edge.
ValueVerdict EraseBorderAnswer(const QString& answer, int width, int height);

// Remove Border (trimmed): a whole number from -3 up to the page's width and height.
ValueVerdict RemoveBorderAnswer(const QString& answer, int width, int height);

// ---- Resize

struct PaperSize
{
    const char* name; // upper case
    double height;    // inches, portrait
    double width;
};
const QList<PaperSize>& PaperSizes();
// The paper of that name (any case, blanks around it ignored), or none.
std::optional<PaperSize> PaperSizeNamed(const QString& name);

// The size a page of width x height pixels at the resolutions gets for a resize answer: a
// paper size (any case; landscape pages swap its sides) at the page's resolution, or a
// percentage of each side. None for an empty answer, "0", anything else, and a size that
// would be empty (a paper size on a page without a resolution). Sides round half to even.
std::optional<QSize> ResizeTarget(const QString& answer, int width, int height, double xResolution,
                                  double yResolution);
// Whether the answer names a paper size or is a number (what ResizeTarget can use).
[[nodiscard]] bool IsResizeAnswer(const QString& answer);

// ---- The rebuild

// What an operation did to the page in the control.
enum class PageEdit { Changed, Unchanged, Failed };
using PageOperation = std::function<PageEdit(ImageControl& page, int32_t pageNumber)>;
// Called after each page is written; false stops the rebuild (cancelled).
using PageDone = std::function<bool(int32_t pageNumber)>;

enum class RebuildResult { Done, Cancelled, Failed };

struct [[nodiscard]] RebuildOutcome
{
    RebuildResult result = RebuildResult::Failed;
    QString error;               // why it failed
    QList<int32_t> changedPages; // pages decoded and written anew
    QList<int32_t> failedPages;  // pages whose operation failed (carried over as they were)
};

// Writes every page of source into destination: pages in range go through the operation
// in control (loaded from source, saved with the job's compression rule when changed),
// the others are copied as they are. A page that cannot be read or written fails the
// rebuild; a page whose operation fails is carried over as it was and listed.
RebuildOutcome RebuildPages(ImageControl& control, const QString& source, const QString& destination,
                            const PageRange& range, const PageOperation& operation, bool uncompressedColour,
                            bool lossless, const PageDone& pageDone = {});

} // namespace PageRange_Code
