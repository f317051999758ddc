#pragma once
// The decisions of zooming and of the page view's pointer that need no window: the zoom
// steps and their limits, the text of the "Zoom" status panel, which action a finished
// rubber band carries out, and whether an annotation's outline touches a rectangle.

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

namespace Main_FormZoomRules {

// ---- Zoom ----------------------------------------------------------------------------

// One zoom step multiplies or divides by this factor.
inline constexpr double kZoomStep = 1.5;
// The step zoom stays within these percentages ("Other" allows more, see InputZoom_Form).
inline constexpr double kMaxStepPercent = 1000;
inline constexpr double kMinStepPercent = 1;

// The percentage after a step in or out from a percentage.
double ZoomInPercent(double percent);
double ZoomOutPercent(double percent);

// The fixed percentages of the zoom submenu items 0 to 4 as text ("25" .. "200"), and an
// empty text for any other item.
QString FixedZoomPercent(int index);

// The "Zoom" status panel for a zoom in percent: "Zoom factor: 66.00%".
QString ZoomStatusText(double percent);

// True when a zoom factor the view was asked for did not take: the view's zoom stayed
// where it was although the factor asked for differs from it.
[[nodiscard]] bool ZoomRefused(double before, double after, double asked);

// ---- The rubber band -----------------------------------------------------------------

// What the commands armed for the next finished band.
struct BandFlags
{
    bool crop = false;        // "Crop Border"
    bool eraseBorder = false; // "Erase Border"
    bool eraseArea = false;   // "Erase Area"
    bool copyArea = false;    // "Selected Area To Clipboard"
    bool ruler = false;       // "Ruler"
};

// The one action a finished band carries out: the first armed in the order crop, erase
// border, erase area, copy area, ruler; zoom to the band when none is armed.
enum class BandAction { Crop, EraseBorder, EraseArea, CopyArea, Ruler, Zoom };
BandAction ChooseBandAction(const BandFlags& flags);

// The zoom that makes a band of the page fill the view as the whole page did: the
// smaller of page width / band width and page height / band height, times the current
// zoom. 0 for an empty band.
double ZoomToBand(QSize page, QSize band, double currentZoom);

// A pointer position (image pixels) held on the page for a band: rounded, each
// coordinate within 0 .. the page's width or height (a band's edge may lie on the far
// side of the last pixel).
QPoint PointOnPage(QPointF pos, QSize page);

// ---- Annotation outlines -------------------------------------------------------------

// Whether an annotation outline (its points in order, image pixels) touches the
// rectangle between left..right and top..bottom (edges included): a point lies inside,
// or, from the second point on, the bounding box of the segment from the previous point
// overlaps the rectangle on both axes.
[[nodiscard]] bool OutlineTouchesRect(const QList<QPoint>& points, int top, int left, int bottom, int right);

} // namespace Main_FormZoomRules
