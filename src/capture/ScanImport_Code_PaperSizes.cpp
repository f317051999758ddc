/*
 * Turns a job's paper, colour and dropout settings into the codes and inch measurements a scanner
 * is given. MakeScanFrame works paper size, glass size and the model's shift into frame edges,
 * calling CalculateWidthOffset for feeder scans. No state is kept between calls; the only side
 * effect is the logged offset.
 */
#include "capture/ScanImport_Code_PaperSizes.h"

#include "foundation/Debug_Code.h"

#include <algorithm>

namespace ScanImport_Code {
namespace {
constexpr int kPaperSizesLogInfo = 8;

struct NamedSize
{
    const char* name;
    PaperSizeLayout layout;
};
// Each layout is written code, height, width, so LEGAL is code 4, 14 by 8.5 inches. Names must be
// upper case because the lookup upper-cases its input.
const NamedSize kSizes[] = {
    {"LEGAL", {4, 14.0, 8.5}},  {"LETTER", {3, 11.0, 8.5}}, {"A7", {22, 4.13, 2.95}},
    {"A6", {13, 5.83, 4.13}},   {"A5", {5, 8.26, 5.83}},    {"A4", {1, 11.69, 8.26}},
    {"A3", {11, 16.53, 11.69}}, {"A2", {21, 23.38, 16.53}}, {"A1", {20, 33.11, 23.38}},
    {"A0", {19, 46.8, 33.11}},
};
} // namespace

QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

PaperSizeLayout MakePaperSizeLayout(int32_t code, double height, double width)
{
    return PaperSizeLayout{code, height, width};
}

PaperSizeLayout GetPaperSizeLayout(const QString& paperSize, double customHeight, double customWidth)
{
    const QString name = paperSize.toUpper();
    for (const NamedSize& s : kSizes)
        if (name == QLatin1String(s.name)) return s.layout;
    if (name == QLatin1String("CUSTOM")) return MakePaperSizeLayout(0, customHeight, customWidth);
    return MakePaperSizeLayout(0, 0, 0);
}

QString ColourModeText(int32_t useColour)
{
    switch (useColour) {
    case 0:
        return QStringLiteral("Black & White");
    case 1:
        return QStringLiteral("Greyscale");
    case 2:
        return QStringLiteral("24 Bit");
    case 3:
        return QStringLiteral("Pallete");
    default:
        return QString();
    }
}

int32_t DropoutFilterValue(const QString& dropout)
{
    // The position in this array is the value returned, so the order is fixed; nullptr holds place
    // 3, which also serves for unmatched names.
    static const char* const colours[] = {"red",  "green",   "blue",   nullptr, "white",
                                          "cyan", "magenta", "yellow", "black"};
    const QString name = dropout.toLower();
    for (int32_t i = 0; i < int32_t(std::size(colours)); ++i)
        if (colours[i] && name == QLatin1String(colours[i])) return i;
    return 3;
}

double CalculateWidthOffset(bool needed, double glassWidth, double paperWidth)
{
    double offset = 0;
    // Glass of 8.5 inches and paper of 5.83 give 1.335; paper as wide as the glass or wider still
    // gets 0.01.
    if (needed) offset = glassWidth == 0 ? 0.01 : std::max((glassWidth - paperWidth) / 2, 0.01);
    Debug_Code::LogMessage(QStringLiteral("Widthoffset = ") + NumberText(offset), kPaperSizesLogInfo);
    return offset;
}

ScanFrame MakeScanFrame(const ScanFrameInput& in)
{
    ScanFrame f;
    double width = in.Width;
    double x = in.ShiftX;
    const double y = in.ShiftY;
    if (in.UseADF) {
        f.Offset = CalculateWidthOffset(in.WidthOffsetNeeded, in.GlassWidth, width);
        // From here width is the right edge, no longer a size: 5.83 + 1.335 - 0.02 gives 7.145.
        width = width + f.Offset - 0.02;
    } else if (!in.Landscape) {
        x = 0;
    }
    f.LogText = QStringLiteral("Image layout set to: ") + NumberText(f.Offset + x) + QStringLiteral(",0,") +
                NumberText(width + x) + u',' + NumberText(in.Height + y);
    // A glass size of 0 is one the scanner did not tell: nothing is clipped to it.
    const bool wideKnown = in.GlassWidth > 0, longKnown = in.GlassHeight > 0;
    // Paper 8.5 wide and 14 long on glass 8.5 by 11 is too long: without offset or shift, Right
    // becomes 8.49 and Bottom 10.99, while Left and Top stay 0.
    f.ExceedsGlass = (wideKnown && in.GlassWidth < width) || (longKnown && in.GlassHeight < in.Height);
    if (f.ExceedsGlass) {
        f.Right = (wideKnown ? std::min(in.GlassWidth, width) : width) - 0.01;
        f.Bottom = (longKnown ? std::min(in.GlassHeight, in.Height) : in.Height) + y - 0.01;
    } else {
        f.Left = f.Offset + x;
        f.Right = width + x;
        f.Bottom = in.Height + y;
    }
    return f;
}

} // namespace ScanImport_Code
