#pragma once
// The preparation every zone reader shares: load the page, replace a colour range, reduce to
// 1 bit, paint the template page's omit zones white, crop (rescaling template coordinates by
// resolution in the designer's mode), square the pixels, scale and clean; plus the display
// sizer ResizeZone and the line limiter KeepFirstLines.
//
// Omit zones are stored in template pixels. They are carried onto the page the way the
// zone is: through the page's alignment when the caller aligned the page, else by the
// page's resolution against the template's, so the area blanked is the one the template
// marks whatever the page's resolution or position.

#include "foundation/ZoneRect.h"
#include "platform/imaging/ImageControl.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>

#include <cstdint>

class ZDX_Class;
class ZDX_Field_Class;

namespace OCR_Code {

// The largest speck taken out of a zone of text or a registration point's search area, in
// inches either way.
inline constexpr double kSpeckInches = 1.0 / 30.0;
// The resolution a grey zone is read at when its text alone is wanted (ZonePreparation::
// reduceAtDpi): what the engine reads small print best at.
inline constexpr int32_t kReduceZonesAtDpi = 300;

// Reader modes.
enum ReaderMode : int32_t { IndexPanelMode = 0, DesignerTestMode = 1, RoutingMode = 2 };

// Where a template page lies on a document page: template pixels to pixels of the page as
// stored. A page is aligned once; every zone and omit zone of the page goes through it.
struct PageAlignment
{
    QTransform templateToPage;
    bool aligned = false; // false: only the resolutions were taken into account
    // Registration points: how many were found and how many of them agree on where the
    // template lies. Points that disagree are left out; with fewer than three agreeing of
    // three or more found (or none agreeing) the page's marks cannot be trusted.
    int pointsFound = 0;
    int pointsAgreeing = 0;
    [[nodiscard]] bool pointsDisagree() const
    {
        return pointsFound >= 2 && (pointsAgreeing < 2 || (pointsFound >= 3 && pointsAgreeing < 3));
    }

    QPointF map(QPointF p) const { return templateToPage.map(p); }
    // The rectangle's corners mapped, as the smallest rectangle holding them (rounded).
    QRect mapRect(const QRect& templateRect) const;
    ZoneRect mapZone(const ZoneRect& templateZone) const;
};
// Only the resolutions: template pixels scaled to the page's (no alignment).
PageAlignment AlignmentByResolution(double templateHR, double templateVR, double pageHR, double pageVR);

// The preparation settings of a field (or of a caller that has no field).
struct ZonePreparation
{
    int32_t redStart = 0, greenStart = 0, blueStart = 0;
    int32_t redEnd = 0, greenEnd = 0, blueEnd = 0;
    int32_t redReplace = 0, greenReplace = 0, blueReplace = 0;
    int32_t resizeHorizontally = 0; // percent; below 1 none
    int32_t resizeVertically = 0;
    bool negate = false;
    bool despeckle = false;
    int32_t despecklePixels = 1;
    bool deskew = false;
    bool thicken = false;
    bool thin = false;
    // A grey or colour zone scanned below this resolution is enlarged to it before it is
    // reduced to 1 bit (0: never): the grey edges of small print say where a stroke runs
    // between two pixels, which a reduction at the scan's own size throws away. For a
    // reading of the zone's text only: positions in the prepared zone are then at this
    // resolution.
    int32_t reduceAtDpi = 0;

    static ZonePreparation fromField(ZDX_Field_Class& field);
    [[nodiscard]] bool hasColourRange() const;
};

struct ZoneRequest
{
    QString pageFile;
    int32_t pageNumber = 1;
    int32_t mode = IndexPanelMode;
    ZoneRect zone;          // page pixels (modes 0, 2), template pixels (mode 1)
    int32_t templateHR = 0; // the template page's resolution
    int32_t templateVR = 0;
    QList<QRect> omitZones;                   // the template page's omit zones, template pixels
    const PageAlignment* alignment = nullptr; // how the page was aligned, when it was
    // Why the omit zones could not be read; a zone is then not prepared (what the omit
    // zones hide would be read with it).
    QString omitZonesError;
};

// The omit zones of template page pageNumber of the ZDX as rectangles (template pixels).
// When they cannot be read, the error is logged and *error (when given) says so.
QList<QRect> OmitZonesOf(ZDX_Class& zdx, int32_t pageNumber, QString* error = nullptr);

// The request for a zone of page pageNumber of pageFile, with the template page's
// resolutions, the ZDX's omit zones of that page and the page's alignment (or none).
ZoneRequest ZoneRequestOf(ZDX_Class& zdx, const QString& pageFile, int32_t pageNumber, int32_t mode,
                          const ZoneRect& zone, int32_t templateHR, int32_t templateVR,
                          const PageAlignment* alignment = nullptr);

// Paints every omit zone white on the work image (an opaque fill), carried onto the page by
// templateToPage. The second image is the callers' scratch image; a fill needs none.
// False, with the reason in *why, when a zone could not be blanked out.
[[nodiscard]] bool ApplyOmitZones(ImageControl& work, ImageControl* second, const QList<QRect>& omitZones,
                                  const QTransform& templateToPage, QString* why = nullptr);

// Steps 2 to 10 of the preparation on the work image. False, with the reason in *why,
// when the page could not be loaded, the zone lies beside it, the omit zones could not be
// read, or a step failed: nothing is then left to be read as the zone, so that a failed
// step never passes for a zone that holds nothing.
[[nodiscard]] bool PrepareZone(ImageControl& work, ImageControl* second, const ZoneRequest& request,
                               const ZonePreparation& prep, QString* why = nullptr);

// Steps 4 to 10 on a page already in the work image (resolution normalised). A page that
// is not 1 bit is reduced around the zone only (the zone and a margin of paper), for text:
// ImageOps::reduceForText. False, with the reason, when the zone lies beside the page
// (the page is then left as it was) or a step failed.
[[nodiscard]] bool PrepareLoadedZone(ImageControl& work, ImageControl* second, const ZoneRequest& request,
                                     const ZonePreparation& prep, QString* why = nullptr);

// Whether the zone's crop (step 7) reaches the page in the work image; when it does not,
// *why says where the zone lies and how large the page is.
[[nodiscard]] bool ZoneOnPage(const ImageControl& work, const ZoneRequest& request, QString* why);

// A text zone's printed frame taken out (ImageOps::removeFrame) after the preparation:
// what the frame holds is read, not its lines or what lies outside it.
void RemoveZoneFrame(ImageControl& work);
// Specks of the scan taken out of a text zone (ImageOps::removeIsolatedSpecks): the engine
// reads a speck beside a value as a full stop or a colon. Dots that belong to the text stay.
void RemoveZoneSpecks(ImageControl& work);
// Whether a prepared zone holds ink: more black than a speck of the largest size
// RemoveZoneSpecks takes out.
[[nodiscard]] bool ZoneHoldsInk(const ImageControl& work);

// The crop rectangle of step 7 (x, y, width, height) for a page of that resolution.
QRect CropRectangle(const ZoneRequest& request, int32_t pageHR, int32_t pageVR);

// The display copy: the display image takes the work image's page; its control size is
// returned (width, height in form units, capped at 8175 x 1935 when enlarged).
QSize ResizeZone(ImageControl& work, ImageControl& display, ZDX_Field_Class& field, QSize workControlSize);

// The first n parts of text split at delimiter, joined again with it.
QString KeepFirstLines(const QString& text, const QString& delimiter, int32_t n);

} // namespace OCR_Code
