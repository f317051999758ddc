/*
 * Zooms a page by its resolution and scrolls it to one corner, with the caller keeping the
 * quadrant number between calls. The zoom is set first, because the scroll positions depend on how
 * much of the page it lets the viewport show.
 */
#include "capture/Image_Code_Quadrant.h"

#include "platform/imaging/PageView.h"

#include <cmath>

namespace Image_Code {
void CycleQuadrantView(PageView& view, int32_t& quadrant)
{
    quadrant = quadrant >= 1 && quadrant <= 3 ? quadrant + 1 : 1;
    ShowQuadrant(view, quadrant);
}

void ShowQuadrant(PageView& view, int32_t quadrant)
{
    if (!view.hasImage()) return;
    const PixImage& page = view.image();
    // A square page takes the landscape zoom.
    const bool portrait = page.width() < page.height();
    switch (std::lround(page.xResolution())) {
    case 400:
        view.setZoom(portrait ? 0.27 : 0.19);
        break;
    case 300:
        view.setZoom(portrait ? 0.36 : 0.33);
        break;
    case 200:
        view.setZoom(portrait ? 0.53 : 0.46);
        break;
    default:
        break;
    }
    // The image size the viewport shows at this zoom.
    const int shownWidth = int(view.viewport()->width() / view.zoom());
    const int shownHeight = int(view.viewport()->height() / view.zoom());
    // At zoom 0.5 a viewport 800 wide shows 1600 columns, so a page 2500 wide scrolls to 900; a
    // page that fits gives 0.
    const int right = std::max(0, page.width() - shownWidth);
    const int bottom = std::max(0, page.height() - shownHeight);
    switch (quadrant) {
    case 1:
        view.setScrollPosition(QPoint(right, 0));
        break;
    case 2:
        view.setScrollPosition(QPoint(right, bottom));
        break;
    case 3:
        view.setScrollPosition(QPoint(0, bottom));
        break;
    default:
        view.setScrollPosition(QPoint(0, 0));
        break;
    }
}
} // namespace Image_Code
