#pragma once
// The paper sizes a job names, the texts and values of its colour and dropout settings,
// and the arithmetic of the scan frame (in inches) sent when a paper size goes to the
// scanner as an image layout.

#include <QString>

#include <cstdint>

namespace ScanImport_Code {

// Code: an ICAP_SUPPORTEDSIZES value (0 none); Height and Width in inches.
struct PaperSizeLayout
{
    int32_t Code = 0;
    double Height = 0;
    double Width = 0;
};
PaperSizeLayout MakePaperSizeLayout(int32_t code, double height, double width);
// The layout of a paper size name (letter case ignored); "CUSTOM" takes the custom height
// and width; an unknown name (such as "AUTO") has no code and no size.
PaperSizeLayout GetPaperSizeLayout(const QString& paperSize, double customHeight, double customWidth);

// The job's colour mode (also its ICAP_PIXELTYPE value) as the messages name it.
QString ColourModeText(int32_t useColour);
// The ICAP_FILTER value of a dropout colour (letter case ignored); 3 (none) for any other.
int32_t DropoutFilterValue(const QString& dropout);

// How far the frame moves right so that paper narrower than the glass sits in its middle:
// 0 without need, 0.01 when the glass width is unknown (0), else half the difference but
// at least 0.01. Logs the result.
double CalculateWidthOffset(bool needed, double glassWidth, double paperWidth);

// The frame for a paper size sent as an image layout.
struct ScanFrameInput
{
    double Height = 0, Width = 0;           // the paper, already turned for landscape
    double GlassWidth = 0, GlassHeight = 0; // 0 when the scanner did not tell
    double ShiftX = 0, ShiftY = 0;          // the model's shift
    bool Landscape = false;
    bool UseADF = false;
    bool WidthOffsetNeeded = false;
};
struct ScanFrame
{
    double Offset = 0; // the width offset
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool ExceedsGlass = false; // clipped to the glass
    QString LogText;           // "Image layout set to: ..."
};
ScanFrame MakeScanFrame(const ScanFrameInput& in);

// A number as the logs and messages write it (up to 15 significant digits).
QString NumberText(double value);

} // namespace ScanImport_Code
