#pragma once
// A rectangle on a page image, in pixels. The fields are stored in the order
// Left, Right, Top, Bottom; the helpers that build and read it take the sides in
// the order left, top, right, bottom (Common_Functions::MakeZoneRect). The sides may
// be swapped (Left greater than Right); width and height stay positive.

#include <cstdint>

struct ZoneRect
{
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;

    bool operator==(const ZoneRect&) const = default;
};
