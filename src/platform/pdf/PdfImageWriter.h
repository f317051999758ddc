#pragma once
// Writes the pages of a multi-page TIFF as an image-only PDF: one page per TIFF page,
// sized from the page's pixels and resolution, holding only that page's image.
//
// Bilevel pages stored as one CCITT G4 strip go into the PDF unchanged (the strip's
// bytes under /CCITTFaxDecode with /K -1); other bilevel pages are stored losslessly
// (Flate). Grey pages are stored with Flate, or as JPEG when asked; colour pages as JPEG.
//
// The PDF is written under a temporary name beside the target and renamed over it only
// when complete, so a failure leaves an existing target as it was and no partial file.

#include <QString>

namespace PdfImageWriter {
struct Options
{
    int jpegQuality = 75;    // 1-100, for colour (and grey as JPEG) pages
    bool greyAsJpeg = false; // grey pages as JPEG instead of Flate
    double defaultDpi = 200; // for pages without a usable resolution
    QString title;           // document information /Title, when not empty
};

// False with the reason in *error; a TIFF without pages is refused.
bool writeTiff(const QString& tiff, const QString& pdf, const Options& options = Options(),
               QString* error = nullptr);
} // namespace PdfImageWriter
