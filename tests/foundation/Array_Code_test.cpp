/*
 * Checks the list helpers of Array_Code: counting, splitting, converting, changing, sorting,
 * searching and summing lists of texts and numbers. Failures come in two kinds, and the tests keep
 * them apart. Some functions raise an AppError, whose number raisedNumber catches; others write to
 * the error log and still return a result, which tests on the ArrayCodeLogged fixture check with
 * logCount. Many tests run a table of cases through one loop, with SCOPED_TRACE naming the case
 * that failed.
 */
#include "foundation/Array_Code.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Array_Code;
using Longs = QList<int32_t>;

namespace {
// The ends of the 32-bit range, used to bring sums and ranges to the point of overflow.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The number of the AppError the call raises, or 0 when it raises none.
template <typename F> int32_t raisedNumber(F&& call)
{
    // The result of the call is dropped. An exception of another type is not caught here and fails
    // the test.
    try {
        call();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

// For the functions that log a failure instead of raising it.
class ArrayCodeLogged : public ErrorLogCapture
{
protected:
    static int logCount(const QString& procedure)
    {
        // The colon after the name keeps the lines of a procedure with a longer name out of the
        // count. The count covers the whole test so far, so later checks expect the earlier
        // failures to be included.
        return static_cast<int>(errorLines().filter("Array_Code." + procedure + ": ").size());
    }
};

// ---- Counting ------------------------------------------------------------------

TEST(ArrayCodeCount, EmptyListsAndTheSplitOfAnEmptyTextCountZero)
{
    EXPECT_EQ(StringArrayCount(EmptyStringArray()), 0);
    // Splitting an empty text gives no parts at all, not one empty part.
    EXPECT_EQ(StringArrayCount(SplitToArray("", ";")), 0);
    EXPECT_EQ(LongArrayCount(EmptyLongArray()), 0);
    EXPECT_EQ(StringArrayCount({"a", "b"}), 2);
    EXPECT_EQ(DoubleArrayCount({1.0}), 1);
    // A null value is an element like the others.
    EXPECT_EQ(VariantArrayCount({1, "x", QVariant()}), 3);
}

// ---- Splitting -----------------------------------------------------------------

TEST(ArrayCodeSplit, SplitToArray)
{
    struct Case
    {
        QString text, delimiter;
        int32_t limit;
        CompareMode mode;
        QStringList parts;
    };
    // A limit of -1 means no limit; 2 cuts once, so "a;b;c" gives "a" and "b;c"; 0 gives nothing.
    // Delimiters at the ends give empty parts, and an empty delimiter leaves the text whole.
    const Case cases[] = {
        {"a;b;c", ";", -1, BinaryCompare, {"a", "b", "c"}},
        {"", ";", -1, BinaryCompare, {}},
        {"a;b;c", ";", 2, BinaryCompare, {"a", "b;c"}}, // the last part holds the rest
        {"a;b;c", ";", 1, BinaryCompare, {"a;b;c"}},
        {"a;b;c", ";", 0, BinaryCompare, {}},
        {";a;", ";", -1, BinaryCompare, {"", "a", ""}},
        {"aXbxc", "x", -1, TextCompare, {"a", "b", "c"}},
        {"aXbxc", "x", -1, BinaryCompare, {"aXb", "c"}},
        {"a;;b;c", ";;", -1, BinaryCompare, {"a", "b;c"}},
        {"abc", "", -1, BinaryCompare, {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + QStringLiteral(" limit %1").arg(c.limit)));
        EXPECT_EQ(SplitToArray(c.text, c.delimiter, c.limit, c.mode), c.parts);
    }
    // -1 is the lowest limit accepted; anything below raises.
    EXPECT_EQ(raisedNumber([] { SplitToArray("a;b", ";", -2); }), Err::InvalidProcedureCall);
}

TEST(ArrayCodeSplit, SplitQuoted)
{
    struct Case
    {
        QString text, delimiter;
        bool removeQuotes;
        int32_t limit;
        QStringList parts;
    };
    // In the first row the comma inside "b,c" does not split, the doubled quote in "d""e" reads as
    // one, and the comma at the end adds an empty part. With limit 2 the remainder keeps its
    // quotes, while with limit 1 the whole text loses them. An empty text gives one empty part
    // here, unlike SplitToArray.
    const Case cases[] = {
        {R"(a,"b,c","d""e",)", ",", true, -1, {"a", "b,c", R"(d"e)", ""}},
        {R"(a,"b,c","d""e",)", ",", false, -1, {"a", R"("b,c")", R"("d""e")", ""}},
        {R"(a,"b,c,d)", ",", true, -1, {"a", "b,c,d"}}, // an unclosed quote takes the rest
        {R"("""")", ",", true, -1, {R"(")"}},
        {R"(a""b)", ",", true, -1, {"ab"}},                      // an empty quoted stretch
        {R"(a,"b,c",d,e)", ",", true, 2, {"a", R"("b,c",d,e)"}}, // the limit part is left as read
        {R"(a,"b",c)", ",", true, 1, {"a,b,c"}},
        {"a,b", ",", true, 0, {}},
        {"", ",", true, -1, {""}},
        {"a;;b", ";;", true, -1, {"a;;b"}}, // a longer delimiter never matches
        {"a\tb", "\t", false, -1, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + QStringLiteral(" limit %1").arg(c.limit)));
        EXPECT_EQ(SplitQuoted(c.text, c.delimiter, c.removeQuotes, c.limit), c.parts);
    }
    EXPECT_EQ(SplitQuoted("aXbxc", "x", true, -1, TextCompare), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitQuoted("aXbxc", "x", true, -1, BinaryCompare), (QStringList{"aXb", "c"}));
}

TEST(ArrayCodeSplit, SplitToLongArray)
{
    struct Case
    {
        QString text;
        bool dropEmpty, dropNonNumbers;
        int32_t limit;
        Longs values;
    };
    // Without a flag to drop it, a part that is no number empties the whole result: "3;x;7" gives
    // nothing, not 3. Dropping non-numbers also drops empty parts. The limit cuts before the
    // conversion, so "1;2;3" with limit 2 has the parts "1" and "2;3", and only the 1 can be read.
    const Case cases[] = {
        {"3;5;;7", true, false, -1, {3, 5, 7}},
        {"3;5;;7", false, false, -1, {}}, // the empty part stops the conversion
        {"3;5;;7", false, true, -1, {3, 5, 7}},
        {"3;x;7", false, true, -1, {3, 7}},
        {"3;x;7", false, false, -1, {}},
        {"3;1.5;7", false, true, -1, {3, 7}},
        {" 4 ;+5;-6", false, false, -1, {4, 5, -6}},
        {"1;2;3", false, false, 2, {}}, // "2;3" is not a number
        {"1;2;3", false, true, 2, {1}},
        {"", true, false, -1, {}},
        {"", false, false, -1, {}},
        {";;", true, true, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(SplitToLongArray(c.text, c.dropEmpty, c.dropNonNumbers, ";", c.limit), c.values);
    }
    // A whole number beyond 32 bits is not treated like "x": it raises Overflow instead of giving
    // an empty list.
    EXPECT_EQ(raisedNumber([] { SplitToLongArray("1;99999999999", false, false, ";"); }), Err::Overflow);
}

TEST(ArrayCodeSplit, ParseNumberListReadsNumbersAndRanges)
{
    struct Case
    {
        QString text;
        Longs values;
    };
    // Both ends of a range belong to it, and a range written backwards is still counted upwards:
    // "4-2" gives 2, 3, 4. Blanks and empty parts between numbers are passed over.
    const Case cases[] = {
        {"1,3-5", {1, 3, 4, 5}},
        {"5, 1-3, 2", {5, 1, 2, 3, 2}}, // order and repetitions stay
        {"4-2", {2, 3, 4}},
        {" 2 - 4 ", {2, 3, 4}},
        {"1,,3", {1, 3}},
        {"3-3", {3}},
        {"+7", {7}},
        {"0", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(ParseNumberList(c.text), c.values);
    }
}

TEST(ArrayCodeSplit, ParseNumberListRaisesForWhatItCannotRead)
{
    // A minus sign is read as a range sign, so "-5" is a range without a start and not a negative
    // number. Empty parts alone are not enough either: ",," raises although "1,,3" is read.
    for (const QString text : {"", "a", "x", "-5", "3-", "1-2-3", ",,", "1.5", "1,a", "2-b"}) {
        SCOPED_TRACE(qPrintable("[" + text + "]"));
        EXPECT_EQ(raisedNumber([&] { ParseNumberList(text); }), Err::InvalidProcedureCall);
    }
    // A range too long to build is refused before anything is allocated.
    EXPECT_NE(raisedNumber([] { ParseNumberList("1-2000000000"); }), 0);
}

TEST_F(ArrayCodeLogged, SplitVersionArray)
{
    // Blanks around a part are ignored, and a part that is no number, such as "x", counts as 0
    // without a log line.
    EXPECT_EQ(SplitVersionArray("7. 0 .x", "."), (Longs{7, 0, 0}));
    EXPECT_EQ(SplitVersionArray("", "."), Longs{});
    EXPECT_EQ(SplitVersionArray("1.-2.3", "."), (Longs{1, -2, 3}));
    EXPECT_EQ(logCount("SplitVersionArray"), 0);
    // The part too large for 32 bits becomes 0 and is logged, but the parts after it are still
    // read.
    EXPECT_EQ(SplitVersionArray("99999999999.1", "."), (Longs{0, 1}));
    EXPECT_EQ(logCount("SplitVersionArray"), 1);
}

TEST(ArrayCodeSplit, SplitAtPositionClampsThePosition)
{
    // The position is the length of the first part: 2 cuts "abcdef" after "ab". Positions outside
    // the text move to its nearer end, so the result still has two parts.
    EXPECT_EQ(SplitAtPosition("abcdef", 2), (QStringList{"ab", "cdef"}));
    EXPECT_EQ(SplitAtPosition("abcdef", -1), (QStringList{"", "abcdef"}));
    EXPECT_EQ(SplitAtPosition("abcdef", 10), (QStringList{"abcdef", ""}));
    EXPECT_EQ(SplitAtPosition("", 0), (QStringList{"", ""}));
}

TEST_F(ArrayCodeLogged, Range)
{
    struct Case
    {
        int32_t start, stop, step;
        Longs values;
    };
    // The stop value is left out, and a step that leads away from it gives an empty list without
    // logging. In the last row kMin + kMax is -1, and adding kMax again gives kMax - 1; one more
    // step would leave the 32-bit range, so the loop has to end without wrapping round.
    const Case cases[] = {
        {0, 10, 2, {0, 2, 4, 6, 8}},
        {0, 10, 3, {0, 3, 6, 9}},
        {5, 0, -1, {5, 4, 3, 2, 1}},
        {-3, 3, 2, {-3, -1, 1}},
        {0, 10, -1, {}},
        {3, 3, 1, {}},
        {kMin, kMax, kMax, {kMin, -1, kMax - 1}}, // no overflow at the ends of the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.start).arg(c.stop).arg(c.step).toStdString());
        EXPECT_EQ(Range(c.start, c.stop, c.step), c.values);
    }
    EXPECT_EQ(logCount("Range"), 0);
    // A step of 0 would never reach the stop, so it is logged and gives an empty list.
    EXPECT_EQ(Range(0, 10, 0), Longs{});
    EXPECT_EQ(logCount("Range"), 1);
    // From kMin up to kMax there would be 4294967295 values.
    EXPECT_EQ(Range(kMin, kMax, 1), Longs{}); // too long to build
    EXPECT_EQ(logCount("Range"), 2);
}

// ---- Conversions -----------------------------------------------------------------

TEST_F(ArrayCodeLogged, CollectionToArrayConvertsItemsInOrder)
{
    Collection c;
    c.Add(QString("a"), "k1");
    c.Add(2);
    c.Add(true);
    EXPECT_EQ(CollectionToArray(c), (QStringList{"a", "2", "True"}));
    EXPECT_EQ(CollectionToArray(Collection()), QStringList{});
    EXPECT_EQ(logCount("CollectionToArray"), 0);

    // The null item is logged and becomes an empty text in its place, so "z" after it keeps its
    // position.
    c.Add(QVariant(QMetaType::fromType<QString>())); // a null item
    c.Add(QString("z"));
    EXPECT_EQ(CollectionToArray(c), (QStringList{"a", "2", "True", "", "z"}));
    EXPECT_EQ(logCount("CollectionToArray"), 1);
}

TEST(ArrayCodeConvert, DictionaryKeysAndItemsKeepTheDictionaryOrder)
{
    // The keys are neither sorted nor required to be text: "zeta" stays before "alpha", and the
    // number 3 becomes "3".
    const DictionaryEntries d{{QString("zeta"), 1}, {QString("alpha"), QString("x")}, {3, 2.5}};
    EXPECT_EQ(DictionaryKeysToArray(d), (QStringList{"zeta", "alpha", "3"}));
    EXPECT_EQ(DictionaryItemsToArray(d), (QStringList{"1", "x", "2.5"}));
    EXPECT_EQ(DictionaryKeysToArray({}), QStringList{});

    const DictionaryEntries withNull{{QString("k"), QVariant(QMetaType::fromType<int>())}};
    // Here a null item raises, where CollectionToArray logs it and goes on.
    EXPECT_EQ(raisedNumber([&] { DictionaryItemsToArray(withNull); }), Err::TypeMismatch);
}

TEST_F(ArrayCodeLogged, ConvertVariantToStringArrayTakesTextListsOnly)
{
    EXPECT_EQ(ConvertVariantToStringArray(QVariant(QStringList{"a", "b"})), (QStringList{"a", "b"}));
    EXPECT_EQ(logCount("ConvertVariantToStringArray"), 0);
    // A list of variants is refused even when its elements are texts, and so is a single text;
    // each refusal adds one log line.
    EXPECT_EQ(ConvertVariantToStringArray(QVariant(QVariantList{"a"})), QStringList{});
    EXPECT_EQ(ConvertVariantToStringArray(QVariant(QString("a"))), QStringList{});
    EXPECT_EQ(logCount("ConvertVariantToStringArray"), 2);
}

TEST_F(ArrayCodeLogged, ConvertVariantArrayToStringArray)
{
    EXPECT_EQ(ConvertVariantArrayToStringArray({QString("a"), 1, 1.5, false}),
              (QStringList{"a", "1", "1.5", "False"}));
    EXPECT_EQ(ConvertVariantArrayToStringArray({}), QStringList{});
    EXPECT_EQ(logCount("ConvertVariantArrayToStringArray"), 0);
    // A null is treated as in CollectionToArray: an empty text in its place and one log line.
    EXPECT_EQ(ConvertVariantArrayToStringArray({QString("a"), QVariant(QMetaType::fromType<QString>())}),
              (QStringList{"a", ""}));
    EXPECT_EQ(logCount("ConvertVariantArrayToStringArray"), 1);
}

// ---- Growing and shrinking ---------------------------------------------------------

TEST(ArrayCodeChange, CopiesLeaveTheArgumentAlone)
{
    const QStringList a{"a", "b"};
    EXPECT_EQ(CopyArray(a), a);
    EXPECT_EQ(AppendToArrayCopy(a, "c"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(a, (QStringList{"a", "b"}));
    EXPECT_EQ(AppendToArrayCopy({}, "x"), QStringList{"x"});
}

TEST(ArrayCodeChange, AppendGrowsTheArgument)
{
    QStringList texts;
    EXPECT_TRUE(AppendToArray(texts, "x"));
    EXPECT_EQ(texts, QStringList{"x"});
    // An empty text is added like any other and makes the list longer.
    EXPECT_TRUE(AppendToArray(texts, ""));
    EXPECT_EQ(texts, (QStringList{"x", ""}));

    Longs longs;
    EXPECT_TRUE(AppendToLongArray(longs, 7));
    EXPECT_TRUE(AppendToLongArray(longs, -1));
    EXPECT_EQ(longs, (Longs{7, -1}));
}

TEST(ArrayCodeChange, InsertChangesTheArgumentAndReturnsACopy)
{
    struct Case
    {
        QStringList before;
        int32_t index;
        QStringList after;
    };
    // An index of -1 or one past the end appends, so 9 on a list of three does the same as 3.
    const Case cases[] = {
        {{"a", "b", "c"}, 1, {"a", "x", "b", "c"}},
        {{"a", "b", "c"}, 0, {"x", "a", "b", "c"}},
        {{"a", "b", "c"}, 3, {"a", "b", "c", "x"}},
        {{"a", "b", "c"}, 9, {"a", "b", "c", "x"}},
        {{"a", "b", "c"}, -1, {"a", "b", "c", "x"}},
        {{}, 0, {"x"}},
        {{}, -1, {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        QStringList a = c.before;
        EXPECT_EQ(InsertIntoArray(a, "x", c.index), c.after);
        // The argument is changed as well, and the list returned equals it.
        EXPECT_EQ(a, c.after);
    }
    QStringList a{"a"};
    EXPECT_NE(raisedNumber([&] { InsertIntoArray(a, "x", -2); }), 0);
    // An index below -1 raises before anything is changed.
    EXPECT_EQ(a, QStringList{"a"});

    Longs longs{1, 2, 3};
    EXPECT_EQ(InsertIntoLongArray(longs, 9, 1), (Longs{1, 9, 2, 3}));
    EXPECT_EQ(longs, (Longs{1, 9, 2, 3}));
    // The list already holds the 9 inserted above, so the 8 comes fifth.
    EXPECT_EQ(InsertIntoLongArray(longs, 8, -1), (Longs{1, 9, 2, 3, 8}));
    EXPECT_NE(raisedNumber([&] { InsertIntoLongArray(longs, 0, -5); }), 0);
}

TEST(ArrayCodeChange, DeleteIndex)
{
    const QStringList abc{"a", "b", "c"};
    EXPECT_EQ(DeleteIndexFromArray(abc, 1), (QStringList{"a", "c"}));
    EXPECT_EQ(DeleteIndexFromArray(abc, 5), abc); // unchanged copy
    // 3 is the count, the first index outside the valid 0 to 2, and so nothing is removed. Only
    // negative indexes raise.
    EXPECT_EQ(DeleteIndexFromArray(abc, 3), abc);
    EXPECT_EQ(DeleteIndexFromArray({"a"}, 0), QStringList{});
    EXPECT_EQ(DeleteIndexFromArray({}, 0), QStringList{});
    EXPECT_EQ(abc, (QStringList{"a", "b", "c"}));
    EXPECT_NE(raisedNumber([&] { DeleteIndexFromArray(abc, -1); }), 0);

    EXPECT_EQ(DeleteIndexFromLongArray({1, 2, 3}, 0), (Longs{2, 3}));
    EXPECT_EQ(DeleteIndexFromLongArray({1, 2, 3}, 5), (Longs{1, 2, 3}));
    EXPECT_EQ(DeleteIndexFromLongArray({1}, 0), Longs{});
    EXPECT_NE(raisedNumber([] { DeleteIndexFromLongArray({1}, -1); }), 0);
}

TEST(ArrayCodeChange, DeleteValueRemovesTheFirstEqualElementOnly)
{
    const QStringList list{"a", "b", "B", "b"};
    // Without regard to case the first match for "B" is the "b" at index 1; the binary comparison
    // in the next check passes it over and removes index 2.
    EXPECT_EQ(DeleteValueFromArray(list, "B", TextCompare), (QStringList{"a", "B", "b"}));
    EXPECT_EQ(DeleteValueFromArray(list, "B", BinaryCompare), (QStringList{"a", "b", "b"}));
    EXPECT_EQ(DeleteValueFromArray(list, "z", TextCompare), list);
    EXPECT_EQ(DeleteValueFromArray({}, "z", TextCompare), QStringList{});
    EXPECT_EQ(DeleteValueFromLongArray({4, 5, 4}, 4), (Longs{5, 4}));
    EXPECT_EQ(DeleteValueFromLongArray({4, 5}, 6), (Longs{4, 5}));
}

TEST(ArrayCodeChange, RemoveEmptyItems)
{
    struct Case
    {
        QStringList input;
        bool allowUnallocated;
        QStringList result;
    };
    // The flag matters only when nothing would be left: without it the result has at least one
    // element, so an empty list gives one empty text.
    const Case cases[] = {
        {{"", ""}, false, {"", ""}}, // all empty: the input's size is kept
        {{"", ""}, true, {}},
        {{}, false, {""}},
        {{}, true, {}},
        {{"a", "", "b", ""}, false, {"a", "b"}},
        {{"a", "", "b", ""}, true, {"a", "b"}},
        {{" "}, true, {" "}}, // a blank is not empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.input.join('|') + (c.allowUnallocated ? " allow" : "")));
        EXPECT_EQ(RemoveEmptyItems(c.input, c.allowUnallocated), c.result);
    }
}

TEST(ArrayCodeChange, RemoveDuplicateItemsKeepsTheFirstSpelling)
{
    EXPECT_EQ(RemoveDuplicateItems({"Job", "JOB", "Other", "job"}), (QStringList{"Job", "Other"}));
    EXPECT_EQ(RemoveDuplicateItems({"A", "a", "", ""}), (QStringList{"A", ""}));
    // An empty list comes back as one empty text, so callers cannot take an empty result for
    // granted.
    EXPECT_EQ(RemoveDuplicateItems({}), QStringList{""});
    EXPECT_EQ(RemoveDuplicateItems({"b", "a"}), (QStringList{"b", "a"}));
}

TEST(ArrayCodeChange, ElementwiseCopies)
{
    // Only blanks are trimmed; the tab before "b" stays.
    EXPECT_EQ(TrimArray({" a ", "\tb ", ""}), (QStringList{"a", "\tb", ""}));
    EXPECT_EQ(ReverseArray({"a", "b", "c"}), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(WrapArrayItems({"a", ""}, "\"", "\""), (QStringList{"\"a\"", "\"\""}));
    EXPECT_EQ(TrimArray({}), QStringList{});
    EXPECT_EQ(ReverseArray({}), QStringList{});
    EXPECT_EQ(WrapArrayItems({}, "[", "]"), QStringList{});
}

TEST(ArrayCodeChange, SortArray)
{
    // The binary order goes by character code: B is 66, a is 97 and b is 98.
    EXPECT_EQ(SortArray({"b", "B", "a"}, BinaryCompare), (QStringList{"B", "a", "b"}));
    // Without regard to case equal elements keep their input order.
    EXPECT_EQ(SortArray({"b", "B", "a"}, TextCompare), (QStringList{"a", "b", "B"}));
    EXPECT_EQ(SortArray({"B", "c", "a", "b"}, TextCompare), (QStringList{"a", "B", "b", "c"}));
    // Numbers are compared as texts, so "10" comes before "9".
    EXPECT_EQ(SortArray({"10", "9", "1"}, BinaryCompare), (QStringList{"1", "10", "9"}));
    EXPECT_EQ(SortArray({"z"}, BinaryCompare), QStringList{"z"});
    EXPECT_EQ(SortArray({}, BinaryCompare), QStringList{});
}

TEST(ArrayCodeChange, ConcatAddAndInvert)
{
    EXPECT_EQ(ConcatArrays({"a"}, {"b", "c"}), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(ConcatArrays({}, {}), QStringList{});
    EXPECT_EQ(ConcatLongArrays({}, {1}), Longs{1});

    EXPECT_EQ(AddToEachLong({1, -2}, 3), (Longs{4, 1}));
    EXPECT_EQ(AddToEachLong({}, 3), Longs{});
    EXPECT_EQ(raisedNumber([] { AddToEachLong({kMax}, 1); }), Err::Overflow);

    struct Case
    {
        Longs positions, inverse;
    };
    // The value at each position names the element that receives this position. For {2, 0, 1},
    // element 2 gets 0, element 0 gets 1 and element 1 gets 2, which makes {1, 2, 0}. The largest
    // value sets the length: 3 gives four elements. A 0 in the result can therefore mean position
    // 0 or an element that no value named.
    const Case cases[] = {
        {{2, 0, 1}, {1, 2, 0}},
        {{3, -1, 0}, {2, 0, 0, 0}}, // negative values skipped, unnamed elements 0
        {{1, 1}, {0, 1}},           // a repeated value keeps the later position
        {{}, {}},
        {{-1, -4}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 values").arg(c.positions.size())));
        EXPECT_EQ(InvertIndexArray(c.positions), c.inverse);
    }
}

// ---- Searching and aggregates ------------------------------------------------------

TEST(ArrayCodeSearch, FindAndContains)
{
    const QStringList list{"x", "abc", "ABC"};
    // The last argument is what a miss returns, here -1 and below -7; a hit returns the first
    // match, which without regard to case is "abc" at index 1.
    EXPECT_EQ(FindInArray(list, "ABC", TextCompare, -1), 1);
    EXPECT_EQ(FindInArray(list, "ABC", BinaryCompare, -1), 2);
    EXPECT_EQ(FindInArray(list, "Abc", BinaryCompare, -1), -1);
    EXPECT_EQ(FindInArray({}, "x", BinaryCompare, -7), -7);
    // The match is at index 0, so the answer must not depend on the index being above zero.
    EXPECT_TRUE(ArrayContains(list, "X", TextCompare, -1));
    EXPECT_FALSE(ArrayContains(list, "X", BinaryCompare, -1));
    EXPECT_FALSE(ArrayContains({}, "", BinaryCompare, -1));

    EXPECT_EQ(FindInLongArray({5, 6, 6}, 6, -1), 1);
    EXPECT_EQ(FindInLongArray({5, 6}, 7, -1), -1);
    EXPECT_EQ(FindInLongArray({}, 7, 99), 99);
    EXPECT_TRUE(LongArrayContains({5, 6}, 5, -1));
    EXPECT_FALSE(LongArrayContains({}, 5, -1));
}

TEST(ArrayCodeSearch, IndexOfExtremeGivesTheFirstOfEqualValues)
{
    EXPECT_EQ(IndexOfMaximum({3, 7, 7}, -1), 1);
    EXPECT_EQ(IndexOfMinimum({5, 1, 1, 9}, -1), 1);
    EXPECT_EQ(IndexOfMinimum({-2}, -1), 0);
    EXPECT_EQ(IndexOfMaximum({}, -1), -1);
    // An empty list has no extreme and gives back the caller's own value for "not found".
    EXPECT_EQ(IndexOfMinimum({}, 42), 42);
}

TEST_F(ArrayCodeLogged, SumLongArrayLeavesOverflowingAdditionsOut)
{
    EXPECT_EQ(SumLongArray({1, 2, -3, 10}), 10);
    EXPECT_EQ(SumLongArray({}), 0);
    EXPECT_EQ(logCount("SumLongArray"), 0);
    // kMax + 1 does not fit, so the 1 is left out and logged; the -10 is still added, giving
    // 2147483637.
    EXPECT_EQ(SumLongArray({kMax, 1, -10}), kMax - 10);
    EXPECT_EQ(logCount("SumLongArray"), 1);
    // kMin - 1 does not fit either. The -1 is left out, and kMin + kMax gives -1.
    EXPECT_EQ(SumLongArray({kMin, -1, kMax}), -1);
    EXPECT_EQ(logCount("SumLongArray"), 2);
}

TEST(ArrayCodeSearch, DoubleSumAndAverage)
{
    EXPECT_DOUBLE_EQ(SumDoubleArray({1.5, 2.5, -1.0}), 3.0);
    EXPECT_DOUBLE_EQ(AverageDoubleArray({1.5, 2.5, -1.0}), 1.0);
    EXPECT_EQ(SumDoubleArray({}), 0.0);
    // The average of nothing is 0, with no division by the count of zero.
    EXPECT_EQ(AverageDoubleArray({}), 0.0);
}

TEST(ArrayCodeSearch, JoinLongArray)
{
    EXPECT_EQ(JoinLongArray({1, -2, 30}, ","), "1,-2,30");
    EXPECT_EQ(JoinLongArray({7}, ", "), "7");
    // kMin has no positive counterpart in 32 bits, so writing it by first turning the sign round
    // would go wrong.
    EXPECT_EQ(JoinLongArray({kMin}, ","), "-2147483648");
    EXPECT_EQ(JoinLongArray({}, ","), "");
}
