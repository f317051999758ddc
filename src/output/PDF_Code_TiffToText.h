#pragma once
// A profiled TIFF into a PDF: one page image per TIFF page and, for a text-searchable PDF,
// the words the OCR engine read on each page as invisible text at their places; then the
// finishing touches of the job (keywords, bookmark, protection).
//
// The pages are read by the OCR engines on worker threads, in parallel, while the window
// keeps running (its progress window shows the pages read and its Cancel stops the run);
// the pages go into the PDF in page order. The PDF is written beside its target and put in
// place only when complete: a failure or a cancelled run leaves no partial file, and the
// TIFF is never touched.
//
// Both OCR engine choices of a job, the internal engine (0) and the OmniPage versions (1,
// 2, 3), are served by the same engine; every conversion writes a PDF.

#include "platform/pdf/PdfImageWriter.h"
#include "recognition/OCRGlobals.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class JobSettings_Class;

namespace PDF_Code {

// Conversion flags.
enum : int32_t {
    TextOutputFlag = 1,
    SearchablePdfFlag = 2,
    ImageOnlyPdfFlag = 4,
    RtfOutputFlag = 8,
    XlsOutputFlag = 16,
};

// The caption of the progress window while a PDF is made; its Cancel stops the OCR.
extern const QString kPdfConversionCaption; // "PDF Conversion In Progress ... Please Wait"

// The title of the message that names the pages left without text.
extern const QString kPdfConversionTitle; // "PDF Conversion"

// Pages the OCR engine failed to read go into the PDF as images only; the operator is told
// which pages of which PDF (by its file name, the name it is delivered under) have no text:
// shown, or logged at ERROR while an unattended run is held. The message, and the report.
QString PagesWithoutTextMessage(const QString& pdfPath, const QList<int32_t>& pages);
void ReportPagesWithoutText(const QString& pdfPath, const QList<int32_t>& pages);

// How the conversion shows its progress: the window layer installs the page-progress
// window; without it nothing is shown.
struct ConversionProgress
{
    std::function<void(int32_t pageCount, const QString& caption)> show;
    std::function<void(int32_t page)> page;
    std::function<void()> close;
};
void SetConversionProgress(ConversionProgress progress);

// The words of one page's OCR word table for the text layer: every entry with text up to
// the last line or block end, each whole, by its own box (pixels of the page), numbered by
// the line it ends or belongs to.
QList<PdfImageWriter::TextWord> PdfWordsOfTable(const OCRWordTableRecord& table);

// Whether a page read with these counts loses its text under the job's questionable-page
// rule (DiscardQuestionablePages, QuestionablePagePercentage); verify is the corrections
// setting of the run.
[[nodiscard]] bool DiscardsPageText(bool discardQuestionablePages, int32_t questionablePercentage,
                                    int32_t charCount, int32_t rejectCount, bool verify);

// Converts tiffPath into a PDF named pdfPath with the extension "pdf": with flag 2 a
// text-searchable PDF, with 4 an image-only one (other flags: image only). The current
// job's OCR and PDF settings apply. False when the conversion failed, was cancelled
// (StopPolling is then set) or a finishing step failed.
[[nodiscard]] bool TiffToText(const QString& tiffPath, const QString& pdfPath, int32_t flags,
                              int32_t ocrEngine, bool usePdfA, bool correctOcrText, bool omniPageSilent,
                              bool zoneOption);
// TiffToText with flags 2 when textSearchable, else 4.
[[nodiscard]] bool ConvertTiffToPdf(const QString& tiffPath, const QString& pdfPath, bool textSearchable,
                                    int32_t ocrEngine, bool usePdfA, bool correctOcrText, bool omniPageSilent,
                                    bool zoneOption);

// An image-only PDF of the TIFF's pages as the operator sees them (a black-out burnt in),
// without the job's finishing steps. False with *error; no partial file is left.
[[nodiscard]] bool WriteImagePdf(const QString& tiffPath, const QString& pdfPath,
                                 const PdfImageWriter::Options& options = PdfImageWriter::Options(),
                                 QString* error = nullptr);

// Workers for the OCR of a conversion (0: every core); for measuring.
void SetConversionWorkers(int workers);
} // namespace PDF_Code

namespace Profile_Code {
// The conversion flags of a job's ProfileFileType: "PDF" 2 with UseTextSearchablePDF,
// else 4; "RTF" 8; "TXT" 1; "XLS" 16; others 0.
int32_t OutputFormatFlags(JobSettings_Class& job);
} // namespace Profile_Code
