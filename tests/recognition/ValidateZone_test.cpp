// Correction of zone values by their field's rules (ValidateZone) as one table: look-alike
// characters by kind, removed characters, the position mask, the replacement, the case, the
// Format filters, the length and the number, time and mask formatting.

#include "foundation/Common_Functions_Dates.h"
#include "platform/text/FormatText.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/ZDX_Field_Class.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace OCR_Code;

namespace {
// Drives ValidateZone and the helper questions around it from tables of field settings and
// readings. For each row a new ZDX_Field_Class is filled through its setters, the reading is
// passed in as text, and the result is compared with the expected text or flag, so no setting
// leaks from one row to the next. The kind of a field reaches it as two flags, numeric and date,
// and a text field is one with both off. The date rows depend on nothing but the field's mask,
// which is why they can run again under another system locale; the last test then confirms that
// the locale asked for is really in force.
enum Kind { Text, Numeric, Date };

// The rows are positional initialisers, so the order of the members is part of the table: a new
// member belongs at the end with a default, or the existing rows shift. A row that sets a late
// member has to spell out those before it, as the zero-fill row does with 50, four empty strings
// and 0 before its 5.
struct ValidateCase
{
    // Goes into the test's name as well, with everything but letters and digits turned into an
    // underscore.
    const char* name;
    Kind kind;
    const char* format;
    const char* value;
    const char* expected;
    // The default of 50 is longer than the values in the table, so a row is cut by length only
    // where it says so. 0 is a real limit, not "no limit": "ABC" comes back empty.
    int32_t maxLength = 50;
    // Read place by place: A wants a letter, 9 a digit, and another character stands for itself,
    // so "1.,7i" under "9,./|" becomes "1,./|". It has an effect only with the format "All"; under
    // "A-Z,0-9" the value "A8C" passes a mask of "AAA" unchanged.
    const char* mask = "";
    // A set of single characters, not a substring: "- " takes out each hyphen and each blank,
    // wherever they stand.
    const char* remove = "";
    // Plain text is replaced at each occurrence. Between asterisks it is a test on the whole
    // value: with "*VOID*" a value containing VOID is replaced entirely, and others stay. Empty
    // matches an empty reading only, which makes the replacement a default value; with both
    // members empty nothing changes.
    const char* from = "";
    const char* to = "";
    // 0 leaves the case as read, 1 gives upper, 2 lower, 3 title and 4 sentence case.
    int32_t indexCase = 0;
    // The width to fill with leading zeros: 5 turns "42" into "00042", 0 fills nothing.
    int32_t fillZeros = 0;
};

// For spaced number masks the cut to the mask's length, blanks counted, comes before the digits
// are counted. "9999 9999 9999 9999" is 19 characters long: eighteen digits in one run survive the
// cut, do not fill sixteen places and stay as read, while "1234 5678 9012 3456 78" is cut to its
// first 19 characters, which hold exactly sixteen digits. A row's index is part of its test name,
// so a row put in the middle renames the tests after it.
const ValidateCase kCases[] = {
    // Numbers.
    {"999: letters that look like digits", Numeric, "999", "l2O", "120", 10},
    {"999: a sign only first", Numeric, "999", "-1-2", "-12"},
    {"999: the other look-alikes in order", Numeric, "999", "oQiIl]sSgzZbeB@", "001111559226889"},
    {"999: comma becomes a point, then dropped", Numeric, "999", "1,5", "15"},
    {"999 with zero fill", Numeric, "999", "42", "00042", 50, "", "", "", "", 0, 5},
    {"999.99: implied point", Numeric, "999.99", "1234", "12.34"},
    {"999.99: point given", Numeric, "999.99", "12.5", "12.50"},
    {"999.99: only the first point", Numeric, "999.99", "1.2.3", "1.23"},
    {"999.99: a point cannot lead", Numeric, "999.99", ".5", "0.05"},
    {"99:99: point dropped, padded, colon", Numeric, "99:99", "9.30", "09:30"},
    {"99:99: colon given", Numeric, "99:99", "7:05", "07:05"},
    {"9P9P9P9 keeps its punctuation", Numeric, "9P9P9P9", "1-2.3:4_5 x", "1-2.3:4_5"},
    {"other numeric format keeps everything", Numeric, "", "A1?", "A1?"},
    {"mask 999 999 formatted", Numeric, "999 999", "123456", "123 456"},
    {"mask 999 999 short: left as read", Numeric, "999 999", "12345", "12345"},
    {"mask keeps a leading zero", Numeric, "99 9999 9999", "0412345678", "04 1234 5678"},
    {"mask cut at the format's length", Numeric, "999 999", "1234567890", "1234567"},
    {"mask of ten all zeros", Numeric, "99 9999 9999", "0000000000", "00 0000 0000"},
    {"mask of eleven keeps a leading zero", Numeric, "99 999 999 999", "01234567890", "01 234 567 890"},
    // Long masks: every digit stays as read, however many a double would hold.
    {"mask of sixteen: a card number", Numeric, "9999 9999 9999 9999", "4111111111111111",
     "4111 1111 1111 1111"},
    {"mask of sixteen: all nines", Numeric, "9999 9999 9999 9999", "9999999999999999", "9999 9999 9999 9999"},
    {"mask of sixteen: leading zeros", Numeric, "9999 9999 9999 9999", "0000123456789012",
     "0000 1234 5678 9012"},
    {"mask of sixteen: read already grouped", Numeric, "9999 9999 9999 9999", "4111 1111 1111 1113",
     "4111 1111 1111 1113"},
    {"mask of sixteen: read with other blanks", Numeric, "9999 9999 9999 9999", "41111111 11111117",
     "4111 1111 1111 1117"},
    {"mask of sixteen: fifteen digits left as read", Numeric, "9999 9999 9999 9999", "411111111111111",
     "411111111111111"},
    {"mask of sixteen: eighteen digits left as read", Numeric, "9999 9999 9999 9999", "123456789012345678",
     "123456789012345678"},
    {"mask of sixteen: eighteen grouped digits cut to the mask", Numeric, "9999 9999 9999 9999",
     "1234 5678 9012 3456 78", "1234 5678 9012 3456"},
    {"mask of fifteen", Numeric, "9999 999999 99999", "123456789012345", "1234 567890 12345"},
    {"mask of fifteen: leading zeros", Numeric, "9999 999999 99999", "000000000000001", "0000 000000 00001"},
    {"mask of fifteen: eighteen digits cut, left as read", Numeric, "9999 999999 99999", "123456789012345678",
     "12345678901234567"},
    {"mask of fifteen: eighteen grouped digits cut to the mask", Numeric, "9999 999999 99999",
     "9876 543210 98765 432", "9876 543210 98765"},
    // Text formats.
    // A letter put in for a look-alike digit is a capital in a value written in capitals.
    {"A-Z: digits become letters, the rest dropped", Text, "A-Z", "H3LL0 W0RLD", "HLLO WORLD"},
    {"A-Z: small letters for digits in small writing", Text, "A-Z", "h3ll0 w0rld", "hllo world"},
    {"A-Z: small letters for digits in mixed writing", Text, "A-Z", "He1l0", "Hello"},
    {"A-Z,Punc keeps its punctuation", Text, "A-Z,Punc", "O'Neil-Smith, J.! 5", "O'Neil-Smith, J. s"},
    {"A-Z,0-9 keeps digits", Text, "A-Z,0-9", "AB-12", "AB12"},
    {"A-Z,0-9,Punc", Text, "A-Z,0-9,Punc", "AB-12.x#", "AB-12.x"},
    {"All drops the double quote", Text, "All", "say \"hi\"", "say hi"},
    {"All with mask: letters and digits by position", Text, "All", "A8C1O5", "ABC105", 50, "AAA999"},
    {"All with mask: small letters in small writing", Text, "All", "a8c1o5", "abc105", 50, "AAA999"},
    {"All with mask: a code of digits gets capitals", Text, "All", "0300330", "O300330", 50, "A999999"},
    {"All with mask: cut to the mask", Text, "All", "A8C1O5XYZ", "ABC105", 50, "AAA999"},
    {"mask separators", Text, "All", "1.,7i", "1,./|", 50, "9,./|"},
    {"mask: a blank before a point", Text, "All", "1. 1L", "1,./|", 50, "9,./|"},
    {"mask beyond the value leaves it", Text, "All", "B", "8", 50, "999"},
    {"mask ignored on another format", Text, "A-Z,0-9", "A8C", "A8C", 50, "AAA"},
    {"a dollar sign in letters and digits is its S", Text, "A-Z,0-9", "$Q4 5SB", "SQ4 5SB"},
    {"a dollar sign in small letters is a small s", Text, "A-Z,Punc", "$mith", "smith"},
    {"a dollar sign at a mask's letter place is its S", Text, "All", "$079024", "S079024", 50, "A999999"},
    {"a dollar sign in a format left alone stays", Text, "All", "$079024", "$079024"},
    {"MaxLength cuts", Text, "All", "ABCDEFGH", "ABCD", 4},
    {"MaxLength 0 gives nothing", Text, "All", "ABC", "", 0},
    // Removal, replacement and case.
    {"characters removed", Text, "All", "A-B C-D", "ABCD", 50, "", "- "},
    {"replacement of every occurrence", Text, "All", "a.b.c", "a/b/c", 50, "", "", ".", "/"},
    {"replacement by containing text", Text, "All", "CHEQUE VOID 12", "", 50, "", "", "*VOID*", ""},
    {"replacement by containing text: other values stay", Text, "All", "CHEQUE 12", "CHEQUE 12", 50, "", "",
     "*VOID*", ""},
    {"empty reading takes a default", Text, "All", "", "N/A", 50, "", "", "", "N/A"},
    {"default leaves other values", Text, "All", "X", "X", 50, "", "", "", "N/A"},
    {"upper case", Text, "All", "abc Def", "ABC DEF", 50, "", "", "", "", 1},
    {"lower case", Text, "All", "abc Def", "abc def", 50, "", "", "", "", 2},
    {"title case", Text, "All", "john smith", "John Smith", 50, "", "", "", "", 3},
    {"sentence case", Text, "All", "hELLO World", "Hello world", 50, "", "", "", "", 4},
    // Dates.
    {"date: blanks and points removed, letters dropped", Date, "dd/mm/yyyy", "12 /O3/2024", "12/03/2024"},
    {"date with month names keeps letters", Date, "dd-mmm-yyyy", "12- Mar -2024", "12-Mar-2024"},
    {"date: separators the mask lacks are dropped", Date, "ddmmyyyy", "12/03/2024", "12032024"},
    // A value the field's own mask writes is a date in that mask, in either order of day and
    // month and whatever the system's order; points read for the separators too.
    {"date in a month-first mask keeps its order", Date, "MM/DD/YYYY", "05/02/1973", "05/02/1973"},
    {"date in a month-first mask beyond day 12", Date, "MM/DD/YYYY", "11/20/1943", "11/20/1943"},
    {"date in a day-first mask keeps its order", Date, "DD/MM/YYYY", "05/02/1973", "05/02/1973"},
    {"date in a day-first mask beyond day 12", Date, "DD/MM/YYYY", "20/11/1943", "20/11/1943"},
    {"date with points in a month-first mask", Date, "MM/DD/YYYY", "05.02.1973", "05/02/1973"},
    {"date with blanks in a day-first mask", Date, "DD-MM-YYYY", "05 02 1973", "05-02-1973"},
    {"date with look-alikes in a month-first mask", Date, "MM/DD/YYYY", "O5/2O/1973", "05/20/1973"},
    {"date year first", Date, "YYYY-DD-MM", "1973-05-02", "1973-05-02"},
    {"date with a two-digit year", Date, "MM/DD/YY", "12/31/99", "12/31/99"},
    {"date with a mark read beside it", Date, "MM/DD/YYYY", "10/22/1935 |", "10/22/1935"},
    // Trimming.
    {"result trimmed", Text, "All", "  abc  ", "abc"},
};

// Adds no set-up; it gives TEST_P its parameter type and the name by which the instantiation below
// finds the test.
class ValidateZoneTable : public ::testing::TestWithParam<ValidateCase>
{
};
} // namespace

// Each row is a test of its own, so one failing row does not hide the others.
TEST_P(ValidateZoneTable, CorrectsTheValueByTheFieldsRules)
{
    const ValidateCase& c = GetParam();
    ZDX_Field_Class field;
    field.setFormat(QString::fromUtf8(c.format));
    // The two flags are never both on, since a row has one kind; Text turns both off.
    field.setIsNumeric(c.kind == Numeric);
    field.setIsDate(c.kind == Date);
    field.setMaxLength(c.maxLength);
    field.setInputValidationMask(QString::fromUtf8(c.mask));
    field.setInputCharactersToRemove(QString::fromUtf8(c.remove));
    field.setReplaceInputStringFrom(QString::fromUtf8(c.from));
    field.setReplaceInputStringTo(QString::fromUtf8(c.to));
    field.setIndexCase(c.indexCase);
    field.setFillZeros(c.fillZeros);
    // One call runs all the rules, so a row pins their combined effect. With "999.99" the value
    // ".5" shows two of them: the leading point is dropped, then the remaining 5 gets the implied
    // point and becomes "0.05".
    EXPECT_EQ(ValidateZone(field, QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ValidateZoneTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ValidateCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, and the names must differ. The second row becomes
                             // "1_999__a_sign_only_first"; the index in front keeps two names
                             // apart that differ only in punctuation.
                             std::string name;
                             // std::isalnum is undefined for negative values, which a plain char
                             // can hold, hence the cast.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return std::to_string(info.index) + "_" + name;
                         });

TEST(NumberFormatMasks, TheSevenMasksInOrder)
{
    // The order is pinned along with the content, so sorting or regrouping the masks fails here.
    const QStringList expected = {"99 9999 9999",   "9999 999 999",        "999 999",          "999 999 999",
                                  "99 999 999 999", "9999 9999 9999 9999", "9999 999999 99999"};
    EXPECT_EQ(GetNumberFormatMasks(), expected);
    // Both calls must give the same address: the list is one shared object, not built anew for
    // each call.
    EXPECT_EQ(&GetNumberFormatMasks(), &GetNumberFormatMasks());
}

// A value of up to fifteen digits, which a number picture formats exactly, comes out of a
// mask just as the picture built from the mask (first place "0", every later "9" "#") writes it.
TEST(NumberFormatMasks, ShortValuesAsTheMasksPictureWritesThem)
{
    // Single digits and runs of sixteen, fitted to each mask below. They cover leading zeros, all
    // zeros and all nines, where a conversion through a number would be the first to lose
    // something.
    const char* const digitRuns[] = {"0",
                                     "1",
                                     "7",
                                     "0000000000000000",
                                     "0123456789012345",
                                     "9876543210987654",
                                     "1000000000000000",
                                     "9999999999999999"};
    for (const QString& mask : GetNumberFormatMasks()) {
        // The number of digits the mask takes, its blanks left out.
        const qsizetype places = mask.size() - mask.count(u' ');
        // A double holds each whole number exactly only up to 9007199254740992, so sixteen nines
        // would be rounded to 10000000000000000 and the picture could not serve as the yardstick.
        if (places > 15) continue;
        QString picture = mask;
        // Starts at the second character because the first place becomes "0" below. Blanks stay,
        // so "999 999" gives the picture "0## ###".
        for (qsizetype i = 1; i < picture.size(); ++i)
            if (picture.at(i) == u'9') picture[i] = u'#';
        picture[0] = u'0';
        ZDX_Field_Class field;
        field.setFormat(mask);
        field.setIsNumeric(true);
        for (const char* run : digitRuns) {
            // Pads with 5 on the right or cuts, so that the run fills the mask exactly; a shorter
            // one would be left as read and not formatted. For six places "7" becomes "755555" and
            // "9876543210987654" becomes "987654".
            const QString digits = QString::fromLatin1(run).leftJustified(places, u'5', true);
            SCOPED_TRACE((mask + QStringLiteral(" / ") + digits).toStdString());
            // The expected text comes from the general number formatter, by way of a double that
            // is exact at this size, and not from a second list of literals.
            EXPECT_EQ(ValidateZone(field, digits), FormatText::formatNumber(digits.toDouble(), picture));
        }
    }
}

// One field is changed step by step here, so the order of the setters matters: each expectation
// relies on the flags left by the lines before it.
TEST(ZoneCharactersTest, ANumberReadWithLettersItCannotHoldIsReadAgain)
{
    // What the engine is held to on a second reading, by field kind, and which first
    // readings call for one.
    ZDX_Field_Class field;
    field.setIsNumeric(true);
    // Kept as the allowed set for the HasForeignLetters checks at the end.
    const QString number = OCR_Code::ZoneCharacters(field);
    EXPECT_TRUE(number.contains(u'7') && number.contains(u'.') && number.contains(u'/'));
    EXPECT_FALSE(number.contains(u'A'));
    field.setIsNumeric(false);
    field.setIsDate(true);
    // For a date the format decides: a month in digits gives a closed set of characters, a month
    // name none.
    field.setFormat(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(OCR_Code::ZoneCharacters(field), QStringLiteral("0123456789/-.,"));
    field.setFormat(QStringLiteral("dd mmm yyyy"));
    EXPECT_EQ(OCR_Code::ZoneCharacters(field), QString()); // month names: letters belong
    field.setIsDate(false);
    // Neither numeric nor date: an empty set, meaning that the engine is not restricted.
    EXPECT_EQ(OCR_Code::ZoneCharacters(field), QString());
    // A letter counts as foreign only if the number rules cannot turn it into a digit. The l, O
    // and S in "l2O.5S" become 1, 0 and 5 and need no second reading, but the A in "AA52 4924" and
    // the X in "37X.98" do.
    const struct
    {
        const char* text;
        bool again;
    } readings[] = {
        {"4452 4924", false}, {"AA52 4924", true}, {"l2O.5S", false}, // look-alikes the rules turn
        {"376.98", false},    {"37X.98", true},    {"", false},
    };
    for (const auto& r : readings)
        EXPECT_EQ(OCR_Code::HasForeignLetters(QString::fromLatin1(r.text), number), r.again) << r.text;
    // With an empty set no letter is foreign, so the "AA52" that a number would send back is
    // accepted here.
    EXPECT_FALSE(OCR_Code::HasForeignLetters(QStringLiteral("AA52"), QString()));
}

// Both questions are put about the value as read, before any correction. They are independent:
// "P00087052" under "AA9999999" is decided at index 1, a letter place, yet does not fit, because a
// 0 still stands there.
TEST(ValidateZoneFieldRules, WhatAFieldDecidesAndWhatFitsItsMask)
{
    // Whether the field says which of a character and its look-alike it holds (O or 0, I or
    // 1), at the place given, and whether a value fits the field's validation mask.
    const struct
    {
        const char* name;
        Kind kind;
        const char* format;
        const char* mask;
        const char* value;
        // Index of the character in question, counted from 0.
        int at;
        // True only if the field's rules would turn the character into the one kind allowed at
        // that place. A length that differs from the mask's gives false, since the places no
        // longer line up: "O30033" has six characters for the seven of "A999999".
        bool decides;
        // True as well where there is nothing to fit: an empty value, no mask, or a mask on a
        // format that does not use it.
        bool fits;
    } cases[] = {
        {"a number takes the digit", Numeric, "999", "", "1O5", 1, true, true},
        {"a date in digits takes the digit", Date, "DD/MM/YYYY", "", "O5/02/1973", 0, true, true},
        {"a date with month names does not", Date, "DD-MMM-YYYY", "", "O5-Feb-1973", 0, false, true},
        {"letters only take the letter", Text, "A-Z", "", "0LNEY", 0, true, true},
        {"letters and digits do not decide", Text, "A-Z,0-9", "", "PLO5365722", 2, false, true},
        {"a format left alone does not decide", Text, "", "", "PLO5365722", 2, false, true},
        {"a mask's letter place decides; a digit left there does not fit", Text, "All", "AA9999999",
         "P00087052", 1, true, false},
        {"a mask's digit place decides", Text, "All", "AA9999999", "PO0087052", 2, true, true},
        {"a mask's other place does not", Text, "All", "AA-999", "PO-123", 2, false, true},
        {"a value longer than its mask does not", Text, "All", "AA9999999", "POQ0087052", 1, false, false},
        {"a sign where the mask wants a letter does not fit", Text, "All", "A999999", "$079024", 0, true,
         false},
        {"a value short of its mask neither decides nor fits", Text, "All", "A999999", "O30033", 0, false,
         false},
        {"an empty value fits", Text, "All", "A999999", "", 0, false, true},
        {"a mask on another format is not used", Text, "A-Z,0-9", "A999999", "0079024", 0, false, true},
        {"a dollar sign where letters and digits are kept is its S", Text, "A-Z,0-9", "", "$Q4 5SB", 0, true,
         true},
        {"a dollar sign in a format left alone is not decided", Text, "All", "", "$079024", 0, false, true},
        // Only where the field's rules turn the character into the kind it keeps: else the
        // rules drop it and the value is short of it.
        {"an 8 in letters only is dropped, not decided", Text, "A-Z", "", "8ERLIN", 0, false, true},
        {"a dollar sign in a number is dropped, not decided", Numeric, "999", "", "1$0", 1, false, true},
        {"a sign in a mask's letter place is not decided", Text, "All", "A999999", "#079024", 0, false,
         false},
    };
    for (const auto& c : cases) {
        // The rows share one test, so the trace is what names the row in a failure message.
        SCOPED_TRACE(c.name);
        ZDX_Field_Class field;
        field.setFormat(QString::fromUtf8(c.format));
        field.setIsNumeric(c.kind == Numeric);
        field.setIsDate(c.kind == Date);
        field.setInputValidationMask(QString::fromUtf8(c.mask));
        EXPECT_EQ(FieldDecidesLookAlike(field, QString::fromUtf8(c.value), c.at), c.decides);
        EXPECT_EQ(FitsValidationMask(field, QString::fromUtf8(c.value)), c.fits);
    }
}

// ---- Dates read by the field's own mask, whatever the workstation's order ---------------

// A day or month the engine read without its leading zero is still read in the mask's order
// of day, month and year, two-digit years and dashes included; a value the mask cannot
// settle is left as read, so that the field's date check flags it. The table runs in the
// normal suite and again as "dates_under_day_first_workstation" and
// "dates_under_month_first_workstation" (CTest entries with the system locale German and US
// English), whose order WorkstationOrderIsTheOneAsked checks.
namespace {

// Carries no kind or length: the test makes each field a date with a maximum length of 50.
struct MaskDateCase
{
    // Used unchanged as the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* format;
    const char* value;
    // For a value the mask cannot settle, this is what is left after the clean-up, which need not
    // equal the reading: "2.5.1941" loses its points and becomes "251941".
    const char* expected;
    bool settled; // the result passes the field's date check
};

// A two-digit year is widened by its value: 41 becomes 1941 and 24 becomes 2024, so the rows hold
// the change of century somewhere between the two without fixing the year. "13/5/1941" in a
// month-first mask must not be turned round into 13 May, although it would be a date in the other
// order. Points do no harm when each part has its full digits, as "05.02.1973" in the table above
// shows; here the missing zeros leave too few digits for the mask.
const MaskDateCase kMaskDateCases[] = {
    {"MonthFirstWithoutLeadingZero", "MM/DD/YYYY", "2/05/1941", "02/05/1941", true},
    {"DayFirstWithoutLeadingZero", "DD/MM/YYYY", "2/05/1941", "02/05/1941", true},
    {"MonthFirstBothShort", "MM/DD/YYYY", "2/5/1941", "02/05/1941", true},
    {"DayFirstBeyondTwelve", "DD/MM/YYYY", "25/2/1941", "25/02/1941", true},
    {"MonthFirstBeyondTwelve", "MM/DD/YYYY", "2/25/1941", "02/25/1941", true},
    {"MonthFirstTwoDigitYearMask", "MM/DD/YY", "2/5/41", "02/05/41", true},
    {"DayFirstTwoDigitYearRead", "DD/MM/YYYY", "2/5/41", "02/05/1941", true},
    {"TwoDigitYearInThisCentury", "MM/DD/YYYY", "2/5/24", "02/05/2024", true},
    {"DashesInADashMask", "MM-DD-YYYY", "2-5-1941", "02-05-1941", true},
    {"DashesInASlashMask", "DD/MM/YYYY", "2-5-1941", "02/05/1941", true},
    {"YearFirstWithDashes", "YYYY-MM-DD", "1941-2-5", "1941-02-05", true},
    // Not settled by the mask: never guessed in the workstation's order. Points go with the
    // clean-up, and digits without separators or leading zeros fit no mask.
    {"PointsWithoutLeadingZeros", "MM/DD/YYYY", "2.5.1941", "251941", false},
    {"MonthThirteenInAMonthFirstMask", "MM/DD/YYYY", "13/5/1941", "13/5/1941", false},
    {"NoSuchDayInADayFirstMask", "DD/MM/YYYY", "31/2/1941", "31/2/1941", false},
    {"TwoPartsOnly", "MM/DD/YYYY", "2/1941", "2/1941", false},
    {"DigitsWithoutSeparatorsThatFitNoMask", "MM/DD/YYYY", "251941", "251941", false},
};

// The instantiated tests run as "Cases/DatesByTheMaskOrder", the plain test at the end as
// "DatesByTheMaskOrder"; a test filter has to match both for the locale check to run with the
// rows.
class DatesByTheMaskOrder : public ::testing::TestWithParam<MaskDateCase>
{
};

} // namespace

TEST_P(DatesByTheMaskOrder, AreReadInTheMasksOrderOrLeftForTheCheckToFlag)
{
    const MaskDateCase& c = GetParam();
    ZDX_Field_Class field;
    field.setFormat(QString::fromUtf8(c.format));
    field.setIsDate(true);
    field.setMaxLength(50);
    // Kept in a variable because the same result goes to the comparison and to the date check.
    const QString result = ValidateZone(field, QString::fromUtf8(c.value));
    EXPECT_EQ(result, QString::fromUtf8(c.expected));
    // Checked in both directions: a settled value must pass, and an unsettled one must be refused,
    // or a misread date would go through unnoticed. The message names what the check did, hence
    // "refuses" in a row that should have passed.
    EXPECT_EQ(Common_Functions::IsDateInFormat(result, field.Format()), c.settled)
        << "the field's date check " << (c.settled ? "refuses" : "passes") << " " << result.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, DatesByTheMaskOrder, ::testing::ValuesIn(kMaskDateCases),
                         [](const ::testing::TestParamInfo<MaskDateCase>& info) {
                             // No characters are replaced here, unlike in the first table, so a
                             // blank or a hyphen in a row's name would not be accepted.
                             return std::string(info.param.name);
                         });

TEST(DatesByTheMaskOrder, WorkstationOrderIsTheOneAsked)
{
    // "1" asks for a day-first system, another non-empty value for a month-first one; unset or
    // empty skips the test.
    const QByteArray asked = qgetenv("VELMORA_WORKSTATION_DAY_FIRST");
    if (asked.isEmpty()) GTEST_SKIP() << "the normal run takes the workstation's order as it is";
    // Compares where the first d and the first capital M stand in the short date format. In
    // "dd.MM.yy" they are at 0 and 3, day first; in "M/d/yy" at 2 and 0, month first. Without this
    // check a locale missing on the machine would let the date rows pass in the wrong order
    // unnoticed.
    const QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    EXPECT_EQ(f.indexOf(u'd') < f.indexOf(u'M'), asked == "1") << f.toStdString();
}
