#pragma once
// Test documents for the benchmarks: 300 dpi A4 bilevel pages with text-like marks,
// G4-encoded by libtiff. One generator, so every benchmark times the same pages.

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace BenchPages {
constexpr uint32_t kWidth = 2480, kHeight = 3508; // A4 at 300 dpi

// One bilevel page, 1 = black, rows of (kWidth + 7) / 8 bytes: lines of word-like black
// boxes, as a typed letter looks to a coder.
inline std::vector<uint8_t> textPage(uint32_t seed)
{
    const uint32_t stride = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * kHeight, 0);
    QRandomGenerator rng(seed);
    for (uint32_t line = 300; line + 40 < kHeight - 300; line += 60) {
        uint32_t x = 250;
        while (x < kWidth - 300) {
            const uint32_t word = 40 + rng.bounded(160);
            // Letters as strokes: a vertical stem every 14 pixels and bars across.
            const uint32_t bar = rng.bounded(3);
            for (uint32_t y = line; y < line + 30; ++y)
                for (uint32_t px = x; px < x + word && px < kWidth - 250; ++px)
                    if ((px - x) % 14 < 3 || (y - line) % (10 + bar) < 2)
                        bits[y * stride + px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
            x += word + 30;
        }
    }
    return bits;
}

inline void setPageTags(TIFF* t)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// Writes a document of the given number of pages; distinct pages are reused so the file
// builds quickly. With whiteEvery, pages whiteEvery, 2 * whiteEvery, ... are white sheets;
// pageTags, when given, adds tags to every page.
inline void writeDocument(const QString& path, int pages, int whiteEvery = 0,
                          const std::function<void(TIFF*)>& pageTags = {})
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    std::vector<std::vector<uint8_t>> distinct;
    for (uint32_t s = 0; s < 8; ++s)
        distinct.push_back(textPage(s + 1));
    const uint32_t stride = (kWidth + 7) / 8;
    const std::vector<uint8_t> white(whiteEvery > 0 ? static_cast<size_t>(stride) * kHeight : 0, 0);
    for (int p = 0; p < pages; ++p) {
        setPageTags(t);
        if (pageTags) pageTags(t);
        const bool whiteSheet = whiteEvery > 0 && (p + 1) % whiteEvery == 0;
        const auto& bits = whiteSheet ? white : distinct[static_cast<size_t>(p) % distinct.size()];
        for (uint32_t row = 0; row < kHeight; ++row)
            TIFFWriteScanline(t, const_cast<uint8_t*>(bits.data() + row * stride), row, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}
} // namespace BenchPages
