/*
 * Works out the kind of an image file from its name, the order in which a document's pages are
 * taken, and the paths in a file dialog's answer. The functions keep no state and can be called in
 * any order. Input they cannot use gives UnknownFile or an empty list rather than an exception, so
 * callers have to check for those.
 */
#include "capture/Image_Code_Files.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/system/FileSystem.h"

#include <algorithm>

namespace Image_Code {
namespace {
const QString kImageCodeFilesModule = QStringLiteral("Image_Code");

QList<int32_t> bookletOrder(int32_t pageCount)
{
    // Both loops rely on this: with a multiple of 4, k + 1 stays below the page count and k - 3
    // never falls below 1, so each page appears once. For 4 pages they give 2, 3 and then 4, 1.
    if (pageCount % 4 != 0)
        Err::raise(ErrBookletPageCount, QStringLiteral("Velmora.ScanImport_Code"),
                   QStringLiteral("A page count not divisble by 4 was past for a booklet"));
    QList<int32_t> order;
    order.reserve(pageCount);
    for (int32_t k = 2; k < pageCount; k += 4)
        order << k << k + 1;
    for (int32_t k = pageCount; k > 0; k -= 4)
        order << k << k - 3;
    return order;
}
} // namespace

ImageFileType GetImageFileType(const QString& path)
{
    static const struct
    {
        const char* extension;
        ImageFileType type;
    } kTypes[] = {{"tif", TifFile}, {"jpg", JpgFile}, {"pdf", PdfFile},
                  {"bmp", BmpFile}, {"gif", GifFile}, {"png", PngFile}};
    const QString extension = FileSystem::GetExtensionName(path).toLower();
    for (const auto& t : kTypes)
        if (extension == QLatin1String(t.extension)) return t.type;
    return UnknownFile;
}

ImageFileType ImageFileTypeOf(int32_t fileType, const QString& path)
{
    // The number is cast only after it has matched a listed kind, so a value outside the
    // enumeration cannot get through.
    switch (fileType) {
    case ByFileName:
        return GetImageFileType(path);
    case TifFile:
    case JpgFile:
    case PdfFile:
    case BmpFile:
    case GifFile:
    case PngFile:
        return static_cast<ImageFileType>(fileType);
    default:
        return UnknownFile;
    }
}

QList<int32_t> ProducePageOrder(int32_t orderType, int32_t pageCount)
{
    const QString proc = QStringLiteral("ProducePageOrder");
    if (pageCount < 1) return {};
    // Checked before any list is built, so a wild page count costs a log entry and not the memory
    // for its pages.
    if (pageCount > TiffLimits::kMaxPages) {
        Debug_Code::LogError(kImageCodeFilesModule, proc,
                             QStringLiteral("%1 pages are more than a document may have (%2)")
                                 .arg(pageCount)
                                 .arg(TiffLimits::kMaxPages));
        return {};
    }
    QList<int32_t> order;
    switch (orderType) {
    case NormalOrder:
        for (int32_t p = 1; p <= pageCount; ++p)
            order << p;
        break;
    case ReversedOrder:
        for (int32_t p = pageCount; p >= 1; --p)
            order << p;
        break;
    case FirstPageLast:
        // With a single page the loop does not run and the order is just 1.
        for (int32_t p = 2; p <= pageCount; ++p)
            order << p;
        order << 1;
        break;
    case BookletOrder:
        // The error raised for a bad page count ends bookletOrder before the assignment, so order
        // is still empty when it is returned.
        DropResult(Trap(kImageCodeFilesModule, proc, [&] { order = bookletOrder(pageCount); }),
                   "logged; a booklet that cannot be ordered gives the empty list its callers refuse");
        break;
    default:
        Debug_Code::LogError(kImageCodeFilesModule, proc, QStringLiteral("Unknown page order %1").arg(orderType));
        break;
    }
    return order;
}

QStringList GetMultiFilenames(const QString& selection)
{
    QString text = selection;
    // The closing NULs go first, so that any NUL still found separates a folder from names; a
    // single path ended by NULs is then seen as one path.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    if (text.isEmpty()) return {};
    const qsizetype split = text.indexOf(QChar(0));
    if (split < 0) return {text};

    const QString folder = text.left(split);
    QStringList paths;
    // The folder "/in" followed by "a.tif" and "b.tif" gives "/in/a.tif", "/in/b.tif", which the
    // reversal below turns round.
    for (const QString& name : text.mid(split + 1).split(QChar(0), Qt::SkipEmptyParts))
        paths << FileSystem::BuildPath(folder, name);
    std::reverse(paths.begin(), paths.end());
    return paths;
}

} // namespace Image_Code
