#pragma once
// Date helpers of Common_Functions: strict parsing of a text against a date mask, separators
// in date masks, date and number tokens that carry their own format ("<<S3(dd-MM-yyyy)>>",
// "<<PAGENBR,000>>"), and free date texts. Masks and formats use the codes of FormatText.

#include "foundation/CompareMode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace Common_Functions {

// True when text is exactly what the mask makes of some date: the text is read against the mask
// ("m"/"mm" after an hour code are minutes; a mask letter takes as many digits as the text has),
// then the date found is formatted back with the mask and compared without regard to case.
// So "d/m/yyyy" takes "5/3/2024" but not "05/03/2024". A day or month written by name ("ddd",
// "mmm") is read by the mask's parts ("05-Feb-1973" in "dd-mmm-yyyy"), names of the
// workstation's language or English, and checked the same way. The date read is stored in `date` as
// soon as it is a valid date, even when the final comparison then fails. Never throws.
[[nodiscard]] bool ParseDateByFormat(const QString& text, const QString& mask, QDateTime& date);
// ParseDateByFormat with the date discarded.
[[nodiscard]] bool IsDateInFormat(const QString& text, const QString& mask);

// The year of the date "01/01/" + yearText: one or two digits are widened by the two-digit-year
// window 1930-2029 ("29" -> 2029, "30" -> 1930); three or four digits are taken as they are.
// Raises Err::TypeMismatch when yearText is not a year (1 to 4 digits, blanks around allowed).
int32_t FourDigitYear(const QString& yearText);

// Puts the separator between adjacent different letters among D, M and Y, both letters written in
// upper case: "DDMMYYYY" with "/" gives "DD/MM/YYYY", "yyyymmdd" with "\" gives "yyyY\MM\Dd".
QString AddSeparatorsToDateMask(const QString& mask, const QString& separator);

// The 1-based position of the first openMark at or after start (1-based) that has a closeMark
// after it; format receives the text between the two marks. 0, with format unchanged, when there
// is no such token.
int32_t FindDelimitedToken(const QString& text, const QString& openMark, const QString& closeMark,
                           QString& format, CompareMode mode = TextCompare, int32_t start = 1);

// Replaces every token openMark + format + closeMark in text by the date (or number) formatted
// with that token's own format, one format at a time; count occurrences of each token are
// replaced per step (-1: all), searching from start. A text without tokens comes back unchanged.
// A failing step is logged and ends the replacing; the text as replaced so far is returned.
QString ReplaceUserSpecifiedDate(const QDateTime& date, const QString& text, const QString& openMark,
                                 const QString& closeMark, int32_t count = -1, CompareMode mode = TextCompare,
                                 int32_t start = 1);
QString ReplaceUserSpecifiedLong(int32_t value, const QString& text, const QString& openMark,
                                 const QString& closeMark, int32_t count = -1, CompareMode mode = TextCompare,
                                 int32_t start = 1);

// The order in which a date's day, month and year are written.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The order in which a date mask writes day, month and year ("MM/DD/YYYY": month first);
// fallback when the mask does not hold all three.
DateOrder DateOrderOfMask(const QString& mask, DateOrder fallback = DateOrder::DayMonthYear);

// A date text read in the given order: three runs of digits between any of "/", "-", ".",
// "\" and blanks ("2/5/41", "05.02.1973", "1941-2-5"), or eight or six digits written without
// separators with two-digit day and month ("05021973", "050273"). A year of one or two digits
// is widened by the two-digit-year window (FourDigitYear); a four-digit year is kept. Invalid
// when the text is not a date in that order: never read in another order.
QDate ReadDate(const QString& text, DateOrder order);
// A date text read by a field's date mask: as the mask writes it (ParseDateByFormat), or part
// by part in the mask's order of day, month and year when the day or month has lost or gained
// a leading zero, the separators differ, or the month is written by name ("5-Feb-1973" in a
// "DD-MMM-YYYY" field; names of the workstation's language or English). Invalid when it is no
// date in the mask's order. An empty mask (no writer known) reads "yyyy-mm-dd", else day first.
QDate ReadDateByMask(const QString& text, const QString& mask);
// A date as it crosses into a store that takes a date as text: "yyyy-MM-dd", the same on
// every workstation and with its century.
QString DateForStore(const QDate& date);

// The date mask of each column of an index file this process wrote, as the fields that wrote
// them give it (empty for a column that holds no date or whose writer is unknown); the
// connectors read a column's dates in that mask's order. Noting an empty list forgets the file.
void NoteIndexFileDateMasks(const QString& indexFile, const QStringList& columnMasks);
// The mask noted for the 1-based column of that index file; empty when none was noted.
QString IndexFileDateMask(const QString& indexFile, int32_t column);

// The date (at midnight) of NormaliseDateText(text, dayFirst) when that is a valid date, else
// defaultValue.
QDateTime TextToDate(const QString& text, bool dayFirst, const QDateTime& defaultValue);
// A free date text as "year/month/day" with a four-digit year: "5.3.24" with dayFirst gives
// "2024/3/5", "03-05-2024" without it "2024/03/05". Empty when the text does not have exactly
// three parts or its third part is not a year.
QString NormaliseDateText(const QString& text, bool dayFirst);
// "05032024" -> "05/03/2024", "050324" -> "05/03/24"; any other text unchanged.
QString AddSlashesToDigitDate(const QString& text);
// Every "\", "." and "-" replaced by "/".
QString NormaliseDateSeparators(const QString& text);

} // namespace Common_Functions
