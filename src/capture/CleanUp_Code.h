#pragma once
// The capture-time clean-up chain: what happens to a scanned or imported page before it
// joins the working document (separator and blank tests, rotation, border removal,
// deskew, despeckle), and the page tests it shares with other callers.
//
// The chain works on one page in memory and reads the job's switches from a plain
// settings record, so it runs and is tested without a window. The state that lives
// across the pages of one scan or import is a CleanUpState the caller keeps (the
// capture globals hold the one of the running capture).
//
// Every step is guarded on its own: a failing step is logged under the caller's module
// and procedure and the chain goes on with the next one.

#include "platform/imaging/PixImage.h"

#include <QRect>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <utility>

class JobSettings_Class;

namespace CleanUp_Code {

// The job's clean-up switches and parameters.
struct CleanUpSettings
{
    bool IENegate = false;
    bool IEMirror = false;
    bool IEResize = false;
    bool IECropBorder = false;
    int32_t IECropBorderPixels = 0;
    bool IEEraseBorder = false;
    int32_t IEEraseBorderPixels = 0;
    bool DuplexFlipRearPage = false;
    bool IERotateLeft90 = false;
    bool IERotateRight90 = false;
    bool IERotate180 = false;
    bool IERotateAuto = false;
    int32_t IERotatePagesAdvanced = 0;
    int32_t IERotateFirstPageCount = 1;
    bool IEDeskew = false;
    QString IEDeskewType = QStringLiteral("Normal");
    int32_t IEDeskewTypeIndex = 0;
    bool IEDespeckle1 = false;
    bool IEDespeckle3 = false;
    int32_t BlankPageWhitePercent = 9990;     // hundredths of a percent
    int32_t SeperatorPageWhitePercent = 1000; // hundredths of a percent
    bool UseBatchScanning = false;
    bool UseBlackSeparator = false;
    bool UseDuplex = false;
    bool RemoveExtraSeparators = false;
    int32_t SplitPercentage = 0;
    bool SplitHorizontal = true;

    // The job's values.
    static CleanUpSettings FromJob(JobSettings_Class& job);

    // Whether any page step of the chain is switched on. A scan also counts resizing and
    // the duplex rear-page turn; an import does not.
    [[nodiscard]] bool anyPageStep(bool scan) const;
};

// State across the pages of one scan or import.
struct CleanUpState
{
    // Result of the automatic orientation test: -1 not yet decided, 0 upright, 180 upside down.
    int32_t CaptureOrientation = -1;
    // Rear-page state of duplex scanning: True at the start, inverted after every page.
    bool DuplexFlipState = true;
    bool PreviousPageWasSeparator = false;
    int32_t RemovedSeparatorCount = 0;

    // As at the start of a scan or import.
    void reset() { *this = CleanUpState(); }
};

// How well a bitonal page reads: the share of rejected characters in percent, 101 when no
// character was recognised. The recognition layer installs the reader; without one the
// orientation test is skipped.
using RejectShareReader = std::function<double(const PixImage& page)>;
void SetRejectShareReader(RejectShareReader reader);
const RejectShareReader& CurrentRejectShareReader();

// The one rule for a page read upright and then turned by 180 degrees: the turn is kept
// when the turned page reads well or better than upright; a turned page that reads worse is
// turned back and the page is upright; when both read alike (nothing readable either way,
// a blank or drawn page) nothing tells the page's way up, so it stays as it was and the
// orientation is still undecided. The shares are reject percentages (more is worse).
enum class TurnVerdict { Upright, UpsideDown, Undecided };
TurnVerdict JudgeTrialTurn(double uprightShare, double turnedShare, bool turnedReadsWell);

// Which of the two callers runs the chain: a scan cleans page by page with the duplex
// rear-page step and rounded orientation shares; an import cleans the pages of a file.
enum class ChainKind { Scan, Import };

// Runs the chain's steps on the page (pageNumber from 1, the page's number in the scan or
// file). False when the page is a duplicate separator page and is to be dropped (the
// steps after the test are then not run). Failed steps are logged under module and
// procedure.
// geometry, when given, receives how the chain moved the page's content (turns, mirror,
// crop), for what lies over the page. marked, when given, is the part of the page its
// marks take (AnnotationGeometry::MarkedArea): the border crop keeps it on the page.
// marks, when given, is the text of the page's annotation tag as the page came: the
// orientation step reads the page as the operator sees it, its black-outs hiding the words
// they cover (the page itself is what is turned; its marks go with it through geometry).
[[nodiscard]] bool CleanPage(PixImage& page, int32_t pageNumber, const CleanUpSettings& settings,
                             CleanUpState& state, ChainKind kind, const QString& module,
                             const QString& procedure, QTransform* geometry = nullptr,
                             const QRect& marked = QRect(), const QString& marks = QString());

// Cleans every page of a TIFF file in place (file import, folder import and polling):
// the split pass when the job splits pages (each page becomes its two parts), the page
// order, then the chain on every page, dropped pages left out. Unless ignoreLockFile,
// nothing is done when "enhanced.lck" exists in the sub-folder "lock" of the file's
// folder, and it is written once the file is cleaned. Without any page step the file is
// left as it is after the split and page-order passes (and no lock file is written for
// the page pass). False when the file could not be read or written (logged under module
// and "Cleanup_Image"; the file is then as before the failed pass). pagesLeft, when
// given, gets the number of pages the file holds afterwards.
[[nodiscard]] bool Cleanup_Image(const QString& imagePath, bool ignoreLockFile,
                                 const CleanUpSettings& settings, CleanUpState& state, const QString& module,
                                 int32_t pageOrder = 0, int* pagesLeft = nullptr);

// ---- The steps, each on its own

// Border crop by mode (IECropBorderPixels): -3 a tenth of an inch off every edge, then as
// 0; 0 automatic removal of dark edges and white margins; n >= 1 n pixels off every
// edge; -2 keep the half beside a blank half; -1 keep the part beside a black half,
// stopping 1/12 inch short of the middle; any other negative number nothing.
// blankPageWhitePercent (hundredths of a percent) is the white share above which a half
// is blank. False when an operation failed (the page is then as before it). origin, when
// given, receives where the kept part's top-left corner lay on the page. marked, when
// given, is the part of the page its marks take (AnnotationGeometry::MarkedArea): the
// automatic removal (0 and -3) counts it as content, so the marks stay on the page.
[[nodiscard]] bool CropBorder(PixImage& page, int32_t mode, int32_t blankPageWhitePercent,
                              QPoint* origin = nullptr, const QRect& marked = QRect());

// Paints a white band of `pixels` along every edge (nothing for pixels < 1).
[[nodiscard]] bool EraseBorder(PixImage& page, int32_t pixels);

// Whether the fixed rotations apply to page pageNumber: rule 0 all pages, 1 pages up to
// firstPageCount, 2 pages after it.
[[nodiscard]] bool FixedRotationApplies(int32_t rule, int32_t firstPageCount, int32_t pageNumber);

// The fixed rotations in order: left 90 (not with right 90), right 90 (not with left 90),
// 180, each when the page rule selects the page.
// degrees, when given, receives the turn made (anticlockwise positive).
[[nodiscard]] bool RotateFixed(PixImage& page, int32_t pageNumber, const CleanUpSettings& settings,
                               double* degrees = nullptr);

// Automatic orientation of a bitonal page while the state is undecided (JudgeTrialTurn); a
// page after one that was found upside down is turned without a test. Pages deeper than 1
// bit are never tested.
// degrees, when given, receives the turn the page ends with (0 or 180). seen, when given, is
// the page as the operator sees it (its black-outs burnt in), of the page's size: the reader
// reads it, turned with the page for the trial, while the page itself is what is turned.
[[nodiscard]] bool OrientByOCR(PixImage& page, CleanUpState& state, ChainKind kind,
                               const RejectShareReader& reader, double* degrees = nullptr,
                               const PixImage* seen = nullptr);

// Deskews a bitonal page that is neither almost all white nor almost all black; the
// fax type (turnFirst) turns by -90 degrees before and +90 after. A page whose skew cannot
// be told with confidence is left as it is. *angle gets the degrees turned (0 when none).
[[nodiscard]] bool DeskewPage(PixImage& page, int32_t typeIndex, bool turnFirst, double* angle = nullptr);

// Despeckle 1 x 1 and 3 x 3 on a bitonal page (deeper pages are left as they are).
[[nodiscard]] bool DespecklePage(PixImage& page, bool oneByOne, bool threeByThree);

// The duplicate dark-separator test: True for a dark page on page 1 and for a dark page
// after a dark page; updates PreviousPageWasSeparator. A page of zero size gives False
// and leaves the flag.
[[nodiscard]] bool IsDuplicateSeparatorPage(const PixImage& page, int32_t pageNumber,
                                            int32_t seperatorPageWhitePercent, CleanUpState& state);

// Splits the page at percentage of its height (horizontal) or width: part A above or
// left of the line, part B below or right of it. Returned in the order the chain stores
// them: A then B, or B then A with reverseOrder.
std::pair<PixImage, PixImage> SplitImage(const PixImage& page, int32_t percentage, bool horizontal,
                                         bool reverseOrder);

// ---- Page tests

// The share of white pixels in percent (the page taken 1 bit deep at mid grey); 0 for an
// empty page.
double WhitePercent(const PixImage& page);

// Whether the page is blank: its white share is above blankPageWhitePercent hundredths of
// a percent (the job's BlankPageWhitePercent, default 9990 = 99.9 %).
[[nodiscard]] bool IsBlankPage(const PixImage& page, int32_t blankPageWhitePercent);

// True when white / total is at least 0.99 or at most 0.02 (almost all white or black).
[[nodiscard]] bool IsBlankByWhiteRatio(qint64 white, qint64 total);

} // namespace CleanUp_Code
