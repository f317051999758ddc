#pragma once
// The two page lists of the working document: the pages the user selected and the
// pages that start a new document (separator pages). Both live for the whole process
// and belong to the UI thread.
//
// Items are page numbers (int32_t) keyed by their decimal text. The separator list is
// kept ascending and free of duplicates by the procedures below; a list handed in
// through SetSeparatorPages is taken as it is.

#include "foundation/Collection.h"

#include <QList>
#include <cstdint>

namespace Pages_Code {

// The selected pages, in the order they were added (an empty list at first).
Collection& SelectedPages();
void SetSelectedPages(Collection pages);
// The selected pages as numbers, ascending (items that are not page numbers left out): the
// pages of the selected document in their order in the working file.
QList<int32_t> SelectedPageNumbers();

// The separator pages, ascending.
Collection& SeparatorPages();
void SetSeparatorPages(Collection pages);

// Appends page with its decimal text as key. A page already in the list raises the
// collection's error 457 and the list keeps what it had.
void AddSeparatorPage(int32_t page);

// Makes room for a page inserted into the document at position page: every separator
// at or after it moves one page on, and page itself becomes a separator, in order.
// 5 into 2, 5, 9 gives 2, 5, 6, 10; 12 into 2, 5, 9 gives 2, 5, 9, 12. Errors of the
// shift (ShiftPageNumbers) are raised to the caller.
void InsertSeparatorPage(int32_t page);

// Rebuilds list with every page >= from moved by delta, in the same order, keyed by
// the new numbers. The entries are taken from list one by one, and list then refers
// to the new collection, which is also returned. Errors are raised to the caller: a
// shift that makes two pages equal raises 457 (a non-number item 13, a page beyond
// the int32_t range 6); list then holds the entries converted before the failure.
Collection ShiftPageNumbers(Collection& list, int32_t from, int32_t delta);

// The first separator page, or 0 when there is none.
int32_t FirstSeparatorPage();

// Mirrors the separator pages for a document of pageCount pages whose page order is
// reversed: page p becomes pageCount - p + 1, so an ascending list stays ascending.
// A failure is logged ("Pages_Code", "ReverseSeparators") and ends the conversion; the
// separator list then holds the pages converted so far.
void ReverseSeparators(int32_t pageCount);

// Renumbers list after the pages deletedPages (numbers from before the deletion, in
// any order) were removed from the document: a separator on a deleted page goes, every
// other page p becomes p minus the number of deleted pages below p. The result is
// ascending and free of duplicates; items that are not page numbers (>= 1) are dropped
// with a log line. list refers to the new collection, which is also returned. Never
// raises.
Collection ShiftForDeletedPages(Collection& list, const QList<int32_t>& deletedPages);

} // namespace Pages_Code
