#pragma once
// Page OCR with the internal engine: one page of a TIFF file into the OCR word table, the
// OCR language of a job, routing OCR of a page or of every page into plain text, and the
// trial turn that decides whether a document or a page reads better upside down.
//
// Failures are shown to the operator, or logged and counted when the run is unattended
// (OCR_Code_Failures.h).

#include "platform/imaging/PixImage.h"
#include "recognition/OCRGlobals.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class ImageControl;

namespace OCR_Code {

// The program folder that holds the dictionary files: the root settings' ApplicationPath,
// or the executable's folder without root settings.
QString OCRProgramFolder();

// Chooses the engine's language from a job's dictionary name (OCR_Code_Services.h). False
// when the dictionary file is missing from the program folder (logged; shown unless quiet)
// or the engine cannot take the language.
[[nodiscard]] bool SetOCRLanguage(const QString& dictionaryName, const QString& programFolder, bool quiet);

// The zones the designer left in DefinedZones as areas (left, top, width, height) of the
// page: negative left and right become 0; when the image's vertical resolution is below its
// horizontal one, left and width are scaled by x / y (rounded half to even). False when a
// number cannot be read.
[[nodiscard]] bool ParseDefinedZones(const QString& definedZones, int32_t xResolution, int32_t yResolution,
                                     QList<QRect>* areas);

// Opens the zone designer modally on ZoneImagePath / ActiveZonePage, leaving the zones drawn
// in DefinedZones. The window layer installs it; without one no zone is drawn and the whole
// page is read.
using ZoneDesigner = std::function<void()>;
void SetZoneDesigner(ZoneDesigner designer);
// Opens the installed zone designer; false (no zone drawn) when none is installed.
[[nodiscard]] bool ShowDefineZonesForm();

// Recognises page pageNumber (from 1) of a TIFF file into the OCR word table. The caller
// sets MakeSearchablePdf, VerifyOCRWords, OCRPageNumber, the counters and OCRWordCount
// before; unattended never opens the zone designer and logs failures instead of showing
// them.
void OCR_Page(const QString& pageFile, int32_t pageNumber, bool unattended);

// Routing OCR: page pageNumber (1 or more) or every page (0 or less) of a file into
// OCRText, pages in order. The language is set from the current job on every call.
[[nodiscard]] bool OCR_PageRouting(const QString& pageFile, int32_t pageNumber);

// The reject percentage of page 1 of the file (100 when nothing was read); raises AppError
// when the page could not be read at all.
double FirstPageRejectPercentage(const QString& file);

// Turns every page of the file by 180 degrees when its first page reads with 5 % rejects or
// more and the turned first page reads strictly better; a page that reads alike both ways
// (no text) is left as it was; the pages are read as the operator sees them (black-outs
// burnt in). False when a step failed (logged).
[[nodiscard]] bool RotateImageUsingOCR(ImageControl& control, const QString& file,
                                       bool keepColourUncompressed);

// Recognises page 1 of the file turned by rotation degrees only to count characters and
// rejects (OCRCharCount, OCRRejectCount).
void OCR_RotatedPage(const QString& pageFile, int16_t rotation);

// The turn (0 or 180) that makes page 1 of the file read best, by OCR of the page upright
// and turned: 180 only when the turned page reads strictly better.
int16_t PageOrientationByOCR(const QString& pageFile);

// One page recognised off the user-interface thread.
struct PageWords
{
    bool ok = false;
    bool stopped = false; // not read because the run was cancelled
    QString error;
    OCRWordTableRecord table; // the page's words (entries 1 .. OCRWordCount - 1)
    int32_t charCount = 0;
    int32_t rejectCount = 0;
    int16_t xResolution = 0;
    int16_t yResolution = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// Recognises pages first..last (from 1; last 0: to the end) of a TIFF file into one word
// table each, in parallel on worker threads (one engine each, up to maxWorkers, 0 = every
// core), with the current job's language, threshold and word discarding; no word is offered
// for verification. Results come in page order; window events keep running meanwhile and
// CancelOCR stops the pages not yet read. False when the file or the language cannot be
// used (logged and shown, or counted when unattended).
[[nodiscard]] bool OCR_PagesToWordTables(const QString& file, int32_t first, int32_t last,
                                         QList<PageWords>* pages, bool unattended = false,
                                         int maxWorkers = 0);

// What a caller of the parallel reading may ask besides.
struct PageWordsOptions
{
    // Straighten each page before reading it, as the other page OCR does; off, the boxes
    // are on the page as stored (the engine still reads a skewed page straightened, and
    // gives its boxes back on the page as it came), which a text layer drawn over the
    // stored image needs.
    bool straighten = true;
    // Called on the calling thread after each page is in, with the pages in so far.
    std::function<void(int32_t pagesDone)> pageDone;
    // Polled while the pages are read: true stops the pages not yet read.
    std::function<bool()> cancelled;
    // Called on a worker thread with each page as read from the file (index from 0 in the
    // range), before it is straightened or read; it must only look at the page.
    std::function<void(int32_t index, const PixImage& page)> inspect;
};
[[nodiscard]] bool OCR_PagesToWordTables(const QString& file, int32_t first, int32_t last,
                                         QList<PageWords>* pages, bool unattended, int maxWorkers,
                                         const PageWordsOptions& options);
} // namespace OCR_Code
