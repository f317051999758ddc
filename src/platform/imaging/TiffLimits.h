#pragma once
// Limits on what the TIFF page operations accept, checked before anything is
// allocated for a file: a file beyond them is refused with an error, not read.

#include <cstdint>

namespace TiffLimits {
// Pages in one file.
inline constexpr int kMaxPages = 10000;
// Width or height of a page in pixels (A0 at 1200 dpi is about 40000 x 56000).
inline constexpr uint32_t kMaxImageSide = 65536;
// Pixels of one page that is decoded (A0 at 400 dpi, about 15 x 10^7, fits).
inline constexpr uint64_t kMaxPagePixels = uint64_t(1) << 28;
// Samples per pixel and bits per sample of a page.
inline constexpr uint16_t kMaxSamplesPerPixel = 8;
inline constexpr uint16_t kMaxBitsPerSample = 64;
// Strips or tiles of one page, and compressed bytes in one strip or tile.
inline constexpr uint32_t kMaxStrips = 1u << 20;
inline constexpr uint64_t kMaxStripBytes = uint64_t(512) << 20;
} // namespace TiffLimits
