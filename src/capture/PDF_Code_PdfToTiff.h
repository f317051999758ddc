#pragma once
// A PDF into a multi-page TIFF in the system's form: every page rendered at the import
// resolution, or at the resolution its scanned image was made at (guessed from the
// image's pixel size and the common paper sizes), 200 dpi when neither is known.
// Pages whose scan was bilevel, with nothing but black and white drawn on them, stay
// bilevel.
//
// The file is read in the decode helper, with the time and memory limits of
// PdfImport::importOptions(): a file past them is refused with a message naming the file
// and the limit, and moved into the errors folder when one is given. A page that cannot
// be rendered (one without an area, say) is logged and imported as a blank page.

#include <QString>

#include <cstdint>

class ProgressReport;

namespace PDF_Code {
// True when at least one page was converted. The TIFF is written only when every page
// was rendered; a failure leaves it as it was. The pages are rendered by several helpers
// side by side (Image_Code::ConversionWorkers). With a progress window it shows
// "Loading PDF" with a step per page ("Converting page n of m") and Cancel, keeps the
// window's events going while pages are rendered, and ends with "PDF Loaded" or "PDF Load
// Failed"; Cancel stops the helpers and leaves the TIFF as it was (logged, no message).
// The display name names the file in messages (empty: the path).
[[nodiscard]] bool ConvertPdfToTiff(const QString& pdfPath, const QString& tiffPath, int32_t importResolution,
                                    ProgressReport* progress = nullptr,
                                    const QString& errorsFolder = QString(),
                                    const QString& displayName = QString());
} // namespace PDF_Code
