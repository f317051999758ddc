// The keying rules of a field's value box as tables of (field, box, key) -> what the box
// does: every format of numbers, dates and texts, the control keys, characters removed and
// replaced as typed, OMR toggling, list-only fields and lengths; then the arrow keys, list
// completion and the letter case after a change.

#include "indexing/ZoneValueKeying.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace ZoneValueKeying;

namespace {

// Sets what makes a field a number and leaves the rest at the defaults of KeyingField. The tables
// lean on those defaults, so changing one of them can alter the outcome of many rows.
KeyingField KeyingNumber(const char* format)
{
    KeyingField f;
    f.isNumeric = true;
    f.format = QString::fromLatin1(format);
    return f;
}

KeyingField KeyingDate(const char* format)
{
    KeyingField f;
    f.isDate = true;
    f.format = QString::fromLatin1(format);
    return f;
}

// With neither the number nor the date flag set, the field falls under the text rules, and its
// format picks which characters are taken.
KeyingField KeyingText(const char* format)
{
    KeyingField f;
    f.format = QString::fromLatin1(format);
    return f;
}

// A box with the caret at the end of its text.
KeyingEntry KeyingBox(const char* text, int32_t listCount = 0)
{
    // Converted first so that the caret can be taken from the length: "abc" gives caret 3 with
    // nothing selected. Latin-1 turns one byte into one character, so the two counts agree.
    const QString t = QString::fromLatin1(text);
    return KeyingEntry{t, static_cast<int32_t>(t.size()), 0, listCount};
}

// The caret is where the selection starts: caret 1 and selection 1 in "abc" select the b, and
// caret 0 with selection 3 selects the whole value. The box has no list.
KeyingEntry KeyingBoxAt(const char* text, int32_t caret, int32_t selection = 0)
{
    return KeyingEntry{QString::fromLatin1(text), caret, selection, 0};
}

// One row of the table: the field, the box and the key that go in, then the answer expected. The
// last two members have defaults, so just the rows where Enter walks on need to state them.
struct KeyPressCase
{
    const char* name;
    KeyingField field;
    KeyingEntry entry;
    int32_t key;
    // Expected.
    bool accepted;
    // Kept apart from the acceptance because a refusal can be silent, as for a letter in a plain
    // date, or heard, as for a second minus in a number.
    bool beep;
    // For a point typed into an empty "999.99" box this is "0" and not "0.": the rules supply the
    // zero and let the key through, and the point goes in afterwards.
    KeyingEntry after; // the box after the rules (before the accepted key goes in)
    Walk walk = Walk::None;
    bool problemZones = false;
};

// gtest finds this function through the namespace of its argument, so it has to stay beside
// KeyPressCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const KeyPressCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyPressTable : public testing::TestWithParam<KeyPressCase>
{
};

// A fixed day keeps the rows that fill in today's date repeatable. Day 7 and month 3 differ, so
// "07/03/2026" would show up a swap of the two.
const QDate kKeyingToday(2026, 3, 7);

// Takes the field by value and hands back the changed copy, which lets a table row adjust a field
// inside its initializer. The parameter is a plain function pointer, so the lambdas passed in must
// not capture anything.
KeyingField KeyingWith(KeyingField f, void (*change)(KeyingField&))
{
    change(f);
    return f;
}

// Rows are grouped by rule, and several pin down which rule goes first. A blank that is to be
// removed is dropped from a "999" field without the beep the number rules would give, and Ctrl+V
// passes although "A-Z" takes letters alone. A refused key leaves the box as it was unless the
// rule itself rewrites it, as Ctrl+A, a replacement, the OMR toggle and today's date do.
const KeyPressCase kKeyPressCases[] = {
    // Control keys.
    {"Ctrl+A selects the whole value", KeyingText("All"), KeyingBoxAt("abc", 1), Keys::CtrlA, false, false,
     KeyingBoxAt("abc", 0, 3)},
    {"Ctrl+C passes", KeyingText("A-Z"), KeyingBox("abc"), Keys::CtrlC, true, false, KeyingBox("abc")},
    {"Ctrl+V passes even where the format takes letters only", KeyingText("A-Z"), KeyingBox("abc"),
     Keys::CtrlV, true, false, KeyingBox("abc")},
    {"Ctrl+X passes on a list-only field", KeyingText("All"), KeyingBox("abc", 3), Keys::CtrlX, true, false,
     KeyingBox("abc", 3)},
    {"Ctrl+E empties the value and the key goes on", KeyingText("All"), KeyingBox("abc"), Keys::CtrlE, true,
     false, KeyingBox("")},
    {"Enter walks on, searching for problem zones when the job imports them", KeyingText("All"),
     KeyingBox("x"), Keys::Enter, false, false, KeyingBox("x"), Walk::NextZone, true},
    {"Ctrl+Enter walks on searching for problem zones", KeyingText("All"), KeyingBox("x"), Keys::CtrlEnter,
     false, false, KeyingBox("x"), Walk::NextZone, true},
    // Characters removed and replaced as typed.
    {"a blank to remove never gets in",
     KeyingWith(KeyingText("All"), [](KeyingField& f) { f.inputCharactersToRemove = QStringLiteral(" -"); }),
     KeyingBox("ab"), ' ', false, false, KeyingBox("ab")},
    {"a removed character is not refused with a beep by the number rules",
     KeyingWith(KeyingNumber("999"), [](KeyingField& f) { f.inputCharactersToRemove = QStringLiteral(" "); }),
     KeyingBox("12"), ' ', false, false, KeyingBox("12")},
    {"a second comma is replaced by one",
     KeyingWith(KeyingText("All"),
                [](KeyingField& f) {
                    // The replacement has already been made in the box, so the key is not passed
                    // on; otherwise a second comma would still go in. The caret moves from 0 to
                    // the end of "a,", which is 2.
                    f.replaceInputStringFrom = QStringLiteral(",,");
                    f.replaceInputStringTo = QStringLiteral(",");
                }),
     KeyingBoxAt("a,", 0), ',', false, false, KeyingBox("a,")},
    {"the first comma goes in",
     KeyingWith(KeyingText("All"),
                [](KeyingField& f) {
                    // The same pair as in the row above, but "a" with a comma holds no double
                    // comma. Nothing is replaced, and the key is left to go in by itself.
                    f.replaceInputStringFrom = QStringLiteral(",,");
                    f.replaceInputStringTo = QStringLiteral(",");
                }),
     KeyingBox("a"), ',', true, false, KeyingBox("a")},
    // OMR.
    {"OMR: Space turns the miss value into the hit value",
     KeyingWith(KeyingText("All"), [](KeyingField& f) { f.useZoneAsOMRZone = true; }), KeyingBox("0"), ' ',
     false, false, KeyingBox("1")},
    {"OMR: Space turns the hit value into the miss value",
     KeyingWith(KeyingText("All"),
                [](KeyingField& f) {
                    f.useZoneAsOMRZone = true;
                    // The OMR rows without these settings toggle between "0" and "1", the
                    // defaults. Here the field's own values must be used instead.
                    f.hitValue = QStringLiteral("X");
                    // A null string as miss value: the toggle empties the box. QString compares
                    // null and empty as equal, so the expected "" matches.
                    f.missValue = QString();
                }),
     KeyingBox("X"), ' ', false, false, KeyingBox("")},
    {"OMR: other keys are ignored",
     KeyingWith(KeyingText("All"), [](KeyingField& f) { f.useZoneAsOMRZone = true; }), KeyingBox("0"), '1',
     false, false, KeyingBox("0")},
    // Lists and lengths.
    {"a list-only field takes no typed character", KeyingText("All"), KeyingBox("Ab", 2), 'c', false, false,
     KeyingBox("Ab", 2)},
    {"a field that accepts other entries takes it",
     KeyingWith(KeyingText("All"), [](KeyingField& f) { f.acceptNonListEntry = true; }), KeyingBox("Ab", 2),
     'c', true, false, KeyingBox("Ab", 2)},
    {"a full value refuses a key with a beep",
     KeyingWith(KeyingText("All"), [](KeyingField& f) { f.maxLength = 3; }), KeyingBox("abc"), 'd', false,
     true, KeyingBox("abc")},
    {"a full value takes Backspace", KeyingWith(KeyingText("All"), [](KeyingField& f) { f.maxLength = 3; }),
     KeyingBox("abc"), Keys::Backspace, true, false, KeyingBox("abc")},
    {"a full value takes a key over a selection",
     KeyingWith(KeyingText("All"), [](KeyingField& f) { f.maxLength = 3; }), KeyingBoxAt("abc", 1, 1), 'd',
     true, false, KeyingBoxAt("abc", 1, 1)},
    {"a mask is full at its own length, whatever the maximum length",
     KeyingWith(KeyingNumber("999 999"), [](KeyingField& f) { f.maxLength = 100; }), KeyingBox("123 456"),
     '7', false, true, KeyingBox("123 456")},
    // Numbers: "999".
    {"999: a minus into the empty value", KeyingNumber("999"), KeyingBox(""), '-', true, false,
     KeyingBox("")},
    {"999: digits after it", KeyingNumber("999"), KeyingBox("-"), '4', true, false, KeyingBox("-")},
    {"999: a second minus beeps", KeyingNumber("999"), KeyingBox("-4"), '-', false, true, KeyingBox("-4")},
    {"999: a point beeps", KeyingNumber("999"), KeyingBox("4"), '.', false, true, KeyingBox("4")},
    // Numbers: "999.99".
    {"999.99: a point first gives 0.", KeyingNumber("999.99"), KeyingBox(""), '.', true, false,
     KeyingBox("0")},
    {"999.99: a second decimal digit", KeyingNumber("999.99"), KeyingBox("12.3"), '4', true, false,
     KeyingBox("12.3")},
    {"999.99: a third decimal digit beeps", KeyingNumber("999.99"), KeyingBox("12.34"), '5', false, true,
     KeyingBox("12.34")},
    {"999.99: a fourth whole digit beeps", KeyingNumber("999.99"), KeyingBox("123"), '4', false, true,
     KeyingBox("123")},
    {"999.99: a digit over the selection replaces it", KeyingNumber("999.99"), KeyingBoxAt("123", 0, 1), '9',
     true, false, KeyingBoxAt("123", 0, 1)},
    {"999.99: a sign at the start", KeyingNumber("999.99"), KeyingBoxAt("12", 0), '-', true, false,
     KeyingBoxAt("12", 0)},
    {"999.99: a second sign beeps", KeyingNumber("999.99"), KeyingBoxAt("-12", 0), '+', false, true,
     KeyingBoxAt("-12", 0)},
    {"999.9999: four decimals", KeyingNumber("999.9999"), KeyingBox("1.234"), '5', true, false,
     KeyingBox("1.234")},
    {"999.99: a letter beeps", KeyingNumber("999.99"), KeyingBox("1"), 'a', false, true, KeyingBox("1")},
    // Numbers: "99:99".
    {"99:99: a colon first gives 0:", KeyingNumber("99:99"), KeyingBox(""), ':', true, false, KeyingBox("0")},
    {"99:99: no sign", KeyingNumber("99:99"), KeyingBox(""), '-', false, true, KeyingBox("")},
    {"99:99: a third minute digit beeps", KeyingNumber("99:99"), KeyingBox("09:30"), '1', false, true,
     KeyingBox("09:30")},
    // Numbers: digit-grouping masks and the others.
    {"mask: a blank into an empty value beeps", KeyingNumber("99 9999 9999"), KeyingBox(""), ' ', false, true,
     KeyingBox("")},
    {"mask: a blank after digits", KeyingNumber("99 9999 9999"), KeyingBox("02"), ' ', true, false,
     KeyingBox("02")},
    {"mask: a letter is dropped without a beep", KeyingNumber("99 9999 9999"), KeyingBox("02"), 'a', false,
     false, KeyingBox("02")},
    {"9P9P9P9: an underscore", KeyingNumber("9P9P9P9"), KeyingBox("1"), '_', true, false, KeyingBox("1")},
    {"9P9P9P9: a letter is dropped", KeyingNumber("9P9P9P9"), KeyingBox("1"), 'x', false, false,
     KeyingBox("1")},
    {"another number format takes every key", KeyingNumber("#,##0"), KeyingBox("1"), 'x', true, false,
     KeyingBox("1")},
    // Dates.
    {"date: a blank into the empty box gives today", KeyingDate("dd/mm/yyyy"), KeyingBox(""), ' ', false,
     false, KeyingBox("07/03/2026")},
    {"date: the format's letter case does not matter for today", KeyingDate("YYYY-MM-DD"), KeyingBox(""), ' ',
     false, false, KeyingBox("2026-03-07")},
    {"date: a blank into a value of a format without blanks", KeyingDate("dd/mm/yyyy"), KeyingBox("07"), ' ',
     false, false, KeyingBox("07")},
    {"date: a blank where the format has one", KeyingDate("dd mmm yyyy"), KeyingBox("07"), ' ', true, false,
     KeyingBox("07")},
    {"date: a letter is refused", KeyingDate("dd/mm/yyyy"), KeyingBox("07"), 'M', false, false,
     KeyingBox("07")},
    {"date: a letter for a month name", KeyingDate("dd-MMM-yyyy"), KeyingBox("07-"), 'M', true, false,
     KeyingBox("07-")},
    {"date: a minus is refused", KeyingDate("dd/mm/yyyy"), KeyingBox("07"), '-', false, false,
     KeyingBox("07")},
    {"date: a slash is taken", KeyingDate("dd/mm/yyyy"), KeyingBox("07"), '/', true, false, KeyingBox("07")},
    {"date: a digit", KeyingDate("dd/mm/yyyy"), KeyingBox("0"), '7', true, false, KeyingBox("0")},
    // Texts.
    {"All: a double quote is refused", KeyingText("All"), KeyingBox("a"), '"', false, false, KeyingBox("a")},
    {"All: anything else", KeyingText("All"), KeyingBox("a"), '%', true, false, KeyingBox("a")},
    {"A-Z: a digit is refused", KeyingText("A-Z"), KeyingBox("a"), '1', false, false, KeyingBox("a")},
    {"A-Z: a double quote is refused", KeyingText("A-Z"), KeyingBox("a"), '"', false, false, KeyingBox("a")},
    {"A-Z: a blank is refused", KeyingText("A-Z"), KeyingBox("a"), ' ', false, false, KeyingBox("a")},
    {"A-Z: Backspace", KeyingText("A-Z"), KeyingBox("a"), Keys::Backspace, true, false, KeyingBox("a")},
    {"A-Z,Punc: an apostrophe", KeyingText("A-Z,Punc"), KeyingBox("O"), '\'', true, false, KeyingBox("O")},
    {"A-Z,Punc: a digit is refused", KeyingText("A-Z,Punc"), KeyingBox("O"), '4', false, false,
     KeyingBox("O")},
    {"A-Z,0-9: a digit", KeyingText("A-Z,0-9"), KeyingBox("O"), '4', true, false, KeyingBox("O")},
    {"A-Z,0-9: a blank is refused", KeyingText("A-Z,0-9"), KeyingBox("O"), ' ', false, false, KeyingBox("O")},
    {"A-Z,0-9,Punc: a comma", KeyingText("A-Z,0-9,Punc"), KeyingBox("O"), ',', true, false, KeyingBox("O")},
    {"A-Z,0-9,Punc: a slash is refused", KeyingText("A-Z,0-9,Punc"), KeyingBox("O"), '/', false, false,
     KeyingBox("O")},
    {"another text format takes every key but the double quote", KeyingText(""), KeyingBox("O"), '/', true,
     false, KeyingBox("O")},
};

} // namespace

TEST_P(KeyPressTable, KeyGivesTheBoxItsAnswer)
{
    const KeyPressCase& c = GetParam();
    // The first value says that the job imports problem zones, which the Enter row of the table
    // depends on. The opposite case has its own test below.
    const KeyingContext context{true, kKeyingToday};
    const KeyPressResult r = KeyPress(c.field, c.entry, c.key, context);
    // An accepted key comes back unchanged and a refused one as 0, so the caller can tell from the
    // key alone whether to let it into the box.
    EXPECT_EQ(r.key, c.accepted ? c.key : 0);
    EXPECT_EQ(r.beep, c.beep);
    EXPECT_EQ(r.entry.text, c.after.text);
    // Text, caret and selection are compared one by one, so a failure names the part that differs.
    // The list count of the returned box is not compared.
    EXPECT_EQ(r.entry.caret, c.after.caret);
    EXPECT_EQ(r.entry.selectionLength, c.after.selectionLength);
    EXPECT_EQ(r.walk, c.walk);
    EXPECT_EQ(r.searchingForProblemZones, c.problemZones);
}

// The rows run as separate tests, so one failing row does not hide the others and a single one can
// be picked by its name.
INSTANTIATE_TEST_SUITE_P(ZoneValueKeying, KeyPressTable, testing::ValuesIn(kKeyPressCases),
                         [](const testing::TestParamInfo<KeyPressCase>& info) {
                             std::string name;
                             // gtest allows letters, digits and underscores in these names, so
                             // everything else becomes an underscore: "999: a point beeps" turns
                             // into "999__a_point_beeps". Two rows must therefore differ in more
                             // than punctuation, because duplicate names are rejected. The cast is
                             // needed since isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The counterpart of the table's Enter row, with the job's import turned off in the context. The
// walk to the next zone and the swallowed key stay the same; just the search flag changes.
TEST(ZoneValueKeying, EnterSearchesForProblemZonesOnlyWhenTheJobImportsThem)
{
    const KeyPressResult r =
        KeyPress(KeyingText("All"), KeyingBox("x"), Keys::Enter, KeyingContext{false, kKeyingToday});
    EXPECT_EQ(r.walk, Walk::NextZone);
    EXPECT_FALSE(r.searchingForProblemZones);
    EXPECT_EQ(r.key, 0);
}

// A combination that walks returns key code 0, so the arrow does not also move the caret. Anything
// else returns its own code and no walk.
TEST(ZoneValueKeying, ArrowKeysWithAltAndCtrlWalk)
{
    struct Case
    {
        // The shift state is a set of bits, so Ctrl and Alt can be held together and have to be
        // tested as bits, not compared as one value.
        int32_t keyCode, shift;
        KeyDownResult expected;
    };
    // With both Ctrl and Alt held, Alt wins: Right goes to the next zone, not to the next hit
    // value. Shift alone leaves the arrow to the box, and Alt with a key other than Left or Right
    // does nothing.
    const Case cases[] = {
        {Keys::Left, Shift::AltKey, {0, Walk::PreviousZone}},
        {Keys::Right, Shift::AltKey, {0, Walk::NextZone}},
        {Keys::Left, Shift::CtrlKey, {0, Walk::PreviousHitValue}},
        {Keys::Right, Shift::CtrlKey, {0, Walk::NextHitValue}},
        {Keys::Right, Shift::CtrlKey | Shift::AltKey, {0, Walk::NextZone}},
        {Keys::Right, 0, {Keys::Right, Walk::None}},
        {Keys::Right, Shift::ShiftKey, {Keys::Right, Walk::None}},
        {40, Shift::AltKey, {40, Walk::None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyCode << " shift " << c.shift);
        EXPECT_EQ(KeyDown(c.keyCode, c.shift), c.expected);
    }
}

TEST(ZoneValueKeying, ListOnlyFieldsCompleteFromTheTypedPrefix)
{
    // Completion needs a field restricted to its list and more than one entry to choose from: 2
    // entries complete, 1 does not.
    KeyingField listOnly = KeyingText("All");
    EXPECT_TRUE(KeyUpCompletes(listOnly, KeyingBox("", 2)));
    EXPECT_FALSE(KeyUpCompletes(listOnly, KeyingBox("", 1)));
    // Once other entries are accepted, completion is off even with 5 entries, since it would
    // overwrite what the user means to type.
    listOnly.acceptNonListEntry = true;
    EXPECT_FALSE(KeyUpCompletes(listOnly, KeyingBox("", 5)));

    // The order matters because the first entry that fits is taken: "B" fits three of them and
    // gives Brisbane. The list is not sorted.
    const QStringList list{QStringLiteral("Brisbane"), QStringLiteral("Broome"), QStringLiteral("Ben & Co"),
                           QStringLiteral("Perth")};
    struct Case
    {
        const char* name;
        KeyingEntry entry;
        // This is the code of the key released, not the character typed, so letters arrive as
        // capitals and an ampersand as the 7 key with Shift.
        int32_t keyCode, shift;
        // The members are text, caret, selection length and list count. After a completion the
        // caret stands behind the typed prefix and the rest is selected, so caret and selection
        // add up to the length: 2 + 6 for Brisbane.
        KeyingEntry after;
    };
    // The prefix is the text before the caret plus the new key. From "Br" an O makes "BrO", which
    // Brisbane no longer fits, so Broome comes up with caret 3. Backspace cuts that back to "Br",
    // and the search from the top finds Brisbane again. At caret 1 Backspace leaves no prefix, and
    // the box is emptied instead of filled with the first entry. With no match, "Br" and X keep
    // the text and the caret, and the X is not added.
    const Case cases[] = {
        {"the first letter fills in the first entry", KeyingBox("", 4), 'B', 0, {"Brisbane", 1, 7, 4}},
        {"letter case is ignored, the rest selected",
         KeyingEntry{"Brisbane", 1, 7, 4},
         'R',
         0,
         {"Brisbane", 2, 6, 4}},
        {"a third letter moves to the next entry",
         KeyingEntry{"Brisbane", 2, 6, 4},
         'O',
         0,
         {"Broome", 3, 3, 4}},
        {"Backspace shortens the prefix",
         KeyingEntry{"Broome", 3, 3, 4},
         Keys::Backspace,
         0,
         {"Brisbane", 2, 6, 4}},
        {"Backspace at caret 1 empties", KeyingEntry{"Broome", 1, 5, 4}, Keys::Backspace, 0, {"", 0, 0, 4}},
        {"Backspace at caret 0 changes nothing",
         KeyingEntry{"Broome", 0, 6, 4},
         Keys::Backspace,
         0,
         {"Broome", 0, 6, 4}},
        {"Delete empties", KeyingEntry{"Broome", 3, 3, 4}, Keys::Delete, 0, {"", 0, 0, 4}},
        {"Enter changes nothing", KeyingEntry{"Broome", 3, 3, 4}, Keys::Enter, 0, {"Broome", 3, 3, 4}},
        {"Escape changes nothing", KeyingEntry{"Broome", 3, 3, 4}, Keys::Escape, 0, {"Broome", 3, 3, 4}},
        {"Shift+7 is an ampersand",
         KeyingEntry{"Ben ", 4, 0, 4},
         Keys::Seven,
         Shift::ShiftKey,
         {"Ben & Co", 5, 3, 4}},
        {"no entry: the text stays", KeyingEntry{"Br", 2, 0, 4}, 'X', 0, {"Br", 2, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole box is compared at once, so the list count must come back unchanged too.
        EXPECT_EQ(AutoCompleteCombo(list, c.entry, c.keyCode, c.shift), c.after);
    }
}

// Covers what happens after the text has changed: the letter case is applied, and an emptied value
// may have to drop the results of earlier lookups.
TEST(ZoneValueKeying, AChangeSetsTheLetterCaseAndAsksForTheLookupsAgain)
{
    struct Case
    {
        const char* name;
        KeyingField field;
        const char* text;
        const char* after;
        // A rewrite is asked for when the case rule alters the text: "abc d" becomes "ABC D" and
        // needs one, while "ABC" is already right and does not.
        bool rewrite, clearLookup, clearValidated;
    };
    // The index case runs from 0 to 4: as typed, upper, lower, title and sentence. Sentence case
    // also lowers the rest, so "jOHN SMITH" becomes "John smith". For a number the setting has no
    // effect.
    auto cased = [](int32_t indexCase, bool numeric = false) {
        KeyingField f = KeyingText("All");
        f.indexCase = indexCase;
        f.isNumeric = numeric;
        return f;
    };
    // Both lookups are set to 4, the setting that clears them, and the field is used with an empty
    // and with a filled value. Just the empty one raises the two flags.
    KeyingField lookups = cased(0);
    lookups.rebuildODBCLookupList = 4;
    lookups.rebuildValidateODBCLookupList = 4;
    // A setting of 3 must not clear anything even when the value is emptied, which shows that 4 is
    // compared exactly and not as a minimum or as any value above 0.
    KeyingField otherLookups = cased(0);
    otherLookups.rebuildODBCLookupList = 3;
    const Case cases[] = {
        {"as typed", cased(0), "mIxEd", "mIxEd", false, false, false},
        {"upper case", cased(1), "abc d", "ABC D", true, false, false},
        {"already upper case", cased(1), "ABC", "ABC", false, false, false},
        {"lower case", cased(2), "ABC", "abc", true, false, false},
        {"title case", cased(3), "john smith", "John Smith", true, false, false},
        {"sentence case", cased(4), "jOHN SMITH", "John smith", true, false, false},
        {"a number keeps its case", cased(1, true), "abc", "abc", false, false, false},
        {"an emptied value runs the lookups again", lookups, "", "", false, true, true},
        {"a value keeps the lookups", lookups, "x", "x", false, false, false},
        {"only rebuild setting 4 runs them again", otherLookups, "", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangeResult r = ChangedValue(c.field, QString::fromLatin1(c.text));
        EXPECT_EQ(r.text, QString::fromLatin1(c.after));
        EXPECT_EQ(r.rewrite, c.rewrite);
        EXPECT_EQ(r.clearLookupKey, c.clearLookup);
        EXPECT_EQ(r.clearValidatedValue, c.clearValidated);
    }
}

namespace {
// Takes the settings store from its base class, which the test reaches through root.
class ZoneValueKeyingFieldTest : public CaptureSettingsTest
{
};
} // namespace

// The rules read the field's definition as the ZDX stores it.
TEST_F(ZoneValueKeyingFieldTest, TheRulesTakeTheFieldAsStored)
{
    ZDX_Class zdx(QStringLiteral("Invoices"));
    // The store has to be set before Load, which is called next and needs to know where to read
    // from.
    zdx.setSettingsStore(&root->MainStore());
    ASSERT_TRUE(zdx.Load());
    ASSERT_TRUE(zdx.Fields().AddNew(0, -1));
    // A reference to the field inside the collection, so the setters below change the definition
    // held by zdx and not a copy. It is not saved; the rules are read from the object in memory.
    ZDX_Field_Class& stored = *zdx.Fields().item_index(0);
    stored.setIsNumeric(true);
    stored.setFormat(QStringLiteral("999.99"));
    stored.setInputCharactersToRemove(QStringLiteral("$"));
    stored.setReplaceInputStringFrom(QStringLiteral("--"));
    stored.setReplaceInputStringTo(QStringLiteral("-"));
    stored.setMaxLength(6);
    stored.setAcceptNonListEntry(true);
    stored.setIndexCase(3);
    stored.setZDXRebuildODBCLookupList(4);
    stored.setZDXRebuildValidateODBCLookupList(4);
    // Has to stay off for the key presses at the end: an OMR field ignores keys other than Space,
    // and the point would then not give "0".
    stored.setUseZoneAsOMRZone(false);
    // Y and N differ from the default hit and miss values of 1 and 0, so a value that was not
    // carried over would be noticed.
    stored.setHitValue(QStringLiteral("Y"));
    stored.setMissValue(QStringLiteral("N"));

    // The conversion under test. The key rules work on this smaller value, so a setting left out
    // here would have no effect on keying, however it is stored.
    const KeyingField field = KeyingField::of(stored);
    EXPECT_TRUE(field.isNumeric);
    EXPECT_FALSE(field.isDate);
    EXPECT_EQ(field.format, QStringLiteral("999.99"));
    EXPECT_EQ(field.inputCharactersToRemove, QStringLiteral("$"));
    EXPECT_EQ(field.replaceInputStringFrom, QStringLiteral("--"));
    EXPECT_EQ(field.replaceInputStringTo, QStringLiteral("-"));
    EXPECT_EQ(field.maxLength, 6);
    EXPECT_TRUE(field.acceptNonListEntry);
    EXPECT_EQ(field.indexCase, 3);
    EXPECT_EQ(field.rebuildODBCLookupList, 4);
    EXPECT_EQ(field.rebuildValidateODBCLookupList, 4);
    EXPECT_FALSE(field.useZoneAsOMRZone);
    EXPECT_EQ(field.hitValue, QStringLiteral("Y"));
    EXPECT_EQ(field.missValue, QStringLiteral("N"));

    // Three key presses show that the copied settings also act: the removed "$" does not get in,
    // and a point into the empty box puts a 0 before it.
    const KeyingContext context{false, kKeyingToday};
    EXPECT_EQ(KeyPress(field, KeyingBox(""), '$', context).key, 0);
    EXPECT_EQ(KeyPress(field, KeyingBox(""), '.', context).entry.text, QStringLiteral("0"));
    // "123.45" already has the 6 characters of the maximum length and both decimals of "999.99",
    // so a further digit is refused with a beep on either count.
    EXPECT_TRUE(KeyPress(field, KeyingBox("123.45"), '6', context).beep);
}
