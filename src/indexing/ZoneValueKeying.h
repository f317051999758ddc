#pragma once
// The operator's keys in a field's value box, decided without the box: each rule is a
// function of the field's definition, the box's text, caret and selection (and its list),
// and the key, and gives back what the box does: the key to let through (0 drops it), a
// beep, the new text and caret, and the walk to start. The index panel's key events call
// these and apply the answer to the box.
//
//   KeyPress             the character filter of a typed key (Main_Form.ZoneValue_ComboBox_KeyPress)
//   KeyDown              Alt and Ctrl with the arrows (Main_Form.ZoneValue_ComboBox_KeyDown)
//   KeyUpCompletes       whether key-up completes from the list (Main_Form.ZoneValue_ComboBox_KeyUp)
//   AutoCompleteCombo    completion of a list-only field from the typed prefix
//   ChangedValue         the letter case after a change, and the lookups to run again
//                        (Main_Form.ZoneValue_ComboBox_Change)

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

class ZDX_Field_Class;

namespace ZoneValueKeying {

// Character codes and key codes the rules know.
namespace Keys {
enum : int32_t {
    CtrlA = 1,
    CtrlC = 3,
    CtrlE = 5,
    Backspace = 8,
    CtrlEnter = 10,
    Enter = 13,
    CtrlV = 22,
    CtrlX = 24,
    Escape = 27,
    Space = 32,
    DoubleQuote = 34,
    // Key codes (key-down and key-up).
    Left = 37,
    Right = 39,
    Delete = 46,
    Seven = 55,
};
}
// The shift state of key-down and key-up: a sum of these.
namespace Shift {
enum : int32_t { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };
}

// What the keying rules read of a field's definition.
struct KeyingField
{
    QString inputCharactersToRemove;
    QString replaceInputStringFrom;
    QString replaceInputStringTo;
    bool useZoneAsOMRZone = false;
    QString hitValue = QStringLiteral("1");
    QString missValue = QStringLiteral("0");
    bool acceptNonListEntry = false;
    int32_t maxLength = 50;
    bool isNumeric = false;
    bool isDate = false;
    QString format;
    int32_t indexCase = 0;
    int32_t rebuildODBCLookupList = 0;
    int32_t rebuildValidateODBCLookupList = 0;

    static KeyingField of(ZDX_Field_Class& field);
};

// The value box: its text, the caret (0 = before the first character), the length of the
// selection starting at the caret, and how many entries its list holds.
struct KeyingEntry
{
    QString text;
    int32_t caret = 0;
    int32_t selectionLength = 0;
    int32_t listCount = 0;
    bool operator==(const KeyingEntry&) const = default;
};

// Where the operator goes after a key.
enum class Walk { None, NextZone, PreviousZone, NextHitValue, PreviousHitValue };

struct KeyPressResult
{
    int32_t key = 0;   // the character that goes into the box; 0: dropped
    bool beep = false; // the key was refused with a beep
    KeyingEntry entry; // the box after the rules (text, caret and selection)
    Walk walk = Walk::None;
    // With walk NextZone from Enter or Ctrl+Enter: the value of SearchingForProblemZones.
    bool searchingForProblemZones = false;
    bool operator==(const KeyPressResult&) const = default;
};

// Enter walks to the next zone with SearchingForProblemZones set to the job's
// ImportZoneExceptions; a blank into an empty date takes today's date.
struct KeyingContext
{
    bool importZoneExceptions = false;
    QDate today;
};

// The rules of a typed character, in their order: control keys, characters to remove,
// replacement as typed, the OMR toggle, list-only fields, lengths, then the number, date
// and text formats. A key dropped by the characters to remove or by the replacement goes
// on through the later rules as a dropped key: they change nothing more and do not beep.
KeyPressResult KeyPress(const KeyingField& field, const KeyingEntry& entry, int32_t key,
                        const KeyingContext& context);

// Alt+Left / Alt+Right walk to the previous / next zone, Ctrl+Left / Ctrl+Right (without
// Alt) to the previous / next field holding its hit value; those keys are dropped.
struct KeyDownResult
{
    int32_t keyCode = 0; // 0: dropped
    Walk walk = Walk::None;
    bool operator==(const KeyDownResult&) const = default;
};
KeyDownResult KeyDown(int32_t keyCode, int32_t shift);

// Key-up completes from the list only for a field that takes list entries only and whose
// list holds two entries or more.
[[nodiscard]] bool KeyUpCompletes(const KeyingField& field, const KeyingEntry& entry);

// The box after completing from the list: Enter and Escape change nothing; Backspace
// shortens the typed prefix; Delete empties the text; another key adds its character to
// the text before the caret (Shift+7 is "&"). The first entry starting with the prefix
// (letter case ignored) becomes the text, the part after the prefix selected; without one
// the text stays.
KeyingEntry AutoCompleteCombo(const QStringList& list, const KeyingEntry& entry, int32_t keyCode,
                              int32_t shift);

struct ChangeResult
{
    QString text;                     // the value in the field's letter case
    bool rewrite = false;             // it differs from the value: write it back, caret kept
    bool clearLookupKey = false;      // empty LastODBCLookupKey (the lookup runs again)
    bool clearValidatedValue = false; // empty LastODBCValidatedValue
};
ChangeResult ChangedValue(const KeyingField& field, const QString& text);

} // namespace ZoneValueKeying
