/*
 * Interprets the operator's border answer and carries out border removals and area edits on a page
 * image. CheckBorderAnswer turns the typed text into a number, which RemoveBorder then uses as a
 * pixel count or, from 0 down to -3, as a mode. RemoveBorder and ApplyAreaEdit both work on a copy
 * and move it into the caller's page only when every step succeeded, which is how a false result
 * leaves the page as it was.
 */
#include "pageedit/PageEditRules.h"

#include "capture/CleanUp_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "platform/imaging/ImageOps.h"

#include <QColor>

#include <cmath>
#include <limits>

namespace PageEditRules {
using Common_Functions::RoundHalfEven;

namespace {
constexpr double kBlackHalfShare = 0.9;

// The automatic removal of dark edges and white margins, the marks' part kept: the same
// as the whole-document removal and routing's.
[[nodiscard]] bool autoCrop(PixImage& page, QPoint* origin, const QRect& marked)
{
    return CleanUp_Code::CropBorder(page, 0, 0, origin, marked);
}

// n pixels off the left and top edges, n + 1 off the right and bottom ones.
[[nodiscard]] bool cropMargin(PixImage& page, int32_t n, QPoint* origin)
{
    // For a width of 100 and n = 10 this keeps 79 columns, 10 to 88, so 10 go on the left and 11
    // on the right.
    const QRect keep(n, n, page.width() - 2 * n - 1, page.height() - 2 * n - 1);
    if (keep.width() < 1 || keep.height() < 1) return false;
    return ImageOps::crop(page, keep, origin);
}

// The bottom half is more than 90 % black (the half taken 1 bit deep).
[[nodiscard]] bool bottomHalfIsBlack(const PixImage& page)
{
    PixImage half = page;
    const int h = page.height();
    // A height of 100 gives rows 50 to 98; the last row is not counted. Only the copy is cut and
    // converted, so the page keeps its depth.
    if (!ImageOps::crop(half, QRect(0, RoundHalfEven(h / 2.0), page.width(), RoundHalfEven(h / 2.0 - 1))))
        return false;
    if (half.bitsPerPixel() != 1 && !ImageOps::convertTo1Bit(half, 0)) return false;
    const qint64 area = qint64(half.width()) * half.height();
    if (area <= 0) return false;
    const qint64 black = ImageOps::countColour(half, QColor(Qt::black));
    return double(black) / double(area) > kBlackHalfShare;
}
} // namespace

BorderAnswer CheckBorderAnswer(const QString& answer, int width, int height)
{
    // A new verdict is a Cancel, so an empty answer can return it untouched.
    BorderAnswer verdict;
    const QString text = answer.trimmed();
    if (text.isEmpty()) return verdict;
    int32_t value = 0;
    if (!Common_Functions::IsWholeNumber(text)) {
        verdict.kind = BorderAnswer::Kind::AskAgain;
        verdict.message = QStringLiteral("Please enter a whole numeric value only");
        verdict.title = QStringLiteral("Invalid value");
        return verdict;
    }
    // A whole number beyond 32 bits is too large, or far below -3.
    const bool fits = Common_Functions::WholeNumberValue(text, &value);
    if (!fits && text.startsWith(u'-')) value = -4;
    if (!fits && !text.startsWith(u'-')) value = std::numeric_limits<int32_t>::max();
    // This limit is looser than the one in cropMargin: 60 is accepted for a page 100 wide, but
    // RemoveBorder then returns false because no column would remain.
    if (value > width || value > height) {
        verdict.kind = BorderAnswer::Kind::AskAgain;
        verdict.message = QStringLiteral("Error: Value is too large, try a smaller numnber!");
        return verdict;
    }
    if (value < -3) {
        verdict.kind = BorderAnswer::Kind::AskAgain;
        return verdict;
    }
    verdict.kind = BorderAnswer::Kind::Accept;
    verdict.value = value;
    return verdict;
}

bool RemoveBorder(PixImage& page, int32_t n, int32_t blankPageWhitePercent, QPoint* origin,
                  const QRect& marked)
{
    if (origin) *origin = QPoint(0, 0);
    if (page.isNull() || n < -3) return false;
    PixImage work = page;
    QPoint kept(0, 0);
    bool ok = true;
    if (n > 0) {
        ok = cropMargin(work, n, &kept);
    } else if (n == 0) {
        ok = autoCrop(work, &kept, marked);
    } else if (n == -3) {
        // The horizontal resolution sets the margin for all four edges: 300 pixels per inch give
        // 30.
        const int32_t margin = work.xResolution() > 0 ? RoundHalfEven(work.xResolution() / 10) : 20;
        QPoint more(0, 0);
        // The first crop moved the page's corner, so the marked part has to move with it: a mark
        // at x = 50 lies at 20 after a margin of 30. The two offsets are then added, so that
        // origin refers to the page as it came in.
        ok = cropMargin(work, margin, &kept) && autoCrop(work, &more, marked.translated(-kept));
        kept += more;
    } else if (n == -2) {
        // The same test as the capture-time and whole-document removal: only a blank half
        // goes.
        ok = CleanUp_Code::CropBorder(work, -2, blankPageWhitePercent, &kept);
    } else if (bottomHalfIsBlack(work)) {
        // A page 3300 high at 300 pixels per inch keeps 1650 - 25 = 1625 rows. When the bottom
        // half is not black, ok stays true and the whole page is returned as a success.
        const int32_t keep = RoundHalfEven(work.height() / 2.0 - work.yResolution() / 12);
        ok = keep >= 1 && ImageOps::crop(work, QRect(0, 0, work.width(), keep));
    }
    if (!ok) return false;
    page = std::move(work);
    if (origin) *origin = kept;
    return true;
}

double RotateItemAngle(int index)
{
    switch (index) {
    case 0:
        return 90;
    case 1:
        return -90;
    case 2:
        return 180;
    default:
        return 0;
    }
}

bool ApplyAreaEdit(PixImage& page, AreaEdit edit, const QRect& band, QPoint* origin)
{
    if (origin) *origin = QPoint(0, 0);
    const QRect whole(0, 0, page.width(), page.height());
    // A band that reaches over the edge is cut to the page, so the steps below can rely on an area
    // inside it.
    const QRect area = band.intersected(whole);
    if (page.isNull() || area.isEmpty()) return false;
    PixImage work = page;
    const QColor white(Qt::white);
    bool ok = true;
    switch (edit) {
    case AreaEdit::Crop:
        ok = ImageOps::crop(work, area, origin);
        break;
    case AreaEdit::EraseArea:
        ok = ImageOps::fill(work, area, white);
        break;
    case AreaEdit::EraseBorder: {
        // The strips cover everything outside the area without overlapping. QRect's bottom and
        // right are the last row and column inside it, hence the + 1 and - 1. For a 100 x 80 page
        // and an area of 30 x 40 at (10, 20), the right strip starts at x = 40 and is 60 wide.
        const QRect strips[] = {
            QRect(0, 0, whole.width(), area.top()),                                               // above
            QRect(0, area.bottom() + 1, whole.width(), whole.height() - area.bottom() - 1),       // below
            QRect(0, area.top(), area.left(), area.height()),                                     // left
            QRect(area.right() + 1, area.top(), whole.width() - area.right() - 1, area.height()), // right
        };
        // A strip is empty where the area touches that edge of the page, and is skipped.
        for (const QRect& strip : strips)
            if (!strip.isEmpty()) ok = ImageOps::fill(work, strip, white) && ok;
        break;
    }
    }
    if (ok) page = std::move(work);
    return ok;
}

} // namespace PageEditRules
