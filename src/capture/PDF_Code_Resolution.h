#pragma once
// The resolution of a page image that carries none, guessed from its size in pixels:
// a page whose sides match a known paper size at one of the usual scan resolutions,
// upright or on its side, within -1.25 % and +0.6 % of the paper's size.

#include <cstdint>

namespace PDF_Code {

// A5, A4, A3, Letter and Legal at 150, 200, 300 and 400 dpi, tried resolution by
// resolution, paper by paper in that order. The first match is logged at level 8 and
// its resolution returned; 0 when no paper matches.
int32_t EstimateImageResolution(int32_t heightPixels, int32_t widthPixels);

// The same for B5 and B4 at 200, 300 and 400 dpi.
int32_t EstimateImageResolution1(int32_t heightPixels, int32_t widthPixels);

} // namespace PDF_Code
