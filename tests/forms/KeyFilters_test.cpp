// Key filters of text entry: which keys pass, and the delimited-number entry that
// puts a "0" in front of a leading delimiter.

#include "forms/Form_Code_KeyFilters.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Form_Code;

namespace {
// Checks the filters as functions from a key to a key: the result is the key itself when it passes
// and 0 when it is swallowed. Tables pair a key with an EntryState (text, caret and selection), so
// most cases need no widget. The delimited-number filter can also change the entry it is given,
// and typed() then adds the passed key to show the final text. Separate tests cover the overloads
// that take a QLineEdit or a QComboBox.
EntryState entry(const char* text, int32_t caret, int32_t selection = 0)
{
    return {QString::fromUtf8(text), caret, selection};
}

// What the entry shows after a key the filter let through.
QString typed(const EntryState& e, int32_t key)
{
    // The key replaces the selection: with \"123-456\", caret 0 and 3 characters selected, '9'
    // gives \"\" + \"9\" + \"-456\". The caret must therefore be the left end of the selection.
    return e.text.left(e.caret) + QChar(key) + e.text.mid(e.caret + e.selectionLength);
}

// One row of the filter table. The entry matters only to the decimal and signed filters; rows for
// the others leave it empty because runFilter does not pass it on.
struct FilterCase
{
    const char* filter;
    int32_t key;
    EntryState entry;
    int32_t expected;
};

// Picks the filter by its name in the row, since the filters take different arguments. A new
// filter needs a branch here before rows can use it.
int32_t runFilter(const FilterCase& c)
{
    const QString f = QString::fromUtf8(c.filter);
    if (f == u"Digits") return FilterKeyDigits(c.key, false);
    if (f == u"DigitsOrComma") return FilterKeyDigitsOrComma(c.key, false);
    if (f == u"Decimal") return FilterKeyDecimal(c.key, c.entry.text, false);
    if (f == u"SignedInteger") return FilterKeySignedInteger(c.key, c.entry, false);
    if (f == u"SignedDecimal") return FilterKeySignedDecimal(c.key, c.entry, false);
    if (f == u"NoDoubleQuote") return FilterKeyNoDoubleQuote(c.key, false);
    if (f == u"NoQuotes") return FilterKeyNoQuotes(c.key, false);
    // A misspelled name fails the test on its own, and -1 cannot be mistaken for a swallowed key,
    // which is 0.
    ADD_FAILURE() << "unknown filter " << c.filter;
    return -1;
}
} // namespace

TEST(KeyFilters, LetThroughOrSwallow)
{
    const FilterCase cases[] = {
        {"Digits", '0', {}, '0'},
        {"Digits", '9', {}, '9'},
        {"Digits", 8, {}, 8},
        {"Digits", 9, {}, 9},
        {"Digits", 'a', {}, 0},
        {"Digits", '-', {}, 0},
        {"Digits", '.', {}, 0},
        {"Digits", 13, {}, 0},
        {"DigitsOrComma", ',', {}, ','},
        {"DigitsOrComma", '4', {}, '4'},
        {"DigitsOrComma", ';', {}, 0},
        {"Decimal", '.', entry("12", 2), '.'},
        {"Decimal", '.', entry("1.2", 3), 0}, // a second point
        {"Decimal", '3', entry("1.2", 3), '3'},
        {"Decimal", ',', entry("1", 1), 0},
        {"SignedInteger", '-', entry("5", 0), '-'},
        {"SignedInteger", '-', entry("5", 1), 0},
        {"SignedInteger", '-', entry("-5", 0), 0},
        {"SignedInteger", '-', entry("", 0), '-'},
        {"SignedInteger", '7', entry("-5", 2), '7'},
        {"SignedInteger", '.', entry("5", 1), 0},
        {"SignedDecimal", '-', entry("5.1", 0), '-'},
        {"SignedDecimal", '-', entry("5.1", 2), 0},
        {"SignedDecimal", '.', entry("-5", 2), '.'},
        {"SignedDecimal", '.', entry("-5.1", 4), 0},
        {"NoDoubleQuote", '"', {}, 0},
        {"NoDoubleQuote", '\'', {}, '\''},
        {"NoDoubleQuote", 'x', {}, 'x'},
        {"NoQuotes", '"', {}, 0},
        {"NoQuotes", '\'', {}, 0},
        {"NoQuotes", '`', {}, '`'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runFilter(c), c.expected) << c.filter << " key " << c.key << " text '"
                                            << c.entry.text.toStdString() << "' caret " << c.entry.caret;
}

TEST(KeyFilters, SignedFiltersReadTheBoxsCaret)
{
    QLineEdit box(QStringLiteral("5"));
    box.setCursorPosition(0);
    // The same text and key give two answers, so the caret must come from the box: at 0 the minus
    // would lead the number, at 1 it would follow the 5.
    EXPECT_EQ(FilterKeySignedInteger('-', box, false), '-');
    box.setCursorPosition(1);
    EXPECT_EQ(FilterKeySignedInteger('-', box, false), 0);
    box.setText(QStringLiteral("2.5"));
    // setText leaves the caret at the end, where a minus is refused, so it has to be moved back to
    // the start first.
    box.setCursorPosition(0);
    EXPECT_EQ(FilterKeySignedDecimal('-', box, false), '-');
    // Refused because \"2.5\" already holds a point; the caret position does not help here.
    EXPECT_EQ(FilterKeySignedDecimal('.', box, false), 0);
}

TEST(DelimitedNumberEntry, KeysAgainstTheMask)
{
    // Two groups of up to three digits with one delimiter between them. \"123\" takes no further
    // digit but does take '-', and \"123-456\" takes neither.
    const QString mask = QStringLiteral("999-999");
    const QString dash = QStringLiteral("-");
    const struct
    {
        EntryState before;
        int32_t key;
        // With true, a leading '-' is taken as a sign and stays \"-\"; with false the same key is
        // a delimiter and ends as \"0-\".
        bool allowSign;
        int32_t expected;
        // Left empty in rows where the key is swallowed or is a backspace, as the loop does not
        // compare the text there.
        const char* shows; // the entry after the key, when it passes
    } cases[] = {
        {entry("", 0), '-', false, '-', "0-"}, // a leading delimiter gets a "0"
        {entry("", 0), '1', false, '1', "1"},
        {entry("123", 3), '4', false, 0, ""}, // a fourth digit in the first group
        {entry("123", 3), '-', false, '-', "123-"},
        {entry("123-45", 6), '6', false, '6', "123-456"},
        {entry("123-456", 7), '7', false, 0, ""},
        {entry("123-456", 7), '-', false, 0, ""}, // a third group
        {entry("12", 2), 'a', false, 0, ""},
        {entry("12", 2), 8, false, 8, ""},                  // backspace
        {entry("12", 2), 9, false, 0, ""},                  // tab is not a number key here
        {entry("123-456", 0, 3), '9', false, '9', "9-456"}, // replaces the selection
        {entry("", 0), '+', true, '+', "+"},
        {entry("", 0), '-', true, '-', "-"}, // a sign before a delimiter
        {entry("-12", 0), '-', true, 0, ""}, // one sign only
        {entry("+12", 0), '+', true, 0, ""},
        {entry("12", 2), '+', true, 0, ""},   // a sign only at the start
        {entry("-123", 4), '4', true, 0, ""}, // the sign is not a digit of the group
        {entry("-12", 3), '3', true, '3', "-123"},
    };
    for (const auto& c : cases) {
        // A copy, because the filter may rewrite the entry. For '-' on an empty entry it must
        // leave \"0\" with the caret at 1, so that typed() yields \"0-\".
        EntryState e = c.before;
        const int32_t result = FilterKeyDelimitedNumber(c.key, e, mask, dash, c.allowSign, false);
        EXPECT_EQ(result, c.expected) << "'" << c.before.text.toStdString() << "' key " << c.key;
        // A backspace passes but inserts no character, so typed() would give a wrong text for it.
        if (result != 0 && c.key != 8) {
            EXPECT_EQ(typed(e, c.key), QString::fromUtf8(c.shows))
                << "'" << c.before.text.toStdString() << "'";
        }
    }
}

TEST(DelimitedNumberEntry, ComboBoxGetsTheLeadingZeroAndTheCaretBehindIt)
{
    QComboBox box;
    box.setEditable(true);
    // The filter puts only the \"0\" into the box and returns '-' for the caller to insert. With
    // the caret left at 0, that insertion would give \"-0\" instead of \"0-\".
    const int32_t key =
        FilterKeyDelimitedNumber('-', box, QStringLiteral("999-999"), QStringLiteral("-"), false, false);
    EXPECT_EQ(key, '-');
    EXPECT_EQ(box.currentText(), QStringLiteral("0"));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 1);

    box.setEditText(QStringLiteral("123"));
    // Behind the third digit, where '4' would overfill the first group.
    box.lineEdit()->setCursorPosition(3);
    EXPECT_EQ(FilterKeyDelimitedNumber('4', box, QStringLiteral("999-999"), QStringLiteral("-"), false, true),
              0);
    EXPECT_EQ(box.currentText(), QStringLiteral("123")) << "a swallowed key changes nothing";
}
