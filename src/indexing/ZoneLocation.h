#pragma once
// Where a field's zone lies on the page in view: the template rectangle scaled to the
// page, aligned by the template page's margins or registration points, OMR zones resized
// around their centre, clamped to the page, and whole-page and corner zones. Each step is
// a function of its inputs only; the index panel runs them in order for the field it
// processes (IndexPanel::LocateZone) and brings in the searches the page needs.
//
// Whole pixels are rounded to the nearest integer, halves to the even one.

#include "foundation/ImagePoint.h"
#include "foundation/ZoneRect.h"

#include <cstdint>

namespace ZoneLocation {

// The field's zone as stored in template pixels and what Load_ZDX scaled it to.
struct FieldZone
{
    int32_t left = 0, top = 0, right = 0, bottom = 0; // template pixels
    double hrResize = 1.0, vrResize = 1.0;            // template / page resolution
};

// Template resolution over page resolution, or 1 when either is 0.
double ResizeRatio(int32_t templateResolution, double pageResolution);
// The zone divided by the resize ratios (what Load_ZDX keeps per field).
ZoneRect ScaledZone(const FieldZone& zone);
// The scaled zone, or the template zone unchanged when the field has a zone (right or
// bottom not 0) and nothing has been scaled yet.
ZoneRect StoredRect(const ZoneRect& scaled, const FieldZone& zone);

// No alignment: each side whose template resolution is set keeps its scaled value, or
// becomes template value x page resolution / template resolution when it is 0.
ZoneRect AlignNone(const ZoneRect& current, const ZoneRect& scaled, const FieldZone& zone, int32_t templateHR,
                   int32_t templateVR, double resX, double resY);

// Alignment by page margins (offsets in template pixels).
struct MarginAlignment
{
    int32_t pageOffsetX = 0, pageOffsetY = 0; // where the printed area begins on the page
    int32_t leftMargin = 0, topMargin = 0;    // where it begins on the template
    int32_t templateHR = 0, templateVR = 0;
};
ZoneRect AlignByMargins(const ZoneRect& current, const FieldZone& zone, const MarginAlignment& m, double resX,
                        double resY);
// The page offsets (template pixels) from the margins found on the page (page pixels).
void OffsetsFromMargins(const ZoneRect& margins, const FieldZone& zone, int32_t& offsetX, int32_t& offsetY);

// Alignment by registration points: the zone's top-left corner mapped onto the page
// (mapped (0, 0) = not mapped: the template corner), the zone keeping its size.
ZoneRect AlignByPoints(ImagePoint mapped, const FieldZone& zone);

// Whether a zone lies beside a page of W x H pixels: nothing of it, or less than a quarter of
// its width or height, on the page (a page cut short, a zone pushed off by alignment).
[[nodiscard]] bool BesidePage(const ZoneRect& r, int32_t W, int32_t H);

// An OMR zone of w x h centred on the current one; unchanged when w or h is 0.
ZoneRect ResizeOMR(const ZoneRect& r, int32_t w, int32_t h);

// Kept on a page of W x H pixels (nothing happens to an all-zero rectangle).
ZoneRect Clamp(const ZoneRect& r, int32_t W, int32_t H);

// The whole page less a pixel at each edge.
ZoneRect WholePage(int32_t W, int32_t H);

// A zone near a page corner (within half an inch, or beyond two inches, of the left and
// top edges) moved into that corner of the page, keeping its size. Unchanged when its
// position names no corner.
ZoneRect CornerZone(const ZoneRect& r, double resX, double resY, int32_t W, int32_t H);

} // namespace ZoneLocation
