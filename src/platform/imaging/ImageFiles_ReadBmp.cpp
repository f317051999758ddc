#include "platform/imaging/ImageFiles_Raster.h"

#include <QList>
#include <QRgb>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace ImageFiles {
namespace {
uint32_t bmpU8(const QByteArray& b, qsizetype at)
{
    return at >= 0 && at < b.size() ? uint32_t(uint8_t(b[at])) : 0;
}
uint32_t bmpLe16(const QByteArray& b, qsizetype at)
{
    return bmpU8(b, at) | bmpU8(b, at + 1) << 8;
}
uint32_t bmpLe32(const QByteArray& b, qsizetype at)
{
    return bmpLe16(b, at) | bmpLe16(b, at + 2) << 16;
}

// Compression codes of the header.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitfields = 3;   // Windows; in an OS/2 2.x header: Huffman 1D
constexpr uint32_t kJpegOrRle24 = 4; // Windows: JPEG inside; OS/2 2.x: RLE24
constexpr uint32_t kPng = 5;
constexpr uint32_t kAlphaBitfields = 6; // four masks after a 40-byte header

// The header sizes of Windows: BITMAPINFOHEADER and its versions 2 to 5. Other sizes from
// 16 to 64 bytes are OS/2 2.x headers, whose first fields are the same.
[[nodiscard]] bool isWindowsHeader(uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// One colour field of a bit-field pixel: its mask shifted down, widened to 0..255 the way
// common readers do (the field's full value is full intensity).
struct Field
{
    uint32_t mask = 0;
    int shift = 0;
    uint64_t top = 0; // the field's largest value

    explicit Field(uint32_t m = 0) : mask(m)
    {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        top = uint64_t(mask >> shift);
        // Gaps inside a mask are not colour bits: the field ends at its first gap.
        top = (uint64_t(1) << std::countr_one(uint32_t(top))) - 1;
    }
    int value(uint32_t pixel) const
    {
        if (top == 0) return 0;
        const uint64_t v = uint64_t((pixel & mask) >> shift) & top;
        return int((v * 255 + top / 2) / top);
    }
};
} // namespace

BmpDecoding decodeBmp(const QByteArray& b, QImage* image, QString* why)
{
    const auto refuse = [&](const QString& text) {
        if (why) *why = text;
        return BmpDecoding::Refused;
    };
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return refuse(QStringLiteral("not a BMP file"));
    const uint32_t headerSize = bmpLe32(b, 14);
    const bool core = headerSize == 12; // OS/2 1.x: 16-bit sizes, 3-byte palette entries
    if (!core && (headerSize < 16 || headerSize > 1024))
        return refuse(QStringLiteral("its header size %1 is not one of a BMP file").arg(headerSize));
    if (b.size() < 14 + qsizetype(headerSize)) return refuse(QStringLiteral("its header is cut off"));
    const bool windows = isWindowsHeader(headerSize) || headerSize > 124;
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = kRgb, coloursUsed = 0;
    if (core) {
        width = bmpLe16(b, 18);
        height = bmpLe16(b, 20);
        bits = bmpLe16(b, 24);
    } else {
        width = int32_t(bmpLe32(b, 18));
        height = int32_t(bmpLe32(b, 22));
        bits = bmpLe16(b, 28);
        if (headerSize >= 20) compression = bmpLe32(b, 30);
        if (headerSize >= 36) coloursUsed = bmpLe32(b, 46);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width < 1 || height < 1)
        return refuse(QStringLiteral("it has no picture (%1 x %2)").arg(width).arg(height));

    // RLE and embedded JPEG or PNG go to the library reader.
    if (compression == kRle8 || compression == kRle4 ||
        (windows && (compression == kJpegOrRle24 || compression == kPng)))
        return BmpDecoding::NotHandled;
    if (!windows && compression != kRgb)
        return refuse(
            QStringLiteral("its OS/2 compression %1 (Huffman or RLE24) is not supported").arg(compression));
    const bool masked = compression == kBitfields || compression == kAlphaBitfields;
    if (compression != kRgb && !masked)
        return refuse(QStringLiteral("its compression %1 is not one of a BMP file").arg(compression));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse(QStringLiteral("%1 bits a pixel is not a BMP depth").arg(bits));
    if (masked && bits != 16 && bits != 32)
        return refuse(QStringLiteral("bit fields at %1 bits a pixel are not supported").arg(bits));

    // Bit-field masks: inside a version 2 or later header, or after a 40-byte one.
    qsizetype tableAt = 14 + qsizetype(headerSize);
    Field red, green, blue, alpha;
    if (masked) {
        const bool afterHeader = headerSize == 40;
        const int count = compression == kAlphaBitfields || (!afterHeader && headerSize >= 56) ? 4 : 3;
        if (b.size() < 54 + 4 * count) return refuse(QStringLiteral("its colour masks are cut off"));
        red = Field(bmpLe32(b, 54));
        green = Field(bmpLe32(b, 58));
        blue = Field(bmpLe32(b, 62));
        if (count == 4) alpha = Field(bmpLe32(b, 66));
        if (afterHeader) tableAt += 4 * count;
    }
    if (!masked || (red.mask == 0 && green.mask == 0 && blue.mask == 0)) {
        // The fields of the plain depths: 16 bits are 5-5-5; 32 bits are B, G, R and an
        // unused byte.
        if (bits == 16) {
            red = Field(0x7C00);
            green = Field(0x03E0);
            blue = Field(0x001F);
        } else {
            red = Field(0x00FF0000);
            green = Field(0x0000FF00);
            blue = Field(0x000000FF);
        }
        alpha = Field();
    }

    // The palette: as many entries as the header says (all the depth allows when it says
    // none), as far as the file holds them before its pixels.
    const uint32_t offBits = bmpLe32(b, 10);
    QList<QRgb> palette;
    if (bits <= 8) {
        const int entry = core ? 3 : 4;
        const qsizetype full = qsizetype(1) << bits;
        qsizetype wanted = coloursUsed > 0 && coloursUsed < uint32_t(full) ? qsizetype(coloursUsed) : full;
        const qsizetype end = offBits > uint32_t(tableAt) ? qsizetype(offBits) : b.size();
        wanted = std::min(wanted, (std::min(end, b.size()) - tableAt) / entry);
        for (qsizetype i = 0; i < wanted; ++i) {
            const qsizetype at = tableAt + i * entry;
            palette << qRgb(int(bmpU8(b, at + 2)), int(bmpU8(b, at + 1)), int(bmpU8(b, at)));
        }
        if (palette.isEmpty()) return refuse(QStringLiteral("it has no colour table"));
        // Indexes past the table are black.
        while (palette.size() < full)
            palette << qRgb(0, 0, 0);
    }

    const qsizetype pixelsAt = offBits >= uint32_t(tableAt)
                                   ? qsizetype(offBits)
                                   : tableAt + qsizetype(palette.size()) * (core ? 3 : 4);
    const int64_t stride = ((width * bits + 31) / 32) * 4;
    if (pixelsAt + stride * height > int64_t(b.size()))
        return refuse(QStringLiteral("the pixel data is cut off"));

    const int w = int(width), h = int(height);
    QImage out;
    if (bits == 1) {
        out = QImage(w, h, QImage::Format_Mono);
        if (!out.isNull()) out.setColorTable(palette);
    } else if (bits <= 8) {
        out = QImage(w, h, QImage::Format_Indexed8);
        if (!out.isNull()) out.setColorTable(palette);
    } else {
        out = QImage(w, h, alpha.top > 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    if (out.isNull()) return refuse(QStringLiteral("not enough memory"));

    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        const uchar* row =
            reinterpret_cast<const uchar*>(b.constData()) + pixelsAt + stride * (topDown ? y : h - 1 - y);
        uchar* line = out.scanLine(y);
        if (bits == 1) {
            std::copy(row, row + (w + 7) / 8, line);
        } else if (bits <= 8) {
            const int perByte = 8 / int(bits);
            const int maskBits = (1 << bits) - 1;
            for (int x = 0; x < w; ++x) {
                const int shift = 8 - int(bits) * (x % perByte + 1);
                line[x] = uchar((row[x / perByte] >> shift) & maskBits);
            }
        } else {
            QRgb* px = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < w; ++x) {
                uint32_t p = 0;
                if (bits == 16) {
                    p = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
                } else if (bits == 24) {
                    p = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
                } else {
                    const uchar* q = row + 4 * x;
                    p = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
                }
                const int a = alpha.top > 0 ? alpha.value(p) : 255;
                if (alpha.top > 0 && a != 0) anyAlpha = true;
                px[x] = qRgba(red.value(p), green.value(p), blue.value(p), a);
            }
        }
    }
    // An alpha mask whose values are all zero is a file that does not use it (as Windows
    // and the browsers read it): opaque, not an empty page.
    if (alpha.top > 0 && !anyAlpha) {
        for (int y = 0; y < h; ++y) {
            QRgb* px = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                px[x] |= 0xFF000000u;
        }
        out.reinterpretAsFormat(QImage::Format_RGB32);
    }
    *image = std::move(out);
    return BmpDecoding::Decoded;
}
} // namespace ImageFiles
