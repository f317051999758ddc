/*
 * Works out what deleting or moving pages does to page numbers, and when a page counts as blank.
 * The two list functions change the caller's Collection in place; the others compute a result from
 * their arguments alone. For a move, CheckMove must return an empty text before MovedPageOrder
 * gets the same numbers, because the latter checks nothing itself.
 */
#include "pageedit/PageDelete_Code.h"

#include "capture/Pages_Code.h"
#include "foundation/Collection.h"
#include "foundation/MsgBox.h"

#include <cmath>

namespace PageDelete_Code {

namespace {
// A whole page number of an item; 0 for an item that is none.
int32_t pageOf(const QVariant& item)
{
    bool ok = false;
    const int32_t page = item.toInt(&ok);
    return ok ? page : 0;
}

int32_t roundEven(double value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}
} // namespace

void RemovePageFromSelected(Collection& selected, int32_t page, bool useBatchScanning)
{
    if (!useBatchScanning || selected.Count() == 0) return;
    Collection kept;
    bool removed = false;
    for (int32_t i = 1; i <= selected.Count(); ++i) {
        const QVariant item = selected.Item(i);
        if (pageOf(item) == page) {
            removed = true;
            continue;
        }
        kept.Add(item, item.toString());
    }
    if (!removed) return;
    // Deleting page 3 from 5, 3, 7 leaves 5, 7 in kept, which this pass turns into 4, 6. The text
    // keys are rebuilt together with the numbers, so the two stay in step.
    Collection renumbered;
    for (int32_t i = 1; i <= kept.Count(); ++i) {
        const QVariant item = kept.Item(i);
        const int32_t p = pageOf(item);
        if (p > page)
            renumbered.Add(p - 1, QString::number(p - 1));
        else
            renumbered.Add(item, item.toString());
    }
    selected = std::move(renumbered);
}

SeparatorChange RemovePageFromSeparators(Collection& separators, int32_t page, bool useBatchScanning)
{
    if (!useBatchScanning || separators.Count() == 0) return SeparatorChange::None;
    if (page > pageOf(separators.Item(separators.Count()))) return SeparatorChange::None;
    const QString key = QString::number(page);
    const bool removed = separators.HasKey(key);
    // The page's own key goes before the shift, so that the next page can take it: deleting 4 from
    // 1, 4, 5 leaves 1, 4.
    if (removed) separators.Remove(key);
    Pages_Code::ShiftPageNumbers(separators, page, -1);
    return removed ? SeparatorChange::Removed : SeparatorChange::Shifted;
}

bool InPageRange(int32_t page, int32_t limit, int32_t single)
{
    return (single == 0 && page <= limit) || page == single;
}

QRect BlankTestArea(int32_t width, int32_t height, int32_t horizontalPercent, int32_t verticalPercent)
{
    // Otherwise 80 percent of a width of 1000 starts at 1000 x 20 / 200 = 100 and spans 800.
    if (horizontalPercent == 100 || verticalPercent == 100) return QRect(0, 0, width, height);
    return QRect(roundEven(width * (100.0 - horizontalPercent) / 200.0),
                 roundEven(height * (100.0 - verticalPercent) / 200.0),
                 roundEven(width * horizontalPercent / 100.0), roundEven(height * verticalPercent / 100.0));
}

// Without the test for area > 0 an empty area would pass as 0 >= 0. With 9900, 200 pixels need 198
// white ones: both sides are then 1980000.
bool IsBlankShare(qint64 white, qint64 area, int32_t whitePercent)
{
    // white / area x 100 >= whitePercent / 100, in whole numbers.
    return area > 0 && white * 10000 >= qint64(whitePercent) * area;
}

BlankReport BlankPagesReport(int32_t deleted)
{
    if (deleted == 1) return {QStringLiteral("1 blank page was deleted."), MsgBoxStyle::Information};
    return {QString::number(deleted) + QStringLiteral(" blank pages were deleted."),
            deleted == 0 ? MsgBoxStyle::Exclamation : MsgBoxStyle::Information};
}

MoveCheck CheckMove(int32_t start, int32_t count, int32_t target, int32_t total)
{
    if (start < 1) return {QStringLiteral("Starting Page must be greater than 0"), MsgBoxStyle::Critical};
    if (count < 1) return {QStringLiteral("Number of Pages must be greater than 0"), MsgBoxStyle::Critical};
    if (target < 1)
        return {QStringLiteral("Move to Page Number must be greater than 0"), MsgBoxStyle::Critical};
    if (start == target) return {kStartEqualsTarget, MsgBoxStyle::Exclamation};
    // The sum is taken in 64 bits so that large answers cannot wrap. Of 10 pages, 3 from page 8
    // fit (11 <= 11), 4 do not.
    if (qint64(start) + count > qint64(total) + 1) return {kBlockTooLong, MsgBoxStyle::Exclamation};
    // A target equal to the block's last page passes; MovedPageOrder then returns the order
    // unchanged.
    if (start < target && target < start + count - 1) return {kTargetInsideBlock, MsgBoxStyle::Exclamation};
    return {};
}

QList<int> MovedPageOrder(int32_t total, int32_t start, int32_t count, int32_t target)
{
    const int32_t last = start + count - 1;
    QList<int> before, block, after;
    for (int32_t p = 1; p <= total; ++p) {
        // With six pages, moving 5 and 6 to 2 gives 1 5 6 2 3 4; moving 1 and 2 to 4 gives 3 4 1 2
        // 5 6.
        if (p >= start && p <= last)
            block << p;
        else if (start > target ? p < target : p <= target)
            before << p;
        else
            after << p;
    }
    return before + block + after;
}

} // namespace PageDelete_Code
