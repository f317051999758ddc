/*
 * Decides what a key does to a field's value box, working on copies of the box's state and
 * returning the new state for the caller to apply. KeyPress starts from an accepted key and lets
 * its rules refuse it or change the text, ending in the number, date or text filter. A list-only
 * field has its characters dropped there; KeyUpCompletes and AutoCompleteCombo then fill it from
 * the list. ChangedValue works on the text after a change. Nothing is remembered between calls, so
 * the caller must pass the current text, caret and selection each time.
 */
#include "indexing/ZoneValueKeying.h"

#include "foundation/Common_Functions_Text.h"
#include "platform/text/FormatText.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/ZDX_Field_Class.h"

#include <QDateTime>

namespace ZoneValueKeying {
namespace {

// Only the ten ASCII digits count; digits of other scripts are refused.
[[nodiscard]] bool keyingIsDigit(int32_t key)
{
    return key >= '0' && key <= '9';
}

[[nodiscard]] bool keyingIsLetter(int32_t key)
{
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

[[nodiscard]] bool keyingIsMaskFormat(const QString& format)
{
    return OCR_Code::GetNumberFormatMasks().contains(format);
}

void keyingAccept(KeyPressResult& r, int32_t key)
{
    r.key = key;
}

// Touches only the key and the beep, so text or caret changed by an earlier rule still reaches the
// box.
void keyingDrop(KeyPressResult& r, bool beep)
{
    r.key = 0;
    r.beep = beep;
}

// A number with one delimiter typed against its mask ("999.99", "99:99").
void keyingDelimitedNumber(KeyPressResult& r, int32_t key, const QString& mask, QChar delimiter,
                           bool allowSign)
{
    // The key is judged by the text it would produce, not by itself.
    KeyingEntry& entry = r.entry;
    const bool isSign = key == '+' || key == '-';
    // A sign at the very start passes without the mask check, provided the text has none yet.
    // Anywhere else, or where signs are not allowed, it is neither digit nor delimiter and ends in
    // the beep at the bottom.
    if (entry.caret == 0 && isSign && allowSign) {
        if (entry.text.startsWith(u'+') || entry.text.startsWith(u'-'))
            keyingDrop(r, true);
        else
            keyingAccept(r, key);
        return;
    }
    const bool isDelimiter = key == delimiter.unicode();
    if (isDelimiter || keyingIsDigit(key)) {
        // The caret is held within the text, so a stale position cannot count beyond its end.
        const int32_t caret = std::clamp<int32_t>(entry.caret, 0, static_cast<int32_t>(entry.text.size()));
        // A delimiter typed at the start gets a "0" before it: "." in an empty box is tested as
        // "0.", then the box is given "0" with the caret at 1, and the "." that is let through
        // lands behind it.
        const bool leadingZero = caret == 0 && isDelimiter;
        // The selected characters are left out because the key replaces them. With "12.5", the
        // caret at 3 and nothing selected, "4" is tested as "12.45".
        QString candidate =
            entry.text.left(caret) + QChar(key) + entry.text.mid(caret + entry.selectionLength);
        if (leadingZero) candidate.prepend(u'0');
        if (!Common_Functions::FitsDelimitedNumberMask(candidate, mask, QString(delimiter), allowSign)) {
            keyingDrop(r, true);
            return;
        }
        if (leadingZero) {
            // The "0" goes into the box too; the selection moves with the text.
            entry.text.prepend(u'0');
            entry.caret = 1;
        }
        keyingAccept(r, key);
        return;
    }
    // Backspace is taken without a mask check, so the mask does not stand in the way of correcting
    // a value.
    if (key == Keys::Backspace) {
        keyingAccept(r, key);
        return;
    }
    keyingDrop(r, true);
}

void keyingNumber(KeyPressResult& r, const KeyingField& field, int32_t key)
{
    // The formats named here are compared before the general mask list, so one that is also in
    // that list keeps its own rule. A numeric field with a format none of the branches knows
    // accepts every key.
    const QString& format = field.format;
    if (format == QLatin1String("999")) {
        const bool sign = (key == '+' || key == '-') && r.entry.text.isEmpty();
        if (keyingIsDigit(key) || key == Keys::Backspace || sign)
            keyingAccept(r, key);
        else
            keyingDrop(r, true);
    } else if (format == QLatin1String("999.99") || format == QLatin1String("999.9999")) {
        keyingDelimitedNumber(r, key, format, u'.', true);
    } else if (format == QLatin1String("99:99")) {
        keyingDelimitedNumber(r, key, format, u':', false);
    } else if (keyingIsMaskFormat(format)) {
        // These masks take a blank once something has been typed; as the first character it is
        // refused with a beep, while other wrong keys are dropped silently.
        if (keyingIsDigit(key) || key == Keys::Backspace)
            keyingAccept(r, key);
        else if (key == Keys::Space)
            r.entry.text.isEmpty() ? keyingDrop(r, true) : keyingAccept(r, key);
        else
            keyingDrop(r, false);
    } else if (format == QLatin1String("9P9P9P9")) {
        const bool allowed = keyingIsDigit(key) || key == Keys::Backspace || key == '+' || key == '-' ||
                             key == '.' || key == ':' || key == '_';
        allowed ? keyingAccept(r, key) : keyingDrop(r, false);
    } else {
        keyingAccept(r, key);
    }
}

void keyingDate(KeyPressResult& r, const KeyingField& field, int32_t key, const KeyingContext& context)
{
    const QString& format = field.format;
    if (key == Keys::Backspace || keyingIsDigit(key)) {
        keyingAccept(r, key);
    } else if (key == Keys::Space) {
        // In an empty box the blank stands for today's date: the blank is dropped and the date
        // written in its place, with the caret behind it. In a filled box it is an ordinary
        // character, let through only if the format itself has a blank.
        if (r.entry.text.isEmpty()) {
            keyingDrop(r, false);
            r.entry.text = FormatText::formatDate(QDateTime(context.today, QTime(0, 0)), format.toLower());
            r.entry.caret = static_cast<int32_t>(r.entry.text.size());
            r.entry.selectionLength = 0;
        } else {
            format.contains(u' ') ? keyingAccept(r, key) : keyingDrop(r, false);
        }
    } else if (keyingIsLetter(key)) {
        // Letters are needed only where the format spells out a day or month: "dd-mmm-yyyy" takes
        // them, "dd/mm/yyyy" does not.
        const bool names = format.contains(QLatin1String("ddd"), Qt::CaseInsensitive) ||
                           format.contains(QLatin1String("mmm"), Qt::CaseInsensitive);
        names ? keyingAccept(r, key) : keyingDrop(r, false);
    } else if ((key == '-' || key == '/') && format.contains(QChar(key))) {
        // A separator must occur in the format: "mm/dd/yyyy" takes "/" but drops "-".
        keyingAccept(r, key);
    } else {
        keyingDrop(r, false);
    }
}

void keyingText(KeyPressResult& r, const KeyingField& field, int32_t key)
{
    // The double quote is refused before the format is looked at, so even a field without
    // restrictions does not take it.
    if (key == Keys::DoubleQuote) {
        keyingDrop(r, false);
        return;
    }
    const QString& format = field.format;
    // Backspace is counted among the letters so that every restricted format below lets it
    // through.
    const bool letter = keyingIsLetter(key) || key == Keys::Backspace;
    const bool punctuation = key == Keys::Space || key == '_' || key == '-' || key == '+' || key == '\'' ||
                             key == '.' || key == ',';
    // Stays true for a format not listed below, an empty one included. The names are compared
    // exactly, letter case too.
    bool allowed = true;
    if (format == QLatin1String("A-Z"))
        allowed = letter;
    else if (format == QLatin1String("A-Z,Punc"))
        allowed = letter || punctuation;
    else if (format == QLatin1String("A-Z,0-9"))
        allowed = letter || keyingIsDigit(key);
    else if (format == QLatin1String("A-Z,0-9,Punc"))
        allowed = letter || keyingIsDigit(key) || punctuation;
    allowed ? keyingAccept(r, key) : keyingDrop(r, false);
}

} // namespace

// Copies the definition once, so a later change to the field is not seen until this is called
// again.
KeyingField KeyingField::of(ZDX_Field_Class& field)
{
    KeyingField k;
    k.inputCharactersToRemove = field.InputCharactersToRemove();
    k.replaceInputStringFrom = field.ReplaceInputStringFrom();
    k.replaceInputStringTo = field.ReplaceInputStringTo();
    k.useZoneAsOMRZone = field.UseZoneAsOMRZone();
    k.hitValue = field.HitValue();
    k.missValue = field.MissValue();
    k.acceptNonListEntry = field.AcceptNonListEntry();
    k.maxLength = field.MaxLength();
    k.isNumeric = field.IsNumeric();
    k.isDate = field.IsDate();
    k.format = field.Format();
    k.indexCase = field.IndexCase();
    k.rebuildODBCLookupList = field.ZDXRebuildODBCLookupList();
    k.rebuildValidateODBCLookupList = field.ZDXRebuildValidateODBCLookupList();
    return k;
}

// Early returns matter here: a rule that has settled the key must keep the later ones from
// accepting it again. When both flags are set, the numeric filter is used and not the date one.
KeyPressResult KeyPress(const KeyingField& field, const KeyingEntry& entry, int32_t key,
                        const KeyingContext& context)
{
    KeyPressResult r;
    r.entry = entry;
    r.key = key;

    // 1. Control keys.
    switch (key) {
    // The selection is made in the returned entry, so the key itself is dropped.
    case Keys::CtrlA:
        r.entry.caret = 0;
        r.entry.selectionLength = static_cast<int32_t>(r.entry.text.size());
        keyingDrop(r, false);
        return r;
    // The clipboard keys go back untouched before any filter, which would otherwise drop them as
    // unknown characters in a restricted format.
    case Keys::CtrlC:
    case Keys::CtrlV:
    case Keys::CtrlX:
        return r;
    // Unlike its neighbours this case does not return: the key goes on through the later rules
    // with the box already empty, so the length rule sees no text.
    case Keys::CtrlE:
        r.entry.text.clear();
        r.entry.caret = 0;
        r.entry.selectionLength = 0;
        break;
    case Keys::CtrlEnter:
        keyingDrop(r, false);
        r.walk = Walk::NextZone;
        r.searchingForProblemZones = true;
        return r;
    case Keys::Enter:
        keyingDrop(r, false);
        r.walk = Walk::NextZone;
        r.searchingForProblemZones = context.importZoneExceptions;
        return r;
    default:
        break;
    }

    // 2. Characters to remove.
    if (key > 0 && field.inputCharactersToRemove.contains(QChar(key))) keyingDrop(r, false);

    // 3. Replacement as typed.
    if (!field.replaceInputStringFrom.isEmpty()) {
        // A key removed by the rule above adds nothing here, but text already in the box is still
        // searched. With "/" replaced by "-", the text "12" and the key "/" give "12/", which
        // becomes "12-" with the caret at 3. The key is then dropped, since the text already
        // accounts for it and letting it through would add it twice.
        const QString typed = r.entry.text + (r.key > 0 ? QString(QChar(r.key)) : QString());
        if (typed.contains(field.replaceInputStringFrom)) {
            r.entry.text = QString(typed).replace(field.replaceInputStringFrom, field.replaceInputStringTo);
            r.entry.caret = static_cast<int32_t>(r.entry.text.size());
            r.entry.selectionLength = 0;
            keyingDrop(r, false);
        }
    }
    // From here on the key is known to be live; without this return the format filters, which work
    // on the original key, could let a dropped one through.
    if (r.key == 0) return r;

    // 4. OMR field: Space toggles between the hit and the miss value.
    if (field.useZoneAsOMRZone) {
        // Any text other than the hit value turns into the hit value: with "1" and "0", both "0"
        // and an empty box become "1", and "1" becomes "0". All other keys, Backspace too, are
        // dropped without a beep.
        if (key == Keys::Space) {
            r.entry.text = r.entry.text == field.hitValue ? field.missValue : field.hitValue;
            r.entry.caret = static_cast<int32_t>(r.entry.text.size());
            r.entry.selectionLength = 0;
        }
        keyingDrop(r, false);
        return r;
    }

    // 5. A list-only field: the value is chosen from the list (key-up).
    if (entry.listCount > 0 && !field.acceptNonListEntry) {
        keyingDrop(r, false);
        return r;
    }

    // 6. Length.
    const bool editing = key == Keys::Backspace || key == Keys::Enter;
    const qsizetype length = r.entry.text.size();
    // A mask sets the limit by its own length and maxLength is not consulted. In other fields a
    // full box still takes a key while something is selected, because the key replaces the
    // selection. Backspace passes in both cases, or a full box could not be shortened.
    if (keyingIsMaskFormat(field.format)) {
        if (length >= field.format.size() && !editing) {
            keyingDrop(r, true);
            return r;
        }
    } else if (length >= field.maxLength && r.entry.selectionLength == 0 && !editing) {
        keyingDrop(r, true);
        return r;
    }

    // 7.-9. The value's kind and format.
    if (field.isNumeric)
        keyingNumber(r, field, key);
    else if (field.isDate)
        keyingDate(r, field, key, context);
    else
        keyingText(r, field, key);
    return r;
}

KeyDownResult KeyDown(int32_t keyCode, int32_t shift)
{
    KeyDownResult r{keyCode, Walk::None};
    // The shift state is tested bit by bit, so Shift held as well makes no difference. Alt is
    // asked first: Ctrl+Alt+Right (6) walks to the next zone, not to the next hit value. Plain
    // arrows keep their code and still move the caret.
    const bool alt = shift & Shift::AltKey;
    const bool ctrl = shift & Shift::CtrlKey;
    if (keyCode != Keys::Left && keyCode != Keys::Right) return r;
    const bool forward = keyCode == Keys::Right;
    if (alt)
        r = {0, forward ? Walk::NextZone : Walk::PreviousZone};
    else if (ctrl)
        r = {0, forward ? Walk::NextHitValue : Walk::PreviousHitValue};
    return r;
}

bool KeyUpCompletes(const KeyingField& field, const KeyingEntry& entry)
{
    // The second condition matches the list-only rule of KeyPress, so a field open to free typing
    // is not overwritten from its list.
    return entry.listCount >= 2 && !field.acceptNonListEntry;
}

KeyingEntry AutoCompleteCombo(const QStringList& list, const KeyingEntry& entry, int32_t keyCode,
                              int32_t shift)
{
    // The caret marks where the typed prefix ends and the completed rest begins. With the list
    // "Paris", "Prague" and the box at "Paris" with caret 1, the key R makes the prefix "PR", and
    // the result is "Prague" with caret 2 and 4 characters selected.
    KeyingEntry out = entry;
    const KeyingEntry emptied{QString(), 0, 0, entry.listCount};
    const int32_t caret = std::clamp<int32_t>(entry.caret, 0, static_cast<int32_t>(entry.text.size()));
    QString prefix;
    switch (keyCode) {
    case Keys::Enter:
    case Keys::Escape:
        return out;
    case Keys::Backspace:
        // Removing the only typed character empties the box instead of completing from an empty
        // prefix, which would match the first entry. From "Prague" with caret 2 the prefix shrinks
        // to "P", and the first match in that list is "Paris".
        if (entry.text.size() <= 1 || caret == 1) return emptied;
        if (caret == 0) return out;
        prefix = entry.text.left(caret - 1);
        break;
    case Keys::Delete:
        return emptied;
    default: {
        // Key codes of letters equal their capitals, which is why the search must ignore letter
        // case.
        const QChar typed =
            keyCode == Keys::Seven && (shift & Shift::ShiftKey) ? QChar(u'&') : QChar(keyCode);
        prefix = entry.text.left(caret) + typed;
        break;
    }
    }
    // List order decides between several matches. A key that leads to no match leaves no trace:
    // after "P", the key X keeps "Paris" with its old caret.
    for (const QString& item : list) {
        if (!item.startsWith(prefix, Qt::CaseInsensitive)) continue;
        out.text = item;
        out.caret = static_cast<int32_t>(prefix.size());
        out.selectionLength = static_cast<int32_t>(item.size() - prefix.size());
        return out;
    }
    return out;
}

ChangeResult ChangedValue(const KeyingField& field, const QString& text)
{
    ChangeResult r;
    r.text = text;
    // Both flags are set before the return for numbers and dates, so those fields also have their
    // lookups cleared when emptied.
    r.clearLookupKey = field.rebuildODBCLookupList == 4 && text.isEmpty();
    r.clearValidatedValue = field.rebuildValidateODBCLookupList == 4 && text.isEmpty();
    if (field.isNumeric || field.isDate) return r;
    switch (field.indexCase) {
    case 1:
        r.text = text.toUpper();
        break;
    case 2:
        r.text = text.toLower();
        break;
    case 3:
        r.text = Common_Functions::TitleCase(text);
        break;
    case 4:
        r.text = Common_Functions::SentenceCase(text);
        break;
    default:
        break;
    }
    // Under case 1, "abc" gives "ABC" and true, while "ABC" gives false, so the change event
    // raised by writing the text back asks for no second write.
    r.rewrite = r.text != text;
    return r;
}

} // namespace ZoneValueKeying
