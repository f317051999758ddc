/*
 * Renders the pages of a PDF into a temporary work TIFF and moves that over the target once the
 * document has gone through. Control runs in stages: open the file, build a request with a
 * resolution per page, let the render call hand finished pages to a callback that saves them, then
 * sort out the outcome. The callback shares its counters, error text and save flag with the code
 * after the render call, and the order of the tests there decides which report a failure gets. A
 * file past the reading limits also goes to the errors folder.
 */
#include "capture/PDF_Code_PdfToTiff.h"

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffConversion.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Image_Code_WorkFiles.h"
#include "capture/PDF_Code_Resolution.h"
#include "capture/ProgressReport.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/pdf/PdfImport.h"
#include "platform/system/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace PDF_Code {
namespace {
const QString kPDFCodePdfToTiffModule = QStringLiteral("PDF_Code");
const QString kPdfToTiffProcedure = QStringLiteral("ConvertPdfToTiff");

// The detail goes to the log; the message box shows a fixed text whatever the cause.
void unsupported(const QString& detail)
{
    Debug_Code::LogError(kPDFCodePdfToTiffModule, kPdfToTiffProcedure, detail);
    Debug_Code::LoggedMsgBox(
        QStringLiteral("Unable to convert this PDF to TIF!\r\nThis PDF format is currently "
                       "unsupported.\r\n\r\nPlease try importing a TIF file instead."),
        MsgBoxStyle::Critical);
}

// Moves a file the helper could not read within its limits into the errors folder; a file
// of that name already there is kept (the new one gets a numbered name).
void moveToErrors(const QString& file, const QString& shownName, const QString& folder)
{
    // An empty folder means the file stays where it is.
    if (folder.isEmpty()) return;
    Debug_Code::LogMessage(QStringLiteral("Moving PDF '%1' to '%2'").arg(shownName, folder),
                           Debug_Code::Warning);
    const QFileInfo info(file);
    QString target = FileSystem::BuildPath(folder, info.fileName());
    // The number goes before the last suffix: with a.b.pdf taken, a.b (1).pdf is tried, then a.b
    // (2).pdf, until a name is free.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = FileSystem::BuildPath(
            folder, QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    // mkpath also succeeds when the folder exists. A failed move is logged and goes no further,
    // since the conversion has failed already.
    if (!QDir().mkpath(folder) || !Common_Functions::MoveFileOver(file, target))
        Debug_Code::LogError(kPDFCodePdfToTiffModule, kPdfToTiffProcedure, QStringLiteral("Cannot move %1 to %2").arg(file, folder));
}

void refusedPastLimits(const QString& reason, const QString& file, const QString& shownName,
                       const QString& errorsFolder)
{
    Debug_Code::LogError(kPDFCodePdfToTiffModule, kPdfToTiffProcedure, reason);
    QString prompt = QStringLiteral("Unable to convert this PDF to TIF!\r\n") + reason;
    // Follows the same test as moveToErrors, so a move is announced just when one will be tried.
    if (!errorsFolder.isEmpty())
        prompt += QStringLiteral("\r\n\r\nMoving file: %1 to Errors folder: %2").arg(shownName, errorsFolder);
    Debug_Code::LoggedMsgBox(prompt, MsgBoxStyle::Critical);
    moveToErrors(file, shownName, errorsFolder);
}

[[nodiscard]] bool hasArea(const QSizeF& points)
{
    // Sizes are in points, 1/72 inch. Zero and negative sides fail too, as does a sliver of 0.5 by
    // 800.
    return points.width() >= 1 && points.height() >= 1;
}

// The resolution a page is rendered at, and whether its scan was bilevel.
int32_t pageResolution(const PdfImport::PageInfo& info, int32_t importResolution, bool* bilevel)
{
    *bilevel = info.scanned && info.image.bilevel;
    // A resolution set by the caller wins over the guess; the bilevel flag is filled in either
    // way.
    if (importResolution > 0) return importResolution;
    // The guess is 0 when no paper matches, which the caller has to handle. A page without a scan
    // goes through the same table: Letter, 612 by 792 points, becomes 2200 pixels high and 1700
    // wide and gives 200.
    if (info.scanned) return EstimateImageResolution(info.image.height, info.image.width);
    // A page without a scanned image: its size at 200 dpi.
    return EstimateImageResolution(int32_t(std::lround(info.points.height() / 72.0 * 200)),
                                   int32_t(std::lround(info.points.width() / 72.0 * 200)));
}

// The blank page put in for a page that cannot be rendered: the size of the nearest page
// that has one (before it, else after it), else A4, at the page's resolution.
PixImage blankPage(const PdfImport::Document& pdf, int page, double dpi)
{
    QSizeF points(595.28, 841.89);
    // The search widens on both sides at once: for index 3 it looks at 2, 4, 1, 5, 0, 6. A
    // document of one page skips the loop and keeps the default size.
    for (int distance = 1; distance < pdf.pageCount(); ++distance) {
        if (page - distance >= 0 && hasArea(pdf.page(page - distance).points)) {
            points = pdf.page(page - distance).points;
            break;
        }
        if (page + distance < pdf.pageCount() && hasArea(pdf.page(page + distance).points)) {
            points = pdf.page(page + distance).points;
            break;
        }
    }
    // Points to pixels: the default size at 200 dpi gives 1654 by 2339.
    const int w = int(std::lround(points.width() / 72.0 * dpi)),
              h = int(std::lround(points.height() / 72.0 * dpi));
    // The product is taken in 64 bits because two int sides could overflow. The null image tells
    // the render callback to give up.
    if (w < 1 || h < 1 || qint64(w) * h > qint64(TiffLimits::kMaxPagePixels)) return PixImage();
    PixImage blank = PixImage::blank(w, h, 1, Qt::white);
    blank.setResolution(dpi, dpi);
    blank.setResolutionUnit(2);
    return blank;
}
} // namespace

bool ConvertPdfToTiff(const QString& pdfPath, const QString& tiffPath, int32_t importResolution,
                      ProgressReport* progress, const QString& errorsFolder, const QString& displayName)
{
    const QString shownName = displayName.isEmpty() ? pdfPath : displayName;
    PdfImport::Document pdf(PdfImport::importOptions());
    QString error;
    if (!pdf.open(pdfPath, &error)) {
        // The limit decides the fate of the file: past it the file may be moved, otherwise it
        // stays. The progress window has not been opened yet, so it is left alone on this way out.
        if (pdf.limitPassed())
            refusedPastLimits(error, pdfPath, shownName, errorsFolder);
        else
            unsupported(error);
        return false;
    }
    // The window ends with the outcome on every way out.
    struct Outcome
    {
        ProgressReport* progress;
        // Starts as false so that an early return reports a failure without further code; it is
        // set just before the last return.
        bool ok = false;
        // Runs when the function's locals are destroyed, so progress, if given, must outlive the
        // call.
        ~Outcome()
        {
            if (progress)
                progress->Complete(ok ? QStringLiteral("PDF Loaded") : QStringLiteral("PDF Load Failed"));
        }
    } outcome{progress};
    const int pages = pdf.pageCount();
    if (progress)
        progress->ShowDialog(QStringLiteral("Loading PDF"), true, QStringLiteral("Opening ") + pdfPath, true,
                             pages, false, 0, false);
    // Holds one request per page in page order, so the index given to the callback serves both as
    // request index and as page number.
    QList<PdfImport::RenderRequest> requests;
    for (int page = 0; page < pages; ++page) {
        PdfImport::RenderRequest request;
        request.page = page;
        const PdfImport::PageInfo& info = pdf.page(page);
        // Also fills in bilevelScan, which goes to the renderer with the request.
        int32_t dpi = pageResolution(info, importResolution, &request.bilevelScan);
        // Takes over the resolution of the page before: after a page at 300 dpi, one without an
        // area is made at 300 as well. On the first page it is 200.
        if (dpi <= 0 && !hasArea(info.points)) {
            // A page without an area becomes a blank page; there is nothing to guess from.
            dpi = requests.isEmpty() ? 200 : int32_t(requests.last().dpi);
        } else if (dpi <= 0) {
            const QString text = QStringLiteral(
                "Unable to determine the resolution of the imported image! Using 200 dpi for now.\r\n\r\n"
                "Please setup the Velmora PDF Import Resolution setting to match that of the device that\r\n"
                "created the images (i.e. your scanner or photocopier)");
            // The text is copied first because replace changes a string in place, and the message
            // box below still needs the line breaks.
            if (page > 0)
                Debug_Code::LogError(kPDFCodePdfToTiffModule, kPdfToTiffProcedure,
                                     QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
            Debug_Code::LoggedMsgBox(text, MsgBoxStyle::Critical);
            dpi = 200;
        }
        request.dpi = dpi;
        requests.append(request);
    }
    Image_Code::WorkFile result(QStringLiteral("tif"));
    if (!result.ok()) return false;
    ImageControl control;
    control.setSaveFileName(result.path());
    int converted = 0, rendered = 0;
    // Tells a failed save, already logged in the callback, from a page that could not be rendered.
    bool saveFailed = false;
    const bool complete = pdf.render(
        requests,
        [&](int index, const PixImage& page, const QString& problem) {
            // A page rendered at a lower resolution than asked (a poster past the size
            // limits) keeps its size on paper at that resolution.
            const int32_t dpi =
                page.isNull() ? int32_t(requests[index].dpi) : int32_t(std::lround(page.xResolution()));
            if (progress) {
                // The text counts from 1, the progress step from 0: during the first page no step
                // is done yet.
                progress->UpdateStatus(QStringLiteral("Converting page %1 of %2").arg(index + 1).arg(pages),
                                       index);
                if (progress->UserCancelled()) return false;
            }
            PixImage image = page;
            if (image.isNull()) {
                Debug_Code::LogMessage(QStringLiteral("Page %1 of %2 cannot be rendered (%3); it is imported "
                                                      "as a blank page")
                                           .arg(index + 1)
                                           .arg(shownName, problem),
                                       Debug_Code::Warning);
                // For a null page, dpi is the requested resolution, so the blank gets the size the
                // page would have been scaled to.
                image = blankPage(pdf, index, dpi);
                // Without even a blank the page would be missing and later pages would move up, so
                // the conversion stops instead.
                if (image.isNull()) {
                    error = problem;
                    return false;
                }
            } else {
                // A page that came with a problem text but has an image still counts as rendered.
                ++rendered;
                if (!problem.isEmpty())
                    Debug_Code::LogMessage(QStringLiteral("%1: %2").arg(shownName, problem),
                                           Debug_Code::SevereWarning);
            }
            control.assignImage(image);
            Image_Code::NormaliseResolution(control);
            // Set after NormaliseResolution so that the page's own resolution has the last word
            // over whatever that step left.
            control.setXResolution(dpi);
            control.setYResolution(dpi);
            // The pixels that arrived decide the compression, not the bilevel flag of the request.
            // One-bit pages need their own branch because JPEG cannot store them.
            if (control.bitsPerPixel() == 1) {
                control.setTiffCompression(ImageControl::kTiffBilevel);
                control.setSave8Bit(false);
            } else {
                control.setTiffCompression(ImageControl::kTiffJpeg);
                control.setSave8Bit(control.bitsPerPixel() == 8);
            }
            // The first page starts the file and later ones are appended, so the callback relies
            // on pages arriving in ascending order although several workers render them.
            control.setAppendOnSave(index > 0);
            // The software tag is not tried once the date tag has failed; either failure ends the
            // conversion.
            if (!Image_Code::AddCustomTIFF_Tag(control, false, Image_Code::kDateTimeTag, 2,
                                               Image_Code::DateTagText(QDateTime::currentDateTime())) ||
                !Image_Code::AddSoftwareTiffTag(control, true)) {
                Debug_Code::LogError(kPDFCodePdfToTiffModule, kPdfToTiffProcedure, control.lastError());
                saveFailed = true;
                return false;
            }
            ++converted;
            return true;
        },
        &error, Image_Code::ConversionWorkers(),
        // While a page is awaited the window goes on (it repaints, Cancel can be pressed).
        progress ? PdfImport::Document::WaitHandler([progress] {
            // Events are handled before the question, so a Cancel pressed during the wait counts
            // at once. Other handlers may run here while the conversion is still under way.
            QCoreApplication::processEvents();
            return !progress->UserCancelled();
        })
                 : PdfImport::Document::WaitHandler());
    // Comes first because a failed save also stops the render; further down it would be reported
    // as an unsupported PDF.
    if (saveFailed) return false;
    // Tested before complete so that a cancel brings up no error box. A Cancel after the last page
    // still counts, and the finished work file is dropped.
    if (progress && progress->UserCancelled()) {
        // Nothing was written where the pages go: they were in the work file, now gone.
        Debug_Code::LogError(kPDFCodePdfToTiffModule, kPdfToTiffProcedure, QStringLiteral("Conversion of %1 cancelled").arg(shownName));
        return false;
    }
    if (!complete) {
        // Asked again because a limit can also be passed while rendering, long after the file
        // opened.
        if (pdf.limitPassed())
            refusedPastLimits(error, pdfPath, shownName, errorsFolder);
        else
            unsupported(error);
        return false;
    }
    // Keeps a TIFF of nothing but blank pages from replacing the target: three failed pages give
    // converted 3 but rendered 0.
    if (rendered == 0) {
        unsupported(QStringLiteral("No page of %1 can be rendered").arg(pdfPath));
        return false;
    }
    // The first step that touches the target; the returns above leave it as it was.
    if (!Common_Functions::MoveFileOver(result.path(), tiffPath)) {
        Debug_Code::LogError(kPDFCodePdfToTiffModule, kPdfToTiffProcedure, QStringLiteral("Cannot write %1").arg(tiffPath));
        return false;
    }
    Debug_Code::LogMessage(QStringLiteral("Pages converted: %1").arg(converted), Debug_Code::Info);
    // Must precede the return, as the destructor of outcome reads it to choose the closing text.
    outcome.ok = converted > 0;
    return converted > 0;
}
} // namespace PDF_Code
