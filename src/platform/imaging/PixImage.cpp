/*
 * Owns one Leptonica Pix and turns it into a QImage and back. Pixels enter through fromQImage(),
 * blank() or a Pix handed to the constructor or reset(), and leave as a copy through toQImage(). A
 * failed creation ends as an image with a null Pix, so callers test isNull() on the result. The
 * copying loops share Leptonica's line layout: wpl 32-bit words per line, the first pixel in the
 * highest bits of its word. normalised() works on bare Pix pointers, so its result still needs an
 * owner.
 */
#include "platform/imaging/PixImage.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstring>

PixImage::PixImage(PIX* pix) : m_pix(pix)
{
    // A Pix holds whole-number resolutions only. A fractional one has to be set again with
    // setResolution() after construction, and the unit stays at inches until setResolutionUnit()
    // is called.
    if (m_pix) {
        m_xRes = pixGetXRes(m_pix);
        m_yRes = pixGetYRes(m_pix);
    }
}

// pixCopy with a null target duplicates the pixels. A pixClone would only share them, and drawing
// into one image would then change the other.
PixImage::PixImage(const PixImage& other)
    : m_pix(other.m_pix ? pixCopy(nullptr, other.m_pix) : nullptr), m_xRes(other.m_xRes),
      m_yRes(other.m_yRes), m_resUnit(other.m_resUnit)
{
}

PixImage& PixImage::operator=(const PixImage& other)
{
    // The copy is finished before the old pixels go, so both exist for a moment. std::move selects
    // the move assignment, which frees the old Pix and keeps this from calling itself.
    if (this != &other) {
        PixImage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PixImage::PixImage(PixImage&& other) noexcept
    : m_pix(other.m_pix), m_xRes(other.m_xRes), m_yRes(other.m_yRes), m_resUnit(other.m_resUnit)
{
    // Without this both destructors would drop the same reference. The source becomes a null image
    // but keeps its resolution values.
    other.m_pix = nullptr;
}

PixImage& PixImage::operator=(PixImage&& other) noexcept
{
    // Moving an image onto itself would otherwise destroy its own pixels before taking them over.
    if (this != &other) {
        if (m_pix) pixDestroy(&m_pix);
        m_pix = other.m_pix;
        other.m_pix = nullptr;
        m_xRes = other.m_xRes;
        m_yRes = other.m_yRes;
        m_resUnit = other.m_resUnit;
    }
    return *this;
}

PixImage::~PixImage()
{
    if (m_pix) pixDestroy(&m_pix);
}

void PixImage::reset(PIX* pix)
{
    // Handing back the Pix already held must change nothing: destroying it first would leave m_pix
    // pointing at freed memory.
    if (pix == m_pix) return;
    if (m_pix) pixDestroy(&m_pix);
    m_pix = pix;
    if (m_pix) setResolution(m_xRes, m_yRes);
}

void PixImage::quietLeptonica()
{
    static const bool quiet = [] {
        setMsgSeverity(L_SEVERITY_NONE);
        return true;
    }();
    (void)quiet;
}

PIX* PixImage::release()
{
    // The caller must now destroy the Pix. The resolution stays here, so a later reset() passes it
    // on to the replacement.
    PIX* p = m_pix;
    m_pix = nullptr;
    return p;
}

int PixImage::width() const
{
    return m_pix ? static_cast<int>(pixGetWidth(m_pix)) : 0;
}
int PixImage::height() const
{
    return m_pix ? static_cast<int>(pixGetHeight(m_pix)) : 0;
}
int PixImage::pixDepth() const
{
    return m_pix ? static_cast<int>(pixGetDepth(m_pix)) : 0;
}

int PixImage::bitsPerPixel() const
{
    const int d = pixDepth();
    return d == 32 ? 24 : d;
}

void PixImage::setResolution(double x, double y)
{
    // The doubles keep the exact values, while the Pix gets them rounded and never below 0: 203.2
    // is stored there as 203.
    m_xRes = x;
    m_yRes = y;
    if (m_pix) {
        // pixSetResolution ignores 0, which must clear a resolution as well.
        pixSetXRes(m_pix, static_cast<l_int32>(std::lround(std::max(x, 0.0))));
        pixSetYRes(m_pix, static_cast<l_int32>(std::lround(std::max(y, 0.0))));
    }
}

PIX* PixImage::normalised(PIX* pix)
{
    quietLeptonica();
    if (!pix) return nullptr;
    // Based on the map: greys only give 1 bit (from 1 bit) or grey, colours give RGB.
    PIX* out = pixGetColormap(pix) ? pixRemoveColormap(pix, REMOVE_CMAP_BASED_ON_SRC) : pixClone(pix);
    // The input is used up on every path, also when conversion fails. After pixClone both pointers
    // name one Pix with two references, so this drops one and leaves out valid.
    pixDestroy(&pix);
    if (!out) return nullptr;
    const l_int32 d = pixGetDepth(out);
    PIX* result = nullptr;
    switch (d) {
    case 1:
    case 8:
        return out;
    case 2:
    case 4:
        result = pixConvertTo8(out, 0);
        break;
    case 16:
        // Keeps the upper byte of each sample: 0x1234 becomes 0x12.
        result = pixConvert16To8(out, L_MS_BYTE);
        break;
    case 24:
        result = pixConvert24To32(out);
        break;
    case 32:
        if (pixGetSpp(out) == 4) {
            // Transparent parts are paper: blend over white.
            result = pixAlphaBlendUniform(out, 0xffffff00);
            if (result) pixSetSpp(result, 3);
            break;
        }
        pixSetSpp(out, 3);
        return out;
    default:
        break;
    }
    // Only converted pages get here with a result. An unsupported depth leaves it null, and out is
    // released either way.
    if (result) pixCopyResolution(result, out);
    pixDestroy(&out);
    return result;
}

PixImage PixImage::blank(int width, int height, int bits, QColor fill)
{
    quietLeptonica();
    const int depth = bits == 24 || bits == 32 ? 32 : bits;
    // Depth 24 has become 32 by now, so 1, 8, 24 and 32 pass and a value such as 4 gives a null
    // image.
    if (width <= 0 || height <= 0 || (depth != 1 && depth != 8 && depth != 32)) return PixImage();
    PIX* pix = pixCreate(width, height, depth);
    if (!pix) return PixImage();
    // pixCreate starts with zeros, which is white at this depth. Pure red has grey 87 (255 * 11 /
    // 32) and fills black; yellow has 215 and stays white.
    if (depth == 1) {
        // Black (1) only when the colour is dark.
        if (qGray(fill.rgb()) < 128) pixSetAll(pix);
    } else if (depth == 8) {
        pixSetAllArbitrary(pix, static_cast<l_uint32>(qGray(fill.rgb())));
    } else {
        pixSetSpp(pix, 3);
        l_uint32 value = 0;
        composeRGBPixel(fill.red(), fill.green(), fill.blue(), &value);
        pixSetAllArbitrary(pix, value);
    }
    return PixImage(pix);
}

QImage PixImage::toQImage() const
{
    if (!m_pix) return QImage();
    const int w = width();
    const int h = height();
    const l_int32 wpl = pixGetWpl(m_pix);
    const l_uint32* data = pixGetData(m_pix);
    QImage image;
    switch (pixDepth()) {
    case 1: {
        image = QImage(w, h, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Whole bytes are copied, rounded up: 10 pixels take 2 bytes, the unused bits of the last
        // one going along.
        const int bytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y) {
            const l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
            uchar* dst = image.scanLine(y);
            // Shifting takes the bytes from the top of each word down, whatever the machine's byte
            // order. Byte 5 is in word 1 (5 >> 2) at shift 16 (24 - 8 * 1).
            for (int b = 0; b < bytes; ++b)
                dst[b] = static_cast<uchar>(line[b >> 2] >> (24 - 8 * (b & 3)));
        }
        break;
    }
    case 8: {
        image = QImage(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                dst[x] = static_cast<uchar>(GET_DATA_BYTE(line, x));
        }
        break;
    }
    case 32: {
        image = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
            QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                l_int32 r, g, b;
                extractRGBValues(line[x], &r, &g, &b);
                dst[x] = qRgb(r, g, b);
            }
        }
        break;
    }
    default:
        return QImage();
    }
    // Qt wants dots per metre: 118.11 per cm times 100 and 300 per inch divided by 0.0254 both
    // give 11811.
    if (m_resUnit == 3) {
        image.setDotsPerMeterX(static_cast<int>(std::lround(m_xRes * 100.0)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(m_yRes * 100.0)));
    } else if (m_xRes > 0 && m_yRes > 0) {
        image.setDotsPerMeterX(static_cast<int>(std::lround(m_xRes / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(m_yRes / 0.0254)));
    }
    return image;
}

namespace {
// Grey by its format (an indexed image by its colour table). QImage::isGrayscale() would
// also say so of an RGB image that happens to hold only greys, which must stay RGB, and
// not of an indexed image whose greys are not in order.
[[nodiscard]] bool isGreyFormat(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return true;
    case QImage::Format_Indexed8:
        return image.allGray();
    default:
        return false;
    }
}
} // namespace

PixImage PixImage::fromQImage(const QImage& source)
{
    quietLeptonica();
    if (source.isNull()) return PixImage();
    const int w = source.width();
    const int h = source.height();
    PIX* pix = nullptr;
    if (source.depth() == 1) {
        // Also brings images with the lowest bit first into the order the loop below expects, the
        // first pixel in the top bit.
        const QImage mono = source.convertToFormat(QImage::Format_Mono);
        // Which index is black depends on the colour table.
        const bool zeroIsBlack = mono.colorCount() >= 2 && qGray(mono.color(0)) < qGray(mono.color(1));
        pix = pixCreate(w, h, 1);
        if (!pix) return PixImage();
        const l_int32 wpl = pixGetWpl(pix);
        l_uint32* data = pixGetData(pix);
        const int bytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y) {
            const uchar* src = mono.constScanLine(y);
            l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
            for (int b = 0; b < bytes; ++b) {
                const uchar v = zeroIsBlack ? static_cast<uchar>(~src[b]) : src[b];
                line[b >> 2] |= static_cast<l_uint32>(v) << (24 - 8 * (b & 3));
            }
        }
        // Inverting can set bits beyond the page edge. For a width of 40 the mask is 0xff000000,
        // keeping the 8 pixels in the last word. A width divisible by 32 must skip this, because
        // its mask would be 0 and wipe real pixels.
        if (w % 32) {
            // Clear the padding bits after the last pixel of each line.
            const l_uint32 mask = ~(0xffffffffu >> (w % 32));
            for (int y = 0; y < h; ++y)
                data[static_cast<qsizetype>(y) * wpl + wpl - 1] &= mask;
        }
    } else if (isGreyFormat(source)) {
        const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
        pix = pixCreate(w, h, 8);
        if (!pix) return PixImage();
        const l_int32 wpl = pixGetWpl(pix);
        l_uint32* data = pixGetData(pix);
        for (int y = 0; y < h; ++y) {
            const uchar* src = grey.constScanLine(y);
            l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
            for (int x = 0; x < w; ++x)
                SET_DATA_BYTE(line, x, src[x]);
        }
    } else {
        const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
        pix = pixCreate(w, h, 32);
        if (!pix) return PixImage();
        pixSetSpp(pix, 3);
        const l_int32 wpl = pixGetWpl(pix);
        l_uint32* data = pixGetData(pix);
        for (int y = 0; y < h; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
            for (int x = 0; x < w; ++x)
                composeRGBPixel(qRed(src[x]), qGreen(src[x]), qBlue(src[x]), &line[x]);
        }
    }
    PixImage image(pix);
    if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0) {
        // Dots per metre are whole numbers: 300 dpi comes back as 299.9994.
        const auto dpi = [](int dpm) {
            // Values within 0.05 of a whole number are taken as that number. 8051 dots per metre
            // give 204.4954, which is too far off and stays fractional.
            const double d = dpm * 0.0254;
            return std::abs(d - std::round(d)) < 0.05 ? std::round(d) : d;
        };
        image.setResolution(dpi(source.dotsPerMeterX()), dpi(source.dotsPerMeterY()));
    }
    return image;
}
