#pragma once
// Page lists as the working document keeps them: page numbers keyed by their decimal text.

#include "foundation/Collection.h"

#include <QList>
#include <QVariant>
#include <initializer_list>

// A list holding the items in order, each under its text as key (a non-number item makes
// a damaged list).
Collection pageListOf(std::initializer_list<QVariant> items);
Collection pageListOf(std::initializer_list<int32_t> pages);
// The items as page numbers, in order.
QList<int32_t> pagesOf(const Collection& list);
// Every item is an int32_t page found under its decimal text (reported through gtest).
void expectKeyedByNumber(const Collection& list);
