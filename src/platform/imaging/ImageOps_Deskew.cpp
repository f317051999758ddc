// ImageOps::deskew: measuring the skew of the text lines and turning the page straight.

#include "platform/imaging/ImageOps.h"

#include "platform/imaging/ImageOps_Support.h"

#include <cmath>
#include <numbers>

using namespace ImageOps::Support;

namespace ImageOps {

namespace {
// Angles searched, in degrees: a sweep either way in coarse steps, then halving the step.
// The sweep goes a step beyond the 7 degrees we correct, since a best score at the end
// of the sweep counts as no result.
constexpr l_float32 kSweepRange = 8.0f;
constexpr l_float32 kSweepStep = 1.0f;
constexpr l_float32 kFinestStep = 0.01f;
// Below this confidence (Leptonica's ratio of best to worst score) the measurement is
// not trusted, and below this angle turning the page would do more harm than good.
constexpr l_float32 kMinConfidence = 3.0f;
constexpr l_float32 kMinDegrees = 0.1f;

// The turn in degrees that straightens pix's text lines, in Leptonica's sense (clockwise
// positive, as pixRotate takes it): the skew pixFindSkew measures is counted against
// pixRotate's direction, so its angle is the correction as it stands. 0 when it cannot tell.
double correction(PIX* pix)
{
    PIX* bits = atDepth(pix, 1);
    if (!bits) return 0;
    // Large pages are measured reduced (fast); small ones would lose their text lines.
    const int width = pixGetWidth(bits);
    const int sweepReduction = width >= 2000 ? 4 : width >= 1000 ? 2 : 1;
    const int searchReduction = std::min(sweepReduction, 2);
    l_float32 degrees = 0;
    l_float32 confidence = 0;
    const bool measured =
        pixFindSkewSweepAndSearch(bits, &degrees, &confidence, sweepReduction, searchReduction, kSweepRange,
                                  kSweepStep, kFinestStep) == 0;
    pixDestroy(&bits);
    if (!measured || confidence < kMinConfidence || std::abs(degrees) < kMinDegrees) return 0;
    return degrees;
}

// Fax pages in normal mode have pixels twice as tall as wide.
[[nodiscard]] bool hasTallPixels(const PixImage& image)
{
    const double x = image.xResolution();
    const double y = image.yResolution();
    return x > 0 && y > 0 && y / x > 0.4 && y / x < 0.6;
}
} // namespace

double skewAngle(const PixImage& image, int type)
{
    PixImage::quietLeptonica();
    if (image.isNull() || (type != NormalPage && type != FaxPage)) return 0;
    const bool stretch = type == FaxPage && hasTallPixels(image);
    if (stretch && !fits(image.width(), 2 * qint64(image.height()), image.pixDepth())) return 0;
    // Turning is only true to the page on square pixels.
    PIX* work = stretch ? pixScale(image.get(), 1.0f, 2.0f) : pixClone(image.get());
    if (!work) return 0;
    const double degrees = correction(work);
    pixDestroy(&work);
    return -degrees; // as rotate() counts: anticlockwise positive
}

bool straighten(PixImage& image, int type, double angle)
{
    PixImage::quietLeptonica();
    if (image.isNull() || (type != NormalPage && type != FaxPage)) return false;
    if (angle == 0) return true;
    const int width = image.width();
    const int height = image.height();
    const bool stretch = type == FaxPage && hasTallPixels(image);
    if (stretch && !fits(width, 2 * qint64(height), image.pixDepth())) return false;
    PIX* work = stretch ? pixScale(image.get(), 1.0f, 2.0f) : pixClone(image.get());
    if (!work) return false;
    const double degrees = -angle; // Leptonica's sense: clockwise positive
    PIX* turned = rotated(work, degrees * std::numbers::pi / 180.0, false);
    pixDestroy(&work);
    PIX* result = !turned ? nullptr : stretch ? pixScaleToSize(turned, width, height) : pixClone(turned);
    pixDestroy(&turned);
    return replacePixels(image, result);
}

bool deskew(PixImage& image, int type, double* angle)
{
    if (angle) *angle = 0;
    if (image.isNull() || (type != NormalPage && type != FaxPage)) return false;
    const bool stretch = type == FaxPage && hasTallPixels(image);
    if (stretch && !fits(image.width(), 2 * qint64(image.height()), image.pixDepth())) return false;
    const double turn = skewAngle(image, type);
    if (turn == 0) return true;
    if (!straighten(image, type, turn)) return false;
    if (angle) *angle = turn;
    return true;
}

} // namespace ImageOps
