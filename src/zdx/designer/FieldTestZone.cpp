/*
 * Works out, in template pixels, which part of a page a field's recognition test reads, and turns
 * it into a rectangle on the page shown. Settings are first reduced to a small set of placing
 * rules; the placing itself is then plain arithmetic on edges and page size, and ends by holding
 * the zone inside the page. The template resolution found here is the divisor when the zone is cut
 * out of a page of another resolution. No state is kept between calls.
 */
#include "zdx/designer/FieldTestZone.h"

#include "foundation/Common_Functions_Text.h"
#include "indexing/ZoneLocation.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PixImage.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/designer/DefineZones_Code.h"

#include <QColor>

#include <algorithm>

namespace FieldTestZone {

namespace {

// Resolution of template page index (0-based) of the ZDX, 0 when it has none.
int32_t fieldTestPageResolution(ZDX_Class& zdx, int32_t index, bool horizontal)
{
    const auto page = zdx.TemplatePages().item_index(index);
    if (!page) return 0;
    return horizontal ? page->HorizontalResolution() : page->VerticalResolution();
}

// Page numbers count from 1 and the page list from 0, so page 3 is looked up at index 2. A page
// number below 1, or a page giving 0, falls back to the first page. A negative result is returned
// as 0, which CropRectangle answers with an empty rectangle.
int32_t fieldTestTemplateResolution(ZDX_Class& zdx, int32_t pageNumber, bool horizontal)
{
    int32_t dpi = pageNumber >= 1 ? fieldTestPageResolution(zdx, pageNumber - 1, horizontal) : 0;
    if (dpi == 0) dpi = fieldTestPageResolution(zdx, 0, horizontal);
    return std::max(dpi, 0);
}
} // namespace

PlacingRules PlacingRulesOf(ZDX_Class& zdx, ZDX_Field_Class& field)
{
    PlacingRules rules;
    rules.wholePage = (field.BarcodeLocatedAnywhere() && field.UseZoneAsBCRZone()) ||
                      (field.SearchZoneSize() == 2 && field.UseDiscover());
    // This can be set together with wholePage; PlaceZone then applies the corner rule to the
    // whole-page rectangle.
    rules.cornerAnchored =
        field.ZoneLocatedRelativeToCorner() || (field.SearchZoneSize() == 1 && field.UseDiscover());
    rules.omr = field.UseZoneAsOMRZone();
    if (rules.omr) {
        // Both sizes come from the same source, the field defaults or the field itself. They stay
        // 0 for a field that is not OMR.
        ZDX_Field_Class& sizes = field.UseFormLevelOMRZoneDefaults() ? zdx.FieldDefaults() : field;
        rules.omrWidth = sizes.ZoneOMRAdjustedWidth();
        rules.omrHeight = sizes.ZoneOMRAdjustedHeight();
    }
    return rules;
}

// On a page 1000 pixels wide, a left of -5 becomes 1 and a right of 1200 becomes 999.
Edges ClampToPage(const Edges& zone, const PageGeometry& page)
{
    return {std::max(zone.left, 1), std::max(zone.top, 1), std::min(zone.right, page.width - 1),
            std::min(zone.bottom, page.height - 1)};
}

Edges PlaceZone(const Edges& zone, const PageGeometry& page, const PlacingRules& rules)
{
    // The index panel's own placing rules, on the template page.
    ZoneRect r{zone.left, zone.right, zone.top, zone.bottom};
    if (rules.wholePage) r = ZoneLocation::WholePage(page.width, page.height);
    if (rules.cornerAnchored) {
        r = ZoneLocation::CornerZone(r, page.xResolution, page.yResolution, page.width, page.height);
        r.Right = std::min(r.Right, page.width - 1);
        r.Bottom = std::min(r.Bottom, page.height - 1);
    }
    if (rules.omr) r = ZoneLocation::ResizeOMR(r, rules.omrWidth, rules.omrHeight);
    // ZoneRect was filled in the order left, right, top, bottom, while Edges runs left, top,
    // right, bottom, so the sides are passed by name.
    return ClampToPage({r.Left, r.Top, r.Right, r.Bottom}, page);
}

int32_t TemplateHorizontalResolution(ZDX_Class& zdx, int32_t pageNumber)
{
    return fieldTestTemplateResolution(zdx, pageNumber, true);
}

int32_t TemplateVerticalResolution(ZDX_Class& zdx, int32_t pageNumber)
{
    return fieldTestTemplateResolution(zdx, pageNumber, false);
}

// Each side is divided by the template resolution to give inches and multiplied by the page's: a
// left of 100 at 200 dpi becomes 150 at 300 dpi. Width and height are scaled from the differences
// of the edges, not from rounded edges.
QRect CropRectangle(const Edges& zone, double hr, double vr, double xr, double yr)
{
    if (hr <= 0 || vr <= 0) return {};
    return {Common_Functions::RoundHalfEven(zone.left / hr * xr), Common_Functions::RoundHalfEven(zone.top / vr * yr),
            Common_Functions::RoundHalfEven((zone.right - zone.left) / hr * xr),
            Common_Functions::RoundHalfEven((zone.bottom - zone.top) / vr * yr)};
}

QString FillPercentText(const PixImage& image)
{
    // The product is formed in 64 bits, as the pixel count of a large scan can pass the 32-bit
    // range.
    const qint64 all = qint64(image.width()) * image.height();
    if (image.isNull() || all <= 0) return QStringLiteral("0.00");
    const qint64 black = ImageOps::countColour(image, QColor(0, 0, 0));
    return QString::number(double(black) / double(all) * 100.0, 'f', 2);
}

// The zone is written only on success, so the caller's value survives a list without zones.
bool ZoneFromDesigner(const QString& definedZones, Edges* zone)
{
    const QList<DefineZones_Code::ZoneEdges> zones = DefineZones_Code::ParseZoneList(definedZones);
    if (zones.isEmpty()) return false;
    const DefineZones_Code::ZoneEdges& last = zones.last();
    *zone = {std::max(last.left, 0), last.top, std::max(last.right, 0), last.bottom};
    return true;
}

} // namespace FieldTestZone
