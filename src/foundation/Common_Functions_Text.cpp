/*
 * Tests, reads and rewrites texts, and adds small helpers for collections and zone rectangles. The
 * functions keep no state of their own between calls and build on one another: both wildcard tests
 * turn the wildcard into an anchored regular expression, and the number tests rest on two readers,
 * ToLocaleNumber for typed text and StoredNumberValue for stored text. A regular expression that
 * the engine rejects is recorded as the current error and logged, and the caller gets false or the
 * unchanged text. Positions in the interface count from 1 and are turned into Qt's offsets from 0
 * inside each function.
 */
#include "foundation/Common_Functions_Text.h"

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Debug_Code.h"
#include "platform/system/FileSystem.h"
#include "platform/text/FormatText.h"
#include "platform/text/RegExp.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace Common_Functions {
namespace {
const QString kCommonFunctionsTextModule = QStringLiteral("Common_Functions");

// Records the engine's complaint about a pattern as the current error and logs it.
void logRejectedPattern(const QString& procedure, const QString& why)
{
    // The LogError call below passes no text of its own, so the engine's complaint is held only in
    // the current error, which is therefore set first.
    Err::setCurrent(ErrorInfo{Err::RegExpSyntaxError, QStringLiteral("RegExp"),
                              QStringLiteral("Syntax error in regular expression: ") + why});
    Debug_Code::LogError(kCommonFunctionsTextModule, procedure, QString());
}

// Characters with a meaning in a regular expression outside a character class, other
// than the three a wildcard gives a meaning of its own ("?", "*", "|").
[[nodiscard]] bool isRegExpSpecial(QChar c)
{
    return QStringView(u"\\^$.+()[]{}").contains(c);
}

// The wildcard as a regular expression: each "|"-separated alternative is anchored at
// both ends; "\z" (not "$") so that a trailing line break is not taken as the end. With
// anyCharacter, "?" and "*" stand for line breaks too (a file name may hold one); in a text
// they stop at a line break.
QString wildcardToPattern(const QString& wildcard, bool anyCharacter)
{
    const QString one = anyCharacter ? QStringLiteral("[\\s\\S]") : QStringLiteral(".");
    // Anchors go on each alternative because "|" binds weakest in a regular expression: one pair
    // around the whole would tie only the first alternative to the start and only the last to the
    // end. With anyCharacter false, "a?.tif|*.png" becomes "^a.\.tif\z|^.*\.png\z". An empty
    // wildcard becomes "^\z" and matches empty text only.
    QStringList alternatives;
    for (const QString& alternative : wildcard.split(u'|')) {
        QString pattern = QStringLiteral("^");
        for (const QChar c : alternative) {
            if (c == u'?')
                pattern += one;
            else if (c == u'*')
                pattern += one + u'*';
            else {
                // The backslash keeps the character literal: "a.b" becomes "a\.b", which does not
                // match "axb".
                if (isRegExpSpecial(c)) pattern += u'\\';
                pattern += c;
            }
        }
        pattern += QStringLiteral("\\z");
        alternatives.push_back(pattern);
    }
    return alternatives.join(u'|');
}

[[nodiscard]] bool matchesWildcard(const QString& text, const QString& wildcard, bool ignoreCase,
                                   bool anyCharacter)
{
    QString rejected;
    const QStringList found =
        RegExp::matches(wildcardToPattern(wildcard, anyCharacter), text, ignoreCase, false, &rejected);
    // A non-empty complaint is what tells a rejected pattern from one that merely found nothing.
    // The log entry names TextMatchesWildcard for both public wildcard tests, since they share
    // this helper.
    if (!rejected.isEmpty()) {
        logRejectedPattern(QStringLiteral("TextMatchesWildcard"), rejected);
        return false;
    }
    // The pattern is anchored at both ends, so a single match means that the whole text fits.
    return found.size() == 1;
}

// Lowers everything after the first character, so "mcDONALD" gives "Mcdonald". Empty text stays
// empty, as left and mid accept it.
QString capitalised(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

// Replaces at most count (-1: all) non-overlapping occurrences, scanning from the start.
QString replaceCounted(const QString& text, const QString& find, const QString& replacement, int32_t count,
                       Qt::CaseSensitivity cs)
{
    // The find text must not be empty: it would be found at the same offset each time, and with
    // count -1 the loop would not end. ReplaceInRange refuses an empty one before it calls here.
    QString out;
    qsizetype from = 0;
    while (count != 0) {
        const qsizetype at = text.indexOf(find, from, cs);
        if (at < 0) break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // The search goes on behind the match in the source text, so the replacement is never
        // searched itself; replacing "a" with "aa" in "aba" ends with "aabaa".
        from = at + find.size();
        // A count of -1 is left alone and so never reaches 0; the loop then ends only when nothing
        // more is found.
        if (count > 0) --count;
    }
    out += QStringView(text).mid(from);
    return out;
}

[[nodiscard]] bool isTruncateRunChar(QChar c)
{
    const char16_t u = c.unicode();
    // The ranges are spelled out so that only ASCII letters and digits pass; QChar's own letter
    // test would also accept accented and non-Latin letters.
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) return true;
    return QStringView(u"/\\.:!#$~ ,@_%-").contains(c);
}
} // namespace

// ---- Text tests --------------------------------------------------------------

bool StringsMatch(const QString& a, const QString& b, CompareMode mode)
{
    return a.compare(b, caseFor(mode)) == 0;
}

bool StartsWith(const QString& text, const QString& prefix, CompareMode mode)
{
    return text.startsWith(prefix, caseFor(mode));
}

bool EndsWith(const QString& text, const QString& suffix, CompareMode mode)
{
    return text.endsWith(suffix, caseFor(mode));
}

bool StringContains(const QString& text, const QString& pattern, bool ignoreCase)
{
    QString rejected;
    const bool found = RegExp::test(pattern, text, ignoreCase, &rejected);
    if (!rejected.isEmpty()) {
        logRejectedPattern(QStringLiteral("StringContains"), rejected);
        return false;
    }
    return found;
}

bool TextMatchesWildcard(const QString& text, const QString& wildcard, bool ignoreCase)
{
    return matchesWildcard(text, wildcard, ignoreCase, false);
}

bool FileNameMatchesWildcard(const QString& path, const QString& wildcard, bool ignoreCase)
{
    return matchesWildcard(FileSystem::GetFileName(path), wildcard, ignoreCase, true);
}

// Number conversion under the operator's locale: the program's locale (the system's,
// LC_NUMERIC / LANG, unless the program sets another), and when that refuses the text,
// the C locale, so that "1.5" still reads on a machine whose locale writes "1,5".
// Infinities and NaN are not numbers.
bool ToLocaleNumber(const QString& text, double* value)
{
    bool ok = false;
    // The locale is asked first, so where both readings are possible its reading wins.
    double v = QLocale().toDouble(text, &ok);
    if (!ok) v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return false;
    // The target is written only on success, and it may be null when just the answer is wanted, as
    // in IsPlainNumber.
    if (value) *value = v;
    return true;
}

bool StoredNumberValue(const QString& text, double* value)
{
    // Refusing both letters up front rules out exponents, so "1E3" fails although the conversion
    // below would read it as 1000.
    if (text.contains(u'D', Qt::CaseInsensitive) || text.contains(u'E', Qt::CaseInsensitive)) return false;
    QLocale c = QLocale::c();
    // Without this option the C locale would take "1,234" as 1234. It is set on a local copy and
    // changes nothing for other callers.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text, &ok);
    // The words "inf" and "nan" hold neither "D" nor "E" and can convert, so the finite test has
    // to keep them out.
    if (!ok || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

bool StoredWholeNumberValue(const QString& text, int32_t* value)
{
    double v = 0;
    // With no point and no exponent in the text, the double that comes back is whole and needs no
    // rounding.
    if (text.contains(u'.') || !StoredNumberValue(text, &v)) return false;
    // A double holds each 32-bit whole number exactly, so the limits are compared without loss.
    // The test must precede the cast, which is undefined outside the range; "2147483648" is
    // refused here.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    if (value) *value = static_cast<int32_t>(v);
    return true;
}

bool IsPlainNumber(const QString& text)
{
    if (!ToLocaleNumber(text, nullptr)) return false;
    return !text.contains(u'D', Qt::CaseInsensitive) && !text.contains(u'E', Qt::CaseInsensitive);
}

bool IsWholeNumber(const QString& text)
{
    return IsPlainNumber(text) && !text.contains(u'.');
}

// Relies on the default rounding mode of nearbyint: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
// The rounded value must fit in 32 bits, as the cast is undefined beyond them.
int32_t RoundHalfEven(double value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

bool WholeNumberValue(const QString& text, int32_t* value)
{
    double v = 0;
    if (!IsWholeNumber(text) || !ToLocaleNumber(text, &v)) return false;
    // Rounding comes before the range test, so that the value tested is the very one that is cast.
    v = std::nearbyint(v);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    if (value) *value = static_cast<int32_t>(v);
    return true;
}

bool IsUnsignedWholeNumber(const QString& text)
{
    return IsWholeNumber(text) && !text.contains(u'-');
}

bool IsOdd(int32_t n)
{
    return n % 2 == 1;
}

bool TextToBoolean(const QString& text, bool /*defaultValue*/)
{
    // The first character may be read only once the text is known to hold one. Just that character
    // counts, so "Yes", "true" and "10" are all true.
    if (text.isEmpty()) return false;
    const QChar first = text[0].toUpper();
    return first == u'Y' || first == u'T' || first == u'1';
}

bool IsValidNumberList(const QString& text)
{
    // The parser reports a bad list by throwing AppError, which is turned into the answer here;
    // the parsed list itself is dropped. Other exception types pass through to the caller.
    try {
        Array_Code::ParseNumberList(text);
        return true;
    } catch (const AppError&) {
        return false;
    }
}

bool FitsDelimitedNumberMask(const QString& text, const QString& mask, const QString& delimiter,
                             bool ignoreSign)
{
    QString t = text;
    QString m = mask;
    // One leading sign is dropped from text and mask alike, so it neither uses up a place in the
    // first part nor fails the unsigned test: "-12" then fits "##".
    if (ignoreSign) {
        if (t.startsWith(u'+') || t.startsWith(u'-')) t.remove(0, 1);
        if (m.startsWith(u'+') || m.startsWith(u'-')) m.remove(0, 1);
    }
    const QStringList textParts = Array_Code::SplitToArray(t, delimiter, -1, BinaryCompare);
    const QStringList maskParts = Array_Code::SplitToArray(m, delimiter, -1, BinaryCompare);
    // Fewer parts than the mask has are accepted, more are not. With "." as delimiter and the mask
    // "##.##", the texts "12" and "12.3" fit, while "1.2.3" has a part too many.
    if (textParts.size() > maskParts.size()) return false;
    for (qsizetype i = 0; i < textParts.size(); ++i) {
        // Only the length of a mask part matters, not its characters: "123" is too long for "##".
        if (textParts[i].size() > maskParts[i].size()) return false;
        if (!textParts[i].isEmpty() && !IsUnsignedWholeNumber(textParts[i])) return false;
    }
    return true;
}

int32_t CompareVersions(const QString& a, const QString& b)
{
    const QList<int32_t> va = Array_Code::SplitVersionArray(a, QStringLiteral("."), -1, BinaryCompare);
    const QList<int32_t> vb = Array_Code::SplitVersionArray(b, QStringLiteral("."), -1, BinaryCompare);
    const qsizetype n = std::max(va.size(), vb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // A part that one version lacks counts as 0. Parts are compared as numbers and the first
        // difference decides, so "1.10" is later than "1.9" because 10 exceeds 9.
        const int32_t x = i < va.size() ? va[i] : 0;
        const int32_t y = i < vb.size() ? vb[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

// ---- Text transforms -----------------------------------------------------------

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    // For a text of blanks only, begin has already reached end, so this loop does not run and the
    // result is empty.
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString ReplacePrefix(const QString& text, const QString& prefix, const QString& newPrefix, CompareMode mode)
{
    // An empty prefix would match every text and put newPrefix in front of it, so it is turned
    // away first; ReplaceSuffix does the same for its suffix.
    if (prefix.isEmpty() || !StartsWith(text, prefix, mode)) return text;
    return newPrefix + text.mid(prefix.size());
}

QString ReplaceSuffix(const QString& text, const QString& suffix, const QString& newSuffix, CompareMode mode)
{
    if (suffix.isEmpty() || !EndsWith(text, suffix, mode)) return text;
    return text.left(text.size() - suffix.size()) + newSuffix;
}

QString ReplaceInRange(const QString& text, const QString& find, const QString& replacement, int32_t start,
                       int32_t length, int32_t count, CompareMode mode)
{
    if (text.isEmpty() || find.isEmpty() || start < 1 || start > text.size() || count < -1) return text;
    const qsizetype from = start - 1;
    const qsizetype rest = text.size() - from;
    // The replacement sees only the window, so a match that crosses its edge is not found. In
    // "aXbXcX" with find "X", replacement "-", start 3, length 2 and count -1, from is 2 and the
    // window is "bX", which gives "aXb-cX". A length of 0 changes nothing.
    const qsizetype window = (length < 0 || length > rest) ? rest : length;
    return text.left(from) + replaceCounted(text.mid(from, window), find, replacement, count, caseFor(mode)) +
           text.mid(from + window);
}

QString ReplaceAtPosition(const QString& text, const QString& find, const QString& replacement,
                          int32_t position, CompareMode mode)
{
    return ReplaceInRange(text, find, replacement, position, 1, 1, mode);
}

QString ReplaceRegEx(const QString& text, const QString& pattern, const QString& replacement, bool ignoreCase)
{
    QString rejected;
    const QString replaced = RegExp::replace(text, pattern, replacement, ignoreCase, true, &rejected);
    if (!rejected.isEmpty()) {
        logRejectedPattern(QStringLiteral("ReplaceRegEx"), rejected);
        return text;
    }
    return replaced;
}

QString RemoveQuotes(const QString& text)
{
    // The size test must come first: front and back need a non-empty text, and a lone quote would
    // otherwise count as both the opening and the closing one.
    if (text.size() < 2 || text.front() != u'"' || text.back() != u'"') return text;
    QString inside = text.mid(1, text.size() - 2);
    inside.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inside;
}

QString RemoveBracketedText(const QString& text)
{
    const qsizetype open = text.lastIndexOf(u'(');
    const qsizetype close = text.lastIndexOf(u')');
    if (open < 0 || close < 0) return text;
    // The two brackets may stand in either order, so the stretch runs from the earlier to the
    // later one, both included. In "a (x) b (x)" it is "(x)", and the removal below takes out both
    // copies.
    const qsizetype first = std::min(open, close);
    const QString stretch = text.mid(first, std::max(open, close) - first + 1);
    QString out = text;
    out.remove(stretch, Qt::CaseSensitive);
    return out;
}

QString TrimNullTerminated(const QString& text, bool keepSingleBlank)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QString cut = nul < 0 ? text : text.left(nul);
    // This test has to come before the trim, which would turn the lone blank into empty text.
    if (keepSingleBlank && cut == QStringLiteral(" ")) return cut;
    return TrimBlanks(cut);
}

QString TruncateAtInvalidChar(const QString& text)
{
    const QString trimmed = TrimBlanks(text);
    qsizetype n = 0;
    while (n < trimmed.size() && isTruncateRunChar(trimmed[n]))
        ++n;
    // A blank belongs to the accepted run, so one may be left in front of the cut: "ab (1)" stops
    // at "(" with "ab " and is trimmed to "ab".
    return TrimBlanks(trimmed.left(n));
}

QString SentenceCase(const QString& text)
{
    return capitalised(text);
}

QString TitleCase(const QString& text)
{
    // The split keeps the empty words between neighbouring blanks, so the join restores runs of
    // blanks as they were.
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        if (word.isEmpty()) continue;
        word = capitalised(word);
        // Capitalising the word has lowered the letters behind its points, so each piece is raised
        // again: "e.g." is "E.g." at this stage and ends as "E.G.".
        if (word.contains(u'.')) {
            QStringList pieces = word.split(u'.');
            for (QString& piece : pieces)
                if (!piece.isEmpty()) piece = capitalised(piece);
            word = pieces.join(u'.');
        }
    }
    return words.join(u' ');
}

QString RemoveTrailingDecimalPoint(const QString& text)
{
    qsizetype point = text.indexOf(u'.');
    if (point < 0) point = text.indexOf(u',');
    QString out = text;
    // The point must be the first one as well as the last character: "12." gives "12", but "1.2."
    // stays. For empty text both sides of the comparison are -1, hence the extra test.
    if (!text.isEmpty() && point == text.size() - 1) out.chop(1);
    return TrimBlanks(out);
}

QString NullToDefault(const QVariant& value, const QString& defaultText)
{
    // A variant without a value counts as null as well as a typed null (a database NULL).
    if (value.isNull()) return defaultText;
    return VariantToText(value);
}

QString FormatFileSize(int32_t size, int32_t unit, const QString& smallFormat, const QString& largeFormat)
{
    constexpr double kKB = 1024.0;
    constexpr double kMB = 1048576.0;
    constexpr double kGB = 1073741824.0;
    // A limit still belongs to the smaller unit: 1024 is shown in bytes and 1025 in KB. As size
    // has 32 bits, the GB case chosen here covers 1073741825 to 2147483647.
    if (unit == 0) unit = size <= 1024 ? 1 : size <= 1048576 ? 2 : size <= 1073741824 ? 3 : 4;
    switch (unit) {
    case 1:
        return FormatText::formatNumber(size, smallFormat) + QStringLiteral("bytes");
    case 2:
        return FormatText::formatNumber(size / kKB, smallFormat) + QStringLiteral("KB");
    case 3:
        return FormatText::formatNumber(size / kMB, largeFormat) + QStringLiteral("MB");
    case 4:
        return FormatText::formatNumber(size / kGB, largeFormat) + QStringLiteral("GB");
    default:
        return QString();
    }
}

int32_t FindMatchingBracket(const QString& text, const QString& open, const QString& close, int32_t start,
                            CompareMode mode, bool honourQuotes)
{
    const Qt::CaseSensitivity cs = caseFor(mode);
    // With a start above 0 the opening bracket counts as already passed. In "f(a(b)c)" with start
    // 3, the depth goes from 1 to 2 at position 4 and back to 1 at 6, and position 8 is returned.
    // With start 0 the first opening bracket found raises the depth to 1.
    int32_t depth = start > 0 ? 1 : 0;
    bool inQuotes = false;
    for (qsizetype pos = std::max(start, 1); pos <= text.size(); ++pos) {
        // One character is compared at a time, so open and close must each be a single character
        // to be found.
        const QStringView c = QStringView(text).mid(pos - 1, 1);
        if (honourQuotes && c == u"\"") {
            // Quotes are tracked from the start position on, which is taken to lie outside quotes.
            // A doubled quote switches twice and so leaves the state as it was.
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes) continue;
        if (c.compare(open, cs) == 0) {
            ++depth;
        } else if (c.compare(close, cs) == 0) {
            if (depth == 1) return static_cast<int32_t>(pos);
            --depth;
        }
    }
    return -1;
}

QString VariantToText(const QVariant& value, bool* ok)
{
    if (ok) *ok = true;
    // An invalid variant also reports itself as null, so this test must come first to keep ok true
    // for it.
    if (!value.isValid()) return QString();
    if (value.isNull()) {
        if (ok) *ok = false;
        return QString();
    }
    // Qt's own conversion would write booleans in lower case, so they are handled before it.
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // The conversion changes the variant in place, so it is done on a copy.
    QVariant text = value;
    if (!text.convert(QMetaType::fromType<QString>())) {
        if (ok) *ok = false;
        return QString();
    }
    return text.toString();
}

// ---- Minimum, maximum and exchange -------------------------------------------------

void SwapLongs(int32_t& a, int32_t& b)
{
    std::swap(a, b);
}
void SwapDoubles(double& a, double& b)
{
    std::swap(a, b);
}
void SwapStrings(QString& a, QString& b)
{
    a.swap(b);
}

// ---- Collections -----------------------------------------------------------------

bool CollectionHasKey(const Collection* collection, const QString& key)
{
    return collection && collection->HasKey(key);
}

bool CollectionHasIndex(const Collection* collection, int32_t position)
{
    return collection && collection->HasPosition(position);
}

bool RemoveCollectionKey(Collection* collection, const QString& key)
{
    // Remove is reached only for a key that is present, so a null collection or an unknown key
    // ends here with false. RemoveCollectionIndex follows the same order.
    if (!CollectionHasKey(collection, key)) return false;
    collection->Remove(key);
    return true;
}

bool RemoveCollectionIndex(Collection* collection, int32_t position)
{
    if (!CollectionHasIndex(collection, position)) return false;
    collection->Remove(position);
    return true;
}

void ClearCollection(Collection* collection)
{
    if (!collection) return;
    // Position 1 exists as long as the count is above 0; the loop ends because each removal lowers
    // the count.
    while (collection->Count() > 0)
        collection->Remove(1);
}

// ---- Zone rectangle ------------------------------------------------------------

ZoneRect MakeZoneRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    ZoneRect rect;
    rect.Left = left;
    rect.Right = right;
    rect.Top = top;
    rect.Bottom = bottom;
    return rect;
}

bool GetZoneRectSides(const ZoneRect& rect, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    left = rect.Left;
    top = rect.Top;
    right = rect.Right;
    bottom = rect.Bottom;
    return true;
}

namespace {
int32_t distance(int32_t a, int32_t b)
{
    // The difference is taken in 64 bits because two 32-bit values can lie up to 4294967295 apart;
    // what exceeds 2147483647 is then cut to that value.
    const int64_t d = std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b));
    return static_cast<int32_t>(std::min<int64_t>(d, std::numeric_limits<int32_t>::max()));
}
} // namespace

int32_t GetZoneWidth(const ZoneRect& rect)
{
    return distance(rect.Left, rect.Right);
}
int32_t GetZoneHeight(const ZoneRect& rect)
{
    return distance(rect.Top, rect.Bottom);
}

} // namespace Common_Functions
