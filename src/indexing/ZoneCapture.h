#pragma once
// The image of one zone of a page written to its own file (the zone images of a submitted
// document): the page loaded into an off-screen image, cropped to the zone and saved as
// BMP, GIF, JPEG, TIFF, PNG, or as a TIFF converted to PDF. The zone leaves as it is seen:
// the page's black-outs burnt into its pixels; a TIFF carries the page's marks in its
// annotation tag, moved onto the zone.

#include <QString>

#include <cstdint>

class ImageControl;

namespace ZoneCapture {

// CaptureZone: page (1-based) of sourceFile cropped to left, top, right, bottom (texts of
// whole pixel numbers) and written to imageFile (an existing file is replaced) in format
// "BMP", "GIF", "JPG", "TIF", "PNG" or "PDF". False, with the reason in *error, when the
// page cannot be loaded, the zone is not on it, the format is unknown or the file cannot
// be written; imageFile is then not left behind.
[[nodiscard]] bool CaptureZone(ImageControl& work, const QString& sourceFile, const QString& imageFile,
                               int32_t pageNumber, const QString& left, const QString& top,
                               const QString& right, const QString& bottom, const QString& outputFormat,
                               QString* error);

} // namespace ZoneCapture
