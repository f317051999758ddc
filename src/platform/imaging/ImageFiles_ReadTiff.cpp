#include "platform/imaging/ImageFiles_ReadTiff.h"
#include "platform/imaging/TiffHandle.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/imaging/TiffPageCopy.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ImageFiles {
namespace {
void setTiffError(QString* error, const QString& text)
{
    if (error) *error = text;
}

[[nodiscard]] bool failTiff(QString* error, const QString& text)
{
    setTiffError(error, text);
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

// The stored layout of a page, as its tags give it.
struct TiffForm
{
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT, orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE, inkSet = INKSET_CMYK;
    int colourSamples = 1; // samples before the extra ones
    int alpha = -1;        // sample index of the alpha sample, -1 without one
    bool associated = false;
    bool hasRange = false;
    double minValue = 0, maxValue = 1;
};

// Samples of one stored row, each turned into 0..255 (palette indices are kept as
// they are), and the pages' colours made from them.
class SampleDecoder
{
public:
    explicit SampleDecoder(const TiffForm& f) : m_f(f)
    {
        if (f.sampleFormat == SAMPLEFORMAT_IEEEFP || f.bps > 16) return;
        const uint32_t top = (1u << f.bps) - 1;
        const bool index = f.photometric == PHOTOMETRIC_PALETTE;
        const bool isSigned = f.sampleFormat == SAMPLEFORMAT_INT;
        m_lut.resize(size_t(top) + 1);
        for (uint32_t v = 0; v <= top; ++v) {
            // Signed samples are shown as offset binary: the most negative value is black.
            const uint32_t u = isSigned ? v ^ (1u << (f.bps - 1)) : v;
            m_lut[v] = index ? uint16_t(v) : uint16_t((uint64_t(u) * 255 + top / 2) / top);
        }
    }

    // Turns count packed samples at src into dst[0], dst[stride], ...
    void unpack(const uint8_t* src, uint32_t count, int stride, uint16_t* dst) const
    {
        const uint16_t bps = m_f.bps;
        if (m_f.sampleFormat == SAMPLEFORMAT_IEEEFP) {
            for (uint32_t i = 0; i < count; ++i)
                dst[size_t(i) * stride] = fromFloat(floatAt(src, i));
            return;
        }
        if (bps == 8) {
            for (uint32_t i = 0; i < count; ++i)
                dst[size_t(i) * stride] = m_lut[src[i]];
        } else if (bps == 16) {
            for (uint32_t i = 0; i < count; ++i) {
                uint16_t v;
                std::memcpy(&v, src + 2 * size_t(i), 2);
                dst[size_t(i) * stride] = m_lut[v];
            }
        } else if (bps == 32) {
            const bool isSigned = m_f.sampleFormat == SAMPLEFORMAT_INT;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v;
                std::memcpy(&v, src + 4 * size_t(i), 4);
                if (isSigned) v ^= 0x80000000u;
                dst[size_t(i) * stride] = uint16_t((uint64_t(v) * 255 + 0x7fffffffu) / 0xffffffffu);
            }
        } else {
            // Other depths (1, 2, 4, 12...) are packed from the high bit down.
            uint64_t bit = 0;
            for (uint32_t i = 0; i < count; ++i, bit += bps) {
                uint32_t v = 0;
                for (uint16_t b = 0; b < bps; ++b) {
                    const uint64_t at = bit + b;
                    v = (v << 1) | ((src[at >> 3] >> (7 - (at & 7))) & 1u);
                }
                dst[size_t(i) * stride] = m_lut[v];
            }
        }
    }

    [[nodiscard]] static bool supported(const TiffForm& f)
    {
        if (f.sampleFormat == SAMPLEFORMAT_IEEEFP) return f.bps == 16 || f.bps == 32 || f.bps == 64;
        if (f.sampleFormat != SAMPLEFORMAT_UINT && f.sampleFormat != SAMPLEFORMAT_INT &&
            f.sampleFormat != SAMPLEFORMAT_VOID)
            return false;
        // 24-bit samples come byte-swapped by the library; they are left to the general reader.
        return f.bps <= 16 || f.bps == 32;
    }

private:
    double floatAt(const uint8_t* src, uint32_t i) const
    {
        if (m_f.bps == 64) {
            double d;
            std::memcpy(&d, src + 8 * size_t(i), 8);
            return d;
        }
        if (m_f.bps == 32) {
            float f;
            std::memcpy(&f, src + 4 * size_t(i), 4);
            return double(f);
        }
        uint16_t half;
        std::memcpy(&half, src + 2 * size_t(i), 2);
        const int exponent = (half >> 10) & 0x1f;
        const int mantissa = half & 0x3ff;
        double value = exponent == 0    ? std::ldexp(double(mantissa), -24)
                       : exponent == 31 ? (mantissa ? std::nan("") : INFINITY)
                                        : std::ldexp(double(mantissa | 0x400), exponent - 25);
        return (half & 0x8000) ? -value : value;
    }

    uint16_t fromFloat(double v) const
    {
        const double span = m_f.maxValue - m_f.minValue;
        double t = span > 0 ? (v - m_f.minValue) / span : 0.0;
        if (!(t > 0)) t = 0; // also NaN
        if (t > 1) t = 1;
        return uint16_t(std::lround(t * 255));
    }

    const TiffForm& m_f;
    std::vector<uint16_t> m_lut;
};

// Reads the page a band of rows at a time (a strip, or a row of tiles), each plane into
// its own buffer, and hands every row to sink(y, planes) in stored order.
template <typename Sink> bool readRows(TIFF* tif, const TiffForm& f, QString* why, Sink&& sink)
{
    const int planes = f.planar == PLANARCONFIG_SEPARATE ? f.spp : 1;
    const tmsize_t line = TIFFScanlineSize(tif);
    if (line <= 0) return false;
    const bool tiled = TIFFIsTiled(tif);
    uint32_t bandRows = f.h, tileW = 0;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows);
        if (tileW == 0 || bandRows == 0) return false;
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bandRows);
        if (bandRows == 0) return false;
    }
    bandRows = std::min(bandRows, f.h);
    const uint64_t bandBytes = uint64_t(line) * bandRows;
    const tmsize_t pieceBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (pieceBytes <= 0 || bandBytes * planes > TiffLimits::kMaxStripBytes ||
        uint64_t(pieceBytes) > TiffLimits::kMaxStripBytes) {
        *why = QStringLiteral("its strips or tiles are too large to decode");
        return false;
    }
    std::vector<std::vector<uint8_t>> band(static_cast<size_t>(planes),
                                           std::vector<uint8_t>(static_cast<size_t>(bandBytes)));
    std::vector<uint8_t> tile(tiled ? size_t(pieceBytes) : 0);
    const tmsize_t tileRow = tiled ? TIFFTileRowSize(tif) : 0;
    const uint64_t pixelBits = uint64_t(f.bps) * (planes == 1 ? f.spp : 1);
    const uint32_t stripsPerPlane = TIFFNumberOfStrips(tif) / uint32_t(planes);
    std::vector<const uint8_t*> rows(static_cast<size_t>(planes));
    for (uint32_t y0 = 0; y0 < f.h; y0 += bandRows) {
        const uint32_t count = std::min(bandRows, f.h - y0);
        for (int p = 0; p < planes; ++p) {
            uint8_t* into = band[size_t(p)].data();
            if (!tiled) {
                const uint32_t strip = y0 / bandRows + uint32_t(p) * stripsPerPlane;
                if (TIFFReadEncodedStrip(tif, strip, into, tmsize_t(count) * line) < 0) return false;
                continue;
            }
            for (uint32_t x = 0; x < f.w; x += tileW) {
                if (TIFFReadTile(tif, tile.data(), x, y0, 0, tsample_t(p)) < 0) return false;
                const uint64_t at = x * pixelBits / 8;
                const size_t bytes = size_t(std::min<uint64_t>(uint64_t(tileRow), uint64_t(line) - at));
                for (uint32_t r = 0; r < count; ++r)
                    std::memcpy(into + size_t(r) * size_t(line) + at,
                                tile.data() + size_t(r) * size_t(tileRow), bytes);
            }
        }
        for (uint32_t r = 0; r < count; ++r) {
            for (int p = 0; p < planes; ++p)
                rows[size_t(p)] = band[size_t(p)].data() + size_t(r) * size_t(line);
            sink(y0 + r, rows.data());
        }
    }
    return true;
}

// Leptonica's RGB pixel, built inline (composeRGBPixel is a call per pixel).
inline l_uint32 rgbPixel(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << L_RED_SHIFT) | (g << L_GREEN_SHIFT) | (b << L_BLUE_SHIFT);
}

uint8_t onWhite(uint32_t c, uint32_t a, bool associated)
{
    // Transparent parts show the white paper under them.
    if (associated) return uint8_t(std::min<uint32_t>(255, c + 255 - a));
    return uint8_t((c * a + 255 * (255 - a) + 127) / 255);
}

// Grey, palette, RGB and CMYK pages of any sample depth and layout, decoded through
// the strip and tile interface, and placed as the orientation tag says they are seen.
PIX* readSamples(TIFF* tif, const TiffForm& f, QString* why)
{
    const SampleDecoder decoder(f);
    const bool grey = f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE;
    const bool palette = f.photometric == PHOTOMETRIC_PALETTE;
    const bool cmyk = f.photometric == PHOTOMETRIC_SEPARATED;
    std::vector<uint8_t> red, green, blue;
    bool greyMap = true, blackWhiteMap = true;
    if (palette) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) {
            *why = QStringLiteral("its palette is missing");
            return nullptr;
        }
        const size_t n = size_t(1) << f.bps;
        bool wide = false; // some writers store 8-bit values in the 16-bit map
        for (size_t i = 0; i < n; ++i)
            wide = wide || r[i] > 255 || g[i] > 255 || b[i] > 255;
        const auto to8 = [wide](uint16_t v) {
            return uint8_t(wide ? (uint32_t(v) * 255 + 32767) / 65535 : v);
        };
        red.resize(n), green.resize(n), blue.resize(n);
        for (size_t i = 0; i < n; ++i) {
            red[i] = to8(r[i]), green[i] = to8(g[i]), blue[i] = to8(b[i]);
            greyMap = greyMap && red[i] == green[i] && green[i] == blue[i];
            blackWhiteMap = blackWhiteMap && greyMap && (red[i] == 0 || red[i] == 255);
        }
    }
    const bool greyOut = grey || (palette && greyMap);
    // The pixels go straight to where the orientation tag says they are seen.
    const bool turned = f.orientation >= ORIENTATION_LEFTTOP;
    const int64_t W = f.w, H = f.h;
    PIX* pix = pixCreate(l_int32(turned ? H : W), l_int32(turned ? W : H), greyOut ? 8 : 32);
    if (!pix) return nullptr;
    if (!greyOut) pixSetSpp(pix, 3);
    l_uint32* data = pixGetData(pix);
    const int64_t wpl = pixGetWpl(pix);
    // Seen position of stored pixel (x, y): column xx * x + xy * y + x0, row yx * x + yy * y + y0.
    int64_t xx = 1, xy = 0, x0 = 0, yx = 0, yy = 1, y0 = 0;
    switch (f.orientation) {
    case ORIENTATION_TOPRIGHT:
        xx = -1, x0 = W - 1;
        break;
    case ORIENTATION_BOTRIGHT:
        xx = -1, x0 = W - 1, yy = -1, y0 = H - 1;
        break;
    case ORIENTATION_BOTLEFT:
        yy = -1, y0 = H - 1;
        break;
    case ORIENTATION_LEFTTOP:
        xx = 0, xy = 1, yx = 1, yy = 0;
        break;
    case ORIENTATION_RIGHTTOP:
        xx = 0, xy = -1, x0 = H - 1, yx = 1, yy = 0;
        break;
    case ORIENTATION_RIGHTBOT:
        xx = 0, xy = -1, x0 = H - 1, yx = -1, yy = 0, y0 = W - 1;
        break;
    case ORIENTATION_LEFTBOT:
        xx = 0, xy = 1, yx = -1, yy = 0, y0 = W - 1;
        break;
    default:
        break;
    }
    const bool invert = f.photometric == PHOTOMETRIC_MINISWHITE;
    const int planes = f.planar == PLANARCONFIG_SEPARATE ? f.spp : 1;
    std::vector<uint16_t> s(size_t(f.w) * f.spp);
    // The most common colour form goes straight from the stored bytes.
    const bool plainRgb8 = f.photometric == PHOTOMETRIC_RGB && f.bps == 8 &&
                           f.sampleFormat != SAMPLEFORMAT_INT && planes == 1 && f.alpha < 0;
    const auto toRow = [&](uint32_t y, const uint8_t* const* rows) {
        // Stored pixel x lands at word (or byte) start + x * step of data.
        const int64_t startX = xy * y + x0, startY = yy * y + y0;
        const int64_t stepX = xx, stepY = yx;
        if (plainRgb8) {
            const uint8_t* src = rows[0];
            l_uint32* at = data + startY * wpl + startX;
            const int64_t step = stepY * wpl + stepX;
            for (uint32_t x = 0; x < f.w; ++x, src += f.spp, at += step)
                *at = rgbPixel(src[0], src[1], src[2]);
            return;
        }
        if (planes == 1)
            decoder.unpack(rows[0], f.w * f.spp, 1, s.data());
        else
            for (int p = 0; p < planes; ++p)
                decoder.unpack(rows[p], f.w, f.spp, s.data() + p);
        int64_t X = startX, Y = startY;
        for (uint32_t x = 0; x < f.w; ++x, X += stepX, Y += stepY) {
            l_uint32* line = data + Y * wpl;
            const uint16_t* v = s.data() + size_t(x) * f.spp;
            const uint32_t a = f.alpha >= 0 ? v[f.alpha] : 255;
            if (grey) {
                uint32_t g = invert ? 255 - v[0] : v[0];
                SET_DATA_BYTE(line, X, a == 255 ? g : onWhite(g, a, f.associated));
                continue;
            }
            uint32_t r, g, b;
            if (palette) {
                r = red[v[0]], g = green[v[0]], b = blue[v[0]];
            } else if (cmyk) {
                const uint32_t k = 255 - v[3];
                r = ((255 - v[0]) * k + 127) / 255, g = ((255 - v[1]) * k + 127) / 255,
                b = ((255 - v[2]) * k + 127) / 255;
            } else {
                r = v[0], g = v[1], b = v[2];
            }
            if (a != 255)
                r = onWhite(r, a, f.associated), g = onWhite(g, a, f.associated),
                b = onWhite(b, a, f.associated);
            if (greyOut)
                SET_DATA_BYTE(line, X, r);
            else
                line[X] = rgbPixel(r, g, b);
        }
    };
    if (!readRows(tif, f, why, toRow)) {
        pixDestroy(&pix);
        return nullptr;
    }
    // A bilevel page stays bilevel.
    if ((grey && f.bps == 1 && f.alpha < 0) || (palette && f.bps == 1 && blackWhiteMap)) {
        PIX* bits = pixThresholdToBinary(pix, 128);
        pixDestroy(&pix);
        return bits;
    }
    return pix;
}

// Forms the sample reader does not know (YCbCr, CIE Lab, LogLuv, old-style JPEG, other
// ink sets...) through the library's RGBA reader, in stored order; grey pages are turned
// back into grey and bilevel pages into 1 bit.
PIX* readRgba(TIFF* tif, const TiffForm& f, QString* why)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) {
        *why = QString::fromLatin1(message);
        return nullptr;
    }
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(f.w) * f.h);
    } catch (const std::bad_alloc&) {
        *why = QStringLiteral("not enough memory for a %1 x %2 page").arg(f.w).arg(f.h);
        return nullptr;
    }
    // Asking for the page's own orientation gives the rows as stored, top row first.
    if (!TIFFReadRGBAImageOriented(tif, f.w, f.h, raster.data(), f.orientation, 0)) return nullptr;
    PIX* rgb = pixCreate(l_int32(f.w), l_int32(f.h), 32);
    if (!rgb) return nullptr;
    pixSetSpp(rgb, 3);
    l_uint32* data = pixGetData(rgb);
    const l_int32 wpl = pixGetWpl(rgb);
    for (uint32_t y = 0; y < f.h; ++y) {
        l_uint32* line = data + qsizetype(y) * wpl;
        const uint32_t* src = raster.data() + size_t(y) * f.w;
        for (uint32_t x = 0; x < f.w; ++x) {
            // The library gives colours multiplied by their alpha.
            const uint32_t a = TIFFGetA(src[x]);
            line[x] = rgbPixel(onWhite(TIFFGetR(src[x]), a, true), onWhite(TIFFGetG(src[x]), a, true),
                               onWhite(TIFFGetB(src[x]), a, true));
        }
    }
    const bool grey = f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE;
    if (!grey) return rgb;
    PIX* g = pixConvertRGBToLuminance(rgb);
    pixDestroy(&rgb);
    if (g && f.bps == 1) {
        PIX* b = pixThresholdToBinary(g, 128);
        pixDestroy(&g);
        return b;
    }
    return g;
}

// The stored rows turned the way the orientation tag says the page is seen.
PIX* oriented(PIX* pix, uint16_t orientation)
{
    PIX* out = nullptr;
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        out = pixFlipLR(nullptr, pix);
        break;
    case ORIENTATION_BOTRIGHT:
        out = pixRotate180(nullptr, pix);
        break;
    case ORIENTATION_BOTLEFT:
        out = pixFlipTB(nullptr, pix);
        break;
    case ORIENTATION_LEFTTOP: // rows are columns: transposed
        out = pixRotate90(pix, 1);
        if (out) pixFlipLR(out, out);
        break;
    case ORIENTATION_RIGHTTOP:
        out = pixRotate90(pix, 1);
        break;
    case ORIENTATION_RIGHTBOT:
        out = pixRotate90(pix, 1);
        if (out) pixFlipTB(out, out);
        break;
    case ORIENTATION_LEFTBOT:
        out = pixRotate90(pix, -1);
        break;
    default:
        return pix;
    }
    pixDestroy(&pix);
    return out;
}

[[nodiscard]] bool readForm(TIFF* tif, TiffForm* f)
{
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f->w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f->h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f->bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f->spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f->planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &f->sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &f->compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &f->inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &f->orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f->photometric)) f->photometric = PHOTOMETRIC_MINISWHITE;
    if (f->orientation < ORIENTATION_TOPLEFT || f->orientation > ORIENTATION_LEFTBOT)
        f->orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    f->colourSamples = int(f->spp) - int(extraCount);
    if (extra && extraCount > 0 && f->colourSamples >= 1 &&
        (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        f->alpha = f->colourSamples;
        f->associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (f->sampleFormat == SAMPLEFORMAT_IEEEFP) {
        double low = 0, high = 0;
        if (TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &low) &&
            TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &high) && std::isfinite(low) && std::isfinite(high) &&
            high > low) {
            f->minValue = low, f->maxValue = high, f->hasRange = true;
        }
    }
    return f->spp >= 1 && f->spp <= TiffLimits::kMaxSamplesPerPixel && f->bps >= 1 &&
           f->bps <= TiffLimits::kMaxBitsPerSample;
}

// True when readSamples decodes this form; the rest goes through the RGBA reader.
[[nodiscard]] bool samplesReadable(const TiffForm& f)
{
    if (!SampleDecoder::supported(f)) return false;
    if (f.compression == COMPRESSION_OJPEG) return false;
    switch (f.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return f.colourSamples >= 1;
    case PHOTOMETRIC_RGB:
        return f.colourSamples >= 3;
    case PHOTOMETRIC_PALETTE:
        return f.colourSamples >= 1 && f.bps <= 16 && f.sampleFormat != SAMPLEFORMAT_IEEEFP;
    case PHOTOMETRIC_SEPARATED:
        return f.inkSet == INKSET_CMYK && f.colourSamples >= 4;
    default:
        return false;
    }
}

thread_local QString t_warnings;
} // namespace

QString lastReadWarnings()
{
    return t_warnings;
}

int tiffPageCount(const QString& path, QString* error)
{
    TiffHandle handle(path, "r");
    if (!handle.isOpen()) {
        setTiffError(error, handle.failure(QStringLiteral("Cannot read %1 as a TIFF file").arg(path)));
        return 0;
    }
    int count = 1;
    while (TIFFReadDirectory(handle.get())) {
        if (++count > TiffLimits::kMaxPages) {
            setTiffError(error,
                         QStringLiteral("%1 has more than %2 pages").arg(path).arg(TiffLimits::kMaxPages));
            return 0;
        }
    }
    if (handle.libraryErrorCount() > 0) {
        setTiffError(error, handle.failure(QStringLiteral("%1 is damaged").arg(path)));
        return 0;
    }
    return count;
}

namespace {
// Decodes the page in the handle's current directory. errorsBefore and warningsBefore are
// the handle's counts before the page was selected: only what came since is the page's.
// The text tags of the current page that a page carries along.
void readAsciiTags(TIFF* tif, PageTags* tags)
{
    tags->clear();
    for (uint32_t tag : TiffPageCopy::copiedAsciiTags()) {
        char* text = nullptr;
        if (TIFFGetField(tif, tag, &text) && text) tags->insert(tag, QString::fromLatin1(text));
    }
}

[[nodiscard]] bool decodeCurrentPage(const TiffHandle& handle, int errorsBefore, qsizetype warningsBefore,
                                     const QString& path, int page, PixImage* image, PageTags* tags,
                                     QString* error)
{
    TIFF* tif = handle.get();
    // Only the library's errors refuse the page; its warnings (an unknown tag, a tag of
    // the wrong type that it drops) are passed on for the log.
    const auto keepWarnings = [&handle, warningsBefore] {
        QStringList lines = handle.warnings().mid(warningsBefore);
        lines.removeDuplicates(); // the first page's are reported again when it is selected
        t_warnings = lines.join(QLatin1Char('\n'));
    };
    TiffForm f;
    const bool formOk = readForm(tif, &f);
    if (f.w == 0 || f.h == 0 || f.w > TiffLimits::kMaxImageSide || f.h > TiffLimits::kMaxImageSide ||
        uint64_t(f.w) * f.h > TiffLimits::kMaxPagePixels)
        return failTiff(error, QStringLiteral("Page %1 of %2 has an unusable size (%3 x %4 pixels)")
                                   .arg(page)
                                   .arg(path)
                                   .arg(f.w)
                                   .arg(f.h));
    // 1-bit and 8-bit grey pages in strips are read straight into a Pix of their depth.
    const bool greyForm =
        formOk && (f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK) &&
        f.spp == 1 && (f.bps == 1 || f.bps == 8) && f.sampleFormat == SAMPLEFORMAT_UINT && !TIFFIsTiled(tif);
    QString why;
    PIX* pix = nullptr;
    bool seenOrder = false; // already turned as the orientation tag says
    if (!formOk)
        why = QStringLiteral("%1 samples of %2 bits per pixel are not supported").arg(f.spp).arg(f.bps);
    else if (greyForm)
        pix = readGreyStrips(tif, f.w, f.h, f.bps, (f.photometric == PHOTOMETRIC_MINISBLACK) == (f.bps == 1));
    else if ((seenOrder = samplesReadable(f)))
        pix = readSamples(tif, f, &why);
    else
        pix = readRgba(tif, f, &why);
    if (!pix || handle.libraryErrorCount() > errorsBefore) {
        if (pix) pixDestroy(&pix);
        const QString what = QStringLiteral("Cannot decode page %1 of %2").arg(page).arg(path);
        return failTiff(error, handle.failure(why.isEmpty() ? what : what + QStringLiteral(": ") + why));
    }
    if (!seenOrder) pix = oriented(pix, f.orientation);
    if (!pix) return failTiff(error, QStringLiteral("Cannot decode page %1 of %2").arg(page).arg(path));
    PixImage result(pix);
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const auto usable = [](float r) { return std::isfinite(r) && r > 0 && r < 1e6f ? double(r) : 0.0; };
    // A page seen turned a quarter has its across and down resolutions swapped.
    if (f.orientation >= ORIENTATION_LEFTTOP && f.orientation <= ORIENTATION_LEFTBOT) std::swap(xres, yres);
    result.setResolution(usable(xres), usable(yres));
    result.setResolutionUnit(unit);
    if (tags) readAsciiTags(tif, tags);
    keepWarnings();
    *image = std::move(result);
    return true;
}
} // namespace

namespace {
// The opened TIFF at page (from 1); false, with the reason, when the file or the page cannot
// be read.
[[nodiscard]] bool atTiffPage(TiffHandle& handle, const QString& path, int page, QString* error)
{
    if (!handle.isOpen())
        return failTiff(error, handle.failure(QStringLiteral("Cannot read %1 as a TIFF file").arg(path)));
    if (page < 1 || page > TiffLimits::kMaxPages || !TIFFSetDirectory(handle.get(), tdir_t(page - 1)) ||
        handle.libraryErrorCount() > 0)
        return failTiff(error,
                        handle.failure(QStringLiteral("Cannot read page %1 of %2").arg(page).arg(path)));
    return true;
}
} // namespace

bool readTiffPage(const QString& path, int page, PixImage* image, PageTags* tags, QString* error)
{
    t_warnings.clear();
    TiffHandle handle(path, "r");
    if (!atTiffPage(handle, path, page, error)) return false;
    return decodeCurrentPage(handle, 0, 0, path, page, image, tags, error);
}

bool readTiffPageTags(const QString& path, int page, PageTags* tags, QString* error)
{
    t_warnings.clear();
    TiffHandle handle(path, "r");
    if (!atTiffPage(handle, path, page, error)) return false;
    readAsciiTags(handle.get(), tags);
    return true;
}

struct TiffPageSequence::State
{
    QString path;
    std::unique_ptr<TiffHandle> handle;
    int current = 0; // the page of the handle's current directory; 0 before the first read
};

TiffPageSequence::TiffPageSequence(const QString& path) : m_state(std::make_unique<State>())
{
    m_state->path = path;
}

TiffPageSequence::~TiffPageSequence() = default;

bool TiffPageSequence::read(int page, PixImage* image, PageTags* tags, QString* error)
{
    State& s = *m_state;
    t_warnings.clear();
    if (!s.handle) {
        s.handle = std::make_unique<TiffHandle>(s.path, "r");
        s.current = 1;
    }
    TiffHandle& handle = *s.handle;
    if (!handle.isOpen())
        return failTiff(error, handle.failure(QStringLiteral("Cannot read %1 as a TIFF file").arg(s.path)));
    const int errorsBefore = handle.libraryErrorCount();
    const qsizetype warningsBefore = handle.warnings().size();
    bool selected = page >= 1 && page <= TiffLimits::kMaxPages;
    if (selected && page != s.current) {
        // A later page is reached from the page before it; an earlier one from the first.
        if (s.current > 0 && page > s.current) {
            while (selected && s.current < page)
                selected = TIFFReadDirectory(handle.get()) != 0 && ++s.current;
        } else {
            selected = TIFFSetDirectory(handle.get(), tdir_t(page - 1)) != 0;
        }
        s.current = selected ? page : 0;
    }
    bool read = selected && handle.libraryErrorCount() == errorsBefore;
    if (!read)
        setTiffError(error,
                     handle.failure(QStringLiteral("Cannot read page %1 of %2").arg(page).arg(s.path)));
    else
        read = decodeCurrentPage(handle, errorsBefore, warningsBefore, s.path, page, image, tags, error);
    // After a failure the file is opened afresh, so no message of this page comes with the next.
    if (!read) s.handle.reset();
    return read;
}
} // namespace ImageFiles
