#pragma once
// The second OCR engine choice (engine numbers 1, 2 and 3): page OCR of a TIFF into
// OCRText with the exports the output flags ask for, the conversion that holds the
// engine's document objects (made anew every 500 uses), and the zone reader of fields set
// to it. The engine is SecondOcrDocument (platform/ocr).

#include "platform/ocr/SecondOcrEngine.h"
#include "recognition/OCR_Code_ZonePipeline.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class ImageControl;
class ZDX_Class;

namespace OCR_Code {

// Output flag bits of OCR_OP_Pages.
enum : int32_t { KeepTextFlag = 1, ExportPdfFlag = 2, ExportRtfFlag = 8, ExportExcelFlag = 16 };

// The engine's document objects, one per version, and how often the conversion used them.
struct SecondEngineGlobals
{
    std::unique_ptr<SecondOcrDocument> OmniPage12Document;
    std::unique_ptr<SecondOcrDocument> OmniPage14Document;
    std::unique_ptr<SecondOcrDocument> OmniPage15Document;
    int32_t OmniPageUseCount = 0;
    SecondOcrDocument* documentOf(int32_t engine);
};
SecondEngineGlobals& SecondEngine();

// Recognises the TIFF page file with engine 1, 2 or 3 (its document object made by the
// caller) into OCRText; with flag bits 2, 8, 16 also exports PDF, RTF and Excel files named
// by OCRPageFile in the cache folder; bit 1 keeps the text file. Other engine numbers
// recognise nothing and give True. False for a file that is no TIFF and when the engine
// made no text (then the engine name + " OCR processing failed" and its error are shown).
[[nodiscard]] bool OCR_OP_Pages(const QString& pageFile, int32_t flags, int32_t engine, int32_t autoZoning,
                                bool verify);

} // namespace OCR_Code

namespace PDF_Code {
// Runs the second engine on the page file through OCR_OP_Pages, with document objects
// made anew every 500 uses; False after "Can't locate properly functioning ScanSoft " +
// engine name + " software! Disabling all functionality!" when the engine cannot start.
[[nodiscard]] bool TiffToTextUsingOmnipage(const QString& pageFile, const QString& secondFile, int32_t flags,
                                           int32_t engine, bool verify, bool silent, int32_t autoZoning);
} // namespace PDF_Code

namespace OCR_Code {
// The zone reader of fields set to the second engine: the zone prepared (small zones of
// engines 1 and 2 padded to 50 x 50 on white), saved to "~ocrzone.tif" and recognised by
// the conversion; the field's first ZDXRowsInZone lines on one line. "" when the
// conversion fails.
QString DoOCR_OP(ImageControl& work, ImageControl* scratch, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode,
                 const QString& pageFile, int32_t pageNumber, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, int32_t templateHR, int32_t templateVR, int32_t engine,
                 ImageControl* display, const PageAlignment* alignment = nullptr);
// The same on the current ZDX.
QString DoOCR_OP(ImageControl& work, ImageControl* scratch, int32_t fieldIndex, int32_t mode,
                 const QString& pageFile, int32_t pageNumber, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, int32_t templateHR, int32_t templateVR, int32_t engine,
                 ImageControl* display);

// The second engine's OCR window: pages startPage..endPage of file, cleaned as the window's
// boxes ask (negate, deskew, fine and rough despeckle; colour and grey pages are kept in
// colour, stored losslessly), written to workCopy, which the window then hands to the
// engine. False (logged as OmniPageOCR_Form / Cleanup_All) when a page could not be read or
// written; workCopy is then not made.
struct SecondEngineCleanup
{
    int32_t startPage = 1;
    int32_t endPage = 1;
    QList<int32_t> filePages; // what the window's page numbers count (FilePageOfWindowPage)
    bool deskew = false;
    bool despeckleFine = false;
    bool despeckleRough = false;
    bool negate = false;
};
[[nodiscard]] bool SecondEngineCleanupPages(const QString& file, const QString& workCopy,
                                            const SecondEngineCleanup& options);

// A zone smaller than 50 pixels either way put on a white canvas of at least 50 x 50
// (top left); larger zones are left as they are.
void PadImageToMinimumSize(ImageControl& image, int minimum = 50);
} // namespace OCR_Code
