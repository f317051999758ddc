/*
 * Turns a field's zone into zoom and scroll calls on a ViewPort. Position is the entry for each
 * field: without a visible zone it falls back to the default position, otherwise it sets the
 * horizontal scroll and then the vertical one, by the zone or by the field's OMR group. The only
 * memory is lastPositionedGroup, which the caller must carry from one Result into the next
 * Context.
 */
#include "indexing/ViewPositioning.h"

#include "foundation/Common_Functions_Text.h"

#include <algorithm>
#include <cmath>

namespace ViewPositioning {
using Common_Functions::RoundHalfEven;

namespace {

// The vertical position for a zone from top to bottom (step of a field not in a group).
void positioningVertical(int32_t top, int32_t bottom, const Context& c, ViewPort& view)
{
    const double z = view.zoomFactor();
    const double H = c.pageHeight;
    const double h = bottom - top;
    // Unequal resolutions stretch the vertical scroll: 200 by 100 gives 2. A resY of 0 counts as
    // equal.
    const double ratio = c.resY != 0 ? c.resX / c.resY : 1.0;
    // A low zone gets space above it that shrinks as the zone grows. With top 1000, bottom 1100,
    // zoom 0.5, a view of 5580 twips and ratio 1 this is 500 - 0.5 * 250 = 375.
    if (h < 7.0 / 16.0 * H)
        view.setScrollY(
            RoundHalfEven((top * z - z * view.heightTwips() * (top - bottom + 350) / 5580.0) * ratio));
    else if (h > 7.0 / 16.0 * H && h < 9.0 / 16.0 * H)
        view.setScrollY(RoundHalfEven((top * z - 50) * ratio));
    else if (h > 9.0 / 16.0 * H)
        view.zoom(ZoomFitToWindow);
    // The zoom may have just changed, so it is read again. A scroll past the zone's top is pulled
    // back to 50 above it: a bottom of 1500 in the example gives 575, beyond 500, and ends at 450.
    const double zNow = view.zoomFactor();
    if (view.scrollY() > top * zNow) view.setScrollY(std::max(RoundHalfEven(top * zNow - 50), 1));
}

int32_t positioningScrollX(double x0, int32_t templateLeft, double z)
{
    // The margin left of the zone is 50 view units, or 5 when the template has the zone close to
    // the page's left edge.
    return RoundHalfEven(x0 * z - (templateLeft <= 49 ? 5 : 50));
}

} // namespace

void ApplyDefaultPosition(int32_t position, bool fitToWindow, int32_t pageWidth, int32_t pageHeight,
                          ViewPort& view)
{
    switch (position) {
    case 0:
        view.zoom(fitToWindow ? ZoomFitToWindow : ZoomFitToWidth);
        break;
    case 1:
        view.zoom(ZoomFitToWindow);
        break;
    case 2:
        view.zoom(ZoomFitToWidth);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        // Zoom comes before scroll because scroll positions are in view units, which depend on the
        // zoom.
        view.zoom(Zoom50);
        view.setScrollX(position == 4 || position == 6 ? RoundHalfEven(pageWidth / 2.0) : 0);
        view.setScrollY(position == 5 || position == 6 ? RoundHalfEven(pageHeight / 2.0) : 0);
        break;
    default:
        break;
    }
}

bool ShowsOutline(const Field& f, const Context& c)
{
    return f.hasZone && !f.hideZone && !c.keepViewForReroute && !(f.useDiscover && !f.showSearchBorder);
}

Result Position(const Field& f, const Context& c, ViewPort& view)
{
    Result r;
    r.lastPositionedGroup = c.lastPositionedGroup;
    if (!f.hasZone || f.hideZone) {
        ApplyDefaultPosition(c.defaultPosition, c.fitToWindow, c.pageWidth, c.pageHeight, view);
        view.setVisible(true);
        return r;
    }
    // Tested after the fallback above, so fields without a visible zone still get the default
    // position. The view and the remembered group stay as they are.
    if (c.keepViewForReroute) return r;

    // Hidden while zoom and scroll change step by step; every path from here on ends at the call
    // that shows it again.
    view.setVisible(false);
    if (!f.inGroup) view.zoom(ZoomFitToWidth);
    r.outline = ShowsOutline(f, c);
    const ZoneRect& z = c.zone;
    if (z.Left == 0 && z.Top == 0 && z.Right == 0 && z.Bottom == 0) {
        view.setScrollX(0);
        view.setScrollY(0);
    }
    view.setScrollX(positioningScrollX(f.inGroup ? f.groupLeft : z.Left, f.templateLeft, view.zoomFactor()));
    if (!f.inGroup) {
        positioningVertical(z.Top, z.Bottom, c, view);
    } else if (c.currentGroup != c.lastPositionedGroup) {
        bool followedField = false;
        switch (c.defaultPosition) {
        case 1:
            view.zoom(ZoomFitToWindow);
            break;
        case 2:
            view.zoom(ZoomFitToWidth);
            break;
        case 0:
            if (f.groupBottom - f.groupTop < 4.0 / 16.0 * c.pageHeight) {
                const double zf = view.zoomFactor();
                const double ratio = c.resY != 0 ? c.resX / c.resY : 1.0;
                view.setScrollY(
                    RoundHalfEven((f.groupTop * zf -
                                   zf * view.heightTwips() * (f.groupTop - f.groupBottom + 350) / 5580.0) *
                                  ratio));
            } else {
                view.setScrollX(positioningScrollX(z.Left, f.templateLeft, view.zoomFactor()));
                positioningVertical(z.Top, z.Bottom, c, view);
                followedField = true;
            }
            break;
        default:
            break;
        }
        // An empty name makes the group's next field count as a new group and be positioned by its
        // own zone. After placing the whole group its name is kept, and later fields leave the
        // vertical scroll alone.
        r.lastPositionedGroup = followedField ? QString() : c.currentGroup;
    } else {
        if (c.defaultPosition == 0 || c.defaultPosition == 2)
            view.zoom(ZoomFitToWidth);
        else if (c.defaultPosition == 1)
            view.zoom(ZoomFitToWindow);
        r.lastPositionedGroup = c.currentGroup;
    }
    view.setVisible(true);
    return r;
}

} // namespace ViewPositioning
