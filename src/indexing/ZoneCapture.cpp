/*
 * Cuts one zone out of a page and writes it as an image file or a one-zone PDF. The page is loaded
 * into the caller's ImageControl with its black-outs, cropped, given its annotation marks shifted
 * to the new origin, and saved; a PDF takes a detour through a temporary TIFF. Each failure goes
 * through one helper that fills the error text.
 */
#include "indexing/ZoneCapture.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "foundation/Common_Functions_Files.h"
#include "output/PDF_Code_TiffToText.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"

#include <QFile>
#include <QRect>

#include <cmath>

namespace ZoneCapture {

namespace {

// Returns false so that a caller can report and leave in one statement; error may be null.
[[nodiscard]] bool zoneCaptureFail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

bool CaptureZone(ImageControl& work, const QString& sourceFile, const QString& imageFile, int32_t pageNumber,
                 const QString& left, const QString& top, const QString& right, const QString& bottom,
                 const QString& outputFormat, QString* error)
{
    // The old output goes first, so a failed capture cannot leave an earlier image under this
    // name. It also means imageFile must not be the source file.
    Common_Functions::DeleteFileIfExists(imageFile);
    const QString format = outputFormat.toUpper();
    using Type = ImageControl::SaveFileType;
    // TIF and PDF both keep this type, since the PDF is made from a TIFF. Other spellings such as
    // "JPEG" or "TIFF" are refused below.
    Type type = Type::Tiff;
    if (format == QLatin1String("BMP"))
        type = Type::Bmp;
    else if (format == QLatin1String("GIF"))
        type = Type::Gif;
    else if (format == QLatin1String("JPG"))
        type = Type::Jpeg;
    else if (format == QLatin1String("PNG"))
        type = Type::Png;
    else if (format != QLatin1String("TIF") && format != QLatin1String("PDF"))
        return zoneCaptureFail(error, QStringLiteral("unknown zone image format \"%1\"").arg(outputFormat));

    // The edges arrive as text with a point for decimals: " 12.5 " is read, "12,5" and an empty
    // text are refused.
    bool okL = false, okT = false, okR = false, okB = false;
    const double l = left.trimmed().toDouble(&okL), t = top.trimmed().toDouble(&okT);
    const double r = right.trimmed().toDouble(&okR), b = bottom.trimmed().toDouble(&okB);
    if (!okL || !okT || !okR || !okB)
        return zoneCaptureFail(
            error,
            QStringLiteral("the zone %1, %2, %3, %4 is not a set of numbers").arg(left, top, right, bottom));

    // The zone as the operator sees it: a black-out over it is in the image's pixels. The
    // page's marks go with it in its annotation tag, moved with the cut (a TIFF keeps them).
    QString why;
    ImageFiles::PageTags tags;
    if (!ImageFiles::readPageTags(sourceFile, pageNumber, &tags, &why) ||
        !Image_Code::LoadPageAsSeen(work, sourceFile, pageNumber, Image_Code::OutgoingMarks::BlackOuts, &why))
        return zoneCaptureFail(
            error, QStringLiteral("page %1 of %2 cannot be loaded: %3").arg(pageNumber).arg(sourceFile, why));
    // The corner is cut down to whole pixels, but the size is rounded from the unrounded edges:
    // left 10.5 and right 110.25 give left 10 and width 100.
    const QRect zone(static_cast<int>(l), static_cast<int>(t), static_cast<int>(std::nearbyint(r - l)),
                     static_cast<int>(std::nearbyint(b - t)));
    // An empty or reversed zone is refused before the crop is tried.
    if (zone.width() < 1 || zone.height() < 1 || !work.crop(zone))
        return zoneCaptureFail(error, QStringLiteral("the zone %1, %2, %3 x %4 is not on the page")
                                          .arg(zone.left())
                                          .arg(zone.top())
                                          .arg(zone.width())
                                          .arg(zone.height()));

    QString marks = tags.value(AnnotationTag::kTiffTag);
    if (!marks.isEmpty()) {
        // A reason in why, not the return values, marks a failure here, so text left by the
        // earlier calls has to go first.
        why.clear();
        // Marks are stored relative to the page's corner; moving them by the zone's corner keeps
        // them over the same spot of the cut image.
        if (AnnotationGeometry::TransformTagText(marks, AnnotationGeometry::Crop(zone.topLeft()), &why) &&
            !work.addTag(AnnotationTag::kTiffTag, ImageControl::kTagTypeAscii, marks))
            why = work.lastError();
        if (!why.isEmpty())
            return zoneCaptureFail(
                error, QStringLiteral("the marks of page %1 of %2 cannot be moved onto the zone: %3")
                           .arg(pageNumber)
                           .arg(sourceFile, why));
    }

    const bool pdf = format == QLatin1String("PDF");
    // The temporary TIFF stands beside the target with "~" added, so the converter never reads and
    // writes the same file.
    const QString saved = pdf ? imageFile + u'~' : imageFile;
    work.setSaveFileName(saved);
    work.setSaveFileType(type);
    work.setAppendOnSave(false);
    const bool written = work.save();
    // The control belongs to the caller, so its file type is set back to TIFF whether or not the
    // save worked. The file name and append setting stay as set above.
    work.setSaveFileType(Type::Tiff);
    if (!written) {
        Common_Functions::DeleteFileIfExists(saved);
        return zoneCaptureFail(error, QStringLiteral("the zone image %1 cannot be written").arg(saved));
    }
    if (!pdf) return true;
    const bool converted = PDF_Code::ConvertTiffToPdf(saved, imageFile, false, 0, false, false, false, false);
    // The temporary file goes on both outcomes. Success then needs the converter's word and a file
    // on disk; otherwise whatever was written under the target name is removed.
    Common_Functions::DeleteFileIfExists(saved);
    if (!converted || !QFile::exists(imageFile)) {
        Common_Functions::DeleteFileIfExists(imageFile);
        return zoneCaptureFail(error,
                               QStringLiteral("the zone image %1 cannot be converted to PDF").arg(imageFile));
    }
    return true;
}

} // namespace ZoneCapture
