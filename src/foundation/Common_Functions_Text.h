#pragma once
// Text helpers of Common_Functions: text tests, text transforms, number texts,
// minimum/maximum/exchange, the zone rectangle and the collection helpers.
//
// Texts count positions from 1. "To trim" removes leading and trailing blanks
// (U+0020) only, never tabs or line breaks. Procedures that take a CompareMode use it
// for every comparison they make. Nothing here raises an error to its caller; the
// procedures that can fail log through Debug_Code::LogError and return the value
// their comment gives.

#include "foundation/Collection.h"
#include "foundation/CompareMode.h"
#include "foundation/ZoneRect.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace Common_Functions {

// ---- Text tests --------------------------------------------------------------

[[nodiscard]] bool StringsMatch(const QString& a, const QString& b, CompareMode mode);
// An empty prefix (suffix) always matches; a longer one never does.
[[nodiscard]] bool StartsWith(const QString& text, const QString& prefix, CompareMode mode);
[[nodiscard]] bool EndsWith(const QString& text, const QString& suffix, CompareMode mode);
// True when the regular expression matches anywhere in text; a rejected pattern logs, false.
[[nodiscard]] bool StringContains(const QString& text, const QString& pattern, bool ignoreCase);
// True when the whole text matches the wildcard: "?" one character, "*" any run (neither
// across a line break), "|" separates alternatives; every other character stands for itself.
[[nodiscard]] bool TextMatchesWildcard(const QString& text, const QString& wildcard, bool ignoreCase);
// TextMatchesWildcard on the file-name part of path, where "?" and "*" stand for line breaks
// too: a name may hold one.
[[nodiscard]] bool FileNameMatchesWildcard(const QString& path, const QString& wildcard, bool ignoreCase);
// Converts under the user's locale and holds no "D" or "E" in either case.
[[nodiscard]] bool IsPlainNumber(const QString& text);
// The number conversion IsPlainNumber uses, for what the operator types: true, and the
// value, when text reads as a finite number under the program's locale (QLocale(), the
// system's unless set) or, failing that, the C locale.
[[nodiscard]] bool ToLocaleNumber(const QString& text, double* value);
// Numbers as settings files hold them, read by the fixed rules they are written with,
// whatever the locale: the C locale ("." before the decimals), no digit groups, no
// exponent, finite. Blanks around the number are allowed.
[[nodiscard]] bool StoredNumberValue(const QString& text, double* value);
// A stored whole number (StoredNumberValue without ".") that fits in 32 bits.
[[nodiscard]] bool StoredWholeNumberValue(const QString& text, int32_t* value);
[[nodiscard]] bool IsWholeNumber(const QString& text); // IsPlainNumber and no "."
// The 32-bit value of a whole-number text; false when it is not one or lies outside 32 bits.
[[nodiscard]] bool WholeNumberValue(const QString& text, int32_t* value);
[[nodiscard]] bool IsUnsignedWholeNumber(const QString& text); // IsWholeNumber and no "-"
[[nodiscard]] bool IsOdd(int32_t n); // n mod 2 is 1 (false for negative odd numbers)
// A real number to a whole one: the nearest, a half to the even neighbour.
int32_t RoundHalfEven(double value);
// First character, upper-cased, is "Y", "T" or "1". The default is kept for callers
// that pass one; the test itself cannot fail.
[[nodiscard]] bool TextToBoolean(const QString& text, bool defaultValue = false);
// True when Array_Code::ParseNumberList accepts the text.
[[nodiscard]] bool IsValidNumberList(const QString& text);
// Each delimited part of text (no more parts than mask) is empty or an unsigned whole
// number no longer than the mask part at the same position.
[[nodiscard]] bool FitsDelimitedNumberMask(const QString& text, const QString& mask, const QString& delimiter,
                                           bool ignoreSign);
// 1 when a is the later version, -1 when b is, 0 when equal ("7.0" equals "7.0.0").
int32_t CompareVersions(const QString& a, const QString& b);

// ---- Text transforms -----------------------------------------------------------

// Leading and trailing blanks removed (blanks only).
QString TrimBlanks(const QString& text);
QString ReplacePrefix(const QString& text, const QString& prefix, const QString& newPrefix, CompareMode mode);
QString ReplaceSuffix(const QString& text, const QString& suffix, const QString& newSuffix, CompareMode mode);
// Replaces at most count occurrences of find (-1: all) inside the window of length
// characters from the 1-based start; a negative length, or one past the end, runs
// the window to the end. Empty text, empty find or a start outside the text: unchanged.
QString ReplaceInRange(const QString& text, const QString& find, const QString& replacement, int32_t start,
                       int32_t length, int32_t count, CompareMode mode);
// ReplaceInRange with length 1 and count 1.
QString ReplaceAtPosition(const QString& text, const QString& find, const QString& replacement,
                          int32_t position, CompareMode mode);
// Every match replaced ("$1" group references); a rejected pattern logs, text unchanged.
QString ReplaceRegEx(const QString& text, const QString& pattern, const QString& replacement,
                     bool ignoreCase);
// The inside of a double-quoted text, doubled quotes made single; other texts unchanged.
QString RemoveQuotes(const QString& text);
// Removes every occurrence of the stretch between the last "(" and the last ")".
QString RemoveBracketedText(const QString& text);
// Cut before the first NUL, then trimmed; with keepSingleBlank a lone blank survives.
QString TrimNullTerminated(const QString& text, bool keepSingleBlank);
// The trimmed leading run of ASCII letters, digits and / \ . : ! # $ ~ blank , @ _ % -.
QString TruncateAtInvalidChar(const QString& text);
QString SentenceCase(const QString& text);
// Each blank-separated word, and each point-separated piece of it, capitalised.
QString TitleCase(const QString& text);
// Drops a last character that is the first "." (or, without one, the first ","); trims.
QString RemoveTrailingDecimalPoint(const QString& text);
// The default for a null value, else the value as text.
QString NullToDefault(const QVariant& value, const QString& defaultText = QString());
// Size as "bytes", "KB", "MB" or "GB" text (unit 1 to 4, 0 chooses); other units give "".
QString FormatFileSize(int32_t size, int32_t unit, const QString& smallFormat, const QString& largeFormat);
// 1-based position of the close character matching an open one, or -1. A start above 0
// means the scan begins inside a bracket, at start.
int32_t FindMatchingBracket(const QString& text, const QString& open, const QString& close, int32_t start,
                            CompareMode mode, bool honourQuotes);

// A value as text: booleans as "True"/"False", an empty variant as "". ok is false
// (and the text empty) for a null value or one that has no text form.
QString VariantToText(const QVariant& value, bool* ok = nullptr);

// ---- Minimum, maximum and exchange -------------------------------------------------

inline int32_t MinLong(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
inline int32_t MaxLong(int32_t a, int32_t b)
{
    return a > b ? a : b;
}
inline double MinDouble(double a, double b)
{
    return a < b ? a : b;
}
inline double MaxDouble(double a, double b)
{
    return a > b ? a : b;
}
inline QDateTime MinDate(const QDateTime& a, const QDateTime& b)
{
    return a < b ? a : b;
}
inline QDateTime MaxDate(const QDateTime& a, const QDateTime& b)
{
    return a > b ? a : b;
}
void SwapLongs(int32_t& a, int32_t& b);
void SwapDoubles(double& a, double& b);
void SwapStrings(QString& a, QString& b);

// ---- Collections (a null collection has nothing to find or remove) ------------------

[[nodiscard]] bool CollectionHasKey(const Collection* collection, const QString& key);
[[nodiscard]] bool CollectionHasIndex(const Collection* collection, int32_t position);
[[nodiscard]] bool RemoveCollectionKey(Collection* collection, const QString& key);
[[nodiscard]] bool RemoveCollectionIndex(Collection* collection, int32_t position);
void ClearCollection(Collection* collection);

// ---- Zone rectangle ------------------------------------------------------------

ZoneRect MakeZoneRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
[[nodiscard]] bool GetZoneRectSides(const ZoneRect& rect, int32_t& left, int32_t& top, int32_t& right,
                                    int32_t& bottom);
int32_t GetZoneWidth(const ZoneRect& rect);  // |Left - Right|
int32_t GetZoneHeight(const ZoneRect& rect); // |Top - Bottom|

} // namespace Common_Functions
