#pragma once
// Date helpers of Common_Functions: strict parsing of a text against a date mask, separators
// in date masks, date and number tokens that carry their own format ("<<S3(dd-MM-yyyy)>>",
// "<<PAGENBR,000>>"), and free date texts. Masks and formats use the codes of FormatText.

#include "foundation/CompareMode.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace Common_Functions {

// True when text is exactly what the mask makes of some date: the text is read against the mask
// ("m"/"mm" after an hour code are minutes; a mask letter takes as many digits as the text has),
// then the date found is formatted back with the mask and compared without regard to case.
// So "d/m/yyyy" takes "5/3/2024" but not "05/03/2024". The date read is stored in `date` as
// soon as it is a valid date, even when the final comparison then fails. Never throws.
bool ParseDateByFormat(const QString& text, const QString& mask, QDateTime& date);
// ParseDateByFormat with the date discarded.
bool IsDateInFormat(const QString& text, const QString& mask);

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
