/*
 * Cuts one zone out of a page image and brings it to a 1-bit picture ready for reading. A
 * ZoneRequest says where the zone lies and a ZonePreparation how to treat it; PrepareZone loads
 * the page and hands over to PrepareLoadedZone, which changes the caller's work image in place.
 * The order of steps matters: colour work comes before the reduction, omit zones are painted while
 * page coordinates can still be carried over, and scaling and cleaning follow the crop. Failed
 * preparation steps return false with a reason, while the frame and speck removers, called
 * separately, only log.
 */
#include "recognition/OCR_Code_ZonePipeline.h"

#include "capture/Image_Code_TiffPages.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_TemplatePages.h"

#include <QColor>

#include <cmath>

namespace OCR_Code {
namespace {

const QString kPipelineModule = QStringLiteral("OCR_Code");
// The paper around a zone that its reduction to 1 bit takes into account (pixels).
constexpr int kReductionMargin = 48;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t roundEven(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

// Channels are clamped because QColor turns invalid when one lies outside 0 to 255.
QColor rgb(int32_t r, int32_t g, int32_t b)
{
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

} // namespace

// The far corners use left + width, since QRect::right() is one pixel less. Under a rotation the
// result is the upright box around the turned rectangle, so it covers more than the rectangle
// itself.
QRect PageAlignment::mapRect(const QRect& r) const
{
    const QPointF corners[] = {map(QPointF(r.left(), r.top())), map(QPointF(r.left() + r.width(), r.top())),
                               map(QPointF(r.left(), r.top() + r.height())),
                               map(QPointF(r.left() + r.width(), r.top() + r.height()))};
    double l = corners[0].x(), t = corners[0].y(), rr = l, b = t;
    for (const QPointF& c : corners) {
        l = std::min(l, c.x());
        t = std::min(t, c.y());
        rr = std::max(rr, c.x());
        b = std::max(b, c.y());
    }
    // The -1 makes up for QRect's inclusive bottom right corner. At scale 1.5 a rectangle at 10 of
    // width 20 has edges 10 and 30, mapped to 15 and 45; the corner 44 then gives width 30.
    return QRect(QPoint(roundEven(l), roundEven(t)), QPoint(roundEven(rr) - 1, roundEven(b) - 1));
}

// Edges given in swapped order are sorted first. Right and Bottom of a ZoneRect lie one past the
// last pixel, hence the -1 going in and left + width coming out.
ZoneRect PageAlignment::mapZone(const ZoneRect& z) const
{
    const QRect r = mapRect(QRect(QPoint(std::min(z.Left, z.Right), std::min(z.Top, z.Bottom)),
                                  QPoint(std::max(z.Left, z.Right) - 1, std::max(z.Top, z.Bottom) - 1)));
    return ZoneRect{r.left(), r.left() + r.width(), r.top(), r.top() + r.height()};
}

// An axis whose resolution is unknown (0 or less) on either side keeps the factor 1. A template at
// 200 and a page at 300 give 1.5. The aligned flag stays false.
PageAlignment AlignmentByResolution(double templateHR, double templateVR, double pageHR, double pageVR)
{
    PageAlignment a;
    const double sx = templateHR > 0 && pageHR > 0 ? pageHR / templateHR : 1.0;
    const double sy = templateVR > 0 && pageVR > 0 ? pageVR / templateVR : 1.0;
    a.templateToPage = QTransform::fromScale(sx, sy);
    return a;
}

// reduceAtDpi is not a field setting and stays 0 here, so a caller that wants small print enlarged
// sets it afterwards.
ZonePreparation ZonePreparation::fromField(ZDX_Field_Class& f)
{
    ZonePreparation p;
    p.redStart = f.ColourRedStart();
    p.greenStart = f.ColourGreenStart();
    p.blueStart = f.ColourBlueStart();
    p.redEnd = f.ColourRedEnd();
    p.greenEnd = f.ColourGreenEnd();
    p.blueEnd = f.ColourBlueEnd();
    p.redReplace = f.ColourRedReplace();
    p.greenReplace = f.ColourGreenReplace();
    p.blueReplace = f.ColourBlueReplace();
    p.resizeHorizontally = f.ResizeZoneHorizontally();
    p.resizeVertically = f.ResizeZoneVertically();
    p.negate = f.EnableZoneNegation();
    p.despeckle = f.EnableZoneDespeckle();
    p.despecklePixels = f.ZoneDespecklePixels();
    p.deskew = f.EnableZoneDeskew();
    p.thicken = f.EnableZoneEnhancementThicker();
    p.thin = f.EnableZoneEnhancementThinner();
    return p;
}

// Start equal to end in all three channels means no range, which is also what the defaults give.
bool ZonePreparation::hasColourRange() const
{
    return redStart != redEnd || greenStart != greenEnd || blueStart != blueEnd;
}

QList<QRect> OmitZonesOf(ZDX_Class& zdx, int32_t pageNumber, QString* error)
{
    QList<QRect> zones;
    const bool read = Trap(kPipelineModule, QStringLiteral("ApplyOmitZones"), [&] {
        // Page numbers count from 1, the collection from 0. A template page that is not there
        // gives an empty list without an error.
        auto page = zdx.TemplatePages().item_index(pageNumber - 1);
        if (!page) return;
        OmitZone_Collection& omit = page->OmitZones();
        for (int32_t i = 0; i < omit.Count(); ++i) {
            auto zone = omit.item_index(i);
            if (!zone) continue;
            zones.append(QRect(zone->Left(), zone->Top(), zone->Width(), zone->Height()));
        }
    });
    if (!read && error)
        *error = QStringLiteral("The omit zones of template page %1 could not be read: %2")
                     .arg(pageNumber)
                     .arg(Err::current().description);
    // Zones gathered before a failure are dropped, so a partial list is never taken for the whole.
    return read ? zones : QList<QRect>();
}

// A failure to read the omit zones does not stop the request from being built; it travels in
// omitZonesError and PrepareLoadedZone refuses the zone. The alignment is kept as a bare pointer,
// so it must outlive the request.
ZoneRequest ZoneRequestOf(ZDX_Class& zdx, const QString& pageFile, int32_t pageNumber, int32_t mode,
                          const ZoneRect& zone, int32_t templateHR, int32_t templateVR,
                          const PageAlignment* alignment)
{
    ZoneRequest request;
    request.pageFile = pageFile;
    request.pageNumber = pageNumber;
    request.mode = mode;
    request.zone = zone;
    request.templateHR = templateHR;
    request.templateVR = templateVR;
    request.omitZones = OmitZonesOf(zdx, pageNumber, &request.omitZonesError);
    request.alignment = alignment;
    return request;
}

// Each zone is blanked as the upright box around its mapped corners, clipped to the image; empty
// zones and those beside the image are skipped. A failure stops at once and leaves the zones
// before it already painted.
bool ApplyOmitZones(ImageControl& work, ImageControl* /*second*/, const QList<QRect>& omitZones,
                    const QTransform& templateToPage, QString* why)
{
    PageAlignment alignment;
    alignment.templateToPage = templateToPage;
    for (const QRect& zone : omitZones) {
        if (zone.width() <= 0 || zone.height() <= 0) continue;
        const QRect area = alignment.mapRect(zone).intersected(QRect(0, 0, work.width(), work.height()));
        if (area.isEmpty()) continue;
        if (!work.fill(area, Qt::white)) {
            if (why) *why = QStringLiteral("An omit zone could not be blanked out: ") + work.lastError();
            return false;
        }
    }
    return true;
}

// Only the designer's mode scales, because the other modes already give page pixels. With a
// template at 200 and a page at 300, Left 100 and width 200 become 150 and 300. A template
// resolution of 0 or less leaves the zone unscaled.
QRect CropRectangle(const ZoneRequest& r, int32_t pageHR, int32_t pageVR)
{
    const int32_t width = r.zone.Right - r.zone.Left, height = r.zone.Bottom - r.zone.Top;
    if (r.mode != DesignerTestMode || (pageHR == r.templateHR && pageVR == r.templateVR) ||
        r.templateHR <= 0 || r.templateVR <= 0)
        return QRect(r.zone.Left, r.zone.Top, width, height);
    const double sx = static_cast<double>(pageHR) / r.templateHR,
                 sy = static_cast<double>(pageVR) / r.templateVR;
    return QRect(roundEven(r.zone.Left * sx), roundEven(r.zone.Top * sy), roundEven(width * sx),
                 roundEven(height * sy));
}

bool ZoneOnPage(const ImageControl& work, const ZoneRequest& r, QString* why)
{
    const int32_t pageHR = roundEven(work.xResolution()), pageVR = roundEven(work.yResolution());
    const QRect crop = CropRectangle(r, pageHR, pageVR);
    // One pixel of overlap is enough; a zone partly off the page still passes.
    if (work.hasImage() && !crop.intersected(QRect(0, 0, work.width(), work.height())).isEmpty()) return true;
    if (why)
        *why = QStringLiteral("The zone (%1, %2, %3 x %4) lies outside page %5 of %6 (%7 x %8 pixels).")
                   .arg(crop.x())
                   .arg(crop.y())
                   .arg(crop.width())
                   .arg(crop.height())
                   .arg(r.pageNumber)
                   .arg(r.pageFile)
                   .arg(work.width())
                   .arg(work.height());
    return false;
}

bool PrepareZone(ImageControl& work, ImageControl* second, const ZoneRequest& r, const ZonePreparation& p,
                 QString* why)
{
    work.unload();
    // The page number goes in before the file name, because setting the file name is the step that
    // loads.
    work.setPageNumber(r.pageNumber);
    if (!work.setFileName(r.pageFile)) {
        if (why)
            *why = QStringLiteral("Page %1 of %2 could not be loaded: %3")
                       .arg(r.pageNumber)
                       .arg(r.pageFile, work.lastError());
        return false;
    }
    // Has to come before PrepareLoadedZone, which works out its scale factors from the image's
    // resolution.
    DropResult(Image_Code::NormaliseResolution(work), "it only fills in a missing unit or density");
    return PrepareLoadedZone(work, second, r, p, why);
}

bool PrepareLoadedZone(ImageControl& work, ImageControl* second, const ZoneRequest& r,
                       const ZonePreparation& p, QString* why)
{
    if (!ZoneOnPage(work, r, why)) return false;
    if (!r.omitZonesError.isEmpty()) {
        if (why) *why = r.omitZonesError;
        return false;
    }
    // A step that fails leaves no zone to read: what is left is not the zone as the field
    // asks for it, and reading it would give a value the zone does not hold.
    const auto failed = [&](const QString& step) {
        if (why)
            *why = QStringLiteral("The zone of page %1 of %2 could not be %3: %4")
                       .arg(r.pageNumber)
                       .arg(r.pageFile, step, work.lastError());
        return false;
    };
    // Taken before any enlargement changes the work image's resolution: the omit zones and the
    // squaring below need the page's own values.
    const int32_t pageHR = roundEven(work.xResolution()), pageVR = roundEven(work.yResolution());
    const QRect crop = CropRectangle(r, pageHR, pageVR);

    // A page in grey or colour is reduced around the zone only: the paper's brightness is
    // measured over the zone and a margin, which is what the zone's reduction depends on.
    QPoint origin(0, 0);
    // origin and enlarged record what was done to the image, so that page coordinates can still be
    // found in it. A 1-bit page keeps 0, 0 and 1.0.
    double enlarged = 1.0;
    if (work.bitsPerPixel() != 1) {
        const QRect around =
            crop.adjusted(-kReductionMargin, -kReductionMargin, kReductionMargin, kReductionMargin)
                .intersected(QRect(0, 0, work.width(), work.height()));
        // When this crop fails the whole page stays in the image and origin stays 0, 0, so the
        // coordinates still hold.
        if (work.crop(around)) origin = around.topLeft();
        const double xr = work.xResolution(), yr = work.yResolution();
        // The one dpi of slack avoids a pointless resize at, say, 299.5 for 300. Both axes take
        // the factor of the vertical resolution, so the proportions stay: 200 for 300 gives 1.5.
        if (p.reduceAtDpi > 0 && yr > 0 && yr < p.reduceAtDpi - 1) {
            const double k = p.reduceAtDpi / yr;
            if (work.resize(static_cast<int>(std::lround(work.width() * k)),
                            static_cast<int>(std::lround(work.height() * k)))) {
                // Recorded only once the resize has worked. A failed enlargement is passed over
                // and the zone is reduced at its own size.
                enlarged = k;
                work.setXResolution(xr * k);
                work.setYResolution(yr * k);
            }
        }
        // The colours are gone after the reduction, so the range is replaced first. A page that is
        // already 1 bit skips both.
        if (p.hasColourRange() && !work.colourRange(rgb(p.redStart, p.greenStart, p.blueStart),
                                                    rgb(p.redEnd, p.greenEnd, p.blueEnd),
                                                    rgb(p.redReplace, p.greenReplace, p.blueReplace)))
            return failed(QStringLiteral("its colour range replaced"));
        if (!work.reduceForText()) return failed(QStringLiteral("reduced to black and white"));
    }
    work.setTiffCompression(ImageControl::kTiffBilevel);
    work.setSaveFileType(ImageControl::SaveFileType::Tiff);

    // The omit zones go where the zone's own coordinates were taken from: through the page's
    // alignment when there is one, else by resolution.
    const PageAlignment byResolution = AlignmentByResolution(r.templateHR, r.templateVR, pageHR, pageVR);
    // The designer's crop is scaled by resolution alone, so an alignment is ignored there;
    // otherwise omit zones and crop would be placed by different rules.
    const PageAlignment& omitMap = (r.mode != DesignerTestMode && r.alignment) ? *r.alignment : byResolution;
    // QTransform products apply the left factor first: shift, then scale. For a crop at 500, 400
    // the margin puts origin at 452, 352, so at 1.5 the zone starts at 72, 72.
    const QTransform pageToWork =
        QTransform::fromTranslate(-origin.x(), -origin.y()) * QTransform::fromScale(enlarged, enlarged);
    if (!ApplyOmitZones(work, second, r.omitZones, omitMap.templateToPage * pageToWork, why)) return false;

    // toAlignedRect rounds outwards, so a fractional edge after enlarging does not cost the zone a
    // row or column.
    if (!work.crop(pageToWork.mapRect(QRectF(crop)).toAlignedRect()))
        return failed(QStringLiteral("cut out"));

    // Both sides are also doubled, so the coarser axis is stretched and the finer one loses no
    // pixels. At 204 x 98 dpi a square inch of 204 x 98 pixels becomes 408 x 408.
    if (r.mode == DesignerTestMode && pageHR != pageVR && pageHR > 0 && pageVR > 0) {
        const bool squared =
            pageVR < pageHR ? work.resize(work.width() * 2,
                                          roundEven(static_cast<double>(pageHR) * work.height() / pageVR * 2))
                            : work.resize(roundEven(static_cast<double>(pageVR) * work.width() / pageHR * 2),
                                          work.height() * 2);
        if (!squared) return failed(QStringLiteral("brought to square pixels"));
    }
    // 100 keeps the size and 50 halves it. The vertical step takes the width this one has left.
    if (p.resizeHorizontally >= 1 &&
        !work.resize(roundEven(work.width() * p.resizeHorizontally / 100.0), work.height()))
        return failed(QStringLiteral("resized horizontally"));
    if (p.resizeVertically >= 1 &&
        !work.resize(work.width(), roundEven(work.height() * p.resizeVertically / 100.0)))
        return failed(QStringLiteral("resized vertically"));

    // The cleaning steps below work on the negated picture, and each works on the result of the
    // one before it.
    if (p.negate && !work.negate()) return failed(QStringLiteral("negated"));
    // Only two sizes are passed on: a setting of 1 or less gives 1, and 2 or more gives 3.
    if (p.despeckle && !work.despeckle(p.despecklePixels <= 1 ? 1 : 3))
        return failed(QStringLiteral("despeckled"));
    if (p.deskew && !work.deskew(0)) return failed(QStringLiteral("deskewed"));
    if (p.thicken && !work.thicken()) return failed(QStringLiteral("thickened"));
    if (p.thin && !work.thin()) return failed(QStringLiteral("thinned"));
    return true;
}

// A failure is only logged, and the zone goes on to be read with its frame.
void RemoveZoneFrame(ImageControl& work)
{
    if (!work.hasImage()) return;
    if (!work.removeFrame())
        Debug_Code::LogError(kPipelineModule, QStringLiteral("RemoveZoneFrame"), work.lastError());
}

// Counts pure black, so it expects the 1-bit picture the preparation leaves. At 300 dpi the
// threshold is 10 x 10 = 100 pixels; the floor of 4 takes over at low resolutions, and an unknown
// resolution counts as 300.
bool ZoneHoldsInk(const ImageControl& work)
{
    if (!work.hasImage()) return false;
    const double dpi = work.yResolution() > 0 ? work.yResolution() : 300.0;
    // More black than a few specks' worth: a stroke of a character at least.
    const qint64 least = std::max<qint64>(4, std::llround(dpi * kSpeckInches * dpi * kSpeckInches));
    return work.countColour(QColor(0, 0, 0)) >= least;
}

void RemoveZoneSpecks(ImageControl& work)
{
    if (!work.hasImage()) return;
    const double dpi = work.yResolution() > 0 ? work.yResolution() : 300.0;
    // At 300 dpi the limit is 10 pixels. It never drops below 2, which matters at low resolutions,
    // where 40 dpi would round to 1.
    if (!work.removeIsolatedSpecks(std::max(2, static_cast<int>(std::lround(dpi * kSpeckInches)))))
        Debug_Code::LogError(kPipelineModule, QStringLiteral("RemoveZoneSpecks"), work.lastError());
}

QSize ResizeZone(ImageControl& work, ImageControl& display, ZDX_Field_Class& field, QSize control)
{
    QSize size = control;
    // The picture of the zone for the designer's test: when it fails the view keeps its size.
    TrapAndGoOn(kPipelineModule, QStringLiteral("ResizeZone"), [&] {
        display.assignImage(work.copyImage());
        const int32_t h = field.ResizeZoneHorizontally(), v = field.ResizeZoneVertically();
        // Only an enlargement changes the control, with 200 units added: 150 percent of 1000 gives
        // 1700. At 100 or less the side keeps its size.
        if (h > 100) size.setWidth(std::min(8175, roundEven(control.width() * h / 100.0 + 200)));
        if (v > 100) size.setHeight(std::min(1935, roundEven(control.height() * v / 100.0 + 200)));
    });
    return size;
}

// A part counts only when a delimiter closes it. With "|" and n = 2, "a|b|c" gives "a|b", while
// "a|b" closes one part and comes back unchanged. An n of 0 gives an empty text; a negative n or
// an empty delimiter returns the text as it is.
QString KeepFirstLines(const QString& text, const QString& delimiter, int32_t n)
{
    if (delimiter.isEmpty() || n < 0) return text;
    QStringList parts;
    qsizetype from = 0;
    while (parts.size() < n) {
        const qsizetype at = text.indexOf(delimiter, from);
        if (at < 0) break;
        parts.append(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    if (parts.size() < n) return text; // n parts or fewer: unchanged
    return parts.join(delimiter);
}

} // namespace OCR_Code
