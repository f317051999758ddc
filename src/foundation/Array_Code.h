#pragma once
// List helpers: counting, splitting texts into lists and joining them back,
// searching, inserting and deleting, removing empty and duplicate entries, sorting,
// and converting collections, dictionaries and variants into text lists.
//
// Text lists are QStringList, Long lists QList<int32_t>, Double lists QList<double>;
// positions count from 0. A list with no elements stands for both the empty and the
// unallocated list. Procedures return a new list and leave their argument alone,
// except AppendTo* and InsertInto*, which change the argument in place.
//
// Errors: procedures whose comment says "logs" trap their errors, log them under
// "Array_Code" and go on; the others raise an AppError to their caller.

#include "foundation/Collection.h"
#include "foundation/CompareMode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <utility>

namespace Array_Code {

// A dictionary's key/item pairs in the dictionary's own order.
using DictionaryEntries = QList<std::pair<QVariant, QVariant>>;

// ---- Counting and empty lists ---------------------------------------------------

inline int32_t StringArrayCount(const QStringList& a)
{
    return static_cast<int32_t>(a.size());
}
inline int32_t LongArrayCount(const QList<int32_t>& a)
{
    return static_cast<int32_t>(a.size());
}
inline int32_t DoubleArrayCount(const QList<double>& a)
{
    return static_cast<int32_t>(a.size());
}
inline int32_t VariantArrayCount(const QVariantList& a)
{
    return static_cast<int32_t>(a.size());
}
inline QStringList EmptyStringArray()
{
    return {};
}
inline QList<int32_t> EmptyLongArray()
{
    return {};
}

// ---- Building lists -------------------------------------------------------------

// The parts of text between delimiters; limit n > 0 gives at most n parts (the last
// holds the rest), -1 no limit, 0 none. An empty text gives no parts; an empty
// delimiter gives the whole text as one part. A limit below -1 raises error 5.
QStringList SplitToArray(const QString& text, const QString& delimiter, int32_t limit = -1,
                         CompareMode mode = BinaryCompare);
// A delimited line whose values may be double-quoted (a delimiter between quotes
// belongs to the value); with removeQuotes the quotes go and a doubled quote inside
// a quoted value becomes one. With limit n > 0 the n-th part holds the rest of the
// line unchanged. The delimiter is one character.
QStringList SplitQuoted(const QString& text, const QString& delimiter, bool removeQuotes, int32_t limit = -1,
                        CompareMode mode = BinaryCompare);
// Whole numbers of a delimited text. Without dropNonNumbers a part that is not a
// whole number gives an empty list; with it such parts are skipped. A value outside
// 32 bits raises error 6.
QList<int32_t> SplitToLongArray(const QString& text, bool dropEmpty, bool dropNonNumbers,
                                const QString& delimiter, int32_t limit = -1);
// "1,3-5" gives 1, 3, 4, 5; order and repetitions stay, "4-2" counts upwards.
// Raises error 5 for an empty text or a part that is neither a number nor a range.
QList<int32_t> ParseNumberList(const QString& text);
// Each part trimmed: a whole number gives its value, any other part 0 (a value
// outside 32 bits logs and gives 0).
QList<int32_t> SplitVersionArray(const QString& text, const QString& delimiter, int32_t limit = -1,
                                 CompareMode mode = BinaryCompare);
// Two texts: the first position characters and the rest (position clamped).
QStringList SplitAtPosition(const QString& text, int32_t position);
// start, start + step, ... short of stop; step 0 logs and gives an empty list.
QList<int32_t> Range(int32_t start, int32_t stop, int32_t step);
// The items as texts, in order; an item without a text form logs and gives "".
QStringList CollectionToArray(const Collection& collection);
// The keys, or the items, as texts; a value without a text form raises error 13.
QStringList DictionaryKeysToArray(const DictionaryEntries& dictionary);
QStringList DictionaryItemsToArray(const DictionaryEntries& dictionary);
// The text list a variant holds; a variant of any other kind logs and gives an empty list.
QStringList ConvertVariantToStringArray(const QVariant& value);
// Each element as text; an element without a text form logs and gives "".
QStringList ConvertVariantArrayToStringArray(const QVariantList& values);
QStringList CopyArray(const QStringList& a);
QStringList AppendToArrayCopy(const QStringList& a, const QString& text);

// ---- Changing lists --------------------------------------------------------------

// Appends in place; true.
[[nodiscard]] bool AppendToArray(QStringList& a, const QString& text);
[[nodiscard]] bool AppendToLongArray(QList<int32_t>& a, int32_t value);
// Inserts in place at index (-1, or an index not below the count, appends) and
// returns a copy of the changed list. An index below -1 raises error 9.
QStringList InsertIntoArray(QStringList& a, const QString& text, int32_t index);
QList<int32_t> InsertIntoLongArray(QList<int32_t>& a, int32_t value, int32_t index);
// Without the element at index (an index not below the count: unchanged copy).
// A negative index raises error 9.
QStringList DeleteIndexFromArray(const QStringList& a, int32_t index);
QList<int32_t> DeleteIndexFromLongArray(const QList<int32_t>& a, int32_t index);
// Without the first element equal to the value.
QStringList DeleteValueFromArray(const QStringList& a, const QString& text, CompareMode mode = BinaryCompare);
QList<int32_t> DeleteValueFromLongArray(const QList<int32_t>& a, int32_t value);
// The non-empty elements. When none is left: an empty list with allowUnallocated,
// else as many empty elements as the input had (one for an empty input).
QStringList RemoveEmptyItems(const QStringList& a, bool allowUnallocated);
// The first of each set of elements equal without regard to case; an empty input
// gives one empty element.
QStringList RemoveDuplicateItems(const QStringList& a);
QStringList TrimArray(const QStringList& a); // blanks only
QStringList ReverseArray(const QStringList& a);
QStringList WrapArrayItems(const QStringList& a, const QString& prefix, const QString& suffix);
// Ascending; equal elements keep their order. Mode 0 orders by character codes.
QStringList SortArray(const QStringList& a, CompareMode mode = BinaryCompare);
QStringList ConcatArrays(const QStringList& a, const QStringList& b);
QList<int32_t> ConcatLongArrays(const QList<int32_t>& a, const QList<int32_t>& b);
// n added to every element; a result outside 32 bits raises error 6.
QList<int32_t> AddToEachLong(const QList<int32_t>& a, int32_t n);
// Element v of the result is the position of value v in the input (largest value + 1
// elements; negative values skipped; a repeated value keeps its later position).
QList<int32_t> InvertIndexArray(const QList<int32_t>& a);

// ---- Searching and aggregates ------------------------------------------------------

int32_t FindInArray(const QStringList& a, const QString& text, CompareMode mode, int32_t notFound);
int32_t FindInLongArray(const QList<int32_t>& a, int32_t value, int32_t notFound);
[[nodiscard]] bool ArrayContains(const QStringList& a, const QString& text, CompareMode mode,
                                 int32_t notFound = -1);
[[nodiscard]] bool LongArrayContains(const QList<int32_t>& a, int32_t value, int32_t notFound = -1);
// The first position of the smallest (largest) value; an empty list gives the default.
int32_t IndexOfMinimum(const QList<int32_t>& a, int32_t defaultIndex);
int32_t IndexOfMaximum(const QList<int32_t>& a, int32_t defaultIndex);
// An addition that would leave 32 bits logs and is left out of the sum.
int32_t SumLongArray(const QList<int32_t>& a);
double SumDoubleArray(const QList<double>& a);
double AverageDoubleArray(const QList<double>& a); // empty: 0
QString JoinLongArray(const QList<int32_t>& a, const QString& delimiter);

} // namespace Array_Code
