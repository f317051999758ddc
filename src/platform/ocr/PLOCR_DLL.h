#pragma once
// The internal OCR engine's flat routines, the way the recognition code calls them:
// images and documents are 32-bit handles (0 = failure), text comes back only through the
// three handlers registered before a run, called from inside OCR / OCROnArea.
//
// Images are PixImage pages (loaded through the imaging layer: TIFF, and the other image
// kinds it reads). The engine under OCR is OcrEngine, taken from OcrEnginePool for the
// language last set, so an engine is made once per language and then reused.
//
// State (handles, handlers, language, output mode) is the caller's thread's: one thread
// drives these routines, as one run at a time does in the program. A failing routine
// leaves its reason in LastError(). Parallel recognition of many pages goes through
// OcrPageRunner instead; its event lists can be fed to the same handlers with
// Ocr::replay.

#include "platform/ocr/OcrEngine.h"

#include <QString>

#include <cstdint>

namespace PLOCR_DLL {

// Documents and images.
int32_t LoadImg(const QString& path);         // first page of the file; 0 on failure
int32_t LoadMultipleImg(const QString& path); // document of every page; 0 on failure
int32_t GetNbImages(int32_t document);        // page count (0 for a bad handle)
// Page image at a 0-based index, owned by the document (freed with it); 0 on failure.
int32_t GetImage(int32_t document, int32_t index);
void FreeImg(int32_t image); // a document's page is left to its document
void FreeMultipleImg(int32_t document);

// Facts of an image: dpi, pixels. False for a bad handle.
[[nodiscard]] bool GetImgRes(int32_t image, int16_t& xResolution, int16_t& yResolution);
[[nodiscard]] bool GetImgSize(int32_t image, int16_t& width, int16_t& height);
// The printed area: first and last dark pixel from each edge (specks of up to 3 x 3
// pixels ignored). Non-zero when found; 0 for a blank page or a bad handle.
int32_t GetImgPageMargins(int32_t image, int16_t& left, int16_t& top, int16_t& right, int16_t& bottom);

// Changes in place. Deskew straightens the text lines (up to about 7 degrees); the black
// borders are the dark areas connected to the page edge (a scanner's edges), made white
// with the page's size kept; rotate turns by degrees, positive anticlockwise.
[[nodiscard]] bool DeskewImg(int32_t image);
[[nodiscard]] bool EraseBlackBordersImg(int32_t image);
[[nodiscard]] bool RotateImg(int32_t image, int32_t angle);
// New image of that area (clipped to the image), with the image's resolution; 0 when the
// area misses the image.
int32_t ExtractImgArea(int32_t image, int32_t left, int32_t top, int32_t width, int32_t height);
// Writes the image as a one-page TIFF (G4 for 1 bit, LZW otherwise), replacing the file.
[[nodiscard]] bool SaveImg(const QString& path, int32_t image);

// Language for the following runs: 1 English, 2 French, 3 Dutch, 4 English UK, 5 custom
// (English data; path is then the custom dictionary file, otherwise the dictionaries'
// folder). False, with LastError() naming the missing data and its Debian package, when
// the language's data is not installed; runs then fail with that reason until a language
// that is installed is set.
[[nodiscard]] bool SetLanguage(int32_t language, const QString& path);
int32_t Language();
QString LanguagePath();
// 1 page (layout analysis: blocks, columns, lines), 0 zone (the image is one text block).
void SetOutputMode(int32_t mode);
int32_t OutputMode();

// Zone runs (output mode 0) after this call have their reading confirmed by a second
// reading (OcrEngine::confirmZone) when no character is below threshold; 0 (the start)
// switches it off.
void SetZoneConfirmation(int32_t threshold);
int32_t ZoneConfirmation();

// Zone runs after this call read only these characters ("": any, the start).
void SetZoneCharacters(const QString& characters);

// Recognises a page / an area image; the registered handlers are called meanwhile
// (progress while the engine reads, then the events in order, asking progress again after
// each line). False when the image handle is bad, the language is missing or the engine
// fails; a run stopped by the progress handler is no failure. The second argument is
// accepted for the callers' sake and unused.
[[nodiscard]] bool OCR(int32_t image, int32_t flag = 1);
[[nodiscard]] bool OCROnArea(int32_t image, int32_t flag = 1);

// Registration until the next call; an empty handler unregisters.
void OCRSetOutputHandler(Ocr::OutputHandler handler);
void OCRSetOutputCharHandler(Ocr::CharHandler handler);
void OCRSetProgressHandler(Ocr::ProgressHandler handler);

QString LastError();

// For callers holding pages in memory: a new image handle for a copy of page (0 for an
// empty page), and a copy of an image handle's page (empty for a bad handle).
int32_t AddImg(const PixImage& page);
PixImage Img(int32_t image);

// Frees every handle and unregisters the handlers (tests, shutdown).
void Reset();

} // namespace PLOCR_DLL
