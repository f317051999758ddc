#include "settings/ZDX_Alignment.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "settings/ZDX_RegistrationPoints.h"

#include <QString>

#include <cmath>
#include <limits>

namespace {
const QString kZDXAlignmentModule = QStringLiteral("Point_Code");

const double kPi = 4.0 * std::atan(1.0);
// How far a point that does not agree counts at most when similarities are compared, in
// tolerances.
constexpr double kFitSpreadCap = 20.0;

// Whole pixels from a Double: halves to even; raises past the 32-bit range.
int32_t toLong(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        Err::raise(Err::Overflow, kZDXAlignmentModule, QStringLiteral("Overflow"));
    return static_cast<int32_t>(r);
}

[[nodiscard]] bool usable(const Point_Code::Points& found, qsizetype k)
{
    return k >= 0 && k < found.size() && found[k].X != 0 && found[k].Y != 0;
}

// Every pair i < j of usable found points, i ascending then j ascending.
template <typename Fn>
void forEachFoundPair(const Point_Code::Points& templatePoints, const Point_Code::Points& found, Fn&& fn)
{
    for (qsizetype i = 0; i + 1 < templatePoints.size(); ++i) {
        if (!usable(found, i)) continue;
        for (qsizetype j = i + 1; j < templatePoints.size(); ++j)
            if (usable(found, j)) fn(i, j);
    }
}

ImagePoint anchorOf(ZDX_Point_Collection& points, int32_t index)
{
    const auto point = points.item_index(index);
    if (!point)
        Err::raise(Err::SubscriptOutOfRange, kZDXAlignmentModule,
                   QStringLiteral("No registration point %1").arg(index));
    return Point_Code::PointFromRegistrationPoint(*point);
}

ImagePoint at(const Point_Code::Points& found, int32_t index)
{
    if (index < 0 || index >= found.size())
        Err::raise(Err::SubscriptOutOfRange, kZDXAlignmentModule,
                   QStringLiteral("Subscript out of range: %1").arg(index));
    return found[index];
}

// The rotation from three found points of a horizontal line: A (first), B (last) and C
// (second). D is the point of the template line through B and C at A's X; its found
// position is laid off from C's along the found direction B to C, at the template distance
// C to D scaled by the found to template ratio of B to C.
double triangulatedRotation(ImagePoint a, ImagePoint b, ImagePoint c, ImagePoint fa, ImagePoint fb,
                            ImagePoint fc)
{
    if (c.X == b.X) Err::raise(Err::DivisionByZero, kZDXAlignmentModule, QStringLiteral("Division by zero"));
    const double slope = double(c.Y - b.Y) / double(c.X - b.X);
    const ImagePoint d{a.X, toLong(b.Y + slope * (a.X - b.X))};
    const double templateBC = Point_Code::Distance(b, c);
    if (templateBC == 0)
        Err::raise(Err::DivisionByZero, kZDXAlignmentModule, QStringLiteral("Division by zero"));
    const double r = Point_Code::Distance(c, d) * (Point_Code::Distance(fb, fc) / templateBC);
    const double theta = Point_Code::DegreesToRadians(Point_Code::LineAngle(fb, fc, true));
    const ImagePoint fd{toLong(fc.X + r * std::cos(theta)), toLong(fc.Y - r * std::sin(theta))};
    return Point_Code::AngleDifference(a, d, fa, fd);
}
} // namespace

namespace Point_Code {

ImagePoint MakePoint(int32_t x, int32_t y)
{
    return ImagePoint{x, y};
}

ImagePoint PointFromRegistrationPoint(ZDX_Point_Class& point)
{
    return MakePoint(point.posX(), point.posY());
}

Points PointsFromCollection(ZDX_Point_Collection& points)
{
    Points out;
    for (const auto& point : points.items())
        out.push_back(PointFromRegistrationPoint(*point));
    return out;
}

int32_t PointCount(const Points& points)
{
    return static_cast<int32_t>(points.size());
}

QList<int32_t> FoundPointIndexes(const QList<int32_t>& indexes, const Points& found)
{
    QList<int32_t> out;
    for (const int32_t idx : indexes)
        if (usable(found, idx)) out.push_back(idx);
    return out;
}

double Distance(ImagePoint a, ImagePoint b)
{
    const double dx = double(b.X) - a.X;
    const double dy = double(b.Y) - a.Y;
    return std::sqrt(dx * dx + dy * dy);
}

double LineAngle(ImagePoint a, ImagePoint b, bool yUp)
{
    const double s = yUp ? -1.0 : 1.0;
    if (b.X == a.X) {
        const bool above = b.Y < a.Y;
        return (above == yUp) ? 90.0 : 270.0;
    }
    const double t = RadiansToDegrees(std::atan(s * (double(b.Y) - a.Y) / (double(b.X) - a.X)));
    if (a.X > b.X) return t + 180.0;
    return s * a.Y < s * b.Y ? t : t + 360.0;
}

double DegreesToRadians(double degrees)
{
    return degrees * kPi / 180.0;
}

double RadiansToDegrees(double radians)
{
    return radians * 180.0 / kPi;
}

double MappedAngle(ImagePoint ti, ImagePoint tj, ImagePoint p, ImagePoint fi, ImagePoint fj)
{
    return LineAngle(fi, fj, true) - LineAngle(ti, tj, true) + LineAngle(ti, p, true);
}

ImagePoint MapPointByPair(ImagePoint ti, ImagePoint tj, ImagePoint p, ImagePoint fi, ImagePoint fj,
                          double scale)
{
    const double theta = DegreesToRadians(MappedAngle(ti, tj, p, fi, fj));
    const double r = Distance(ti, p) * scale;
    return ImagePoint{toLong(fi.X + r * std::cos(theta)), toLong(fi.Y - r * std::sin(theta))};
}

double MeanScale(const Points& templatePoints, const Points& found)
{
    double sum = 0;
    int32_t count = 0;
    forEachFoundPair(templatePoints, found, [&](qsizetype i, qsizetype j) {
        const double templateDistance = Distance(templatePoints[i], templatePoints[j]);
        if (templateDistance == 0)
            Err::raise(
                Err::DivisionByZero, kZDXAlignmentModule,
                QStringLiteral("Registration points %1 and %2 share one template position").arg(i).arg(j));
        sum += Distance(found[i], found[j]) / templateDistance;
        ++count;
    });
    return count ? sum / count : 0.0;
}

ImagePoint SumPoints(const Points& points)
{
    int64_t x = 0, y = 0;
    for (const ImagePoint& p : points) {
        x += p.X;
        y += p.Y;
        if (x != int32_t(x) || y != int32_t(y))
            Err::raise(Err::Overflow, kZDXAlignmentModule, QStringLiteral("Overflow"));
    }
    return ImagePoint{int32_t(x), int32_t(y)};
}

ImagePoint MeanPoint(const Points& points)
{
    if (points.isEmpty()) return ImagePoint{};
    const ImagePoint sum = SumPoints(points);
    const auto n = static_cast<int32_t>(points.size());
    return ImagePoint{sum.X / n, sum.Y / n};
}

ImagePoint MapTemplatePoint(const Points& templatePoints, const Points& found, ImagePoint p)
{
    if (PointCount(templatePoints) <= 1 || PointCount(found) < PointCount(templatePoints))
        return ImagePoint{};
    try {
        const double scale = MeanScale(templatePoints, found);
        Points mapped;
        forEachFoundPair(templatePoints, found, [&](qsizetype i, qsizetype j) {
            mapped.push_back(
                MapPointByPair(templatePoints[i], templatePoints[j], p, found[i], found[j], scale));
        });
        return MeanPoint(mapped);
    } catch (const AppError&) {
        // No defined transform (anchors that coincide, a result past the pixel range):
        // the caller goes on with the zone's own corner.
        return ImagePoint{};
    }
}

double Similarity::scale() const
{
    return std::hypot(a, b);
}

double Similarity::degrees() const
{
    // y runs down the page: a turn that looks anticlockwise has a negative b.
    return -RadiansToDegrees(std::atan2(b, a));
}

namespace {
// The least-squares similarity carrying from[k] onto to[k] for the given k.
[[nodiscard]] bool leastSquares(const Points& from, const Points& to, const QList<int32_t>& which,
                                Similarity* out)
{
    if (which.size() < 2) return false;
    double cfx = 0, cfy = 0, ctx = 0, cty = 0;
    for (const int32_t k : which) {
        cfx += from[k].X, cfy += from[k].Y, ctx += to[k].X, cty += to[k].Y;
    }
    const double n = double(which.size());
    cfx /= n, cfy /= n, ctx /= n, cty /= n;
    double sxx = 0, sa = 0, sb = 0;
    for (const int32_t k : which) {
        const double dx = from[k].X - cfx, dy = from[k].Y - cfy, ux = to[k].X - ctx, uy = to[k].Y - cty;
        sxx += dx * dx + dy * dy;
        sa += dx * ux + dy * uy;
        sb += dx * uy - dy * ux;
    }
    if (sxx <= 0) return false;
    Similarity t;
    t.a = sa / sxx;
    t.b = sb / sxx;
    t.tx = ctx - (t.a * cfx - t.b * cfy);
    t.ty = cty - (t.b * cfx + t.a * cfy);
    *out = t;
    return true;
}

double residual(const Similarity& t, ImagePoint from, ImagePoint to)
{
    const double x = t.a * from.X - t.b * from.Y + t.tx, y = t.b * from.X + t.a * from.Y + t.ty;
    return std::hypot(x - to.X, y - to.Y);
}

[[nodiscard]] bool likely(const Similarity& t)
{
    return std::abs(t.scale() - 1.0) <= kFitMaxScaleChange && std::abs(t.degrees()) <= kFitMaxDegrees;
}

// The points within tolerance of where t puts them.
QList<int32_t> within(const Similarity& t, const Points& from, const Points& to,
                      const QList<int32_t>& candidates, double tolerance)
{
    QList<int32_t> in;
    for (const int32_t k : candidates)
        if (residual(t, from[k], to[k]) <= tolerance) in.append(k);
    return in;
}
} // namespace

PointFit FitPoints(const Points& templatePoints, const Points& found, double tolerance)
{
    PointFit fit;
    QList<int32_t> candidates;
    for (qsizetype k = 0; k < templatePoints.size(); ++k)
        if (usable(found, k) && templatePoints[k].X != 0 && templatePoints[k].Y != 0)
            candidates.append(static_cast<int32_t>(k));
    // Between similarities that as many points agree on, the one the other points lie
    // nearest to wins: of two points that agree only with each other, the pair that is
    // right puts the rest near where they were found, a wrong pair puts them anywhere.
    auto spread = [&](const Similarity& t) {
        double sum = 0;
        for (const int32_t k : candidates)
            sum += std::min(residual(t, templatePoints[k], found[k]), tolerance * kFitSpreadCap);
        return sum;
    };
    // When the others lie as near (or as far) either way, the ordinary page wins: a scan
    // comes back nearly as large and as straight as its template, so of a right pair and a
    // pair with a label matched in place of its mark, the right one needs the smaller
    // change of scale and turn.
    auto unusual = [](const Similarity& t) {
        return std::abs(t.scale() - 1.0) / kFitMaxScaleChange + std::abs(t.degrees()) / kFitMaxDegrees;
    };
    constexpr double kSameSpread = 1e-6;
    QList<int32_t> best;
    double bestSpread = 0, bestUnusual = 0;
    for (qsizetype i = 0; i + 1 < candidates.size(); ++i) {
        for (qsizetype j = i + 1; j < candidates.size(); ++j) {
            Similarity t;
            if (!leastSquares(templatePoints, found, {candidates[i], candidates[j]}, &t) || !likely(t))
                continue;
            const QList<int32_t> in = within(t, templatePoints, found, candidates, tolerance);
            const double s = spread(t), u = unusual(t);
            const bool better =
                in.size() > best.size() ||
                (in.size() == best.size() && (s < bestSpread - kSameSpread ||
                                              (std::abs(s - bestSpread) <= kSameSpread && u < bestUnusual)));
            if (better) {
                best = in;
                bestSpread = s;
                bestUnusual = u;
            }
        }
    }
    // Fitted again to the points that agree, twice: a point near the edge of the tolerance
    // may come in or go out once all of them pull.
    Similarity t;
    for (int round = 0; round < 2 && best.size() >= 2; ++round) {
        if (!leastSquares(templatePoints, found, best, &t) || !likely(t)) {
            best.clear();
            break;
        }
        const QList<int32_t> in = within(t, templatePoints, found, candidates, tolerance);
        if (in.size() < 2) break;
        best = in;
    }
    if (best.size() >= 2 && leastSquares(templatePoints, found, best, &t) && likely(t)) {
        fit.ok = true;
        fit.transform = t;
        fit.agreeing = best;
        for (const int32_t k : best)
            fit.largestResidual = std::max(fit.largestResidual, residual(t, templatePoints[k], found[k]));
    }
    for (const int32_t k : candidates)
        if (!fit.agreeing.contains(k)) fit.disagreeing.append(k);
    return fit;
}

double AngleDifference(ImagePoint a, ImagePoint b, ImagePoint c, ImagePoint d)
{
    return LineAngle(c, d, true) - LineAngle(a, b, true);
}

double SuggestedRotation(ZDX_Point_Collection& points, const Points& found, const QList<int32_t>& horizontal,
                         const QList<int32_t>& vertical)
{
    double result = 0;
    if (horizontal.size() < 2) return result;
    bool done = false;
    for (qsizetype i = 0; i + 1 < horizontal.size() && !done; ++i) {
        const int32_t h0 = horizontal[i], h1 = horizontal[i + 1];
        const ImagePoint a = anchorOf(points, h0), b = anchorOf(points, h1);
        if (std::abs(a.X - b.X) < 2 && at(found, h0).X > 0) {
            Debug_Code::LogMessage(QStringLiteral("Found Horizontal points %1 and %2").arg(h0).arg(h1),
                                   Debug_Code::Info);
            result = AngleDifference(a, b, at(found, h0), at(found, h1));
            done = true;
            break;
        }
        // The vertical list is read at the same place while it reaches that far.
        if (i + 1 >= vertical.size()) continue;
        const int32_t v0 = vertical[i], v1 = vertical[i + 1];
        const ImagePoint c = anchorOf(points, v0), d = anchorOf(points, v1);
        if (std::abs(c.Y - d.Y) < 2 && at(found, v0).Y > 0) {
            Debug_Code::LogMessage(QStringLiteral("Found Vertical points %1 and %2").arg(v0).arg(v1),
                                   Debug_Code::Info);
            result = AngleDifference(c, d, at(found, v0), at(found, v1));
            done = true;
        }
    }
    if (!done) {
        QList<int32_t> seen;
        for (const int32_t h : horizontal)
            if (at(found, h).X > 0) seen.push_back(h);
        if (seen.size() > 2) {
            Debug_Code::LogMessage(QStringLiteral("Trying advanced triangulation"), Debug_Code::Info);
            const int32_t a = seen.first(), b = seen.last(), c = seen[1];
            result = triangulatedRotation(anchorOf(points, a), anchorOf(points, b), anchorOf(points, c),
                                          at(found, a), at(found, b), at(found, c));
        }
    }
    Debug_Code::LogMessage(QStringLiteral("Suggested Rotation = ") + QString::number(result),
                           Debug_Code::Info);
    return result;
}

double Slope(ImagePoint p, ImagePoint q, bool yUp)
{
    if (q.X == p.X) Err::raise(Err::DivisionByZero, kZDXAlignmentModule, QStringLiteral("Division by zero"));
    const double rise = yUp ? double(p.Y) - q.Y : double(q.Y) - p.Y;
    return rise / (double(q.X) - p.X);
}

} // namespace Point_Code
