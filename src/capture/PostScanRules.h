#pragma once
// The decisions of the scanner's per-page handler that need no window: how a scan
// stores its pages, the compression, resolution and tags of a delivered page, how a page
// goes after the pages of a file, which thumbnail box the high-speed QA display uses, the
// turns of the QA display, the question about the rest of a replaced range, the wait of
// book scanning, and the message about pages that could not be stored.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class ImageControl;
class JobSettings_Class;

namespace CleanUp_Code {
struct CleanUpSettings;
}

namespace PostScanRules {

// How the pages of a batch go into the working document, from ActionName.
enum class StoreMode {
    Append,  // "APPEND", or empty: a new document (pages appended to an empty file)
    Insert,  // "INSERT": before page mnStart
    Replace, // "REPLACE": in place of pages mnStart .. mnStart + mnNumPages - 1
};
StoreMode StoreModeOf(const QString& actionName);

// The save compression of a delivered page when the job scans with the scanner's own
// settings and the page is colour or 8 bits deep: the 8-bit save switch, and JPEG (6)
// for insert and replace or without lossless compression, else LZW (4). No value: the
// job's compression rule chooses.
struct IntakeCompression
{
    int code = 0;
    bool save8Bit = false;
};
std::optional<IntakeCompression> TwainIntakeCompression(bool useTwainSettings, bool scanInColour,
                                                        int bitsPerPixel, StoreMode mode, bool lossless);

// Sets the save compression of the delivered page in control: TwainIntakeCompression
// when it gives one, else the job's compression rule.
void SetIntakeCompression(ImageControl& control, JobSettings_Class& job, StoreMode mode, bool scanInColour);

// The scanner model that delivers pages without a resolution: the job's LastDensity
// becomes the resolution guessed from the page's size (logged; a page whose size gives
// none is logged as such). Other scanners, and jobs with the scanner's own settings, are
// left alone.
void EstimateMissingResolution(const ImageControl& control, JobSettings_Class& job);

// The page in the control with the date it was scanned (kept when it has one) and the
// program's name.
void StampScannedPage(ImageControl& control);

// A working file that holds no page yet: missing or empty. An unreadable file with
// content is not such a file; it is never written over.
[[nodiscard]] bool HoldsNoPageYet(const QString& file);

// The page (one-page file) after the last page of file, or as the file when it has none.
[[nodiscard]] bool AppendScannedPage(const QString& onePage, const QString& file, QString* error);

// The high-speed QA display's thumbnail box for page n of the batch (from 1): boxes
// 0..3 with duplex (front and back stay in pairs), else 0..4. clearAll: every box is
// emptied first (the box is 0).
struct ThumbnailSlot
{
    int box = 0;
    bool clearAll = false;
};
ThumbnailSlot HighSpeedQASlot(int32_t pageNumber, bool duplex);

// What the QA display does to page n before showing it (the stored page is not
// changed): turns in degrees, anticlockwise, in order, then a negative view.
struct DisplayTurns
{
    QList<double> degrees;
    bool negate = false;
};
DisplayTurns HighSpeedQATurns(const CleanUp_Code::CleanUpSettings& settings, int32_t pageNumber,
                              bool duplexFlipState);

// The question when fewer pages were scanned than selected for replacing.
QString RemainingPagesQuestion(int32_t numPages, int32_t imageCount);
inline const QString kRemainingPagesTitle = QStringLiteral("Delete remaining pages?");

// Book scanning's wait before the next acquisition: no restart for a negative delay;
// otherwise `steps` pauses of `stepMs` (one second each, or one of 200 ms for 0).
struct BookScanWait
{
    bool restart = false;
    int32_t steps = 0;
    int32_t stepMs = 0;
};
BookScanWait BookScanningWait(int32_t scanDelaySeconds);

// The page the reload shows first: 1 for a new document, mnStart otherwise.
int32_t ReloadStartPage(const QString& actionName, int32_t start);

// The message about scanned pages that did not reach the working document.
QString PagesNotStoredMessage(int32_t notStored, const QString& sessionFile);

} // namespace PostScanRules
