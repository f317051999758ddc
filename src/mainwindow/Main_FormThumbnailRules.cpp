/*
 * Computes what the five-box thumbnail strip and the page navigation show, from plain numbers and
 * flags without touching a window. StripStart, ScrollBarRange and ScrollForJump share one limit:
 * the last strip position is pages - 4, where the fifth box holds the last page. BorderMark is the
 * one function that depends on call order: boxes must be marked from box 0 upwards, passing on
 * separatorSeen and the previous box's mark. The others can be called in any order.
 */
#include "mainwindow/Main_FormThumbnailRules.h"

#include <algorithm>
#include <cmath>

namespace Main_FormThumbnailRules {

int32_t StripStart(int32_t startPage, int32_t pages)
{
    int32_t first = std::max<int32_t>(1, startPage);
    // With 12 pages, a start at 10 falls back to 8, showing 8 to 12. With 3 pages the limit is
    // negative, so the inner max holds it at 1.
    if (first > pages - (kBoxes - 1)) first = std::max<int32_t>(1, pages - (kBoxes - 1));
    return first;
}

int UsedBoxes(int32_t pages)
{
    return static_cast<int>(std::clamp<int32_t>(pages, 0, kBoxes));
}

ScrollRange ScrollBarRange(int32_t pages)
{
    ScrollRange range;
    if (pages > kBoxes) {
        range.visible = true;
        range.maximum = pages - (kBoxes - 1);
    }
    return range;
}

JumpScroll ScrollForJump(int32_t page_number, int32_t pages, bool barVisible, int32_t barMaximum,
                         int32_t currentValue, bool use_offset)
{
    JumpScroll jump;
    if (pages < 1) return jump;
    const int32_t page = std::max<int32_t>(1, page_number);
    if (!barVisible) {
        // Every page has its box: only a page past the end gets here, and it means the last.
        jump.page = std::min(page, pages);
        return jump;
    }
    if (page <= barMaximum) {
        // With the offset the page lands in the last box instead of the first: page 7 gives value
        // 3, showing 3 to 7.
        jump.value = use_offset ? std::max<int32_t>(page - (kBoxes - 1), 1) : page;
        jump.page = page;
    } else if (page <= barMaximum + (kBoxes - 1)) {
        // The page lies in the last five: the strip ends at the last page, or with the
        // offset it moves on by one box (but never so little that the page stays out).
        jump.value = use_offset
                         ? std::clamp<int32_t>(std::max(currentValue + 1, page - (kBoxes - 1)), 1, barMaximum)
                         : barMaximum;
        jump.page = page;
    } else {
        // Past the end the last page is clicked: page 20 of 12 gives value 8 and page 12.
        jump.value = barMaximum;
        jump.page = barMaximum + (kBoxes - 1);
    }
    return jump;
}

PageButtons PageButtonsFor(int32_t viewedPage, int32_t pages)
{
    PageButtons buttons;
    if (pages > 1 && viewedPage >= 1) {
        buttons.previous = viewedPage != 1;
        buttons.next = viewedPage != pages;
    }
    return buttons;
}

PageNumberText CheckPageNumber(const QString& text, int32_t* number)
{
    if (text.isEmpty()) return PageNumberText::Empty;
    // toInt would accept a sign and surrounding blanks, so the characters are checked first.
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return PageNumberText::NotANumber;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) return PageNumberText::NotANumber; // too long for a page number
    // The number is also stored for "0", but left untouched when the text is empty or no number.
    if (number) *number = value;
    return value <= 0 ? PageNumberText::NotPositive : PageNumberText::Number;
}

Mark BorderMark(const MarkInputs& in, bool& separatorSeen)
{
    if (in.qaMode) return in.pageQAd ? Mark::Green : Mark::ButtonFace;
    // Without batch scanning, a batch for profiling is marked only up to its first separator; the
    // boxes behind it stay plain.
    if (!((in.batchForProfiling && !separatorSeen) || in.UseBatchScanning)) return Mark::ButtonFace;
    Mark mark = Mark::ButtonFace;
    if (in.selected) {
        mark = Mark::Yellow;
    } else if (in.noDocsMode && !in.UseFixedPageCount) {
        // Box 0 decides by page and later boxes copy their neighbour. With batch scanning, nothing
        // selected and a first separator on page 3, a strip from page 1 gets yellow, yellow, red,
        // then plain, because red is not copied.
        if (in.box == 0)
            mark = in.firstSeparator == 0 || in.page <= in.firstSeparator ? Mark::Yellow : Mark::ButtonFace;
        else
            mark = in.previousBoxMark == Mark::Yellow ? Mark::Yellow : Mark::ButtonFace;
    }
    // Runs last so that a separator overrides the yellow of a selected page.
    if (in.separator) {
        mark = in.page == in.firstSeparator && in.UseBatchScanning ? Mark::Red : Mark::ButtonFace;
        separatorSeen = true;
    }
    return mark;
}

ShiftChange ShiftSelection(int32_t last, int32_t clicked)
{
    ShiftChange change;
    // The clicked page ends up selected either way: last 3 and click 6 add 4 to 6, last 6 and
    // click 3 remove 4 to 6.
    if (last < clicked)
        for (int32_t p = last + 1; p <= clicked; ++p)
            change.add.append(p);
    else
        for (int32_t p = clicked + 1; p <= last; ++p)
            change.remove.append(p);
    return change;
}

ForcedQAOutcome ForcedQA(const ForcedQAInputs& in)
{
    ForcedQAOutcome out;
    const auto allQAd = [&](int32_t last) {
        for (int32_t p = 1; p <= last; ++p)
            if (!in.isQAd || !in.isQAd(p)) return false;
        return true;
    };
    if (in.UseAutoProfiling && !in.UseFixedPageCount) {
        out.setAllPagesQAd = true;
        out.allPagesQAd = in.qaCount >= in.pages;
        if (out.allPagesQAd) out.message = QStringLiteral("Batch QA'ed, profiling enabled");
        return out;
    }
    out.setDocumentPagesQAd = true;
    // Written as false first, so an incomplete document, or the early end below, withdraws an
    // earlier true.
    out.documentPagesQAd = false;
    bool complete = false;
    if (in.firstSeparator == 0 && in.qaCount >= in.pages) {
        complete = true;
        if (in.UseAutoProfiling) {
            out.setAllPagesQAd = true;
            out.allPagesQAd = true;
        }
    } else if (in.firstSeparator > 0) {
        // A separator on page 4 requires pages 1 to 3; one on page 1 leaves nothing to check and
        // counts as complete.
        complete = allQAd(in.firstSeparator - 1);
    } else if (in.UseFixedPageCount) {
        // Relies on the selected pages being 1 to selectedCount, as only their number is known
        // here.
        complete = allQAd(in.selectedCount);
    } else {
        out.endedEarly = true;
        return out;
    }
    if (complete) {
        out.documentPagesQAd = true;
        out.message = QStringLiteral("Document QA'ed, profiling enabled");
    }
    return out;
}

QSize ThumbnailSize(int width, int height, double xResolution, double yResolution, QSize cell)
{
    if (width <= 0 || height <= 0 || cell.isEmpty()) return QSize();
    double w = width;
    const double h = height;
    // A page of 1728 x 1078 at 204 x 98 dpi counts as about 830 wide, so a 100 x 100 cell gives 77
    // x 100.
    if (xResolution > 0 && yResolution > 0 && xResolution != yResolution) w = w * yResolution / xResolution;
    const double scale = std::min(cell.width() / w, cell.height() / h);
    // At least one pixel each way, or a very long, narrow page would round to an empty size.
    return QSize(std::max(1, static_cast<int>(std::lround(w * scale))),
                 std::max(1, static_cast<int>(std::lround(h * scale))));
}
} // namespace Main_FormThumbnailRules
