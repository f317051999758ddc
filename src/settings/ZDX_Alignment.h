#pragma once
// The geometry of registration points (Point_Code): the anchors of a template page's
// points as an array, which of them recognition found on a document page, and the mapping
// of a template position (a zone's top-left corner) onto the page. Every pair of found
// points measures a similarity transform (shift, rotation, uniform scale) between the
// template and the page; a position is mapped through each pair and the results are
// averaged. Angles are in degrees; a conversion to whole pixels rounds halves to even.
//
// The maths needs nothing but the points; it sits beside the point collection it reads
// anchors from, so the whole module is one place.

#include "foundation/ImagePoint.h"

#include <QList>

#include <cstdint>

class ZDX_Point_Class;
class ZDX_Point_Collection;

namespace Point_Code {

using Points = QList<ImagePoint>;

ImagePoint MakePoint(int32_t x, int32_t y);
// The anchor (posX, posY) of a registration point.
ImagePoint PointFromRegistrationPoint(ZDX_Point_Class& point);
// The template array: one anchor per point of the page in Index order, enabled or not.
Points PointsFromCollection(ZDX_Point_Collection& points);
int32_t PointCount(const Points& points);
// The elements of indexes whose found position has X and Y both other than 0.
QList<int32_t> FoundPointIndexes(const QList<int32_t>& indexes, const Points& found);

double Distance(ImagePoint a, ImagePoint b);
// Direction from a to b. With yUp (what every caller passes) the image's y axis is turned
// upwards and the result lies in (0, 360]: right 360, up 90, left 180, down 270.
double LineAngle(ImagePoint a, ImagePoint b, bool yUp);
double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);
// Direction from fi in which the image of p lies: the pair's turn from template to page
// plus the direction of p from ti on the template.
double MappedAngle(ImagePoint ti, ImagePoint tj, ImagePoint p, ImagePoint fi, ImagePoint fj);
ImagePoint MapPointByPair(ImagePoint ti, ImagePoint tj, ImagePoint p, ImagePoint fi, ImagePoint fj,
                          double scale);
// Mean ratio of found to template distance over every pair of found points; 0 without a
// pair. A pair of found points whose template anchors coincide has no ratio: raises
// Err::DivisionByZero.
double MeanScale(const Points& templatePoints, const Points& found);
// Sums as 32-bit integers (raises Err::Overflow past them); (0, 0) for no points.
ImagePoint SumPoints(const Points& points);
// Each sum divided by the count, truncating toward zero; (0, 0) for no points.
ImagePoint MeanPoint(const Points& points);
// p mapped onto the page, or (0, 0), "not mapped", when the template has fewer than two
// points, the found array is shorter than the template array, fewer than two points were
// found or two found points share one template anchor.
ImagePoint MapTemplatePoint(const Points& templatePoints, const Points& found, ImagePoint p);

// A similarity of the plane: x' = a x - b y + tx, y' = b x + a y + ty (a turn with a
// uniform scale, then a shift).
struct Similarity
{
    double a = 1, b = 0, tx = 0, ty = 0;
    double scale() const;
    double degrees() const; // the turn, anticlockwise on a page whose y runs down
};
// The fit of a page's found points to their template positions: the similarity that the
// largest set of found points agrees on (each within the tolerance of where it puts them),
// fitted by least squares to those points, and which points agree and which do not.
struct PointFit
{
    bool ok = false; // at least two found points agree on a likely similarity
    Similarity transform;
    QList<int32_t> agreeing;    // point indexes
    QList<int32_t> disagreeing; // found, but not where the others put them
    double largestResidual = 0; // among the agreeing points, pixels
};
// Turns and scales no scan of a template comes with: a pair of points that needs one is a
// pair of which one point is wrong.
inline constexpr double kFitMaxDegrees = 8.0;
inline constexpr double kFitMaxScaleChange = 0.15;
// Every point found (X and Y other than 0, its template position too) takes part; the
// similarity of each pair is tried, the one with most points within `tolerance` pixels
// wins (then the one whose points lie closest), and is fitted again to its points.
PointFit FitPoints(const Points& templatePoints, const Points& found, double tolerance);

double AngleDifference(ImagePoint a, ImagePoint b, ImagePoint c, ImagePoint d);
// A page's rotation estimate in degrees (found minus template) from two lists of point
// Indexes: consecutive horizontal pairs (H) are tried, then the vertical pair at the same
// place (V), then a triangulation over the found points of H. 0 when nothing gives one.
double SuggestedRotation(ZDX_Point_Collection& points, const Points& found, const QList<int32_t>& horizontal,
                         const QList<int32_t>& vertical);
// Raises Err::DivisionByZero when p and q share their X.
double Slope(ImagePoint p, ImagePoint q, bool yUp);

} // namespace Point_Code
