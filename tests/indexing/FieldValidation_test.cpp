// The field check rule by rule with its exact message, the blank and skip tests, the hit
// count of OMR groups, and the spelling walk (change list, the operator's answers, and a
// change list with a cycle that must end).

#include "indexing/FieldValidation.h"

#include <gtest/gtest.h>

#include <functional>

using ValidationField = FieldValidation::Field;

namespace {

// A plain valid field for the tests to change. It needs the name because a field without one
// passes unchecked, even when mandatory, and a rule tested on it would seem to hold.
ValidationField namedField()
{
    ValidationField f;
    f.name = QStringLiteral("Amount");
    f.minLength = 1;
    return f;
}

// These are the closing lines of the messages below, character for character, so a change of
// wording or spacing in the checks has to be made here too.
const char* const kFileNameLine = "\\ / : * ? < > | \"";
const char* const kFolderLine = "\\ : * ? < > | \"";

} // namespace

// One row of the rule table. Each row starts from a fresh namedField, and arrange changes just
// what its rule needs.
struct RuleCase
{
    const char* name;
    std::function<void(ValidationField&)> arrange;
    const char* value;
    bool canSkip;
    bool valid;
    QString message;                  // when not valid
    // Null means the value is not compared, so a row where a rule rewrites the value has to fill
    // this in to have that tested.
    const char* valueAfter = nullptr; // the value after the rules, when it changes
};

class FieldCheckRuleTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(FieldCheckRuleTest, GivesTheRulesVerdictAndMessage)
{
    const RuleCase& c = GetParam();
    ValidationField f = namedField();
    c.arrange(f);
    // The last argument is -1 here, which leaves out the special demand on DocuShare browse fields
    // tested further down.
    const FieldValidation::Check r =
        FieldValidation::CheckValue(f, QString::fromUtf8(c.value), c.canSkip, -1);
    EXPECT_EQ(r.valid, c.valid) << c.name;
    // A valid field must come back with an empty message, so a message left behind by a rule that
    // passed is caught as well.
    EXPECT_EQ(r.message, c.valid ? QString() : c.message) << c.name;
    if (c.valueAfter) {
        EXPECT_EQ(r.value, QString::fromUtf8(c.valueAfter)) << c.name;
    }
}

static const QString kValidationMandatory = QStringLiteral("Mandatory field requires input!");
// The character list stands on a line of its own, after a carriage return and a line feed.
static const QString kFileName =
    QStringLiteral("A field used in a filename cannot contain any of the following characters\r\n") +
    QString::fromUtf8(kFileNameLine);
static const QString kFolder =
    QStringLiteral("A field used in a subdirectory name cannot contain any of the following characters\r\n") +
    QString::fromUtf8(kFolderLine);
static const QString kDateMaskFolder =
    QStringLiteral("The date mask for field used in a subdirectory name cannot contain any of the following "
                   "characters\r\n") +
    QString::fromUtf8(kFolderLine);

// Some masks are looser than they look. 999 is not three digits: with maxLength 5 it takes 12345
// and -123 but refuses 123456 and 12a. 999.99 wants two decimals, so 12.34 passes and 12.3 fails,
// yet 12 passes. A grouping mask such as 99 9999 9999 has to be filled completely. The range is
// checked when both bounds are whole numbers, so a lower bound of 1.5 lets 0 through. With
// fillZeros 5, 42 comes back as 00042.
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldCheckRuleTest,
    ::testing::Values(
        RuleCase{"no name is valid", [](ValidationField& f) { f.name.clear(); f.isMandatory = true; }, "", false, true, {}},
        RuleCase{"mandatory empty", [](ValidationField& f) { f.isMandatory = true; }, "", false, false, kValidationMandatory},
        RuleCase{"mandatory empty but skippable takes its blank value",
                 [](ValidationField& f) { f.isMandatory = true; f.ignoreBasedOnField = 2; f.blankValue = "N/A"; }, "",
                 true, true, {}, "N/A"},
        RuleCase{"mandatory OMR neither hit nor miss is blank",
                 [](ValidationField& f) { f.isMandatory = true; f.useZoneAsOMRZone = true; }, "?", false, false,
                 kValidationMandatory},
        RuleCase{"mandatory OMR miss is a value", [](ValidationField& f) { f.isMandatory = true; f.useZoneAsOMRZone = true; },
                 "0", false, true, {}},
        RuleCase{"too short", [](ValidationField& f) { f.minLength = 4; }, "ab", false, false,
                 QStringLiteral("This field requires at least 4 characters")},
        RuleCase{"optional and empty passes the minimum", [](ValidationField& f) { f.minLength = 4; }, "", false, true, {}},
        RuleCase{"mandatory, too short", [](ValidationField& f) { f.minLength = 4; f.isMandatory = true; }, "abc", false,
                 false, QStringLiteral("This field requires at least 4 characters")},
        RuleCase{"file name with a colon", [](ValidationField& f) { f.useFieldAsFilename = true; }, "a:b", false, false,
                 kFileName},
        RuleCase{"file name with a backslash", [](ValidationField& f) { f.useFieldAsFilename = true; }, "a\\b", false, false,
                 kFileName},
        RuleCase{"file name plain", [](ValidationField& f) { f.useFieldAsFilename = true; }, "a-b_c", false, true, {}},
        RuleCase{"sub-folder with a backslash passes", [](ValidationField& f) { f.useFieldAsSubdirectoryName = true; },
                 "2026\\May", false, true, {}},
        RuleCase{"sub-folder with a slash", [](ValidationField& f) { f.useFieldAsSubdirectoryName = true; }, "2026/May",
                 false, false, kFolder},
        RuleCase{"sub-folder climbing out", [](ValidationField& f) { f.useFieldAsSubdirectoryName = true; }, "a\\..\\..\\etc",
                 false, false, kFolder},
        RuleCase{"sub-folder from the root", [](ValidationField& f) { f.useFieldAsSubdirectoryName = true; }, "\\etc", false,
                 false, kFolder},
        RuleCase{"sub-folder date mask with a slash",
                 [](ValidationField& f) { f.useFieldAsSubdirectoryName = true; f.isDate = true; f.dateMask = "dd/mm";
                                // The value fits this format and holds no slash, so the row can
                                // fail on the date mask alone, which would bring a slash into the
                                // folder name.
                                f.format = "dd-mm-yyyy"; },
                 "01-02-2026", false, false, kDateMaskFolder},
        RuleCase{"999.99 two decimals", [](ValidationField& f) { f.isNumeric = true; f.format = "999.99"; }, "12.34", false,
                 true, {}},
        RuleCase{"999.99 one decimal", [](ValidationField& f) { f.isNumeric = true; f.format = "999.99"; }, "12.3", false,
                 false, QStringLiteral("Invalid field format, requires 999.99 number format!")},
        RuleCase{"999.99 two characters without a point", [](ValidationField& f) { f.isNumeric = true; f.format = "999.99"; },
                 "12", false, true, {}},
        RuleCase{"999 within MaxLength", [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.maxLength = 5; },
                 "12345", false, true, {}},
        RuleCase{"999 signed", [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.maxLength = 5; }, "-123",
                 false, true, {}},
        RuleCase{"999 too long", [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.maxLength = 5; },
                 "123456", false, false, QStringLiteral("Invalid field format, requires 999 number format!")},
        RuleCase{"999 with a letter", [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.maxLength = 5; },
                 "12a", false, false, QStringLiteral("Invalid field format, requires 999 number format!")},
        RuleCase{"grouping mask short", [](ValidationField& f) { f.isNumeric = true; f.format = "99 9999 9999"; },
                 "12 3456 789", false, false,
                 QStringLiteral("Invalid field format, requires 99 9999 9999 number format!")},
        RuleCase{"grouping mask full", [](ValidationField& f) { f.isNumeric = true; f.format = "99 9999 9999"; },
                 "12 3456 7890", false, true, {}},
        RuleCase{"below the range", [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.rangeFrom = "1"; f.rangeTo = "10"; }, "0",
                 false, false, QStringLiteral("Minimum range rule violated!, this field requires a value >= 1")},
        RuleCase{"above the range", [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.rangeFrom = "1"; f.rangeTo = "10"; },
                 "11", false, false, QStringLiteral("Maximum range rule violated!, this field requires a value <= 10")},
        RuleCase{"bounds that are not whole numbers are not checked",
                 [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.rangeFrom = "1.5"; f.rangeTo = "10"; }, "0", false, true, {}},
        RuleCase{"zero fill", [](ValidationField& f) { f.isNumeric = true; f.format = "999"; f.fillZeros = 5; }, "42", false, true, {}, "00042"},
        RuleCase{"date in its format", [](ValidationField& f) { f.isDate = true; f.format = "dd/mm/yyyy"; }, "14/12/2026",
                 false, true, {}},
        RuleCase{"date not in its format", [](ValidationField& f) { f.isDate = true; f.format = "dd/mm/yyyy"; }, "2026-12-14",
                 false, false, QStringLiteral("Invalid Date Format, requires dd/mm/yyyy!")},
        RuleCase{"date with a month name and no separators", [](ValidationField& f) { f.isDate = true; f.format = "DDMMMYYYY"; },
                 "05Feb1973", false, true, {}},
        RuleCase{"date with a month name not as its mask writes it",
                 [](ValidationField& f) { f.isDate = true; f.format = "DDMMMYYYY"; }, "5-Feb-1973", false, false,
                 QStringLiteral("Invalid Date Format, requires DDMMMYYYY!")},
        RuleCase{"optional empty date", [](ValidationField& f) { f.isDate = true; f.format = "dd/mm/yyyy"; }, "", false, true,
                 {}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so 999.99 one decimal
        // becomes 999_99_one_decimal. Two rows must still differ after this replacement, as
        // duplicate names are refused.
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        // The cast above matters because isalnum has no defined result for a negative char.
        return n;
    });

TEST(FieldCheck, TheFirstFailingRuleWins)
{
    // Too short and a colon in a file name: the length rule comes first.
    ValidationField f = namedField();
    // The value a:b has three characters, so it breaks this rule as well as the file name rule,
    // and the message shows which is tried first.
    f.minLength = 5;
    f.useFieldAsFilename = true;
    EXPECT_EQ(FieldValidation::CheckValue(f, QStringLiteral("a:b"), false, -1).message,
              QStringLiteral("This field requires at least 5 characters"));
    // A mandatory DocuShare browse field is required even when it may be skipped.
    ValidationField d = namedField();
    d.isMandatory = true;
    d.browsesDocuShare = true;
    // Both calls allow skipping and differ in the last argument alone: 1 enforces the input, -1
    // lets the blank value pass.
    EXPECT_FALSE(FieldValidation::CheckValue(d, QString(), true, 1).valid);
    EXPECT_TRUE(FieldValidation::CheckValue(d, QString(), true, -1).valid);
}

TEST(FieldCheck, BlankAndSkippable)
{
    ValidationField f = namedField();
    EXPECT_TRUE(FieldValidation::IsFieldValueBlank(f, QString()));
    EXPECT_FALSE(FieldValidation::IsFieldValueBlank(f, QStringLiteral("x")));
    // Ignore rule: skippable when the named field is blank (or not blank) as asked.
    f.ignoreBasedOnField = 1;
    f.ignoreWhenFieldIsBlank = true;
    EXPECT_TRUE(FieldValidation::CanSkipField(f, QString(), {QString(), QString()}));
    // The named field holds A1, so it is not blank and the condition is not met.
    EXPECT_FALSE(FieldValidation::CanSkipField(f, QString(), {QStringLiteral("A1"), QString()}));
    f.ignoreWhenFieldIsBlank = false;
    EXPECT_TRUE(FieldValidation::CanSkipField(f, QString(), {QStringLiteral("A1"), QString()}));
    // An OMR source is blank at its miss value.
    EXPECT_FALSE(FieldValidation::CanSkipField(f, QString(), {QStringLiteral("0"), QStringLiteral("0")}));
    // Without a rule: an automatic field with a value, or a hidden second partner.
    ValidationField g = namedField();
    EXPECT_FALSE(FieldValidation::CanSkipField(g, QStringLiteral("x"), {}));
    g.autoMoveToNextField = true;
    // An automatic field can be passed over because it already has its value. Left blank, it still
    // needs the operator.
    EXPECT_TRUE(FieldValidation::CanSkipField(g, QStringLiteral("x"), {}));
    EXPECT_FALSE(FieldValidation::CanSkipField(g, QString(), {}));
    // A validation error outweighs the automatic move, so the operator gets to see the faulty
    // value.
    g.validationError = true;
    EXPECT_FALSE(FieldValidation::CanSkipField(g, QStringLiteral("x"), {}));
    ValidationField p = namedField();
    // A hidden partner field may be skipped even when blank, since the operator has no way to fill
    // it.
    p.partnerOffset = -1;
    p.hideFieldFromOperator = true;
    EXPECT_TRUE(FieldValidation::CanSkipField(p, QString(), {}));
}

TEST(OMRGroupHits, CountsHitsAndHonoursIgnoredMembers)
{
    using FieldValidation::GroupMember;
    // The entries are: pure OMR field or not, value, hit value, ignored or not. A pure OMR member
    // counts when its value equals the hit value.
    const GroupMember hit{true, QStringLiteral("1"), QStringLiteral("1"), false};
    const GroupMember miss{true, QStringLiteral("0"), QStringLiteral("1"), false};
    // Not a pure OMR member, so x counts although it differs from the hit value.
    const GroupMember text{false, QStringLiteral("x"), QStringLiteral("1"), false};
    // The hit and the text count and the miss does not, which makes 2.
    EXPECT_EQ(FieldValidation::GroupHitCount({hit, miss, text}), 2);
    EXPECT_TRUE(FieldValidation::GroupHitsValid({hit, miss}, {1}));
    EXPECT_FALSE(FieldValidation::GroupHitsValid({hit, hit}, {1}));
    // A group without members passes even though its count of 0 is not in the list.
    EXPECT_TRUE(FieldValidation::GroupHitsValid({}, {1}));
    GroupMember ignoredHit = hit;
    ignoredHit.ignored = true;
    // Two hits would break the list of 1, but with every member ignored the count is not judged.
    EXPECT_TRUE(FieldValidation::GroupHitsValid({ignoredHit, ignoredHit}, {1}));
    // One member that is not ignored brings the check back, and the ignored hit is then counted
    // too. Were it left out, the count would be 1 and this would pass.
    EXPECT_FALSE(FieldValidation::GroupHitsValid({ignoredHit, hit}, {1}));
    EXPECT_EQ(FieldValidation::GroupHitMessage(2, QStringLiteral("Colour"), QStringLiteral("1")),
              QStringLiteral("A hit count of 2 is invalid for group Colour - valid hit counts are 1"));
}

// The spelling walk over a small dictionary and change list, with the operator's answers
// given in order.
struct SpellingFixture
{
    QStringList words{QStringLiteral("the"), QStringLiteral("red"), QStringLiteral("car"),
                      QStringLiteral("big")};
    QMap<QString, QString> changes;
    QList<FieldValidation::SpellingReply> answers;
    QStringList asked;
    QStringList rewrites;
    // Counts lookups over the life of the fixture, so a second walk on the same object would start
    // with part of the limit used up.
    int changeLookups = 0;

    // Runs one walk with hooks that work on this object. They capture this, so the fixture has to
    // outlive the walk, which it does as they are used inside this call.
    FieldValidation::SpellingResult walk(const QString& value)
    {
        FieldValidation::SpellingHooks h;
        h.contains = [this](const QString& w) {
            // Anything that reads as a number counts as a known word, so amounts such as 42 are
            // not put to the operator.
            bool number = false;
            w.toDouble(&number);
            // The word is lowered before the search, so the entries of words must be in lower
            // case. The is then known through the.
            return number || words.contains(w.toLower());
        };
        // A walk that would not end stops here, with the change list worn out.
        h.changeWord = [this](const QString& w) {
            // An empty string means the list has no change for the word. The lookup lowers the
            // word, so keys have to be inserted in lower case or they are not found.
            return ++changeLookups > 100 ? QString() : changes.value(w.toLower());
        };
        h.ask = [this](const QString& w) {
            // The word is recorded as it stands in the value, capitals included, and the tests
            // compare it in that form.
            asked << w;
            // Answers are used up from the front. Once they run out, a default reply is given, so
            // a test should supply one for each question it expects.
            return answers.isEmpty() ? FieldValidation::SpellingReply{} : answers.takeFirst();
        };
        h.rewrite = [this](const QString& v) { rewrites << v; };
        return FieldValidation::SpellingWalk(value, h);
    }
};

TEST(SpellingWalk, ChangeListWordsThenTheOperator)
{
    using FieldValidation::SpellingAnswer;
    SpellingFixture s;
    s.changes.insert(QStringLiteral("teh"), QStringLiteral("the"));
    s.changes.insert(QStringLiteral("bigcar"), QStringLiteral("big car"));
    s.answers = {{SpellingAnswer::Change, QStringLiteral("red")}};
    // Traced: teh becomes the, rdd has no change and goes to the operator, who gives red, bigcar
    // becomes two known words, and 42 is a number. The double space after the first word has to
    // survive, so the value cannot simply be split and joined again.
    const auto r = s.walk(QStringLiteral("teh  rdd bigcar 42"));
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.value, QStringLiteral("the  red big car 42"));
    EXPECT_EQ(s.asked, QStringList{QStringLiteral("rdd")});
    // Ignore goes on; Cancel stops with the value as it stands.
    SpellingFixture t;
    // The word the is known and is passed over without using up an answer, so Cancel falls on yy
    // and zz is not reached.
    t.answers = {{SpellingAnswer::Ignore, {}}, {SpellingAnswer::Cancel, {}}};
    const auto c = t.walk(QStringLiteral("xx the yy zz"));
    EXPECT_TRUE(c.cancelled);
    EXPECT_EQ(t.asked, (QStringList{QStringLiteral("xx"), QStringLiteral("yy")}));
}

TEST(SpellingWalk, AChangeListCycleEndsWithTheOperator)
{
    using FieldValidation::SpellingAnswer;
    SpellingFixture s;
    // Neither spelling is in the dictionary, so the walk cannot end on a known word and has to
    // notice the cycle by itself.
    s.changes.insert(QStringLiteral("colour"), QStringLiteral("color"));
    s.changes.insert(QStringLiteral("color"), QStringLiteral("colour"));
    s.answers = {{SpellingAnswer::Ignore, {}}};
    // Ignore keeps the word as it stands at that moment, so the result holds color and not the
    // colour that was typed.
    const auto r = s.walk(QStringLiteral("red colour car"));
    EXPECT_FALSE(r.cancelled);
    // colour -> color -> (colour again): the operator is asked about "color" once.
    EXPECT_EQ(s.asked, QStringList{QStringLiteral("color")});
    EXPECT_EQ(r.value, QStringLiteral("red color car"));
    // A longer cycle (a -> b -> c -> a) ends the same way.
    SpellingFixture t;
    t.changes.insert(QStringLiteral("aa"), QStringLiteral("bb"));
    t.changes.insert(QStringLiteral("bb"), QStringLiteral("cc"));
    t.changes.insert(QStringLiteral("cc"), QStringLiteral("aa"));
    // The third step would lead back to aa, so the operator is asked about cc. The answer is a
    // known word and ends the walk.
    t.answers = {{SpellingAnswer::Change, QStringLiteral("car")}};
    const auto u = t.walk(QStringLiteral("aa"));
    EXPECT_EQ(u.value, QStringLiteral("car"));
    EXPECT_EQ(t.asked, QStringList{QStringLiteral("cc")});
}

// A change-list entry that keeps the word or puts a word before it is used once at a place;
// the word it keeps is then asked about, as a word the change list does not cover.
TEST(SpellingWalk, AReplacementHoldingTheWordIsUsedOnce)
{
    using FieldValidation::SpellingAnswer;
    // One change-list entry, the value to walk, the words the operator should be asked about, in
    // order, and the value at the end.
    struct Case
    {
        QString from, to, value;
        QStringList asked;
        QString result;
    } cases[] = {
        {"Pty", "Pty Ltd", "Acme Pty", {"Acme", "Pty", "Ltd"}, "Acme Pty Ltd"},
        {"pty", "PTY LTD", "the pty car", {"PTY", "LTD"}, "the PTY LTD car"},
        {"xyz", "The xyz", "xyz red", {"xyz"}, "The xyz red"},
        {"xyz", "big xyz xyz", "xyz", {"xyz", "xyz"}, "big xyz xyz"},
        {"pty", "pty pty", "pty pty", {"pty", "pty"}, "pty pty"}, // already in place
        {"pty", "pty pty", "pty", {"pty", "pty"}, "pty pty"},
        // The value's check made the change already: it is not made twice.
        {"Pty", "Pty Ltd", "Acme Pty Ltd", {"Acme", "Pty", "Ltd"}, "Acme Pty Ltd"},
        {"xyz", "The xyz", "The xyz red", {"xyz"}, "The xyz red"},
    };
    // Traced for Acme Pty: Acme has no entry and is asked about. Pty becomes Pty Ltd, which holds
    // the word itself, so using the entry again would add another Ltd without end. Instead Pty and
    // then Ltd are asked about. Where the value already reads Pty Ltd, the entry counts as applied
    // and no second Ltd appears. In the rows with The xyz, the added word is known and xyz alone
    // is asked about.
    for (const Case& c : cases) {
        SpellingFixture s;
        s.words << QStringLiteral("the");
        // The key is lowered to match the fixture's lookup, while the replacement keeps its
        // capitals and so shows up as PTY LTD in the result.
        s.changes.insert(c.from.toLower(), c.to);
        // Ten answers are more than the three questions of the longest row, so the default reply
        // plays no part in a walk that behaves.
        for (int n = 0; n < 10; ++n)
            s.answers << FieldValidation::SpellingReply{SpellingAnswer::Ignore, {}};
        const auto r = s.walk(c.value);
        EXPECT_FALSE(r.cancelled) << c.value.toStdString();
        EXPECT_EQ(r.value, c.result) << c.value.toStdString();
        EXPECT_EQ(s.asked, c.asked) << c.value.toStdString();
        // The fixture cuts off a runaway walk after 100 lookups. This far lower limit makes sure
        // the walk ended by its own rules and not through that stop.
        EXPECT_LE(s.changeLookups, 10) << c.value.toStdString();
    }
    // The operator's own change that keeps the word: the word is not asked about again,
    // the word put beside it is.
    SpellingFixture t;
    // The first answer keeps Pty and adds Ltd. The second is meant for Ltd; if Pty were asked
    // about again, it would be spent there and the list of questions would differ.
    t.answers = {{SpellingAnswer::Change, QStringLiteral("Pty Ltd")}, {SpellingAnswer::Ignore, {}}};
    const auto u = t.walk(QStringLiteral("Pty"));
    EXPECT_EQ(u.value, QStringLiteral("Pty Ltd"));
    EXPECT_EQ(t.asked, (QStringList{QStringLiteral("Pty"), QStringLiteral("Ltd")}));
}
