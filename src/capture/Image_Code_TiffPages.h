#pragma once
// Operations on multi-page TIFF files shared by capture, the main window, profiling,
// page editing and routing. Each works through the caller's image control and traps its
// own errors: failures are logged with module "Image_Code" and the procedure's name, and
// the result turns False.
//
// Moving pages between files (re-ordering, appending and prepending files, writing a
// page range, removing deleted pages) copies each page's compressed data as it is; only
// the procedures that change pages (compaction, rotation) decode and encode them again.

#include <QString>

#include <cstdint>

class ImageControl;

namespace Image_Code {
// TIFF compression for the page in the control, before a save: bilevel (or no) pages
// get the bilevel code; otherwise uncompressed colour gives code 0, else LZW with
// lossless, else code 5 for a page that gets a text layer from an OCR engine, else 6.
void SetTiffSaveCompression(ImageControl& control, bool uncompressedColour, bool lossless,
                            bool createText = false, int32_t ocrEngine = 0);
// SetTiffSaveCompression with the current job's uncompressed-colour and lossless settings.
void SetTiffSaveCompressionForJob(ImageControl& control);
// The compression by the page's depth that single-page saves and image conversion use,
// from the current job's settings: 24 bits as above (uncompressed colour gives code 0),
// 8 bits LZW with lossless else 6 (8-bit save on), 1 bit the bilevel code. Other depths
// keep the control's setting.
void SetTiffSaveCompressionByDepth(ImageControl& control);

// Saves page n of source as destination in the destination's format (fileType 0: by
// its extension; 1 TIFF, 2 JPEG, 4 BMP, 5 GIF, 6 PNG).
[[nodiscard]] bool SavePage(ImageControl& control, const QString& source, int32_t page,
                            const QString& destination, int32_t fileType = 0);
// Writes pages first..last of source as destination (replacing it).
[[nodiscard]] bool SavePages(ImageControl& control, const QString& source, int32_t first, int32_t last,
                             const QString& destination);
// Adds the pages of source after those of destination; a missing or empty destination
// becomes a copy of source.
[[nodiscard]] bool AppendTiffToTiff(const QString& destination, const QString& source, ImageControl& control,
                                    bool uncompressedColour, bool lossless);
// Appends (or prepends) the pages of source to destination. The destination changes
// only when the whole combined file was written; otherwise the failure is shown.
[[nodiscard]] bool AppendToTIF(const QString& source, const QString& destination, bool prepend,
                               ImageControl& control);
// Writes file anew without anything but its pages.
[[nodiscard]] bool RemoveDeletedPages(ImageControl& control, const QString& file);
// Re-orders pages first..last (last -1: the last page) of source by the page order type
// (0 normal, 1 reverse, 2 booklet, 3 first page last) into destination; destination is
// touched only when every page was written.
[[nodiscard]] bool ReOrderPages(ImageControl& control, const QString& source, const QString& destination,
                                int32_t pageOrder, int32_t first = 1, int32_t last = -1);

// Turns pages 1..pageCount (0 or less: all) of source by degrees (anticlockwise), each saved
// with the compression rule above (lossless off); later pages are copied as they are.
// destination (empty: source) is replaced only when every page was written.
[[nodiscard]] bool RotateWholeDocument(ImageControl& control, const QString& source, bool uncompressedColour,
                                       const QString& destination, int32_t pageCount, double degrees);

// True when the page in the control has one bit per pixel.
[[nodiscard]] bool IsBitonalImage(const ImageControl& control);

// Resolution checks of the page in the control: a unit outside 1 to 3 becomes inches, a
// resolution of 0 becomes 200. They always succeed (true); a caller may pass the result over.
bool ForceResolutionToInches(ImageControl& control);
bool FixInvalidHorizontalDensity(ImageControl& control);
bool NormaliseResolution(ImageControl& control);
// Resamples the page to the resolution x by y keeping its physical size (a side whose
// resolution already matches keeps its pixels), then sets both resolutions. The marks of
// the page's annotation tag are scaled with the pixels, so that each keeps covering what it
// covered. False with the reason; the page is then as it was.
[[nodiscard]] bool ResampleToResolution(ImageControl& control, double x, double y, QString* error = nullptr);
// Brings the page to the current job's output density (OutputDensityH and OutputDensityV,
// nothing when either is 0 or the page already has it).
void ApplyOutputDensity(ImageControl& control);
} // namespace Image_Code

namespace OCR_Code {
// Writes every page of source again into destination with the current job's compression.
[[nodiscard]] bool CompactFile(ImageControl& control, const QString& source, const QString& destination);
} // namespace OCR_Code
