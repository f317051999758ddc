#pragma once
// Operations on one page image, in place.
//
// Every operation keeps the page in one of PixImage's three forms (1 bit, 8-bit grey,
// RGB) and keeps its resolution, unless it says otherwise. Bilevel pages stay 1 bit deep
// whenever the operation allows it. Functions that return bool give false on bad
// arguments or failure and then leave the page as it was.
//
// Turning: positive degrees turn the page anticlockwise as it is seen on screen, so a
// turn "left 90" is +90 and "right 90" is -90. Leptonica's own angles run the other way;
// only this layer converts.
//
// Colours on pages that cannot hold them: on a grey page a colour stands for its grey
// (qGray); on a 1-bit page a colour darker than mid grey stands for black, any other
// for white.

#include "platform/imaging/PixImage.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QtGlobal>

namespace ImageOps {

// Largest page an operation makes (or works on in between): a side of 65536 pixels and
// 1 GiB of pixel data. Larger requests are refused before anything is allocated.
inline constexpr int kMaxSide = 65536;
inline constexpr qint64 kMaxPixelBytes = qint64(1) << 30;

// Inverts black and white (every colour channel on grey and RGB pages).
[[nodiscard]] bool negate(PixImage& image);

// Mirrors the page left to right.
[[nodiscard]] bool mirror(PixImage& image);

// Turns the page about its centre; positive degrees anticlockwise. Multiples of 90 degrees are
// exact. Other angles grow the canvas to hold the whole turned page, the new area white.
[[nodiscard]] bool rotate(PixImage& image, double degrees);

// Resamples the page to width x height: grey and RGB smoothly, 1 bit through grey and a
// threshold. The resolution values stay as they were.
[[nodiscard]] bool resize(PixImage& image, int width, int height);

// Keeps the part of the page inside rect (clipped to the page); false when nothing is left.
// origin, when given, receives where the kept part's top-left corner lay on the page.
[[nodiscard]] bool crop(PixImage& image, const QRect& rect, QPoint* origin = nullptr);

// Border colours for autoBorderCrop.
enum BorderMode { WhiteBorders = 0, BlackBorders = 1, AllBorders = 2 };

// Removes borders from the page's edges: mode 0 white margins, 1 dark scanner edges,
// 2 both, in any order. A row or column counts as a dark edge while at least `tolerance`
// (0 < tolerance <= 1) of its pixels are dark (below mid grey). A row or column counts as
// a white margin while it holds nothing but specks (dark spots that fit in 3 x 3 pixels):
// text rows are mostly white as well, so a share of white pixels cannot tell them from
// the margin. A page that would be removed entirely is left as it is, except that mode 2
// still removes the dark edges of a blank sheet; that and a page without borders give true.
// origin, when given, receives where the kept part's top-left corner lay on the page.
// keep, when given, is a part of the page that stays whatever its pixels are (the marks
// placed on the page, which the operator sees as its content): the kept part holds it.
[[nodiscard]] bool autoBorderCrop(PixImage& image, double tolerance, int mode, QPoint* origin = nullptr,
                                  const QRect& keep = QRect());

// Paints the dark scanner edges of the page white (as autoBorderCrop mode 1 finds them),
// the page keeping its size, so that positions on it stay where they were. True also when
// there are none.
[[nodiscard]] bool whitenDarkEdges(PixImage& image, double tolerance);

// Makes the page 1 bit deep: dither 4 diffuses the error (Floyd-Steinberg), any other
// value thresholds at mid grey. A 1-bit page is left as it is.
[[nodiscard]] bool convertTo1Bit(PixImage& image, int dither);

// Makes the page 1 bit deep for reading its text: a pixel is ink when it is clearly darker
// than the paper of the page (meant for a zone and the paper around it): below the level
// that best splits the page's grey levels in two, and below three quarters of the paper's
// level. Grey paper, noise and specks of paper stay white and text keeps its strokes, where
// error diffusion would sprinkle light paper with dots. A 1-bit page is left as it is.
[[nodiscard]] bool reduceForText(PixImage& image);

// Removes straight lines, horizontal and vertical, of at least minLength pixels and at
// most maxThickness pixels thick; thicker strokes and solid areas stay. The page is made 1
// bit (mid-grey threshold) first. False only for an empty page.
[[nodiscard]] bool removeLines(PixImage& image, int minLength, int maxThickness);

// The printed frame around a field or a tick box, taken out of a zone cut from a page: the
// zone is turned straight when its lines are skewed, the frame's lines are found (lines
// across at least half the zone, sides reaching from its top line to its bottom line in the
// outer part of the zone, at most 1/40 inch thick) and the zone is cut to the frame's
// inside, a little in from the lines; any other such line inside is removed. Without a frame the zone only
// loses its long lines (none for plain text). The zone comes back 1 bit deep. Zones below
// kFrameMinSide pixels either way are left as they are.
inline constexpr int kFrameMinSide = 12;
inline constexpr double kFrameStraightenFrom = 0.3; // degrees
struct FrameFound
{
    bool frame = false; // a line of a frame was found
    QRect inside;       // what was kept, in pixels of the zone once straightened
    double degrees = 0; // the turn applied, anticlockwise positive (as rotate counts)
};
[[nodiscard]] bool removeFrame(PixImage& image, FrameFound* found = nullptr);

// Removes the specks of a zone of text: black spots of at most maxSide pixels either way
// that lie apart from every larger mark. A dot beside a character (a full stop, a comma,
// the dot of an i or of a colon) stays. The zone comes back 1 bit deep.
[[nodiscard]] bool removeIsolatedSpecks(PixImage& image, int maxSide);

// How many pixels are exactly that colour (1 bit: only white and black can match; grey:
// only colours with equal red, green and blue). 0 for an empty page.
qint64 countColour(const PixImage& image, const QColor& colour);

// Recolours the pixels whose red, green and blue each lie between those of low and high
// (inclusive) with newColour.
[[nodiscard]] bool colourRange(PixImage& image, const QColor& low, const QColor& high,
                               const QColor& newColour);

// Fills rect (clipped to the page) with colour; false when rect misses the page.
[[nodiscard]] bool fill(PixImage& image, const QRect& rect, const QColor& colour);

// Paints source into area: the source's top-left at the area's top-left, clipped to the
// area and the page, the source converted to the page's depth (mid-grey threshold for
// 1 bit). False when nothing would be painted.
[[nodiscard]] bool paste(PixImage& image, const QRect& area, const PixImage& source);

// Removes specks. 1-bit pages: black spots that fit in size x size pixels (8-connected)
// go, and single white pixels enclosed by black are filled (size 1 is fine, 3 rough).
// Grey and RGB pages: a median filter of (size + 2) x (size + 2), the smallest that takes
// out a size x size speck. size runs from 1 to 32.
[[nodiscard]] bool despeckle(PixImage& image, int size);

// Thickens or thins the black strokes by one pixel on each side (1 bit: dilation or
// erosion with a 3 x 3 square; grey and RGB: a 3 x 3 minimum or maximum filter).
[[nodiscard]] bool thicken(PixImage& image);
[[nodiscard]] bool thin(PixImage& image);

// Deskew types.
enum DeskewType { NormalPage = 0, FaxPage = 1 };

// Finds how far the text lines are skewed (up to about 7 degrees either way) and turns
// the page straight about its centre; the canvas keeps its size, the corners brought in
// white. A page with too little text to tell, or skewed less than 0.1 degree, is left as
// it is (true). *angle gets the degrees applied, anticlockwise positive as for rotate
// (0 when none).
// type 1 (fax): when the vertical resolution is about half the horizontal one, the skew is
// measured and corrected on a copy stretched to square pixels, then brought back.
[[nodiscard]] bool deskew(PixImage& image, int type, double* angle = nullptr);
// The two halves of deskew, for a caller that turns a copy only when the page needs it:
// the degrees deskew would turn the page by (anticlockwise positive, 0 when it would leave
// it as it is), measured without changing or copying the page; and the turn by such an
// angle, as deskew makes it.
double skewAngle(const PixImage& image, int type);
[[nodiscard]] bool straighten(PixImage& image, int type, double angle);

// Prepares a page below 300 dpi for OCR: scales it up smoothly to 300 x 300 dpi (1 bit
// through grey and a threshold, so it stays 1 bit) and sets the resolution to 300 dpi.
// Pages at 300 dpi or more, and pages without a resolution, are left as they are.
[[nodiscard]] bool lowResolutionEnhancement(PixImage& image);

// A group of black pixels connected through their eight neighbours: its bounding box, its
// pixel count, and how much of each side of the box it covers (0 to 1: the share of the
// box's columns, or rows, that have a black pixel within the outer eighth of the box on
// that side, at least 2 pixels deep). A drawn box outline covers all four sides fully; a
// letter or a round mark does not.
struct Component
{
    QRect box;
    qint64 pixels = 0;
    double topCover = 0, bottomCover = 0, leftCover = 0, rightCover = 0;
};
// The black components of the page (grey and RGB pages thresholded at mid grey), in no set
// order; components of fewer than minPixels pixels are left out. At most maxComponents are
// measured (the rest are left out too: *truncated is set). False on an empty page.
[[nodiscard]] bool blackComponents(const PixImage& image, QList<Component>* components, qint64 minPixels = 1,
                                   int maxComponents = 20000, bool* truncated = nullptr);

} // namespace ImageOps
