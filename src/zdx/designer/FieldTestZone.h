#pragma once
// The arithmetic of the field editor's recognition test, apart from its window: where the
// field's zone is read on the page shown (whole page, anchored to a corner, an OMR box
// centred on its adjusted size, held inside the page), the template resolution the zone
// is measured in, the cut-out of the zone at the page's own resolution, the fill of a
// zone, and the zone the zone designer hands back.
//
// Whole numbers come from fractions by rounding to the nearest, halves to the even
// neighbour (120.5 gives 120).

#include <QRect>
#include <QString>

#include <cstdint>

class PixImage;
class ZDX_Class;
class ZDX_Field_Class;

namespace FieldTestZone {

// A zone's sides in pixels.
struct Edges
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Edges&) const = default;
};

// The page the zone is read from: its pixel size and resolution.
struct PageGeometry
{
    int32_t width = 0;
    int32_t height = 0;
    double xResolution = 0;
    double yResolution = 0;
};

// What a field asks of the zone's placing.
struct PlacingRules
{
    bool wholePage = false;      // a barcode anywhere, or Discover over the whole page
    bool cornerAnchored = false; // the zone is placed relative to the nearest corner
    bool omr = false;
    int32_t omrWidth = 0; // the OMR box's adjusted size (0: the zone as drawn)
    int32_t omrHeight = 0;
};

// The rules of a field of the ZDX (the OMR size from the ZDX's field defaults when the
// field uses the template level defaults).
PlacingRules PlacingRulesOf(ZDX_Class& zdx, ZDX_Field_Class& field);

// Left and top at least 1, right and bottom inside the page.
Edges ClampToPage(const Edges& zone, const PageGeometry& page);
// The zone the test reads: whole page, corner, OMR size (the index panel's rules) and
// clamping, in that order.
Edges PlaceZone(const Edges& zone, const PageGeometry& page, const PlacingRules& rules);

// The template page's resolution for page pageNumber (1-based) of the ZDX: that page's,
// else the first page's when it has none; 0 when neither has one.
int32_t TemplateHorizontalResolution(ZDX_Class& zdx, int32_t pageNumber);
int32_t TemplateVerticalResolution(ZDX_Class& zdx, int32_t pageNumber);

// The zone (template pixels at hr x vr) cut out of a page of xr x yr: x, y, width, height.
QRect CropRectangle(const Edges& zone, double hr, double vr, double xr, double yr);

// Share of pure black pixels of the image as "0.00" to "100.00"; "0.00" for an empty one.
QString FillPercentText(const PixImage& image);

// The zone the designer handed back in its zone list ("l,t,r,b,xdpi,ydpi:" items): the
// last one wins; a negative left or right becomes 0. False when the list holds none.
[[nodiscard]] bool ZoneFromDesigner(const QString& definedZones, Edges* zone);

} // namespace FieldTestZone
