#include "capture/PDF_Code_PdfToTiff.h"

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Image_Code_WorkFiles.h"
#include "capture/PDF_Code_Resolution.h"
#include "capture/ProgressReport.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageControl.h"
#include "platform/pdf/PdfPages.h"

#include <cmath>

namespace PDF_Code {
namespace {
const QString kModule = QStringLiteral("PDF_Code");
const QString kProcedure = QStringLiteral("ConvertPdfToTiff");

void unsupported(const QString& detail)
{
    Debug_Code::LogError(kModule, kProcedure, detail);
    Debug_Code::LoggedMsgBox(
        QStringLiteral("Unable to convert this PDF to TIF!\r\nThis PDF format is currently "
                       "unsupported.\r\n\r\nPlease try importing a TIF file instead."),
        MsgBoxStyle::Critical);
}

// The resolution a page is rendered at, and whether its scan was bilevel.
int32_t pageResolution(const PdfPages& pdf, int page, int32_t importResolution, bool* bilevel)
{
    PdfPages::PageImage image;
    const bool scanned = pdf.largestImage(page, &image);
    *bilevel = scanned && image.bilevel;
    if (importResolution > 0) return importResolution;
    if (scanned) return EstimateImageResolution(image.height, image.width);
    // A page without a scanned image: its size at 200 dpi.
    const QSizeF points = pdf.pageSize(page);
    return EstimateImageResolution(int32_t(std::lround(points.height() / 72.0 * 200)),
                                   int32_t(std::lround(points.width() / 72.0 * 200)));
}
} // namespace

bool ConvertPdfToTiff(const QString& pdfPath, const QString& tiffPath, int32_t importResolution,
                      ProgressReport* progress)
{
    PdfPages pdf;
    QString error;
    if (!pdf.open(pdfPath, &error)) {
        unsupported(error);
        return false;
    }
    // The window ends with the outcome on every way out.
    struct Outcome
    {
        ProgressReport* progress;
        bool ok = false;
        ~Outcome()
        {
            if (progress)
                progress->Complete(ok ? QStringLiteral("PDF Loaded") : QStringLiteral("PDF Load Failed"));
        }
    } outcome{progress};
    if (progress)
        progress->ShowDialog(QStringLiteral("Loading PDF"), true, QStringLiteral("Opening ") + pdfPath, false,
                             pdf.pageCount(), false, 0, false);
    Image_Code::WorkFile result(QStringLiteral("tif"));
    if (!result.ok()) return false;
    ImageControl control;
    control.setSaveFileName(result.path());
    int converted = 0;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        if (progress)
            progress->UpdateStatus(
                QStringLiteral("Converting page %1 of %2").arg(page + 1).arg(pdf.pageCount()), page);
        bool bilevel = false;
        int32_t dpi = pageResolution(pdf, page, importResolution, &bilevel);
        if (dpi <= 0) {
            const QString text = QStringLiteral(
                "Unable to determine the resolution of the imported image! Using 200 dpi for now.\r\n\r\n"
                "Please setup the Velmora PDF Import Resolution setting to match that of the device that\r\n"
                "created the images (i.e. your scanner or photocopier)");
            if (page > 0)
                Debug_Code::LogError(kModule, kProcedure,
                                     QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
            Debug_Code::LoggedMsgBox(text, MsgBoxStyle::Critical);
            dpi = 200;
        }
        PixImage image;
        if (!pdf.renderPage(page, dpi, bilevel, &image, &error)) {
            unsupported(error);
            return false;
        }
        control.assignImage(image);
        Image_Code::NormaliseResolution(control);
        control.setXResolution(dpi);
        control.setYResolution(dpi);
        if (control.bitsPerPixel() == 1) {
            control.setTiffCompression(ImageControl::kTiffBilevel);
            control.setSave8Bit(false);
        } else {
            control.setTiffCompression(ImageControl::kTiffJpeg);
            control.setSave8Bit(control.bitsPerPixel() == 8);
        }
        control.setAppendOnSave(page > 0);
        if (!Image_Code::AddCustomTIFF_Tag(control, false, Image_Code::kDateTimeTag, 2,
                                           Image_Code::DateTagText(QDateTime::currentDateTime())) ||
            !Image_Code::AddSoftwareTiffTag(control, true)) {
            Debug_Code::LogError(kModule, kProcedure, control.lastError());
            return false;
        }
        ++converted;
    }
    if (!Common_Functions::MoveFileOver(result.path(), tiffPath)) {
        Debug_Code::LogError(kModule, kProcedure, QStringLiteral("Cannot write %1").arg(tiffPath));
        return false;
    }
    Debug_Code::LogMessage(QStringLiteral("Pages converted: %1").arg(converted), Debug_Code::Info);
    outcome.ok = converted > 0;
    return converted > 0;
}
} // namespace PDF_Code
