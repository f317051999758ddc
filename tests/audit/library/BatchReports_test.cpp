// The batch audit and statistics reports below their windows: the statement texts for
// every combination of criteria in both dialects, the report lines the rows make (action
// texts, the statistics folded per user with running totals, the criteria texts), and the
// statements run through the real relay on each dialect and back end against seeded audit
// rows.

#include "audit/library/BatchReportSql.h"
#include "audit/library/BatchReports.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "common/LibrarySeed.h"
#include "support/CaptureSettingsTest.h"
#include "support/RelayTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace batch_reports_test {

using BatchReportSql::AuditCriteria;
using BatchReportSql::DateRange;
using DocsSql::Dialect;

// Short names for the two dialects keep the case tables below readable.
const Dialect S = Dialect::SqlServer;
const Dialect O = Dialect::Oracle;
// A range left at its defaults puts no date condition into a statement; the leading true in kMarch
// switches the two days on.
const DateRange kNoDates{};
const DateRange kMarch{true, QDate(2026, 3, 2), QDate(2026, 3, 13)};

// Builds criteria from plain literals, read as UTF-8. An empty text leaves a criterion out, and so
// does action -1; zero cannot serve for that because it is the code of a real action.
AuditCriteria audit(DateRange dates, const char* batch, const char* user, int action)
{
    return AuditCriteria{dates, QString::fromUtf8(batch), QString::fromUtf8(user), action};
}

// ---- Statement texts ----

const char* const kAuditSelectS =
    "select convert(varchar(20), activity_date, 103) as date,   convert(varchar(20), "
    "activity_time, 108) as time, batch_id, action, message, docsadm.people.user_id ";
// The Oracle text takes both the day and the time of day from activity_date, where the SQL Server
// text reads a separate activity_time column. Both give the same six columns in the same order,
// which the report relies on when it reads rows by position.
const char* const kAuditSelectO = "select to_char(activity_date, 'DD/MM/YYYY') as date_of_activity,   "
                                  "to_char(activity_date, 'HH24:MI:SS') as "
                                  "time_of_activity, batch_id, action, message, docsadm.people.user_id ";
// The audit table's user_id holds the system_id of a person, not the login, so the join is needed
// to show or filter by login.
const char* const kAuditFrom =
    " from docsadm.si_audit, docsadm.people where docsadm.si_audit.user_id = docsadm.people.system_id ";
const char* const kOrderS = " order by activity_date, activity_time";
// The date is turned into text with the year first and the seconds last, so that sorting the text
// gives the order in time.
const char* const kOrderO = " order by to_char(activity_date, 'YYYY/MM/DD HH24:MI:SS')";
// datediff with dd counts the midnights between two moments, so the time of day does not matter:
// 13 March 23:59:59 gives 0 against the last day and is in, 14 March 00:00:00 gives 1 and is out.
const char* const kMarchS =
    " and datediff(dd,'2026.3.2', activity_date) >= 0  and datediff(dd,'2026.3.13', activity_date) <= 0 ";
// In Oracle months_between gives a whole number when both dates fall on the same day of the month,
// whatever the time of day. An entry late on 13 March therefore still gives 0 against the last
// day, while the next day gives a fraction above 0 and drops out.
const char* const kMarchO =
    " and months_between(activity_date,'2026.3.2') >= 0  and months_between(activity_date,'2026.3.13') <= 0 ";

// One set of criteria and the exact statement it must give in one dialect.
struct AuditSqlCase
{
    const char* what;
    Dialect dialect;
    AuditCriteria criteria;
    std::string expected; // empty: refused
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const AuditSqlCase& c, std::ostream* os)
{
    *os << c.what;
}
class AuditStatementText : public testing::TestWithParam<AuditSqlCase>
{
};

// Compares the whole statement, spaces included, so a harmless change of layout in the query
// builder also has to be made here. An empty expectation means the criteria are refused, and then
// no partial statement may come back either.
TEST_P(AuditStatementText, CriteriaGiveTheText)
{
    const AuditSqlCase& c = GetParam();
    const DocsSql::Statement statement = BatchReportSql::AuditQuery(c.dialect, c.criteria);
    if (c.expected.empty()) {
        EXPECT_FALSE(statement.ok());
        EXPECT_TRUE(statement.sql.isEmpty());
        return;
    }
    // Fatal, so that a refusal reports its reason rather than a long difference between two texts.
    ASSERT_TRUE(statement.ok()) << statement.refused.toStdString();
    EXPECT_EQ(statement.sql.toStdString(), c.expected);
}

// Joins the pieces without adding anything between them; the blanks at the ends of the pieces are
// part of the expected statement.
std::string s(std::initializer_list<const char*> pieces)
{
    std::string out;
    for (const char* p : pieces)
        out += p;
    return out;
}

// Covers each criterion alone, then together in the fixed order dates, batch, user, action. A
// quote is treated differently by field: in a batch name it is doubled, o'neil becoming 'O''NEIL',
// while in a login it makes the statement refused. The names double as test names, which
// GoogleTest limits to letters, digits and underscores and requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    BatchReportSql, AuditStatementText,
    testing::Values(AuditSqlCase{"no_criteria_sql_server", S, audit(kNoDates, "", "", -1),
                                 s({kAuditSelectS, kAuditFrom, kOrderS})},
                    AuditSqlCase{"no_criteria_oracle", O, audit(kNoDates, "", "", -1),
                                 s({kAuditSelectO, kAuditFrom, kOrderO})},
                    AuditSqlCase{"blank_user_is_every_user", S, audit(kNoDates, "", "   ", -1),
                                 s({kAuditSelectS, kAuditFrom, kOrderS})},
                    AuditSqlCase{"date_range_sql_server", S, audit(kMarch, "", "", -1),
                                 s({kAuditSelectS, kAuditFrom, kMarchS, kOrderS})},
                    AuditSqlCase{"date_range_oracle", O, audit(kMarch, "", "", -1),
                                 s({kAuditSelectO, kAuditFrom, kMarchO, kOrderO})},
                    AuditSqlCase{"batch_name_upper_case_quote_doubled", S, audit(kNoDates, "o'neil", "", -1),
                                 s({kAuditSelectS, kAuditFrom, " and batch_id = 'O''NEIL' ", kOrderS})},
                    AuditSqlCase{
                        "user_upper_case", O, audit(kNoDates, "", "alice", -1),
                        s({kAuditSelectO, kAuditFrom, " and docsadm.people.user_id = 'ALICE' ", kOrderO})},
                    AuditSqlCase{"action_as_number", S, audit(kNoDates, "", "", 0),
                                 s({kAuditSelectS, kAuditFrom, " and action = 0", kOrderS})},
                    AuditSqlCase{"every_criterion_sql_server", S, audit(kMarch, "B1", "BOB", 3),
                                 s({kAuditSelectS, kAuditFrom, kMarchS, " and batch_id = 'B1' ",
                                    " and docsadm.people.user_id = 'BOB' ", " and action = 3", kOrderS})},
                    AuditSqlCase{"every_criterion_oracle", O, audit(kMarch, "B1", "BOB", 7),
                                 s({kAuditSelectO, kAuditFrom, kMarchO, " and batch_id = 'B1' ",
                                    " and docsadm.people.user_id = 'BOB' ", " and action = 7", kOrderO})},
                    AuditSqlCase{"user_with_a_quote_is_refused", S, audit(kNoDates, "", "O'BRIEN", -1), ""},
                    AuditSqlCase{"user_with_sql_is_refused", O, audit(kNoDates, "", "X' OR '1'='1", -1), ""}),
    [](const testing::TestParamInfo<AuditSqlCase>& info) { return std::string(info.param.what); });

// The rows are grouped by full name and action, so within a group both are constant and max merely
// picks that one value; count then gives the number of entries for the pair.
const char* const kStatSelect = "select max(docsadm.people.full_name) as max_name, count(action) as "
                                "count_action, max(action) as max_action ";

// One mix of dates and user with the exact statistics statement it must give; there is no action
// criterion, because the statement groups by action.
struct StatisticsSqlCase
{
    const char* what;
    Dialect dialect;
    DateRange dates;
    const char* user;
    std::string expected; // empty: refused
};
void PrintTo(const StatisticsSqlCase& c, std::ostream* os)
{
    *os << c.what;
}
class StatisticsStatementText : public testing::TestWithParam<StatisticsSqlCase>
{
};

// Works as the audit text test does: exact text for accepted criteria, and neither success nor any
// text for a refused login.
TEST_P(StatisticsStatementText, CriteriaGiveTheText)
{
    const StatisticsSqlCase& c = GetParam();
    const DocsSql::Statement statement =
        BatchReportSql::StatisticsQuery(c.dialect, c.dates, QString::fromUtf8(c.user));
    if (c.expected.empty()) {
        EXPECT_FALSE(statement.ok());
        EXPECT_TRUE(statement.sql.isEmpty());
        return;
    }
    ASSERT_TRUE(statement.ok()) << statement.refused.toStdString();
    EXPECT_EQ(statement.sql.toStdString(), c.expected);
}

// The shape of the statement depends on which criteria are given. With dates the login is resolved
// by a subselect on system_id, without dates it is compared directly in the join, and with neither
// the join condition stands alone. A login of blanks, as in dates_only_oracle, counts as none.
INSTANTIATE_TEST_SUITE_P(
    BatchReportSql, StatisticsStatementText,
    testing::Values(
        StatisticsSqlCase{"dates_and_user_sql_server", S, kMarch, "ALICE",
                          s({kStatSelect, " from docsadm.si_audit, docsadm.people ",
                             " where docsadm.si_audit.user_id = docsadm.people.system_id ",
                             " and datediff(dd,'2026.3.2', activity_date) >= 0 ",
                             " and datediff(dd,'2026.3.13', activity_date) <= 0 ",
                             " and docsadm.si_audit.user_id = (select system_id from docsadm.people where ",
                             " user_id ='ALICE') group by docsadm.people.full_name, action"})},
        StatisticsSqlCase{"dates_and_user_oracle", O, kMarch, "ALICE",
                          s({kStatSelect, " from docsadm.si_audit, docsadm.people ",
                             " where docsadm.si_audit.user_id = docsadm.people.system_id ",
                             " and months_between(activity_date,'2026.3.2') >= 0 ",
                             " and months_between(activity_date,'2026.3.13') <= 0 ",
                             " and docsadm.si_audit.user_id = (select system_id from docsadm.people where ",
                             " user_id ='ALICE') group by docsadm.people.full_name, action"})},
        StatisticsSqlCase{"dates_only_sql_server", S, kMarch, "",
                          s({kStatSelect, " from docsadm.si_audit, docsadm.people ",
                             " where docsadm.si_audit.user_id = docsadm.people.system_id ",
                             " and datediff(dd,'2026.3.2', activity_date) >= 0 ",
                             " and datediff(dd,'2026.3.13', activity_date) <= 0 group by "
                             "docsadm.people.full_name, action"})},
        StatisticsSqlCase{"dates_only_oracle", O, kMarch, "  ",
                          s({kStatSelect, " from docsadm.si_audit, docsadm.people ",
                             " where docsadm.si_audit.user_id = docsadm.people.system_id ",
                             " and months_between(activity_date,'2026.3.2') >= 0 ",
                             " and months_between(activity_date,'2026.3.13') <= 0 group by "
                             "docsadm.people.full_name, action"})},
        StatisticsSqlCase{"user_only", O, kNoDates, "BOB",
                          s({kStatSelect, " from docsadm.si_audit, docsadm.people ",
                             " where docsadm.si_audit.user_id = docsadm.people.system_id and ",
                             " docsadm.people.user_id = 'BOB' group by docsadm.people.full_name, action"})},
        StatisticsSqlCase{"neither", S, kNoDates, "",
                          s({kStatSelect, " from docsadm.si_audit, docsadm.people where "
                                          "docsadm.si_audit.user_id = docsadm.people.system_id group by "
                                          "docsadm.people.full_name, action"})},
        StatisticsSqlCase{"user_with_a_quote_is_refused", S, kNoDates, "O'BRIEN", ""}),
    [](const testing::TestParamInfo<StatisticsSqlCase>& info) { return std::string(info.param.what); });

// Month and day are written as plain numbers, so 5 January 2026 is 2026.1.5 and not 2026.01.05;
// the expected date conditions above are spelled the same way.
TEST(BatchReportSql, DaysAreWrittenWithoutLeadingZeros)
{
    EXPECT_EQ(BatchReportSql::LibraryDay(QDate(2026, 1, 5)), QStringLiteral("2026.1.5"));
    EXPECT_EQ(BatchReportSql::LibraryDay(QDate(2025, 12, 31)), QStringLiteral("2025.12.31"));
}

// ---- Report content ----

TarvixResult table(const QList<QStringList>& rows)
{
    // Makes a result as if a request had succeeded, with the counts taken from the rows.
    TarvixResult result;
    result.rows = rows;
    result.rowCount = int32_t(rows.size());
    // The width comes from the first row, so the rows must be of one length; the check for no rows
    // keeps rows[0] from being read on an empty list.
    result.colCount = rows.isEmpty() ? 0 : int32_t(rows[0].size());
    return result;
}

// Checks the texts for action codes and the entries offered as a criterion, which are a different
// set in a different order.
TEST(BatchReports, ActionTextsAndTheCriteriaList)
{
    // The position in this list is the action code, so the order must not be changed: QA'D BATCH
    // at index 3 is the text for code 3.
    const QStringList texts{"CREATED BATCH",   "MODIFIED BATCH", "DELETED BATCH",
                            "QA'D BATCH",      "PROFILED BATCH", "CHANGED BATCH NAME",
                            "EDITED DOCUMENT", "UNLOCKED BATCH", "RELEASED BATCH"};
    for (int code = 0; code < texts.size(); ++code) {
        EXPECT_EQ(BatchReports::ActionText(code), texts[code]);
        // The code also has to work as text, because that is how it arrives in a result cell.
        EXPECT_EQ(BatchReports::ActionText(QString::number(code)), texts[code]);
    }
    // A code past the last known one and a cell that is no number both give an empty text rather
    // than a failure.
    EXPECT_EQ(BatchReports::ActionText(9), QString());
    EXPECT_EQ(BatchReports::ActionText(QStringLiteral("x")), QString());

    QStringList listed;
    QList<int> codes;
    for (const BatchReports::ActionEntry& e : BatchReports::AuditActionEntries()) {
        listed << e.text;
        codes << e.code;
    }
    // After the blank first entry the texts run in alphabetical order. Codes 6 and 8, which have
    // texts of their own, are not offered.
    EXPECT_EQ(listed, QStringList({"", "CHANGED BATCH NAME", "CREATED BATCH", "DELETED BATCH",
                                   "MODIFIED BATCH", "PROFILED BATCH", "QA'D BATCH", "UNLOCKED BATCH"}));
    // The codes follow the texts line by line. The blank entry carries -1, the value that leaves
    // the action out of the audit statement, so choosing it selects entries of any action.
    EXPECT_EQ(codes, QList<int>({-1, 5, 0, 2, 1, 4, 3, 7}));
}

// A value made only of blanks is shown as ALL, matching the statements, which drop such a
// criterion. Any other value is shown untouched: " ALICE" keeps its leading blank.
TEST(BatchReports, CriteriaAreAllWhenBlank)
{
    struct Case
    {
        const char* value;
        const char* shown;
    } cases[] = {{"", "ALL"}, {"   ", "ALL"}, {"B1", "B1"}, {" ALICE", " ALICE"}};
    for (const Case& c : cases)
        EXPECT_EQ(BatchReports::CriterionText(QString::fromUtf8(c.value)), QString::fromUtf8(c.shown))
            << c.value;
    // Days on the report are written day first with two digits, unlike the form used inside
    // statements.
    EXPECT_EQ(BatchReports::ReportDay(QDate(2026, 3, 2)), QStringLiteral("02/03/2026"));
}

// The login is the last column of the statement but comes before the action on the line, and the
// action code is replaced by its text. In the third row code 42 has no text, so that cell is empty
// and the row is still listed.
TEST(BatchReports, AuditLinesTakeTheColumnsInTheirOrderAndOneEmptyLineWithoutRows)
{
    const QList<BatchReports::AuditLine> lines =
        BatchReports::AuditLines(table({{"01/03/2026", "09:00:00", "B1", "0", "created", "ALICE"},
                                        {"02/03/2026", "08:00:00", "B1", "3", "checked", "BOB"},
                                        {"02/03/2026", "08:00:01", "B1", "42", "odd", "BOB"}}));
    EXPECT_EQ(lines, (QList<BatchReports::AuditLine>{
                         {"01/03/2026", "09:00:00", "B1", "ALICE", "CREATED BATCH", "created"},
                         {"02/03/2026", "08:00:00", "B1", "BOB", "QA'D BATCH", "checked"},
                         {"02/03/2026", "08:00:01", "B1", "BOB", "", "odd"}}));

    // Both a failed request and one that found nothing give a single line of empty cells, so a
    // caller cannot tell the two apart from the lines.
    TarvixResult failed; // a failed request: counts -1
    EXPECT_EQ(BatchReports::AuditLines(failed), QList<BatchReports::AuditLine>{BatchReports::AuditLine{}});
    EXPECT_EQ(BatchReports::AuditLines(table({})), QList<BatchReports::AuditLine>{BatchReports::AuditLine{}});
}

// Feeds rows of name, count and action code to FoldStatistics and checks the line for each name
// and the totals. Names are shown as they came, but sorted without regard to letter case.
TEST(BatchReports, StatisticsFoldOneLinePerNameWithRunningTotals)
{
    struct Case
    {
        const char* what;
        QList<QStringList> rows;
        QList<BatchReports::StatisticsLine> lines;
        // The seven columns stand for the codes 0, 1, 2, 3, 4, 5 and 7 in that order; code 6 has
        // no column, so code 7 is at index 6 and not 7.
        std::array<int64_t, 7> totals;
    };
    using L = BatchReports::StatisticsLine;
    // In the case with several users Bob has the rows 1 of code 3, 9 of code 6 and 1 of code 7.
    // The 9 is dropped, so his line has 1 in the fourth and 1 in the last column. Carol has only
    // code 8 and still gets a line, because a name is listed even when nothing of it is counted.
    const Case cases[] = {
        {"no rows", {}, {}, {0, 0, 0, 0, 0, 0, 0}},
        {"each counted action in its column",
         {{"Alice", "2", "0"},
          {"Alice", "3", "1"},
          {"Alice", "1", "2"},
          {"Alice", "4", "3"},
          {"Alice", "5", "4"},
          {"Alice", "6", "5"},
          {"Alice", "7", "7"}},
         {L{"Alice", {"2", "3", "1", "4", "5", "6", "7"}}},
         {2, 3, 1, 4, 5, 6, 7}},
        {"codes 6 and 8 only: listed with zeros",
         {{"Carol", "4", "6"}, {"Carol", "1", "8"}},
         {L{"Carol", {"0", "0", "0", "0", "0", "0", "0"}}},
         {0, 0, 0, 0, 0, 0, 0}},
        {"several users, totals over the lines",
         {{"Alice", "1", "0"},
          {"Alice", "2", "1"},
          {"Bob", "1", "3"},
          {"Bob", "9", "6"},
          {"Bob", "1", "7"},
          {"Carol", "1", "8"}},
         {L{"Alice", {"1", "2", "0", "0", "0", "0", "0"}}, L{"Bob", {"0", "0", "0", "1", "0", "0", "1"}},
          L{"Carol", {"0", "0", "0", "0", "0", "0", "0"}}},
         {1, 2, 0, 1, 0, 0, 1}},
        // A server returns grouped rows in no promised order.
        {"a name that comes back later joins its line",
         {{"Alice", "1", "0"}, {"Bob", "1", "0"}, {"Alice", "2", "1"}},
         {L{"Alice", {"1", "2", "0", "0", "0", "0", "0"}}, L{"Bob", {"1", "0", "0", "0", "0", "0", "0"}}},
         {2, 2, 0, 0, 0, 0, 0}},
        {"the lines in name order, letter case aside",
         {{"carol", "1", "7"},
          {"Bob", "4", "3"},
          {"Alice", "1", "0"},
          {"carol", "2", "0"},
          {"Bob", "1", "6"}},
         {L{"Alice", {"1", "0", "0", "0", "0", "0", "0"}}, L{"Bob", {"0", "0", "0", "4", "0", "0", "0"}},
          L{"carol", {"2", "0", "0", "0", "0", "0", "1"}}},
         {3, 0, 0, 4, 0, 0, 1}},
        {"a second row of one user and action adds to the first",
         {{"Alice", "2", "1"}, {"Bob", "1", "1"}, {"Alice", "3", "1"}},
         {L{"Alice", {"0", "5", "0", "0", "0", "0", "0"}}, L{"Bob", {"0", "1", "0", "0", "0", "0", "0"}}},
         {0, 6, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const BatchReports::StatisticsFold fold = BatchReports::FoldStatistics(table(c.rows));
        EXPECT_EQ(fold.lines, c.lines) << c.what;
        EXPECT_EQ(fold.totals, c.totals) << c.what;
        // The totals are the sums of the printed columns.
        for (size_t column = 0; column < 7; ++column) {
            // Adds up the columns again from the text on the lines, which ties the two halves of
            // the result together even if a case's own expectation were mistyped.
            int64_t sum = 0;
            for (const L& line : fold.lines)
                sum += line.counts[column].toLongLong();
            EXPECT_EQ(sum, fold.totals[column]) << c.what << " column " << column;
        }
    }
    // A failed request gives no statistics lines at all, where the audit report gives one empty
    // line.
    TarvixResult failed;
    EXPECT_TRUE(BatchReports::FoldStatistics(failed).lines.isEmpty());
}

} // namespace batch_reports_test

// ---- The statements on the library ----

namespace batch_reports_test {

// Audit rows of three users; Carol has only actions the statistics do not count. The rows
// are put in out of date order.
struct SeedRow
{
    const char* when; // yyyy-mm-dd hh:mm:ss
    const char* user;
    int action;
    const char* batch;
    const char* message;
};
// The times sit on the edges of the range kMarch: the first moment of 2 March and the last second
// of 13 March are in, the first moment of 14 March is out. The batch O'NEIL brings a quote through
// storing and searching.
const SeedRow kSeedRows[] = {
    {"2026-03-01 09:00:00", "ALICE", 0, "B1", "created"},
    {"2026-03-13 23:59:59", "ALICE", 1, "O'NEIL", "Pages = 2"},
    {"2026-03-01 17:30:00", "ALICE", 1, "B1", "Pages = 5"},
    {"2026-03-02 00:00:00", "BOB", 3, "B1", "checked"},
    {"2026-03-14 00:00:00", "BOB", 7, "B2", "unlocked"},
    {"2026-03-04 12:00:00", "CAROL", 6, "B2", "edited"},
    {"2026-03-04 12:00:01", "CAROL", 8, "B2", "released"},
    {"2026-02-28 10:00:00", "BOB", 4, "B0", "profiled"},
    {"2026-03-05 10:00:00", "ALICE", 1, "B1", "Pages = 6"},
};

// Gives each test a relay for one dialect and back end with three users and the seeded audit rows,
// so that the generated statements are really run and not only compared as text.
class BatchReportsOnLibrary : public CaptureSettingsTest, public testing::WithParamInterface<RelayLibrary>
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the relay is started, and only then are users and
        // rows added, since the seeding goes to the library through that relay.
        CaptureSettingsTest::SetUp();
        m_relay = std::make_unique<RelayTestServer>(GetParam());
        RELAY_TEST_SERVER_START(*m_relay);
        // Follows the relay's dialect, so that the statements built by the tests are in the
        // language this relay expects.
        m_dialect = GetParam().dialect == RelayDialect::SqlServer ? S : O;
        Docs().TarvixLibraryName = QStringLiteral("VELMORA");
        ASSERT_TRUE(
            m_seed.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"), {"VELMORA_SCAN"}));
        // The quote in the full name checks that a name with one comes back whole in the
        // statistics; unlike the login, it is not a criterion.
        ASSERT_TRUE(m_seed.addUser(QStringLiteral("BOB"), QStringLiteral("Bob O'Brien"), {"VELMORA_ADMIN"}));
        ASSERT_TRUE(
            m_seed.addUser(QStringLiteral("CAROL"), QStringLiteral("Carol Cole"), {"VELMORA_PROFILE"}));
        for (const SeedRow& r : kSeedRows) {
            // The audit row needs the person's system_id, which is known only after addUser, so it
            // is looked up by login.
            const QString id =
                m_seed.first(QStringLiteral("select system_id from docsadm.people where user_id = '%1'")
                                 .arg(QLatin1String(r.user)));
            const QString when = QString::fromUtf8(r.when);
            // The name goes between quotes in the INSERT below, so it is passed through
            // DocsSql::Text first; O'NEIL would otherwise end the literal early.
            const QString batch = DocsSql::Text(QString::fromUtf8(r.batch));
            // The SQL Server form fills the separate time column as well, with the part of the
            // text from position 11 on: "2026-03-01 09:00:00" gives "09:00:00". The Oracle form
            // has no such column and keeps the time within the date.
            ASSERT_TRUE(m_seed.run(
                m_dialect == S
                    ? QStringLiteral(
                          "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,ACTIVITY_DATE,"
                          "ACTIVITY_TIME) VALUES ('%1',%2,%3,'%4','%5','%6')")
                          .arg(QLatin1String(r.message), id)
                          .arg(r.action)
                          .arg(batch, when, when.mid(11))
                    : QStringLiteral(
                          "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,ACTIVITY_DATE) "
                          "VALUES ('%1',%2,%3,'%4','%5')")
                          .arg(QLatin1String(r.message), id)
                          .arg(r.action)
                          .arg(batch, when)))
                << m_seed.failure().toStdString();
        }
    }
    void TearDown() override
    {
        // Undoes the setup from the inside out: the shared settings first, then the relay, then
        // what the base fixture made.
        ResetDocs();
        m_relay.reset();
        CaptureSettingsTest::TearDown();
    }

    // Sends a statement and copies the result into plain lists that can be compared. A failure to
    // send is noted with the statement and the relay's log but does not stop the test.
    QList<QStringList> rows(const DocsSql::Statement& statement)
    {
        TarvixResult result;
        EXPECT_TRUE(DocsSql::Send(statement, result, QStringLiteral("test"), QStringLiteral("rows")))
            << statement.sql.toStdString() << "\n"
            << m_relay->log().toStdString();
        QList<QStringList> out;
        // A result still at its starting count of -1 skips the loop, so a failed request yields an
        // empty list.
        for (int32_t r = 0; r < result.rowCount; ++r) {
            QStringList row;
            for (int32_t c = 0; c < result.colCount; ++c)
                row << result.value(r, c);
            out << row;
        }
        return out;
    }
    // The audit rows as (date, time, batch, action, user): the message is checked apart.
    QList<QStringList> auditRows(const AuditCriteria& criteria)
    {
        QList<QStringList> out;
        // Column 4, the message, is skipped and the login is taken from column 5. value() gives an
        // empty text for a missing column, so a short row shows up as a difference rather than a
        // crash.
        for (const QStringList& row : rows(BatchReportSql::AuditQuery(m_dialect, criteria)))
            out << QStringList{row.value(0), row.value(1), row.value(2), row.value(3), row.value(5)};
        return out;
    }

    // Held by pointer because the relay depends on the test parameter at setup and must be gone
    // before the base fixture is torn down.
    std::unique_ptr<RelayTestServer> m_relay;
    LibrarySeed m_seed;
    Dialect m_dialect = S;
};

// The nine seeded rows as the audit statement returns them, numbered in order of time, not in the
// order of seeding: kR1 is the entry of 28 February, which is inserted next to last. Days come
// back as day/month/year.
const QStringList kR1{"28/02/2026", "10:00:00", "B0", "4", "BOB"};
const QStringList kR2{"01/03/2026", "09:00:00", "B1", "0", "ALICE"};
const QStringList kR3{"01/03/2026", "17:30:00", "B1", "1", "ALICE"};
const QStringList kR4{"02/03/2026", "00:00:00", "B1", "3", "BOB"};
const QStringList kR5{"04/03/2026", "12:00:00", "B2", "6", "CAROL"};
const QStringList kR6{"04/03/2026", "12:00:01", "B2", "8", "CAROL"};
const QStringList kR7{"05/03/2026", "10:00:00", "B1", "1", "ALICE"};
const QStringList kR8{"13/03/2026", "23:59:59", "O'NEIL", "1", "ALICE"};
const QStringList kR9{"14/03/2026", "00:00:00", "B2", "7", "BOB"};

// Runs the statement with each criterion alone and with them combined. The lists are compared in
// order, so the sorting is checked along with the selection.
TEST_P(BatchReportsOnLibrary, AuditStatementSelectsByEachCriterionOldestFirst)
{
    struct Case
    {
        const char* what;
        AuditCriteria criteria;
        QList<QStringList> expected;
    };
    // With every criterion set, kR3 has the right batch, user and action but is dated 1 March,
    // before the range, so kR7 alone remains. Names and logins are typed in small letters in some
    // cases and must still match the stored capitals.
    const Case cases[] = {
        {"no criteria", audit(kNoDates, "", "", -1), {kR1, kR2, kR3, kR4, kR5, kR6, kR7, kR8, kR9}},
        // The first and the last day are in, whatever the time of day; the day before and
        // the day after are out.
        {"date range", audit(kMarch, "", "", -1), {kR4, kR5, kR6, kR7, kR8}},
        {"one day", audit({true, QDate(2026, 3, 1), QDate(2026, 3, 1)}, "", "", -1), {kR2, kR3}},
        {"batch name typed in lower case", audit(kNoDates, "b2", "", -1), {kR5, kR6, kR9}},
        {"batch name with a quote", audit(kNoDates, "o'neil", "", -1), {kR8}},
        {"user", audit(kNoDates, "", "bob", -1), {kR1, kR4, kR9}},
        {"action", audit(kNoDates, "", "", 1), {kR3, kR7, kR8}},
        {"every criterion", audit(kMarch, "B1", "ALICE", 1), {kR7}},
        {"nothing matches", audit(kNoDates, "B9", "", -1), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auditRows(c.criteria), c.expected) << c.what;

    // The helper for the other cases leaves the message out, so it is checked here on the one row
    // of a batch; the lookup also goes through a name with a quote.
    const QList<QStringList> all =
        rows(BatchReportSql::AuditQuery(m_dialect, audit(kNoDates, "O'NEIL", "", -1)));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].value(4), QStringLiteral("Pages = 2"));
}

// Names are looked up as the batch details window stores them (a to z in capitals, other
// letters as typed) and a login beyond ASCII is a login: "bäR" finds the audit rows of the
// batch "BäR", "jörg" those of the user JÖRG.
TEST_P(BatchReportsOnLibrary, NamesAndLoginsBeyondAsciiAreFound)
{
    // addUser returns the new person's system_id, which goes straight into the audit row's
    // USER_ID; a value of zero or less means that no user was made.
    const int jorg = m_seed.addUser(QStringLiteral("JÖRG"), QStringLiteral("Jörg Jäger"), {"VELMORA_SCAN"});
    ASSERT_GT(jorg, 0) << m_seed.failure().toStdString();
    const QString when = QStringLiteral("2026-03-06 08:00:00");
    // The batch name is stored with a small ä between capitals, so turning the whole search text
    // into capitals would miss it. As with the seeded rows, the SQL Server form also fills the
    // time column.
    ASSERT_TRUE(m_seed.run(
        m_dialect == S
            ? QStringLiteral("INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,ACTIVITY_DATE,"
                             "ACTIVITY_TIME) VALUES ('Pages = 1',%1,1,'BäR','%2','%3')")
                  .arg(jorg)
                  .arg(when, when.mid(11))
            : QStringLiteral("INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,ACTIVITY_DATE) "
                             "VALUES ('Pages = 1',%1,1,'BäR','%2')")
                  .arg(jorg)
                  .arg(when)))
        << m_seed.failure().toStdString();
    const QStringList row{"06/03/2026", "08:00:00", "BäR", "1", "JÖRG"};
    // The search text "bäR" becomes "BäR": only the b changes, and that is exactly the stored
    // name.
    EXPECT_EQ(auditRows(audit(kNoDates, "bäR", "", -1)), QList<QStringList>{row});
    // For a login the ö has to match as well as the plain letters, since the stored login is JÖRG
    // with a capital Ö.
    EXPECT_EQ(auditRows(audit(kNoDates, "", "jörg", -1)), QList<QStringList>{row});
}

// Runs the statement for the four mixes of dates and user and compares the name, the count as text
// and the action code of each group.
TEST_P(BatchReportsOnLibrary, StatisticsStatementCountsPerUserAndAction)
{
    struct Case
    {
        const char* what;
        DateRange dates;
        const char* user;
        QList<QStringList> expected;
    };
    // Alice has action 1 on 1, 5 and 13 March, which makes 3 without dates; the range leaves out 1
    // March, so the count falls to 2 and her action 0 of that day vanishes. Carol's codes 6 and 8
    // are returned here, because they are dropped only later, when the report folds the rows.
    const Case cases[] = {
        {"neither",
         kNoDates,
         "",
         {{"Alice Archer", "1", "0"},
          {"Alice Archer", "3", "1"},
          {"Bob O'Brien", "1", "3"},
          {"Bob O'Brien", "1", "4"},
          {"Bob O'Brien", "1", "7"},
          {"Carol Cole", "1", "6"},
          {"Carol Cole", "1", "8"}}},
        {"dates",
         kMarch,
         "",
         {{"Alice Archer", "2", "1"},
          {"Bob O'Brien", "1", "3"},
          {"Carol Cole", "1", "6"},
          {"Carol Cole", "1", "8"}}},
        {"user",
         kNoDates,
         "BOB",
         {{"Bob O'Brien", "1", "3"}, {"Bob O'Brien", "1", "4"}, {"Bob O'Brien", "1", "7"}}},
        {"dates and user", kMarch, "ALICE", {{"Alice Archer", "2", "1"}}},
    };
    // The statement asks for no order: the rows are compared as a set.
    for (const Case& c : cases) {
        QList<QStringList> got =
            rows(BatchReportSql::StatisticsQuery(m_dialect, c.dates, QString::fromUtf8(c.user)));
        // Both sides are sorted the same way, so the comparison ignores order but still notices a
        // missing, extra or repeated row.
        std::sort(got.begin(), got.end());
        QList<QStringList> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
    }
}

// Repeats the tests on each combination of dialect and back end that allRelayLibraries gives,
// because date functions and letter case can behave differently between them.
INSTANTIATE_RELAY_LIBRARIES(Library, BatchReportsOnLibrary, allRelayLibraries());

} // namespace batch_reports_test
