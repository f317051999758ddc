/*
 * Fixes the results of the helpers for text, numbers, collections and zone rectangles. Most tests
 * run a local table through one function; the checks in these loops are EXPECTs with a
 * SCOPED_TRACE, so one wrong row is named and the rows after it still run. Tests on
 * CommonTextLogged also look at the error log, because a rejected pattern is reported there and
 * not thrown. The collection tests start from threeItems() and change only their own copy.
 */
#include "foundation/Common_Functions_Text.h"

#include "support/DefaultLocale.h"
#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Common_Functions;

// ---- Text tests --------------------------------------------------------------

TEST(CommonTextTests, StartsWithAndEndsWith)
{
    struct Case
    {
        QString text, affix;
        CompareMode mode;
        bool starts, ends;
    };
    // Each row serves both functions, so starts and ends belong to the same affix: "ABC" with "bc"
    // in TextCompare does not start with it but ends with it.
    const Case cases[] = {
        {"abc", "", BinaryCompare, true, true},     // empty affix always matches
        {"", "", BinaryCompare, true, true},        //
        {"", "a", BinaryCompare, false, false},     //
        {"ab", "abc", BinaryCompare, false, false}, // affix longer than text
        {"ABC", "ab", TextCompare, true, false},    //
        {"ABC", "ab", BinaryCompare, false, false}, //
        {"ABC", "bc", TextCompare, false, true},    //
        {"ABC", "bc", BinaryCompare, false, false}, //
        {"abc", "abc", BinaryCompare, true, true},  //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + " / " + c.affix));
        EXPECT_EQ(StartsWith(c.text, c.affix, c.mode), c.starts);
        EXPECT_EQ(EndsWith(c.text, c.affix, c.mode), c.ends);
    }
}

TEST(CommonTextTests, StringsMatchFollowsTheMode)
{
    EXPECT_TRUE(StringsMatch("Job", "JOB", TextCompare));
    EXPECT_FALSE(StringsMatch("Job", "JOB", BinaryCompare));
    EXPECT_TRUE(StringsMatch("", "", BinaryCompare));
    // Ignoring case does not mean ignoring blanks: the trailing blank still makes the texts
    // differ.
    EXPECT_FALSE(StringsMatch("a", "a ", TextCompare));
}

// GoogleTest takes the suite name from the class, so this empty class gives the tests their own
// name while errorLines() comes from the base.
class CommonTextLogged : public ErrorLogCapture
{
};

TEST_F(CommonTextLogged, StringContainsMatchesAnywhereAndLogsARejectedPattern)
{
    // The pattern may match anywhere in the text unless it carries its own anchor, as "^inv" does.
    EXPECT_TRUE(StringContains("Invoice 1234", "\\d{4}", false));
    EXPECT_FALSE(StringContains("Invoice 123", "\\d{4}", false));
    EXPECT_TRUE(StringContains("INVOICE", "^inv", true));
    EXPECT_FALSE(StringContains("INVOICE", "^inv", false));
    // Checked before the rejected pattern is tried: a pattern that merely finds nothing logs
    // nothing, and the single line counted below belongs to the bad pattern alone.
    EXPECT_TRUE(errorLines().isEmpty());

    // The group is never closed, so this is no valid expression. It is not taken literally either,
    // or the equal text would match.
    EXPECT_FALSE(StringContains("a(b", "a(b", false));
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines()[0].startsWith("Common_Functions.StringContains: "));
}

TEST_F(CommonTextLogged, ReplaceRegExReplacesEveryMatchAndKeepsTextOnARejectedPattern)
{
    EXPECT_EQ(ReplaceRegEx("a1b22c333", "\\d+", "#", false), "a#b#c#");
    // $1 and $2 stand for the captured groups, so "x1" is turned round to "1x".
    EXPECT_EQ(ReplaceRegEx("x1 y2", "([a-z])(\\d)", "$2$1", false), "1x 2y");
    EXPECT_EQ(ReplaceRegEx("aAa", "a", "-", true), "---");
    EXPECT_EQ(ReplaceRegEx("aAa", "a", "-", false), "-A-");
    EXPECT_TRUE(errorLines().isEmpty());

    // An unclosed "[" is rejected and not searched for literally: the text comes back whole,
    // although it contains that character.
    EXPECT_EQ(ReplaceRegEx("keep [me]", "[", "x", false), "keep [me]");
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines()[0].startsWith("Common_Functions.ReplaceRegEx: "));
}

TEST(CommonTextWildcard, MatchesWholeTextOnly)
{
    struct Case
    {
        QString text, wildcard;
        bool ignoreCase, match;
    };
    // "*" stands for any run of characters, "?" for exactly one, and "|" separates alternatives.
    // The alternatives have to be grouped before they are anchored: an expression like ^a|b$ would
    // accept "ab". The "abc\n" row needs an anchor at the very end of the text, since a plain $
    // also matches before a final line break.
    const Case cases[] = {
        {"report.TIF", "*.tif", true, true},
        {"report.TIF", "*.tif", false, false},
        {"A.TIF", "*.tif|*.pdf", true, true},
        {"x.pdf", "*.tif|*.pdf", false, true},
        {"x.doc", "*.tif|*.pdf", false, false},
        {"abc", "x*|a?c", false, true}, // either alternative
        {"abc", "a?c|x*", false, true},
        {"ab", "a|b", false, false},  // each alternative must match the whole text
        {"abc", "a.c", false, false}, // a point stands for itself
        {"a.c", "a.c", false, true},
        {"doc1.pdf", "doc?.pdf", false, true},
        {"doc12.pdf", "doc?.pdf", false, false},
        {"doc.pdf", "doc?.pdf", false, false},
        {"", "*", false, true},
        {"", "", false, true},
        {"a", "", false, false},
        {"abc\n", "abc", false, false}, // a trailing line break is not the end
        {"line1\nline2", "*", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + " ~ " + c.wildcard));
        EXPECT_EQ(TextMatchesWildcard(c.text, c.wildcard, c.ignoreCase), c.match);
    }
}

// Characters that mean something in a regular expression match only themselves in
// a wildcard: a name holding "(", "+", "$", "[" ... is matched literally.
TEST(CommonTextWildcard, RegExpCharactersStandForThemselves)
{
    struct Case
    {
        QString text, wildcard;
        bool match;
    };
    // The refused rows show what would go wrong without escaping: "aab.tif" fits a+b.tif as an
    // expression, "a" fits [abc], and "ff" fits f{2}. In the C++ text "a\\b" there is one
    // backslash.
    const Case cases[] = {
        {"scan(1).tif", "scan(1).*", true},
        {"a+b.tif", "a+b.tif", true},
        {"aab.tif", "a+b.tif", false},
        {"$x^", "$x^", true},
        {"[abc]", "[abc]", true},
        {"a", "[abc]", false},
        {"f{2}", "f{2}", true},
        {"ff", "f{2}", false},
        {"a\\b", "a\\b", true},
        {"ab", "a\\b", false},
        {"(x)", "(*)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + " ~ " + c.wildcard));
        EXPECT_EQ(TextMatchesWildcard(c.text, c.wildcard, false), c.match);
    }
}

TEST(CommonTextWildcard, FileNameMatchUsesTheLastComponentOnly)
{
    // The folder name also holds a point, and "\" has to count as a separator, so that only
    // "report.TIF" is compared.
    EXPECT_TRUE(FileNameMatchesWildcard(R"(C:\in.box\report.TIF)", "*.tif", true));
    EXPECT_TRUE(FileNameMatchesWildcard("/home/u/in.box/report.tif", "report.*", false));
    // The folder "data.tif" would fit the wildcard, but the last component is "x.pdf".
    EXPECT_FALSE(FileNameMatchesWildcard("/data.tif/x.pdf", "*.tif", false));
    EXPECT_FALSE(FileNameMatchesWildcard("/scans/a.tif", "scans*", false));
}

// A file name may hold a line break: in a name "?" and "*" stand for it as for any character,
// where in a text they stop at it.
TEST(CommonTextWildcard, InAFileNameALineBreakIsACharacterLikeAnyOther)
{
    EXPECT_TRUE(FileNameMatchesWildcard("/in/first\nsecond.tif", "*.tif", true));
    // CR LF is two characters, both covered by "*", and the rule holds for each alternative, not
    // just the first.
    EXPECT_TRUE(FileNameMatchesWildcard(QStringLiteral("/in/first\r\nsecond.TIF"), "*.tif|*.pdf", true));
    EXPECT_TRUE(FileNameMatchesWildcard(QStringLiteral("/in/a\nb.pdf"), "a?b.pdf", false));
    // "?" takes exactly one character, and here two line breaks stand between a and b.
    EXPECT_FALSE(FileNameMatchesWildcard(QStringLiteral("/in/a\n\nb.pdf"), "a?b.pdf", false));
    // The counterpart for plain text. A change that lets "*" cross line breaks in both functions
    // would break this line.
    EXPECT_FALSE(TextMatchesWildcard("line1\nline2", "*", false));
}

TEST(CommonTextNumbers, PlainWholeAndUnsignedNumbers)
{
    struct Case
    {
        QString text;
        bool plain, whole, unsignedWhole;
    };
    // In each row unsignedWhole implies whole, and whole implies plain. The way a number is
    // written decides, not its value: "2.0" is not whole because of its point. "+3" still passes
    // as unsigned, since only the minus sign is refused, and blanks around the number are allowed.
    const Case cases[] = {
        {"12", true, true, true},     {"-3", true, true, false},    {"+3", true, true, true},
        {" 12 ", true, true, true},   {"0", true, true, true},      {"12.0", true, false, false},
        {"2.0", true, false, false},  {".5", true, false, false},   {"-1.5", true, false, false},
        {"1E5", false, false, false}, // exponents are refused
        {"1e3", false, false, false}, {"2d3", false, false, false}, {"", false, false, false},
        {"-", false, false, false},   {"abc", false, false, false}, {"12abc", false, false, false},
        {"inf", false, false, false}, {"nan", false, false, false}, {"0x10", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable("[" + c.text + "]"));
        EXPECT_EQ(IsPlainNumber(c.text), c.plain);
        EXPECT_EQ(IsWholeNumber(c.text), c.whole);
        EXPECT_EQ(IsUnsignedWholeNumber(c.text), c.unsignedWhole);
    }
}

TEST(CommonTextNumbers, TypedNumbersFollowTheLocaleStoredNumbersNever)
{
    // A named local, so it lives until the end of the test. Under German rules the comma is the
    // decimal mark and the point groups digits, so "1.234,5" reads as 1234.5.
    DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    double v = 0;
    // What the operator types reads the German way (and the C way when that fails).
    ASSERT_TRUE(ToLocaleNumber(QStringLiteral("8,268"), &v));
    EXPECT_DOUBLE_EQ(v, 8.268);
    ASSERT_TRUE(ToLocaleNumber(QStringLiteral("1.234,5"), &v));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    // What a settings file holds reads the C way, without digit groups, and no exponent.
    const struct
    {
        const char* text;
        bool number;
        // Compared only where number is true; the 0 in the refused rows has no meaning.
        double value;
    } stored[] = {{"8.268", true, 8.268}, {" -0.5 ", true, -0.5}, {"+3", true, 3},   {"8,268", false, 0},
                  {"1.234,5", false, 0},  {"1,000", false, 0},    {"1E5", false, 0}, {"2d3", false, 0},
                  {"inf", false, 0},      {"", false, 0},         {"12", true, 12}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.text);
        // No row expects -99, so a function that returns true without setting the value is
        // noticed.
        double value = -99;
        EXPECT_EQ(StoredNumberValue(QString::fromLatin1(c.text), &value), c.number);
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
    int32_t n = 0;
    EXPECT_TRUE(StoredWholeNumberValue(QStringLiteral("-1234567"), &n));
    EXPECT_EQ(n, -1234567);
    EXPECT_FALSE(StoredWholeNumberValue(QStringLiteral("1.234"), &n)) << "a decimal point";
    EXPECT_FALSE(StoredWholeNumberValue(QStringLiteral("1,234"), &n)) << "a digit group";
    // The largest 32-bit value is 2147483647; a greater number is refused and not wrapped or cut.
    EXPECT_FALSE(StoredWholeNumberValue(QStringLiteral("3000000000"), &n)) << "beyond 32 bits";
}

TEST(CommonTextNumbers, IsOddIsFalseForNegativeOddNumbers)
{
    EXPECT_TRUE(IsOdd(3));
    EXPECT_FALSE(IsOdd(2));
    EXPECT_FALSE(IsOdd(0));
    // In C++ -3 % 2 is -1. The expected false fits a remainder compared with 1; comparing it with
    // "not 0" instead would change this result.
    EXPECT_FALSE(IsOdd(-3));
    // The smallest value, -2147483648, is even, while the largest, 2147483647, is odd.
    EXPECT_FALSE(IsOdd(std::numeric_limits<int32_t>::min()));
    EXPECT_TRUE(IsOdd(std::numeric_limits<int32_t>::max()));
}

TEST(CommonTextNumbers, TextToBooleanLooksAtTheFirstCharacter)
{
    struct Case
    {
        QString text;
        bool value;
    };
    // "10" is true for its leading 1. " y" is false because the blank is the first character and
    // is not trimmed, and "-1" is false because of its sign.
    const Case cases[] = {
        {"yes", true}, {"Y", true},  {"true", true}, {"T", true},   {"1", true},   {"10", true},
        {"no", false}, {"0", false}, {"F", false},   {" y", false}, {"-1", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable("[" + c.text + "]"));
        // The second argument makes no difference in any row, not even for the empty text, so it
        // does not act as a default here.
        EXPECT_EQ(TextToBoolean(c.text, true), c.value);
        EXPECT_EQ(TextToBoolean(c.text, false), c.value);
    }
}

TEST(CommonTextNumbers, IsValidNumberListTurnsTheParserErrorIntoFalse)
{
    EXPECT_TRUE(IsValidNumberList("1,3-5"));
    EXPECT_TRUE(IsValidNumberList(" 2 - 4 "));
    // A refused list must come back as false; an exception that got out of the function would fail
    // the test.
    EXPECT_FALSE(IsValidNumberList(""));
    EXPECT_FALSE(IsValidNumberList("a"));
    EXPECT_FALSE(IsValidNumberList("1,3-"));
}

TEST(CommonTextNumbers, FitsDelimitedNumberMask)
{
    struct Case
    {
        QString text, mask, delimiter;
        bool ignoreSign, fits;
    };
    // Text and mask are split at the delimiter, and each text part must be digits no longer than
    // the mask part in the same place: "12-345" fails because 345 has three digits against "99".
    // Fewer parts than the mask are allowed. When the sign is not ignored, "-12-3" splits into "",
    // "12" and "3", one part too many.
    const Case cases[] = {
        {"12", "999-99", "-", false, true},
        {"12-3", "999-99", "-", false, true},
        {"-5", "999-99", "-", false, true}, // empty parts pass
        {"", "999-99", "-", false, true},
        {"1234", "999-99", "-", false, false}, // longer than the mask part
        {"12-345", "999-99", "-", false, false},
        {"1-2-3", "999-99", "-", false, false}, // more parts than the mask
        {"1a-2", "999-99", "-", false, false},
        {"1.5", "999", "-", false, false},
        {"ab-cd", "XYZ-XY", "-", false, false},
        {"123-45", "abc-de", "-", false, true}, // only the lengths of the mask parts count
        {"-12-3", "999-99", "-", true, true},   // the sign is set aside
        {"-12-3", "999-99", "-", false, false},
        {"+12", "+99", "-", true, true},
        {"12/3", "99/9", "/", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + " in " + c.mask));
        EXPECT_EQ(FitsDelimitedNumberMask(c.text, c.mask, c.delimiter, c.ignoreSign), c.fits);
    }
}

TEST(CommonTextNumbers, CompareVersions)
{
    struct Case
    {
        QString a, b;
        int32_t result;
    };
    // Parts are compared as numbers from left to right, so 7.0.10 is above 7.0.5, where a text
    // comparison would say the opposite. Missing parts count as 0, which makes 7.0 equal to 7.0.0,
    // and so does a part that is no number, as in "7.x".
    const Case cases[] = {
        {"7.0", "7.0.0", 0},     {"7.0.10", "7.0.5", 1}, {"7.0.5", "7.0.10", -1}, {"7.x", "7.0", 0},
        {"7.0.5", "7.0.5.0", 0}, {"6.9", "7", -1},       {"10.0", "9.9", 1},      {"", "", 0},
        {"", "0.1", -1},         {" 7 . 1 ", "7.1", 0},  {"7.0.0.1", "7", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.a + " vs " + c.b));
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result);
    }
}

// ---- Text transforms -----------------------------------------------------------

TEST(CommonTextTransforms, ReplacePrefixAndSuffix)
{
    // The comparison ignores case, but the replacement is inserted exactly as given.
    EXPECT_EQ(ReplacePrefix("JOB_Invoices", "job_", "ZDX_", TextCompare), "ZDX_Invoices");
    EXPECT_EQ(ReplacePrefix("JOB_Invoices", "job_", "ZDX_", BinaryCompare), "JOB_Invoices");
    EXPECT_EQ(ReplacePrefix("abc", "", "x", BinaryCompare), "abc"); // empty prefix: unchanged
    EXPECT_EQ(ReplacePrefix("ab", "abc", "x", BinaryCompare), "ab");
    EXPECT_EQ(ReplaceSuffix("scan.TIF", ".tif", ".pdf", TextCompare), "scan.pdf");
    EXPECT_EQ(ReplaceSuffix("scan.TIF", ".tif", ".pdf", BinaryCompare), "scan.TIF");
    EXPECT_EQ(ReplaceSuffix("abc", "", "x", BinaryCompare), "abc");
    // The suffix may be the whole text, which leaves an empty result.
    EXPECT_EQ(ReplaceSuffix("abc", "abc", "", BinaryCompare), "");
}

TEST(CommonTextTransforms, ReplaceInRange)
{
    struct Case
    {
        QString text, find, replacement;
        int32_t start, length, count;
        CompareMode mode;
        QString result;
    };
    // start counts from 1, and a length or count of -1 sets no limit. With start 3 and length 2
    // the window of "aXaXaX" is its third and fourth character, so only the second X changes and
    // the text outside is kept. The "[aX]" row shows two rules: a match that starts inside the
    // window but ends beyond it is left alone, and the replacement is not searched again.
    const Case cases[] = {
        {"aXaXaX", "X", "-", 1, -1, -1, BinaryCompare, "a-a-a-"},
        {"aXaXaX", "X", "-", 1, -1, 1, BinaryCompare, "a-aXaX"},  // count
        {"aXaXaX", "X", "-", 3, 2, -1, BinaryCompare, "aXa-aX"},  // window 3..4 only
        {"aXaXaX", "X", "-", 3, 99, -1, BinaryCompare, "aXa-a-"}, // window past the end
        {"aXaXaX", "X", "-", 3, -5, -1, BinaryCompare, "aXa-a-"}, // negative length: to the end
        {"aXaXaX", "x", "-", 1, -1, -1, BinaryCompare, "aXaXaX"},
        {"aXaXaX", "x", "-", 1, -1, -1, TextCompare, "a-a-a-"},
        {"aXaXaX", "X", "-", 1, -1, 0, BinaryCompare, "aXaXaX"},       // count 0
        {"aXaXaX", "X", "-", 7, -1, -1, BinaryCompare, "aXaXaX"},      // start beyond the end
        {"aXaXaX", "X", "-", 1, 0, -1, BinaryCompare, "aXaXaX"},       // empty window
        {"aXaXaX", "aX", "[aX]", 1, 3, -1, BinaryCompare, "[aX]aXaX"}, // only whole matches inside
        {"", "X", "-", 1, -1, -1, BinaryCompare, ""},
        {"aaaa", "aa", "b", 1, -1, -1, BinaryCompare, "bb"}, // non-overlapping from the window start
        {"aaa", "aa", "b", 2, -1, -1, BinaryCompare, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2 at %3+%4 x%5")
                                    .arg(c.text, c.find)
                                    .arg(c.start)
                                    .arg(c.length)
                                    .arg(c.count)));
        EXPECT_EQ(ReplaceInRange(c.text, c.find, c.replacement, c.start, c.length, c.count, c.mode),
                  c.result);
    }
}

TEST(CommonTextTransforms, ReplaceAtPositionReplacesOneCharacterThere)
{
    // Positions count from 1, so the two hyphens stand at 2 and 4.
    EXPECT_EQ(ReplaceAtPosition("a-b-c", "-", "+", 4, BinaryCompare), "a-b+c");
    // Position 3 holds "b". The function does not search on to the next hyphen, so the text is
    // unchanged.
    EXPECT_EQ(ReplaceAtPosition("a-b-c", "-", "+", 3, BinaryCompare), "a-b-c");
    EXPECT_EQ(ReplaceAtPosition("aBc", "b", "X", 2, TextCompare), "aXc");
    EXPECT_EQ(ReplaceAtPosition("abc", "bc", "X", 2, BinaryCompare), "abc"); // only a one-character find
}

TEST(CommonTextTransforms, RemoveQuotes)
{
    struct Case
    {
        QString text, result;
    };
    // Quotes are removed only as a pair around the whole text, and then a doubled quote inside
    // becomes one: four quotes lose the outer two, and the remaining two give one. A single quote
    // character has no partner and stays. Blanks outside the quotes keep them from being the first
    // and last character.
    const Case cases[] = {
        {R"("a""b")", R"(a"b)"},  {R"(")", R"(")"},       {R"("")", ""},
        {"abc", "abc"},           {R"("abc)", R"("abc)"}, {R"(abc")", R"(abc")"},
        {R"("""")", R"(")"},      {"'a'", "'a'"},         {"", ""},
        {R"( "a" )", R"( "a" )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(RemoveQuotes(c.text), c.result);
    }
}

TEST(CommonTextTransforms, RemoveBracketedText)
{
    // Only the last bracketed stretch is cut, and the blank before it stays.
    EXPECT_EQ(RemoveBracketedText("Smith (2) (3)"), "Smith (2) ");
    // The last "(" and ")" give the stretch "(x)", which is then removed wherever it occurs in the
    // text, so the first one goes too.
    EXPECT_EQ(RemoveBracketedText("a (x) b (x)"), "a  b "); // every occurrence of the stretch
    // The last ")" stands before the last "(", and the stretch ")b(" between them is cut all the
    // same.
    EXPECT_EQ(RemoveBracketedText("a)b(c"), "ac");          // the two ends in either order
    EXPECT_EQ(RemoveBracketedText("(a (b) c)"), "(a ");     // last "(" to last ")"
    EXPECT_EQ(RemoveBracketedText("no brackets"), "no brackets");
    EXPECT_EQ(RemoveBracketedText("open ( only"), "open ( only");
    EXPECT_EQ(RemoveBracketedText("close ) only"), "close ) only");
}

TEST(CommonTextTransforms, TrimNullTerminated)
{
    // The zero character is added as a QChar because a C string literal passed to QString would
    // end at it.
    const QString withNul = QString("ab") + QChar(u'\0') + "cd";
    const QString paddedNul = QString("  ab ") + QChar(u'\0') + "x";
    // With true, a text that is exactly one blank is kept; with false it is trimmed away like any
    // other.
    EXPECT_EQ(TrimNullTerminated(" ", true), " ");
    EXPECT_EQ(TrimNullTerminated(" ", false), "");
    EXPECT_EQ(TrimNullTerminated(withNul, false), "ab");
    // The text is cut at the zero character before it is trimmed; in the other order the blank
    // after "ab" would remain.
    EXPECT_EQ(TrimNullTerminated(paddedNul, true), "ab");
    EXPECT_EQ(TrimNullTerminated(QString(QChar(u'\0')), true), "");
    EXPECT_EQ(TrimNullTerminated("  ", true), "");              // two blanks are not a single blank
    EXPECT_EQ(TrimNullTerminated("\t a \t", false), "\t a \t"); // blanks only
}

TEST(CommonTextTransforms, TruncateAtInvalidChar)
{
    struct Case
    {
        QString text, result;
    };
    // The blanks around the text are trimmed, and the result ends before the first character that
    // is not allowed. The second row passes whole and shows punctuation that is accepted, while a
    // double quote, a tab, "(" and an accented letter end the run. If the first character is
    // refused, nothing is left.
    const Case cases[] = {
        {R"(  C:\dir\file-1.tif  )", R"(C:\dir\file-1.tif)"},
        {"/a/b:c!d#e$f~g h,i@j_k%l-m.n", "/a/b:c!d#e$f~g h,i@j_k%l-m.n"},
        {R"(abc"def)", "abc"},
        {"abc é", "abc"}, // the run ends at the accented letter; its blank is trimmed
        {"abc\tdef", "abc"},
        {"name(1)", "name"},
        {"", ""},
        {"\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(TruncateAtInvalidChar(c.text), c.result);
    }
}

TEST(CommonTextTransforms, SentenceAndTitleCase)
{
    // Everything after the first letter is lowered, including the capitals of later words.
    EXPECT_EQ(SentenceCase("hELLO wORLD"), "Hello world");
    EXPECT_EQ(SentenceCase("a"), "A");
    EXPECT_EQ(SentenceCase(""), "");

    struct Case
    {
        QString text, result;
    };
    // A letter is raised at the start, after a blank and after a point, but not after an
    // apostrophe: "o'BRIEN" becomes "O'brien". All other letters are lowered.
    const Case cases[] = {
        {"JOHN o'BRIEN", "John O'brien"},
        {"j.r.r. smith", "J.R.R. Smith"},
        {"a  b", "A  B"}, // runs of blanks survive
        {" lead", " Lead"},
        {"x..y", "X..Y"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(TitleCase(c.text), c.result);
    }
}

TEST(CommonTextTransforms, RemoveTrailingDecimalPoint)
{
    struct Case
    {
        QString text, result;
    };
    // The first point or comma decides, and it is removed only when it is also the last character.
    // In "1.2," the first one is the point, so the final comma stays. Blanks around the number are
    // trimmed even if there is nothing to remove.
    const Case cases[] = {
        {"12.", "12"}, {"12,", "12"},    {"1.2.", "1.2."}, // its first point is not the last character
        {"12", "12"},  {"1,2,", "1,2,"}, {"1.2,", "1.2,"}, {" 12 ", "12"}, {".", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(RemoveTrailingDecimalPoint(c.text), c.result);
    }
}

TEST(CommonTextTransforms, NullToDefault)
{
    EXPECT_EQ(NullToDefault(QVariant(), "n/a"), "n/a");
    EXPECT_EQ(NullToDefault(QVariant(QMetaType::fromType<QString>()), "n/a"), "n/a"); // a database NULL
    // An empty string is a value and not a null, so it is kept and the default is not used.
    EXPECT_EQ(NullToDefault(QVariant(QString("")), "n/a"), "");
    EXPECT_EQ(NullToDefault(QVariant(42), "n/a"), "42");
    // The text is "True" with a capital, where QVariant's own conversion gives "true".
    EXPECT_EQ(NullToDefault(QVariant(true), "n/a"), "True");
    EXPECT_EQ(NullToDefault(QVariant(QString("x")), "n/a"), "x");
}

TEST(CommonTextTransforms, FormatFileSizeWithTheCallersFormats)
{
    // The blank at the end of each format is what separates the number from the unit.
    const QString small = "#,##0 ";
    const QString large = "#,##0.0 ";
    struct Case
    {
        int32_t size, unit;
        QString result;
    };
    // Unit 0 chooses by size, 1 to 4 force bytes, KB, MB or GB, and other units give an empty
    // text. Each step needs more than the full amount: 1048576 is still 1,024 KB, and one byte
    // more turns to MB. 1025 / 1024 is about 1.001, which the small format shows as 1, while
    // 1572864 / 1048576 is 1.5 in the large one.
    const Case cases[] = {
        {1000, 0, "1,000 bytes"},
        {1024, 0, "1,024 bytes"}, // exactly 1,024 stays bytes
        {1025, 0, "1 KB"},
        {1048576, 0, "1,024 KB"},
        {1048577, 0, "1.0 MB"},
        {1572864, 0, "1.5 MB"},
        {1073741824, 0, "1,024.0 MB"},
        {1073741825, 0, "1.0 GB"},
        {-5, 0, "-5 bytes"},
        {2048, 1, "2,048 bytes"},
        {2048, 2, "2 KB"},
        {1572864, 3, "1.5 MB"},
        {0, 4, "0.0 GB"},
        {1000, 5, ""},
        {1000, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(FormatFileSize(c.size, c.unit, small, large), c.result);
    }
}

TEST(CommonTextTransforms, FindMatchingBracket)
{
    struct Case
    {
        QString text, open, close;
        int32_t start;
        CompareMode mode;
        bool honourQuotes;
        int32_t result;
    };
    // The result counts from 1, and -1 means not found. A start of 0 searches the whole text and
    // has to meet the opening bracket first; in the rows with a higher start the depth is already
    // 1, so "a)b)" from 1 ends at the first ")". In "))(x)" the depth falls to -2, rises to -1 at
    // "(" and never comes back to 0 by closing. With quotes honoured, the ")" between them in the
    // seventh row is skipped and the one at 5 is found.
    const Case cases[] = {
        {"f(a(b)c)d", "(", ")", 0, BinaryCompare, false, 8},
        {"f(a(b)c)d", "(", ")", 3, BinaryCompare, false, 8}, // already inside the first bracket
        {"f(a(b)c)d", "(", ")", 5, BinaryCompare, false, 6}, // inside the inner one
        {"f(a(b)c", "(", ")", 0, BinaryCompare, false, -1},
        {"a)b)", "(", ")", 1, BinaryCompare, false, 2},
        {"))(x)", "(", ")", 0, BinaryCompare, false, -1}, // a close at depth 0 drives the depth below 0
        {"(\")\")", "(", ")", 0, BinaryCompare, true, 5},
        {"(\")\")", "(", ")", 0, BinaryCompare, false, 3},
        {"xBaEe", "b", "e", 0, TextCompare, false, 4},
        {"xBaEe", "b", "e", 0, BinaryCompare, false, -1},
        {"", "(", ")", 0, BinaryCompare, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + QStringLiteral(" from %1").arg(c.start)));
        EXPECT_EQ(FindMatchingBracket(c.text, c.open, c.close, c.start, c.mode, c.honourQuotes), c.result);
    }
}

// ---- Minimum, maximum and exchange -------------------------------------------------

TEST(CommonTextMinMax, MinMaxAndSwap)
{
    EXPECT_EQ(MinLong(-2, 3), -2);
    EXPECT_EQ(MaxLong(-2, 3), 3);
    EXPECT_EQ(MinDouble(1.5, 1.25), 1.25);
    EXPECT_EQ(MaxDouble(1.5, 1.25), 1.5);
    const QDateTime early(QDate(2020, 1, 1), QTime(0, 0));
    const QDateTime late(QDate(2021, 1, 1), QTime(0, 0));
    // The later date is passed first here and the earlier one first below, so a function that
    // merely returned its first argument would fail.
    EXPECT_EQ(MinDate(late, early), early);
    EXPECT_EQ(MaxDate(early, late), late);

    int32_t a = 1, b = 2;
    SwapLongs(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    double x = 1.5, y = -1.5;
    SwapDoubles(x, y);
    EXPECT_EQ(x, -1.5);
    EXPECT_EQ(y, 1.5);
    QString s = "left", t = "right";
    SwapStrings(s, t);
    EXPECT_EQ(s, "right");
    EXPECT_EQ(t, "left");
}

// ---- Collections -----------------------------------------------------------------

namespace {
// Gives each caller its own collection. The second item has no key and can be reached by position
// only; the tests for removal rely on that order.
Collection threeItems()
{
    Collection c;
    c.Add(QString("first"), "One");
    c.Add(2);
    c.Add(QString("third"), "Three");
    return c;
}
} // namespace

TEST(CommonTextCollection, KeysAreFoundWithoutRegardToCase)
{
    const Collection c = threeItems();
    EXPECT_TRUE(CollectionHasKey(&c, "one"));
    EXPECT_TRUE(CollectionHasKey(&c, "THREE"));
    EXPECT_FALSE(CollectionHasKey(&c, "Two"));
    // An empty key finds nothing, even though the second item was added without a key.
    EXPECT_FALSE(CollectionHasKey(&c, ""));
    EXPECT_FALSE(CollectionHasKey(nullptr, "One"));
    EXPECT_EQ(c.Item("ONE").toString(), "first");
}

TEST(CommonTextCollection, PositionsCountFromOne)
{
    const Collection c = threeItems();
    EXPECT_FALSE(CollectionHasIndex(&c, 0));
    EXPECT_TRUE(CollectionHasIndex(&c, 1));
    EXPECT_TRUE(CollectionHasIndex(&c, 3));
    EXPECT_FALSE(CollectionHasIndex(&c, 4));
    EXPECT_FALSE(CollectionHasIndex(nullptr, 1));
    // An integer argument selects by position and a text selects by key. The item at position 2
    // happens to hold the value 2 as well.
    EXPECT_EQ(c.Item(2).toInt(), 2);
}

TEST(CommonTextCollection, RemoveReportsWhetherAnItemWentAway)
{
    Collection c = threeItems();
    // The helper answers false for an unknown key, where Collection's own Remove raises an error.
    EXPECT_FALSE(RemoveCollectionKey(&c, "missing"));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_TRUE(RemoveCollectionKey(&c, "ONE"));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_FALSE(CollectionHasKey(&c, "One"));
    EXPECT_EQ(c.Item(1).toInt(), 2); // later items move up

    // Only two items are left after the removal above, so position 3 is now out of range.
    EXPECT_FALSE(RemoveCollectionIndex(&c, 3));
    EXPECT_FALSE(RemoveCollectionIndex(&c, 0));
    // "third" has moved up from position 3 to 2. Its key goes with it, as the next line checks.
    EXPECT_TRUE(RemoveCollectionIndex(&c, 2));
    EXPECT_FALSE(CollectionHasKey(&c, "Three"));
    EXPECT_EQ(c.Count(), 1);
    EXPECT_FALSE(RemoveCollectionKey(nullptr, "x"));
    EXPECT_FALSE(RemoveCollectionIndex(nullptr, 1));
}

TEST(CommonTextCollection, ClearCollection)
{
    Collection c = threeItems();
    ClearCollection(&c);
    EXPECT_EQ(c.Count(), 0);
    ClearCollection(nullptr);       // an empty reference: nothing happens
    c.Add(QString("again"), "one"); // the keys of removed items are free again
    EXPECT_EQ(c.Count(), 1);
}

TEST(CommonTextCollection, CollectionRaisesForUnknownPositionsKeysAndDuplicateKeys)
{
    Collection c = threeItems();
    try {
        c.Add(QString("dup"), "ONE");
        // FAIL() leaves the test at once if nothing was raised. An error of another type is not
        // caught below and fails the test too.
        FAIL() << "duplicate key accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), Collection::ErrKeyAlreadyUsed);
    }
    // The refused Add must leave the collection as it was, without a fourth item.
    EXPECT_EQ(c.Count(), 3);
    try {
        c.Item(4);
        FAIL() << "position 4 accepted";
    } catch (const AppError& e) {
        // An unknown position and an unknown key raise different error numbers, so a caller can
        // tell them apart.
        EXPECT_EQ(e.number(), Collection::ErrSubscriptOutOfRange);
    }
    try {
        c.Remove("missing");
        FAIL() << "missing key accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), Err::InvalidProcedureCall);
    }
}

// ---- Zone rectangle ------------------------------------------------------------

TEST(CommonTextZoneRect, SidesGoInAndOutInLeftTopRightBottomOrder)
{
    // Four different values, so that two exchanged sides cannot go unnoticed here or when they are
    // read back.
    const ZoneRect r = MakeZoneRect(10, 20, 30, 40);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Right, 30);
    EXPECT_EQ(r.Bottom, 40);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    EXPECT_TRUE(GetZoneRectSides(r, left, top, right, bottom));
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(right, 30);
    EXPECT_EQ(bottom, 40);
}

TEST(CommonTextZoneRect, WidthAndHeightStayPositiveForSwappedSides)
{
    // The width is the distance between the sides in either order: 100 - 300 is -200 and counts as
    // 200.
    EXPECT_EQ(GetZoneWidth(MakeZoneRect(300, 0, 100, 0)), 200);
    EXPECT_EQ(GetZoneWidth(MakeZoneRect(100, 0, 300, 0)), 200);
    EXPECT_EQ(GetZoneHeight(MakeZoneRect(0, 50, 0, 20)), 30);
    EXPECT_EQ(GetZoneHeight(MakeZoneRect(0, -20, 0, 10)), 30);
    const int32_t big = std::numeric_limits<int32_t>::max();
    // The true distance is 2 * 2147483647 = 4294967294, which does not fit into 32 bits. The
    // result stops at the largest value, so the difference cannot be formed in plain int32_t
    // arithmetic.
    EXPECT_EQ(GetZoneWidth(MakeZoneRect(-big, 0, big, 0)), big); // does not wrap around
}
