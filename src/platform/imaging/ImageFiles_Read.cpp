#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffHandle.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/imaging/TiffPageCopy.h"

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

void setRow1(l_uint32* line, const uint8_t* src, int bytes, bool invert)
{
    for (int b = 0; b < bytes; ++b) {
        const uint8_t v = invert ? static_cast<uint8_t>(~src[b]) : src[b];
        line[b >> 2] |= static_cast<l_uint32>(v) << (24 - 8 * (b & 3));
    }
}

void clearPadding(PIX* pix)
{
    const l_int32 w = pixGetWidth(pix);
    if (w % 32 == 0) return;
    const l_int32 wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    const l_uint32 mask = ~(0xffffffffu >> (w % 32));
    for (l_int32 y = 0; y < l_int32(pixGetHeight(pix)); ++y)
        data[static_cast<qsizetype>(y) * wpl + wpl - 1] &= mask;
}

// 1-bit and 8-bit grey pages in strips: decoded strip by strip into a Pix of the same
// depth, so a bilevel page never passes through a colour buffer.
PIX* readGreyStrips(TIFF* tif, uint32_t w, uint32_t h, uint16_t bps, bool invert)
{
    const tmsize_t stripSize = TIFFStripSize(tif);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    uint32_t rowsPerStrip = h;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (stripSize <= 0 || lineSize <= 0 || rowsPerStrip == 0) return nullptr;
    if (uint64_t(stripSize) > TiffLimits::kMaxStripBytes) return nullptr;
    PIX* pix = pixCreate(l_int32(w), l_int32(h), bps);
    if (!pix) return nullptr;
    std::vector<uint8_t> buffer(static_cast<size_t>(stripSize));
    const l_int32 wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    const uint32_t strips = TIFFNumberOfStrips(tif);
    for (uint32_t s = 0; s < strips; ++s) {
        const uint32_t firstRow = s * rowsPerStrip;
        if (firstRow >= h) break;
        const uint32_t rows = std::min(rowsPerStrip, h - firstRow);
        if (TIFFReadEncodedStrip(tif, s, buffer.data(), tmsize_t(rows) * lineSize) < 0) {
            pixDestroy(&pix);
            return nullptr;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            l_uint32* line = data + qsizetype(firstRow + r) * wpl;
            const uint8_t* src = buffer.data() + qsizetype(r) * lineSize;
            if (bps == 1) {
                setRow1(line, src, int((w + 7) / 8), invert);
            } else {
                for (uint32_t x = 0; x < w; ++x)
                    SET_DATA_BYTE(line, x, invert ? 255 - src[x] : src[x]);
            }
        }
    }
    if (bps == 1) clearPadding(pix);
    return pix;
}

// Every other page form (colour, palettes, tiles, 16 bits, YCbCr JPEG...) through the
// library's RGBA reader; grey pages are turned back into grey and bilevel pages into 1 bit.
PIX* readRgba(TIFF* tif, uint32_t w, uint32_t h, uint16_t photometric, uint16_t bps, QString* why)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) {
        *why = QString::fromLatin1(message);
        return nullptr;
    }
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(w) * h);
    } catch (const std::bad_alloc&) {
        *why = QStringLiteral("not enough memory for a %1 x %2 page").arg(w).arg(h);
        return nullptr;
    }
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) return nullptr;
    PIX* rgb = pixCreate(l_int32(w), l_int32(h), 32);
    if (!rgb) return nullptr;
    pixSetSpp(rgb, 3);
    l_uint32* data = pixGetData(rgb);
    const l_int32 wpl = pixGetWpl(rgb);
    for (uint32_t y = 0; y < h; ++y) {
        l_uint32* line = data + qsizetype(y) * wpl;
        const uint32_t* src = raster.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x)
            composeRGBPixel(l_int32(TIFFGetR(src[x])), l_int32(TIFFGetG(src[x])), l_int32(TIFFGetB(src[x])),
                            &line[x]);
    }
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    if (!grey) return rgb;
    PIX* g = pixConvertRGBToLuminance(rgb);
    pixDestroy(&rgb);
    if (g && bps == 1) {
        PIX* b = pixThresholdToBinary(g, 128);
        pixDestroy(&g);
        return b;
    }
    return g;
}

bool readTiffPage(const QString& path, int page, PixImage* image, PageTags* tags, QString* error)
{
    TiffHandle handle(path, "r");
    if (!handle.isOpen())
        return fail(error, handle.failure(QStringLiteral("Cannot read %1 as a TIFF file").arg(path)));
    TIFF* tif = handle.get();
    if (page < 1 || page > TiffLimits::kMaxPages || !TIFFSetDirectory(tif, tdir_t(page - 1)) ||
        handle.errorCount() > 0)
        return fail(error, handle.failure(QStringLiteral("Cannot read page %1 of %2").arg(page).arg(path)));
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
    if (w == 0 || h == 0 || w > TiffLimits::kMaxImageSide || h > TiffLimits::kMaxImageSide ||
        uint64_t(w) * h > TiffLimits::kMaxPagePixels)
        return fail(error, QStringLiteral("Page %1 of %2 has an unusable size (%3 x %4 pixels)")
                               .arg(page)
                               .arg(path)
                               .arg(w)
                               .arg(h));
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    // Pages stored upright in strips are read as they are; the library's general reader
    // handles every other layout and orientation.
    const bool greyForm = (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) &&
                          spp == 1 && (bps == 1 || bps == 8) && !TIFFIsTiled(tif) &&
                          orientation == ORIENTATION_TOPLEFT;
    QString why;
    PIX* pix = greyForm
                   ? readGreyStrips(tif, w, h, bps, (photometric == PHOTOMETRIC_MINISBLACK) == (bps == 1))
                   : readRgba(tif, w, h, photometric, bps, &why);
    if (!pix || handle.errorCount() > 0) {
        if (pix) pixDestroy(&pix);
        const QString what = QStringLiteral("Cannot decode page %1 of %2").arg(page).arg(path);
        return fail(error, handle.failure(why.isEmpty() ? what : what + QStringLiteral(": ") + why));
    }
    PixImage result(pix);
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    result.setResolution(xres > 0 ? double(xres) : 0.0, yres > 0 ? double(yres) : 0.0);
    result.setResolutionUnit(unit);
    if (tags) {
        tags->clear();
        for (uint32_t tag : TiffPageCopy::copiedAsciiTags()) {
            char* text = nullptr;
            if (TIFFGetField(tif, tag, &text) && text) tags->insert(tag, QString::fromLatin1(text));
        }
    }
    *image = std::move(result);
    return true;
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
