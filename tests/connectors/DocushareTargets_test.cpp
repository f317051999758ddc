// The DocuShare target text, the grid lists, and the conversions of property values.

#include "connectors/docushare/Docushare_Code.h"
#include "connectors/docushare/Docushare_Properties.h"

#include <QDate>

#include <gtest/gtest.h>

using Docushare_Code::ParseTarget;
using Docushare_Code::TargetKind;

namespace {

// One row pairs a target text with the parts ParseTarget must split it into. The tests below feed
// such texts, and typed property values, straight to the Docushare_Code functions and compare what
// comes back; no store or connection is set up, so rows can be added in any order. A row that must
// be refused expects Invalid with both name and handle empty.
struct DsTargetCase
{
    const char* text;
    TargetKind kind;
    // The text before the deciding switch, without the blank that opens the switch; earlier
    // switches stay part of it.
    const char* name;
    // Kept as text because parsing does not check it: "abc" and an empty handle both come through
    // with the kind still set, so a caller has to test the number itself.
    const char* handle;
};

// For "x -pf 1 -cf 2" the last switch is " -cf ", so the kind is NewInCollection, the name "x -pf
// 1" and the handle "2". Taking the first switch instead would give Prepend with the name "x".
TEST(DocushareTargets, TheSwitchThatComesLastDecides)
{
    const DsTargetCase cases[] = {
        {"Report.tif -pf 12", TargetKind::Prepend, "Report.tif", "12"},
        {"Report.pdf -af 7", TargetKind::Append, "Report.pdf", "7"},
        {"Projects -cf 3", TargetKind::NewInCollection, "Projects", "3"},
        {"Plan.tif -rf 44", TargetKind::Replace, "Plan.tif", "44"},
        // A title holding " - " got the switch in its own text as well: the last one counts.
        {"A -pf B.tif -pf 9", TargetKind::Prepend, "A -pf B.tif", "9"},
        // A server title that holds switch text of its own: the switch the browse wrote,
        // the last one, decides, and the title keeps its text.
        {"x -pf 1 -cf 2", TargetKind::NewInCollection, "x -pf 1", "2"},
        {"x -rf 1 -cf 2", TargetKind::NewInCollection, "x -rf 1", "2"},
        {"Minutes -pf 3 -cf 40", TargetKind::NewInCollection, "Minutes -pf 3", "40"},
        {"Minutes -af 3 -cf 40", TargetKind::NewInCollection, "Minutes -af 3", "40"},
        {"Plan -cf 3.tif -pf 12", TargetKind::Prepend, "Plan -cf 3.tif", "12"},
        {"Plan -cf 3.tif -af 12", TargetKind::Append, "Plan -cf 3.tif", "12"},
        {"Plan -cf 3 -pf 4.pdf -rf 12", TargetKind::Replace, "Plan -cf 3 -pf 4.pdf", "12"},
        {"Budget -rf 3 -af 12", TargetKind::Append, "Budget -rf 3", "12"},
        // Two switches sharing a blank: the later one still decides.
        {"x -pf -cf 5", TargetKind::NewInCollection, "x -pf", "5"},
        // Switches are matched with case and need their blanks.
        {"x -PF 1", TargetKind::Invalid, "", ""},
        {"x-pf 1", TargetKind::Invalid, "", ""},
        {"Projects -cf ", TargetKind::NewInCollection, "Projects", ""},
        {"Projects -cf abc", TargetKind::NewInCollection, "Projects", "abc"},
        {"Projects", TargetKind::Invalid, "", ""},
        {"", TargetKind::Invalid, "", ""},
    };
    for (const DsTargetCase& c : cases) {
        // The checks below do not stop the loop, so the trace is what ties a failure to its row.
        SCOPED_TRACE(c.text);
        const Docushare_Code::Target t = ParseTarget(QString::fromUtf8(c.text));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.name, QString::fromUtf8(c.name));
        EXPECT_EQ(t.handle, QString::fromUtf8(c.handle));
    }
}

// The leading backslash marks the path and adds no empty first part, while a trailing one does add
// an empty last part: "\Projects\" gives "Projects" and "".
TEST(DocushareTargets, APathStartsWithABackslashAndMayEndInAnEmptyTitle)
{
    Docushare_Code::Target t = ParseTarget(QStringLiteral("\\Projects\\Alpha\\2024"));
    EXPECT_EQ(t.kind, TargetKind::CollectionPath);
    EXPECT_EQ(t.path, (QStringList{QStringLiteral("Projects"), QStringLiteral("Alpha"), QStringLiteral("2024")}));
    t = ParseTarget(QStringLiteral("\\Projects\\"));
    EXPECT_EQ(t.path, (QStringList{QStringLiteral("Projects"), QString()}));
    // Without the leading backslash, and with no switch either, the text is no target at all.
    EXPECT_EQ(ParseTarget(QStringLiteral("Projects\\Alpha")).kind, TargetKind::Invalid);
}

// The text built for a collection must parse back to the same handle. The title holds " - " on
// purpose: a blank and a hyphen alone must not be taken for a switch.
TEST(DocushareTargets, CollectionTargetIsReadBackByTheWriter)
{
    const QString text = Docushare_Code::CollectionTarget(QStringLiteral("Q3 - Plans"), 1234);
    EXPECT_EQ(text, QStringLiteral("Q3 - Plans -cf 1234"));
    const Docushare_Code::Target t = ParseTarget(text);
    EXPECT_EQ(t.kind, TargetKind::NewInCollection);
    EXPECT_EQ(t.handle, QStringLiteral("1234"));
}

TEST(DocushareTargets, GridListsBeginWithTheEmptyEntry)
{
    const QStringList types = Docushare_Code::GetDocuShareFieldTypes();
    // Stops the test on a wrong size, since front() and back() must not be called on an empty
    // list. The ten include the empty entry, which leaves nine types.
    ASSERT_EQ(types.size(), 10);
    EXPECT_EQ(types.front(), QString());
    EXPECT_EQ(types.back(), QStringLiteral("URL"));
    const QStringList names = Docushare_Code::GetDocuShareFieldNames();
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Author"), QStringLiteral("Comment"),
                                  QStringLiteral("Description"), QStringLiteral("Keywords"),
                                  QStringLiteral("Summary"), QStringLiteral("Title")}));
}

struct DsConversionCase
{
    const char* type;
    // Passed as text and empty when the row has none. The Date rows show it does not fix the form
    // of the value: "05/03/1995" converts with length 8, and "05.03.2024" with length 9.
    const char* length;
    const char* value;
    // The expected return value, and also whether the error text must stay empty.
    bool converts;
    QVariant expected; // invalid: nothing is sent
};

// Dates are read day first, so "05-03-24" is 5 March 2024, unless the year leads, as in
// "2024-03-05". Two-digit years fall in either century: 24 gives 2024, but 41 and 95 give 1941 and
// 1995. A day that does not exist, such as 31 February, fails rather than rolling over. An
// unusable menu number does not fail: it converts to "-1".
TEST(DocushareProperties, ValuesConvertByTheirTypeOrFail)
{
    const DsConversionCase cases[] = {
        {"Boolean", "", "True", true, QVariant(true)},
        {"Boolean", "", " false ", true, QVariant(false)},
        {"Boolean", "", "0", true, QVariant(false)},
        {"Boolean", "", "-3", true, QVariant(true)},
        {"Boolean", "", "yes", false, {}},
        {"Integer", "", "2147483647", true, QVariant(int32_t(2147483647))},
        {"Integer", "", "-12", true, QVariant(int32_t(-12))},
        {"Integer", "", "2147483648", false, {}},
        {"Integer", "", "12.5", false, {}},
        {"Integer", "", "twelve", false, {}},
        {"Float", "", "12.5", true, QVariant(12.5)},
        {"Currency", "", "abc", false, {}},
        {"Date", "10", "05.03.2024", true, QVariant(QDate(2024, 3, 5))},
        {"Date", "8", "05-03-24", true, QVariant(QDate(2024, 3, 5))},
        {"Date", "8", "05-03-95", true, QVariant(QDate(1995, 3, 5))},
        {"Date", "10", "31/02/2024", false, {}},
        {"Date", "10", "5/3/2024", true, QVariant(QDate(2024, 3, 5))},
        {"Date", "8", "05/03/1995", true, QVariant(QDate(1995, 3, 5))},
        {"Date", "10", "2024-03-05", true, QVariant(QDate(2024, 3, 5))},
        {"Date", "10", "2024-02-30", false, {}},
        {"Date", "9", "05.03.2024", true, QVariant(QDate(2024, 3, 5))},
        {"Date", "", "5/3/41", true, QVariant(QDate(1941, 3, 5))},
        {"Date", "12", "31/02/2024", false, {}},
        {"Menu", "", "2.Urgent", true, QVariant(QStringLiteral("2"))},
        {"Menu", "", "02.Urgent", true, QVariant(QStringLiteral("2"))},
        {"Menu", "", "x.Urgent", true, QVariant(QStringLiteral("-1"))},
        {"Menu", "", "40000.Big", true, QVariant(QStringLiteral("-1"))},
        {"String", "", " as typed ", true, QVariant(QStringLiteral(" as typed "))},
        {"Email", "", "a@b.example", true, QVariant(QStringLiteral("a@b.example"))},
        {"URL", "", "http://x/", true, QVariant(QStringLiteral("http://x/"))},
        // A type outside the list, in the wrong case too, sends nothing.
        {"string", "", "anything", true, {}},
    };
    for (const DsConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        // Fresh for each row, so a value left by the row before cannot pass for this one's result.
        QVariant converted;
        QString error;
        EXPECT_EQ(Docushare_Code::ConvertPropertyValue(QString::fromUtf8(c.type), QString::fromUtf8(c.length),
                                                       QString::fromUtf8(c.value), &converted, &error),
                  c.converts);
        // Rows that expect nothing compare two invalid variants, which are equal. This covers
        // failed conversions and also the "string" row, which succeeds without giving a value.
        EXPECT_EQ(converted, c.expected);
        EXPECT_EQ(error.isEmpty(), c.converts);
    }
}

// The range is that of a signed 16-bit number, with -32768 accepted and 32768 refused. A refused
// value gives "-1" and clears the flag, so the flag is what tells it from a real -1.
TEST(DocushareProperties, MenuNumbersAreSmallWholeNumbers)
{
    bool valid = false;
    EXPECT_EQ(Docushare_Code::MenuNumber(QStringLiteral("-32768.Low"), &valid), QStringLiteral("-32768"));
    EXPECT_TRUE(valid);
    EXPECT_EQ(Docushare_Code::MenuNumber(QStringLiteral("32768.High"), &valid), QStringLiteral("-1"));
    EXPECT_FALSE(valid);
    // No "." after the first character: the value itself is the number.
    EXPECT_EQ(Docushare_Code::MenuNumber(QStringLiteral("3"), &valid), QStringLiteral("3"));
    EXPECT_TRUE(valid);
    // A "." in first place does not end a number, so the whole ".5" is read, and it is not a whole
    // number.
    EXPECT_EQ(Docushare_Code::MenuNumber(QStringLiteral(".5"), &valid), QStringLiteral("-1"));
    EXPECT_FALSE(valid);
    EXPECT_EQ(Docushare_Code::PropertyCode(QStringLiteral("Currency")), DocuShare::kPropNumber);
    EXPECT_EQ(Docushare_Code::PropertyCode(QStringLiteral("Menu")), DocuShare::kPropMenu);
    // A type name without a code gives 0.
    EXPECT_EQ(Docushare_Code::PropertyCode(QStringLiteral("Text")), 0);
}

} // namespace
