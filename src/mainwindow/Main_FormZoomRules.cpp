/*
 * Small calculations for zooming and the page view's pointer, with no state kept between calls, so
 * they can be used in any order. Sizes, factors and points come in as arguments and only the
 * result goes back. Two private helpers carry the finer points: a tolerant comparison of zoom
 * factors, and an overlap test for one axis that the outline test applies to x and y.
 */
#include "mainwindow/Main_FormZoomRules.h"

#include <QSize>

#include <algorithm>
#include <cmath>

namespace Main_FormZoomRules {

double ZoomInPercent(double percent)
{
    // From 800 the product 1200 is held at 1000; a percentage already above the limit, such as
    // 1500, also comes back as 1000.
    return std::min(percent * kZoomStep, kMaxStepPercent);
}

double ZoomOutPercent(double percent)
{
    return std::max(percent / kZoomStep, kMinStepPercent);
}

QString FixedZoomPercent(int index)
{
    static const char* const kPercents[] = {"25", "50", "66", "100", "200"};
    if (index < 0 || index > 4) return QString();
    return QString::fromLatin1(kPercents[index]);
}

QString ZoomStatusText(double percent)
{
    return QStringLiteral("Zoom factor: ") + QString::number(percent, 'f', 2) + u'%';
}

namespace {
// Zoom factors are compared to the precision the view keeps them.
[[nodiscard]] bool sameZoom(double a, double b)
{
    // The tolerance grows with the values but not below 1e-9: at 400 a difference of 4e-7 still
    // counts as the same.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}
} // namespace

bool ZoomRefused(double before, double after, double asked)
{
    return sameZoom(before, after) && !sameZoom(asked, before);
}

BandAction ChooseBandAction(const BandFlags& flags)
{
    if (flags.crop) return BandAction::Crop;
    if (flags.eraseBorder) return BandAction::EraseBorder;
    if (flags.eraseArea) return BandAction::EraseArea;
    if (flags.copyArea) return BandAction::CopyArea;
    if (flags.ruler) return BandAction::Ruler;
    return BandAction::Zoom;
}

double ZoomToBand(QSize page, QSize band, double currentZoom)
{
    if (band.width() <= 0 || band.height() <= 0) return 0;
    // A 1000 x 800 page and a 500 x 200 band give ratios 2 and 4; at zoom 100 the result is 200,
    // so the whole band fits.
    return std::min(double(page.width()) / band.width(), double(page.height()) / band.height()) * currentZoom;
}

QPoint PointOnPage(QPointF pos, QSize page)
{
    const int x = static_cast<int>(std::lround(pos.x()));
    const int y = static_cast<int>(std::lround(pos.y()));
    // std::clamp needs an upper bound not below the lower one, and an invalid QSize has sides of
    // -1.
    return QPoint(std::clamp(x, 0, std::max(0, page.width())), std::clamp(y, 0, std::max(0, page.height())));
}

namespace {
// Whether the range a..b (either order) and the range lo..hi overlap, ends included.
[[nodiscard]] bool axisOverlaps(int a, int b, int lo, int hi)
{
    const int from = std::min(a, b);
    const int to = std::max(a, b);
    // The third term catches from..to lying wholly inside lo..hi, such as 3..4 in 1..9.
    return (lo >= from && lo <= to) || (hi >= from && hi <= to) || (from >= lo && to <= hi);
}
} // namespace

bool OutlineTouchesRect(const QList<QPoint>& points, int top, int left, int bottom, int right)
{
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint p = points.at(i);
        if (p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom) return true;
        if (i == 0) continue;
        const QPoint q = points.at(i - 1);
        if (axisOverlaps(q.x(), p.x(), left, right) && axisOverlaps(q.y(), p.y(), top, bottom)) return true;
    }
    return false;
}

} // namespace Main_FormZoomRules
