#pragma once
// Window helpers: placing windows on the screen, finding loaded windows by name,
// letting pending events run, the twips measure of window positions, scroll-bar and
// caption metrics, and the geometry tests the windows use for frames and shapes.
//
// Window positions and sizes are kept in twips (1,440 to the inch). One conversion
// serves the whole program: a pixel is 1,440 / the primary screen's logical dots per
// inch twips (15 at 96 dpi).
//
// A window is "sizeable" (the windows whose size is stored with their position)
// unless its size is fixed: its minimum size equals its maximum size (setFixedSize),
// its layout's size constraint is QLayout::SetFixedSize, or it carries the
// Qt::MSWindowsFixedSizeDialogHint flag.

#include <QPoint>
#include <QString>
#include <cstdint>

class QAbstractButton;
class QFrame;
class QWidget;

namespace Form_Code {

// ---- Twips and pixels --------------------------------------------------------------

double TwipsPerPixel();
int32_t PixelsToTwips(double pixels);
int TwipsToPixels(int32_t twips);

// ---- Placing windows -----------------------------------------------------------------

[[nodiscard]] bool IsSizeableWindow(const QWidget& window);

// The position a window takes on one axis: centred (but not below 0) when saved is -1,
// or when saved lies beyond screenExtent and there is exactly one screen; otherwise
// saved. All values in twips.
int32_t ChooseFormPosition(int32_t saved, int32_t centred, int32_t screenExtent, int32_t screenCount);
// Moves the window to the chosen left and top (twips) and sets its state: 2 maximised,
// anything else normal (a saved minimised state, 1, is restored as normal).
void PlaceFormOnScreen(QWidget& window, int32_t left, int32_t top, int32_t state, int32_t screenCount);
// Centres window over mainWindow, kept below the main window's top and right of its
// left, and back on the screen when it would stick out below or to the right.
void CentreFormOverForm(QWidget& window, QWidget& mainWindow);

// ---- Loaded windows ------------------------------------------------------------------

// The first top-level window with that objectName (compared without regard to case); null
// when none exists.
QWidget* LoadedForm(const QString& name);
// True when a top-level window with that objectName exists (compared without regard to case).
[[nodiscard]] bool IsFormLoaded(const QString& name);
// Whether the first top-level window of that name is visible; false when none exists.
[[nodiscard]] bool IsFormVisible(const QString& name);
// Lets pending window events run n times.
void DoEventsTimes(int n);

// ---- Window and control tests ------------------------------------------------------

// Whether a scroll area (item view, text edit, ...) shows its vertical or horizontal
// scroll bar; false for any other widget.
[[nodiscard]] bool HasVerticalScrollBar(const QWidget& control);
[[nodiscard]] bool HasHorizontalScrollBar(const QWidget& control);
// Width of a vertical scroll bar, and the height of a window caption, in twips.
int32_t GetScrollBarWidth();
int32_t GetCaptionHeight();

// Push-button text placement bits, as the windows pass them.
namespace ButtonStyle {
enum : int32_t {
    Left = 0x100,
    Right = 0x200,
    Centre = 0x300,
    Top = 0x400,
    Bottom = 0x800,
    VCentre = 0xC00,
};
}
// The button's placement bits become (bits without clearBits) + setBits (they start as
// Centre + VCentre), and its text is aligned accordingly.
void AlignButtonText(QAbstractButton& button, int32_t setBits, int32_t clearBits);
// Puts the shape (a frame drawn around a control) around control: moved out by the
// shape's line width on each side and grown by twice that.
void SurroundWithShape(const QWidget& control, QFrame& shape);
// Screen position (twips) of the top-left corner of frame, a control inside window.
QPoint GetFrameScreenOrigin(const QWidget& window, const QWidget& frame);
// True when the screen point (x, y), in twips, lies in frame (edges included).
[[nodiscard]] bool IsPointInFrame(const QWidget& window, const QWidget& frame, int32_t x, int32_t y);

} // namespace Form_Code
