#pragma once
// BMP files written byte by byte for the image-reading tests: every header size (OS/2 1.x
// and 2.x, Windows versions 1 to 5), palettes of 3 or 4 bytes an entry, bit-field masks in
// the header or after it, rows bottom-up or top-down.

#include <QByteArray>
#include <QList>
#include <QRgb>

#include <bit>
#include <cstdint>
#include <functional>

namespace BmpTestFiles {
inline void putLe(QByteArray& b, qsizetype at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((value >> (8 * i)) & 0xFF);
}

struct BmpFile
{
    uint32_t headerSize = 40;
    int bits = 24;
    uint32_t compression = 0;
    QList<uint32_t> masks; // red, green, blue (, alpha)
    bool masksAfterHeader = false;
    QList<QRgb> palette;
    bool threeBytePalette = false;
    bool topDown = false;
    int width = 5;
    int height = 3;
    // The stored value of each pixel (palette index or packed bits), row 0 at the top.
    std::function<uint32_t(int x, int y)> value;

    QByteArray bytes() const
    {
        QByteArray header(int(headerSize), '\0');
        putLe(header, 0, headerSize, 4);
        if (headerSize == 12) {
            putLe(header, 4, width, 2);
            putLe(header, 6, height, 2);
            putLe(header, 8, 1, 2);
            putLe(header, 10, uint32_t(bits), 2);
        } else {
            putLe(header, 4, width, 4);
            putLe(header, 8, uint32_t(topDown ? -height : height), 4);
            putLe(header, 12, 1, 2);
            putLe(header, 14, uint32_t(bits), 2);
            if (headerSize >= 20) putLe(header, 16, compression, 4);
            if (headerSize >= 40) {
                putLe(header, 24, 3780, 4); // 96 dpi
                putLe(header, 28, 3780, 4);
                putLe(header, 32, uint32_t(palette.size()), 4);
            }
            if (!masksAfterHeader)
                for (int i = 0; i < masks.size() && 40 + 4 * i + 4 <= int(headerSize); ++i)
                    putLe(header, 40 + 4 * i, masks[i], 4);
        }
        QByteArray tables;
        if (masksAfterHeader)
            for (uint32_t m : masks) {
                QByteArray four(4, '\0');
                putLe(four, 0, m, 4);
                tables += four;
            }
        for (QRgb c : palette) {
            tables += char(qBlue(c));
            tables += char(qGreen(c));
            tables += char(qRed(c));
            if (!threeBytePalette) tables += '\0';
        }
        const int stride = ((width * bits + 31) / 32) * 4;
        QByteArray pixels(stride * height, '\0');
        for (int y = 0; y < height; ++y) {
            const int row = topDown ? y : height - 1 - y;
            for (int x = 0; x < width; ++x) {
                const uint32_t v = value(x, y);
                if (bits < 8) {
                    const int at = row * stride + x * bits / 8;
                    const int shift = 8 - bits * (x % (8 / bits) + 1);
                    pixels[at] = char(uint8_t(pixels[at]) | (v << shift));
                } else {
                    putLe(pixels, row * stride + x * bits / 8, v, bits / 8);
                }
            }
        }
        QByteArray file("BM");
        file += QByteArray(12, '\0');
        const uint32_t offBits = uint32_t(14 + header.size() + tables.size());
        putLe(file, 2, uint32_t(offBits + pixels.size()), 4);
        putLe(file, 10, offBits, 4);
        return file + header + tables + pixels;
    }
};

// Packs a colour into bit fields, each channel scaled to its field's range.
inline uint32_t pack(QRgb c, const QList<uint32_t>& masks)
{
    const int channels[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
    uint32_t v = 0;
    for (int i = 0; i < masks.size(); ++i) {
        if (masks[i] == 0) continue;
        const int shift = std::countr_zero(masks[i]);
        const uint64_t top = masks[i] >> shift;
        v |= uint32_t((uint64_t(channels[i]) * top + 127) / 255) << shift;
    }
    return v;
}

} // namespace BmpTestFiles
