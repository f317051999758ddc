#pragma once
// Rules of the page popup's edits of the page in view that need no window: the answer
// to "Remove Border", the border removal itself, the rotation of each "Rotate" item and
// the area edits a dragged band completes.

#include "platform/imaging/PixImage.h"

#include <QRect>
#include <QString>

#include <cstdint>

namespace PageEditRules {


// What the answer to the "Remove Border" question asks for.
struct BorderAnswer
{
    enum class Kind { Accept, Cancel, AskAgain };
    Kind kind = Kind::Cancel;
    int32_t value = 0;
    QString message; // shown (warning icon) before asking again; empty: ask silently
    QString title;   // of that message; empty: the program's title
};
// The answer (trimmed) for a page of width x height: empty cancels; a whole number from
// -3 up to the page's smaller side is taken; a larger one, or one that is not a whole
// number, is asked again with a message; one below -3 is asked again silently.
BorderAnswer CheckBorderAnswer(const QString& answer, int width, int height);

// Removes the border of the page by the accepted answer n:
//   n > 0  n pixels off the left and top edge, n + 1 off the right and bottom edge;
//   0      the automatic crop of dark edges and white margins;
//   -3     first a margin of a tenth of an inch (20 pixels without a resolution), then as 0;
//   -2     the half beside a blank half stays (the bottom or right half is tested
//          first; a page with no blank half stays whole);
//   -1     when the bottom half is more than 90 % black, the top part stays, short of the
//          middle by 1/12 inch.
// False (the page as it was) when the page cannot be cut so. origin, when given, receives
// where the kept part's top-left corner lay on the page. marked, when given, is the part
// of the page its marks take (AnnotationGeometry::MarkedArea): the automatic crop of 0 and
// -3 keeps it, as content the operator sees.
[[nodiscard]] bool RemoveBorder(PixImage& page, int32_t n, int32_t blankPageWhitePercent,
                                QPoint* origin = nullptr, const QRect& marked = QRect());

// The turn of the page popup's "Rotate" items, as the image control counts it: "-90" 90,
// "+90" -90, "180" 180, "Other" 0 (the angle is asked). Other items give 0.
double RotateItemAngle(int index);

// The area edits a band on the page completes.
enum class AreaEdit { Crop, EraseBorder, EraseArea };
// Crop to the band, paint everything outside it white, or paint it white. The page keeps
// its depth and resolution. False (the page as it was) when the band misses the page.
// origin, when given, receives where the page's top-left corner lay before (moved by a
// crop only).
[[nodiscard]] bool ApplyAreaEdit(PixImage& page, AreaEdit edit, const QRect& band, QPoint* origin = nullptr);

} // namespace PageEditRules
