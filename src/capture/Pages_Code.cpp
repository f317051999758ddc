/*
 * Keeps the selected pages and the separator pages in one static pair of collections and renumbers
 * the separators when document pages are inserted, removed or reversed. Getters give references
 * into that pair, so changes made through them take effect directly. Entries are keyed by their
 * page number as text, which makes the collection itself refuse duplicates; renumbering therefore
 * builds a new collection instead of editing entries in place.
 */
#include "capture/Pages_Code.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"

#include <algorithm>
#include <limits>

namespace Pages_Code {
namespace {
const QString kPagesCodeModule = QStringLiteral("Pages_Code");

struct PageLists
{
    Collection selected;
    Collection separators;
};

// Created at the first call and kept until the process ends, so the references handed out stay
// valid.
PageLists& lists()
{
    static PageLists l;
    return l;
}

QString keyOf(int32_t page)
{
    return QString::number(page);
}

// A whole number in the int32_t range, or error 6; the procedure names the source.
int32_t checkedPage(qint64 value, const QString& procedure)
{
    // The value comes in as 64 bits so that callers can add or subtract first and have the result
    // checked here.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        Err::raise(Err::Overflow, kPagesCodeModule + u'.' + procedure, QStringLiteral("Overflow"));
    return static_cast<int32_t>(value);
}

// The page number at a position of list; an item that is no number raises error 13.
int32_t pageAt(const Collection& list, int32_t position, const QString& procedure)
{
    bool ok = false;
    const qint64 value = list.Item(position).toLongLong(&ok);
    if (!ok)
        Err::raise(Err::TypeMismatch, kPagesCodeModule + u'.' + procedure, QStringLiteral("Type mismatch"));
    return checkedPage(value, procedure);
}

// A collection of the pages in the given order, each keyed by its decimal text.
Collection collectionOf(const QList<int32_t>& pages)
{
    Collection out;
    // A repeated page raises the collection's duplicate key error, so callers that must not fail
    // remove duplicates first.
    for (const int32_t page : pages)
        out.Add(page, keyOf(page));
    return out;
}
} // namespace

Collection& SelectedPages()
{
    return lists().selected;
}

void SetSelectedPages(Collection pages)
{
    lists().selected = std::move(pages);
}

QList<int32_t> SelectedPageNumbers()
{
    const Collection& selected = lists().selected;
    QList<int32_t> pages;
    for (int32_t i = 1; i <= selected.Count(); ++i) {
        bool ok = false;
        const int page = selected.Item(i).toInt(&ok);
        // Repeated numbers are kept; entries 3, "x", 0, 1 give 1, 3.
        if (ok && page >= 1) pages << page;
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

Collection& SeparatorPages()
{
    return lists().separators;
}

void SetSeparatorPages(Collection pages)
{
    lists().separators = std::move(pages);
}

// Nothing is sorted here: the list stays ascending only if page is above the last entry.
void AddSeparatorPage(int32_t page)
{
    SeparatorPages().Add(page, keyOf(page));
}

void InsertSeparatorPage(int32_t page)
{
    const QString proc = QStringLiteral("InsertSeparatorPage");
    Collection& list = SeparatorPages();
    // Positions start at 1, so 0 can stand for "no separator at or after page". The search relies
    // on an ascending list.
    int32_t at = 0;
    for (int32_t i = 1; i <= list.Count() && at == 0; ++i)
        if (pageAt(list, i, proc) >= page) at = i;
    if (at == 0) {
        list.Add(page, keyOf(page));
        return;
    }

    // Shifting first frees the number page: 5 into 2, 5, 9 makes 2, 6, 10. The count and order do
    // not change, so at, here 2, still marks the place for 5.
    ShiftPageNumbers(list, page, 1); // list is now the shifted collection
    QList<int32_t> pages;
    pages.reserve(list.Count() + 1);
    for (int32_t i = 1; i <= list.Count(); ++i) {
        if (i == at) pages << page;
        pages << pageAt(list, i, proc);
    }
    list = collectionOf(pages);
}

Collection ShiftPageNumbers(Collection& list, int32_t from, int32_t delta)
{
    const QString proc = QStringLiteral("ShiftPageNumbers");
    Collection shifted;
    try {
        while (list.Count() > 0) {
            const int32_t page = pageAt(list, 1, proc);
            list.Remove(1);
            // Added in 64 bits, so a sum past the int32_t range raises an error instead of
            // wrapping.
            const int32_t moved = page >= from ? checkedPage(qint64(page) + delta, proc) : page;
            // A negative delta can clash: 4, 5 with from 5 and delta -1 makes 4 twice, which
            // raises here.
            shifted.Add(moved, keyOf(moved));
        }
    } catch (...) {
        // The caller gets the entries converted so far, and the rethrow passes on the original
        // error.
        list = std::move(shifted);
        throw;
    }
    list = shifted;
    return shifted;
}

int32_t FirstSeparatorPage()
{
    const Collection& list = SeparatorPages();
    return list.Count() == 0 ? 0 : pageAt(list, 1, QStringLiteral("FirstSeparatorPage"));
}

void ReverseSeparators(int32_t pageCount)
{
    const QString proc = QStringLiteral("ReverseSeparators");
    Collection& old = SeparatorPages();
    QList<int32_t> mirrored; // the new list, front first
    Collection keys;         // its keys, so a clash fails as the collection's own error
    // As the page lists are kept: a failure is logged and ends the conversion, the list then
    // holds the pages converted so far.
    TrapAndGoOn(kPagesCodeModule, proc, [&] {
        while (old.Count() > 0) {
            const int32_t page = pageAt(old, 1, proc);
            old.Remove(1);
            const int32_t m = checkedPage(qint64(pageCount) - page + 1, proc);
            // Comes before the prepend, so a clashing page never reaches mirrored and the rebuild
            // below meets no duplicate.
            keys.Add(m, keyOf(m));
            // With 10 pages, 2, 5, 9 turn into 9, 6, 2; putting each in front gives 2, 6, 9.
            mirrored.prepend(m);
        }
    });
    // Runs after a trapped failure as well, which is how the partial list is kept.
    SetSeparatorPages(collectionOf(mirrored));
}

Collection ShiftForDeletedPages(Collection& list, const QList<int32_t>& deletedPages)
{
    QList<int32_t> deleted;
    for (const int32_t page : deletedPages)
        if (page >= 1) deleted << page;
    std::sort(deleted.begin(), deleted.end());
    // Duplicates must go because the position in this list is used below as a count of deleted
    // pages.
    deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());

    QList<int32_t> pages;
    for (int32_t i = 1; i <= list.Count(); ++i) {
        const QVariant item = list.Item(i);
        bool ok = false;
        const qint64 value = item.toLongLong(&ok);
        if (!ok || value < 1 || value > std::numeric_limits<int32_t>::max()) {
            Debug_Code::LogError(
                kPagesCodeModule, QStringLiteral("ShiftForDeletedPages"),
                QStringLiteral("Separator entry %1 is not a page number and was dropped: '%2'")
                    .arg(i)
                    .arg(item.toString()));
            continue;
        }
        const auto page = static_cast<int32_t>(value);
        const auto below = std::lower_bound(deleted.cbegin(), deleted.cend(), page);
        if (below != deleted.cend() && *below == page) continue; // its page is gone
        // With 3 and 4 deleted, page 2 stays 2, 4 is dropped and 7 becomes 5. The result cannot
        // fall below 1, since fewer than p distinct pages lie below p.
        pages << page - static_cast<int32_t>(below - deleted.cbegin());
    }
    std::sort(pages.begin(), pages.end());
    // The list may hold repeated pages, and collectionOf would raise on them.
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());

    list = collectionOf(pages);
    return list;
}

} // namespace Pages_Code
