/*
 * Builds, changes and searches lists of texts and numbers with free functions that share no state
 * beyond constants. SplitToArray is the base of the number parsers: its parts are filtered,
 * checked as whole numbers and then converted by the helpers in the first unnamed namespace.
 * Insertions and deletions for both list types run through common templates, and the Contains
 * functions rest on the Find functions. Arithmetic that could leave 32 bits is done in 64 bits and
 * checked before it is narrowed. Failures take one of two paths: raise, which ends the call, or
 * logError, after which the procedure returns a result.
 */
#include "foundation/Array_Code.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Array_Code {
namespace {
const QString kArrayCodeModule = QStringLiteral("Array_Code");
// Largest list that Range and ParseNumberList build; longer ones are refused
// before anything is allocated.
constexpr int64_t kMaxBuiltCount = int64_t{1} << 20;

// Records an error as the current one and logs it under the procedure's name.
void logError(const QString& procedure, int32_t number, const QString& description)
{
    // The error must be recorded before the call below, because LogError gets an empty text and
    // the logger then falls back on the current error.
    Err::setCurrent(ErrorInfo{number, procedure, description});
    Debug_Code::LogError(kArrayCodeModule, procedure, QString());
}

[[nodiscard]] bool fitsLong(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The 32-bit value of a whole-number text (rounded half to even, as a conversion to
// Long does); false when it does not read or lies outside 32 bits.
[[nodiscard]] bool wholeNumberValue(const QString& text, int32_t* value)
{
    // On failure the caller's value is left untouched.
    double v = 0;
    if (!Common_Functions::ToLocaleNumber(text, &v)) return false;
    v = std::nearbyint(v);
    // The limits are tested after rounding and before the cast, since casting a double outside 32
    // bits is undefined. 2147483647.4 rounds down and passes; 2147483647.5 rounds to 2147483648
    // and is refused.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

int32_t wholeNumberOrRaise(const QString& text, const QString& procedure)
{
    int32_t value = 0;
    if (!wholeNumberValue(text, &value))
        Err::raise(Err::Overflow, procedure, QStringLiteral("Overflow: ") + text);
    return value;
}

[[noreturn]] void raiseBadIndex(const QString& procedure, int32_t index)
{
    Err::raise(Err::SubscriptOutOfRange, procedure, QStringLiteral("Subscript out of range: %1").arg(index));
}

// One value without a text form ends the caller's whole conversion, so no partial list is
// returned; textOrLog is the variant that goes on.
QString textOrRaise(const QVariant& value, const QString& procedure)
{
    bool ok = false;
    const QString text = Common_Functions::VariantToText(value, &ok);
    if (!ok) Err::raise(Err::TypeMismatch, procedure, QStringLiteral("Type mismatch"));
    return text;
}

QString textOrLog(const QVariant& value, const QString& procedure)
{
    bool ok = false;
    const QString text = Common_Functions::VariantToText(value, &ok);
    if (!ok) logError(procedure, Err::TypeMismatch, QStringLiteral("Type mismatch"));
    return text;
}
} // namespace

// ---- Building lists -------------------------------------------------------------

QStringList SplitToArray(const QString& text, const QString& delimiter, int32_t limit, CompareMode mode)
{
    if (limit < -1)
        Err::raise(Err::InvalidProcedureCall, QStringLiteral("SplitToArray"),
                   QStringLiteral("Invalid procedure call or argument"));
    QStringList parts;
    // The empty text is tested first, so it gives no parts even when the delimiter is empty too.
    if (text.isEmpty() || limit == 0) return parts;
    // An empty delimiter would match at every position without moving from forward, and the loop
    // below would not end.
    if (delimiter.isEmpty()) return {text};
    const Qt::CaseSensitivity cs = caseFor(mode);
    qsizetype from = 0;
    // Stops one part short of the limit, because the rest is added after the loop: "a,b,c" with
    // limit 2 cuts off "a" and leaves "b,c" whole.
    while (limit < 0 || parts.size() < limit - 1) {
        const qsizetype at = text.indexOf(delimiter, from, cs);
        if (at < 0) break;
        parts.push_back(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    // This part is added even when nothing is left, so "a," gives "a" and an empty text.
    parts.push_back(text.mid(from));
    return parts;
}

// Walks the text once, adding characters to the last part and starting a new part at each
// delimiter outside quotes. An empty text gives one empty part, where SplitToArray gives none.
QStringList SplitQuoted(const QString& text, const QString& delimiter, bool removeQuotes, int32_t limit,
                        CompareMode mode)
{
    if (limit == 0) return {};
    const Qt::CaseSensitivity cs = caseFor(mode);
    QStringList parts{QString()};
    bool inQuotes = false;
    bool afterClosingQuote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // Each quote flips the state, a doubled one twice, so the value goes on after it. A
            // quote that is never closed makes later delimiters part of the value.
            inQuotes = !inQuotes;
            // With removeQuotes only a quote right after a closing one is kept: a doubled
            // quote inside a quoted value stands for one quote.
            if (!removeQuotes || afterClosingQuote) parts.back() += c;
            // Set only by a quote that closes. In "x""y" the second quote sets it, the third is
            // therefore kept, and the value becomes x"y with removeQuotes; an empty pair of quotes
            // leaves nothing.
            afterClosingQuote = !inQuotes;
            continue;
        }
        afterClosingQuote = false;
        // A delimiter that is not exactly one character never matches, so the line is not split.
        const bool isDelimiter =
            delimiter.size() == 1 && QStringView(text).mid(i, 1).compare(delimiter, cs) == 0;
        // The size test matters for limit 1 only; a higher limit is met at the break below.
        if (!isDelimiter || inQuotes || (limit >= 1 && parts.size() >= limit)) {
            parts.back() += c;
            continue;
        }
        parts.push_back(QString());
        if (limit >= 1 && parts.size() == limit) {
            // The rest is copied raw, quotes and delimiters included: a,"b",c with limit 2 gives a
            // and "b",c even with removeQuotes.
            parts.back() = text.mid(i + 1);
            break;
        }
    }
    return parts;
}

QList<int32_t> SplitToLongArray(const QString& text, bool dropEmpty, bool dropNonNumbers,
                                const QString& delimiter, int32_t limit)
{
    QStringList parts = SplitToArray(text, delimiter, limit, BinaryCompare);
    if (dropEmpty) parts = RemoveEmptyItems(parts, false);
    QStringList numbers;
    for (const QString& part : parts) {
        // All parts are tested before any is converted, so without dropNonNumbers a bad part gives
        // an empty list even when an earlier part is too large to convert.
        if (Common_Functions::IsWholeNumber(part))
            numbers.push_back(part);
        else if (!dropNonNumbers)
            return {};
    }
    if (numbers.isEmpty() || (numbers.size() == 1 && numbers[0].isEmpty())) return {};
    QList<int32_t> values;
    values.reserve(numbers.size());
    for (const QString& n : numbers)
        values.push_back(wholeNumberOrRaise(n, QStringLiteral("SplitToLongArray")));
    return values;
}

QList<int32_t> ParseNumberList(const QString& text)
{
    const QString procedure = QStringLiteral("ParseNumberList");
    // Empty parts are skipped, so "1,,3" reads as 1 and 3. An empty text comes back as one empty
    // part, which takes it to the error below instead of giving an empty list.
    const QStringList parts =
        RemoveEmptyItems(SplitToArray(text, QStringLiteral(","), -1, TextCompare), false);
    QList<int32_t> values;
    for (const QString& rawPart : parts) {
        const QString part = Common_Functions::TrimBlanks(rawPart);
        if (Common_Functions::IsUnsignedWholeNumber(part)) {
            values.push_back(wholeNumberOrRaise(part, procedure));
            continue;
        }
        // Blanks inside a range are dropped, so "3 - 5" reads like "3-5".
        QString compact = part;
        compact.remove(u' ');
        // Limit 2 cuts at the first hyphen only; further hyphens stay in the second half.
        const QList<int32_t> pair = SplitToLongArray(compact, false, false, QStringLiteral("-"), 2);
        if (pair.size() != 2)
            Err::raise(Err::InvalidProcedureCall, procedure,
                       QStringLiteral("Not a number or a range of numbers: \"%1\"").arg(part));
        const int32_t from = std::min(pair[0], pair[1]);
        const int32_t to = std::max(pair[0], pair[1]);
        // Counts what is already in the list as well, so several ranges cannot pass the cap
        // together. The sum is in 64 bits because "0-2147483647" alone has 2147483648 numbers.
        if (values.size() + (int64_t{to} - from + 1) > kMaxBuiltCount)
            Err::raise(Err::OutOfMemory, procedure, QStringLiteral("Number list too long: \"%1\"").arg(part));
        // The counter has 64 bits so that a range ending at 2147483647 can step past its end and
        // stop.
        for (int64_t n = from; n <= to; ++n)
            values.push_back(static_cast<int32_t>(n));
    }
    return values;
}

QList<int32_t> SplitVersionArray(const QString& text, const QString& delimiter, int32_t limit,
                                 CompareMode mode)
{
    QList<int32_t> values;
    for (const QString& rawPart : SplitToArray(text, delimiter, limit, mode)) {
        const QString part = Common_Functions::TrimBlanks(rawPart);
        int32_t value = 0;
        // Every part yields exactly one number, so later ones keep their position: "3.x.7" split
        // at "." gives 3, 0, 7.
        if (Common_Functions::IsWholeNumber(part) && !wholeNumberValue(part, &value)) {
            logError(QStringLiteral("SplitVersionArray"), Err::Overflow, QStringLiteral("Overflow: ") + part);
            value = 0;
        }
        values.push_back(value);
    }
    return values;
}

QStringList SplitAtPosition(const QString& text, int32_t position)
{
    // With "abc", position -3 gives an empty text and "abc", and position 10 gives "abc" and an
    // empty text.
    const qsizetype at = std::clamp<qsizetype>(position, 0, text.size());
    return {text.left(at), text.mid(at)};
}

QList<int32_t> Range(int32_t start, int32_t stop, int32_t step)
{
    if (step == 0) {
        logError(QStringLiteral("Range"), Err::DivisionByZero, QStringLiteral("Division by zero"));
        return {};
    }
    // The span needs 64 bits, since two 32-bit limits can lie almost 2^32 apart.
    const int64_t span = int64_t{stop} - start;
    int64_t count = span / step;
    // A remainder means one more value fits before stop. Range(0, 10, 4) has 10 / 4 = 2, remainder
    // 2, so three values: 0, 4, 8. Range(5, 0, -2) likewise gives 5, 3, 1.
    if (span % step != 0) ++count;
    if (count <= 0) return {};
    if (count > kMaxBuiltCount) {
        logError(QStringLiteral("Range"), Err::OutOfMemory, QStringLiteral("Out of memory"));
        return {};
    }
    QList<int32_t> values;
    values.reserve(count);
    // k has 64 bits, so the product is computed in 64 bits before the cast.
    for (int64_t k = 0; k < count; ++k)
        values.push_back(static_cast<int32_t>(start + step * k));
    return values;
}

QStringList CollectionToArray(const Collection& collection)
{
    QStringList texts;
    // Collection positions count from 1, unlike the lists here, so the loop includes Count().
    for (int32_t position = 1; position <= collection.Count(); ++position)
        texts.push_back(textOrLog(collection.Item(position), QStringLiteral("CollectionToArray")));
    return texts;
}

QStringList DictionaryKeysToArray(const DictionaryEntries& dictionary)
{
    QStringList texts;
    for (const auto& [key, item] : dictionary)
        texts.push_back(textOrRaise(key, QStringLiteral("DictionaryKeysToArray")));
    return texts;
}

QStringList DictionaryItemsToArray(const DictionaryEntries& dictionary)
{
    QStringList texts;
    for (const auto& [key, item] : dictionary)
        texts.push_back(textOrRaise(item, QStringLiteral("DictionaryItemsToArray")));
    return texts;
}

QStringList ConvertVariantToStringArray(const QVariant& value)
{
    // The exact type is required because toStringList would also turn a variant holding a single
    // text into a one-element list.
    if (value.metaType() != QMetaType::fromType<QStringList>()) {
        logError(QStringLiteral("ConvertVariantToStringArray"), Err::TypeMismatch,
                 QStringLiteral("Type mismatch"));
        return {};
    }
    return value.toStringList();
}

QStringList ConvertVariantArrayToStringArray(const QVariantList& values)
{
    QStringList texts;
    // The result has one text for each input value, so positions match the input even where an
    // element failed.
    texts.reserve(values.size());
    for (const QVariant& v : values)
        texts.push_back(textOrLog(v, QStringLiteral("ConvertVariantArrayToStringArray")));
    return texts;
}

QStringList CopyArray(const QStringList& a)
{
    // Qt shares the storage until one of the lists is changed, so the copy is cheap and still
    // independent.
    return a;
}

QStringList AppendToArrayCopy(const QStringList& a, const QString& text)
{
    QStringList copy = a;
    copy.push_back(text);
    return copy;
}

// ---- Changing lists --------------------------------------------------------------

bool AppendToArray(QStringList& a, const QString& text)
{
    a.push_back(text);
    return true;
}

bool AppendToLongArray(QList<int32_t>& a, int32_t value)
{
    a.push_back(value);
    return true;
}

namespace {
template <typename List, typename Value>
List insertInto(List& a, const Value& value, int32_t index, const QString& procedure)
{
    // Checked before the list is touched, so a refused index leaves the argument as it was.
    if (index < -1) raiseBadIndex(procedure, index);
    // No gap is filled: inserting at 10 into three elements puts the value at position 3.
    if (index == -1 || index >= a.size())
        a.push_back(value);
    else
        a.insert(index, value);
    return a;
}

// A list that lost its last element is handed back as a fresh empty list, like
// every other empty result here (an emptied QList still holds its storage).
template <typename List> List withoutIndex(const List& a, qsizetype index)
{
    // An index outside the list, -1 included, returns the input unchanged. The DeleteValue
    // functions rely on this and pass their search result straight in.
    if (index < 0 || index >= a.size()) return a;
    if (a.size() == 1) return List();
    List copy = a;
    copy.removeAt(index);
    return copy;
}

template <typename List> List deleteIndex(const List& a, int32_t index, const QString& procedure)
{
    // Must be refused here, because withoutIndex would quietly accept a negative index as "not
    // found".
    if (index < 0) raiseBadIndex(procedure, index);
    return withoutIndex(a, index);
}
} // namespace

QStringList InsertIntoArray(QStringList& a, const QString& text, int32_t index)
{
    return insertInto(a, text, index, QStringLiteral("InsertIntoArray"));
}

QList<int32_t> InsertIntoLongArray(QList<int32_t>& a, int32_t value, int32_t index)
{
    return insertInto(a, value, index, QStringLiteral("InsertIntoLongArray"));
}

QStringList DeleteIndexFromArray(const QStringList& a, int32_t index)
{
    return deleteIndex(a, index, QStringLiteral("DeleteIndexFromArray"));
}

QList<int32_t> DeleteIndexFromLongArray(const QList<int32_t>& a, int32_t index)
{
    return deleteIndex(a, index, QStringLiteral("DeleteIndexFromLongArray"));
}

QStringList DeleteValueFromArray(const QStringList& a, const QString& text, CompareMode mode)
{
    // The not-found value has to be -1; any position inside the list would delete an unrelated
    // element.
    return withoutIndex(a, FindInArray(a, text, mode, -1));
}

QList<int32_t> DeleteValueFromLongArray(const QList<int32_t>& a, int32_t value)
{
    return withoutIndex(a, a.indexOf(value));
}

QStringList RemoveEmptyItems(const QStringList& a, bool allowUnallocated)
{
    if (a.isEmpty()) return allowUnallocated ? QStringList() : QStringList{QString()};
    QStringList kept;
    for (const QString& s : a)
        if (!s.isEmpty()) kept.push_back(s);
    if (!kept.isEmpty()) return kept;
    // Every element was empty: callers that walk settings lists get the input's size back.
    return allowUnallocated ? QStringList() : a;
}

QStringList RemoveDuplicateItems(const QStringList& a)
{
    if (a.isEmpty()) return {QString()};
    QStringList kept;
    QSet<QString> seen;
    for (const QString& s : a) {
        // The folded text serves only for comparing; the first spelling is what stays, so "Abc",
        // "ABC", "b" gives "Abc", "b".
        const QString folded = s.toCaseFolded();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        kept.push_back(s);
    }
    return kept;
}

QStringList TrimArray(const QStringList& a)
{
    QStringList out;
    out.reserve(a.size());
    for (const QString& s : a)
        out.push_back(Common_Functions::TrimBlanks(s));
    return out;
}

QStringList ReverseArray(const QStringList& a)
{
    QStringList out(a.crbegin(), a.crend());
    return out;
}

QStringList WrapArrayItems(const QStringList& a, const QString& prefix, const QString& suffix)
{
    QStringList out;
    out.reserve(a.size());
    for (const QString& s : a)
        out.push_back(prefix + s + suffix);
    return out;
}

QStringList SortArray(const QStringList& a, CompareMode mode)
{
    // A stable sort gives exactly the order of the adjacent-exchange sort this list
    // order has always had: ascending, equal elements never exchanged.
    const Qt::CaseSensitivity cs = caseFor(mode);
    QStringList out = a;
    // The comparison must be strictly less: with <= equal elements would compare as before each
    // other, which std::stable_sort does not allow. Ignoring case, "b", "A", "a" becomes "A", "a",
    // "b".
    std::stable_sort(out.begin(), out.end(),
                     [cs](const QString& x, const QString& y) { return x.compare(y, cs) < 0; });
    return out;
}

QStringList ConcatArrays(const QStringList& a, const QStringList& b)
{
    return a + b;
}

QList<int32_t> ConcatLongArrays(const QList<int32_t>& a, const QList<int32_t>& b)
{
    return a + b;
}

QList<int32_t> AddToEachLong(const QList<int32_t>& a, int32_t n)
{
    QList<int32_t> out;
    out.reserve(a.size());
    for (const int32_t v : a) {
        // Added in 64 bits so that the overflow can be seen; one failing element raises and no
        // partial list is returned.
        const int64_t sum = int64_t{v} + n;
        if (!fitsLong(sum))
            Err::raise(Err::Overflow, QStringLiteral("AddToEachLong"), QStringLiteral("Overflow"));
        out.push_back(static_cast<int32_t>(sum));
    }
    return out;
}

QList<int32_t> InvertIndexArray(const QList<int32_t>& a)
{
    if (a.isEmpty()) return {};
    const int32_t largest = *std::max_element(a.begin(), a.end());
    if (largest < 0) return {};
    // The size follows the largest value, not the count, and is widened before adding 1 so that
    // 2147483647 does not overflow. Values absent from the input keep 0, which looks the same as
    // position 0: {2, 0} gives {1, 0, 0}.
    QList<int32_t> out(qsizetype{largest} + 1, 0);
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] >= 0) out[a[i]] = static_cast<int32_t>(i);
    return out;
}

// ---- Searching and aggregates ------------------------------------------------------

int32_t FindInArray(const QStringList& a, const QString& text, CompareMode mode, int32_t notFound)
{
    const Qt::CaseSensitivity cs = caseFor(mode);
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(text, cs) == 0) return static_cast<int32_t>(i);
    return notFound;
}

int32_t FindInLongArray(const QList<int32_t>& a, int32_t value, int32_t notFound)
{
    const qsizetype at = a.indexOf(value);
    return at < 0 ? notFound : static_cast<int32_t>(at);
}

// notFound must not be a possible position: with 0, a match in the first element would read as
// absent.
bool ArrayContains(const QStringList& a, const QString& text, CompareMode mode, int32_t notFound)
{
    return FindInArray(a, text, mode, notFound) != notFound;
}

// The same rule holds for notFound here.
bool LongArrayContains(const QList<int32_t>& a, int32_t value, int32_t notFound)
{
    return FindInLongArray(a, value, notFound) != notFound;
}

int32_t IndexOfMinimum(const QList<int32_t>& a, int32_t defaultIndex)
{
    // Without this test an empty list would give position 0, which does not exist.
    if (a.isEmpty()) return defaultIndex;
    return static_cast<int32_t>(std::min_element(a.begin(), a.end()) - a.begin());
}

int32_t IndexOfMaximum(const QList<int32_t>& a, int32_t defaultIndex)
{
    if (a.isEmpty()) return defaultIndex;
    return static_cast<int32_t>(std::max_element(a.begin(), a.end()) - a.begin());
}

int32_t SumLongArray(const QList<int32_t>& a)
{
    int32_t sum = 0;
    for (const int32_t v : a) {
        const int64_t next = int64_t{sum} + v;
        // Only the overflowing addition is dropped and the loop goes on, so the order matters:
        // {2147483647, 1, -5} skips the 1 and gives 2147483642, while {-5, 2147483647, 1} gives
        // 2147483643.
        if (!fitsLong(next)) {
            logError(QStringLiteral("SumLongArray"), Err::Overflow, QStringLiteral("Overflow"));
            continue;
        }
        sum = static_cast<int32_t>(next);
    }
    return sum;
}

double SumDoubleArray(const QList<double>& a)
{
    double sum = 0;
    for (const double v : a)
        sum += v;
    return sum;
}

double AverageDoubleArray(const QList<double>& a)
{
    // The test for an empty list avoids 0.0 / 0, which would give NaN.
    return a.isEmpty() ? 0.0 : SumDoubleArray(a) / a.size();
}

QString JoinLongArray(const QList<int32_t>& a, const QString& delimiter)
{
    // The numbers are written as plain digits without group separators, whatever the locale; an
    // empty list gives an empty text.
    QStringList texts;
    texts.reserve(a.size());
    for (const int32_t v : a)
        texts.push_back(QString::number(v));
    return texts.join(delimiter);
}

} // namespace Array_Code
