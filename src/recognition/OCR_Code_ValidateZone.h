#pragma once
// Correction of a value read from a zone by the rules of its field: look-alike characters
// exchanged by the field's kind, characters removed, the position mask, the replacement,
// the case, the characters the field's Format allows, the length, and the formatting of
// numbers, times and digit-group masks.

#include <QString>
#include <QStringList>

class ZDX_Field_Class;

namespace OCR_Code {

// The digit-group masks a field's Format may name, in their fixed order: "99 9999 9999",
// "9999 999 999", "999 999", "999 999 999", "99 999 999 999", "9999 9999 9999 9999" and
// "9999 999999 99999". Built on first use and kept.
const QStringList& GetNumberFormatMasks();
[[nodiscard]] bool IsNumberFormatMask(const QString& format);

// The value corrected by the field's rules, trimmed. Never fails to its caller: a step that
// fails is logged ("OCR_Code.ValidateZone"), the value goes on as corrected so far and the
// field's validation error is set, so that the operator checks it.
QString ValidateZone(ZDX_Field_Class& field, const QString& value);
// Whether a value fits its field's input validation mask where the field has one that
// ValidateZone applies: as long as the mask, a letter at each "A" and a digit at each "9".
// A value the mask's exchanges could not make fit (a "#" for an "H", a digit lost) is for
// the operator. True for an empty value and for a field without such a mask; false when
// the check could not be made (logged).
[[nodiscard]] bool FitsValidationMask(ZDX_Field_Class& field, const QString& value);
// Whether the field's rules decide between a character of the value read and the letter or
// digit it looks like (O or 0, I or 1): a number or a date in digits takes the digit, the
// letter formats "A-Z" and "A-Z,Punc" the letter, and a validation mask the kind its
// position asks for, where the value is as long as the mask; each only where its own rules
// turn the character into that kind (an 8 in a letters-only field is dropped, not decided).
// A "$" where the format keeps letters but no signs ("A-Z" to "A-Z,0-9,Punc") is its S.
[[nodiscard]] bool FieldDecidesLookAlike(ZDX_Field_Class& field, const QString& value, qsizetype at);
// Whether a date format writes the day or month as a name ("ddd", "mmm", any case).
[[nodiscard]] bool DateFormatHasNames(const QString& format);

} // namespace OCR_Code
