#pragma once
// A position on a page image, in pixels: X from the left edge, Y from the top edge
// (growing downwards). In an array of found registration points an element with X = 0 or
// Y = 0 stands for a point that was not found.

#include <cstdint>

struct ImagePoint
{
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const ImagePoint&) const = default;
};
