/*
 * Computes where a field's zone lies on a page by plain arithmetic, with no state kept between
 * calls. Template pixels become page pixels by dividing by the resize ratio (template over page
 * resolution) or by multiplying by its inverse. The alignment functions are alternatives that each
 * give page pixels; the OMR, clamp and corner functions then work on such a rectangle. A ratio of
 * 0 is read as 1, so no division by it takes place.
 */
#include "indexing/ZoneLocation.h"

#include "foundation/Common_Functions_Text.h"

#include <algorithm>
#include <cmath>

namespace ZoneLocation {

namespace {
// A zone of which less than 1/kOnPageShare lies on the page, across or down, lies beside it:
// the strip left holds no value, only the edge of one.
constexpr int64_t kOnPageShare = 4;
} // namespace

double ResizeRatio(int32_t templateResolution, double pageResolution)
{
    if (templateResolution == 0 || pageResolution == 0) return 1.0;
    return templateResolution / pageResolution;
}

// At 300 template pixels per inch and 200 on the page the ratio is 1.5, so a left side of 300
// becomes 200.
ZoneRect ScaledZone(const FieldZone& zone)
{
    const double h = zone.hrResize == 0 ? 1.0 : zone.hrResize;
    const double v = zone.vrResize == 0 ? 1.0 : zone.vrResize;
    ZoneRect r;
    r.Left = Common_Functions::RoundHalfEven(zone.left / h);
    r.Top = Common_Functions::RoundHalfEven(zone.top / v);
    r.Right = Common_Functions::RoundHalfEven(zone.right / h);
    r.Bottom = Common_Functions::RoundHalfEven(zone.bottom / v);
    return r;
}

ZoneRect StoredRect(const ZoneRect& scaled, const FieldZone& zone)
{
    const bool hasZone = zone.right != 0 || zone.bottom != 0;
    const bool nothingScaled = scaled.Left == 0 && scaled.Top == 0 && scaled.Right == 0 && scaled.Bottom == 0;
    // The initialiser runs left, right, top, bottom, unlike the order of the fields in FieldZone;
    // swapping the middle two would still compile.
    if (hasZone && nothingScaled) return ZoneRect{zone.left, zone.right, zone.top, zone.bottom};
    return scaled;
}

// Works on each axis separately: without a template resolution across, left and right stay as in
// current, and likewise down. A side whose scaled value is 0 is worked out afresh, so a template
// left of 300 at 300 per inch gives 200 on a page of 200. A side that is truly 0 comes out as 0
// again.
ZoneRect AlignNone(const ZoneRect& current, const ZoneRect& scaled, const FieldZone& zone, int32_t templateHR,
                   int32_t templateVR, double resX, double resY)
{
    ZoneRect r = current;
    auto side = [](int32_t scaledValue, int32_t templateValue, double pageRes, int32_t templateRes) {
        return scaledValue != 0 ? scaledValue
                                : Common_Functions::RoundHalfEven(templateValue * pageRes / templateRes);
    };
    if (templateHR != 0) {
        r.Left = side(scaled.Left, zone.left, resX, templateHR);
        r.Right = side(scaled.Right, zone.right, resX, templateHR);
    }
    if (templateVR != 0) {
        r.Top = side(scaled.Top, zone.top, resY, templateVR);
        r.Bottom = side(scaled.Bottom, zone.bottom, resY, templateVR);
    }
    return r;
}

// A margin of 100 page pixels at a ratio of 1.5 gives an offset of 150 template pixels, the unit
// AlignByMargins adds to the zone's sides.
void OffsetsFromMargins(const ZoneRect& margins, const FieldZone& zone, int32_t& offsetX, int32_t& offsetY)
{
    // Page pixels to template pixels: the resize ratio is template over page resolution.
    offsetX = Common_Functions::RoundHalfEven(margins.Left * (zone.hrResize == 0 ? 1.0 : zone.hrResize));
    offsetY = Common_Functions::RoundHalfEven(margins.Top * (zone.vrResize == 0 ? 1.0 : zone.vrResize));
}

ZoneRect AlignByMargins(const ZoneRect& current, const FieldZone& zone, const MarginAlignment& m, double resX,
                        double resY)
{
    // A template margin of 0 leaves both sides of that axis at current. Otherwise the shift is
    // made in template pixels and scaled last: left 300, offset 150, margin 120 and a page at 200
    // against 300 give 330 x 2/3 = 220.
    ZoneRect r = current;
    // A template page without a resolution is taken at the page's own.
    const double x = m.templateHR != 0 ? resX / m.templateHR : 1.0;
    const double y = m.templateVR != 0 ? resY / m.templateVR : 1.0;
    // Both sides across move with the printed area, as the top and bottom do: a page
    // shifted sideways must not leave the left side behind (the box's border read).
    if (m.leftMargin != 0)
        r.Left = Common_Functions::RoundHalfEven((zone.left + m.pageOffsetX - m.leftMargin) * x);
    if (m.topMargin != 0)
        r.Top = Common_Functions::RoundHalfEven((zone.top + m.pageOffsetY - m.topMargin) * y);
    if (m.leftMargin != 0)
        r.Right = Common_Functions::RoundHalfEven((zone.right + m.pageOffsetX - m.leftMargin) * x);
    if (m.topMargin != 0)
        r.Bottom = Common_Functions::RoundHalfEven((zone.bottom + m.pageOffsetY - m.topMargin) * y);
    return r;
}

ZoneRect AlignByPoints(ImagePoint mapped, const FieldZone& zone)
{
    const ImagePoint corner{zone.left, zone.top};
    // Only a point with both coordinates 0 counts as not mapped; (0, 40) is used as it is.
    const ImagePoint pt = (mapped.X == 0 && mapped.Y == 0) ? corner : mapped;
    const double h = zone.hrResize == 0 ? 1.0 : zone.hrResize;
    const double v = zone.vrResize == 0 ? 1.0 : zone.vrResize;
    ZoneRect r;
    // The corner is held at 0 or more before right and bottom are derived from it, so a zone
    // pushed over the edge is moved back and not cut. For a zone 300 to 600 across, a ratio of 1.5
    // and a mapped X of 330, left is 220 and right 220 + 200 = 420.
    r.Left = std::max(0, Common_Functions::RoundHalfEven(pt.X / h));
    r.Top = std::max(0, Common_Functions::RoundHalfEven(pt.Y / v));
    r.Right = Common_Functions::RoundHalfEven(r.Left + (zone.right - zone.left) / h);
    r.Bottom = Common_Functions::RoundHalfEven(r.Top + (zone.bottom - zone.top) / v);
    return r;
}

ZoneRect ResizeOMR(const ZoneRect& r, int32_t w, int32_t h)
{
    if (w == 0 || h == 0) return r;
    // The centre is rounded before the new size is laid around it: sides 10 and 21 give 15.5, so
    // 16, and a width of 8 then runs from 12 to 20.
    const int32_t cx = Common_Functions::RoundHalfEven((r.Left + r.Right) / 2.0);
    const int32_t cy = Common_Functions::RoundHalfEven((r.Top + r.Bottom) / 2.0);
    ZoneRect out;
    out.Left = Common_Functions::RoundHalfEven(cx - w / 2.0);
    out.Right = Common_Functions::RoundHalfEven(cx + w / 2.0);
    out.Top = Common_Functions::RoundHalfEven(cy - h / 2.0);
    out.Bottom = Common_Functions::RoundHalfEven(cy + h / 2.0);
    return out;
}

bool BesidePage(const ZoneRect& r, int32_t W, int32_t H)
{
    if (r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0) return false;
    // The widths are taken in 64 bits, so neither the subtraction nor the multiplication by the
    // share can overflow. An empty or reversed rectangle is not reported as lying beside the page.
    const int64_t width = int64_t(r.Right) - r.Left, height = int64_t(r.Bottom) - r.Top;
    if (width <= 0 || height <= 0) return false;
    // What of the zone lies on the page, across and down.
    const int64_t across = std::min<int64_t>(r.Right, W) - std::max<int64_t>(r.Left, 0);
    const int64_t down = std::min<int64_t>(r.Bottom, H) - std::max<int64_t>(r.Top, 0);
    // A zone wholly off the page has zero or negative overlap and so passes the test. On a page
    // 1000 wide, a zone 400 wide starting at 900 has 100 pixels left, exactly a quarter, and still
    // counts as on it; starting at 901 it does not.
    return across * kOnPageShare < width || down * kOnPageShare < height;
}

ZoneRect Clamp(const ZoneRect& r, int32_t W, int32_t H)
{
    if (r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0) return r;
    ZoneRect out = r;
    // A zone starting beyond the right edge is pulled back to a strip at that edge: 1200 to 1500
    // on a page 1000 wide becomes 900 to 999. On a page narrower than 100 the next line lifts the
    // left side to 0.
    if (out.Left > W) out.Left = W - 100;
    out.Left = std::max(out.Left, 0);
    if (out.Top > H) out.Top = H - 100;
    out.Top = std::max(out.Top, 0);
    out.Right = std::max(std::min(out.Right, W - 1), 0);
    out.Bottom = std::max(std::min(out.Bottom, H - 1), 0);
    return out;
}

ZoneRect WholePage(int32_t W, int32_t H)
{
    return ZoneRect{1, W - 1, 1, H - 1};
}

ZoneRect CornerZone(const ZoneRect& r, double resX, double resY, int32_t W, int32_t H)
{
    const int32_t zw = r.Right - r.Left, zh = r.Bottom - r.Top;
    // The zone's left and top sides alone decide the corner. At 200 pixels per inch, left below
    // 100 is near and above 400 is far; between them the axis names no side, and the zone is
    // returned unchanged even if the other axis does.
    const bool nearLeft = r.Left<0.5 * resX, farLeft = r.Left> 2 * resX;
    const bool nearTop = r.Top<0.5 * resY, farTop = r.Top> 2 * resY;
    if (!((nearLeft || farLeft) && (nearTop || farTop))) return r;
    ZoneRect out;
    if (nearLeft) {
        out.Left = 1;
        out.Right = std::min(zw + 1, W - 1);
    } else {
        // On a page 1700 wide, a far zone 300 wide gets left 1399 and right 1699, a pixel short of
        // the page's width.
        out.Left = W - zw - 1;
        out.Right = std::min(out.Left + zw, W - 1);
    }
    if (nearTop) {
        out.Top = 1;
        out.Bottom = std::min(zh + 2, H - 1);
    } else {
        out.Top = H - zh - 1;
        out.Bottom = std::min(out.Top + zh, H - 1);
    }
    return out;
}

} // namespace ZoneLocation
