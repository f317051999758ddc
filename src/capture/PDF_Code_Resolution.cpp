/*
 * Guesses a scan's resolution by comparing its pixel sides with a table of paper sizes at a list
 * of resolutions. Both public functions run the same search over different tables, and the first
 * hit ends it, so the order of the table entries is part of the result.
 */
#include "capture/PDF_Code_Resolution.h"

#include "foundation/Debug_Code.h"

#include <QString>
#include <cmath>
#include <span>

namespace PDF_Code {
namespace {
// longSide must be the larger value, since the search takes it as the height of an upright page.
struct Paper
{
    const char* name;
    double longSide;  // inches
    double shortSide; // inches
};

constexpr Paper kPapers[] = {
    {"A5", 8.267, 5.863}, {"A4", 11.69, 8.269}, {"A3", 16.534, 11.69},
    {"Letter", 11, 8.5},  {"Legal", 14, 8.5},
};
// Lower resolutions win where two fit: 2480 by 1754 pixels matches A3 at 150 and A5 at 300, and
// gives 150.
constexpr int32_t kResolutions[] = {150, 200, 300, 400};

constexpr Paper kBPapers[] = {{"B5", 10.08, 7.16}, {"B4", 14.32, 10.08}};
constexpr int32_t kBResolutions[] = {200, 300, 400};

// How far a scanned side may fall short of or exceed the paper's side.
constexpr double kLowFactor = 0.9875;
constexpr double kHighFactor = 1.006;

// Nearest whole number, halves to the even one.
double roundHalfEven(double x)
{
    const double down = std::floor(x);
    const double rest = x - down;
    if (rest < 0.5) return down;
    if (rest > 0.5) return down + 1;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// The pixel count lies within the side's bounds at the resolution, both inclusive.
[[nodiscard]] bool fits(int32_t pixels, double inches, int32_t dpi)
{
    // For 11 inches at 200 dpi the exact count is 2200, the bounds 2172.5 and 2213.2 round to 2172
    // and 2213, and both of these still fit.
    const double exact = inches * dpi;
    return pixels >= roundHalfEven(exact * kLowFactor) && pixels <= roundHalfEven(exact * kHighFactor);
}

int32_t estimate(int32_t height, int32_t width, std::span<const Paper> papers,
                 std::span<const int32_t> resolutions)
{
    for (const int32_t dpi : resolutions) {
        for (const Paper& paper : papers) {
            const QString name = QString::fromLatin1(paper.name);
            if (fits(height, paper.longSide, dpi) && fits(width, paper.shortSide, dpi)) {
                Debug_Code::LogMessage(QStringLiteral("Papersize estimated as ") + name +
                                           QStringLiteral(" ,portrait ,") + QString::number(dpi) +
                                           QStringLiteral(" ,dpi"),
                                       Debug_Code::Info);
                return dpi;
            }
            // On its side: the height is held against the short side.
            if (fits(height, paper.shortSide, dpi) && fits(width, paper.longSide, dpi)) {
                Debug_Code::LogMessage(QStringLiteral("Papersize estimated as ") + name +
                                           QStringLiteral(" ,landscape ,") + QString::number(dpi) +
                                           QStringLiteral("  ,dpi"),
                                       Debug_Code::Info);
                return dpi;
            }
        }
    }
    // Zero or negative pixel counts end here too, as they lie below the lower bounds.
    return 0;
}
} // namespace

int32_t EstimateImageResolution(int32_t heightPixels, int32_t widthPixels)
{
    return estimate(heightPixels, widthPixels, kPapers, kResolutions);
}

int32_t EstimateImageResolution1(int32_t heightPixels, int32_t widthPixels)
{
    return estimate(heightPixels, widthPixels, kBPapers, kBResolutions);
}

} // namespace PDF_Code
