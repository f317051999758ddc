#pragma once
// A PDF into a multi-page TIFF in the system's form: every page rendered at the import
// resolution, or at the resolution its scanned image was made at (guessed from the
// image's pixel size and the common paper sizes), 200 dpi when neither is known.
// Pages whose scan was bilevel stay bilevel.

#include <QString>

#include <cstdint>

namespace PDF_Code {
// True when at least one page was converted. The TIFF is written only when every page
// was rendered; a failure leaves it as it was.
bool ConvertPdfToTiff(const QString& pdfPath, const QString& tiffPath, int32_t importResolution);
} // namespace PDF_Code
