// Rule import: the line rules (cut at CR LF or LF, quotes removed before the comma split,
// the field count of the first line, the checks of each line), the mapping dialog, and a
// whole import through the Routing Admin window whose one message counts the rows imported
// and names every refused line with its reason.
#include "foundation/Debug_Code.h"
#include "routing/RuleEditorTest.h"
#include "routing/admin/RuleImportLines.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Routing_Code::kRuleImportFieldCount;
using Routing_Code::ParseRuleImportLine;
using Routing_Code::RuleImport;
using Routing_Code::RuleImportFileLines;
using Routing_Code::RuleImportLineProblem;
using Routing_Code::RuleImportOutputFormat;
using Routing_Code::RuleImportState;

// The parser, the line checks and the mapping dialog work on one shared RuleImportState, reached
// through RuleImport(). These tests call the parser directly, so they fill in that state
// themselves and must leave none of it behind for the next test.
class RuleImportLinesTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        // A field count left over from an earlier test would make the first line parsed here be
        // measured against it, instead of fixing a new count.
        RuleImport() = RuleImportState{};
    }
    void TearDown() override
    {
        RuleImport() = RuleImportState{};
        RouteTest::TearDown();
    }
    // Columns of rule fields 1 to 13.
    static void mapColumns(const QList<int>& columns)
    {
        // The empty entry at index 0 makes the list count from 1, so columns[n] belongs to rule
        // field n. RuleImport().fields is laid out the same way, so a mapped column number is also
        // the index of its value there, and 0 is left to mean "not mapped".
        RuleImport().columns = QStringList{QString()};
        for (int c : columns)
            RuleImport().columns << QString::number(c);
    }
};

// Just the piece after the final line end is dropped. Blank lines elsewhere stay in the list, so
// the position of a line still gives its number in the file: "a,b\n\n" gives two lines, the second
// empty, while an empty file gives none.
TEST_F(RuleImportLinesTest, FileLinesAreCutAtCrLfOrLfWithoutTheEmptyPieceAtTheEnd)
{
    const struct
    {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a,b\r\nc,d\r\n", {"a,b", "c,d"}}, {"a,b\nc,d\n", {"a,b", "c,d"}},
        {"a,b\nc,d", {"a,b", "c,d"}},       {"a,b\r\n\r\nc,d\r\n", {"a,b", "", "c,d"}},
        {"a,b\n\n", {"a,b", ""}},           {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RuleImportFileLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST_F(RuleImportLinesTest, QuotesGoBeforeTheSplitAndTheFirstLineFixesTheFieldCount)
{
    QString reason;
    // Three commas make four fields, the empty ones at the end included. The count is 0 after
    // SetUp, so this first line fixes it at 4 and the lines below are measured against that.
    ASSERT_TRUE(ParseRuleImportLine(QStringLiteral("'Letters',\"LETTER\",,"), &reason));
    EXPECT_EQ(RuleImport().fields, (QStringList{"", "Letters", "LETTER", "", ""}));
    EXPECT_EQ(RuleImport().fieldCount, 4);
    ASSERT_TRUE(ParseRuleImportLine(QStringLiteral(" a , b ,c,d"), &reason));
    EXPECT_EQ(RuleImport().fields, (QStringList{"", " a ", " b ", "c", "d"})) << "fields are not trimmed";

    // Once the quotes are gone this reads Smith, John,b,c,d, which is five fields against the four
    // fixed above.
    EXPECT_FALSE(ParseRuleImportLine(QStringLiteral("'Smith, John',b,c,d"), &reason))
        << "a quoted comma still splits";
    // This reason repeats the line as it was read, quotes included, while the invalid-format
    // reason below repeats it with the quotes already removed. The large import test has to build
    // its expected texts by the same rule.
    EXPECT_EQ(reason, QStringLiteral(
                          "Skipping line, different number of fields per line found: 'Smith, John',b,c,d"));
    EXPECT_FALSE(ParseRuleImportLine(QStringLiteral("\"no comma\""), &reason));
    EXPECT_EQ(reason, QStringLiteral("Skipping line, invalid format: no comma"));
    EXPECT_FALSE(ParseRuleImportLine(QString(), &reason));
    EXPECT_EQ(reason, QStringLiteral("Skipping line, invalid format: "));
    // Refused lines leave the count as it was, so one bad line does not shift the measure for the
    // lines after it.
    EXPECT_EQ(RuleImport().fieldCount, 4);
}

// The checks in their order, each with its reason; a fax number is digits only, not 0,
// within 32 bits.
TEST_F(RuleImportLinesTest, LineChecksGiveTheirReasons)
{
    // The position in the list is the rule field and the value is the file's column: name from
    // column 1, keyword from 2, folder (field 6) from 3, email (field 7) from 4 and fax number
    // (field 12) from 5.
    mapColumns({1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 0, 5, 0});
    // A folder that exists, so the lines meant to fail on another field get past the directory
    // check.
    const QString folder = targets.path();
    const struct
    {
        // Each refused line has a single fault, so its reason points to one check. The last fax
        // numbers mark the range: 2147483647 is the largest signed 32-bit value and passes,
        // 2147483648 is one more and does not; 000 is digits only but still has the value 0.
        QString line;
        const char* reason; // empty: imported
    } cases[] = {
        {"Letters,KW," + folder + ",a@b.c,123456789", ""},
        {",KW," + folder + ",a@b.c,1", "Skipping Line, Missing Rule Name: "},
        {"Let;ters,KW," + folder + ",a@b.c,1", "Skipping Line, Invalid Rule Name: "},
        {"Let=ters,KW," + folder + ",a@b.c,1", "Skipping Line, Invalid Rule Name: "},
        {"[Letters],KW," + folder + ",a@b.c,1", "Skipping Line, Invalid Rule Name: "},
        {" Letters,KW," + folder + ",a@b.c,1", "Skipping Line, Invalid Rule Name: "},
        {"Letters ,KW," + folder + ",a@b.c,1", "Skipping Line, Invalid Rule Name: "},
        {"Let\x01ters,KW," + folder + ",a@b.c,1", "Skipping Line, Invalid Rule Name: "},
        {"Letters,," + folder + ",a@b.c,1", "Skipping Line, Missing Matching Keyword: "},
        {"Letters,KW,/no/such/folder,a@b.c,1", "Skipping Line, Invalid Output Directory: "},
        {"Letters,KW,,a@b.c,1", "Skipping Line, Invalid Output Directory: "},
        {"Letters,KW," + folder + ",ab.c,1", "Skipping Line, Invalid email address format: "},
        {"Letters,KW," + folder + ",,1", "Skipping Line, Invalid email address format: "},
        {"Letters,KW," + folder + ",a@b.c,-12345", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,0", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,000", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,12 34", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,12a4", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,+1234", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,2147483648", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,", "Skipping Line, Invalid fax number format: "},
        {"Letters,KW," + folder + ",a@b.c,2147483647", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Every case is parsed as the first line of a file, so its result does not hang on the
        // cases before it.
        RuleImport().fieldCount = 0;
        QString reason;
        // Splitting succeeds even for the bad lines here, because they have all their commas. The
        // refusal comes from RuleImportLineProblem, which reads the fields this call left in the
        // shared state and therefore has to run after it.
        ASSERT_TRUE(ParseRuleImportLine(c.line, &reason));
        // The reason is followed by the whole line, not just by the field at fault. An empty
        // result means the line may be imported.
        const QString expected = *c.reason ? QLatin1String(c.reason) + c.line : QString();
        EXPECT_EQ(RuleImportLineProblem(c.line), expected);
    }
    // Fields not mapped are not checked.
    mapColumns({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The folder, email and fax values here would each fail if they were mapped. The line keeps to
    // five fields because the count from the last case above still stands, and it shows that the
    // reason pointer may be null.
    ASSERT_TRUE(ParseRuleImportLine(QStringLiteral("Letters,KW,/no/such,ab.c,-1"), nullptr));
    EXPECT_EQ(RuleImportLineProblem(QStringLiteral("Letters,KW,/no/such,ab.c,-1")), QString());
}

// The letter case of the type does not matter, and "pdf" gives the same format as "TsPdf". An
// unknown type gives -1; the large import test below shows that a new rule with such a type is
// still imported and has format 0.
TEST_F(RuleImportLinesTest, FileTypesMapToOutputFormats)
{
    EXPECT_EQ(RuleImportOutputFormat(QStringLiteral("tif")), 0);
    EXPECT_EQ(RuleImportOutputFormat(QStringLiteral("IOPDF")), 1);
    EXPECT_EQ(RuleImportOutputFormat(QStringLiteral("TsPdf")), 2);
    EXPECT_EQ(RuleImportOutputFormat(QStringLiteral("pdf")), 2);
    EXPECT_EQ(RuleImportOutputFormat(QStringLiteral("jpg")), -1);
}

// ---- Through the window ----------------------------------------------------------------------

class RuleImportTest : public RuleEditorTest
{
protected:
    void SetUp() override
    {
        RuleEditorTest::SetUp();
        // The import goes through the same shared state as the parser tests, so it is cleared on
        // both sides of each test here too.
        RuleImport() = RuleImportState{};
    }
    void TearDown() override
    {
        RuleImport() = RuleImportState{};
        RuleEditorTest::TearDown();
    }
    // The mapping dialog: the file chosen with Browse, the columns typed, Run Import.
    void mapAndRun(const QString& file, const QList<int>& columns)
    {
        // This just prepares the answers. The work happens when a test clicks cmdImportRulesList:
        // the window opens the mapping dialog, the modal hook hands it to onMapping, and the click
        // on Browse there opens a file dialog that the same hook answers with chosenFile.
        chosenFile = file;
        // The columns are captured by copy because the function runs after mapAndRun has returned.
        onMapping = [columns](RoutingImportRules_Form& d) {
            // Browse has to come first: without a chosen file Run Import shows a message instead
            // of importing.
            d.cmdInputBrowse->click();
            // ColumnBoxes counts from 0 while rule fields count from 1, so box 0 takes the column
            // of field 1, the rule name, and box 6 that of field 7, the email address.
            for (int i = 0; i < columns.size(); ++i)
                d.ColumnBoxes[i]->setText(QString::number(columns[i]));
            d.cmdImport->click();
        };
    }
    // Maps rule field n to column n, for files that hold all the fields in their own order.
    static QList<int> allColumns()
    {
        QList<int> c;
        for (int i = 1; i <= kRuleImportFieldCount; ++i)
            c << i;
        return c;
    }
};

// A generated rule list of 200 lines: new rules, updates of existing rules in other
// letter case, and bad lines of every kind among them.
class RuleImportFileTest : public RuleImportTest, public ::testing::WithParamInterface<const char*>
{
};

// The file and the expected report are built side by side from the line index, so both must change
// together. Of the 200 lines, 25 are bad (i % 8 == 5), three update existing rules (120 to 122)
// and the other 172 each make a new rule. Afterwards the test compares the message, the debug log
// and the rules read back from the settings file.
TEST_P(RuleImportFileTest, ImportsTheGoodLinesAndNamesEveryRefusedLineInOneMessage)
{
    const QByteArray lineEnd = GetParam();
    // The rule starts with its folder output off and one keyword, so the checks at the end can
    // tell what the import switched on, added or overwrote.
    openWindow({{"Letters", "IncludeKeyWords=\"LETTER\"\r\nIncludeMinMatch=1\r\nOutputOption_0=False"}});
    selectRule(QStringLiteral("Letters"));
    const QString folder = targets.path();
    // The two lists are read with the same index, i % 5, and must stay the same length and in
    // step. The unknown type "xyz" is paired with 0, the format such a new rule ends up with.
    const QStringList types{"TIF", "iopdf", "TSPDF", "pdf", "xyz"};
    const QList<int> formats{0, 1, 2, 2, 0};

    const auto goodLine = [&](int i) {
        const QString n = QString::asprintf("%03d", i);
        // The name is in single quotes and the exclude keywords are in double quotes, so both
        // kinds must be stripped on the way in. The keywords are in lower case because they are
        // expected back in upper case.
        return QStringList{"'Rule " + n + "'",
                           "kw" + n,
                           "1",
                           "\"ex" + n + "\"",
                           "1",
                           folder,
                           "r" + n + "@example.com",
                           "Message " + n,
                           "ftp" + n + ".example.com",
                           "user" + n,
                           "pw" + n,
                           QString::number(1000 + i),
                           types[i % types.size()]}
            .join(u',');
    };
    struct Bad
    {
        QString line;
        QString reason; // the reason's text; the line follows it
    };
    const auto badLine = [&](int i) -> Bad {
        // The split is on the raw text, so the quotes are still in the pieces. Index n is rule
        // field n + 1: 0 the name, 1 the keywords, 5 the folder, 6 the email address, 7 the
        // message and 11 the fax number.
        QStringList f = goodLine(i).split(u',');
        // Bad lines have i = 8k + 5, so i / 8 gives k from 0 to 24 and the remainder steps through
        // the eleven kinds. For example, i = 5 gives kind 0, i = 85 kind 10, and i = 93 kind 0
        // again.
        switch ((i / 8) % 11) {
        case 0:
            f[0].clear();
            return {f.join(u','), "Skipping Line, Missing Rule Name: "};
        case 1:
            f[1].clear();
            return {f.join(u','), "Skipping Line, Missing Matching Keyword: "};
        case 2:
            f[5] = folder + "/missing";
            return {f.join(u','), "Skipping Line, Invalid Output Directory: "};
        case 3:
            f[6] = "nobody.example.com";
            return {f.join(u','), "Skipping Line, Invalid email address format: "};
        case 4:
            f[11] = "-12345";
            return {f.join(u','), "Skipping Line, Invalid fax number format: "};
        case 5:
            f[11] = "0";
            return {f.join(u','), "Skipping Line, Invalid fax number format: "};
        case 6:
            f[11] = "12ab";
            return {f.join(u','), "Skipping Line, Invalid fax number format: "};
        case 7:
            // Digits only, but far above 2147483647, so the range check refuses it and not the
            // digit check.
            f[11] = "99999999999";
            return {f.join(u','), "Skipping Line, Invalid fax number format: "};
        case 8:
            // The comma inside the quotes still splits, which makes 14 fields against the 13 of
            // the first line.
            f[7] = "'Dear Smith, John'";
            return {f.join(u','), "Skipping line, different number of fields per line found: "};
        case 9:
            return {"Rule without commas", "Skipping line, invalid format: "};
        default:
            // A blank line within the file is refused and reported like other bad lines. It comes
            // at i = 85 and i = 173, never last, so it is not mistaken for the dropped piece after
            // the final line end.
            return {QString(), "Skipping line, invalid format: "};
        }
    };

    QStringList lines;
    QStringList refusals; // "Line n: reason line" in file order
    QList<int> goodIndexes;
    for (int i = 0; i < 200; ++i) {
        if (i % 8 == 5) {
            const Bad bad = badLine(i);
            lines << bad.line;
            // Within this block the name hides the fixture's list of modal windows, which is read
            // again after the loop. The invalid-format reason shows the line with its quotes
            // removed, hence the extra step for that kind.
            QString shown = bad.line;
            if (bad.reason.startsWith(QStringLiteral("Skipping line, invalid format"))) shown.remove(u'\'');
            refusals << QStringLiteral("Line %1: ").arg(i + 1) + bad.reason + shown;
            continue;
        }
        if (i == 120) {
            // Names the existing rule "Letters" in other letter case, so it must update that rule
            // and not add a second one. It brings a new keyword and a minimum match of 2.
            lines << "letters,newkw,2,,0," + folder + ",l@example.com,,,,,555,";
            continue;
        }
        if (i == 121) {
            // The same rule again, with a keyword it already has in upper case. It still counts as
            // an imported row, but must not store the keyword twice.
            lines << "LETTERS,letter,2,,0," + folder + ",l@example.com,,,,,555,";
            continue;
        }
        if (i == 122) {
            // The closing rule UNMATCHED can be updated by an import as well, and it must stay a
            // single rule at the end of the list.
            lines << "unmatched,SPARE,1,,0," + folder + ",someone@example.com,,,,,556,pdf";
            continue;
        }
        lines << goodLine(i);
        goodIndexes << i;
    }
    // Guards the generator: the 25 and the "5 more" in the expected message below are written out
    // as numbers and depend on it.
    ASSERT_EQ(refusals.size(), 25);
    // The line end is also put after the last line, so the piece dropped at the end of a file is
    // covered for both kinds of line end.
    const QString file =
        targets.write(QStringLiteral("rules.txt"), lines.join(QString::fromUtf8(lineEnd)).toUtf8() + lineEnd);
    mapAndRun(file, allColumns());
    form->cmdImportRulesList->click();

    EXPECT_TRUE(shown.contains(QStringLiteral("RoutingImportRules_Form")));
    // Updates count as imported rows too: 172 new rules and 3 updates make 175.
    const int imported = 200 - 25;
    ASSERT_FALSE(boxes.requests().isEmpty());
    const MsgBoxRequest& report = boxes.requests().constLast();
    // The message lists the first 20 refusals and sums up the rest, here 25 - 20 = 5. That the
    // left-out ones are not lost is checked against the debug log below.
    QString expected = QString::number(imported) +
                       QStringLiteral(" rows imported from the import list file\n\n25 "
                                      "lines were not imported:\n") +
                       refusals.mid(0, 20).join(u'\n') +
                       QStringLiteral("\n... and 5 more (see the debug log)");
    EXPECT_EQ(report.prompt, expected);
    // Refused lines alone do not bring the error icon; as long as some rows were imported the
    // message keeps its plain style.
    EXPECT_EQ(report.style, MsgBoxStyle::OKOnly);
    int reports = 0;
    for (const MsgBoxRequest& r : boxes.requests())
        if (r.prompt.contains(QStringLiteral("imported from the import list file"))) ++reports;
    EXPECT_EQ(reports, 1) << "one message for the whole import";
    for (const MsgBoxRequest& r : boxes.requests())
        EXPECT_FALSE(r.prompt.startsWith(QStringLiteral("Skipping"))) << r.prompt.toStdString();
    // The debug log has every refused line.
    QStringList logged;
    for (const auto& line : Debug_Code::lines())
        logged << line.text;
    for (const QString& refusal : std::as_const(refusals))
        EXPECT_TRUE(logged.contains(refusal)) << refusal.toStdString();

    const Stored s = stored();
    // New rules go in before UNMATCHED in the order of the file, and the three update lines add no
    // names.
    QStringList expectedNames{"Letters"};
    for (int i : std::as_const(goodIndexes))
        expectedNames << QString::asprintf("Rule %03d", i);
    expectedNames << "UNMATCHED";
    EXPECT_EQ(s.ruleNames(), expectedNames);
    for (int i : std::as_const(goodIndexes)) {
        const QString n = QString::asprintf("%03d", i);
        SCOPED_TRACE(n.toStdString());
        RouteRule_Class* rule = s.rule("Rule " + n);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->IncludeKeyWords(), "KW" + n);
        EXPECT_EQ(rule->IncludeMinMatch(), 1);
        EXPECT_EQ(rule->ExcludeKeyWords(), "EX" + n);
        EXPECT_EQ(rule->ExcludeMinMatch(), 1);
        // The line fills in a folder, an email address, an FTP server and a fax number, so all
        // four outputs are expected to be on.
        for (int o = 0; o <= 3; ++o)
            EXPECT_TRUE(rule->OutputOption(o)) << o;
        EXPECT_EQ(rule->TargetPath(), folder);
        EXPECT_EQ(rule->TargetEmail(), "r" + n + "@example.com");
        EXPECT_EQ(rule->TargetEmailMessage(), "Message " + n);
        EXPECT_EQ(rule->FTPServer(), "ftp" + n + ".example.com");
        EXPECT_EQ(rule->FTPUser(), "user" + n);
        EXPECT_EQ(rule->FTPPassword(), "pw" + n);
        EXPECT_EQ(rule->TargetFaxNumber(), QString::number(1000 + i));
        EXPECT_EQ(rule->OutputFormat(), formats[i % formats.size()]);
        // The port has no column in the list, so the rule shows its default.
        EXPECT_EQ(rule->FTPPort(), QStringLiteral("21"));
    }
    // The existing rule, named in other letter case: keywords added unless present, the
    // mapped values overwritten, destinations only switched on, its name as it was.
    RouteRule_Class* letters = s.rule(QStringLiteral("Letters"));
    EXPECT_EQ(letters->name(), QStringLiteral("Letters"));
    EXPECT_EQ(letters->IncludeKeyWords(), QStringLiteral("LETTER;NEWKW"));
    EXPECT_EQ(letters->IncludeMinMatch(), 2);
    // It was set to False when the window was opened, so the folder in the import lines must have
    // switched it on.
    EXPECT_TRUE(letters->OutputOption(0));
    EXPECT_EQ(letters->TargetPath(), folder);
    RouteRule_Class* unmatched = s.rule(QStringLiteral("UNMATCHED"));
    EXPECT_EQ(unmatched->IncludeKeyWords(), QStringLiteral("SPARE"));
    EXPECT_TRUE(unmatched->OutputOption(1));
    EXPECT_EQ(unmatched->TargetEmail(), QStringLiteral("someone@example.com"));
    EXPECT_EQ(unmatched->OutputFormat(), 2);
    EXPECT_TRUE(form->cmdImportRulesList->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(LineEnds, RuleImportFileTest, ::testing::Values("\r\n", "\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test name suffixes in GoogleTest may hold letters, digits and
                             // underscores but no line breaks, so the parameter cannot serve as
                             // its own name. The first character is enough to tell the two apart.
                             return std::string(info.param[0] == '\r' ? "CrLf" : "Lf");
                         });

// Every line refused: the count 0 with the error icon, and the route still saved.
TEST_F(RuleImportTest, NothingImportedShowsZeroRowsWithTheErrorIcon)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    // A heading line gets no special treatment: it is checked like any other, and is refused
    // because there is no folder called "Folder".
    const QString file =
        targets.write(QStringLiteral("bad.txt"), "Header,Keyword,Folder\r\nA,B,/no/such\r\n");
    mapAndRun(file, {1, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0});
    form->cmdImportRulesList->click();
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.requests().constLast().prompt,
              QStringLiteral("0 rows imported from the import list file\n\n2 lines were not imported:\n"
                             "Line 1: Skipping Line, Invalid Output Directory: Header,Keyword,Folder\n"
                             "Line 2: Skipping Line, Invalid Output Directory: A,B,/no/such"));
    EXPECT_EQ(boxes.requests().constLast().style, MsgBoxStyle::Critical);
    EXPECT_EQ(stored().ruleNames(), (QStringList{"Letters", "UNMATCHED"}));
}

TEST_F(RuleImportTest, OneRowAndANewRuleWithTheDefaultsOfTheFieldsNotMapped)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    // The last line has no line end after it and must still be read.
    const QString file = targets.write(QStringLiteral("one.txt"), "Parcels,parcel,post@example.com");
    mapAndRun(file, {1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0});
    form->cmdImportRulesList->click();
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.requests().constLast().prompt,
              QStringLiteral("1 row imported from the import list file"));
    const Stored s = stored();
    RouteRule_Class* rule = s.rule(QStringLiteral("Parcels"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(s.ruleNames(), (QStringList{"Letters", "Parcels", "UNMATCHED"}));
    // Just the email address is mapped here. Output 1 is switched on for it, while output 0 is
    // already on in a new rule and is not switched off for want of a folder.
    EXPECT_TRUE(rule->OutputOption(0)) << "a new rule keeps its copy to the default folder";
    EXPECT_TRUE(rule->OutputOption(1));
    EXPECT_EQ(rule->IncludeMinMatch(), 0);
    EXPECT_EQ(rule->IncludeKeyWords(), QStringLiteral("PARCEL"));
    EXPECT_EQ(rule->OutputFormat(), 0);
}

// Close imports nothing; two imports one after the other with different column counts
// both import all their lines.
TEST_F(RuleImportTest, CloseImportsNothingAndEachImportHasItsOwnFieldCount)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    // The window gets the dialog's own result back, so closing ends the import before a file is
    // read: no message is shown, not even one about 0 rows.
    onMapping = [](RoutingImportRules_Form& d) { d.cmdCancel->click(); };
    form->cmdImportRulesList->click();
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_TRUE(form->cmdImportRulesList->isEnabled());

    // Five fields per line here and three in the next file. If the count of the first import were
    // kept, both lines of the second would be refused for a different number of fields.
    const QString wide = targets.write(QStringLiteral("wide.txt"), "A,a,x@y.z,1,2\nB,b,x@y.z,1,2\n");
    mapAndRun(wide, {1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0});
    form->cmdImportRulesList->click();
    const QString narrow = targets.write(QStringLiteral("narrow.txt"), "C,c,x@y.z\nD,d,x@y.z\n");
    mapAndRun(narrow, {1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0});
    form->cmdImportRulesList->click();
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("2 rows imported from the import list file"),
                                            QStringLiteral("2 rows imported from the import list file")}));
    EXPECT_EQ(stored().ruleNames(), (QStringList{"Letters", "A", "B", "C", "D", "UNMATCHED"}));
}

// A rule list comes from outside: a file over the size limit is refused with a message
// naming it, both when it is chosen and when it has grown by the time the import runs,
// and nothing is imported.
TEST_F(RuleImportTest, AFileOverTheSizeLimitIsRefusedAndNothingIsImported)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    // One byte over the limit by itself. The files below put a well-formed rule line in front of
    // it, so if any part of them were read and imported, a new rule would show up in the stored
    // list.
    const QByteArray oversized(Routing_Code::kMaxRuleImportFileBytes + 1, 'x');
    const QString tooLarge =
        QStringLiteral(" is larger than %1 bytes and is not read").arg(Routing_Code::kMaxRuleImportFileBytes);

    // Chosen with Browse: the mapping stays locked, so Run Import asks for a file.
    const QString big = targets.write(QStringLiteral("big.txt"), "Big,big,x@y.z\r\n" + oversized);
    chosenFile = big;
    onMapping = [](RoutingImportRules_Form& d) {
        d.cmdInputBrowse->click();
        EXPECT_FALSE(d.fraInputFieldMapping->isEnabled());
        // With no file accepted, Run Import shows its message and the dialog stays open, so Close
        // is needed to end it.
        d.cmdImport->click();
        d.cmdCancel->click();
    };
    form->cmdImportRulesList->click();
    EXPECT_EQ(boxes.prompts(),
              (QStringList{big + tooLarge, QStringLiteral("Please select an input file first!")}));
    EXPECT_EQ(boxes.requests().value(0).style, MsgBoxStyle::Exclamation);

    // Grown after it was chosen: the run reads nothing and says so.
    const qsizetype before = boxes.requests().size();
    const QString grows = targets.write(QStringLiteral("grows.txt"), "Grown,grown,x@y.z\r\n");
    chosenFile = grows;
    // Capturing by reference works because the function runs during the click below, while these
    // locals still exist.
    onMapping = [&](RoutingImportRules_Form& d) {
        d.cmdInputBrowse->click();
        const QList<int> columns{1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < columns.size(); ++i)
            d.ColumnBoxes[i]->setText(QString::number(columns[i]));
        // The file was small when Browse looked at it and is replaced under the same name before
        // the run. The size must therefore be checked again when the import reads the file, not
        // just when it is chosen.
        targets.write(QStringLiteral("grows.txt"), "Grown,grown,x@y.z\r\n" + oversized);
        d.cmdImport->click();
    };
    form->cmdImportRulesList->click();
    EXPECT_EQ(boxes.prompts().mid(before),
              QStringList{grows + tooLarge + QStringLiteral("\n\nNothing was imported.")});
    EXPECT_EQ(boxes.requests().value(before).style, MsgBoxStyle::Critical);
    EXPECT_EQ(stored().ruleNames(), (QStringList{"Letters", "UNMATCHED"}));
    EXPECT_TRUE(form->cmdImportRulesList->isEnabled());
}

// Outside input of other shapes: the binary lines of a file are refused one by one (their
// rule names are no names), and a line with thousands of fields imports like any other.
TEST_F(RuleImportTest, BinaryFilesAndVeryWideLinesEndInTheSummary)
{
    QByteArray binary = "Bin,bin,x@y.z\r\n";
    // All byte values in a row, 100 times over. The LF among them cuts this into 101 lines with at
    // most one comma each, so none can match the three fields of the first line.
    for (int i = 0; i < 100 * 256; ++i)
        binary += char(i % 256);
    QByteArray wide = "Wide,wide,x@y.z";
    // This makes 5003 fields. As the only line of its file it fixes that count itself, and the
    // mapping reads just the first three.
    for (int i = 0; i < 5000; ++i)
        wide += ",f" + QByteArray::number(i);
    // The cases run in this order against one window, so the rule of the first is still in the
    // list expected after the second.
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString summary; // the message's first line
        int style;
        QStringList rules;
    } cases[] = {
        {"binary.txt",
         binary,
         "1 row imported from the import list file",
         MsgBoxStyle::OKOnly,
         {"Letters", "Bin", "UNMATCHED"}},
        {"wide.txt",
         wide + "\r\n",
         "1 row imported from the import list file",
         MsgBoxStyle::OKOnly,
         {"Letters", "Bin", "Wide", "UNMATCHED"}},
    };
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = boxes.requests().size();
        mapAndRun(targets.write(QLatin1String(c.name), c.bytes), {1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0});
        form->cmdImportRulesList->click();
        ASSERT_EQ(boxes.requests().size(), before + 1);
        // Just the first line of the message is compared, since for the binary file the refused
        // lines follow it.
        EXPECT_EQ(boxes.prompts().constLast().section(u'\n', 0, 0), c.summary);
        EXPECT_EQ(boxes.requests().constLast().style, c.style);
        EXPECT_EQ(stored().ruleNames(), c.rules);
    }
}

// Values the settings file cannot hold as they stand (a control character, a line past
// its length) and keywords holding ";" are refused with their reason in the one summary;
// what is stored reads back whole from a sound settings file.
TEST_F(RuleImportTest, ValuesTheSettingsFileCannotHoldAreRefusedWithTheirReason)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    // The value alone is as long as a whole line may be, so with its key in front it cannot fit.
    const QString longMessage(ProfileFile::kMaxLineLength, u'm');
    // The carriage return in the first case is not followed by LF, so it does not end the line and
    // stays in the keyword. The next case has the same rule name without it and must import, so
    // the refused line may not stand in its way. A ";" is refused in a keyword because it
    // separates the keywords of a stored rule.
    const struct
    {
        QString line;
        QString reason; // empty: imported
    } cases[] = {
        {"Good,good\r,x@y.z,Hello",
         "Skipping Line, Invalid Matching Keywords (A setting cannot hold a line break): "},
        {"Good,good,x@y.z,Hello", QString()},
        {"Ctrl,ctrl,x\x01@y.z,Hello",
         "Skipping Line, Invalid Email Address (A setting cannot hold a control character): "},
        {"Long,long,x@y.z," + longMessage,
         QStringLiteral(
             "Skipping Line, Invalid Email Message (A setting longer than %1 characters is refused): ")
             .arg(ProfileFile::kMaxLineLength)},
        {"Semi,invoice;paid,x@y.z,Hello", "Skipping Line, Invalid Matching Keyword (\";\"): "},
    };
    QStringList lines, refusals;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        lines << cases[i].line;
        if (!cases[i].reason.isEmpty())
            refusals << QStringLiteral("Line %1: ").arg(i + 1) + cases[i].reason + cases[i].line;
    }
    mapAndRun(targets.write(QStringLiteral("rules.txt"), lines.join(QStringLiteral("\n")).toUtf8()),
              {1, 2, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0});
    form->cmdImportRulesList->click();
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.prompts().constLast(),
              QStringLiteral("1 row imported from the import list file\n\n4 lines were not imported:\n") +
                  refusals.join(u'\n'));
    ProfileFile::DropCache();
    const Stored st = stored();
    // Besides reading the rules back, this asks whether the file itself is damaged, which a stray
    // line break or control character written into it could cause.
    EXPECT_TRUE(ProfileFile::Damage(tmp.file(QStringLiteral("Velmora.cfg"))).isEmpty());
    EXPECT_EQ(st.ruleNames(), (QStringList{"Letters", "Good", "UNMATCHED"}));
    EXPECT_EQ(st.rule(QStringLiteral("Good"))->IncludeKeyWords(), QStringLiteral("GOOD"));
    EXPECT_EQ(st.rule(QStringLiteral("Good"))->TargetEmail(), QStringLiteral("x@y.z"));
}

// A rule the settings file does not take (a folder stands where its lock file goes) is not
// counted: the summary names the line and why.
TEST_F(RuleImportTest, ARuleThatCannotBeStoredIsNotCounted)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    // Set up after the window is open, because openWindow still has to store the route. The
    // optional lets the test end the block early, and std::in_place builds the object inside it,
    // as the class cannot be copied.
    std::optional<UnwritableSettingsFile> unwritable(std::in_place, tmp.path());
    // The line passes all the checks and names an existing rule, so storing it is the one step
    // that can fail.
    mapAndRun(targets.write(QStringLiteral("rules.txt"), "Letters,letter,x@y.z\r\n"),
              {1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0});
    form->cmdImportRulesList->click();
    ASSERT_FALSE(boxes.requests().isEmpty());
    const QString summary = boxes.prompts().constLast();
    // Just the beginning and end are compared: the text in the brackets comes from the failed
    // write and is not fixed here.
    EXPECT_TRUE(summary.startsWith(
        QStringLiteral("0 rows imported from the import list file\n\n1 line was not "
                       "imported:\nLine 1: Skipping Line, the rule could not be stored (")))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral("): Letters,letter,x@y.z"))) << summary.toStdString();
    EXPECT_EQ(boxes.requests().constLast().style, MsgBoxStyle::Critical);
    // The folder has to be gone before the settings are read back and the fixture is torn down.
    unwritable.reset();
    EXPECT_TRUE(stored().rule(QStringLiteral("Letters"))->IncludeKeyWords().isEmpty());
}

// The mapping dialog: Run Import's checks, Show Data's quote-aware view of the first line,
// View, Help.
TEST_F(RuleImportTest, MappingDialogChecksShowsTheFirstLineAndViews)
{
    // In the file the first line reads "Smith, John",'Smith, Jane',"say ""hi""",x: a comma in
    // double quotes, a comma in single quotes and a doubled double quote.
    const QString file = targets.write(QStringLiteral("sample.txt"),
                                       "\"Smith, John\",'Smith, Jane',\"say \"\"hi\"\"\",x\r\nnext,line\r\n");
    // The dialog is used on its own, without the Routing Admin window. It is never shown; its
    // buttons are clicked in code, and just the file dialog and the message boxes go through the
    // fixture.
    RoutingImportRules_Form d;
    EXPECT_EQ(d.windowTitle(), QApplication::applicationName() + QStringLiteral(" - ROUTING Import Rules"));
    EXPECT_FALSE(d.fraInputFieldMapping->isEnabled());
    ASSERT_EQ(d.ColumnBoxes.size(), 13);
    EXPECT_EQ(d.ColumnBoxes[0]->objectName(), QStringLiteral("txtRuleNameColumns"));
    EXPECT_EQ(d.DataBoxes[12]->objectName(), QStringLiteral("txtRuleOutputFileTypeData"));
    for (QLineEdit* c : std::as_const(d.ColumnBoxes))
        EXPECT_EQ(c->text(), QStringLiteral("0"));

    d.cmdImport->click();
    EXPECT_EQ(boxes.prompts().value(0), QStringLiteral("Please select an input file first!"));

    chosenFile = file;
    d.cmdInputBrowse->click();
    EXPECT_EQ(d.txtInputFile->text(), file);
    EXPECT_TRUE(d.fraInputFieldMapping->isEnabled());
    EXPECT_EQ(d.SampleFieldCount, 5);
    // For the sample just double quotes hold a field together, and a doubled one inside stands for
    // a single quote mark; single quotes are plain characters, so 'Smith, Jane' falls into two
    // fields. The empty entry at index 0 lets a column number be used directly as the index.
    EXPECT_EQ(d.SampleFields, (QStringList{"", "Smith, John", "'Smith", " Jane'", "say \"hi\"", "x"}));

    d.ColumnBoxes[0]->setText(QStringLiteral("1"));
    d.ColumnBoxes[1]->setText(QStringLiteral("2"));
    // There are five fields, so column 9 is out of range; it must give an empty box and not read
    // past the list.
    d.ColumnBoxes[2]->setText(QStringLiteral("9"));
    d.cmdShow->click();
    EXPECT_EQ(d.cmdShow->text(), QStringLiteral("Hide Data"));
    EXPECT_EQ(d.DataBoxes[0]->text(), QStringLiteral("Smith, John"));
    EXPECT_EQ(d.DataBoxes[1]->text(), QStringLiteral("'Smith"));
    EXPECT_EQ(d.DataBoxes[2]->text(), QString()) << "a column beyond the fields";
    d.cmdShow->click();
    EXPECT_EQ(d.cmdShow->text(), QStringLiteral("Show Data"));
    EXPECT_EQ(d.DataBoxes[0]->text(), QString());

    // Column 0 means not mapped, so the rule name is now missing while the keyword is still set;
    // one of the two is not enough.
    d.ColumnBoxes[0]->setText(QStringLiteral("0"));
    d.ColumnBoxes[2]->clear();
    d.cmdImport->click();
    EXPECT_EQ(d.ColumnBoxes[2]->text(), QStringLiteral("0")) << "an empty column becomes 0";
    EXPECT_EQ(boxes.prompts().constLast(),
              QStringLiteral("Incomplete Mapping, requires Rule Name and a Matching KeyWord!"));
    // Name and keyword are both mapped again, so the next check is reached: no folder, email, FTP
    // or fax column is set.
    d.ColumnBoxes[0]->setText(QStringLiteral("1"));
    d.cmdImport->click();
    EXPECT_EQ(boxes.prompts().constLast(),
              QStringLiteral("Incomplete Mapping, requires at least one output destination type!"));
    EXPECT_EQ(boxes.requests().constLast().style, MsgBoxStyle::Exclamation);
    // The refused runs have written nothing to the shared state; the file name arrives there once
    // a mapping is accepted, as the end of this test shows.
    EXPECT_TRUE(RuleImport().file.isEmpty());

    d.CmdViewFile->click();
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(file).toString()})
        << "the file opens with the desktop's program";

    d.cmdHelp->click();
    const QString help = boxes.prompts().constLast();
    EXPECT_TRUE(
        help.startsWith(QStringLiteral("1. Import requires an import list .txt file in a CSV format similar "
                                       "to:\n\t'Test Rule',\n\t'Test',\n\t'1',\n\t'Production',")))
        << help.toStdString();
    EXPECT_TRUE(
        help.contains(QStringLiteral("\t'123456789',\n\t'TIF'\nWith fields all on one line per rule being "
                                     "created.\nMinimum requirement is the rule name, 1 matching keyword "
                                     "and 1 output destination type")));
    EXPECT_TRUE(help.endsWith(QStringLiteral("Set the column number to 0 to ignore the Rule field type")));

    // Box 6 is the email address, which gives the mapping its one required destination, so this
    // run is accepted.
    d.ColumnBoxes[6]->setText(QStringLiteral("4"));
    d.cmdImport->click();
    EXPECT_EQ(RuleImport().file, file);
    // The slice skips the empty entry at index 0 and covers rule fields 1 to 7: name 1, keyword 2,
    // four fields not mapped, email 4.
    EXPECT_EQ(RuleImport().columns.mid(1, 7), (QStringList{"1", "2", "0", "0", "0", "0", "4"}));
}

} // namespace
