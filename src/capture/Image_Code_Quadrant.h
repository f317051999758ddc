#pragma once
// The quadrant view of the page view's keys: the page zoomed by its resolution and
// scrolled to one corner, cycling clockwise from the top right.

#include <cstdint>

class PageView;

namespace Image_Code {
// Quadrant 0 or 4 becomes 1, 1 becomes 2, 2 becomes 3, 3 becomes 4, and is shown.
void CycleQuadrantView(PageView& view, int32_t& quadrant);
// Zooms by the page's horizontal resolution and orientation (other resolutions keep the
// zoom) and scrolls to quadrant 1 top right, 2 bottom right, 3 bottom left, 4 top left.
void ShowQuadrant(PageView& view, int32_t quadrant);
} // namespace Image_Code
