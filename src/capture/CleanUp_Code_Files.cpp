// The clean-up chain over the pages of a TIFF file.

#include "capture/CleanUp_Code.h"

#include "capture/Image_Code_TiffPages.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/TempBeside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace CleanUp_Code {

namespace {
const QString kCleanupProcedure = QStringLiteral("Cleanup_Image");

QString lockFile(const QString& imagePath)
{
    return QDir(QFileInfo(imagePath).absolutePath()).filePath(QStringLiteral("lock/enhanced.lck"));
}

ImageFiles::SaveOptions saveOptions(const PixImage& page, bool append)
{
    ImageFiles::SaveOptions options;
    options.compression =
        page.bitsPerPixel() == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
    options.append = append;
    return options;
}

// Rewrites the file page by page: each page read is handed to transform, which appends
// the pages to store through `store`. The new file is written beside the old one under a
// hidden temporary name and replaces it in one rename only when every page was read and
// written: a kill at any moment leaves the old file or the new one, whole, and at most the
// temporary file, which the input queue's pickup removes.
// The page's tags with the annotations it carries moved as its pixels were. Annotations that
// cannot be read are kept as they were, and the log says so.
ImageFiles::PageTags carried(ImageFiles::PageTags tags, const QTransform& moved, int page, const QString& module)
{
    const auto found = tags.find(AnnotationTag::kTiffTag);
    if (found == tags.end()) return tags;
    QString error;
    if (!AnnotationGeometry::TransformTagText(*found, moved, &error))
        Debug_Code::LogError(module, kCleanupProcedure,
                             QStringLiteral("The annotations of page %1 could not be moved with it: %2")
                                 .arg(page)
                                 .arg(error));
    return tags;
}

[[nodiscard]] bool rewrite(
    const QString& imagePath, const QString& module,
    const std::function<bool(int number, PixImage& page, const ImageFiles::PageTags& tags,
                             const std::function<bool(const PixImage&, const ImageFiles::PageTags&)>& store)>&
        transform,
    int* written)
{
    QString error;
    const int count = ImageFiles::pageCount(imagePath, &error);
    TempBeside work(imagePath);
    *written = 0;
    const auto store = [&](const PixImage& page, const ImageFiles::PageTags& tags) {
        if (page.isNull()) return true;
        if (!ImageFiles::writePage(work.path(), page, tags, saveOptions(page, *written > 0), &error))
            return false;
        ++*written;
        return true;
    };
    bool ok = count > 0 && work.created(&error);
    for (int number = 1; ok && number <= count; ++number) {
        PixImage page;
        ImageFiles::PageTags tags;
        ok = ImageFiles::readPage(imagePath, number, &page, &tags, &error) &&
             transform(number, page, tags, store);
    }
    // Every page dropped: the file is left without pages (the empty temporary file goes over it).
    if (ok) ok = work.commit(&error);
    if (!ok)
        Debug_Code::LogError(module, kCleanupProcedure,
                             error.isEmpty() ? QStringLiteral("The file could not be rewritten.") : error);
    return ok;
}

// The mark that the image is cleaned: without it the image would be cleaned (split) again.
// False when it could not be written (logged).
[[nodiscard]] bool writeLock(const QString& imagePath, const QString& module)
{
    if (Common_Functions::OverwriteFile(lockFile(imagePath), QString(), false)) return true;
    Debug_Code::LogError(module, kCleanupProcedure,
                         QStringLiteral("The mark that %1 is cleaned could not be written: %2")
                             .arg(imagePath, lockFile(imagePath)));
    return false;
}
} // namespace

bool Cleanup_Image(const QString& imagePath, bool ignoreLockFile, const CleanUpSettings& settings,
                   CleanUpState& state, const QString& module, int32_t pageOrder, int* pagesLeft)
{
    if (pagesLeft) *pagesLeft = ImageFiles::pageCount(imagePath);
    if (!ignoreLockFile) {
        QDir().mkpath(QFileInfo(lockFile(imagePath)).absolutePath());
        if (QFile::exists(lockFile(imagePath))) return true;
    }
    int written = 0;
    if (settings.SplitPercentage >= 1) {
        const bool split = rewrite(
            imagePath, module,
            [&](int number, PixImage& page, const ImageFiles::PageTags& tags, const auto& store) {
                const auto [first, second] =
                    SplitImage(page, settings.SplitPercentage, settings.SplitHorizontal, false);
                // The second part runs to the page's far edge.
                const QPoint secondOrigin(settings.SplitHorizontal ? 0 : page.width() - second.width(),
                                          settings.SplitHorizontal ? page.height() - second.height() : 0);
                return store(first, tags) &&
                       store(second, carried(tags, AnnotationGeometry::Crop(secondOrigin), number, module));
            },
            &written);
        if (!split) return false;
        if (!ignoreLockFile && !writeLock(imagePath, module)) return false;
        if (pagesLeft) *pagesLeft = written;
    }
    if (pageOrder != 0) {
        ImageControl control;
        if (!Image_Code::ReOrderPages(control, imagePath, imagePath, pageOrder))
            Debug_Code::LogError(module, kCleanupProcedure,
                                 QStringLiteral("The pages could not be put in order."));
    }
    if (!settings.anyPageStep(false)) return true;
    const bool cleaned = rewrite(
        imagePath, module,
        [&](int number, PixImage& page, const ImageFiles::PageTags& tags, const auto& store) {
            QTransform moved;
            // The page's marks stay on it when its border is cut off.
            const QRect marked = AnnotationGeometry::MarkedArea(tags.value(AnnotationTag::kTiffTag),
                                                                QSize(page.width(), page.height()));
            if (!CleanPage(page, number, settings, state, ChainKind::Import, module, kCleanupProcedure,
                           &moved, marked, tags.value(AnnotationTag::kTiffTag)))
                return true;
            return store(page, carried(tags, moved, number, module));
        },
        &written);
    if (!cleaned) return false;
    if (pagesLeft) *pagesLeft = written;
    return ignoreLockFile || writeLock(imagePath, module);
}

} // namespace CleanUp_Code
