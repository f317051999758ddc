#pragma once
// Small changes to finished PDF files: keywords, watermarks, a bookmark, password
// protection, adding one PDF before or after another, and removing the first page.
//
// Each change reads the whole file, makes the change and puts the complete new file in
// its place; when any step fails the file is left as it was, the failure is logged under
// "PDF_Code" and the procedure's name, and the result is False. A damaged file is refused,
// never rewritten.

#include <QString>

#include <cstdint>

class PdfEditor;

namespace PDF_Code {
// Sets the document information keywords.
[[nodiscard]] bool AddPDFKeywords(const QString& pdfPath, const QString& keywords);

// Draws the text three times on every page, in light grey: near the bottom (18 % of the
// page height up, 24 pt), across the middle turned by 45 degrees (34 %, 36 pt) and in the
// upper part (66 %, 24 pt). True only when all three were added and the file written.
[[nodiscard]] bool AddPDFWaterMarks(const QString& pdfPath, const QString& text);
// Adds one such line to an open document: y in percent of the page height from the
// bottom, size in points, rotation in degrees anticlockwise.
[[nodiscard]] bool AddPDFWaterMark(PdfEditor& pdf, const QString& text, int32_t y, int32_t size,
                                   int32_t rotation);

// Adds a top-level bookmark, first in the outline, pointing at a page counted from 1.
// Titles longer than 255 characters are cut.
[[nodiscard]] bool AddPDFBookmark(const QString& pdfPath, const QString& title, int32_t page);

// Protects the file with the current job's PDF user and owner passwords (AES-256):
// opening needs the user password (when there is one), and without the owner password
// nothing may be printed, changed, copied, annotated, filled in, extracted or assembled.
// Without an owner password in the job, a random one nobody knows is used.
[[nodiscard]] bool AddPDFEncryption(const QString& pdfPath);

// Adds the source's pages after the destination's (or, when prepending, before them).
// The result is built as "Velmoratmp_a2p.pdf" in the cache folder and replaces the
// destination only when complete and larger than it; otherwise "Append (Prepend) to PDF
// failed, the destination file has not been altered" is shown and logged, and the
// destination keeps its bytes.
[[nodiscard]] bool AppendToPDF(const QString& sourcePdf, const QString& destinationPdf, bool prepend);

// Removes the first page of a PDF of two or more pages (a one-page file is left as it
// is), through the work file "dfp_" + counter + ".tif" in the cache folder. A failed
// step shows "Discard First Page - Error " + step + " " + work file (+ " to " + the PDF
// when copying) and leaves the PDF as it was; a caller that runs unattended passes reason:
// no box is shown then, and the step's failure is in *reason. False when a step failed.
[[nodiscard]] bool DiscardFirstPdfPage(const QString& pdfPath, QString* reason = nullptr);
} // namespace PDF_Code
