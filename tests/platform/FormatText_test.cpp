/*
 * Pins down what each mask gives when FormatText writes a date or a number. Most cases are rows of
 * value, mask and expected text, which two parameterized tests run through formatDate and
 * formatNumber; the number rows are grouped by the rule they show. Plain tests cover what does not
 * fit a fixed row: names and designators that depend on the locale, empty number masks and values
 * that are not finite.
 */
#include "platform/text/FormatText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
// Day, month, hour, minute and second all differ, so a mixed-up code shows. The single digits
// bring out leading zeros, and hour 14 tells the 24-hour clock from the 12-hour one.
const QDateTime kAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9)); // a Tuesday

struct DateCase
{
    QDateTime when;
    const char* format;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DateCase. It makes a failed case show its mask and time.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << '"' << c.format << "\" at " << c.when.toString(Qt::ISODate).toStdString();
}

class FormatTextDate : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(FormatTextDate, WritesTheCodes)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(FormatText::formatDate(c.when, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected));
}

// Worked calendar values: 5 March 2024 is day 31 + 29 + 5 = 65. Week 1 ends on Saturday 6 January
// and week 2 starts on day 7; Sunday 3 March is day 63, so its week is 2 + (63 - 7) / 7 = 10. On
// the 12-hour clock both hour 0 and hour 12 are written as 12.
INSTANTIATE_TEST_SUITE_P(
    Codes, FormatTextDate,
    ::testing::Values(
        // Masks the program itself uses.
        DateCase{kAfternoon, "yyyy\\/MM\\/dd hh:mm:ss", "2024/03/05 14:07:09"},
        DateCase{kAfternoon, "yyyy\\/MM\\/dd", "2024/03/05"},
        DateCase{kAfternoon, "dd-MM-yyyy", "05-03-2024"}, DateCase{kAfternoon, "YYYYMMDD", "20240305"},
        DateCase{kAfternoon, "yyyymmdd_hhnnss", "20240305_140709"},
        // With and without leading zeros.
        DateCase{kAfternoon, "d/m/yy", "5/3/24"}, DateCase{kAfternoon, "h:n:s", "14:7:9"},
        DateCase{QDateTime(QDate(2024, 11, 25), QTime(9, 5, 3)), "d/m/yyyy h:nn", "25/11/2024 9:05"},
        // "m" and "mm" mean minutes right after an hour code, with or without a ":" between.
        DateCase{kAfternoon, "hh:mm", "14:07"}, DateCase{kAfternoon, "hhmm", "1407"},
        DateCase{kAfternoon, "h:m", "14:7"}, DateCase{kAfternoon, "hh mm", "14 03"},
        DateCase{kAfternoon, "mm/dd hh", "03/05 14"},
        // Fixed designators in the case written; the hour goes 1..12 once one is present.
        DateCase{kAfternoon, "h:nn AM/PM", "2:07 PM"}, DateCase{kAfternoon, "h:nn am/pm", "2:07 pm"},
        DateCase{kAfternoon, "hh:nn a/p", "02:07 p"},
        DateCase{QDateTime(QDate(2024, 3, 5), QTime(9, 5)), "h:nn A/P", "9:05 A"},
        DateCase{QDateTime(QDate(2024, 3, 5), QTime(0, 30)), "h:nn AM/PM", "12:30 AM"},
        DateCase{QDateTime(QDate(2024, 3, 5), QTime(12, 0)), "h:nn AM/PM", "12:00 PM"},
        // Literals: escapes, quoted text, characters that are no code.
        DateCase{kAfternoon, "\\d\\a\\y d", "day 5"}, DateCase{kAfternoon, "\"Year\" yyyy", "Year 2024"},
        DateCase{kAfternoon, "[yyyy]-#", "[2024]-#"}, DateCase{kAfternoon, "", ""},
        // Calendar codes: day of year, weekday (1 = Sunday), week (Sunday-based, week 1 holds
        // 1 January, which fell on a Monday in 2024), quarter.
        DateCase{kAfternoon, "y", "65"}, DateCase{kAfternoon, "w", "3"}, DateCase{kAfternoon, "ww", "10"},
        DateCase{QDateTime(QDate(2024, 1, 6), QTime()), "ww", "1"},
        DateCase{QDateTime(QDate(2024, 1, 7), QTime()), "ww", "2"}, DateCase{kAfternoon, "q", "1"},
        DateCase{QDateTime(QDate(1900, 1, 1), QTime()), "yyyy yy", "1900 00"}));

TEST(FormatTextDateNames, MonthAndDayNamesComeFromTheLocale)
{
    // The expected names are taken from the system locale, so the test holds in any language. Qt
    // counts weekdays from Monday = 1, which makes Tuesday 2 here, although the "w" code above
    // gives 3 for the same day.
    const QLocale loc = QLocale::system();
    EXPECT_EQ(FormatText::formatDate(kAfternoon, QStringLiteral("mmm")),
              loc.monthName(3, QLocale::ShortFormat));
    EXPECT_EQ(FormatText::formatDate(kAfternoon, QStringLiteral("MMMM")),
              loc.monthName(3, QLocale::LongFormat));
    EXPECT_EQ(FormatText::formatDate(kAfternoon, QStringLiteral("ddd")),
              loc.dayName(2, QLocale::ShortFormat));
    EXPECT_EQ(FormatText::formatDate(kAfternoon, QStringLiteral("dddd")),
              loc.dayName(2, QLocale::LongFormat));
}

TEST(FormatTextDateNames, AmpmWritesTheLocaleDesignators)
{
    const QDateTime morning(QDate(2024, 3, 5), QTime(6, 0));
    // The expected texts below are built from these same functions, so an empty designator has to
    // be ruled out first.
    EXPECT_FALSE(FormatText::amDesignator().isEmpty());
    EXPECT_FALSE(FormatText::pmDesignator().isEmpty());
    EXPECT_EQ(FormatText::formatDate(kAfternoon, QStringLiteral("h AMPM")),
              QStringLiteral("2 ") + FormatText::pmDesignator());
    EXPECT_EQ(FormatText::formatDate(morning, QStringLiteral("hh ampm")),
              QStringLiteral("06 ") + FormatText::amDesignator());
}

struct NumberCase
{
    double value;
    const char* format;
    const char* expected;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.value << " with \"" << c.format << '"';
}

class FormatTextNumber : public ::testing::TestWithParam<NumberCase>
{
};

// Masks and expected texts are read as UTF-8, and the comparison is exact, trailing spaces
// included.
TEST_P(FormatTextNumber, WritesTheCodes)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(FormatText::formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected));
}

// A comma between digit placeholders turns on grouping by thousands for the whole number, wherever
// it stands among them. 1e20 is more than a 64-bit integer can hold, so its digits cannot come
// from a conversion to one.
INSTANTIATE_TEST_SUITE_P(
    Grouping, FormatTextNumber,
    ::testing::Values(NumberCase{1000, "#,##0 ", "1,000 "}, NumberCase{999, "#,##0 ", "999 "},
                      NumberCase{0, "#,##0 ", "0 "}, NumberCase{1234567, "#,##0", "1,234,567"},
                      NumberCase{1e20, "#,##0", "100,000,000,000,000,000,000"},
                      NumberCase{1234, "#,###.00", "1,234.00"},
                      NumberCase{1234567.891, "#,##0.00", "1,234,567.89"},
                      NumberCase{1234, "0,", "1234,"}, // a comma not between placeholders is a character
                      NumberCase{1234, ",0", ",1234"}));

// The point of the mask is written even when no digit follows, so 12 with "#.##" gives "12." and 0
// gives just ".". A "#" drops a trailing zero, but not when a "0" stands further right: 1.2 with
// "0.#0" is "1.20".
INSTANTIATE_TEST_SUITE_P(Decimals, FormatTextNumber,
                         ::testing::Values(NumberCase{1.5, "#,##0.0 ", "1.5 "},
                                           NumberCase{1234.56, "#,##0.0 ", "1,234.6 "},
                                           NumberCase{12, "#.##", "12."}, NumberCase{0.5, "#.##", ".5"},
                                           NumberCase{0, "#.##", "."}, NumberCase{0.5, "0.00", "0.50"},
                                           NumberCase{123.456, "0.0#", "123.46"},
                                           NumberCase{1.1, "0.0#", "1.1"}, NumberCase{12.5, ".##", "12.5"},
                                           NumberCase{1.25, "0.#0", "1.25"},
                                           NumberCase{1.2, "0.#0", "1.20"}));

// Halves go away from zero, and they are judged by the decimal number as written: 1.005 is stored
// slightly below that value yet must give 1.01. Rounding comes before grouping and the sign, so
// 999.5 gains a digit and a comma as 1,000, and -0.001 loses its minus once it has become zero.
INSTANTIATE_TEST_SUITE_P(Rounding, FormatTextNumber,
                         ::testing::Values(NumberCase{2.5, "0", "3"}, NumberCase{3.5, "0", "4"},
                                           NumberCase{-2.5, "0", "-3"}, NumberCase{0.125, "0.00", "0.13"},
                                           NumberCase{1.005, "0.00", "1.01"},
                                           NumberCase{2.675, "0.00", "2.68"},
                                           NumberCase{99.96, "0.0", "100.0"}, NumberCase{0.96, "#.#", "1."},
                                           NumberCase{999.5, "#,##0", "1,000"}, NumberCase{0.4, "#", ""},
                                           NumberCase{-0.001, "0.00", "0.00"},
                                           NumberCase{1e-300, "0.00", "0.00"}));

// Left of the point, a "#" after a "0" also pads with zeros, so 5 with "0##" is 005. Digits fill
// the mask from the right around its literals, and surplus ones go in at the first placeholder:
// 1234567890 gives 1234-56-7890.
INSTANTIATE_TEST_SUITE_P(Placeholders, FormatTextNumber,
                         ::testing::Values(NumberCase{7, "000", "007"}, NumberCase{12345, "000", "12345"},
                                           NumberCase{5, "#0#", "05"}, NumberCase{5, "0##", "005"},
                                           NumberCase{123456789, "000-00-0000", "123-45-6789"},
                                           NumberCase{12345, "000-00-0000", "000-01-2345"},
                                           NumberCase{1234567890, "000-00-0000", "1234-56-7890"},
                                           NumberCase{1e15, "0", "1000000000000000"}));

// A percent sign multiplies the value by 100, a minus goes before the whole text, as in -$3, and a
// mask without placeholders is written as it stands, without the number.
INSTANTIATE_TEST_SUITE_P(Literals, FormatTextNumber,
                         ::testing::Values(NumberCase{3, "Page 0", "Page 3"}, NumberCase{3, "\\#0", "#3"},
                                           NumberCase{3, "\"No. #\"0", "No. #3"},
                                           NumberCase{0.5, "0%", "50%"}, NumberCase{3, "none", "none"},
                                           NumberCase{-3, "0 kg", "-3 kg"}, NumberCase{-3, "$0", "-$3"}));

// The sections serve positive, negative and zero values in that order. The negative section gets
// the value without its sign, so "(0)" gives (5); an empty section falls back to the first, which
// then writes the minus itself. A semicolon that is quoted or escaped does not divide: -5 with
// "a;b" quoted in the first section still uses x0.
INSTANTIATE_TEST_SUITE_P(
    Sections, FormatTextNumber,
    ::testing::Values(NumberCase{5, "0;(0);zero", "5"}, NumberCase{-5, "0;(0);zero", "(5)"},
                      NumberCase{0, "0;(0);zero", "zero"}, NumberCase{-5, "0;;zero", "-5"},
                      NumberCase{0, "0;(0);", "0"}, NumberCase{-5, "0;(0)", "(5)"},
                      NumberCase{-5, "\"a;b\"0;x0", "x5"}, NumberCase{5, "\\;0;x0", ";5"}));

TEST(FormatTextNumberEdges, EmptyFormatAndNonFiniteValuesGiveThePlainNumber)
{
    EXPECT_EQ(FormatText::formatNumber(1.5, QString()), QStringLiteral("1.5"));
    EXPECT_EQ(FormatText::formatNumber(-42, QString()), QStringLiteral("-42"));
    // Infinity and NaN have no digits to place, so the mask is passed over.
    EXPECT_EQ(FormatText::formatNumber(std::numeric_limits<double>::infinity(), QStringLiteral("0")),
              QStringLiteral("inf"));
    EXPECT_EQ(FormatText::formatNumber(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("0")),
              QStringLiteral("nan"));
}
} // namespace
