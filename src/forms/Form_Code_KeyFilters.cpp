/*
 * Decides, one typed character at a time, whether a text entry may take it. The simpler filters
 * build on one another: what the comma, decimal and signed filters do not settle themselves falls
 * through to FilterKeyDigits, and a refusal goes through swallow. The line-edit overloads first
 * take a snapshot with EntryStateOf. The delimited-number filter instead builds the text the key
 * would produce and tests that against the mask; its combo-box overload writes a changed entry
 * back to the box.
 */
#include "forms/Form_Code_KeyFilters.h"

#include "foundation/Common_Functions_Text.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace Form_Code {
namespace {
[[nodiscard]] bool isDigit(int32_t key)
{
    return key >= '0' && key <= '9';
}

int32_t swallow(bool beep)
{
    if (beep) QApplication::beep();
    return 0;
}

[[nodiscard]] bool signAllowedAt(int32_t key, const EntryState& entry)
{
    return key == KeyCode::Minus && entry.caret == 0 && !entry.text.startsWith(u'-');
}
} // namespace

EntryState EntryStateOf(const QLineEdit& box)
{
    EntryState entry;
    entry.text = box.text();
    // A selection is reported by its start, because the cursor may stand at either end of it. With
    // "cd" selected in "abcdef", caret and length are both 2 whichever way it was dragged.
    if (box.hasSelectedText()) {
        entry.caret = box.selectionStart();
        entry.selectionLength = static_cast<int32_t>(box.selectedText().size());
    } else {
        entry.caret = box.cursorPosition();
    }
    return entry;
}

int32_t FilterKeyDigits(int32_t key, bool beep)
{
    if (key == KeyCode::Backspace || key == KeyCode::Tab || isDigit(key)) return key;
    return swallow(beep);
}

int32_t FilterKeyDigitsOrComma(int32_t key, bool beep)
{
    if (key == KeyCode::Comma) return key;
    return FilterKeyDigits(key, beep);
}

int32_t FilterKeyDecimal(int32_t key, const QString& text, bool beep)
{
    if (key == KeyCode::Point) return text.contains(u'.') ? swallow(beep) : key;
    return FilterKeyDigits(key, beep);
}

int32_t FilterKeySignedInteger(int32_t key, const EntryState& entry, bool beep)
{
    if (signAllowedAt(key, entry)) return key;
    return FilterKeyDigits(key, beep);
}

int32_t FilterKeySignedInteger(int32_t key, const QLineEdit& box, bool beep)
{
    return FilterKeySignedInteger(key, EntryStateOf(box), beep);
}

int32_t FilterKeySignedDecimal(int32_t key, const EntryState& entry, bool beep)
{
    if (signAllowedAt(key, entry)) return key;
    return FilterKeyDecimal(key, entry.text, beep);
}

int32_t FilterKeySignedDecimal(int32_t key, const QLineEdit& box, bool beep)
{
    return FilterKeySignedDecimal(key, EntryStateOf(box), beep);
}

int32_t FilterKeyNoDoubleQuote(int32_t key, bool beep)
{
    return key == KeyCode::DoubleQuote ? swallow(beep) : key;
}

int32_t FilterKeyNoQuotes(int32_t key, bool beep)
{
    return key == KeyCode::DoubleQuote || key == KeyCode::Apostrophe ? swallow(beep) : key;
}

int32_t FilterKeyDelimitedNumber(int32_t key, EntryState& entry, const QString& mask,
                                 const QString& delimiter, bool allowSign, bool beep)
{
    const bool isSign = key == KeyCode::Minus || key == KeyCode::Plus;
    // A sign at the very start is settled before the delimiter test, so with allowSign a "-" at
    // caret 0 counts as a sign even where "-" is also the delimiter.
    if (entry.caret == 0 && isSign && allowSign) {
        if (entry.text.startsWith(u'+') || entry.text.startsWith(u'-')) return swallow(beep);
        return key;
    }
    const QString typed = QString(QChar(key));
    const bool isDelimiter = !delimiter.isEmpty() && typed == delimiter;
    if (isDelimiter || isDigit(key)) {
        const int32_t caret = std::clamp<int32_t>(entry.caret, 0, static_cast<int32_t>(entry.text.size()));
        const bool leadingZero = caret == 0 && isDelimiter;
        // The mask is tested against the whole resulting text, not the key alone. With "-" as
        // delimiter and no sign allowed, "-" at caret 0 of "12" is tested as "0-12"; if that fits,
        // entry becomes "012" with the caret at 1, and the returned key completes it.
        QString candidate = entry.text.left(caret) + typed + entry.text.mid(caret + entry.selectionLength);
        if (leadingZero) candidate.prepend(u'0');
        if (!Common_Functions::FitsDelimitedNumberMask(candidate, mask, delimiter, allowSign))
            return swallow(beep);
        if (leadingZero) {
            // The selection moves with the text, so the key still replaces it.
            entry.text.prepend(u'0');
            entry.caret = 1;
        }
        return key;
    }
    if (key == KeyCode::Backspace) return key;
    return swallow(beep);
}

int32_t FilterKeyDelimitedNumber(int32_t key, QComboBox& box, const QString& mask, const QString& delimiter,
                                 bool allowSign, bool beep)
{
    QLineEdit* edit = box.lineEdit();
    EntryState entry;
    if (edit)
        entry = EntryStateOf(*edit);
    else
        entry.text = box.currentText();
    const QString before = entry.text;
    const int32_t result = FilterKeyDelimitedNumber(key, entry, mask, delimiter, allowSign, beep);
    // Only the leading-zero case changes the text. setText drops the selection and moves the
    // cursor to the end, so they are put back from entry; otherwise the key would land in the
    // wrong place.
    if (edit && entry.text != before) {
        edit->setText(entry.text);
        if (entry.selectionLength > 0)
            edit->setSelection(entry.caret, entry.selectionLength);
        else
            edit->setCursorPosition(entry.caret);
    }
    return result;
}

} // namespace Form_Code
