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
bool IsNumberFormatMask(const QString& format);

// The value corrected by the field's rules, trimmed. Never fails to its caller: a step that
// fails is logged ("OCR_Code.ValidateZone") and the value goes on as corrected so far.
QString ValidateZone(ZDX_Field_Class& field, const QString& value);
// Whether a date format writes the day or month as a name ("ddd", "mmm", any case).
bool DateFormatHasNames(const QString& format);

} // namespace OCR_Code
