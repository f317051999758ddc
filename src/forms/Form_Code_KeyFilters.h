#pragma once
// Key filters for text entry. Each takes the character code of a typed key (and, where
// it needs them, the entry's text and caret) and returns the code to let the character
// through or 0 to swallow it; a swallowed key sounds QApplication::beep() when beep is
// set. A window calls them from its key handler and drops the key when they return 0.

#include <QString>
#include <cstdint>

class QComboBox;
class QLineEdit;

namespace Form_Code {

namespace KeyCode {
enum : int32_t {
    Backspace = 8,
    Tab = 9,
    DoubleQuote = 34,
    Apostrophe = 39,
    Plus = 43,
    Comma = 44,
    Minus = 45,
    Point = 46
};
}

// The state of a one-line entry a filter looks at: its text, the caret (0 = before the
// first character) and the length of the selection that starts at the caret.
struct EntryState
{
    QString text;
    int32_t caret = 0;
    int32_t selectionLength = 0;
};
EntryState EntryStateOf(const QLineEdit& box);

// Backspace, tab and the digits "0" to "9".
int32_t FilterKeyDigits(int32_t key, bool beep);
// A comma, and whatever FilterKeyDigits lets through.
int32_t FilterKeyDigitsOrComma(int32_t key, bool beep);
// A point while the text holds none, otherwise as FilterKeyDigits.
int32_t FilterKeyDecimal(int32_t key, const QString& text, bool beep);
// A minus sign at caret 0 of a text that does not start with "-", otherwise as FilterKeyDigits.
int32_t FilterKeySignedInteger(int32_t key, const EntryState& entry, bool beep);
int32_t FilterKeySignedInteger(int32_t key, const QLineEdit& box, bool beep);
// A minus sign as FilterKeySignedInteger, otherwise as FilterKeyDecimal.
int32_t FilterKeySignedDecimal(int32_t key, const EntryState& entry, bool beep);
int32_t FilterKeySignedDecimal(int32_t key, const QLineEdit& box, bool beep);
// Everything but the double quote.
int32_t FilterKeyNoDoubleQuote(int32_t key, bool beep);
// Everything but the double quote and the apostrophe.
int32_t FilterKeyNoQuotes(int32_t key, bool beep);

// Entry of delimited numbers such as "12-345" against a mask such as "99-999": a sign at
// caret 0 (allowSign, and only one), digits and the delimiter where the text with the
// key still fits the mask (Common_Functions::FitsDelimitedNumberMask), and backspace.
// The delimiter typed at caret 0 puts a "0" in front: entry gets the leading "0" and the
// caret moves behind it, so the key then gives "0" and the delimiter.
int32_t FilterKeyDelimitedNumber(int32_t key, EntryState& entry, const QString& mask,
                                 const QString& delimiter, bool allowSign, bool beep);
// The same on an editable combo box, whose text and caret change with entry.
int32_t FilterKeyDelimitedNumber(int32_t key, QComboBox& box, const QString& mask, const QString& delimiter,
                                 bool allowSign, bool beep);

} // namespace Form_Code
