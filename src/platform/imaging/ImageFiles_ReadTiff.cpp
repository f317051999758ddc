#include "platform/imaging/ImageFiles_ReadTiff.h"
#include "platform/imaging/TiffHandle.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/imaging/TiffPageCopy.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <vector>

namespace ImageFiles {
namespace {
bool failTiff(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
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

} // namespace

bool readTiffPage(const QString& path, int page, PixImage* image, PageTags* tags, QString* error)
{
    TiffHandle handle(path, "r");
    if (!handle.isOpen())
        return failTiff(error, handle.failure(QStringLiteral("Cannot read %1 as a TIFF file").arg(path)));
    TIFF* tif = handle.get();
    if (page < 1 || page > TiffLimits::kMaxPages || !TIFFSetDirectory(tif, tdir_t(page - 1)) ||
        handle.errorCount() > 0)
        return failTiff(error,
                        handle.failure(QStringLiteral("Cannot read page %1 of %2").arg(page).arg(path)));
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
        return failTiff(error, QStringLiteral("Page %1 of %2 has an unusable size (%3 x %4 pixels)")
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
        return failTiff(error, handle.failure(why.isEmpty() ? what : what + QStringLiteral(": ") + why));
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

} // namespace ImageFiles
