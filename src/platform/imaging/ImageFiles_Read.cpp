#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageFiles_ReadTiff.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffLimits.h"

#include <QFile>
#include <QFileInfo>

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ImageFiles {
namespace {
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// Enough of the file to tell its kind.
QByteArray head(const QString& path, qint64 bytes = 16)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes);
}

Kind kindOfBytes(const QByteArray& b)
{
    if (b.startsWith("II*\0") || b.startsWith("MM\0*") || b.startsWith(QByteArray("II+\0", 4)) ||
        b.startsWith(QByteArray("MM\0+", 4)))
        return Kind::Tiff;
    if (b.startsWith("\xFF\xD8\xFF")) return Kind::Jpeg;
    if (b.startsWith("\x89PNG\r\n\x1A\n")) return Kind::Png;
    if (b.startsWith("BM")) return Kind::Bmp;
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return Kind::Gif;
    if (b.startsWith("%PDF")) return Kind::Pdf;
    return Kind::Unknown;
}

// The pixel size a JPEG, PNG, BMP or GIF declares, read before anything is decoded
// (Leptonica's header reader decodes BMP and GIF files whole).
bool declaredSize(const QByteArray& bytes, l_int32* w, l_int32* h)
{
    const auto u8 = [&bytes](qsizetype at) { return uint32_t(uint8_t(bytes[at])); };
    switch (kindOfBytes(bytes.left(16))) {
    case Kind::Gif:
        if (bytes.size() < 10) return false;
        *w = l_int32(u8(6) | u8(7) << 8);
        *h = l_int32(u8(8) | u8(9) << 8);
        return true;
    case Kind::Bmp: {
        if (bytes.size() < 26) return false;
        const auto i32 = [&u8](qsizetype at) {
            return int32_t(u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16 | u8(at + 3) << 24);
        };
        const int32_t height = i32(22);
        *w = i32(18);
        *h = height == INT32_MIN ? 0 : std::abs(height); // negative: stored top-down
        return true;
    }
    default: {
        l_int32 bps = 0, spp = 0;
        return pixReadHeaderMem(reinterpret_cast<const l_uint8*>(bytes.constData()), size_t(bytes.size()),
                                nullptr, w, h, &bps, &spp, nullptr) == 0;
    }
    }
}

bool readOtherPage(const QString& path, int page, PixImage* image, QString* error)
{
    if (page != 1) return fail(error, QStringLiteral("%1 has only one page").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("Cannot read %1").arg(path));
    if (file.size() > qint64(TiffLimits::kMaxStripBytes))
        return fail(error, QStringLiteral("%1 is too large to load").arg(path));
    const QByteArray bytes = file.readAll();
    PixImage::quietLeptonica();
    l_int32 w = 0, h = 0;
    if (!declaredSize(bytes, &w, &h) || w <= 0 || h <= 0 || uint32_t(w) > TiffLimits::kMaxImageSide ||
        uint32_t(h) > TiffLimits::kMaxImageSide || uint64_t(w) * uint64_t(h) > TiffLimits::kMaxPagePixels)
        return fail(error, QStringLiteral("Cannot read %1 as an image").arg(path));
    PIX* pix = pixReadMem(reinterpret_cast<const l_uint8*>(bytes.constData()), size_t(bytes.size()));
    if (!pix) return fail(error, QStringLiteral("Cannot decode %1").arg(path));
    const l_int32 xres = pixGetXRes(pix), yres = pixGetYRes(pix);
    PixImage result(PixImage::normalised(pix));
    if (result.isNull()) return fail(error, QStringLiteral("Cannot decode %1").arg(path));
    result.setResolution(xres, yres);
    result.setResolutionUnit(RESUNIT_INCH);
    *image = std::move(result);
    return true;
}
} // namespace

Kind kindOf(const QString& path)
{
    return kindOfBytes(head(path));
}

int pageCount(const QString& path, QString* error)
{
    switch (kindOf(path)) {
    case Kind::Tiff:
        return TiffFile::pageCount(path, error);
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Bmp:
    case Kind::Gif:
        return 1;
    case Kind::Pdf:
        fail(error, QStringLiteral("%1 is a PDF file, not an image").arg(path));
        return 0;
    case Kind::Unknown:
        break;
    }
    fail(error, QFileInfo::exists(path) ? QStringLiteral("%1 is not an image file").arg(path)
                                        : QStringLiteral("File not found: %1").arg(path));
    return 0;
}

bool readPage(const QString& path, int page, PixImage* image, PageTags* tags, QString* error)
{
    if (tags) tags->clear();
    switch (kindOf(path)) {
    case Kind::Tiff:
        return readTiffPage(path, page, image, tags, error);
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Bmp:
    case Kind::Gif:
        return readOtherPage(path, page, image, error);
    case Kind::Pdf:
        return fail(error, QStringLiteral("%1 is a PDF file, not an image").arg(path));
    case Kind::Unknown:
        break;
    }
    return fail(error, QFileInfo::exists(path) ? QStringLiteral("%1 is not an image file").arg(path)
                                               : QStringLiteral("File not found: %1").arg(path));
}
} // namespace ImageFiles
