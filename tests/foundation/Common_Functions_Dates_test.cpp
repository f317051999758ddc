/*
 * Pins down how dates are read, checked, written and put into text. The first part parses by mask
 * and demands that ParseDateByFormat and IsDateInFormat agree; year widening, mask separators and
 * free text with a fallback follow. The middle part reads by a given order or a field's mask and
 * expects the same answer under several locales, so some tests there change the process-wide
 * QLocale default and set the C locale afterwards. The last part finds tokens in a text and
 * replaces them with formatted dates or numbers. In the tables an invalid date, an empty text or
 * position 0 stands for a failed read or search.
 */
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Public_Variables.h"
#include "platform/text/FormatText.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Common_Functions;

namespace {
// Gives midnight when no time is passed, which is also what a mask without time letters must
// yield.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// ---------------------------------------------------------------------------------------------
// Parsing by mask
// ---------------------------------------------------------------------------------------------
struct ParseCase
{
    // A QString, unlike the mask, because the AMPM rows append a designator that FormatText
    // supplies at run time.
    QString text;
    const char* mask;
    QDateTime expected; // invalid: the parse must fail
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.text.toStdString() << "\" with \"" << c.mask << '"';
}

class DateParseByMask : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(DateParseByMask, AcceptsExactlyWhatTheMaskWrites)
{
    const ParseCase& c = GetParam();
    QDateTime parsed;
    const bool ok = ParseDateByFormat(c.text, QString::fromUtf8(c.mask), parsed);
    EXPECT_EQ(ok, c.expected.isValid());
    if (c.expected.isValid()) {
        // The value is compared only after a successful parse; what a failed one leaves in it is
        // not laid down here.
        EXPECT_EQ(parsed, c.expected);
    }
    // The yes-or-no check has to give the parser's verdict for every row, so changing the rules of
    // one without the other fails.
    EXPECT_EQ(IsDateInFormat(c.text, QString::fromUtf8(c.mask)), ok);
}

// Masks with only a time expect 1 January 1900 as the date. A backslash makes the next mask
// character literal, so "yyyy\/MM" matches "2024/03". With a designator the hour runs from 1 to
// 12: "12:30 AM" is 0:30 and "12:30 PM" stays 12:30, while "14:07 PM" fails because the mask would
// write 14:07 as "2:07 PM".
INSTANTIATE_TEST_SUITE_P(
    Masks, DateParseByMask,
    ::testing::Values(
        ParseCase{"2024/03/05", "yyyy/mm/dd", at(2024, 3, 5)},
        ParseCase{"2024/03/05 14:07:09", "yyyy\\/MM\\/dd hh:mm:ss", at(2024, 3, 5, 14, 7, 9)},
        ParseCase{"20240305", "YYYYMMDD", at(2024, 3, 5)},
        ParseCase{"20240305_140709", "yyyymmdd_hhnnss", at(2024, 3, 5, 14, 7, 9)},
        // "mm" after "hh:" means minutes.
        ParseCase{"2024:03:05 14:07", "yyyy:mm:dd hh:nn", at(2024, 3, 5, 14, 7)},
        ParseCase{"2024:03:05 14:07", "yyyy:mm:dd hh:mm", at(2024, 3, 5, 14, 7)},
        ParseCase{"14:7", "H:M", at(1900, 1, 1, 14, 7)},
        // One mask letter takes as many digits as the text has, but the text must be what the
        // mask writes: no leading zeros for "d", two digits for "dd".
        ParseCase{"5/3/2024", "d/m/yyyy", at(2024, 3, 5)},
        ParseCase{"12/10/2024", "d/m/yyyy", at(2024, 10, 12)},
        ParseCase{"05/03/2024", "d/m/yyyy", QDateTime()},
        ParseCase{"05/03/2024", "dd/mm/yyyy", at(2024, 3, 5)},
        ParseCase{"5/3/2024", "dd/mm/yyyy", QDateTime()}, ParseCase{"1:05", "h:nn", at(1900, 1, 1, 1, 5)},
        ParseCase{"1:05", "hh:nn", QDateTime()},
        // Two-digit years: window 1930-2029.
        ParseCase{"5/3/24", "d/m/yy", at(2024, 3, 5)}, ParseCase{"5/3/29", "d/m/yy", at(2029, 3, 5)},
        ParseCase{"5/3/30", "d/m/yy", at(1930, 3, 5)},
        // Designators.
        ParseCase{"5/3/2024 2:07 PM", "d/m/yyyy h:nn AM/PM", at(2024, 3, 5, 14, 7)},
        ParseCase{"5/3/2024 2:07 pm", "d/m/yyyy h:nn AM/PM", at(2024, 3, 5, 14, 7)},
        ParseCase{"2:07 AM", "h:nn AM/PM", at(1900, 1, 1, 2, 7)},
        ParseCase{"12:30 AM", "h:nn AM/PM", at(1900, 1, 1, 0, 30)},
        ParseCase{"12:30 PM", "h:nn AM/PM", at(1900, 1, 1, 12, 30)},
        ParseCase{"2:07 p", "h:nn a/p", at(1900, 1, 1, 14, 7)},
        ParseCase{"12:07 a", "h:nn a/p", at(1900, 1, 1, 0, 7)},
        ParseCase{"2:07 " + FormatText::pmDesignator(), "h:nn AMPM", at(1900, 1, 1, 14, 7)},
        ParseCase{"2:07 " + FormatText::amDesignator(), "h:nn AMPM", at(1900, 1, 1, 2, 7)},
        ParseCase{"14:07 PM", "h:nn AM/PM", QDateTime()},
        // Texts that are no date of the mask.
        ParseCase{"", "d/m/yyyy", QDateTime()}, ParseCase{"2024/13/01", "yyyy/mm/dd", QDateTime()},
        ParseCase{"31/02/2024", "dd/mm/yyyy", QDateTime()},
        ParseCase{"2024-03-05", "yyyy/mm/dd", QDateTime()}, ParseCase{"2024", "yyyy/mm/dd", QDateTime()},
        ParseCase{"2024/03/05x", "yyyy/mm/dd", QDateTime()},
        ParseCase{"2024/03/051", "yyyy/mm/dd", QDateTime()},
        ParseCase{"ab/cd/efgh", "dd/mm/yyyy", QDateTime()}, ParseCase{"24:00", "hh:nn", QDateTime()},
        ParseCase{"5x3", "d/m", QDateTime()}, ParseCase{"05/03/2024", "", QDateTime()}));

// Nothing to read counts as success and gives the same base date that the time-only masks give.
TEST(DateParseByMaskEdges, AnEmptyTextMatchesOnlyAnEmptyMask)
{
    QDateTime parsed;
    EXPECT_TRUE(ParseDateByFormat(QString(), QString(), parsed));
    EXPECT_EQ(parsed, at(1900, 1, 1));
}

TEST(DateParseByMaskEdges, DigitsAfterANonLetterMaskCharacterFail)
{
    // The second "2" would belong to the mask character before it, which is "/".
    EXPECT_FALSE(IsDateInFormat(QStringLiteral("/22"), QStringLiteral("/x")));
}

// ---------------------------------------------------------------------------------------------
// Years, masks and free date texts
// ---------------------------------------------------------------------------------------------
TEST(DateFourDigitYear, WidensOneAndTwoDigitYearsWithTheWindow)
{
    // Blanks around the digits do not count, so " 24" gives 2024. Only one or two digits are
    // widened; three or four are taken as they stand, so "850" stays the year 850.
    const struct
    {
        const char* text;
        int32_t year;
    } cases[] = {{"24", 2024}, {"29", 2029},  {"30", 1930},   {"99", 1999},   {"00", 2000},
                 {"5", 2005},  {" 24", 2024}, {"2024", 2024}, {"1850", 1850}, {"850", 850}};
    for (const auto& c : cases)
        EXPECT_EQ(FourDigitYear(QString::fromUtf8(c.text)), c.year) << c.text;
}

TEST(DateFourDigitYear, RaisesTypeMismatchForATextThatIsNoYear)
{
    // The fourth text holds a letter O, not a zero. "050" must fail although "850" is a year, so a
    // leading zero is refused in a three-digit text, while the two-digit "00" is fine.
    for (const char* text : {"", "ab", "12345", "2O24", "-24", "050"}) {
        try {
            FourDigitYear(QString::fromUtf8(text));
            // Reached only when no error was raised. It does not end the test, so the remaining
            // texts are still tried.
            ADD_FAILURE() << "no error for \"" << text << '"';
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), Err::TypeMismatch) << text;
        }
    }
}

TEST(DateMaskSeparators, SeparatesAdjacentDifferentLetters)
{
    // A separator goes in where two neighbouring letters differ, and the letters on both sides of
    // that place become upper case. In "yyyymmdd" the places lie after the fourth and the sixth
    // letter, which gives "yyyY", "MM" and "Dd". An empty separator still changes the case, and a
    // mask that already has separators has no such place, so it stays as it is.
    const struct
    {
        const char* mask;
        const char* separator;
        const char* expected;
    } cases[] = {{"DDMMYYYY", "/", "DD/MM/YYYY"},   {"yyyymmdd", "\\", "yyyY\\MM\\Dd"},
                 {"MMDDYY", "-", "MM-DD-YY"},       {"dmy", ".", "D.M.Y"},
                 {"dd/mm/yyyy", "/", "dd/mm/yyyy"}, {"YYYY", "/", "YYYY"},
                 {"yyyymmdd", "", "yyyYMMDd"}};
    for (const auto& c : cases)
        EXPECT_EQ(AddSeparatorsToDateMask(QString::fromUtf8(c.mask), QString::fromUtf8(c.separator)),
                  QString::fromUtf8(c.expected))
            << c.mask;
}

TEST(DateFreeText, SeparatorsAndDigitRuns)
{
    EXPECT_EQ(NormaliseDateSeparators(QStringLiteral("5\\3-2024.x")), QStringLiteral("5/3/2024/x"));
    // Only texts of six or eight digits are cut, after the second and the fourth digit. Seven
    // digits stay whole, as do eight characters that are letters.
    const struct
    {
        const char* text;
        const char* expected;
    } slashes[] = {{"050324", "05/03/24"},
                   {"05032024", "05/03/2024"},
                   {"5032024", "5032024"},
                   {"0503202", "0503202"},
                   {"05.3.24", "05.3.24"},
                   {"abcdefgh", "abcdefgh"},
                   {"", ""}};
    for (const auto& c : slashes)
        EXPECT_EQ(AddSlashesToDigitDate(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(DateFreeText, NormalisedToYearMonthDay)
{
    // The flag decides which of the first two parts is the month: "03-05-2024" gives March with
    // false and May with true. Parts keep the digits they came with, so "5.3.24" becomes
    // "2024/3/5" without padding; only the year is widened. Two parts, four parts or a year that
    // is no number give an empty text.
    const struct
    {
        const char* text;
        bool dayFirst;
        const char* expected;
    } cases[] = {{"5.3.24", true, "2024/3/5"},
                 {"03-05-2024", false, "2024/03/05"},
                 {"03-05-2024", true, "2024/05/03"},
                 {"050324", true, "2024/03/05"},
                 {"05032024", false, "2024/05/03"},
                 {"5\\3\\1999", true, "1999/3/5"},
                 {"5/3", true, ""},
                 {"1/2/3/4", true, ""},
                 {"5/3/xx", true, ""},
                 {"", true, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseDateText(QString::fromUtf8(c.text), c.dayFirst), QString::fromUtf8(c.expected))
            << c.text << (c.dayFirst ? " day first" : "");
}

TEST(DateFreeText, TextToDateFallsBackToTheDefault)
{
    // Noon on a day that no row names, so the fallback cannot be mistaken for a parsed date, which
    // has midnight as its time.
    const QDateTime fallback = at(2000, 1, 1, 12);
    // "31.02.2024" splits into three numbers but is no calendar day, and "5.13.2024" would only
    // work with day and month swapped. Both must give the fallback and not a nearby date.
    const struct
    {
        const char* text;
        bool dayFirst;
        QDateTime expected;
    } cases[] = {{"5.3.24", true, at(2024, 3, 5)},   {"03-05-2024", false, at(2024, 3, 5)},
                 {"05032024", true, at(2024, 3, 5)}, {"31.02.2024", true, fallback},
                 {"5.13.2024", true, fallback},      {"hello", true, fallback},
                 {"a.b.2024", true, fallback},       {"", false, fallback}};
    for (const auto& c : cases)
        EXPECT_EQ(TextToDate(QString::fromUtf8(c.text), c.dayFirst, fallback), c.expected) << c.text;
}

// A date read in a given order: the same date on every workstation, the century of a
// four-digit year kept and a two-digit one widened by the window, never read in another order.
TEST(DateInAnOrder, ReadsOnlyInTheOrderGivenWithItsCentury)
{
    using O = DateOrder;
    // "2/5/41" is widened to 1941 while "2/5/2041" keeps its century. A three-digit year fails,
    // and so does a two-digit one in year-first order. "02/25/1941" read day first has no month 25
    // and fails; it is not tried the other way round. The doubled slash in "2//5/1941" leaves an
    // empty part, which is not skipped.
    const struct
    {
        const char* text;
        O order;
        QDate expected; // invalid: no date in that order
    } cases[] = {
        {"02/05/1941", O::MonthDayYear, QDate(1941, 2, 5)},
        {"02/05/1941", O::DayMonthYear, QDate(1941, 5, 2)},
        {"2/5/41", O::MonthDayYear, QDate(1941, 2, 5)},
        {"2/5/41", O::DayMonthYear, QDate(1941, 5, 2)},
        {"2/5/2041", O::MonthDayYear, QDate(2041, 2, 5)},
        {"5.2.24", O::DayMonthYear, QDate(2024, 2, 5)},
        {"05 02 1941", O::DayMonthYear, QDate(1941, 2, 5)},
        {"5\\2\\1941", O::DayMonthYear, QDate(1941, 2, 5)},
        {"1941-2-5", O::YearMonthDay, QDate(1941, 2, 5)},
        {"19410205", O::YearMonthDay, QDate(1941, 2, 5)},
        {"02051941", O::MonthDayYear, QDate(1941, 2, 5)},
        {"050241", O::DayMonthYear, QDate(1941, 2, 5)},
        {"02/25/1941", O::DayMonthYear, QDate()},
        {"25/02/1941", O::MonthDayYear, QDate()},
        {"41-2-5", O::YearMonthDay, QDate()},
        {"2/5/941", O::MonthDayYear, QDate()},
        {"2//5/1941", O::MonthDayYear, QDate()},
        {"2/5", O::MonthDayYear, QDate()},
        {"1/2/3/4", O::DayMonthYear, QDate()},
        {"5-Feb-1941", O::DayMonthYear, QDate()},
        {"", O::DayMonthYear, QDate()},
    };
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Japanese, QLocale::Japan)}) {
        // The default locale applies to the whole process, so a reader that leaned on it could
        // give another answer in one of the three rounds.
        QLocale::setDefault(locale);
        for (const auto& c : cases)
            EXPECT_EQ(ReadDate(QString::fromUtf8(c.text), c.order), c.expected)
                << c.text << " in order " << int(c.order) << " on " << locale.name().toStdString();
    }
    // Without this, later tests in the same process would run under the Japanese locale, the last
    // of the loop. The checks above do not end the test when they fail, so this line is still
    // reached.
    QLocale::setDefault(QLocale::c());
}

// A date read by a field's mask: as the mask writes it, or part by part in the mask's order,
// points, other separators, a lost leading zero and month names (English or the
// workstation's) included.
TEST(DateInAnOrder, ReadsByTheFieldsMask)
{
    // Where the text has no separators, parts are cut where digits and letters meet: "05Feb1973"
    // gives 05, Feb and 1973. A full month name is taken where the mask has "MMM", but the
    // misspelt "Fbr" fails. Separators must be there throughout or not at all in an all-digit
    // text, so "0502/1973" fails. With an empty mask "05/02/1941" is read day first and
    // "1941-02-05" year first. A time in the text is accepted when the mask has one, but only the
    // date comes back.
    const struct
    {
        const char* text;
        const char* mask;
        QDate expected;
    } cases[] = {
        {"02/05/1941", "MM/DD/YYYY", QDate(1941, 2, 5)},
        {"2/5/1941", "MM/DD/YYYY", QDate(1941, 2, 5)},
        {"2-5-41", "MM/DD/YYYY", QDate(1941, 2, 5)},
        {"05.02.1973", "DD.MM.YYYY", QDate(1973, 2, 5)},
        {"05021973", "DD.MM.YYYY", QDate(1973, 2, 5)},
        {"5-Feb-1973", "DD-MMM-YYYY", QDate(1973, 2, 5)},
        {"05-FEB-2041", "dd-mmm-yyyy", QDate(2041, 2, 5)},
        {"5 February 1973", "D MMMM YYYY", QDate(1973, 2, 5)},
        {"05Feb1973", "DDMMMYYYY", QDate(1973, 2, 5)},
        {"05FEB73", "DDMMMYY", QDate(1973, 2, 5)},
        {"5FEB1973", "DDMMMYYYY", QDate(1973, 2, 5)},
        {"05 Feb. 2041", "DDMMMYYYY", QDate(2041, 2, 5)},
        {"05June1973", "DDMMMYYYY", QDate(1973, 6, 5)},
        {"05Fbr1973", "DDMMMYYYY", QDate()},
        {"05Feb19731", "DDMMMYYYY", QDate()},
        {"0502/1973", "DD/MM/YYYY", QDate()},
        {"1941-02-05", "YYYY-MM-DD", QDate(1941, 2, 5)},
        {"19410205", "yyyymmdd", QDate(1941, 2, 5)},
        {"02/05/1941 10:30", "MM/DD/YYYY hh:mm", QDate(1941, 2, 5)},
        {"05/02/1941", "", QDate(1941, 2, 5)},
        {"1941-02-05", "", QDate(1941, 2, 5)},
        {"1941-02-30", "", QDate()},
        {"25/02/1941", "MM/DD/YYYY", QDate()},
        {"5-Fbr-1973", "DD-MMM-YYYY", QDate()},
        {"2/1941", "MM/DD/YYYY", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadDateByMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask)), c.expected)
            << c.text << " by " << c.mask;
    // The field's own check takes a month's name where its mask writes one.
    EXPECT_TRUE(IsDateInFormat(QStringLiteral("05-Feb-1973"), QStringLiteral("DD-MMM-YYYY")));
    // This check is stricter than ReadDateByMask, which takes the same text by the same mask in
    // the table above: here "DD" demands two digits.
    EXPECT_FALSE(IsDateInFormat(QStringLiteral("5-Feb-1973"), QStringLiteral("DD-MMM-YYYY")));
    EXPECT_TRUE(IsDateInFormat(QStringLiteral("05Feb1973"), QStringLiteral("DDMMMYYYY")));
    EXPECT_FALSE(IsDateInFormat(QStringLiteral("5Feb1973"), QStringLiteral("DDMMMYYYY")));
}

// Every date mask a field editor offers reads back what it writes, month names in the
// workstation's language included ("05Feb.1973", "05févr.1973", "052月1973" in "DDMMMYYYY"). Also
// run under a German, French and Japanese system locale.
TEST(DateInAnOrder, EveryOfferedMaskReadsWhatItWritesUnderAnyLocale)
{
    // Both years lie within 1930 to 2029, so masks with a two-digit year read back the right
    // century too. The months have one and two digits, so padded and unpadded ones are both
    // written.
    for (const QDate& date : {QDate(1941, 2, 5), QDate(2024, 11, 7)})
        for (const QString& mask : Public_Variables::GetDateFormatList()) {
            // The text to read comes from the formatter and not from a table, so a mask added to
            // the offered list is tested without a change here.
            const QString written = FormatText::formatDate(QDateTime(date, QTime(0, 0)), mask);
            EXPECT_EQ(ReadDateByMask(written, mask), date) << written.toStdString() << " by " << mask.toStdString();
            EXPECT_TRUE(IsDateInFormat(written, mask)) << written.toStdString() << " by " << mask.toStdString();
        }
}

TEST(DateInAnOrder, MasksGiveTheirOrderAndStoresGetOneForm)
{
    EXPECT_EQ(DateOrderOfMask(QStringLiteral("MM/DD/YYYY")), DateOrder::MonthDayYear);
    EXPECT_EQ(DateOrderOfMask(QStringLiteral("dd.mm.yy")), DateOrder::DayMonthYear);
    EXPECT_EQ(DateOrderOfMask(QStringLiteral("yyyy-mm-dd hh:mm")), DateOrder::YearMonthDay);
    // After "hh:" the "mm" means minutes, so this mask names only a day and gives no order; the
    // order passed as second argument comes back. With no mask and no second argument the answer
    // is day first, as the next line shows.
    EXPECT_EQ(DateOrderOfMask(QStringLiteral("dd hh:mm"), DateOrder::MonthDayYear), DateOrder::MonthDayYear);
    EXPECT_EQ(DateOrderOfMask(QString()), DateOrder::DayMonthYear);
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Japanese, QLocale::Japan)}) {
        QLocale::setDefault(locale);
        // The stored form has the year first with four digits under every locale here, which keeps
        // 1941 and 2041 apart. An invalid date is stored as an empty text, as checked at the end.
        EXPECT_EQ(DateForStore(QDate(1941, 2, 5)), QStringLiteral("1941-02-05"));
        EXPECT_EQ(DateForStore(QDate(2041, 2, 5)), QStringLiteral("2041-02-05"));
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(DateForStore(QDate()).isEmpty());
}

// The index files this process wrote keep the date mask of each column until forgotten.
TEST(DateInAnOrder, IndexFileColumnsKeepTheirWritersMask)
{
    // The path serves only as a key; this test creates no such file.
    const QString file = QStringLiteral("/tmp/velmora-index-masks/batch.txt");
    NoteIndexFileDateMasks(file, {QString(), QString(), QStringLiteral("yyyymmdd"), QString(), QString(),
                                  QStringLiteral("MM/DD/YYYY")});
    // Columns count from 1, so the sixth entry of the list belongs to column 6.
    EXPECT_EQ(IndexFileDateMask(file, 6), QStringLiteral("MM/DD/YYYY"));
    // The "./" spelling has to reach the same entry, so two ways of writing one path must not
    // count as two files.
    EXPECT_EQ(IndexFileDateMask(QStringLiteral("/tmp/velmora-index-masks/./batch.txt"), 3), QStringLiteral("yyyymmdd"));
    // A column noted without a mask, a column past the end of the list and a file that was not
    // noted all give an empty text, so the caller cannot tell them apart.
    EXPECT_TRUE(IndexFileDateMask(file, 1).isEmpty());
    EXPECT_TRUE(IndexFileDateMask(file, 7).isEmpty());
    EXPECT_TRUE(IndexFileDateMask(QStringLiteral("/tmp/velmora-index-masks/other.txt"), 6).isEmpty());
    // An empty list makes the process forget the file; otherwise the entry would stay for later
    // tests.
    NoteIndexFileDateMasks(file, {});
    EXPECT_TRUE(IndexFileDateMask(file, 6).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Tokens with their own format
// ---------------------------------------------------------------------------------------------
const QString kS3 = QStringLiteral("<<S3(");
const QString kS4 = QStringLiteral("<<S4(");
// The start marks end with the opening bracket, so what stands between a start mark and this one
// is exactly the token's format.
const QString kClose = QStringLiteral(")>>");

TEST(DateTokenFind, FindsTheFirstClosedTokenFromStart)
{
    // Positions count from 1, and 0 means that no token was found. Searching "<<S3(a)>> <<S3(b)>>"
    // from 2 passes over the first token, which begins at 1; it takes nine characters and a blank
    // follows, so the second is found at 11. A start of 0 works like 1, and one past the end finds
    // nothing. A closing mark that stands before the start mark does not close the token.
    const struct
    {
        const char* text;
        int32_t start;
        CompareMode mode;
        int32_t position;
        const char* format; // the format argument afterwards; it starts as "unchanged"
    } cases[] = {
        {"ab<<S3(yyyy)>>", 1, TextCompare, 3, "yyyy"},
        {"<<S3()>>", 1, TextCompare, 1, ""},
        {"<<S3(a)>> <<S3(b)>>", 2, TextCompare, 11, "b"},
        {"<<S3(a)>> <<S3(b)>>", 0, TextCompare, 1, "a"},
        {"<<s3(x)>>", 1, TextCompare, 1, "x"},
        {"<<s3(x)>>", 1, BinaryCompare, 0, "unchanged"},
        {"a<<S3(x", 1, TextCompare, 0, "unchanged"},
        {"a)>><<S3(x", 1, TextCompare, 0, "unchanged"},
        {"no token", 1, TextCompare, 0, "unchanged"},
        {"<<S3(a)>>", 50, TextCompare, 0, "unchanged"},
    };
    for (const auto& c : cases) {
        // Set anew for each row to show whether the search wrote to it: "<<S3()>>" is a hit with
        // an empty format, while a miss must leave the caller's text alone.
        QString format = QStringLiteral("unchanged");
        EXPECT_EQ(FindDelimitedToken(QString::fromUtf8(c.text), kS3, kClose, format, c.mode, c.start),
                  c.position)
            << c.text << " from " << c.start;
        EXPECT_EQ(format, QString::fromUtf8(c.format)) << c.text << " from " << c.start;
    }
}

TEST(DateTokenReplace, DateTokensUseTheirOwnFormats)
{
    const QDateTime when = at(2024, 3, 5, 14, 7);
    const struct
    {
        const char* text;
        CompareMode mode;
        // The count applies to each step, not to the whole text. With count 1 the first step
        // replaces one token, the next step finds the other and replaces it too, so the fourth row
        // gives "2424". With -1 there is no limit.
        int32_t count;
        // Tokens before this position stay, and so does the text around them: start 2 lies inside
        // the first token, so only the second becomes "24".
        int32_t start;
        const char* expected;
    } cases[] = {
        {"<<S3(dd-MM-yyyy)>>", TextCompare, -1, 1, "05-03-2024"},
        {"<<S3(yyyy)>>-<<S3(MM)>>", TextCompare, -1, 1, "2024-03"},
        {"A<<S3(yy)>>B<<S3(yy)>>C", TextCompare, -1, 1, "A24B24C"},
        {"<<S3(yy)>><<S3(yy)>>", TextCompare, 1, 1, "2424"},
        {"<<s3(yyyy)>>", TextCompare, -1, 1, "2024"},
        {"<<s3(yyyy)>>", BinaryCompare, -1, 1, "<<s3(yyyy)>>"},
        {"<<S3(yyyy)>> <<s3(yyyy)>>", TextCompare, -1, 1, "2024 2024"},
        {"<<S3(yy)>>|<<S3(yy)>>", TextCompare, -1, 2, "<<S3(yy)>>|24"},
        {"x <<S3(dd", TextCompare, -1, 1, "x <<S3(dd"},
        {"plain", TextCompare, -1, 1, "plain"},
        {"<<S3(yyyy\\/MM\\/dd)>>", TextCompare, -1, 1, "2024/03/05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            ReplaceUserSpecifiedDate(when, QString::fromUtf8(c.text), kS3, kClose, c.count, c.mode, c.start),
            QString::fromUtf8(c.expected))
            << c.text;
    // Count, compare mode and start are left out here, so this also covers their defaults.
    EXPECT_EQ(ReplaceUserSpecifiedDate(when, QStringLiteral("at <<S4(hh:nn AM/PM)>>"), kS4, kClose),
              QStringLiteral("at 02:07 PM"));
}

TEST(DateTokenReplace, NumberTokensWithEachTokensFormat)
{
    const QString page = QStringLiteral("<<PAGENBR,");
    const QString end = QStringLiteral(">>");
    EXPECT_EQ(ReplaceUserSpecifiedLong(7, QStringLiteral("<<PAGENBR,000>>"), page, end),
              QStringLiteral("007"));
    // The format runs up to the end mark, so its own commas belong to it: "#,##0" gives "1,234".
    // The second token is in lower case and is still replaced, so case does not matter by default.
    EXPECT_EQ(ReplaceUserSpecifiedLong(1234, QStringLiteral("p<<PAGENBR,#,##0>>-<<pagenbr,0>>"), page, end),
              QStringLiteral("p1,234-1234"));
    // The part after the semicolon formats negative numbers and brings its own brackets, so no
    // minus sign is added.
    EXPECT_EQ(ReplaceUserSpecifiedLong(-5, QStringLiteral("<<F2,0;(0)>>"), QStringLiteral("<<F2,"), end),
              QStringLiteral("(5)"));
    // Without an end mark there is no token, and the text comes back unchanged.
    EXPECT_EQ(ReplaceUserSpecifiedLong(7, QStringLiteral("<<PAGENBR,000"), page, end),
              QStringLiteral("<<PAGENBR,000"));
}

TEST(DateTokenReplace, EndsWhenAStepChangesNothing)
{
    // With count 0 nothing is ever replaced, so the same token would be found forever.
    const QString text = QStringLiteral("<<F1,0>>");
    // The call has to return with the text as it went in; if the stop on an unchanged step were
    // removed, this test would hang instead of failing.
    EXPECT_EQ(ReplaceUserSpecifiedLong(7, text, QStringLiteral("<<F1,"), QStringLiteral(">>"), 0), text);
}
} // namespace
