#pragma once
// The audit stamps of profiling: a short text burnt into page 1 (the basic stamp), or each
// chosen page rebuilt on a canvas with an A-Z index strip and a comment line (the advanced
// stamp). Both work on the pages of the working file directly: each page is read into an
// image control, the stamp is drawn as annotation items on a fresh layer, burnt into the
// page at its own depth and resolution and saved with the job's compression. The stamped
// working file is built beside the working file, every page stamped or carried over as it
// is stored, and replaces it only when it is whole; the undo file keeps the document as it
// was, so Undo All takes the stamp off again.
//
// What belongs to the main window (the progress window, letting window events run, the
// Undo menus) goes through AuditStampHost, which the window implements.

#include "pageedit/PageRange_Code.h"
#include "platform/annotate/Annotation.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class ImageControl;
class JobSettings_Class;

namespace Profile_Code {

class AuditStampHost
{
public:
    virtual ~AuditStampHost() = default;
    // Lets pending window events run.
    virtual void processEvents() {}
    // Shows the progress window with the maximum and caption, the bar at value.
    virtual void showProgress(int32_t /*maximum*/, const QString& /*caption*/, int32_t /*value*/) {}
    virtual void setProgress(int32_t /*value*/) {}
    // Enables the main window and unloads the progress window; when the pages were stamped,
    // also turns "Undo" off and "Undo All" (menu item and toolbar button) on.
    virtual void stampEnded(bool /*stamped*/) {}
    // The first page number for page-number tokens (the index panel's PageNumberOffset);
    // the stamp raises a value below 1 to 1.
    virtual int32_t& pageNumberOffset() = 0;
};

// ---- Choice

// Applies the job's stamp to the working document of a profiling run (documentTime: when
// profiling of the document began; every date token of the stamp uses it). A document
// being deleted (IndexOutcome 3) is never stamped; AuditStampType 1 stamps page 1 when
// AddAuditStamp is on or the comment is not empty, 2 runs the advanced stamp. False when a
// stamp the job asks for failed: the operator was told, the working file is as it was, and
// profiling of the document stops.
[[nodiscard]] bool ApplyAuditStamp(QDateTime& documentTime, AuditStampHost& host);

// ---- Text

// The stamp text: raw with the system tokens (ZDX_Code::ReplaceSystemVariables, the current
// input file and import path), then the field tokens of the current ZDX: "<<Fn>>" (any case)
// by field n's value and "<<Fn,format>>" by that value formatted as a number when it is a
// plain whole number. Empty for an empty raw text.
QString ExpandAuditStampText(const QString& raw, const QDateTime& documentTime, int32_t pageCount,
                             int32_t pageNumber);

// ---- Basic stamp

// Scale factors of an image against the reference page 1650 x 2335 (1 for a side of 0).
struct AuditStampScale
{
    double sx = 1;
    double sy = 1;
};
AuditStampScale ScaleForImage(int width, int height);

// The basic stamp's item for a page of width x height: a stamp box 800 x 40 reference
// pixels at the top left corner, Times New Roman at 12 reference points, black on white.
Annotation BasicAuditStampItem(const QString& text, int width, int height, bool opaque);

// The text of the basic stamp: "Scanned By: " user "   On: " now "   " comment when the
// system text is asked for, else the comment alone.
QString BasicAuditStampText(bool addSystemText, const QString& userName, const QDateTime& now,
                            const QString& comment);

// Stamps page 1 of the working file. False when the stamp failed (logged, the reason in
// *error; the working file and the undo file are as they were).
[[nodiscard]] bool AddBasicAuditStamp(QDateTime& documentTime, AuditStampHost& host,
                                      QString* error = nullptr);

// ---- Advanced stamp

struct AdvancedAuditStamp
{
    int32_t reduction = 100;     // AuditStampReduction
    int32_t verticalOffset = 0;  // AuditStampVerticalPageOffset
    QString paperSize;           // ForceAuditPaperSize
    int32_t textType = 0;        // AuditStampTextType: 1 index, 2 comment, 3 both
    int32_t indexPosition = 2;   // AuditStampPosition1: 2 left, 3 right
    int32_t commentPosition = 0; // AuditStampPosition2: 0 top, 1 bottom
    int32_t justify = 2;         // AuditStampJustify: 0 left, 1 centre, 2 right
    QString text;                // AuditStampAdvUserDefinedText
    int32_t pages = 1;           // AuditStampPages: 0 or less every page, else only that page
    bool batchScanning = false;  // UseBatchScanning: only the selected pages
    static AdvancedAuditStamp fromJob(JobSettings_Class& job);
};

enum class AuditCanvasMode { Shrink, Paper, Keep, Enlarge };

// What the canvas step does to a page of width x height at the resolutions.
struct AuditCanvasPlan
{
    AuditCanvasMode mode = AuditCanvasMode::Keep;
    QSize canvas;               // the page after the step (Cw x Ch)
    QSize pasted;               // the page image pasted onto the canvas (the page itself, or reduced)
    std::optional<QRect> paste; // where it goes (x, y, width, height); none in keep mode
};
AuditCanvasPlan PlanAuditCanvas(const AdvancedAuditStamp& stamp, int width, int height, double xResolution,
                                double yResolution);

// The text justification code of AuditStampJustify (0 left 7000, 1 centre 7002, 2 right 7001).
TextJustify AuditStampJustification(int32_t justify);

// Whether page (from 1) gets the advanced stamp: only page AuditStampPages when that is 1 or
// more, and only a selected page when the job scans in batches.
[[nodiscard]] bool IsAdvancedStampPage(const AdvancedAuditStamp& stamp, int32_t page,
                                       const QList<int32_t>& selectedPages);

// The 27 index boxes (lettered A to Z, the last without text) down the left (position 2) or
// right (3) edge of a canvas; none for another position.
QList<Annotation> AuditIndexItems(int32_t position, QSize canvas, AuditStampScale scale, int32_t yResolution);
// The comment line at the top (position 0) or bottom (1) of a canvas; none for another
// position. enlarged: the canvas step enlarged the page.
std::optional<Annotation> AuditCommentItem(int32_t position, const QString& text, QSize canvas,
                                           AuditStampScale scale, bool enlarged, TextJustify justify);

// Rebuilds the page in the control with the advanced stamp (canvas, index, comment) and burns
// it in. comment: the expanded comment text for this page. False when a step failed (why in
// *error).
[[nodiscard]] bool StampPageAdvanced(ImageControl& page, const AdvancedAuditStamp& stamp,
                                     const QString& comment, QString* error);

// Stamps the chosen pages of the working file. False when the stamp failed (logged, the
// reason in *error; the working file and the undo file are as they were).
[[nodiscard]] bool AddAuditStampToImages_Advanced(QDateTime& documentTime, AuditStampHost& host,
                                                  QString* error = nullptr);

// ---- Shared

// How one stamp rewrites the working file: the pages in range that stampPage takes (every
// one when wantsPage is empty) are stamped in the control and written anew with the job's
// compression; every other page is carried over as it is stored.
struct StampPlan
{
    PageRange_Code::PageRange range;
    bool uncompressedColour = false;
    bool lossless = false;
    std::function<bool(int32_t page)> wantsPage;
    // False (with why) fails the stamp.
    std::function<bool(ImageControl& page, int32_t pageNumber, QString* why)> stampPage;
    std::function<void(int32_t page)> pageDone;
};

// Builds the stamped working file as scratch and, when it is whole, puts it in place of
// working (one rename). A page that cannot be read, stamped or written, or a false from
// pageWritten (called after each page), leaves working as it was and removes scratch.
[[nodiscard]] bool WriteStampedFile(const QString& working, const QString& scratch, const StampPlan& plan,
                                    const std::function<bool(int32_t page)>& pageWritten, QString* error);

// The stamp layer of one page, burnt into the page in the control at its own depth,
// keeping its resolution. False when there is no page.
[[nodiscard]] bool BurnStampItems(ImageControl& page, const QList<Annotation>& items);

// Runs a stamp's rewrite of the working file (TempFilePath(0)) through the scratch file
// (TempFilePath(2)) with IndexingBusy raised and the progress window shown, the undo file
// refreshed first (and put back when the working file stays as it was). A failure is
// logged under "Profile_Code" and procedure, the reason in *error.
[[nodiscard]] bool StampWorkingFile(const QString& procedure, AuditStampHost& host, const QString& caption,
                                    int32_t maximum, const StampPlan& plan, QString* error = nullptr);
// Logs a failure of a stamp procedure under "Profile_Code" and gives its reason in *error;
// false.
[[nodiscard]] bool StampFailed(const QString& procedure, const QString& reason, QString* error);
// What both stamps start from: the current job and the page count of the working file,
// with the page number offset raised to 1. False (logged as StampFailed) without a job or
// a readable working file.
struct StampStart
{
    JobSettings_Class* job = nullptr;
    int32_t pageCount = 0;
};
[[nodiscard]] bool BeginStamp(const QString& procedure, AuditStampHost& host, StampStart& start,
                              QString* error);

namespace AuditStampTesting {
// Called after each page of the stamped working file is written (page number from 1); false
// from it fails the write-back there. Empty: no hook.
void setPageWrittenHook(std::function<bool(int32_t page)> hook);
} // namespace AuditStampTesting

} // namespace Profile_Code
