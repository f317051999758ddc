// The advanced audit stamp: each chosen page reduced, kept or set on a larger canvas, with
// an A-Z index strip and a comment line drawn into the margin and burnt in.

#include "capture/Image_Code_TiffPages.h"
#include "capture/Pages_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "output/Profile_Code_AuditStamp.h"
#include "pageedit/PageRange_Code.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PixImage.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <cmath>

namespace Profile_Code {

namespace {
using Common_Functions::RoundHalfEven;

// A white canvas of the size at the page's depth and resolution.
PixImage canvasFor(const ImageControl& page, QSize size)
{
    // The canvas takes over the page's bit depth, resolution and resolution unit, so the page
    // pasted on it keeps its printed scale.
    PixImage canvas = PixImage::blank(size.width(), size.height(), page.bitsPerPixel(), Qt::white);
    canvas.setResolution(page.xResolution(), page.yResolution());
    canvas.setResolutionUnit(page.resolutionUnit());
    return canvas;
}
} // namespace

// Copies the job's settings into a plain value once per run, so the planning and drawing functions
// work without the job and each page is stamped from the same values.
AdvancedAuditStamp AdvancedAuditStamp::fromJob(JobSettings_Class& job)
{
    AdvancedAuditStamp s;
    s.reduction = job.AuditStampReduction();
    s.verticalOffset = job.AuditStampVerticalPageOffset();
    s.paperSize = job.ForceAuditPaperSize();
    s.textType = job.AuditStampTextType();
    s.indexPosition = job.AuditStampPosition1();
    s.commentPosition = job.AuditStampPosition2();
    s.justify = job.AuditStampJustify();
    s.text = job.AuditStampAdvUserDefinedText();
    s.pages = job.AuditStampPages();
    s.batchScanning = job.UseBatchScanning();
    return s;
}

// Works out geometry alone and touches no image: the mode, the canvas size, the size the page is
// scaled to and the rectangle it is pasted into. Under 100 percent the page shrinks on a canvas of
// its old size, over 100 the canvas grows around an unscaled page, and at exactly 100 a named
// paper size may supply the canvas. StampPageAdvanced carries the plan out.
AuditCanvasPlan PlanAuditCanvas(const AdvancedAuditStamp& stamp, int width, int height, double xResolution,
                                double yResolution)
{
    const double r = stamp.reduction;
    const int v = stamp.verticalOffset;
    const int W = width;
    const int H = height;
    AuditCanvasPlan plan;
    plan.canvas = QSize(W, H);
    plan.pasted = QSize(W, H);
    // The paper size counts at a reduction of exactly 100; at any other value it is not even
    // looked up. When no paper is found the plan ends up as Keep.
    const std::optional<PageRange_Code::PaperSize> paper =
        stamp.reduction == 100 ? PageRange_Code::PaperSizeNamed(stamp.paperSize) : std::nullopt;
    if (stamp.reduction <= 99) {
        plan.mode = AuditCanvasMode::Shrink;
        // A page of 1654 x 2339 at 90 percent becomes 1489 x 2105 (from 1488.6 and 2105.1). The
        // canvas stays at 1654 x 2339, which frees the margin for the text.
        plan.pasted = QSize(RoundHalfEven(W * r / 100), RoundHalfEven(H * r / 100));
    } else if (stamp.reduction >= 101) {
        plan.mode = AuditCanvasMode::Enlarge;
        // The page keeps its pixels and the canvas grows: 1000 x 2000 at 110 percent gives a
        // canvas of 1100 x 2200.
        plan.canvas = QSize(RoundHalfEven(W * r / 100), RoundHalfEven(H * r / 100));
    } else if (paper) {
        // Table size times resolution must give pixels, so both have to use the same unit of
        // length. A paper of 8 x 10 at 200 dots per unit gives 1600 x 2000 for an upright page and
        // 2000 x 1600 for a wide one; a square page counts as upright.
        plan.mode = AuditCanvasMode::Paper;
        // The table holds portrait sizes (long side as height).
        if (H >= W)
            plan.canvas =
                QSize(RoundHalfEven(paper->width * xResolution), RoundHalfEven(paper->height * yResolution));
        else
            plan.canvas =
                QSize(RoundHalfEven(paper->height * xResolution), RoundHalfEven(paper->width * yResolution));
    } else {
        plan.mode = AuditCanvasMode::Keep;
        // Keep leaves paste unset; StampPageAdvanced then skips all canvas work and draws the text
        // straight onto the page.
        return plan;
    }

    // Text type 1 is the index strip, 2 the comment line and 3 both. The strip's position is 2 for
    // left and 3 for right, the comment's 0 for top and 1 for bottom. The same numbers are tested
    // again in AuditIndexItems, AuditCommentItem and StampPageAdvanced, so they must change
    // together.
    const int T = stamp.textType;
    const int P1 = stamp.indexPosition;
    const int P2 = stamp.commentPosition;
    const bool left = P1 == 2;
    const bool right = P1 == 3;
    const bool top = P2 == 0;
    const bool bottom = P2 == 1;
    // The page is pushed away from the side that carries text. With a page of 1000 x 2000 on a
    // canvas of 1100 x 2200 and no vertical offset, a left strip puts the page at x = 100 and a
    // top comment puts it at y = 200. A positive offset moves the page down.
    if (plan.mode == AuditCanvasMode::Enlarge) {
        const int Cw = plan.canvas.width();
        const int Ch = plan.canvas.height();
        if (T == 1 && left)
            plan.paste = QRect(Cw - W, v + 1, W, H + v);
        else if (T == 1 && right)
            plan.paste = QRect(1, v + 1, W, H + v);
        else if (T == 2 && top)
            plan.paste = QRect(1, Ch + v - H, W, H + v);
        else if (T == 2 && bottom)
            plan.paste = QRect(1, v + 1, W, H);
        else if (T == 3 && top && left)
            plan.paste = QRect(Cw - W, Ch + v - H, W, H);
        else if (T == 3 && top && right)
            plan.paste = QRect(1, Ch + v - H, W, H);
        else if (T == 3 && bottom && left)
            plan.paste = QRect(Cw - W, v + 1, W, H);
        else if (T == 3 && bottom && right)
            plan.paste = QRect(1, v + 1, W, H);
        else // no text, or a side the editor does not offer
            plan.paste = QRect(1, v + 1, W - 1, H - 1);
        return plan;
    }
    // Shrink and Paper share these values. For 1000 x 2000 at 90 percent without offset, Rw is
    // 900, Rh 1800, Mx 100 and My 200, so a left strip gets the first 100 columns and a top
    // comment the first 200 rows. In Paper mode r is 100, so Rw and Rh are the page's own size, Mx
    // is 0 and My is the offset alone.
    const int Rw = RoundHalfEven(W * r / 100);
    const int Rh = RoundHalfEven(H * r / 100);
    const int Mx = RoundHalfEven(W - W * r / 100);
    const int My = RoundHalfEven(H - H * r / 100 + v);
    const int Hv = RoundHalfEven(H * r / 100 + v);
    if (T == 1 && left)
        plan.paste = QRect(Mx, v + 1, W, Hv);
    else if (T == 1 && right)
        plan.paste = QRect(1, v + 1, Rw, Hv);
    else if (T == 2 && top)
        plan.paste = QRect(1, My, Rw, H);
    else if (T == 2 && bottom)
        plan.paste = QRect(1, v + 1, Rw, Rh);
    else if (T == 3 && top && left)
        plan.paste = QRect(Mx, My, W, H);
    else if (T == 3 && top && right)
        plan.paste = QRect(1, My, Rw, H);
    else if (T == 3 && bottom && left)
        plan.paste = QRect(Mx, v + 1, W, Rh);
    else if (T == 3 && bottom && right)
        plan.paste = QRect(1, v + 1, Rw, Rh);
    else if (plan.mode == AuditCanvasMode::Shrink)
        plan.paste = QRect(1, v + 1, Rw, Rh);
    else
        plan.paste = QRect(1, v + 1, W - 1, H - 1);
    return plan;
}

// Values other than 0 and 1, negative ones included, justify to the right.
TextJustify AuditStampJustification(int32_t justify)
{
    switch (justify) {
    case 0:
        return TextJustify::Left;
    case 1:
        return TextJustify::Centre;
    default:
        return TextJustify::Right;
    }
}

// Both filters must let the page through. A page setting below 1 means no single page is chosen,
// and the selection counts in batch scanning alone. With page 3 set, batch scanning on and pages 1
// and 2 selected, nothing is stamped.
bool IsAdvancedStampPage(const AdvancedAuditStamp& stamp, int32_t page, const QList<int32_t>& selectedPages)
{
    if (stamp.pages >= 1 && page != stamp.pages) return false;
    if (stamp.batchScanning && !selectedPages.contains(page)) return false;
    return true;
}

// Builds 27 transparent stamp items down one side of the canvas: the letters A to Z and a last one
// without text. A position other than 2 or 3 gives an empty list, not an error.
QList<Annotation> AuditIndexItems(int32_t position, QSize canvas, AuditStampScale scale, int32_t yResolution)
{
    QList<Annotation> items;
    if (position != 2 && position != 3) return items;
    const double sx = scale.sx;
    const double sy = scale.sy;
    const int Cw = canvas.width();
    const int Ch = canvas.height();
    // Divides the height, less a reserve of 250 scaled units, into 25 steps. With a height of 2250
    // and a scale of 1 the pitch is 80: A starts at 80, Z at 2080, and the 27th item runs from
    // 2160 to 2240, still on the canvas.
    const double pitch = (Ch - 250 / sy) / 25;
    // The font follows the resolution, 30 points at 200. Canvases lower than 2000 pixels reduce it
    // in proportion, so a height of 1500 gives 22.5; at 2000 the factor would be 1, so the size
    // does not jump there.
    double size = yResolution * 30 / 200.0;
    if (Ch <= 1999) size = size * Ch / 2000;
    for (int k = 1; k <= 27; ++k) {
        Annotation item(AnnotationKind::Stamp);
        AnnotationStyle& style = item.style();
        style.backStyle = BackStyle::Transparent;
        style.backColour = Qt::white;
        const int top = RoundHalfEven(pitch * k);
        const int bottom = RoundHalfEven(pitch * k + RoundHalfEven(80 / sy));
        int left = 0;
        int right = 0;
        if (position == 2) {
            // The 27th item starts further in than the letters. At a resolution of 200 and a scale
            // of 1 its left edge is 76 instead of 51; on the right side of a 1700 wide canvas it
            // is 1599 instead of 1629.
            left = k <= 26 ? RoundHalfEven(50 + 1 / sx) : RoundHalfEven(50 + yResolution / 8.0 + 1 / sx);
            right = k <= 26 ? RoundHalfEven(80 / sy) + 50 : RoundHalfEven(55 + 80 / sy);
        } else {
            right = Cw - 1;
            left = k <= 26 ? RoundHalfEven(Cw - 70 / sx - RoundHalfEven(1 / sx))
                           : RoundHalfEven(Cw - yResolution / 8.0 - 5 - 70 / sx - RoundHalfEven(1 / sx));
        }
        item.setEdges(left, top, right, bottom);
        style.penColour = Qt::black;
        style.textColour = Qt::black;
        style.penFill = PenFill::Solid;
        style.font.family = QStringLiteral("Times New Roman");
        style.font.bold = true;
        style.font.italic = false;
        style.font.pointSize = size;
        // 64 + k is the character code, so k = 1 gives A (65) and k = 26 gives Z (90).
        if (k <= 26) item.setText(QString(QChar(64 + k)));
        items << item;
    }
    return items;
}

// Lays one text band across the canvas, at the top for position 0 and at the bottom for 1; other
// positions give no item.
std::optional<Annotation> AuditCommentItem(int32_t position, const QString& text, QSize canvas,
                                           AuditStampScale scale, bool enlarged, TextJustify justify)
{
    if (position != 0 && position != 1) return std::nullopt;
    double sx = scale.sx;
    double sy = scale.sy;
    // The scale was measured on the page before it went onto the larger canvas, so an enlarged
    // canvas replaces both factors with one fixed value. That also fixes the font below: 24 points
    // for 1.0, about 36.4 for 0.66.
    if (enlarged) sx = sy = sy > 3 ? 1.0 : 0.66;
    const int Cw = canvas.width();
    const int Ch = canvas.height();
    const double b = Ch > 999 ? 80 : 60;
    // Side margin of the band: at a scale of 1 it is 101, so on a canvas 1700 wide the line runs
    // from 101 to 1599.
    const double m = 100 + 1 / sx;
    Annotation item(AnnotationKind::Text);
    AnnotationStyle& style = item.style();
    style.backStyle = BackStyle::Transparent;
    style.justify = justify;
    style.backColour = Qt::white;
    if (position == 0)
        item.setEdges(RoundHalfEven(m), RoundHalfEven(1 / sy), RoundHalfEven(Cw - m), RoundHalfEven(b / sy));
    else
        item.setEdges(RoundHalfEven(m), RoundHalfEven(Ch - b / sy), RoundHalfEven(Cw - m), Ch);
    style.penColour = Qt::black;
    style.textColour = Qt::black;
    style.penWidth = 0;
    style.penFill = PenFill::Solid;
    style.font.family = QStringLiteral("Times New Roman");
    style.font.bold = true;
    style.font.italic = false;
    // Divides by the mean of both scales, so a larger scale gives smaller type: 1 and 0.5 average
    // 0.75 and give 32 points.
    style.font.pointSize = 24 / ((sx + sy) / 2);
    item.setText(text);
    return item;
}

// Plans the canvas, replaces the page's image with it when needed, then draws and burns the text.
// The page is reassigned after scaling and pasting have succeeded, so a failure up to there leaves
// its picture as it was; a failed burn comes after the swap.
bool StampPageAdvanced(ImageControl& page, const AdvancedAuditStamp& stamp, const QString& comment,
                       QString* error)
{
    // Must come first: the paper canvas and the index font are both computed from the resolution.
    Image_Code::NormaliseResolution(page);
    const int W = page.width();
    const int H = page.height();
    const AuditStampScale scale = ScaleForImage(W, H);
    int32_t yres = RoundHalfEven(page.yResolution());
    // A resolution of 0 would give the index letters a font size of 0.
    if (yres == 0) yres = 200;
    const AuditCanvasPlan plan = PlanAuditCanvas(stamp, W, H, page.xResolution(), page.yResolution());
    if (plan.mode != AuditCanvasMode::Keep) {
        PixImage pasted = page.copyImage();
        if (plan.mode == AuditCanvasMode::Shrink) {
            // Scaling happens in a separate control, so the page itself is untouched if the resize
            // fails.
            ImageControl reduced;
            reduced.assignImage(pasted);
            if (!reduced.resize(plan.pasted.width(), plan.pasted.height())) {
                *error = reduced.lastError();
                return false;
            }
            pasted = reduced.copyImage();
        }
        PixImage canvas = canvasFor(page, plan.canvas);
        if (canvas.isNull()) {
            *error = QStringLiteral("No canvas of %1 x %2 pixels could be made")
                         .arg(plan.canvas.width())
                         .arg(plan.canvas.height());
            return false;
        }
        if (plan.paste && !ImageOps::paste(canvas, *plan.paste, pasted)) {
            *error = QStringLiteral("The page could not be placed on its canvas");
            return false;
        }
        page.assignImage(canvas);
    }
    // Read again after the swap, because the text belongs in the margins of the new canvas, while
    // scale still describes the page as it came in.
    const QSize canvas(page.width(), page.height());
    QList<Annotation> items;
    if (stamp.textType == 1 || stamp.textType == 3)
        items << AuditIndexItems(stamp.indexPosition, canvas, scale, yres);
    if (stamp.textType == 2 || stamp.textType == 3)
        if (const std::optional<Annotation> line = AuditCommentItem(
                stamp.commentPosition, comment, canvas, scale, plan.mode == AuditCanvasMode::Enlarge,
                AuditStampJustification(stamp.justify)))
            items << *line;
    if (!BurnStampItems(page, items)) {
        *error = QStringLiteral("The stamp could not be burnt into the page");
        return false;
    }
    return true;
}

// Reads the settings and the page selection once, then hands StampWorkingFile a plan of callbacks
// that choose, stamp and report each page. The callbacks hold this function's locals by reference,
// so the plan must not be kept beyond this call.
bool AddAuditStampToImages_Advanced(QDateTime& documentTime, AuditStampHost& host, QString* error)
{
    const QString proc = QStringLiteral("AddAuditStampToImages_Advanced");
    StampStart start;
    if (!BeginStamp(proc, host, start, error)) return false;
    JobSettings_Class* job = start.job;
    const int32_t pageCount = start.pageCount;
    const int32_t offset = host.pageNumberOffset();
    const AdvancedAuditStamp stamp = AdvancedAuditStamp::fromJob(*job);
    const QList<int32_t> selected = Pages_Code::SelectedPageNumbers();

    StampPlan plan;
    plan.range = PageRange_Code::PageRange{pageCount, stamp.pages >= 1 ? stamp.pages : 0};
    plan.uncompressedColour = job->UseUncompressedColourTIFS();
    plan.lossless = job->UseLosslessCompression();
    plan.wantsPage = [&](int32_t page) { return IsAdvancedStampPage(stamp, page, selected); };
    plan.stampPage = [&](ImageControl& page, int32_t number, QString* why) {
        // The offset is the number given to the first page: with an offset of 5, page 1 is passed
        // as 5 and page 3 as 7.
        const QString comment =
            ExpandAuditStampText(stamp.text, documentTime, pageCount, offset + number - 1);
        return StampPageAdvanced(page, stamp, comment, why);
    };
    plan.pageDone = [&](int32_t page) {
        host.setProgress(page);
        host.processEvents();
    };
    return StampWorkingFile(proc, host, QStringLiteral("Adding Advanced Markup ... Please Wait"), pageCount,
                            plan, error);
}

} // namespace Profile_Code
