/*
 * Saves, splits, joins, reorders, turns and rescales pages of image files. Work that needs a
 * page's pixels goes through an ImageControl lent by the caller: load a page, choose the
 * compression for its depth, save it. Work on stored pages is handed to TiffFile instead. The
 * control keeps its settings between calls, so the functions that save put the caller's append
 * setting back afterwards. RotateWholeDocument and CompactFile collect their pages in a work file
 * and move it over the destination at the end, which leaves the destination alone if a page fails.
 */
#include "capture/Image_Code_TiffPages.h"

#include "capture/Image_Code_Failure.h"
#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_WorkFiles.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileOps.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace Image_Code {
namespace {
struct JobCompression
{
    bool uncompressedColour = false;
    bool lossless = false;
};

// Read afresh at each call. Without a loaded job both settings stay false, which means JPEG for
// colour pages.
JobCompression jobCompression()
{
    JobCompression c;
    if (JobSettings_Class* job = CurrentJobIfLoaded()) {
        c.uncompressedColour = job->UseUncompressedColourTIFS();
        c.lossless = job->UseLosslessCompression();
    }
    return c;
}

[[nodiscard]] bool isTiff(const QString& path)
{
    return ImageFiles::kindOf(path) == ImageFiles::Kind::Tiff;
}
} // namespace

// The depth of the loaded image decides first, so a page has to be loaded before the call; without
// an image the bilevel setting is used. For deeper pages uncompressed wins over lossless, and
// lossless over the choice for text. A 24-bit page with neither setting gets Deflate if createText
// is on and ocrEngine is not 0, otherwise JPEG.
void SetTiffSaveCompression(ImageControl& control, bool uncompressedColour, bool lossless, bool createText,
                            int32_t ocrEngine)
{
    const int bits = control.hasImage() ? control.bitsPerPixel() : 0;
    if (bits == 1 || bits == 0) {
        control.setSave8Bit(false);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        return;
    }
    if (uncompressedColour) {
        control.setSave8Bit(false);
        control.setTiffCompression(ImageControl::kTiffUncompressed);
        return;
    }
    control.setSave8Bit(bits == 8 && createText);
    if (lossless)
        control.setTiffCompression(ImageControl::kTiffLzw);
    else if (ocrEngine != 0 && createText)
        control.setTiffCompression(ImageControl::kTiffDeflate);
    else
        control.setTiffCompression(ImageControl::kTiffJpeg);
}

void SetTiffSaveCompressionForJob(ImageControl& control)
{
    const JobCompression job = jobCompression();
    SetTiffSaveCompression(control, job.uncompressedColour, job.lossless);
}

// Differs from SetTiffSaveCompression for 8-bit pages: they are saved as 8-bit whether or not text
// is wanted, and uncompressedColour does not apply, so they get LZW or JPEG. A depth other than 0,
// 1, 8 or 24 leaves the control's settings as they were.
void SetTiffSaveCompressionByDepth(ImageControl& control)
{
    const JobCompression job = jobCompression();
    const int bits = control.hasImage() ? control.bitsPerPixel() : 0;
    switch (bits) {
    case 24:
        // Uncompressed colour means what it means everywhere else: no compression.
        control.setSave8Bit(false);
        control.setTiffCompression(job.uncompressedColour ? ImageControl::kTiffUncompressed
                                   : job.lossless         ? ImageControl::kTiffLzw
                                                          : ImageControl::kTiffJpeg);
        break;
    case 8:
        control.setSave8Bit(true);
        control.setTiffCompression(job.lossless ? ImageControl::kTiffLzw : ImageControl::kTiffJpeg);
        break;
    case 1:
    case 0:
        control.setSave8Bit(false);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        break;
    default:
        break;
    }
}

bool SavePage(ImageControl& control, const QString& source, int32_t page, const QString& destination,
              int32_t fileType)
{
    const QString procedure = QStringLiteral("SavePage");
    if (!control.load(source, page)) return failed(procedure, control.lastError());
    SetTiffSaveCompressionByDepth(control);
    const bool lossless = jobCompression().lossless;
    switch (ImageFileTypeOf(fileType, destination)) {
    case TifFile:
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        break;
    case JpgFile:
        control.setSaveFileType(ImageControl::SaveFileType::Jpeg);
        if (lossless) control.setJpegFactors(1, 1, 0);
        break;
    case BmpFile:
        control.setSaveFileType(ImageControl::SaveFileType::Bmp);
        break;
    case GifFile:
        control.setSaveFileType(ImageControl::SaveFileType::Gif);
        break;
    case PngFile:
        control.setSaveFileType(ImageControl::SaveFileType::Png);
        break;
    case PdfFile:
    case ByFileName:
    case UnknownFile:
        // Searchable PDF pages are written by the PDF output, which is not part of the
        // page procedures.
        return failed(procedure, QStringLiteral("%1 cannot be written as a page file").arg(destination));
    }
    // A page file of another type cannot keep annotations: its black-outs go in burnt.
    QString why;
    // Burning changes the page in the control, not the source file. If it fails nothing is
    // written, so no page goes out with its black-outs missing.
    if (control.saveFileType() != ImageControl::SaveFileType::Tiff &&
        !AnnotationBurn::burnPageTag(control, &why, AnnotationBurn::OutgoingMarks::BlackOuts))
        return failed(procedure, QStringLiteral("Page %1 of %2: %3").arg(page).arg(source, why));
    // Append is switched off so that the destination gets this page alone, and the caller's
    // setting is put back after the save. File type and JPEG factors are set to fixed values
    // instead, whatever they were before.
    const bool append = control.appendOnSave();
    control.setAppendOnSave(false);
    control.setSaveFileName(destination);
    const bool saved = control.save();
    control.setAppendOnSave(append);
    control.setJpegFactors(24, 30, 2);
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    return saved || failed(procedure, control.lastError());
}

// A TIFF source is split by TiffFile without the control. Any other image counts as one page, so
// it is accepted for the range 1 to 1 and goes through SavePage, which decodes it. Success also
// requires that the destination exists afterwards.
bool SavePages(ImageControl& control, const QString& source, int32_t first, int32_t last,
               const QString& destination)
{
    const QString procedure = QStringLiteral("SavePages");
    QString error;
    if (isTiff(source)) {
        if (!TiffFile::splitPages(source, first, last, destination, false, &error))
            return failed(procedure, error);
        return QFileInfo::exists(destination);
    }
    // A single-page image: its page is saved as the destination.
    if (first != 1 || last != 1) return failed(procedure, QStringLiteral("%1 has only one page").arg(source));
    return SavePage(control, source, 1, destination) && QFileInfo::exists(destination);
}

bool AppendTiffToTiff(const QString& destination, const QString& source, ImageControl& control,
                      bool uncompressedColour, bool lossless)
{
    Q_UNUSED(control);
    Q_UNUSED(uncompressedColour);
    Q_UNUSED(lossless);
    const QString procedure = QStringLiteral("AppendTiffToTiff");
    QString error;
    // Only a missing or empty destination becomes a copy; one that cannot be read is an
    // error, not something to overwrite.
    if (!QFileInfo::exists(destination) || QFileInfo(destination).size() == 0) {
        const int code = FileOps::copyOver(source, destination);
        return code == 0 ||
               failed(procedure, QStringLiteral("Cannot copy %1 to %2").arg(source, destination));
    }
    // The destination is both the first input and the output, so its present pages stay in front.
    if (!TiffFile::combine({destination, source}, destination, &error)) return failed(procedure, error);
    return true;
}

// Unlike AppendTiffToTiff, this needs a destination that already is a TIFF with at least one page;
// a missing or empty one is an error. prepend merely swaps the order of the two inputs.
bool AppendToTIF(const QString& source, const QString& destination, bool prepend, ImageControl& control)
{
    Q_UNUSED(control);
    const QString procedure = QStringLiteral("AppendToTIF");
    const int before = TiffFile::pageCount(destination);
    QString error;
    bool ok = before > 0 && QFileInfo::exists(source);
    if (ok) {
        ok = TiffFile::combine(prepend ? QStringList{source, destination} : QStringList{destination, source},
                               destination, &error);
        if (!ok) Debug_Code::LogError(kModule, procedure, error);
    } else {
        Debug_Code::LogError(kModule, procedure,
                             before > 0 ? QStringLiteral("File not found: %1").arg(source)
                                        : QStringLiteral("Cannot read %1 as a TIFF file").arg(destination));
    }
    if (ok) return true;
    // The cause has been logged above, and the user gets this one message for all failures. Its
    // wording relies on combine leaving the destination as it was when it fails.
    Debug_Code::LoggedErrorMsgBox(
        (prepend ? QStringLiteral("Prepend") : QStringLiteral("Append")) +
        QStringLiteral(" to TIF failed, the destination file has not been altered"));
    return false;
}

bool RemoveDeletedPages(ImageControl& control, const QString& file)
{
    Q_UNUSED(control);
    QString error;
    // The file is both source and target, so it is replaced by its compacted form.
    if (!ImageControl::compact(file, file, &error))
        return failed(QStringLiteral("RemoveDeletedPages"), error);
    return true;
}

bool ReOrderPages(ImageControl& control, const QString& source, const QString& destination, int32_t pageOrder,
                  int32_t first, int32_t last)
{
    Q_UNUSED(control);
    const QString procedure = QStringLiteral("ReOrderPages");
    QString error;
    const int pages = TiffFile::pageCount(source, &error);
    if (pages < 1) return failed(procedure, error);
    // A first page below 1 becomes 1, and a last page of -1 or beyond the end becomes the final
    // page. A range that is still empty is refused, such as pages 8 to 5 in a file of 5 pages.
    first = std::max<int32_t>(1, first);
    if (last == -1 || last > pages) last = pages;
    if (last < first) return failed(procedure, QStringLiteral("No pages from %1 to %2").arg(first).arg(last));
    const QList<int32_t> order = ProducePageOrder(pageOrder, last - first + 1);
    // The loop below indexes order by position in the range, so a list of another length must not
    // get that far.
    if (order.size() != last - first + 1)
        return failed(
            procedure,
            QStringLiteral("No page order of type %1 for %2 pages").arg(pageOrder).arg(last - first + 1));
    // Pages outside the range keep their place. For 6 pages, first 3, last 5 and an order of 2, 3,
    // 1, page 3 becomes 2 + 3 - 1 = 4, and the whole list is 1, 2, 4, 5, 3, 6.
    QList<int> all;
    for (int i = 1; i <= pages; ++i)
        all.append(i >= first && i <= last ? order[i - first] + first - 1 : i);
    if (!TiffFile::writePages(source, all, destination, &error)) return failed(procedure, error);
    return true;
}

// Turns the first pageCount pages, or all of them if it is 0 or less. Turned pages are decoded and
// saved one by one into a work file; the remaining ones are then joined on by TiffFile without
// going through the control.
bool RotateWholeDocument(ImageControl& control, const QString& source, bool uncompressedColour,
                         const QString& destination, int32_t pageCount, double degrees)
{
    const QString procedure = QStringLiteral("RotateWholeDocument");
    QString error;
    const int pages = ImageControl::pageCount(source, &error);
    if (pages < 1) return failed(procedure, error);
    const int turned = pageCount <= 0 ? pages : std::min<int>(pageCount, pages);
    WorkFile document(QStringLiteral("tif"));
    if (!document.ok()) return false;
    const bool append = control.appendOnSave();
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setSaveFileName(document.path());
    bool ok = true;
    for (int page = 1; ok && page <= turned; ++page) {
        ok = control.load(source, page);
        // Taken before the turn because the annotations need both the old and the new size. After
        // a failed load the value is not used, since ok stops the rest.
        const QSize before(control.width(), control.height());
        // The page's annotations turn with it: a black-out keeps covering what it covered.
        ok = ok && control.rotate(degrees) &&
             AnnotationGeometry::TransformPageTag(
                 control, AnnotationGeometry::Rotation(before, QSize(control.width(), control.height()), degrees),
                 &error);
        if (ok) {
            SetTiffSaveCompression(control, uncompressedColour, false);
            // Page 1 starts the work file and the later pages are added to it.
            control.setAppendOnSave(page > 1);
            ok = control.save();
        }
        if (!ok)
            failed(procedure, !control.lastError().isEmpty() ? control.lastError()
                              : !error.isEmpty() ? QStringLiteral("Page %1 of %2: %3").arg(page).arg(source, error)
                                                 : QStringLiteral("Cannot turn page %1 of %2").arg(page).arg(source));
    }
    control.setAppendOnSave(append);
    // With 10 pages of which 4 are turned, pages 5 to 10 are split off into a second work file and
    // joined behind the turned ones.
    if (ok && turned < pages) {
        WorkFile rest(QStringLiteral("tif"));
        ok = rest.ok() && TiffFile::splitPages(source, turned + 1, pages, rest.path(), false, &error) &&
             TiffFile::combine({document.path(), rest.path()}, document.path(), &error);
        if (!ok) failed(procedure, error);
    }
    if (!ok) return false;
    // An empty destination means that the source itself is replaced. This works because its pages
    // have all been read by now.
    const QString target = destination.isEmpty() ? source : destination;
    return Common_Functions::MoveFileOver(document.path(), target) ||
           failed(procedure, QStringLiteral("Cannot replace %1").arg(target));
}

bool IsBitonalImage(const ImageControl& control)
{
    return control.hasImage() && control.bitsPerPixel() == 1;
}

// Despite its name it converts nothing: units 1 to 3 stay, so a page in centimetres (3) remains
// so. Another value becomes 2, inches, with the figures unchanged.
bool ForceResolutionToInches(ImageControl& control)
{
    Debug_Code::LogMessage(QStringLiteral("Verifying the IResUnits value"), Debug_Code::Detail);
    const int unit = control.resolutionUnit();
    if (unit < 1 || unit > 3) control.setResolutionUnit(2);
    return true;
}

// Each axis is mended on its own, so 0 x 300 becomes 200 x 300. encodePage repeats this and the
// unit check without logging, so a change here belongs there too.
bool FixInvalidHorizontalDensity(ImageControl& control)
{
    Debug_Code::LogMessage(QStringLiteral("Verifying the IResX and IResY values"), Debug_Code::Detail);
    if (control.xResolution() == 0) control.setXResolution(200);
    if (control.yResolution() == 0) control.setYResolution(200);
    return true;
}

bool NormaliseResolution(ImageControl& control)
{
    const bool units = ForceResolutionToInches(control);
    const bool density = FixInvalidHorizontalDensity(control);
    return units && density;
}
// Scales the pixels so that the page keeps its size on paper: 1000 pixels at 200 dpi become 1500
// at 300 dpi. x and y are in dots per inch. Call it after the resolution has been normalised,
// since a page with 0 on either axis is refused.
bool ResampleToResolution(ImageControl& control, double x, double y, QString* error)
{
    // Pages measured in centimetres are compared in inches.
    const double toInches = control.resolutionUnit() == 3 ? 2.54 : 1.0;
    // A page with 100 dots per centimetre counts as 254 dpi.
    const double oldX = control.xResolution() * toInches, oldY = control.yResolution() * toInches;
    if (oldX <= 0 || oldY <= 0 || x <= 0 || y <= 0) {
        if (error) *error = QStringLiteral("The page has no resolution to resample from");
        return false;
    }
    // Compared as whole numbers: a page at 199.8 dpi counts as 200, keeps its pixels and merely
    // has 200 written as its resolution below.
    const bool sameX = std::lround(oldX) == std::lround(x), sameY = std::lround(oldY) == std::lround(y);
    const QSize before(control.width(), control.height());
    const QSize after(sameX ? before.width() : int(std::lround(before.width() * x / oldX)),
                      sameY ? before.height() : int(std::lround(before.height() * y / oldY)));
    if (after != before) {
        // The page's annotations are scaled with its pixels: a black-out keeps covering what
        // it covered. Annotations that cannot be read leave the page as it was.
        const std::optional<QString> tag = control.tagValue(AnnotationTag::kTiffTag);
        // The marks are scaled before the pixels, so marks that cannot be read stop the work
        // before the image changes. If the resize then fails, the saved tag text is put back.
        if (!AnnotationGeometry::TransformPageTag(control, AnnotationGeometry::Scaling(before, after), error))
            return false;
        if (!control.resize(after.width(), after.height())) {
            if (error) *error = control.lastError();
            // The page is as it was, its marks with it: one that cannot be put back is said.
            if (tag && !control.addTag(AnnotationTag::kTiffTag, ImageControl::kTagTypeAscii, *tag) && error)
                *error += QStringLiteral(" (and the page's marks could not be put back)");
            return false;
        }
    }
    // Set once the pixels fit the new values. As x and y are per inch, a page in centimetres
    // changes its unit here as well.
    control.setXResolution(x);
    control.setYResolution(y);
    control.setResolutionUnit(2);
    return true;
}

// Mends the resolution first, even without a loaded job. An output density of 0 on either axis
// means that the page keeps its own.
void ApplyOutputDensity(ImageControl& control)
{
    NormaliseResolution(control);
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    const int32_t x = job->OutputDensityH(), y = job->OutputDensityV();
    if (x == 0 || y == 0) return;
    const double toInches = control.resolutionUnit() == 3 ? 2.54 : 1.0;
    // A page that already matches is left entirely alone, even its unit: 100 dots per centimetre
    // fits a wanted 254 dpi.
    if (std::lround(control.xResolution() * toInches) == x &&
        std::lround(control.yResolution() * toInches) == y)
        return;
    QString error;
    if (!ResampleToResolution(control, x, y, &error))
        Debug_Code::LogError(kModule, QStringLiteral("ApplyOutputDensity"),
                             QStringLiteral("Cannot bring the page to %1 x %2 dpi: %3").arg(x).arg(y).arg(error));
}
} // namespace Image_Code

namespace OCR_Code {
// Loads and saves each page again with the job's compression, whereas RemoveDeletedPages leaves
// the work to ImageControl::compact. As the result is collected in a work file, source and
// destination may be the same path.
bool CompactFile(ImageControl& control, const QString& source, const QString& destination)
{
    const QString module = QStringLiteral("OCR_Code");
    const QString procedure = QStringLiteral("CompactFile");
    const int pages = ImageControl::pageCount(source);
    Image_Code::WorkFile work(QStringLiteral("tif"));
    bool ok = work.ok() && pages > 0;
    const bool append = control.appendOnSave();
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setSaveFileName(work.path());
    for (int page = 1; ok && page <= pages; ++page) {
        if (!control.load(source, page)) {
            Debug_Code::LogError(module, procedure, control.lastError());
            ok = false;
            break;
        }
        // Follows the load because the compression depends on the depth of the page, which can
        // differ from page to page.
        Image_Code::SetTiffSaveCompressionForJob(control);
        control.setAppendOnSave(page > 1);
        if (!control.save()) {
            Debug_Code::LogError(module, procedure, control.lastError());
            ok = false;
        }
    }
    // A failed page leaves the loop rather than the function, so the caller's append setting is
    // put back in that case too.
    control.setAppendOnSave(append);
    // The destination is replaced only by a complete file.
    if (ok && !Common_Functions::MoveFileOver(work.path(), destination)) {
        Debug_Code::LogError(module, procedure, QStringLiteral("Cannot replace %1").arg(destination));
        ok = false;
    }
    return ok;
}
} // namespace OCR_Code
